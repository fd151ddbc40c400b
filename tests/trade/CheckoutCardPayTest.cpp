// A member's stored-value card paying a sales delivery in the settlement
// window, with the keyboard alone: the card's part typed into the card
// pop-up (F1), the rest in cash, Alt+O; then what the server took from the
// card and what it says the bill still owes.
#include "SalesTestSupport.h"
#include "support/SessionValues.h"

#include "components/grid/DBGridQm.h"

#include <QDialog>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>

using namespace salestest;

namespace {

// While the card pop-up is up: act runs on it once, with the focus where
// the pop-up puts it.
void onCardPopup(TBillCheckout &w, std::function<void()> act)
{
    auto *timer = new QTimer(&w);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, &w, act = std::move(act)] {
        if (!w.QmPanelCardSave->isVisible() || !w.QmPanelCardSave->window()->isActiveWindow())
            return;
        timer->stop();
        timer->deleteLater();
        act();
    });
    timer->start();
}

TEST_F(SalesServer, AMembersCardPaysPartOfADeliveryAndTheServerTakesItFromTheCard)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    // The account set sells to members on its sales bills (销售单据使用会员).
    larktest::ChangeSettings([](TQmAppSettings &a) { a.PIBillXSUseVIP = true; });
    const auto restore = qScopeGuard([] { larktest::ChangeSettings([](TQmAppSettings &a) { a.PIBillXSUseVIP = false; }); });
    const QString member = QStringLiteral("V0001");
    const double balance = value(QStringLiteral("SELECT J_VIPJE AS V FROM Khdan WHERE ItemBh=:P1"), {member});
    ASSERT_GT(balance, 10);
    TBillXS *form = openByCommand("NBillXs", "BillXS");
    ASSERT_NE(form, nullptr);
    form->activateWindow();
    QApplication::setActiveWindow(form);
    salestest::typeInto(form->DBEditItembh, member);
    ASSERT_EQ(form->SqlMaster->FieldByName(QStringLiteral("ItemBh")).asString().trimmed(), member);
    enterLine(*form, QStringLiteral("HP004"), 3);
    const double total = form->SqlMaster->FieldByName(QStringLiteral("J_JEHSSUM")).asFloat();
    ASSERT_GT(total, 5);
    const double card = 5;
    const QString cash = QString::number(RoundDec(total - card, 2), 'f', 2);

    QString shownBalance, trace;
    bool ran = false;
    onCheckout([&](TBillCheckout &w) {
        ran = true;
        QApplication::setActiveWindow(&w);
        type(cash);
        press(Qt::Key_Return);
        onCardPopup(w, [&] {
            shownBalance = w.DBEditVIPJE->text();
            trace += focusedName() + u' ';
            w.DBNumEditJ_FkVIP->selectAll();
            type(QStringLiteral("5"));
            press(Qt::Key_Return);
            // On to 确定 and press it.
            for (int i = 0; i < 6 && focused() != w.QmBtnCardOk; ++i)
                press(Qt::Key_Tab);
            trace += focusedName() + u' ';
            press(Qt::Key_Space);
        });
        press(Qt::Key_F1);
        // No window manager here gives the window the keyboard back once
        // the pop-up is gone.
        QApplication::setActiveWindow(&w);
        press(Qt::Key_O, Qt::AltModifier);
        (void)QTest::qWaitFor([&w] { return !w.isVisible(); }, 10000);
        if (w.isVisible())
            w.QmBtnCancel->click();
    });
    press(Qt::Key_K, Qt::AltModifier);
    (void)QTest::qWaitFor([&] { return ran && !form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString().startsWith(u'N'); },
                    20000);
    ASSERT_TRUE(ran);
    EXPECT_DOUBLE_EQ(shownBalance.toDouble(), balance) << trace.toStdString();
    const QString guid = form->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).asString();
    ASSERT_TRUE(form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString().startsWith(QLatin1String("XS")))
        << trace.toStdString() << boxes.texts.join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT J_FkVIP AS V FROM XS WHERE IdenGuid=:P1"), {guid}), card);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT J_JEWF AS V FROM XS WHERE IdenGuid=:P1"), {guid}), 0);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT J_Gat AS V FROM BillAcc WHERE BillGuid=:P1 AND AccName=:P2"),
                           {guid, QStringLiteral("储值卡")}),
                     card);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT J_VIPJE AS V FROM Khdan WHERE ItemBh=:P1"), {member}),
                     RoundDec(balance - card, 2));
}

}  // namespace
