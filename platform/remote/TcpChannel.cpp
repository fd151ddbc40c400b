#include "platform/remote/Channel.h"
#include "platform/remote/ChannelInternal.h"
#include "platform/remote/Frame.h"

#include <QHash>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <thread>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace remote {

namespace {

using Clock = std::chrono::steady_clock;

// Frames up to this size are written by the caller itself; larger ones go to
// the worker so that the caller's window keeps painting while they travel.
constexpr qsizetype kDirectWriteLimit = 256 * 1024;

// A frame's prefix and its payload go out together, without joining them.
bool writeAll(int fd, const char *head, size_t headSize, const char *body, size_t bodySize)
{
    iovec parts[2] = {{const_cast<char *>(head), headSize}, {const_cast<char *>(body), bodySize}};
    int first = 0;
    while (first < 2) {
        msghdr msg{};
        msg.msg_iov = parts + first;
        msg.msg_iovlen = size_t(2 - first);
        ssize_t n = ::sendmsg(fd, &msg, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        while (first < 2 && size_t(n) >= parts[first].iov_len) {
            n -= ssize_t(parts[first].iov_len);
            ++first;
        }
        if (first < 2) {
            parts[first].iov_base = static_cast<char *>(parts[first].iov_base) + n;
            parts[first].iov_len -= size_t(n);
        }
    }
    return true;
}

QString socketError(int err, const Locator &loc)
{
    return QStringLiteral("Socket Error: %1 (%2:%3)").arg(QString::fromLocal8Bit(std::strerror(err)), loc.host).arg(loc.port);
}

} // namespace

// The network of a TCP channel: one persistent socket, read by a worker
// thread that matches answers to pending calls by id. The caller writes its
// own small frames on a live connection, which saves a thread hand-over per call.
class TcpWorker
{
public:
    explicit TcpWorker(TcpChannel *channel) : m_channel(channel)
    {
        if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
            m_wake[0] = m_wake[1] = -1;
        m_thread = std::thread([this] { run(); });
    }

    ~TcpWorker()
    {
        m_stop = true;
        wake();
        m_thread.join();
        closeSocket();
        failAll(QStringLiteral("Connection Closed Gracefully."));
        ::close(m_wake[0]);
        ::close(m_wake[1]);
    }

    // The caller is about to send and wait: the worker leaves the socket to it.
    void beginWait() { m_callerReading = true; }

    // The caller's first milliseconds of waiting: it reads the socket itself,
    // so a quick answer reaches it without a hand-over from the worker, which
    // leaves the socket alone meanwhile.
    bool waitDirect(const PendingPtr &call, int ms)
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
        m_callerReading = true;
        while (!call->isDone() && Clock::now() < deadline) {
            int fd;
            {
                std::lock_guard lock(m_mutex);
                fd = m_fd;
            }
            if (fd < 0)
                break;
            readSocket(fd, false);
        }
        m_callerReading = false;
        if (call->isDone())
            return true;
        wake();
        return false;
    }

    void send(const PendingPtr &call)
    {
        std::unique_lock lock(m_mutex);
        const quint64 id = call->request.id;
        if (auto old = m_pending.find(id); old != m_pending.end()) {
            const PendingPtr superseded = old->call;
            m_pending.erase(old);
            superseded->complete(localFailure(id, ErrorKind::Connection, QStringLiteral("Request superseded")));
        }
        m_pending.insert(id, Entry{call, Clock::now() + std::chrono::milliseconds(m_channel->requestTimeout()), false});
        if (m_fd >= 0 && m_queue.empty() && call->encoded.size() <= kDirectWriteLimit) {
            // A failed write shows up as a closed socket on the worker, which resends or fails the call.
            writeFrame(call->encoded);
            // No caller waits on the socket: the worker reads the answer.
            if (!m_callerReading) {
                lock.unlock();
                wake();
            }
            return;
        }
        m_queue.push_back(call);
        lock.unlock();
        wake();
    }

    void close()
    {
        std::lock_guard lock(m_mutex);
        closeSocket();
        failAllLocked(QStringLiteral("Connection Closed Gracefully."));
    }

    void forget(quint64 id)
    {
        std::lock_guard lock(m_mutex);
        m_pending.remove(id);
    }

private:
    struct Entry
    {
        PendingPtr call;
        Clock::time_point deadline;
        bool resent;
    };

