#include "platform/remote/Server.h"

#include "platform/remote/Frame.h"
#include "platform/remote/Interface.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>
#include <QTimer>

#include <QSocketNotifier>

#include <cerrno>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace remote {

namespace {

// Events a client has not fetched are dropped oldest first beyond this.
constexpr int kMaxQueuedEvents = 1000;
constexpr int kMaxHttpHeader = 16384;
// Answers kept per client for retries; a client retries its last call only.
constexpr int kCachedAnswersPerClient = 16;

QString entryKey(const QString &service, const QString &operation)
{
    return service.toLower() + QLatin1Char('.') + operation.toLower();
}

// A var parameter the handler left alone goes back as it came.
void returnUntouchedVars(const OperationInfo &op, const Request &request, ParamList &answer)
{
    for (const ParamInfo &p : op.params) {
        const QString name = QString::fromLatin1(p.name);
        if (p.direction == Direction::Var && !findParam(answer, name))
            if (const Value *v = findParam(request.params, name))
                answer.append({name, *v});
    }
}

} // namespace

// --- TCP connection ----------------------------------------------------------

// One client's persistent socket, read and written directly on its descriptor:
// an answer leaves in the same turn of the event loop that brought the request.
class TcpConnection : public QObject
{
public:
    TcpConnection(Server &server, int fd, QObject *parent)
        : QObject(parent), m_server(server), m_fd(fd), m_id(++server.m_nextConnection)
    {
        m_buffer.maxFrame = server.maxFrame();
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
        sockaddr_storage peer{};
        socklen_t len = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &len) == 0)
            m_peer = QHostAddress(reinterpret_cast<sockaddr *>(&peer)).toString();
        m_read = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
        m_write = new QSocketNotifier(qintptr(fd), QSocketNotifier::Write, this);
        m_write->setEnabled(false);
        connect(m_read, &QSocketNotifier::activated, this, &TcpConnection::onReadable);
        connect(m_write, &QSocketNotifier::activated, this, &TcpConnection::onWritable);
    }

    ~TcpConnection() override { closeSocket(); }

private:
    void closeSocket()
    {
        if (m_fd < 0)
            return;
        m_read->setEnabled(false);
        m_write->setEnabled(false);
        ::close(m_fd);
        m_fd = -1;
        m_server.connectionClosed(m_id);
    }

    void finish()
    {
        closeSocket();
        deleteLater();
    }

    void onReadable()
    {
        const ssize_t n = ::recv(m_fd, m_chunk.data(), size_t(m_chunk.size()), 0);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        if (n <= 0) {
            finish();
            return;
        }
        m_buffer.data.append(m_chunk.constData(), n);
        try {
            while (m_fd >= 0) {
                auto payload = m_buffer.next();
                if (!payload)
                    break;
                if (payload->isEmpty()) {
                    send(makeFrame({}));
                    continue;
                }
                QPointer<TcpConnection> self = this;
                m_server.handle(*payload, m_peer, [self](const QByteArray &answer) {
                    if (self)
                        self->send(makeFrame(answer));
                }, m_id);
            }
        } catch (const Error &e) {
            qWarning("larksrv: closing connection from %s: %s", qPrintable(m_peer), e.what());
            m_buffer.data.clear();
            finish();
        }
    }

    void send(const QByteArray &frame)
    {
        if (m_fd < 0)
            return;
        if (m_out.isEmpty()) {
            const ssize_t n = ::send(m_fd, frame.constData(), size_t(frame.size()), MSG_NOSIGNAL);
            if (n == frame.size())
                return;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                finish();
                return;
            }
            m_out = frame.mid(n > 0 ? n : 0);
        } else {
            m_out += frame;
        }
        m_write->setEnabled(true);
    }

    void onWritable()
    {
        const ssize_t n = ::send(m_fd, m_out.constData(), size_t(m_out.size()), MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            finish();
            return;
        }
        if (n > 0)
            m_out.remove(0, n);
        if (m_out.isEmpty())
            m_write->setEnabled(false);
    }

    Server &m_server;
    int m_fd;
    quint64 m_id;
    QString m_peer;
    QSocketNotifier *m_read;
    QSocketNotifier *m_write;
    FrameBuffer m_buffer;
    QByteArray m_chunk = QByteArray(64 * 1024, Qt::Uninitialized);
    QByteArray m_out;
};

