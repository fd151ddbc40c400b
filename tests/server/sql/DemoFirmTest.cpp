// The demo firm of a new account set: well-formed goods (every barcode an
// EAN-13 with its check digit, every goods record with its base unit), the
// partners and organisation the windows open on, and stock that is exactly
// the opening stock plus what the seeded bills posted.
#include "SqlFixture.h"

#include "server/rules/trade/BillPosting.h"
#include "server/demo/DemoVolume.h"

namespace {

bool validEan13(const QString &code)
{
    if (code.size() != 13)
        return false;
    int sum = 0;
    for (int i = 0; i < 13; ++i) {
        if (!code[i].isDigit())
            return false;
        const int d = code[i].digitValue();
        sum += i == 12 ? 0 : d * (i % 2 ? 3 : 1);
    }
    return (10 - sum % 10) % 10 == code[12].digitValue();
}

int count(sql::AccountSet &acc, const char *sql)
{
    return acc.getRecords(QString::fromUtf8(sql), {}).rows[0][0].toInt();
}

// The same in SQLite's own SQL.
int countNative(sql::AccountSet &acc, const QString &sql)
{
    return acc.selectNative(sql).rows[0][0].toInt();
}

// Stock rows that are not their opening stock plus what the posted bills moved.
int stockOffItsBooks(sql::AccountSet &acc)
{
    return count(acc, "SELECT COUNT(*) FROM Inventory i WHERE abs(i.S_KCSL - coalesce((SELECT sum(S_KCQC) FROM InventoryQc q "
                 "WHERE q.Ckbh = i.Ckbh AND q.Hpbh = i.Hpbh AND q.Scpc = i.Scpc AND q.Scpc2 = i.Scpc2), 0) "
                 "- coalesce((SELECT sum(Qty) FROM lark_posting p WHERE p.Kind = 'I' AND p.Ckbh = i.Ckbh "
                 "AND p.Hpbh = i.Hpbh AND p.Scpc = i.Scpc AND p.Scpc2 = i.Scpc2), 0)) > 0.00001");
}

}  // namespace

TEST(DemoFirmBarcodes, CheckDigitRule)
{
    EXPECT_TRUE(validEan13(QStringLiteral("6901234567892")));
    EXPECT_FALSE(validEan13(QStringLiteral("6901234567893")));
    EXPECT_FALSE(validEan13(QStringLiteral("690123456789")));
}

TEST_F(SqlFixture, DemoFirmBarcodesAreEan13WithTheirCheckDigit)
{
    const db::DataPacket codes = rows(QStringLiteral(
        "SELECT Hpbh, UnitBarcode FROM Hpdan UNION ALL SELECT '', UnitBarcode FROM HpdanUnit "
        "UNION ALL SELECT Hpbh, Barcode FROM HpdanBarcode"));
    ASSERT_GT(codes.rows.size(), 300u);
    for (const auto &r : codes.rows)
        EXPECT_TRUE(validEan13(r[1].toString())) << r[0].toString().toStdString() << " " << r[1].toString().toStdString();
    EXPECT_EQ(count(*account, "SELECT COUNT(*) FROM (SELECT Barcode FROM HpdanBarcode GROUP BY Barcode HAVING COUNT(*) > 1) d"), 0);
}

