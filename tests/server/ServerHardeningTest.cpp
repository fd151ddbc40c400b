// The real larksrv over loopback against hostile input and many users: client
// SQL kept inside its account set, rights SQL cannot raise, the limits before
// login, and one session's long statement beside the others' calls.
#include "platform/db/DataPacket.h"
#include "platform/remote/Channel.h"
#include "platform/remote/Frame.h"
#include "platform/remote/RemoteTestSupport.h"
#include "server/store/AccountSet.h"
#include "server/sql/Procedures.h"
#include "server/sql/SqlEngine.h"
#include "support/ServerSuite.h"
#include "support/ServerCalls.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QtEndian>

#include <atomic>
#include <thread>

#include <csignal>

using namespace remote;

namespace {

const QString kDB = QStringLiteral("QmDBSrv");
const QString kLogin = QStringLiteral("QmLoginSrv");

ParamList sqlParams(const QString &text, const QList<Value> &params = {})
{
    return {{QStringLiteral("ProviderName"), Value::string(QStringLiteral("DSPDBSrv"))},
            {QStringLiteral("CommandText"), Value::string(text)},
            {QStringLiteral("Params"), Value::variant(Value::array(QStringLiteral("Variant"), params))}};
}

Value text(const QString &s)
{
    return Value::variant(Value::string(s));
}

// A socket that speaks no protocol at all.
class RawClient
{
public:
    // From `from`, another loopback address, when given.
    explicit RawClient(quint16 port, const QString &from = {})
    {
        if (!from.isEmpty())
            socket.bind(QHostAddress(from));
        socket.connectToHost(QHostAddress::LocalHost, port);
        connected = socket.waitForConnected(3000);
    }
    // Whether the server closes the socket within `ms`.
    bool closedWithin(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (socket.state() == QAbstractSocket::UnconnectedState)
                return true;
            socket.waitForReadyRead(50);
            socket.readAll();
        }
        return socket.state() == QAbstractSocket::UnconnectedState;
    }
    QTcpSocket socket;
    bool connected = false;
};

QByteArray frameHeader(quint32 length)
{
    QByteArray h(4, Qt::Uninitialized);
    qToBigEndian<quint32>(length, h.data());
    return h;
}

// One larksrv for the suite with a user without rights ("U1", password "pw"),
// a table for long statements, a short idle time-out and statement limit.
class ServerHardening : public larktest::ServerSuite
{
protected:
    static void SetUpTestSuite()
    {
        remotetest::ensureApp();
        startSuiteServer(
            [](const QString &dataDir) {
                auto acc = sql::AccountSet::open(dataDir, QStringLiteral("LarkData"), sql::standardProcedures());
                acc->execNative(QStringLiteral("INSERT INTO UserInfo (UserID, UserName, PassWord) VALUES ('U1', 'Clerk', ?)"),
                                {sql::passwordHash(QStringLiteral("pw"))});
                acc->execNative(QStringLiteral("CREATE TABLE Nums (N int)"));
                acc->execNative(QStringLiteral("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 1000) "
                                               "INSERT INTO Nums SELECT n FROM c"));
            },
            {QStringLiteral("--idle-timeout"), QStringLiteral("1"), QStringLiteral("--statement-timeout"), QStringLiteral("2")});
    }

    // A channel of its own client, logged in as the user when one is given.
    static std::unique_ptr<TcpChannel> client(const QString &user = {}, const QString &password = {})
    {
        auto ch = std::make_unique<TcpChannel>(QStringLiteral("tcp"));
        ch->setTarget(QStringLiteral("127.0.0.1"), server->tcpPort());
        ch->setClientId(QUuid::createUuid());
        if (!user.isEmpty())
            larktest::callWithDefaults(*ch, kLogin, QStringLiteral("Login"), larktest::loginParams(user, password));
        return ch;
    }

    static QString sqlError(ClientChannel &ch, const QString &sql, const QList<Value> &params = {})
    {
        const Error e = larktest::failureOf(ch, kDB, QStringLiteral("AS_Execute"), sqlParams(sql, params));
        return e.kind() == ErrorKind::None ? QString() : e.message();
    }

