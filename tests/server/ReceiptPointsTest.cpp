// A till's receipt earns its member points as the card's type says, once:
// against the real larksrv, receipts saved, saved again, voided and deleted
// move the card's points by exactly what each receipt earns, and a card not
// yet issued is refused where the registers take issued cards only.
#include "MemberCardsSuite.h"

#include <array>
#include <vector>

namespace {

using namespace membertest;

struct Line
{
    double amount;
    bool promoted = false, special = false, keptOut = false;
};

class ReceiptPoints : public MemberCards
{
protected:
    // Saves a posted receipt of Lines for Card in one batch; the refusal,
    // empty when it was saved.
    static QString ring(ClientChannel &ch, const QString &bill, const QString &card, const std::vector<Line> &lines,
                        const QString &guid = QUuid::createUuid().toString().toUpper())
    {
        QString sql = QStringLiteral("INSERT INTO PS (BillNo, NDate, ItemBh, Ckbh, ISOK, zdrbh, IdenGuid) "
                                     "VALUES ('%1', GetDate(), '%2', 'CK03', 1, 'SYSTEM', '%3');\n")
                          .arg(bill, card, guid);
        for (const Line &l : lines)
            sql += QStringLiteral("INSERT INTO PSMx (BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, S_SL, S_SLUnit, J_JEHS, "
                                  "IsPromote, IsSpecial, StopJF) VALUES ('%1', 'HP001', '瓶', 1, 'CK03', 1, 1, %2, %3, %4, %5);\n")
                       .arg(guid, QString::number(l.amount, 'f', 2))
                       .arg(int(l.promoted))
                       .arg(int(l.special))
                       .arg(int(l.keptOut));
        return run(ch, sql);
    }

    static double earned(const QString &bill)
    {
        const db::DataPacket p = read(QStringLiteral("SELECT JFAdd FROM PS WHERE BillNo = ?"), {db::Variant(bill)});
        return p.rows.empty() ? -1 : p.rows[0][0].toDouble();
    }

    static QString option(ClientChannel &ch, const char *column, bool on)
    {
        return run(ch, QStringLiteral("UPDATE POSPC SET %1 = %2 WHERE PSName = 'ALLMACHINESET'")
                           .arg(QLatin1String(column))
                           .arg(int(on)));
    }
};

// 积分卡: each 10 yuan earns 2 points from a purchase of 50 on; 无积分卡
// keeps no points; 每元卡: a spending step of 0 counts each yuan, for half
// a point.
TEST_F(ReceiptPoints, AReceiptEarnsAsItsCardTypeSays)
{
    const auto ch = till();
    ASSERT_EQ(run(*ch, QStringLiteral("INSERT INTO KhVipCardType (Itembh, IsUseJf, JfJeWhen, JfAddStep, JfJeBegin) VALUES "
                                      "('积分卡', 1, 10, 2, 50), ('无积分卡', 0, 10, 1, 0), ('每元卡', 1, 0, 0.5, 0);\n"
                                      "INSERT INTO Khdan (ItemBh, Itemmc, ItemType, VIPType, VIPOut) VALUES "
                                      "('M7101', '积分会员', 8, '积分卡', '2026-01-01'), "
                                      "('M7102', '无积分会员', 8, '无积分卡', '2026-01-01'), "
                                      "('M7103', '每元会员', 8, '每元卡', '2026-01-01')")),
              QString());
    struct Receipt
    {
        const char *what;
        const char *card;
        std::vector<Line> lines;
        bool promotionsOut;
        double points;
    };
    const Receipt receipts[] = {
        {"125.00: 12 whole steps", "M7101", {{125}}, false, 24},
        {"99.50 counts as 100", "M7101", {{99.5}}, false, 20},
        {"99.49 counts as 99", "M7101", {{99.49}}, false, 18},
        {"50.00 is the smallest purchase", "M7101", {{50}}, false, 10},
        {"49.99 is below it", "M7101", {{49.99}}, false, 0},
        {"lines add up", "M7101", {{30}, {30.4}, {20}}, false, 16},
        {"a promoted line earns while promotions earn", "M7101", {{60}, {40, true}}, false, 20},
        {"a promoted line earns nothing once promotions do not", "M7101", {{60}, {40, true}}, true, 12},
        {"nor does a special price", "M7101", {{60}, {40, false, true}}, true, 12},
        {"promoted lines alone stay below the smallest purchase", "M7101", {{45}, {80, true}}, true, 0},
        {"a line kept out of points", "M7101", {{60}, {40, false, false, true}}, false, 12},
        {"a return earns nothing back", "M7101", {{-80}}, false, 0},
        {"a type without points", "M7102", {{500}}, false, 0},
        {"a step of 0 is one yuan", "M7103", {{33.3}}, false, 16.5},
    };
    int n = 0;
    for (const Receipt &r : receipts) {
        SCOPED_TRACE(r.what);
        ASSERT_EQ(option(*ch, "StopJf1", r.promotionsOut), QString());
        const QString no = QLatin1String(r.card);
        const QString bill = QStringLiteral("PSJF%1").arg(++n);
        const double before = card(no).points;
        ASSERT_EQ(ring(*ch, bill, no, r.lines), QString());
        EXPECT_NEAR(earned(bill), r.points, 0.001);
        EXPECT_NEAR(card(no).points - before, r.points, 0.001);
    }
    option(*ch, "StopJf1", false);
}

// What a receipt earned stays earned once: saving it again unchanged adds
// nothing, a changed line earns anew, voiding and deleting take it back.
TEST_F(ReceiptPoints, AReceiptsPointsMoveOnceWhateverBecomesOfIt)
{
    const auto ch = till();
    const QString member = QStringLiteral("V0001");  // 金卡: 1 point each 10 yuan
    const double opening = card(member).points;
    const QString guid = QUuid::createUuid().toString().toUpper();
    ASSERT_EQ(ring(*ch, QStringLiteral("PSJFONCE"), member, {{128}}, guid), QString());
    struct Step
    {
        const char *what;
        QString sql;
        double points;
    };
    const Step steps[] = {
        {"saved again unchanged", QStringLiteral("UPDATE PS SET BZ_PS = '再存一次' WHERE IdenGuid = '%1'").arg(guid), 12},
        {"its line changed", QStringLiteral("UPDATE PSMx SET J_JEHS = 251 WHERE BillGuid = '%1'").arg(guid), 25},
        {"a line added", QStringLiteral("INSERT INTO PSMx (BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, S_SL, S_SLUnit, J_JEHS) "
                                        "VALUES ('%1', 'HP001', '瓶', 1, 'CK03', 1, 1, 9)").arg(guid), 26},
        {"voided", QStringLiteral("UPDATE PS SET UserVoid = 'SYSTEM' WHERE IdenGuid = '%1'").arg(guid), 0},
        {"void taken back", QStringLiteral("UPDATE PS SET UserVoid = '' WHERE IdenGuid = '%1'").arg(guid), 26},
        {"deleted", QStringLiteral("DELETE FROM PS WHERE IdenGuid = '%1'").arg(guid), 0},
    };
    EXPECT_NEAR(card(member).points - opening, 12, 0.001);
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        ASSERT_EQ(run(*ch, s.sql), QString());
        EXPECT_NEAR(card(member).points - opening, s.points, 0.001);
    }
}

