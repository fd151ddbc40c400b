// The line calculation, one row per case: the line before, the header's tax,
// the options, the field the user types and the line after.

#include "BillTestSupport.h"

#include "core/QmPubUtilsNum.h"
#include "core/SysDataSets.h"
#include "platform/ui/Exceptions.h"

#include <gtest/gtest.h>

using namespace billtest;
using db::Variant;

namespace {

// An aggregate filled by position, so a new member in the middle shifts the values of each row in
// the table below.
struct LineCase
{
    const char *name;
    int taxType;
    double taxRate;
    // Changes options or features before the line is loaded; null keeps the defaults. It is a
    // plain function pointer, so the lambdas in the table cannot capture anything.
    void (*setup)(TestBill &);
    // Loaded without counting as user input; the calculation under test starts with the typed
    // field.
    Values before;
    const char *field;
    Variant value;
    // Only the fields named here are compared. A field a case leaves out may change unnoticed.
    std::vector<std::pair<const char *, double>> after;
};

// Expected values are the stored, rounded ones, and later figures build on them. Typing base
// quantity 10 at rate 12 gives 10 / 12 = 0.8333 line units, and 0.8333 × 5 = 4.1665 becomes the
// amount 4.17. With tax type 3 the tax-inclusive price is the fixed one: at 10 percent 113 / 1.1 =
// 102.7273, the amount of two is 205.45, and the tax is the rest, 226 - 205.45 = 20.55. With tax
// type 2 the net price stays and the gross price moves, 100 to 110.
const LineCase kLineCases[] = {
    // quantities and units
    {"line unit quantity gives base quantity and amounts", 0, 0, nullptr, {{"D_DJ", 5.0}, {"HpUnitRate", 12.0}},
     "S_SLUnit", 2.0,
     {{"S_SL", 24}, {"D_DJZK", 5}, {"J_JE", 10}, {"J_JEZK", 10}, {"J_JEZKE", 0}, {"J_JEHS", 10}, {"S_Stock", 24}}},
    {"base quantity gives line unit quantity at its scale", 0, 0, nullptr, {{"D_DJ", 5.0}, {"HpUnitRate", 12.0}},
     "S_SL", 10.0, {{"S_SLUnit", 0.8333}, {"J_JE", 4.17}}},
    {"unit rate change recomputes base quantity", 0, 0, nullptr,
     {{"S_SLUnit", 2.0}, {"HpUnitRate", 6.0}, {"D_DJ", 1.0}}, "HpUnitRate", 10.0, {{"S_SL", 20}, {"S_SLUnit", 2}}},
    {"unit rate 0 leaves quantities", 0, 0, nullptr, {{"S_SLUnit", 2.0}, {"S_SL", 7.0}, {"HpUnitRate", 0.0}}, "S_SL",
     9.0, {{"S_SLUnit", 2}, {"S_SL", 9}}},
    {"pieces recompute base quantity, not line quantity", 0, 0, nullptr,
     {{"S_SLUnit", 3.0}, {"HpUnitRate", 4.0}, {"S_SL", 5.0}}, "S_Pie", 2.0, {{"S_SL", 12}, {"S_SLUnit", 3}}},

    // discount
    {"discount 90 percent", 0, 0, nullptr, {{"D_DJ", 10.0}, {"S_SLUnit", 3.0}}, "ZK", 90.0,
     {{"D_DJZK", 9}, {"J_JE", 30}, {"J_JEZK", 27}, {"J_JEZKE", 3}, {"D_DJTax", 9}, {"J_JEHS", 27}}},
    {"discount 0 reads as none", 0, 0, nullptr, {{"D_DJ", 10.0}, {"S_SLUnit", 3.0}, {"ZK", 50.0}}, "ZK", 0.0,
     {{"D_DJZK", 10}, {"J_JEZK", 30}, {"J_JEZKE", 0}}},
    {"discount 100 is none", 0, 0, nullptr, {{"D_DJ", 10.0}, {"S_SLUnit", 3.0}, {"ZK", 50.0}}, "ZK", 100.0,
     {{"D_DJZK", 10}, {"J_JEZK", 30}, {"J_JEZKE", 0}}},

    // tax types
    {"tax type 2 adds tax on top", 2, 13, nullptr, {{"S_SLUnit", 2.0}, {"TaxRate", 13.0}}, "D_DJ", 100.0,
     {{"D_DJZK", 100}, {"D_DJTax", 113}, {"J_JE", 200}, {"J_JEZK", 200}, {"J_SE", 26}, {"J_JEHS", 226}}},
    {"tax type 3 price includes tax", 3, 13, nullptr, {{"S_SLUnit", 2.0}, {"TaxRate", 13.0}}, "D_DJTax", 113.0,
     {{"D_DJ", 100}, {"D_DJZK", 100}, {"J_JE", 200}, {"J_JEZK", 200}, {"J_JEHS", 226}, {"J_SE", 26}}},
    {"tax type 3 rate change keeps tax-inclusive price", 3, 13, nullptr,
     {{"S_SLUnit", 2.0}, {"TaxRate", 13.0}, {"D_DJTax", 113.0}, {"D_DJ", 100.0}}, "TaxRate", 10.0,
     {{"D_DJ", 102.7273}, {"D_DJTax", 113}, {"J_JE", 205.45}, {"J_JEHS", 226}, {"J_SE", 20.55}}},
    {"tax type 2 rate change moves tax-inclusive price", 2, 13, nullptr,
     {{"S_SLUnit", 2.0}, {"TaxRate", 13.0}, {"D_DJ", 100.0}}, "TaxRate", 10.0,
     {{"D_DJTax", 110}, {"J_JE", 200}, {"J_SE", 20}, {"J_JEHS", 220}}},
    {"tax type 1 carries no tax", 1, 13, nullptr, {{"S_SLUnit", 2.0}, {"TaxRate", 13.0}}, "D_DJ", 50.0,
     {{"D_DJTax", 50}, {"J_SE", 0}, {"J_JEHS", 100}}},
    {"tax type 0 tax-inclusive price over a discount", 0, 0, nullptr, {{"S_SLUnit", 2.0}, {"ZK", 80.0}}, "D_DJTax",
     40.0, {{"D_DJ", 50}, {"D_DJZK", 40}, {"J_JE", 100}, {"J_JEZK", 80}, {"J_JEHS", 80}}},

    // amounts typed back into prices
    {"amount gives unit price", 0, 0, nullptr, {{"S_SLUnit", 4.0}}, "J_JE", 50.0,
     {{"D_DJ", 12.5}, {"D_DJZK", 12.5}, {"J_JEZK", 50}, {"D_DJTax", 12.5}, {"J_JEHS", 50}}},
    {"negative amount on negative quantity keeps positive price", 0, 0, nullptr, {{"S_SLUnit", -4.0}}, "J_JE",
     -50.0, {{"D_DJ", 12.5}, {"J_JE", -50}, {"J_JEZK", -50}}},
    {"discounted amount gives discount", 0, 0, nullptr, {{"S_SLUnit", 5.0}, {"D_DJ", 10.0}, {"J_JE", 50.0}},
     "J_JEZK", 40.0, {{"ZK", 80}, {"D_DJZK", 8}, {"J_JE", 50}, {"J_JEZKE", 10}, {"D_DJTax", 8}, {"J_JEHS", 40}}},
    {"discounted price gives discount", 0, 0, nullptr, {{"S_SLUnit", 2.0}, {"D_DJ", 20.0}}, "D_DJZK", 15.0,
     {{"ZK", 75}, {"J_JE", 40}, {"J_JEZK", 30}, {"J_JEZKE", 10}, {"D_DJTax", 15}}},
    {"tax type 3 discounted price moves tax-inclusive price and amount", 3, 13, nullptr,
     {{"S_SLUnit", 2.0}, {"D_DJ", 100.0}, {"TaxRate", 13.0}, {"D_DJTax", 113.0}}, "D_DJZK", 90.0,
     {{"ZK", 90}, {"D_DJTax", 101.7}, {"J_JE", 200}, {"J_JEZK", 180}, {"J_JEHS", 203.4}, {"J_SE", 23.4}}},

    // cutting rules of the bill kind
    {"discounted amount from quantity and discounted price", 0, 0,
     [](TestBill &b) { b.engine.Options.PIBillJEType = 1; }, {{"S_SLUnit", 3.0}, {"D_DJ", 9.99}}, "ZK", 90.0,
     {{"D_DJZK", 8.991}, {"J_JE", 29.97}, {"J_JEZK", 26.97}}},
    {"discounted price cut to whole units", 0, 0,
     [](TestBill &b) {
         // Type 2 applies the cut to the discounted price before it is multiplied: 9.99 × 0.9 =
         // 8.991 becomes 9, and 3 × 9 = 27. The case above, with type 1, leaves the price at 8.991
         // and gets 26.973, stored as 26.97.
         b.engine.Options.PIBillJEType = 2;
         b.engine.Options.PIBillJELosType = 1;
     },
     {{"S_SLUnit", 3.0}, {"D_DJ", 9.99}}, "ZK", 90.0, {{"D_DJZK", 9}, {"J_JEZK", 27}}},
    {"discounted amount rounded to one decimal", 0, 0, [](TestBill &b) { b.engine.Options.PIBillJELosType = 2; },
     {{"S_SLUnit", 1.0}, {"D_DJ", 12.34}}, "ZK", 100.0, {{"J_JE", 12.34}, {"J_JEZK", 12.3}}},
    {"fraction cut keeps binary noise below 63 at 63", 0, 0,
     [](TestBill &b) {
         // 11.25 × 5.6 is 63 in decimals, but 5.6 has no exact binary form and the product of the
         // doubles falls just below 63. Dropping the fraction of that raw product would give 62.
         b.engine.Options.PIBillJEType = 1;
         b.engine.Options.PIBillJELosType = 3;
     },
     {{"D_DJ", 11.25}}, "S_SLUnit", 5.6, {{"J_JE", 63}, {"J_JEZK", 63}}},
    {"fraction cut drops 12.99 to 12", 0, 0, [](TestBill &b) { b.engine.Options.PIBillJELosType = 3; },
     {{"D_DJ", 4.33}}, "S_SLUnit", 3.0, {{"J_JE", 12.99}, {"J_JEZK", 12}, {"J_JEZKE", 0.99}}},

    // fees, rebates, gifts
    {"fees and rebate in the tax-inclusive amount", 2, 10, nullptr,
     {{"D_DJ", 10.0}, {"TaxRate", 10.0}, {"D_Reba", 1.0}, {"J_JEFee01", 3.0}, {"J_JEFee02", 2.0}}, "S_SLUnit", 2.0,
     {{"J_Reba", 2}, {"J_JE", 20}, {"J_SE", 2}, {"J_JEHS", 25}}},
    {"gift line charges nothing and costs its cost", 2, 13, [](TestBill &b) { b.engine.Options.PIBillGiftRange = 1; },
     {{"S_SLUnit", 2.0}, {"S_SL", 2.0}, {"D_DJ", 10.0}, {"TaxRate", 13.0}, {"J_JE", 20.0}, {"J_JEZK", 20.0},
      {"D_COST_PRICE", 4.0}, {"J_Reba", 1.0}, {"J_JEFee01", 3.0}},
     "Gifts", true,
     {{"J_JEZK", 0}, {"ZK", 0}, {"J_JEZKE", 20}, {"J_SE", 0}, {"J_JEHS", 3}, {"J_JECost", 8}, {"J_JEML", -8}}},
    {"gift line on tax type 3 charges nothing", 3, 13, [](TestBill &b) { b.engine.Options.PIBillGiftRange = 1; },
     {{"S_SLUnit", 2.0}, {"S_SL", 2.0}, {"D_DJ", 100.0}, {"TaxRate", 13.0}, {"D_DJTax", 113.0}, {"J_JE", 200.0}},
     "Gifts", true, {{"J_JE", 200}, {"J_JEZK", 0}, {"J_JEZKE", 200}, {"J_JEHS", 0}, {"J_SE", 0}}},

    // cost and counted quantities
    {"cost and margin", 0, 0, nullptr, {{"D_DJ", 10.0}, {"D_COST_PRICE", 4.0}}, "S_SLUnit", 3.0,
     {{"S_SL", 3}, {"J_JECost", 12}, {"J_JEML", 18}}},
    {"cost of the counted quantity when it moves stock", 0, 0,
     [](TestBill &b) { b.engine.Features.FCalcStockOfCheckQty = true; },
     {{"D_DJ", 10.0}, {"D_COST_PRICE", 4.0}, {"S_CheckQty", 2.0}}, "S_SLUnit", 3.0,
     {{"S_Stock", 2}, {"S_CheckDif", -1}, {"J_JECost", 8}, {"J_JEML", 22}}},
    {"counted quantity difference is counted minus billed", 0, 0, nullptr, {{"S_SLUnit", 5.0}, {"S_SL", 5.0}},
     "S_CheckQty", 3.0, {{"S_CheckDif", -2}, {"S_Stock", 5}}},
    {"counted quantity cleared clears the difference", 0, 0, nullptr,
     {{"S_SLUnit", 5.0}, {"S_SL", 5.0}, {"S_CheckDif", -2.0}}, "S_CheckQty", 0.0, {{"S_CheckDif", 0}}},

    // modules and measures
    {"modules follow the quantity", 0, 0, nullptr, {{"HpModule", 4.0}}, "S_SLUnit", 3.0, {{"R_SLModule", 12}}},
    {"total modules give modules per unit", 0, 0, nullptr, {{"S_SLUnit", 4.0}}, "R_SLModule", 10.0,
     {{"HpModule", 2.5}}},
    {"area per unit gives line area", 0, 0, [](TestBill &b) { b.engine.Options.PiBillAreaType = 12; },
     {{"S_SLUnit", 3.0}}, "HpArea", 2.0, {{"R_SLArea", 6}}},
    {"quantity leaves area alone without PiBillUnitExQty", 0, 0,
     [](TestBill &b) { b.engine.Options.PiBillAreaType = 12; }, {{"HpArea", 2.0}, {"R_SLArea", 1.0}}, "S_SLUnit",
     3.0, {{"R_SLArea", 1}}},
    {"weight and volume follow the quantity", 0, 0,
     [](TestBill &b) {
         // The two codes multiply by different quantities. With 3 line units of rate 2, weight
         // under 12 uses the line quantity, 2 × 3 = 6, and volume under 11 uses the base quantity,
         // 1.5 × 6 = 9.
         b.engine.Options.PiBillWeightType = 12;
         b.engine.Options.PIBillVolumeType = 11;
     },
     {{"HpWeight", 2.0}, {"HpVolume", 1.5}, {"HpUnitRate", 2.0}}, "S_SLUnit", 3.0,
     {{"S_SL", 6}, {"R_SLWeight", 6}, {"R_SLVolume", 9}}},
    {"total weight without quantity gives quantity", 0, 0,
     [](TestBill &b) { b.engine.Options.PiBillWeightType = 12; }, {{"HpWeight", 2.0}, {"HpUnitRate", 3.0}},
     "R_SLWeight", 10.0, {{"S_SLUnit", 5}, {"S_SL", 15}}},
    {"total weight with quantity gives weight per unit", 0, 0,
     [](TestBill &b) { b.engine.Options.PiBillWeightType = 12; }, {{"S_SLUnit", 4.0}}, "R_SLWeight", 10.0,
     {{"HpWeight", 2.5}}},
    {"dimensions give area and weight per unit", 0, 0,
     [](TestBill &b) {
         // Length times width is divided by a million: 2000 × 500 gives area 1, and 2 for the
         // line. The weight takes height and density in as well, 2000 × 500 × 10 × 7.85 / 1000000
         // = 78.5, and 157 for two.
         b.engine.Options.PiBillAreaType = 12;
         b.engine.Options.PiBillWeightType = 12;
     },
     {{"S_SLUnit", 2.0}, {"HpUnitName", "㎡"}, {"HpWidth", 500.0}, {"HpHeight", 10.0}, {"HpDensity", 7.85}}, "HpLen",
     2000.0, {{"HpArea", 1}, {"R_SLArea", 2}, {"HpWeight", 78.5}, {"R_SLWeight", 157}}},

    // second units
    {"second unit in metres gives the quantity", 0, 0,
     [](TestBill &b) {
         // The expected quantity 60 is ten times the product of length 3 and second quantity 2. At
         // price 1 the amount is the same figure.
         b.engine.Options.PiBillAreaType = 12;
         b.engine.Options.PiBillUnitExQty = 1;
     },
     {{"HpUnitName", "米"}, {"HpLen", 3.0}, {"D_DJ", 1.0}}, "S_SLEx", 2.0,
     {{"S_SL", 60}, {"S_SLUnit", 60}, {"J_JE", 60}}},
    {"second unit follows the weight in kilograms", 0, 0,
     [](TestBill &b) {
         // The second quantity first gives the weight, 4 × 2.5 = 10. That weight is the base
         // quantity, and the unit rate 2 turns it into 5 line units.
         b.engine.Options.PiBillWeightType = 15;
         b.engine.Options.PiBillUnitExQty = 3;
     },
     {{"HpUnitName", "Kg"}, {"HpWeight", 2.5}, {"HpUnitRate", 2.0}}, "S_SLEx", 4.0,
     {{"R_SLWeight", 10}, {"S_SL", 10}, {"S_SLUnit", 5}}},
    {"second unit prices the amount", 0, 0, [](TestBill &b) { b.engine.Options.PiUseUnitExCalc = true; },
     {{"D_DJ", 5.0}, {"S_SLUnit", 1.0}}, "S_SLEx", 3.0, {{"J_JE", 15}}},
    {"pack price rounded per pack", 0, 0,
     [](TestBill &b) {
         // The price is rounded for the whole pack first: 1.2345 × 12 = 14.814 becomes 14.81, and
         // 24 pieces are two packs, 29.62. Multiplying piece by piece would give 29.628 and so
         // 29.63.
         b.engine.Options.PiQmBillJeByUnit = true;
         b.detail.CalcUnitPack = true;
     },
     {{"UnitPack", "箱"}, {"Ggxh", "1*12"}, {"D_DJ", 1.2345}}, "S_SLUnit", 24.0, {{"J_JE", 29.62}}},

    // retail, packages, dates
    {"shop discounts of retail lines leave the taxed base", 2, 10,
     [](TestBill &b) { b.engine.LineAlias = QStringLiteral("POSPSMX"); },
     {{"D_DJ", 10.0}, {"TaxRate", 10.0}, {"J_ShopDis", 5.0}}, "S_SLUnit", 2.0,
     {{"J_JEZK", 20}, {"J_SE", 1.5}, {"J_JEHS", 16.5}}},
    {"package member keeps its tax", 2, 10, nullptr,
     {{"RootGuid", "{ROOT}"}, {"S_SLUnit", 2.0}, {"TaxRate", 10.0}, {"J_SE", 7.0}, {"J_JEHS", 9.0}}, "D_DJ", 10.0,
     {{"J_JE", 20}, {"J_SE", 7}, {"J_JEHS", 9}}},
    {"production date gives expiry date", 0, 0, nullptr, {{"BzDays", 30}}, "SCDate", db::DateTime{46000},
     {{"BZDate", 46030}}},
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of LineCase. Without it a failing case is printed as raw bytes.
void PrintTo(const LineCase &c, std::ostream *os)
{
    *os << c.name;
}

class LineCalc : public ::testing::TestWithParam<LineCase>
{
};

// One run builds a fresh bill, so cases cannot influence each other through options or earlier
// lines.
TEST_P(LineCalc, FieldChangeGivesLine)
{
    const LineCase &c = GetParam();
    TestBill bill;
    if (c.setup)
        c.setup(bill);
    // Comes after the setup because the features are worked out from the options. The case that
    // sets FCalcStockOfCheckQty directly needs that flag to survive this call.
    bill.engine.Features.FromDetail(bill.detail, bill.engine.Options);
    bill.header(c.taxType, c.taxRate);
    bill.line(c.before);
    bill.type(c.field, c.value);
    // The tolerance absorbs binary noise but not a missed rounding: 0.83333 in place of 0.8333
    // would fail.
    for (const auto &[field, expected] : c.after)
        EXPECT_NEAR(bill.value(field), expected, 1e-9) << field;
}

// Test names may hold only letters, digits and underscores and must be unique, so the free-text
// names pass through caseName, and two cases must not end up with the same result.
INSTANTIATE_TEST_SUITE_P(Cases, LineCalc, ::testing::ValuesIn(kLineCases), [](const auto &info) { return caseName(info.param.name); });

// The bill kind's cutting of the discounted amount: the quantity typed on a
// priced line, the amount and discounted amount the line ends with. Returns,
// whole amounts, half-way values at the column's two places and amounts up to
// 1e12 behave as the decimal figures do, whatever the binary noise.
struct LossCase
{
    const char *name;
    // With 0 the discounted amount starts from the line amount, with 1 from quantity times
    // discounted price. Type 2, which cuts the price itself, has its own test below.
    int jeType;
    // How the figure is cut: 0 leaves it at two places, 1 rounds to whole units, 2 rounds to one
    // decimal, 3 drops the fraction toward zero. Rounding takes half-way values away from zero, so
    // -2.5 becomes -3.
    int losType;
    double price;
    double qty;
    double amount;
    // No discount is typed in these cases, so a difference from the amount comes from the cut
    // alone.
    double discounted;
};

// Cutting the fraction works on the figure rounded to two places: 1.545 × 11 = 16.995 shows as
// 17.00 and stays 17, where a direct cut would give 16. One decimal is taken from the unrounded
// product instead: 1.005 × 9 = 9.045 lies below 9.05 and gives 9, although the amount beside it
// shows 9.05. The cases in the millions and trillions are there because binary noise grows with
// the size of the figure, so a fixed small correction would not cover them.
const LossCase kLossCases[] = {
    {"cut keeps a whole return", 1, 3, 5, -3, -15, -15},
    {"cut of a return goes toward zero", 1, 3, 4.33, -3, -12.99, -12},
    {"cut of a noisy return stays whole", 1, 3, 11.25, -5.6, -63, -63},
    {"cut keeps noisy millions whole", 1, 3, 11250000, 5.6, 63000000, 63000000},
    {"cut keeps noisy millions from the amount whole", 0, 3, 700000, 5.6, 3920000, 3920000},
    {"cut keeps a noisy trillion whole", 1, 3, 846689895470, 4.1, 3471428571427, 3471428571427},
    {"cut drops the fraction of a trillion", 1, 3, 1234567890.1234, 1000, 1234567890123.4, 1234567890123},
    {"cut takes the half-way value as shown", 1, 3, 1.545, 11, 17, 17},
    {"cut below the half-way value", 1, 3, 1.005, 9, 9.05, 9},
    {"no cut rounds half-way as shown", 1, 0, 1.005, 9, 9.05, 9.05},
    {"no cut keeps a return", 0, 0, 4.33, -3, -12.99, -12.99},
    {"whole units round a return away from zero", 1, 1, 2.5, -1, -2.5, -3},
    {"whole units round half-way as shown", 0, 1, 1.545, 11, 17, 17},
    {"whole units of a trillion", 1, 1, 1234567890.1234, 1000, 1234567890123.4, 1234567890123},
    {"one decimal rounds a return away from zero", 1, 2, 4.33, -3, -12.99, -13},
    {"one decimal rounds half-way away from zero", 1, 2, 4.35, 3, 13.05, 13.1},
    {"one decimal of a value below half-way", 1, 2, 1.005, 9, 9.05, 9},
};

void PrintTo(const LossCase &c, std::ostream *os)
{
    *os << c.name;
}

class LossCut : public ::testing::TestWithParam<LossCase>
{
};

TEST_P(LossCut, DiscountedAmountFollowsTheDecimalFigures)
{
    const LossCase &c = GetParam();
    TestBill bill;
    bill.engine.Options.PIBillJEType = c.jeType;
    bill.engine.Options.PIBillJELosType = c.losType;
    // The price is loaded afterwards and the quantity typed last, so the typed quantity is what
    // starts the calculation.
    bill.engine.Features.FromDetail(bill.detail, bill.engine.Options);
    bill.line({{"D_DJ", c.price}});
    bill.type("S_SLUnit", c.qty);
    // Compared exactly, unlike the line cases: the stored double must be the very one the decimal
    // literal gives, with no noise left.
    EXPECT_EQ(bill.value("J_JE"), c.amount);
    EXPECT_EQ(bill.value("J_JEZK"), c.discounted);
    // The subtraction brings in noise of its own, as in -12.99 - -12, so the expected value is
    // rounded to two places before the exact comparison.
    EXPECT_EQ(bill.value("J_JEZKE"), RoundDec(c.amount - c.discounted, 2));
}

INSTANTIATE_TEST_SUITE_P(Cases, LossCut, ::testing::ValuesIn(kLossCases),
                         [](const auto &info) { return caseName(info.param.name); });

// Runs as LossCut, while the table cases run as Cases/LossCut, so the shared name does not clash
// and this test does not use the parameterised fixture.
TEST(LossCut, DiscountedPriceIsCutAsItShows)
{
    TestBill bill;
    bill.engine.Options.PIBillJEType = 2;
    bill.engine.Options.PIBillJELosType = 3;
    bill.engine.Features.FromDetail(bill.detail, bill.engine.Options);
    bill.line({{"S_SLUnit", 1.0}, {"D_DJ", 50.0}});
    // 50 × 0.58 is 29 in decimals and slightly less in doubles, so cutting the raw product would
    // give 28. The next step repeats this at 3625000. The last one, 11.25 × 0.9999 = 11.248875,
    // has a real fraction, which is dropped.
    bill.type("ZK", 58.0);
    EXPECT_EQ(bill.value("D_DJZK"), 29);
    bill.line({{"S_SLUnit", 1.0}, {"D_DJ", 12500000.0}});
    bill.type("ZK", 29.0);
    EXPECT_EQ(bill.value("D_DJZK"), 3625000);
    bill.line({{"S_SLUnit", 1.0}, {"D_DJ", 11.25}});
    bill.type("ZK", 99.99);
    EXPECT_EQ(bill.value("D_DJZK"), 11);
}

TEST(LineCalcRules, AmountBeforeQuantityIsRefusedAndReset)
{
    TestBill bill;
    bill.line({{"D_DJ", 5.0}});
    try {
        // The unit price would be the amount divided by the quantity, and the line has none yet.
        // The change is refused, and the amount must not keep the typed 50.
        bill.type("J_JE", 50.0);
        FAIL() << "no error";
    } catch (const ui::Exception &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("QmApp_InputFirst"))) << e.message().toStdString();
    }
    EXPECT_EQ(bill.value("J_JE"), 0);
}

