// A member shopping at the till on a real larksrv with the demo firm: his
// card typed on the receipt, part of the receipt paid from its stored value
// in the settlement window's card panel, a goods coupon scanned, and what
// the saved receipt did to the card and the coupon.

#include "PosSupport.h"

#include "components/edits/DBEditQm.h"
#include "support/SessionValues.h"

#include <QLineEdit>
#include <QTimer>

namespace {

using postest::PosTill;

class PosMember : public PosTill
{
protected:
    void SetUp() override
    {
        PosTill::SetUp();
        larktest::ChangeSettings([](TQmAppSettings &s) { s.PiDeBarcodeCoupon = true; });
    }

    void TearDown() override
    {
        larktest::ChangeSettings([](TQmAppSettings &s) { s.PiDeBarcodeCoupon = false; });
        PosTill::TearDown();
    }

    // Pays Card from the member's stored value through the card panel (its
    // password empty) and the rest in cash, then presses OK; what the card
    // panel showed as the balance and its refusal, if any.
    static void payByCard(double card, QString *balance, QString *refused)
    {
        onCheckout([=](TBillCheckout &w) {
            auto *timer = new QTimer(&w);
            timer->setInterval(10);
            QObject::connect(timer, &QTimer::timeout, timer, [timer, &w, card, balance, refused] {
                if (!w.QmPanelCardSave->isVisible())
                    return;
                timer->stop();
                timer->deleteLater();
                *balance = w.DBEditVIPJE->text();
                w.DBNumEditJ_FkVIP->setText(QString::number(card));
                try {
                    w.QmBtnCardOk->click();
                } catch (const ui::Exception &e) {
                    *refused = e.message();
                }
                // A refused amount leaves the panel up: the cashier cancels it.
                if (w.QmPanelCardSave->isVisible())
                    w.QmBtnCardCancel->click();
            });
            timer->start();
            w.QmBtnVIPPay->click();
            if (!w.SQLAcc->Locate(QStringLiteral("AccName"), db::Variant(QStringLiteral("储值卡")))) {
                w.QmBtnCancel->click();
                return;
            }
            const double rest = RoundDec(w.AmountDue() - card, 2);
            w.SQLAcc->Append();
            w.SQLAcc->FieldByName(QStringLiteral("AccName")).setValue(QStringLiteral("现金"));
            w.SQLAcc->FieldByName(QStringLiteral("J_Gat")).setValue(rest);
            w.SQLAcc->Post();
            try {
                w.QmBtnOK->click();
            } catch (const ui::Exception &) {
            }
            if (w.isVisible())
                w.QmBtnCancel->click();
        });
    }

    static double stored(const char *column, const QString &card)
    {
        return value(QStringLiteral("SELECT %1 AS V FROM Khdan WHERE ItemBh=:P1").arg(QLatin1String(column)), {card});
    }
};

// The card pays part of the receipt and the cash the rest; the saved receipt
// takes exactly that from the card's balance, and the coupon it took is
// used: scanned on the next receipt it is refused and adds no line.
TEST_F(PosMember, ACardsBalanceAndACouponAreSpentOnAReceiptOnce)
{
    const QString member = QStringLiteral("V0001");
    const double balanceBefore = stored("J_VIPJE", member);
    const double spentBefore = stored("J_VIPDec", member);
    ASSERT_GT(balanceBefore, 20);
    ASSERT_NE(open(), nullptr);
    till->DBEditVipCard->setFocus();
    salestest::typeInto(till->DBEditVipCard, member);
    ASSERT_EQ(till->SqlMaster->FieldByName(QStringLiteral("ItemBh")).asString().trimmed(), member);
    EXPECT_EQ(enter(QStringLiteral("6923456000032")), QString());
    EXPECT_EQ(enter(QStringLiteral("J880001")), QString());
    ASSERT_EQ(till->SqlDetail->RecordCount(), 2);
    const double total = header("J_JEHSSUM");
    ASSERT_GT(total, 3);

    QString shown, refused;
    payByCard(3, &shown, &refused);
    till->QmBtnCash->click();
    EXPECT_EQ(refused, QString());
    EXPECT_EQ(shown.toDouble(), balanceBefore);
    const QString guid = till->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).asString();
    ASSERT_TRUE(till->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString().startsWith(QStringLiteral("PS")));
    EXPECT_DOUBLE_EQ(header("J_JEWF"), 0);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT J_FkVIP AS V FROM PS WHERE IdenGuid=:P1"), {guid}), 3);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT j_Cash AS V FROM PS WHERE IdenGuid=:P1"), {guid}), RoundDec(total - 3, 2));
    EXPECT_DOUBLE_EQ(stored("J_VIPJE", member), RoundDec(balanceBefore - 3, 2));
    EXPECT_DOUBLE_EQ(stored("J_VIPDec", member), RoundDec(spentBefore + 3, 2));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT StopUse AS V FROM QmCoupon WHERE CouponNo='Q0001'")), 6);

    till->QmBtnNewBillClick(till->QmBtnNewBill);
    EXPECT_EQ(enter(QStringLiteral("J880001")), QStringLiteral("J880001已经使用！"));
    EXPECT_EQ(till->SqlDetail->RecordCount(), 0);
}

// A card asked for more than its balance is refused in the card panel with
// the till's message; the receipt is not saved and the balance stands.
TEST_F(PosMember, ACardAskedForMoreThanItsBalanceIsRefused)
{
    const QString member = QStringLiteral("V0002");
    const double balanceBefore = stored("J_VIPJE", member);
    ASSERT_NE(open(), nullptr);
    salestest::typeInto(till->DBEditVipCard, member);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(enter(QStringLiteral("6923456000032")), QString());
    QString shown, refused;
    payByCard(balanceBefore + 1, &shown, &refused);
    // Cancelling the settlement window cancels the save.
    EXPECT_THROW(till->QmBtnCash->click(), ui::EAbort);
    EXPECT_EQ(refused, GetLangText(QStringLiteral("PosCheckOut07")));
    EXPECT_EQ(till->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("NEW"));
    EXPECT_DOUBLE_EQ(stored("J_VIPJE", member), balanceBefore);
}

}  // namespace
