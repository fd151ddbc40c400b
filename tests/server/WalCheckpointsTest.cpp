// The server's connections leave the log's checkpoints to a thread: under a
// steady run of commits the log must still be copied into the database and
// started again, never grow without end, and lose nothing.
#include "server/sql/Procedures.h"
#include "server/store/AccountSet.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTest>
#include <QTemporaryDir>
#include <QThread>

namespace {

// An account set on a connection of the server's pool, whose checkpoints
// are the thread's, with a table of the test's own.
struct WalCheckpoints : ::testing::Test {
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(sql::initDataFolder(dir.path(), &error)) << error.toStdString();
        acc = sql::AccountSet::open(dir.path(), QStringLiteral("LarkData"), sql::standardProcedures(), {}, true);
        acc->execNative(QStringLiteral("CREATE TABLE WalT (A INTEGER PRIMARY KEY, B TEXT)"));
        wal = dir.filePath(QStringLiteral("LarkData.db-wal"));
        page = acc->selectNative(QStringLiteral("PRAGMA page_size")).rows.at(0)[0].toInt64();
    }
    QTemporaryDir dir;
    std::unique_ptr<sql::AccountSet> acc;
    QString wal;
    qint64 page = 0;
};

TEST_F(WalCheckpoints, ALogUnderSteadyCommitsStaysBoundedAndKeepsEveryRow)
{
    acc->execNative(QStringLiteral("CREATE INDEX WalT_B ON WalT (B)"));
    const int commits = 4000;
    qint64 largest = 0;
    for (int i = 0; i < commits; ++i) {
        // Each commit dirties the table's and the index's last pages.
        acc->execNative(QStringLiteral("INSERT INTO WalT (A, B) VALUES (?, ?)"),
                        {db::Variant(i), db::Variant(QStringLiteral("row %1 ").arg(i).repeated(20))});
        largest = qMax(largest, QFileInfo(wal).size());
    }
    // Twice the automatic checkpoint's thousand pages, and room for a log
    // that could not start again at once while the thread was copying it;
    // the commits write several times as many pages.
    EXPECT_LT(largest, 3 * 1000 * (page + 24) + 32);
    EXPECT_GT(largest, 0);
    EXPECT_EQ(acc->selectNative(QStringLiteral("SELECT count(*), sum(A) FROM WalT")).rows.at(0)[0].toInt(), commits);
    acc.reset();
    // A connection of its own reads every row from the file.
    auto again = sql::AccountSet::open(dir.path(), QStringLiteral("LarkData"), sql::standardProcedures());
    EXPECT_EQ(again->selectNative(QStringLiteral("SELECT count(*) FROM WalT")).rows.at(0)[0].toInt(), commits);
}

// Saves that come with pauses between them, as a till's do: the thread copies
// the log in a pause, the next save starts it again from its beginning, and
// the file stays near the size that asked for the copy.
TEST_F(WalCheckpoints, TheThreadCopiesTheLogInAPauseAndTheLogStartsAgain)
{
    const qint64 frame = page + 24;
    // Each commit writes a few pages of its own (a long text overflows).
    int next = 0;
    auto commit = [&] {
        acc->execNative(QStringLiteral("INSERT INTO WalT (A, B) VALUES (?, ?)"),
                        {db::Variant(next), db::Variant(QString(int(3 * page), QChar(u'a' + next % 26)))});
        ++next;
    };
    while (QFileInfo(wal).size() < 1000 * frame)
        commit();
    // The pause: the thread's copy is done well within it.
    QThread::msleep(1500);
    const qint64 before = QFileInfo(wal).size();
    // Half the log's size again: written from the log's beginning once it
    // was copied, past its end when it was not.
    const int more = next / 2;
    for (int i = 0; i < more; ++i)
        commit();
    EXPECT_LT(QFileInfo(wal).size(), before + 100 * frame);
    EXPECT_EQ(acc->selectNative(QStringLiteral("SELECT count(*) FROM WalT")).rows.at(0)[0].toInt(), next);
}

// Saves of many rows, one after another: the thread copies what one of them
// wrote when it is idle, one that finds it still copying copies itself; the
// log never holds much more than two such saves, the database file gets
// every page, and nothing is lost.
TEST_F(WalCheckpoints, LargeSavesLeaveTheCopyToTheThreadAndTheLogStaysBounded)
{
    const qint64 frame = page + 24;
    const QString file = dir.filePath(QStringLiteral("LarkData.db"));
    auto pageCount = [&] { return acc->selectNative(QStringLiteral("PRAGMA page_count")).rows.at(0)[0].toInt64(); };
    const qint64 pagesBefore = pageCount();
    // Each save writes some 2,500 pages (a row's text fills half a page):
    // past twice the automatic size.
    const int perSave = 5000, saves = 6;
    int next = 0;
    qint64 largest = 0;
    for (int s = 0; s < saves; ++s) {
        const sql::AccountSet::LargeWrite large(*acc);
        acc->execNative(QStringLiteral("BEGIN"));
        for (int i = 0; i < perSave; ++i, ++next)
            acc->execNative(QStringLiteral("INSERT INTO WalT (A, B) VALUES (?, ?)"),
                            {db::Variant(next), db::Variant(QString(int(page / 3), QChar(u'a' + next % 26)))});
        acc->execNative(QStringLiteral("COMMIT"));
        largest = qMax(largest, QFileInfo(wal).size());
    }
    const qint64 pages = pageCount();
    const qint64 savePages = (pages - pagesBefore) / saves;
    ASSERT_GT(savePages, 2 * 1000);
    // The save that found the log still long, the one before it and what
    // an ordinary save leaves.
    EXPECT_LT(largest, (2 * savePages + 2 * 1000 + 100) * frame);
    // The last save's copy is the thread's: the database file takes every
    // page in the end.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(file).size() >= pages * page; }, 60000));
    EXPECT_EQ(acc->selectNative(QStringLiteral("SELECT count(*) FROM WalT")).rows.at(0)[0].toInt(), next);
    acc.reset();
    auto again = sql::AccountSet::open(dir.path(), QStringLiteral("LarkData"), sql::standardProcedures());
    EXPECT_EQ(again->selectNative(QStringLiteral("SELECT count(*), sum(A) FROM WalT")).rows.at(0)[0].toInt(), next);
}

}  // namespace
