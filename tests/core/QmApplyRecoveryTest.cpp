// A bill save whose connection breaks after the server committed it: the
// client, talking to the restarted server, finds the bill there and reports
// the save as done with the server's number. A save too large for a
// connection without a logged-in client, sent first after a restart, logs in
// again before it goes.

#include "core/QmApplyUpdatesFx.h"
#include "core/QmDataSetFx.h"
#include "core/SysDataFx.h"
#include "platform/remote/Frame.h"
#include "platform/remote/Message.h"
#include "platform/remote/RemoteTestSupport.h"
#include "support/LarkServerProcess.h"
#include "support/ServerSuite.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

// Sends the whole array or reports false. MSG_NOSIGNAL matters here: writing to a connection the
// other side has closed then fails with an error instead of raising SIGPIPE, which would end the
// test program.
bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        // One send may take only part of the data. If 4 of 10 bytes go out, the next round starts
        // at offset 4 with 6 left.
        done += n;
    }
    return true;
}

// Returns a connected socket that the caller must close, or -1 when nothing accepts on that port.
int connectLoopback(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Relays frames between the client and a larksrv. The answer to the first
// bill save is never passed on: the connection breaks there, after the server
// committed, and every later connection goes to the second server, as if the
// first had died and been started again.
class CuttingProxy
{
public:
    // The port is left at 0, so the system picks a free one, and getsockname reads it back for
    // port(). The socket already listens when the constructor returns, so a client may connect at
    // once.
    CuttingProxy(quint16 first, quint16 second) : m_first(first), m_second(second)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(m_listen, 8);
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len);
        m_port = ntohs(a.sin_port);
        // Started last, in the constructor's body: the thread uses the listening socket and also
        // members declared after m_accepting, and by now all of them exist.
        m_accepting = std::thread([this] { acceptLoop(); });
    }
    // The accepting thread is joined first, so no relay can be added while the relays are being
    // joined. Every loop waits at most 50 ms in poll before it looks at m_stop again.
    ~CuttingProxy()
    {
        m_stop = true;
        m_accepting.join();
        ::close(m_listen);
        // Holding the lock during the joins blocks nobody, since relay() does not take it.
        std::lock_guard lock(m_mutex);
        for (std::thread &t : m_relays)
            t.join();
    }

    quint16 port() const { return m_port; }
    // True once an answer to a bill save has been held back. The tests check it to be sure that
    // the break really took place.
    bool cut() const { return m_cut; }

private:
    void acceptLoop()
    {
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            // The short wait lets the loop notice m_stop without a new connection arriving. A
            // timeout and an error both just go round again.
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int client = ::accept(m_listen, nullptr, nullptr);
            if (client < 0)
                continue;
            // The server is chosen once, when the connection is accepted. A connection opened
            // before the cut stays with the first server; one accepted after it goes to the
            // second.
            const quint16 upstream = m_cut ? m_second : m_first;
            std::lock_guard lock(m_mutex);
            m_relays.emplace_back([this, client, upstream] { relay(client, upstream); });
        }
    }

    // Runs on a thread of its own for each connection and passes whole frames both ways. If the
    // server cannot be reached, the loop is skipped and the client's socket is closed, which the
    // client sees as a broken connection.
    void relay(int client, quint16 upstreamPort)
    {
        const int upstream = connectLoopback(upstreamPort);
        remote::FrameBuffer fromClient, fromServer;
        // The limit is raised to 2^30 bytes, so that a large frame is not turned away by the
        // relay's own buffers.
        fromClient.maxFrame = fromServer.maxFrame = qint64(1) << 30;
        bool dropAnswer = false;
        char buf[65536];
        while (!m_stop && upstream >= 0) {
            pollfd p[2] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}};
            if (::poll(p, 2, 50) <= 0)
                continue;
            // Any event counts, a hang-up or an error too. The recv below then returns 0 or less
            // and ends the relay.
            if (p[0].revents) {
                const ssize_t n = ::recv(client, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                // TCP keeps no frame borders: one read may bring half a frame or several. The
                // buffer holds the rest until next() can return a complete frame.
                fromClient.data.append(buf, n);
                while (auto f = fromClient.next()) {
                    // Empty frames carry no request to decode and are just passed on. Once the cut
                    // has happened, later saves no longer set the flag and get their answers.
                    if (!f->isEmpty() && !m_cut
                        && remote::decodeRequest(*f).operation == QLatin1String("ApplyUpdatesEx"))
                        dropAnswer = true;
                    // The save itself still goes to the server, which carries it out. Only its
                    // answer is held back.
                    writeAll(upstream, remote::makeFrame(*f));
                }
            }
            if (p[1].revents) {
                const ssize_t n = ::recv(upstream, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                fromServer.data.append(buf, n);
                bool cutHere = false;
                while (auto f = fromServer.next()) {
                    // The first frame with content after the save request is taken as its answer,
                    // whether it reports success or a refusal. Empty frames in between still reach
                    // the client.
                    if (dropAnswer && !f->isEmpty()) {
                        cutHere = true;
                        break;
                    }
                    writeAll(client, remote::makeFrame(*f));
                }
                if (cutHere) {
                    // Set before the sockets are closed below. The client reconnects only after it
                    // sees the break, and by then acceptLoop must already choose the second
                    // server.
                    m_cut = true;
                    break;
                }
            }
        }
        ::close(client);
        if (upstream >= 0)
            ::close(upstream);
    }

    quint16 m_first, m_second, m_port = 0;
    int m_listen = -1;
    // Both flags are shared between the accepting thread, the relays and the test's own thread,
    // hence atomic.
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_cut{false};
    std::thread m_accepting;
    // Guards m_relays, which the accepting thread extends and the destructor walks through.
    std::mutex m_mutex;
    std::vector<std::thread> m_relays;
};

