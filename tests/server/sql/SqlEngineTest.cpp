/*
 * Tests what a login and a start of the server need: the password hash, the account and user
 * lists, the login check, the upgrade of an existing data folder and the provider's calls. The
 * engine is opened on the same folder that the fixture's account set already has open, and the
 * tests read through both.
 */
#include "SqlFixture.h"

#include "server/sql/SqlEngine.h"

#include <QDir>

// The results are pinned as literals, because a hash stored before a change to passwordHash() must
// still compare equal after it.
TEST(SqlPasswordHash, MatchesTheStoredForm)
{
    EXPECT_EQ(sql::passwordHash(QString()), QStringLiteral("D495655882F9D46F63A4F23FEACB0C09"));
    EXPECT_EQ(sql::passwordHash(QStringLiteral("abc")), QStringLiteral("F4A0D0C238FBED9E1D1B70B447CBEBCB"));
    // 57 bytes make one full Base64 line, which ends with CR LF too.
    EXPECT_EQ(sql::passwordHash(QString(57, u'a')), QStringLiteral("7AE32F0ADBC36EC7690828C5924A2D04"));
    // Characters outside ASCII pin the encoding in which a password is hashed.
    EXPECT_EQ(sql::passwordHash(QStringLiteral("密码")), QStringLiteral("9FACE724246E46BBB78AE4D0096BC1AB"));
}

// What the login screen needs of a new data folder: the account list, the
// users, SYSTEM with the empty password and the options of the login checks.
TEST_F(SqlFixture, DemoAccountSetPassesTheLoginChecks)
{
    sql::SqlEngine engine(dir.path());
    const db::DataPacket accounts = engine.accountInfo();
    ASSERT_EQ(accounts.rows.size(), 1u);
    EXPECT_EQ(accounts.rows[0][size_t(accounts.fieldIndex("DataName"))].toString(), QStringLiteral("LarkData"));
    EXPECT_EQ(accounts.rows[0][size_t(accounts.fieldIndex("Acremark"))].toString(), QString());
    EXPECT_EQ(accounts.rows[0][size_t(accounts.fieldIndex("UserCheck"))].toInt(), 1);

    const db::DataPacket users = engine.userInfo(QStringLiteral("LarkData"));
    // An index of -1 means there is no such field: the user list must not carry the password
    // column.
    EXPECT_EQ(users.fieldIndex("PassWord"), -1);
    // Account set and user are found whatever their case. A wrong password and an unknown user
    // both answer false, without an exception.
    EXPECT_TRUE(engine.checkLogin(QStringLiteral("LarkData"), QStringLiteral("SYSTEM"), QString()));
    EXPECT_TRUE(engine.checkLogin(QStringLiteral("larkdata"), QStringLiteral("system"), QString()));
    EXPECT_FALSE(engine.checkLogin(QStringLiteral("LarkData"), QStringLiteral("SYSTEM"), QStringLiteral("x")));
    EXPECT_FALSE(engine.checkLogin(QStringLiteral("LarkData"), QStringLiteral("NOBODY"), QString()));
    // Unlike a failed login, a name that is a path or that matches no account set throws.
    EXPECT_THROW(engine.account(QStringLiteral("../etc")), sql::SqlError);
    EXPECT_THROW(engine.account(QStringLiteral("Missing")), sql::SqlError);

    // Reads an option from the rows with an empty zdrbh. No row, or more than one, gives
    // "<missing>", so the comparison fails with a readable text instead of an index out of range.
    auto option = [&](const char *name) {
        const db::DataPacket p = rows(QStringLiteral("SELECT OptionValue FROM QmAccountOption WHERE OptionName=:P1 AND zdrbh=''"),
                                      {QString::fromLatin1(name)});
        return p.rows.size() == 1 ? p.rows[0][0].toString() : QStringLiteral("<missing>");
    };
    EXPECT_EQ(option("SysVersion"), QStringLiteral("2019-12-10"));
    EXPECT_EQ(option("QmDatabaseUpdateState"), QStringLiteral("0"));
    EXPECT_EQ(option("DeAccountType"), QStringLiteral("0"));
    EXPECT_EQ(option("SysBaseCkbh"), QStringLiteral("CK01"));
    EXPECT_TRUE(rows(QStringLiteral("SELECT Name  From SysObjects Where Type = 'TR' and "
                                    "ObjectProperty(ID, 'ExecIsTriggerDisabled')=1")).rows.empty());
}

// An existing folder keeps its rows; what later schema files add (here: a table
// and a view that are missing) is created, new tables with their seed rows.
TEST_F(SqlFixture, InitUpgradesAnExistingFolderAndProviderChecksItsName)
{
    // Without a WHERE every user is renamed, so whichever row comes first below shows whether the
    // upgrade kept the data.
    account->execute(QStringLiteral("UPDATE UserInfo SET UserName = 'kept'"), {});
    account->execNative(QStringLiteral("DROP VIEW vItem_ColorGroupMx"));
    account->execNative(QStringLiteral("DROP TABLE Item_FkFs"));
    QString error;
    // The upgrade runs while the account set is open, and the queries below use that same object:
    // it has to find the created table and view without being opened again.
    ASSERT_TRUE(sql::initDataFolder(dir.path(), &error)) << error.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT UserName FROM UserInfo")).rows[0][0].toString(), QStringLiteral("kept"));
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM Item_FkFs")).rows.size(), 2u);
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM vItem_ColorGroupMx")).rows.size(), 8u);
    // A table that was already there must not receive its seed rows a second time.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM QmAccountOption")).rows[0][0].toInt(), 23);
    // No *.new file may be left in the folder after the upgrade.
    EXPECT_FALSE(QDir(dir.path()).entryList({QStringLiteral("*.new")}).size() > 0);

    sql::SqlProvider provider(*account);
    EXPECT_EQ(provider.AS_GetProviderNames(), QStringList{QStringLiteral("DSPDBSrv")});
    // The table holds two rows: a row request returns just one of them, and a limit of 0 returns
    // none. The provider's name is matched without regard to case, and another name throws.
    EXPECT_EQ(provider.AS_RowRequest(QStringLiteral("DSPDBSrv"), QStringLiteral("SELECT * FROM Item_FkFs"), {}).rows.size(), 1u);
    EXPECT_EQ(provider.AS_GetRecords(QStringLiteral("dspdbsrv"), QStringLiteral("SELECT * FROM Item_FkFs"), {}, 0).rows.size(), 0u);
    EXPECT_THROW(provider.AS_GetRecords(QStringLiteral("Other"), QStringLiteral("SELECT 1"), {}), sql::SqlError);
}
