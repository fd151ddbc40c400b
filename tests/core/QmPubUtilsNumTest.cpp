/*
 * Checks decimal rounding and cutting, quantities written in pack units, stream compression, a few
 * system helpers and the replacement of null values. RoundDec is tested against a table and then
 * against printfRound, a slower reference that works on printed digits, over fixed and
 * pseudo-random values. Results are compared exactly, with no tolerance, since a rounded amount
 * must be the very number its decimal text stands for.
 */
#include "core/QmPubUtilsNum.h"
#include "core/QmPubUtilsSys.h"
#include "platform/db/Variant.h"
#include "platform/io/ZStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <random>
#include <string>
#include <vector>

TEST(RoundDec, HalfAwayFromZeroOnTheDecimalText)
{
    struct Case
    {
        double value;
        int decimals;
        double expected;
    };
    // 2.675 is stored slightly below its text, so binary rounding would give 2.67; the decimal
    // digits decide here and give 2.68. Negative decimals round whole digits: 1235 at -1 becomes
    // 1240.
    const Case cases[] = {
        {1.15, 1, 1.2},     {-1.15, 1, -1.2},   {-10.5, 0, -11},    {2.5, 0, 3},        {-2.5, 0, -3},
        {2.675, 2, 2.68},   {1.005, 2, 1.01},   {0.285, 2, 0.29},   {1.0049999, 2, 1.0}, {9.995, 2, 10.0},
        {0.5, 0, 1},        {0.05, 0, 0},       {0.4999999, 0, 0},  {123456.785, 2, 123456.79},
        {1234.5, -1, 1230}, {1235, -1, 1240},   {0.0, 2, 0.0},      {5e-324, 2, 0.0},
        {1e20, 2, 1e20},    {0.1 + 0.2, 15, 0.3},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RoundDec(c.value, c.decimals), c.expected) << c.value << " to " << c.decimals;
    EXPECT_EQ(RoundDec(1.15f, 1), 1.2f);
    EXPECT_EQ(RoundDec(2.675L, 2), 2.68L);
    // Comparing with == cannot tell -0.0 from 0.0, so the sign bit is checked.
    EXPECT_FALSE(std::signbit(RoundDec(-0.001, 2)));
}

namespace {

// Rounding as written out by printf: the digits of %.*e, cut at the decimals
// and carried, read back by strtod.
template<typename Float>
Float printfRound(Float value, int decimals, int digits)
{
    if (!std::isfinite(value) || value == 0)
        return value;
    // A whole number within the printed digits has nothing to round. Negative decimals are
    // excluded because they do change whole digits.
    if (decimals >= 0 && value == std::trunc(value) && std::fabs(value) < Float(digits == 7 ? 1e7 : 1e15))
        return value;
    char buf[80];
    // One digit stands before the point, so digits - 1 after it gives the wanted total. The sign
    // is put back later.
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, static_cast<double>(std::fabs(value)));
    std::string mant;
    const char *p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            mant += *p;
    const int exp10 = std::atoi(p + 1);
    const std::string sign = value < 0 ? "-" : "";
    // This is how many leading digits survive. For 2.675 at 2 decimals the exponent is 0 and keep
    // is 3, so 267 stays, the following 5 rounds it to 268, and 0.268e1 is read back.
    const long long keep = exp10 + 1LL + decimals;
    std::string text;
    if (keep >= static_cast<long long>(mant.size())) {
        text = sign + buf;
    } else if (keep < 0) {
        // The cut lies above the first digit's place, so the value is under a tenth of the
        // rounding unit and becomes 0.
        text = "0";
    } else {
        std::string kept = mant.substr(0, size_t(keep));
        int shift = 0;
        if (mant[size_t(keep)] >= '5') {
            // The index is signed because it starts at -1 when no digit is kept. 0.5 at 0 decimals
            // goes that way: the 5 rounds up, a 1 is inserted, and 0.1e1 gives 1.
            long long i = static_cast<long long>(kept.size()) - 1;
            while (i >= 0 && kept[size_t(i)] == '9')
                kept[size_t(i--)] = '0';
            if (i >= 0) {
                ++kept[size_t(i)];
            } else {
                // All kept digits were nines, so the number grows by one place: 9.995 at 2
                // decimals turns 999 into 1000 with shift 1, read back as 0.1000e2 = 10.
                kept.insert(kept.begin(), '1');
                shift = 1;
            }
        }
        text = kept.empty() ? "0" : sign + "0." + kept + "e" + std::to_string(exp10 + 1 + shift);
    }
    // A float is read with strtof directly, since going through double could round twice.
    const Float r = std::is_same_v<Float, float> ? Float(std::strtof(text.c_str(), nullptr)) : Float(std::strtod(text.c_str(), nullptr));
    // Turns -0.0 into plain 0.
    return r == 0 ? Float(0) : r;
}

}  // namespace