TEST(LineCalcRules, HandlerRunsOncePerUserChange)
{
    TestBill bill;
    // Area, weight and gifts are switched on so that one typed value leads to as many dependent
    // writes as possible.
    bill.engine.Options.PiBillAreaType = 12;
    bill.engine.Options.PiBillWeightType = 12;
    bill.engine.Options.PIBillGiftRange = 1;
    bill.engine.Features.FromDetail(bill.detail, bill.engine.Options);
    bill.header(2, 13);
    bill.line({{"D_DJ", 10.0}, {"TaxRate", 13.0}, {"HpUnitRate", 6.0}});
    bill.type("S_SLUnit", 2.0);
    // Typing the quantity writes base quantity, amounts and tax as well. An extra entry here would
    // mean one of those writes had set off its own handler and the line was calculated again. The
    // map covers the latest change, as the next two checks also expect.
    EXPECT_EQ(bill.runs, (std::map<QString, int>{{QStringLiteral("S_SLUnit"), 1}}));

    // A gift zeroes the discounted amount through its own handler.
    bill.line({{"D_DJ", 10.0}, {"S_SLUnit", 1.0}, {"J_JE", 10.0}, {"J_JEZK", 10.0}});
    bill.type("Gifts", true);
    EXPECT_EQ(bill.runs, (std::map<QString, int>{{QStringLiteral("Gifts"), 1}, {QStringLiteral("J_JEZK"), 1}}));

    // Dimensions write area and weight with their handlers on.
    bill.line({{"HpWidth", 2.0}, {"HpHeight", 3.0}, {"HpDensity", 1.0}});
    bill.type("HpLen", 4.0);
    EXPECT_EQ(bill.runs, (std::map<QString, int>{{QStringLiteral("HpLen"), 1}, {QStringLiteral("HpArea"), 1},
                                                 {QStringLiteral("HpWeight"), 1}}));
}

