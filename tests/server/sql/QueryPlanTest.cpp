// History does not slow a clerk's step: over an account set of 20,000 stored
// bills, every statement that the server runs for line entry, for a save with
// its posting and for the browse page finds its rows through an index. Each
// statement run is caught as SQLite prepares it and read back as SQLite's
// program: a cursor on a bill or movement table that starts from its first
// or last row and steps on walks the whole table (or a whole index of it),
// and fails here;
// a partial index of the open bills alone may be walked.
#include "SqlFixture.h"

#include "server/demo/DemoVolume.h"
#include "support/DeltaRecords.h"

#include <sqlite3.h>

#include <QSet>

#include <map>
#include <set>

using larktest::column;
using larktest::inserted;

namespace {

// The account set is made once for the suite: 20,000 bills take seconds.
class QueryPlans : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        QString error;
        ASSERT_TRUE(sql::initDataFolder(dir->path(), &error)) << error.toStdString();
        sql::addDemoVolume(dir->path(), QStringLiteral("LarkData"), 20000);
        account = sql::AccountSet::open(dir->path(), QStringLiteral("LarkData"), sql::standardProcedures()).release();
    }
    static void TearDownTestSuite()
    {
        delete account;
        delete dir;
    }

    // The statements that `step` makes SQLite run, each once.
    static QStringList statementsOf(const std::function<void()> &step)
    {
        QStringList seen;
        sqlite3_trace_v2(account->handle(), SQLITE_TRACE_STMT,
                         [](unsigned, void *context, void *statement, void *text) {
                             // Trigger programs come as comments; they are read with their statement.
                             if (QByteArray(static_cast<const char *>(text)).startsWith("--"))
                                 return 0;
                             auto *list = static_cast<QStringList *>(context);
                             const QString sql = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(statement)));
                             if (!list->contains(sql))
                                 list->append(sql);
                             return 0;
                         },
                         &seen);
        try {
            step();
        } catch (...) {
            sqlite3_trace_v2(account->handle(), 0, nullptr, nullptr);
            throw;
        }
        sqlite3_trace_v2(account->handle(), 0, nullptr, nullptr);
        return seen;
    }

    // The tables that grow with every bill: the bill families and what their
    // posting and saving write.
    static QSet<QString> historyTables()
    {
        QSet<QString> tables = {QStringLiteral("lark_posting"), QStringLiteral("lark_account_posting"),
                                QStringLiteral("Khysmx"), QStringLiteral("Gysyfmx"), QStringLiteral("QmSysLog"),
                                QStringLiteral("InvenSil")};
        for (const auto &r : account->selectNative(QStringLiteral("SELECT DISTINCT BillTable FROM No_BillID")).rows)
            for (const char *part : {"", "Mx", "Rag", "Sil"})
                tables.insert((r[0].toString() + QLatin1String(part)).toLower());
        QSet<QString> lower;
        for (const QString &t : tables)
            lower.insert(t.toLower());
        return lower;
    }

    // The history tables that a statement's program walks from end to end:
    // a cursor of the main database opened on a table or an index of one and
    // started by Rewind or Last.
    static QStringList walkedTables(const QString &sql)
    {
        static const QSet<QString> watched = historyTables();
        std::map<int, QString> tableOfRoot;
        // A partial index holds the few open rows, not the history.
        for (const auto &r : account->selectNative(QStringLiteral("SELECT rootpage, tbl_name FROM main.sqlite_master "
                                                                  "WHERE rootpage > 0 AND (type = 'table' OR sql IS NULL "
                                                                  "OR sql NOT LIKE '% WHERE %')")).rows)
            tableOfRoot[r[0].toInt()] = r[1].toString().toLower();
        sqlite3_stmt *program = nullptr;
        const QByteArray text = "EXPLAIN " + sql.toUtf8();
        if (sqlite3_prepare_v2(account->handle(), text.constData(), int(text.size()), &program, nullptr) != SQLITE_OK) {
            sqlite3_finalize(program);
            return {QStringLiteral("(cannot explain: %1)").arg(QString::fromUtf8(sqlite3_errmsg(account->handle())))};
        }
        // Cursors are numbered per program: a trigger's program starts its
        // own numbering, told by its Init.
        std::map<std::pair<int, int>, QString> cursorTable;
        std::set<std::pair<int, int>> started, stepped;
        int part = 0;
        // A step that the instruction before jumps over never runs: min or
        // max through an index reads one row and leaves the loop that way.
        bool jumpsOver = false;
        while (sqlite3_step(program) == SQLITE_ROW) {
            const int at = sqlite3_column_int(program, 0);
            const QByteArray op(reinterpret_cast<const char *>(sqlite3_column_text(program, 1)));
            const int p1 = sqlite3_column_int(program, 2), p2 = sqlite3_column_int(program, 3),
                      p3 = sqlite3_column_int(program, 4);
            if (op == "Init")
                ++part;
            const std::pair<int, int> cursor{part, p1};
            if ((op == "OpenRead" || op == "OpenWrite") && p3 == 0 && tableOfRoot.count(p2))
                cursorTable[cursor] = tableOfRoot[p2];
            else if (op == "Rewind" || op == "Last")
                started.insert(cursor);
            else if ((op == "Next" || op == "Prev") && !jumpsOver)
                stepped.insert(cursor);
            jumpsOver = op == "Goto" && p2 == at + 2;
        }
        sqlite3_finalize(program);
        // Started at an end and stepped on: a walk.
        QStringList walked;
        for (const auto &[cursor, table] : cursorTable)
            if (started.count(cursor) && stepped.count(cursor) && watched.contains(table) && !walked.contains(table))
                walked << table;
        return walked;
    }

    // Every statement of the step reads its history through an index.
    static void expectIndexed(const std::function<void()> &step)
    {
        const QStringList statements = statementsOf(step);
        ASSERT_FALSE(statements.isEmpty());
        for (const QString &sql : statements) {
            const QStringList walked = walkedTables(sql);
            EXPECT_TRUE(walked.isEmpty()) << "walks " << walked.join(QStringLiteral(", ")).toStdString() << ":\n"
                                          << sql.toStdString();
        }
    }

    static db::DataPacket read(const QString &tsql, const std::vector<db::Variant> &params = {})
    {
        return account->getRecords(tsql, params);
    }

    static inline QTemporaryDir *dir = nullptr;
    static inline sql::AccountSet *account = nullptr;
};

