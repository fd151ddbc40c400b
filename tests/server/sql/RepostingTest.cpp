// A changed bill is posted again by writing only the rows that change. What
// that leaves must be exactly what un-posting every step and posting every
// line again leaves: the real larksrv takes a table of edits one after
// another on one copy of the demo account set, this process takes the same
// edits on a second copy with every step written as it comes, and after each
// edit the posted rows of both copies are compared value for value.

#include "server/store/AccountSet.h"
#include "server/rules/trade/BillPosting.h"
#include "server/sql/Procedures.h"
#include "server/sql/SqlError.h"
#include "server/sql/SqlFunctions.h"
#include "support/ServerSuite.h"
#include "support/ServerCalls.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>

namespace {

using remote::Value;

// The rows posting writes, each table with the columns that must agree: times
// of writing and new rows' own keys are left out.
struct Compared {
    // Names the table in failure messages and, where select is empty, is the name whose columns
    // selectOf looks up.
    const char *table;
    const char *select;  // empty: every column but the times
};
// Inventory must stay the first entry: the edit test takes kCompared[0] as the stock it watches
// for movement. IdenCol is selected for the two stock tables, so a stock row that one way of
// posting deletes and inserts anew, and the other keeps, shows up as a difference.
const Compared kCompared[] = {
    {"Inventory", "SELECT Ckbh, Hpbh, Scpc, Scpc2, SCDate, BZDate, S_KCSL, S_KCPie, J_KCJE, Cost_Price, IdenCol FROM Inventory"},
    {"InventoryRag", "SELECT Ckbh, Hpbh, ColorBh, SizeBh, S_KCSL, IdenCol FROM InventoryRag"},
    {"InvenSil", "SELECT Ckbh, Hpbh, Barcode1, Barcode2, Barcode3, S_SL, InvState, LinkGuid FROM InvenSil"},
    // Each bill's steps in their order; a serial row's own key is new each time it enters.
    {"lark_posting", "SELECT BillGuid, row_number() OVER (PARTITION BY BillGuid COLLATE BINARY ORDER BY rowid), Kind, Target, Ckbh, Hpbh, "
                     "Scpc, Scpc2, ColorBh, SizeBh, CASE WHEN Kind = 'S' THEN '' ELSE LinkGuid END, Qty, Amount, Amount2, "
                     "Flag, LineGuid FROM lark_posting"},
    {"XSMx", ""}, {"JHMx", ""}, {"XSOrderMx", ""}, {"XSPickMx", ""}, {"XSQuoteMx", ""}, {"JHOrderMx", ""},
    {"Khysmx", ""}, {"Gysyfmx", ""}, {"XSOrder", ""}, {"JHOrder", ""},
    {"Price_Kh", "SELECT ItemBh, Hpbh, HpUnitName, D_Price, D_PriceTax, D_PriceCurr, NDate FROM Price_Kh"},
    {"lark_last_purchase", ""},
};

// Gives the query that reads a table for comparison. Without a select of its own, the column list
// comes from the database itself, so a column added to such a table is compared without any change
// here.
QString selectOf(sqlite3 *db, const Compared &c)
{
    // Tests the first character: an empty literal holds just its closing zero, which counts as
    // false.
    if (*c.select)
        return QString::fromLatin1(c.select);
    QStringList columns;
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info(?)", -1, &s, nullptr);
    // SQLITE_STATIC tells SQLite not to copy the name; that holds because the names are literals,
    // which live as long as the program.
    sqlite3_bind_text(s, 1, c.table, -1, SQLITE_STATIC);
    while (sqlite3_step(s) == SQLITE_ROW) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
        if (name.compare(QLatin1String("TimeUpdate"), Qt::CaseInsensitive) != 0
            && name.compare(QLatin1String("TimeInsert"), Qt::CaseInsensitive) != 0)
            columns << u'"' + name + u'"';
    }
    sqlite3_finalize(s);
    // A table name the database does not know yields no columns, so the text becomes a SELECT with
    // an empty list. That does not prepare, and snapshot reports it as a failure.
    return QStringLiteral("SELECT %1 FROM %2").arg(columns.join(u','), QLatin1String(c.table));
}

// Every row as text, numbers with all their digits, sorted.
QStringList snapshot(sqlite3 *db, const Compared &c)
{
    QStringList rows;
    sqlite3_stmt *s = nullptr;
    const QByteArray sql = selectOf(db, c).toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) != SQLITE_OK) {
        // The failure has to be recorded here: the empty list returned would equal an equally
        // empty list from the other copy, and the comparison would pass. SQLite leaves the
        // statement null on an error, so there is nothing to finalize.
        ADD_FAILURE() << sqlite3_errmsg(db) << " in " << sql.constData();
        return rows;
    }
    while (sqlite3_step(s) == SQLITE_ROW) {
        QStringList values;
        for (int i = 0; i < sqlite3_column_count(s); ++i) {
            // The storage class stays visible in the text: 5 stored as an integer reads 5, as a
            // real ~5 and as text '5', so copies that hold the same number in different types
            // differ. Seventeen digits are enough to tell any two doubles apart. The type is asked
            // before the value is read as text, because that reading may convert it.
            switch (sqlite3_column_type(s, i)) {
            case SQLITE_NULL: values << QStringLiteral("NULL"); break;
            case SQLITE_INTEGER: values << QString::number(sqlite3_column_int64(s, i)); break;
            case SQLITE_FLOAT: values << u'~' + QString::number(sqlite3_column_double(s, i), 'g', 17); break;
            default:
                values << u'\'' + QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, i))) + u'\'';
            }
        }
        rows << values.join(u'|');
    }
    sqlite3_finalize(s);
    // The queries promise no row order, so sorting makes lists from two copies comparable index by
    // index. The order of a bill's steps is not lost by this, since the lark_posting query carries
    // it as a row_number column.
    rows.sort();
    return rows;
}