TEST(LineCalcRules, TypedQuantityTakesPiecesOffTheCalculationForGood)
{
    TestBill bill;
    // Connects the change handler of S_PRate, which the test then expects to lose. The ASSERT
    // further down makes sure it was really there; otherwise the later check would pass without
    // proving anything.
    bill.detail.SetFieldDefaultEvent(QStringLiteral("S_PRate"), false);
    bill.line({{"S_Pie", 2.0}});
    ASSERT_TRUE(bill.detail.FieldByName(QStringLiteral("S_PRate")).OnChange);
    bill.type("S_SLUnit", 3.0);
    // Other handlers are switched off during a calculation and come back after it. This one stays
    // off once a quantity is typed, while that of S_SLUnit is back.
    EXPECT_FALSE(bill.detail.FieldByName(QStringLiteral("S_PRate")).OnChange);
    EXPECT_TRUE(bill.detail.FieldByName(QStringLiteral("S_SLUnit")).OnChange);
}

TEST(LineCalcRules, HandlersComeBackAfterAFailedStep)
{
    TestBill bill;
    bill.line({});
    // A discounted amount on an empty line has nothing to be worked out from, so the step ends
    // with an exception while handlers are switched off.
    EXPECT_THROW(bill.type("J_JEZK", 5.0), ui::Exception);
    // Each handler must be reconnected on the way out of the exception too. One left off would
    // make later typing in that field change nothing else on the line.
    for (const char *f : {"J_JEZK", "D_DJ", "ZK", "J_JE", "D_DJTax", "S_SL", "S_SLUnit"})
        EXPECT_TRUE(bill.detail.FieldByName(QLatin1String(f)).OnChange) << f;
}

