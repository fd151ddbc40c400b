/*
 * Drives backup, restore, upgrade and drop of an account set over TCP against a server in this
 * process, then checks both the answers and the files left on disk. The fixture prepares a data
 * folder, starts the server on it and adds a user by plain SQL. Tests then work on two sides:
 * requests go through the channel, while exec and userName open the live database file themselves,
 * past the server. A login has to come before the other requests, because it points the channel at
 * the server and decides whose rights count.
 */
#include "platform/remote/Channel.h"
#include "platform/remote/RemoteTestSupport.h"
#include "server/AccountAdmin.h"
#include "server/LarkServer.h"
#include "server/store/AccountSet.h"
#include "server/sql/SqlFunctions.h"
#include "support/LarkServerThread.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

using namespace remote;

// googletest finds this through QString's own namespace, so it has to stay outside the anonymous
// one below. Without it a failed comparison would not show the string as readable text.
static void PrintTo(const QString &s, std::ostream *os)
{
    *os << s.toStdString();
}

namespace {

// The real server on a thread of this process over a fresh data folder, the
// demo account set with one more user "clerk" who has no manager right.
class AccountAdmin : public ::testing::Test
{
protected:
    // The folder must hold its databases before the server starts on it, and live must be set
    // before exec can open the file.
    void SetUp() override
    {
        remotetest::ensureApp();
        const QString data = dir.filePath(QStringLiteral("data"));
        QString error;
        ASSERT_TRUE(sql::initDataFolder(data, &error)) << error.toStdString();
        ASSERT_TRUE(server.start(data, [](const larksrv::LoginInput &) {}));
        live = QDir(data).filePath(QStringLiteral("LarkData.db"));
        // With IsAdmin 0 and no UserPower row the clerk starts without rights; the tests add them
        // step by step.
        exec("INSERT INTO UserInfo(UserID, UserName, IsAdmin, TimeInsert, IdenGuid) VALUES('clerk', 'Clerk', 0, getdate(), newid())");
    }

    // Opens and closes a connection of its own for the one statement, so the fixture holds none on
    // the file when a restore or drop replaces or removes it. A failing statement is reported and
    // the test goes on.
    void exec(const char *sql)
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(live).constData(), &db), SQLITE_OK);
        // SQLite has no getdate() or newid() of its own; the inserts that use them fail without
        // this.
        sql::registerTsqlFunctions(db);
        char *err = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
        sqlite3_free(err);
        sqlite3_close(db);
    }

    // Reads the name from the file itself, so it shows what is stored and not what the server
    // answers. An unknown user gives a null string, which matches none of the expected names.
    QString userName(const char *userId)
    {
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(live).constData(), &db);
        sql::registerTsqlFunctions(db);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "SELECT UserName FROM UserInfo WHERE UserID=?1", -1, &st, nullptr);
        // SQLITE_STATIC makes SQLite keep the pointer without a copy, so userId must outlive the
        // statement, which is finalized below.
        sqlite3_bind_text(st, 1, userId, -1, SQLITE_STATIC);
        QString name;
        if (sqlite3_step(st) == SQLITE_ROW)
            name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        // The statement goes first: sqlite3_close refuses to close a connection that still has
        // one.
        sqlite3_finalize(st);
        sqlite3_close(db);
        return name;
    }

    // Sends all seven parameters, with null strings for those other than user and database. The
    // answer is not looked at: a refusal throws Error, which fails the test. Called again on the
    // same channel, it changes the session's user.
    void login(TcpChannel &channel, const QString &user)
    {
        channel.setTarget(QStringLiteral("127.0.0.1"), server.tcpPort());
        Request q;
        q.service = QStringLiteral("QmLoginSrv");
        q.operation = QStringLiteral("Login");
        for (const char *name : {"vDatabase", "vUserId", "vPassWord", "vCompany", "vVerName", "vHostName", "vHostID"})
            q.params.append({QString::fromLatin1(name),
                             Value::string(QLatin1String(name) == QLatin1String("vUserId")    ? user
                                           : QLatin1String(name) == QLatin1String("vDatabase") ? QStringLiteral("LarkData")
                                                                                               : QString())});
        channel.call(q);
    }

    // The answer text of a backup or restore; a refused call gives "error: " and its text.
    QString run(TcpChannel &channel, const QString &operation, const QString &file, const QString &db = "LarkData")
    {
        Request q;
        q.service = QStringLiteral("QmDASrv");
        q.operation = operation;
        q.params.append({QStringLiteral("vDBName"), Value::string(db)});
        q.params.append({QStringLiteral("vFileName"), Value::string(file)});
        // The last parameter depends on the operation; whatever is not a backup is sent with the
        // restore's vPath.
        if (operation == QLatin1String("DatabaseBackup"))
            q.params.append({QStringLiteral("vBackupSys"), Value::boolean(false)});
        else
            q.params.append({QStringLiteral("vPath"), Value::string(QString())});
        // Three outcomes become one string: empty for success, plain text for a job that failed,
        // "error: " in front for a refused call. Tests of rights look for that prefix, so a job
        // that merely failed does not pass as a refusal.
        try {
            const ParamList answer = channel.call(q);
            const Value *result = findParam(answer, QStringLiteral("Result"));
            return result ? result->toString() : QStringLiteral("no result");
        } catch (const Error &e) {
            return QStringLiteral("error: ") + e.message();
        }
    }

    // Declared before the server so that it is destroyed after it: the folder is not removed under
    // a running server.
    QTemporaryDir dir;
    larktest::LarkServerThread server;
    QString live;
};

} // namespace