// What a volume goods line needs: its code, barcode and a stored bill.
struct Sample {
    QString code, barcode, billGuid, billNo, day;
};

Sample sample(sql::AccountSet &acc)
{
    const auto goods = acc.selectNative(QStringLiteral("SELECT Hpbh, UnitBarcode FROM Hpdan WHERE Hpbh LIKE 'V%' "
                                                       "ORDER BY Hpbh LIMIT 1 OFFSET 50")).rows;
    const auto bill = acc.selectNative(QStringLiteral("SELECT IdenGuid, BillNo, substr(NDate, 1, 10) FROM XS "
                                                      "WHERE ItemBh LIKE 'VK%' ORDER BY IdenCol LIMIT 1 OFFSET 5000")).rows;
    return {goods[0][0].toString(), goods[0][1].toString(), bill[0][0].toString(), bill[0][1].toString(),
            bill[0][2].toString()};
}

}  // namespace

TEST_F(QueryPlans, LineEntryReadsNoHistoryWhole)
{
    const Sample s = sample(*account);
    ASSERT_FALSE(s.code.isEmpty());
    expectIndexed([&] {
        // The goods by code, by barcode, with its stock and cost, its batch
        // stock, the stock panel, the last purchase price and the recent sales.
        EXPECT_EQ(read(QStringLiteral("Execute GetHpdanUnit 'CK01', :P2, :P3"), {s.code, QString()}).rows.size(), 1u);
        EXPECT_EQ(read(QStringLiteral("Execute GetHpdanUnit '', :P2, :P3"), {s.barcode, QString()}).rows.size(), 1u);
        EXPECT_EQ(read(QStringLiteral("Execute GetHpdanInven :P1, :P2"), {QStringLiteral("CK01"), s.code}).rows.size(), 1u);
        read(QStringLiteral("Execute GetHpdanInven :P1, :P2"), {QString(), s.code});
        read(QStringLiteral("Execute GetInvenScpc :P1,:P2, :P3"), {QStringLiteral("CK01"), s.code, QString()});
        read(QStringLiteral("Execute GetBillInven :P1, :P2"), {QStringLiteral("CK01"), s.code});
        read(QStringLiteral("Execute QmGetLastlyJhdj :P1"), {s.code});
        read(QStringLiteral("SELECT SUM(S_SL) as S_SL FROM XS INNER JOIN XSMX ON XS.IdenGuid=XSMX.BillGuid\n"
                            "Where XS.NDate>=:P0 and XS.BillNaID not in (2021,2022,2026,2027) and XSMX.Ckbh=:P1 "
                            "and XSMX.Hpbh=:P2 and XSMX.ISOK=1"),
             {s.day, QStringLiteral("CK01"), s.code});
    });
}

