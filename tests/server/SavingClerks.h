#pragma once
// Clerks of the real larksrv saving numbered bills of a table of their own
// (CcBill with its lines CcBillMx) over loopback TCP, and a connection
// outside the server that takes the account set's file lock (a tool, an
// administrator's job): what the concurrency tests share.

#include "platform/db/DataPacket.h"
#include "platform/remote/Channel.h"
#include "platform/remote/LarkSrvTypes.h"
#include "platform/remote/RemoteTestSupport.h"
#include "server/sql/Procedures.h"
#include "server/store/AccountSet.h"
#include "support/DeltaRecords.h"
#include "support/ServerCalls.h"
#include "support/ServerSuite.h"

#include <QDate>
#include <QFile>
#include <QUuid>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace larktest {

inline std::unique_ptr<remote::TcpChannel> loggedIn(quint16 port, const QString &user = QStringLiteral("SYSTEM"))
{
    auto ch = std::make_unique<remote::TcpChannel>(QStringLiteral("tcp"));
    ch->setTarget(QStringLiteral("127.0.0.1"), port);
    ch->setClientId(QUuid::createUuid());
    callWithDefaults(*ch, QStringLiteral("QmLoginSrv"), QStringLiteral("Login"), loginParams(user));
    return ch;
}

// The bill tables and their numbering, made in the data folder before the
// server starts.
inline void makeBillTables(const QString &dataDir)
{
    auto account = sql::AccountSet::open(dataDir, QStringLiteral("LarkData"), sql::standardProcedures());
    account->execNative(QStringLiteral("CREATE TABLE CcBill (BillNo nvarchar(30), NDate datetime, "
                                       "Ckbh nvarchar(20), IdenGuid uniqueidentifier PRIMARY KEY)"));
    account->execNative(QStringLiteral("CREATE TABLE CcBillMx (BillGuid uniqueidentifier, Hpbh nvarchar(20), "
                                       "Memo nvarchar(500), IdenGuid uniqueidentifier PRIMARY KEY)"));
    account->execNative(QStringLiteral("INSERT INTO No_BillID (BillName, BillNaID, BillTable, BillNoLeft2, "
                                       "DateMode, BillNoLen) VALUES ('CcBill', 98, 'CcBill', 'CC', "
                                       "'yyyyMMdd', '0001')"));
}

// A new bill numbered by the server ("NEW") with `lines` lines.
inline remote::Request saveRequest(int lines)
{
    using remote::Value;
    const QString guid = QUuid::createUuid().toString();
    db::DataDelta header, rows;
    header.fields = {column("BillNo", db::FieldType::WideString, "CcBill"),
                     column("NDate", db::FieldType::DateTime, "CcBill"),
                     column("Ckbh", db::FieldType::WideString, "CcBill"),
                     column("IdenGuid", db::FieldType::Guid, "CcBill")};
    header.records.push_back(
        inserted({QStringLiteral("NEW"), db::Variant::fromDate(QDate(2026, 3, 9)), QStringLiteral("CK01"), guid}));
    rows.fields = {column("BillGuid", db::FieldType::Guid, "CcBillMx"),
                   column("Hpbh", db::FieldType::WideString, "CcBillMx"),
                   column("Memo", db::FieldType::WideString, "CcBillMx"),
                   column("IdenGuid", db::FieldType::Guid, "CcBillMx")};
    for (int i = 0; i < lines; ++i)
        rows.records.push_back(inserted({guid, QStringLiteral("HP%1").arg(i), QString(400, QChar(u'a' + i % 26)),
                                         QUuid::createUuid().toString()}));
    remote::DeltaArray array;
    for (auto [delta, table] : {std::pair{&header, "CcBill"}, std::pair{&rows, "CcBillMx"}}) {
        remote::DeltaToApply &d = array.Add();
        d.ProviderName = QStringLiteral("DSPDBSrv");
        d.DataAlias = QString::fromLatin1(table);
        d.KeyField = QStringLiteral("IdenGuid,");
        d.DataDelta = db::encodeDelta(*delta);
    }
    return requestWithDefaults(QStringLiteral("QmDBSrv"), QStringLiteral("ApplyUpdatesEx"),
                               {{QStringLiteral("vDeltaArray"), array.toValue()},
                                {QStringLiteral("vBillName"), Value::string(QStringLiteral("CcBill"))},
                                {QStringLiteral("vBillGuid"), Value::string(guid)},
                                {QStringLiteral("vBillNo"), Value::string(QStringLiteral("NEW"))},
                                {QStringLiteral("vCkbh"), Value::string(QStringLiteral("CK01"))},
                                {QStringLiteral("vBillTitle"), Value::string(QStringLiteral("Bill"))}});
}