QString newGuid()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

// Two servers over one data folder, reached through the cutting proxy by a
// client that logs in again when a server does not know its session.
// Logs SYSTEM in through the channel, with a silent re-login, and makes the
// test bill's tables; the lines take the extra columns given.
void LogInWithTestBill(TSysData &sysData, remote::ClientChannel *channel, const QString &lineColumns)
{
    // Replaces the hook with one that does nothing, so that a lost session cannot end the test
    // program through it.
    sysData.hooks.Terminate = [] {};
    // Gives the same values as the Login call below, so a repeated login needs no user to type
    // them in.
    sysData.hooks.LoginArgs = [] {
        return TLoginArgs{QStringLiteral("LarkData"), QStringLiteral("SYSTEM"), QString(), QString(),
                          QStringLiteral("LARKERP"), QStringLiteral("test-pc"), QString()};
    };
    // The handlers and the connection are bound to the channel before the first login, and the
    // ExecSQL calls need both the channel and the logged-in session.
    sysData.BindChannelHandlers(channel);
    sysData.RODataSnapConnection.SetChannel(channel);
    LoginSrvProxy = CoQmLoginSrv::Create(&sysData.ROMessage, channel);
    LoginSrvProxy->Login(QStringLiteral("LarkData"), QStringLiteral("SYSTEM"), QString(), QString(),
                         QStringLiteral("LARKERP"), QStringLiteral("test-pc"), QString());
    InstallQmApplyUpdates();
    ExecSQL(QStringLiteral("CREATE TABLE QmTestBill (IdenGuid uniqueidentifier NOT NULL PRIMARY KEY, "
                           "BillNo nvarchar(20), Remark nvarchar(50))"));
    // The extra columns are put in directly before the closing bracket, so the argument must bring
    // its own leading comma, as in ", Remark nvarchar(100)". An empty string adds nothing.
    ExecSQL(QStringLiteral("CREATE TABLE QmTestBillMx (IdenGuid uniqueidentifier NOT NULL PRIMARY KEY, "
                           "BillGuid uniqueidentifier, Hpbh nvarchar(20)%1)").arg(lineColumns));
}

class QmApplyRecovery : public larktest::ServerSuite
{
protected:
    void SetUp() override
    {
        remotetest::ensureApp();
        startSuiteServer();
        ASSERT_NE(port, 0) << "the suite's server did not start: " << startError;
        // The second server works on the first one's data folder, so it sees whatever the first
        // has committed. That is what lets it stand in for a restarted server.
        second = std::make_unique<larktest::LarkServerProcess>(server->dataDir());
        ASSERT_TRUE(second->start().isEmpty());
        // The proxy needs both ports, so it is made after both servers are running. The channel
        // below is pointed at the proxy, not at a server.
        proxy = std::make_unique<CuttingProxy>(port, second->tcpPort());
        sysData = std::make_unique<TSysData>();
        channel = std::make_unique<remote::TcpChannel>(QStringLiteral("TestChannel"));
        channel->setTarget(QStringLiteral("127.0.0.1"), proxy->port());
        LogInWithTestBill(*sysData, channel.get(), QString());
    }

    void TearDown() override
    {
        // Taken down from the user's side inwards: the global hook and login proxy go before the
        // sysData and channel they work with, then the cutting proxy joins its threads, and the
        // servers stop last.
        ApplyUpdatesRemoteEvent = nullptr;
        LoginSrvProxy.reset();
        sysData.reset();
        channel.reset();
        proxy.reset();
        second.reset();
        stopSuiteServer();
    }

