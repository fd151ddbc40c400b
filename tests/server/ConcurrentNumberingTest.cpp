// Many clerks saving numbered bills at once against one larksrv, each on a
// connection of his own, beside clients that read all the while (short
// reads, and a long report that keeps its snapshot open so that the log is
// copied back under the saves): no save is refused for another's, and the
// bills get consecutive numbers, each once. A save waits while another
// connection holds the account set's file locked for a moment, and one that
// waits too long is told so plainly.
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
#include <mutex>
#include <set>
#include <thread>

namespace {

using remote::Value;

constexpr int kSavers = 24;
constexpr int kBillsEach = 40;
constexpr int kLines = 10;
constexpr int kReaders = 4;

std::unique_ptr<remote::TcpChannel> loggedIn(quint16 port)
{
    auto ch = std::make_unique<remote::TcpChannel>(QStringLiteral("tcp"));
    ch->setTarget(QStringLiteral("127.0.0.1"), port);
    ch->setClientId(QUuid::createUuid());
    larktest::callWithDefaults(*ch, QStringLiteral("QmLoginSrv"), QStringLiteral("Login"),
                               larktest::loginParams(QStringLiteral("SYSTEM")));
    return ch;
}

remote::Request saveRequest()
{
    const QString guid = QUuid::createUuid().toString();
    db::DataDelta header, lines;
    header.fields = {larktest::column("BillNo", db::FieldType::WideString, "CcBill"),
                     larktest::column("NDate", db::FieldType::DateTime, "CcBill"),
                     larktest::column("Ckbh", db::FieldType::WideString, "CcBill"),
                     larktest::column("IdenGuid", db::FieldType::Guid, "CcBill")};
    header.records.push_back(larktest::inserted(
        {QStringLiteral("NEW"), db::Variant::fromDate(QDate(2026, 3, 9)), QStringLiteral("CK01"), guid}));
    lines.fields = {larktest::column("BillGuid", db::FieldType::Guid, "CcBillMx"),
                    larktest::column("Hpbh", db::FieldType::WideString, "CcBillMx"),
                    larktest::column("Memo", db::FieldType::WideString, "CcBillMx"),
                    larktest::column("IdenGuid", db::FieldType::Guid, "CcBillMx")};
    // Lines wide enough that the saves fill the log past the size at which
    // it is copied back several times over.
    for (int i = 0; i < kLines; ++i)
        lines.records.push_back(larktest::inserted({guid, QStringLiteral("HP%1").arg(i),
                                                    QString(400, QChar(u'a' + i)), QUuid::createUuid().toString()}));
    remote::DeltaArray array;
    for (auto [delta, table] : {std::pair{&header, "CcBill"}, std::pair{&lines, "CcBillMx"}}) {
        remote::DeltaToApply &d = array.Add();
        d.ProviderName = QStringLiteral("DSPDBSrv");
        d.DataAlias = QString::fromLatin1(table);
        d.KeyField = QStringLiteral("IdenGuid,");
        d.DataDelta = db::encodeDelta(*delta);
    }
    return larktest::requestWithDefaults(QStringLiteral("QmDBSrv"), QStringLiteral("ApplyUpdatesEx"),
                                         {{QStringLiteral("vDeltaArray"), array.toValue()},
                                          {QStringLiteral("vBillName"), Value::string(QStringLiteral("CcBill"))},
                                          {QStringLiteral("vBillGuid"), Value::string(guid)},
                                          {QStringLiteral("vBillNo"), Value::string(QStringLiteral("NEW"))},
                                          {QStringLiteral("vCkbh"), Value::string(QStringLiteral("CK01"))},
                                          {QStringLiteral("vBillTitle"), Value::string(QStringLiteral("Bill"))}});
}

remote::Request readRequest(const QString &text)
{
    return larktest::requestWithDefaults(QStringLiteral("QmDBSrv"), QStringLiteral("AS_GetRecords"),
                                         {{QStringLiteral("ProviderName"), Value::string(QStringLiteral("DSPDBSrv"))},
                                          {QStringLiteral("Count"), Value::integer(-1)},
                                          {QStringLiteral("CommandText"), Value::string(text)}});
}

// The bill numbers stored, in order; they must run 0001, 0002, ... each once.
void expectConsecutiveNumbers(remote::TcpChannel &ch, int count)
{
    const remote::ParamList answer = ch.call(readRequest(QStringLiteral("SELECT BillNo FROM CcBill ORDER BY BillNo")));
    const db::DataPacket bills = db::decodePacket(remote::requireParam(answer, QStringLiteral("Result")).inner().toBinary());
    ASSERT_EQ(int(bills.rows.size()), count);
    for (size_t i = 0; i < bills.rows.size(); ++i)
        ASSERT_EQ(bills.rows[i][0].toString(), QStringLiteral("CC20260309%1").arg(i + 1, 4, 10, QChar(u'0')))
            << "bill " << i;
}

// A connection outside the server on the account set's file (a tool, an
// administrator's job) that takes the write lock again and again, each time
// for a moment.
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
    bool hold()
    {
        return sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    void release() { sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr); }
    int held() const { return m_held; }

private:
    sqlite3 *m_db = nullptr;
    int m_holdMs;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_held{0};
};

class ConcurrentNumbering : public larktest::FreshServerTest {
protected:
    void SetUp() override
    {
        remotetest::ensureApp();
        FreshServerTest::SetUp();
    }