TEST_F(SqlFixture, DemoFirmGoodsHaveTheirBaseUnit)
{
    EXPECT_GE(count(*account, "SELECT COUNT(*) FROM Hpdan"), 140);
    EXPECT_EQ(count(*account, "SELECT COUNT(*) FROM Hpdan WHERE HpUnit = ''"), 0);
    // The base unit's row mirrors the goods record: rate 1, its name, barcode and price.
    EXPECT_EQ(count(*account, "SELECT COUNT(*) FROM Hpdan h WHERE NOT EXISTS (SELECT 1 FROM HpdanUnit u "
                              "WHERE u.HPIdenGuid = h.IdenGuid AND u.UnitName = h.HpUnit AND u.UnitRate = 1 "
                              "AND u.UnitBasic = 1 AND u.UnitBarcode = h.UnitBarcode AND u.D_SJ0 = h.D_SJ0)"),
              0);
    EXPECT_EQ(count(*account, "SELECT COUNT(*) FROM HpdanEx"), count(*account, "SELECT COUNT(*) FROM HpdanUnit"));
    // Every kind of goods the documents handle is there.
    for (const char *kind : {"SELECT COUNT(*) FROM Hpdan WHERE BarcodeType < 9 AND ColorGroup <> '' AND SizeGroup <> ''",
                             "SELECT COUNT(*) FROM Hpdan WHERE IsSil = 1", "SELECT COUNT(*) FROM Hpdan WHERE IsScpc = 1",
                             "SELECT COUNT(*) FROM Hpdan WHERE HpCalcTypeBase = 3",
                             "SELECT COUNT(*) FROM HpdanUnit WHERE UnitRate > 1"})
        EXPECT_GT(count(*account, kind), 0) << kind;
    EXPECT_EQ(count(*account, "SELECT COUNT(*) FROM HPModule m WHERE NOT EXISTS (SELECT 1 FROM Hpdan h WHERE h.Hpbh = m.Hpbh)"), 0);
}

TEST_F(SqlFixture, DemoFirmPartnersAndOrganisation)
{
    EXPECT_EQ(count(*account, "SELECT COUNT(*) FROM Khdan WHERE ItemType IN (5, 6, 8)"), 34);
    EXPECT_GT(count(*account, "SELECT COUNT(*) FROM KHVIPEx WHERE VIPType <> ''"), 0);
    EXPECT_EQ(count(*account, "SELECT COUNT(*) FROM Gysdan WHERE ItemType < 4"), 17);
    EXPECT_EQ(count(*account, "SELECT COUNT(*) FROM Gysdan WHERE ItemType = 4"), 2);
    EXPECT_EQ(count(*account, "SELECT COUNT(*) FROM CkType WHERE CkType < 20"), 3);
    EXPECT_EQ(count(*account, "SELECT COUNT(*) FROM CkType WHERE CkType = 20"), 1);
    EXPECT_GT(count(*account, "SELECT COUNT(*) FROM RydanMx"), 5);
    EXPECT_GT(count(*account, "SELECT COUNT(*) FROM Item_Dept"), 3);
    EXPECT_GT(count(*account, "SELECT COUNT(*) FROM Item_Account WHERE AccType < 10"), 1);
    EXPECT_GT(count(*account, "SELECT COUNT(*) FROM Price_Kh"), 0);
    EXPECT_GT(count(*account, "SELECT COUNT(*) FROM Price_Gys"), 0);
    // Partners owe what their open items say.
    EXPECT_DOUBLE_EQ(rows(QStringLiteral("SELECT J_DueSUM FROM KhdanEx WHERE ItemBh = 'K001'")).rows[0][0].toDouble(),
                     rows(QStringLiteral("SELECT sum(J_JEWF) FROM Khysmx WHERE ItemBh = 'K001' AND NoType = 0")).rows[0][0].toDouble());
}

TEST_F(SqlFixture, DemoFirmHasBillsOfEveryKindNumberedByTheirKind)
{
    const db::DataPacket kinds = rows(QStringLiteral("SELECT BillName, BillTable, BillNoLeft2 FROM No_BillID "
                                                     "WHERE BillTable IN (SELECT name FROM SysObjects WHERE Type = 'U')"));
    ASSERT_GE(kinds.rows.size(), 20u);
    for (const auto &k : kinds.rows) {
        const QString table = k[1].toString();
        SCOPED_TRACE(table.toStdString());
        if (table == QLatin1String("AcBorrowPay") || table.startsWith(QLatin1String("WasteBook")) || table == QLatin1String("RyFDNote"))
            continue;  // sheets the firm has not used yet, and the point records only an import brings
        const db::DataPacket bills = rows(QStringLiteral("SELECT BillNo FROM %1").arg(table));
        ASSERT_FALSE(bills.rows.empty());
        for (const auto &b : bills.rows)
            EXPECT_TRUE(b[0].toString().startsWith(k[2].toString())) << b[0].toString().toStdString();
    }
}

