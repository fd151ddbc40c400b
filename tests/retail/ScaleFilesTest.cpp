// The PLU files of the label scales, byte for byte against files worked out
// by hand from their layouts.

#include "retail/ScaleFiles.h"

#include "retail/QmScalePluFr.h"
#include "retail/RetailSuite.h"
#include "support/SessionValues.h"

#include <QFile>
#include <QMap>
#include <QScopeGuard>
#include <QTemporaryDir>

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

using retailtest::Boxes;
using retailtest::press;
using retailtest::value;

class ScaleWindow : public retailtest::RetailSuite
{
protected:
    static double pid(const char *hpbh, const char *unit)
    {
        return value(QStringLiteral("SELECT u.UnitPID FROM HpdanUnit u JOIN Hpdan h ON h.IdenGuid=u.HPIdenGuid "
                                    "WHERE h.Hpbh=:P1 AND u.UnitName=:P2"),
                     {QString::fromUtf8(hpbh), QString::fromUtf8(unit)});
    }
};

// The shop's promotion prices fetched into the list go into the scale file
// in place of the list price; PLU numbers continue after the highest of the
// whole unit table and are cleared again, both kept by the server.
TEST_F(ScaleWindow, PromotionPricesAndPluNumbersReachTheServerAndTheFile)
{
    ExecSQL(QStringLiteral("UPDATE HpdanUnit SET UnitPID=0"));
    // A packing unit without a barcode of its own is no scale goods, yet its
    // number is taken.
    ExecSQL(QStringLiteral("UPDATE HpdanUnit SET UnitBarcode='', UnitPID=700 WHERE UnitName='箱' AND HPIdenGuid="
                           "(SELECT IdenGuid FROM Hpdan WHERE Hpbh='HP001')"));
    const QString shop = QmApplication->QmDeCkbh;
    const auto restore = qScopeGuard([&] { larktest::ChangeSettings([&](TQmAppSettings &s) { s.QmDeCkbh = shop; }); });
    larktest::ChangeSettings([](TQmAppSettings &s) { s.QmDeCkbh = QStringLiteral("CK01"); });
    PendingFormName = QStringLiteral("QmScalePlu");
    std::unique_ptr<TQmScalePlu> w(CreateForm(new TQmScalePlu));
    w->show();
    ASSERT_TRUE(w->SqlItem->Active());
    const int listed = w->SqlItem->RecordCount();
    ASSERT_GT(listed, 10);
    EXPECT_FALSE(w->SqlItem->Locate(QStringLiteral("Hpbh;UnitName"), {QStringLiteral("HP001"), QStringLiteral("箱")}));

    {
        Boxes boxes({QStringLiteral("生成PLU编号")});
        press(w.get(), "QmBtnPIDG");
        ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join(u'|').toStdString();
    }
    EXPECT_EQ(value(QStringLiteral("SELECT min(UnitPID) FROM HpdanUnit WHERE UnitPID<>700 AND UnitPID<>0")), 701);
    EXPECT_EQ(value(QStringLiteral("SELECT max(UnitPID) FROM HpdanUnit")), 700 + listed);
    EXPECT_EQ(value(QStringLiteral("SELECT count(DISTINCT UnitPID) FROM HpdanUnit WHERE UnitPID>700")), listed);
    EXPECT_EQ(pid("HP001", "箱"), 700);

    {
        Boxes boxes;
        press(w.get(), "QmBtnCXPrice");
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
    }
    ASSERT_TRUE(w->SqlItem->Locate(QStringLiteral("Hpbh;UnitName"), {QStringLiteral("HP011"), QStringLiteral("箱")}));
    EXPECT_DOUBLE_EQ(w->SqlItem->FieldByName(QStringLiteral("D_CXPrice")).asFloat(), 115.35);
    ASSERT_TRUE(w->SqlItem->Locate(QStringLiteral("Hpbh;UnitName"), {QStringLiteral("HP013"), QStringLiteral("箱")}));
    EXPECT_DOUBLE_EQ(w->SqlItem->FieldByName(QStringLiteral("D_CXPrice")).asFloat(), 59.07);
    // The shop's promotion of goods held in another shop only is not taken.
    ASSERT_TRUE(w->SqlItem->Locate(QStringLiteral("Hpbh;UnitName"), {QStringLiteral("HP001"), QStringLiteral("瓶")}));
    EXPECT_DOUBLE_EQ(w->SqlItem->FieldByName(QStringLiteral("D_CXPrice")).asFloat(), 0);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("dhBZ5.txt"));
    TQmScalePlu::SaveFileDialog = [&](const QString &, const QString &) { return file; };
    const auto noDialog = qScopeGuard([] { TQmScalePlu::SaveFileDialog = nullptr; });
    {
        Boxes boxes;
        press(w.get(), "QmBtnDHExp");
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("导出成功！")});
    }
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    QMap<QByteArray, QByteArray> prices;  // PLU number: price field
    for (const QByteArray &line : out.readAll().split('\n'))
        if (line.size() > 15)
            prices[line.left(4)] = line.mid(10, 5);
    EXPECT_EQ(prices.size(), listed);
    const auto plu = [](double n) { return QByteArray::number(int(n)).rightJustified(4, '0'); };
    EXPECT_EQ(prices.value(plu(pid("HP011", "箱"))), QByteArray("11535"));
    EXPECT_EQ(prices.value(plu(pid("HP011", "罐"))), QByteArray("00607"));  // no promotion: the list price

    {
        Boxes boxes({QStringLiteral("清空PLU编号")});
        press(w.get(), "QmBtnPIDC");
    }
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM HpdanUnit WHERE UnitPID<>0")), 1);
    EXPECT_EQ(pid("HP001", "箱"), 700);
}

}  // namespace
