// Loops and raised errors of a client's batch on the real larksrv: a loop
// that never ends is stopped at the server's limit with a clear error and the
// session goes on; RAISERROR reaches the client as the business-rule error
// it shows.
#include "platform/db/DataPacket.h"
#include "platform/remote/Channel.h"
#include "platform/remote/RemoteTestSupport.h"
#include "support/ServerCalls.h"
#include "support/ServerSuite.h"

#include <QUuid>

#include <gtest/gtest.h>

using namespace remote;

namespace {

// Runs all tests against one server, but gives each test its own channel and login. Batches
// expected to succeed go through firstCell, those expected to fail through failure; both send the
// same request apart from the SQL text.
class BatchLoops : public larktest::ServerSuite
{
protected:
    // Runs once, before the first test. The round counts in the tests are chosen around this limit
    // of 500: 420 rounds must pass and 630 must not. A server that did not start is noticed in
    // SetUp, by its port.
    static void SetUpTestSuite()
    {
        remotetest::ensureApp();
        startSuiteServer({}, {QStringLiteral("--loop-limit"), QStringLiteral("500")});
    }

    // The fatal check keeps the test body from running without a server. The client id is new for
    // each test and set before the login, so that tests do not share one.
    void SetUp() override
    {
        ASSERT_NE(port, 0) << "the suite's server did not start: " << startError;
        channel.setTarget(QStringLiteral("127.0.0.1"), port);
        channel.setClientId(QUuid::createUuid());
        larktest::callWithDefaults(channel, QStringLiteral("QmLoginSrv"), QStringLiteral("Login"), larktest::loginParams(QStringLiteral("SYSTEM")));
    }

    ParamList getRecords(const QString &sql)
    {
        return larktest::callWithDefaults(channel, QStringLiteral("QmDBSrv"), QStringLiteral("AS_GetRecords"), request(sql));
    }

    // Returns the error as a value, so that a test can look at its kind, code and text.
    Error failure(const QString &sql)
    {
        return larktest::failureOf(channel, QStringLiteral("QmDBSrv"), QStringLiteral("AS_GetRecords"), request(sql));
    }

    static ParamList request(const QString &sql)
    {
        return {{QStringLiteral("ProviderName"), Value::string(QStringLiteral("DSPDBSrv"))},
                {QStringLiteral("Count"), Value::integer(-1)},
                {QStringLiteral("CommandText"), Value::string(sql)}};
    }

    // Gives the first column of the first row as text, so numbers are compared as strings such as
    // "2020". Without rows the result is an invalid QVariant, which equals no expected text.
    QVariant firstCell(const QString &sql)
    {
        const db::DataPacket p = db::decodePacket(requireParam(getRecords(sql), QStringLiteral("Result")).inner().toBinary());
        return p.rows.empty() ? QVariant() : QVariant(p.rows[0][0].toString());
    }