// One change made alike on each copy. Its SQL may hold several statements separated by semicolons,
// which are handed over in one call.
struct Edit {
    const char *name;
    const char *sql;
    // True demands that the Inventory rows of the server differ after the edit; false demands
    // nothing, so it is no claim that the stock stays still.
    bool movesStock;
    const char *refusal = "";  // the message of an edit that posting refuses
};

// Applied in this order, each on what the ones before left.
const Edit kEdits[] = {
    {"a purchase that a payment settled: refused",
     "UPDATE JHMx SET S_SLUnit = 41, S_SL = 984 WHERE IdenGuid = '{1988570C-7CD3-5395-85A1-C1A0446B1765}'", false,
     "单据JH202611050001已经结算，请先删除或作废结算它的收付款单"},
    {"the payments and receipts deleted",
     "DELETE FROM JHFKMx; DELETE FROM JHFK; DELETE FROM XSSKMx; DELETE FROM XSSK", false},
    {"the quantity of a purchase line linked to an order",
     "UPDATE JHMx SET S_SLUnit = 41, S_SL = 984 WHERE IdenGuid = '{1988570C-7CD3-5395-85A1-C1A0446B1765}'", true},
    {"the price of a purchase line: the moving average follows",
     "UPDATE JHMx SET D_DJ = 66.1, J_JE = 1983.03, J_JEZK = 1983.03, J_JEHS = 1983.03 "
     "WHERE IdenGuid = '{C374DE43-1044-5C20-B6CD-AD14702D7A2E}'", true},
    {"the warehouse of a sales line", "UPDATE XSMx SET Ckbh = 'CK03' WHERE IdenGuid = '{72661BE0-E765-5F27-81A4-047DFF7EFDFD}'",
     true},
    {"the batch of a purchase line", "UPDATE JHMx SET Scpc = 'B20261130' WHERE IdenGuid = '{0889CA16-2B5E-5759-AE12-69F1D6EF1281}'",
     true},
    {"a line added to a sale",
     "INSERT INTO XSMx (BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, S_SLUnit, S_SL, D_DJ, J_JE, J_JEZK, J_JEHS, "
     "IdenGuid) VALUES ('{A3037B7D-1DE4-52FA-B6FD-8B8B4D443506}', 'HP005', '箱', 24, 'CK01', 'K004', 1, 24, 70, 70, 70, 70, "
     "'{7E57A001-0000-0000-0000-000000000001}')",
     true},
    {"a line deleted from a sale", "DELETE FROM XSMx WHERE IdenGuid = '{1DB64EA0-6ED7-5158-940C-3FB95FFB6052}'", true},
    {"the colour/size rows of a purchase line",
     "UPDATE JHRag SET S_SL = 7 WHERE IdenGuid = '{A17D8357-0D7C-5561-AF88-0A7B1DDA03D4}';"
     "UPDATE JHMx SET S_SLUnit = 27, S_SL = 27, J_JE = 783, J_JEZK = 783, J_JEHS = 783 "
     "WHERE IdenGuid = '{A45C4228-DD0C-585E-83B0-A038FE4730A3}'",
     true},
    {"a serial number added to a purchase line",
     "INSERT INTO JHSil (BillGuid, BillMxGuid, Hpbh, Ckbh, Barcode1, S_SL, ISOK, IdenGuid) VALUES "
     "('{129456C0-7722-52F3-BCF4-5D12D35EF7E2}', '{7BA8182C-9753-5090-90B8-9C245C736766}', 'HP099', 'CK01', "
     "'SN869001230048', 1, 1, '{7E57A001-0000-0000-0000-000000000002}');"
     "UPDATE JHMx SET S_SLUnit = 4, S_SL = 4, J_JE = 13196, J_JEZK = 13196, J_JEHS = 13196 "
     "WHERE IdenGuid = '{7BA8182C-9753-5090-90B8-9C245C736766}'",
     true},
    {"a sale with colour/size and serial rows paid in part", "UPDATE XS SET J_FkJEPay = 100 WHERE IdenGuid = "
     "'{8E62D4AE-4069-554D-BA76-F3F27CE631F9}'", false},
    {"the quantity of a sales line executing an order",
     "UPDATE XSMx SET S_SLUnit = 12, S_SL = 288 WHERE IdenGuid = '{2EC3A438-1502-57E3-B8C0-9EDF49894C5B}'", true},
    {"a sales line moved to another order line",
     "UPDATE XSMx SET JHOrderID = '{DECFD353-3DFA-5A77-B19C-54D428910BFD}' "
     "WHERE IdenGuid = '{2EC3A438-1502-57E3-B8C0-9EDF49894C5B}'", false},
    {"a return's quantity, returned against its sale",
     "UPDATE XSTHMx SET S_SLUnit = 2, S_SL = 30 WHERE IdenGuid = '{6A1F0D9B-03C8-52F2-9513-71B1001822B8}'", true},
    {"a transfer's quantity", "UPDATE ZCMx SET S_SLUnit = 4, S_SL = 96 WHERE IdenGuid = '{A9315F3B-FDCA-54BC-8EFA-5938D639835A}'",
     true},
    {"a purchase and a sale of the same goods in one batch",
     "UPDATE JHMx SET S_SLUnit = 45, S_SL = 1080, J_JE = 1270, J_JEZK = 1270, J_JEHS = 1270 "
     "WHERE IdenGuid = '{1988570C-7CD3-5395-85A1-C1A0446B1765}';"
     "UPDATE XSMx SET S_SLUnit = 13, S_SL = 312 WHERE IdenGuid = '{2EC3A438-1502-57E3-B8C0-9EDF49894C5B}'",
     true},
    {"a draft purchase with a batch and dates posted", "UPDATE JH SET ISOK = 1 WHERE IdenGuid = '{A986A1FC-B034-54AE-BD55-1269D443A36F}'",
     true},
    {"a sale un-posted", "UPDATE XS SET ISOK = 0 WHERE IdenGuid = '{A3037B7D-1DE4-52FA-B6FD-8B8B4D443506}'", true},
    {"the same sale posted again", "UPDATE XS SET ISOK = 1 WHERE IdenGuid = '{A3037B7D-1DE4-52FA-B6FD-8B8B4D443506}'", true},
    {"a transfer deleted whole",
     "DELETE FROM ZCMx WHERE BillGuid = '{D14E780B-1D9C-5480-A07E-C84B8563E94D}';"
     "DELETE FROM ZC WHERE IdenGuid = '{D14E780B-1D9C-5480-A07E-C84B8563E94D}'",
     true},
    {"a link to an order line that does not exist: refused",
     "UPDATE XSMx SET JHOrderID = '{7E57A001-0000-0000-0000-0000000000FF}' "
     "WHERE IdenGuid = '{3FE52B92-2627-5FB4-8CC6-DBBCC0BCB7C4}'", false, "第2行: 关联的单据明细已经不存在"},
    // Three bills of one moment on a stock row of their own; the first is
    // then posted again by a line, so that its journal is written anew by
    // one copy and kept in place by the other, and taking the dear receipt
    // away leaves stock with a value below zero that a bill of that moment
    // must set right: the same bill on every copy.
    {"a cheap receipt of two lines",
     "INSERT INTO JH (BillNo, NDate, zdrbh, Ywbh, Ckbh, ISOK, ItemBh, IdenGuid) VALUES ('LA1', '2026-12-20 09:00:00', 'SYSTEM', "
     "'Y005', 'CK02', 1, 'G001', '{7E57A002-0000-0000-0000-000000000001}');"
     "INSERT INTO JHMx (BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, S_SLUnit, S_SL, D_DJ, J_JE, J_JEZK, J_JEHS, IdenGuid) "
     "VALUES ('{7E57A002-0000-0000-0000-000000000001}', 'HP040', '袋', 1, '', '', 10, 10, 10, 100, 100, 100, "
     "'{7E57A002-0000-0000-0000-000000000011}'), ('{7E57A002-0000-0000-0000-000000000001}', 'HP041', '瓶', 1, '', '', 1, 1, 5, 5, "
     "5, 5, '{7E57A002-0000-0000-0000-000000000012}')",
     true},
    {"a dear receipt of the same goods at the same moment",
     "INSERT INTO JH (BillNo, NDate, zdrbh, Ywbh, Ckbh, ISOK, ItemBh, IdenGuid) VALUES ('LA2', '2026-12-20 09:00:00', 'SYSTEM', "
     "'Y005', 'CK02', 1, 'G001', '{7E57A002-0000-0000-0000-000000000002}');"
     "INSERT INTO JHMx (BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, S_SLUnit, S_SL, D_DJ, J_JE, J_JEZK, J_JEHS, IdenGuid) "
     "VALUES ('{7E57A002-0000-0000-0000-000000000002}', 'HP040', '袋', 1, '', '', 10, 10, 50, 500, 500, 500, "
     "'{7E57A002-0000-0000-0000-000000000021}')",
     true},
    {"a sale of the same goods at the same moment, at their average",
     "INSERT INTO XS (BillNo, NDate, zdrbh, Ywbh, Ckbh, ISOK, ItemBh, IdenGuid) VALUES ('LA3', '2026-12-20 09:00:00', 'SYSTEM', "
     "'Y005', 'CK02', 1, 'K001', '{7E57A002-0000-0000-0000-000000000003}');"
     "INSERT INTO XSMx (BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, S_SLUnit, S_SL, D_DJ, J_JE, J_JEZK, J_JEHS, IdenGuid) "
     "VALUES ('{7E57A002-0000-0000-0000-000000000003}', 'HP040', '袋', 1, '', '', 5, 5, 40, 200, 200, 200, "
     "'{7E57A002-0000-0000-0000-000000000031}')",
     true},
    {"the other line of the cheap receipt",
     "UPDATE JHMx SET S_SLUnit = 2, S_SL = 2, J_JE = 10, J_JEZK = 10, J_JEHS = 10 "
     "WHERE IdenGuid = '{7E57A002-0000-0000-0000-000000000012}'",
     true},
    {"the dear receipt moved to another warehouse: the stock it leaves set right on a bill of the same moment",
     "UPDATE JH SET Ckbh = 'CK03' WHERE IdenGuid = '{7E57A002-0000-0000-0000-000000000002}'", true},
};

