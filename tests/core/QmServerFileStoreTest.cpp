// The server's file store through the client's file cache, on the real
// larksrv: files put under a scrambled name come back, names that would
// leave the store are refused, and the scrambler key is the setting both
// ends share.
#include "TestApp.h"

#include "core/QmEncryUtils.h"
#include "core/QmFormDataLink.h"
#include "core/QmServerFileCache.h"
#include "platform/remote/LarkSrvTypes.h"
#include "support/ClientServerSuite.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ServerFileStore : public larktest::ClientServerSuite
{
protected:
    static void SetUpTestSuite()
    {
        ensureTestApp();
        ClientServerSuite::SetUpTestSuite();
    }

    void SetUp() override
    {
        ClientServerSuite::SetUp();
        QmFormDataLinkInitialize();
        saved = MyLocale.AccountCachePath;
        MyLocale.AccountCachePath = cache.path() + QStringLiteral("/LarkData/");
    }

    void TearDown() override
    {
        SetEncryDefaultKey({});
        MyLocale.AccountCachePath = saved;
        ClientServerSuite::TearDown();
    }

    void put(const QString &name, const QByteArray &body)
    {
        DBSrvProxy->FilePut(EncryStr(name), body, remote::toDays(QDateTime(QDate(2026, 3, 1), QTime(9, 30))));
    }

    QString stored(const QString &name) const
    {
        return QDir(server->dataDir()).filePath(QStringLiteral("Files/LarkData/") + name);
    }

    QTemporaryDir cache;
    QString saved;
};

TEST_F(ServerFileStore, FilesPutComeBackThroughTheCacheAndAnEmptyPutRemovesThem)
{
    const QString name = QStringLiteral("Product Files\\{G1}\\货品.jpg");
    put(name, "picture");
    EXPECT_TRUE(QFile::exists(stored(QStringLiteral("Product Files/{G1}/货品.jpg"))));
    EXPECT_EQ(GetCachedServerFile(name), QByteArray("picture"));
    // The cached copy has the server's time: the next read sends no body.
    QByteArray body;
    const double age = DBSrvProxy->FileGet(EncryStr(name), remote::toDays(QDateTime(QDate(2026, 3, 1), QTime(9, 30))), body);
    EXPECT_NEAR(age, remote::toDays(QDateTime(QDate(2026, 3, 1), QTime(9, 30))), 1e-8);
    EXPECT_TRUE(body.isEmpty());
    EXPECT_EQ(GetCachedServerFile(name), QByteArray("picture"));

    put(name, QByteArray());
    EXPECT_FALSE(QFile::exists(stored(QStringLiteral("Product Files/{G1}/货品.jpg"))));
    // A file the server does not have: the empty date and no body.
    EXPECT_NEAR(DBSrvProxy->FileGet(EncryStr(name), 0, body), 2.0, 1e-9);
    EXPECT_TRUE(body.isEmpty());
}

TEST_F(ServerFileStore, NamesThatLeaveTheStoreAreRefused)
{
    for (const char *name : {"..\\..\\escape.txt", "a/../../escape.txt", "/tmp/escape.txt", "C:\\escape.txt", ".."}) {
        SCOPED_TRACE(name);
        EXPECT_ANY_THROW(put(QString::fromLatin1(name), "x"));
        QByteArray body;
        EXPECT_ANY_THROW(DBSrvProxy->FileGet(EncryStr(QString::fromLatin1(name)), 0, body));
    }
    EXPECT_FALSE(QFile::exists(QDir(server->dataDir()).filePath(QStringLiteral("../escape.txt"))));
    EXPECT_FALSE(QFile::exists(QDir(server->dataDir()).filePath(QStringLiteral("Files/escape.txt"))));
    // A name that is not a scrambled text at all.
    EXPECT_ANY_THROW(DBSrvProxy->FilePut(QStringLiteral("not scrambled"), "x", 0));
}

// A server whose file names are scrambled with a key of its own.
class ServerFileStoreWithKey : public ServerFileStore
{
protected:
    static void SetUpTestSuite()
    {
        ensureTestApp();
        larktest::EnsureWidgetApplication();
        startSuiteServer({}, {QStringLiteral("--encry-key"), QStringLiteral("ShopKey7")});
    }
};

TEST_F(ServerFileStoreWithKey, TheClientScramblesWithItsConfiguredKey)
{
    const QString name = QStringLiteral("Other Files\\note.txt");
    // Scrambled with another key the name means nothing to the server.
    EXPECT_EQ(GetCachedServerFile(name), std::nullopt);
    SetEncryDefaultKey(QStringLiteral("ShopKey7"));
    put(name, "note");
    EXPECT_TRUE(QFile::exists(stored(QStringLiteral("Other Files/note.txt"))));
    EXPECT_EQ(GetCachedServerFile(name), QByteArray("note"));
}

} // namespace
