// A member's points at the till on a real larksrv with the demo firm: the
// saved receipt shows and prints what it earned and the card's points after
// it, and a card not yet handed out is refused where the registers take
// issued cards only.

#include "PosSupport.h"

#include <cmath>

namespace {

using postest::PosTill;

const QString kPlain = QStringLiteral("6923456000032");

class PosPoints : public PosTill
{
protected:
    static double points(const QString &card)
    {
        return value(QStringLiteral("SELECT JFSum AS V FROM Khdan WHERE ItemBh=:P1"), {card});
    }
};

// 银卡 earns a point for each 10 yuan: the receipt earns them as it is
// saved, shows them with the card's new points and prints both.
TEST_F(PosPoints, AMembersReceiptEarnsShowsAndPrintsItsPoints)
{
    const QString member = QStringLiteral("V0002");
    const double before = points(member);
    ASSERT_NE(open(), nullptr);
    ASSERT_EQ(typeCard(member), QString());
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(enter(kPlain), QString());
    const double total = header("J_JEHSSUM");
    const double earned = std::trunc(std::round(total) / 10);
    ASSERT_GT(earned, 0) << total;
    pay(QStringLiteral("现金"), total);
    till->QmBtnCash->click();
    ASSERT_TRUE(till->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString().startsWith(QStringLiteral("PS")));
    EXPECT_DOUBLE_EQ(points(member), before + earned);
    EXPECT_DOUBLE_EQ(header("JFAdd"), earned);
    EXPECT_DOUBLE_EQ(header("JFSUM"), before + earned);

    QFile receipt(dir.filePath(QStringLiteral("receipt.prn")));
    ASSERT_TRUE(receipt.open(QIODevice::ReadOnly));
    const QString printed = io::fromGbk(receipt.readAll());
    EXPECT_TRUE(printed.contains(QStringLiteral("本单积分增加:") + FloatToStr(earned))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("累积积分:") + FloatToStr(before + earned))) << printed.toStdString();
}

// A card of a run never handed out: refused as it is typed while the
// registers take issued cards only, the receipt staying a walk-in's; taken
// once they take any card.
TEST_F(PosPoints, ACardNotYetIssuedIsRefusedAtTheTillWhereOnlyIssuedCardsCount)
{
    ExecSQL(QStringLiteral("INSERT INTO Khdan (ItemBh, Itemmc, ItemType, VIPType) VALUES ('V9901', '未发卡', 8, '银卡')"));
    const struct {
        bool issuedOnly;
        const char *card;
        QString refusal;
    } cases[] = {
        {true, "", GetLangTextFmt(QStringLiteral("PosVipCardNotOut"), {QStringLiteral("V9901")})},
        {false, "V9901", QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.issuedOnly);
        ExecSQL(QStringLiteral("UPDATE POSPC SET IsVipCardNeedRegi=%1").arg(int(c.issuedOnly)));
        {
            billtest::BoxAnswers no(ui::IDNO);
            delete till;
            ASSERT_NE(open(), nullptr);
        }
        ASSERT_EQ(enter(kPlain), QString());
        EXPECT_EQ(typeCard(QStringLiteral("V9901")), c.refusal);
        EXPECT_EQ(till->SqlMaster->FieldByName(QStringLiteral("ItemBh")).asString().trimmed(), QLatin1String(c.card));
    }
}

}  // namespace
