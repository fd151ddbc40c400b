/*
 * Saves bills through applyUpdates and applyUpdatesEx and reads the tables back to check what was
 * stored, numbered, refused or rolled back. SetUp builds a header table, a line table with a
 * quantity rule and a numbering rule, then describes both datasets in header and lines. A test
 * then puts records into these, applies them in one call and compares the rows through count and
 * rows. Later calls in a test build on the rows and delta settings that earlier ones left, so the
 * order of the steps matters. Statements sent with execNative prepare data natively, while execute
 * takes the T-SQL forms under test.
 */
#include "SqlFixture.h"
#include "support/DeltaRecords.h"

#include <sqlite3.h>

namespace {

using larktest::column;
using larktest::deleted;
using larktest::inserted;
using larktest::modified;

// A bill of the shape documents save: header, lines pointing to it by BillGuid,
// a line rule raised by a trigger.
class SqlApplyTest : public SqlFixture {
protected:
    void SetUp() override
    {
        SqlFixture::SetUp();
        // The quotes make SQLite take the whole of int IDENTITY(1,1) as the column's declared
        // type. SQLite does not number such a column itself, since it is not an INTEGER PRIMARY
        // KEY.
        account->execNative(QStringLiteral(
            "CREATE TABLE TestBill (BillNo nvarchar(30) COLLATE NOCASE, NDate datetime, Ckbh nvarchar(20), "
            "Remark nvarchar(50), IdenCol \"int IDENTITY(1,1)\", IdenGuid uniqueidentifier PRIMARY KEY)"));
        // The server numbers the declared identity column of a table created
        // through SQL, as it does its own tables'.
        account->execNative(QStringLiteral(
            "CREATE TABLE TestBillMx (BillGuid uniqueidentifier, Hpbh nvarchar(20), s_sl numeric(18,2), "
            "IdenGuid uniqueidentifier PRIMARY KEY)"));
        // The rule runs for each line inserted, so a save can fail after its header and earlier
        // lines are already written. The rollback tests use this by sending a quantity of -1.
        account->execNative(QStringLiteral(
            "CREATE TRIGGER TestBillMx_rule BEFORE INSERT ON TestBillMx WHEN new.s_sl < 0 BEGIN "
            "SELECT RAISE(ABORT, '数量不能为负'); END"));
        // This row gives BillTest its number format: TB, the bill's date as yyyyMMdd, then a
        // serial of four digits. The first bill of 6 May 2024 is therefore TB202405060001.
        account->execNative(QStringLiteral("INSERT INTO No_BillID (BillName, BillNaID, BillTable, BillNoLeft2, DateMode, "
                                           "BillNoLen) VALUES ('BillTest', 99, 'TestBill', 'TB', 'yyyyMMdd', '0001')"));
        header.dataAlias = QStringLiteral("TestBill");
        header.commandText = QStringLiteral("SELECT * FROM TestBill WHERE IdenGuid=:P1");
        // The key list ends in a comma here and in a semicolon for the lines; both must read as
        // the one field IdenGuid.
        header.keyField = QStringLiteral("IdenGuid,");
        // Values in a header record follow this order, so index 2 is Ckbh, 3 is Remark and 5 is
        // the key. CkName belongs to CkType, so its value must not reach TestBill.
        header.delta.fields = {column("BillNo", db::FieldType::WideString, "TestBill"),
                               column("NDate", db::FieldType::DateTime, "TestBill"),
                               column("Ckbh", db::FieldType::WideString, "TestBill"),
                               column("Remark", db::FieldType::WideString, "TestBill"),
                               column("IdenCol", db::FieldType::AutoInc, "TestBill", true),
                               column("IdenGuid", db::FieldType::Guid, "TestBill"),
                               column("CkName", db::FieldType::WideString, "CkType")};
        lines.dataAlias = QStringLiteral("SqlDetail");  // not a table: the FROM decides
        // The target has to be found as TestBillMx despite the mixed case, the dbo. prefix and the
        // second table in the join. The condition 1=0 matches no CkType row, so Text is NULL in
        // the result.
        lines.commandText = QStringLiteral("Select m.*, h.Text From dbo.TestBillMx m LEFT JOIN CkType h ON 1=0");
        lines.keyField = QStringLiteral("IdenGuid;");
        lines.delta.fields = {column("BillGuid", db::FieldType::Guid, "TestBillMx"),
                              column("Hpbh", db::FieldType::WideString, "TestBillMx"),
                              column("s_sl", db::FieldType::BCD, "TestBillMx"),
                              column("IdenGuid", db::FieldType::Guid, "TestBillMx")};
    }