    static QString userValue(const QString &column, const QString &user)
    {
        auto acc = sql::AccountSet::open(server->dataDir(), QStringLiteral("LarkData"), sql::standardProcedures());
        const db::DataPacket p = acc->selectNative(QStringLiteral("SELECT %1 FROM UserInfo WHERE UserID = ?").arg(column),
                                                   {user});
        return p.rows.empty() ? QString() : p.rows[0][0].toString();
    }
};

} // namespace

TEST_F(ServerHardening, ClientSqlStaysInsideItsAccountSet)
{
    // Even the manager's SQL reaches no other file and leaves the connection as it is.
    const auto ch = client(QStringLiteral("SYSTEM"));
    const QString catalogue = QDir(server->dataDir()).filePath(QStringLiteral("AccMaster.db"));
    const QString copy = server->filePath(QStringLiteral("copy.db"));
    const struct
    {
        QString sql;
        QList<Value> params;
    } refused[] = {
        {QStringLiteral("ATTACH DATABASE :P1 AS Other"), {text(catalogue)}},
        {QStringLiteral("DETACH DATABASE AccMaster"), {}},
        {QStringLiteral("PRAGMA writable_schema = 1"), {}},
        {QStringLiteral("PRAGMA journal_mode = 'delete'"), {}},
        {QStringLiteral("PRAGMA database_list"), {}},
        {QStringLiteral("VACUUM"), {}},
        {QStringLiteral("VACUUM INTO :P1"), {text(copy)}},
        {QStringLiteral("CREATE TEMP TABLE UserInfo (UserID text, PassWord text)"), {}},
        {QStringLiteral("INSERT INTO lark_disabled_triggers (Name, TableName, Sql) VALUES ('t', 'QmSysLog', 'x')"), {}},
    };
    for (const auto &r : refused) {
        const QString error = sqlError(*ch, r.sql, r.params);
        EXPECT_TRUE(error.contains(QLatin1String("Not authorized"))) << r.sql.toStdString() << ": " << error.toStdString();
    }
    EXPECT_FALSE(QFile::exists(copy));
    // The SQL front end knows no extensions either.
    EXPECT_FALSE(sqlError(*ch, QStringLiteral("SELECT load_extension('libm.so.6')")).isEmpty());
    // What the account set offers still works, its catalogue included.
    EXPECT_EQ(sqlError(*ch, QStringLiteral("SELECT COUNT(*) FROM AccMaster.dbo.AccountInfo")), QString());
}

// A session's SQL may change a bill whose triggers keep a table of the
// server's own (a process report noting the task's process it reports on),
// while the table itself stays closed to it.
TEST_F(ServerHardening, ClientSqlReachesTheServersTablesOnlyThroughTheirTriggers)
{
    const auto ch = client(QStringLiteral("SYSTEM"));
    const QString task = QStringLiteral("{6C1E2B9A-0000-4000-8000-00000000A701}"),
                  process = QStringLiteral("{6C1E2B9A-0000-4000-8000-00000000A702}"),
                  report = QStringLiteral("{6C1E2B9A-0000-4000-8000-00000000A703}");
    ASSERT_EQ(sqlError(*ch, QStringLiteral("INSERT INTO PDMachining (IdenGuid, BillNo, NDate, Ckbh, Hpbh, S_SL, ISOK) "
                                           "VALUES ('%1', 'RWGUARD1', '2031-03-01', 'CK01', 'HP001', 20, 1);\r\n"
                                           "INSERT INTO PDMachiningProc (IdenGuid, BillGuid, WorkProcBh, S_SL) VALUES ('%2', '%1', 'P01', 20)")
                                .arg(task, process)),
              QString());
    EXPECT_EQ(sqlError(*ch, QStringLiteral("INSERT INTO PePiecerate (IdenGuid, BillNo, NDate, ISOK, Hpbh, WorkProcBh, LinkPDProcGuid) "
                                           "VALUES ('%1', 'GXGUARD1', '2031-03-02', 1, 'HP001', 'P01', '%2');\r\n"
                                           "INSERT INTO PePiecerateMx (BillGuid, Hpbh, WorkerBh, S_SLPass, S_SL) VALUES ('%1', 'HP001', 'Y001', 7.5, 7.5)")
                                .arg(report, process)),
              QString());
    EXPECT_EQ(sqlError(*ch, QStringLiteral("UPDATE PePiecerateMx SET S_SLPass = 6.25 WHERE BillGuid = '%1'").arg(report)), QString());
    auto acc = sql::AccountSet::open(server->dataDir(), QStringLiteral("LarkData"), sql::standardProcedures());
    const db::DataPacket p =
        acc->selectNative(QStringLiteral("SELECT S_SLPass, (SELECT count(*) FROM lark_proc_touched) FROM PDMachiningProc WHERE IdenGuid = ?"),
                          {process});
    ASSERT_EQ(p.rows.size(), 1u);
    EXPECT_DOUBLE_EQ(p.rows[0][0].toDouble(), 6.25) << "the task's process follows the report";
    EXPECT_EQ(p.rows[0][1].toInt(), 0) << "the note is gone once summed";
    for (const char *sql : {"INSERT INTO lark_proc_touched (ProcGuid) VALUES ('%1')", "DELETE FROM lark_proc_touched WHERE ProcGuid = '%1'"}) {
        const QString error = sqlError(*ch, QString::fromLatin1(sql).arg(process));
        EXPECT_TRUE(error.contains(QLatin1String("Not authorized"))) << sql << ": " << error.toStdString();
    }
}

