// The two locks of an account set, the write lock its connections share and
// each connection's own, taken by every path that writes: a native write, a
// batch, a save, a kept bill number, the description of a text that writes.
// Run together they must all finish (a watchdog ends the run with a message
// when they hang), none refused for another's write; the administrator's
// jobs that write the file beside the server (restore, upgrade, drop) queue
// with the saves instead of making them give up.
#include "SavingClerks.h"

#include "server/sql/SqlFunctions.h"
#include "support/DeltaRecords.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using larktest::Crowd;
using larktest::loggedIn;
using larktest::Watchdog;
using remote::Value;

// --- One connection shared by threads ----------------------------------------

// An AccountSet may serve several sessions at once: every path takes the
// account set's write lock before the connection's, so that none holds the
// connection while it waits for a write another holds with the connection
// still to take.
TEST(SharedConnection, EveryWritingPathRunsBesideTheOthersWithoutTakingTheLocksCrosswise)
{
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(sql::initDataFolder(dir.path(), &error)) << error.toStdString();
    auto acc = sql::AccountSet::open(dir.path(), QStringLiteral("LarkData"), sql::standardProcedures());
    acc->execNative(QStringLiteral("CREATE TABLE Tally (Id nvarchar(40) PRIMARY KEY, Path nvarchar(20), BillNo nvarchar(30))"));
    acc->execNative(QStringLiteral("INSERT INTO No_BillID (BillName, BillNaID, BillTable, BillNoLeft2, DateMode, BillNoLen) "
                                   "VALUES ('Tally', 4097, 'Tally', 'TL', 'yyyyMMdd', '0001')"));
    constexpr int kTimes = 150;
    auto id = [] { return QUuid::createUuid().toString(); };
    Crowd crowd;
    crowd.add(QStringLiteral("native"), kTimes, [&](int) {
        acc->execNative(QStringLiteral("INSERT INTO Tally (Id, Path) VALUES (?, 'native')"), {id()});
    });
    crowd.add(QStringLiteral("batch"), kTimes, [&](int) {
        acc->execute(QStringLiteral("INSERT INTO Tally (Id, Path) VALUES (:P1, 'batch')"), {id()});
    });
    crowd.add(QStringLiteral("save"), kTimes, [&](int) {
        sql::DeltaToApply d;
        d.providerName = QStringLiteral("DSPDBSrv");
        d.dataAlias = QStringLiteral("Tally");
        d.keyField = QStringLiteral("Id,");
        d.delta.fields = {larktest::column("Id", db::FieldType::WideString, "Tally"),
                          larktest::column("Path", db::FieldType::WideString, "Tally")};
        d.delta.records.push_back(larktest::inserted({id(), QStringLiteral("save")}));
        acc->applyUpdates({d});
    });
    crowd.add(QStringLiteral("number"), kTimes, [&](int) {
        acc->nextBillNo(QStringLiteral("Tally"), QStringLiteral("Tally"), db::dateToDays(QDate(2026, 3, 9)), {}, {}, 0, true);
    });
    crowd.add(QStringLiteral("describe"), kTimes, [&](int) {
        acc->queryMetaData(QStringLiteral("INSERT INTO Tally (Id, Path) VALUES (NEWID(), 'described') SELECT Path FROM Tally"));
    });
    crowd.add(QStringLiteral("read"), kTimes, [&](int) { acc->getRecords(QStringLiteral("SELECT COUNT(*) FROM Tally"), {}); });
    crowd.join("one connection shared by six threads");

    EXPECT_TRUE(crowd.faults().isEmpty()) << crowd.faults().join(u'\n').toStdString();
    const db::DataPacket tally =
        acc->selectNative(QStringLiteral("SELECT Path, COUNT(*) FROM Tally GROUP BY Path ORDER BY Path"));
    ASSERT_EQ(tally.rows.size(), 3u) << "a description left its row, or a path wrote nothing";
    for (const auto &row : tally.rows)
        EXPECT_EQ(row[1].toInt(), kTimes) << row[0].toString().toStdString();
    EXPECT_EQ(acc->nextBillNo(QStringLiteral("Tally"), QStringLiteral("Tally"), db::dateToDays(QDate(2026, 3, 9)), {}, {}, 0),
              QStringLiteral("TL20260309%1").arg(kTimes + 1, 4, 10, QChar(u'0')));
}