    // Takes the first cell of the first row, so the statement must return at least one row, as
    // COUNT(*) does even on an empty table. The text is read as UTF-8 because some conditions hold
    // Chinese literals.
    int count(const char *sql) { return rows(QString::fromUtf8(sql)).rows[0][0].toInt(); }

    const QString guid = QStringLiteral("{11111111-1111-1111-1111-111111111111}");
    // Tests replace the records and sometimes the key, statement or fields too. GoogleTest builds
    // a new fixture object for each test, so such changes last only until the end of the test that
    // makes them.
    sql::DeltaToApply header;
    sql::DeltaToApply lines;
};

}  // namespace

TEST_F(SqlApplyTest, HeaderAndLinesInOneCallWithoutTemporaryIdentities)
{
    const db::Variant date = db::Variant::fromDate(QDate(2024, 5, 6));
    // Two of these values must not be stored as sent: NEW gives way to the number drawn for the
    // bill, and the IdenCol value gives way to the server's own, which is 1 for the first row.
    header.delta.records = {inserted({"NEW", date, "CK01", "first", 2146483648LL, guid, "ignored"})};
    lines.delta.records = {inserted({guid, "A1", 2.0, "{L1}"}), inserted({guid, "A2", 3.0, "{L2}"})};
    // The date in the number comes from the header record's NDate, as the bill arguments carry
    // none. The call returns the number it gave, which the client needs because its own record
    // still says NEW.
    const QString no = account->applyUpdatesEx({header, lines}, {"BillTest", guid, "NEW", "", "CK01", "测试单"},
                                               {"SYSTEM", "host", ""});
    EXPECT_EQ(no, QStringLiteral("TB202405060001"));
    const db::DataPacket h = rows(QStringLiteral("SELECT BillNo, IdenCol FROM TestBill"));
    ASSERT_EQ(h.rows.size(), 1u);
    EXPECT_EQ(h.rows[0][0].toString(), no);
    EXPECT_EQ(h.rows[0][1].toInt(), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TestBillMx"), 2);
    // The log row must carry the final number rather than NEW, so it can be written only once the
    // number is known.
    EXPECT_EQ(count("SELECT COUNT(*) FROM QmSysLog WHERE LogModule = '测试单' AND BillNo = 'TB202405060001'"), 1);

    // The next bill of the day takes the next number.
    sql::DeltaToApply second = header;
    second.delta.records = {inserted({"NEW", date, "CK01", "second", db::Variant(), "{G2}", db::Variant()})};
    EXPECT_EQ(account->applyUpdatesEx({second}, {"BillTest", "{G2}", "NEW", "", "CK01", "测试单"}),
              QStringLiteral("TB202405060002"));

    // Update the header, change one line, delete the other, in one call.
    header.delta.records = {modified({no, date, "CK01", "first", 1, guid, "x"}, {no, date, "CK01", "changed", 1, guid, "x"})};
    // The lines are found by IdenGuid: {L1} goes from 2.0 to 5.0 and {L2} is removed, which leaves
    // one row with 5.0.
    lines.delta.records = {modified({guid, "A1", 2.0, "{L1}"}, {guid, "A1", 5.0, "{L1}"}), deleted({guid, "A2", 3.0, "{L2}"})};
    account->applyUpdates({header, lines});
    EXPECT_EQ(rows(QStringLiteral("SELECT Remark FROM TestBill WHERE IdenGuid=:P1"), {guid}).rows[0][0].toString(),
              QStringLiteral("changed"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM TestBillMx"), 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT s_sl FROM TestBillMx")).rows[0][0].toDouble(), 5.0);
}

TEST_F(SqlApplyTest, ChangedKeyFailsTheOptimisticCheckAndRollsBack)
{
    account->execNative(QStringLiteral("INSERT INTO TestBill (BillNo, Remark, IdenGuid) VALUES ('B1', 'r', ?)"), {guid});
    lines.delta.records = {inserted({guid, "A1", 1.0, "{L1}"})};
    // Apart from the key, the old values of the data columns agree with the stored row, so the
    // unknown GUID is what makes the search find nothing.
    header.delta.records = {modified({"B1", db::Variant(), db::Variant(), "r", 1, "{99999999-0000-0000-0000-000000000000}", ""},
                                     {"B1", db::Variant(), db::Variant(), "new", 1, "{99999999-0000-0000-0000-000000000000}", ""})};
    try {
        // The lines come first in the list, so a line insert can precede the failing header. The
        // count of 0 below shows that it does not outlive the error.
        account->applyUpdates({lines, header});
        // FAIL records the failure and returns from the test instead of throwing, so the catch
        // below does not see it. The try form is used where the message matters, as EXPECT_THROW
        // checks the type alone.
        FAIL() << "no error";
    } catch (const sql::SqlError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Record not found or changed by another user"));
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM TestBillMx"), 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT Remark FROM TestBill")).rows[0][0].toString(), QStringLiteral("r"));
    // A delete whose key finds no row is an error too, not a silent success.
    header.delta.records = {deleted({"B1", db::Variant(), db::Variant(), "r", 1, "{nope}", ""})};
    EXPECT_THROW(account->applyUpdates({header}), sql::SqlError);
}