// Hands the accepted descriptors to the connections above.
class FrameListener : public QTcpServer
{
public:
    FrameListener(Server &server, QObject *parent) : QTcpServer(parent), m_server(server) {}

protected:
    void incomingConnection(qintptr descriptor) override { new TcpConnection(m_server, int(descriptor), this); }

private:
    Server &m_server;
};

// --- HTTP connection ---------------------------------------------------------

// Just enough HTTP/1.1 for "POST /bin" with a Content-Length body and
// keep-alive; one request at a time per connection.
class HttpConnection : public QObject
{
public:
    HttpConnection(Server &server, QTcpSocket *socket)
        : QObject(socket), m_server(server), m_socket(socket)
    {
        m_peer = socket->peerAddress().toString();
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::process);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    void fail(int status, const char *reason, const QString &why)
    {
        qWarning("larksrv: HTTP request from %s refused: %s", qPrintable(m_peer), qPrintable(why));
        m_socket->write(QByteArray("HTTP/1.1 ") + QByteArray::number(status) + ' ' + reason
                        + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        m_socket->disconnectFromHost();
        m_closed = true;
    }

    void process()
    {
        m_data += m_socket->readAll();
        while (!m_busy && !m_closed) {
            const qsizetype end = m_data.indexOf("\r\n\r\n");
            if (end < 0) {
                if (m_data.size() > kMaxHttpHeader)
                    fail(431, "Request Header Fields Too Large", QStringLiteral("header too large"));
                return;
            }
            const QList<QByteArray> lines = m_data.left(end).split('\n');
            const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
            if (start.size() != 3 || !start[2].startsWith("HTTP/1.")) {
                fail(400, "Bad Request", QStringLiteral("malformed request line"));
                return;
            }
            qint64 length = -1;
            bool keepAlive = start[2] == "HTTP/1.1";
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const qsizetype colon = line.indexOf(':');
                if (colon <= 0)
                    continue;
                const QByteArray name = line.left(colon).trimmed().toLower();
                const QByteArray value = line.mid(colon + 1).trimmed();
                if (name == "content-length") {
                    bool ok = false;
                    length = value.toLongLong(&ok);
                    if (!ok || length < 0)
                        length = -2;
                } else if (name == "connection") {
                    keepAlive = value.toLower() != "close" && (keepAlive || value.toLower() == "keep-alive");
                } else if (name == "transfer-encoding") {
                    length = -2;
                }
            }
            if (start[0] != "POST" || start[1] != "/bin") {
                fail(404, "Not Found", QStringLiteral("%1 %2").arg(QString::fromLatin1(start[0]), QString::fromLatin1(start[1])));
                return;
            }
            if (length < 0) {
                fail(411, "Length Required", QStringLiteral("no usable Content-Length"));
                return;
            }
            if (length > m_server.maxFrame()) {
                fail(413, "Payload Too Large", QStringLiteral("body of %1 bytes").arg(length));
                return;
            }
            if (m_data.size() < end + 4 + length)
                return;
            const QByteArray body = m_data.mid(end + 4, qsizetype(length));
            m_data.remove(0, end + 4 + qsizetype(length));
            m_busy = true;
            QPointer<HttpConnection> self = this;
            try {
                m_server.handle(body, m_peer, [self, keepAlive](const QByteArray &answer) {
                    if (!self || self->m_closed)
                        return;
                    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/cbor\r\nContent-Length: "
                                      + QByteArray::number(answer.size());
                    head += keepAlive ? "\r\nConnection: keep-alive\r\n\r\n" : "\r\nConnection: close\r\n\r\n";
                    self->m_socket->write(head + answer);
                    self->m_socket->flush();
                    self->m_busy = false;
                    if (!keepAlive) {
                        self->m_socket->disconnectFromHost();
                        self->m_closed = true;
                        return;
                    }
                    QMetaObject::invokeMethod(self.data(), &HttpConnection::process, Qt::QueuedConnection);
                });
            } catch (const Error &e) {
                m_busy = false;
                fail(400, "Bad Request", e.message());
                return;
            }
        }
    }

