#include "platform/remote/Channel.h"

#include "platform/remote/Frame.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTimer>

#include <atomic>
#include <chrono>

namespace remote {

QUuid processClientId()
{
    static const QUuid id = QUuid::createUuid();
    return id;
}

// --- PendingCall -------------------------------------------------------------

bool PendingCall::isDone() const
{
    std::lock_guard lock(m_mutex);
    return m_done;
}

void PendingCall::wait()
{
    {
        // Most answers on a local network arrive within this, and waiting here
        // costs less than two trips through the event loops.
        std::unique_lock lock(m_mutex);
        if (m_cv.wait_for(lock, std::chrono::milliseconds(3), [this] { return m_done; }))
            return;
    }
    QEventLoop loop;
    {
        std::lock_guard lock(m_mutex);
        if (m_done)
            return;
        m_loop = &loop;
    }
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    std::lock_guard lock(m_mutex);
    m_loop = nullptr;
}

void PendingCall::complete(Response response)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_done)
            return;
        m_done = true;
        m_response = std::move(response);
        if (m_loop)
            QMetaObject::invokeMethod(m_loop.data(), &QEventLoop::quit, Qt::QueuedConnection);
    }
    m_cv.notify_all();
}

Response PendingCall::response() const
{
    std::lock_guard lock(m_mutex);
    return m_response;
}

namespace {

Response localFailure(quint64 id, ErrorKind kind, const QString &text)
{
    Response r;
    r.id = id;
    r.error = kind;
    r.errorText = text;
    return r;
}

// How the remote failures read on this side: the server's own errors carry the
// library's prefix that the error translation strips again.
QString clientText(const Response &r)
{
    static const QString prefix = QStringLiteral("An exception was raised on the server: ");
    switch (r.error) {
    case ErrorKind::Sql:
        return prefix + QStringLiteral("SQL Error Code: %1 %2").arg(r.sqlCode).arg(r.errorText);
    case ErrorKind::Server:
    case ErrorKind::NotImplemented:
    case ErrorKind::Protocol:
    case ErrorKind::SessionNotFound:
        return prefix + r.errorText;
    default:
        return r.errorText;
    }
}

// Request ids are unique in the process, not per channel: the server keys its
// answer cache by client id and request id, and all channels share the client id.
quint64 nextRequestId()
{
    static std::atomic<quint64> next{0};
    return ++next;
}

} // namespace

// --- ClientChannel -----------------------------------------------------------

ClientChannel::ClientChannel(const QString &name, QObject *parent)
    : QObject(parent), m_clientId(processClientId())
{
    setObjectName(name);
}

ClientChannel::~ClientChannel() = default;

void ClientChannel::setLocators(const QList<Locator> &locators)
{
    std::lock_guard lock(m_locatorMutex);
    m_locators = locators;
    m_current = 0;
}

QList<Locator> ClientChannel::locators() const
{
    std::lock_guard lock(m_locatorMutex);
    return m_locators;
}

int ClientChannel::currentLocator() const
{
    std::lock_guard lock(m_locatorMutex);
    return m_current;
}

void ClientChannel::setCurrentLocator(int index)
{
    std::lock_guard lock(m_locatorMutex);
    if (index >= 0 && index < m_locators.size())
        m_current = index;
}

void ClientChannel::setTarget(const QString &host, int port)
{
    setLocators({Locator{host, port, QStringLiteral("http://%1:%2/bin").arg(host).arg(port), true}});
}

QString ClientChannel::targetHost() const
{
    std::lock_guard lock(m_locatorMutex);
    return m_locators.isEmpty() ? QString() : m_locators.value(m_current).host;
}

int ClientChannel::targetPort() const
{
    std::lock_guard lock(m_locatorMutex);
    return m_locators.isEmpty() ? 0 : m_locators.value(m_current).port;
}

QList<Locator> ClientChannel::snapshotLocators(int *current) const
{
    std::lock_guard lock(m_locatorMutex);
    *current = m_current;
    return m_locators;
}

void ClientChannel::setCurrentFromWorker(int index)
{
    setCurrentLocator(index);
}

ParamList ClientChannel::unwrap(const Response &response)
{
    if (response.error == ErrorKind::None)
        return response.params;
    throw Error(response.error, clientText(response), response.sqlCode);
}