TEST_F(AccountAdmin, BackupThenRestoreGivesBackTheData)
{
    TcpChannel admin{QStringLiteral("tcp")};
    login(admin, QStringLiteral("SYSTEM"));
    // A path of the client's machine: only its file name is used.
    EXPECT_EQ(run(admin, QStringLiteral("DatabaseBackup"), QStringLiteral("C:\\Backup\\演示帐套(LarkData)2026-12-14.dat")),
              QString());
    // The server must cut the Windows path at its backslashes whatever system it runs on: of
    // C:\Backup\演示帐套(LarkData)2026-12-14.dat the part after the last one is left.
    const QString kept = QDir(larksrv::backupFolder(dir.filePath(QStringLiteral("data"))))
                             .filePath(QStringLiteral("演示帐套(LarkData)2026-12-14.dat"));
    ASSERT_TRUE(QFile::exists(kept));

    exec("UPDATE UserInfo SET UserName='changed' WHERE UserID='clerk'");
    // Stops here if the change did not reach the file, since finding "Clerk" after the restore
    // would then prove nothing.
    ASSERT_EQ(userName("clerk"), QStringLiteral("changed"));
    EXPECT_EQ(run(admin, QStringLiteral("DatabaseRestore"), QStringLiteral("演示帐套(LarkData)2026-12-14.dat")), QString());
    EXPECT_EQ(userName("clerk"), QStringLiteral("Clerk"));

    // Failures are answered as text, the account set untouched.
    EXPECT_NE(run(admin, QStringLiteral("DatabaseRestore"), QStringLiteral("missing.dat")), QString());
    // Unlike missing.dat this file exists, so the restore has to fail on its content.
    QFile junk(QDir(larksrv::backupFolder(dir.filePath(QStringLiteral("data")))).filePath(QStringLiteral("junk.dat")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a database at all, not even close to one");
    junk.close();
    EXPECT_NE(run(admin, QStringLiteral("DatabaseRestore"), QStringLiteral("junk.dat")), QString());
    EXPECT_EQ(userName("clerk"), QStringLiteral("Clerk"));
}

// Goes from no right through two near misses to the granted right, changing one thing at a time,
// so that a refusal or a pass can be put down to that change.
TEST_F(AccountAdmin, TheServerChecksTheRightAndTheAccountSet)
{
    TcpChannel admin{QStringLiteral("tcp")};
    login(admin, QStringLiteral("SYSTEM"));
    // The restores below need a.dat, and it holds the clerk's first name and no UserPower row for
    // him.
    ASSERT_EQ(run(admin, QStringLiteral("DatabaseBackup"), QStringLiteral("a.dat")), QString());

    // One process is one session: logging in again changes its user.
    TcpChannel &clerk = admin;
    login(clerk, QStringLiteral("clerk"));
    // A mark made after the backup: were a refused restore carried out all the same, the name
    // would fall back to "Clerk".
    exec("UPDATE UserInfo SET UserName='after backup' WHERE UserID='clerk'");
    EXPECT_TRUE(run(clerk, QStringLiteral("DatabaseRestore"), QStringLiteral("a.dat")).startsWith(QLatin1String("error: ")));
    EXPECT_TRUE(run(clerk, QStringLiteral("DatabaseBackup"), QStringLiteral("b.dat")).startsWith(QLatin1String("error: ")));
    EXPECT_EQ(userName("clerk"), QStringLiteral("after backup"));

    // A module whose name only ends like the user manager's gives no right.
    exec("INSERT INTO UserPower(UserID, ModuleKey_, PowerID, IsChecked, IdenGuid) VALUES('clerk', '009NOther-901MQySysUserManger-', 'acOpen', 1, newid())");
    EXPECT_TRUE(run(clerk, QStringLiteral("DatabaseBackup"), QStringLiteral("b.dat")).startsWith(QLatin1String("error: ")));
    // Removed so that the steps below rest on one UserPower row, that of the real module.
    exec("DELETE FROM UserPower WHERE UserID='clerk' AND ModuleKey_='009NOther-901MQySysUserManger-'");

    // A right listed but not ticked is no right.
    exec("INSERT INTO UserPower(UserID, ModuleKey_, PowerID, IsChecked, IdenGuid) VALUES('clerk', '009NOther-900MSysUserManger-', 'acOpen', 0, newid())");
    EXPECT_TRUE(run(clerk, QStringLiteral("DatabaseBackup"), QStringLiteral("b.dat")).startsWith(QLatin1String("error: ")));

    // The right granted, the same call passes.
    exec("UPDATE UserPower SET IsChecked=1 WHERE UserID='clerk'");
    // The restore brings back UserPower too, as it was before the grant, so the clerk loses his
    // right by his own call. The next steps therefore log in as SYSTEM.
    EXPECT_EQ(run(clerk, QStringLiteral("DatabaseRestore"), QStringLiteral("a.dat")), QString());
    EXPECT_EQ(userName("clerk"), QStringLiteral("Clerk"));

    // Only the account set of the session, and no path leaves the backup folder.
    login(admin, QStringLiteral("SYSTEM"));
    EXPECT_TRUE(run(admin, QStringLiteral("DatabaseBackup"), QStringLiteral("x.dat"), QStringLiteral("../AccMaster"))
                    .startsWith(QLatin1String("error: ")));
    // A path in the file name is no ground for refusal, unlike one in the database name above: its
    // folders are dropped and escape.dat lands in the backup folder.
    EXPECT_EQ(run(admin, QStringLiteral("DatabaseBackup"), QStringLiteral("../../escape.dat")), QString());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("escape.dat"))));
    EXPECT_TRUE(QFile::exists(QDir(larksrv::backupFolder(dir.filePath(QStringLiteral("data")))).filePath(QStringLiteral("escape.dat"))));
}

