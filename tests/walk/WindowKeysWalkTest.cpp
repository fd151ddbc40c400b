// The windows inside the main window by the keys of the desktop the clerks
// came from: Ctrl+F6 and Ctrl+Shift+F6 go to the next and the previous one,
// Ctrl+F4 closes the one in front, and the keyboard goes with each. The
// navigation desktop's list of reports opens its report by Enter.

#include "WalkSupport.h"

#include "documents/QmBillDataFx.h"
#include "documents/QmItemDataFx.h"
#include "shell/SysPathfr.h"

#include <QListWidget>

using namespace walk;

namespace {

class WindowKeysWalk : public ProgramSuite
{
protected:
    // The active child, when the keyboard is in it too.
    static QWidget *frontWithKeyboard()
    {
        QWidget *form = front();
        QWidget *focus = QApplication::focusWidget();
        return form && focus && (focus == form || form->isAncestorOf(focus)) ? form : nullptr;
    }

    static bool isOpen(const QWidget *form)
    {
        for (QMdiSubWindow *sub : main->MdiArea->subWindowList())
            if (sub->widget() == form)
                return true;
        return false;
    }
};

TEST_F(WindowKeysWalk, CtrlF6GoesBetweenWindowsAndCtrlF4ClosesTheOneInFront)
{
    command(QStringLiteral("NItem_Khdan"));
    QPointer<TQmItemData> list;
    ASSERT_TRUE(WaitUntil([&] {
        list = qobject_cast<TQmItemData *>(front());
        return list && list->SqlItem->Active() && !QApplication::activeModalWidget();
    }));
    command(QStringLiteral("NBillXs"));
    QPointer<TQmBillData> bill;
    ASSERT_TRUE(WaitUntil([&] {
        bill = qobject_cast<TQmBillData *>(front());
        return bill && frontWithKeyboard() == bill && !QApplication::activeModalWidget();
    }));
    const int open = int(main->MdiArea->subWindowList().size());

    // Ctrl+F6 leaves the bill for another window, Ctrl+Shift+F6 comes back.
    Press(Qt::Key_F6, Qt::ControlModifier);
    ASSERT_TRUE(WaitUntil([&] { return frontWithKeyboard() && frontWithKeyboard() != bill; }, 5000))
        << "Ctrl+F6 left " << Describe(front()).toStdString() << " in front, the keyboard on "
        << Describe(QApplication::focusWidget()).toStdString();
    Press(Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(WaitUntil([&] { return frontWithKeyboard() == bill; }, 5000))
        << "Ctrl+Shift+F6 did not come back to the bill";

    // Ctrl+F4 closes the bill, nothing typed in it, without a question; the
    // window now in front has the keyboard, and Ctrl+F4 closes it in turn.
    Press(Qt::Key_F4, Qt::ControlModifier);
    ASSERT_TRUE(WaitUntil([&] { return !bill || !isOpen(bill); }, 5000)) << "Ctrl+F4 left the bill open";
    EXPECT_EQ(int(main->MdiArea->subWindowList().size()), open - 1);
    ASSERT_TRUE(WaitUntil([&] { return frontWithKeyboard() != nullptr; }, 5000))
        << "after Ctrl+F4 the keyboard is on " << Describe(QApplication::focusWidget()).toStdString();
    for (int i = 0; i < open && frontWithKeyboard() != list; ++i) {
        Press(Qt::Key_F6, Qt::ControlModifier);
        WaitUntil([&] { return frontWithKeyboard() == list; }, 2000);
    }
    ASSERT_EQ(frontWithKeyboard(), list) << "Ctrl+F6 did not reach the customer list";
    Press(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_TRUE(WaitUntil([&] { return !list || !isOpen(list); }, 5000)) << "Ctrl+F4 left the customer list open";
    EXPECT_EQ(int(main->MdiArea->subWindowList().size()), open - 2);
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

// Tab from the desktop's first control to its list of reports, Down to the
// second report, Enter: that report comes to the front with the keyboard,
// as a click on it brings it.
TEST_F(WindowKeysWalk, TheDesktopsReportListOpensAReportByEnter)
{
    TSysPath *desktop = main->SysPath;
    ASSERT_TRUE(desktop);
    QListWidget *reports = desktop->DBGridRpt;
    ASSERT_TRUE(WaitUntil([&] { return reports->count() >= 2; }, 10000)) << "the desktop lists no reports";
    main->MdiArea->setActiveSubWindow(desktop->MdiSubWindow());
    desktop->setFocus();
    for (int i = 0; i < 30 && QApplication::focusWidget() != reports; ++i)
        Press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), reports) << "Tab does not reach the list of reports";
    reports->setCurrentRow(0);
    Press(Qt::Key_Down);
    ASSERT_EQ(reports->currentRow(), 1);
    QString what;
    problems << opens([] { Press(Qt::Key_Return); }, &what);
    EXPECT_FALSE(what.isEmpty()) << "Enter on " << reports->currentItem()->text().toStdString() << " opened nothing";
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

}  // namespace
