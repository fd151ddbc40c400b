/*
 * Carries remote calls as HTTP POST requests from a thread of the channel's own. transmit() queues
 * a call to the HttpWorker, which tries the channel's addresses in turn from the current one and
 * completes the call with the decoded answer or a local failure. The answer's bytes gather in a
 * Body shared by the reply's handlers, which also enforces the size cap. The constructor waits
 * until the worker has its network manager, so later requests find it ready.
 */
#include "platform/remote/Channel.h"
#include "platform/remote/ChannelInternal.h"
#include "platform/remote/Frame.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>

namespace remote {

class HttpWorker : public QObject
{
public:
    explicit HttpWorker(HttpChannel *channel) : m_channel(channel) {}

    // Runs on the worker's thread, not in the constructor, because the network manager must belong
    // to the thread that uses it.
    void start() { m_manager = new QNetworkAccessManager(this); }

    void send(const PendingPtr &call)
    {
        int current = 0;
        // Retries work on this copy, so a change to the channel's addresses does not shift the
        // order in the middle of a call.
        const QList<Locator> locators = m_channel->snapshotLocators(&current);
        if (locators.isEmpty()) {
            call->complete(localFailure(call->request.id, ErrorKind::Connection, QStringLiteral("No connection available")));
            return;
        }
        attempt(call, locators, current, 0, QString());
    }

    void close() { m_manager->clearConnectionCache(); }

private:
    // Posts to one address and returns; the finished handler completes the call or comes back here
    // with n + 1. n counts the addresses passed, disabled ones included, which bounds the retries
    // to one round.
    void attempt(const PendingPtr &call, const QList<Locator> &locators, int first, int n, QString lastError)
    {
        if (n >= locators.size()) {
            call->complete(localFailure(call->request.id, ErrorKind::Connection,
                                        lastError.isEmpty() ? QStringLiteral("No connection available") : lastError));
            return;
        }
        // With three addresses and first = 2, the order is 2, 0, 1.
        const int i = (first + n) % int(locators.size());
        const Locator &loc = locators[i];
        if (!loc.enabled) {
            // lastError is handed on, so skipping a disabled address does not hide the socket
            // error of an earlier one.
            attempt(call, locators, first, n + 1, lastError);
            return;
        }
        const QString url = loc.targetUrl.isEmpty() ? QStringLiteral("http://%1:%2/bin").arg(loc.host).arg(loc.port) : loc.targetUrl;
        QNetworkRequest req{QUrl(url)};
        req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/cbor"));
        req.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Lark"));
        req.setRawHeader("Accept", QByteArray(kBlocksType) + ", application/cbor");
        req.setTransferTimeout(m_channel->requestTimeout());
        QNetworkReply *reply = m_manager->post(req, call->encoded);
        // The body is read as it comes: a large answer's parts are joined as
        // they arrive, each within the cap, and a body over the cap that is
        // not in parts is refused before it is all read.
        auto body = std::make_shared<Body>(m_channel->maxPackageSize());
        connect(reply, &QNetworkReply::readyRead, this, [reply, body] { body->read(reply); });
        // The captures are copies because this runs after attempt() has returned. They include the
        // shared Body and the index i of the address used.
        connect(reply, &QNetworkReply::finished, this, [=, this] {
            // The reply is emitting this signal, so it may be deleted only once control is back in
            // the event loop.
            reply->deleteLater();
            // Must come before the error checks: a refusal aborts the reply, which then reports
            // OperationCanceledError and would pass for a timeout below.
            if (!body->refusal.isEmpty()) {
                call->complete(localFailure(call->request.id, ErrorKind::Protocol, body->refusal));
                return;
            }
            const auto err = reply->error();
            // These three errors move on to the next address. After a timeout the request is not
            // posted again, since the server may already have carried it out.
            if (err == QNetworkReply::ConnectionRefusedError || err == QNetworkReply::HostNotFoundError
                || err == QNetworkReply::UnknownNetworkError) {
                attempt(call, locators, first, n + 1, QStringLiteral("Socket Error: %1").arg(reply->errorString()));
                return;
            }
            // Reached for timeouts and HTTP errors too: the address was not ruled out above, so it
            // becomes the current one.
            m_channel->setCurrentFromWorker(i);
            // An expired transfer timeout aborts the request, and so can show up as a cancelled
            // operation.
            if (err == QNetworkReply::OperationCanceledError || err == QNetworkReply::TimeoutError) {
                call->complete(localFailure(call->request.id, ErrorKind::Timeout,
                                            QStringLiteral("Timeout waiting for the answer of %1.%2")
                                                .arg(call->request.service, call->request.operation)));
                return;
            }
            try {
                // Takes bytes that readyRead has not delivered yet. read() stores a refusal
                // instead of throwing, hence the check after it.
                body->read(reply);
                if (!body->refusal.isEmpty())
                    throw Error(ErrorKind::Protocol, body->refusal);
                const QByteArray answer = body->take();
                // An HTTP error that comes with a body is still decoded as an answer; the socket
                // error is reported when there is nothing to decode.
                if (err != QNetworkReply::NoError && answer.isEmpty()) {
                    call->complete(localFailure(call->request.id, ErrorKind::Connection,
                                                QStringLiteral("Socket Error: %1").arg(reply->errorString())));
                    return;
                }
                call->complete(decodeResponse(answer));
            } catch (const Error &e) {
                call->complete(localFailure(call->request.id, ErrorKind::Protocol, e.message()));
            }
        });
    }

