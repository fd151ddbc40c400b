/*
 * Carries client requests from sockets to a Server and its answers back, over length-prefixed TCP
 * frames or HTTP posts. A listener first asks admitConnection for a place; the connection object
 * made for an admitted peer gives that place back with releaseConnection when it ends. Each
 * connection collects bytes until a request is complete, passes it to Server::handle with a reply
 * callback, and writes the answer when that callback runs, which may be inside handle or much
 * later. The callbacks therefore hold a QPointer and do nothing once the connection is gone.
 * Everything here calls the server directly, so the server must outlive the connections.
 */
#include "platform/remote/ServerConnections.h"

#include "platform/remote/Frame.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cerrno>
#include <deque>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace remote {

namespace {
// Bytes that may pile up without the blank line that ends an HTTP header before the request is
// refused.
constexpr int kMaxHttpHeader = 16384;

// Closes a connection that holds the server's memory without using it: one
// whose clients have not logged in and that sends no complete request within
// the idle time-out, or one that stops in the middle of a frame that long.
class IdleWatch
{
public:
    // The callbacks are asked at each check, not once, because login state and buffered data
    // change during a connection's life. `close` runs inside the timer's own signal, so it must
    // put off deleting the owner, as both users do with deleteLater.
    IdleWatch(Server &server, QObject *owner, std::function<bool()> loggedIn, std::function<bool()> partial,
              std::function<void(const char *)> close)
        : m_server(server), m_loggedIn(std::move(loggedIn)), m_partial(std::move(partial)), m_close(std::move(close))
    {
        // Both clocks start here, so a peer that connects and never sends a byte is timed from its
        // arrival.
        m_sinceRequest.start();
        m_sinceBytes.start();
        m_timer = new QTimer(owner);
        // A quarter of the time-out, kept within 10 ms to 1 s: the default 120000 ms gives 30000
        // and so 1000, while a time-out of 400 ms gives 100. The interval is fixed here, whereas
        // the limit itself is read again at each check.
        m_timer->setInterval(qBound(10, server.idleTimeout() / 4, 1000));
        QObject::connect(m_timer, &QTimer::timeout, owner, [this] { check(); });
        m_timer->start();
    }

    void bytes() { m_sinceBytes.start(); }
    // A complete request also counts as bytes received, so both clocks restart.
    void request()
    {
        m_sinceRequest.start();
        m_sinceBytes.start();
    }
    void stop() { m_timer->stop(); }

private:
    // The two tests use different clocks on purpose. With a limit of 120 s, a peer that sends one
    // byte a minute never trips the first, but without a login it trips the second, since only a
    // complete request restarts m_sinceRequest. A logged-in client may stay silent between
    // requests as long as it likes.
    void check()
    {
        const qint64 limit = m_server.idleTimeout();
        // A time-out of zero or less turns the watch off.
        if (limit <= 0)
            return;
        if (m_partial() && m_sinceBytes.elapsed() > limit)
            m_close("part of a frame and nothing more");
        else if (m_sinceRequest.elapsed() > limit && !m_loggedIn())
            m_close("no complete request before login");
    }

    Server &m_server;
    std::function<bool()> m_loggedIn;
    std::function<bool()> m_partial;
    std::function<void(const char *)> m_close;
    QTimer *m_timer;
    QElapsedTimer m_sinceRequest;
    QElapsedTimer m_sinceBytes;
};

} // namespace

// --- TCP connection ----------------------------------------------------------