TEST_F(ServerHardening, RightsThatSqlCannotRaise)
{
    const auto clerk = client(QStringLiteral("U1"), QStringLiteral("pw"));
    const QStringList refused = {
        QStringLiteral("UPDATE UserInfo SET IsAdmin = 1 WHERE UserID = 'U1'"),
        QStringLiteral("INSERT INTO UserPower (UserID, ModuleKey_, PowerID) VALUES ('U1', '0-SysUserManger-', 'acOpen')"),
        QStringLiteral("UPDATE UserPower SET IsChecked = 1 WHERE UserID = 'U1'"),
        QStringLiteral("DELETE FROM UserInfo WHERE UserID = 'SYSTEM'"),
        QStringLiteral("DROP TABLE UserPower"),
        QStringLiteral("ALTER TABLE UserInfo RENAME TO Users"),
    };
    for (const QString &sql : refused)
        EXPECT_TRUE(sqlError(*clerk, sql).contains(QLatin1String("Not authorized"))) << sql.toStdString();
    // Another user's password is not his to set ...
    EXPECT_TRUE(sqlError(*clerk, QStringLiteral("Update UserInfo SET PassWord=:P1  Where UserID=:P2"),
                         {text(sql::passwordHash(QString())), text(QStringLiteral("SYSTEM"))})
                    .contains(QLatin1String("Only a manager may change the password of another user")));
    EXPECT_EQ(userValue(QStringLiteral("IsAdmin"), QStringLiteral("U1")), QStringLiteral("False"));
    EXPECT_TRUE(larktest::failureOf(*clerk, kLogin, QStringLiteral("GetServiceFileName"))
                    .message()
                    .endsWith(QLatin1String("Operation \"QmLoginSrv.GetServiceFileName\" needs a logged-in manager")));

    // ... his own is, through the password dialog's statement.
    EXPECT_EQ(sqlError(*clerk, QStringLiteral("Update UserInfo SET PassWord=:P1  Where UserID=:P2"),
                       {text(sql::passwordHash(QStringLiteral("new"))), text(QStringLiteral("U1"))}),
              QString());
    EXPECT_EQ(larktest::failureOf(*client(), kLogin, QStringLiteral("Login"), larktest::loginParams(QStringLiteral("U1"), QStringLiteral("pw")))
                  .message()
                  .endsWith(QLatin1String("Wrong user or password")),
              true);
    const auto again = client(QStringLiteral("U1"), QStringLiteral("new"));

    // The manager may do what the clerk may not.
    const auto manager = client(QStringLiteral("SYSTEM"));
    EXPECT_EQ(sqlError(*manager, QStringLiteral("UPDATE UserInfo SET UserName = 'Head clerk' WHERE UserID = 'U1'")), QString());
    EXPECT_EQ(userValue(QStringLiteral("UserName"), QStringLiteral("U1")), QStringLiteral("Head clerk"));
    EXPECT_FALSE(requireParam(larktest::callWithDefaults(*manager, kLogin, QStringLiteral("GetServiceFileName")),
                              QStringLiteral("Result"))
                     .toString()
                     .isEmpty());
    // ... the clerk's password among them: put back, as the tests after this one log in with it.
    EXPECT_EQ(sqlError(*manager, QStringLiteral("Update UserInfo SET PassWord=:P1  Where UserID=:P2"),
                       {text(sql::passwordHash(QStringLiteral("pw"))), text(QStringLiteral("U1"))}),
              QString());
}

