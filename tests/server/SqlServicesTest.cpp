// The real larksrv over loopback TCP: a data folder made by --init, the login
// against the account set's users, client datasets through the provider
// "DSPDBSrv" and a bill saved with its lines in one call.
#include "support/TestPaths.h"
#include "platform/db/DataPacket.h"
#include "platform/remote/Channel.h"
#include "platform/remote/Interface.h"
#include "platform/remote/LarkSrvTypes.h"
#include "platform/remote/RemoteTestSupport.h"
#include "server/store/AccountSet.h"
#include "server/sql/Procedures.h"
#include "support/DeltaRecords.h"
#include "support/ServerCalls.h"
#include "support/ServerSuite.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace remote;

namespace {

// Key of the bill that BillSavedWithItsLinesInOneCall creates, edits and deletes. Its lines carry
// the same value in BillGuid, which is how they are found again; tests that save another bill use
// a guid of their own, so that rows left in the shared tables do not collide.
const QString kGuid = QStringLiteral("{B0000000-0000-0000-0000-000000000001}");
// Large enough for the answer to pass 50 * 1024 * 1024 = 52428800 bytes. A row's text has 200
// characters, so at one byte each the texts come to 52000000 and the numbers in column n have to
// bring the rest. A smaller count can make the size check in the big answer's test fail.
constexpr int kBigRows = 260000;

// The text of row n of BigRows.
QString bigText(int n)
{
    // Has to give the same text as the INSERT into BigRows in SetUpTestSuite: seven digits, a
    // colon and 192 equal letters chosen by n % 26. Row 1 is "0000001:" followed by b's, row 26 is
    // "0000026:" followed by a's. Change both places together.
    return QStringLiteral("%1:").arg(n, 7, 10, QLatin1Char('0')) + QString(192, QChar(u'a' + n % 26));
}

QString srvPath() { return larktest::serverPath(); }

// Runs larksrv with the arguments; exit code and stderr.
std::pair<int, QString> runLarksrv(const QStringList &args)
{
    QProcess p;
    p.start(srvPath(), args);
    // False also when the program could not be started, not just after the 60 seconds. The caller
    // then gets -1, which satisfies a check for "not 0", so a test that expects a refusal has to
    // look at the text as well.
    if (!p.waitForFinished(60000))
        return {-1, QStringLiteral("did not finish")};
    // QProcess gives a meaningful exit code only after a normal exit, so a crash is turned into -1
    // and cannot be taken for success.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
}

using larktest::column;
using larktest::deleted;
using larktest::inserted;
using larktest::modified;

// One larksrv for the suite, started on a data folder made by --init, with a
// bill table pair and a line rule added the way an upgrade would add them.
class SqlServices : public larktest::ServerSuite
{
protected:
    // Runs once for the suite. The lambda gets the data folder and writes to it through
    // AccountSet, not over a channel. What the tests store stays for the tests after them, so they
    // keep apart by guid and by bill date; a new numbering test needs a date of its own if it
    // expects to begin at 0001.
    static void SetUpTestSuite()
    {
        remotetest::ensureApp();
        startSuiteServer([](const QString &data) {
            auto acc = sql::AccountSet::open(data, QStringLiteral("LarkData"), sql::standardProcedures());
            // The declared types are what RecordsCarryTheDeclaredFieldTypes expects back as field
            // types and sizes, and it also counts the seven columns, so a change here needs one
            // there. COLLATE NOCASE lets that test find 'T-TYPES' by 't-types'.
            acc->execNative(QStringLiteral(
                "CREATE TABLE TestBill (BillNo nvarchar(30) COLLATE NOCASE, NDate datetime, Ckbh nvarchar(20), "
                "J_Je money, IsOk bit, IdenCol \"int IDENTITY(1,1)\", IdenGuid uniqueidentifier PRIMARY KEY)"));
            // numeric(18,2) is what QueryMetaData has to report as BCD with scale 2. The primary
            // key on IdenGuid makes a repeated line fail. BillGuid has no foreign key, so a line
            // can be stored without its header.
            acc->execNative(QStringLiteral(
                "CREATE TABLE TestBillMx (BillGuid uniqueidentifier, Hpbh nvarchar(20), S_Sl numeric(18,2), "
                "Qty int, IdenGuid uniqueidentifier PRIMARY KEY)"));
            // In SQLite, RAISE(ABORT) undoes the statement that fired the trigger but leaves the
            // transaction and its earlier statements in place. Removing the header and the lines
            // already inserted is therefore the server's work, which
            // TriggerErrorRollsBackTheWholeBill relies on. The rule covers inserts, not updates.
            acc->execNative(QStringLiteral(
                "CREATE TRIGGER TestBillMx_rule BEFORE INSERT ON TestBillMx WHEN new.S_Sl < 0 BEGIN "
                "SELECT RAISE(ABORT, '数量不能为负'); END"));
            // The numbering rule for bills named 'BillTest'. With the prefix TB, the day as
            // yyyyMMdd and four digits of count, the first bill of 6 May 2024 is expected to be
            // TB202405060001.
            acc->execNative(QStringLiteral(
                "INSERT INTO No_BillID (BillName, BillNaID, BillTable, BillNoLeft2, DateMode, BillNoLen) "
                "VALUES ('BillTest', 99, 'TestBill', 'TB', 'yyyyMMdd', '0001')"));
            // Rows of 200 bytes, no two texts alike: an answer of more than 50 MB.
            acc->execNative(QStringLiteral("CREATE TABLE BigRows (n int PRIMARY KEY, t nvarchar(250))"));
            // A single arg call fills the lowest place marker, %1, and leaves printf's %07d and
            // the modulo n % 26 for SQLite. hex(zeroblob(96)) is 192 zeros, that is 96 pairs of
            // "00", and each pair becomes two letters: for n = 2 char(97 + 2) is c, so the row
            // holds "0000002:" and 192 c's, as bigText(2) does.
            acc->execNative(QStringLiteral(
                "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < %1) "
                "INSERT INTO BigRows (n, t) SELECT n, printf('%07d:', n) || "
                "replace(hex(zeroblob(96)), '00', char(97 + n % 26) || char(97 + n % 26)) FROM c").arg(kBigRows));
        });
    }