TEST_F(SqlApplyTest, TriggerErrorAndKeyViolationRollEverythingBack)
{
    header.delta.records = {inserted({"B1", db::Variant(), "CK01", "r", db::Variant(), guid, db::Variant()})};
    // The first line is valid and the second breaks the trigger's rule, so there is earlier work
    // in the same call to undo.
    lines.delta.records = {inserted({guid, "A1", 1.0, "{L1}"}), inserted({guid, "A2", -1.0, "{L2}"})};
    try {
        // The Ex call also writes the log, so QmSysLog has to come back empty along with the two
        // bill tables.
        account->applyUpdatesEx({header, lines}, {"BillTest", guid, "B1", "", "CK01", "测试单"});
        FAIL() << "no error";
    } catch (const sql::SqlError &e) {
        // The trigger's own text reaches the client after code 50000, the number SQL Server gives
        // to errors raised by a message text. Only the start is compared, so more may follow it.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("SQL Error Code: 50000 数量不能为负"))) << e.what();
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM TestBill"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TestBillMx"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM QmSysLog"), 0);

    // Both lines carry the key {L1}, so the second breaks the primary key. The header record is
    // sent again unchanged, which works only because the first call left no header row with that
    // GUID.
    lines.delta.records = {inserted({guid, "A1", 1.0, "{L1}"}), inserted({guid, "A1", 1.0, "{L1}"})};
    try {
        account->applyUpdates({header, lines});
        FAIL() << "no error";
    } catch (const sql::SqlError &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("PRIMARY KEY"))) << e.what();
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM TestBill"), 0);
    // A nonzero result means SQLite has no transaction open, so the failed save really ended the
    // one it began.
    EXPECT_TRUE(sqlite3_get_autocommit(account->handle()));
}

TEST_F(SqlApplyTest, UpdateFieldRestrictsTheColumnsWritten)
{
    account->execNative(QStringLiteral("INSERT INTO TestBill (BillNo, Remark, Ckbh, IdenGuid) VALUES ('B1', 'r', 'c', ?)"), {guid});
    header.updateField = QStringLiteral("Remark,");
    // Both Ckbh and Remark change, but updateField names Remark alone. The change from c to d is
    // passed over without an error, while r becomes s.
    header.delta.records = {modified({"B1", db::Variant(), "c", "r", 1, guid, ""}, {"B1", db::Variant(), "d", "s", 1, guid, ""})};
    account->applyUpdates({header});
    const db::DataPacket p = rows(QStringLiteral("SELECT Ckbh, Remark FROM TestBill"));
    EXPECT_EQ(p.rows[0][0].toString(), QStringLiteral("c"));
    EXPECT_EQ(p.rows[0][1].toString(), QStringLiteral("s"));
}