// --- Many clients of the real server -----------------------------------------

// A text that writes, described: its rows are counted to show that nothing
// of it stays.
const QString kWritingText = QStringLiteral("DECLARE @n int SELECT @n = COUNT(*) FROM CcBill "
                                            "INSERT INTO Tally (Path) VALUES ('described') "
                                            "SELECT BillNo, Ckbh FROM CcBill");

class ConcurrentLocks : public larktest::BillTablesServerTest {
protected:
    void addTables(sql::AccountSet &account) const override
    {
        account.execNative(QStringLiteral("CREATE TABLE Tally (Path nvarchar(20))"));
    }

    static remote::ParamList call(remote::TcpChannel &ch, const char *service, const char *operation,
                                  const QList<remote::Param> &params)
    {
        return larktest::callWithDefaults(ch, QLatin1String(service), QLatin1String(operation), params);
    }

    static QStringList describe(remote::TcpChannel &ch, const QString &text)
    {
        const remote::ParamList answer = call(ch, "QmDBSrv", "QueryMetaData", {{QStringLiteral("vCommandText"), Value::string(text)}});
        const db::DataPacket p = db::decodePacket(remote::requireParam(answer, QStringLiteral("Result")).inner().toBinary());
        QStringList names;
        for (const db::FieldDef &f : p.fields)
            names << f.name;
        return names;
    }

    static int count(remote::TcpChannel &ch, const QString &text)
    {
        return larktest::readPacket(ch, text).rows.at(0)[0].toInt();
    }

