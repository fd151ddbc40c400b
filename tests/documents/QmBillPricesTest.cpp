// Prices by price code and level: one row per case, with the partner's price
// row (or none), the article's unit row and the answer to the question that a
// changed level price asks.

#include "BillTestSupport.h"

#include <gtest/gtest.h>

using namespace billtest;
using db::Variant;

namespace {

// Answers for the article A1 with one unit row. Each price column holds a different number, so an
// expected price identifies the column it came from: 13 can only be D_SJ3, and 50 only D_JHPrice.
// Keep the values distinct when adding a column.
db::DataPacket goodsRow()
{
    QList<db::FieldDef> f = {text("Hpbh"), text("UnitName")};
    std::vector<Variant> row = {"A1", "个"};
    const std::vector<std::pair<const char *, double>> prices = {
        {"D_SJ0", 10},      {"D_SJ1", 11},   {"D_SJ2", 12},   {"D_SJ3", 13},   {"D_SJ4", 14},
        {"D_SJ5", 15},      {"D_SJMember", 9}, {"D_CXDJ", 8}, {"D_SJDN", 7},   {"D_SJUP", 16},
        {"Cost_Price", 6},  {"D_JH", 5.5},   {"D_JHPrice", 50}, {"D_XSPrice", 20}};
    // Definition and value are appended in the same step, which keeps the columns and the row
    // aligned.
    for (const auto &[name, value] : prices) {
        f.append(num(name, 4));
        row.emplace_back(value);
    }
    return packet(f, {row});
}

// Only D_PriceCurr varies. It is the level price remembered with the partner's price: under code
// 201 at level 0, 10 equals the article's D_SJ0 and passes silently, while 9 differs and raises
// the question. The values must stay in the order of the field list.
db::DataPacket partnerRow(double priceCurr)
{
    return packet({text("ItemBh"), text("Hpbh"), text("HpUnitName"), num("D_Price", 4), num("D_PriceTax", 4),
                   num("D_OrderPrice", 4), num("D_OrderPriceTax", 4), num("ZK", 2), num("D_PriceCurr", 4),
                   num("D_SJ", 4), num("D_SJADJ", 4), num("D_PriceEx", 4)},
                  {{"K1", "A1", "个", 18.0, 20.34, 17.0, 19.21, 95.0, priceCurr, 16.0, 0.5, 3.0}});
}

// One pricing situation with its expected outcome. Defaults for the last two members let most rows
// stop at questions.
struct PriceCase
{
    const char *name;
    int code;       // the header's PriceTrace, or the unbound combo's value
    int levelXS;    // the header's PriceTypeXS
    int taxType;
    bool partner;   // the header names a customer
    // Independent of partner: one row has data on the server but no customer in the header, which
    // proves that the lookup is skipped and not merely empty.
    bool partnerHasRow;
    double priceCurr;
    // Line values set on top of the article's keys before pricing.
    Values before;
    int answer;
    // Only the fields listed here are compared; others may change unnoticed.
    std::vector<std::pair<const char *, double>> after;
    int questions;
    bool bound = true;
    double markUp = 0;
};

// Some results are derived. Code 203 divides the discounted tax price by the discount, 20.34 /
// 0.95 = 21.4105 at four decimals. Code 202 takes level 1 and the discount: 11 * 0.95 = 10.45,
// times 2 units = 20.9. Code 209 adds 16 + 0.5, and code 211 raises 50 by 10 percent to 55. Level
// 20 multiplies cost 8 by unit rate 12 to 96, but a rate of 0 counts as 1 and leaves 8.
const PriceCase kPriceCases[] = {
    {"partner price", 201, 0, 0, true, true, 10, {}, ui::IDNO, {{"D_DJ", 18}, {"D_DJCurr", 10}, {"D_DJEx", 3}}, 0},
    {"partner without row takes level of PriceTypeXS", 201, 2, 0, true, false, 10, {}, ui::IDNO,
     {{"D_DJ", 12}, {"D_DJCurr", 12}}, 0},
    {"partner price and discount on tax-inclusive bill", 203, 0, 3, true, true, 10, {}, ui::IDNO,
     {{"D_DJTax", 20.34}, {"ZK", 95}, {"D_DJ", 21.4105}}, 0},
    {"changed level price answered no gives today's level price", 201, 0, 0, true, true, 9, {}, ui::IDNO,
     {{"D_DJ", 10}}, 1},
    {"changed level price answered yes keeps partner price", 201, 0, 0, true, true, 9, {}, ui::IDYES,
     {{"D_DJ", 18}}, 1},
    {"partner discount with level price", 202, 1, 0, true, true, 10, {{"S_SLUnit", 2.0}}, ui::IDNO,
     {{"ZK", 95}, {"D_DJ", 11}, {"D_DJZK", 10.45}, {"J_JEZK", 20.9}}, 0},
    {"partner order price", 205, 0, 0, true, true, 10, {}, ui::IDNO, {{"D_DJ", 17}}, 0},
    {"partner list price plus adjustment", 209, 0, 0, true, true, 10, {}, ui::IDNO, {{"D_DJ", 16.5}}, 0},
    {"no partner skips partner prices", 201, 1, 0, false, true, 10, {}, ui::IDNO, {{"D_DJ", 11}, {"D_DJEx", 0}}, 0},
    {"article sales price", 208, 0, 0, true, false, 10, {}, ui::IDNO, {{"D_DJ", 20}}, 0},
    {"marked-up purchase price", 211, 0, 0, true, false, 10, {}, ui::IDNO, {{"D_DJ", 55}}, 0, true, 10},
    {"level 20 from the line's cost times unit rate", 200, 20, 0, true, false, 10,
     {{"Cost_Price", 8.0}, {"UnitRate", 12.0}}, ui::IDNO, {{"D_DJ", 96}}, 0},
    {"level 20 with unit rate 0 is the cost", 200, 20, 0, true, false, 10, {{"Cost_Price", 8.0}, {"UnitRate", 0.0}},
     ui::IDNO, {{"D_DJ", 8}}, 0},
    {"member price level", 200, 11, 0, false, false, 10, {}, ui::IDNO, {{"D_DJ", 9}}, 0},
    {"highest price level", 200, 14, 0, false, false, 10, {}, ui::IDNO, {{"D_DJ", 16}}, 0},
    {"unbound combo uses the article purchase price", 108, 0, 0, false, false, 10, {}, ui::IDNO, {{"D_DJ", 50}}, 0,
     false},
    {"unbound combo level", 3, 0, 0, false, false, 10, {}, ui::IDNO, {{"D_DJ", 13}}, 0, false},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PriceCase; failures then print the case name instead of raw bytes.
void PrintTo(const PriceCase &c, std::ostream *os)
{
    *os << c.name;
}

class Prices : public ::testing::TestWithParam<PriceCase>
{
};

TEST_P(Prices, PriceOfTheLine)
{
    const PriceCase &c = GetParam();
    TestBill bill;
    bill.engine.Options.PiKhdan_JHPriceRate = c.markUp;
    bill.engine.PriceType.Setup(QStringLiteral("XSOrder"), true);
    // Bound, the code comes from the header field and the combo's own Value is empty; unbound,
    // DataField is empty and Value carries the code.
    bill.engine.PriceType.DataField = c.bound ? QStringLiteral("PriceTrace") : QString();
    bill.engine.PriceType.Value = c.bound ? QString() : QString::number(c.code);
    bill.engine.MasterPickField = QStringLiteral("ItemBh");
    bill.engine.MasterSourceDb = QStringLiteral("KhdanEx");
    bill.master.Edit();
    bill.master.FieldByName(QStringLiteral("PriceTrace")).setValue(c.code);
    bill.master.FieldByName(QStringLiteral("PriceTypeXS")).setValue(c.levelXS);
    // The wide space and the trailing blank are deliberate: the lookup must still send the plain
    // key K1, as checked at the end.
    bill.master.FieldByName(QStringLiteral("ItemBh")).setValue(c.partner ? QStringLiteral("\u3000K1 ") : QString());
    bill.master.Post();
    bill.header(c.taxType, 0);
    if (c.partnerHasRow)
        bill.server->answers.push_back({QStringLiteral("FROM Price_"), partnerRow(c.priceCurr)});
    bill.server->answers.push_back({QStringLiteral("HpdanEx"), goodsRow()});
    // Loads the article row through the prepared answer, which therefore has to be registered
    // first.
    OpenSQL(QStringLiteral("Select * From HpdanEx Where Hpbh =:P1 and UnitName=:P2"), TVarArray{"A1", "个"},
            &bill.goods);
    Values before = {{"Hpbh", "A1"}, {"HpUnitName", "个"}, {"Hpmc", "杯子"}};
    before.insert(before.end(), c.before.begin(), c.before.end());
    bill.line(before);
    // Drops the traffic of the set-up, so the checks below see only what GetPrice sends.
    bill.server->commands.clear();
    bill.server->params.clear();

    // Must exist before GetPrice, which may ask about a changed level price; it also collects the
    // texts, whose number is compared below.
    BoxAnswers boxes(c.answer);
    bill.engine.GetPrice();
    for (const auto &[field, expected] : c.after)
        EXPECT_NEAR(bill.value(field), expected, 1e-9) << field;
    EXPECT_EQ(boxes.texts.size(), c.questions);
    // Without a customer, pricing must not contact the server at all. With one, the key is checked
    // only if a parameter was sent, since some codes take their price from the article alone.
    if (!c.partner)
        EXPECT_TRUE(bill.server->commands.isEmpty());
    else if (!bill.server->params.empty())
        EXPECT_EQ(bill.server->params.front().front().value.toString(), QStringLiteral("K1"));
}

// GoogleTest allows only letters, digits and underscores in test names and requires them to be
// unique, so the descriptive names pass through caseName.
INSTANTIATE_TEST_SUITE_P(Cases, Prices, ::testing::ValuesIn(kPriceCases), [](const auto &info) { return caseName(info.param.name); });

// The order of the keys is part of the expectation, not just their presence. Items and KeyItems
// run in parallel, hence the equal sizes.
TEST(PriceType, KeysOfPurchaseAndSalesBills)
{
    TBillPriceType sales;
    sales.Setup(QStringLiteral("XSOrder"), true);
    EXPECT_EQ(sales.KeyItems.join(u';'), QStringLiteral("201;202;203;205;208;211;209;200;0;1;2;3;4;5;11;12;13;14;20"));
    EXPECT_EQ(sales.Items.size(), sales.KeyItems.size());

    TBillPriceType purchase;
    purchase.Setup(QStringLiteral("JHOrder"), false);
    EXPECT_EQ(purchase.KeyItems.join(u';'), QStringLiteral("101;102;103;105;108;100;0;1;2;3;4"));
    EXPECT_EQ(purchase.Items.size(), purchase.KeyItems.size());

    // Set up as a non-sales bill like JHOrder, yet it must offer level 20, which the purchase list
    // above lacks.
    TBillPriceType costBill;
    costBill.Setup(QStringLiteral("ZC"), false);
    EXPECT_TRUE(costBill.KeyItems.contains(QStringLiteral("20")));
}

// Three lines are priced with code 200 at level 3, which is D_SJ3 = 13. The third has a RootGuid,
// marking it as a package member, and must keep its own price of 1.
TEST(PriceType, SetPriceRepricesAllButPackageMembers)
{
    TestBill bill;
    bill.engine.PriceType.Setup(QStringLiteral("XSOrder"), true);
    bill.engine.PriceType.DataField = QStringLiteral("PriceTrace");
    bill.engine.MasterSourceDb = QStringLiteral("KhdanEx");
    bill.master.Edit();
    bill.master.FieldByName(QStringLiteral("PriceTrace")).setValue(200);
    bill.master.FieldByName(QStringLiteral("PriceTypeXS")).setValue(3);
    bill.master.Post();
    bill.server->answers.push_back({QStringLiteral("HpdanEx"), goodsRow()});
    bill.line({{"Hpbh", "A1"}, {"HpUnitName", "个"}, {"S_SLUnit", 2.0}});
    bill.line({{"Hpbh", "A1"}, {"HpUnitName", "个"}, {"S_SLUnit", 1.0}, {"HpCalcTypeBase", 3}});
    bill.line({{"Hpbh", "A1"}, {"HpUnitName", "个"}, {"S_SLUnit", 1.0}, {"RootGuid", "{L2}"}, {"D_DJ", 1.0}});
    bill.detail.Post();

    {
        // Refusing the question must change nothing. The inner block ends this answerer before the
        // one that says yes is created.
        BoxAnswers no(ui::IDNO);
        bill.engine.SetPrice();
        // Asserted because the next check reads the first text.
        ASSERT_EQ(no.texts.size(), 1);
        EXPECT_TRUE(no.texts[0].contains(QStringLiteral("QmBillData32")) || no.texts[0].contains(bill.engine.PriceType.TextOfKey(QStringLiteral("200"))));
    }
    bill.detail.First();
    EXPECT_EQ(bill.value("D_DJ"), 0);

    BoxAnswers yes(ui::IDYES);
    bill.engine.SetPrice();
    // Repricing walks through the lines, so it has to return to the line that was current and
    // enable the controls again.
    EXPECT_EQ(bill.detail.RecNo(), 1);
    EXPECT_FALSE(bill.detail.ControlsDisabled());
    std::vector<double> prices;
    for (bill.detail.First(); !bill.detail.Eof(); bill.detail.Next())
        prices.push_back(bill.value("D_DJ"));
    EXPECT_EQ(prices, (std::vector<double>{13, 13, 1}));
    // 13 * 2 + 13 * 1 = 39: the package member adds nothing to the total.
    EXPECT_EQ(bill.total("J_JESUM"), 39);
}

}  // namespace
