// The closing of a period against the real larksrv: after a month end is
// closed (a QmBalance row), no bill dated before the new period is saved,
// changed, voided or deleted, whether through a bill's save or by SQL;
// reversing the closing allows it again.
#include "PostingFirm.h"

#include <cstring>
#include <functional>

using namespace postingtest;

namespace {

class ClosedPeriod : public PostingSuite {};

Bill cashReceipt(double amount)
{
    Bill k = newBill("BillXsPay", "XSSK", {{"ItemBh", "TK01"}, {"AccName", "现金"}, {"NoType", 0}, {"J_FkJEPay", amount}});
    k.line({{"JHNOID", kSaleBill}, {"NoType", 0}, {"J_FKJE", amount}});
    return k;
}

const QString kClose = QStringLiteral("Insert Into QmBalance(NDate, IdenGuid) Values('2027-01-01 00:00:00',NewID())");
const QString kReverse = QStringLiteral("DELETE FROM QmBalance Where NDate=dbo.GetAccountDateMax()");

}  // namespace

TEST_F(ClosedPeriod, NothingDatedInAClosedPeriodChanges)
{
    BillClient c(port);
    Bill s = linkedSale(4);  // 60 owed
    Bill k = cashReceipt(20);
    ASSERT_EQ(larktest::failureMessage([&] { c.save(s); }), QString());
    ASSERT_EQ(larktest::failureMessage([&] { c.save(k); }), QString());
    // The closing may not leave the latest bill behind.
    const db::DataPacket latest = c.select(QStringLiteral("Execute QmGetBillMaxNDate "));
    ASSERT_EQ(latest.rows.size(), 1u);
    EXPECT_TRUE(latest.rows[0][0].toString().startsWith(QStringLiteral("2026-12-14"))) << latest.rows[0][0].toString().toStdString();

    c.execute(kClose);  // December closed
    const std::vector<Probe> figures{kStock, kDue, kCash};
    const std::vector<double> before = read(c, figures);

    struct Attempt {
        const char *name;
        std::function<void()> run;
    };
    const Attempt attempts[] = {
        {"save a new bill", [&] { Bill more = cashReceipt(10); c.save(more); }},
        {"void a bill", [&] { c.voidBill(k); }},
        {"audit a bill", [&] { c.audit(k); }},
        {"delete a bill", [&] { c.remove(k); }},
        {"change a header by SQL", [&] { c.execute(QStringLiteral("UPDATE XS SET BZ_XS = 'x' WHERE IdenGuid = '%1'").arg(s.guid)); }},
        {"change a line by SQL", [&] { c.execute(QStringLiteral("UPDATE XSSKMx SET J_FKJE = 30 WHERE BillGuid = '%1'").arg(k.guid)); }},
        {"move a bill out by SQL", [&] { c.execute(QStringLiteral("UPDATE XSSK SET NDate = '2027-01-05' WHERE IdenGuid = '%1'").arg(k.guid)); }},
        {"delete a bill by SQL", [&] { c.execute(QStringLiteral("DELETE FROM XSSK WHERE IdenGuid = '%1'").arg(k.guid)); }},
    };
    for (const Attempt &a : attempts) {
        SCOPED_TRACE(a.name);
        const QString error = larktest::failureMessage(a.run);
        EXPECT_TRUE(error.contains(QStringLiteral("已经结帐"))) << error.toStdString();
        EXPECT_EQ(read(c, figures), before);
        EXPECT_EQ(c.number(QStringLiteral("SELECT count(*) FROM XSSK WHERE IdenGuid = '%1' AND UserVoid = '' "
                                          "AND date(NDate) = '2026-12-14'").arg(k.guid)),
                  1);
    }

    // The new period is open: a bill dated in it settles the old delivery.
    Bill january = dated(cashReceipt(15), QDate(2027, 1, 4));
    ASSERT_EQ(larktest::failureMessage([&] { c.save(january); }), QString());
    EXPECT_EQ(read(c, figures)[1], before[1] - 15);

    // Reversed, December takes changes again.
    c.execute(kReverse);
    EXPECT_EQ(c.number(QStringLiteral("SELECT count(*) FROM QmBalance")), 0);
    Bill more = cashReceipt(10);
    EXPECT_EQ(larktest::failureMessage([&] { c.save(more); }), QString());
    EXPECT_EQ(larktest::failureMessage([&] { c.voidBill(k); }), QString());
    EXPECT_EQ(read(c, figures)[1], before[1] - 15 - 10 + 20);
}

// A closing keeps the period's end: every goods' stock and every partner's
// balance as the bills dated before it left them; its reversal takes them back.
TEST_F(ClosedPeriod, AClosingKeepsThePeriodsStockAndBalances)
{
    BillClient c(port);
    Bill s = sale();
    s.line(goods("TP01", 4, 15));
    Bill k = newBill("BillXsPay", "XSSK", {{"ItemBh", "TK01"}, {"AccName", "现金"}, {"NoType", 0}, {"J_FkJEPay", 25.0}});
    k.line({{"JHNOID", s.guid}, {"NoType", 0}, {"J_FKJE", 25.0}});
    ASSERT_EQ(larktest::failureMessage([&] { c.save(s); }), QString());
    ASSERT_EQ(larktest::failureMessage([&] { c.save(k); }), QString());
    c.execute(QStringLiteral("Insert Into QmBalance(NDate, IdenGuid) Values('2026-12-01 00:00:00',NewID())"));
    EXPECT_EQ(c.number(QStringLiteral("SELECT count(*) FROM QmBalanceStock")), 0) << "the start closes nothing";
    c.execute(kClose);
    const std::vector<double> now = read(c, {kStock, kDue});
    EXPECT_EQ(c.number(QStringLiteral("SELECT S_SL FROM QmBalanceStock WHERE NDate = '2027-01-01 00:00:00' "
                                      "AND Ckbh = 'CK01' AND Hpbh = 'TP01'")),
              now[0]);
    EXPECT_EQ(c.number(QStringLiteral("SELECT J_DUE FROM QmBalancePartner WHERE NDate = '2027-01-01 00:00:00' "
                                      "AND PartnerType = 0 AND ItemBh = 'TK01'")),
              now[1]);
    c.execute(kReverse);
    EXPECT_EQ(c.number(QStringLiteral("SELECT count(*) FROM QmBalanceStock")), 0);
    EXPECT_EQ(c.number(QStringLiteral("SELECT count(*) FROM QmBalancePartner")), 0);
    c.execute(QStringLiteral("DELETE FROM QmBalance"));
    c.voidBill(k);
    c.voidBill(s);
}
