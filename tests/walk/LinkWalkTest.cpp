// Bills filled from earlier bills by their link dialogs, by keys alone: a
// sales order typed and saved, then a delivery whose "关联订单" (its Alt key)
// opens the order's open lines; the order number typed into the dialog's
// quick search and Enter, Ctrl+Enter marks a line, Down, Ctrl+Enter the
// next, Enter takes them. Saved, the order counts what was delivered. The
// same for a purchase order and its receipt, for a sales return taken from
// the delivery ("调销售单") and a purchase return from the receipt ("调进货单"),
// whose source lines count what came back. Lines can be marked in the
// dialog's grid by Space too.

#include "BillSteps.h"

using namespace walk;

namespace {

class LinkWalk : public BillSteps
{
protected:
    // The bill's link button pressed by its Alt key; `keys` run in the
    // dialog once it has the keyboard and must leave it. True when it came.
    bool inLinkDialog(TQmBillData *bill, const char *buttonName, const std::function<void(TSelectForm *)> &keys)
    {
        auto *button = ui::FindChildByName<QAbstractButton>(bill, QLatin1String(buttonName));
        const QKeySequence key = button ? QKeySequence::mnemonic(button->text()) : QKeySequence();
        if (key.isEmpty()) {
            problem(QStringLiteral("no Alt key for ") + QLatin1String(buttonName));
            return false;
        }
        bool came = false;
        QTimer watch;
        watch.setInterval(30);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<TSelectForm *>(QApplication::activeModalWidget());
            if (!dialog || came)
                return;
            came = true;
            watch.stop();
            WaitUntil([dialog] { return QApplication::focusWidget() && dialog->isAncestorOf(QApplication::focusWidget()); }, 5000);
            WaitUntil([dialog] { return dialog->SqlItem->Active(); });
            keys(dialog);
            if (!WaitUntil([dialog] { return !dialog->isVisible(); }, 10000)) {
                problem(QStringLiteral("the keys left the dialog open on ") + Describe(QApplication::focusWidget()));
                dialog->reject();
            }
        });
        shown->expected = [](QWidget *w) { return qobject_cast<TSelectForm *>(w) != nullptr; };
        watch.start();
        Press(key[0].key(), key[0].keyboardModifiers());
        WaitUntil([&] { return came && !QApplication::activeModalWidget(); });
        shown->expected = {};
        if (QWidget *active = QApplication::activeWindow(); active && !active->isVisible())
            QApplication::setActiveWindow(main);
        Reactivate(main);
        return came;
    }
};

const QString kBoth = QStringLiteral("HP001=48,HP031=3");

