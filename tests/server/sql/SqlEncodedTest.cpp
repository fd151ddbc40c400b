/*
 * Checks that getRecordsEncoded(), once decoded, gives the same fields and rows as getRecords()
 * for the same statement, parameters and row limit. One probe table with a column of each of many
 * types feeds most of the statements; a procedure call and an UPDATE cover results that do not
 * come from a plain SELECT.
 */
#include "SqlFixture.h"

// The rows AS_GetRecords streams into the encoded packet must be the rows the
// in-memory reader gives, whatever path a statement takes.
TEST_F(SqlFixture, EncodedRecordsEqualThePacketInMemory)
{
    account->execute(QStringLiteral(
                         "CREATE TABLE EncProbe (n numeric(18,4), m money, b bit, d datetime, i int, bi bigint, "
                         "f float, t ntext, img image, nv nvarchar(30), g uniqueidentifier PRIMARY KEY)"),
                     {});
    for (int k = 0; k < 5; ++k)
        account->execute(QStringLiteral("INSERT INTO EncProbe VALUES (:P1, 2.5, 1, '2024-03-05 10:00:00', :P2, 5000000000, "
                                        "0.5, N'长文本', :P3, N'中文', NEWID())"),
                         {k * 1.25, k, QByteArray("\x01\x02", 2)});
    // A sixth row with nothing but its key, so that NULL passes through every other column type.
    account->execute(QStringLiteral("INSERT INTO EncProbe (g) VALUES ('{0E984725-C51C-4BF4-9960-E1C80E27ABA0}')"), {});
    // The limits matter as much as the texts: -1 for the whole result, 2 to cut it short and 0 for
    // fields without rows.
    const struct { const char *sql; int maxRows; } cases[] = {
        {"SELECT * FROM EncProbe ORDER BY i", -1},
        {"SELECT * FROM EncProbe ORDER BY i", 2},
        {"SELECT * FROM EncProbe", 0},
        {"SELECT i + 1 AS Expr, nv + N'x' AS Joined, NULL AS NoValue FROM EncProbe ORDER BY i", -1},
        {"SELECT TOP 3 i, n FROM EncProbe WHERE i >= :P1 ORDER BY i", -1},
        {"Execute GetStruField 'NoSuchSet', '', 2052", -1},
        {"UPDATE EncProbe SET i = i WHERE 1 = 0", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        const QString sql = QString::fromUtf8(c.sql);
        const std::vector<db::Variant> params = sql.contains(QLatin1String(":P1")) ? std::vector<db::Variant>{1}
                                                                                   : std::vector<db::Variant>{};
        const db::DataPacket inMemory = account->getRecords(sql, params, c.maxRows);
        // Starts at -1, which equals no row count after the cast, so a count left unset is
        // noticed.
        int count = -1;
        const db::DataPacket streamed = db::decodePacket(account->getRecordsEncoded(sql, params, c.maxRows, {}, &count));
        EXPECT_EQ(streamed.fields, inMemory.fields);
        EXPECT_EQ(streamed.rows, inMemory.rows);
        EXPECT_EQ(size_t(count), inMemory.rows.size());
    }
    // The key mark of g has to survive the encoding; this call also does without a count.
    EXPECT_TRUE(db::decodePacket(account->getRecordsEncoded(QStringLiteral("SELECT g FROM EncProbe"), {}, -1, {}, nullptr))
                    .fields[0].inKey);

    // Native SQL puts a text into the datetime column that cannot be read as a date. The encoder
    // must then throw instead of returning a packet.
    account->execNative(QStringLiteral("INSERT INTO EncProbe (d, g) VALUES ('no date', 'x')"));
    int count = 0;
    EXPECT_THROW(account->getRecordsEncoded(QStringLiteral("SELECT d FROM EncProbe"), {}, -1, {}, &count), sql::SqlError);
}
