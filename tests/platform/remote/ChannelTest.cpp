/*
 * Exercises the client channels against a live server on the local host, over TCP and in part over
 * HTTP. The fixture registers a few handlers and starts the server; the tests then make calls and
 * check the returned parameters or the text of the error raised. Handlers leave traces in shared
 * counters and a list, so a test can tell how often and in what order requests ran, not merely
 * what the client received. Some tests write frames to a raw socket instead, to repeat request ids
 * or to send malformed bytes.
 */
#include "platform/remote/Channel.h"
#include "platform/remote/Frame.h"
#include "platform/remote/RemoteClient.h"
#include "platform/remote/RemoteTestSupport.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

using namespace remote;
using remotetest::ThreadServer;

namespace {

using remotetest::request;

// Builds the request most tests use: its handler sends vMsg back as Result. The texts "slow" and
// "outer" are special, as the handler delays those.
Request echo(const QString &text)
{
    return request(QStringLiteral("QmLoginSrv"), QStringLiteral("TestDelay"), {{QStringLiteral("vMsg"), Value::string(text)}});
}

// Runs f and returns the message of the Error it throws, or a marker text if it throws nothing, so
// a missing error shows up as an ordinary text mismatch. Exceptions of other types pass through.
QString errorText(const std::function<void()> &f)
{
    try {
        f();
    } catch (const Error &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// A port that nothing listens on.
quint16 deadPort()
{
    // The system picks a free port. The listener closes when s is destroyed at the return, after
    // the port number has been read.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// GoogleTest makes a new fixture object for each test, so each starts with its own server and with
// counters at zero.
class RemoteChannel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        remotetest::ensureApp();
        Server &s = *srv.server;
        s.registerHandler(QStringLiteral("QmLoginSrv"), QStringLiteral("TestDelay"), [this](CallContext &c) {
            // Counts runs of the handler, not requests received. The retry tests rely on this
            // difference: a repeated request that is answered without running again leaves the
            // number unchanged.
            ++executed;
            const QString text = c.string(QStringLiteral("vMsg"));
            // Only the first run is slow. Its 700 ms outlast the 250 ms timeout in
            // ARetriedRequestRunsOnce, so the client gives up while the handler is still busy.
            if (text == QLatin1String("slow") && executed == 1)
                QThread::msleep(700);
            // Held until the calls made inside its wait went out.
            for (int ms = 0; text == QLatin1String("outer") && nestedSent < 2 && ms < 30000; ms += 2)
                QThread::msleep(2);
            {
                // The lock is needed because the test reads the list from another thread. The text
                // is added after the delays, so the list shows the order in which calls finished,
                // not the order in which they began.
                std::lock_guard lock(orderMutex);
                order.append(text);
            }
            c.setResult(c.param(QStringLiteral("vMsg")));
        }, Access::BeforeLogin);
        // Accepts whatever credentials are sent: it only marks the session as logged in and
        // returns the user name.
        s.registerHandler(QStringLiteral("QmLoginSrv"), QStringLiteral("Login"), [](CallContext &c) {
            c.session.loggedIn = true;
            c.setResult(Value::string(c.string(QStringLiteral("vUserId"))));
        }, Access::BeforeLogin);
        // Registered without an Access argument, unlike its neighbours. The tests count on this
        // call being refused until the client has logged in.
        s.registerHandler(QStringLiteral("QmDBSrv"), QStringLiteral("GetServerTime"), [](CallContext &c) {
            c.setResult(Value::dateTime(1.5));
        });
        // Rewrites vCommandText for language 1033 only and otherwise leaves it as received, which
        // gives VarParametersComeBack both cases to compare.
        s.registerHandler(QStringLiteral("QmDBSrv"), QStringLiteral("QueryStruField"), [](CallContext &c) {
            if (c.get<t::Integer>(QStringLiteral("vLangId")) == 1033)
                c.setOut(QStringLiteral("vCommandText"), Value::string(QStringLiteral("changed")));
            c.setResult(Value::binary("packet"));
        }, Access::BeforeLogin);
        // Takes about 300 ms and reports two steps on the way. That leaves a test time to ask for
        // the answer too early and to make another call while the job runs.
        s.registerJob(QStringLiteral("QmDASrv"), QStringLiteral("DatabaseBackup"), [](JobContext &job) {
            for (int i = 1; i <= 2; ++i) {
                QThread::msleep(150);
                job.progress(QStringLiteral("step %1").arg(i));
            }
            job.setResult(Value::string(job.param(QStringLiteral("vFileName")).toString()));
        }, Access::BeforeLogin);
        // These handlers are in place before the server starts. Tests that need more add them
        // later through srv.run.
        srv.start();
    }

    // Logs the given channel in with fixed credentials. The answer is dropped, since a refused
    // login would show as the exception raised by call.
    void login(ClientChannel &ch)
    {
        ch.call(request(QStringLiteral("QmLoginSrv"), QStringLiteral("Login"),
                        {{QStringLiteral("vDatabase"), Value::string(QStringLiteral("LarkData"))},
                         {QStringLiteral("vUserId"), Value::string(QStringLiteral("admin"))},
                         {QStringLiteral("vPassWord"), Value::string({})},
                         {QStringLiteral("vCompany"), Value::string({})},
                         {QStringLiteral("vVerName"), Value::string(QStringLiteral("LARKERP"))},
                         {QStringLiteral("vHostName"), Value::string(QStringLiteral("pc"))},
                         {QStringLiteral("vHostID"), Value::string({})}}));
    }

    ThreadServer srv;
    // Atomic because handlers change it on the server's side while the test reads it from its own
    // thread.
    std::atomic<int> executed{0};
    // Raised by the test just before each nested call. The "outer" handler holds its answer until
    // this reaches 2 or about 30 seconds have passed.
    std::atomic<int> nestedSent{0};
    std::mutex orderMutex;
    QStringList order;
};

} // namespace

TEST_F(RemoteChannel, CallsOverTcpAndHttp)
{
    remotetest::BothChannels channels(srv);
    // The steps share one channel, and their order matters: GetServerTime has to be tried before
    // the login to be refused. Four calls in a row fail, after which the same channel must still
    // carry the login and the large text.
    for (ClientChannel *ch : channels.both()) {
        EXPECT_EQ(requireParam(ch->call(echo(QStringLiteral("hello"))), QStringLiteral("Result")).toString(),
                  QStringLiteral("hello"));
        // Unknown service and operation, wrong parameter type, not yet implemented.
        EXPECT_EQ(errorText([&] { ch->call(request(QStringLiteral("NoSuchSrv"), QStringLiteral("X"))); }),
                  QStringLiteral("An exception was raised on the server: Service \"NoSuchSrv\" is not known"));
        EXPECT_EQ(errorText([&] { ch->call(request(QStringLiteral("QmLoginSrv"), QStringLiteral("NoSuchOp"))); }),
                  QStringLiteral("An exception was raised on the server: Operation \"QmLoginSrv.NoSuchOp\" is not known"));
        EXPECT_EQ(errorText([&] { ch->call(request(QStringLiteral("QmLoginSrv"), QStringLiteral("TestDelay"),
                                                   {{QStringLiteral("vMsg"), Value::integer(1)}})); }),
                  QStringLiteral("An exception was raised on the server: Parameter \"vMsg\" is integer, string expected"));
        // Before login the data service answers "session not found".
        EXPECT_EQ(errorText([&] { ch->call(request(QStringLiteral("QmDBSrv"), QStringLiteral("GetServerTime"))); }),
                  QStringLiteral("An exception was raised on the server: Session not found"));
        // Large requests once logged in.
        ch->call(request(QStringLiteral("QmLoginSrv"), QStringLiteral("Login"), remotetest::anyLogin()));
        // The character lies outside Latin-1 and takes three bytes in UTF-8, so the text would
        // come to 300000 bytes there. This tests the handling of non-ASCII text along with the
        // size.
        const QString large = QString(QStringLiteral("大")).repeated(100000);
        EXPECT_EQ(requireParam(ch->call(echo(large)), QStringLiteral("Result")).toString(), large)
            << ch->objectName().toStdString();
    }
}

TEST_F(RemoteChannel, FailsOverFromADeadHostToALiveOne)
{
    for (const bool useHttp : {false, true}) {
        std::unique_ptr<ClientChannel> ch;
        if (useHttp)
            ch = std::make_unique<HttpChannel>(QStringLiteral("http"));
        else
            ch = std::make_unique<TcpChannel>(QStringLiteral("tcp"));
        const quint16 live = useHttp ? srv.httpPort() : srv.tcpPort();
        const quint16 dead = deadPort();
        // Each locator carries host and port as well as a URL, so one list can serve both kinds of
        // channel. The dead one comes first to force the channel to move on.
        ch->setLocators({Locator{QStringLiteral("127.0.0.1"), dead, QStringLiteral("http://127.0.0.1:%1/bin").arg(dead)},
                         Locator{QStringLiteral("127.0.0.1"), live, QStringLiteral("http://127.0.0.1:%1/bin").arg(live)}});
        EXPECT_EQ(requireParam(ch->call(echo(QStringLiteral("x"))), QStringLiteral("Result")).toString(), QStringLiteral("x"));
        // Index 1 is the second entry. After the call the channel must report the locator that
        // answered, not the one it tried first.
        EXPECT_EQ(ch->currentLocator(), 1);
        EXPECT_EQ(ch->targetPort(), live);
    }
}

TEST_F(RemoteChannel, ConnectionFailuresGiveTheKnownTexts)
{
    TcpChannel ch(QStringLiteral("tcp"));
    ch.setTarget(QStringLiteral("127.0.0.1"), deadPort());
    EXPECT_TRUE(errorText([&] { ch.call(echo(QStringLiteral("x"))); }).startsWith(QStringLiteral("Socket Error: ")));

    // No target is set here, which has to give a text of its own instead of a socket error.
    TcpChannel none(QStringLiteral("none"));
    EXPECT_EQ(errorText([&] { none.call(echo(QStringLiteral("x"))); }), QStringLiteral("No connection available"));

    // A server that takes the request and goes away.
    QTcpServer vanishing;
    vanishing.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&vanishing, &QTcpServer::newConnection, [&] {
        QTcpSocket *s = vanishing.nextPendingConnection();
        // Closing on the first incoming data, not on connection, makes the client lose its peer
        // after the request went out. This server lives in the test's own thread, so the handler
        // runs only because call lets events be processed while it waits.
        QObject::connect(s, &QTcpSocket::readyRead, s, [s] { s->close(); s->deleteLater(); });
    });
    ch.setTarget(QStringLiteral("127.0.0.1"), vanishing.serverPort());
    EXPECT_EQ(errorText([&] { ch.call(echo(QStringLiteral("x"))); }), QStringLiteral("Connection Closed Gracefully."));

