// A data folder made by the previous version of the schema files
// (previous-schema/, as they stood before the upgrade learnt to add columns)
// is brought up to the current ones: it ends with every table column and
// every view column a new folder has, and keeps its rows.
#include "support/TestPaths.h"
#include "server/store/AccountSet.h"
#include "server/sql/Procedures.h"
#include "server/sql/SqlError.h"
#include "server/sql/SqlFunctions.h"
#include "platform/io/ZStream.h"
#include "platform/report/ReportModel.h"
#include "platform/io/TextScrambler.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <map>

namespace {

using Shape = std::map<QString, QStringList>;  // table or view -> its columns, in order

Shape shapeOf(sql::AccountSet &acc)
{
    Shape out;
    const db::DataPacket objects =
        acc.selectNative(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view') "
                                        "AND name NOT LIKE 'sqlite%' AND name NOT LIKE 'lark%'"));
    for (const auto &row : objects.rows) {
        const QString name = row[0].toString();
        const db::DataPacket cols =
            acc.selectNative(QStringLiteral("SELECT lower(name) FROM pragma_table_info(?)"), {name});
        QStringList names;
        for (const auto &c : cols.rows)
            names << c[0].toString();
        out[name.toLower()] = names;
    }
    return out;
}

std::unique_ptr<sql::AccountSet> open(const QString &dir)
{
    return sql::AccountSet::open(dir, QStringLiteral("LarkData"), sql::standardProcedures());
}

// A data folder as the previous version of the schema files made it.
bool initPrevious(const QString &dir, QString *error)
{
    const QString previous = (larktest::sourceDir() + QStringLiteral("/tests/server/sql/previous-schema"));
    return sql::initDataFolderFrom(dir, previous + QStringLiteral("/schema"), previous + QStringLiteral("/seed"), error);
}

}  // namespace

