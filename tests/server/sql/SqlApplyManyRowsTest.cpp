// Saves of many new rows (an import): they are stored exactly as rows saved
// one at a time are, and a procedure named with the save writes in the same
// transaction.

#include "SqlFixture.h"
#include "support/DeltaRecords.h"

#include <QUuid>

#include <sqlite3.h>

namespace {

using larktest::column;
using larktest::inserted;
using larktest::modified;

class SqlApplyManyRows : public SqlFixture {
protected:
    // New goods as an import sends them: a key, texts, a price, dates (one in
    // a form the date triggers bring to the stored one), the identity the
    // table numbers and the row's GUID.
    static sql::DeltaToApply goods()
    {
        sql::DeltaToApply d;
        d.dataAlias = QStringLiteral("Hpdan");
        d.commandText = QStringLiteral("SELECT * FROM Hpdan WHERE 1=0");
        d.keyField = QStringLiteral("idenguid,Hpbh,");
        d.delta.fields = {column("Hpbh", db::FieldType::WideString, "Hpdan"),
                          column("Hpmc", db::FieldType::WideString, "Hpdan"),
                          column("HpUnit", db::FieldType::WideString, "Hpdan"),
                          column("UnitBarcode", db::FieldType::WideString, "Hpdan"),
                          column("D_JH", db::FieldType::BCD, "Hpdan"),
                          column("BarcodeType", db::FieldType::Integer, "Hpdan"),
                          column("TimeInsert", db::FieldType::DateTime, "Hpdan"),
                          column("AuditingTime", db::FieldType::WideString, "Hpdan"),
                          column("IdenCol", db::FieldType::AutoInc, "Hpdan", true),
                          column("IdenGuid", db::FieldType::Guid, "Hpdan")};
        return d;
    }

    // Row i of a batch under a code prefix. Rows 5 and 290 leave the name
    // NULL (the table's default stands) and rows 300 to 339 give a date as
    // text, so that runs of one shape break: runs longer than one statement
    // takes, shorter ones, and single rows.
    // A barcode names one goods record: each prefix has a series of its own.
    static QString barcode(const QString &prefix, int i)
    {
        int series = 0;
        for (const QChar c : prefix)
            series += c.unicode();
        return QStringLiteral("69%1%2").arg(series % 1000, 3, 10, QLatin1Char('0')).arg(i, 8, 10, QLatin1Char('0'));
    }

    static db::DeltaRecord good(const QString &prefix, int i)
    {
        const QString code = prefix + QString::number(i).rightJustified(4, u'0');
        const db::Variant name = i == 5 || i == 290 ? db::Variant() : db::Variant(QStringLiteral("货品%1").arg(i));
        const db::Variant audited = i >= 300 && i < 340 ? db::Variant(QStringLiteral("2024/05/%1 10:00").arg(i % 28 + 1, 2, 10, QLatin1Char('0'))) : db::Variant();
        return inserted({code, name, i % 3 ? QStringLiteral("瓶") : QStringLiteral("箱"),
                         barcode(prefix, i), 1.5 + i % 7, i % 5 ? 9 : 0,
                         db::Variant::fromDate(QDate(2024, 1, 1).addDays(i % 90)), audited, db::Variant(qint64(-i - 1)),
                         QUuid::createUuid().toString(QUuid::WithBraces).toUpper()});
    }

    // Every stored column of the goods under a prefix, their order and their
    // numbers as distances from the first; the code without its prefix, the
    // barcode without its series. The time of the last change is the
    // server's clock and left out.
    std::vector<std::vector<db::Variant>> stored(const QString &prefix)
    {
        QStringList columns;
        for (const auto &row : account->selectNative(QStringLiteral("SELECT name FROM pragma_table_info('Hpdan')")).rows)
            if (const QString c = row[0].toString(); c == u"UnitBarcode")
                columns << QStringLiteral("substr(UnitBarcode, 6)");
            else if (c != u"IdenGuid" && c != u"IdenCol" && c != u"Hpbh" && c != u"TimeUpdate")
                columns << c;
        const db::DataPacket p = account->selectNative(
            QStringLiteral("SELECT substr(Hpbh, %1), IdenCol - (SELECT min(IdenCol) FROM Hpdan WHERE Hpbh LIKE ?1 || '%'), %2 "
                           "FROM Hpdan WHERE Hpbh LIKE ?1 || '%' ORDER BY rowid")
                .arg(prefix.size() + 1)
                .arg(columns.join(u',')),
            {prefix});
        return p.rows;
    }