// Saves a delivery of one line of the goods to the volume's first customer;
// answers its number.
QString saveDelivery(sql::AccountSet &acc, const QString &code, const QString &bill, const QString &line)
{
    sql::DeltaToApply header;
    header.dataAlias = QStringLiteral("XS");
    header.commandText = QStringLiteral("SELECT * FROM XS WHERE IdenGuid=:P1");
    header.keyField = QStringLiteral("IdenGuid,");
    header.delta.fields = {column("BillNo", db::FieldType::WideString, "XS"), column("NDate", db::FieldType::DateTime, "XS"),
                           column("Ckbh", db::FieldType::WideString, "XS"), column("ItemBh", db::FieldType::WideString, "XS"),
                           column("ISOK", db::FieldType::Boolean, "XS"), column("IdenGuid", db::FieldType::Guid, "XS")};
    header.delta.records = {inserted({"NEW", db::Variant::fromDate(QDate::currentDate()), "CK01", "VK00001", true, bill})};
    sql::DeltaToApply lines;
    lines.dataAlias = QStringLiteral("XSMx");
    lines.commandText = QStringLiteral("SELECT * FROM XSMx WHERE BillGuid=:P1");
    lines.keyField = QStringLiteral("IdenGuid,");
    lines.delta.fields = {column("BillGuid", db::FieldType::Guid, "XSMx"), column("Hpbh", db::FieldType::WideString, "XSMx"),
                          column("HpUnitName", db::FieldType::WideString, "XSMx"),
                          column("Ckbh", db::FieldType::WideString, "XSMx"), column("S_SLUnit", db::FieldType::BCD, "XSMx"),
                          column("S_SL", db::FieldType::BCD, "XSMx"), column("D_DJ", db::FieldType::BCD, "XSMx"),
                          column("J_JE", db::FieldType::BCD, "XSMx"), column("J_JEHS", db::FieldType::BCD, "XSMx"),
                          column("IdenGuid", db::FieldType::Guid, "XSMx")};
    lines.delta.records = {inserted({bill, code, "个", "CK01", 2.0, 2.0, 5.0, 10.0, 10.0, line})};
    return acc.applyUpdatesEx({header, lines}, {QStringLiteral("BillXS"), bill, QStringLiteral("NEW"),
                                                QStringLiteral("VK00001"), QStringLiteral("CK01"),
                                                QStringLiteral("销售出货单")},
                              {QStringLiteral("SYSTEM"), QStringLiteral("test"), QString()});
}

// SQLite's plan of a statement, its lines joined.
QString planOf(sql::AccountSet &acc, const QString &sql)
{
    sqlite3_stmt *st = nullptr;
    const QByteArray text = "EXPLAIN QUERY PLAN " + sql.toUtf8();
    if (sqlite3_prepare_v2(acc.handle(), text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return QStringLiteral("(cannot explain: %1)").arg(QString::fromUtf8(sqlite3_errmsg(acc.handle())));
    }
    QStringList lines;
    while (sqlite3_step(st) == SQLITE_ROW)
        lines << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
    return lines.join(u'\n');
}

TEST_F(QueryPlans, SavingADeliveryReadsNoHistoryWhole)
{
    const Sample s = sample(*account);
    QString number;
    expectIndexed([&] {
        number = saveDelivery(*account, s.code, QStringLiteral("{B0400000-0000-0000-0000-000000000001}"),
                              QStringLiteral("{B0410000-0000-0000-0000-000000000001}"));
    });
    EXPECT_TRUE(number.startsWith(QStringLiteral("XS") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))))
        << number.toStdString();
}

// A regular customer's latest price is read where the index ends, not sorted
// out of every earlier delivery of the goods to him; so is every latest row
// a save asks for.
TEST_F(QueryPlans, TheLatestPriceOfACustomerIsOneSeek)
{
    const Sample s = sample(*account);
    const QStringList statements = statementsOf([&] {
        saveDelivery(*account, s.code, QStringLiteral("{B0400000-0000-0000-0000-000000000002}"),
                     QStringLiteral("{B0410000-0000-0000-0000-000000000002}"));
    });
    bool priced = false;
    for (const QString &sql : statements) {
        if (!sql.contains(QLatin1String("ORDER BY"), Qt::CaseInsensitive) || !sql.contains(QLatin1String("LIMIT 1")))
            continue;
        const QString plan = planOf(*account, sql);
        EXPECT_FALSE(plan.contains(QLatin1String("TEMP B-TREE"))) << plan.toStdString() << "\n" << sql.toStdString();
        if (sql.contains(QLatin1String("Kind = 'P'"))) {
            priced = true;
            EXPECT_TRUE(plan.contains(QLatin1String("lark_posting_LastPrice"))) << plan.toStdString();
        }
    }
    EXPECT_TRUE(priced);
}

TEST_F(QueryPlans, TheBrowsePageReadsNoHistoryWhole)
{
    const Sample s = sample(*account);
    expectIndexed([&] {
        // One day's bills, a bill's lines, and a bill found by its number.
        const db::DataPacket day = read(
            QStringLiteral("SELECT XS.*, Khdan.Itemmc, CkType.Text AS Ckmc FROM XS LEFT JOIN Khdan ON Khdan.ItemBh=XS.ItemBh "
                           "LEFT JOIN CkType ON CkType.Key_=XS.Ckbh WHERE XS.NDate>='%1 00:00:00' and "
                           "XS.NDate<='%1 23:59:59' and UserVoid=''")
                .arg(s.day));
        EXPECT_GT(day.rows.size(), 0u);
        EXPECT_EQ(read(QStringLiteral("SELECT XSMx.*, Hpdan.Hpmc FROM XSMx LEFT JOIN Hpdan ON Hpdan.Hpbh=XSMx.Hpbh "
                                      "WHERE XSMx.BillGuid=:IdenGuid ORDER By XSMx.IdenCol"),
                       {s.billGuid})
                      .rows.size(),
                  5u);
        EXPECT_EQ(read(QStringLiteral("SELECT * FROM XS WHERE BillNo=:P1"), {s.billNo}).rows.size(), 1u);
    });
}
