// The procedures' statements are kept on the connection from one call to the
// next. Another connection changing the schema, a failed write and a flood of
// texts built from arguments must not make a kept statement answer wrongly or
// leave a read open.
#include "server/sql/Procedures.h"
#include "server/sql/SqlError.h"
#include "server/store/AccountSet.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

struct TwoConnections : ::testing::Test {
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(sql::initDataFolder(dir.path(), &error)) << error.toStdString();
        auto writes = std::make_shared<std::recursive_mutex>();
        for (auto *acc : {&a, &b})
            *acc = sql::AccountSet::open(dir.path(), QStringLiteral("LarkData"), sql::standardProcedures(), writes);
    }
    // One call of the server on `acc`, as the engine runs it.
    db::DataPacket select(sql::AccountSet &acc, const QString &text)
    {
        acc.beginCall(0);
        db::DataPacket p = acc.selectNative(text);
        acc.endCall();
        return p;
    }
    QTemporaryDir dir;
    std::unique_ptr<sql::AccountSet> a, b;
};

const QString kAll = QStringLiteral("SELECT * FROM KeptT ORDER BY A");

TEST_F(TwoConnections, AKeptStatementFollowsTheSchemaAnotherConnectionChanged)
{
    a->execNative(QStringLiteral("CREATE TABLE KeptT (A INTEGER)"));
    a->execNative(QStringLiteral("INSERT INTO KeptT (A) VALUES (?)"), {db::Variant(1)});
    EXPECT_EQ(select(*a, kAll).fields.size(), 1);

    b->execNative(QStringLiteral("ALTER TABLE KeptT ADD COLUMN B TEXT"));
    b->execNative(QStringLiteral("UPDATE KeptT SET B = 'x'"));
    a->execNative(QStringLiteral("INSERT INTO KeptT (A) VALUES (?)"), {db::Variant(2)});
    const db::DataPacket after = select(*a, kAll);
    ASSERT_EQ(after.fields.size(), 2);
    ASSERT_EQ(after.rows.size(), 2u);
    EXPECT_EQ(after.rows[0][1].toString(), QStringLiteral("x"));
    EXPECT_TRUE(after.rows[1][1].isNull());
    // The translator's schema of the connection follows too.
    EXPECT_EQ(a->getRecords(QStringLiteral("SELECT B FROM KeptT WHERE A = 1"), {}).rows.at(0)[0].toString(), QStringLiteral("x"));

    b->execNative(QStringLiteral("DROP TABLE KeptT"));
    try {
        select(*a, kAll);
        ADD_FAILURE() << "a statement of a dropped table ran";
    } catch (const sql::SqlError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("no such table"))) << e.message().toStdString();
    }
}

TEST_F(TwoConnections, AFailedWriteLeavesNoReadOpen)
{
    a->execNative(QStringLiteral("CREATE TABLE KeptT (A INTEGER PRIMARY KEY)"));
    const QString insert = QStringLiteral("INSERT INTO KeptT (A) VALUES (?)");
    a->execNative(insert, {db::Variant(1)});
    EXPECT_THROW(a->execNative(insert, {db::Variant(1)}), sql::SqlError);
    EXPECT_EQ(select(*a, kAll).rows.size(), 1u);
    // Were either statement of `a` still open, it would read its old snapshot.
    b->execNative(insert, {db::Variant(2)});
    EXPECT_EQ(select(*a, kAll).rows.size(), 2u);
    a->execNative(insert, {db::Variant(3)});
    EXPECT_EQ(select(*b, kAll).rows.size(), 3u);
}

TEST_F(TwoConnections, ManyTextsEachAnswerTheirOwn)
{
    // More texts than the connection keeps: each still answers its own.
    for (int round = 0; round < 2; ++round)
        for (int k = 0; k < 600; k += 7) {
            const db::DataPacket p = a->selectNative(QStringLiteral("SELECT ? + %1").arg(k), {db::Variant(round)});
            ASSERT_EQ(p.rows.size(), 1u);
            EXPECT_EQ(p.rows[0][0].toInt(), k + round) << k;
        }
}

}  // namespace
