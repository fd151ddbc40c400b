/*
 * Runs account-set backups and restores as background jobs against a real server, and checks both
 * their outcome and the state they leave behind. Each test first logs in over the fixture's
 * channel, then hands run() a function that starts one job. run() keeps the event loop going until
 * the job reports its end and returns the result with the progress texts. The job uses the same
 * channel as the login, so the user logged in decides what the server permits. The last test
 * checks the proposed file name and needs no server.
 */
#include <gtest/gtest.h>

#include "platform/remote/Channel.h"
#include "platform/remote/Message.h"
#include "platform/remote/RemoteClient.h"
#include "platform/remote/RemoteTestSupport.h"
#include "shell/SysAccountJob.h"
#include "support/ServerSuite.h"

#include <QDir>
#include <QFile>
#include <QTimer>

using namespace remote;

namespace {

// The real larksrv over a data folder with the demo account set, with development logins for
// SYSTEM (administrator of the demo account set) and "clerk" (no rights).
class AccountJob : public larktest::FreshServerTest
{
protected:
    // The application object has to exist before timers and the event loop are used, and the base
    // class must have started the server before port can be given to the channel.
    void SetUp() override
    {
        remotetest::ensureApp();
        FreshServerTest::SetUp();
        channel.setTarget("127.0.0.1", port);
        receiver.setInterval(20);
    }

    DevUsers devUsers() const override
    {
        // login() sends one fixed password for whichever user it is given, so both entries must
        // carry that same password.
        return {{QStringLiteral("SYSTEM"), QStringLiteral("pw")}, {QStringLiteral("clerk"), QStringLiteral("pw")}};
    }

    // Must come before run(). The reply is not examined, and parameters other than database, user
    // and password are sent as empty strings.
    void login(const QString &user)
    {
        Request q;
        q.service = "QmLoginSrv";
        q.operation = "Login";
        for (const char *name : {"vDatabase", "vUserId", "vPassWord", "vCompany", "vVerName", "vHostName", "vHostID"})
            q.params.append({QString::fromLatin1(name),
                             Value::string(QLatin1String(name) == QLatin1String("vUserId")     ? user
                                           : QLatin1String(name) == QLatin1String("vDatabase") ? QString("LarkData")
                                           : QLatin1String(name) == QLatin1String("vPassWord") ? QString("pw")
                                                                                               : QString())});
        channel.call(q);
    }

    // done is kept apart from ok so that a job that never reported can be told from one that
    // reported a failure.
    struct Outcome
    {
        bool done = false;
        bool ok = false;
        QString error;
        QStringList progress;
    };

    // The job lives only inside this call and its callbacks write to the local outcome, so nothing
    // may report after the return. On a timeout done stays false.
    Outcome run(const std::function<void(TSysAccountJob &)> &start)
    {
        Outcome outcome;
        TSysAccountJob job(&message, &channel, &receiver);
        job.TimerAsync->setInterval(300);
        job.OnProgress = [&](const QString &msg) { outcome.progress << msg; };
        job.OnFinished = [&](TSysAccountJob::TKind, bool ok, const QString &error) {
            outcome.done = true;
            outcome.ok = ok;
            outcome.error = error;
        };
        start(job);
        // Checked before the event loop runs again: starting must leave the job pending, not
        // finish it on the spot.
        EXPECT_TRUE(job.Running());
        remotetest::waitUntil([&] { return outcome.done; }, 10000);
        EXPECT_FALSE(job.Running());
        // A timer still active here would go on polling for a job that has ended.
        EXPECT_FALSE(job.TimerAsync->isActive());
        return outcome;
    }

    // run() passes pointers to these three to its job, which is destroyed before they are.
    TcpChannel channel{"tcp"};
    BinMessage message;
    EventReceiver receiver;
};

} // namespace

TEST_F(AccountJob, BackupAndRestoreRunAsPolledJobs)
{
    login("SYSTEM");
    // The path is in Windows form, but only its last part counts: the server stores
    // "demo(LarkData).dat" in its own Backup folder.
    Outcome backup = run([](TSysAccountJob &job) { job.StartBackup("LarkData", "C:\\tmp\\demo(LarkData).dat", false); });
    EXPECT_TRUE(backup.done);
    EXPECT_TRUE(backup.ok) << backup.error.toStdString();
    EXPECT_TRUE(backup.progress.contains("demo(LarkData).dat")) << backup.progress.join('|').toStdString();
    EXPECT_TRUE(QFile::exists(server->filePath("data/Backup/demo(LarkData).dat")));

    // Restores the file the backup above has just made, so the order of the two steps matters.
    Outcome restore = run([](TSysAccountJob &job) { job.StartRestore("LarkData", "demo(LarkData).dat"); });
    EXPECT_TRUE(restore.ok) << restore.error.toStdString();

    // A failed job reports its reason and leaves the form ready again.
    Outcome missing = run([](TSysAccountJob &job) { job.StartRestore("LarkData", "none.dat"); });
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.error.contains("none.dat")) << missing.error.toStdString();
}

// The job starts normally for this user; the refusal comes back as the error text of a finished
// job, not as an exception from the start.
TEST_F(AccountJob, TheServerRefusesARestoreWithoutTheRight)
{
    login("clerk");
    Outcome restore = run([](TSysAccountJob &job) { job.StartRestore("LarkData", "demo.dat"); });
    EXPECT_FALSE(restore.ok);
    EXPECT_TRUE(restore.error.contains("No right")) << restore.error.toStdString();
}

// "[01]" becomes "(01)", and the database name follows in round brackets before the date. The
// expected folder goes through toNativeSeparators so that the comparison also holds where the
// separator is a backslash.
TEST(ProposedBackupFileName, BracketsBecomeRound)
{
    EXPECT_EQ(ProposedBackupFileName("/srv/backup", "[01]演示帐套", "LarkData", QDate(2026, 12, 14)),
              QDir::toNativeSeparators("/srv/backup/") + "(01)演示帐套(LarkData)2026-12-14.dat");
}
