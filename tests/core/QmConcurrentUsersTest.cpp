// Many users at once against the real larksrv on loopback, each with its own
// connection and session: no change is lost and no bill number repeats.
#include "core/LarkSrvLibrary_Intf.h"
#include "platform/db/ClientDataSet.h"
#include "platform/remote/RemoteTestSupport.h"
#include "support/ServerSuite.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QUuid>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

// One user: a connection of its own, logged in as SYSTEM.
class User
{
public:
    // Each user has its own channel, client id and login, although all of them run in one process.
    // The computer name carries the number, for example "user-3".
    explicit User(quint16 port, int n) : m_channel(QStringLiteral("User%1").arg(n))
    {
        m_channel.setTarget(QStringLiteral("127.0.0.1"), port);
        m_channel.setClientId(QUuid::createUuid());
        m_channel.setRequestTimeout(60000);
        CoQmLoginSrv::Create(&m_message, &m_channel)
            ->Login(QStringLiteral("LarkData"), QStringLiteral("SYSTEM"), QString(), QString(), QStringLiteral("LARKERP"),
                    QStringLiteral("user-%1").arg(n), QString());
        // Uses the channel that has just logged in, so the database calls run in that session.
        // Message and channel are declared before m_db and outlive it.
        m_db = CoQmDBSrv::Create(&m_message, &m_channel);
    }

    db::DataPacket select(const QString &sql)
    {
        int recs = 0;
        remote::Value params, owner;
        return db::decodePacket(m_db->AS_GetRecords(QStringLiteral("DSPDBSrv"), -1, recs, 0, sql, params, owner).toBinary());
    }
    void execute(const QString &sql)
    {
        // The calls take parameters and owner data by name, so empty values are passed where a
        // statement has none.
        remote::Value params, owner;
        m_db->AS_Execute(QStringLiteral("DSPDBSrv"), sql, params, owner);
    }
    // The changes of a dataset read from `table`, as the client sends them.
    void apply(const db::ClientDataSet &ds, const QString &table, const QString &billNo = {})
    {
        remote::DeltaArray deltas;
        remote::DeltaToApply &d = deltas.Add();
        d.ProviderName = QStringLiteral("DSPDBSrv");
        d.DataDelta = db::encodeDelta(ds.Delta());
        d.DataName = QStringLiteral("SqlMaster");
        d.DataAlias = table;
        d.CommandText = QStringLiteral("select * from ") + table;
        d.KeyField = QStringLiteral("idenguid,");
        // Without a bill number the changes go as a plain table update. With one they go as a bill
        // named "BillLoad", the name under which the suite's setup registers the numbering rule,
        // together with the guid and number of the current record.
        if (billNo.isEmpty())
            m_db->ApplyUpdates(deltas);
        else
            m_db->ApplyUpdatesEx(deltas, QStringLiteral("BillLoad"), ds.FieldByName(QStringLiteral("IdenGuid")).asString(), billNo,
                                 QString(), QString(), QStringLiteral("并发单"), QString());
    }

private:
    remote::TcpChannel m_channel;
    remote::BinMessage m_message;
    std::shared_ptr<IQmDBSrv> m_db;
};

// Tells the expected conflict from any other failure by the server's wording. If that text
// changes, the counter test reports refusals as failures.
bool changedByAnother(const remote::Error &e)
{
    return e.message().contains(QStringLiteral("Record not found or changed by another user"));
}

class ConcurrentUsers : public larktest::ServerSuite
{
protected:
    // Runs once for the whole suite, so the tests share the tables and the counter row, and a
    // later test sees what an earlier one left there.
    static void SetUpTestSuite()
    {
        remotetest::ensureApp();
        startSuiteServer();
        ASSERT_NE(port, 0) << "the suite's server did not start: " << startError;
        User admin(port, 0);
        admin.execute(QStringLiteral("CREATE TABLE QmTestCounter (IdenGuid uniqueidentifier NOT NULL PRIMARY KEY, N int, Note nvarchar(20))"));
        admin.execute(QStringLiteral("INSERT INTO QmTestCounter (IdenGuid, N, Note) VALUES ('{C1}', 0, '')"));
        admin.execute(QStringLiteral("CREATE TABLE QmTestLoadBill (IdenGuid uniqueidentifier NOT NULL PRIMARY KEY, "
                                     "BillNo nvarchar(30), NDate datetime)"));
        // The rule joins "LD", the bill's date and a serial that starts as "01", so the first bill
        // of 6 May 2024 would be LD2024050601.
        admin.execute(QStringLiteral("INSERT INTO No_BillID (BillName, BillNaID, BillTable, BillNoLeft2, DateMode, BillNoLen) "
                                     "VALUES ('BillLoad', 98, 'QmTestLoadBill', 'LD', 'yyyyMMdd', '01')"));
    }
    // Runs `work` on `count` users at once, each on its own thread.
    static void together(int count, const std::function<void(User &, int)> &work)
    {
        std::vector<std::thread> threads;
        // The number is copied into each thread because the loop goes on changing it. The other
        // captures are references, which hold because all threads are joined before the function
        // returns.
        for (int i = 1; i <= count; ++i)
            threads.emplace_back([&, i] {
                // A call that fails outside the work's own checks fails the
                // test with the server's words instead of ending the program.
                try {
                    User user(port, i);
                    work(user, i);
                } catch (const remote::Error &e) {
                    ADD_FAILURE() << "user " << i << ": " << e.message().toStdString();
                }
            });
        for (std::thread &t : threads)
            t.join();
    }
};

} // namespace

