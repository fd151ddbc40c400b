// A delivery's header shows what was collected on it (已收款 J_JEFK, with the
// settlement discount J_JELosSUM), what was returned of it (J_JETH) and what
// is left (未收款 J_JEWF) as receipts and returns against it come and go; the
// delivery posted again (audited) keeps its own settlement and its open item.
#include "PostingFirm.h"

using namespace postingtest;

namespace {

class BillHeaderFigures : public PostingSuite {};

struct Figures {
    double settled, discount, returned, open;
};

Figures header(BillClient &c, const QString &bill)
{
    const db::DataPacket p = c.select(QStringLiteral("SELECT J_JEFK, J_JELosSUM, J_JETH, J_JEWF FROM XS WHERE IdenGuid = '%1'").arg(bill));
    if (p.rows.empty())
        return {};
    return {p.rows[0][0].toDouble(), p.rows[0][1].toDouble(), p.rows[0][2].toDouble(), p.rows[0][3].toDouble()};
}

void expectFigures(BillClient &c, const QString &bill, Figures want)
{
    const Figures got = header(c, bill);
    EXPECT_NEAR(got.settled, want.settled, 0.005) << "已收款";
    EXPECT_NEAR(got.discount, want.discount, 0.005) << "优惠";
    EXPECT_NEAR(got.returned, want.returned, 0.005) << "退货";
    EXPECT_NEAR(got.open, want.open, 0.005) << "未收款";
}

}  // namespace

TEST_F(BillHeaderFigures, ADeliverysHeaderFollowsTheReceiptsAndReturnsAgainstIt)
{
    BillClient c(port);
    // 10 at 17.21 on credit, 20 of it paid at the counter.
    Bill sale = postingtest::sale({{"AccName", "现金"}, {"J_FkJEPay", 20.0}, {"J_JEFK", 20.0}, {"J_JEHSSUM", 172.10},
                                   {"J_JEWF", 152.10}});
    sale.line(goods("TP01", 10, 17.21), kSaleLine);
    ASSERT_EQ(larktest::failureMessage([&] { c.save(sale); }), QString());
    expectFigures(c, sale.guid, {20, 0, 0, 152.10});

    Bill receipt = newBill("BillXsPay", "XSSK", {{"ItemBh", "TK01"}, {"AccName", "工商银行基本户"}, {"NoType", 0},
                                                {"J_FkJEPay", 100.0}});
    receipt.line({{"JHNOID", sale.guid}, {"NoType", 0}, {"J_FKJE", 100.0}, {"J_FkLos", 2.0}});
    ASSERT_EQ(larktest::failureMessage([&] { c.save(receipt); }), QString());
    expectFigures(c, sale.guid, {120, 2, 0, 50.10});

    Bill back = newBill("BillXSTH", "XSTH", {{"Ckbh", "CK01"}, {"ItemBh", "TK01"}, {"NoType", 2}});
    back.line(goods("TP01", 2, 17.21, {{"JHGuid", kSaleLine}, {"D_COST_PRICE", 10.0}}));
    ASSERT_EQ(larktest::failureMessage([&] { c.save(back); }), QString());
    expectFigures(c, sale.guid, {120, 2, 34.42, 15.68});
    // The open items stay as they were: the return is an item of its own.
    EXPECT_NEAR(c.number(QStringLiteral("SELECT J_JEWF FROM Khysmx WHERE IdenGuid = '%1'").arg(sale.guid)), 50.10, 0.005);

    // Posted again as it stands: its own settlement and the receipt's stay.
    ASSERT_EQ(larktest::failureMessage([&] { c.audit(sale); }), QString());
    ASSERT_EQ(larktest::failureMessage([&] { c.unaudit(sale); }), QString());
    expectFigures(c, sale.guid, {120, 2, 34.42, 15.68});
    EXPECT_NEAR(c.number(QStringLiteral("SELECT J_JEFK FROM Khysmx WHERE IdenGuid = '%1'").arg(sale.guid)), 120, 0.005);

    ASSERT_EQ(larktest::failureMessage([&] { c.remove(back); }), QString());
    expectFigures(c, sale.guid, {120, 2, 0, 50.10});
    ASSERT_EQ(larktest::failureMessage([&] { c.voidBill(receipt); }), QString());
    expectFigures(c, sale.guid, {20, 0, 0, 152.10});
    ASSERT_EQ(larktest::failureMessage([&] { c.remove(receipt); }), QString());
    ASSERT_EQ(larktest::failureMessage([&] { c.remove(sale); }), QString());
}
