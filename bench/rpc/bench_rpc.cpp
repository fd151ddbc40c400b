// Sequential TestDelay round trips through the proxy, the TCP channel and the
// server, against raw ping-pong messages of the same sizes over a plain
// loopback socket pair in the same run; five rounds of each, alternating.

#include "platform/remote/EventLoop.h"
#include "../BenchQuick.h"
#include "core/LarkSrvLibrary_Intf.h"
#include "platform/remote/Frame.h"
#include "server/store/AccountSet.h"
#include "support/LarkServerThread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <thread>

namespace {

// Measures what a remote call costs above the bare network exchange beneath it. main starts the
// server, logs in through the proxy and encodes one sample request and answer only to learn their
// frame sizes. A round then times kCalls proxy calls and hands the same count and sizes to
// rawPingPong, which sets up its own socket pair. Both results become microseconds per call, and
// their quotient is kept by round for the summary.
const int kCalls = BenchSize(5000, 200);
const int kRounds = BenchSize(5, 1);

bool readAll(int fd, char *buf, size_t n)
{
    // A stream socket may deliver a message in pieces, so this goes on until n bytes are in. A
    // result of 0 means the peer closed and -1 an error; both give up, and the caller then leaves
    // its loop.
    while (n > 0) {
        const ssize_t r = ::read(fd, buf, n);
        if (r <= 0)
            return false;
        buf += r;
        n -= size_t(r);
    }
    return true;
}

bool writeAll(int fd, const char *buf, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, buf, n);
        if (w <= 0)
            return false;
        buf += w;
        n -= size_t(w);
    }
    return true;
}

// Seconds for `count` ping-pongs of the given sizes over loopback TCP.
double rawPingPong(int count, size_t requestSize, size_t answerSize)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    // sin_port stays 0 from the initializer, so bind picks a free port, and getsockname below
    // writes it back into addr for connect.
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    ::listen(listener, 1);
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len);

    // The socket is already listening here, so connect can succeed before this thread reaches
    // accept. The lambda captures locals by reference, so the thread must be joined before the
    // function returns.
    std::thread echo([&] {
        const int fd = ::accept(listener, nullptr, nullptr);
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::vector<char> in(requestSize), out(answerSize, 'a');
        for (int i = 0; i < count; ++i)
            if (!readAll(fd, in.data(), in.size()) || !writeAll(fd, out.data(), out.size()))
                break;
        ::close(fd);
    });
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    // Without TCP_NODELAY, small messages could be held back until earlier data is acknowledged,
    // and the timing would include that wait.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::vector<char> out(requestSize, 'q'), in(answerSize);
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < count; ++i)
        if (!writeAll(fd, out.data(), out.size()) || !readAll(fd, in.data(), in.size()))
            break;
    // Taken before the close and the join, so teardown is not timed. Closing fd before joining
    // also ends an echo loop that is still reading, since its read then returns 0.
    const double seconds = t.nsecsElapsed() / 1e9;
    ::close(fd);
    echo.join();
    ::close(listener);
    return seconds;
}

} // namespace

int main(int argc, char *argv[])
{
    // The server's session notices would land between the results.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &msg) {
        if (type != QtInfoMsg && type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(msg));
    });
    // The server's thread turns the event loop larksrv turns, not GLib's.
    QCoreApplication app(remote::withQtEventLoop(argc), argv);
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    QString error;
    if (!sql::initDataFolder(data, &error)) {
        std::fprintf(stderr, "cannot prepare the data folder: %s\n", qPrintable(error));
        return 1;
    }
    larktest::LarkServerThread server;
    server.start(data);

    remote::TcpChannel channel(QStringLiteral("ROSynaSuperTCPChannel"));
    channel.setTarget(QStringLiteral("127.0.0.1"), server.tcpPort());
    remote::BinMessage message;
    const auto proxy = CoQmLoginSrv::Create(&message, &channel);
    // TestDelay answers a logged-in manager.
    proxy->Login(QStringLiteral("LarkData"), QStringLiteral("SYSTEM"), QString(), QString(), QStringLiteral("LARKERP"),
                 QStringLiteral("bench"), QString());
    const QString text = QStringLiteral("ping");
    proxy->TestDelay(text);

    // The same message sizes as one call's frames.
    remote::Request q;
    q.id = 1;
    q.clientId = channel.clientId();
    q.service = QStringLiteral("QmLoginSrv");
    q.operation = QStringLiteral("TestDelay");
    q.params = {{QStringLiteral("vMsg"), remote::Value::string(text)}};
    remote::Response a;
    a.id = 1;
    a.params = {{QStringLiteral("Result"), remote::Value::string(text)}};
    const size_t requestSize = size_t(remote::makeFrame(remote::encodeRequest(q)).size());
    const size_t answerSize = size_t(remote::makeFrame(remote::encodeResponse(a)).size());

    std::vector<double> rpc, raw, ratios;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < kCalls; ++i)
            if (proxy->TestDelay(text) != text)
                return 1;
        // Nanoseconds over 1e3 are microseconds: 5000 calls in 0.5 s give 500,000,000 / 1e3 / 5000
        // = 100. The raw side starts from seconds, so 0.25 s gives 0.25 * 1e6 / 5000 = 50, and the
        // round's ratio is 2.
        rpc.push_back(t.nsecsElapsed() / 1e3 / kCalls);
        raw.push_back(rawPingPong(kCalls, requestSize, answerSize) * 1e6 / kCalls);
        ratios.push_back(rpc.back() / raw.back());
    }
    server.stop();

    auto sorted = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    const std::vector<double> r = sorted(rpc), w = sorted(raw), k = sorted(ratios);
    std::printf("%d rounds of %d calls; request/answer frames of %zu/%zu bytes\n", kRounds, kCalls, requestSize, answerSize);
    std::printf("rpc TestDelay:  min %6.1f  median %6.1f  max %6.1f us per call\n", r.front(), r[r.size() / 2], r.back());
    std::printf("raw ping-pong:  min %6.1f  median %6.1f  max %6.1f us per round trip\n", w.front(), w[w.size() / 2], w.back());
    std::printf("round ratios:   min %6.2f  median %6.2f  max %6.2f\n", k.front(), k[k.size() / 2], k.back());
    // Divides the two medians, which need not equal the median of the round ratios: rpc 100, 120,
    // 140 against raw 50, 40, 70 gives ratios 2, 3, 2 with median 2, but 120 / 50 = 2.40 here.
    std::printf("ratio: %.2f\n", r[r.size() / 2] / w[w.size() / 2]);
    return 0;
}