TEST(LineCalcRules, GiftRefusedForAnArticleThatIsNoGift)
{
    BillOptions options;
    TestBill bill(options);
    bill.line({{"Hpbh", "A1"}});
    BoxAnswers boxes;
    try {
        // The server has no answer prepared that allows the article, so the lookup with IsGift=1
        // finds nothing and the gift mark is taken back.
        bill.type("Gifts", true);
        FAIL() << "no error";
    } catch (const ui::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("A1不允许赠送!"));
    }
    EXPECT_FALSE(bill.detail.FieldByName(QStringLiteral("Gifts")).asBoolean());
    EXPECT_TRUE(bill.server->commands.last().contains(QStringLiteral("IsGift=1")));

    // Any article may be a gift when the gift range is open.
    bill.engine.Options.PIBillGiftRange = 1;
    bill.type("Gifts", true);
    EXPECT_TRUE(bill.detail.FieldByName(QStringLiteral("Gifts")).asBoolean());
}

TEST(LineCalcRules, GiftWithoutPriceAsksForThePrice)
{
    TestBill bill;
    int prices = 0;
    // Stands in for the price lookup and counts the calls. The line below carries no D_DJ, which
    // is what makes the handler ask.
    bill.engine.hooks.GetPrice = [&] { ++prices; };
    bill.engine.Options.PIBillGiftRange = 1;
    // The answer is matched to the command by its name. It supplies the article's unit, which is
    // the same as the one on the line.
    bill.server->answers.push_back({QStringLiteral("GetHpdanUnit"),
                                    packet({text("Hpbh"), text("UnitName")}, {{"A1", "个"}})});
    bill.line({{"Hpbh", "A1"}, {"HpUnitName", "个"}});
    // Typing false is enough to start the handler, so taking the gift mark off also leads to the
    // question for the price.
    bill.type("Gifts", false);
    EXPECT_EQ(prices, 1);
    EXPECT_TRUE(bill.server->commands.last().startsWith(QStringLiteral("Execute GetHpdanUnit '',:P2,:P3")));
}