// One client's persistent socket, read and written directly on its descriptor:
// an answer leaves in the same turn of the event loop that brought the request.
class TcpConnection : public QObject
{
public:
    // Takes over the admitted descriptor, which closeSocket later closes. Ids start at 1, which
    // leaves 0, the default of Server::handle, for callers that have no connection id.
    TcpConnection(Server &server, int fd, const QString &peer, QObject *parent)
        : QObject(parent), m_server(server), m_fd(fd), m_id(++server.m_nextConnection), m_peer(peer)
    {
        m_buffer.maxFrame = server.maxFrame();
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        // TCP_NODELAY lets a small answer leave at once instead of waiting to be joined with later
        // data. SO_KEEPALIVE lets the system notice a peer that vanished while its logged-in
        // connection was silent, which the idle watch would not close.
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
        m_read = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
        m_write = new QSocketNotifier(qintptr(fd), QSocketNotifier::Write, this);
        // A socket with free send space counts as writable all the time, so this notifier would
        // fire on every turn of the loop. It is on only while m_out holds something.
        m_write->setEnabled(false);
        connect(m_read, &QSocketNotifier::activated, this, &TcpConnection::onReadable);
        connect(m_write, &QSocketNotifier::activated, this, &TcpConnection::onWritable);
        m_watch = std::make_unique<IdleWatch>(server, this, [this] { return m_server.connectionLoggedIn(m_id); },
                                              [this] { return m_buffer.partial(); },
                                              [this](const char *why) {
                                                  qWarning("larksrv: closing connection from %s: %s",
                                                           qPrintable(m_peer), why);
                                                  finish();
                                              });
    }

    // Covers a connection deleted by its parent without passing through finish; after finish this
    // does nothing, since m_fd is already -1.
    ~TcpConnection() override { closeSocket(); }

private:
    // Runs its body once per connection, with m_fd at -1 as the mark that it has. This keeps
    // releaseConnection matched one to one with admitConnection.
    void closeSocket()
    {
        if (m_fd < 0)
            return;
        // The notifiers go quiet before the descriptor is closed, because the system may give the
        // same number to the next socket it opens.
        m_read->setEnabled(false);
        m_write->setEnabled(false);
        m_watch->stop();
        ::close(m_fd);
        m_fd = -1;
        m_server.releaseConnection(m_peer);
        m_server.connectionClosed(m_id);
    }

    // Reached from the connection's own slots, from its watch and from inside reply callbacks, so
    // members are still in use further up the stack. The socket closes now, but the object lives
    // until control is back in the event loop.
    void finish()
    {
        closeSocket();
        deleteLater();
    }

    // Every request goes back through the event loop: waiting for a quick
    // client's next request on the socket itself (a poll with a time-out)
    // cost more per call than the loop's own turn.
    void onReadable() { readAndServe(); }

    void readAndServe()
    {
        try {
            // A request's body is read straight into its place and decoded
            // from there. Before login only small frames are taken.
            m_buffer.maxFrame = m_server.connectionLoggedIn(m_id) ? m_server.maxFrame() : m_server.maxAnonymousFrame();
            qsizetype room = 0;
            char *at = m_buffer.room(&room);
            const ssize_t n = ::recv(m_fd, at, size_t(room), 0);
            // Saved at once, because later calls may change errno before it is tested.
            const int err = errno;
            m_buffer.commit(n > 0 ? qsizetype(n) : 0);
            if (n < 0 && (err == EAGAIN || err == EWOULDBLOCK || err == EINTR))
                return;
            // Zero means the peer has closed its side; a negative value here is a real error,
            // since "nothing to read yet" and an interrupted call returned above.
            if (n <= 0) {
                finish();
                return;
            }
            m_watch->bytes();
            // One read may bring several frames, so all complete ones are served now; the notifier
            // would not fire again for bytes already in the buffer. m_fd is tested each time
            // because sending an answer can fail and close the connection within the loop.
            while (m_fd >= 0) {
                auto payload = m_buffer.nextView();
                if (!payload)
                    break;
                m_watch->request();
                // An empty frame is answered with an empty payload right here and never reaches
                // the server, but it does count as a request for the idle watch.
                if (payload->isEmpty()) {
                    send({});
                    continue;
                }
                // The answer may come from a job or a waiting call long after this function
                // returns, when the connection may be deleted already.
                QPointer<TcpConnection> self = this;
                ++m_pending;
                // Shared, not viewed: the long bytes of a request (a save's
                // change log) are then handed on from here without a copy,
                // and the buffer leaves the connection as its next read
                // needs room.
                m_server.handle(m_buffer.payload(*payload), m_peer,
                                [self](const QByteArray &answer) {
                                    if (!self)
                                        return;
                                    self->m_pending = qMax(0, self->m_pending - 1);
                                    self->send(answer);
                                },
                                m_id,
                                [self](const QByteArray &part) {
                                    if (self)
                                        self->send(part);
                                });
            }
        } catch (const Error &e) {
            qWarning("larksrv: closing connection from %s: %s", qPrintable(m_peer), e.what());
            m_buffer.data.clear();
            finish();
        }
    }