// Whatever writes a date column, the table holds one text per instant, in a
// datetime's 1/300 s, and dates before 1899-12-30 keep their time of day.
TEST_F(SqlApplyTest, DatesAreStoredInOneFormWhateverWritesThem)
{
    account->execNative(QStringLiteral("CREATE TABLE TestDates (K int PRIMARY KEY, D datetime DEFAULT '2031-05-06')"));
    // The trigger is created natively and its literal has no time, yet row 9 must hold the full
    // form like rows written by a statement.
    account->execNative(QStringLiteral("CREATE TRIGGER TestDates_copy AFTER INSERT ON TestDates WHEN new.K = 8 BEGIN "
                                       "INSERT INTO TestDates (K, D) VALUES (9, '2031-05-08'); END"));
    // A time is stored to the second, with three more digits only when there is a fraction:
    // 08:30:00.5 becomes 08:30:00.500, while midnight ends in 00:00:00.
    const struct {
        int key;
        // Empty for a row that is already there; it must then come after the case that causes it,
        // as 9 comes after 8.
        const char *tsql;
        std::vector<db::Variant> params;
        // Null where the value is the current time and cannot be known beforehand. Then only the
        // shape is checked, which allows no fraction of a second.
        const char *stored;
    } cases[] = {
        {1, "INSERT INTO TestDates (K, D) VALUES (1, '2031-05-06')", {}, "2031-05-06 00:00:00"},
        {2, "INSERT INTO TestDates (K, D) VALUES (2, '2031/05/06 10:00')", {}, "2031-05-06 10:00:00"},
        {3, "INSERT INTO TestDates (K, D) VALUES (3, CAST('20310506' AS datetime))", {}, "2031-05-06 00:00:00"},
        {4, "INSERT INTO TestDates (K, D) VALUES (4, :P1)", {QStringLiteral("2031-05-06T08:30:00.5")}, "2031-05-06 08:30:00.500"},
        {5, "INSERT INTO TestDates (K) VALUES (5)", {}, "2031-05-06 00:00:00"},
        {6, "INSERT INTO TestDates (K, D) VALUES (6, :P1)", {db::Variant::fromDateTime(QDateTime(QDate(1800, 6, 15), QTime(8, 30)))},
         "1800-06-15 08:30:00"},
        {7, "INSERT INTO TestDates (K, D) VALUES (7, '2030-01-01'); UPDATE TestDates SET D = '2031-05-07 23:59:59.997' WHERE K = 7",
         {}, "2031-05-07 23:59:59.997"},
        {8, "INSERT INTO TestDates (K, D) VALUES (8, GETDATE())", {}, nullptr},
        {9, "", {}, "2031-05-08 00:00:00"},  // written by the trigger of row 8
    };
    // The rows left by this loop explain the counts further down. Keys 1, 3 and 5 are midnight of
    // 6 May, so equality finds 3; keys 2 and 4 are later that day, so BETWEEN finds 5 and NOT
    // BETWEEN the other 4. Before 10:00 come 1, 3, 4, 5, 6 and also 8, which holds the time of the
    // run and counts as earlier than 2031.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        if (*c.tsql)
            account->execute(QString::fromUtf8(c.tsql), c.params);
        // The cast to TEXT, read natively, shows the stored characters themselves. Reading D as a
        // date could hide two different forms behind equal values.
        const db::DataPacket p = account->selectNative(QStringLiteral("SELECT CAST(D AS TEXT) FROM TestDates WHERE K = ?"), {c.key});
        ASSERT_EQ(p.rows.size(), 1u);
        if (c.stored)
            EXPECT_EQ(p.rows[0][0].toString(), QString::fromUtf8(c.stored));
        else
            EXPECT_TRUE(QDateTime::fromString(p.rows[0][0].toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid())
                << p.rows[0][0].toString().toStdString();
    }
    // A literal compared with a date is the date it stands for, whatever the
    // column's collation (this table has none).
    for (const auto &[where, found] : {std::pair{"D = '2031-05-06'", 3}, std::pair{"'2031/05/06' = D", 3},
                                       std::pair{"D BETWEEN '2031-05-06' AND '2031-05-06 23:59'", 5},
                                       std::pair{"D NOT BETWEEN '2031-05-06' AND '2031-05-06 23:59'", 4},
                                       std::pair{"TestDates.D < '2031-05-06 10:00'", 6},
                                       std::pair{"DATEADD(day, 1, D) = '2031-05-07'", 3}})
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TestDates WHERE %1").arg(QLatin1String(where)).toUtf8().constData()),
                  found)
            << where;
    // Read back through a packet: milliseconds in 1/300 s, old dates as written.
    for (const auto &[dt, stored] :
         {std::pair{QDateTime(QDate(2031, 5, 6), QTime(10, 11, 12, 345)), QDateTime(QDate(2031, 5, 6), QTime(10, 11, 12, 347))},
          std::pair{QDateTime(QDate(2031, 5, 6), QTime(10, 11, 12, 993)), QDateTime(QDate(2031, 5, 6), QTime(10, 11, 12, 993))},
          std::pair{QDateTime(QDate(2031, 5, 6), QTime(23, 59, 59, 999)), QDateTime(QDate(2031, 5, 7), QTime(0, 0))},
          std::pair{QDateTime(QDate(1800, 6, 15), QTime(8, 30)), QDateTime(QDate(1800, 6, 15), QTime(8, 30))},
          std::pair{QDateTime(QDate(1899, 12, 29), QTime(6, 0)), QDateTime(QDate(1899, 12, 29), QTime(6, 0))}}) {
        // Row 1 is overwritten for each pair. In 1/300 s, 345 ms is 103.5 steps, rounded to 104,
        // which is 347 ms; 993 ms is 297.9 steps, rounded to 298, and reads as 993 again. 999 ms
        // rounds up to 300 steps, a full second, so 23:59:59.999 becomes midnight of the next day.
        account->execute(QStringLiteral("UPDATE TestDates SET D = :P1 WHERE K = 1"), {db::Variant::fromDateTime(dt)});
        EXPECT_EQ(rows(QStringLiteral("SELECT D FROM TestDates WHERE K = 1")).rows[0][0].toQDateTime(), stored);
    }
    // A system table's date column finds a row written either way by the
    // day's literal, and keeps it in one form (one closing a day: the row
    // goes before it is written the other way).
    QStringList forms;
    for (const auto &[sql, params] :
         {std::pair{"INSERT INTO QmBalance (NDate) VALUES ('2031-05-06')", std::vector<db::Variant>{}},
          std::pair{"INSERT INTO QmBalance (NDate) VALUES (:P1)", std::vector<db::Variant>{db::Variant::fromDate(QDate(2031, 5, 6))}}}) {
        account->execute(QString::fromUtf8(sql), params);
        // The bounds that end on the day itself matter most. Compared as plain text, 2031-05-06
        // 00:00:00 sorts after 2031-05-06, so <= and BETWEEN would miss a row that equals the
        // bound as a date.
        for (const char *where : {"NDate = '2031-05-06'", "NDate <= '2031-05-06'", "NDate BETWEEN '2031-05-06' AND '2031-05-06'",
                                  "NDate >= '2031/05/06 00:00:00.000'"})
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QmBalance WHERE %1").arg(QLatin1String(where)).toUtf8().constData()), 1)
                << where;
        forms << rows(QStringLiteral("SELECT CONVERT(varchar(30), NDate) FROM QmBalance")).rows[0][0].toString();
        // The counts above cover the whole table, so a row left from the first pass would turn the
        // expected 1 into 2.
        account->execute(QStringLiteral("DELETE FROM QmBalance"), {});
    }
    EXPECT_EQ(forms.value(0), forms.value(1));
}