TEST(SqlUpgrade, AFolderOfThePreviousSchemaGainsColumnsAndViews)
{
    const QString previous = (larktest::sourceDir() + QStringLiteral("/tests/server/sql/previous-schema"));
    QTemporaryDir fresh, old;
    QString error;
    ASSERT_TRUE(sql::initDataFolder(fresh.path(), &error)) << error.toStdString();
    ASSERT_TRUE(sql::initDataFolderFrom(old.path(), previous + QStringLiteral("/schema"), previous + QStringLiteral("/seed"),
                                        &error))
        << error.toStdString();
    {
        auto acc = open(old.path());
        // That version kept dates as they came (its own SQL, below the
        // account set's, which would give them their triggers again).
        auto raw = [&](const QString &sql) { ASSERT_EQ(sqlite3_exec(acc->handle(), sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sql.toStdString(); };
        for (const auto &t : acc->selectNative(QStringLiteral("SELECT name FROM sqlite_master WHERE name LIKE 'lark_date_%'")).rows)
            raw(QStringLiteral("DROP TRIGGER \"%1\"").arg(t[0].toString()));
        acc->execNative(QStringLiteral("INSERT INTO Item_Color (ColorBh, ColorName) VALUES ('R', '红'), ('G', '绿')"));
        acc->execNative(QStringLiteral("INSERT INTO QmBalance (NDate, Remark) VALUES ('2024-01-31', 'kept')"));
        acc->execNative(QStringLiteral("INSERT INTO QmSysLog (LogDesc) VALUES ('old')"));
        // Columns of each kind an earlier version may lack: an expression
        // default, a constant default under NOT NULL, a date.
        raw(QStringLiteral("ALTER TABLE Item_Color DROP COLUMN IdenGuid"));
        raw(QStringLiteral("ALTER TABLE QmBalance DROP COLUMN UserID"));
        raw(QStringLiteral("ALTER TABLE QmSysLog DROP COLUMN LogTime"));
    }
    ASSERT_TRUE(sql::initDataFolder(old.path(), &error)) << error.toStdString();

    auto expected = open(fresh.path());
    auto upgraded = open(old.path());
    const Shape want = shapeOf(*expected);
    const Shape have = shapeOf(*upgraded);
    const db::DataPacket views = expected->selectNative(QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE type = 'view'"));
    QStringList viewNames;
    for (const auto &v : views.rows)
        viewNames << v[0].toString();
    for (const auto &[name, columns] : want) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(have.count(name));
        if (viewNames.contains(name)) {
            EXPECT_EQ(have.at(name), columns);
            EXPECT_NO_THROW(upgraded->getRecords(QStringLiteral("SELECT * FROM %1").arg(name), {}));
        } else {
            for (const QString &c : columns)
                EXPECT_TRUE(have.at(name).contains(c)) << c.toStdString();
        }
    }
    EXPECT_NO_THROW(upgraded->getRecords(QStringLiteral("SELECT ColorGroupName, ColorBh FROM vItem_ColorGroupMx"), {}));
    // Every index of a new folder is added, so that an account set made
    // before an index came reads its history through it too.
    auto indexes = [](sql::AccountSet &acc) {
        QStringList out;
        for (const auto &r : acc.selectNative(QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE type = 'index' "
                                                             "AND name NOT LIKE 'sqlite%'")).rows)
            out << r[0].toString();
        return out;
    };
    const QStringList upgradedIndexes = indexes(*upgraded);
    for (const QString &i : indexes(*expected))
        EXPECT_TRUE(upgradedIndexes.contains(i)) << i.toStdString();
    EXPECT_TRUE(upgradedIndexes.contains(QStringLiteral("xsmx_hpbh")));

    // The rows are kept and the new columns filled as their defaults say.
    const db::DataPacket colors = upgraded->getRecords(QStringLiteral("SELECT COUNT(DISTINCT IdenGuid), COUNT(*) FROM Item_Color"), {});
    EXPECT_EQ(colors.rows[0][0].toInt(), 2);
    EXPECT_EQ(colors.rows[0][1].toInt(), 2);
    const db::DataPacket balance = upgraded->getRecords(QStringLiteral("SELECT Remark, UserID FROM QmBalance WHERE NDate = '2024-01-31'"), {});
    ASSERT_EQ(balance.rows.size(), 1u);
    EXPECT_EQ(balance.rows[0][0].toString(), QStringLiteral("kept"));
    EXPECT_EQ(balance.rows[0][1].toString(), QString());
    const db::DataPacket log = upgraded->getRecords(QStringLiteral("SELECT LogTime FROM QmSysLog WHERE LogDesc = 'old'"), {});
    ASSERT_EQ(log.rows.size(), 1u);
    EXPECT_FALSE(log.rows[0][0].isNull());
    // New rows are written as before.
    upgraded->execute(QStringLiteral("INSERT INTO Item_Color (ColorBh, ColorName) VALUES ('B', '蓝')"), {});
    EXPECT_FALSE(upgraded->getRecords(QStringLiteral("SELECT IdenGuid FROM Item_Color WHERE ColorBh = 'B'"), {}).rows[0][0].isNull());

    // Upgrading again changes nothing.
    upgraded.reset();
    ASSERT_TRUE(sql::initDataFolder(old.path(), &error)) << error.toStdString();
    EXPECT_EQ(shapeOf(*open(old.path())), have);
}

// A column an earlier version kept as a number and the schema now declares as
// text (the dictionary's move ways) is text after the upgrade, with the values
// it held, so a client reads the ways and not a 0.
TEST(SqlUpgrade, AColumnNowTextIsRetypedWithItsValues)
{
    QTemporaryDir old;
    QString error;
    ASSERT_TRUE(initPrevious(old.path(), &error)) << error.toStdString();
    const QString read = QStringLiteral("SELECT Col_MoveWay FROM QmDBSetStru WHERE DBName = 'XSMX' ORDER BY Col_ID");
    {
        auto acc = open(old.path());
        acc->execNative(QStringLiteral("INSERT INTO QmDBSetStru (DBName, Col_ID, Col_Name, Col_FieldName, Col_MoveWay) VALUES "
                                       "('XSMX', 1, 'Hpbh', 'Hpbh', 'S_SLUnit'), ('XSMX', 2, 'S_SLUnit', 'S_SLUnit', 'D_DJ'), "
                                       "('XSMX', 3, 'D_DJ', 'D_DJ', 'NEXT_Hpbh'), ('XSMX', 4, 'ZK', 'ZK', 0)"));
        ASSERT_EQ(acc->getRecords(read, {}).fields.at(0).type, db::FieldType::Integer) << "the earlier version's column";
    }
    ASSERT_TRUE(sql::initDataFolder(old.path(), &error)) << error.toStdString();
    for (int pass = 0; pass < 2; ++pass) {  // upgrading again changes nothing
        SCOPED_TRACE(pass);
        auto upgraded = open(old.path());
        const db::DataPacket ways = upgraded->getRecords(read, {});
        ASSERT_EQ(ways.fields.size(), 1u);
        EXPECT_EQ(ways.fields[0].type, db::FieldType::WideString);
        QStringList texts;
        for (const auto &row : ways.rows)
            texts << row[0].toString();
        EXPECT_EQ(texts, (QStringList{QStringLiteral("S_SLUnit"), QStringLiteral("D_DJ"), QStringLiteral("NEXT_Hpbh"), QStringLiteral("0")}));
        EXPECT_EQ(upgraded->selectNative(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('QmDBSetStru') WHERE name LIKE 'lark_prev%'")).rows[0][0].toInt(), 0);
        upgraded.reset();
        ASSERT_TRUE(sql::initDataFolder(old.path(), &error)) << error.toStdString();
    }
}

// SELECT * of a view names each field once, in a new account set and in one
// whose views an earlier version made (the upgrade makes every view again).
TEST(SqlUpgrade, EveryViewNamesEachFieldOnce)
{
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(sql::initDataFolder(dir.path(), &error)) << error.toStdString();
    auto check = [&](const char *when) {
        SCOPED_TRACE(when);
        auto acc = open(dir.path());
        const db::DataPacket views = acc->selectNative(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'view'"));
        ASSERT_GT(views.rows.size(), 10u);
        for (const auto &v : views.rows) {
            const QString view = v[0].toString();
            const db::DataPacket all = acc->getRecords(QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(view), {});
            QSet<QString> seen;
            for (const db::FieldDef &f : all.fields) {
                EXPECT_FALSE(seen.contains(f.name.toLower())) << view.toStdString() << ": " << f.name.toStdString();
                seen.insert(f.name.toLower());
            }
        }
    };
    check("new");
    {
        auto acc = open(dir.path());
        acc->execNative(QStringLiteral("DROP VIEW HpdanEx"));
        acc->execNative(QStringLiteral("CREATE VIEW HpdanEx AS SELECT h.*, h.IsSil AS ISSil, u.UnitName, u.UnitRate "
                                       "FROM Hpdan h JOIN HpdanUnit u ON u.HPIdenGuid = h.IdenGuid"));
    }
    ASSERT_TRUE(sql::initDataFolder(dir.path(), &error)) << error.toStdString();
    check("upgraded");
}

// A start costs the same whatever the history: the upgrade that runs at each
// start brings to the stored form only the dates of the tables not checked
// since their triggers last changed, and reads no other table's rows. A date
// written past the triggers shows whether its table was read.
TEST(SqlUpgrade, AStartReadsTheDatesOfNoTableCheckedBefore)
{
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(sql::initDataFolder(dir.path(), &error)) << error.toStdString();
    ASSERT_TRUE(sql::initDataFolder(dir.path(), &error)) << error.toStdString();
    struct Case {
        const char *what;
        const char *before;
        const char *stored;
    };
    const Case cases[] = {
        {"a table checked under the triggers it has", "", "2024-01-31"},
        {"a table whose triggers changed", "DROP TRIGGER lark_date_QmBalance_ins", "2024-01-31 00:00:00"},
        {"an account set that remembers no check", "DROP TABLE lark_checked_dates", "2024-01-31 00:00:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        {
            auto acc = open(dir.path());
            auto raw = [&](const char *sql) {
                ASSERT_EQ(sqlite3_exec(acc->handle(), sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
            };
            sqlite3_db_config(acc->handle(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
            raw("DELETE FROM QmBalance WHERE Remark = 'past the triggers'");
            raw("INSERT INTO QmBalance (NDate, Remark) VALUES ('2024-01-31', 'past the triggers')");
            sqlite3_db_config(acc->handle(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 1, nullptr);
            if (*c.before)
                raw(c.before);
        }
        ASSERT_TRUE(sql::initDataFolder(dir.path(), &error)) << error.toStdString();
        const db::DataPacket stored = open(dir.path())->selectNative(
            QStringLiteral("SELECT '' || NDate FROM QmBalance WHERE Remark = 'past the triggers'"));
        ASSERT_EQ(stored.rows.size(), 1u);
        EXPECT_EQ(stored.rows[0][0].toString(), QLatin1String(c.stored));
    }
}

// The schema files explain their columns in comments; what a comment says (a
// quote, a comma, a parenthesis) never hides or splits a column to be added.
TEST(SqlUpgrade, ACommentInATableDefinitionHidesNoColumn)
{
    const QString previous = (larktest::sourceDir() + QStringLiteral("/tests/server/sql/previous-schema"));
    QTemporaryDir old, next;
    QString error;
    ASSERT_TRUE(sql::initDataFolderFrom(old.path(), previous + QStringLiteral("/schema"), previous + QStringLiteral("/seed"),
                                        &error))
        << error.toStdString();
    QDir().mkpath(next.filePath(QStringLiteral("schema")));
    for (const QFileInfo &f : QDir(previous + QStringLiteral("/schema")).entryInfoList(QDir::Files)) {
        QFile in(f.filePath());
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(in.readAll());
        if (f.fileName() == QLatin1String("020_Lookups.sql")) {
            const QString at = QStringLiteral("    StopUse bit NOT NULL DEFAULT 0,\n    IdenCol int IDENTITY(1,1),");
            ASSERT_TRUE(text.contains(at));
            text.replace(at, QStringLiteral("    StopUse bit NOT NULL DEFAULT 0,\n"
                                            "    -- the brand's own code at the maker (may differ, see Memo)\n"
                                            "    MakerCode nvarchar(20) NOT NULL DEFAULT '',\n"
                                            "    /* kept for the maker's labels, (old) ones too */ LabelName nvarchar(50),\n"
                                            "    Grade int NOT NULL DEFAULT 0, -- 'A' is 1\n"
                                            "    IdenCol int IDENTITY(1,1),"));
        }
        QFile out(next.filePath(QStringLiteral("schema/") + f.fileName()));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
    }
    ASSERT_TRUE(sql::initDataFolderFrom(old.path(), next.filePath(QStringLiteral("schema")),
                                        previous + QStringLiteral("/seed"), &error))
        << error.toStdString();
    const QStringList columns = shapeOf(*open(old.path())).at(QStringLiteral("item_hpbrand"));
    for (const char *c : {"makercode", "labelname", "grade", "idencol", "idenguid"})
        EXPECT_TRUE(columns.contains(QLatin1String(c))) << c << " in " << columns.join(u',').toStdString();
}

// A folder from before the staff list kept its staff in RydanMx alone: the
// upgrade makes them rows of the staff list with their department, sales
// flag and service, keeps them in RydanMx, and a second upgrade adds nobody.
TEST(SqlUpgrade, TheStaffOfAnOlderFolderJoinTheStaffList)
{
    QTemporaryDir old;
    QString error;
    ASSERT_TRUE(initPrevious(old.path(), &error)) << error.toStdString();
    {
        auto acc = open(old.path());
        acc->execNative(QStringLiteral("INSERT INTO Item_Dept (Key_, Text, Parent) VALUES ('D7-', '老车间', 'O_')"));
        acc->execNative(QStringLiteral("INSERT INTO RydanMx (Rybh, Rymc, Dept, IsSales, StopUse) VALUES "
                                       "('OLD1', '王老五', 'D7-', 1, 0), ('OLD2', '李四', '', 0, 1)"));
    }
    ASSERT_TRUE(sql::initDataFolder(old.path(), &error)) << error.toStdString();
    auto upgraded = open(old.path());
    const auto staff = [&] {
        return upgraded->getRecords(QStringLiteral("SELECT Rybh, Rymc, RyDept, RyDeptmc, IsSales, StopUse FROM Rydan "
                                                   "WHERE Rybh LIKE 'OLD%' ORDER BY Rybh"),
                                    {});
    };
    const db::DataPacket rows = staff();
    ASSERT_EQ(rows.rows.size(), 2u);
    EXPECT_EQ(rows.rows[0][1].toString(), QStringLiteral("王老五"));
    EXPECT_EQ(rows.rows[0][2].toString(), QStringLiteral("D7-"));
    EXPECT_EQ(rows.rows[0][3].toString(), QStringLiteral("老车间"));
    EXPECT_TRUE(rows.rows[0][4].toBool());
    EXPECT_FALSE(rows.rows[0][5].toBool());
    EXPECT_EQ(rows.rows[1][1].toString(), QStringLiteral("李四"));
    EXPECT_TRUE(rows.rows[1][5].toBool()) << "out of service stays out";
    const db::DataPacket documents = upgraded->getRecords(
        QStringLiteral("SELECT Rymc, RyDept, RyDeptText FROM RydanMx WHERE Rybh = 'OLD1'"), {});
    ASSERT_EQ(documents.rows.size(), 1u);
    EXPECT_EQ(documents.rows[0][0].toString(), QStringLiteral("王老五"));
    EXPECT_EQ(documents.rows[0][2].toString(), QStringLiteral("老车间"));

    upgraded.reset();
    ASSERT_TRUE(sql::initDataFolder(old.path(), &error)) << error.toStdString();
    upgraded = open(old.path());
    EXPECT_EQ(staff().rows.size(), 2u);
    EXPECT_EQ(upgraded->getRecords(QStringLiteral("SELECT count(*) FROM Rydan"), {}).rows[0][0].toInt(),
              upgraded->getRecords(QStringLiteral("SELECT count(*) FROM RydanMx"), {}).rows[0][0].toInt());
}

// A folder from before the tools list and the file list took their present
// layout: its programs are listed under the new columns, and a file not
// attached to a record may be kept.
TEST(SqlUpgrade, TheToolsAndFilesOfAnOlderFolderTakeTheNewLayout)
{
    QTemporaryDir old;
    QString error;
    ASSERT_TRUE(initPrevious(old.path(), &error)) << error.toStdString();
    {
        auto acc = open(old.path());
        acc->execNative(QStringLiteral("INSERT INTO QmTools (ToolName, ToolPath) VALUES ('计算器', '/usr/bin/galculator')"));
        acc->execNative(QStringLiteral("CREATE TABLE QmFileEx (LinkGuid uniqueidentifier NOT NULL, FileType nvarchar(50) NOT NULL "
                                       "DEFAULT '', FileName nvarchar(260) NOT NULL DEFAULT '', IdenGuid uniqueidentifier NOT NULL "
                                       "DEFAULT (newid()) PRIMARY KEY)"));
        acc->execNative(QStringLiteral("INSERT INTO QmFileEx (LinkGuid, FileName) VALUES ('{0A000000-0000-0000-0000-000000000001}', 'a.pdf')"));
    }
    ASSERT_TRUE(sql::initDataFolder(old.path(), &error)) << error.toStdString();
    auto upgraded = open(old.path());
    const db::DataPacket tools = upgraded->getRecords(QStringLiteral("SELECT ProgramFile, ProgramName FROM QmTools"), {});
    ASSERT_EQ(tools.rows.size(), 1u);
    EXPECT_EQ(tools.rows[0][0].toString(), QStringLiteral("/usr/bin/galculator"));
    EXPECT_EQ(tools.rows[0][1].toString(), QStringLiteral("计算器"));
    upgraded->execute(QStringLiteral("INSERT INTO QmFileEx (FileName, FileTitle) VALUES ('b.pdf', '价目表')"), {});
    EXPECT_EQ(upgraded->getRecords(QStringLiteral("SELECT count(*) FROM QmFileEx WHERE LinkGuid IS NULL"), {}).rows[0][0].toInt(), 1);
    EXPECT_EQ(upgraded->getRecords(QStringLiteral("SELECT FileName FROM QmFileEx WHERE LinkGuid IS NOT NULL"), {}).rows[0][0].toString(),
              QStringLiteral("a.pdf"));
    EXPECT_EQ(upgraded->selectNative(QStringLiteral("PRAGMA integrity_check")).rows[0][0].toString(), QStringLiteral("ok"));

    // A second upgrade changes nothing.
    upgraded.reset();
    ASSERT_TRUE(sql::initDataFolder(old.path(), &error)) << error.toStdString();
    upgraded = open(old.path());
    EXPECT_EQ(upgraded->getRecords(QStringLiteral("SELECT count(*) FROM QmTools"), {}).rows[0][0].toInt(), 1);
}

// A folder that kept the marketplace key and token of its sale types in
// clear has them scrambled by the next upgrade, under the sale type's code,
// and only once: a later upgrade leaves the stored text as it is.
TEST(SqlUpgrade, MarketplaceKeysKeptInClearAreScrambledOnce)
{
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(sql::initDataFolder(dir.path(), &error)) << error.toStdString();
    {
        auto acc = open(dir.path());
        acc->execNative(QStringLiteral("DROP TABLE lark_marketplace_keys_scrambled"));
        acc->execNative(QStringLiteral("UPDATE Item_XSType SET pp_SECKEY = 'sec-01', pp_token = 'tok-01' WHERE ItemBh = '01'"));
    }
    const auto stored = [&] {
        auto acc = open(dir.path());
        const db::DataPacket p =
            acc->selectNative(QStringLiteral("SELECT pp_SECKEY, pp_token FROM Item_XSType WHERE ItemBh IN ('01', '02') ORDER BY ItemBh"));
        return std::vector<QString>{p.rows[0][0].toString(), p.rows[0][1].toString(), p.rows[1][0].toString(),
                                    p.rows[1][1].toString()};
    };
    ASSERT_TRUE(sql::initDataFolder(dir.path(), &error)) << error.toStdString();
    const std::vector<QString> once = stored();
    EXPECT_NE(once[0], QStringLiteral("sec-01"));
    EXPECT_NE(once[1], QStringLiteral("tok-01"));
    EXPECT_EQ(io::unscrambleText(once[0], QStringLiteral("01")), std::optional<QString>(QStringLiteral("sec-01")));
    EXPECT_EQ(io::unscrambleText(once[1], QStringLiteral("01")), std::optional<QString>(QStringLiteral("tok-01")));
    EXPECT_EQ(once[2], QString());  // nothing to hide stays empty
    ASSERT_TRUE(sql::initDataFolder(dir.path(), &error)) << error.toStdString();
    EXPECT_EQ(stored(), once);
}

// An account set made before the partners' balances and the goods' latest
// purchases were kept gains them from its history.
TEST(SqlUpgrade, KeptBalancesAndLastPurchasesAreFilledFromTheHistory)
{
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(sql::initDataFolder(dir.path(), &error)) << error.toStdString();
    const char *const kept[] = {"lark_partner_due", "lark_last_purchase"};
    const QString balances = QStringLiteral(
        "SELECT ItemBh, CAST(round(total(CASE WHEN NoType = 0 THEN J_JEWF END), 4) AS REAL), "
        "CAST(round(total(CASE WHEN NoType = 1 THEN J_JEWF END), 4) AS REAL) "
        "FROM %1 GROUP BY ItemBh ORDER BY ItemBh");
    const QString held = QStringLiteral("SELECT ItemBh, CAST(J_DUE AS REAL), CAST(J_Advance AS REAL) FROM %1 WHERE ItemBh IN (SELECT ItemBh FROM %2) ORDER BY ItemBh");
    const QString lastOfAll = QStringLiteral(
        "SELECT h.Hpbh, (SELECT j.ItemBh || ' ' || j.NDate || ' ' || m.D_DJ FROM JHMx m JOIN JH j ON j.IdenGuid = m.BillGuid "
        "WHERE m.Hpbh = h.Hpbh AND j.ISOK = 1 AND j.UserVoid = '' ORDER BY j.NDate DESC, j.IdenCol DESC, m.IdenCol DESC LIMIT 1) "
        "FROM Hpdan h ORDER BY h.Hpbh");
    const QString lastKept = QStringLiteral("SELECT h.Hpbh, (SELECT k.ItemBh || ' ' || k.NDate || ' ' || k.D_DJ FROM lark_last_purchase k "
                                            "WHERE k.Hpbh = h.Hpbh) FROM Hpdan h ORDER BY h.Hpbh");
    auto rowsOf = [](sql::AccountSet &acc, const QString &sql) { return acc.selectNative(sql).rows; };
    {
        auto acc = open(dir.path());
        ASSERT_GT(acc->selectNative(QStringLiteral("SELECT COUNT(*) FROM Khysmx")).rows[0][0].toInt(), 0);
        ASSERT_GT(acc->selectNative(QStringLiteral("SELECT COUNT(*) FROM lark_last_purchase")).rows[0][0].toInt(), 0);
        for (const char *table : kept)
            acc->execNative(QStringLiteral("DROP TABLE %1").arg(QLatin1String(table)));
    }
    ASSERT_TRUE(sql::initDataFolder(dir.path(), &error)) << error.toStdString();
    auto acc = open(dir.path());
    EXPECT_EQ(rowsOf(*acc, held.arg(QStringLiteral("KhdanEx"), QStringLiteral("Khysmx"))),
              rowsOf(*acc, balances.arg(QStringLiteral("Khysmx"))));
    EXPECT_EQ(rowsOf(*acc, held.arg(QStringLiteral("GysdanEx"), QStringLiteral("Gysyfmx"))),
              rowsOf(*acc, balances.arg(QStringLiteral("Gysyfmx"))));
    EXPECT_EQ(rowsOf(*acc, lastKept), rowsOf(*acc, lastOfAll));
}

// A folder whose open items knew one kind (4) for all money taken or paid
// ahead, kept opening advances as openings and payable adjustments as 3, with
// the opening items' triggers of then: the upgrade gives every item the kind
// it has now once, keeps every partner's balances to the cent, and replaces
// the old triggers, so that an opening advance entered afterwards is one item
// of its own kind.
TEST(SqlUpgrade, MoneyTakenAheadGetsAKindOfItsOwn)
{
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(sql::initDataFolder(dir.path(), &error)) << error.toStdString();
    const QString balances = QStringLiteral("SELECT Ledger, ItemBh, J_Opening, J_Due, J_Advance, J_Deposit FROM lark_partner_due "
                                            "ORDER BY Ledger, ItemBh");
    db::DataPacket before;
    {
        auto acc = open(dir.path());
        acc->execNative(QStringLiteral(
            "INSERT INTO Khysmx (BillType, NoType, BillTable, BillNo, NDate, ItemBh, J_JESUM, J_JEHSSUM, J_JEWF, IdenGuid) VALUES "
            "(5, 1, 'XSSK', 'SK-OLD-1', '2026-12-01', 'K001', 10.01, 10.01, 10.01, '{0AD00000-0000-0000-0000-000000000001}'), "
            "(6, 5, 'XSSK', 'SK-OLD-2', '2026-12-01', 'K001', 20.02, 20.02, 20.02, '{0AD00000-0000-0000-0000-000000000002}')"));
        acc->execNative(QStringLiteral(
            "INSERT INTO Gysyfmx (BillType, NoType, BillTable, BillNo, NDate, ItemBh, J_JESUM, J_JEHSSUM, J_JEWF, IdenGuid) VALUES "
            "(3, 1, 'JHFK', 'FK-OLD-1', '2026-12-01', 'G001', 30.03, 30.03, 30.03, '{0AD00000-0000-0000-0000-000000000003}')"));
        // The numbering and the triggers of then.
        acc->execNative(QStringLiteral("UPDATE Khysmx SET BillType = CASE WHEN BillTable = 'khdanQc' THEN 0 ELSE 4 END "
                                       "WHERE NoType IN (1, 5)"));
        acc->execNative(QStringLiteral("UPDATE Gysyfmx SET BillType = CASE BillType WHEN 3 THEN 4 ELSE 3 END WHERE BillType IN (3, 4)"));
        for (const char *t : {"khdanQc_open_item", "khdanQc_item_change", "GysdanQc_open_item", "GysdanQc_item_change"})
            acc->execNative(QStringLiteral("DROP TRIGGER %1").arg(QLatin1String(t)));
        acc->execNative(QStringLiteral(
            "CREATE TRIGGER khdanQc_item AFTER INSERT ON khdanQc BEGIN "
            "INSERT INTO Khysmx (BillType, NoType, BillTable, BillNo, NDate, ItemBh, J_JESUM, J_JEHSSUM, J_JEFK, J_JEWF, IdenGuid) "
            "SELECT 0, new.NType, 'khdanQc', '期初', new.NDate, k.ItemBh, new.J_JE, new.J_JE, new.J_JEFK, new.J_JE - new.J_JEFK, "
            "new.IdenGuid FROM Khdan k WHERE k.IdenGuid = new.GysIdenGuid; END"));
        acc->execNative(QStringLiteral("CREATE TRIGGER khdanQc_change AFTER UPDATE OF NType, NDate, J_JE ON khdanQc BEGIN "
                                       "UPDATE Khysmx SET NoType = new.NType WHERE IdenGuid = old.IdenGuid; END"));
        acc->execNative(QStringLiteral("DROP TABLE lark_item_kinds"));
        ASSERT_GT(acc->selectNative(QStringLiteral("SELECT count(*) FROM Khysmx WHERE BillType = 0 AND NoType = 1")).rows[0][0].toInt(), 0)
            << "the demo firm has an opening advance";
        ASSERT_GT(acc->selectNative(QStringLiteral("SELECT count(*) FROM Gysyfmx WHERE BillType = 3 AND BillTable = 'JHAdj'")).rows[0][0].toInt(), 0)
            << "and a payable adjustment";
        before = acc->selectNative(balances);
    }
    ASSERT_TRUE(sql::initDataFolder(dir.path(), &error)) << error.toStdString();
    auto acc = open(dir.path());
    auto count = [&acc](const char *sql) { return acc->selectNative(QLatin1String(sql)).rows[0][0].toInt(); };
    EXPECT_EQ(count("SELECT count(*) FROM Khysmx WHERE (NoType = 1) <> (BillType = 5) OR (NoType = 5) <> (BillType = 6)"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM Khysmx WHERE BillType = 5 AND BillTable = 'khdanQc'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM Gysyfmx WHERE (NoType = 1) <> (BillType = 3)"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM Gysyfmx WHERE BillTable = 'JHAdj' AND BillType <> 4"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name IN ('khdanQc_item', 'khdanQc_change')"), 0);
    const db::DataPacket after = acc->selectNative(balances);
    ASSERT_EQ(after.rows.size(), before.rows.size());
    for (size_t i = 0; i < after.rows.size(); ++i)
        for (size_t c = 0; c < after.rows[i].size(); ++c)
            EXPECT_EQ(after.rows[i][c].toString(), before.rows[i][c].toString()) << before.rows[i][1].toString().toStdString();

    // An opening advance and a change of an opening balance into an advance,
    // entered after the upgrade.
    acc->execNative(QStringLiteral("INSERT INTO khdanQc (GysIdenGuid, NDate, NType, J_JE, J_JEHS, J_JEWF, IdenGuid) "
                                   "SELECT IdenGuid, '2026-01-01', 1, 40.04, 40.04, 0, '{0AD00000-0000-0000-0000-000000000004}' "
                                   "FROM Khdan WHERE ItemBh = 'K001'"));
    EXPECT_EQ(count("SELECT count(*) FROM Khysmx WHERE IdenGuid = '{0AD00000-0000-0000-0000-000000000004}' AND BillType = 5"), 1);
    acc->execNative(QStringLiteral("UPDATE khdanQc SET NType = 5 WHERE IdenGuid = '{0AD00000-0000-0000-0000-000000000004}'"));
    EXPECT_EQ(count("SELECT count(*) FROM Khysmx WHERE IdenGuid = '{0AD00000-0000-0000-0000-000000000004}' AND BillType = 6 "
                    "AND NoType = 5"),
              1);
}

// The data warnings window's module and open right reach an account set made
// before them once: its users who manage users get it ticked; a right taken
// away afterwards stays away on the next start.
TEST(SqlUpgrade, AnOlderAccountSetGetsTheWarningWindowsRightOnce)
{
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(sql::initDataFolder(dir.path(), &error)) << error.toStdString();
    const QString module = QStringLiteral("003NJXC-168MQmWarningHint-");
    const auto right = [&](const char *user) {
        auto acc = open(dir.path());
        const db::DataPacket p = acc->selectNative(
            QStringLiteral("SELECT IsChecked FROM UserPower WHERE UserID = ? AND ModuleKey_ = ? AND PowerID = 'acOpen'"),
            {QString::fromLatin1(user), module});
        return p.rows.empty() ? -1 : p.rows[0][0].toBool() ? 1 : 0;
    };
    EXPECT_EQ(right("SYSTEM"), 1);
    EXPECT_EQ(right("0001"), 1);
    {
        auto acc = open(dir.path());
        acc->execNative(QStringLiteral("DROP TABLE lark_warning_hint_right"));
        acc->execNative(QStringLiteral("DELETE FROM QmModule WHERE Key_ = ?"), {module});
        acc->execNative(QStringLiteral("DELETE FROM QmModulePower WHERE ModuleKey_ = ?"), {module});
        acc->execNative(QStringLiteral("DELETE FROM UserPower WHERE ModuleKey_ = ?"), {module});
    }
    EXPECT_EQ(right("SYSTEM"), -1);
    ASSERT_TRUE(sql::initDataFolder(dir.path(), &error)) << error.toStdString();
    EXPECT_EQ(right("SYSTEM"), 1);
    EXPECT_EQ(right("0001"), 1) << "the clerk may open quick-warning lists";
    {
        auto acc = open(dir.path());
        EXPECT_EQ(acc->selectNative(QStringLiteral("SELECT count(*) FROM QmModule WHERE Key_ = ?"), {module}).rows[0][0].toInt(), 1);
        acc->execNative(QStringLiteral("UPDATE UserPower SET IsChecked = 0 WHERE UserID = '0001' AND ModuleKey_ = ?"), {module});
    }
    ASSERT_TRUE(sql::initDataFolder(dir.path(), &error)) << error.toStdString();
    EXPECT_EQ(right("0001"), 0);
}

namespace {

// What an account set's catalogue says of itself: data sets reading tables
// without source tables, source tables not catalogued, catalogued tables
// whose column rows differ from the file's columns.
QStringList catalogueGaps(sql::AccountSet &acc)
{
    QStringList gaps;
    for (const auto &r : acc.selectNative(QStringLiteral("SELECT DbName FROM QmDBSetInfo WHERE FROMDB = '' "
                                                         "AND CAST(DBSQL AS TEXT) LIKE 'select%from%'")).rows)
        gaps << QStringLiteral("no sources: ") + r[0].toString();
    for (const auto &r : acc.selectNative(QStringLiteral("SELECT DbName, FROMDB FROM QmDBSetInfo WHERE FROMDB <> ''")).rows)
        for (const QString &t : r[1].toString().split(u';'))
            if (acc.selectNative(QStringLiteral("SELECT count(*) FROM QmDBInfo i WHERE i.DBNAME = ? COLLATE NOCASE "
                                                "AND (SELECT count(*) FROM QmDBStruInfo s WHERE s.DbSetIdenGuid = i.IdenGuid) "
                                                "= (SELECT count(*) FROM pragma_table_info(?))"),
                                 {t, t})
                    .rows[0][0]
                    .toInt()
                != 1)
                gaps << r[0].toString() + QStringLiteral(" reads ") + t;
    return gaps;
}

QString captionOf(sql::AccountSet &acc, const char *table, const char *column)
{
    const db::DataPacket p = acc.selectNative(QStringLiteral("SELECT Col_Caption FROM QmDBStruInfo WHERE DBName = ? AND Col_Name = ?"),
                                              {QString::fromLatin1(table), QString::fromLatin1(column)});
    return p.rows.empty() ? QStringLiteral("<none>") : p.rows[0][0].toString();
}

}  // namespace

// The demo account set, a new one and one made before the catalogue was
// filled: each data set lists the tables it reads, and each of them stands
// in the catalogue with all its columns, captioned as the data sets caption
// them; what a user catalogued himself is kept.
TEST(SqlUpgrade, EveryAccountSetHasItsCatalogueFilledFromItsDataSets)
{
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(sql::initDataFolder(dir.path(), &error)) << error.toStdString();
    sql::createEmptyAccountSet(dir.path(), {QStringLiteral("NewFirm"), QStringLiteral("新帐套"), QStringLiteral("新公司"), QString(),
                                            QString(), QDateTime(QDate(2026, 1, 1), QTime(0, 0))});
    for (const char *name : {"LarkData", "NewFirm"}) {
        SCOPED_TRACE(name);
        auto acc = sql::AccountSet::open(dir.path(), QString::fromLatin1(name), sql::standardProcedures());
        EXPECT_GT(acc->selectNative(QStringLiteral("SELECT count(*) FROM QmDBInfo")).rows[0][0].toInt(), 20);
        EXPECT_EQ(catalogueGaps(*acc), QStringList());
        EXPECT_EQ(captionOf(*acc, "UserInfo", "UserID"), QStringLiteral("编号"));
        EXPECT_EQ(captionOf(*acc, "CkType", "Text"), QStringLiteral("名称"));
        const db::DataPacket goods = acc->selectNative(
            QStringLiteral("SELECT Col_TypeName, Col_len FROM QmDBStruInfo WHERE DBName = 'Hpdan' AND Col_Name = 'Hpbh'"));
        ASSERT_EQ(goods.rows.size(), 1u);
        EXPECT_EQ(goods.rows[0][0].toString(), QStringLiteral("nvarchar"));
        EXPECT_EQ(goods.rows[0][1].toInt(), 30);
        EXPECT_NE(captionOf(*acc, "Hpdan", "Hpbh"), QString());
    }

    // An older account set: filled once, its own rows kept.
    {
        auto acc = open(dir.path());
        acc->execNative(QStringLiteral("DROP TABLE lark_dictionary_catalogue"));
        acc->execNative(QStringLiteral("DELETE FROM QmDBStruInfo WHERE DBName <> 'UserInfo'"));
        acc->execNative(QStringLiteral("DELETE FROM QmDBInfo WHERE DBNAME <> 'UserInfo'"));
        acc->execNative(QStringLiteral("UPDATE QmDBStruInfo SET Col_Caption = '用户号' WHERE DBName = 'UserInfo' AND Col_Name = 'UserID'"));
        acc->execNative(QStringLiteral("UPDATE QmDBSetInfo SET FROMDB = ''"));
        acc->execNative(QStringLiteral("UPDATE QmDBSetInfo SET FROMDB = 'Hpdan' WHERE DbName = 'UserInfo'"));
    }
    ASSERT_TRUE(sql::initDataFolder(dir.path(), &error)) << error.toStdString();
    auto acc = open(dir.path());
    EXPECT_EQ(captionOf(*acc, "UserInfo", "UserID"), QStringLiteral("用户号"));
    EXPECT_EQ(acc->selectNative(QStringLiteral("SELECT FROMDB FROM QmDBSetInfo WHERE DbName = 'UserInfo'")).rows[0][0].toString(),
              QStringLiteral("Hpdan"));
    EXPECT_EQ(captionOf(*acc, "CkType", "Text"), QStringLiteral("名称"));
    EXPECT_EQ(catalogueGaps(*acc), QStringList());
}

// The vehicles list: a new account set has its table, data set and columns
// once; an account set made before the list had a table gains all three on
// the next start, and keeps its vehicles and its own captions afterwards.
TEST(SqlUpgrade, AnOlderAccountSetGetsTheVehiclesListOnce)
{
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(sql::initDataFolder(dir.path(), &error)) << error.toStdString();
    const auto count = [&](const char *sql) {
        auto acc = open(dir.path());
        return acc->selectNative(QString::fromUtf8(sql)).rows[0][0].toInt();
    };
    const char *sets = "SELECT count(*) FROM QmDBSetInfo WHERE DbName = 'Item_Car' AND CAST(DBSQL AS TEXT) LIKE '%Item_Car%'";
    const char *columns = "SELECT count(*) FROM QmDBSetStru WHERE DBName = 'Item_Car'";
    EXPECT_EQ(count(sets), 1);
    EXPECT_EQ(count(columns), 3);
    {
        auto acc = open(dir.path());
        acc->execNative(QStringLiteral("DROP TABLE Item_Car"));
        acc->execNative(QStringLiteral("DELETE FROM QmDBSetInfo WHERE DbName = 'Item_Car'"));
        acc->execNative(QStringLiteral("DELETE FROM QmDBSetStru WHERE DBName = 'Item_Car'"));
    }
    ASSERT_TRUE(sql::initDataFolder(dir.path(), &error)) << error.toStdString();
    EXPECT_EQ(count(sets), 1);
    EXPECT_EQ(count(columns), 3);
    {
        auto acc = open(dir.path());
        acc->execNative(QStringLiteral("INSERT INTO Item_Car (ItemBh, ItemName) VALUES ('浙A12345', '厢式货车')"));
        acc->execNative(QStringLiteral("UPDATE QmDBSetStru SET Col_Caption = '车牌' WHERE DBName = 'Item_Car' AND Col_Name = 'ItemBh'"));
    }
    ASSERT_TRUE(sql::initDataFolder(dir.path(), &error)) << error.toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM Item_Car WHERE ItemBh = '浙A12345' AND ItemName = '厢式货车'"), 1);
    EXPECT_EQ(count(columns), 3);
    EXPECT_EQ(count("SELECT count(*) FROM QmDBSetStru WHERE DBName = 'Item_Car' AND Col_Caption = '车牌'"), 1);
}

// A folder whose price steps carried no delivery date: the upgrade dates
// each step by its delivery and replaces the index of the steps by the one
// that reads the latest price directly.
TEST(SqlUpgrade, PriceStepsAreDatedByTheirDeliveries)
{
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(sql::initDataFolder(dir.path(), &error)) << error.toStdString();
    const QString undated = QStringLiteral("SELECT COUNT(*) FROM lark_posting p LEFT JOIN XS x ON x.IdenGuid = p.BillGuid "
                                           "WHERE p.Kind = 'P' AND p.SaleDate IS NOT x.NDate");
    const QString indexes = QStringLiteral("SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master WHERE "
                                           "name IN ('lark_posting_Price', 'lark_posting_LastPrice') ORDER BY name)");
    {
        auto acc = open(dir.path());
        ASSERT_GT(acc->selectNative(QStringLiteral("SELECT COUNT(*) FROM lark_posting WHERE Kind = 'P'")).rows[0][0].toInt(), 0);
        EXPECT_EQ(acc->selectNative(undated).rows[0][0].toInt(), 0);
        EXPECT_EQ(acc->selectNative(indexes).rows[0][0].toString(), QStringLiteral("lark_posting_LastPrice"));
        for (const char *sql : {"DROP INDEX lark_posting_LastPrice", "ALTER TABLE lark_posting DROP COLUMN SaleDate",
                                "CREATE INDEX lark_posting_Price ON lark_posting (Target, Hpbh, Scpc) WHERE Kind = 'P'"})
            acc->execNative(QString::fromLatin1(sql));
    }
    ASSERT_TRUE(sql::initDataFolder(dir.path(), &error)) << error.toStdString();
    auto acc = open(dir.path());
    EXPECT_EQ(acc->selectNative(undated).rows[0][0].toInt(), 0);
    EXPECT_EQ(acc->selectNative(indexes).rows[0][0].toString(), QStringLiteral("lark_posting_LastPrice"));
}

namespace {

// The catalogue's own file, as the server keeps it (its functions too, for
// the triggers on its tables).
class Catalogue
{
public:
    explicit Catalogue(const QString &dir)
    {
        sqlite3_open_v2(QFile::encodeName(QDir(dir).filePath(QStringLiteral("AccMaster.db"))).constData(), &m_db,
                        SQLITE_OPEN_READWRITE, nullptr);
        sql::registerTsqlFunctions(m_db);
    }
    ~Catalogue() { sqlite3_close_v2(m_db); }
    QByteArray blob(const QString &type)
    {
        QByteArray out;
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(m_db, "SELECT RptMemo2 FROM QmSysReport WHERE RptType = ?", -1, &st, nullptr);
        const QByteArray t = type.toUtf8();
        sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW)
            out = QByteArray(static_cast<const char *>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
        sqlite3_finalize(st);
        return out;
    }
    void setBlob(const QString &type, const QByteArray &bytes)
    {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(m_db, "UPDATE QmSysReport SET RptMemo2 = ? WHERE RptType = ?", -1, &st, nullptr);
        sqlite3_bind_blob(st, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        const QByteArray t = type.toUtf8();
        sqlite3_bind_text(st, 2, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE) << sqlite3_errmsg(m_db);
        sqlite3_finalize(st);
    }
    void exec(const char *sql) { EXPECT_EQ(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(m_db); }

private:
    sqlite3 *m_db = nullptr;
};

report::ReportTemplate templateOf(const QByteArray &stored)
{
    return report::ReportTemplate::load(io::decompressSized(stored));
}

}  // namespace

// Print templates stored by an older version add the lines' quantities into
// one total whatever their units (3 boxes and 5 bottles print 8). The upgrade
// rewrites them, in the catalogue and in an account set's own templates, to
// print the bill's quantity total, once; the rest of a template, the
// production bills' totals and what is no template stay as they were.
TEST(SqlUpgrade, StoredTemplatesPrintTheBillsQuantityTotalNoMoreTheLinesAddedUp)
{
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(sql::initDataFolder(dir.path(), &error)) << error.toStdString();
    const QString oldTotal = QStringLiteral("[SUM(SqlDetail.\"S_SLUnit\")]");
    QByteArray current, pieceRate, older;
    {
        Catalogue master(dir.path());
        current = master.blob(QStringLiteral("BillXS"));
        pieceRate = master.blob(QStringLiteral("BillPePieceRate"));
        ASSERT_FALSE(current.isEmpty());
        ASSERT_TRUE(QString::fromUtf8(io::decompressSized(pieceRate)).contains(QStringLiteral("S_SLUnit")));
        report::ReportTemplate t = templateOf(current);
        report::ReportObject *qty = t.findObject(QStringLiteral("MemoTotalQty"));
        ASSERT_NE(qty, nullptr);
        ASSERT_EQ(qty->text, QStringLiteral("[BillQtySUM]"));
        qty->text = oldTotal;
        older = io::compressSized(t.save());
        master.setBlob(QStringLiteral("BillXS"), older);
        master.exec("DROP TABLE lark_report_qty_totals");
    }
    {
        auto acc = open(dir.path());
        acc->execNative(QStringLiteral("INSERT INTO QmSysReport (RptType, RptName, RptMemo2) VALUES ('BillJH', '自定入库单', ?)"),
                        {db::Variant(older)});
        acc->execNative(QStringLiteral("INSERT INTO QmSysReport (RptType, RptName, RptMemo2) VALUES ('BillJH', '旧格式', ?)"),
                        {db::Variant(QByteArray("not a template"))});
        acc->execNative(QStringLiteral("DROP TABLE lark_report_qty_totals"));
    }
    const auto own = [&](const char *name) {
        auto acc = open(dir.path());
        const db::DataPacket p = acc->selectNative(QStringLiteral("SELECT RptMemo2 FROM QmSysReport WHERE RptName = ?"),
                                                   {QString::fromUtf8(name)});
        return p.rows.empty() ? QByteArray() : p.rows[0][0].toBytes();
    };
    ASSERT_EQ(own("自定入库单"), older);

    ASSERT_TRUE(sql::initDataFolder(dir.path(), &error)) << error.toStdString();
    {
        Catalogue master(dir.path());
        EXPECT_TRUE(templateOf(master.blob(QStringLiteral("BillXS"))) == templateOf(current))
            << "the catalogue's template is the current one again";
        EXPECT_EQ(master.blob(QStringLiteral("BillPePieceRate")), pieceRate);
    }
    EXPECT_TRUE(templateOf(own("自定入库单")) == templateOf(current)) << "the account set's own template";
    EXPECT_EQ(own("旧格式"), QByteArray("not a template"));

    // Once: a total a user writes again afterwards is his.
    {
        auto acc = open(dir.path());
        acc->execNative(QStringLiteral("UPDATE QmSysReport SET RptMemo2 = ? WHERE RptName = '自定入库单'"), {db::Variant(older)});
    }
    ASSERT_TRUE(sql::initDataFolder(dir.path(), &error)) << error.toStdString();
    EXPECT_EQ(own("自定入库单"), older);
}

// The goods and customer lists' templates of an older version took their
// rows from "SqlDetail", which a list window does not print, and their
// preview stopped. The upgrade points them, in the catalogue and in an
// account set's own copy, at the list's rows once; a bill's template keeps
// its lines.
TEST(SqlUpgrade, AnOlderListTemplatePrintsTheListsRows)
{
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(sql::initDataFolder(dir.path(), &error)) << error.toStdString();
    const auto detailRows = [](report::ReportTemplate t) {
        for (report::ReportPage &page : t.pages)
            for (report::Band &band : page.bands) {
                if (band.dataSet == QLatin1String("SqlItem"))
                    band.dataSet = QStringLiteral("SqlDetail");
                for (report::ReportObject &o : band.objects)
                    o.text.replace(QLatin1String("[SqlItem."), QLatin1String("[SqlDetail."));
            }
        return io::compressSized(t.save());
    };
    QByteArray current, bill, older;
    {
        Catalogue master(dir.path());
        current = master.blob(QStringLiteral("Item_Khdan"));
        bill = master.blob(QStringLiteral("BillXS"));
        ASSERT_FALSE(current.isEmpty());
        older = detailRows(templateOf(current));
        ASSERT_FALSE(templateOf(older) == templateOf(current));
        master.setBlob(QStringLiteral("Item_Khdan"), older);
        master.exec("DROP TABLE lark_report_list_rows");
    }
    {
        auto acc = open(dir.path());
        acc->execNative(QStringLiteral("INSERT INTO QmSysReport (RptType, RptName, RptMemo2) VALUES ('Item_Khdan', '客户清单', ?)"),
                        {db::Variant(older)});
        acc->execNative(QStringLiteral("DROP TABLE lark_report_list_rows"));
    }
    ASSERT_TRUE(sql::initDataFolder(dir.path(), &error)) << error.toStdString();
    {
        Catalogue master(dir.path());
        EXPECT_TRUE(templateOf(master.blob(QStringLiteral("Item_Khdan"))) == templateOf(current));
        EXPECT_EQ(master.blob(QStringLiteral("BillXS")), bill) << "a bill's template keeps its lines";
    }
    auto acc = open(dir.path());
    const db::DataPacket p = acc->selectNative(QStringLiteral("SELECT RptMemo2 FROM QmSysReport WHERE RptName = '客户清单'"));
    ASSERT_EQ(p.rows.size(), 1u);
    EXPECT_TRUE(templateOf(p.rows[0][0].toBytes()) == templateOf(current)) << "the account set's own copy";
}

// The branches' and batches' pick dialogs: a new account set has their search
// conditions; one made before them gains them on the next start, once, next
// to its own conditions, and a condition the firm took away later stays away.
TEST(SqlUpgrade, AnOlderAccountSetGetsThePickDialogsConditionsOnce)
{
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(sql::initDataFolder(dir.path(), &error)) << error.toStdString();
    const auto fields = [&](const char *set) {
        auto acc = open(dir.path());
        QStringList out;
        for (const auto &row : acc->selectNative(QStringLiteral("SELECT Col_Field FROM QmDBSetQuery WHERE DBNAME = '%1' "
                                                                "ORDER BY Col_Index, Col_Field").arg(QLatin1String(set))).rows)
            out << row[0].toString();
        return out.join(u',');
    };
    const QString dist = QStringLiteral("KhdanEx.ItemBh,KhdanEx.Itemmc,KhdanEx.py");
    const QString batches = QStringLiteral("Inventory.Scpc,Inventory.Scpc2,Inventory.SCDate");
    EXPECT_EQ(fields("KhdanSelectDist"), dist);
    EXPECT_EQ(fields("QBillSelectSCPC"), batches);
    {
        auto acc = open(dir.path());
        acc->execNative(QStringLiteral("DELETE FROM QmDBSetQuery WHERE DBNAME IN ('KhdanSelectDist', 'QBillSelectSCPC', 'XSSelectOrder')"));
        acc->execNative(QStringLiteral("DROP TABLE lark_pick_conditions"));
        acc->execNative(QStringLiteral("INSERT INTO QmDBSetQuery (DBNAME, Col_Index, Col_Field, Col_Caption, Col_FieldType, Col_QryType) "
                                       "VALUES ('KhdanSelectDist', 9, 'KhdanEx.Tel', '电话', 'nvarchar', 'Like')"));
    }
    ASSERT_TRUE(sql::initDataFolder(dir.path(), &error)) << error.toStdString();
    EXPECT_EQ(fields("KhdanSelectDist"), dist + QStringLiteral(",KhdanEx.Tel"));
    EXPECT_EQ(fields("QBillSelectSCPC"), batches);
    EXPECT_EQ(fields("XSSelectOrder"), QStringLiteral("XSOrder.BillNo,XSOrder.NDate,XSOrderMx.Hpbh"));
    {
        auto acc = open(dir.path());
        acc->execNative(QStringLiteral("DELETE FROM QmDBSetQuery WHERE DBNAME = 'QBillSelectSCPC' AND Col_Field = 'Inventory.SCDate'"));
    }
    ASSERT_TRUE(sql::initDataFolder(dir.path(), &error)) << error.toStdString();
    EXPECT_EQ(fields("QBillSelectSCPC"), QStringLiteral("Inventory.Scpc,Inventory.Scpc2"));
}