    // Sends the payload as one frame, or a large one as frames of a part
    // each, so that no answer is refused by the client's frame cap.
    void send(const QByteArray &payload)
    {
        // All parts but the last carry the `more` flag. If one of them fails and closes the
        // socket, sendFrame returns at once for the rest.
        const QList<QByteArray> parts = frameParts(payload);
        for (qsizetype i = 0; i < parts.size(); ++i)
            sendFrame(parts[i], i + 1 < parts.size());
    }

    // The prefix and the payload leave side by side, and what the socket does
    // not take waits, shared, not copied.
    void sendFrame(const QByteArray &payload, bool more)
    {
        if (m_fd < 0)
            return;
        char header[4];
        frameHeader(payload.size(), header, more);
        qsizetype sent = 0;
        // Writing directly is allowed only with an empty queue; otherwise this frame would
        // overtake bytes that are still waiting and break up the stream.
        if (m_out.empty()) {
            iovec parts[2] = {{header, sizeof header}, {const_cast<char *>(payload.constData()), size_t(payload.size())}};
            msghdr msg{};
            msg.msg_iov = parts;
            msg.msg_iovlen = payload.isEmpty() ? 1 : 2;
            ssize_t n;
            do {
                // MSG_NOSIGNAL turns a write to a closed peer into an error return; without it the
                // SIGPIPE signal would by default end the whole process.
                n = ::sendmsg(m_fd, &msg, MSG_NOSIGNAL);
            } while (n < 0 && errno == EINTR);
            if (n == qsizetype(sizeof header) + payload.size())
                return;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                finish();
                return;
            }
            // A full send buffer counts as nothing sent, and the whole frame is queued below.
            sent = n > 0 ? qsizetype(n) : 0;
        }
        // Splits what was sent between header and payload. For a payload of 1000 bytes, n = 2
        // queues the last 2 header bytes and the whole payload; n = 304 queues only the payload,
        // with 300 of its bytes marked as sent. The header remainder is copied because `header` is
        // a local array.
        if (sent < qsizetype(sizeof header)) {
            m_out.emplace_back(header + sent, qsizetype(sizeof header) - sent);
            sent = 0;
        } else {
            sent -= qsizetype(sizeof header);
        }
        // An empty piece must stay out of the queue: flush would send 0 bytes, remove nothing and
        // loop forever.
        if (!payload.isEmpty()) {
            // Only when the payload becomes the first piece does the offset belong to it. Behind a
            // header or older frames it must keep describing the piece in front.
            if (m_out.size() == 0)
                m_outOffset = sent;
            m_out.push_back(payload);
        }
        m_write->setEnabled(true);
    }

    // Sends up to 16 queued pieces per call until the queue is empty or the socket takes no more.
    void flush()
    {
        while (!m_out.empty()) {
            iovec parts[16];
            int count = 0;
            for (auto it = m_out.begin(); it != m_out.end() && count < 16; ++it, ++count) {
                // Only the first piece can be partly sent already.
                const qsizetype skip = count == 0 ? m_outOffset : 0;
                parts[count] = {const_cast<char *>(it->constData()) + skip, size_t(it->size() - skip)};
            }
            msghdr msg{};
            msg.msg_iov = parts;
            msg.msg_iovlen = size_t(count);
            ssize_t n = ::sendmsg(m_fd, &msg, MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                if (errno == EAGAIN || errno == EWOULDBLOCK)
                    break;
                finish();
                return;
            }
            // Takes the sent bytes off the front of the queue. With 300 of a 1000-byte piece
            // already gone, n = 800 uses 700 to finish and remove it, and the remaining 100 become
            // the offset into the next piece.
            while (n > 0 && !m_out.empty()) {
                const qsizetype left = m_out.front().size() - m_outOffset;
                if (n < left) {
                    m_outOffset += qsizetype(n);
                    n = 0;
                } else {
                    n -= ssize_t(left);
                    m_out.pop_front();
                    m_outOffset = 0;
                }
            }
        }
        m_write->setEnabled(!m_out.empty());
    }

    void onWritable() { flush(); }

    Server &m_server;
    int m_fd;
    quint64 m_id;
    QString m_peer;
    QSocketNotifier *m_read;
    QSocketNotifier *m_write;
    FrameBuffer m_buffer;
    std::unique_ptr<IdleWatch> m_watch;
    // Frames waiting for the socket; the first is sent from m_outOffset on.
    std::deque<QByteArray> m_out;
    // Zero whenever m_out is empty, which sendFrame relies on when it queues a header remainder as
    // the first piece.
    qsizetype m_outOffset = 0;
    // Requests whose answers are still to come.
    int m_pending = 0;
    // Since the last answer left; whether the client asked again quickly.
};