    int count(const QString &sql, const std::vector<db::Variant> &params = {})
    {
        return account->selectNative(sql, params).rows[0][0].toInt();
    }
};

}  // namespace

TEST_F(SqlApplyManyRows, ManyNewRowsAreStoredAsOneAtATimeWouldStoreThem)
{
    constexpr int kRows = 400;
    // One save of every row, among them a change of a stored goods record
    // (the rows before it go in first); then the same rows saved one by one.
    sql::DeltaToApply many = goods();
    const db::DataPacket some = rows(QStringLiteral("SELECT TOP 1 Hpbh, Hpmc, IdenGuid FROM Hpdan ORDER BY Hpbh"));
    ASSERT_EQ(some.rows.size(), 1u);
    for (int i = 0; i < kRows; ++i) {
        many.delta.records.push_back(good(QStringLiteral("MANY"), i));
        if (i == 250) {
            std::vector<db::Variant> before(10), after(10);
            before[0] = after[0] = some.rows[0][0];
            before[1] = some.rows[0][1];
            after[1] = QStringLiteral("改过的名称");
            before[9] = after[9] = some.rows[0][2];
            many.delta.records.push_back(modified(before, after));
        }
    }
    std::vector<db::AppliedValue> applied;
    account->applyUpdates({many}, {}, &applied);
    for (int i = 0; i < kRows; ++i) {
        sql::DeltaToApply one = goods();
        one.delta.records = {good(QStringLiteral("ONE"), i)};
        account->applyUpdates({one});
    }

    const auto together = stored(QStringLiteral("MANY")), alone = stored(QStringLiteral("ONE"));
    ASSERT_EQ(together.size(), size_t(kRows));
    ASSERT_EQ(alone.size(), size_t(kRows));
    for (int i = 0; i < kRows; ++i) {
        ASSERT_EQ(together[size_t(i)].size(), alone[size_t(i)].size());
        for (size_t c = 0; c < together[size_t(i)].size(); ++c)
            EXPECT_TRUE(together[size_t(i)][c] == alone[size_t(i)][c])
                << "row " << i << " column " << c << ": " << together[size_t(i)][c].toString().toStdString() << " / "
                << alone[size_t(i)][c].toString().toStdString();
    }
    // The dates in the stored form, the names and the defaults where NULL went.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Hpdan WHERE Hpbh LIKE 'MANY%' AND AuditingTime LIKE '2024-05-__ 10:00:00'")),
              count(QStringLiteral("SELECT count(*) FROM Hpdan WHERE Hpbh LIKE 'MANY%' AND AuditingTime IS NOT NULL")));
    EXPECT_GT(count(QStringLiteral("SELECT count(*) FROM Hpdan WHERE Hpbh LIKE 'MANY%' AND AuditingTime IS NOT NULL")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Hpdan WHERE Hpbh LIKE 'MANY%' AND Hpmc = ''")), 2);
    EXPECT_EQ(rows(QStringLiteral("SELECT Hpmc FROM Hpdan WHERE Hpbh = :P1"), {some.rows[0][0]}).rows[0][0].toString(),
              QStringLiteral("改过的名称"));

    // The client learns each new row's number, by the row's place in its delta.
    ASSERT_EQ(applied.size(), size_t(kRows));
    for (const db::AppliedValue &v : applied) {
        const db::DeltaRecord &r = many.delta.records[size_t(v.record)];
        ASSERT_EQ(r.status, db::UpdateStatus::Inserted);
        EXPECT_EQ(v.field, QStringLiteral("IdenCol"));
        EXPECT_EQ(count(QStringLiteral("SELECT IdenCol FROM Hpdan WHERE Hpbh = ?"), {r.newValues[0]}), v.value.toInt());
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(DISTINCT IdenCol) FROM Hpdan")), count(QStringLiteral("SELECT count(*) FROM Hpdan")));
}

TEST_F(SqlApplyManyRows, ARowThatFailsAmongManyStoresNoneOfThem)
{
    // Rows of one statement of many meet the table's checks one after the
    // other, as rows saved one by one do: a code or a barcode that an
    // earlier row of the same save took, or a stored goods record holds.
    struct Case {
        const char *what;
        int field;  // 0 the code, 3 the barcode
        bool stored;
        const char *error;
    };
    const Case cases[] = {{"a code twice", 0, false, "PRIMARY KEY"},
                          {"a barcode twice", 3, false, "编号或名称已经存在"},
                          {"a stored goods' barcode", 3, true, "编号或名称已经存在：HP005"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int before = count(QStringLiteral("SELECT count(*) FROM Hpdan"));
        const int units = count(QStringLiteral("SELECT count(*) FROM HpdanUnit"));
        sql::DeltaToApply many = goods();
        for (int i = 0; i < 300; ++i)
            many.delta.records.push_back(good(QStringLiteral("FAIL"), i));
        many.delta.records[200].newValues[size_t(c.field)] =
            c.stored ? db::Variant(QStringLiteral("6923456000094")) : many.delta.records[100].newValues[size_t(c.field)];
        std::vector<db::AppliedValue> applied;
        try {
            account->applyUpdates({many}, {}, &applied, QStringLiteral("QmGenHpdanUnit"));
            ADD_FAILURE() << "no error";
        } catch (const sql::SqlError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.error))) << e.what();
        }
        EXPECT_TRUE(applied.empty());
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Hpdan")), before);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM HpdanUnit")), units);
        EXPECT_TRUE(sqlite3_get_autocommit(account->handle()));
    }
}