PendingPtr ClientChannel::post(Request request)
{
    request.id = nextRequestId();
    request.clientId = m_clientId;
    auto call = std::make_shared<PendingCall>(request, encodeRequest(request));
    transmit(call);
    return call;
}

Response ClientChannel::exchange(Request request)
{
    if (m_waiting)
        throw Error(ErrorKind::Protocol, QStringLiteral("A call is already waiting on channel %1").arg(objectName()));
    PendingPtr pending = post(std::move(request));
    m_waiting = true;
    pending->wait();
    m_waiting = false;
    return pending->response();
}

ParamList ClientChannel::call(Request request)
{
    if (m_waiting)
        throw Error(ErrorKind::Protocol, QStringLiteral("A call is already waiting on channel %1").arg(objectName()));
    request.id = nextRequestId();
    request.clientId = m_clientId;
    QByteArray encoded = encodeRequest(request);
    bool loggedInAgain = false;
    for (;;) {
        auto pending = std::make_shared<PendingCall>(request, encoded);
        transmit(pending);
        m_waiting = true;
        pending->wait();
        m_waiting = false;
        const Response answer = pending->response();
        if (answer.error == ErrorKind::None)
            return answer.params;

        Error error(answer.error, clientText(answer), answer.sqlCode);
        bool retry = false;
        if (answer.error == ErrorKind::SessionNotFound && onLoginNeeded && !loggedInAgain) {
            onLoginNeeded(*this, error, retry);
            loggedInAgain = retry;
        } else if (onException) {
            onException(*this, error, retry);
        }
        if (!retry)
            throw error;
        // An answered request is asked again under a new id; one that got no
        // answer keeps its id, so the server's answer cache runs it once.
        const bool answered = answer.error != ErrorKind::Connection && answer.error != ErrorKind::Timeout;
        if (answered) {
            request.id = nextRequestId();
            encoded = encodeRequest(request);
        }
    }
}

// --- TCP ---------------------------------------------------------------------

class TcpWorker : public QObject
{
public:
    explicit TcpWorker(TcpChannel *channel) : m_channel(channel) {}

    void start()
    {
        m_socket = new QTcpSocket(this);
        connect(m_socket, &QTcpSocket::readyRead, this, &TcpWorker::onReadyRead);
        // Qt may report the loss from inside a write; reconnecting there would
        // pull the socket from under that write, so it waits for the event loop.
        connect(m_socket, &QTcpSocket::disconnected, this, &TcpWorker::onDisconnected, Qt::QueuedConnection);
        m_timer = new QTimer(this);
        m_timer->setInterval(200);
        connect(m_timer, &QTimer::timeout, this, &TcpWorker::onTick);
        m_timer->start();
    }

    void send(const PendingPtr &call)
    {
        const quint64 id = call->request.id;
        if (m_pending.contains(id))
            m_pending.value(id).call->complete(localFailure(id, ErrorKind::Connection, QStringLiteral("Request superseded")));
        m_pending.insert(id, {call, QDeadlineTimer(m_channel->requestTimeout()), false});
        if (!ensureConnected()) {
            m_pending.remove(id);
            call->complete(localFailure(id, ErrorKind::Connection, m_lastConnectError));
            return;
        }
        write(call->encoded);
    }

    void close()
    {
        m_socket->abort();
        m_buffer.data.clear();
        failAll(QStringLiteral("Connection Closed Gracefully."));
    }

private:
    struct Entry
    {
        PendingPtr call;
        QDeadlineTimer deadline;
        bool resent;
    };

    bool ensureConnected()
    {
        if (m_socket->state() == QAbstractSocket::ConnectedState)
            return true;
        int current = 0;
        const QList<Locator> locators = m_channel->snapshotLocators(&current);
        if (locators.isEmpty()) {
            m_lastConnectError = QStringLiteral("No connection available");
            return false;
        }
        m_lastConnectError.clear();
        for (int n = 0; n < locators.size(); ++n) {
            const int i = (current + n) % int(locators.size());
            const Locator &loc = locators[i];
            if (!loc.enabled)
                continue;
            m_socket->abort();
            m_buffer.data.clear();
            m_socket->connectToHost(loc.host, quint16(loc.port));
            if (m_socket->waitForConnected(m_channel->connectTimeout())) {
                m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
                m_socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
                m_channel->setCurrentFromWorker(i);
                m_lastActivity.start();
                return true;
            }
            m_lastConnectError = QStringLiteral("Socket Error: %1 (%2:%3)").arg(m_socket->errorString(), loc.host).arg(loc.port);
        }
        if (m_lastConnectError.isEmpty())
            m_lastConnectError = QStringLiteral("No connection available");
        return false;
    }