TEST(LineCalcRules, WarehouseChangeReadsStockAndCost)
{
    TestBill bill;
    // This dataset is looked up by name and shared, not owned by the bill. It is closed before its
    // fields are redefined and again at the end, so the two warehouses do not stay open for other
    // tests.
    TDataSetQm *ck = SysDataSet(QStringLiteral("SqlCkType"));
    ASSERT_TRUE(ck);
    ck->Close();
    ck->FieldDefs = {text("Key_"), text("Text"), def("CkType", db::FieldType::Integer)};
    ck->CreateDataSet();
    for (const auto &[key, name, kind] : {std::tuple{"01", "总仓", 0}, std::tuple{"02", "门店", 11}}) {
        ck->Append();
        ck->FieldByName(QStringLiteral("Key_")).setValue(key);
        ck->FieldByName(QStringLiteral("Text")).setValue(name);
        ck->FieldByName(QStringLiteral("CkType")).setValue(kind);
        ck->Post();
    }
    db::FieldDef kcsl = num("S_KCSL", 4);
    // The stock column is marked as coming from the Inventory table, in contrast to the two cost
    // columns of the same answer.
    kcsl.originTable = QStringLiteral("Inventory");
    // The row holds Cost_Price 0, HpCost_Price 7.5 and stock 12. The line ends with a cost of 7.5,
    // so a zero warehouse cost falls back to the article's cost, which is then also written to
    // D_COST_PRICE.
    bill.server->answers.push_back({QStringLiteral("GetHpdanInven"),
                                    packet({num("Cost_Price", 4), num("HpCost_Price", 4), kcsl},
                                           {{0.0, 7.5, 12.0}})});
    bill.line({{"Hpbh", "A1"}});
    bill.type("Ckbh", "02");
    EXPECT_EQ(bill.detail.FieldByName(QStringLiteral("Ckmc")).asString(), QStringLiteral("门店"));
    EXPECT_EQ(bill.value("CkType"), 11);
    EXPECT_EQ(bill.value("Cost_Price"), 7.5);
    EXPECT_EQ(bill.value("D_COST_PRICE"), 7.5);

    // A key missing from the warehouse list is refused and the line keeps 02, the last valid one.
    EXPECT_THROW(bill.type("Ckbh", "99"), ui::Exception);
    EXPECT_EQ(bill.detail.FieldByName(QStringLiteral("Ckbh")).asString(), QStringLiteral("02"));
    ck->Close();
}

