/*
 * Runs the larksrv binary as a child process with one command line at a time and judges it by its
 * exit code, its stderr and the folder it leaves behind.
 */
#include "support/TestPaths.h"
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Gives -1 for a start that fails, a crash or a run past 10 seconds, so a server that accepts a
// bad option and keeps running cannot pass for exit code 2. In the time-out branch `err` stays
// untouched.
int runLarksrv(const QStringList &args, QByteArray *err = nullptr)
{
    QProcess srv;
    srv.start(larktest::serverPath(), args);
    if (!srv.waitForFinished(10000)) {
        srv.kill();
        srv.waitForFinished();
        return -1;
    }
    if (err)
        *err = srv.readAllStandardError();
    return srv.exitStatus() == QProcess::NormalExit ? srv.exitCode() : -1;
}

} // namespace

TEST(ServerOptions, InitCreatesTheDataFolder)
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("a/b"));
    EXPECT_EQ(runLarksrv({QStringLiteral("--init"), data}), 0);
    EXPECT_TRUE(QDir(data).exists());
}

TEST(ServerOptions, BadOptionsAreRefused)
{
    // 70000 lies above 65535, the highest TCP port.
    const QList<QStringList> cases{
        {QStringLiteral("--port"), QStringLiteral("70000")},
        {QStringLiteral("--http-port"), QStringLiteral("x")},
        {QStringLiteral("--bind"), QStringLiteral("not-an-address")},
        {QStringLiteral("--session-timeout"), QStringLiteral("0")},
    };
    for (const QStringList &args : cases) {
        QByteArray err;
        EXPECT_EQ(runLarksrv(args, &err), 2) << args.join(' ').toStdString();
        EXPECT_TRUE(err.startsWith("larksrv: invalid")) << err.toStdString();
    }
}
