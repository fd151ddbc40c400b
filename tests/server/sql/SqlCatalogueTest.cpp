#include "SqlFixture.h"

// The account-set list is shared by every account set: a session without the
// manager right may read it but never change it, however the SQL reaches it.
TEST_F(SqlFixture, OnlyManagersChangeTheCatalogue)
{
    sql::SqlSession clerk{QStringLiteral("CLERK"), QStringLiteral("pc1"), QStringLiteral("{c}"), false};
    sql::SqlSession manager{QStringLiteral("SYSTEM"), QStringLiteral("pc1"), QStringLiteral("{m}"), true};
    const QString rename = QStringLiteral("UPDATE AccMaster.dbo.AccountInfo SET AcName = N'改名' WHERE DataName = 'LarkData'");
    const std::vector<QString> writes = {
        rename,
        QStringLiteral("DELETE FROM AccMaster.dbo.AccountInfo"),
        QStringLiteral("INSERT INTO AccMaster.dbo.AccountInfo (DataName, AcName) VALUES ('X', 'X')"),
    };
    for (const QString &sqlText : writes) {
        SCOPED_TRACE(sqlText.toStdString());
        EXPECT_THROW(account->execute(sqlText, {}, clerk), sql::SqlError);
    }
    EXPECT_EQ(account->getRecords(QStringLiteral("SELECT AcName FROM AccMaster.dbo.AccountInfo WHERE DataName = 'LarkData'"), {},
                                  -1, clerk)
                  .rows.size(),
              1u);
    // The refusal is the session's, not the connection's: a manager's call
    // right after a clerk's goes through, and the clerk's own account set
    // stays writable for the clerk.
    EXPECT_EQ(account->execute(rename, {}, manager), 1);
    EXPECT_NO_THROW(account->execute(QStringLiteral("UPDATE QmAccountOption SET OptionValue = OptionValue"), {}, clerk));
    EXPECT_THROW(account->execute(rename, {}, clerk), sql::SqlError);
}
