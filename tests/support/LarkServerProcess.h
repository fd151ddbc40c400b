#pragma once
// A larksrv of a test's own: a data folder made by --init in a temporary
// folder, the server on free ports read back from its banner, killed when
// the object goes. Finds the server through TestPaths.h; returns errors as text so that both
// tests and benches can use it.

#include "support/TestPaths.h"
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

namespace larktest {

class LarkServerProcess
{
public:
    LarkServerProcess() : m_data(m_dir.filePath(QStringLiteral("data"))) {}
    // A second server over another one's data folder.
    explicit LarkServerProcess(const QString &dataDir) : m_data(dataDir) {}
    ~LarkServerProcess() { stop(); }
    LarkServerProcess(const LarkServerProcess &) = delete;
    LarkServerProcess &operator=(const LarkServerProcess &) = delete;

    // Makes the data folder; empty on success, else what went wrong.
    QString init()
    {
        QProcess p;
        endsWithTheTest(p);
        p.start(larktest::serverPath(), {QStringLiteral("--init"), m_data});
        // No limit of our own: a busy machine may take long, and a hung
        // seeding is stopped by the test's own time-out.
        if (!p.waitForFinished(-1)) {
            p.kill();
            p.waitForFinished(5000);
            return QStringLiteral("larksrv --init did not finish");
        }
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return QStringLiteral("larksrv --init failed: ") + QString::fromUtf8(p.readAllStandardError());
        return {};
    }

    // Starts the server on the data folder, with any further options;
    // empty on success.
    QString start(const QStringList &moreArgs = {})
    {
        endsWithTheTest(m_process);
        m_process.start(larktest::serverPath(),
                        QStringList{QStringLiteral("--data"), m_data, QStringLiteral("--port"), QStringLiteral("0"),
                                    QStringLiteral("--http-port"), QStringLiteral("0")}
                            + moreArgs);
        if (!m_process.waitForStarted(-1))
            return QStringLiteral("larksrv did not start: ") + m_process.errorString();
        QByteArray out;
        // Until the banner's line or the server's end, however long a busy
        // machine takes to get there.
        while (!out.contains('\n') && m_process.state() == QProcess::Running) {
            m_process.waitForReadyRead(200);
            out += m_process.readAllStandardOutput();
        }
        const QString banner = QString::fromUtf8(out);
        const auto tcp = QRegularExpression(QStringLiteral("tcp (\\d+)")).match(banner);
        if (!tcp.hasMatch())
            return QStringLiteral("no port in the larksrv banner: ") + banner
                   + QString::fromUtf8(m_process.readAllStandardError());
        m_tcpPort = quint16(tcp.captured(1).toUInt());
        const auto http = QRegularExpression(QStringLiteral("http (\\d+)")).match(banner);
        if (http.hasMatch())
            m_httpPort = quint16(http.captured(1).toUInt());
        return {};
    }

    QString initAndStart()
    {
        const QString error = init();
        return error.isEmpty() ? start() : error;
    }

    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
        m_tcpPort = 0;
        m_httpPort = 0;
    }

    quint16 tcpPort() const { return m_tcpPort; }
    quint16 httpPort() const { return m_httpPort; }
    const QString &dataDir() const { return m_data; }
    // A file beside the data folder, gone with it.
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    QProcess &process() { return m_process; }

private:
    // A process of the test ends with it whatever way the test ends: a
    // crash, an abort or a kill of the test skips every destructor, and the
    // kernel's signal on the parent's death is what is left. (It follows the
    // thread that starts the process: tests start theirs from the main
    // thread.) A parent gone before the signal was armed is caught too.
    static void endsWithTheTest(QProcess &process)
    {
        process.setChildProcessModifier([parent = ::getpid()] {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent)
                ::_exit(1);
        });
    }

    QTemporaryDir m_dir;
    QString m_data;
    QProcess m_process;
    quint16 m_tcpPort = 0;
    quint16 m_httpPort = 0;
};

} // namespace larktest