TEST(RoundDec, AgreesWithTheDigitsPrintfWrites)
{
    // Amounts as a bill sums them, ties on the decimal text, carries through
    // nines, tiny and huge values, and values no wider than a float.
    std::vector<double> values = {0.005,   0.015,     0.025,      0.125,    0.375,     1.005,      1.015,     1.045,
                                  2.675,   8.345,     9.995,      99.995,   999.9995,  0.0049999, 0.00050001, 123456.785,
                                  1e-7,    4.5e-3,    5.5e-5,     1.23e15,  9.87e16,   1e300,     1e-300,    7.77e-310,
                                  12.34567, 25.09,    0.1 + 0.2,  1.0 / 3,  2.0 / 3,   1e15 - 0.5, 4503599627370495.5};
    // A fixed seed repeats the same values in each run, so a failure can be reproduced.
    std::mt19937_64 random(20261216);
    std::uniform_real_distribution<double> cents(0, 100000);
    for (int i = 0; i < 4000; ++i) {
        const double v = cents(random);
        values.push_back(v);
        // Puts the value on half a cent, where the direction of rounding matters.
        values.push_back(std::round(v * 100) / 100 + 0.005);
        // The shift leaves 53 bits, which a double holds exactly, and the exponent then ranges
        // from -100 to 19.
        values.push_back(std::ldexp(double(random() >> 11), int(random() % 120) - 100));
    }
    for (double v : values)
        for (int decimals = -3; decimals <= 8; ++decimals) {
            for (double s : {v, -v}) {
                ASSERT_EQ(RoundDec(s, decimals), printfRound(s, decimals, 15)) << std::setprecision(17) << s << " to " << decimals;
                const float f = float(s);
                ASSERT_EQ(RoundDec(f, decimals), printfRound(f, decimals, 7)) << std::setprecision(9) << f << " to " << decimals;
            }
        }
}

TEST(CutDec, FractionCutTowardZeroAsTheValueShows)
{
    struct Case
    {
        double value;
        int decimals;
        double expected;
    };
    // The results fit rounding to the given decimals first and dropping the fraction afterwards:
    // 0.999 at 2 becomes 1.00 and gives 1, while at 3 it stays 0.999 and gives 0. With fifteen
    // whole digits, 123456789012345.67 is not carried up.
    const Case cases[] = {
        {12.99, 2, 12},        {12.9999999999999, 2, 13},   {-12.99, 2, -12},        {-15, 2, -15},
        {-62.99999999999999, 2, -63}, {62999999.99999999, 2, 63000000}, {16.994999999999997, 2, 17},
        {9.044999999999998, 2, 9},     {3471428571426.9995, 2, 3471428571427}, {1234567890123.4, 2, 1234567890123},
        {123456789012345.67, 2, 123456789012345}, {-0.4, 2, 0},  {0.999, 2, 1},  {0.999, 3, 0},  {1e20, 2, 1e20},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CutDec(c.value, c.decimals), c.expected) << c.value << " at " << c.decimals;
    EXPECT_FALSE(std::signbit(CutDec(-0.4, 2)));
}

