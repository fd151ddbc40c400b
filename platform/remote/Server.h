#pragma once

#include "platform/remote/Frame.h"
#include "platform/remote/Interface.h"
#include "platform/remote/LarkSrvTypes.h"
#include "platform/remote/Message.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <QVariantMap>

#include <atomic>
#include <deque>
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
    // The user holds the manager right of the account set.
    bool manager = false;
    QString accountSet;
    QString userId;
    QString hostName;
    // Free per-session state for the handlers (held stock keys, login time ...).
    QVariantMap data;
    QList<Value> events;
};

class Server;

// A client's request as the answer cache knows it.
struct CallKey
{
    QUuid client;
    quint64 id = 0;
    friend bool operator==(const CallKey &, const CallKey &) = default;
};
inline size_t qHash(const CallKey &key, size_t seed = 0) { return qHashMulti(seed, key.client, key.id); }

// The value of a parameter the operation declares as sent (In or Var), when
// declared of one of `wanted` (any type when null); Error(Server) otherwise.
const Value &declaredParam(const OperationInfo &op, const Request &request, const QString &name,
                           const QList<Type> *wanted);

// A handler reads its parameters as the interface table declares them: a
// name the operation does not declare, or a type other than the declared
// one, is a fault of the handler (Error(Server)).
struct CallContext
{
    Server &server;
    Session &session;
    const Request &request;
    const OperationInfo &op;
    // "Result" and var parameters go here.
    ParamList answer;

    const Value &param(const QString &name) const { return declaredParam(op, request, name, nullptr); }
    QString string(const QString &name) const { return declaredParam(op, request, name, &kStringTypes).toString(); }
    // A parameter in its C++ type: get<t::DeltaArrayType>("vDeltaArray").
    template <class Tag> typename TypeMap<Tag>::Cpp get(const QString &name) const
    {
        const QList<Type> wanted{TypeMap<Tag>::wire};
        return TypeMap<Tag>::from(declaredParam(op, request, name, &wanted));
    }
    void setResult(const Value &v) { setParam(answer, QStringLiteral("Result"), v); }
    void setOut(const QString &name, const Value &v) { setParam(answer, name, v); }

    // Whether the client takes a large binary Result in parts as it is made.
    // The handler then passes on the Result's leading bytes in order as they
    // are ready, and sets the Result whole at the end; sendPart is false once
    // the client has cancelled the call.
    bool takesParts() const { return bool(partSink); }
    bool sendPart(QByteArrayView bytes)
    {
        if (!partSink || !partSink(bytes))
            return false;
        partBytes += bytes.size();
        return true;
    }
    std::function<bool(QByteArrayView)> partSink = {};
    qint64 partBytes = 0;

    static const QList<Type> kStringTypes;
};

// A long job runs on a pool thread; it sees a copy of its request and of the
// session and reports progress as "AsyncEvent" messages to its own client.
struct JobContext
{
    Request request;
    Session session;
    const OperationInfo *op = nullptr;
    ParamList answer;
    std::function<void(const QString &)> progress;

    const Value &param(const QString &name) const { return declaredParam(*op, request, name, nullptr); }
    void setResult(const Value &v) { setParam(answer, QStringLiteral("Result"), v); }
};

using Handler = std::function<void(CallContext &)>;
using JobHandler = std::function<void(JobContext &)>;

// Before login only the operations of the login screen answer; some answer a
// logged-in manager only.
enum class Access { BeforeLogin, AfterLogin, Manager };

// Where a handler runs: on the server's thread, which owns the sessions and
// the sockets, or on a worker, beside the calls of other sessions. A worker's
// handler touches its own session and no other server state. A session's
// calls run one after another wherever they run.
// OnWorkerUnlessIdle is for short calls such as a till's save: while no
// worker or job runs anything, a small request runs on the server's thread,
// which saves the two thread hand-overs a worker costs; otherwise it runs on
// a worker. A call that arrives meanwhile waits the few milliseconds it takes.
enum class Runs { OnServerThread, OnWorker, OnWorkerUnlessIdle };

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
    // Registering an operation the interface table does not declare raises
    // std::invalid_argument: the server fails at start, not at the first call.
    void registerHandler(const QString &service, const QString &operation, Handler handler,
                         Access access = Access::AfterLogin, Runs runs = Runs::OnServerThread);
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
    // Until one of its clients has logged in a connection may send frames of
    // this size only.
    void setMaxAnonymousFrame(qint64 bytes) { m_maxAnonymousFrame = bytes; }
    qint64 maxAnonymousFrame() const { return m_maxAnonymousFrame; }
    // Connections beyond this number are closed as they come.
    void setMaxConnections(int count) { m_maxConnections = count; }
    int maxConnections() const { return m_maxConnections; }
    // So are those from an address that holds this many already: one peer
    // cannot take every place.
    void setMaxConnectionsPerPeer(int count) { m_maxConnectionsPerPeer = count; }
    int maxConnectionsPerPeer() const { return m_maxConnectionsPerPeer; }
    int openConnections() const { return m_openConnections; }
    // A connection without a logged-in client that sends no complete request
    // for this long, and one that stops in the middle of a frame for this
    // long, is closed.
    void setIdleTimeout(int ms) { m_idleTimeout = ms; }
    int idleTimeout() const { return m_idleTimeout; }
    void setWorkerThreads(int count) { m_workers.setMaxThreadCount(count); }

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
    // Returns the client that sent the request.
    // `part` sends a part of an answer ahead of it, where the listener can.
    QUuid handle(const QByteArray &payload, const QString &peer, const Reply &reply, quint64 connection = 0,
                 const Reply &part = {});
    // The TCP listener tells which clients a connection carried when it closes.
    void connectionClosed(quint64 connection);
    // Whether a client of the connection (or the client) is logged in.
    bool connectionLoggedIn(quint64 connection) const;
    bool clientLoggedIn(const QUuid &clientId) const;
    // The listeners count their connections here, by peer address: false
    // (and the refusal reported) when the cap or the peer's cap is reached.
    bool admitConnection(const QString &peer);
    void releaseConnection(const QString &peer);

    int executedCount() const { return m_executed; }