    void write(const QByteArray &payload)
    {
        m_socket->write(makeFrame(payload));
        m_socket->flush();
        m_lastActivity.start();
    }

    void onReadyRead()
    {
        m_buffer.maxFrame = m_channel->maxPackageSize();
        m_buffer.data += m_socket->readAll();
        m_lastActivity.start();
        try {
            while (auto payload = m_buffer.next()) {
                if (payload->isEmpty())
                    continue;
                Response answer = decodeResponse(*payload);
                const auto it = m_pending.find(answer.id);
                if (it == m_pending.end())
                    continue;
                const PendingPtr call = it->call;
                m_pending.erase(it);
                call->complete(std::move(answer));
            }
        } catch (const Error &e) {
            qWarning("remote: closing connection: %s", e.what());
            m_socket->abort();
            m_buffer.data.clear();
            failAll(QStringLiteral("Socket Error: %1").arg(e.message()));
        }
    }

    void onDisconnected()
    {
        if (m_socket->state() == QAbstractSocket::ConnectedState)
            return;
        m_buffer.data.clear();
        if (m_pending.isEmpty())
            return;
        // A request without its answer is sent once more on a new connection;
        // the server's answer cache keeps it from running twice.
        if (m_channel->autoReconnect() && ensureConnected()) {
            QList<PendingPtr> again;
            for (auto it = m_pending.begin(); it != m_pending.end();) {
                if (it->resent) {
                    it->call->complete(localFailure(it.key(), ErrorKind::Connection, QStringLiteral("Connection Closed Gracefully.")));
                    it = m_pending.erase(it);
                } else {
                    it->resent = true;
                    again.append(it->call);
                    ++it;
                }
            }
            for (const PendingPtr &call : again)
                write(call->encoded);
            return;
        }
        failAll(QStringLiteral("Connection Closed Gracefully."));
    }

    void onTick()
    {
        for (auto it = m_pending.begin(); it != m_pending.end();) {
            if (it->deadline.hasExpired()) {
                const Request &q = it->call->request;
                it->call->complete(localFailure(it.key(), ErrorKind::Timeout,
                                                QStringLiteral("Timeout waiting for the answer of %1.%2").arg(q.service, q.operation)));
                it = m_pending.erase(it);
            } else {
                ++it;
            }
        }
        const int probe = m_channel->probeFrequency();
        if (probe > 0 && m_socket->state() == QAbstractSocket::ConnectedState && m_lastActivity.isValid()
            && m_lastActivity.elapsed() >= probe)
            write(QByteArray());
    }

    void failAll(const QString &text)
    {
        const auto pending = std::exchange(m_pending, {});
        for (auto it = pending.begin(); it != pending.end(); ++it)
            it->call->complete(localFailure(it.key(), ErrorKind::Connection, text));
    }

    TcpChannel *m_channel;
    QTcpSocket *m_socket = nullptr;
    QTimer *m_timer = nullptr;
    FrameBuffer m_buffer;
    QHash<quint64, Entry> m_pending;
    QString m_lastConnectError;
    QElapsedTimer m_lastActivity;
};

TcpChannel::TcpChannel(const QString &name, QObject *parent)
    : ClientChannel(name, parent), m_worker(new TcpWorker(this))
{
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.setObjectName(name);
    m_thread.start();
    QMetaObject::invokeMethod(m_worker, &TcpWorker::start, Qt::BlockingQueuedConnection);
}

TcpChannel::~TcpChannel()
{
    m_thread.quit();
    m_thread.wait();
}

void TcpChannel::transmit(const PendingPtr &call)
{
    QMetaObject::invokeMethod(m_worker, [w = m_worker, call] { w->send(call); }, Qt::QueuedConnection);
}