    // A new bill with one line per code, "NEW" for the server to number.
    struct NewBill {
        // Owns both datasets through Qt's parent relation, so they live exactly as long as the
        // bill.
        QObject owner;
        TDataSetQm *header, *lines;
        QString guid = newGuid();
        explicit NewBill(const QStringList &lineGuids)
        {
            header = new TDataSetQm(&owner, QStringLiteral("SqlMaster"));
            lines = new TDataSetQm(&owner, QStringLiteral("SqlDetail"));
            // The guid is new, so both reads return no rows. They are made for the columns, which
            // the appended records below need.
            header->SQLGet(QStringLiteral("select * from QmTestBill where IdenGuid=:P1"), {guid});
            lines->SQLGet(QStringLiteral("select * from QmTestBillMx where BillGuid=:P1"), {guid});
            header->Append();
            header->FieldByName(QStringLiteral("IdenGuid")).setAsString(guid);
            header->FieldByName(QStringLiteral("BillNo")).setAsString(QStringLiteral("NEW"));
            header->FieldByName(QStringLiteral("Remark")).setAsString(QStringLiteral("新单"));
            header->Post();
            // Each entry becomes the identity of one line. Passing the same guid twice produces
            // the bill that the server refuses.
            for (const QString &g : lineGuids) {
                lines->Append();
                lines->FieldByName(QStringLiteral("IdenGuid")).setAsString(g);
                lines->FieldByName(QStringLiteral("BillGuid")).setAsString(guid);
                lines->FieldByName(QStringLiteral("Hpbh")).setAsString(QStringLiteral("A"));
                lines->Post();
            }
        }
        // Header and lines go in one call, so they are saved or refused together. "NEW" asks the
        // server for a number.
        void save() { QmApplyUpdates({header, lines}, QStringLiteral("QmTestBill"), guid, QStringLiteral("NEW"), {}, {}, QStringLiteral("测试单")); }
    };

    std::unique_ptr<larktest::LarkServerProcess> second;
    std::unique_ptr<CuttingProxy> proxy;
    std::unique_ptr<TSysData> sysData;
    std::unique_ptr<remote::TcpChannel> channel;
};

} // namespace

TEST_F(QmApplyRecovery, ASaveCommittedBeforeTheConnectionBrokeIsReportedAsSaved)
{
    NewBill bill({newGuid(), newGuid()});
    // The save must not throw, although the answer was held back: the client has to find out by
    // itself that the bill was stored.
    ASSERT_NO_THROW(bill.save());
    EXPECT_TRUE(proxy->cut()) << "the answer of the save never reached the client";
    // No pending changes left means the client treats the save as done and would not send the same
    // records again.
    EXPECT_EQ(bill.header->ChangeCount(), 0);
    EXPECT_EQ(bill.lines->ChangeCount(), 0);
    // The connection broke at the cut, so this read arrives at the second server and shows what
    // was really committed.
    const QString number = GetSQLValue(QStringLiteral("select BillNo from QmTestBill where IdenGuid=:P1"), {bill.guid}, QString())
                               .toString();
    EXPECT_NE(number, QStringLiteral("NEW"));
    EXPECT_FALSE(number.isEmpty());
    EXPECT_EQ(bill.header->FieldByName(QStringLiteral("BillNo")).asString(), number);
    // Exactly two lines: none was lost, and the retry did not store the bill a second time.
    EXPECT_EQ(GetSQLValue(QStringLiteral("select count(*) from QmTestBillMx where BillGuid=:P1"), {bill.guid}, 0).toInt(), 2);
}

TEST_F(QmApplyRecovery, ASaveTheServerRefusedStaysAFailure)
{
    // Two lines with one identity: the server refuses the whole bill, and
    // again after the connection broke; the bill is not there, so the
    // failure stands.
    const QString twice = newGuid();
    // IdenGuid is the primary key of the line table, so the second of two equal lines cannot be
    // inserted.
    NewBill bill({twice, twice});
    EXPECT_THROW(bill.save(), std::exception);
    EXPECT_TRUE(proxy->cut());
    // The changes stay pending after the refusal, one header and two lines, so the user's input is
    // not lost.
    EXPECT_EQ(bill.header->ChangeCount(), 1);
    EXPECT_EQ(bill.lines->ChangeCount(), 2);
    // The header was valid by itself, yet it must not be stored: the refused line takes the whole
    // bill back.
    EXPECT_EQ(GetSQLValue(QStringLiteral("select count(*) from QmTestBill where IdenGuid=:P1"), {bill.guid}, 0).toInt(), 0);
}

