/*
 * Runs T-SQL against the fixture's account set, which is kept in SQLite, and checks the rows,
 * field names, change counts and errors that come back. The rows helper returns a result,
 * account->execute runs T-SQL for its effect, and account->execNative takes SQLite's own syntax,
 * used here to create triggers. Statements of one test share its data, so their order matters. One
 * test also closes the account set, upgrades its folder and opens it again.
 */
#include "SqlFixture.h"

#include "server/sql/SqlError.h"

namespace {

// Flattens the first row for comparison with one string. An empty result and a NULL get words of
// their own, so neither can be mistaken for an empty text.
QString firstRow(const db::DataPacket &p)
{
    if (p.rows.empty())
        return QStringLiteral("<no rows>");
    QStringList cells;
    for (const db::Variant &v : p.rows[0])
        cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
    return cells.join(u'|');
}

// One statement with the values for its parameters, given in order of appearance.
struct Case {
    const char *tsql;
    std::vector<db::Variant> params;
    const char *expected;  // the first row, cells joined by '|'
};

}  // namespace

// T-SQL as the client writes it, checked by what it returns.
TEST_F(SqlFixture, TranslatedStatementsReturnWhatSqlServerWould)
{
    // The mixed case tests the sort order: ignoring case it is a1, b1, B2, so MAX and a descending
    // TOP give B2. A byte-wise order would be B2, a1, b1 and give b1.
    account->execute(QStringLiteral("INSERT INTO Item_HpSex (ItemBh, ItemName) VALUES ('a1', 'x'), ('B2', 'y'), ('b1', 'z')"), {});
    // The cases run in order on the same data: the AccountInfo rows 'Third' and 'Second' are added
    // by one case and deleted by the next. Some results follow SQL Server's own rules: LEN drops
    // trailing spaces, so 'abc  ' is 3; DATEDIFF counts month boundaries, so 31 January to 1
    // February is 1; SPACE and REPLICATE stop at 8000 characters, so SPACE(100000) + 'x' has
    // length 8001. A NEWID text is 38 long, 36 characters and two braces.
    const Case cases[] = {
        {"SELECT TOP 1 Key_ FROM CkType Where CkType=0 ORDER BY IdenCol", {}, "CK01"},
        {"select top 2 ItemBh from Item_HpSex order by ItemBh desc", {}, "B2"},
        {"SELECT DISTINCT TOP (:P1) ItemName FROM Item_HpSex WHERE ItemName LIKE N'%' + :P2 + '%' ORDER BY ItemName DESC",
         {2, "y"}, "y"},
        {"SELECT TOP 1 t.ItemBh FROM (SELECT TOP 2 ItemBh FROM Item_HpSex ORDER BY ItemBh) t ORDER BY t.ItemBh DESC", {}, "b1"},
        {"SELECT ISNULL(NULL, 'x'), ISNULL(5, 6)", {}, "x|5"},
        {"SELECT LEN('abc  '), LEN(N'中文')", {}, "3|2"},
        {"SELECT LEFT('abcdef', 2), RIGHT('abcdef', 2), SUBSTRING('abcdef', 2, 3)", {}, "ab|ef|bcd"},
        {"SELECT CHARINDEX('C', 'abcd'), CHARINDEX('x', 'abcd'), PATINDEX('%[0-9]%', 'ab3d')", {}, "3|0|3"},
        {"SELECT REPLACE('aXbx', 'x', '-')", {}, "a-b-"},
        {"SELECT ISNUMERIC('12.5'), ISNUMERIC('a1')", {}, "1|0"},
        {"SELECT CONVERT(varchar(10), CAST('2024-03-05 10:11:12' AS datetime), 120)", {}, "2024-03-05"},
        {"SELECT CONVERT(varchar(19), CAST('2024-03-05 10:11:12' AS datetime), 20)", {}, "2024-03-05 10:11:12"},
        {"SELECT CONVERT(nvarchar(10), '2024-03-05 10:11:12', 23)", {}, "2024-03-05"},
        {"SELECT CAST('12.345' AS numeric(10,2)), CAST(7.9 AS int), CAST(12 AS nvarchar(10)) + 'x'", {}, "12.35|7|12x"},
        {"SELECT DATEDIFF(day, '2024-01-30', '2024-02-02'), DATEDIFF(month, '2024-01-31', '2024-02-01')", {}, "3|1"},
        {"SELECT DATEADD(month, 1, '2024-01-31'), DATEADD(day, -1, '2024-03-01')", {}, "2024-02-29|2024-02-29"},
        {"SELECT N'中文' + 'x', 'a'+'b', 1+2, 'a' + 'b' + 'c'", {}, "中文x|ab|3|abc"},
        {"SELECT :P1 + :P2, :P3 + :P4", {1, 2, "a", "b"}, "3|ab"},
        {"SELECT UserID + '/' + UserName FROM UserInfo", {}, "SYSTEM/系统管理员"},
        {"SELECT s_sl=SUM(CkType), [a.b] = 1 FROM CkType", {}, "31|1"},
        {"SELECT dbo.GetAccountDateMax(), dbo.GetAccountDateMin()", {}, "1900-01-01|1900-01-01"},
        {"SELECT  dbo.ObjectExists('UserInfo', 'U'), dbo.ObjectExists('Nothing', 'U')", {}, "True|False"},
        {"Select FileName from Master.dbo.sysdatabases Where Name=:P1", {"LarkData"}, "LarkData.db"},
        {"Update AccMaster.dbo.AccountInfo Set AcName=:P1 where dataname =:P2 SELECT AcName FROM AccMaster..AccountInfo",
         {"Demo", "larkdata"}, "Demo"},
        {"INSERT INTO AccMaster.dbo.AccountInfo (DataName, AcName) VALUES (:P1, :P2) "
         "INSERT AccMaster..AccountInfo (DataName, AcName) VALUES ('Second', 'b') "
         "SELECT COUNT(*) FROM AccMaster.dbo.AccountInfo WHERE DataName IN (:P1, 'second')",
         {"Third", "c", "Third"}, "2"},
        {"DELETE AccMaster.dbo.AccountInfo WHERE DataName IN ('Third', 'Second') "
         "SELECT COUNT(*) FROM AccMaster.dbo.AccountInfo WHERE DataName = 'Third'", {}, "0"},
        {"SELECT Name  From SysObjects Where Type = 'TR' and ObjectProperty(ID, 'ExecIsTriggerDisabled')=1", {}, "<no rows>"},
        {"SET DATEFORMAT ymd\nSET NOCOUNT ON; SELECT 1", {}, "1"},
        {"DECLARE @v nvarchar(20)\nSELECT @v = UserName FROM UserInfo WHERE UserID='SYSTEM'\nSELECT @v + '!'", {}, "系统管理员!"},
        {"DECLARE @n int = 4, @m int SET @m = @n * 2 SELECT @m + 1", {}, "9"},
        {"SELECT UserID FROM dbo.UserInfo WHERE UserID = 'system' AND UserName LIKE '系统%'", {}, "SYSTEM"},
        {"SELECT COUNT(*) FROM UserInfo WHERE UserID = :P1 AND UserID IN ('x', 'System  ')", {"SYSTEM "}, "1"},
        {"SELECT MAX(ItemBh) FROM Item_HpSex", {}, "B2"},
        {"SELECT COUNT(*) FROM CkType WHERE LEFT(Key_, 2) = 'ck' AND Key_ + '' = 'ck01' AND 'x' + Key_ IN ('XCK01')", {}, "1"},
        {"SELECT ItemBh FROM Item_HpSex ORDER BY ItemBh", {}, "a1"},
        {"SELECT t.n FROM (SELECT COUNT(*) AS n FROM Item_HpSex) t", {}, "3"},
        {"SELECT COUNT(*) FROM UserInfo u WHERE u.UserID = 'SYSTEM' AND Exists (SELECT 1 FROM CkType c WHERE c.Key_ = 'CK01')", {}, "1"},
        {"SELECT ItemName FROM Item_HpSex GROUP BY ItemName HAVING Exists(SELECT 1 FROM CkType) AND ItemName = 'y'", {}, "y"},
        {"SELECT CASE WHEN 1 = 1 THEN 'a' ELSE 'b' END + 'c'", {}, "ac"},
        {"SELECT COUNT(*) FROM Item_HpSex WHERE ItemBh LIKE '[ab][0-9]' AND ItemBh NOT LIKE :P1", {"%2"}, "2"},
        {"SELECT COUNT(*) FROM CkType WHERE Key_ LIKE 'CK[%]' OR Key_ LIKE 'ck0!1' ESCAPE '!'", {}, "1"},
        {"SELECT GETDATE() - GETDATE() + 1, LEN(NEWID())", {}, "1|38"},
        {"SELECT 'it''s -- not a comment' /* a comment */ -- another\n", {}, "it's -- not a comment"},
        {"SELECT LEN(SPACE(100000) + 'x'), LEN(REPLICATE('ab', 100000)), STR(2.5, 5, 1)", {}, "8001|8000|  2.5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tsql);
        // An exception is recorded as a failure of its own case, and the loop goes on with the
        // next one.
        try {
            EXPECT_EQ(firstRow(rows(QString::fromUtf8(c.tsql), c.params)), QString::fromUtf8(c.expected));
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
        }
    }
}

TEST_F(SqlFixture, AliasesAndBracketedNamesNameTheFields)
{
    // The brackets make Hpdan.Hpbh one field name with a dot in it, not a column of a table Hpdan.
    // Only the names are checked here, not the values.
    const db::DataPacket p = rows(QStringLiteral("SELECT s_sl=SUM(CkType), [Hpdan.Hpbh] = 'x', Key_ AS k FROM CkType"));
    ASSERT_EQ(p.fields.size(), 3);
    EXPECT_EQ(p.fields[0].name, QStringLiteral("s_sl"));
    EXPECT_EQ(p.fields[1].name, QStringLiteral("Hpdan.Hpbh"));
    EXPECT_EQ(p.fields[2].name, QStringLiteral("k"));
}

TEST_F(SqlFixture, UpdateFromJoinAndInsertSelect)
{
    // Gives Item_Dept a row for each CkType row, with a text that the update below must replace.
    account->execute(QStringLiteral("INSERT INTO Item_Dept (Key_, Text) SELECT Key_, 'old' FROM CkType"), {});
    const int changed = account->execute(
        QStringLiteral("UPDATE d SET d.Text = c.Text FROM Item_Dept d INNER JOIN CkType c ON c.Key_ = d.Key_ "
                       "WHERE c.CkType = :P1"),
        {0});
    // The count covers the updated rows alone: two rows of CkType have type 0, and the other
    // copies keep 'old'.
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(firstRow(rows(QStringLiteral("SELECT Text FROM Item_Dept WHERE Key_='CK01'"))), QStringLiteral("总仓"));
}

TEST_F(SqlFixture, UntranslatableTextFailsWithConstructAndPosition)
{
    struct Bad {
        const char *tsql;
        const char *mentions;
    };
    // Most of these fail on their wording, but the DATEADD overflow and the failed CAST depend on
    // the values. Both sorts must raise SqlError, name the cause and give a position.
    const Bad bad[] = {
        {"SELECT FOO(1) FROM UserInfo", "FOO"},
        {"SELECT TOP 1 WITH TIES * FROM UserInfo", "WITH TIES"},
        {"SELECT @@SPID", "@@SPID"},
        {"SELECT * FROM Other.dbo.UserInfo", "Other"},
        {"SELECT AccMaster.dbo.Nothing(1)", "Nothing"},
        {"SELECT (1", "')'"},
        {"SELECT 'open", "string"},
        {"WHILE 1 = 0", "WHILE"},
        {"RAISERROR(50001, 16, 1)", "RAISERROR"},
        {"IF 1 = 1 BREAK", "BREAK"},
        {"WAITFOR DELAY '00:00:01'", "WAITFOR"},
        {"UPDATE UserInfo SET UserName = 'x' WHERE CURRENT OF c", "CURRENT OF"},
        {"SELECT a.UserID FROM UserInfo a, UserInfo b WHERE a.UserID *= b.UserID OR a.IsStop = 1", "OR"},
        {"IF EXISTS (SELECT 1)", "IF"},
        {"Exec GetStruField @DBName = 'a', 'b', 2052", "by name"},
        {"SELECT DATEADD(year, 1e12, '2024-01-01')", "overflow"},
        {"SELECT CAST('abc' AS int)", "Conversion failed"},
    };
    for (const Bad &b : bad) {
        SCOPED_TRACE(b.tsql);
        try {
            rows(QString::fromUtf8(b.tsql));
            // Reached only when the statement went through without an error.
            ADD_FAILURE() << "no error";
        } catch (const sql::SqlError &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(b.mentions))) << e.what();
            EXPECT_TRUE(e.message().contains(QLatin1String("position"))) << e.what();
        }
    }
}