    TcpChannel channel{QStringLiteral("tcp")};
};

TEST_F(BatchLoops, ARunawayLoopStopsAtTheLimitAndTheSessionGoesOn)
{
    const Error e = failure(QStringLiteral("DECLARE @i int = 0\r\nWHILE 1 = 1\r\n  SET @i = @i + 1\r\nSELECT @i"));
    EXPECT_EQ(e.kind(), ErrorKind::Sql);
    EXPECT_TRUE(e.message().contains(QStringLiteral("WHILE stopped after 500 rounds"))) << e.message().toStdString();
    // The position counts characters from 1 and points at the WHILE: "DECLARE @i int = 0" takes
    // 18, the line break two more, so the loop starts at 21.
    EXPECT_TRUE(e.message().contains(QStringLiteral("position 21"))) << e.message().toStdString();

    // The limit counts the rounds of all the batch's loops; a batch within it runs.
    EXPECT_EQ(firstCell(QStringLiteral("DECLARE @i int = 0, @j int\r\nWHILE @i < 20\r\nBEGIN\r\n  SET @i = @i + 1\r\n"
                                       "  SET @j = 0\r\n  WHILE @j < 20 SET @j = @j + 1\r\nEND\r\nSELECT @i * 100 + @j")),
              QVariant(QStringLiteral("2020")));
    // The batch above makes 20 outer rounds with 20 inner ones each, 20 + 400 = 420, and ends with
    // 20 * 100 + 20 = 2020. Here it is 30 + 600 = 630, so the limit strikes although neither loop
    // runs more than 30 rounds at a stretch; a count begun anew for each loop would let it
    // through.
    const Error nested = failure(QStringLiteral("DECLARE @i int = 0, @j int\r\nWHILE @i < 30\r\nBEGIN\r\n  SET @i = @i + 1\r\n"
                                                "  SET @j = 0\r\n  WHILE @j < 20 SET @j = @j + 1\r\nEND"));
    EXPECT_TRUE(nested.message().contains(QStringLiteral("WHILE stopped after 500 rounds"))) << nested.message().toStdString();
}

TEST_F(BatchLoops, RaisedErrorsReachTheClientAsBusinessRuleErrors)
{
    // No goods have the code 'nothing', so the IF holds and severity 16 ends the batch with an
    // error. The argument after the state takes the place of %s.
    const Error e = failure(QStringLiteral("IF NOT EXISTS (SELECT 1 FROM Hpdan WHERE Hpbh = 'nothing')\r\n"
                                           "  RAISERROR('商品 %s 不存在', 16, 1, 'nothing')\r\nSELECT 1"));
    EXPECT_EQ(e.kind(), ErrorKind::Sql);
    // 50000 is the number SQL Server gives a RAISERROR that brings its own text.
    EXPECT_EQ(e.sqlCode(), 50000);
    EXPECT_TRUE(e.message().contains(QStringLiteral("商品 nothing 不存在"))) << e.message().toStdString();
    // Severity 10 is a message for the log only.
    EXPECT_EQ(firstCell(QStringLiteral("RAISERROR('noted', 10, 1)\r\nSELECT 'after'")), QVariant(QStringLiteral("after")));
}

// A cursor's loop as a script writes it; the one that forgets its FETCH
// would go round for ever and stops at the server's limit.
TEST_F(BatchLoops, CursorLoopsRunOnTheServerAndAForgottenFetchStopsAtTheLimit)
{
    // The first FETCH loads a row before the loop tests the status, and the one at the end of the
    // body moves on; with three rows that makes four fetches and three rounds. The result is
    // compared with a plain COUNT, so the test does not depend on how many goods the data holds,
    // as long as they stay within the limit.
    EXPECT_EQ(firstCell(QStringLiteral("DECLARE @code nvarchar(30), @n int = 0\r\n"
                                       "DECLARE goods CURSOR LOCAL FAST_FORWARD FOR SELECT Hpbh FROM Hpdan WHERE Hpbh LIKE 'HP00%'\r\n"
                                       "OPEN goods\r\nFETCH NEXT FROM goods INTO @code\r\n"
                                       "WHILE @@FETCH_STATUS = 0\r\nBEGIN\r\n  SET @n = @n + 1\r\n"
                                       "  FETCH NEXT FROM goods INTO @code\r\nEND\r\n"
                                       "CLOSE goods\r\nDEALLOCATE goods\r\nSELECT @n")),
              firstCell(QStringLiteral("SELECT COUNT(*) FROM Hpdan WHERE Hpbh LIKE 'HP00%'")));

    // The one successful FETCH leaves @@FETCH_STATUS at 0 and nothing changes it again. This needs
    // at least one row in Hpdan: with none the loop would not start and the batch would end
    // normally.
    const Error forgotten = failure(QStringLiteral("DECLARE @code nvarchar(30), @n int = 0\r\n"
                                                   "DECLARE goods CURSOR FOR SELECT Hpbh FROM Hpdan\r\n"
                                                   "OPEN goods\r\nFETCH NEXT FROM goods INTO @code\r\n"
                                                   "WHILE @@FETCH_STATUS = 0\r\n  SET @n = @n + 1\r\nSELECT @n"));
    EXPECT_TRUE(forgotten.message().contains(QStringLiteral("WHILE stopped after 500 rounds"))) << forgotten.message().toStdString();

    // DECLARE alone does not open a cursor, so a FETCH without OPEN must come back as an SQL error
    // with this text.
    const Error notOpen = failure(QStringLiteral("DECLARE @code nvarchar(30)\r\nDECLARE goods CURSOR FOR SELECT Hpbh FROM Hpdan\r\n"
                                                 "FETCH NEXT FROM goods INTO @code"));
    EXPECT_EQ(notOpen.kind(), ErrorKind::Sql);
    EXPECT_TRUE(notOpen.message().contains(QStringLiteral("Cursor is not open."))) << notOpen.message().toStdString();
}

}  // namespace