    // A server that never answers.
    QTcpServer silent;
    // Nothing handles the connections here, so connecting succeeds and the request simply stays
    // unanswered until the 300 ms set below are over.
    silent.listen(QHostAddress::LocalHost, 0);
    ch.setTarget(QStringLiteral("127.0.0.1"), silent.serverPort());
    ch.setRequestTimeout(300);
    EXPECT_EQ(errorText([&] { ch.call(echo(QStringLiteral("x"))); }),
              QStringLiteral("Timeout waiting for the answer of QmLoginSrv.TestDelay"));
}

TEST_F(RemoteChannel, ARetriedRequestRunsOnce)
{
    TcpChannel ch(QStringLiteral("tcp"));
    ch.setTarget(QStringLiteral("127.0.0.1"), srv.tcpPort());
    // The first attempt times out after 250 ms while the handler still sleeps. onException then
    // raises the limit to 5000 ms and asks for a repeat, which must receive the outcome of the
    // first run: one retry, and executed still at 1.
    ch.setRequestTimeout(250);
    int retries = 0;
    ch.onException = [&](ClientChannel &, Error &e, bool &retry) {
        EXPECT_EQ(e.kind(), ErrorKind::Timeout);
        ch.setRequestTimeout(5000);
        // True for the first exception only, so a second failure is not retried endlessly.
        retry = ++retries == 1;
    };
    EXPECT_EQ(requireParam(ch.call(echo(QStringLiteral("slow"))), QStringLiteral("Result")).toString(), QStringLiteral("slow"));
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(executed.load(), 1);

    // The same frame sent twice on a raw socket is answered twice and run once.
    Request q = echo(QStringLiteral("raw"));
    // Both frames must carry the same request id and client id, as the test relies on the server
    // taking such a pair for a repeat.
    q.id = 77;
    q.clientId = QUuid::createUuid();
    QTcpSocket raw;
    raw.connectToHost(QHostAddress::LocalHost, srv.tcpPort());
    ASSERT_TRUE(raw.waitForConnected(3000));
    raw.write(makeFrame(encodeRequest(q)) + makeFrame(encodeRequest(q)));
    FrameBuffer buf;
    QList<Response> answers;
    ASSERT_TRUE(remotetest::waitUntil([&] {
        raw.waitForReadyRead(20);
        buf.data += raw.readAll();
        // One read may bring part of a frame or several at once. The loop takes out the complete
        // ones, and the next round adds more bytes to the buffer.
        while (auto p = buf.next())
            answers.append(decodeResponse(*p));
        return answers.size() == 2;
    }));
    EXPECT_EQ(answers[0].id, 77u);
    EXPECT_EQ(answers[1].params, answers[0].params);
    // One run for "slow" and one for the two "raw" frames together.
    EXPECT_EQ(executed.load(), 2);
}

