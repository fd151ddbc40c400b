#include "core/QmPubUtilsNum.h"
#include "core/QmPubUtilsSys.h"
#include "platform/db/Variant.h"
#include "platform/io/ZStream.h"

#include <gtest/gtest.h>

TEST(RoundDec, HalfAwayFromZeroOnTheDecimalText)
{
    struct Case
    {
        double value;
        int decimals;
        double expected;
    };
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
    EXPECT_FALSE(std::signbit(RoundDec(-0.001, 2)));
}

TEST(CutDec, FractionCutTowardZeroAsTheValueShows)
{
    struct Case
    {
        double value;
        int decimals;
        double expected;
    };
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
    const QString factors = QStringLiteral("1*12*10");
    EXPECT_EQ(QtyToPackText(units, factors, 0, true, 250), QStringLiteral("2箱1盒"));
    EXPECT_EQ(QtyToPackText(units, factors, 0, true, 253), QStringLiteral("2箱1盒3个"));
    EXPECT_EQ(QtyToPackText(units, factors, 0, false, 253), QStringLiteral("213"));
    EXPECT_EQ(QtyToPackText(units, factors, 1, true, 253), QStringLiteral("3个"));
    EXPECT_EQ(QtyToPackText(units, factors, 3, true, 253), QStringLiteral("2箱"));
    EXPECT_EQ(QtyToPackText(units, factors, 5, true, 253), QStringLiteral("2箱"));
    EXPECT_EQ(QtyToPackText(units, factors, 0, true, 2.5), QStringLiteral("2.5个"));
    EXPECT_EQ(QtyToPackText(QString(), factors, 0, true, 7.25), QStringLiteral("7.25"));
    EXPECT_EQ(QtyToPackText(QString(), factors, 2, true, 7.25), QString());
    EXPECT_EQ(QtyToPackText(QStringLiteral("箱*个"), QStringLiteral("1*x"), 0, true, 3), QStringLiteral("3箱"));

    EXPECT_EQ(LastPackFactor(QStringLiteral("1*12*10")), 10);
    EXPECT_EQ(LastPackFactor(QStringLiteral("24")), 24);
    EXPECT_EQ(LastPackFactor(QStringLiteral("1*x")), 0);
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
    QByteArray bad("\x10\x00\x00\x00garbage", 11);
    EXPECT_THROW(DecompressStream(bad), io::StreamError);

    EXPECT_TRUE(IsFloatStr(QStringLiteral("1.5")));
    EXPECT_FALSE(IsFloatStr(QStringLiteral("1,5")));
    EXPECT_FALSE(IsFloatStr(QString()));
    EXPECT_FALSE(GetComputerNameStr().isEmpty());
    EXPECT_GT(GetDiskTotalSize(QStringLiteral("/"), 1024), 0);
    EXPECT_EQ(GetDiskTotalSize(QStringLiteral("/no/such/folder/here"), 1), 0);
}

TEST(VarNvl, NullRules)
{
    EXPECT_EQ(VarNvl(db::Variant(5), db::Variant(7)), db::Variant(5));
    EXPECT_EQ(VarNvl(db::Variant(), db::Variant(7)), db::Variant(7));
    const db::Variant none = VarNvl(db::Variant(), db::Variant());
    EXPECT_TRUE(none.isNull());
    EXPECT_EQ(none.toString(), QString());
    EXPECT_EQ(none.toInt(), 0);
    EXPECT_EQ(VarToStrNvl(db::Variant()), QString());
    EXPECT_EQ(VarToStrNvl(db::Variant(2.5)), QStringLiteral("2.5"));
}