    // SQLite's own check of the account set's file, read beside the server.
    QString integrity() const
    {
        sqlite3 *db = nullptr;
        QString answer = QStringLiteral("cannot open");
        if (sqlite3_open_v2(QFile::encodeName(server->dataDir() + QStringLiteral("/LarkData.db")).constData(), &db,
                            SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            // The columns' collations are the engine's.
            sql::registerTsqlFunctions(db);
            sqlite3_stmt *st = nullptr;
            if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
                answer = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
            sqlite3_finalize(st);
        }
        sqlite3_close_v2(db);
        return answer;
    }
};

TEST_F(ConcurrentLocks, ClientsWritingByEveryPathAtOnceAllFinishAndEveryWriteCounts)
{
    constexpr int kTimes = 25;
    const char *const paths[] = {"save", "log", "batch", "number", "describe", "read"};
    std::vector<std::unique_ptr<remote::TcpChannel>> clients;
    for (size_t i = 0; i < std::size(paths) * 2; ++i)
        clients.push_back(loggedIn(port));
    Crowd crowd;
    for (size_t i = 0; i < clients.size(); ++i) {
        remote::TcpChannel &ch = *clients[i];
        const QString path = QLatin1String(paths[i % std::size(paths)]);
        std::function<void(int)> work;
        if (path == u"save")
            work = [&ch](int) { ch.call(larktest::saveRequest(3)); };
        else if (path == u"log")
            work = [&ch](int) {
                call(ch, "QmDBSrv", "Log", {{QStringLiteral("vLogDesc"), Value::string(QStringLiteral("lock order"))}});
            };
        else if (path == u"batch")
            work = [&ch](int) {
                call(ch, "QmDBSrv", "AS_Execute",
                     {{QStringLiteral("ProviderName"), Value::string(QStringLiteral("DSPDBSrv"))},
                      {QStringLiteral("CommandText"), Value::string(QStringLiteral("INSERT INTO Tally (Path) VALUES ('batch')"))}});
            };
        else if (path == u"number")
            // A day of its own: the saved bills' numbers run on untouched.
            work = [&ch](int) {
                call(ch, "QmDBSrv", "TakeBillNo",
                     {{QStringLiteral("BillName"), Value::string(QStringLiteral("CcBill"))},
                      {QStringLiteral("BillTable"), Value::string(QStringLiteral("CcBill"))},
                      {QStringLiteral("NDate"), Value::dateTime(db::dateToDays(QDate(2026, 3, 10)))},
                      {QStringLiteral("Ckbh"), Value::string(QStringLiteral("CK01"))}});
            };
        else if (path == u"describe")
            work = [&ch](int) {
                if (describe(ch, kWritingText) != QStringList{QStringLiteral("BillNo"), QStringLiteral("Ckbh")})
                    throw std::runtime_error("the description named other fields");
            };
        else
            work = [&ch](int) { larktest::readPacket(ch, QStringLiteral("SELECT COUNT(*) FROM CcBillMx")); };
        crowd.add(path, kTimes, std::move(work));
    }
    crowd.join("clients writing by every path");

    EXPECT_TRUE(crowd.faults().isEmpty()) << crowd.faults().size() << " failed, the first: "
                                          << crowd.faults().value(0).toStdString();
    remote::TcpChannel &ch = *clients.front();
    larktest::expectConsecutiveNumbers(ch, 2 * kTimes);
    EXPECT_EQ(count(ch, QStringLiteral("SELECT COUNT(*) FROM Tally WHERE Path = 'batch'")), 2 * kTimes);
    EXPECT_EQ(count(ch, QStringLiteral("SELECT COUNT(*) FROM Tally WHERE Path = 'described'")), 0);
    EXPECT_EQ(count(ch, QStringLiteral("SELECT COUNT(*) FROM QmSysLog WHERE LogDesc = 'lock order'")), 2 * kTimes);
    EXPECT_EQ(count(ch, QStringLiteral("SELECT LastNo FROM lark_bill_numbers WHERE Prefix = 'CC20260310'")), 2 * kTimes);
}

// Described, a text that reads before it writes takes the file's write lock
// first, as a save does: begun bare, its write found the lock held by
// another connection for a moment and was refused at once, without waiting.
TEST_F(ConcurrentLocks, ADescriptionOfAWritingTextWaitsForTheFileLockAsASaveDoes)
{
    auto clerk = loggedIn(port);
    larktest::LockHolder holder(server->dataDir() + QStringLiteral("/LarkData.db"), 3);
    holder.start();
    QStringList faults;
    for (int i = 0; i < 60; ++i) {
        try {
            if (describe(*clerk, kWritingText) != QStringList{QStringLiteral("BillNo"), QStringLiteral("Ckbh")})
                faults << QStringLiteral("other fields");
        } catch (const remote::Error &e) {
            faults << e.message();
        }
    }
    holder.stop();
    EXPECT_GT(holder.held(), 0);
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " failed, the first: " << faults.value(0).toStdString();
    EXPECT_EQ(count(*clerk, QStringLiteral("SELECT COUNT(*) FROM Tally")), 0);
}

// Restores and upgrades while clerks save: the saves wait for the job in
// their line and none is refused; each job ends as it should; the bills
// stored afterwards (those of the backup, then the saves after the last
// restore) are numbered each once in a row.
TEST_F(ConcurrentLocks, SavesBesideRestoresAndUpgradesQueueBehindThemAndNumberEachBillOnce)
{
    auto manager = loggedIn(port);
    for (int i = 0; i < 5; ++i)
        manager->call(larktest::saveRequest(3));
    auto job = [&](const char *operation, const QList<remote::Param> &params) {
        const remote::ParamList answer = call(*manager, "QmDASrv", operation, params);
        return remote::requireParam(answer, QStringLiteral("Result")).inner();
    };
    const QList<remote::Param> base = {{QStringLiteral("vDBName"), Value::string(QStringLiteral("LarkData"))},
                                       {QStringLiteral("vFileName"), Value::string(QStringLiteral("base.dat"))}};
    ASSERT_EQ(job("DatabaseBackup", base).toString(), QString());

    constexpr int kClerks = 4;
    std::vector<std::unique_ptr<remote::TcpChannel>> clerks;
    for (int i = 0; i < kClerks; ++i)
        clerks.push_back(loggedIn(port));
    std::atomic<bool> jobsDone{false};
    Crowd crowd;
    for (auto &clerk : clerks)
        crowd.add(QStringLiteral("save"), 1, [&, ch = clerk.get()](int) {
            do
                ch->call(larktest::saveRequest(3));
            while (!jobsDone);
        });
    crowd.add(QStringLiteral("jobs"), 1, [&](int) {
        // The clerks stop once the jobs end, however they end.
        const std::shared_ptr<void> done(nullptr, [&](void *) { jobsDone = true; });
        for (int round = 0; round < 3; ++round) {
            const QString restored = job("DatabaseRestore", base).toString();
            if (!restored.isEmpty())
                throw std::runtime_error("restore: " + restored.toStdString());
            if (!job("AccountUpdate", {{QStringLiteral("vDBName"), Value::string(QStringLiteral("LarkData"))},
                                       {QStringLiteral("vBackUp"), Value::boolean(false)},
                                       {QStringLiteral("vReIndex"), Value::boolean(true)}})
                     .toBool())
                throw std::runtime_error("the upgrade answered false");
        }
    });
    crowd.join("saves beside restores and upgrades");

    EXPECT_TRUE(crowd.faults().isEmpty()) << crowd.faults().size() << " failed, the first: "
                                          << crowd.faults().value(0).toStdString();
    const int stored = count(*manager, QStringLiteral("SELECT COUNT(*) FROM CcBill"));
    EXPECT_GE(stored, 5 + kClerks);
    larktest::expectConsecutiveNumbers(*manager, stored);
    EXPECT_EQ(integrity(), QStringLiteral("ok"));
}

// A dropped account set's file goes with every connection the server kept to
// it, and with its log: an account set made again under the name is the new
// one, whole, not the dropped one read through a connection kept open.
TEST_F(ConcurrentLocks, ADroppedAccountSetKeepsNoConnectionNorLogForOneMadeAgainUnderItsName)
{
    {
        std::vector<std::unique_ptr<remote::TcpChannel>> clerks;
        for (int i = 0; i < 3; ++i)
            clerks.push_back(loggedIn(port));
        for (auto &clerk : clerks)
            clerk->call(larktest::saveRequest(3));
        for (auto &clerk : clerks)
            call(*clerk, "QmLoginSrv", "Logout", {});
    }
    auto manager = loggedIn(port);
    manager->call(larktest::saveRequest(3));
    call(*manager, "QmDASrv", "DatabaseDrop", {{QStringLiteral("vDBName"), Value::string(QStringLiteral("LarkData"))}});
    const QString live = server->dataDir() + QStringLiteral("/LarkData.db");
    EXPECT_FALSE(QFile::exists(live));
    EXPECT_FALSE(QFile::exists(live + QStringLiteral("-wal")));

    call(*manager, "QmLoginSrv", "AccountCreateEx",
         {{QStringLiteral("SDBName"), Value::string(QStringLiteral("LarkData"))},
          {QStringLiteral("SAccName"), Value::string(QStringLiteral("新帐套"))},
          {QStringLiteral("SCompany"), Value::string(QStringLiteral("新公司"))},
          {QStringLiteral("StartDate"), Value::dateTime(db::dateToDays(QDate(2026, 1, 1)))}});
    auto again = loggedIn(port);
    EXPECT_EQ(count(*again, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'CcBill'")), 0);
    EXPECT_EQ(integrity(), QStringLiteral("ok"));
}

}  // namespace