// A large answer is kept for a retry only until the client's next request.
TEST_F(RemoteChannel, LargeAnswersLeaveTheCacheAtTheNextRequest)
{
    std::atomic<int> big{0};
    srv.run([&](Server &s) {
        s.registerHandler(QStringLiteral("QmDBSrv"), QStringLiteral("QueryStruFilter"), [&](CallContext &c) {
            ++big;
            c.setResult(Value::binary(QByteArray(3 * 1024 * 1024, 'p')));
        }, Access::BeforeLogin);
    });
    QTcpSocket raw;
    raw.connectToHost(QHostAddress::LocalHost, srv.tcpPort());
    ASSERT_TRUE(raw.waitForConnected(3000));
    const QUuid client = QUuid::createUuid();
    // Takes the request by value, so the same large request can be stamped with an id again and
    // again without changing the original.
    auto framed = [&](Request q, quint64 id) {
        q.id = id;
        q.clientId = client;
        return makeFrame(encodeRequest(q));
    };
    const Request large = request(QStringLiteral("QmDBSrv"), QStringLiteral("QueryStruFilter"),
                                  {{QStringLiteral("vAlias"), Value::string({})},
                                   {QStringLiteral("vVerName"), Value::string({})},
                                   {QStringLiteral("vLangId"), Value::integer(0)}});
    FrameBuffer buf;
    QList<Response> answers;
    // The expected number is a running total, because answers is not cleared between batches: 3
    // after the first, then 2 more make 5.
    auto send = [&](const QByteArray &frames, int expected) {
        raw.write(frames);
        return remotetest::waitUntil([&] {
            raw.waitForReadyRead(20);
            buf.data += raw.readAll();
            while (auto p = buf.next())
                answers.append(decodeResponse(*p));
            return answers.size() == expected;
        }, 15000);  // megabytes of answers on a busy machine
    };
    // Request 1 goes out twice, then request 2. The second copy of request 1 must be answered from
    // what the server kept, so big stays at 1 although three answers arrive. Request 2 is the one
    // that lets the large answer go.
    ASSERT_TRUE(send(framed(large, 1) + framed(large, 1) + framed(echo(QStringLiteral("a")), 2), 3));
    EXPECT_EQ(big.load(), 1);
    EXPECT_EQ(requireParam(answers[1].params, QStringLiteral("Result")).toBinary().size(), 3 * 1024 * 1024);
    // Repeats both ids. The large answer is gone by now, so request 1 runs again and big becomes
    // 2. The small answer to request 2 is still kept, so executed stays at 1.
    ASSERT_TRUE(send(framed(large, 1) + framed(echo(QStringLiteral("a")), 2), 5));
    EXPECT_EQ(big.load(), 2);
    EXPECT_EQ(executed.load(), 1);
}