TEST_F(ServerHardening, NothingBigBeforeLogin)
{
    // A frame larger than the login screen needs closes the connection at once.
    RawClient big(server->tcpPort());
    ASSERT_TRUE(big.connected);
    big.socket.write(frameHeader(1024 * 1024) + QByteArray(1000, 'x'));
    EXPECT_TRUE(big.closedWithin(500));

    // Silence, and a frame begun but never finished, close it after the idle time-out (1 s here).
    RawClient silent(server->tcpPort());
    RawClient partial(server->tcpPort());
    ASSERT_TRUE(silent.connected && partial.connected);
    partial.socket.write(frameHeader(100) + QByteArray(10, 'x'));
    partial.socket.flush();
    EXPECT_TRUE(silent.closedWithin(4000));
    EXPECT_TRUE(partial.closedWithin(4000));

    // A logged-in session that stays quiet keeps its session.
    const auto quiet = client(QStringLiteral("SYSTEM"));
    QThread::msleep(1600);
    EXPECT_EQ(larktest::failureOf(*quiet, kDB, QStringLiteral("GetServerTime")).kind(), ErrorKind::None);
    // ... and may send large requests.
    const QString longText = QStringLiteral("SELECT '%1'").arg(QString(200000, u'x'));
    EXPECT_EQ(sqlError(*quiet, longText), QString());

    // Parameters the interface table does not declare are refused.
    const Error extra = larktest::failureOf(*client(), kLogin, QStringLiteral("TestSession"),
                                            {{QStringLiteral("vPayload"), Value::string(QStringLiteral("x"))}});
    EXPECT_EQ(extra.kind(), ErrorKind::Protocol);
    EXPECT_TRUE(extra.message().contains(QLatin1String("\"vPayload\" is not a parameter"))) << extra.message().toStdString();
}

TEST_F(ServerHardening, ConnectionsBeyondTheCapAreClosed)
{
    larktest::LarkServerProcess own;
    ASSERT_TRUE(own.init().isEmpty());
    ASSERT_TRUE(own.start({QStringLiteral("--max-connections"), QStringLiteral("3")}).isEmpty());
    std::vector<std::unique_ptr<RawClient>> open;
    for (int i = 0; i < 3; ++i)
        open.push_back(std::make_unique<RawClient>(own.tcpPort()));
    RawClient fourth(own.tcpPort());
    EXPECT_TRUE(fourth.closedWithin(2000));
    for (const auto &c : open)
        EXPECT_EQ(c->socket.state(), QAbstractSocket::ConnectedState);
    // A place that frees up is taken again.
    open.front()->socket.abort();
    open.erase(open.begin());
    QThread::msleep(300);
    TcpChannel ch(QStringLiteral("tcp"));
    ch.setTarget(QStringLiteral("127.0.0.1"), own.tcpPort());
    EXPECT_EQ(larktest::failureOf(ch, kLogin, QStringLiteral("GetDate")).kind(), ErrorKind::None);
}

TEST_F(ServerHardening, OneAddressHoldsItsShareAndRefusalsAreToldInFewLines)
{
    larktest::LarkServerProcess own;
    ASSERT_TRUE(own.init().isEmpty());
    ASSERT_TRUE(own.start({QStringLiteral("--max-connections"), QStringLiteral("6"),
                           QStringLiteral("--max-connections-per-peer"), QStringLiteral("3")})
                    .isEmpty());
    std::vector<std::unique_ptr<RawClient>> mine;
    for (int i = 0; i < 3; ++i)
        mine.push_back(std::make_unique<RawClient>(own.tcpPort()));
    RawClient fourth(own.tcpPort());
    EXPECT_TRUE(fourth.closedWithin(2000)) << "one address took more than its share";
    // Another address still finds a place.
    RawClient neighbour(own.tcpPort(), QStringLiteral("127.0.0.2"));
    ASSERT_TRUE(neighbour.connected);
    EXPECT_FALSE(neighbour.closedWithin(500));
    // A run of refused connections costs a line or two on stderr, not one each.
    for (int i = 0; i < 40; ++i) {
        RawClient refused(own.tcpPort());
        EXPECT_TRUE(refused.closedWithin(2000));
    }
    QByteArray err;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 1000) {
        own.process().waitForReadyRead(50);
        err += own.process().readAllStandardError();
    }
    const qsizetype lines = err.count("refus");
    EXPECT_GE(lines, 1) << err.toStdString();
    EXPECT_LE(lines, 2) << err.toStdString();
    // The places free up with their connections.
    mine.clear();
    QThread::msleep(300);
    TcpChannel ch(QStringLiteral("tcp"));
    ch.setTarget(QStringLiteral("127.0.0.1"), own.tcpPort());
    EXPECT_EQ(larktest::failureOf(ch, kLogin, QStringLiteral("GetDate")).kind(), ErrorKind::None);
}