TEST(PackText, QuantitiesInPackUnits)
{
    const QString units = QStringLiteral("箱*盒*个");
    // A 箱 holds 12 盒 and a 盒 10 个, so 253 is 2 * 120 + 1 * 10 + 3. A unit with count 0 is left out
    // of the text, as for 250.
    const QString factors = QStringLiteral("1*12*10");
    EXPECT_EQ(QtyToPackText(units, factors, 0, true, 250), QStringLiteral("2箱1盒"));
    EXPECT_EQ(QtyToPackText(units, factors, 0, true, 253), QStringLiteral("2箱1盒3个"));
    EXPECT_EQ(QtyToPackText(units, factors, 0, false, 253), QStringLiteral("213"));
    // Positions count from the smallest unit, 1 for 个 and 3 for 箱, and one beyond the list is
    // taken as the largest.
    EXPECT_EQ(QtyToPackText(units, factors, 1, true, 253), QStringLiteral("3个"));
    EXPECT_EQ(QtyToPackText(units, factors, 3, true, 253), QStringLiteral("2箱"));
    EXPECT_EQ(QtyToPackText(units, factors, 5, true, 253), QStringLiteral("2箱"));
    // A fraction stays with the smallest unit.
    EXPECT_EQ(QtyToPackText(units, factors, 0, true, 2.5), QStringLiteral("2.5个"));
    EXPECT_EQ(QtyToPackText(QString(), factors, 0, true, 7.25), QStringLiteral("7.25"));
    EXPECT_EQ(QtyToPackText(QString(), factors, 2, true, 7.25), QString());
    EXPECT_EQ(QtyToPackText(QStringLiteral("箱*个"), QStringLiteral("1*x"), 0, true, 3), QStringLiteral("3箱"));

    EXPECT_EQ(LastPackFactor(QStringLiteral("1*12*10")), 10);
    EXPECT_EQ(LastPackFactor(QStringLiteral("24")), 24);
    // A factor that is not a number counts as 0, and the piece text below is then empty.
    EXPECT_EQ(LastPackFactor(QStringLiteral("1*x")), 0);
    // The quantity is multiplied by the last factor, 0.25 * 10 = 2.5. Mode 0 adds the original
    // quantity after a slash, mode 2 gives the product alone.
    EXPECT_EQ(QtyToPieceText(units, factors, 0, 0.25), QStringLiteral("2.5/0.25"));
    EXPECT_EQ(QtyToPieceText(units, factors, 2, 3), QStringLiteral("30"));
    EXPECT_EQ(QtyToPieceText(units, factors, 2, 0.04), QStringLiteral(".4"));
    EXPECT_EQ(QtyToPieceText(units, factors, 1, 3), QString());
    EXPECT_EQ(QtyToPieceText(QString(), factors, 0, 3), QStringLiteral("3"));
    EXPECT_EQ(QtyToPieceText(units, QStringLiteral("1*x"), 2, 3), QString());
}

TEST(PubUtilsSys, StreamsAndFiles)
{
    QByteArray s("some content to pack, some content to pack");
    const QByteArray original = s;
    CompressStream(s);
    EXPECT_NE(s, original);
    DecompressStream(s);
    EXPECT_EQ(s, original);
    // The length is passed because the data contains zero bytes, at which a plain C string would
    // end.
    QByteArray bad("\x10\x00\x00\x00garbage", 11);
    EXPECT_THROW(DecompressStream(bad), io::StreamError);

    EXPECT_TRUE(IsFloatStr(QStringLiteral("1.5")));
    EXPECT_FALSE(IsFloatStr(QStringLiteral("1,5")));
    EXPECT_FALSE(IsFloatStr(QString()));
    EXPECT_FALSE(GetComputerNameStr().isEmpty());
    EXPECT_GT(GetDiskTotalSize(QStringLiteral("/"), 1024), 0);
    // A path that does not exist gives 0 instead of an exception.
    EXPECT_EQ(GetDiskTotalSize(QStringLiteral("/no/such/folder/here"), 1), 0);
}

TEST(VarNvl, NullRules)
{
    EXPECT_EQ(VarNvl(db::Variant(5), db::Variant(7)), db::Variant(5));
    EXPECT_EQ(VarNvl(db::Variant(), db::Variant(7)), db::Variant(7));
    // With both values null the result is still null, yet it can be read as an empty text or as 0.
    const db::Variant none = VarNvl(db::Variant(), db::Variant());
    EXPECT_TRUE(none.isNull());
    EXPECT_EQ(none.toString(), QString());
    EXPECT_EQ(none.toInt(), 0);
    EXPECT_EQ(VarToStrNvl(db::Variant()), QString());
    EXPECT_EQ(VarToStrNvl(db::Variant(2.5)), QStringLiteral("2.5"));
}