// The report groups, favourites and message texts the main window reads.
TEST_F(AccountAdmin, ANewAccountSetHasTheMainWindowsRows)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(live).constData(), &db), SQLITE_OK);
    sql::registerTsqlFunctions(db);
    // Gives -1 when the text cannot be prepared or yields no row, so a missing table fails the
    // checks below and is not taken for an empty one.
    auto count = [db](const char *sql) {
        sqlite3_stmt *st = nullptr;
        int n = -1;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        return n;
    };
    EXPECT_GE(count("SELECT count(*) FROM QmModule WHERE Parent='005NReport-'"), 4);
    EXPECT_GE(count("SELECT count(*) FROM QmModule WHERE IsNaviRptShow<>0"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM QmMessages WHERE ObjID IN ('Infomain_Single','Infomain_Exit','InfoMain_ReportFav')"), 3);
    sqlite3_close(db);
}

// The same request objects are sent by both users, so the user alone decides between refusal and
// success.
TEST_F(AccountAdmin, UpgradeAndDropAskForTheRightToo)
{
    TcpChannel channel{QStringLiteral("tcp")};
    login(channel, QStringLiteral("SYSTEM"));
    Request update;
    update.service = QStringLiteral("QmDASrv");
    update.operation = QStringLiteral("AccountUpdate");
    update.params = {{QStringLiteral("vDBName"), Value::string(QStringLiteral("LarkData"))},
                     {QStringLiteral("vVerName"), Value::string(QString())},
                     {QStringLiteral("vBackUp"), Value::boolean(true)},
                     {QStringLiteral("vReIndex"), Value::boolean(true)}};
    const ParamList answer = channel.call(update);
    EXPECT_TRUE(findParam(answer, QStringLiteral("Result"))->toBool());
    // vBackUp was true, so the upgrade must have left one copy of the data behind.
    EXPECT_EQ(QDir(larksrv::backupFolder(dir.filePath(QStringLiteral("data"))))
                  .entryList({QStringLiteral("LarkData-before-upgrade-*")}).size(), 1);

    Request drop;
    drop.service = QStringLiteral("QmDASrv");
    drop.operation = QStringLiteral("DatabaseDrop");
    drop.params = {{QStringLiteral("vDBName"), Value::string(QStringLiteral("LarkData"))}};
    login(channel, QStringLiteral("clerk"));
    // Called directly and not through run, which would turn the Error into text.
    EXPECT_THROW(channel.call(drop), Error);
    EXPECT_THROW(channel.call(update), Error);
    EXPECT_TRUE(QFile::exists(live));

    // Dropped, the account set's data stays in the backup folder.
    login(channel, QStringLiteral("SYSTEM"));
    // A refusal would throw here and fail the test.
    channel.call(drop);
    EXPECT_FALSE(QFile::exists(live));
    EXPECT_EQ(QDir(larksrv::backupFolder(dir.filePath(QStringLiteral("data"))))
                  .entryList({QStringLiteral("LarkData-dropped-*")}).size(), 1);
}