TEST_F(LinkWalk, AnOrderDeliveredAndTheDeliveryReturnedByTheirLinkDialogs)
{
    const QString order = source("NBillXsOrder", "K001");
    ASSERT_FALSE(order.isEmpty()) << problems.join(u'\n').toStdString();
    const QString delivery = linked("NBillXs", "K001", "QmBtnLinkOrder", order);
    ASSERT_FALSE(delivery.isEmpty()) << problems.join(u'\n').toStdString();
    // Two boxes of 24 bottles, three bags.
    EXPECT_EQ(lines("XS", delivery, "S_SL"), kBoth);
    EXPECT_EQ(lines("XSOrder", order, "S_JHSL"), kBoth) << "the order does not count the delivery";
    EXPECT_EQ(lines("XSOrder", order, "S_JHNotSL"), QStringLiteral("HP001=0,HP031=0"));

    const QString back = linked("NBillXsTh", "K001", "QmBtnLinkBill", delivery);
    ASSERT_FALSE(back.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_EQ(lines("XSTH", back, "S_SL"), kBoth);
    EXPECT_EQ(lines("XS", delivery, "S_THSL"), kBoth) << "the delivery does not count the return";
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

TEST_F(LinkWalk, AnOrderReceivedAndTheReceiptReturnedByTheirLinkDialogs)
{
    const QString order = source("NBillJHOrder", "G001");
    ASSERT_FALSE(order.isEmpty()) << problems.join(u'\n').toStdString();
    const QString receipt = linked("NBillJH", "G001", "QmBtnLinkBill", order);
    ASSERT_FALSE(receipt.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_EQ(lines("JH", receipt, "S_SL"), kBoth);
    EXPECT_EQ(lines("JHOrder", order, "S_JHSL"), kBoth) << "the order does not count the receipt";

    const QString back = linked("NBillJHTH", "G001", "QmBtnLinkBill", receipt);
    ASSERT_FALSE(back.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_EQ(lines("JHTH", back, "S_SL"), kBoth);
    EXPECT_EQ(lines("JH", receipt, "S_THSL"), kBoth) << "the receipt does not count the return";
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}


// The order dialog left by Esc takes nothing and gives the keyboard back
// to the delivery; opened again, a line marked and "&N加入" (Alt+N) takes it
// while the dialog stays for more; Esc leaves it; the delivery saves that line.
TEST_F(LinkWalk, TheOrderDialogLeftByEscapeAndAddedToWhileItStays)
{
    const QString order = source("NBillXsOrder", "K001");
    ASSERT_FALSE(order.isEmpty()) << problems.join(u'\n').toStdString();
    QString fault;
    TQmBillData *bill = newBill(QStringLiteral("NBillXs"), &fault);
    ASSERT_TRUE(bill) << fault.toStdString();
    partner(bill, "K001");
    const auto inDialog = [&](const std::function<void(TSelectForm *)> &keys) {
        return inLinkDialog(bill, "QmBtnLinkOrder", keys);
    };

    ASSERT_TRUE(inDialog([](TSelectForm *) { Press(Qt::Key_Escape); }));
    EXPECT_EQ(bill->SqlDetail->RecordCount(), 0);
    QWidget *focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && bill->isAncestorOf(focus)) << "after Esc the keyboard is on " << Describe(focus).toStdString();

    int linesWhileUp = -1;
    ASSERT_TRUE(inDialog([&](TSelectForm *dialog) {
        Type(order);
        Press(Qt::Key_Return);
        WaitForServer();
        Press(Qt::Key_Return, Qt::ControlModifier);
        Press(Qt::Key_N, Qt::AltModifier);
        // The button's mnemonic clicks it a moment later.
        WaitUntil([&] { return bill->SqlDetail->RecordCount() > 0; }, 5000);
        WaitForServer();
        linesWhileUp = dialog->isVisible() ? bill->SqlDetail->RecordCount() : -2;
        if (QApplication::focusWidget() && dialog->isAncestorOf(QApplication::focusWidget()))
            Press(Qt::Key_Escape);
        else {
            problem(QStringLiteral("after Alt+N the keyboard is on ") + Describe(QApplication::focusWidget()));
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
    }));
    EXPECT_EQ(linesWhileUp, 1) << "Alt+N took no line, or closed the dialog";
    focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && bill->isAncestorOf(focus)) << "after Esc the keyboard is on " << Describe(focus).toStdString();
    ASSERT_TRUE(save(bill)) << problems.join(u'\n').toStdString();
    const QString delivery = text(*bill->SqlMaster, "BillNo");
    closeWindows();
    EXPECT_EQ(lines("XS", delivery, "S_SL"), QStringLiteral("HP001=48"));
    EXPECT_EQ(lines("XSOrder", order, "S_JHSL"), QStringLiteral("HP001=48,HP031=0"));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

// Lines marked in the dialog's grid rather than from its quick search: the
// order's number typed and Enter, Tab to the lines, Space marks the one
// under the cursor and Space again takes the mark off; Down and Space mark
// the next; Enter takes the marked lines. The delivery saves both.
TEST_F(LinkWalk, LinesMarkedBySpaceInTheDialogsGrid)
{
    const QString order = source("NBillXsOrder", "K001");
    ASSERT_FALSE(order.isEmpty()) << problems.join(u'\n').toStdString();
    QString fault;
    TQmBillData *bill = newBill(QStringLiteral("NBillXs"), &fault);
    ASSERT_TRUE(bill) << fault.toStdString();
    partner(bill, "K001");
    QList<int> markedAfter;  // after each Space
    const bool came = inLinkDialog(bill, "QmBtnLinkOrder", [&](TSelectForm *dialog) {
        WaitUntil([dialog] { return QApplication::focusWidget() == dialog->DBEditSearch; }, 5000);
        Type(order);
        Press(Qt::Key_Return);
        WaitForServer();
        if (!tabTo(dialog->DBGridQm1)) {
            dialog->reject();
            return;
        }
        const auto space = [&] {
            Press(Qt::Key_Space);
            markedAfter << int(dialog->DBGridQm1->marks().size());
        };
        space();
        space();
        space();
        Press(Qt::Key_Down);
        space();
        Press(Qt::Key_Return);
    });
    ASSERT_TRUE(came) << "the key opened no dialog";
    EXPECT_EQ(markedAfter, (QList<int>{1, 0, 1, 2}));
    WaitForServer();
    EXPECT_EQ(bill->SqlDetail->RecordCount(), 2);
    ASSERT_TRUE(save(bill)) << problems.join(u'\n').toStdString();
    const QString delivery = text(*bill->SqlMaster, "BillNo");
    closeWindows();
    EXPECT_EQ(lines("XS", delivery, "S_SL"), kBoth);
    EXPECT_EQ(lines("XSOrder", order, "S_JHSL"), kBoth);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

}  // namespace
