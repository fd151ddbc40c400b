// A customer's prices follow his posted deliveries against the real larksrv:
// the latest delivery by date sets the price of each goods and unit, with the
// level price of the customer's price kind as it stood; taking deliveries back
// (void, delete) leaves the latest one still posted, and with none left the
// price list row is what it was before them.
#include "PostingFirm.h"

#include <cstring>

using namespace postingtest;

namespace {

class CustomerPrices : public PostingSuite {};

Bill saleAt(int day, const char *hpbh, double price, Values more = {})
{
    Bill s = on(sale(), day);
    s.line(goods(hpbh, 1, price, std::move(more)));
    return s;
}

// D_Price, D_PriceCurr of TK01's row for the goods ('' when there is none).
QString priceRow(BillClient &c, const char *hpbh)
{
    const db::DataPacket p = c.select(QStringLiteral("SELECT D_Price, D_PriceCurr FROM Price_Kh WHERE ItemBh = 'TK01' "
                                                     "AND Hpbh = '%1' AND HpUnitName = '个'")
                                          .arg(QLatin1String(hpbh)));
    if (p.rows.empty())
        return {};
    return QString::number(p.rows[0][0].toDouble()) + u'/' + QString::number(p.rows[0][1].toDouble());
}

}  // namespace

TEST_F(CustomerPrices, FollowTheLatestPostedDelivery)
{
    BillClient c(port);
    c.execute(QStringLiteral("UPDATE HpdanUnit SET D_SJ0 = 18 WHERE UnitName = '个' AND HPIdenGuid = "
                             "'{0A000000-0000-0000-0000-0000000000D1}'"));
    // The level price as it stands comes with the agreed price.
    c.execute(QStringLiteral("INSERT INTO Price_Kh (ItemBh, Hpbh, HpUnitName, D_Price) VALUES ('TK01', 'TP01', '个', 12)"));
    Bill s1 = saleAt(1, "TP01", 15), s2 = saleAt(5, "TP01", 16), s0 = saleAt(3, "TP01", 14);
    Bill gift = saleAt(9, "TP01", 20, {{"Gifts", true}});
    const struct {
        const char *step;
        std::function<void()> act;
        const char *price;
    } steps[] = {
        {"agreed by hand", [] {}, "12/18"},
        {"1 Dec at 15", [&] { c.save(s1); }, "15/18"},
        {"5 Dec at 16", [&] { c.save(s2); }, "16/18"},
        {"3 Dec at 14 saved later", [&] { c.save(s0); }, "16/18"},
        {"a gift on 9 Dec", [&] { c.save(gift); }, "16/18"},
        {"5 Dec voided", [&] { c.voidBill(s2); }, "14/18"},
        {"3 Dec deleted", [&] { c.remove(s0); }, "15/18"},
        {"1 Dec deleted", [&] { c.remove(s1); }, "12/18"},
    };
    for (const auto &s : steps) {
        ASSERT_EQ(larktest::failureMessage(s.act), QString()) << s.step;
        EXPECT_EQ(priceRow(c, "TP01"), QLatin1String(s.price)) << s.step;
    }

    // Goods the customer had no row for: the delivery adds it, taking it back removes it.
    Bill m = saleAt(6, "TM01", 7.5);
    c.save(m);
    EXPECT_EQ(priceRow(c, "TM01"), QStringLiteral("7.5/0"));
    c.remove(m);
    EXPECT_EQ(priceRow(c, "TM01"), QString());
}