// A row written by a literal is found again by its date key, whatever form the
// literal had.
TEST_F(SqlApplyTest, DateKeysAreComparedByValue)
{
    // The literal has no seconds, so its text differs from the full form of the same instant that
    // the key is compared with below.
    account->execute(QStringLiteral("INSERT INTO TestBill (BillNo, NDate, Remark, IdenGuid) VALUES ('B1', '2024-05-06 10:00', 'r', :P1)"),
                     {guid});
    // With NDate in the key, the update finds its row only if the date matches as well as the
    // GUID.
    header.keyField = QStringLiteral("IdenGuid,NDate,");
    const db::Variant date = db::Variant::fromDateTime(QDateTime(QDate(2024, 5, 6), QTime(10, 0)));
    header.delta.records = {modified({"B1", date, "", "r", 1, guid, ""}, {"B1", date, "", "saved", 1, guid, ""})};
    account->applyUpdates({header});
    EXPECT_EQ(rows(QStringLiteral("SELECT Remark FROM TestBill")).rows[0][0].toString(), QStringLiteral("saved"));
}

// A client keeps the milliseconds it wrote, where the column holds them in
// 1/300 s: the row it saved is still found by the value it has.
TEST_F(SqlApplyTest, DatesWrittenFinerThanTheColumnHoldsAreFoundByTheirValue)
{
    const db::Variant written = db::Variant::fromDateTime(QDateTime(QDate(2024, 5, 6), QTime(10, 0, 0, 345)));
    account->execute(QStringLiteral("INSERT INTO TestBill (BillNo, NDate, Remark, IdenGuid) VALUES ('B1', :P1, 'r', :P2)"),
                     {written, guid});
    // 345 ms is stored as 347 ms, so the client's value and the column's now differ by 2 ms. Style
    // 121 shows the milliseconds.
    EXPECT_EQ(rows(QStringLiteral("SELECT CONVERT(varchar(30), NDate, 121) FROM TestBill")).rows[0][0].toString(),
              QStringLiteral("2024-05-06 10:00:00.347"));
    header.keyField = QStringLiteral("IdenGuid,NDate,");
    const db::Variant moved = db::Variant::fromDateTime(QDateTime(QDate(2024, 5, 7), QTime(9, 0, 0, 1)));
    // The key column itself changes: the row is looked up by the old date, 345 ms, and then given
    // the new one. Its 1 ms is 0.3 of a step and rounds down to .000.
    header.delta.records = {modified({"B1", written, "", "r", 1, guid, ""}, {"B1", moved, "", "saved", 1, guid, ""})};
    account->applyUpdates({header});
    EXPECT_EQ(rows(QStringLiteral("SELECT Remark FROM TestBill")).rows[0][0].toString(), QStringLiteral("saved"));
    EXPECT_EQ(rows(QStringLiteral("SELECT CONVERT(varchar(30), NDate, 121) FROM TestBill")).rows[0][0].toString(),
              QStringLiteral("2024-05-07 09:00:00.000"));
    // The client still holds 09:00:00.001 for a row stored as 09:00:00.000, and the delete must
    // find it by that value.
    header.delta.records = {deleted({"B1", moved, db::Variant(), "saved", 1, guid, db::Variant()})};
    account->applyUpdates({header});
    EXPECT_EQ(count("SELECT COUNT(*) FROM TestBill"), 0);
}