void TcpChannel::disconnectChannel()
{
    QMetaObject::invokeMethod(m_worker, &TcpWorker::close, Qt::BlockingQueuedConnection);
}

// --- HTTP --------------------------------------------------------------------

class HttpWorker : public QObject
{
public:
    explicit HttpWorker(HttpChannel *channel) : m_channel(channel) {}

    void start() { m_manager = new QNetworkAccessManager(this); }

    void send(const PendingPtr &call)
    {
        int current = 0;
        const QList<Locator> locators = m_channel->snapshotLocators(&current);
        if (locators.isEmpty()) {
            call->complete(localFailure(call->request.id, ErrorKind::Connection, QStringLiteral("No connection available")));
            return;
        }
        attempt(call, locators, current, 0, QString());
    }

    void close() { m_manager->clearConnectionCache(); }

private:
    void attempt(const PendingPtr &call, const QList<Locator> &locators, int first, int n, QString lastError)
    {
        if (n >= locators.size()) {
            call->complete(localFailure(call->request.id, ErrorKind::Connection,
                                        lastError.isEmpty() ? QStringLiteral("No connection available") : lastError));
            return;
        }
        const int i = (first + n) % int(locators.size());
        const Locator &loc = locators[i];
        if (!loc.enabled) {
            attempt(call, locators, first, n + 1, lastError);
            return;
        }
        const QString url = loc.targetUrl.isEmpty() ? QStringLiteral("http://%1:%2/bin").arg(loc.host).arg(loc.port) : loc.targetUrl;
        QNetworkRequest req{QUrl(url)};
        req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/cbor"));
        req.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Lark"));
        req.setTransferTimeout(m_channel->requestTimeout());
        QNetworkReply *reply = m_manager->post(req, call->encoded);
        connect(reply, &QNetworkReply::finished, this, [=, this] {
            reply->deleteLater();
            const auto err = reply->error();
            if (err == QNetworkReply::ConnectionRefusedError || err == QNetworkReply::HostNotFoundError
                || err == QNetworkReply::UnknownNetworkError) {
                attempt(call, locators, first, n + 1, QStringLiteral("Socket Error: %1").arg(reply->errorString()));
                return;
            }
            m_channel->setCurrentFromWorker(i);
            if (err == QNetworkReply::OperationCanceledError || err == QNetworkReply::TimeoutError) {
                call->complete(localFailure(call->request.id, ErrorKind::Timeout,
                                            QStringLiteral("Timeout waiting for the answer of %1.%2")
                                                .arg(call->request.service, call->request.operation)));
                return;
            }
            const QByteArray body = reply->readAll();
            if (err != QNetworkReply::NoError && body.isEmpty()) {
                call->complete(localFailure(call->request.id, ErrorKind::Connection,
                                            QStringLiteral("Socket Error: %1").arg(reply->errorString())));
                return;
            }
            try {
                if (body.size() > m_channel->maxPackageSize())
                    throw Error(ErrorKind::Protocol, QStringLiteral("Answer exceeds the size limit"));
                call->complete(decodeResponse(body));
            } catch (const Error &e) {
                call->complete(localFailure(call->request.id, ErrorKind::Protocol, e.message()));
            }
        });
    }

    HttpChannel *m_channel;
    QNetworkAccessManager *m_manager = nullptr;
};

HttpChannel::HttpChannel(const QString &name, QObject *parent)
    : ClientChannel(name, parent), m_worker(new HttpWorker(this))
{
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.setObjectName(name);
    m_thread.start();
    QMetaObject::invokeMethod(m_worker, &HttpWorker::start, Qt::BlockingQueuedConnection);
}

HttpChannel::~HttpChannel()
{
    m_thread.quit();
    m_thread.wait();
}

void HttpChannel::transmit(const PendingPtr &call)
{
    QMetaObject::invokeMethod(m_worker, [w = m_worker, call] { w->send(call); }, Qt::QueuedConnection);
}

void HttpChannel::disconnectChannel()
{
    QMetaObject::invokeMethod(m_worker, &HttpWorker::close, Qt::BlockingQueuedConnection);
}

} // namespace remote
