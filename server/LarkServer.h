#pragma once

#include "platform/remote/Server.h"

#include <QDir>
#include <QHash>
#include <QMutex>
#include <QUuid>

#include <functional>
#include <memory>

namespace sql {
class SqlEngine;
class AccountSet;
struct SqlSession;
}

namespace larksrv {

struct LoginInput
{
    QString database;
    QString userId;
    QString password;
    QString company;
    QString verName;
    QString hostName;
    QString hostId;
};

// Decides a login; raises remote::Error with the text the user sees when refused.
using Authenticator = std::function<void(const LoginInput &)>;

struct Options
{
    QHostAddress bind = QHostAddress::LocalHost;
    quint16 tcpPort = 8035;
    // The port the server-connection dialog proposes for its HTTP channel.
    quint16 httpPort = 8029;
    QString dataDir;
    int sessionTimeoutMs = 30 * 60 * 1000;
    // Connections beyond this are refused.
    int maxConnections = 256;
    // So are those from an address that holds this many.
    int maxConnectionsPerPeer = 64;
    // A connection with no logged-in client that sends no complete request,
    // or one stopped inside a frame, is closed after this.
    int idleTimeoutMs = 120 * 1000;
    // A call's statements are stopped after this (0: never).
    int statementTimeLimitMs = 5 * 60 * 1000;
    // The rounds the WHILE loops of one batch may go in all (0: no limit).
    int loopLimit = 1000000;
    // The key of the file-name scrambler; the clients' "[Local] EncryKey".
    QString scrambleKey = QStringLiteral("LarkQ");
};

// The development application server: the protocol server with the
// handlers of "LarkSrvLibrary" registered, over one data folder.
class LarkServer
{
public:
    explicit LarkServer(const Options &options);
    ~LarkServer();

    // Opens the data folder and both listeners; false with errorString() when one fails.
    bool start();
    QString errorString() const { return m_error; }
    remote::Server &rpc() { return m_rpc; }
    quint16 tcpPort() const { return m_rpc.tcpPort(); }
    quint16 httpPort() const { return m_rpc.httpPort(); }
    const QDir &dataDir() const { return m_dataDir; }

    // The account sets of the data folder; valid once start() has succeeded.
    sql::SqlEngine &engine();

    // Logins are checked against the users of the account set unless another
    // authenticator is set.
    void setAuthenticator(Authenticator authenticator) { m_authenticator = std::move(authenticator); }
    // An authenticator over a file of "user sha256-hex-of-password" lines,
    // for development and tests; the account set must exist in the data folder.
    static Authenticator fileAuthenticator(const QString &usersFile, const QDir &dataDir);
    // An account-set name may name a file in the data folder and nothing else.
    static bool isValidAccountName(const QString &name);

private:
    void registerHandlers();
    // The data service's and the login service's operations over the SQL engine.
    void registerSqlHandlers();
    // The account set the session logged in to.
    std::shared_ptr<sql::AccountSet> accountOf(const remote::Session &session);
    void checkLogin(const LoginInput &in);
    void announce(const QUuid &except, const QString &operation, const QString &userId);
    void releaseHeldStock(const remote::Session &s);
    // The session as the SQL engine sees it, with the other sessions of its
    // account set counted from the roster.
    sql::SqlSession sqlSession(const remote::Session &s) const;
    void noteLogin(const remote::Session &s);
    void noteLogout(const remote::Session &s);

    Options m_options;
    QDir m_dataDir;
    remote::Server m_rpc;
    Authenticator m_authenticator;
    std::unique_ptr<sql::SqlEngine> m_engine;
    QString m_error;
    // Who is logged in to which account set: written on the server's thread
    // at login and logout, read by the SQL calls on the workers.
    mutable QMutex m_rosterLock;
    QHash<QUuid, QString> m_roster;
};

// Keeps freed memory in the process instead of handing it back to the system:
// large result sets are built and freed request after request, and faulting
// their pages in anew costs more than building them.
void keepFreedMemory();

// Creates the catalogue and the demo account set in a new data folder, or adds
// what newer schema files define to an existing one.
bool initDataFolder(const QString &dir, QString *error);

} // namespace larksrv