// Every row of the compared tables of one copy against the reference's; the
// first difference of each table is reported.
void expectSameRows(sqlite3 *mine, sqlite3 *theirs, const char *what)
{
    for (const Compared &c : kCompared) {
        const QStringList a = snapshot(mine, c), b = snapshot(theirs, c);
        // A difference in size does not end the check: the rows both lists have are still
        // compared, and since the lists are sorted, the first mismatch usually stands near the row
        // that one copy lacks.
        EXPECT_EQ(a.size(), b.size()) << what << " " << c.table;
        for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
            if (a[i] != b[i]) {
                ADD_FAILURE() << c.table << " " << what << ": " << a[i].toStdString() << "\nposted whole: " << b[i].toStdString();
                // One extra row shifts all rows after it, so further mismatches in this table
                // would mostly repeat the first.
                break;
            }
    }
}

// Holds three copies of one account set: the server's own, the reference posted in Full mode, and
// one posted in Incremental mode in this process. They are made once for the suite and not reset
// between tests, so a test starts from what the one before it left, and each edit has to go to all
// three or they drift apart.
class Reposting : public larktest::ServerSuite {
protected:
    static void SetUpTestSuite()
    {
        // A slow answer is waited for in an event loop.
        if (!QCoreApplication::instance())
            app = new QCoreApplication(argc, argv);
        // The reference account set is the one the server starts from.
        reference = new QTemporaryDir;
        // Both folders must exist before the server is started, because the callback below copies
        // into them.
        byLines = new QTemporaryDir;
        // The copies have to be taken before the first edit reaches the server. Just the plain
        // files directly in the data folder are copied, not subfolders.
        startSuiteServer([](const QString &dataDir) {
            for (const QString &file : QDir(dataDir).entryList(QDir::Files)) {
                EXPECT_TRUE(QFile::copy(dataDir + u'/' + file, reference->filePath(file))) << file.toStdString();
                EXPECT_TRUE(QFile::copy(dataDir + u'/' + file, byLines->filePath(file))) << file.toStdString();
            }
        });
        // A fatal assertion leaves this function at once, so the channel and both account sets
        // stay null; deleting null pointers in the teardown does nothing.
        ASSERT_NE(port, 0) << "the suite's server did not start: " << startError;
        channel = new remote::TcpChannel(QStringLiteral("ROSynaSuperTCPChannel"));
        channel->setTarget(QStringLiteral("127.0.0.1"), port);
        channel->setClientId(QUuid::createUuid());
        // The session logs in as SYSTEM, the same user name that runOn passes for the two local
        // copies.
        larktest::callWithDefaults(*channel, QStringLiteral("QmLoginSrv"), QStringLiteral("Login"),
                                   larktest::loginParams(QStringLiteral("SYSTEM")));
        // The mode is one setting for the whole process, not for an account set. Full is its
        // resting state in this suite: a test switches to Incremental just for the edit on
        // linesAccount and then back, so that the reference is posted whole.
        sql::setDefaultRepostMode(sql::RepostMode::Full);
        // release() hands ownership to the static pointers, so both account sets live until the
        // teardown deletes them.
        account = sql::AccountSet::open(reference->path(), QStringLiteral("LarkData"), sql::standardProcedures()).release();
        linesAccount = sql::AccountSet::open(byLines->path(), QStringLiteral("LarkData"), sql::standardProcedures()).release();
    }

