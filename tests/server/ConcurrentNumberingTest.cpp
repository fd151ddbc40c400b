// Many clerks saving numbered bills at once against one larksrv, each on a
// connection of his own, beside clients that read all the while (short
// reads, and a long report that keeps its snapshot open so that the log is
// copied back under the saves): no save is refused for another's, and the
// bills get consecutive numbers, each once. A save waits while another
// connection holds the account set's file locked for a moment, and one that
// waits too long is told so plainly.
#include "SavingClerks.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

using larktest::expectConsecutiveNumbers;
using larktest::LockHolder;
using larktest::loggedIn;

constexpr int kSavers = 24;
constexpr int kBillsEach = 40;
constexpr int kLines = 10;
constexpr int kReaders = 4;

// Lines wide enough that the saves fill the log past the size at which it
// is copied back several times over.
remote::Request saveRequest()
{
    return larktest::saveRequest(kLines);
}

remote::Request readRequest(const QString &text)
{
    return larktest::readRequest(text);
}

class ConcurrentNumbering : public larktest::BillTablesServerTest {
protected:
    void addTables(sql::AccountSet &account) const override
    {
        account.execNative(QStringLiteral("CREATE TABLE Nums (N int)"));
        account.execNative(QStringLiteral("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c "
                                          "WHERE n < 300) INSERT INTO Nums SELECT n FROM c"));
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
    std::atomic<int> saved{0};
    larktest::Crowd crowd;
    for (int i = 0; i < kClerks; ++i)
        crowd.add(QStringLiteral("clerk %1").arg(i), kBills, [&, i](int) {
            clerks[size_t(i)]->call(saveRequest());
            ++saved;
        });
    crowd.join("clerks saving beside a connection that takes the lock");
    holder.stop();
    const QStringList faults = crowd.faults();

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