// Hands the accepted descriptors to the connections above.
class FrameListener : public QTcpServer
{
public:
    FrameListener(Server &server, QObject *parent) : QTcpServer(parent), m_server(server) {}

protected:
    // Replaces Qt's own handling, so no QTcpSocket is made and the raw descriptor is this code's
    // to close or pass on.
    void incomingConnection(qintptr descriptor) override
    {
        sockaddr_storage address{};
        socklen_t len = sizeof address;
        QString peer;
        // If the address cannot be read, `peer` stays empty and the connection is counted under
        // the empty name, both here and on release.
        if (::getpeername(int(descriptor), reinterpret_cast<sockaddr *>(&address), &len) == 0)
            peer = QHostAddress(reinterpret_cast<sockaddr *>(&address)).toString();
        if (!m_server.admitConnection(peer)) {
            ::close(int(descriptor));
            return;
        }
        // The listener is the parent, so connections still open when it is destroyed go with it;
        // the others delete themselves through finish.
        new TcpConnection(m_server, int(descriptor), peer, this);
    }

private:
    Server &m_server;
};

// --- HTTP connection ---------------------------------------------------------

// Just enough HTTP/1.1 for "POST /bin" with a Content-Length body and
// keep-alive; one request at a time per connection.
class HttpConnection : public QObject
{
public:
    // The connection is a child of its socket: once the socket disconnects and is deleted, this
    // object goes too and its destructor gives the place back.
    HttpConnection(Server &server, QTcpSocket *socket)
        : QObject(socket), m_server(server), m_socket(socket)
    {
        // Kept from the start because the socket no longer reports its peer after disconnecting,
        // while releaseConnection needs the same text that admitConnection counted.
        m_peer = socket->peerAddress().toString();
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::process);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        m_watch = std::make_unique<IdleWatch>(server, this, [this] { return m_loggedIn; },
                                              [this] { return !m_data.isEmpty() && !m_busy; },
                                              [this](const char *why) {
                                                  qWarning("larksrv: closing HTTP connection from %s: %s",
                                                           qPrintable(m_peer), why);
                                                  m_watch->stop();
                                                  m_closed = true;
                                                  m_socket->abort();
                                                  m_socket->deleteLater();
                                              });
    }

    ~HttpConnection() override { m_server.releaseConnection(m_peer); }

