/*
 * Starts larksrv and checks how it ends, once by itself after printing its version and once
 * because the test that owns it was killed. For the second case the test binary runs itself again
 * as a child, which starts a server, writes the server's process id to a file named in the
 * environment and kills itself. The parent then reads that id and watches /proc until the process
 * is gone.
 */
#include "support/TestPaths.h"
#include "platform/remote/RemoteTestSupport.h"
#include "support/LarkServerProcess.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

TEST(ServerStart, VersionExitsCleanly)
{
    QProcess srv;
    srv.start(larktest::serverPath(), {QStringLiteral("--version")});
    ASSERT_TRUE(srv.waitForFinished(10000));
    EXPECT_EQ(srv.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(srv.exitCode(), 0);
    EXPECT_TRUE(srv.readAllStandardOutput().startsWith("larksrv "));
}

namespace {

// Whether the process is gone (or a zombie no one has reaped yet).
bool gone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The name in parentheses may itself hold a ')', so the last one counts. In "42 (larksrv) Z 1"
    // it is at index 11 and the state letter at 13.
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && line.mid(close + 2, 1) == "Z";
}

} // namespace

// Run by the test below as a process of its own: starts a server, tells its
// process id, and dies as a test killed for its time does, without a destructor.
TEST(ServerStart, DISABLED_TestKilledWithItsServerRunning)
{
    const QString pidFile = qEnvironmentVariable("LARK_TEST_SERVER_PID_FILE");
    ASSERT_FALSE(pidFile.isEmpty());
    remotetest::ensureApp();
    auto *server = new larktest::LarkServerProcess;
    ASSERT_TRUE(server->initAndStart().isEmpty());
    QFile out(pidFile);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray::number(server->process().processId()));
    // Closing writes out the buffered id, which SIGKILL would otherwise lose.
    out.close();
    ::raise(SIGKILL);
}

TEST(ServerStart, ATestsServerEndsWithTheTestHoweverItEnds)
{
    remotetest::ensureApp();
    QTemporaryDir dir;
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    QProcess test;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LARK_TEST_SERVER_PID_FILE"), pidFile);
    test.setProcessEnvironment(env);
    test.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
               {QStringLiteral("--gtest_also_run_disabled_tests"),
                QStringLiteral("--gtest_filter=ServerStart.DISABLED_TestKilledWithItsServerRunning")});
    ASSERT_TRUE(test.waitForFinished(180000));
    // A failed assertion in the child would exit normally, so only a death by signal shows that it
    // got as far as its SIGKILL.
    EXPECT_EQ(test.exitStatus(), QProcess::CrashExit);
    QFile in(pidFile);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << test.readAllStandardOutput().toStdString();
    const qint64 pid = in.readAll().toLongLong();
    ASSERT_GT(pid, 0);
    QElapsedTimer t;
    t.start();
    while (!gone(pid) && t.elapsed() < 5000)
        QThread::msleep(20);
    const bool ended = gone(pid);
    // `ended` is taken before this kill, so cleaning up a leftover server cannot turn the result
    // into a pass.
    if (!ended)
        ::kill(pid_t(pid), SIGKILL);
    EXPECT_TRUE(ended) << "the server outlived its test";
}