TEST_F(SqlFixture, DemoFirmStockIsOpeningStockPlusPostedBills)
{
    EXPECT_EQ(stockOffItsBooks(*account), 0);
    EXPECT_EQ(count(*account, "SELECT COUNT(*) FROM Inventory WHERE S_KCSL < 0"), 0);
    // The colour/size goods' stock per colour and size adds up to their stock.
    EXPECT_EQ(count(*account, "SELECT COUNT(*) FROM Hpdan h WHERE h.BarcodeType < 9 AND "
                              "(SELECT sum(S_KCSL) FROM Inventory i WHERE i.Hpbh = h.Hpbh) <> "
                              "(SELECT sum(S_KCSL) FROM InventoryRag r WHERE r.Hpbh = h.Hpbh)"),
              0);
    // Serial goods: the serial numbers in stock are the stock.
    EXPECT_EQ(count(*account, "SELECT COUNT(*) FROM Hpdan h WHERE h.IsSil = 1 AND "
                              "(SELECT sum(S_KCSL) FROM Inventory i WHERE i.Hpbh = h.Hpbh) <> "
                              "(SELECT COUNT(*) FROM InvenSil s WHERE s.Hpbh = h.Hpbh AND s.InvState = 0)"),
              0);
}

// The volume generator's goods, partners and bills are as a saved bill would
// be: every row has its identity value and key, every bill is posted and
// numbered as the bill window numbers it, a hundred bills a day up to
// yesterday (a longer history, not busier days, as the bills grow), the stock is the opening stock plus the postings, and the goods'
// barcodes are valid.
TEST_F(SqlFixture, DemoVolumeAddsPostedBillsOfFiveLines)
{
    const int before = count(*account, "SELECT COUNT(*) FROM XSMx") + count(*account, "SELECT COUNT(*) FROM JHMx");
    sql::addDemoVolume(dir.path(), QStringLiteral("LarkData"), 300);
    EXPECT_EQ(count(*account, "SELECT COUNT(*) FROM Hpdan WHERE Hpbh LIKE 'V%'"), 100);
    EXPECT_EQ(count(*account, "SELECT COUNT(*) FROM HpdanEx WHERE Hpbh LIKE 'V%'"), 100);
    EXPECT_EQ(count(*account, "SELECT COUNT(*) FROM Khdan WHERE ItemBh LIKE 'VK%'"), 20);
    EXPECT_EQ(count(*account, "SELECT COUNT(*) FROM Gysdan WHERE ItemBh LIKE 'VG%'"), 10);
    EXPECT_EQ(count(*account, "SELECT COUNT(*) FROM XS WHERE ItemBh LIKE 'VK%'"), 240);
    EXPECT_EQ(count(*account, "SELECT COUNT(*) FROM JH WHERE ItemBh LIKE 'VG%'"), 60);
    EXPECT_EQ(count(*account, "SELECT COUNT(*) FROM XSMx") + count(*account, "SELECT COUNT(*) FROM JHMx"), before + 1500);
    for (const char *table : {"Hpdan", "HpdanUnit", "Khdan", "Gysdan", "XS", "JH", "XSMx", "JHMx", "InventoryQc"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(count(*account, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IdenCol IS NULL OR IdenGuid IS NULL")
                                      .arg(QLatin1String(table)).toUtf8().constData()),
                  0);
    }
    for (const char *table : {"XS", "JH"}) {
        SCOPED_TRACE(table);
        const QString own = QStringLiteral("FROM %1 WHERE ItemBh LIKE '%2%'")
                                .arg(QLatin1String(table), QLatin1String(table[0] == 'X' ? "VK" : "VG"));
        EXPECT_EQ(countNative(*account, QStringLiteral("SELECT COUNT(*) ") + own
                                            + QStringLiteral(" AND IdenGuid NOT IN (SELECT BillGuid FROM lark_posting)")),
                  0);
        // Numbered per kind and day: prefix, date, a serial of four digits.
        EXPECT_EQ(countNative(*account, QStringLiteral("SELECT COUNT(*) ") + own
                                            + QStringLiteral(" AND (BillNo <> '%1' || strftime('%Y%m%d', NDate) || substr(BillNo, 11)"
                                                             " OR length(BillNo) <> 14)")
                                                  .arg(QLatin1String(table))),
                  0);
        EXPECT_EQ(countNative(*account, QStringLiteral("SELECT COUNT(*) FROM (SELECT BillNo ") + own
                                            + QStringLiteral(" GROUP BY BillNo HAVING COUNT(*) > 1)")),
                  0);
        EXPECT_EQ(countNative(*account, QStringLiteral("SELECT COUNT(*) ") + own
                                            + QStringLiteral(" AND (julianday(NDate) >= julianday('now', 'localtime', 'start of day') "
                                                             "OR julianday(NDate) < julianday('now', 'localtime', 'start of day', '-3 days'))")),
                  0);
    }
    // Three full days of a hundred bills, each at its own time of the day.
    for (int day = 1; day <= 3; ++day) {
        const QString of = QStringLiteral("FROM (SELECT NDate, BillNo FROM XS WHERE ItemBh LIKE 'VK%' UNION ALL "
                                          "SELECT NDate, BillNo FROM JH WHERE ItemBh LIKE 'VG%') WHERE date(NDate) = "
                                          "date('now', 'localtime', '-%1 days')")
                               .arg(day);
        EXPECT_EQ(countNative(*account, QStringLiteral("SELECT COUNT(*) ") + of), 100) << day;
        EXPECT_EQ(countNative(*account, QStringLiteral("SELECT COUNT(DISTINCT NDate) ") + of), 100) << day;
    }
    EXPECT_EQ(count(*account, "SELECT COUNT(*) FROM lark_touched_bills"), 0);
    EXPECT_EQ(stockOffItsBooks(*account), 0);
    for (const auto &r : rows(QStringLiteral("SELECT UnitBarcode FROM Hpdan WHERE Hpbh LIKE 'V%'")).rows)
        EXPECT_TRUE(validEan13(r[0].toString())) << r[0].toString().toStdString();
    // A volume of nothing is refused.
    EXPECT_THROW(sql::addDemoVolume(dir.path(), QStringLiteral("LarkData"), 0), sql::SqlError);
}

// The clerk may take stock below zero only while her rights row for it is
// ticked; the rows are keyed by the module's menu path, not its bare name.
TEST_F(SqlFixture, NegativeStockFollowsTheClerksRightsRow)
{
    account->execute(QStringLiteral("DELETE FROM QmAccountOption WHERE OptionName = 'AllowMinusStock'"), {});
    EXPECT_FALSE(sql::postingOptionsFor(account->handle(), QStringLiteral("0001")).allowNegativeStock);
    account->execute(QStringLiteral("UPDATE UserPower SET IsChecked = 1 WHERE UserID = '0001' "
                                    "AND ModuleKey_ = '009NOther-090MQmMinusStock-' AND PowerID = 'acOpen'"),
                     {});
    EXPECT_TRUE(sql::postingOptionsFor(account->handle(), QStringLiteral("0001")).allowNegativeStock);
    EXPECT_TRUE(sql::postingOptionsFor(account->handle(), QStringLiteral("SYSTEM")).allowNegativeStock);
}