TEST(LineCalcRules, StockShortageWarnsOncePerQuantityAndKeepsIt)
{
    TestBill bill;
    // Set directly on the features, with no FromDetail call afterwards.
    bill.engine.Features.FCalcKcWar = true;
    // Stock of 3: the typed 5 exceeds it and brings up one box, the typed 2 does not. The warning
    // does not block the entry, so the 5 stays on the line.
    bill.server->answers.push_back({QStringLiteral("GetInvenScpc"), packet({num("S_KCSL", 4)}, {{3.0}})});
    bill.line({{"Hpbh", "A1"}, {"Ckbh", "01"}, {"BarcodeType", 9}});
    BoxAnswers boxes(ui::IDOK);
    bill.type("S_SLUnit", 5.0);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("BillPsReinforce5"))) << boxes.texts[0].toStdString();
    EXPECT_EQ(bill.value("S_SLUnit"), 5);
    bill.type("S_SLUnit", 2.0);
    EXPECT_EQ(boxes.texts.size(), 1);

    // A batch article without its batch is not checked.
    bill.line({{"Hpbh", "A1"}, {"BarcodeType", 9}, {"IsScpc", true}});
    bill.engine.Features.FCalcScpc = true;
    bill.type("S_SLUnit", 50.0);
    EXPECT_EQ(boxes.texts.size(), 1);
}

