#pragma once

#include "support/TestPaths.h"
#include "platform/remote/Channel.h"
#include "platform/remote/Server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

namespace remotetest {

// The channels wait in local event loops, which need an application object.
inline void ensureApp()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "test";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// Runs the event loop until the condition holds or the time is up.
inline bool waitUntil(const std::function<bool()> &condition, int ms = 3000)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

// A protocol server on its own thread; handlers are registered before start().
class ThreadServer
{
public:
    ThreadServer() : server(new remote::Server) {}
    ~ThreadServer()
    {
        if (thread.isRunning()) {
            QMetaObject::invokeMethod(server, [this] { delete server; }, Qt::BlockingQueuedConnection);
            thread.quit();
            thread.wait();
        } else {
            delete server;
        }
    }

    void start()
    {
        server->moveToThread(&thread);
        thread.start();
        QMetaObject::invokeMethod(server, [this] {
            server->listenTcp(QHostAddress::LocalHost, 0);
            server->listenHttp(QHostAddress::LocalHost, 0);
        }, Qt::BlockingQueuedConnection);
    }

    // Runs f on the server's thread and waits for it.
    void run(const std::function<void(remote::Server &)> &f)
    {
        QMetaObject::invokeMethod(server, [this, f] { f(*server); }, Qt::BlockingQueuedConnection);
    }

    quint16 tcpPort() { quint16 p = 0; run([&](remote::Server &s) { p = s.tcpPort(); }); return p; }
    quint16 httpPort() { quint16 p = 0; run([&](remote::Server &s) { p = s.httpPort(); }); return p; }

    remote::Server *server;
    QThread thread;
};

// The real larksrv program on free loopback ports with a fresh data folder.
class LarkSrvProcess
{
public:
    explicit LarkSrvProcess(QStringList extra = {}, quint16 wantTcp = 0, quint16 wantHttp = 0)
    {
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(larktest::serverPath(), QStringList{QStringLiteral("--port"), QString::number(wantTcp),
                                                               QStringLiteral("--http-port"), QString::number(wantHttp),
                                                               QStringLiteral("--data"), dir.filePath(QStringLiteral("data"))}
                                                        + extra);
        if (!process.waitForStarted(10000))
            return;
        QByteArray out;
        QElapsedTimer t;
        t.start();
        while (!out.contains('\n') && t.elapsed() < 10000) {
            process.waitForReadyRead(200);
            out += process.readAllStandardOutput();
        }
        const auto m = QRegularExpression(QStringLiteral("tcp (\\d+) http (\\d+)")).match(QString::fromUtf8(out));
        if (m.hasMatch()) {
            tcpPort = quint16(m.captured(1).toUInt());
            httpPort = quint16(m.captured(2).toUInt());
        }
    }
    ~LarkSrvProcess()
    {
        process.kill();
        process.waitForFinished(5000);
    }
    bool ok() const { return tcpPort != 0 && httpPort != 0; }

    QTemporaryDir dir;
    QProcess process;
    quint16 tcpPort = 0;
    quint16 httpPort = 0;
};

inline remote::Request request(const QString &service, const QString &op, remote::ParamList params = {})
{
    remote::Request q;
    q.service = service;
    q.operation = op;
    q.params = std::move(params);
    return q;
}

// The parameters of a login that the test servers take: every one "x".
inline remote::ParamList anyLogin()
{
    remote::ParamList login;
    for (const char *name : {"vDatabase", "vUserId", "vPassWord", "vCompany", "vVerName", "vHostName", "vHostID"})
        login.append({QString::fromLatin1(name), remote::Value::string(QStringLiteral("x"))});
    return login;
}

// A client of each transport to a ThreadServer, each with a client id of its own.
struct BothChannels
{
    explicit BothChannels(ThreadServer &srv)
    {
        tcp.setTarget(QStringLiteral("127.0.0.1"), srv.tcpPort());
        http.setTarget(QStringLiteral("127.0.0.1"), srv.httpPort());
        http.setClientId(QUuid::createUuid());
    }
    QList<remote::ClientChannel *> both() { return {&tcp, &http}; }

    remote::TcpChannel tcp{QStringLiteral("tcp")};
    remote::HttpChannel http{QStringLiteral("http")};
};

} // namespace remotetest
