#include "SqlFixture.h"

#include "server/sql/SqlFlow.h"

#include <vector>

// RAISERROR's message takes its arguments as SQL Server places them.
TEST(RaisedMessage, ArgumentsTakeTheirPlaces)
{
    struct Case {
        const char *format;
        std::vector<db::Variant> args;
        const char *message;
    };
    const Case cases[] = {
        {"商品 %s 库存不足: %d", {QStringLiteral("HP001"), 5}, "商品 HP001 库存不足: 5"},
        {"[%5s][%-4d][%.2s][%05d]", {QStringLiteral("ab"), 7, QStringLiteral("xyz"), 42}, "[   ab][7   ][xy][00042]"},
        {"%i%% of %u, %x %X %o", {50, 200, 255, 255, 8}, "50% of 200, ff FF 10"},
        {"%*d|%-*s|", {4, 3, 3, QStringLiteral("a")}, "   3|a  |"},
        {"%+d %ld %hd", {3, qint64(1) << 40, 2}, "+3 1099511627776 2"},
        {"missing %s and %d", {db::Variant()}, "missing (null) and (null)"},
        {"a %d from a text", {QStringLiteral("12")}, "a 12 from a text"},
        {"not a placeholder: %q 100% %", {}, "not a placeholder: %q 100% %"},
        {"no arguments", {1, 2}, "no arguments"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sql::raisedMessage(QString::fromUtf8(c.format), c.args), QString::fromUtf8(c.message)) << c.format;
}

// The same text on the same schema is translated once; a schema read again
// (or a copy of one) starts afresh, and the texts kept are bounded.
TEST_F(SqlFixture, TranslationsAreKeptPerSchemaAndBounded)
{
    const sql::SchemaInfo &schema = account->schema();
    const QString text = QStringLiteral("Execute GetTillScan :P1, :P2, :P3, :P4, :P5");
    const auto first = sql::translateKept(text, schema);
    EXPECT_EQ(sql::translateKept(text, schema), first);
    EXPECT_EQ(first->parameterCount, 5);
    // A text that differs only in case or blanks is another text.
    EXPECT_NE(sql::translateKept(text + u' ', schema), first);

    const sql::SchemaInfo copy = schema;
    EXPECT_NE(sql::translateKept(text, copy), first);

    // A change of the schema makes the account set read it again.
    account->execute(QStringLiteral("CREATE TABLE KeptProbe (a int)"), {});
    EXPECT_NE(sql::translateKept(text, account->schema()), first);

    const sql::SchemaInfo &now = account->schema();
    const auto kept = sql::translateKept(QStringLiteral("SELECT 0"), now);
    for (int i = 1; i <= sql::TranslationCache::kCapacity; ++i)
        sql::translateKept(QStringLiteral("SELECT %1").arg(i), now);
    EXPECT_NE(sql::translateKept(QStringLiteral("SELECT 0"), now), kept);  // the oldest went
    const auto newest = sql::translateKept(QStringLiteral("SELECT %1").arg(sql::TranslationCache::kCapacity), now);
    EXPECT_EQ(sql::translateKept(QStringLiteral("SELECT %1").arg(sql::TranslationCache::kCapacity), now), newest);
}

// A loop's rounds are counted for the whole batch; past the limit the batch
// fails and rolls back, whatever its loops wrote.
TEST_F(SqlFixture, LoopLimitEndsARunawayBatch)
{
    const int before = sql::loopLimit();
    sql::setLoopLimit(50);
    try {
        account->execute(QStringLiteral("WHILE 1 = 1 INSERT INTO Item_HpSex (ItemBh, ItemName) VALUES (NEWID(), 'runaway')"), {});
        ADD_FAILURE() << "no error";
    } catch (const sql::SqlError &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("WHILE stopped after 50 rounds"))) << e.what();
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Item_HpSex WHERE ItemName = 'runaway'")).rows[0][0].toInt(), 0);
    sql::setLoopLimit(0);  // no limit
    EXPECT_EQ(rows(QStringLiteral("DECLARE @i int = 0 WHILE @i < 200 SET @i = @i + 1 SELECT @i")).rows[0][0].toInt(), 200);
    sql::setLoopLimit(before);
}