private:
    struct Entry
    {
        Handler handler;
        JobHandler job;
        Access access;
        Runs runs = Runs::OnServerThread;
    };
    struct Cached
    {
        QByteArray answer;
        QList<Reply> waiters;
        bool done = false;
        QElapsedTimer age;
    };

    struct Queued
    {
        Request request;
        QString peer;
        CallKey cacheKey;
        Reply part;
    };
    // Where a service's operation leads, looked up once per spelling.
    struct Route
    {
        bool published = false;
        const OperationInfo *op = nullptr;
        const Entry *entry = nullptr;
        // Answers before login.
        bool open = false;
    };
    // What became of a call: answered, answered later with the session's
    // next call waiting for it, or answered later without holding the session.
    enum class Outcome { Answered, Running, Detached };

    const Entry *findEntry(const QString &service, const QString &operation) const;
    const Route &route(const QString &service, const QString &operation);
    void start(const Request &request, const QString &peer, const CallKey &cacheKey, const Reply &part);
    void startNext(const QUuid &clientId);
    Response execute(const Request &request, const QString &peer, Outcome *outcome, const CallKey &cacheKey,
                     const Reply &part);
    Response runHandler(const Entry &entry, const OperationInfo &op, Session &session, const Request &request,
                        std::function<bool(QByteArrayView)> partSink = {}, qint64 *partBytes = nullptr);
    void finish(const CallKey &cacheKey, const Response &response);
    void finishEncoded(const CallKey &cacheKey, const QByteArray &answer);
    // Ends the parts with the rest of the answer for the caller who got them,
    // ahead of the whole answer that the cache keeps for a retry.
    void answerPartsCaller(const CallKey &cacheKey, const QByteArray &live);
    void cancelCall(const Request &request);
    void sweep();
    void reportRefusal(const QString &peer, const char *why);
    Session &sessionFor(const Request &request, const QString &peer);

    QHash<QString, Entry> m_entries;
    QSet<QString> m_beforeLogin;
    QHash<std::pair<QString, QString>, Route> m_routes;
    Route m_unknownRoute;
    QHash<QUuid, std::shared_ptr<Session>> m_sessions;
    QHash<CallKey, Cached> m_cache;
    // Each client's cached answers, oldest first.
    QHash<QUuid, QList<CallKey>> m_cacheOrder;
    // Clients with a large answer in the cache.
    QSet<QUuid> m_largeAnswers;
    QHash<QUuid, QSet<quint64>> m_connectionsOf;
    QHash<quint64, QSet<QUuid>> m_clientsOn;
    // Calls of a client waiting for its running one.
    QHash<QUuid, std::deque<Queued>> m_waiting;
    // The running calls that send parts, and whether their client cancelled them.
    QHash<CallKey, std::shared_ptr<std::atomic<bool>>> m_cancels;
    QSet<QUuid> m_running;
    QThreadPool m_workers;
    // Handlers and jobs running off the server's thread.
    std::atomic<int> m_busy{0};
    QTcpServer *m_tcp = nullptr;
    QTcpServer *m_http = nullptr;
    QTimer *m_sweep = nullptr;
    QString m_listenError;
    int m_sessionTimeout = 30 * 60 * 1000;
    int m_cacheTime = 5 * 60 * 1000;
    qint64 m_maxFrame;
    qint64 m_maxAnonymousFrame = kDefaultMaxAnonymousFrame;
    int m_maxConnections = 256;
    int m_maxConnectionsPerPeer = 64;
    int m_openConnections = 0;
    QHash<QString, int> m_connectionsFrom;
    // Refused connections are reported at once, then in one line per ten
    // seconds with their count: a flood of them does not flood the log.
    // Refusals since the last line about them; the interval that holds the next one back.
    int m_refusedSince = 0;
    QTimer *m_refusalReport = nullptr;
    int m_idleTimeout = 120 * 1000;
    int m_executed = 0;
    quint64 m_nextConnection = 0;

    friend class TcpConnection;
    friend class HttpConnection;
};

} // namespace remote