    // A fatal failure here makes gtest skip the test body, so a server that did not start is
    // reported with its reason and not as a row of failed calls. The new client id gives the test
    // a start without a session, whatever the test before it left logged in.
    void SetUp() override
    {
        ASSERT_NE(port, 0) << "the suite's server did not start: " << startError;
        channel.setTarget(QStringLiteral("127.0.0.1"), port);
        channel.setClientId(QUuid::createUuid());
    }

    // Calls an operation; parameters not given go with empty values of their type.
    ParamList call(const QString &service, const QString &operation, const ParamList &given = {})
    {
        return larktest::callWithDefaults(channel, service, operation, given);
    }

    Error failure(const QString &service, const QString &operation, const ParamList &given = {})
    {
        return larktest::failureOf(channel, service, operation, given);
    }

    // The session belongs to the channel's client id, which SetUp renews, so a test has to log in
    // before its first QmDBSrv call that is meant to succeed. The user given here is the one the
    // log rows are later expected to name.
    void login(const QString &user = QStringLiteral("SYSTEM"), const QString &password = {})
    {
        call(QStringLiteral("QmLoginSrv"), QStringLiteral("Login"), larktest::loginParams(user, password));
    }

    // Runs a SELECT through AS_GetRecords and decodes the packet. A count of -1 asks for all rows
    // and 0 for the fields alone. The values in params fill :P1, :P2 and so on by position, and
    // callers wrap them in Value::variant because the array is one of Variant. RecsOut is read
    // only when recsOut is given.
    db::DataPacket select(const QString &sql, const QList<Value> &params = {}, int count = -1, int *recsOut = nullptr)
    {
        const ParamList a = call(QStringLiteral("QmDBSrv"), QStringLiteral("AS_GetRecords"),
                                 {{QStringLiteral("ProviderName"), Value::string(QStringLiteral("DSPDBSrv"))},
                                  {QStringLiteral("Count"), Value::integer(count)},
                                  {QStringLiteral("CommandText"), Value::string(sql)},
                                  {QStringLiteral("Params"), Value::variant(Value::array(QStringLiteral("Variant"), params))}});
        if (recsOut)
            *recsOut = requireParam(a, QStringLiteral("RecsOut")).toInt();
        return db::decodePacket(requireParam(a, QStringLiteral("Result")).inner().toBinary());
    }

    // For operations that are called directly and not through select. Result is a variant around a
    // binary value, so it has to be unwrapped with inner() before the bytes can be decoded.
    static db::DataPacket packetOf(const ParamList &answer)
    {
        return db::decodePacket(requireParam(answer, QStringLiteral("Result")).inner().toBinary());
    }

    // Header and lines of the test bill as the apply path packs them.
    struct Bill
    {
        // A dataset is held in two halves: the description that goes to the server and the delta
        // in readable form. They are joined in applyBill, so a test can fill the records freely,
        // but whoever swaps or replaces one half has to do the same with the other.
        DeltaToApply header, lines;
        db::DataDelta headerDelta, linesDelta;
    };
    // Gives both datasets their names, key and columns but no records. A test sets records for the
    // parts it wants to send; a part left without records is not sent.
    static Bill newBill()
    {
        Bill b;
        b.header.ProviderName = QStringLiteral("DSPDBSrv");
        b.header.DataName = QStringLiteral("SqlMaster");
        b.header.DataAlias = QStringLiteral("TestBill");
        b.header.CommandText = QStringLiteral("Select * From TestBill Where IdenGuid=:P1");
        b.header.KeyField = QStringLiteral("IdenGuid,");
        // Records for the header list their values in this order: BillNo, NDate, Ckbh, IdenGuid.
        // The values carry no names, so a column added or moved here changes the meaning of the
        // records in the tests.
        b.headerDelta.fields = {column("BillNo", db::FieldType::WideString, "TestBill"),
                                column("NDate", db::FieldType::DateTime, "TestBill"),
                                column("Ckbh", db::FieldType::WideString, "TestBill"),
                                column("IdenGuid", db::FieldType::Guid, "TestBill")};
        b.lines.ProviderName = QStringLiteral("DSPDBSrv");
        b.lines.DataName = QStringLiteral("SqlDetail");
        b.lines.DataAlias = QStringLiteral("TestBillMx");
        b.lines.CommandText = QStringLiteral("Select * From TestBillMx Where BillGuid=:P1");
        b.lines.KeyField = QStringLiteral("IdenGuid,");
        // The order for line records: BillGuid, Hpbh, S_Sl, IdenGuid. The first guid ties the line
        // to its header, the last is the line's own key.
        b.linesDelta.fields = {column("BillGuid", db::FieldType::Guid, "TestBillMx"),
                               column("Hpbh", db::FieldType::WideString, "TestBillMx"),
                               column("S_Sl", db::FieldType::BCD, "TestBillMx"),
                               column("IdenGuid", db::FieldType::Guid, "TestBillMx")};
        return b;
    }
    // Takes the bill by value because it writes the encoded deltas into it; the caller's copy
    // stays as it was. billNo goes out as vBillNo beside the number in the header record, and for
    // a bill still to be numbered both are "NEW".
    void applyBill(Bill b, const QString &billNo)
    {
        b.header.DataDelta = db::encodeDelta(b.headerDelta);
        b.lines.DataDelta = db::encodeDelta(b.linesDelta);
        DeltaArray array;
        // A dataset without changes is left out. The order in the array is header first, then
        // lines; an update of lines alone sends one element and an empty vBillGuid.
        if (!b.headerDelta.records.empty())
            array.Add(b.header);
        if (!b.linesDelta.records.empty())
            array.Add(b.lines);
        call(QStringLiteral("QmDBSrv"), QStringLiteral("ApplyUpdatesEx"),
             {{QStringLiteral("vDeltaArray"), array.toValue()},
              {QStringLiteral("vBillName"), Value::string(QStringLiteral("BillTest"))},
              {QStringLiteral("vBillGuid"), Value::string(b.headerDelta.records.empty() ? QString() : kGuid)},
              {QStringLiteral("vBillNo"), Value::string(billNo)},
              {QStringLiteral("vCkbh"), Value::string(QStringLiteral("CK01"))},
              {QStringLiteral("vBillTitle"), Value::string(QStringLiteral("测试单"))}});
    }
    // Turns a save that is expected to fail into a value to compare. If the save goes through, the
    // kind is ErrorKind::None, so the caller's check on the kind fails with a readable difference.
    // Exceptions of other types are not caught and reach gtest.
    Error applyFailure(const Bill &b, const QString &billNo)
    {
        try {
            applyBill(b, billNo);
        } catch (const Error &e) {
            return e;
        }
        return Error(ErrorKind::None, QStringLiteral("no error"));
    }