// The latest price is the delivery of the latest date, and of those the one
// posted last: a delivery taken back and posted again, or moved to another
// day, takes its place by its new posting and date; one taken back gives
// the place to the one before.
TEST_F(CustomerPrices, TheLatestDeliveryAsDeliveriesComeGoAndMove)
{
    BillClient c(port);
    c.execute(QStringLiteral("UPDATE HpdanUnit SET D_SJ0 = 0 WHERE UnitName = '个' AND HPIdenGuid = "
                             "'{0A000000-0000-0000-0000-0000000000D1}'"));
    c.execute(QStringLiteral("DELETE FROM Price_Kh WHERE ItemBh = 'TK01' AND Hpbh = 'TP01'"));
    Bill a = saleAt(2, "TP01", 10), b = saleAt(4, "TP01", 11), d = saleAt(4, "TP01", 12);
    const auto day = [](int n) { return db::Variant::fromDate(QDate(2026, 12, n)); };
    const struct {
        const char *step;
        std::function<void()> act;
        const char *price;
    } steps[] = {
        {"2 Dec at 10", [&] { c.save(a); }, "10/0"},
        {"4 Dec at 11", [&] { c.save(b); }, "11/0"},
        {"4 Dec at 12, saved later", [&] { c.save(d); }, "12/0"},
        {"the 12 unposted", [&] { c.editHeader(d, {{"ISOK", false}}); }, "11/0"},
        {"the 12 posted again", [&] { c.editHeader(d, {{"ISOK", true}}); }, "12/0"},
        {"the 11 unposted", [&] { c.editHeader(b, {{"ISOK", false}}); }, "12/0"},
        {"the 11 posted again, after the 12", [&] { c.editHeader(b, {{"ISOK", true}}); }, "11/0"},
        {"the 10 moved to 6 Dec", [&] { c.editHeader(a, {{"NDate", day(6)}}); }, "10/0"},
        {"the 10 moved back to 1 Dec", [&] { c.editHeader(a, {{"NDate", day(1)}}); }, "11/0"},
        {"the 11 voided", [&] { c.voidBill(b); }, "12/0"},
        {"the 12 deleted", [&] { c.remove(d); }, "10/0"},
        {"the 10 deleted", [&] { c.remove(a); }, ""},
    };
    for (const auto &s : steps) {
        ASSERT_EQ(larktest::failureMessage(s.act), QString()) << s.step;
        EXPECT_EQ(priceRow(c, "TP01"), QLatin1String(s.price)) << s.step;
    }
}

// Of a delivery's lines, the last one of each goods sets its price, also as
// single lines of the delivery change, move to other goods or go.
TEST_F(CustomerPrices, TheLastLineOfTheGoodsInADelivery)
{
    BillClient c(port);
    c.execute(QStringLiteral("UPDATE HpdanUnit SET D_SJ0 = 0 WHERE UnitName = '个'"));
    c.execute(QStringLiteral("DELETE FROM Price_Kh WHERE ItemBh = 'TK01'"));
    const QString first = larktest::newGuid(), other = larktest::newGuid(), last = larktest::newGuid();
    Bill s = on(sale(), 3);
    s.line(goods("TP01", 1, 13), first).line(goods("TM01", 1, 7), other).line(goods("TP01", 2, 14), last);
    const struct {
        const char *step;
        std::function<void()> act;
        const char *tp01, *tm01;
    } steps[] = {
        {"saved", [&] { c.save(s); }, "14/0", "7/0"},
        {"the last line's price", [&] { c.edit(s, QStringLiteral("XSMx"), last, {{"D_DJ", 16.0}}); }, "16/0", "7/0"},
        {"the last line to other goods",
         [&] { c.edit(s, QStringLiteral("XSMx"), last, {{"Hpbh", "TM01"}, {"D_DJ", 8.0}}); }, "13/0", "8/0"},
        {"the first line's price", [&] { c.edit(s, QStringLiteral("XSMx"), first, {{"D_DJ", 12.0}}); }, "12/0", "8/0"},
        {"the last line back", [&] { c.edit(s, QStringLiteral("XSMx"), last, {{"Hpbh", "TP01"}, {"D_DJ", 15.0}}); }, "15/0",
         "7/0"},
        {"deleted", [&] { c.remove(s); }, "", ""},
    };
    for (const auto &st : steps) {
        ASSERT_EQ(larktest::failureMessage(st.act), QString()) << st.step;
        EXPECT_EQ(priceRow(c, "TP01"), QLatin1String(st.tp01)) << st.step;
        EXPECT_EQ(priceRow(c, "TM01"), QLatin1String(st.tm01)) << st.step;
    }
}
