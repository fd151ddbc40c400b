/*
 * Tests GetCachedServerFile against a fake server callback, inside a temporary cache folder. The
 * callback receives a scrambled name and the age of the local copy and answers with its own age,
 * adding content only if the two differ. The records in FakeFiles then show whether a call reached
 * the server and whether content was sent.
 */
#include "core/QmEncryUtils.h"
#include "core/QmPubUtils.h"
#include "core/QmServerFileCache.h"

#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The server side of FileGet: one file with an age; it sends the content
// only when the client's age differs.
struct FakeFiles
{
    QDateTime age = QDateTime(QDate(2026, 2, 1), QTime(8, 0), Qt::UTC);
    QByteArray content = "picture bytes";
    QStringList asked;
    int sent = 0;

    void install()
    {
        SetServerFileGet([this](const QString &name, const QDateTime &localAge, QByteArray &out) {
            asked.append(DecryStr(name, BuiltInEncryKey));
            if (localAge != age) {
                out = content;
                ++sent;
            }
            return age;
        });
    }
};

class ServerFileCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        saved = MyLocale.AccountCachePath;
        MyLocale.AccountCachePath = dir.path() + QStringLiteral("/LarkData/");
        files.install();
    }
    void TearDown() override
    {
        MyLocale.AccountCachePath = saved;
        // The installed callback holds a pointer to files, so it is taken out before the fixture
        // is destroyed.
        SetServerFileGet({});
    }
    QTemporaryDir dir;
    QString saved;
    FakeFiles files;
};

TEST_F(ServerFileCacheTest, FetchesOnceThenServesTheLocalCopy)
{
    const QString rel = QStringLiteral("Product Files\\{A1}\\pic.jpg");
    ASSERT_EQ(GetCachedServerFile(rel), QByteArray("picture bytes"));
    EXPECT_EQ(files.asked, QStringList{rel});
    const QString local = dir.path() + QStringLiteral("/LarkData/Product Files/{A1}/pic.jpg");
    ASSERT_TRUE(QFile::exists(local));
    // The local file takes the server's age as its modification time; the next call hands that in
    // as localAge, which is why sent stays at 1.
    EXPECT_EQ(QFileInfo(local).lastModified().toUTC(), files.age);

    EXPECT_EQ(GetCachedServerFile(rel), QByteArray("picture bytes"));
    EXPECT_EQ(files.sent, 1);

    // A newer copy on the server replaces the local one.
    files.age = files.age.addDays(1);
    files.content = "new bytes";
    EXPECT_EQ(GetCachedServerFile(rel), QByteArray("new bytes"));
    EXPECT_EQ(files.sent, 2);
}

TEST_F(ServerFileCacheTest, PathsOutsideTheCacheAreRefused)
{
    for (const QString &rel : {QStringLiteral("..\\..\\outside.txt"), QStringLiteral("a/../../outside.txt"), QString()}) {
        SCOPED_TRACE(rel.toStdString());
        EXPECT_FALSE(GetCachedServerFile(rel).has_value());
    }
    // The refusal comes before the callback is called.
    EXPECT_TRUE(files.asked.isEmpty());
    // Seen from LarkData, a/../../outside.txt ends up here, one folder higher.
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/outside.txt")));
}

}  // namespace