    // gtest builds a new fixture object for each test, so the channel is not shared between tests,
    // while the server behind it is.
    TcpChannel channel{QStringLiteral("tcp")};
};

} // namespace

// Starts the program itself and does not use the suite's server, hence TEST and not TEST_F. The
// folder is a temporary one that goes with the test.
TEST(LarksrvInit, PreparesUpgradesAndRefusesABadFolder)
{
    QTemporaryDir tmp;
    const QString data = tmp.filePath(QStringLiteral("data"));
    auto [code, err] = runLarksrv({QStringLiteral("--init"), data});
    ASSERT_EQ(code, 0) << err.toStdString();
    EXPECT_TRUE(QFile::exists(data + QStringLiteral("/AccMaster.db")));
    EXPECT_TRUE(QFile::exists(data + QStringLiteral("/LarkData.db")));
    // Again on the finished folder: an upgrade that finds nothing to add.
    std::tie(code, err) = runLarksrv({QStringLiteral("--init"), data});
    EXPECT_EQ(code, 0) << err.toStdString();

    // An ordinary file stands where the data folder should be. No folder can be made at that path
    // even by a user with full rights, which a folder without write permission would not ensure.
    QFile blocker(tmp.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    std::tie(code, err) = runLarksrv({QStringLiteral("--init"), blocker.fileName()});
    EXPECT_NE(code, 0);
    EXPECT_TRUE(err.contains(QStringLiteral("cannot prepare the data folder"))) << err.toStdString();
    // A normal start on the same path has to end with an error by itself. If the server kept
    // running, runLarksrv would give up after 60 seconds with -1 and the check on the code would
    // still pass; the check for the file's name in the text tells the two apart.
    std::tie(code, err) = runLarksrv({QStringLiteral("--data"), blocker.fileName(), QStringLiteral("--port"),
                                      QStringLiteral("0"), QStringLiteral("--http-port"), QStringLiteral("0")});
    EXPECT_NE(code, 0);
    EXPECT_TRUE(err.contains(blocker.fileName())) << err.toStdString();
}

// The order of the steps matters, as one client id goes through them all: first calls without a
// session, then logins that are refused, then the first real login, and last the logout. Moving a
// login() up would make the checks for SessionNotFound fail.
TEST_F(SqlServices, LoginScreenAndTheLoginCheck)
{
    const Error early = failure(QStringLiteral("QmDBSrv"), QStringLiteral("AS_GetRecords"),
                                {{QStringLiteral("ProviderName"), Value::string(QStringLiteral("DSPDBSrv"))},
                                 {QStringLiteral("CommandText"), Value::string(QStringLiteral("SELECT 1"))}});
    EXPECT_EQ(early.kind(), ErrorKind::SessionNotFound);
    EXPECT_TRUE(early.message().contains(QStringLiteral("Session not found"))) << early.message().toStdString();

    // Account sets and users are asked for without a session, because the login screen has to fill
    // its lists before anyone has logged in.
    const db::DataPacket accounts = packetOf(call(QStringLiteral("QmLoginSrv"), QStringLiteral("GetAccountInfo")));
    const int dataName = accounts.fieldIndex(QStringLiteral("DataName"));
    // Stops the test if the column is missing, since a negative index cast to size_t would read
    // far outside the row below.
    ASSERT_GE(dataName, 0);
    ASSERT_GE(accounts.fieldIndex(QStringLiteral("AcName")), 0);
    ASSERT_FALSE(accounts.rows.empty());
    EXPECT_EQ(accounts.rows[0][size_t(dataName)].toString(), QStringLiteral("LarkData"));

    const db::DataPacket users = packetOf(call(QStringLiteral("QmLoginSrv"), QStringLiteral("GetUserinfo"),
                                               {{QStringLiteral("vDBName"), Value::string(QStringLiteral("LarkData"))}}));
    QStringList names;
    for (const db::FieldDef &f : users.fields)
        names << f.name;
    // Compares the whole list, order included, so an extra column fails the test. This answer goes
    // out before login and has to hold nothing beyond these three.
    EXPECT_EQ(names, (QStringList{QStringLiteral("UserID"), QStringLiteral("UserName"), QStringLiteral("IsStop")}));
    // An account set is asked for by its plain name. A name with path parts, which would lead out
    // of the data folder, has to come back as an error of kind Server.
    EXPECT_EQ(failure(QStringLiteral("QmLoginSrv"), QStringLiteral("GetUserinfo"),
                      {{QStringLiteral("vDBName"), Value::string(QStringLiteral("../AccMaster"))}}).kind(),
              ErrorKind::Server);

    const struct { QString database, user, password; } refused[] = {
        {QStringLiteral("LarkData"), QStringLiteral("SYSTEM"), QStringLiteral("wrong")},
        {QStringLiteral("LarkData"), QStringLiteral("NOBODY"), QString()},
        {QStringLiteral("Missing"), QStringLiteral("SYSTEM"), QString()},
        {QStringLiteral("../LarkData"), QStringLiteral("SYSTEM"), QString()},
    };
    // The wrong password, the unknown user, the missing account set and the name with a path all
    // have to end in the same kind of error.
    for (const auto &r : refused) {
        const Error e = failure(QStringLiteral("QmLoginSrv"), QStringLiteral("Login"),
                                {{QStringLiteral("vDatabase"), Value::string(r.database)},
                                 {QStringLiteral("vUserId"), Value::string(r.user)},
                                 {QStringLiteral("vPassWord"), Value::string(r.password)}});
        EXPECT_EQ(e.kind(), ErrorKind::Server) << r.database.toStdString() << ' ' << r.user.toStdString();
        // Any text contains the empty string, so without this condition the check would fail for
        // the rows that have no password.
        if (!r.password.isEmpty()) {
            EXPECT_FALSE(e.message().contains(r.password));
        }
    }
    // None of the refused logins may have left a session behind for this client id.
    EXPECT_EQ(failure(QStringLiteral("QmDBSrv"), QStringLiteral("GetServerTime")).kind(), ErrorKind::SessionNotFound);

    // The initialisation page prepares the server's own data folder; the
    // client's folder is no path on the server.
    {
        auto acc = sql::AccountSet::open(server->dataDir(), QStringLiteral("LarkData"),
                                         sql::standardProcedures());
        // Takes one table away so that the initialisation has something to restore; without the
        // drop the count of 1 further down would prove nothing. The block also ends acc before the
        // server is asked to work on the same database.
        acc->execNative(QStringLiteral("DROP TABLE QmSysLog"));
    }
    const QString clientFolder = server->filePath(QStringLiteral("client/"));
    // It is the manager's: not before login, not for a user without the right.
    EXPECT_EQ(failure(QStringLiteral("QmLoginSrv"), QStringLiteral("DataBaseInit")).kind(), ErrorKind::SessionNotFound);
    login();
    EXPECT_EQ(requireParam(call(QStringLiteral("QmLoginSrv"), QStringLiteral("DataBaseInit"),
                                {{QStringLiteral("vPath"), Value::string(clientFolder)}}),
                           QStringLiteral("Result"))
                  .toString(),
              QString());
    // The folder named in vPath does not exist beforehand, so its absence now shows that the
    // server did not take the client's path for one of its own.
    EXPECT_FALSE(QFileInfo::exists(clientFolder));
    {
        auto acc = sql::AccountSet::open(server->dataDir(), QStringLiteral("LarkData"),
                                         sql::standardProcedures());
        EXPECT_EQ(acc->selectNative(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'QmSysLog'"))
                      .rows[0][0].toInt(), 1);
    }

    login();
    EXPECT_EQ(select(QStringLiteral("SELECT UserID FROM UserInfo WHERE UserID = :P1"),
                     {Value::variant(Value::string(QStringLiteral("SYSTEM")))}).rows.size(), 1u);
    // The client id stays the same after the logout, so the refusal that follows shows that the
    // session itself has ended.
    call(QStringLiteral("QmLoginSrv"), QStringLiteral("Logout"));
    EXPECT_EQ(failure(QStringLiteral("QmDBSrv"), QStringLiteral("QueryMetaData"),
                      {{QStringLiteral("vCommandText"), Value::string(QStringLiteral("SELECT 1"))}}).kind(),
              ErrorKind::SessionNotFound);
}

TEST_F(SqlServices, RecordsCarryTheDeclaredFieldTypes)
{
    login();
    // N'...' and NEWID() are SQL Server forms that SQLite does not have, yet the data lies in a
    // SQLite file, so the server has to make them work. IdenCol is not given a value, as is usual
    // for an identity column.
    call(QStringLiteral("QmDBSrv"), QStringLiteral("AS_Execute"),
         {{QStringLiteral("ProviderName"), Value::string(QStringLiteral("DSPDBSrv"))},
          {QStringLiteral("CommandText"),
           Value::string(QStringLiteral("INSERT INTO TestBill (BillNo, NDate, Ckbh, J_Je, IsOk, IdenGuid) "
                                        "VALUES (:P1, '2024-05-06', N'仓库', 12.3456, 1, NEWID())"))},
          {QStringLiteral("Params"), Value::variant(Value::array(QStringLiteral("Variant"),
                                                                 {Value::variant(Value::string(QStringLiteral("T-TYPES")))}))}});
    int recs = -1;
    // The row was stored as 'T-TYPES'. The lower-case search finds it through the column's NOCASE
    // collation, as a SQL Server with a case-insensitive collation would.
    const db::DataPacket p = select(QStringLiteral("SELECT BillNo, NDate, Ckbh, J_Je, IsOk, IdenCol, IdenGuid "
                                                   "FROM TestBill WHERE BillNo = :P1"),
                                    {Value::variant(Value::string(QStringLiteral("t-types")))}, -1, &recs);
    EXPECT_EQ(recs, 1);
    ASSERT_EQ(p.rows.size(), 1u);
    const struct { const char *name; db::FieldType type; int size; } expected[] = {
        {"BillNo", db::FieldType::WideString, 30}, {"NDate", db::FieldType::DateTime, 0},
        {"Ckbh", db::FieldType::WideString, 20},   {"J_Je", db::FieldType::Currency, 0},
        {"IsOk", db::FieldType::Boolean, 0},       {"IdenCol", db::FieldType::AutoInc, 0},
        {"IdenGuid", db::FieldType::Guid, 38},
    };
    // Has to be fatal, because the loop below indexes the fields by the position in expected.
    ASSERT_EQ(p.fields.size(), qsizetype(std::size(expected)));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(p.fields[qsizetype(i)].name, QLatin1String(expected[i].name));
        EXPECT_EQ(p.fields[qsizetype(i)].type, expected[i].type);
        // A size of 0 in the table means that the size is not compared. The 38 for IdenGuid is a
        // guid's text with its braces: 36 characters and 2 more.
        if (expected[i].size) {
            EXPECT_EQ(p.fields[qsizetype(i)].size, expected[i].size);
        }
        EXPECT_EQ(p.fields[qsizetype(i)].originTable, QStringLiteral("TestBill"));
    }
    // Field 6 is IdenGuid, the primary key of TestBill.
    EXPECT_TRUE(p.fields[6].inKey);
    EXPECT_EQ(p.rows[0][2].toString(), QStringLiteral("仓库"));
    // Currency is held as a whole number of ten-thousandths, so 12.3456 is 123456 without
    // rounding.
    EXPECT_EQ(p.rows[0][3].toCurrency().scaled, 123456);
    EXPECT_EQ(p.rows[0][1].toDateTime().days, db::dateToDays(QDate(2024, 5, 6)));
    EXPECT_TRUE(p.rows[0][4].toBool());

    // Count 0 answers the fields only; QueryMetaData describes without running.
    const db::DataPacket empty = select(QStringLiteral("SELECT * FROM TestBill"), {}, 0, &recs);
    EXPECT_EQ(recs, 0);
    EXPECT_TRUE(empty.rows.empty());
    EXPECT_EQ(empty.fields.size(), 7);
    const db::DataPacket meta = packetOf(call(QStringLiteral("QmDBSrv"), QStringLiteral("QueryMetaData"),
                                              {{QStringLiteral("vCommandText"),
                                                Value::string(QStringLiteral("SELECT S_Sl, Qty FROM TestBillMx"))}}));
    ASSERT_EQ(meta.fields.size(), 2);
    EXPECT_EQ(meta.fields[0].type, db::FieldType::BCD);
    EXPECT_EQ(meta.fields[0].scale, 2);
    EXPECT_EQ(meta.fields[1].type, db::FieldType::Integer);

    // Text expressions are as wide as their values can be, also without rows.
    const struct { const char *expr; int size; } widths[] = {
        {"Substring(BillNo, 3, 4)", 4},  {"SUBSTRING(Ckbh, 2, m.Qty)", 20}, {"Left(Ckbh, 2)", 2}, {"Substring(Ckbh,3,100)", 20}, {"LEFT('abcdefgh', 5)", 5},
        {"RIGHT(t.Ckbh, Qty)", 20},      {"Replace(t.Ckbh, 'T', 'X')", 20},  {"UPPER(Ckbh)", 20},
        {"LTrim(RTrim(Ckbh))", 20},      {"Ckbh + '/' + Ckbh", 41},        {"CAST(IsOk AS nvarchar(7))", 7},
        {"CONVERT(nvarchar(12), NDate, 23)", 12},
    };
    // Ckbh is nvarchar(20), so Ckbh + '/' + Ckbh can be 20 + 1 + 20 = 41 wide. A length beyond the
    // column is capped, so Substring(Ckbh,3,100) gives 20; the start position is not taken off. A
    // length that comes from a column, such as m.Qty, is not known beforehand and gives the full
    // 20.
    for (const auto &w : widths) {
        SCOPED_TRACE(w.expr);
        // Both ways of asking have to agree: 0 wants the fields alone, -1 all rows. WHERE 1 = 0
        // leaves no row, so the width cannot be taken from the data.
        for (int count : {0, -1}) {
            const db::DataPacket f = select(
                QStringLiteral("SELECT %1 AS PowerID FROM TestBill t, TestBillMx m WHERE 1 = 0").arg(QLatin1String(w.expr)),
                {}, count);
            ASSERT_EQ(f.fields.size(), 1);
            EXPECT_EQ(f.fields[0].type, db::FieldType::WideString);
            EXPECT_EQ(f.fields[0].size, w.size);
        }
    }

    const Error bad = failure(QStringLiteral("QmDBSrv"), QStringLiteral("AS_GetRecords"),
                              {{QStringLiteral("ProviderName"), Value::string(QStringLiteral("DSPDBSrv"))},
                               {QStringLiteral("CommandText"), Value::string(QStringLiteral("SELECT * FROM NoSuchTable"))}});
    EXPECT_EQ(bad.kind(), ErrorKind::Sql);
    EXPECT_TRUE(bad.message().contains(QStringLiteral("NoSuchTable"))) << bad.message().toStdString();
    // A provider name the server does not have is reported with the same kind as a faulty
    // statement, not as Server.
    EXPECT_EQ(failure(QStringLiteral("QmDBSrv"), QStringLiteral("AS_GetRecords"),
                      {{QStringLiteral("ProviderName"), Value::string(QStringLiteral("Other"))},
                       {QStringLiteral("CommandText"), Value::string(QStringLiteral("SELECT 1"))}}).kind(),
              ErrorKind::Sql);
}

TEST_F(SqlServices, BillSavedWithItsLinesInOneCall)
{
    // The steps build on each other: the bill saved first is changed, then used for two saves that
    // must fail, and deleted at the end. The values in the later records are those the earlier
    // steps left in the tables.
    login();
    const double day = db::dateToDays(QDate(2024, 5, 6));
    const QString l1 = QStringLiteral("{B0000000-0000-0000-0000-0000000000A1}");
    const QString l2 = QStringLiteral("{B0000000-0000-0000-0000-0000000000A2}");

    // Inserted: the header numbered from "NEW", the lines with it, one log row.
    Bill b = newBill();
    // "NEW" stands where the number will be; the server replaces it and takes the day from NDate,
    // not from today's date, which is why the number can be compared with a fixed text.
    b.headerDelta.records = {inserted({QStringLiteral("NEW"), db::Variant(db::DateTime{day}), QStringLiteral("CK01"), kGuid})};
    b.linesDelta.records = {inserted({kGuid, QStringLiteral("HP01"), 2.0, l1}), inserted({kGuid, QStringLiteral("HP02"), 3.5, l2})};
    applyBill(b, QStringLiteral("NEW"));
    db::DataPacket h = select(QStringLiteral("SELECT BillNo FROM TestBill WHERE IdenGuid = :P1"), {Value::variant(Value::string(kGuid))});
    ASSERT_EQ(h.rows.size(), 1u);
    const QString number = h.rows[0][0].toString();
    EXPECT_EQ(number, QStringLiteral("TB202405060001"));
    EXPECT_EQ(select(QStringLiteral("SELECT * FROM TestBillMx WHERE BillGuid = :P1"), {Value::variant(Value::string(kGuid))}).rows.size(), 2u);
    const db::DataPacket log = select(QStringLiteral("SELECT UserID, HostName, BillNo, LinkGuid, LogTime FROM QmSysLog "
                                                     "WHERE LinkGuid = :P1"), {Value::variant(Value::string(kGuid))});
    ASSERT_EQ(log.rows.size(), 1u);
    EXPECT_EQ(log.rows[0][0].toString(), QStringLiteral("SYSTEM"));
    EXPECT_EQ(log.rows[0][1].toString(), QStringLiteral("TESTPC"));
    EXPECT_EQ(log.rows[0][2].toString(), number);
    // The times are counted in days, so 1.0 / 24 allows an hour between the log row and the clock
    // of the test.
    EXPECT_NEAR(log.rows[0][4].toDateTime().days, db::dateTimeToDays(QDateTime::currentDateTime()), 1.0 / 24);

    // Updated: the optimistic check finds the line by its old key.
    b = newBill();
    b.linesDelta.records = {modified({kGuid, QStringLiteral("HP01"), 2.0, l1}, {kGuid, QStringLiteral("HP01"), 5.0, l1})};
    applyBill(b, number);
    EXPECT_EQ(select(QStringLiteral("SELECT S_Sl FROM TestBillMx WHERE IdenGuid = :P1"), {Value::variant(Value::string(l1))})
                  .rows[0][0].toDouble(), 5.0);
    // A line someone else removed: nothing saved, the client's text.
    b = newBill();
    const QString gone = QStringLiteral("{B0000000-0000-0000-0000-0000000000FF}");
    // The header's change from CK01 to CK02 is valid by itself and comes first in the array; the
    // line with the key in gone was never stored. The save therefore fails in its second dataset,
    // and Ckbh still being CK01 shows that the first was undone too.
    b.headerDelta.records = {modified({number, db::Variant(db::DateTime{day}), QStringLiteral("CK01"), kGuid},
                                      {number, db::Variant(db::DateTime{day}), QStringLiteral("CK02"), kGuid})};
    b.linesDelta.records = {modified({kGuid, QStringLiteral("HP09"), 1.0, gone}, {kGuid, QStringLiteral("HP09"), 9.0, gone})};
    Error e = applyFailure(b, number);
    EXPECT_EQ(e.kind(), ErrorKind::Sql);
    EXPECT_TRUE(e.message().contains(QStringLiteral("Record not found or changed by another user"))) << e.message().toStdString();
    EXPECT_EQ(select(QStringLiteral("SELECT Ckbh FROM TestBill WHERE IdenGuid = :P1"), {Value::variant(Value::string(kGuid))})
                  .rows[0][0].toString(), QStringLiteral("CK01"));

    // A duplicate line key is reported as the key violation the client maps.
    b = newBill();
    // l2 was stored by the first step, so the insert meets the primary key of TestBillMx. 2627 is
    // SQL Server's number for such a violation, given here although the database is SQLite.
    b.linesDelta.records = {inserted({kGuid, QStringLiteral("HP03"), 1.0, l2})};
    e = applyFailure(b, number);
    EXPECT_EQ(e.kind(), ErrorKind::Sql);
    EXPECT_EQ(e.sqlCode(), 2627);
    EXPECT_TRUE(e.message().contains(QStringLiteral("PRIMARY KEY"))) << e.message().toStdString();

    // Deleted: lines and header.
    b = newBill();
    // The old values match what is stored now: l1 has 5.0 from the update, and the header still
    // has CK01 because the save with CK02 failed.
    b.headerDelta.records = {deleted({number, db::Variant(db::DateTime{day}), QStringLiteral("CK01"), kGuid})};
    b.linesDelta.records = {deleted({kGuid, QStringLiteral("HP01"), 5.0, l1}), deleted({kGuid, QStringLiteral("HP02"), 3.5, l2})};
    // applyBill puts the part called header first, so the swap sends the lines ahead of the
    // header. Both pairs have to be swapped, or the description of one table would go out with the
    // delta of the other.
    std::swap(b.header, b.lines);
    std::swap(b.headerDelta, b.linesDelta);
    applyBill(b, number);
    EXPECT_TRUE(select(QStringLiteral("SELECT * FROM TestBill WHERE IdenGuid = :P1"), {Value::variant(Value::string(kGuid))}).rows.empty());
    EXPECT_TRUE(select(QStringLiteral("SELECT * FROM TestBillMx WHERE BillGuid = :P1"), {Value::variant(Value::string(kGuid))}).rows.empty());
}

TEST_F(SqlServices, TriggerErrorRollsBackTheWholeBill)
{
    login();
    const QString guid = QStringLiteral("{B0000000-0000-0000-0000-0000000000C0}");
    Bill b = newBill();
    b.headerDelta.records = {inserted({QStringLiteral("NEW"), db::Variant(db::DateTime{db::dateToDays(QDate(2024, 6, 1))}),
                                       QStringLiteral("CK01"), guid})};
    // The first line is valid and the second, with -1.0, fires the trigger. There is thus
    // something to undo when the error comes: the header and one line.
    b.linesDelta.records = {inserted({guid, QStringLiteral("HP01"), 1.0, QStringLiteral("{B0000000-0000-0000-0000-0000000000C1}")}),
                            inserted({guid, QStringLiteral("HP02"), -1.0, QStringLiteral("{B0000000-0000-0000-0000-0000000000C2}")})};
    const Error e = applyFailure(b, QStringLiteral("NEW"));
    EXPECT_EQ(e.kind(), ErrorKind::Sql);
    // 50000 is the number SQL Server uses for an error raised with a text alone. The trigger's own
    // words have to follow it in the message, since they are meant for the user.
    EXPECT_EQ(e.sqlCode(), 50000);
    EXPECT_TRUE(e.message().contains(QStringLiteral("SQL Error Code: 50000 数量不能为负"))) << e.message().toStdString();
    EXPECT_TRUE(select(QStringLiteral("SELECT * FROM TestBill WHERE IdenGuid = :P1"), {Value::variant(Value::string(guid))}).rows.empty());
    EXPECT_TRUE(select(QStringLiteral("SELECT * FROM TestBillMx WHERE BillGuid = :P1"), {Value::variant(Value::string(guid))}).rows.empty());
    EXPECT_TRUE(select(QStringLiteral("SELECT * FROM QmSysLog WHERE LinkGuid = :P1"), {Value::variant(Value::string(guid))}).rows.empty());
}

// A number given out to be shown before its bill is saved stays that bill's:
// a bill saved meanwhile takes the one after it, where the plain look-up
// only tells and keeps nothing.
TEST_F(SqlServices, ATakenNumberIsPassedOverByBillsSavedMeanwhile)
{
    login();
    // Calls either operation with the same bill name, table, day and Ckbh, so that both work on
    // the same run of numbers. No other test here uses 4 March 2025, so the run begins at 0001.
    auto number = [this](const char *operation) {
        return requireParam(call(QStringLiteral("QmDBSrv"), QLatin1String(operation),
                                 {{QStringLiteral("BillName"), Value::string(QStringLiteral("BillTest"))},
                                  {QStringLiteral("BillTable"), Value::string(QStringLiteral("TestBill"))},
                                  {QStringLiteral("NDate"), Value::dateTime(db::dateToDays(QDate(2025, 3, 4)))},
                                  {QStringLiteral("Ckbh"), Value::string(QStringLiteral("CK01"))}}),
                            QStringLiteral("Result"))
            .toString();
    };
    EXPECT_EQ(number("GetBillNo"), QStringLiteral("TB202503040001"));
    EXPECT_EQ(number("GetBillNo"), QStringLiteral("TB202503040001"));
    // Taking hands out the 0001 that the look-ups above showed, and the second call moves on to
    // 0002. The look-up after them shows 0003 although no bill with 0001 or 0002 has been saved,
    // so the count cannot come from the bill table alone.
    EXPECT_EQ(number("TakeBillNo"), QStringLiteral("TB202503040001"));
    EXPECT_EQ(number("TakeBillNo"), QStringLiteral("TB202503040002"));
    EXPECT_EQ(number("GetBillNo"), QStringLiteral("TB202503040003"));

    const QString guid = QStringLiteral("{B0000000-0000-0000-0000-0000000000E0}");
    Bill b = newBill();
    b.headerDelta.records = {inserted({QStringLiteral("NEW"), db::Variant(db::DateTime{db::dateToDays(QDate(2025, 3, 4))}),
                                       QStringLiteral("CK01"), guid})};
    applyBill(b, QStringLiteral("NEW"));
    const db::DataPacket saved = select(QStringLiteral("SELECT BillNo FROM TestBill WHERE IdenGuid = :P1"), {Value::variant(Value::string(guid))});
    ASSERT_EQ(saved.rows.size(), 1u);
    // The saved bill passes over the two numbers taken and gets 0003; the next one taken is 0004,
    // so saving and taking draw on one count.
    EXPECT_EQ(saved.rows[0][0].toString(), QStringLiteral("TB202503040003"));
    EXPECT_EQ(number("TakeBillNo"), QStringLiteral("TB202503040004"));
}

TEST_F(SqlServices, NumbersLogsAndOptions)
{
    login();
    const ParamList no = call(QStringLiteral("QmDBSrv"), QStringLiteral("GetBillNo"),
                              {{QStringLiteral("BillName"), Value::string(QStringLiteral("BillTest"))},
                               {QStringLiteral("BillTable"), Value::string(QStringLiteral("TestBill"))},
                               {QStringLiteral("NDate"), Value::dateTime(db::dateToDays(QDate(2025, 1, 2)))}});
    EXPECT_EQ(requireParam(no, QStringLiteral("Result")).toString(), QStringLiteral("TB202501020001"));
    // BillTable is the name of a table and not a text to compare with, so a value that is no plain
    // name has to be refused as an Sql error.
    EXPECT_EQ(failure(QStringLiteral("QmDBSrv"), QStringLiteral("GetBillNo"),
                      {{QStringLiteral("BillTable"), Value::string(QStringLiteral("x; DROP TABLE UserInfo"))}}).kind(),
              ErrorKind::Sql);

    const QString link = QStringLiteral("{B0000000-0000-0000-0000-0000000000D0}");
    // The call gives neither a user nor a host; the row read back has to hold both, so the server
    // has to supply them from the session.
    call(QStringLiteral("QmDBSrv"), QStringLiteral("Log"),
         {{QStringLiteral("vLogDesc"), Value::string(QStringLiteral("打开窗口"))},
          {QStringLiteral("vLogType"), Value::string(QStringLiteral("Open"))},
          {QStringLiteral("vLinkGuid"), Value::string(link)}});
    const db::DataPacket log = select(QStringLiteral("SELECT LogDesc, UserID, HostName FROM QmSysLog WHERE LinkGuid = :P1"),
                                      {Value::variant(Value::string(link))});
    ASSERT_EQ(log.rows.size(), 1u);
    EXPECT_EQ(log.rows[0][0].toString(), QStringLiteral("打开窗口"));
    EXPECT_EQ(log.rows[0][1].toString(), QStringLiteral("SYSTEM"));
    EXPECT_EQ(log.rows[0][2].toString(), QStringLiteral("TESTPC"));

    // SQLite has no stored procedures, so the server has to recognise the call and carry it out
    // itself, with the word Execute in full, two blanks and the dbo. prefix. The three values go
    // to :P1 to :P3 by position, and GetOptionValue then reads back what was saved.
    call(QStringLiteral("QmDBSrv"), QStringLiteral("AS_Execute"),
         {{QStringLiteral("ProviderName"), Value::string(QStringLiteral("DSPDBSrv"))},
          {QStringLiteral("CommandText"), Value::string(QStringLiteral("Execute  dbo.SaveAccountOption :P1, :P2, :P3"))},
          {QStringLiteral("Params"), Value::variant(Value::array(QStringLiteral("Variant"),
               {Value::variant(Value::string(QStringLiteral("TestOption"))), Value::variant(Value::string(QStringLiteral("42"))),
                Value::variant(Value::string({}))}))}});
    const ParamList opt = call(QStringLiteral("QmDBSrv"), QStringLiteral("GetOptionValue"),
                               {{QStringLiteral("vOptionName"), Value::string(QStringLiteral("TestOption"))}});
    EXPECT_EQ(requireParam(opt, QStringLiteral("Result")).toString(), QStringLiteral("42"));
}

// An answer far over the client's frame cap arrives whole, in parts within
// the cap, over the socket and over HTTP alike, and the session that asked
// goes on.
TEST_F(SqlServices, AnAnswerOfFiftyMegabytesArrivesWholeAndTheSessionGoesOn)
{
    login();
    HttpChannel http{QStringLiteral("http")};
    http.setTarget(QStringLiteral("127.0.0.1"), server->httpPort());
    // The session goes by the client id and not by the connection, so the login made over TCP also
    // serves the HTTP channel, which does not log in itself.
    http.setClientId(channel.clientId());
    for (ClientChannel *through : {static_cast<ClientChannel *>(&channel), static_cast<ClientChannel *>(&http)}) {
        SCOPED_TRACE(through->objectName().toStdString());
        // Were the cap 50 MB or more, the answer could fit into one frame and the test would say
        // nothing about answers in parts.
        ASSERT_LT(through->maxPackageSize(), 50 * 1024 * 1024);
        const ParamList answer = larktest::callWithDefaults(
            *through, QStringLiteral("QmDBSrv"), QStringLiteral("AS_GetRecords"),
            {{QStringLiteral("ProviderName"), Value::string(QStringLiteral("DSPDBSrv"))},
             {QStringLiteral("Count"), Value::integer(-1)},
             {QStringLiteral("CommandText"), Value::string(QStringLiteral("SELECT n, t FROM BigRows ORDER BY n"))},
             {QStringLiteral("Params"), Value::variant(Value::array(QStringLiteral("Variant"), {}))}});
        const QByteArray bytes = requireParam(answer, QStringLiteral("Result")).inner().toBinary();
        EXPECT_GT(bytes.size(), 50 * 1024 * 1024);
        // The values lie in one flat array, row after row. With two columns, row i has n at 2 * i
        // and t at 2 * i + 1; ORDER BY n makes row 0 the one with n = 1. Another column in the
        // SELECT would shift these positions.
        const db::PacketRows rows = db::decodePacketRows(bytes);
        ASSERT_EQ(rows.rowCount, size_t(kBigRows));
        // Differences are counted and checked once, so a damaged answer gives one failure and not
        // up to 260000.
        int wrong = 0;
        for (size_t i = 0; i < rows.rowCount; ++i) {
            const int n = int(i) + 1;
            if (rows.values.data()[2 * i].toInt() != n || rows.values.data()[2 * i + 1].toString() != bigText(n))
                ++wrong;
        }
        EXPECT_EQ(wrong, 0);
        // The same session, not a new login, answers the next call.
        const db::DataPacket count = packetOf(larktest::callWithDefaults(
            *through, QStringLiteral("QmDBSrv"), QStringLiteral("AS_GetRecords"),
            {{QStringLiteral("ProviderName"), Value::string(QStringLiteral("DSPDBSrv"))},
             {QStringLiteral("Count"), Value::integer(-1)},
             {QStringLiteral("CommandText"), Value::string(QStringLiteral("SELECT COUNT(*) AS N FROM BigRows"))},
             {QStringLiteral("Params"), Value::variant(Value::array(QStringLiteral("Variant"), {}))}}));
        EXPECT_EQ(count.rows.at(0).at(0).toInt(), kBigRows);
    }
}

TEST_F(SqlServices, OtherProviderAndDictionaryOperations)
{
    login();
    const Value provider = Value::string(QStringLiteral("DSPDBSrv"));
    const ParamList names = call(QStringLiteral("QmDBSrv"), QStringLiteral("AS_GetProviderNames"));
    const QList<Value> items = requireParam(names, QStringLiteral("Result")).inner().toArray().items;
    // The server offers exactly one provider, the one the other calls here name.
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].toString(), QStringLiteral("DSPDBSrv"));
    EXPECT_TRUE(requireParam(call(QStringLiteral("QmDBSrv"), QStringLiteral("AS_GetParams"), {{QStringLiteral("ProviderName"), provider}}),
                             QStringLiteral("Result")).inner().toArray().items.isEmpty());
    EXPECT_TRUE(requireParam(call(QStringLiteral("QmDBSrv"), QStringLiteral("AS_DataRequest"), {{QStringLiteral("ProviderName"), provider}}),
                             QStringLiteral("Result")).inner().isNull());

    // One row by its SELECT and parameters.
    const db::DataPacket row = packetOf(call(QStringLiteral("QmDBSrv"), QStringLiteral("AS_RowRequest"),
        {{QStringLiteral("ProviderName"), provider},
         {QStringLiteral("Row"), Value::variant(Value::array(QStringLiteral("Variant"),
              {Value::string(QStringLiteral("SELECT UserID, UserName FROM UserInfo WHERE UserID = :P1")),
               Value::string(QStringLiteral("SYSTEM"))}))}}));
    // The Row array holds the SELECT first and its parameters after it, so the second element
    // fills :P1.
    ASSERT_EQ(row.rows.size(), 1u);
    EXPECT_EQ(row.rows[0][0].toString(), QStringLiteral("SYSTEM"));

    // One dataset's delta; the table comes from the command text.
    db::DataDelta d;
    d.fields = {column("BillGuid", db::FieldType::Guid, "TestBillMx"), column("Hpbh", db::FieldType::WideString, "TestBillMx"),
                column("S_Sl", db::FieldType::BCD, "TestBillMx"), column("IdenGuid", db::FieldType::Guid, "TestBillMx")};
    const QString line = QStringLiteral("{B0000000-0000-0000-0000-0000000000E1}");
    // The line can be stored whether or not a header with this BillGuid exists, because TestBillMx
    // has no foreign key. The test therefore does not depend on the one that saves that bill.
    d.records = {inserted({QStringLiteral("{B0000000-0000-0000-0000-0000000000E0}"), QStringLiteral("HP77"), 7.0, line})};
    const ParamList applied = call(QStringLiteral("QmDBSrv"), QStringLiteral("AS_ApplyUpdates"),
        {{QStringLiteral("ProviderName"), provider},
         {QStringLiteral("Delta"), Value::variant(Value::binary(db::encodeDelta(d)))},
         {QStringLiteral("OwnerData"), Value::variant(Value::string(QStringLiteral("SELECT * FROM TestBillMx")))}});
    EXPECT_EQ(requireParam(applied, QStringLiteral("ErrorCount")).toInt(), 0);
    // The row is read back because an ErrorCount of 0 alone does not show that the line was
    // stored.
    EXPECT_EQ(select(QStringLiteral("SELECT Hpbh FROM TestBillMx WHERE IdenGuid = :P1"), {Value::variant(Value::string(line))})
                  .rows.size(), 1u);

    call(QStringLiteral("QmDBSrv"), QStringLiteral("TaskLog"),
         {{QStringLiteral("vLogDesc"), Value::string(QStringLiteral("job"))},
          {QStringLiteral("vLinkGuid"), Value::string(line)},
          {QStringLiteral("vActionTask"), Value::string(QStringLiteral("Task1"))}});
    const db::DataPacket log = select(QStringLiteral("SELECT ActionTask, UserID FROM QmSysLog WHERE LinkGuid = :P1"),
                                      {Value::variant(Value::string(line))});
    ASSERT_EQ(log.rows.size(), 1u);
    EXPECT_EQ(log.rows[0][0].toString(), QStringLiteral("Task1"));

    // The alias names no known set, yet the answer has to come with its columns, so that a client
    // can open the dataset and find it empty.
    for (const char *op : {"QueryStruField", "QueryStruFilter"}) {
        const db::DataPacket dict = packetOf(call(QStringLiteral("QmDBSrv"), QString::fromLatin1(op),
                                                  {{QStringLiteral("vAlias"), Value::string(QStringLiteral("NoSuchSet"))},
                                                   {QStringLiteral("vLangId"), Value::integer(2052)}}));
        EXPECT_GE(dict.fieldIndex(QStringLiteral("Col_Caption")), 0) << op;
    }
}