    Server &m_server;
    QTcpSocket *m_socket;
    QString m_peer;
    QByteArray m_data;
    bool m_busy = false;
    bool m_closed = false;
};

// --- Server ------------------------------------------------------------------

Server::Server(QObject *parent) : QObject(parent), m_maxFrame(kDefaultMaxFrame)
{
    m_sweep = new QTimer(this);
    m_sweep->setInterval(1000);
    connect(m_sweep, &QTimer::timeout, this, &Server::sweep);
}

Server::~Server()
{
    // Closing the listeners closes their connections, which report to this
    // object: do it while its members are still alive, without callbacks.
    onSessionDropped = nullptr;
    delete m_tcp;
    delete m_http;
    m_tcp = m_http = nullptr;
    // Jobs still running post their answers to this object; wait for them.
    QThreadPool::globalInstance()->waitForDone();
}

void Server::registerHandler(const QString &service, const QString &operation, Handler handler, Access access)
{
    m_entries.insert(entryKey(service, operation), Entry{std::move(handler), {}, access});
}

void Server::allowBeforeLogin(const QString &service, const QString &operation)
{
    m_beforeLogin.insert(entryKey(service, operation));
}

void Server::registerJob(const QString &service, const QString &operation, JobHandler job, Access access)
{
    m_entries.insert(entryKey(service, operation), Entry{{}, std::move(job), access});
}

bool Server::listenTcp(const QHostAddress &address, quint16 port)
{
    m_sweep->start();
    m_tcp = new FrameListener(*this, this);
    if (!m_tcp->listen(address, port)) {
        m_listenError = m_tcp->errorString();
        return false;
    }
    return true;
}

bool Server::listenHttp(const QHostAddress &address, quint16 port)
{
    m_sweep->start();
    m_http = new QTcpServer(this);
    connect(m_http, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *s = m_http->nextPendingConnection())
            new HttpConnection(*this, s);
    });
    if (!m_http->listen(address, port)) {
        m_listenError = m_http->errorString();
        return false;
    }
    return true;
}

quint16 Server::tcpPort() const { return m_tcp ? m_tcp->serverPort() : 0; }
quint16 Server::httpPort() const { return m_http ? m_http->serverPort() : 0; }

Session *Server::findSession(const QUuid &clientId)
{
    auto it = m_sessions.find(clientId);
    return it == m_sessions.end() ? nullptr : it->get();
}

QList<Session *> Server::sessions()
{
    QList<Session *> list;
    for (const auto &s : std::as_const(m_sessions))
        list.append(s.get());
    return list;
}

void Server::dropSession(const QUuid &clientId, const QString &reason)
{
    auto it = m_sessions.find(clientId);
    if (it == m_sessions.end())
        return;
    const std::shared_ptr<Session> session = *it;
    qInfo("larksrv: session %s ended (%s)", qPrintable(clientId.toString()), qPrintable(reason));
    if (onSessionDropped)
        onSessionDropped(*session);
    m_sessions.remove(clientId);
}

void Server::postEvent(const QUuid &clientId, const QString &event, const QString &operation, const ParamList &params)
{
    Session *s = findSession(clientId);
    if (!s)
        return;
    if (s->events.size() >= kMaxQueuedEvents)
        s->events.removeFirst();
    s->events.append(Value::structure(event, {{QStringLiteral("Operation"), Value::string(operation)},
                                              {QStringLiteral("Params"), Value::structure(operation, params)}}));
}

