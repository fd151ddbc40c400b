// Header totals with their rounding loss, unit conversion, quantity start and
// the removal of lines without quantity.

#include "BillTestSupport.h"

#include <gtest/gtest.h>

using namespace billtest;

namespace {

// Types lines into a TestBill, lets the engine calculate, and reads the results back from the
// header totals or the current line. Tests that check totals post the detail first, so the last
// line typed is included. Rounding and unit conversion run as parameterised suites over the case
// structs, and every case builds its own bill, so the order of cases does not matter.
struct LosCase
{
    double total;
    int losType;
    double los;
    double rounded;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of LosCase.
// Without it a failing case is printed as raw bytes.
void PrintTo(const LosCase &c, std::ostream *os)
{
    *os << c.total << " type " << c.losType;
}

class RoundingLoss : public ::testing::TestWithParam<LosCase>
{
};

TEST_P(RoundingLoss, TaxInclusiveTotalBecomesRound)
{
    const LosCase &c = GetParam();
    TestBill bill;
    // Set before the line is typed and posted, because the totals are formed on that way.
    bill.engine.Options.PiBillJeSUMLosType = c.losType;
    bill.line({{"J_JEHS", c.total}});
    bill.detail.Post();
    // The loss is what was added to reach the rounded total: 1234.56 + 0.44 = 1235. For the
    // largest case neighbouring doubles lie about 0.0005 apart, so this tolerance demands an exact
    // match there.
    EXPECT_NEAR(bill.total("J_CalcLos"), c.los, 1e-9);
    EXPECT_NEAR(bill.total("J_JEHSSUM"), c.rounded, 1e-9);
}

// Type 1 rounds to whole numbers and type 2 to one decimal, with halves going away from zero:
// -10.5 becomes -11. Type 3 cuts the decimals towards zero, so -1234.56 becomes -1234 with a loss
// of +0.56. Type 0 changes nothing. The last two cases are whole numbers blurred by floating
// point: a bare cut would turn 62.99999999999999 into 62, but 63 with no loss is expected.
INSTANTIATE_TEST_SUITE_P(Cases, RoundingLoss,
                         ::testing::Values(LosCase{1234.56, 1, 0.44, 1235}, LosCase{1234.56, 2, 0.04, 1234.6},
                                           LosCase{1234.56, 3, -0.56, 1234}, LosCase{-10.5, 1, -0.5, -11},
                                           LosCase{-10.55, 2, -0.05, -10.6}, LosCase{1234.56, 0, 0, 1234.56},
                                           LosCase{-1234, 3, 0, -1234}, LosCase{-1234.56, 3, 0.56, -1234},
                                           LosCase{62.99999999999999, 3, 0, 63},
                                           LosCase{3471428571426.9995, 3, 0, 3471428571427}));

TEST(BillTotals, LinesAddUpWithoutPackageMembers)
{
    TestBill bill;
    bill.header(2, 10);
    bill.line({{"Hpbh", "A"}, {"D_DJ", 10.0}, {"TaxRate", 10.0}});
    bill.type("S_SLUnit", 2.0);
    bill.line({{"Hpbh", "B"}, {"D_DJ", 5.0}, {"TaxRate", 10.0}, {"J_JEFee01", 1.0}});
    bill.type("S_SLUnit", 4.0);
    bill.type("ZK", 50.0);
    // The RootGuid makes this line a member of a package. Counted, it would raise J_JESUM from 40
    // to 140 and the quantity from 6 to 7.
    bill.line({{"Hpbh", "C"}, {"RootGuid", "{L2}"}, {"D_DJ", 100.0}, {"TaxRate", 10.0}});
    bill.type("S_SLUnit", 1.0);
    bill.detail.Post();

    // Line A gives 2 x 10 = 20 and line B 4 x 5 = 20, together 40. The 50 percent discount on B
    // takes 10 off and leaves 30. Tax at 10 percent is 3, and with the fee of 1 the inclusive
    // total is 30 + 3 + 1 = 34.
    EXPECT_EQ(bill.total("J_JESUM"), 40);
    EXPECT_EQ(bill.total("J_JEZKSUM"), 30);
    EXPECT_EQ(bill.total("J_JEZKESUM"), 10);
    EXPECT_EQ(bill.total("J_SESUM"), 3);
    EXPECT_EQ(bill.total("J_JEFee01SUM"), 1);
    EXPECT_EQ(bill.total("J_JEHSSUM"), 34);
    EXPECT_EQ(bill.total("S_SLSUM"), 6);
}

TEST(BillTotals, CurrentLineAndUserFilterStay)
{
    TestBill bill;
    for (const char *code : {"A", "B", "C"}) {
        bill.line({{"Hpbh", code}, {"D_DJ", 1.0}});
        bill.type("S_SLUnit", 1.0);
    }
    bill.detail.Post();
    bill.detail.setFilter(QStringLiteral("Hpbh='B' or Hpbh='C'"));
    bill.detail.setFiltered(true);
    // The edited line is the last one shown, so a calculation that walks the lines and fails to
    // return would be noticed below.
    ASSERT_TRUE(bill.detail.Locate(QStringLiteral("Hpbh"), db::Variant("C")));
    bill.detail.Edit();
    bill.type("S_SLUnit", 5.0);
    bill.detail.Post();

    // Every line of the bill counts, whatever the grid shows.
    EXPECT_EQ(bill.total("J_JESUM"), 7);
    // Summing has to reach line A behind the filter (1 + 1 + 5 = 7), then restore both the
    // position on C and the filter with its two rows.
    EXPECT_EQ(bill.detail.FieldByName(QStringLiteral("Hpbh")).asString(), QStringLiteral("C"));
    EXPECT_EQ(bill.detail.RecordCount(), 2);
}

TEST(BillTotals, SecondUnitTotalOnlyWithSecondUnits)
{
    TestBill bill;
    bill.line({{"S_SLEx", 3.0}});
    bill.detail.Post();
    EXPECT_EQ(bill.total("S_SLExSUM"), 3);

    // Only S_SL is typed here, so the second-unit total must stay 0 while the ordinary quantity
    // still adds up.
    TestBill noUnitEx({}, lineFields({QStringLiteral("S_SLEx")}));
    noUnitEx.line({{"S_SL", 3.0}});
    noUnitEx.detail.Post();
    EXPECT_EQ(noUnitEx.total("S_SLExSUM"), 0);
    EXPECT_EQ(noUnitEx.total("S_SLSUM"), 3);
}

struct QtyCase
{
    const char *field;
    double rate;
    double slUnitBefore, slBefore;
    double slUnitAfter, slAfter;
};

void PrintTo(const QtyCase &c, std::ostream *os)
{
    *os << c.field << " rate " << c.rate;
}

class QtyCalc : public ::testing::TestWithParam<QtyCase>
{
};

// Colour/size rows carry UnitRate only; the conversion finds it all the same.
TEST_P(QtyCalc, ConvertsBetweenUnits)
{
    const QtyCase &c = GetParam();
    TestBill bill;
    TDataSetQm rows(nullptr, QStringLiteral("SqlRag"));
    rows.FieldDefs = {num("S_SLUnit", 2), num("S_SL", 2), num("UnitRate", 4), num("S_Pie", 2)};
    rows.CreateDataSet();
    // The row is not posted before QtyCalc, which therefore writes into a row still being edited.
    rows.Append();
    rows.FieldByName(QStringLiteral("UnitRate")).setValue(c.rate);
    rows.FieldByName(QStringLiteral("S_SLUnit")).setValue(c.slUnitBefore);
    rows.FieldByName(QStringLiteral("S_SL")).setValue(c.slBefore);
    // The field name tells which value was just changed and so decides the direction of the
    // conversion.
    bill.engine.QtyCalc(rows, QLatin1String(c.field));
    EXPECT_NEAR(rows.FieldByName(QStringLiteral("S_SLUnit")).asFloat(), c.slUnitAfter, 1e-9);
    EXPECT_NEAR(rows.FieldByName(QStringLiteral("S_SL")).asFloat(), c.slAfter, 1e-9);
}

// A change of S_SLUnit, UnitRate or S_Pie recalculates S_SL as unit quantity times rate: 2 x 12 =
// 24. A change of S_SL goes the other way, and 10 / 3 is expected as 3.33, rounded to two
// decimals. A negative rate divides normally, 10 / -4 = -2.5. With rate 0 both quantities keep
// their values whichever field changed, so nothing is divided by zero or wiped out.
INSTANTIATE_TEST_SUITE_P(Cases, QtyCalc,
                         ::testing::Values(QtyCase{"S_SLUnit", 12, 2, 0, 2, 24}, QtyCase{"UnitRate", 3, 2, 0, 2, 6},
                                           QtyCase{"S_Pie", 3, 2, 0, 2, 6}, QtyCase{"S_SL", 3, 0, 10, 3.33, 10},
                                           QtyCase{"S_SL", -4, 0, 10, -2.5, 10},
                                           QtyCase{"S_SLUnit", 0, 2, 7, 2, 7}, QtyCase{"S_SL", 0, 2, 7, 2, 7},
                                           QtyCase{"UnitRate", 0, 2, 7, 2, 7}));

TEST(BillQuantities, QtyInitStartsAtOneLineUnit)
{
    TestBill bill;
    bill.line({{"HpUnitRate", 6.0}});
    // Starts with one unit and derives the base quantity from the line's rate: 1 x 6 = 6.
    bill.engine.QtyInit(bill.detail);
    EXPECT_EQ(bill.value("S_SLUnit"), 1);
    EXPECT_EQ(bill.value("S_SL"), 6);
    EXPECT_TRUE(bill.runs.empty());
}

TEST(BillQuantities, DeleZeroRemovesLinesWithoutQuantityOnly)
{
    TestBill bill;
    // One empty line stands between two filled ones and one at the very end, so removal is tried
    // both with and without a following line.
    for (const double qty : {1.0, 0.0, 2.0, 0.0})
        bill.line({{"S_SL", qty}});
    bill.detail.Post();
    bill.engine.DeleZero();
    EXPECT_EQ(bill.detail.RecordCount(), 2);
    bill.detail.First();
    EXPECT_EQ(bill.value("S_SL"), 1);
}

}  // namespace