// What a receipt earns is added and what it uses is used, each apart,
// however much of one the other makes up: a receipt that earns as much as
// it uses leaves the balance where it was, and both counts move; voided,
// it takes back both.
TEST_F(ReceiptPoints, EarnedAndUsedPointsCountApart)
{
    const auto ch = till();
    const QString member = QStringLiteral("V0001");  // 金卡: 1 point each 10 yuan
    const auto counts = [&] {
        const db::DataPacket p = read(QStringLiteral("SELECT JFAdd, JFDec, JFSum FROM Khdan WHERE ItemBh = ?"), {db::Variant(member)});
        return std::array{p.rows[0][0].toDouble(), p.rows[0][1].toDouble(), p.rows[0][2].toDouble()};
    };
    const auto opening = counts();
    const QString guid = QUuid::createUuid().toString().toUpper();
    ASSERT_EQ(ring(*ch, QStringLiteral("PSJFBOTH"), member, {{128}}, guid), QString());
    struct Step
    {
        const char *what;
        QString sql;
        double added, used;
    };
    const Step steps[] = {
        {"using as many as it earns", QStringLiteral("UPDATE PS SET JFDec = 12 WHERE IdenGuid = '%1'").arg(guid), 12, 12},
        {"using more than it earns", QStringLiteral("UPDATE PS SET JFDec = 30.5 WHERE IdenGuid = '%1'").arg(guid), 12, 30.5},
        {"voided", QStringLiteral("UPDATE PS SET UserVoid = 'SYSTEM' WHERE IdenGuid = '%1'").arg(guid), 0, 0},
        {"void taken back", QStringLiteral("UPDATE PS SET UserVoid = '' WHERE IdenGuid = '%1'").arg(guid), 12, 30.5},
        {"deleted", QStringLiteral("DELETE FROM PS WHERE IdenGuid = '%1'").arg(guid), 0, 0},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        ASSERT_EQ(run(*ch, s.sql), QString());
        const auto now = counts();
        EXPECT_NEAR(now[0] - opening[0], s.added, 0.001);
        EXPECT_NEAR(now[1] - opening[1], s.used, 0.001);
        EXPECT_NEAR(now[2] - opening[2], s.added - s.used, 0.001);
    }
}

// A card of a run not yet handed out: refused on a receipt while the
// registers take issued cards only, and nothing is saved; taken otherwise.
// A customer on a receipt has no card to issue.
TEST_F(ReceiptPoints, ACardNotYetIssuedIsRefusedWhereOnlyIssuedCardsCount)
{
    const auto ch = till();
    ASSERT_EQ(run(*ch, QStringLiteral("INSERT INTO Khdan (ItemBh, Itemmc, ItemType, VIPType) VALUES ('M7201', '未发卡', 8, '金卡')")),
              QString());
    ASSERT_EQ(option(*ch, "IsVipCardNeedRegi", true), QString());
    const Card before = card(QStringLiteral("M7201"));
    const QString refused = ring(*ch, QStringLiteral("PSREGI1"), QStringLiteral("M7201"), {{100}});
    EXPECT_TRUE(refused.contains(QStringLiteral("会员卡M7201尚未发放，不能使用！"))) << refused.toStdString();
    EXPECT_TRUE(read(QStringLiteral("SELECT 1 FROM PS WHERE BillNo = 'PSREGI1'")).rows.empty());
    EXPECT_EQ(card(QStringLiteral("M7201")), before);
    EXPECT_EQ(ring(*ch, QStringLiteral("PSREGI2"), QStringLiteral("K001"), {{100}}), QString());
    ASSERT_EQ(option(*ch, "IsVipCardNeedRegi", false), QString());
    EXPECT_EQ(ring(*ch, QStringLiteral("PSREGI3"), QStringLiteral("M7201"), {{100}}), QString());
    EXPECT_NEAR(card(QStringLiteral("M7201")).points - before.points, 10, 0.001);
}

}  // namespace