void Server::broadcastEvent(const QString &event, const QString &operation, const ParamList &params, const QUuid &except)
{
    for (const auto &s : std::as_const(m_sessions))
        if (s->clientId != except)
            postEvent(s->clientId, event, operation, params);
}

const Server::Entry *Server::findEntry(const QString &service, const QString &operation) const
{
    for (QString svc = service; !svc.isEmpty(); svc = parentService(svc)) {
        auto it = m_entries.find(entryKey(svc, operation));
        if (it != m_entries.end())
            return &*it;
    }
    return nullptr;
}

Session &Server::sessionFor(const Request &request, const QString &peer)
{
    auto it = m_sessions.find(request.clientId);
    if (it == m_sessions.end()) {
        auto s = std::make_shared<Session>();
        s->clientId = request.clientId;
        s->peerAddress = peer;
        s->created = QDateTime::currentDateTimeUtc();
        it = m_sessions.insert(request.clientId, s);
    }
    (*it)->lastAccess = QDateTime::currentDateTimeUtc();
    return **it;
}

void Server::handle(const QByteArray &payload, const QString &peer, const Reply &reply, quint64 connection)
{
    const Request request = decodeRequest(payload);
    if (connection) {
        m_connectionsOf[request.clientId].insert(connection);
        m_clientsOn[connection].insert(request.clientId);
    }
    const QString key = request.clientId.toString(QUuid::WithoutBraces) + QLatin1Char('/') + QString::number(request.id);
    auto cached = m_cache.find(key);
    if (cached != m_cache.end()) {
        // The same request again (a retry after a lost answer): never run twice.
        if (cached->done)
            reply(cached->answer);
        else
            cached->waiters.append(reply);
        return;
    }
    Cached &entry = m_cache[key];
    entry.age.start();
    entry.waiters.append(reply);
    QList<QString> &order = m_cacheOrder[request.clientId];
    order.append(key);
    while (order.size() > kCachedAnswersPerClient) {
        auto old = m_cache.find(order.first());
        if (old != m_cache.end() && !old->done)
            break;
        if (old != m_cache.end())
            m_cache.erase(old);
        order.removeFirst();
    }
    bool deferred = false;
    const Response response = execute(request, peer, &deferred, key);
    if (!deferred)
        finish(key, response);
}

void Server::finish(const QString &cacheKey, const Response &response)
{
    auto it = m_cache.find(cacheKey);
    if (it == m_cache.end())
        return;
    it->answer = encodeResponse(response);
    it->done = true;
    it->age.start();
    const QList<Reply> waiters = std::exchange(it->waiters, {});
    const QByteArray answer = it->answer;
    for (const Reply &r : waiters)
        r(answer);
}