    static void TearDownTestSuite()
    {
        // The setting would outlive the suite, and suites that run later in this process would
        // post in Full mode.
        sql::setDefaultRepostMode(sql::RepostMode::Incremental);
        // The order matters: the account sets go before the temporary folders, whose destructors
        // remove the files they have open, and the channel goes before the server it talks to.
        delete account;
        delete linesAccount;
        delete channel;
        stopSuiteServer();
        delete reference;
        delete byLines;
        // Null when the application object already existed at setup, so an object made elsewhere
        // is not deleted here.
        delete app;
    }

    // The error of the edit on the server, empty when it succeeds.
    static QString onServer(const char *sql)
    {
        // Only a remote::Error is turned into text for comparison; any other exception leaves the
        // function and fails the test.
        try {
            larktest::callWithDefaults(*channel, QStringLiteral("QmDBSrv"), QStringLiteral("AS_Execute"),
                                       {{QStringLiteral("ProviderName"), Value::string(QStringLiteral("DSPDBSrv"))},
                                        {QStringLiteral("CommandText"), Value::string(QString::fromUtf8(sql))}});
        } catch (const remote::Error &e) {
            return e.message();
        }
        return {};
    }

    // Posts in whichever mode the process is set to, so it has to be called while that is Full.
    static QString onReference(const char *sql) { return runOn(*account, QString::fromUtf8(sql)); }

    static QString runOn(sql::AccountSet &on, const QString &sql)
    {
        // A refusal comes back as its message and success as an empty string, the same convention
        // as onServer, so the results can be compared directly.
        try {
            on.execute(sql, {}, {QStringLiteral("SYSTEM"), QStringLiteral("TESTPC"), QString()});
        } catch (const sql::SqlError &e) {
            return e.message();
        }
        return {};
    }