TEST_F(RemoteChannel, MalformedFramesCloseOnlyTheirConnection)
{
    TcpChannel ch(QStringLiteral("tcp"));
    ch.setTarget(QStringLiteral("127.0.0.1"), srv.tcpPort());
    ch.call(echo(QStringLiteral("before")));
    // Three different faults: a proper frame whose content cannot be decoded, raw bytes not built
    // by makeFrame, and a valid message of the wrong kind, a response sent to the server.
    const QList<QByteArray> bad{makeFrame("not cbor at all"), QByteArray("\x7f\xff\xff\xff", 4) + "xx",
                                makeFrame(encodeResponse(Response{}))};
    for (const QByteArray &bytes : bad) {
        QTcpSocket raw;
        raw.connectToHost(QHostAddress::LocalHost, srv.tcpPort());
        ASSERT_TRUE(raw.waitForConnected(3000));
        raw.write(bytes);
        raw.flush();
        EXPECT_TRUE(remotetest::waitUntil([&] {
            raw.waitForReadyRead(20);
            // The server has to end the connection by itself. The short waitForReadyRead before
            // this lets the socket notice the close, as no event loop runs here to do so.
            return raw.state() == QAbstractSocket::UnconnectedState;
        })) << bytes.toHex().toStdString();
    }
    // A bad HTTP request gets an error status, not a crash.
    QTcpSocket http;
    http.connectToHost(QHostAddress::LocalHost, srv.httpPort());
    ASSERT_TRUE(http.waitForConnected(3000));
    // Content-Length matches the five bytes of the body, so the server need not wait for more
    // before it answers.
    http.write("POST /bin HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello");
    QByteArray reply;
    EXPECT_TRUE(remotetest::waitUntil([&] {
        http.waitForReadyRead(20);
        reply += http.readAll();
        // An empty line ends the headers, so by then the status line checked below is complete.
        return reply.contains("\r\n\r\n");
    }));
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 400")) << reply.toStdString();
    // The persistent connection of the well-behaved client still serves.
    EXPECT_EQ(requireParam(ch.call(echo(QStringLiteral("after"))), QStringLiteral("Result")).toString(), QStringLiteral("after"));
}

TEST_F(RemoteChannel, LostSessionLogsInAgainSilently)
{
    TcpChannel ch(QStringLiteral("tcp"));
    ch.setTarget(QStringLiteral("127.0.0.1"), srv.tcpPort());
    int relogins = 0;
    // The login is itself a call on the same channel, made from inside the handler of the failed
    // one. Setting retry asks for the original request to be sent again once the new session
    // exists.
    ch.onLoginNeeded = [&](ClientChannel &c, Error &, bool &retry) {
        retry = true;
        ++relogins;
        login(static_cast<TcpChannel &>(c));
    };
    login(ch);
    EXPECT_EQ(requireParam(ch.call(request(QStringLiteral("QmDBSrv"), QStringLiteral("GetServerTime"))), QStringLiteral("Result")).toDateTime(), 1.5);
    EXPECT_EQ(relogins, 0);
    // Removes the session on the server's side only. The next call runs into the loss and must
    // still return its normal result, at the price of exactly one new login.
    srv.run([&](Server &s) { s.dropSession(ch.clientId(), QStringLiteral("test")); });
    EXPECT_EQ(requireParam(ch.call(request(QStringLiteral("QmDBSrv"), QStringLiteral("GetServerTime"))), QStringLiteral("Result")).toDateTime(), 1.5);
    EXPECT_EQ(relogins, 1);
}

