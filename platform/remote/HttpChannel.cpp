#include "platform/remote/Channel.h"
#include "platform/remote/ChannelInternal.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>

namespace remote {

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

// The worker lives on its own thread with the network access manager.
struct HttpChannel::Impl
{
    QThread thread;
    HttpWorker *worker;
};

HttpChannel::HttpChannel(const QString &name, QObject *parent)
    : ClientChannel(name, parent), m_impl(std::make_unique<Impl>())
{
    m_worker = new HttpWorker(this);
    m_worker->moveToThread(&m_impl->thread);
    connect(&m_impl->thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_impl->thread.setObjectName(name);
    m_impl->thread.start();
    QMetaObject::invokeMethod(m_worker, &HttpWorker::start, Qt::BlockingQueuedConnection);
}

HttpChannel::~HttpChannel()
{
    m_impl->thread.quit();
    m_impl->thread.wait();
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