// The table of a dataset is its statement's own (not a subquery's), or the key
// field's; a new row none of whose values has a column is refused, not saved
// as a row of defaults.
TEST_F(SqlApplyTest, TheTargetTableAndRowsWithoutColumns)
{
    header.dataAlias = QStringLiteral("SqlMaster");
    // The subquery's FROM stands first in the text, so taking the first FROM found would send the
    // header row to TestBillMx.
    header.commandText = QStringLiteral("SELECT (SELECT MAX(Hpbh) FROM TestBillMx x WHERE x.BillGuid = b.IdenGuid) AS LastHp, b.* "
                                        "FROM TestBill b WHERE IdenGuid = :P1");
    header.delta.records = {inserted({"B1", db::Variant(), "CK01", "r", db::Variant(), guid, db::Variant()})};
    account->applyUpdates({header});
    EXPECT_EQ(count("SELECT COUNT(*) FROM TestBill"), 1);

    header.commandText = QStringLiteral("EXEC GetSomething :P1");  // no FROM: the key field's table
    header.delta.records = {inserted({"B2", db::Variant(), "CK01", "r", db::Variant(), "{G2}", db::Variant()})};
    account->applyUpdates({header});
    EXPECT_EQ(count("SELECT COUNT(*) FROM TestBill"), 2);

    // The one value set belongs to CkType, and those for TestBill are NULL. The error must leave
    // the count at 2.
    header.delta.records = {inserted({db::Variant(), db::Variant(), db::Variant(), db::Variant(), db::Variant(), db::Variant(),
                                      "only the joined table's"})};
    EXPECT_THROW(account->applyUpdates({header}), sql::SqlError);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TestBill"), 2);
}

// Two users read the same row: the second one's change or delete is refused
// instead of undoing the first one's.
TEST_F(SqlApplyTest, NoLostUpdates)
{
    account->execNative(QStringLiteral("INSERT INTO TestBill (BillNo, Ckbh, Remark, IdenGuid) VALUES ('B1', 'c', 'r', ?)"), {guid});
    // Both users start from this one copy, so it goes stale as soon as the first change is saved.
    const std::vector<db::Variant> read = {"B1", db::Variant(), "c", "r", 1, guid, ""};
    // Returns a changed copy and leaves read as it was; field is an index into the header's field
    // order.
    auto with = [&](int field, const db::Variant &v) {
        std::vector<db::Variant> row = read;
        row[size_t(field)] = v;
        return row;
    };
    header.delta.records = {modified(read, with(3, "first"))};
    account->applyUpdates({header});
    // The old Remark sent is still r while the table holds first, so the search by key and old
    // value finds no row.
    header.delta.records = {modified(read, with(3, "second"))};
    try {
        account->applyUpdates({header});
        FAIL() << "no error";
    } catch (const sql::SqlError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Record not found or changed by another user"));
    }
    // A change of another column does not touch the first user's.
    header.delta.records = {modified(read, with(2, "d"))};
    account->applyUpdates({header});
    // A delete is stricter than an update. It is refused since Ckbh and Remark, now d and first,
    // are no longer the values read, and it succeeds below once the record carries the current
    // ones.
    header.delta.records = {deleted(read)};
    EXPECT_THROW(account->applyUpdates({header}), sql::SqlError);
    EXPECT_EQ(rows(QStringLiteral("SELECT Ckbh, Remark FROM TestBill")).rows[0][1].toString(), QStringLiteral("first"));
    header.delta.records = {deleted({"B1", db::Variant(), "d", "first", 1, guid, ""})};
    account->applyUpdates({header});
    EXPECT_EQ(count("SELECT COUNT(*) FROM TestBill"), 0);
}