namespace {

// Splits a call in two: an Invoke_ method starts the operation and returns, and the Retrieve_
// method of the same name fetches the answer later. The operation name passed to the base class
// ties the two together. Retrieve_DatabaseRestore has no Invoke_ partner, which lets the test
// provoke a mismatch.
class BackupProxy : public AsyncProxyBase
{
public:
    using AsyncProxyBase::AsyncProxyBase;
    void Invoke_DatabaseBackup(const QString &file)
    {
        invokeAsync("DatabaseBackup", {{QStringLiteral("vDBName"), Value::string(QStringLiteral("LarkData"))},
                                       {QStringLiteral("vFileName"), Value::string(file)},
                                       {QStringLiteral("vBackupSys"), Value::boolean(false)}});
    }
    QString Retrieve_DatabaseBackup() { return requireParam(retrieve("DatabaseBackup"), QStringLiteral("Result")).toString(); }
    void Retrieve_DatabaseRestore() { retrieve("DatabaseRestore"); }
};

} // namespace

TEST_F(RemoteChannel, AsynchronousJobReportsProgressAndAnswersLater)
{
    TcpChannel ch(QStringLiteral("tcp"));
    ch.setTarget(QStringLiteral("127.0.0.1"), srv.tcpPort());
    BinMessage message;
    BackupProxy proxy(&message, &ch, QStringLiteral("QmDASrv"));
    EventReceiver receiver;
    receiver.setChannel(&ch);
    QStringList progress;
    receiver.registerHandler(QStringLiteral("AsyncEvent"), &progress, [&](const QString &op, const ParamList &params) {
        EXPECT_EQ(op, QStringLiteral("ServerMessage"));
        progress.append(requireParam(params, QStringLiteral("vMsg")).toString());
    });
    receiver.setInterval(50);
    // The receiver is switched on before the job is started, so its handler is ready when the
    // first step is reported.
    receiver.setActive(true);

    proxy.Invoke_DatabaseBackup(QStringLiteral("x.bak"));
    // The job needs about 300 ms, so its answer is not there yet. Neither this early attempt nor
    // the mismatched one below may use up the pending call, because the proper
    // Retrieve_DatabaseBackup has to succeed later.
    EXPECT_EQ(errorText([&] { proxy.Retrieve_DatabaseBackup(); }),
              QStringLiteral("Answer for DatabaseBackup has not been received yet."));
    EXPECT_EQ(errorText([&] { proxy.Retrieve_DatabaseRestore(); }),
              QStringLiteral("Call to Retrieve_DatabaseRestore does not match previous call to Invoke_DatabaseBackup."));
    // Other calls go on while the job runs.
    EXPECT_EQ(requireParam(ch.call(echo(QStringLiteral("meanwhile"))), QStringLiteral("Result")).toString(), QStringLiteral("meanwhile"));
    // Waits for both, because the answer comes through the proxy and the progress messages through
    // the receiver, and either may be last.
    ASSERT_TRUE(remotetest::waitUntil([&] { return proxy.AnswerReceived() && progress.size() == 2; }));
    EXPECT_EQ(proxy.Retrieve_DatabaseBackup(), QStringLiteral("x.bak"));
    EXPECT_EQ(progress, (QStringList{QStringLiteral("step 1"), QStringLiteral("step 2")}));
}

// A timer, a paint or a signal's handler may call while another call waits for
// its answer: the call is answered, after the one it waits behind, and so is a
// call made inside that call's wait.
TEST_F(RemoteChannel, ACallMadeWhileAnotherWaitsIsAnsweredAfterIt)
{
    remotetest::BothChannels channels(srv);
    for (ClientChannel *ch : channels.both()) {
        SCOPED_TRACE(ch->objectName().toStdString());
        // Both rounds use the same fixture, so the traces of the first channel must be cleared. A
        // count left at 2 would let "outer" answer at once.
        nestedSent = 0;
        order.clear();
        EventReceiver receiver;
        receiver.setChannel(ch);
        // Starts at -1 to tell a poll that never took place from one that returned 0.
        int polled = -1;
        QString first, second, firstError, secondError;
        // Each timer fires inside a wait: the outer call's answer is held until both went out.
        QTimer::singleShot(0, [&] {
            // The inner timer is armed before "first" is sent, so it fires inside the wait of that
            // call. The calls thus nest three deep: "outer" waits, within it "first", and within
            // that "second".
            QTimer::singleShot(0, [&] {
                polled = receiver.poll();
                // Must come before the call, which returns only with its answer. Counted
                // afterwards, the number would not rise while "outer" is held, and "outer" would
                // stay held until its time limit.
                ++nestedSent;
                secondError = errorText([&] {
                    second = requireParam(ch->call(echo(QStringLiteral("second"))), QStringLiteral("Result")).toString();
                });
            });
            ++nestedSent;
            // Catching the error here keeps an exception from leaving a timer's callback and
            // passing through Qt's event loop. The text is checked after all calls are done.
            firstError = errorText([&] {
                first = requireParam(ch->call(echo(QStringLiteral("first"))), QStringLiteral("Result")).toString();
            });
        });
        EXPECT_EQ(requireParam(ch->call(echo(QStringLiteral("outer"))), QStringLiteral("Result")).toString(), QStringLiteral("outer"));
        EXPECT_FALSE(ch->isWaiting());
        // The outer call cannot return before the callbacks running inside its wait have returned,
        // so the results of both nested calls are set by now. The assertion makes sure that both
        // timers fired at all.
        ASSERT_EQ(nestedSent.load(), 2);
        EXPECT_EQ(firstError, QStringLiteral("<no error>"));
        EXPECT_EQ(secondError, QStringLiteral("<no error>"));
        EXPECT_EQ(first, QStringLiteral("first"));
        EXPECT_EQ(second, QStringLiteral("second"));
        // A poll of the events skips while a call waits.
        EXPECT_EQ(polled, 0);
        std::lock_guard lock(orderMutex);
        EXPECT_EQ(order, (QStringList{QStringLiteral("outer"), QStringLiteral("first"), QStringLiteral("second")}));
    }
}