TEST_F(SqlApplyManyRows, TheProcedureOfASaveWritesInItsTransaction)
{
    sql::DeltaToApply many = goods();
    for (int i = 0; i < 120; ++i)
        many.delta.records.push_back(good(QStringLiteral("UNIT"), i));
    account->applyUpdates({many}, {}, nullptr, QStringLiteral("QmGenHpdanUnit"));
    // Each new goods record has its base unit, with its unit name, barcode and price.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Hpdan h JOIN HpdanUnit u ON u.HPIdenGuid = h.IdenGuid AND u.UnitBasic = 1 "
                                   "AND u.UnitName = h.HpUnit AND u.UnitBarcode = h.UnitBarcode AND u.D_JH = h.D_JH "
                                   "WHERE h.Hpbh LIKE 'UNIT%'")),
              120);
    // Each unit row its own GUID, as the server makes them: braced, upper case.
    EXPECT_EQ(count(QStringLiteral("SELECT count(DISTINCT u.IdenGuid) FROM Hpdan h JOIN HpdanUnit u ON u.HPIdenGuid = h.IdenGuid "
                                   "WHERE h.Hpbh LIKE 'UNIT%' AND length(u.IdenGuid) = 38 "
                                   "AND u.IdenGuid GLOB '{????????-????-????-????-????????????}' "
                                   "AND NOT substr(u.IdenGuid, 2, 36) GLOB '*[^0-9A-F-]*'")),
              120);

    // A procedure the server does not have fails the save: nothing is stored.
    sql::DeltaToApply more = goods();
    more.delta.records = {good(QStringLiteral("NOPROC"), 1)};
    try {
        account->applyUpdates({more}, {}, nullptr, QStringLiteral("QmNoSuchProcedure"));
        FAIL() << "no error";
    } catch (const sql::SqlError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Could not find stored procedure 'QmNoSuchProcedure'"));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Hpdan WHERE Hpbh LIKE 'NOPROC%'")), 0);
    EXPECT_TRUE(sqlite3_get_autocommit(account->handle()));
}