    void wake()
    {
        const char c = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &c, 1);
    }

    // Under m_mutex.
    void writeFrame(const QByteArray &payload)
    {
        char header[4];
        frameHeader(payload.size(), header);
        if (!writeAll(m_fd, header, sizeof header, payload.constData(), size_t(payload.size())))
            ::shutdown(m_fd, SHUT_RDWR);
        m_lastActivity = Clock::now();
    }

    // Under m_mutex.
    void closeSocket()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }

    // Tries the locators in order from the current one; runs on the worker
    // without the lock, so callers are not held while a host is tried.
    int connectAny(QString *error)
    {
        int current = 0;
        const QList<Locator> locators = m_channel->snapshotLocators(&current);
        if (locators.isEmpty()) {
            *error = QStringLiteral("No connection available");
            return -1;
        }
        error->clear();
        for (int n = 0; n < locators.size(); ++n) {
            const int i = (current + n) % int(locators.size());
            const Locator &loc = locators[i];
            if (!loc.enabled)
                continue;
            const int fd = connectTo(loc, error);
            if (fd >= 0) {
                m_channel->setCurrentFromWorker(i);
                return fd;
            }
        }
        if (error->isEmpty())
            *error = QStringLiteral("No connection available");
        return -1;
    }

    int connectTo(const Locator &loc, QString *error)
    {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *list = nullptr;
        const QByteArray host = loc.host.toUtf8();
        const QByteArray port = QByteArray::number(loc.port);
        if (const int rc = ::getaddrinfo(host.constData(), port.constData(), &hints, &list); rc != 0) {
            *error = QStringLiteral("Socket Error: %1 (%2)").arg(QString::fromLocal8Bit(gai_strerror(rc)), loc.host);
            return -1;
        }
        int result = -1;
        for (addrinfo *ai = list; ai && result < 0; ai = ai->ai_next) {
            const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
            if (fd < 0)
                continue;
            int rc = ::connect(fd, ai->ai_addr, ai->ai_addrlen);
            int err = rc == 0 ? 0 : errno;
            if (rc != 0 && errno == EINPROGRESS) {
                pollfd p{fd, POLLOUT, 0};
                rc = ::poll(&p, 1, m_channel->connectTimeout());
                err = ETIMEDOUT;
                if (rc > 0) {
                    socklen_t len = sizeof err;
                    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
                }
            }
            if (err != 0) {
                *error = socketError(err, loc);
                ::close(fd);
                continue;
            }
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
            // A server machine that vanishes without closing the socket is noticed
            // within a minute, however long the request time-out is.
            const int idle = 30, interval = 10, count = 3;
            ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
            ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
            ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
            // Blocking writes from here on; the worker reads only what poll
            // announced, a waiting caller blocks at most this long per read.
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            const timeval readTimeout{0, 2000};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &readTimeout, sizeof readTimeout);
            result = fd;
        }
        ::freeaddrinfo(list);
        return result;
    }

    void run()
    {
        while (!m_stop) {
            serveQueue();
            pollfd fds[2] = {{m_wake[0], POLLIN, 0}, {-1, POLLIN, 0}};
            {
                std::lock_guard lock(m_mutex);
                fds[1].fd = m_fd;
                // With no call of its own to read the worker watches for the
                // end of the connection only: the answer of a call that its
                // caller reads would otherwise wake this thread as well.
                if (m_pending.empty())
                    fds[1].events = POLLRDHUP;
            }
            // While a caller reads its own answer the worker leaves the socket
            // alone for a moment instead of racing it for every answer.
            const bool rest = m_callerReading;
            ::poll(fds, fds[1].fd >= 0 && !rest ? 2 : 1, rest ? 5 : 200);
            if (fds[0].revents & POLLIN) {
                char drain[64];
                while (::read(m_wake[0], drain, sizeof drain) > 0) {
                }
            }
            if (fds[1].fd >= 0 && !rest && !m_callerReading && fds[1].revents)
                readSocket(fds[1].fd, true);
            expireAndProbe();
        }
    }

    void serveQueue()
    {
        std::unique_lock lock(m_mutex);
        if (m_queue.empty())
            return;
        if (m_fd < 0) {
            lock.unlock();
            QString error;
            const int fd = connectAny(&error);
            lock.lock();
            if (fd < 0) {
                for (const PendingPtr &call : std::exchange(m_queue, {})) {
                    m_pending.remove(call->request.id);
                    call->complete(localFailure(call->request.id, ErrorKind::Connection, error));
                }
                return;
            }
            m_fd = fd;
        }
        for (const PendingPtr &call : std::exchange(m_queue, {}))
            if (m_pending.contains(call->request.id))
                writeFrame(call->encoded);
    }

    // The worker reads what poll announced; a waiting caller blocks in the
    // read for at most the socket's receive time-out.
    void readSocket(int fd, bool worker)
    {
        std::lock_guard readLock(m_readMutex);
        // A new socket starts with an empty buffer, whoever replaced the old one.
        if (fd != m_readFd) {
            m_buffer.reset();
            m_readFd = fd;
        }
        m_buffer.maxFrame = m_channel->maxPackageSize();
        m_buffer.acceptParts = true;
        QList<std::pair<PendingPtr, Response>> done;
        try {
            // The answer's body is read straight into its place and decoded
            // from there.
            qsizetype room = 0;
            char *at = m_buffer.room(&room);
            const ssize_t n = ::recv(fd, at, size_t(room), worker ? MSG_DONTWAIT : 0);
            const int err = errno;
            m_buffer.commit(n > 0 ? qsizetype(n) : 0);
            if (n < 0 && (err == EAGAIN || err == EWOULDBLOCK || err == EINTR))
                return;
            if (n <= 0) {
                lostConnection(fd);
                return;
            }
            while (auto payload = m_buffer.nextMessage()) {
                if (payload->isEmpty())
                    continue;
                Response answer;
                AnswerPart part;
                if (decodeAnswer(*payload, &answer, &part)) {
                    // A part is handed on at once, before the answer that follows it.
                    PendingPtr call;
                    {
                        std::lock_guard lock(m_mutex);
                        if (auto it = m_pending.find(part.id); it != m_pending.end()) {
                            call = it->call;
                            it->deadline = Clock::now() + std::chrono::milliseconds(m_channel->requestTimeout());
                        }
                    }
                    if (call && call->onPart)
                        call->onPart(part.bytes);
                    continue;
                }
                std::lock_guard lock(m_mutex);
                if (auto it = m_pending.find(answer.id); it != m_pending.end()) {
                    done.append({it->call, std::move(answer)});
                    m_pending.erase(it);
                }
            }
        } catch (const Error &e) {
            qWarning("remote: closing connection: %s", e.what());
            std::lock_guard lock(m_mutex);
            if (m_fd == fd)
                closeSocket();
            m_buffer.reset();
            failAllLocked(QStringLiteral("Socket Error: %1").arg(e.message()));
        }
        std::lock_guard lock(m_mutex);
        m_lastActivity = Clock::now();
        for (auto &[call, answer] : done)
            call->complete(std::move(answer));
    }

    // A request without its answer is sent once more on a new connection;
    // the server's answer cache keeps it from running twice.
    void lostConnection(int fd)
    {
        std::lock_guard lock(m_mutex);
        if (m_fd != fd)
            return;
        closeSocket();
        const bool again = m_channel->autoReconnect();
        for (auto it = m_pending.begin(); it != m_pending.end();) {
            if (again && !it->resent) {
                it->resent = true;
                m_queue.push_back(it->call);
                ++it;
            } else {
                it->call->complete(localFailure(it.key(), ErrorKind::Connection, QStringLiteral("Connection Closed Gracefully.")));
                it = m_pending.erase(it);
            }
        }
        if (!m_queue.empty())
            wake();
    }

    void expireAndProbe()
    {
        std::lock_guard lock(m_mutex);
        const auto now = Clock::now();
        for (auto it = m_pending.begin(); it != m_pending.end();) {
            if (it->deadline <= now) {
                const Request &q = it->call->request;
                it->call->complete(localFailure(it.key(), ErrorKind::Timeout,
                                                QStringLiteral("Timeout waiting for the answer of %1.%2").arg(q.service, q.operation)));
                it = m_pending.erase(it);
            } else {
                ++it;
            }
        }
        const int probe = m_channel->probeFrequency();
        if (probe > 0 && m_fd >= 0 && now - m_lastActivity >= std::chrono::milliseconds(probe))
            writeFrame(QByteArray());
    }

    void failAll(const QString &text)
    {
        std::lock_guard lock(m_mutex);
        failAllLocked(text);
    }

    void failAllLocked(const QString &text)
    {
        m_queue.clear();
        const auto pending = std::exchange(m_pending, {});
        for (auto it = pending.begin(); it != pending.end(); ++it)
            it->call->complete(localFailure(it.key(), ErrorKind::Connection, text));
    }

    TcpChannel *m_channel;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_callerReading{false};
    int m_wake[2] = {-1, -1};
    std::mutex m_mutex;
    int m_fd = -1;
    QHash<quint64, Entry> m_pending;
    std::deque<PendingPtr> m_queue;
    // Whoever reads holds m_readMutex: the socket being read and its unparsed bytes.
    std::mutex m_readMutex;
    FrameBuffer m_buffer;
    int m_readFd = -1;
    Clock::time_point m_lastActivity = Clock::now();
};

TcpChannel::TcpChannel(const QString &name, QObject *parent)
    : ClientChannel(name, parent), m_worker(std::make_unique<TcpWorker>(this))
{
}

TcpChannel::~TcpChannel() = default;

void TcpChannel::transmit(const PendingPtr &call)
{
    m_worker->send(call);
}

void TcpChannel::beginWait()
{
    m_worker->beginWait();
}

bool TcpChannel::waitDirect(const PendingPtr &call, int ms)
{
    return m_worker->waitDirect(call, ms);
}

void TcpChannel::forget(const PendingPtr &call)
{
    m_worker->forget(call->request.id);
}

void TcpChannel::disconnectChannel()
{
    m_worker->close();
}

} // namespace remote