TEST_F(SqlFixture, ParameterCountMismatchIsAnError)
{
    // Too few values and too many are both refused, even where the statement has no parameter at
    // all.
    EXPECT_THROW(rows(QStringLiteral("SELECT * FROM UserInfo WHERE UserID=:P1")), sql::SqlError);
    EXPECT_THROW(rows(QStringLiteral("SELECT 1"), {1}), sql::SqlError);
    // The same name twice takes two values, in order of appearance.
    EXPECT_EQ(firstRow(rows(QStringLiteral("SELECT :IdenGuid, :IdenGuid"), {"a", "b"})), QStringLiteral("a|b"));
}

TEST_F(SqlFixture, ParametersAreBoundNeverSpliced)
{
    // Pasted between quotes, this text would turn the condition into UserID='x' OR '1'='1', which
    // holds for each user. Bound as one value it equals no user's ID, so no row comes back.
    const QString hostile = QStringLiteral("x' OR '1'='1");
    EXPECT_TRUE(rows(QStringLiteral("SELECT * FROM UserInfo WHERE UserID=:P1"), {hostile}).rows.empty());
}

// SQL Server reads '2024-01-31' as midnight of that day, in literals and in
// parameters alike.
TEST_F(SqlFixture, DateOnlyTextsCompareAsMidnight)
{
    // One row comes from a bound date without a time, the other from a literal at 08:00, so the
    // comparisons below can tell midnight from later in the day.
    account->execute(QStringLiteral("INSERT INTO QmBalance (NDate) VALUES (:P1), ('2024-02-01 08:00:00')"),
                     {db::Variant::fromDate(QDate(2024, 1, 31))});
    EXPECT_EQ(firstRow(rows(QStringLiteral("SELECT COUNT(*) FROM QmBalance WHERE NDate = '2024-01-31'"))), QStringLiteral("1"));
    // Compared as plain text, '2024-01-31 00:00:00' sorts after the shorter '2024-01-31' and the
    // row would be lost; the parameter has to be read as a date first.
    EXPECT_EQ(firstRow(rows(QStringLiteral("SELECT COUNT(*) FROM QmBalance WHERE NDate <= :P1"), {"2024-01-31"})),
              QStringLiteral("1"));
    // The upper bound is midnight on 1 February, so the row of 08:00 that day stays out and the
    // count is 1.
    EXPECT_EQ(firstRow(rows(QStringLiteral("SELECT COUNT(*) FROM QmBalance WHERE NDate BETWEEN '2024-01-31' AND '2024-02-01'"))),
              QStringLiteral("1"));
    // The later of the two dates, with its time. Without balance rows the function gives
    // 1900-01-01, as the translation cases show.
    EXPECT_EQ(firstRow(rows(QStringLiteral("SELECT dbo.GetAccountDateMax()"))), QStringLiteral("2024-02-01 08:00:00"));
}

