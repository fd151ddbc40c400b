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
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using remote::Value;

// The rows posting writes, each table with the columns that must agree: times
// of writing and new rows' own keys are left out.
struct Compared {
    const char *table;
    const char *select;  // empty: every column but the times
};
const Compared kCompared[] = {
    {"Inventory", "SELECT Ckbh, Hpbh, Scpc, Scpc2, SCDate, BZDate, S_KCSL, S_KCPie, J_KCJE, Cost_Price, IdenCol FROM Inventory"},
    {"InventoryRag", "SELECT Ckbh, Hpbh, ColorBh, SizeBh, S_KCSL, IdenCol FROM InventoryRag"},
    {"InvenSil", "SELECT Ckbh, Hpbh, Barcode1, Barcode2, Barcode3, S_SL, InvState, LinkGuid FROM InvenSil"},
    // Each bill's steps in their order; a serial row's own key is new each time it enters.
    {"lark_posting", "SELECT BillGuid, row_number() OVER (PARTITION BY BillGuid COLLATE BINARY ORDER BY rowid), Kind, Target, Ckbh, Hpbh, "
                     "Scpc, Scpc2, ColorBh, SizeBh, CASE WHEN Kind = 'S' THEN '' ELSE LinkGuid END, Qty, Amount, Amount2, "
                     "Flag FROM lark_posting"},
    {"XSMx", ""}, {"JHMx", ""}, {"XSOrderMx", ""}, {"XSPickMx", ""}, {"XSQuoteMx", ""}, {"JHOrderMx", ""},
    {"Khysmx", ""}, {"Gysyfmx", ""}, {"XSOrder", ""}, {"JHOrder", ""},
};

QString selectOf(sqlite3 *db, const Compared &c)
{
    if (*c.select)
        return QString::fromLatin1(c.select);
    QStringList columns;
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info(?)", -1, &s, nullptr);
    sqlite3_bind_text(s, 1, c.table, -1, SQLITE_STATIC);
    while (sqlite3_step(s) == SQLITE_ROW) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
        if (name.compare(QLatin1String("TimeUpdate"), Qt::CaseInsensitive) != 0
            && name.compare(QLatin1String("TimeInsert"), Qt::CaseInsensitive) != 0)
            columns << u'"' + name + u'"';
    }
    sqlite3_finalize(s);
    return QStringLiteral("SELECT %1 FROM %2").arg(columns.join(u','), QLatin1String(c.table));
}

// Every row as text, numbers with all their digits, sorted.
QStringList snapshot(sqlite3 *db, const Compared &c)
{
    QStringList rows;
    sqlite3_stmt *s = nullptr;
    const QByteArray sql = selectOf(db, c).toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(db) << " in " << sql.constData();
        return rows;
    }
    while (sqlite3_step(s) == SQLITE_ROW) {
        QStringList values;
        for (int i = 0; i < sqlite3_column_count(s); ++i) {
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
    rows.sort();
    return rows;
}

struct Edit {
    const char *name;
    const char *sql;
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
};

class Reposting : public larktest::ServerSuite {
protected:
    static void SetUpTestSuite()
    {
        // A slow answer is waited for in an event loop.
        if (!QCoreApplication::instance())
            app = new QCoreApplication(argc, argv);
        // The reference account set is the one the server starts from.
        reference = new QTemporaryDir;
        startSuiteServer([](const QString &dataDir) {
            for (const QString &file : QDir(dataDir).entryList(QDir::Files))
                EXPECT_TRUE(QFile::copy(dataDir + u'/' + file, reference->filePath(file))) << file.toStdString();
        });
        ASSERT_NE(port, 0);
        channel = new remote::TcpChannel(QStringLiteral("ROSynaSuperTCPChannel"));
        channel->setTarget(QStringLiteral("127.0.0.1"), port);
        channel->setClientId(QUuid::createUuid());
        larktest::callWithDefaults(*channel, QStringLiteral("QmLoginSrv"), QStringLiteral("Login"),
                                   larktest::loginParams(QStringLiteral("SYSTEM")));
        sql::setDefaultRepostMode(sql::RepostMode::Full);
        account = sql::AccountSet::open(reference->path(), QStringLiteral("LarkData"), sql::standardProcedures()).release();
    }

    static void TearDownTestSuite()
    {
        sql::setDefaultRepostMode(sql::RepostMode::Incremental);
        delete account;
        delete channel;
        stopSuiteServer();
        delete reference;
        delete app;
    }

    // The error of the edit on the server, empty when it succeeds.
    static QString onServer(const char *sql)
    {
        try {
            larktest::callWithDefaults(*channel, QStringLiteral("QmDBSrv"), QStringLiteral("AS_Execute"),
                                       {{QStringLiteral("ProviderName"), Value::string(QStringLiteral("DSPDBSrv"))},
                                        {QStringLiteral("CommandText"), Value::string(QString::fromUtf8(sql))}});
        } catch (const remote::Error &e) {
            return e.message();
        }
        return {};
    }

    static QString onReference(const char *sql)
    {
        try {
            account->execute(QString::fromUtf8(sql), {}, {QStringLiteral("SYSTEM"), QStringLiteral("TESTPC"), QString()});
        } catch (const sql::SqlError &e) {
            return e.message();
        }
        return {};
    }

    static inline QTemporaryDir *reference = nullptr;
    static inline remote::TcpChannel *channel = nullptr;
    static inline sql::AccountSet *account = nullptr;
    static inline int argc = 1;
    static inline char name[] = "test_server";
    static inline char *argv[] = {name, nullptr};
    static inline QCoreApplication *app = nullptr;
};

TEST_F(Reposting, EveryEditLeavesWhatPostingEveryLineAgainLeaves)
{
    sqlite3 *served = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(server->dataDir() + QStringLiteral("/LarkData.db")).constData(), &served,
                              SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sql::registerTsqlFunctions(served);
    const Compared &stock = kCompared[0];
    for (const Edit &edit : kEdits) {
        SCOPED_TRACE(edit.name);
        const QStringList stockBefore = snapshot(served, stock);
        const QString servedError = onServer(edit.sql);
        const QString referenceError = onReference(edit.sql);

        const QString refusal = QString::fromUtf8(edit.refusal);
        if (refusal.isEmpty()) {
            EXPECT_EQ(servedError, QString());
            EXPECT_EQ(referenceError, QString());
        } else {
            EXPECT_TRUE(servedError.endsWith(refusal)) << servedError.toStdString();
            EXPECT_TRUE(referenceError.endsWith(refusal)) << referenceError.toStdString();
        }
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
        if (edit.movesStock)
            EXPECT_TRUE(snapshot(served, stock) != stockBefore) << "the edit moved no stock";
    }
    sqlite3_close_v2(served);
}

}  // namespace
