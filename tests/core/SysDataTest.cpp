/*
 * Checks the client's data module against real larksrv processes, and checks its error
 * translation, message boxes and list building without a server. The server tests point a channel
 * at a port, create service proxies on it and compare the answers, including the silent login that
 * the module makes through hooks.LoginArgs. Events come back through an EventReceiver into small
 * recording classes, and waitUntil gives them time to arrive. Proxies, message table, locale and
 * box handler are globals, so a test that changes the message table or the box handler has to put
 * it back. One server serves the whole suite with a short session timeout; tests that need longer
 * sessions or a restart start their own.
 */
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/SysDataFx.h"
#include "platform/ui/MessageBox.h"
#include "platform/remote/RemoteTestSupport.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>

using remotetest::LarkSrvProcess;

namespace {

// Stands in for the message lookup: an expected "<SysData_PrimaryKey>" shows which key was asked
// for, with no message table loaded.
QString lang(const QString &key)
{
    return QStringLiteral("<%1>").arg(key);
}

// Turns a call that should fail into a text that can be compared. A call that succeeds yields "<no
// error>", which serves both as a success check and as a readable mismatch. Exceptions of other
// types are not caught here and fail the test through gtest.
QString errorText(const std::function<void()> &f)
{
    try {
        f();
    } catch (const remote::Error &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// Records events in the order they arrive, so tests can compare whole lists. A message is kept as
// "sender:text", for example "admin:你好", which checks the sender's name along with the text.
class AppEvents : public IAppEvent
{
public:
    void ServerMessage(const QString &vUserFrom, const QString &vMsg, const QString &vIdenGuid) override
    {
        messages.append(vUserFrom + QLatin1Char(':') + vMsg);
        EXPECT_FALSE(vIdenGuid.isEmpty());
    }
    void UserLogin(const QString &vUserID) override { logins.append(vUserID); }
    void UserLogout(const QString &vUserID) override { logouts.append(vUserID); }
    QStringList messages, logins, logouts;
};

// Keeps the step messages of a server job in order of arrival, so that index 2 is the third step.
class AsyncEvents : public IAsyncEvent
{
public:
    void ServerMessage(const QString &vMsg) override { messages.append(vMsg); }
    QStringList messages;
};

// A real larksrv with one account set and one development user.
class LarkSrvFixture : public ::testing::Test
{
protected:
    // Starts the one server that the suite's tests share. ensureApp comes first because the
    // process and the channels rely on Qt's application object.
    static void SetUpTestSuite()
    {
        remotetest::ensureApp();
        server = new LarkSrvProcess({QStringLiteral("--session-timeout"), QStringLiteral("1"),
                                     QStringLiteral("--dev-users"), usersFile()});
        ASSERT_TRUE(server->ok()) << server->process.readAllStandardError().toStdString();
        // Opening for writing creates the file, and the QFile destructor closes it again. The
        // logins of these tests name LarkData as their account set.
        QFile db(server->dir.filePath(QStringLiteral("data/LarkData.db")));
        ASSERT_TRUE(db.open(QIODevice::WriteOnly));
    }
    // The pointer is cleared after the delete so that nothing can reach the ended process through
    // it.
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    // The directory is static, so it lives until the program ends and the path stays valid for
    // servers started by later tests. Each call writes the same line again: the user name, a space
    // and the SHA-256 of the password in hex.
    static QString usersFile()
    {
        static QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("users.txt"));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write("admin " + QCryptographicHash::hash("secret", QCryptographicHash::Sha256).toHex() + "\n");
        return path;
    }

    // The values are positional and must follow the field order of TLoginArgs. They match the
    // development user written by usersFile.
    static TLoginArgs adminLogin()
    {
        return TLoginArgs{QStringLiteral("LarkData"), QStringLiteral("admin"), QStringLiteral("secret"), QString(),
                          QStringLiteral("LARKERP"), QStringLiteral("test-pc"), QString()};
    }

    static LarkSrvProcess *server;
};

LarkSrvProcess *LarkSrvFixture::server = nullptr;

} // namespace

// Runs the same steps over TCP and then HTTP with one data module, so both channels must behave
// alike. The login counter is what proves that a login took place behind the caller's back.
TEST_F(LarkSrvFixture, ProxiesAndSilentReloginOverBothChannels)
{
    TSysData data;
    int logins = 0;
    // The module calls this hook when it needs credentials. The explicit Login calls below pass
    // their own arguments and so do not raise the counter.
    data.hooks.LoginArgs = [&] {
        ++logins;
        return adminLogin();
    };
    // The casts give both pointers the common base type, which the braced list needs to deduce its
    // element type.
    for (remote::ClientChannel *ch : {static_cast<remote::ClientChannel *>(data.ROSynaSuperTCPChannel),
                                      static_cast<remote::ClientChannel *>(data.ROIndyHTTPChannel)}) {
        SCOPED_TRACE(ch->objectName().toStdString());
        const bool http = ch == data.ROIndyHTTPChannel;
        ch->setTarget(QStringLiteral("127.0.0.1"), http ? server->httpPort : server->tcpPort);
        data.BindChannelHandlers(ch);
        data.RODataSnapConnection.SetChannel(ch);
        // The global proxies are replaced on each pass, since a proxy stays tied to the channel it
        // was created with.
        LoginSrvProxy = CoQmLoginSrv::Create(&data.ROMessage, ch);
        DBSrvProxy = CoQmDBSrv::Create(&data.ROMessage, ch);
        // Starts the count afresh, so that the expected 1 and 2 below hold for each channel on its
        // own.
        logins = 0;

        LoginSrvProxy->Hello();
        EXPECT_TRUE(LoginSrvProxy->LoginInit(QStringLiteral("test-pc"), 46000.0));
        // Times are counted in days, so 1.0 / 24 allows a difference of one hour.
        EXPECT_NEAR(LoginSrvProxy->GetDate(), remote::toDays(QDateTime::currentDateTime()), 1.0 / 24);
        // The session the server sees must be the one named by the client ID in this message
        // object.
        EXPECT_EQ(LoginSrvProxy->TestSession().toString(), data.ROMessage.GetClientID().toString());
        EXPECT_EQ(errorText([&] { LoginSrvProxy->Login(QStringLiteral("LarkData"), QStringLiteral("admin"), QStringLiteral("wrong"),
                                                       {}, {}, {}, {}); }),
                  QStringLiteral("SysLogin_ValidPassword"));  // the message key; no table is loaded here
        // An account set name containing a path is answered like one that does not exist, even
        // with a valid user and password.
        EXPECT_EQ(errorText([&] { LoginSrvProxy->Login(QStringLiteral("../etc"), QStringLiteral("admin"), QStringLiteral("secret"),
                                                       {}, {}, {}, {}); }),
                  QStringLiteral("Account set \"../etc\" does not exist"));

        // Before login the data service has no session: the data module logs in and the call goes through.
        EXPECT_GT(DBSrvProxy->GetServerTime(), 40000.0);
        // Exactly one: the two refused logins above went past the hook, and the data call needed a
        // single login.
        EXPECT_EQ(logins, 1);
        // The server forgets an idle session; the next call logs in again without a word.
        QThread::msleep(2300);
        // The sleep of 2.3 seconds outlasts the session timeout of one second, so this call meets
        // a forgotten session. The count of 2 shows a second login, while the caller just gets its
        // answer.
        EXPECT_GT(DBSrvProxy->GetServerTime(), 40000.0);
        EXPECT_EQ(logins, 2);
        // The test operations answer a manager only.
        EXPECT_EQ(errorText([&] { DBSrvProxy->TestDelay(QStringLiteral("x")); }),
                  QStringLiteral("Operation \"QmDBSrv.TestDelay\" needs a logged-in manager"));

        // A delta that carries a provider name and no rows must be accepted without an error.
        DeltaArray deltas;
        deltas.Add().ProviderName = QStringLiteral("DSPDBSrv");
        EXPECT_EQ(errorText([&] { DBSrvProxy->ApplyUpdates(deltas); }), QStringLiteral("<no error>"));
        // Ends the session, so that the next pass has to log in by itself. With a session still
        // alive its first data call could succeed without the hook, and the count would be 0
        // instead of 1.
        LoginSrvProxy->Logout();
    }
}

// Two clients log in as the same user on a server of their own, and one sends messages to the
// other by client ID and by user code. The receiver has two handlers, to show that both get an
// event and that one can be removed alone.
TEST_F(LarkSrvFixture, TalkReachesAnotherClientAsAnEvent)
{
    // The suite's server forgets sessions after a second, as fast as the receiver polls.
    LarkSrvProcess own({QStringLiteral("--dev-users"), usersFile()});
    ASSERT_TRUE(own.ok());
    // The temporary QFile creates the file and closes it at the end of the statement.
    QFile(own.dir.filePath(QStringLiteral("data/LarkData.db"))).open(QIODevice::WriteOnly);
    remote::TcpChannel a(QStringLiteral("a")), b(QStringLiteral("b"));
    // Both clients are logged in as admin, so the client ID is what tells them apart, and it
    // serves as the address for Talk below.
    b.setClientId(QUuid::createUuid());
    a.setTarget(QStringLiteral("127.0.0.1"), own.tcpPort);
    b.setTarget(QStringLiteral("127.0.0.1"), own.tcpPort);
    remote::BinMessage message;
    const TLoginArgs l = adminLogin();
    for (remote::ClientChannel *ch : {static_cast<remote::ClientChannel *>(&a), static_cast<remote::ClientChannel *>(&b)})
        CoQmLoginSrv::Create(&message, ch)->Login(l.AccountDataBase, l.LoginUserID, l.LoginPassword, l.Company, l.VerName,
                                                  l.ComputerName, l.HostID);
    // Declared before the receiver, so they are destroyed after it and the handler pointers it was
    // given stay valid.
    AppEvents eventsOfB, alsoB;
    remote::EventReceiver receiver;
    receiver.setChannel(&b);
    RegisterEventHandler(receiver, &eventsOfB);
    RegisterEventHandler(receiver, &alsoB);
    receiver.setActive(true);
    // One poll is made by hand before anything is sent. The waits below do not call poll, so the
    // messages have to arrive through the active receiver itself.
    receiver.poll();

    CoQmChatSrv::Create(&message, &a)->Talk(b.clientId().toString(), QStringLiteral("你好"));
    ASSERT_TRUE(remotetest::waitUntil([&] { return !eventsOfB.messages.isEmpty(); }, 3000));
    EXPECT_EQ(eventsOfB.messages, QStringList{QStringLiteral("admin:你好")});
    // Both handlers of the one receiver must have seen the same list.
    EXPECT_EQ(alsoB.messages, eventsOfB.messages);
    UnregisterEventHandler(receiver, &alsoB);

    // An operator by his code reaches every session he is logged in with;
    // one who is not logged in is no failure (his inbox keeps the message).
    CoQmChatSrv::Create(&message, &a)->Talk(QStringLiteral("ADMIN"), QStringLiteral("新信息"));
    // The code is sent as "ADMIN" while the user logged in as "admin", so the match ignores case.
    // The list still holds the first message, hence a size of 2.
    ASSERT_TRUE(remotetest::waitUntil([&] { return eventsOfB.messages.size() == 2; }, 3000));
    EXPECT_EQ(eventsOfB.messages.back(), QStringLiteral("admin:新信息"));
    EXPECT_NO_THROW(CoQmChatSrv::Create(&message, &a)->Talk(QStringLiteral("0001"), QStringLiteral("x")));

    // A's socket closing ends its session; B hears of the logout.
    a.disconnectChannel();
    EXPECT_TRUE(remotetest::waitUntil([&] { return eventsOfB.logouts.contains(QStringLiteral("admin")); }, 3000));
    // This handler was removed before the logout, so its list must still be empty although the
    // other handler heard of it.
    EXPECT_TRUE(alsoB.logouts.isEmpty());
    // Unlike an unknown operator code, an unknown session ID is an error. The comparison stops at
    // the opening brace because the ID that follows is random.
    EXPECT_TRUE(errorText([&] { CoQmChatSrv::Create(&message, &b)->Talk(QUuid::createUuid().toString(), QStringLiteral("x")); })
                    .startsWith(QStringLiteral("An exception was raised on the server: No connected session {")));
}

// Exercises the split calls: Invoke sends the request, AnswerReceived tells when the reply is
// there, and Retrieve hands over the result or raises the server's error. The channels are local
// and are not bound to a data module.
TEST_F(LarkSrvFixture, AsynchronousProxiesOverBothChannels)
{
    remote::TcpChannel tcp(QStringLiteral("tcp"));
    tcp.setTarget(QStringLiteral("127.0.0.1"), server->tcpPort);
    remote::HttpChannel http(QStringLiteral("http"));
    http.setTarget(QStringLiteral("127.0.0.1"), server->httpPort);
    remote::BinMessage message;
    for (remote::ClientChannel *ch : {static_cast<remote::ClientChannel *>(&tcp), static_cast<remote::ClientChannel *>(&http)}) {
        SCOPED_TRACE(ch->objectName().toStdString());
        const auto async = CoQmDASrv_Async::Create(&message, ch);
        async->Invoke_DatabaseBackup(QStringLiteral("LarkData"), QStringLiteral("x.bak"), false);
        // Retrieving a different operation from the one invoked is refused on the client. The
        // pending call survives this, as the matching Retrieve below still gets its answer.
        EXPECT_EQ(errorText([&] { async->Retrieve_DatabaseRestore(); }),
                  QStringLiteral("Call to Retrieve_DatabaseRestore does not match previous call to Invoke_DatabaseBackup."));
        // Stops the test if no answer comes, since the Retrieve below is about an answer that has
        // already arrived.
        ASSERT_TRUE(remotetest::waitUntil([&] { return async->AnswerReceived(); }));
        // A job's failure comes back with its retrieve call.
        EXPECT_TRUE(errorText([&] { async->Retrieve_DatabaseBackup(); })
                        .startsWith(QStringLiteral("An exception was raised on the server: ")));

        // The general proxy is told its service by name and follows the same steps. The arrival of
        // the answer is what counts here; it is not retrieved.
        TQmRemoteDataModule_AsyncProxy hello(&message, ch, QStringLiteral("QmLoginSrv"));
        hello.Invoke_Hello();
        EXPECT_TRUE(remotetest::waitUntil([&] { return hello.AnswerReceived(); }));

    }
}

// Follows a job whose steps arrive as events while the call itself returns the result. It runs
// over both channels against one server that is started without a users file.
TEST_F(LarkSrvFixture, AJobReportsItsStepsAsEvents)
{
    // The job test operation answers a logged-in manager: SYSTEM of the demo account set.
    LarkSrvProcess own;
    ASSERT_TRUE(own.ok());
    remote::TcpChannel tcp(QStringLiteral("tcp"));
    tcp.setTarget(QStringLiteral("127.0.0.1"), own.tcpPort);
    remote::HttpChannel http(QStringLiteral("http"));
    http.setTarget(QStringLiteral("127.0.0.1"), own.httpPort);
    http.setClientId(QUuid::createUuid());
    remote::BinMessage message;
    for (remote::ClientChannel *ch : {static_cast<remote::ClientChannel *>(&tcp), static_cast<remote::ClientChannel *>(&http)}) {
        SCOPED_TRACE(ch->objectName().toStdString());
        const auto login = CoQmLoginSrv::Create(&message, ch);
        // Before the login the same call must fail. Comparing the end of the text skips whatever
        // the server's error puts in front.
        EXPECT_TRUE(errorText([&] { login->TestDelay2(QStringLiteral("job")); }).endsWith(QStringLiteral("Session not found")));
        login->Login(QStringLiteral("LarkData"), QStringLiteral("SYSTEM"), QString(), QString(), QStringLiteral("LARKERP"),
                     QStringLiteral("test-pc"), QString());
        // A long job on the server reports its steps as AsyncEvent messages.
        AsyncEvents events;
        // Receiver and events are new on each pass, so the count of three belongs to one channel.
        // The handler is registered before the job starts, and the events object outlives the
        // receiver.
        remote::EventReceiver receiver;
        receiver.setChannel(ch);
        RegisterEventHandler(receiver, &events);
        EXPECT_EQ(login->TestDelay2(QStringLiteral("job")), QStringLiteral("job"));
        // The receiver was not activated here, so the wait condition polls by itself until the
        // three steps are in.
        EXPECT_TRUE(remotetest::waitUntil([&] { receiver.poll(); return events.messages.size() == 3; }));
        // value(2) gives an empty string if fewer messages came, so a failed wait above ends in a
        // plain mismatch instead of an invalid index.
        EXPECT_EQ(events.messages.value(2), QStringLiteral("job 3/3"));
    }
}

// Runs a table through the static translation, which needs neither a TSysData object nor a server.
// Each row gives the raw message with the host and user in force, and the expected text and retry
// offer.
TEST(SysData, ServerErrorsAreTranslated)
{
    const QString prefix = QStringLiteral("An exception was raised on the server: ");
    const struct
    {
        // The text loses the server prefix and, for code 50000, also the code, what stands before
        // it and the line end: "SQL Error Code: 50000 库存不足\r\n" becomes "库存不足". Duplicate keys
        // turn into a message key, whether recognised by wording or by code 2627, while code 208
        // keeps its text as it is.
        QString message, host, user, text;
        // A retry depends on the kind of failure and on the settings. "#50100 session" gives false
        // without a user and true with "admin"; a connection failure gives true when a host is
        // set; "Some other failure" stays false with both set.
        bool retry;
    } cases[] = {
        {prefix + QStringLiteral("[Microsoft][ODBC SQL Server Driver][SQL Server]Violation of PRIMARY KEY constraint 'PK_X'."),
         {}, {}, QStringLiteral("<SysData_PrimaryKey>"), false},
        {prefix + QStringLiteral("SQL Error Code: 2627 duplicate"), {}, {}, QStringLiteral("<SysData_PrimaryKey>"), false},
        {prefix + QStringLiteral("SQL Error Code: 50000 库存不足\r\n"), {}, {}, QStringLiteral("库存不足"), false},
        {prefix + QStringLiteral("事务在触发器中结束。批处理已中止。\r\nSQL Error Code: 50000 单据已审核"), {}, {},
         QStringLiteral("单据已审核"), false},
        {QStringLiteral("Record not found or changed by another user"), {}, {}, QStringLiteral("<DBConsts.SRecordChanged>"), false},
        {QStringLiteral("Timeout waiting for the answer of QmDBSrv.GetServerTime"), QStringLiteral("127.0.0.1"), {},
         QStringLiteral("<SysData_ConnecFail01>\r\nTimeout waiting for the answer of QmDBSrv.GetServerTime"), true},
        {QStringLiteral("Connection Closed Gracefully."), {}, {}, QStringLiteral("<SysData_ConnecFail01>\r\nConnection Closed Gracefully."), false},
        {QStringLiteral("No connection available"), QStringLiteral("h"), {}, QStringLiteral("<SysData_ConnecFail01>\r\nNo connection available"), true},
        {prefix + QStringLiteral("#50100 session"), {}, {}, QStringLiteral("#50100 session"), false},
        {prefix + QStringLiteral("#50100 session"), {}, QStringLiteral("admin"), QStringLiteral("#50100 session"), true},
        {prefix + QStringLiteral("[DBNETLIB]General network error"), QStringLiteral("h"), {}, QStringLiteral("[DBNETLIB]General network error"), true},
        {prefix + QStringLiteral("SQL Error Code: 208 Invalid object name"), QStringLiteral("h"), {},
         QStringLiteral("SQL Error Code: 208 Invalid object name"), false},
        {prefix + QStringLiteral("Some other failure"), QStringLiteral("h"), QStringLiteral("admin"), QStringLiteral("Some other failure"), false},
    };
    for (const auto &c : cases) {
        const TServerErrorText t = TSysData::TranslateServerError(c.message, c.host, c.user, lang);
        EXPECT_EQ(t.text, c.text) << c.message.toStdString();
        EXPECT_EQ(t.offerRetry, c.retry) << c.message.toStdString();
    }
}

// Calls the channel's exception handler directly with made-up errors and answers its question
// through a replaced message box. The handler changes two things for its caller: the retry flag
// and the message of the error.
TEST(SysData, ConnectionFailureAsksAndNoEndsTheProgram)
{
    remotetest::ensureApp();
    TSysData data;
    QString asked, detail;
    bool terminated = false;
    bool answer = false;
    // The messages of the translation, as "<key>".
    QList<TMessageRow> rows;
    // Fills the global table so that each text is its key in angle brackets, the same form that
    // lang gives.
    for (const char *key : {"SysData_ConnecFail01", "SysData_ConnecFail02", "SysData_PrimaryKey"})
        rows.append({QString::fromLatin1(key), lang(QString::fromLatin1(key)), QString(), QString()});
    MessageDataSet.Open(rows);
    MyLocale.HostName = QStringLiteral("127.0.0.1");
    // Answers the box from the variable and notes what it showed. The lambda refers to locals of
    // this test, so the previous handler must be back before the test returns.
    const ui::MessageBoxHandler previous = ui::setMessageBoxHandler([&](const ui::MessageBoxRequest &r) {
        asked = r.text.trimmed();
        detail = r.detail;
        return answer ? ui::IDYES : ui::IDNO;
    });
    data.hooks.Terminate = [&] { terminated = true; };

    remote::Error timeout(remote::ErrorKind::Timeout, QStringLiteral("Timeout waiting for the answer of QmDBSrv.Log"));
    // Starts as true, so the false expected below must have been set by the handler.
    bool retry = true;
    data.ROSuperTCPChannelException(*data.ROSynaSuperTCPChannel, timeout, retry);
    EXPECT_FALSE(retry);
    EXPECT_TRUE(terminated);
    // The box shows the translated error, a blank line and then the question. The error itself
    // keeps just the first part, as checked below.
    EXPECT_EQ(asked, QStringLiteral("<SysData_ConnecFail01>\r\nTimeout waiting for the answer of QmDBSrv.Log\r\n\r\n<SysData_ConnecFail02>"));
    // The detail holds the error's class name and the untranslated message, so the original
    // wording is not lost.
    EXPECT_EQ(detail, QStringLiteral("ETimeoutError\r\nTimeout waiting for the answer of QmDBSrv.Log"));
    EXPECT_EQ(timeout.message(), QStringLiteral("<SysData_ConnecFail01>\r\nTimeout waiting for the answer of QmDBSrv.Log"));

    answer = true;
    terminated = false;
    remote::Error again(remote::ErrorKind::Connection, QStringLiteral("Socket Error: refused"));
    // retry comes in as false from the call before, so true shows that the answer "yes" was taken
    // over.
    data.ROSuperTCPChannelException(*data.ROSynaSuperTCPChannel, again, retry);
    EXPECT_TRUE(retry);
    EXPECT_FALSE(terminated);

    // Before anyone logged in, "#50100" passes without a question.
    asked.clear();
    // With the host name empty there is nothing to reconnect to. retry is still true from the call
    // before and must be reset without a box.
    MyLocale.HostName.clear();
    remote::Error lost(remote::ErrorKind::Server, QStringLiteral("An exception was raised on the server: #50100"));
    data.ROSuperTCPChannelException(*data.ROSynaSuperTCPChannel, lost, retry);
    EXPECT_FALSE(retry);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(lost.message(), QStringLiteral("#50100"));

    // An error passed on without a question leaves no detail for a later box.
    MsgBoxDetailText.clear();
    remote::Error refused(remote::ErrorKind::Server, QStringLiteral("Wrong user or password"));
    data.ROSuperTCPChannelException(*data.ROSynaSuperTCPChannel, refused, retry);
    EXPECT_TRUE(MsgBoxDetailText.isEmpty()) << MsgBoxDetailText.toStdString();
    // The server's wording is mapped to a key. The table opened above has no row for it, so the
    // key itself comes back.
    EXPECT_EQ(refused.message(), QStringLiteral("SysLogin_ValidPassword"));
    // Restores the globals for later tests. An open table would matter to the tests that expect
    // bare message keys.
    ui::setMessageBoxHandler(previous);
    MessageDataSet.Close();
    MsgBoxDetailText.clear();
}

// Pins the names, limits, ports and shared queries that the module is built with.
TEST(SysData, ChannelsAndSharedDataSets)
{
    remotetest::ensureApp();
    TSysData data;
    EXPECT_EQ(data.objectName(), QStringLiteral("SysData"));
    // Creating the module also sets the global SysData pointer to it.
    EXPECT_EQ(SysData, &data);
    EXPECT_EQ(data.ChannelByName(QStringLiteral("ROSynaSuperTCPChannel")), data.ROSynaSuperTCPChannel);
    EXPECT_EQ(data.ChannelByName(QStringLiteral("ROIndyHTTPChannel")), data.ROIndyHTTPChannel);
    EXPECT_EQ(data.ChannelByName(QStringLiteral("NoSuchChannel")), nullptr);
    // 20971520 is 20 * 1024 * 1024.
    EXPECT_EQ(data.ROSuperTCPChannel->maxPackageSize(), 20971520);
    EXPECT_EQ(data.ROSuperTCPChannel->requestTimeout(), 600000);
    EXPECT_EQ(data.ROIndyTCPChannel->targetPort(), 8020);
    EXPECT_EQ(data.ROIndyHTTPChannel->targetPort(), 8099);
    EXPECT_EQ(data.ROEventReceiver->interval(), 1000);
    EXPECT_EQ(data.ROEventReceiver->serviceName, QStringLiteral("QmLoginSrv"));
    EXPECT_EQ(SysDataSetDefCount, 25);
    // The entry is reached by its index, so inserting a definition before it would break this
    // check. The command text is compared character by character, including the double spaces and
    // the one at the end.
    EXPECT_STREQ(SysDataSetDefs[22].name, "SqlBillID");
    EXPECT_STREQ(SysDataSetDefs[22].commandText, "select * from No_Billid  Where NoState=0 and BillNoCkbh  ='' ");
}

// The names come from BZTXT for 2052, from BZTXT passed through the converter for 1028 and from
// BZTXT1033 for 1033. A row without a name in the chosen language is left out of both lists, so
// names and keys keep matching by position: JH appears for 1033 alone.
TEST(SysData, BillNoPrefixesFollowTheLanguage)
{
    const QList<QVariantMap> rows{
        {{QStringLiteral("BillNaID"), QStringLiteral("XS")}, {QStringLiteral("BZTXT"), QStringLiteral("销售单")},
         {QStringLiteral("BZTXT1033"), QStringLiteral("Sales")}},
        {{QStringLiteral("BillNaID"), QStringLiteral("JH")}, {QStringLiteral("BZTXT"), QString()},
         {QStringLiteral("BZTXT1033"), QStringLiteral("Purchase")}},
    };
    // Replaces a single character, so "銷售单" in the expected list shows that the passed converter
    // was used.
    const auto trad = [](const QString &s) { return QString(s).replace(QStringLiteral("销"), QStringLiteral("銷")); };
    const struct { int lang; QStringList names, keys; } cases[] = {
        {2052, {QStringLiteral("销售单")}, {QStringLiteral("XS")}},
        {1028, {QStringLiteral("銷售单")}, {QStringLiteral("XS")}},
        {1033, {QStringLiteral("Sales"), QStringLiteral("Purchase")}, {QStringLiteral("XS"), QStringLiteral("JH")}},
    };
    for (const auto &c : cases) {
        QStringList names, keys;
        TSysData::GetBillNoPrefixes(rows, c.lang, trad, names, keys);
        EXPECT_EQ(names, c.names) << c.lang;
        EXPECT_EQ(keys, c.keys) << c.lang;
    }
}

// The same proxies must survive a server restart: the channel has to open a new connection, and
// the module has to log in at a server that does not know the old session.
TEST_F(LarkSrvFixture, ReconnectsAndLogsInAgainAfterTheServerRestarts)
{
    auto first = std::make_unique<LarkSrvProcess>(QStringList{QStringLiteral("--dev-users"), usersFile()});
    ASSERT_TRUE(first->ok());
    // The ports are noted before the first server goes, because the second must listen on the same
    // ones for the channel's target to remain right.
    const quint16 tcpPort = first->tcpPort, httpPort = first->httpPort;
    QFile(first->dir.filePath(QStringLiteral("data/LarkData.db"))).open(QIODevice::WriteOnly);

    TSysData data;
    int logins = 0;
    data.hooks.LoginArgs = [&] {
        ++logins;
        return adminLogin();
    };
    remote::ClientChannel *ch = data.ROSynaSuperTCPChannel;
    ch->setTarget(QStringLiteral("127.0.0.1"), tcpPort);
    LoginSrvProxy = CoQmLoginSrv::Create(&data.ROMessage, ch);
    DBSrvProxy = CoQmDBSrv::Create(&data.ROMessage, ch);
    EXPECT_GT(DBSrvProxy->GetServerTime(), 40000.0);
    EXPECT_EQ(logins, 1);

    // Ends the first process before the second starts, since both use the same ports.
    first.reset();
    LarkSrvProcess second({QStringLiteral("--dev-users"), usersFile()}, tcpPort, httpPort);
    ASSERT_TRUE(second.ok());
    // The second server has its own directory, so the account file has to be created again.
    QFile(second.dir.filePath(QStringLiteral("data/LarkData.db"))).open(QIODevice::WriteOnly);
    EXPECT_GT(DBSrvProxy->GetServerTime(), 40000.0);
    // One login for each server: the restart cost a second login, but the caller saw no error.
    EXPECT_EQ(logins, 2);
}