// The login refuses an account set with a switched-off trigger; switching it
// off must really stop it, and survive reopening and upgrading the folder.
TEST_F(SqlFixture, DisabledTriggersAreListedAndDoNotRun)
{
    const QString loginCheck = QStringLiteral(
        "SELECT Name  From SysObjects Where Type = 'TR' and ObjectProperty(ID, 'ExecIsTriggerDisabled')=1");
    // The trigger rewrites the name of each inserted row, so 'marked' or 'plain' tells afterwards
    // whether it ran.
    account->execNative(QStringLiteral("CREATE TRIGGER Item_HpSex_mark AFTER INSERT ON Item_HpSex BEGIN "
                                       "UPDATE Item_HpSex SET ItemName = 'marked' WHERE ItemBh = new.ItemBh; END"));
    account->execute(QStringLiteral("DISABLE TRIGGER dbo.Item_HpSex_mark ON dbo.Item_HpSex"), {});
    account->execute(QStringLiteral("INSERT INTO Item_HpSex (ItemBh, ItemName) VALUES ('t1', 'plain')"), {});
    EXPECT_EQ(rows(QStringLiteral("SELECT ItemName FROM Item_HpSex WHERE ItemBh = 't1'")).rows[0][0].toString(),
              QStringLiteral("plain"));
    db::DataPacket p = rows(loginCheck);
    ASSERT_EQ(p.rows.size(), 1u);
    EXPECT_EQ(p.rows[0][0].toString(), QStringLiteral("Item_HpSex_mark"));
    // Objects whose names begin with lark are the server's own and must not show up in SysObjects.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM SysObjects WHERE Name LIKE 'lark%'")).rows[0][0].toInt(), 0);

    // The account set is closed before its folder is upgraded, and the pointer has to be filled
    // again before rows or execute is used.
    account.reset();
    QString error;
    ASSERT_TRUE(sql::initDataFolder(dir.path(), &error)) << error.toStdString();
    account = sql::AccountSet::open(dir.path(), QStringLiteral("LarkData"), sql::standardProcedures());
    // The trigger is still listed as switched off after the upgrade and the reopening.
    EXPECT_EQ(rows(loginCheck).rows.size(), 1u);

    account->execute(QStringLiteral("ENABLE TRIGGER Item_HpSex_mark ON Item_HpSex"), {});
    EXPECT_TRUE(rows(loginCheck).rows.empty());
    // Once enabled, the trigger is listed exactly once, with no second entry left from its
    // disabled time.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM SysObjects WHERE Name = 'Item_HpSex_mark'")).rows[0][0].toInt(), 1);
    account->execute(QStringLiteral("INSERT INTO Item_HpSex (ItemBh, ItemName) VALUES ('t2', 'plain')"), {});
    EXPECT_EQ(rows(QStringLiteral("SELECT ItemName FROM Item_HpSex WHERE ItemBh = 't2'")).rows[0][0].toString(),
              QStringLiteral("marked"));

    // The trigger exists by now, so the second statement fails only because it names the wrong
    // table. The third lacks its ON part.
    for (const char *bad : {"DISABLE TRIGGER Nothing ON Item_HpSex", "DISABLE TRIGGER Item_HpSex_mark ON CkType",
                            "ENABLE TRIGGER Item_HpSex_mark"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(account->execute(QString::fromUtf8(bad), {}), sql::SqlError);
    }
}

TEST_F(SqlFixture, CreateIndexOnAColumn)
{
    // NONCLUSTERED, the brackets and the DESC after a column must all be accepted.
    for (const char *tsql : {"CREATE INDEX i ON Item_HpSex (ItemName)", "CREATE UNIQUE INDEX u ON Item_HpSex (ItemBh, ItemName)",
                             "create nonclustered index [j] on [Item_HpSex] ([ItemName] DESC)"}) {
        SCOPED_TRACE(tsql);
        EXPECT_NO_THROW(account->execute(QString::fromUtf8(tsql), {}));
    }
    // Each index must be listed under the name it was given, without its brackets.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM SysObjects WHERE Name IN ('i', 'u', 'j')")).rows[0][0].toInt(), 3);
}

// Statements the system runs that SQLite has no form of.
TEST_F(SqlFixture, TruncateAlterTableTriggersAndQuotedExecArguments)
{
    account->execNative(QStringLiteral("CREATE TRIGGER Item_HpSex_mark AFTER INSERT ON Item_HpSex BEGIN "
                                       "UPDATE Item_HpSex SET ItemName = 'marked' WHERE ItemBh = new.ItemBh; END"));
    // Reads the first row without a check, so the row must have been inserted before the call.
    auto nameOf = [&](const char *bh) {
        return rows(QStringLiteral("SELECT ItemName FROM Item_HpSex WHERE ItemBh = :P1"), {QString::fromLatin1(bh)}).rows[0][0].toString();
    };
    // Both statements go in one batch with only a line break between them, and the trigger must be
    // off before the insert runs.
    account->execute(QStringLiteral("ALTER TABLE dbo.Item_HpSex DISABLE TRIGGER Item_HpSex_mark\n"
                                    "INSERT INTO Item_HpSex (ItemBh, ItemName) VALUES ('t1', 'plain')"), {});
    EXPECT_EQ(nameOf("t1"), QStringLiteral("plain"));
    // The same with a semicolon and bracketed names: the trigger is on again in time for the
    // insert behind it.
    account->execute(QStringLiteral("ALTER TABLE [Item_HpSex] ENABLE TRIGGER [Item_HpSex_mark];"
                                    "INSERT INTO Item_HpSex (ItemBh, ItemName) VALUES ('t2', 'plain')"), {});
    EXPECT_EQ(nameOf("t2"), QStringLiteral("marked"));
    EXPECT_THROW(account->execute(QStringLiteral("ALTER TABLE Item_HpSex DISABLE TRIGGER Nothing"), {}), sql::SqlError);

    // TRUNCATE also restarts the identity column. After t1 and t2, the row t3 gets IdenCol 1
    // again, where a plain delete on SQL Server would go on counting.
    account->execute(QStringLiteral("TRUNCATE TABLE dbo.Item_HpSex"), {});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Item_HpSex")).rows[0][0].toInt(), 0);
    account->execute(QStringLiteral("INSERT INTO Item_HpSex (ItemBh, ItemName) VALUES ('t3', 'x')"), {});
    EXPECT_EQ(rows(QStringLiteral("SELECT IdenCol FROM Item_HpSex")).rows[0][0].toInt(), 1);

    // Double quotes around an argument of EXEC make a text here, not a column name, and the space
    // inside "a value" must survive.
    account->execute(QStringLiteral("EXEC SaveAccountOption \"QuotedOption\", \"a value\", 'SYSTEM'"), {});
    EXPECT_EQ(rows(QStringLiteral("SELECT OptionValue FROM QmAccountOption WHERE OptionName = 'QuotedOption' AND zdrbh = 'SYSTEM'"))
                  .rows[0][0].toString(),
              QStringLiteral("a value"));
}