// Two users read the same row; the second one's change and delete are
// refused, and what the first one saved stays.
TEST_F(ConcurrentUsers, TheSecondOfTwoChangesOfOneRowIsRefused)
{
    User first(port, 1), second(port, 2);
    db::ClientDataSet a, b;
    // Both users read before either one saves, so b still holds the old row when a's change is
    // stored.
    a.SetData(first.select(QStringLiteral("select * from QmTestCounter where IdenGuid = '{C1}'")));
    b.SetData(second.select(QStringLiteral("select * from QmTestCounter where IdenGuid = '{C1}'")));
    a.Edit();
    a.FieldByName(QStringLiteral("Note")).setAsString(QStringLiteral("first"));
    a.Post();
    first.apply(a, QStringLiteral("QmTestCounter"));
    b.Edit();
    b.FieldByName(QStringLiteral("Note")).setAsString(QStringLiteral("second"));
    b.Post();
    try {
        second.apply(b, QStringLiteral("QmTestCounter"));
        FAIL() << "the second change was saved over the first";
    } catch (const remote::Error &e) {
        EXPECT_TRUE(changedByAnother(e)) << e.message().toStdString();
    }
    // Goes back to the row as b first read it, which is still the outdated state. The delete is
    // therefore checked against old values and must be refused as well.
    b.CancelUpdates();
    b.Delete();
    EXPECT_THROW(second.apply(b, QStringLiteral("QmTestCounter")), remote::Error);
    EXPECT_EQ(first.select(QStringLiteral("select Note from QmTestCounter where IdenGuid = '{C1}'")).rows[0][0].toString(),
              QStringLiteral("first"));
}

// Twenty users add one to the same counter, reading it again when refused:
// every increment the server confirmed is in the counter.
TEST_F(ConcurrentUsers, EveryConfirmedIncrementIsCounted)
{
    // Read instead of assumed to be 0, because the row is shared by the tests of this suite.
    const int start = User(port, 0).select(QStringLiteral("select N from QmTestCounter where IdenGuid = '{C1}'")).rows[0][0].toInt();
    std::atomic<int> confirmed{0}, refused{0}, failed{0};
    std::mutex failures;
    QStringList failedWith;
    together(20, [&](User &user, int) {
        // Each user needs ten confirmed changes. Refused attempts count as tries too, and the
        // limit of 400 ends the loop if the server keeps refusing.
        for (int done = 0, tries = 0; done < 10 && tries < 400; ++tries) {
            db::ClientDataSet ds;
            // Read afresh on each try. Adding to the outdated copy after a refusal would only be
            // refused again.
            ds.SetData(user.select(QStringLiteral("select * from QmTestCounter where IdenGuid = '{C1}'")));
            ds.Edit();
            ds.FieldByName(QStringLiteral("N")).setAsInteger(ds.FieldByName(QStringLiteral("N")).asInteger() + 1);
            ds.Post();
            try {
                user.apply(ds, QStringLiteral("QmTestCounter"));
                ++confirmed;
                ++done;
            } catch (const remote::Error &e) {
                if (changedByAnother(e)) {
                    ++refused;
                } else {
                    ++failed;
                    // The list of messages is shared by all threads and is not atomic like the
                    // counters, so it needs the lock.
                    const std::lock_guard lock(failures);
                    failedWith << e.message();
                }
            }
        }
    });
    EXPECT_EQ(failed.load(), 0) << failedWith.join(u'\n').toStdString();
    // Twenty users with ten changes each make 200. Fewer means that somebody ran out of tries.
    EXPECT_EQ(confirmed.load(), 200);
    // A lost update shows up here. If two users read 5 and both saved 6, two changes would be
    // confirmed but the counter would have grown by one.
    EXPECT_EQ(User(port, 0).select(QStringLiteral("select N from QmTestCounter where IdenGuid = '{C1}'")).rows[0][0].toInt(),
              start + confirmed.load())
        << refused.load() << " refusals";
}

// Bills saved as "NEW" by many users at once each get their own number, also
// past the last number of the serial's two digits.
TEST_F(ConcurrentUsers, ConcurrentBillNumbersAreUnique)
{
    std::atomic<int> failed{0};
    together(10, [&](User &user, int) {
        for (int i = 0; i < 12; ++i) {
            db::ClientDataSet ds;
            // The condition is true for no row, so the read brings only the columns for the new
            // record.
            ds.SetData(user.select(QStringLiteral("select * from QmTestLoadBill where 1 = 0")));
            ds.Append();
            ds.FieldByName(QStringLiteral("IdenGuid")).setAsString(QUuid::createUuid().toString(QUuid::WithBraces).toUpper());
            ds.FieldByName(QStringLiteral("BillNo")).setAsString(QStringLiteral("NEW"));
            // One fixed date puts all bills into the same day's series, so every user competes for
            // the same serial.
            ds.FieldByName(QStringLiteral("NDate")).setValue(db::Variant::fromDate(QDate(2024, 5, 6)));
            ds.Post();
            try {
                user.apply(ds, QStringLiteral("QmTestLoadBill"), QStringLiteral("NEW"));
            } catch (const remote::Error &) {
                ++failed;
            }
        }
    });
    EXPECT_EQ(failed.load(), 0);
    const db::DataPacket numbers = User(port, 0).select(QStringLiteral("select BillNo from QmTestLoadBill"));
    QSet<QString> distinct;
    for (const auto &row : numbers.rows)
        distinct.insert(row[0].toString());
    // Ten users with twelve bills each make 120 rows. Equally many distinct numbers mean that none
    // was given twice.
    EXPECT_EQ(numbers.rows.size(), 120u);
    EXPECT_EQ(distinct.size(), 120);
    // 99 is the last serial that fits two digits. After it the number must grow to three, up to
    // 120 for the last bill, and not start again or be cut off.
    EXPECT_TRUE(distinct.contains(QStringLiteral("LD2024050699")));
    EXPECT_TRUE(distinct.contains(QStringLiteral("LD20240506120")));
}