TEST_F(SqlApplyManyRows, TheGoodsThatLackTheirUnitRowGetItNumberedInTheGoodsOrder)
{
    // Two stored goods records lost their base unit, and among the new ones
    // some have no unit at all: the goods that get a unit row stand in runs
    // broken by the others, old and new.
    const db::DataPacket old = account->selectNative(
        QStringLiteral("SELECT IdenGuid FROM Hpdan WHERE HpUnit <> '' ORDER BY rowid LIMIT 3 OFFSET 4"));
    ASSERT_EQ(old.rows.size(), 3u);
    for (size_t i : {size_t(0), size_t(2)})
        account->execNative(QStringLiteral("DELETE FROM HpdanUnit WHERE HPIdenGuid = ? AND UnitBasic = 1"), {old.rows[i][0]});
    const int units = count(QStringLiteral("SELECT count(*) FROM HpdanUnit"));
    const int top = count(QStringLiteral("SELECT max(IdenCol) FROM HpdanUnit"));
    sql::DeltaToApply many = goods();
    for (int i = 0; i < 300; ++i) {
        many.delta.records.push_back(good(QStringLiteral("RUN"), i));
        if (i % 50 == 7 || i % 50 == 8 || i == 299)
            many.delta.records.back().newValues[2] = QStringLiteral("");
    }
    account->applyUpdates({many}, {}, nullptr, QStringLiteral("QmGenHpdanUnit"));

    // Each goods record with a unit has its one base unit row; none without.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Hpdan h WHERE h.HpUnit <> '' AND (SELECT count(*) FROM HpdanUnit u "
                                   "WHERE u.HPIdenGuid = h.IdenGuid AND u.UnitBasic = 1) <> 1")),
              0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Hpdan h JOIN HpdanUnit u ON u.HPIdenGuid = h.IdenGuid WHERE h.HpUnit = ''")), 0);
    // The new unit rows follow the last number, one after the other in the
    // goods' order: the two old records' first, the new ones' after.
    const db::DataPacket made = account->selectNative(
        QStringLiteral("SELECT u.IdenCol, h.IdenGuid, h.HpUnit = u.UnitName AND h.UnitBarcode = u.UnitBarcode AND h.D_JH = u.D_JH "
                       "AND u.UnitRate = 1 AND u.UnitStaple = 1 FROM HpdanUnit u JOIN Hpdan h ON h.IdenGuid = u.HPIdenGuid "
                       "WHERE u.IdenCol > ? ORDER BY h.rowid"),
        {top});
    const int expected = 2 + 300 - 6 * 2 - 1;
    ASSERT_EQ(made.rows.size(), size_t(expected));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM HpdanUnit")), units + expected);
    EXPECT_EQ(made.rows[0][1].toString(), old.rows[0][0].toString());
    EXPECT_EQ(made.rows[1][1].toString(), old.rows[2][0].toString());
    for (size_t i = 0; i < made.rows.size(); ++i) {
        EXPECT_EQ(made.rows[i][0].toInt(), top + 1 + int(i)) << i;
        EXPECT_EQ(made.rows[i][2].toInt(), 1) << i;
    }
}

