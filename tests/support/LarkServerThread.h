#pragma once
// larksrv's server object on a thread of this process, on free ports over a
// data folder: for tests that need the handlers without the program. The
// server lives and dies on its own thread, as its sockets require.

#include "server/LarkServer.h"

#include <QObject>
#include <QThread>

namespace larktest {

class LarkServerThread
{
public:
    LarkServerThread()
    {
        m_anchor.moveToThread(&m_thread);
        m_thread.start();
    }
    ~LarkServerThread()
    {
        stop();
        m_thread.quit();
        m_thread.wait();
    }
    LarkServerThread(const LarkServerThread &) = delete;
    LarkServerThread &operator=(const LarkServerThread &) = delete;

    // False when the server could not listen.
    bool start(const QString &dataDir, larksrv::Authenticator authenticator = {})
    {
        larksrv::Options options;
        options.tcpPort = 0;
        options.httpPort = 0;
        options.dataDir = dataDir;
        bool ok = false;
        QMetaObject::invokeMethod(&m_anchor, [&] {
            m_server = new larksrv::LarkServer(options);
            if (authenticator)
                m_server->setAuthenticator(std::move(authenticator));
            ok = m_server->start();
        }, Qt::BlockingQueuedConnection);
        return ok;
    }

    void stop()
    {
        if (!m_server)
            return;
        QMetaObject::invokeMethod(&m_anchor, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_server = nullptr;
    }

    larksrv::LarkServer *server() const { return m_server; }
    quint16 tcpPort() const { return m_server ? m_server->tcpPort() : 0; }

private:
    QThread m_thread;
    QObject m_anchor;
    larksrv::LarkServer *m_server = nullptr;
};

} // namespace larktest