// The server keeps reading the connection of a client that calls without
// pause; another client's calls are answered meanwhile all the same.
TEST_F(RemoteChannel, AClientCallingWithoutPauseLeavesTheOthersServed)
{
    const quint16 port = srv.tcpPort();
    std::atomic<bool> stop{false};
    std::atomic<int> busyCalls{0};
    // The channel is created inside the thread that uses it, because Qt sockets belong to the
    // thread they are made in.
    std::thread busy([&] {
        TcpChannel ch(QStringLiteral("busy"));
        // Gives this client an id of its own, so the server can tell it from the channel below,
        // which keeps its default id.
        ch.setClientId(QUuid::createUuid());
        ch.setTarget(QStringLiteral("127.0.0.1"), port);
        while (!stop) {
            if (requireParam(ch.call(echo(QStringLiteral("busy"))), QStringLiteral("Result")).toString() != QLatin1String("busy"))
                break;
            ++busyCalls;
        }
    });
    // Measuring starts only when the other client is in full swing; otherwise the calls below
    // might meet an idle server and prove nothing.
    EXPECT_TRUE(remotetest::waitUntil([&] { return busyCalls > 200; }, 10000));
    TcpChannel other(QStringLiteral("other"));
    other.setTarget(QStringLiteral("127.0.0.1"), port);
    qint64 worstMs = 0;
    for (int i = 0; i < 50; ++i) {
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(requireParam(other.call(echo(QStringLiteral("other"))), QStringLiteral("Result")).toString(),
                  QStringLiteral("other"));
        // Keeps the longest single call instead of an average, in which one starved call among 50
        // could go unnoticed.
        worstMs = std::max(worstMs, t.elapsed());
    }
    const int during = busyCalls;
    // Has to precede the join, since the thread's loop normally ends only when it sees this flag.
    stop = true;
    busy.join();
    EXPECT_GT(during, 200);
    // Starved, a call would wait for as long as the other client kept calling.
    EXPECT_LT(worstMs, 1000);
}

TEST(RemoteLocators, HostListGivesTrimmedLocatorsInOrder)
{
    // The blank around "server2" must go, and the text after the last semicolon must not produce
    // an empty third entry. The one port given applies to both hosts.
    const QList<Locator> list = locatorsFromHostList(QStringLiteral("10.0.0.1; server2 ;"), 8035);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].host, QStringLiteral("10.0.0.1"));
    EXPECT_EQ(list[1].host, QStringLiteral("server2"));
    EXPECT_EQ(list[1].port, 8035);
    EXPECT_EQ(list[1].targetUrl, QStringLiteral("http://server2:8035/bin"));
}

TEST_F(RemoteChannel, OversizedRequestsAreRefusedBeforeSending)
{
    TcpChannel ch(QStringLiteral("tcp"));
    ch.setTarget(QStringLiteral("127.0.0.1"), srv.tcpPort());
    // The 1200 characters sent below exceed this limit by themselves, whatever the rest of the
    // message adds.
    ch.setMaxPackageSize(1000);
    const QString text = errorText([&] { ch.call(echo(QString(1200, QLatin1Char('x')))); });
    // The message gives the encoded size, which is the text plus its surroundings. Only the
    // leading 1 is checked, so small changes to the encoding do not break the test.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Request QmLoginSrv.TestDelay of 1"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral(" bytes exceeds the limit of 1000 bytes"))) << text.toStdString();
    // The refusal must happen on the client, so the handler has not run. The channel stays usable,
    // as the small request that follows shows.
    EXPECT_EQ(executed.load(), 0);
    EXPECT_EQ(requireParam(ch.call(echo(QStringLiteral("small"))), QStringLiteral("Result")).toString(), QStringLiteral("small"));
}

TEST_F(RemoteChannel, VarParametersComeBack)
{
    TcpChannel ch(QStringLiteral("tcp"));
    ch.setTarget(QStringLiteral("127.0.0.1"), srv.tcpPort());
    // With 2052 the handler leaves vCommandText alone and the value sent must come back; with 1033
    // the handler's own value must.
    for (const int lang : {2052, 1033}) {
        const ParamList answer = ch.call(request(QStringLiteral("QmDBSrv"), QStringLiteral("QueryStruField"),
                                                 {{QStringLiteral("vAlias"), Value::string(QStringLiteral("Hpdan"))},
                                                  {QStringLiteral("vVerName"), Value::string(QStringLiteral("LARKERP"))},
                                                  {QStringLiteral("vLangId"), Value::integer(lang)},
                                                  {QStringLiteral("vCommandText"), Value::string(QStringLiteral("sent"))}}));
        EXPECT_EQ(requireParam(answer, QStringLiteral("Result")).toBinary(), QByteArray("packet"));
        EXPECT_EQ(requireParam(answer, QStringLiteral("vCommandText")).toString(),
                  lang == 1033 ? QStringLiteral("changed") : QStringLiteral("sent"));
    }
}