inline remote::Request readRequest(const QString &text)
{
    using remote::Value;
    return requestWithDefaults(QStringLiteral("QmDBSrv"), QStringLiteral("AS_GetRecords"),
                               {{QStringLiteral("ProviderName"), Value::string(QStringLiteral("DSPDBSrv"))},
                                {QStringLiteral("Count"), Value::integer(-1)},
                                {QStringLiteral("CommandText"), Value::string(text)}});
}

inline db::DataPacket readPacket(remote::TcpChannel &ch, const QString &text)
{
    const remote::ParamList answer = ch.call(readRequest(text));
    return db::decodePacket(remote::requireParam(answer, QStringLiteral("Result")).inner().toBinary());
}

// The bill numbers stored, in order; they must run 0001, 0002, ... each once.
inline void expectConsecutiveNumbers(remote::TcpChannel &ch, int count)
{
    const db::DataPacket bills = readPacket(ch, QStringLiteral("SELECT BillNo FROM CcBill ORDER BY BillNo"));
    ASSERT_EQ(int(bills.rows.size()), count);
    for (size_t i = 0; i < bills.rows.size(); ++i)
        ASSERT_EQ(bills.rows[i][0].toString(), QStringLiteral("CC20260309%1").arg(i + 1, 4, 10, QChar(u'0')))
            << "bill " << i;
}

// A connection outside the server on the account set's file that takes the
// write lock again and again, each time for a moment.
class LockHolder {
public:
    explicit LockHolder(const QString &file, int holdMs) : m_holdMs(holdMs)
    {
        EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        // It asks for the lock without waiting, and again soon after, so that
        // it holds the lock often between the saves.
        sqlite3_busy_timeout(m_db, 0);
    }
    ~LockHolder()
    {
        stop();
        sqlite3_close_v2(m_db);
    }
    LockHolder(const LockHolder &) = delete;
    LockHolder &operator=(const LockHolder &) = delete;
    void start()
    {
        m_thread = std::thread([this] {
            while (!m_stop) {
                if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                    continue;
                }
                ++m_held;
                std::this_thread::sleep_for(std::chrono::milliseconds(m_holdMs));
                sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    // Once the lock is held, it is held until `release`.
    bool hold() { return sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK; }
    void release() { sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr); }
    int held() const { return m_held; }

private:
    sqlite3 *m_db = nullptr;
    int m_holdMs;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_held{0};
};

// Ends the whole run with a message when the threads it watches have not
// finished long after they should have: two threads that took the locks
// crosswise never do, and the suite would hang instead of failing.
class Watchdog {
public:
    explicit Watchdog(std::string what) : m_what(std::move(what))
    {
        m_thread = std::thread([this] {
            std::unique_lock lock(m_mutex);
            if (!m_wake.wait_for(lock, std::chrono::minutes(5), [this] { return m_finished; })) {
                std::fprintf(stderr, "%s: the threads never finished (waiting for each other?)\n", m_what.c_str());
                std::fflush(stderr);
                std::_Exit(EXIT_FAILURE);
            }
        });
    }
    ~Watchdog()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

private:
    std::string m_what;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_finished = false;
    std::thread m_thread;
};

// Threads that each run their work `times` times, the failures gathered.
class Crowd {
public:
    void add(const QString &name, int times, std::function<void(int)> work)
    {
        m_threads.emplace_back([this, name, times, work = std::move(work)] {
            for (int i = 0; i < times; ++i) {
                try {
                    work(i);
                } catch (const remote::Error &e) {
                    fault(name + QStringLiteral(": ") + e.message());
                } catch (const std::exception &e) {
                    fault(name + QStringLiteral(": ") + QString::fromUtf8(e.what()));
                }
            }
        });
    }
    // Waits for them all, under the watchdog.
    void join(const char *what)
    {
        const Watchdog watchdog(what);
        for (std::thread &t : m_threads)
            t.join();
        m_threads.clear();
    }
    QStringList faults()
    {
        const std::lock_guard lock(m_mutex);
        return m_faults;
    }

private:
    void fault(const QString &text)
    {
        const std::lock_guard lock(m_mutex);
        m_faults << text;
    }
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    QStringList m_faults;
};

// A fresh larksrv whose data folder has the bill tables, and what else the
// test adds to its account set, before the server starts.
class BillTablesServerTest : public FreshServerTest {
protected:
    void SetUp() override
    {
        remotetest::ensureApp();
        FreshServerTest::SetUp();
    }

    virtual void addTables(sql::AccountSet &account) const = 0;

    std::function<void(const QString &)> prepareData() const override
    {
        return [this](const QString &dataDir) {
            makeBillTables(dataDir);
            auto account = sql::AccountSet::open(dataDir, QStringLiteral("LarkData"), sql::standardProcedures());
            addTables(*account);
        };
    }
};

}  // namespace larktest
