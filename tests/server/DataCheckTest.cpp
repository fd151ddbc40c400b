// larksrv --check: SQLite's integrity check over a data folder with the
// server's collations, which the stock sqlite3 program lacks.
#include "support/TestPaths.h"
#include "support/LarkServerProcess.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include <sqlite3.h>

namespace {

struct CheckRun
{
    // No exit code of the check itself is expected to be -1: the value stays when the run never
    // ended, so each comparison with 0, 1 or 2 fails.
    int exitCode = -1;
    QString out;
};

CheckRun check(const QString &dir)
{
    QProcess p;
    p.start(larktest::serverPath(), {QStringLiteral("--check"), dir});
    // False after a minute, and also when the program could not be started. Leaving here destroys
    // the QProcess, which kills a child still running.
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

// The integrity check as a plain SQLite connection runs it: the first error.
QString plainCheck(const QString &file)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    QString result;
    // The missing collation may surface when the statement is prepared or at its first step, so
    // both lead to the error text. That text must be read before the finalize and close below, and
    // the column's text is copied while the row still stands.
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) != SQLITE_OK || sqlite3_step(st) != SQLITE_ROW)
        result = QString::fromUtf8(sqlite3_errmsg(db));
    else
        result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
    return result;
}

} // namespace

TEST(DataCheck, ReportsEveryDatabaseOfTheFolder)
{
    larktest::LarkServerProcess server;
    ASSERT_TRUE(server.init().isEmpty());
    const QString data = server.dataDir();
    const QString account = QDir(data).filePath(QStringLiteral("LarkData.db"));
    // Shows that the file really needs the server's collations; otherwise the "ok" below would
    // prove nothing about them.
    EXPECT_TRUE(plainCheck(account).contains(QLatin1String("collation"))) << plainCheck(account).toStdString();

    const CheckRun sound = check(data);
    EXPECT_EQ(sound.exitCode, 0) << sound.out.toStdString();
    EXPECT_TRUE(sound.out.contains(QLatin1String("AccMaster.db: ok")));
    EXPECT_TRUE(sound.out.contains(QLatin1String("LarkData.db: ok")));

    // Pages overwritten in the middle of the account set.
    {
        QFile f(account);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const qint64 size = f.size();
        ASSERT_GT(size, 64 * 1024);
        // Half the size, rounded down to a multiple of 4096: for 1000000 bytes, 499712. With more
        // than 64 KiB the 12288 bytes start at 32768 or later and end inside the file, so it keeps
        // its length and its header.
        f.seek(size / 2 - (size / 2) % 4096);
        f.write(QByteArray(3 * 4096, '\x5a'));
    }
    const CheckRun broken = check(data);
    EXPECT_EQ(broken.exitCode, 1) << broken.out.toStdString();
    EXPECT_TRUE(broken.out.contains(QLatin1String("AccMaster.db: ok")));
    // The damaged file must still be named, only without "ok", and the other database is still
    // reported beside it.
    EXPECT_FALSE(broken.out.contains(QLatin1String("LarkData.db: ok")));
    EXPECT_TRUE(broken.out.contains(QLatin1String("LarkData.db: "))) << broken.out.toStdString();

    EXPECT_EQ(check(server.filePath(QStringLiteral("nothing"))).exitCode, 2);
}