private:
    // disconnectFromHost closes only after the written answer has gone out, and m_closed keeps
    // process from parsing anything that arrives in the meantime.
    void fail(int status, const char *reason, const QString &why)
    {
        qWarning("larksrv: HTTP request from %s refused: %s", qPrintable(m_peer), qPrintable(why));
        m_socket->write(QByteArray("HTTP/1.1 ") + QByteArray::number(status) + ' ' + reason
                        + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        m_socket->disconnectFromHost();
        m_closed = true;
    }

    // Runs on new data and again after each answer. A request stays in m_data until its body is
    // complete, so its header is parsed afresh on each call until then.
    void process()
    {
        const QByteArray more = m_socket->readAll();
        if (!more.isEmpty())
            m_watch->bytes();
        m_data += more;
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
            // Stays -1 when no Content-Length is found, and a value that is no number or is
            // negative becomes -2; either one ends in the 411 answer below.
            qint64 length = -1;
            bool keepAlive = start[2] == "HTTP/1.1";
            bool blocks = false;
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
                    // HTTP/1.1 stays open unless told "close"; HTTP/1.0 closes unless told
                    // "keep-alive".
                    keepAlive = value.toLower() != "close" && (keepAlive || value.toLower() == "keep-alive");
                } else if (name == "accept") {
                    blocks = value.contains(kBlocksType);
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
            // Checked on the announced length, before the body arrives, so that an oversized body
            // is never collected.
            if (length > (m_loggedIn ? m_server.maxFrame() : m_server.maxAnonymousFrame())) {
                fail(413, "Payload Too Large", QStringLiteral("body of %1 bytes").arg(length));
                return;
            }
            // The 4 is the blank line's "\r\n\r\n": with `end` at 100 and a length of 50, the
            // request is complete at 154 bytes.
            if (m_data.size() < end + 4 + length)
                return;
            const QByteArray body = m_data.mid(end + 4, qsizetype(length));
            m_data.remove(0, end + 4 + qsizetype(length));
            // Set before handle, because the reply may run inside it and clear the flag; set
            // afterwards, it would stay on and stop the connection.
            m_busy = true;
            m_watch->request();
            QPointer<HttpConnection> self = this;
            try {
                // The client id is known only when handle returns, yet a later reply needs it, so
                // both share this one variable.
                auto client = std::make_shared<QUuid>();
                *client = m_server.handle(body, m_peer, [self, keepAlive, blocks, client](const QByteArray &answer) {
                    if (!self || self->m_closed)
                        return;
                    self->m_loggedIn = self->m_server.clientLoggedIn(*client);
                    // A large answer goes in parts to a client that takes
                    // them, as on the socket, so no client's cap refuses it.
                    const QList<QByteArray> pieces =
                        blocks && answer.size() > kFramePart ? blockSequence(answer) : QList<QByteArray>{answer};
                    // The pieces form a single body under one Content-Length, which must therefore
                    // be their sum.
                    qint64 size = 0;
                    for (const QByteArray &piece : pieces)
                        size += piece.size();
                    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: "
                                      + QByteArray(pieces.size() > 1 ? kBlocksType : "application/cbor")
                                      + "\r\nContent-Length: " + QByteArray::number(size);
                    head += keepAlive ? "\r\nConnection: keep-alive\r\n\r\n" : "\r\nConnection: close\r\n\r\n";
                    self->m_socket->write(head);
                    for (const QByteArray &piece : pieces)
                        self->m_socket->write(piece);
                    self->m_socket->flush();
                    self->m_busy = false;
                    if (!keepAlive) {
                        self->m_socket->disconnectFromHost();
                        self->m_closed = true;
                        return;
                    }
                    // Queued, not called, because this reply may be running inside process itself.
                    // The call is needed for a request that is already in m_data, for which
                    // readyRead might not fire again.
                    QMetaObject::invokeMethod(self.data(), &HttpConnection::process, Qt::QueuedConnection);
                });
                // An answer given at once came before the client was known.
                if (self && !self->m_closed)
                    m_loggedIn = m_server.clientLoggedIn(*client);
            } catch (const Error &e) {
                // An undecodable request gets a 400 answer and the connection ends, as on the TCP
                // side, where it is closed without an answer.
                m_busy = false;
                fail(400, "Bad Request", e.message());
                return;
            }
        }
    }

    Server &m_server;
    QTcpSocket *m_socket;
    QString m_peer;
    // Bytes received and not yet handed on; it may already hold the start of the next request.
    QByteArray m_data;
    bool m_busy = false;
    bool m_closed = false;
    // Kept per connection from the last client served, because handle gets no connection id from
    // here and the server cannot be asked by one.
    bool m_loggedIn = false;
    std::unique_ptr<IdleWatch> m_watch;
};

// The listener comes back not yet listening; the caller starts it and owns it through `parent`.
QTcpServer *makeFrameListener(Server &server, QObject *parent)
{
    return new FrameListener(server, parent);
}

QTcpServer *makeHttpListener(Server &server, QObject *parent)
{
    auto *listener = new QTcpServer(parent);
    QObject::connect(listener, &QTcpServer::newConnection, listener, [&server, listener] {
        // One signal may stand for several waiting sockets, so all of them are taken.
        while (QTcpSocket *s = listener->nextPendingConnection()) {
            if (!server.admitConnection(s->peerAddress().toString())) {
                s->abort();
                // Nothing else refers to the refused socket yet, so it can be deleted at once. It
                // was never admitted, so no place is given back.
                delete s;
                continue;
            }
            new HttpConnection(server, s);
        }
    });
    return listener;
}

} // namespace remote
