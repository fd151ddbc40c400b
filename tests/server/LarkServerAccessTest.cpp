/*
 * Drives a larksrv running on a thread of the test process and checks which operations answer
 * without a session, and how the same ones answer once a user is logged in. One table gives each
 * operation its expected error before and after login, and errorOf turns each call into a
 * comparable string. Every call goes over the fixture's single channel, so the order matters: the
 * refused login, the accepted one and the logout each set what the following calls meet.
 */
#include "platform/remote/Channel.h"
#include "platform/remote/RemoteTestSupport.h"
#include "platform/remote/LarkSrvTypes.h"
#include "support/LarkServerThread.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace remote;

namespace {

// larksrv's handlers on a thread of this process, with an authenticator that
// lets "admin" in.
class LarkServerAccess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        remotetest::ensureApp();
        // The authenticator refuses by throwing and accepts by returning; the text it throws is
        // what the test later expects at the client.
        ASSERT_TRUE(server.start(dir.filePath(QStringLiteral("data")), [](const larksrv::LoginInput &in) {
            if (in.userId != QLatin1String("admin"))
                throw Error(ErrorKind::Server, QStringLiteral("Wrong user or password"));
        }));
        channel.setTarget(QStringLiteral("127.0.0.1"), server.tcpPort());
    }

    // Returns an empty string when the call succeeds, otherwise the server's message without its
    // fixed prefix, so the table can hold the bare text.
    QString errorOf(const QString &service, const QString &operation, const ParamList &params = {})
    {
        Request q;
        q.service = service;
        q.operation = operation;
        q.params = params;
        try {
            channel.call(q);
        } catch (const Error &e) {
            return QString(e.message()).remove(QStringLiteral("An exception was raised on the server: "));
        }
        return QString();
    }

    ParamList login(const QString &user)
    {
        // Only the user and the database are filled in; the password stays empty because the
        // authenticator looks at the user name alone.
        ParamList p;
        for (const char *name : {"vDatabase", "vUserId", "vPassWord", "vCompany", "vVerName", "vHostName", "vHostID"})
            p.append({QString::fromLatin1(name), Value::string(QString::fromLatin1(name) == QLatin1String("vUserId") ? user
                                                            : QString::fromLatin1(name) == QLatin1String("vDatabase") ? QStringLiteral("LarkData")
                                                                                                                     : QString())});
        return p;
    }

    // Members are destroyed in reverse order, so the channel goes first, then the server, and the
    // data folder last, after its user is gone.
    QTemporaryDir dir;
    larktest::LarkServerThread server;
    TcpChannel channel{QStringLiteral("tcp")};
};

} // namespace

TEST_F(LarkServerAccess, OnlyTheLoginScreenAnswersBeforeLogin)
{
    const QString lost = QStringLiteral("Session not found");
    // An empty before or after means the call must succeed at that stage.
    const struct { QString service, operation, before, after; } cases[] = {
        {QStringLiteral("QmDBSrv"), QStringLiteral("GetServerTime"), lost, {}},
        {QStringLiteral("QmDBSrv"), QStringLiteral("ApplyUpdates"), lost, {}},
        {QStringLiteral("QmLoginSrv"), QStringLiteral("GetDate"), {}, {}},
        // The server's own paths are a manager's; "admin" here holds no right.
        {QStringLiteral("QmLoginSrv"), QStringLiteral("GetServiceFileName"), lost,
         QStringLiteral("Operation \"QmLoginSrv.GetServiceFileName\" needs a logged-in manager")},
        {QStringLiteral("QmLoginSrv"), QStringLiteral("GetAccountInfo"), {}, {}},
        {QStringLiteral("QmLoginSrv"), QStringLiteral("GetAccountVer"),
         QStringLiteral("Operation \"QmLoginSrv.GetAccountVer\" is not implemented"),
         QStringLiteral("Operation \"QmLoginSrv.GetAccountVer\" is not implemented")},
        {QStringLiteral("QmLoginSrv"), QStringLiteral("Logout"), lost, {}},
        {QStringLiteral("QmDMSrv"), QStringLiteral("ServerState"), lost,
         QStringLiteral("Operation \"QmDMSrv.ServerState\" is not implemented")},
        {QStringLiteral("QmChatSrv"), QStringLiteral("Hello"), {}, {}},
    };
    // Operations not named here are sent with no parameters.
    const auto paramsOf = [](const QString &op) {
        ParamList p;
        if (op == QLatin1String("ApplyUpdates"))
            p.append({QStringLiteral("vDeltaArray"), DeltaArray().toValue()});
        if (op == QLatin1String("GetAccountVer"))
            p = {{QStringLiteral("vDBName"), Value::string({})}};
        if (op == QLatin1String("GetAccountInfo"))
            p = {{QStringLiteral("vVerName"), Value::string({})}, {QStringLiteral("vCompany"), Value::string({})}};
        return p;
    };
    for (const auto &c : cases)
        EXPECT_EQ(errorOf(c.service, c.operation, paramsOf(c.operation)), c.before) << c.operation.toStdString();
    EXPECT_EQ(errorOf(QStringLiteral("QmLoginSrv"), QStringLiteral("Login"), login(QStringLiteral("guest"))),
              QStringLiteral("Wrong user or password"));
    EXPECT_EQ(errorOf(QStringLiteral("QmLoginSrv"), QStringLiteral("Login"), login(QStringLiteral("admin"))), QString());
    for (const auto &c : cases) {
        // Logging out here would end the session, and the cases after it in the table would get
        // the lost-session error instead of their own. It is called once the loop is done.
        if (c.operation == QLatin1String("Logout"))
            continue;
        EXPECT_EQ(errorOf(c.service, c.operation, paramsOf(c.operation)), c.after) << c.operation.toStdString();
    }
    EXPECT_EQ(errorOf(QStringLiteral("QmLoginSrv"), QStringLiteral("Logout")), QString());
    // The same channel is refused again, as it was before login.
    EXPECT_EQ(errorOf(QStringLiteral("QmDBSrv"), QStringLiteral("GetServerTime")), lost);
}