TEST_F(ServerHardening, AServerKilledMidCallGivesTheKnownText)
{
    larktest::LarkServerProcess own;
    ASSERT_TRUE(own.init().isEmpty());
    ASSERT_TRUE(own.start().isEmpty());
    const quint16 port = own.tcpPort();
    TcpChannel ch(QStringLiteral("tcp"));
    ch.setTarget(QStringLiteral("127.0.0.1"), port);
    ASSERT_EQ(larktest::failureOf(ch, kLogin, QStringLiteral("GetDate")).kind(), ErrorKind::None);
    // The request reaches a server that no longer runs, and then is gone.
    const qint64 pid = own.process().processId();
    ::kill(pid_t(pid), SIGSTOP);
    std::thread killer([pid] {
        QThread::msleep(300);
        ::kill(pid_t(pid), SIGKILL);
    });
    const Error e = larktest::failureOf(ch, kLogin, QStringLiteral("GetDate"));
    killer.join();
    own.stop();
    EXPECT_EQ(e.kind(), ErrorKind::Connection);
    // The resend finds the port closed, or, while the dying process still
    // holds its listener, a connection that closes at once.
    const QStringList known{QStringLiteral("Socket Error: Connection refused (127.0.0.1:%1)").arg(port),
                            QStringLiteral("Connection Closed Gracefully.")};
    EXPECT_TRUE(known.contains(e.message())) << e.message().toStdString();
}

TEST_F(ServerHardening, OneSessionsLongStatementHoldsUpNoOtherAndStopsAtTheLimit)
{
    QString longError;
    qint64 longTook = 0;
    std::atomic<bool> longStarted{false}, longEnded{false};
    std::jthread reporter([&] {
        const auto ch = client(QStringLiteral("SYSTEM"));
        QElapsedTimer t;
        t.start();
        longStarted = true;
        longError = larktest::failureOf(*ch, kDB, QStringLiteral("AS_GetRecords"),
                                        sqlParams(QStringLiteral("SELECT COUNT(*) FROM Nums a, Nums b, Nums c"))
                                            + ParamList{{QStringLiteral("Count"), Value::integer(-1)}})
                        .message();
        longTook = t.elapsed();
        longEnded = true;
    });
    ASSERT_TRUE(remotetest::waitUntil([&] { return longStarted.load(); }, 60000));
    QThread::msleep(300);
    const auto other = client();
    const auto reader = client(QStringLiteral("U1"), QStringLiteral("pw"));
    // Other sessions are answered while the long statement still runs: the
    // long one is stopped only at its limit, so calls that waited for it
    // would all come back after it ended.
    int answeredDuring = 0;
    for (int i = 0; i < 5; ++i) {
        larktest::callWithDefaults(*other, kLogin, QStringLiteral("GetDate"));
        larktest::callWithDefaults(*reader, kDB, QStringLiteral("AS_GetRecords"),
                                   sqlParams(QStringLiteral("SELECT COUNT(*) FROM Nums")));
        if (!longEnded)
            ++answeredDuring;
    }
    reporter.join();
    EXPECT_GT(answeredDuring, 0);
    EXPECT_TRUE(longError.contains(QLatin1String("stopped"))) << longError.toStdString() << " after " << longTook;
    EXPECT_TRUE(longError.contains(QLatin1String("limit of 2 seconds"))) << longError.toStdString();
    EXPECT_GE(longTook, 1900);
}