    static inline QTemporaryDir *reference = nullptr;
    static inline remote::TcpChannel *channel = nullptr;
    // The reference: edits run on it in Full mode, and the other two copies are measured against
    // it.
    static inline sql::AccountSet *account = nullptr;
    // A second copy, posted in this process the way the server posts, so
    // that a check can see which way each change went.
    static inline QTemporaryDir *byLines = nullptr;
    static inline sql::AccountSet *linesAccount = nullptr;
    // QCoreApplication keeps references to argc and argv, so both must live as long as the
    // application does; hence static members and not locals of the setup.
    static inline int argc = 1;
    // A writable array and not a literal, since argv takes pointers to non-const char.
    static inline char name[] = "test_server";
    static inline char *argv[] = {name, nullptr};
    static inline QCoreApplication *app = nullptr;
};

TEST_F(Reposting, EveryEditLeavesWhatPostingEveryLineAgainLeaves)
{
    // A second connection to the database file the server is working on. Being read-only it cannot
    // change what is tested, and it sees what the server has committed.
    sqlite3 *served = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(server->dataDir() + QStringLiteral("/LarkData.db")).constData(), &served,
                              SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    // SQLite functions belong to a connection, and this one was opened directly, without
    // AccountSet, so they have to be registered here.
    sql::registerTsqlFunctions(served);
    const Compared &stock = kCompared[0];
    for (const Edit &edit : kEdits) {
        SCOPED_TRACE(edit.name);
        // Taken before the server gets the edit; read any later, the check on movesStock would
        // compare the stock with itself.
        const QStringList stockBefore = snapshot(served, stock);
        const QString servedError = onServer(edit.sql);
        // Has to run before the switch to Incremental below, or the reference would be posted by
        // lines too and prove nothing.
        const QString referenceError = onReference(edit.sql);
        // The copy the other test posts by lines starts where the server is.
        sql::setDefaultRepostMode(sql::RepostMode::Incremental);
        const QString linesError = runOn(*linesAccount, QString::fromUtf8(edit.sql));
        // Back to Full for the reference's turn at the next edit.
        sql::setDefaultRepostMode(sql::RepostMode::Full);
        // The two local copies must give the very same message, while the server's is matched by
        // its ending below, which leaves room for text in front of it.
        EXPECT_EQ(linesError, referenceError);

        const QString refusal = QString::fromUtf8(edit.refusal);
        if (refusal.isEmpty()) {
            EXPECT_EQ(servedError, QString());
            EXPECT_EQ(referenceError, QString());
        } else {
            EXPECT_TRUE(servedError.endsWith(refusal)) << servedError.toStdString();
            EXPECT_TRUE(referenceError.endsWith(refusal)) << referenceError.toStdString();
        }
        // The rows are compared after a refused edit as well, so a refusal that left half of its
        // changes behind on one copy would show.
        for (const Compared &c : kCompared) {
            SCOPED_TRACE(c.table);
            const QStringList mine = snapshot(served, c), theirs = snapshot(account->handle(), c);
            EXPECT_EQ(mine.size(), theirs.size());
            for (qsizetype i = 0; i < std::min(mine.size(), theirs.size()); ++i)
                if (mine[i] != theirs[i]) {
                    ADD_FAILURE() << "re-posted: " << mine[i].toStdString() << "\nall again:  " << theirs[i].toStdString();
                    break;
                }
        }
        // Guards against an edit that does nothing: an UPDATE whose key matches no row succeeds,
        // leaves all copies equal and would pass the comparisons above.
        if (edit.movesStock)
            EXPECT_TRUE(snapshot(served, stock) != stockBefore) << "the edit moved no stock";
        // The server was compared with the same reference above, so when both checks pass the
        // server and this copy agree with each other too.
        expectSameRows(linesAccount->handle(), account->handle(), "posted by lines");
    }
    sqlite3_close_v2(served);
}


// A line of a long bill as the check keeps it.
struct LongLine {
    // guid is the line's IdenGuid, by which later edits find the row again.
    QString guid, hpbh;
    enum Kind { Plain, ColourSize, Serial } kind = Plain;
    QStringList rows;  // colour/size or serial rows' keys
};

// What the test remembers of a bill on the copies. It has to follow each accepted change, since
// later edits are built from it. table is the header's name; the line and row tables are that name
// with Mx, Rag or Sil added.
struct LongBill {
    QString table, guid;
    std::vector<LongLine> lines;
    QString ckbh = QStringLiteral("CK01");
};