TEST(LineCalcRules, PackageLinesHandOverToThePackage)
{
    TestBill bill;
    std::vector<std::pair<QString, double>> rootQty;
    QStringList memberCost;
    // Both callbacks just record their arguments, so the test sees which package was named and
    // with what quantity.
    bill.engine.hooks.HpModuleQty = [&](const QString &g, double q) { rootQty.emplace_back(g, q); };
    bill.engine.hooks.HpModuleCost = [&](const QString &g) { memberCost << g; };
    bill.line({{"HpCalcTypeBase", 3}, {"D_DJ", 2.0}});
    // The line is posted first, so the typed quantity changes a stored line.
    bill.detail.Post();
    bill.type("S_SLUnit", 4.0);
    ASSERT_EQ(rootQty.size(), 1u);
    // A package line reports its own guid together with the new quantity.
    EXPECT_EQ(rootQty[0].first, QStringLiteral("{L1}"));
    EXPECT_EQ(rootQty[0].second, 4);
    bill.detail.Post();

    // A member names the line above as its root. Changing its price reports the root's guid, once,
    // so that the package can be costed again.
    bill.line({{"RootGuid", "{L1}"}});
    bill.detail.Post();
    bill.type("D_DJ", 3.0);
    EXPECT_EQ(memberCost, QStringList{QStringLiteral("{L1}")});
}

TEST(LineCalcRules, PackPriceText)
{
    TestBill bill;
    bill.line({{"Ggxh", "1*12"}, {"D_DJ", 30.0}});
    QString text;
    // The text shown is the price divided by the pack size read from Ggxh: 30 / 12 = 2.5. The
    // stored price itself is not what appears.
    bill.engine.DetailFieldGetText(bill.detail.FieldByName(QStringLiteral("D_DJ")), text, true);
    EXPECT_EQ(text, QStringLiteral("2.5"));
    // Without Ggxh there is no pack size and the text must be empty. The variable still holds 2.5
    // from the first call, so this also proves that the handler clears it.
    bill.line({{"D_DJ", 30.0}});
    bill.engine.DetailFieldGetText(bill.detail.FieldByName(QStringLiteral("D_DJ")), text, true);
    EXPECT_EQ(text, QString());
}

}  // namespace