// Past 9999 the serial grows by a digit and keeps counting.
TEST_F(SqlApplyTest, BillNumbersNeverRepeatPastTheSerialWidth)
{
    // This bill is entered natively, without drawing a number, so the first save has to notice it
    // and go on from 9998.
    account->execNative(QStringLiteral("INSERT INTO TestBill (BillNo, IdenGuid) VALUES ('TB202405069998', '{OLD}')"));
    const db::Variant date = db::Variant::fromDate(QDate(2024, 5, 6));
    QStringList numbers;
    // The third round matters: as text, a serial of 10000 sorts before 9999, so picking the
    // highest number by text would give 10000 twice.
    for (int i = 0; i < 3; ++i) {
        const QString g = QStringLiteral("{N%1}").arg(i);
        header.delta.records = {inserted({"NEW", date, "CK01", "r", db::Variant(), g, db::Variant()})};
        numbers << account->applyUpdatesEx({header}, {"BillTest", g, "NEW", "", "CK01", "测试单"});
    }
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("TB202405069999"), QStringLiteral("TB2024050610000"),
                                    QStringLiteral("TB2024050610001")}));
}

// A bill's number comes from its prefix's counter, taken in the save's own
// transaction: a number typed by hand ahead of it is passed over, a failed
// save gives its number back, the number shown before a save takes none and
// a deleted bill's number is not given again.
TEST_F(SqlApplyTest, BillNumbersComeFromTheCounterOfTheirPrefix)
{
    const db::Variant date = db::Variant::fromDate(QDate(2024, 5, 6));
    // A negative qty makes the line trigger refuse the save after a number has been drawn. The
    // line's key is derived from g so that lines of different bills do not collide.
    auto save = [&](const QString &g, double qty) {
        header.delta.records = {inserted({"NEW", date, "CK01", "r", db::Variant(), g, db::Variant()})};
        lines.delta.records = {inserted({g, "A1", qty, g + QStringLiteral("L")})};
        return account->applyUpdatesEx({header, lines}, {"BillTest", g, "NEW", "", "CK01", "测试单"});
    };
    auto counter = [&] {
        return rows(QStringLiteral("SELECT LastNo FROM lark_bill_numbers WHERE BillTable = 'TestBill' "
                                   "AND Prefix = 'TB20240506'")).rows;
    };
    EXPECT_EQ(save(QStringLiteral("{C1}"), 1), QStringLiteral("TB202405060001"));
    ASSERT_EQ(counter().size(), 1u);
    EXPECT_EQ(counter()[0][0].toInt(), 1);
    // The counter stands at 1 while 0002 and 0003 are now taken, so the next free number is 0004.
    account->execNative(QStringLiteral("INSERT INTO TestBill (BillNo, IdenGuid) VALUES ('TB202405060002', '{H2}'), "
                                       "('TB202405060003', '{H3}')"));
    const double day = db::dateToDays(QDate(2024, 5, 6));
    // This only previews the number. The counter stays at 1, and the save that follows gets the
    // same 0004.
    EXPECT_EQ(account->nextBillNo(QStringLiteral("BillTest"), QStringLiteral("TestBill"), day, {}, QStringLiteral("CK01"), 0),
              QStringLiteral("TB202405060004"));
    EXPECT_EQ(counter()[0][0].toInt(), 1);
    EXPECT_EQ(save(QStringLiteral("{C4}"), 1), QStringLiteral("TB202405060004"));
    // This save would have been 0005. The counter is rolled back with the rest and stays at 4.
    EXPECT_THROW(save(QStringLiteral("{BAD}"), -1), sql::SqlError);
    EXPECT_EQ(counter()[0][0].toInt(), 4);
    // The highest bill left is now 0003, so a number worked out from the table alone would be 0004
    // again. The counter at 4 leads to 0005.
    account->execNative(QStringLiteral("DELETE FROM TestBill WHERE IdenGuid = '{C4}'"));
    EXPECT_EQ(save(QStringLiteral("{C5}"), 1), QStringLiteral("TB202405060005"));
    // Another day has a counter of its own.
    header.delta.records = {inserted({"NEW", db::Variant::fromDate(QDate(2024, 5, 7)), "CK01", "r", db::Variant(), "{D7}",
                                      db::Variant()})};
    EXPECT_EQ(account->applyUpdatesEx({header}, {"BillTest", "{D7}", "NEW", "", "CK01", "测试单"}),
              QStringLiteral("TB202405070001"));
}