TEST_F(SqlApplyManyRows, ATableWhoseTriggerWritesItselfTakesItsRowsOneAtATime)
{
    // Each new row of kind 'pair' brings a row of its own in the same table:
    // the numbers must follow as rows go in, the trigger's row between.
    account->execNative(QStringLiteral("CREATE TABLE PairTest (Code nvarchar(20) PRIMARY KEY, Kind nvarchar(10), "
                                       "IdenCol \"int IDENTITY(1,1)\")"));
    account->execNative(QStringLiteral("CREATE TRIGGER PairTest_pair AFTER INSERT ON PairTest WHEN new.Kind = 'pair' BEGIN "
                                       "INSERT INTO PairTest (Code, Kind, IdenCol) VALUES (new.Code || '+', 'made', "
                                       "(SELECT coalesce(max(IdenCol), 0) + 1 FROM PairTest)); END"));
    sql::DeltaToApply d;
    d.dataAlias = QStringLiteral("PairTest");
    d.keyField = QStringLiteral("Code,");
    d.delta.fields = {column("Code", db::FieldType::WideString, "PairTest"), column("Kind", db::FieldType::WideString, "PairTest"),
                      column("IdenCol", db::FieldType::AutoInc, "PairTest", true)};
    for (int i = 0; i < 40; ++i)
        d.delta.records.push_back(inserted({QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("pair"), -1 - i}));
    std::vector<db::AppliedValue> applied;
    account->applyUpdates({d}, {}, &applied);
    const db::DataPacket p = account->selectNative(QStringLiteral("SELECT Code, IdenCol FROM PairTest ORDER BY IdenCol"));
    ASSERT_EQ(p.rows.size(), 80u);
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(p.rows[size_t(2 * i)][0].toString(), QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(p.rows[size_t(2 * i + 1)][0].toString(), QStringLiteral("P%1+").arg(i, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(p.rows[size_t(2 * i)][1].toInt(), 2 * i + 1);
    }
    ASSERT_EQ(applied.size(), 40u);
    EXPECT_EQ(applied[39].value.toInt(), 79);
}

TEST_F(SqlApplyManyRows, DateDefaultsGoInAsTheDateTriggersStoreThemAndTheirWriteStillReachesUpdateTriggers)
{
    // Tables alike whose dates default to texts in other forms; the second
    // has a trigger of its own on an update of a date, which must still see
    // the date trigger bring each new row's default to its form, and the
    // third one on new rows, which must still see the default as written.
    for (const char *table : {"DatedPlain", "DatedWatched", "DatedCopied"})
        account->execNative(QStringLiteral("CREATE TABLE %1 (Code nvarchar(20) PRIMARY KEY, Made datetime NOT NULL DEFAULT '2024-03-05', "
                                           "Seen datetime DEFAULT '2024/03/05 08:00', Kept datetime DEFAULT '2024-03-05 08:00:00', "
                                           "Gone datetime)")
                                .arg(QLatin1String(table)));
    account->execNative(QStringLiteral("CREATE TABLE DatedLog (Code nvarchar(20))"));
    account->execNative(QStringLiteral("CREATE TRIGGER DatedWatched_made AFTER UPDATE OF Made ON DatedWatched "
                                       "BEGIN INSERT INTO DatedLog VALUES (new.Code); END"));
    account->execNative(QStringLiteral("CREATE TABLE DatedCopies (Code nvarchar(20), Made nvarchar(30))"));
    account->execNative(QStringLiteral("CREATE TRIGGER DatedCopied_copy AFTER INSERT ON DatedCopied "
                                       "BEGIN INSERT INTO DatedCopies VALUES (new.Code, new.Made); END"));
    sql::addDateTriggers(account->handle(), sql::DateRows::Leave);
    for (const char *table : {"DatedPlain", "DatedWatched", "DatedCopied"}) {
        SCOPED_TRACE(table);
        // The rows the apply stores, in runs of one statement each and in
        // rows alone (every 25th writes Made itself), against one the
        // table's own triggers store from a plain insert.
        account->execNative(QStringLiteral("INSERT INTO %1 (Code) VALUES ('PLAIN')").arg(QLatin1String(table)));
        sql::DeltaToApply d;
        d.dataAlias = QLatin1String(table);
        d.keyField = QStringLiteral("Code,");
        d.delta.fields = {column("Code", db::FieldType::WideString, table), column("Made", db::FieldType::DateTime, table)};
        for (int i = 0; i < 60; ++i)
            d.delta.records.push_back(inserted({QStringLiteral("D%1").arg(i, 2, 10, QLatin1Char('0')),
                                                i % 25 == 7 ? db::Variant::fromDate(QDate(2024, 6, 1)) : db::Variant()}));
        account->applyUpdates({d});
        // The dates as the texts stored.
        const QString sql = QStringLiteral("SELECT Code, Made || '', Seen || '', Kept || '', Gone || '' FROM %1 ORDER BY Code")
                                .arg(QLatin1String(table));
        const db::DataPacket p = account->selectNative(sql);
        ASSERT_EQ(p.rows.size(), 61u);
        const std::vector<db::Variant> &plain = p.rows.back();
        EXPECT_EQ(plain[1].toString(), QStringLiteral("2024-03-05 00:00:00"));
        EXPECT_EQ(plain[2].toString(), QStringLiteral("2024-03-05 08:00:00"));
        EXPECT_TRUE(plain[4].isNull());
        for (int i = 0; i < 60; ++i) {
            const std::vector<db::Variant> &row = p.rows[size_t(i)];
            EXPECT_EQ(row[1].toString(), i % 25 == 7 ? QStringLiteral("2024-06-01 00:00:00") : plain[1].toString()) << i;
            for (size_t c = 2; c < row.size(); ++c)
                EXPECT_TRUE(row[c] == plain[c]) << i << " column " << c;
        }
    }
    // Every new row of the watched table was written once more by the date
    // trigger, and its own update trigger saw each write.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM DatedLog")), 61);
    // The copying trigger saw every new row's Made as the row was inserted.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM DatedCopies WHERE Made = '2024-03-05'")), 61 - 3);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM DatedCopies WHERE Made = '2024-06-01 00:00:00'")), 3);
}
