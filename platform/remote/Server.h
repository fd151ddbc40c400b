#pragma once

#include "platform/remote/LarkSrvTypes.h"
#include "platform/remote/Message.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QVariantMap>

#include <functional>
#include <memory>

class QTcpServer;
class QTimer;

namespace remote {

// One client process on the server, keyed by its client id.
struct Session
{
    QUuid clientId;
    QString peerAddress;
    QDateTime created;
    QDateTime lastAccess;
    bool loggedIn = false;
    QString accountSet;
    QString userId;
    QString hostName;
    // Free per-session state for the handlers (held stock keys, login time ...).
    QVariantMap data;
    QList<Value> events;
};

class Server;

struct CallContext
{
    Server &server;
    Session &session;
    const Request &request;
    // "Result" and var parameters go here.
    ParamList answer;

    const Value &param(const QString &name) const { return requireParam(request.params, name); }
    QString string(const QString &name) const { return param(name).toString(); }
    // A parameter in its C++ type: get<t::DeltaArrayType>("vDeltaArray").
    template <class Tag> typename TypeMap<Tag>::Cpp get(const QString &name) const { return TypeMap<Tag>::from(param(name)); }
    void setResult(const Value &v) { setParam(answer, QStringLiteral("Result"), v); }
    void setOut(const QString &name, const Value &v) { setParam(answer, name, v); }
};

// A long job runs on a pool thread; it sees a copy of its request and of the
// session and reports progress as "AsyncEvent" messages to its own client.
struct JobContext
{
    Request request;
    Session session;
    ParamList answer;
    std::function<void(const QString &)> progress;

    const Value &param(const QString &name) const { return requireParam(request.params, name); }
    void setResult(const Value &v) { setParam(answer, QStringLiteral("Result"), v); }
};

using Handler = std::function<void(CallContext &)>;
using JobHandler = std::function<void(JobContext &)>;

// Before login only the operations of the login screen answer.
enum class Access { BeforeLogin, AfterLogin };

// The dispatcher of requests: sessions, access rule, parameter checks against
// the interface table, registered handlers, the answer cache and the event
// queues. It owns no sockets; the listeners feed it.
class Server : public QObject
{
public:
    explicit Server(QObject *parent = nullptr);
    ~Server() override;

    // A handler is a plain function of the call: the session, the parameters
    // (already checked against the interface table) and the answer, e.g.
    //   server.registerHandler("QmDBSrv", "AS_GetRecords", [](CallContext &c) {
    //       const QString sql = c.string("CommandText");
    //       c.setOut("RecsOut", Value::integer(n));
    //       c.setResult(Value::variant(Value::binary(packet)));
    //   });
    // It raises Error(Sql, text, code) or Error(Server, text) to fail the call.
    // A handler registered for a base service answers for every service
    // derived from it, unless the derived service has its own.
    void registerHandler(const QString &service, const QString &operation, Handler handler,
                         Access access = Access::AfterLogin);
    void registerJob(const QString &service, const QString &operation, JobHandler job,
                     Access access = Access::AfterLogin);
    // Operations of the login screen that have no handler yet: before login
    // they answer "not implemented" rather than "session not found".
    void allowBeforeLogin(const QString &service, const QString &operation);

    bool listenTcp(const QHostAddress &address, quint16 port);
    bool listenHttp(const QHostAddress &address, quint16 port);
    quint16 tcpPort() const;
    quint16 httpPort() const;
    QString listenError() const { return m_listenError; }

    void setSessionTimeout(int ms) { m_sessionTimeout = ms; }
    void setAnswerCacheTime(int ms) { m_cacheTime = ms; }
    void setMaxFrame(qint64 bytes) { m_maxFrame = bytes; }
    qint64 maxFrame() const { return m_maxFrame; }

    Session *findSession(const QUuid &clientId);
    QList<Session *> sessions();
    void dropSession(const QUuid &clientId, const QString &reason);
    // Called when a session ends for any reason (while still listed).
    std::function<void(Session &)> onSessionDropped;

    // Queues a server event for one client; `except` skips one in broadcasts.
    void postEvent(const QUuid &clientId, const QString &event, const QString &operation, const ParamList &params);
    void broadcastEvent(const QString &event, const QString &operation, const ParamList &params,
                        const QUuid &except = {});

    using Reply = std::function<void(const QByteArray &)>;
    // Handles one encoded request; `reply` gets the encoded answer (maybe later).
    // Raises Error(Protocol) for an undecodable request: the caller closes the connection.
    void handle(const QByteArray &payload, const QString &peer, const Reply &reply, quint64 connection = 0);
    // The TCP listener tells which clients a connection carried when it closes.
    void connectionClosed(quint64 connection);

    int executedCount() const { return m_executed; }

private:
    struct Entry
    {
        Handler handler;
        JobHandler job;
        Access access;
    };
    struct Cached
    {
        QByteArray answer;
        QList<Reply> waiters;
        bool done = false;
        QElapsedTimer age;
    };

    const Entry *findEntry(const QString &service, const QString &operation) const;
    Response execute(const Request &request, const QString &peer, bool *deferred, const QString &cacheKey);
    void finish(const QString &cacheKey, const Response &response);
    void sweep();
    Session &sessionFor(const Request &request, const QString &peer);

    QHash<QString, Entry> m_entries;
    QSet<QString> m_beforeLogin;
    QHash<QUuid, std::shared_ptr<Session>> m_sessions;
    QHash<QString, Cached> m_cache;
    // Each client's cached answers, oldest first.
    QHash<QUuid, QList<QString>> m_cacheOrder;
    QHash<QUuid, QSet<quint64>> m_connectionsOf;
    QHash<quint64, QSet<QUuid>> m_clientsOn;
    QTcpServer *m_tcp = nullptr;
    QTcpServer *m_http = nullptr;
    QTimer *m_sweep = nullptr;
    QString m_listenError;
    int m_sessionTimeout = 30 * 60 * 1000;
    int m_cacheTime = 5 * 60 * 1000;
    qint64 m_maxFrame;
    int m_executed = 0;
    quint64 m_nextConnection = 0;

    friend class TcpConnection;
    friend class HttpConnection;
};

} // namespace remote
