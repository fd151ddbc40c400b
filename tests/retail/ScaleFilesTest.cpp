// The PLU files of the label scales, byte for byte against files worked out
// by hand from their layouts.

#include "retail/ScaleFiles.h"

#include <gtest/gtest.h>

namespace {

// Three units: a PLU-numbered unit with a barcode of the scale's length, one
// whose barcode is of another length, one without a PLU number; listed out
// of PLU order.
std::vector<scale::Row> rows()
{
    return {
        {12, QStringLiteral("HP020"), QStringLiteral("2300123"), 1, QStringLiteral("五花肉"), 3, 2, 12.5},
        {0, QStringLiteral("HP022"), QString(), 1, QStringLiteral("牛腩"), 5, 5, 40},
        {3, QStringLiteral("HP021"), QStringLiteral("6923456000018"), 1, QStringLiteral("苹果"), 10, 7, 8.8},
    };
}

TEST(ScaleFiles, TheDahuaFileIsFixedWidthWithoutUnnumberedUnits)
{
    const QByteArray file = scale::FileBytes(scale::DahuaLines(rows(), QStringLiteral("24"), 7));
    // PLU(4) code(6: "00" + the code, its last six) price(5) 0 shelf(3)
    // lead(2) 00000 0 A name B
    const QByteArray expected = QByteArray("0003") + "0HP021" + "00880" + "0" + "007" + "24" + "00000" + "0" + "A"
                                + QByteArray::fromHex("c6bbb9fb") + "B\r\n"
                                + "0012" + "300123" + "01250" + "0" + "002" + "24" + "00000" + "0" + "A"
                                + QByteArray::fromHex("cee5bba8c8e2") + "B\r\n";
    EXPECT_EQ(file, expected);
}

TEST(ScaleFiles, TheIshidaFileHasAHeaderAndAnEmptyLinePerUnnumberedUnit)
{
    const QByteArray file = scale::FileBytes(scale::IshidaLines(rows(), 7));
    const QByteArray expected = QByteArray("Plu_No,SalesMode,DateFlag,ShelfLife,UnitPrice,PosCode,Desc1\r\n") + "\r\n"
                                + "3,0,0,10,8.8,HP021," + QByteArray::fromHex("c6bbb9fb") + "\r\n"
                                + "12,0,0,3,12.5,2300123," + QByteArray::fromHex("cee5bba8c8e2") + "\r\n";
    EXPECT_EQ(file, expected);
}

TEST(ScaleFiles, TheScaleCodeIsTheUnitsBarcodeOnlyAtTheScalesLength)
{
    struct Case {
        const char *what;
        const char *barcode;
        double rate;
        int length;
        const char *code;
    };
    const Case cases[] = {
        {"barcode of the scale's length", "2300123", 1, 7, "2300123"},
        {"barcode of another length", "2300123", 1, 13, "HP020"},
        {"no unit rate", "2300123", 0, 7, "HP020"},
        {"no barcode", "", 1, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const scale::Row r{1, QStringLiteral("HP020"), QString::fromLatin1(c.barcode), c.rate, QString(), 0, 0, 1};
        EXPECT_EQ(scale::ScaleCode(r, c.length), QString::fromLatin1(c.code));
    }
}

TEST(ScaleFiles, ADahuaPriceIsFiveDigitsWithoutItsPoint)
{
    const std::pair<double, const char *> cases[] = {{12.5, "01250"}, {0, "00000"}, {999.99, "99999"}, {1234.5, "123450"}};
    for (const auto &[price, text] : cases) {
        scale::Row r{1, QStringLiteral("ABCDEF"), QString(), 0, QStringLiteral("x"), 0, 0, price};
        EXPECT_EQ(scale::DahuaLines({r}, QStringLiteral("24"), 0).value(0).mid(10, int(qstrlen(text))), QLatin1String(text)) << price;
    }
}

}  // namespace