// The way a dataset is written is kept from one save to the next; a column
// another connection adds, or the same dataset sending its fields in another
// order, is written as a first save would write it.
TEST_F(SqlApplyTest, AKeptWayOfWritingFollowsTheSchemaAndTheFields)
{
    header.delta.fields.append(column("Memo", db::FieldType::WideString, "TestBill"));
    // The key serves as both BillNo and IdenGuid, which keeps the rows distinct and sets the order
    // in which they are read back.
    auto save = [&](const char *key, const char *memo) {
        header.delta.records = {inserted({key, db::Variant(), "CK01", "r", db::Variant(), key, db::Variant(), memo})};
        account->applyUpdates({header});
    };
    // The table has no Memo column yet, so its value is dropped and the rest of the row is still
    // saved. The second save repeats this once a way of writing has been kept.
    save("{M1}", "not yet a column");
    save("{M2}", "not yet a column");
    {
        // The column is added through a second connection to the same data, so the first is not
        // the one running the ALTER and must notice the new schema by itself. The block closes the
        // other connection before the next save.
        const auto other = sql::AccountSet::open(dir.path(), QStringLiteral("LarkData"), sql::standardProcedures());
        other->execNative(QStringLiteral("ALTER TABLE TestBill ADD COLUMN Memo nvarchar(20)"));
    }
    save("{M3}", "kept");
    // The same dataset with two of its fields the other way round.
    std::swap(header.delta.fields[2], header.delta.fields[3]);
    // The values follow the swapped fields: swapped is now the Remark and CK02 the Ckbh. A way of
    // writing kept by position would put them into each other's columns.
    header.delta.records = {inserted({"{M4}", db::Variant(), "swapped", "CK02", db::Variant(), "{M4}", db::Variant(), "m4"})};
    account->applyUpdates({header});
    const db::DataPacket p = rows(QStringLiteral("SELECT BillNo, Ckbh, Remark, Memo FROM TestBill ORDER BY BillNo"));
    ASSERT_EQ(p.rows.size(), 4u);
    // Rows saved before the column existed hold NULL in Memo, which reads as an empty string.
    const std::vector<std::vector<QString>> expected = {{"{M1}", "CK01", "r", ""},
                                                        {"{M2}", "CK01", "r", ""},
                                                        {"{M3}", "CK01", "r", "kept"},
                                                        {"{M4}", "CK02", "swapped", "m4"}};
    for (size_t i = 0; i < expected.size(); ++i)
        for (size_t c = 0; c < expected[i].size(); ++c)
            EXPECT_EQ(p.rows[i][c].toString(), expected[i][c]) << i << ' ' << c;
}

// A save whose commit fails is refused, and the connection keeps no
// transaction open for the next call (a deferred rule fails the commit).
TEST_F(SqlApplyTest, ASaveWhoseCommitFailsIsRefusedAndLeavesNothingOpen)
{
    account->execNative(QStringLiteral("CREATE TABLE TestOwner (Id nvarchar(20) PRIMARY KEY)"));
    // A deferred reference is checked at commit, not at the insert, so the row goes in without an
    // error and the commit is the step that fails.
    account->execNative(QStringLiteral("CREATE TABLE TestOwned (Id nvarchar(20) PRIMARY KEY, Owner nvarchar(20) "
                                       "REFERENCES TestOwner (Id) DEFERRABLE INITIALLY DEFERRED)"));
    sqlite3_exec(account->handle(), "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    sql::DeltaToApply owned;
    // No commandText is set, so the table has to come from the alias or the key field.
    owned.dataAlias = QStringLiteral("TestOwned");
    owned.keyField = QStringLiteral("Id");
    owned.delta.fields = {column("Id", db::FieldType::WideString, "TestOwned"),
                          column("Owner", db::FieldType::WideString, "TestOwned")};
    owned.delta.records = {inserted({"A", "nobody"})};
    EXPECT_THROW(account->applyUpdates({owned}), sql::SqlError);
    // When a deferred reference fails a COMMIT, SQLite leaves the transaction open. A nonzero
    // result shows that the save rolled it back explicitly, so the next call can begin its own.
    EXPECT_NE(sqlite3_get_autocommit(account->handle()), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TestOwned"), 0);
    sqlite3_exec(account->handle(), "PRAGMA foreign_keys = OFF", nullptr, nullptr, nullptr);
}