// Long bills of the three directions (a receipt in at its prices, a sale out
// at the average cost, a return in at the cost it states or the average)
// over a few goods, so that many lines meet the same stock rows, changed at
// random a line or a few at a time: the server (which posts by lines) and a
// copy posting by lines in this process leave what posting every line again
// leaves, value for value; a change a bill's posting refuses is refused alike.
TEST_F(Reposting, RandomEditsOfLongBillsPostByLinesAsTheWholeBillWould)
{
    // Setting LARK_SEED repeats a run; otherwise each run draws a new seed.
    const QByteArray given = qgetenv("LARK_SEED");
    const unsigned seed = given.isEmpty() ? std::random_device{}() : given.toUInt();
    const QByteArray steps = qgetenv("LARK_STEPS");
    const int edits = steps.isEmpty() ? 60 : steps.toInt();
    // Puts the seed into each failure message, so that a failed random run can be repeated.
    SCOPED_TRACE(QStringLiteral("LARK_SEED=%1").arg(seed).toStdString());
    std::mt19937 rng(seed);
    // Gives 0 to n - 1, so n must not be 0. The standard fixes the sequence mt19937 yields for a
    // seed, and a plain remainder keeps it the same everywhere, which the library's distributions
    // do not promise.
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    // From 1.00 to 99.99: pick gives 0 to 9899, so the sum runs from 100 to 9999 hundredths.
    auto price = [&] { return double(100 + pick(9900)) / 100.0; };

    sqlite3 *served = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(server->dataDir() + QStringLiteral("/LarkData.db")).constData(), &served,
                              SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sql::registerTsqlFunctions(served);
    // Closes the connection on each way out, including the early return of a failed ASSERT further
    // down.
    const auto closeServed = qScopeGuard([&] { sqlite3_close_v2(served); });
    // At most four goods codes that meet the condition. The ORDER BY keeps the list the same from
    // run to run, without which a seed would not repeat the same edits.
    auto goods = [&](const char *where) {
        QStringList out;
        sqlite3_stmt *st = nullptr;
        const QByteArray q = QByteArray("SELECT Hpbh FROM Hpdan WHERE StopUse = 0 AND IsNotCalcStock = 0 AND HpCalcTypeBase <> 3 "
                                        "AND IsScpc = 0 AND ") + where + " ORDER BY Hpbh LIMIT 4";
        sqlite3_prepare_v2(account->handle(), q.constData(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return out;
    };
    const QStringList plain = goods("BarcodeType = 9 AND IsSil = 0"), colourSize = goods("BarcodeType < 9 AND IsSil = 0"),
                      serial = goods("BarcodeType = 9 AND IsSil = 1");
    // An empty list would make pick take a remainder by zero.
    ASSERT_FALSE(plain.isEmpty() || colourSize.isEmpty() || serial.isEmpty());

    // One counter feeds row keys, bill numbers and serial numbers, so none of them repeats within
    // the test. The first key ends in 000000000001, and the prefix differs from those used by the
    // fixed edits.
    int made = 0;
    auto newGuid = [&] { return QStringLiteral("{7E57B000-0000-0000-0000-%1}").arg(++made, 12, 10, QLatin1Char('0')); };
    std::vector<LongBill> bills;
    QStringList inStock;  // serial numbers the receipt brought in and no sale took yet

    // The change on the three copies; byLines: the copy of this process must post it by lines.
    auto apply = [&](const QString &sql, const std::string &what, bool byLines) {
        SCOPED_TRACE(what);
        // Runs first, while the mode is still Full.
        const QString whole = runOn(*account, sql);
        const QString servedError = onServer(sql.toUtf8().constData());
        sql::setDefaultRepostMode(sql::RepostMode::Incremental);
        // The counter is read just before and just after the edit on linesAccount, so the
        // difference belongs to that edit alone.
        const int before = sql::linePostings();
        const QString linesError = runOn(*linesAccount, sql);
        const int taken = sql::linePostings() - before;
        sql::setDefaultRepostMode(sql::RepostMode::Full);
        // Of several serial numbers a later bill moved on, the refusal names
        // the first in the bill's order, however the bill is posted.
        EXPECT_EQ(linesError, whole);
        // The two cases are kept apart because endsWith is true for an empty ending: with an
        // accepted edit, an error from the server would otherwise go unnoticed.
        EXPECT_TRUE(whole.isEmpty() ? servedError.isEmpty() : servedError.endsWith(whole)) << servedError.toStdString();
        // Equal rows alone would not show that the line-wise way was taken, since posting the
        // whole bill gives them too. So an accepted edit must count exactly one posting by lines
        // where that is expected and none where it is not.
        if (whole.isEmpty())
            EXPECT_EQ(taken, byLines ? 1 : 0) << "posted by lines";
        expectSameRows(served, account->handle(), "on the server");
        expectSameRows(linesAccount->handle(), account->handle(), "posted by lines");
        // Callers use the message to decide whether to carry the change over into their LongBill.
        return whole;
    };

    auto lineSql = [&](const LongBill &b, const LongLine &l, double qty, double amount, const QString &ckbh) {
        // The five strings fill %1 to %5, then the single calls fill quantity, unit price, amount,
        // the return's cost and the key in turn. A quantity of 4 with an amount of 50 gives a
        // price of 12.5; a zero quantity gives 0 and avoids the division. XSTH lines alone get
        // D_COST_PRICE, a random price about half the time and otherwise 0. Numbers are printed
        // with six significant digits, but the copies all receive the same text.
        QString sql = QStringLiteral("INSERT INTO %1Mx (BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, S_SLUnit, S_SL, D_DJ, J_JE, "
                                     "J_JEZK, J_JEHS%2, IdenGuid) VALUES ('%3', '%4', '个', 1, '%5', '', %6, %6, %7, %8, %8, %8%9, '%10');")
                          .arg(b.table, b.table == QLatin1String("XSTH") ? QStringLiteral(", D_COST_PRICE") : QString(), b.guid, l.hpbh,
                               ckbh)
                          .arg(qty)
                          .arg(qty ? amount / qty : 0)
                          .arg(amount)
                          .arg(b.table == QLatin1String("XSTH") ? QStringLiteral(", %1").arg(pick(2) ? price() : 0.0) : QString())
                          .arg(l.guid);
        return sql;
    };
    // A line of goods of the kind, with its rows; the SQL that adds it.
    auto addLine = [&](LongBill &b, LongLine::Kind kind) {
        // Adds the line to the LongBill and returns the SQL without running it; the caller has to
        // pass that to apply.
        LongLine l{newGuid(), QString(), kind, {}};
        QString rows;
        double qty = 1 + pick(9);
        // About one line in eight names CK02 itself; the others leave their warehouse blank.
        const QString ckbh = pick(8) == 0 ? QStringLiteral("CK02") : QString();
        if (kind == LongLine::ColourSize) {
            l.hpbh = colourSize[pick(colourSize.size())];
            // The quantity is counted up from the two colour rows, each of 1 to 3, so the line
            // starts out equal to the sum of its rows: 2 and 3 give 5.
            qty = 0;
            for (const char *colour : {"01", "02"}) {
                const QString row = newGuid();
                const int n = 1 + pick(3);
                qty += n;
                rows += QStringLiteral("INSERT INTO %1Rag (BillGuid, BillMxGuid, Hpbh, Ckbh, ColorBh, SizeBh, S_SL, IdenGuid) "
                                       "VALUES ('%2', '%3', '%4', '%5', '%6', 'M', %7, '%8');")
                            .arg(b.table, b.guid, l.guid, l.hpbh, ckbh, QLatin1String(colour))
                            .arg(n)
                            .arg(row);
                l.rows << row;
            }
        } else if (kind == LongLine::Serial) {
            // One goods code for all serial lines, so that a number taken from inStock belongs to
            // the goods the sale line names.
            l.hpbh = serial[0];
            QStringList numbers;
            if (b.table == QLatin1String("XS")) {
                // takeAt removes the number, so no two sale lines get the same one. Serial lines
                // are made just while the three bills are built, so inStock needs no upkeep when
                // lines are deleted later.
                for (int k = 0; k < 2 && !inStock.isEmpty(); ++k)
                    numbers << inStock.takeAt(pick(inStock.size()));
            } else {
                for (int k = 0; k < 2; ++k)
                    numbers << QStringLiteral("LB%1").arg(++made);
                // This branch serves returns as well as receipts, and both bring in numbers not
                // used before.
                inStock << numbers;
            }
            qty = numbers.size();
            for (const QString &n : numbers) {
                const QString row = newGuid();
                rows += QStringLiteral("INSERT INTO %1Sil (BillGuid, BillMxGuid, Hpbh, Ckbh, Barcode1, S_SL, ISOK, IdenGuid) "
                                       "VALUES ('%2', '%3', '%4', '', '%5', 1, 1, '%6');")
                            .arg(b.table, b.guid, l.guid, l.hpbh, n, row);
                l.rows << row;
            }
        } else {
            l.hpbh = plain[pick(plain.size())];
        }
        b.lines.push_back(l);
        // Serial rows are written with a blank warehouse, so their line gets a blank one too.
        return lineSql(b, l, qty, qty * price(), l.kind == LongLine::Serial ? QString() : ckbh) + rows;
    };
    auto newBill = [&](const char *table, const char *partner, int lines) {
        LongBill b{QLatin1String(table), newGuid(), {}, QStringLiteral("CK01")};
        QString sql = QStringLiteral("INSERT INTO %1 (BillNo, NDate, zdrbh, Ywbh, Ckbh, ISOK, ItemBh, IdenGuid) "
                                     "VALUES ('LB%2', '2026-12-14 10:00:00', 'SYSTEM', 'Y005', 'CK01', 1, '%3', '%4');")
                          .arg(b.table)
                          .arg(made)
                          .arg(QLatin1String(partner), b.guid);
        // Of each ten lines, one has colour/size rows, one has serial numbers and eight are plain:
        // 150 lines make 15, 15 and 120.
        for (int i = 0; i < lines; ++i)
            sql += addLine(b, i % 10 == 3 ? LongLine::ColourSize : i % 10 == 7 ? LongLine::Serial : LongLine::Plain);
        bills.push_back(b);
        // The header goes in with ISOK = 1 together with its lines, and such a new bill must not
        // count as posted by lines.
        apply(sql, "a long " + std::string(table), false);
    };
    // The receipt has to come before the sale: its 15 serial lines bring in 30 numbers, and the
    // sale's 12 take 24 of them, two each.
    newBill("JH", "G001", 150);
    newBill("XS", "K001", 120);
    newBill("XSTH", "K001", 40);
    ASSERT_FALSE(::testing::Test::HasFailure());

    // Stops at the first edit that fails, because copies that have come apart would fail on each
    // later edit and hide the one that caused it.
    for (int edit = 0; edit < edits && !::testing::Test::HasFailure(); ++edit) {
        LongBill &b = bills[size_t(pick(int(bills.size())))];
        if (b.lines.empty())
            continue;
        const size_t at = size_t(pick(int(b.lines.size())));
        // A reference into the vector: once addLine has appended or a line has been erased it may
        // no longer be valid, so no branch uses it after that.
        LongLine &l = b.lines[at];
        const QString mx = b.table + QStringLiteral("Mx");
        const int roll = pick(100);
        // A roll whose branch does not suit the kind of line falls through to the next that does.
        // A roll of 10 on a colour/size line changes its warehouse, and a roll of 35 on a serial
        // line adds a new line.
        if (roll < 30 && l.kind != LongLine::ColourSize) {
            const double q = 1 + pick(12);
            apply(QStringLiteral("UPDATE %1 SET S_SLUnit = %2, S_SL = %2, J_JE = %3, J_JEZK = %3, J_JEHS = %3 WHERE IdenGuid = '%4'")
                      .arg(mx)
                      .arg(q)
                      .arg(q * price())
                      .arg(l.guid),
                  "the quantity and amount of a line", true);
        } else if (roll < 40 && l.kind == LongLine::Plain) {
            // The pick may return the goods the line already has. The update then changes no
            // value, yet it must still count as one posting by lines.
            l.hpbh = plain[pick(plain.size())];
            apply(QStringLiteral("UPDATE %1 SET Hpbh = '%2' WHERE IdenGuid = '%3'").arg(mx, l.hpbh, l.guid), "the goods of a line", true);
        } else if (roll < 48 && l.kind != LongLine::Serial) {
            const QString ck = QStringList{QString(), QStringLiteral("CK02"), QStringLiteral("CK03")}[pick(3)];
            // The colour/size rows repeat their line's warehouse, so they move along with it. Both
            // statements go in one call and are expected to count as a single posting.
            apply(QStringLiteral("UPDATE %1 SET Ckbh = '%2' WHERE IdenGuid = '%3';").arg(mx, ck, l.guid)
                      + (l.rows.isEmpty() ? QString() : QStringLiteral("UPDATE %1Rag SET Ckbh = '%2' WHERE BillMxGuid = '%3'").arg(b.table, ck, l.guid)),
                  "the warehouse of a line", true);
        } else if (roll < 60) {
            apply(addLine(b, pick(3) == 0 ? LongLine::ColourSize : LongLine::Plain), "a line added", true);
        } else if (roll < 70) {
            const LongLine gone = l;
            // repeated(1) keeps a statement and repeated(0) turns it into an empty string, so rows
            // are deleted just from the table this kind of line uses, and before the line itself.
            const QString error = apply(QStringLiteral("DELETE FROM %1Rag WHERE BillMxGuid = '%2';").arg(b.table, gone.guid).repeated(
                                            gone.kind == LongLine::ColourSize ? 1 : 0)
                                            + QStringLiteral("DELETE FROM %1Sil WHERE BillMxGuid = '%2';").arg(b.table, gone.guid).repeated(
                                                gone.kind == LongLine::Serial ? 1 : 0)
                                            + QStringLiteral("DELETE FROM %1 WHERE IdenGuid = '%2'").arg(mx, gone.guid),
                                        "a line deleted", true);
            // A refused deletion leaves the line on all copies, for instance when a later bill has
            // moved its serial number on, so it stays in the LongBill too.
            if (error.isEmpty())
                b.lines.erase(b.lines.begin() + std::ptrdiff_t(at));
        } else if (roll < 80 && l.kind == LongLine::ColourSize) {
            const int n = 1 + pick(4);
            // Changes one row's quantity and leaves the line's own S_SL alone, so the posting has
            // to notice a change in the row table by itself.
            apply(QStringLiteral("UPDATE %1Rag SET S_SL = %2 WHERE IdenGuid = '%3'").arg(b.table).arg(n).arg(l.rows[pick(int(l.rows.size()))]),
                  "a colour/size row", true);
        } else if (roll < 88) {
            // May be the same line as l; the list then names one key twice and one row is updated.
            // SQLite works out the amounts from each line's stored quantity, so the two lines
            // share a price but not an amount.
            const LongLine &other = b.lines[size_t(pick(int(b.lines.size())))];
            apply(QStringLiteral("UPDATE %1 SET D_DJ = %2, J_JE = S_SL * %2, J_JEZK = S_SL * %2, J_JEHS = S_SL * %2 "
                                 "WHERE IdenGuid IN ('%3', '%4')")
                      .arg(mx)
                      .arg(price())
                      .arg(l.guid, other.guid),
                  "the prices of two lines", true);
        } else if (roll < 94) {
            // Touches the header without changing anything that is posted, and must still take the
            // line-wise way, not a posting of the whole bill.
            apply(QStringLiteral("UPDATE %1 SET S_SLSUM = S_SLSUM + 1 WHERE IdenGuid = '%2'").arg(b.table, b.guid),
                  "a header column that posts nothing", true);
        } else {
            // Switches between CK01 and CK03, so the header's warehouse really changes each time.
            // Unlike the line edits, this one is expected to post the whole bill, and ckbh follows
            // only when the change was accepted.
            const QString ck = b.ckbh == QLatin1String("CK01") ? QStringLiteral("CK03") : QStringLiteral("CK01");
            if (apply(QStringLiteral("UPDATE %1 SET Ckbh = '%2' WHERE IdenGuid = '%3'").arg(b.table, ck, b.guid), "the header's warehouse",
                      false)
                    .isEmpty())
                b.ckbh = ck;
        }
    }
}

}  // namespace