    std::function<void(const QString &)> prepareData() const override
    {
        return [](const QString &dataDir) {
            auto account = sql::AccountSet::open(dataDir, QStringLiteral("LarkData"), sql::standardProcedures());
            account->execNative(QStringLiteral("CREATE TABLE CcBill (BillNo nvarchar(30), NDate datetime, "
                                               "Ckbh nvarchar(20), IdenGuid uniqueidentifier PRIMARY KEY)"));
            account->execNative(QStringLiteral("CREATE TABLE CcBillMx (BillGuid uniqueidentifier, Hpbh nvarchar(20), "
                                               "Memo nvarchar(500), IdenGuid uniqueidentifier PRIMARY KEY)"));
            account->execNative(QStringLiteral("INSERT INTO No_BillID (BillName, BillNaID, BillTable, BillNoLeft2, "
                                               "DateMode, BillNoLen) VALUES ('CcBill', 98, 'CcBill', 'CC', "
                                               "'yyyyMMdd', '0001')"));
            account->execNative(QStringLiteral("CREATE TABLE Nums (N int)"));
            account->execNative(QStringLiteral("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c "
                                               "WHERE n < 300) INSERT INTO Nums SELECT n FROM c"));
        };
    }
};

TEST_F(ConcurrentNumbering, SavesBesideReadersAreNeverRefusedAndNumberEachBillOnce)
{
    std::vector<std::unique_ptr<remote::TcpChannel>> savers, readers;
    for (int i = 0; i < kSavers; ++i)
        savers.push_back(loggedIn(port));
    for (int i = 0; i < kReaders + 1; ++i)
        readers.push_back(loggedIn(port));

    std::mutex faultsLock;
    QStringList faults;
    std::atomic<int> saved{0};
    std::atomic<int> saversDone{0};
    std::atomic<int> reads{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kSavers; ++i)
        threads.emplace_back([&, i] {
            for (int b = 0; b < kBillsEach; ++b) {
                try {
                    savers[size_t(i)]->call(saveRequest());
                    ++saved;
                } catch (const remote::Error &e) {
                    const std::lock_guard lock(faultsLock);
                    faults << e.message();
                }
            }
            ++saversDone;
        });
    // Short reads begin and end their snapshots all the time; the report
    // holds one for long, so the log is copied back behind it.
    for (int i = 0; i < kReaders + 1; ++i)
        threads.emplace_back([&, i] {
            const remote::Request q = readRequest(
                i == kReaders ? QStringLiteral("SELECT COUNT(*), SUM(a.N + b.N) FROM Nums a, Nums b, Nums c WHERE c.N <= 20")
                              : QStringLiteral("SELECT TOP 1 BillNo FROM CcBill ORDER BY BillNo DESC"));
            while (saversDone < kSavers) {
                try {
                    readers[size_t(i)]->call(q);
                    ++reads;
                } catch (const remote::Error &e) {
                    const std::lock_guard lock(faultsLock);
                    faults << QStringLiteral("read: ") + e.message();
                }
            }
        });
    for (std::thread &t : threads)
        t.join();

    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " failed, the first: " << faults.value(0).toStdString();
    EXPECT_EQ(saved, kSavers * kBillsEach);
    EXPECT_GT(reads, 0);

    expectConsecutiveNumbers(*readers.front(), saved);
}

TEST_F(ConcurrentNumbering, ASaveWaitsWhileAnotherConnectionHoldsTheLockForAMoment)
{
    constexpr int kClerks = 6, kBills = 15;
    std::vector<std::unique_ptr<remote::TcpChannel>> clerks;
    for (int i = 0; i < kClerks; ++i)
        clerks.push_back(loggedIn(port));
    LockHolder holder(server->dataDir() + QStringLiteral("/LarkData.db"), 3);
    holder.start();
    std::mutex faultsLock;
    QStringList faults;
    std::atomic<int> saved{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kClerks; ++i)
        threads.emplace_back([&, i] {
            for (int b = 0; b < kBills; ++b) {
                try {
                    clerks[size_t(i)]->call(saveRequest());
                    ++saved;
                } catch (const remote::Error &e) {
                    const std::lock_guard lock(faultsLock);
                    faults << e.message();
                }
            }
        });
    for (std::thread &t : threads)
        t.join();
    holder.stop();

    EXPECT_GT(holder.held(), 0);
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " failed, the first: " << faults.value(0).toStdString();
    expectConsecutiveNumbers(*clerks.front(), saved);
}

// The server waits for the lock as long as SQLite's busy wait allows; a save
// that still finds it held is refused with the lock wait's own error, not
// SQLite's text and the statement that waited, and leaves nothing behind.
TEST_F(ConcurrentNumbering, ASaveThatWaitsTooLongForTheLockIsRefusedPlainly)
{
    auto clerk = loggedIn(port);
    clerk->call(saveRequest());
    LockHolder holder(server->dataDir() + QStringLiteral("/LarkData.db"), 0);
    ASSERT_TRUE(holder.hold());
    QString message;
    try {
        clerk->call(saveRequest());
    } catch (const remote::Error &e) {
        message = e.message();
    }
    holder.release();
    EXPECT_TRUE(message.contains(QStringLiteral("SQL Error Code: 1222 Lock request time out period exceeded.")))
        << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("INSERT"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("SQL Error Code: 0"))) << message.toStdString();
    clerk->call(saveRequest());
    expectConsecutiveNumbers(*clerk, 2);
}

// The catalogue is attached to every account set's connection and shared by
// them all: a save locks its own account set's file, not the catalogue, so
// that clerks of different account sets do not wait for each other.
TEST_F(ConcurrentNumbering, ASaveTakesNoLockOfTheCatalogue)
{
    auto clerk = loggedIn(port);
    LockHolder catalogue(server->dataDir() + QStringLiteral("/AccMaster.db"), 0);
    ASSERT_TRUE(catalogue.hold());
    QString message;
    try {
        clerk->call(saveRequest());
    } catch (const remote::Error &e) {
        message = e.message();
    }
    catalogue.release();
    EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    expectConsecutiveNumbers(*clerk, 1);
}

}  // namespace
