#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "support/LarkServerProcess.h"

namespace {

// The operation-log rows of a type in an account set's database file.
int LogRows(const QString &dbFile, const char *logType)
{
    sqlite3 *db = nullptr;
    int count = -1;
    if (sqlite3_open_v2(QFile::encodeName(dbFile).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, "select count(*) from QmSysLog where LogType COLLATE BINARY = ?", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, logType, -1, SQLITE_STATIC);
            if (sqlite3_step(st) == SQLITE_ROW)
                count = sqlite3_column_int(st, 0);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return count;
}

} // namespace

// The whole program against the real server: scripted login as SYSTEM to
// LarkData, the main window with its desktop, a clean close that logs out.
TEST(Program, LogsInToTheMainWindowAndLogsOutOnClose)
{
    const QString exe = QStringLiteral(LARK_BINARY_DIR "/app/lark");
    if (!QFileInfo::exists(exe))
        GTEST_SKIP() << "lark not built";
    QTemporaryDir dir;
    larktest::LarkServerProcess server;
    const QString error = server.initAndStart();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const QString data = server.dataDir();
    const QString dbFile = QDir(data).filePath(QStringLiteral("LarkData.db"));
    const int logoutsBefore = LogRows(dbFile, "Logout");

    const QString boxes = dir.filePath(QStringLiteral("boxes.log"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LARK_MSGBOX_LOG"), boxes);
    env.insert(QStringLiteral("LARK_LOGIN_SCRIPT"), QStringLiteral("login:SYSTEM:"));
    env.insert(QStringLiteral("LARK_LOGIN_SERVER"), QStringLiteral("127.0.0.1:") + QString::number(server.tcpPort()));
    env.insert(QStringLiteral("LARK_MAIN_SCRIPT"), QStringLiteral("close"));
    QProcess lark;
    lark.setProcessEnvironment(env);
    lark.start(exe, {});
    const bool finished = lark.waitForFinished(60000);
    if (!finished)
        lark.kill();
    QFile log(boxes);
    const QString shown = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    ASSERT_TRUE(finished) << shown.toStdString();
    EXPECT_EQ(lark.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(lark.exitCode(), 0);
    // The only box is the quit question of the demo set's options.
    EXPECT_EQ(shown.trimmed().count(u'\n'), 0) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("退出"))) << shown.toStdString();
    EXPECT_EQ(LogRows(dbFile, "Logout"), logoutsBefore + 1);
    server.stop();
}
