#include "platform/remote/ServerConnections.h"

#include "platform/remote/Frame.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>

#include <cerrno>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace remote {

namespace {
constexpr int kMaxHttpHeader = 16384;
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

QTcpServer *makeFrameListener(Server &server, QObject *parent)
{
    return new FrameListener(server, parent);
}

QTcpServer *makeHttpListener(Server &server, QObject *parent)
{
    auto *listener = new QTcpServer(parent);
    QObject::connect(listener, &QTcpServer::newConnection, listener, [&server, listener] {
        while (QTcpSocket *s = listener->nextPendingConnection())
            new HttpConnection(server, s);
    });
    return listener;
}

} // namespace remote
