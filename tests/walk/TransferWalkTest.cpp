// A transfer received in a second step, by keys: with the account's
// two-step receipt on, a clerk makes the transfer (the receiving warehouse
// picked from its tree by Alt+R, Enter and the arrows, a barcode scanned, Alt+S);
// the goods leave the sending warehouse and wait in transit. Another user
// opens it, Tabs to "确认收货" and presses Space: the goods arrive.

#include "WalkSupport.h"

#include <QScopeGuard>

#include "core/QmAccountOption.h"
#include "documents/QmBillDataFx.h"
#include "trade/BillZCFr.h"

using namespace walk;

namespace {

class TransferWalk : public ProgramSuite
{
protected:
    static double stock(const char *warehouse)
    {
        StoredRows db(dbFile());
        return db.value(QStringLiteral("SELECT coalesce(sum(S_KCSL), 0) FROM Inventory WHERE Ckbh=? AND Hpbh='HP002'"),
                        {QLatin1String(warehouse)}).toDouble();
    }
};

TEST_F(TransferWalk, GoodsSentAndReceivedInTwoSteps)
{
    SetOption(QStringLiteral("QmBillZCUseReceive"), QStringLiteral("1"));
    const auto restore = qScopeGuard([] {
        MyLocale.LoginUserID = QStringLiteral("SYSTEM");
        QmApplication->RenewSession();
        SetOption(QStringLiteral("QmBillZCUseReceive"), QString());
    });
    QString fault;
    auto *bill = qobject_cast<TBillZc *>(newBill(QStringLiteral("NBillZC"), &fault));
    ASSERT_TRUE(bill) << fault.toStdString();
    const QString from = text(*bill->SqlMaster, "Ckbh");

    // The receiving warehouse by its caption's key, from its tree: Enter on
    // the empty entry drops it, Down and Enter take a warehouse.
    Press(Qt::Key_R, Qt::AltModifier);
    ASSERT_EQ(QApplication::focusWidget(), bill->DBEditCkbhTo) << "Alt+R put the keyboard on " << Describe(QApplication::focusWidget()).toStdString();
    QString picker;
    QTimer watch;
    watch.setInterval(30);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget *focus = QApplication::focusWidget();
        QWidget *up = QApplication::activeModalWidget();
        if (!up && focus && focus->window() != main)
            up = focus->window();
        if (!up || !picker.isEmpty())
            return;
        picker = Describe(up);
        watch.stop();
        if (!WaitUntil([up] { return QApplication::focusWidget() && up->isAncestorOf(QApplication::focusWidget()); }, 5000))
            problem(picker + QStringLiteral(" came without the keyboard"));
        Press(Qt::Key_Down);
        Press(Qt::Key_Return);
        if (!WaitUntil([up] { return !up->isVisible(); }, 5000))
            problem(picker + QStringLiteral(" did not close on Enter"));
    });
    shown->expected = [](QWidget *) { return true; };
    watch.start();
    Press(Qt::Key_Return);
    WaitUntil([&] { return !picker.isEmpty() && !QApplication::activeModalWidget() && !QApplication::activePopupWidget(); }, 10000);
    shown->expected = {};
    if (QWidget *active = QApplication::activeWindow(); active && !active->isVisible())
        QApplication::setActiveWindow(main);
    Reactivate(main);
    const QString to = text(*bill->SqlMaster, "Ckbhto");
    ASSERT_FALSE(to.isEmpty()) << "no receiving warehouse taken";
    ASSERT_NE(to, from);

    // A barcode scanned into the bar, three times.
    bill->EditBar->setFocus();
    for (int i = 0; i < 3; ++i) {
        Type(QStringLiteral("6923456000032"));
        Press(Qt::Key_Return);
    }
    WaitForServer();
    ASSERT_EQ(bill->SqlDetail->RecordCount(), 1) << shown->all().join(u'|').toStdString();
    const double outBefore = stock(from.toLatin1().constData()), inBefore = stock(to.toLatin1().constData());
    Press(Qt::Key_S, Qt::AltModifier);
    ASSERT_TRUE(savedWithNumber(bill, 20000)) << "Alt+S did not save: " << shown->all().join(u'|').toStdString();
    EXPECT_NEAR(stock(from.toLatin1().constData()), outBefore - 3, 1e-6);
    EXPECT_NEAR(stock(to.toLatin1().constData()), inBefore, 1e-6) << "the goods arrived before they were received";

    // Another user confirms the receipt.
    MyLocale.LoginUserID = QStringLiteral("0001");
    QmApplication->RenewSession();
    bill->QmEventUpdateState(bill);
    // From the receiving warehouse, Tab on: the scan bar keeps Tab.
    Press(Qt::Key_R, Qt::AltModifier);
    QStringList path;
    for (int i = 0; i < 40 && QApplication::focusWidget() != bill->QmBtnReceive; ++i) {
        Press(Qt::Key_Tab);
        // A list or a calendar that Tab drops on the way is left by Escape.
        if (QWidget *up = QApplication::activePopupWidget()) {
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus && up->isAncestorOf(focus) ? focus : up, Qt::Key_Escape);
        }
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->inherits("TQmPopupForm")) {
                QWidget *focus = QApplication::focusWidget();
                QTest::keyClick(focus && w->isAncestorOf(focus) ? focus : w, Qt::Key_Escape);
            }
        if (QWidget *active = QApplication::activeWindow(); active && !active->isVisible())
            QApplication::setActiveWindow(main);
        Reactivate(main);
        path << Describe(QApplication::focusWidget());
    }
    ASSERT_EQ(QApplication::focusWidget(), bill->QmBtnReceive) << "Tab never reached 确认收货: " << path.join(u',').toStdString();
    Press(Qt::Key_Space);
    WaitForServer();
    StoredRows db(dbFile());
    EXPECT_EQ(db.value(QStringLiteral("SELECT IsReceive FROM ZC WHERE IdenGuid=?"), {text(*bill->SqlMaster, "IdenGuid")}), QStringLiteral("1"))
        << db.error().toStdString();
    EXPECT_NEAR(stock(to.toLatin1().constData()), inBefore + 3, 1e-6) << "the goods did not arrive";
    EXPECT_NEAR(stock(from.toLatin1().constData()), outBefore - 3, 1e-6);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

}  // namespace
