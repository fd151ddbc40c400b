// Closing off an account set through the real larksrv: the bills before the
// closed period's end fold into the openings, every figure stands, and the
// bills that stay still settle, return and void against what the old ones
// left.
#include "PostingFirm.h"

using namespace postingtest;

namespace {

class ClosingOff : public PostingSuite {};

Bill datedSale(const QDate &day, const char *hpbh, double qty, double price)
{
    Bill b = sale();
    b.header[2].second = db::Variant::fromDate(day);
    b.line(goods(hpbh, qty, price));
    return b;
}

double customerPrice(BillClient &c, const char *hpbh)
{
    return c.number(QStringLiteral("SELECT D_Price FROM Price_Kh WHERE ItemBh = 'TK01' AND Hpbh = '%1'").arg(QLatin1String(hpbh)));
}

}  // namespace

TEST_F(ClosingOff, TheBillsThatStaySettleReturnAndVoidAgainstWhatTheOldOnesLeft)
{
    BillClient c(port);
    // The delivery a later return takes from stays; the one nothing takes
    // from goes, its unpaid amount an opening item of the customer.
    Bill returned = linkedSale(4);
    returned.header[2].second = db::Variant::fromDate(QDate(2026, 11, 10));
    Bill unpaid = datedSale(QDate(2026, 11, 12), "TM01", 3, 7);
    Bill bought = receipt({{"AccName", "现金"}, {"J_FkJEPay", 20.0}});
    bought.header[2].second = db::Variant::fromDate(QDate(2026, 11, 15));
    bought.line(goods("TP01", 5, 10));
    for (Bill *b : {&returned, &unpaid, &bought})
        ASSERT_EQ(larktest::failureMessage([&] { c.save(*b); }), QString());
    Bill back = newBill("BillXSTH", "XSTH", {{"Ckbh", "CK01"}, {"ItemBh", "TK01"}, {"NoType", 2}});
    back.line(goods("TP01", 1, 15, {{"JHGuid", kSaleLine}, {"D_COST_PRICE", 10.0}}));
    ASSERT_EQ(larktest::failureMessage([&] { c.save(back); }), QString());
    c.execute(QStringLiteral("INSERT INTO QmBalance (NDate) VALUES ('2026-01-01')"));
    c.execute(QStringLiteral("INSERT INTO QmBalance (NDate) VALUES ('2026-11-30')"));
    const std::vector<Probe> probes{kStock, kValue, kDue, kOwed, kCash, kSaleReturned};
    const std::vector<double> before = read(c, probes);

    c.execute(QStringLiteral("Execute  QmExecute 'QmAccountBalanceClear', '2026-11-30', 1, 1"));

    const std::vector<double> after = read(c, probes);
    for (size_t i = 0; i < probes.size(); ++i)
        EXPECT_NEAR(after[i], before[i], 0.00005) << probes[i].name;
    auto count = [&](const QString &sql) { return int(c.number(sql)); };
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM XS WHERE IdenGuid = '%1'").arg(unpaid.guid)), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM JH WHERE IdenGuid = '%1'").arg(bought.guid)), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM XS WHERE IdenGuid = '%1'").arg(returned.guid)), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM khdanQc WHERE IdenGuid = '%1' AND J_JE = 21").arg(unpaid.guid)), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QmBalance WHERE NDate < '2026-11-30'")), 0);

    // A receipt after the day settles the old delivery's amount, now an
    // opening item, and gives it back when voided.
    Bill paid = newBill("BillXsPay", "XSSK", {{"ItemBh", "TK01"}, {"AccName", "现金"}, {"NoType", 0}, {"J_FkJEPay", 21.0}});
    paid.line({{"JHNOID", unpaid.guid}, {"NoType", 0}, {"J_FKJE", 21.0}});
    ASSERT_EQ(larktest::failureMessage([&] { c.save(paid); }), QString());
    EXPECT_NEAR(c.number(QString::fromUtf8(kDue.sql)), before[2] - 21, 0.005);
    EXPECT_NEAR(c.number(QString::fromUtf8(kCash.sql)), before[4] + 21, 0.005);
    ASSERT_EQ(larktest::failureMessage([&] { c.voidBill(paid); }), QString());
    ASSERT_EQ(larktest::failureMessage([&] { c.voidBill(back); }), QString());
    EXPECT_NEAR(c.number(QString::fromUtf8(kDue.sql)), before[2] + 15, 0.005);
    EXPECT_NEAR(c.number(QString::fromUtf8(kStock.sql)), before[0] - 1, 0.00005);
    EXPECT_NEAR(c.number(QString::fromUtf8(kSaleReturned.sql)), 0, 0.00005);
    EXPECT_NEAR(c.number(QString::fromUtf8(kCash.sql)), before[4], 0.005);

    // The customer's price the old delivery set stands under a later one, and
    // comes back when that one is voided.
    EXPECT_NEAR(customerPrice(c, "TM01"), 7, 0.00005);
    Bill later = datedSale(QDate(2026, 12, 10), "TM01", 1, 8);
    ASSERT_EQ(larktest::failureMessage([&] { c.save(later); }), QString());
    EXPECT_NEAR(customerPrice(c, "TM01"), 8, 0.00005);
    ASSERT_EQ(larktest::failureMessage([&] { c.voidBill(later); }), QString());
    EXPECT_NEAR(customerPrice(c, "TM01"), 7, 0.00005);
}