    // One answer's body as it arrives: whole, or joined from its parts.
    struct Body
    {
        explicit Body(qint64 cap) : cap(cap), parts(cap) {}
        void read(QNetworkReply *reply)
        {
            if (!refusal.isEmpty())
                return;
            const QByteArray more = reply->readAll();
            try {
                // In parts, the cap applies to each byte string inside feed(); otherwise it
                // applies to the sum of all bytes read.
                if (reply->header(QNetworkRequest::ContentTypeHeader).toString().startsWith(QLatin1String(kBlocksType))) {
                    inParts = true;
                    parts.feed(more);
                    return;
                }
                whole += more;
                if (whole.size() > cap)
                    throw Error(ErrorKind::Protocol, QStringLiteral("Answer exceeds the size limit"));
            } catch (const Error &e) {
                // Set before abort(), because abort() emits finished() and that handler looks at
                // the refusal first.
                refusal = e.message();
                whole.clear();
                reply->abort();
            }
        }
        QByteArray take() { return inParts ? parts.take() : std::exchange(whole, QByteArray()); }

        qint64 cap;
        BlockJoiner parts;
        QByteArray whole;
        bool inParts = false;
        QString refusal;
    };

    HttpChannel *m_channel;
    QNetworkAccessManager *m_manager = nullptr;
};

// The worker lives on its own thread with the network access manager.
struct HttpChannel::Impl
{
    QThread thread;
    HttpWorker *worker;
};

HttpChannel::HttpChannel(const QString &name, QObject *parent)
    : ClientChannel(name, parent), m_impl(std::make_unique<Impl>())
{
    // Created without a parent, as Qt does not move an object that has one to another thread.
    m_worker = new HttpWorker(this);
    m_worker->moveToThread(&m_impl->thread);
    // The worker is deleted as its thread ends, and takes the network manager with it as its
    // child.
    connect(&m_impl->thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_impl->thread.setObjectName(name);
    m_impl->thread.start();
    // Blocks until start() has run, so m_manager is set before a send() or close() can be queued.
    QMetaObject::invokeMethod(m_worker, &HttpWorker::start, Qt::BlockingQueuedConnection);
}

// Waiting for the thread matters because the worker holds a plain pointer to this channel.
HttpChannel::~HttpChannel()
{
    m_impl->thread.quit();
    m_impl->thread.wait();
}

// Returns at once; the outcome arrives through call->complete(), called on the worker's thread.
// The lambda's copy of the pointer holds the call until then.
void HttpChannel::transmit(const PendingPtr &call)
{
    QMetaObject::invokeMethod(m_worker, [w = m_worker, call] { w->send(call); }, Qt::QueuedConnection);
}

// Waits for the worker, so calling it from the worker's own thread would deadlock.
void HttpChannel::disconnectChannel()
{
    QMetaObject::invokeMethod(m_worker, &HttpWorker::close, Qt::BlockingQueuedConnection);
}

} // namespace remote