// A short call runs on the server's own thread only while nothing runs on a
// worker and its request is small; otherwise on a worker, as any other.
TEST_F(RemoteChannel, AShortCallRunsOnTheServersThreadOnlyWhileTheServerIsIdle)
{
    // A handshake between the test and the long handler: holding tells the test that the handler
    // has begun, and release lets it finish.
    std::atomic<bool> release{false}, holding{false};
    srv.run([&](Server &s) {
        s.registerHandler(QStringLiteral("QmDBSrv"), QStringLiteral("GetOptionValue"), [this](CallContext &c) {
            // Reports where it ran as its result, by comparing the current thread with the
            // server's. The test can then read the choice of thread from the answer.
            c.setResult(Value::string(QThread::currentThread() == &srv.thread ? QStringLiteral("server")
                                                                                : QStringLiteral("worker")));
        }, Access::AfterLogin, Runs::OnWorkerUnlessIdle);
        s.registerHandler(QStringLiteral("QmDBSrv"), QStringLiteral("QueryMetaData"), [&](CallContext &c) {
            holding = true;
            while (!release)
                QThread::msleep(2);
            c.setResult(Value::binary("done"));
        }, Access::AfterLogin, Runs::OnWorker);
    });
    TcpChannel ch(QStringLiteral("till")), other(QStringLiteral("office"));
    other.setClientId(QUuid::createUuid());
    for (TcpChannel *c : {&ch, &other}) {
        c->setTarget(QStringLiteral("127.0.0.1"), srv.tcpPort());
        // Both handlers added above are registered with Access::AfterLogin, so each client needs a
        // session of its own first.
        login(*c);
    }
    auto whereRuns = [&](const QString &name) {
        return requireParam(ch.call(request(QStringLiteral("QmDBSrv"), QStringLiteral("GetOptionValue"),
                                            {{QStringLiteral("vOptionName"), Value::string(name)},
                                             {QStringLiteral("vUserID"), Value::string(QStringLiteral("admin"))}})),
                            QStringLiteral("Result"))
            .toString();
    };
    EXPECT_EQ(whereRuns(QStringLiteral("small")), QStringLiteral("server"));
    // The server is as idle as for the call before; only the 40000 characters of the option name
    // push this one to a worker.
    EXPECT_EQ(whereRuns(QString(40000, u'x')), QStringLiteral("worker"));
    // Another client's long call holds a worker.
    const PendingPtr running = other.post(
        request(QStringLiteral("QmDBSrv"), QStringLiteral("QueryMetaData"), {{QStringLiteral("vCommandText"), Value::string(QStringLiteral("x"))}}));
    // post does not wait for the answer, so the handler may not have started yet. Without this
    // wait the next call could still find the server idle and run on its thread.
    ASSERT_TRUE(remotetest::waitUntil([&] { return holding.load(); }));
    EXPECT_EQ(whereRuns(QStringLiteral("small")), QStringLiteral("worker"));
    release = true;
    ASSERT_TRUE(remotetest::waitUntil([&] { return running->isDone(); }));
    EXPECT_EQ(running->response().error, ErrorKind::None);
    // Asked repeatedly, because the client may have its answer a moment before the server counts
    // the worker as free again.
    EXPECT_TRUE(remotetest::waitUntil([&] { return whereRuns(QStringLiteral("small")) == QLatin1String("server"); }));
}

