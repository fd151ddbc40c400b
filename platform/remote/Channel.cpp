#include "platform/remote/Channel.h"
#include "platform/remote/ThreadTurns.h"

#include "platform/remote/ChannelInternal.h"
#include "platform/remote/Frame.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QScopeGuard>

#include <atomic>
#include <chrono>

namespace remote {

QUuid processClientId()
{
    static const QUuid id = QUuid::createUuid();
    return id;
}

QList<Locator> locatorsFromHostList(const QString &hostList, int port)
{
    QList<Locator> list;
    for (const QString &part : hostList.split(QLatin1Char(';'))) {
        const QString host = part.trimmed();
        if (!host.isEmpty())
            list.append(Locator{host, port, QStringLiteral("http://%1:%2/bin").arg(host).arg(port), true});
    }
    return list;
}

// --- PendingCall -------------------------------------------------------------

bool PendingCall::isDone() const
{
    std::lock_guard lock(m_mutex);
    return m_done;
}

unsigned PendingCall::progressCount() const
{
    std::lock_guard lock(m_mutex);
    return m_progress;
}

void PendingCall::progress()
{
    {
        std::lock_guard lock(m_mutex);
        ++m_progress;
        if (m_loop)
            QMetaObject::invokeMethod(m_loop.data(), &QEventLoop::quit, Qt::QueuedConnection);
    }
    m_cv.notify_all();
}

void PendingCall::waitProgress(unsigned seen)
{
    QEventLoop loop;
    {
        std::lock_guard lock(m_mutex);
        if (m_done || m_progress != seen)
            return;
        m_loop = &loop;
    }
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    std::lock_guard lock(m_mutex);
    m_loop = nullptr;
}

void PendingCall::wait(bool shortWait)
{
    if (shortWait) {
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
    // m_response no longer changes.
    if (onComplete)
        onComplete(m_response);
    m_cv.notify_all();
}

Response PendingCall::response() const
{
    std::lock_guard lock(m_mutex);
    return m_response;
}

namespace {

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

constexpr qsizetype kKeptEncodeBuffer = 1024 * 1024;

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

QByteArray ClientChannel::encodeChecked(const Request &request, QByteArray *buffer) const
{
    QByteArray local;
    QByteArray &encoded = buffer ? *buffer : local;
    encodeRequest(request, &encoded);
    if (encoded.size() > m_maxPackageSize)
        throw Error(ErrorKind::Protocol, QStringLiteral("Request %1.%2 of %3 bytes exceeds the limit of %4 bytes")
                                             .arg(request.service, request.operation)
                                             .arg(encoded.size())
                                             .arg(m_maxPackageSize));
    return encoded;
}

PendingPtr ClientChannel::post(Request request)
{
    request.id = nextRequestId();
    request.clientId = m_clientId;
    auto call = std::make_shared<PendingCall>(request, encodeChecked(request));
    transmit(call);
    return call;
}

PendingPtr ClientChannel::prepare(Request request) const
{
    request.id = nextRequestId();
    request.clientId = m_clientId;
    QByteArray encoded = encodeChecked(request);
    return std::make_shared<PendingCall>(std::move(request), std::move(encoded));
}

void ClientChannel::postParts(const PendingPtr &call)
{
    beginWait();
    transmit(call);
}

void ClientChannel::waitProgress(const PendingPtr &call, unsigned seen)
{
    ++m_waits;
    const auto done = qScopeGuard([this] { --m_waits; });
    // The first milliseconds on the channel's own way, as a blocking call waits.
    if (!waitDirect(call, 3) && call->progressCount() == seen)
        call->waitProgress(seen);
}

void ClientChannel::abandon(const PendingPtr &call)
{
    if (call->isDone())
        return;
    forget(call);
    Request cancel;
    cancel.service = call->request.service;
    cancel.operation = QString::fromLatin1(kCancelCallOperation);
    cancel.params.append({QStringLiteral("Id"), Value::int64(qint64(call->request.id))});
    post(std::move(cancel));
}

Response ClientChannel::exchange(Request request)
{
    preferShortSlices();
    request.id = nextRequestId();
    request.clientId = m_clientId;
    auto pending = std::make_shared<PendingCall>(request, encodeChecked(request));
    beginWait();
    transmit(pending);
    waitFor(pending);
    return pending->response();
}

// A wait runs the event loop, and whatever runs in it -- a timer, a paint, a
// signal's handler -- may make a call of its own. That call goes out beside the
// waiting one, its answer found by its id; the server runs a client's calls in
// the order they came, so it runs after the waiting one, and the waits unwind
// innermost first.
void ClientChannel::waitFor(const PendingPtr &call)
{
    ++m_waits;
    const auto done = qScopeGuard([this] { --m_waits; });
    // Most answers on a local network arrive within this.
    if (!waitDirect(call, 3))
        call->wait(true);
}

// A server takes no large request on a connection none of whose clients is
// logged in -- a new one, after a restart of the server or a lost link -- and
// closes it instead. So a large request is preceded by a small one that
// claims the connection for the session or, when the server no longer knows
// the session, has the client log in again first. True when it logged in.
bool ClientChannel::claimSession()
{
    Request check;
    check.id = nextRequestId();
    check.clientId = m_clientId;
    // Answered on every service; this one is the base of all.
    check.service = QStringLiteral("QmRemoteDataModule");
    check.operation = QString::fromLatin1(kCheckSessionOperation);
    auto pending = std::make_shared<PendingCall>(check, encodeRequest(check));
    beginWait();
    transmit(pending);
    waitFor(pending);
    const Response answer = pending->response();
    // Whatever else went wrong, the request itself meets it again.
    if (answer.error != ErrorKind::SessionNotFound)
        return false;
    Error error(answer.error, clientText(answer), answer.sqlCode);
    bool retry = false;
    onLoginNeeded(*this, error, retry);
    if (!retry)
        throw error;
    return true;
}

ParamList ClientChannel::call(Request request)
{
    preferShortSlices();
    request.id = nextRequestId();
    request.clientId = m_clientId;
    // A large request's buffer is not kept for the calls after it.
    const auto release = qScopeGuard([this] {
        if (m_encodeBuffer.capacity() > kKeptEncodeBuffer)
            m_encodeBuffer = QByteArray();
    });
    // A caller that waits for its answer encodes into the channel's buffer:
    // the call is over, and the buffer free again, when the next one comes.
    QByteArray encoded = encodeChecked(request, &m_encodeBuffer);
    bool loggedInAgain = false;
    for (;;) {
        if (encoded.size() > kDefaultMaxAnonymousFrame && onLoginNeeded && !loggedInAgain)
            loggedInAgain = claimSession();
        auto pending = std::make_shared<PendingCall>(request, encoded);
        beginWait();
        transmit(pending);
        waitFor(pending);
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

} // namespace remote