Response Server::execute(const Request &request, const QString &peer, bool *deferred, const QString &cacheKey)
{
    try {
        if (request.library != QLatin1String(kLibraryName))
            throw Error(ErrorKind::NotImplemented, QStringLiteral("Library \"%1\" is not served here").arg(request.library));
        Session &session = sessionFor(request, peer);
        if (request.operation == QLatin1String(kPollEventsOperation)) {
            Response r;
            r.id = request.id;
            r.params.append({QStringLiteral("Result"), Value::array(QStringLiteral("Event"), std::exchange(session.events, {}))});
            return r;
        }
        if (!isPublishedService(request.service))
            throw Error(ErrorKind::NotImplemented, QStringLiteral("Service \"%1\" is not known").arg(request.service));
        const OperationInfo *op = findOperation(request.service, request.operation);
        if (!op)
            throw Error(ErrorKind::NotImplemented,
                        QStringLiteral("Operation \"%1.%2\" is not known").arg(request.service, request.operation));
        const Entry *entry = findEntry(request.service, request.operation);
        const bool open = entry ? entry->access == Access::BeforeLogin
                                : m_beforeLogin.contains(entryKey(request.service, request.operation));
        if (!open && !session.loggedIn)
            throw Error(ErrorKind::SessionNotFound, QStringLiteral("Session not found"));
        if (!entry)
            throw Error(ErrorKind::NotImplemented,
                        QStringLiteral("Operation \"%1.%2\" is not implemented").arg(request.service, request.operation));
        checkParams(op->params, request.params, false);
        ++m_executed;

        if (entry->job) {
            auto ctx = std::make_shared<JobContext>();
            ctx->request = request;
            ctx->session = session;
            QPointer<Server> self = this;
            const QUuid client = request.clientId;
            ctx->progress = [self, client](const QString &text) {
                QMetaObject::invokeMethod(self.data(), [self, client, text] {
                    if (self)
                        self->postEvent(client, QStringLiteral("AsyncEvent"), QStringLiteral("ServerMessage"),
                                        {{QStringLiteral("vMsg"), Value::string(text)}});
                }, Qt::QueuedConnection);
            };
            const JobHandler job = entry->job;
            const OperationInfo info = *op;
            QThreadPool::globalInstance()->start([self, ctx, job, info, cacheKey] {
                Response r;
                r.id = ctx->request.id;
                try {
                    job(*ctx);
                    returnUntouchedVars(info, ctx->request, ctx->answer);
                    checkResult(info, ctx->answer);
                    r.params = ctx->answer;
                } catch (const Error &e) {
                    r = Response::failure(ctx->request.id, e);
                } catch (const std::exception &e) {
                    r = Response::failure(ctx->request.id, Error(ErrorKind::Server, QString::fromUtf8(e.what())));
                } catch (...) {
                    r = Response::failure(ctx->request.id, Error(ErrorKind::Server, QStringLiteral("Unknown error")));
                }
                QMetaObject::invokeMethod(self.data(), [self, cacheKey, r] {
                    if (self)
                        self->finish(cacheKey, r);
                }, Qt::QueuedConnection);
            });
            *deferred = true;
            return {};
        }

        CallContext ctx{*this, session, request, {}};
        entry->handler(ctx);
        returnUntouchedVars(*op, request, ctx.answer);
        try {
            checkResult(*op, ctx.answer);
        } catch (const Error &e) {
            throw Error(ErrorKind::Server, e.message());
        }
        Response r;
        r.id = request.id;
        r.params = std::move(ctx.answer);
        return r;
    } catch (const Error &e) {
        return Response::failure(request.id, e);
    } catch (const std::exception &e) {
        return Response::failure(request.id, Error(ErrorKind::Server, QString::fromUtf8(e.what())));
    } catch (...) {
        return Response::failure(request.id, Error(ErrorKind::Server, QStringLiteral("Unknown error")));
    }
}

void Server::connectionClosed(quint64 connection)
{
    const QSet<QUuid> clients = m_clientsOn.take(connection);
    for (const QUuid &client : clients) {
        QSet<quint64> &conns = m_connectionsOf[client];
        conns.remove(connection);
        if (conns.isEmpty()) {
            m_connectionsOf.remove(client);
            dropSession(client, QStringLiteral("connection closed"));
        }
    }
}

void Server::sweep()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<QUuid> idle;
    for (const auto &s : std::as_const(m_sessions))
        if (s->lastAccess.msecsTo(now) > m_sessionTimeout)
            idle.append(s->clientId);
    for (const QUuid &client : idle)
        dropSession(client, QStringLiteral("idle"));
    for (auto it = m_cacheOrder.begin(); it != m_cacheOrder.end();) {
        QList<QString> &order = *it;
        while (!order.isEmpty()) {
            auto c = m_cache.find(order.first());
            if (c != m_cache.end() && (!c->done || c->age.elapsed() <= m_cacheTime))
                break;
            if (c != m_cache.end())
                m_cache.erase(c);
            order.removeFirst();
        }
        if (order.isEmpty())
            it = m_cacheOrder.erase(it);
        else
            ++it;
    }
}

} // namespace remote