namespace {

// A session whose server is stopped and started again on the same ports
// before a save: the server no longer knows the session, and the save is
// larger than what it takes on a connection without a logged-in client.
class QmSaveAfterRestart : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        remotetest::ensureApp();
        ASSERT_TRUE(server.initAndStart().isEmpty());
        sysData = std::make_unique<TSysData>();
        // The parameter chooses the channel: true for HTTP, false for TCP. Both are pointed
        // straight at the server, with no proxy in between.
        if (GetParam()) {
            channel = std::make_unique<remote::HttpChannel>(QStringLiteral("TestHttpChannel"));
            channel->setTarget(QStringLiteral("127.0.0.1"), server.httpPort());
        } else {
            channel = std::make_unique<remote::TcpChannel>(QStringLiteral("TestChannel"));
            channel->setTarget(QStringLiteral("127.0.0.1"), server.tcpPort());
        }
        channel->setRequestTimeout(60000);
        LogInWithTestBill(*sysData, channel.get(), QStringLiteral(", Remark nvarchar(100)"));
    }

    void TearDown() override
    {
        ApplyUpdatesRemoteEvent = nullptr;
        LoginSrvProxy.reset();
        sysData.reset();
        channel.reset();
    }

    // The same data folder, the same ports, a server that knows no session.
    void restart()
    {
        // The ports are read before the stop and asked for again at the start, because the channel
        // keeps its old target and has to find the new process there.
        const QString tcp = QString::number(server.tcpPort()), http = QString::number(server.httpPort());
        server.stop();
        ASSERT_TRUE(server.start({QStringLiteral("--port"), tcp, QStringLiteral("--http-port"), http}).isEmpty());
        ASSERT_EQ(QString::number(server.tcpPort()), tcp);
    }

    // Declared first and therefore destroyed last, after the channel and the sysData that talk to
    // it.
    larktest::LarkServerProcess server;
    std::unique_ptr<TSysData> sysData;
    std::unique_ptr<remote::ClientChannel> channel;
};

} // namespace

TEST_P(QmSaveAfterRestart, ALargeSaveLogsInAgainFirstAndIsSaved)
{
    const QString guid = newGuid();
    QObject owner;
    auto *header = new TDataSetQm(&owner, QStringLiteral("SqlMaster"));
    auto *lines = new TDataSetQm(&owner, QStringLiteral("SqlDetail"));
    header->SQLGet(QStringLiteral("select * from QmTestBill where IdenGuid=:P1"), {guid});
    lines->SQLGet(QStringLiteral("select * from QmTestBillMx where BillGuid=:P1"), {guid});
    header->Append();
    header->FieldByName(QStringLiteral("IdenGuid")).setAsString(guid);
    header->FieldByName(QStringLiteral("BillNo")).setAsString(QStringLiteral("R-1"));
    header->Post();
    for (int i = 0; i < 300; ++i) {
        lines->Append();
        lines->FieldByName(QStringLiteral("IdenGuid")).setAsString(newGuid());
        lines->FieldByName(QStringLiteral("BillGuid")).setAsString(guid);
        lines->FieldByName(QStringLiteral("Hpbh")).setAsString(QStringLiteral("HP%1").arg(i, 4, 10, QLatin1Char('0')));
        lines->FieldByName(QStringLiteral("Remark")).setAsString(QStringLiteral("第%1行").arg(i));
        lines->Post();
    }
    // Without this the test would prove nothing: a save that fits the limit for connections
    // without a login could pass without logging in again. The lines alone must exceed it.
    ASSERT_GT(db::encodeDelta(lines->Delta()).size(), remote::kDefaultMaxAnonymousFrame);
    // Restarted after the reads and directly before the save, so the save is the first request the
    // new process gets from this client.
    restart();
    ASSERT_NO_THROW(QmApplyUpdates({header, lines}, QStringLiteral("QmTestBill"), guid, QStringLiteral("R-1"), {}, {},
                                   QStringLiteral("测试单")));
    EXPECT_EQ(lines->ChangeCount(), 0);
    EXPECT_EQ(GetSQLValue(QStringLiteral("select count(*) from QmTestBillMx where BillGuid=:P1"), {guid}, 0).toInt(), 300);
}

// Bool() runs the test with false and true. The names given here must match the choice made in
// SetUp.
INSTANTIATE_TEST_SUITE_P(Channels, QmSaveAfterRestart, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Http" : "Tcp"; });