TEST_F(RemoteChannel, ALargeAnswerArrivesWholeAndClientsCallingAtOnceGetTheirOwn)
{
    const quint16 port = srv.tcpPort();
    // More than twice kFramePart, so the answer cannot fit into a single part.
    constexpr qsizetype kLarge = 2 * kFramePart + 12345;
    srv.run([&](Server &s) {
        s.registerHandler(QStringLiteral("QmDBSrv"), QStringLiteral("QueryStruFilter"), [](CallContext &c) {
            QByteArray bytes(kLarge, Qt::Uninitialized);
            // Multiplying by 7 alone would repeat every 256 bytes, so the second term shifts the
            // pattern by one in each block of 4096. Byte 0 is 0, while byte 4096 is 28672 + 1,
            // which leaves 1 in eight bits. A block lost, doubled or swapped with its neighbour
            // therefore shows.
            for (qsizetype i = 0; i < bytes.size(); ++i)
                bytes[i] = char(i * 7 + i / 4096);
            c.setResult(Value::binary(bytes));
        }, Access::BeforeLogin);
    });
    TcpChannel ch(QStringLiteral("tcp"));
    ch.setTarget(QStringLiteral("127.0.0.1"), port);
    EXPECT_EQ(requireParam(ch.call(echo(QStringLiteral("x"))), QStringLiteral("Result")).toString(), QStringLiteral("x"));

    // An answer of several frames, read in many pieces, arrives whole.
    const QByteArray large = requireParam(ch.call(request(QStringLiteral("QmDBSrv"), QStringLiteral("QueryStruFilter"),
                                                          {{QStringLiteral("vAlias"), Value::string({})},
                                                           {QStringLiteral("vVerName"), Value::string({})},
                                                           {QStringLiteral("vLangId"), Value::integer(0)}})),
                                          QStringLiteral("Result"))
                                 .toBinary();
    ASSERT_EQ(large.size(), kLarge);
    // One flag for the whole comparison gives a single failure message instead of one for each
    // wrong byte, and the loop stops at the first difference.
    bool same = true;
    for (qsizetype i = 0; i < large.size() && same; ++i)
        same = large[i] == char(i * 7 + i / 4096);
    EXPECT_TRUE(same);

    // Clients calling at once each get their own answers.
    std::vector<std::thread> clients;
    std::atomic<int> right{0};
    for (int k = 0; k < 4; ++k) {
        // k is captured by value because the loop goes on changing it while the threads run.
        clients.emplace_back([&, k] {
            TcpChannel own(QStringLiteral("client%1").arg(k));
            own.setClientId(QUuid::createUuid());
            own.setTarget(QStringLiteral("127.0.0.1"), port);
            for (int i = 0; i < 100; ++i) {
                // The text names the client and the round, such as "2/17", so an answer meant for
                // another client or an earlier call cannot match.
                const QString text = QStringLiteral("%1/%2").arg(k).arg(i);
                if (requireParam(own.call(echo(text)), QStringLiteral("Result")).toString() == text)
                    ++right;
            }
        });
    }
    for (std::thread &t : clients)
        t.join();
    EXPECT_EQ(right.load(), 400);
}

// A request's long bytes reach its handler shared from the buffer the
// connection read them into: they stay as sent while the connection reads
// the requests after them, on connections calling at once.
TEST_F(RemoteChannel, LongBytesOfARequestStayAsSentWhileLaterRequestsArrive)
{
    const quint16 port = srv.tcpPort();
    // Handlers serving different clients may run at the same time, and a vector does not stand
    // concurrent push_back calls.
    std::mutex keptMutex;
    std::vector<QByteArray> kept;
    srv.run([&](Server &s) {
        s.registerHandler(QStringLiteral("QmDBSrv"), QStringLiteral("FilePut"), [&](CallContext &c) {
            std::lock_guard lock(keptMutex);
            // Copying a QByteArray shares its bytes, so what is kept here outlives the request
            // without a copy of its own. If the connection wrote into that memory again, the
            // comparison at the end would find the change.
            kept.push_back(c.param(QStringLiteral("vFileStream")).inner().toBinary());
        });
    });
    const auto bytesOf = [](int k, qsizetype size) {
        // Adding k makes arrays of equal size differ between clients in every byte, and i / 1000
        // breaks the period of 256. Bytes mixed up between connections, or moved within one, are
        // thus noticed.
        QByteArray b(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i)
            b[i] = char(i * 13 + k + i / 1000);
        return b;
    };
    // Below and above the length shared rather than copied, and above what
    // a connection's buffer keeps between reads.
    const qsizetype sizes[] = {100, 70 * 1024, 900 * 1024, 3 * 1024 * 1024};
    std::vector<QByteArray> sent;
    // Stored by client, then by size, so entry k * 4 + i belongs to client k: the second size of
    // client 2 is at 2 * 4 + 1 = 9. All of it is filled in before the threads start, and they only
    // read it.
    for (int k = 0; k < 3; ++k)
        for (const qsizetype size : sizes)
            sent.push_back(bytesOf(k, size));
    std::vector<std::thread> clients;
    for (int k = 0; k < 3; ++k) {
        clients.emplace_back([&, k] {
            TcpChannel own(QStringLiteral("client%1").arg(k));
            own.setClientId(QUuid::createUuid());
            own.setTarget(QStringLiteral("127.0.0.1"), port);
            login(own);
            // Three rounds over one connection bring further requests after earlier bytes were
            // kept, which is when a reused buffer would spoil them.
            for (int round = 0; round < 3; ++round)
                for (size_t i = 0; i < std::size(sizes); ++i)
                    own.call(request(QStringLiteral("QmDBSrv"), QStringLiteral("FilePut"),
                                     {{QStringLiteral("vFileName"), Value::string(QStringLiteral("f%1").arg(i))},
                                      {QStringLiteral("vFileStream"), Value::binary(sent[size_t(k) * std::size(sizes) + i])},
                                      {QStringLiteral("vFileAge"), Value::dateTime(45000)}}));
        });
    }
    for (std::thread &t : clients)
        t.join();
    std::lock_guard lock(keptMutex);
    // 3 clients, 3 rounds and 4 sizes make 36 arrays, one for each request.
    ASSERT_EQ(kept.size(), size_t(3 * 3 * std::size(sizes)));
    // The clients run side by side, so the order of arrival is not known. Each array is therefore
    // looked up among all those sent and not compared by position.
    for (const QByteArray &bytes : kept)
        EXPECT_NE(std::find(sent.begin(), sent.end(), bytes), sent.end()) << "bytes of " << bytes.size() << " not as sent";
}
