/*
 * Checks that the demo data answers a query and that 'system' finds user SYSTEM.
 */
#include "SqlFixture.h"

TEST_F(SqlFixture, SmokeOpensDemo)
{
    const db::DataPacket p = rows(QStringLiteral("SELECT * FROM UserInfo Where UserID=:P1"), {db::Variant("system")});
    ASSERT_EQ(p.rows.size(), 1u);
    EXPECT_EQ(p.rows[0][size_t(p.fieldIndex("UserID"))].toString(), QStringLiteral("SYSTEM"));
}
