// The till as a newcomer meets it on a real larksrv with the demo firm: a
// member's card typed on the receipt prices its lines by the card's type,
// the price list shows what prices them, and printing a receipt that has
// no template says so.

#include "PosSupport.h"
#include "support/SessionValues.h"

#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/pickers/SelectFormFr.h"
#include "core/SysPublicReport.h"
#include "platform/db/FieldValues.h"
#include "support/SessionValues.h"

#include <QProcess>
#include <QRegularExpression>

namespace {

using postest::PosTill;

// A plain article (no promotion) and one the demo promotes all day, every day.
const QString kPlain = QStringLiteral("6923456000032");
const QString kPromoted = QStringLiteral("6923456000261");

class PosCard : public PosTill
{
protected:
    double line(const char *field) const { return till->SqlDetail->FieldByName(QLatin1String(field)).asFloat(); }

    QString priceShown() const { return till->PriceTypeCombo() ? till->PriceTypeCombo()->currentText() : QString(); }

    static double goodsPrice(const char *column, const QString &barcode)
    {
        return value(QStringLiteral("SELECT %1 AS V FROM HpdanUnit WHERE UnitBarcode=:P1").arg(QLatin1String(column)), {barcode});
    }
};

// Each card, typed after a plain article was scanned and before a second
// one: the member it names, the price list and discount it brings, and both
// lines priced by them; unknown and stopped cards are refused with the
// till's own messages and leave a walk-in's receipt.
TEST_F(PosCard, ACardPricesTheReceiptByItsType)
{
    ExecSQL(QStringLiteral("UPDATE Khdan SET StopUse=1 WHERE ItemBh='V0008'"));
    const double retail = goodsPrice("D_SJ0", kPlain);
    const double member = goodsPrice("D_SJMember", kPlain);
    ASSERT_NE(retail, member);
    struct Case {
        const char *typed;
        const char *card;      // the receipt's member afterwards
        const char *refusal;   // message key, or none
        const char *priceList; // the price combo's text
        double price;
        double discount;
    } cases[] = {
        {"V0002", "V0002", nullptr, "零售价", retail, 95},       // silver: 95 % off the retail price
        {"13800003333", "V0003", nullptr, "零售价", retail, 98}, // a mobile number finds the card
        {"V0001", "V0001", nullptr, "会员价", member, 0},        // gold: the member price, no discount
        {"X-NONE", "", "BillPosBill2", "零售价", retail, 0},
        {"V0008", "", "BillPosBill3", "零售价", retail, 0},
    };
    till = nullptr;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        {
            billtest::BoxAnswers no(ui::IDNO);  // the receipt before is dropped unsaved
            delete till;
            ASSERT_NE(open(), nullptr);
        }
        EXPECT_EQ(priceShown(), QStringLiteral("零售价"));
        ASSERT_EQ(enter(kPlain), QString());
        EXPECT_EQ(typeCard(QLatin1String(c.typed)), c.refusal ? GetLangText(QLatin1String(c.refusal)) : QString());
        EXPECT_EQ(till->SqlMaster->FieldByName(QStringLiteral("ItemBh")).asString().trimmed(), QLatin1String(c.card));
        EXPECT_EQ(priceShown(), QString::fromUtf8(c.priceList));
        EXPECT_DOUBLE_EQ(till->SqlMaster->FieldByName(QStringLiteral("ZK")).asFloat(), c.discount);
        ASSERT_EQ(enter(QStringLiteral("6923456000018")), QString());
        ASSERT_EQ(till->SqlDetail->RecordCount(), 2);
        ASSERT_TRUE(till->SqlDetail->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP002"))));
        EXPECT_DOUBLE_EQ(line("D_DJ"), c.price);
        EXPECT_DOUBLE_EQ(line("ZK"), c.discount);
        const double factor = c.discount ? c.discount / 100 : 1;
        EXPECT_DOUBLE_EQ(line("J_JEZK"), RoundDec(c.price * factor, 2));
        till->SqlDetail->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP001")));
        EXPECT_DOUBLE_EQ(line("ZK"), c.discount);
        EXPECT_EQ(till->SqlDetail->FieldByName(QStringLiteral("ItemBh")).asString().trimmed(), QLatin1String(c.card));
    }
}

// The card taken off the receipt takes its prices with it; a promoted
// article keeps its promotion whatever the card.
TEST_F(PosCard, ACardTakenOffAndAPromotionStand)
{
    ASSERT_NE(open(), nullptr);
    ASSERT_EQ(enter(kPromoted), QString());
    const double promoted = line("J_JEZK");
    const double promotedRate = line("ZK");
    EXPECT_EQ(promotedRate, 95);
    ASSERT_EQ(enter(kPlain), QString());
    ASSERT_EQ(typeCard(QStringLiteral("V0001")), QString());
    ASSERT_TRUE(till->SqlDetail->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP002"))));
    EXPECT_DOUBLE_EQ(line("D_DJ"), goodsPrice("D_SJMember", kPlain));
    till->SqlDetail->First();
    EXPECT_DOUBLE_EQ(line("J_JEZK"), promoted);

    ASSERT_EQ(typeCard(QString()), QString());
    EXPECT_EQ(priceShown(), QStringLiteral("零售价"));
    EXPECT_EQ(till->SqlMaster->FieldByName(QStringLiteral("VIPType")).asString(), QString());
    ASSERT_TRUE(till->SqlDetail->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP002"))));
    EXPECT_DOUBLE_EQ(line("D_DJ"), goodsPrice("D_SJ0", kPlain));
    EXPECT_DOUBLE_EQ(line("ZK"), 0);
    till->SqlDetail->First();
    EXPECT_DOUBLE_EQ(line("J_JEZK"), promoted);
    EXPECT_DOUBLE_EQ(line("ZK"), promotedRate);
}

// The member box's button offers the members alone; the one chosen prices
// the receipt as his typed card would.
TEST_F(PosCard, AMemberPickedFromTheListPricesTheReceipt)
{
    ASSERT_NE(open(), nullptr);
    ASSERT_EQ(enter(kPlain), QString());
    QStringList offered;
    larktest::whenShown<TSelectForm>(
        [&offered](TSelectForm &dialog) {
            for (dialog.SqlItem->First(); !dialog.SqlItem->Eof(); dialog.SqlItem->Next())
                offered << dialog.SqlItem->GetFieldValue(QStringLiteral("ItemBh")).toString();
            ASSERT_TRUE(dialog.SqlItem->Locate(QStringLiteral("ItemBh"), db::Variant(QStringLiteral("V0002"))));
            dialog.QmBtnOk->click();
        },
        [](TSelectForm &dialog) { return dialog.SqlItem->Active() && !dialog.SqlItem->IsEmpty(); });
    ASSERT_FALSE(till->DBEditVipCard->EditButtons.empty());
    till->DBEditVipCard->EditButtons[0].OnClick(till->DBEditVipCard);
    // The demo's members are the cards V0001 to V0008; its customers are K….
    EXPECT_FALSE(offered.isEmpty());
    EXPECT_EQ(offered.filter(QRegularExpression(QStringLiteral("^V\\d{4}$"))).size(), offered.size())
        << offered.join(u',').toStdString();
    EXPECT_EQ(till->SqlMaster->FieldByName(QStringLiteral("ItemBh")).asString().trimmed(), QStringLiteral("V0002"));
    EXPECT_DOUBLE_EQ(line("ZK"), 95);
}

// The printed receipt of a member shows his stored value after the sale;
// a walk-in's shows no card balance at all.
TEST_F(PosCard, AReceiptShowsTheMembersBalanceAndAWalkInsNone)
{
    struct Case {
        const char *card;
        bool balanceShown;
    } cases[] = {{"", false}, {"V0002", true}};
    QFile receipt(dir.filePath(QStringLiteral("receipt.prn")));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.card);
        delete till;
        ASSERT_NE(open(), nullptr);
        receipt.remove();
        ASSERT_EQ(enter(kPlain), QString());
        if (*c.card)
            ASSERT_EQ(typeCard(QLatin1String(c.card)), QString());
        pay(QStringLiteral("现金"), 10);
        till->QmBtnCash->click();
        ASSERT_TRUE(till->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString().startsWith(QStringLiteral("PS")));
        ASSERT_TRUE(receipt.open(QIODevice::ReadOnly));
        const QString printed = io::fromGbk(receipt.readAll());
        receipt.close();
        const double balance = value(QStringLiteral("SELECT J_VIPJE AS V FROM Khdan WHERE ItemBh=:P1"), {db::Variant(QString::fromLatin1(c.card))});
        EXPECT_EQ(printed.contains(QStringLiteral("会员卡余额")), c.balanceShown) << printed.toStdString();
        if (c.balanceShown)
            EXPECT_TRUE(printed.contains(QStringLiteral("会员卡余额:") + QString::number(balance, 'f', 2))) << printed.toStdString();
    }
}

// The demo's receipt template prints a saved receipt to the printer (a PDF
// here) with its number.
TEST_F(PosCard, ASavedReceiptPrintsThroughItsTemplate)
{
    const QString pdf = dir.filePath(QStringLiteral("receipt.pdf"));
    QmApplication->Services().CreateReport(SysPublic)->RMReportQm1.PrintFileName = pdf;
    const auto restore = qScopeGuard([] { QmApplication->Services().CreateReport(SysPublic)->RMReportQm1.PrintFileName.clear(); });
    ASSERT_NE(open(), nullptr);
    ASSERT_EQ(enter(kPlain), QString());
    pay(QStringLiteral("现金"), 10);
    till->QmBtnCash->click();
    const QString number = till->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString();
    ASSERT_TRUE(number.startsWith(QStringLiteral("PS")));
    billtest::BoxAnswers yes(ui::IDYES);
    till->QmBillPrint(nullptr, true);
    EXPECT_EQ(yes.texts, QStringList());
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(20000));
    EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains(number));
}

// Without a template the print says which window has none instead of
// doing nothing.
class PosCardNoTemplate : public PosCard
{
};

TEST_F(PosCardNoTemplate, PrintingWithoutATemplateSaysSo)
{
    ExecSQL(QStringLiteral("DELETE FROM AccMaster.dbo.QmSysReport WHERE RptType='BillPOSPS'"));
    ASSERT_NE(open(), nullptr);
    ASSERT_EQ(enter(kPlain), QString());
    pay(QStringLiteral("现金"), 10);
    till->QmBtnCash->click();
    ASSERT_TRUE(till->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString().startsWith(QStringLiteral("PS")));
    billtest::BoxAnswers boxes(ui::IDYES);
    till->QmBtnPrintClick(nullptr);
    EXPECT_EQ(boxes.texts, QStringList{GetLangTextFmt(QStringLiteral("SysPublic.NoReport"), {QStringLiteral("POS小票")})});
}

}  // namespace
