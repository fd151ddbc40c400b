// Alt keys in a bill inside the main window: the letter of one of the
// bill's own labels goes to that label's field, even where the main menu
// bar has the same letter (报表(&R)); a letter no control of the bill claims
// still opens its menu, and Esc gives the keyboard back to the bill.

#include "WalkSupport.h"

#include <QMenuBar>

using namespace walk;

namespace {

class MnemonicWalk : public ProgramSuite
{
protected:
    // The menus of the menu bar that show while `during` runs, by title.
    QStringList menusOpenedBy(QObject *context, const std::function<void()> &during)
    {
        QStringList opened;
        QList<QMetaObject::Connection> links;
        for (QAction *a : main->MainMenu1->actions())
            if (QMenu *m = a->menu())
                links << QObject::connect(m, &QMenu::aboutToShow, context, [&opened, a] { opened << a->text(); });
        during();
        for (const auto &link : links)
            QObject::disconnect(link);
        return opened;
    }
};

struct LabelKey
{
    const char *item;
    const char *label;
};

TEST_F(MnemonicWalk, ABillsOwnLetterWinsOverTheMenuBarsAndTheMenuKeepsTheRest)
{
    const LabelKey cases[] = {
        {"NBillZC", "QmLabelCkbhTo"},  // 调入仓库&R
        {"NBillXs", "QmLabelCkmc"},    // 出货仓库&R
    };
    for (const LabelKey &c : cases) {
        SCOPED_TRACE(c.item);
        QString fault;
        TQmBillData *bill = newBill(QLatin1String(c.item), &fault);
        ASSERT_TRUE(bill) << fault.toStdString();
        auto *label = ui::FindChildByName<QLabel>(bill, QLatin1String(c.label));
        ASSERT_TRUE(label && label->buddy());
        EXPECT_EQ(QKeySequence::mnemonic(label->text()), QKeySequence(Qt::ALT | Qt::Key_R)) << label->text().toStdString();
        // From the lines, as the clerk comes back to the header.
        bill->DBGridQm1->setFocus();
        const QStringList opened = menusOpenedBy(bill, [] {
            Press(Qt::Key_R, Qt::AltModifier);
            WaitForServer();
            QTest::qWait(30);
        });
        EXPECT_TRUE(opened.isEmpty()) << "Alt+R opened the menu " << opened.join(u',').toStdString();
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        QWidget *focus = QApplication::focusWidget();
        EXPECT_TRUE(focus && (focus == label->buddy() || label->buddy()->isAncestorOf(focus)))
            << "Alt+R put the keyboard on " << Describe(focus).toStdString();

        // 窗口(&W): no control of the bill has W.
        QMenu *windows = nullptr;
        const QStringList menus = menusOpenedBy(bill, [&] {
            Press(Qt::Key_W, Qt::AltModifier);
            WaitUntil([&] { return (windows = qobject_cast<QMenu *>(QApplication::activePopupWidget())) != nullptr; }, 5000);
        });
        EXPECT_EQ(menus, QStringList{QStringLiteral("窗口(&W)")});
        if (windows) {
            QTest::keyClick(windows, Qt::Key_Escape);
            // The bar keeps its highlight after the menu; a second Esc leaves it.
            if (QWidget *f = QApplication::focusWidget(); f == main->MainMenu1)
                Press(Qt::Key_Escape);
        }
        EXPECT_TRUE(WaitUntil([] { return !QApplication::activePopupWidget(); }, 5000));
        focus = QApplication::focusWidget();
        EXPECT_TRUE(focus && bill->isAncestorOf(focus)) << "after the menu the keyboard is on " << Describe(focus).toStdString();
        closeWindows();
    }
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

}  // namespace
