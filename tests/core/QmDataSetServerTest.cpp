// The client dataset against the real larksrv on loopback: a fresh data
// folder made with --init, the demo account set, user SYSTEM.

#include "core/QmApplyUpdatesFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/SysDataFx.h"
#include "platform/remote/RemoteTestSupport.h"
#include "support/CountingChannel.h"
#include "support/ServerSuite.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTcpServer>
#include <QThread>
#include <QUuid>

namespace {

using larktest::CountingChannel;

// Runs f and gives back the text of what it threw, or "<no error>" when it returns normally, so a
// test can compare the outcome as one string. Both handlers take their exception by reference; one
// that is neither remote::Error nor a std::exception passes through to the test.
QString errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const remote::Error &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("<no error>");
}

// What a dataset holds: its rows and its pending changes.
struct Snapshot {
    QByteArray rows;
    QByteArray delta;
    int changes = 0;
    // Equality covers the encoded rows, the encoded delta and the count, so a failed apply that
    // altered one pending value or reordered the delta would show even with the count unchanged.
    friend bool operator==(const Snapshot &, const Snapshot &) = default;
};

// Encodes the data and the delta to bytes, so the snapshot is a copy that later edits or applies
// to ds can't change. Tests take one before an apply that must fail and compare afterwards.
Snapshot snapshot(TDataSetQm *ds)
{
    return {db::encodePacket(ds->Data()), db::encodeDelta(ds->Delta()), ds->ChangeCount()};
}

// One server, one login and one set of tables serve all tests of the suite. Rows therefore outlive
// the test that made them, and each test works with bill numbers or prefixes of its own (T-, F-,
// L-, R-, D-). A new test must pick an unused prefix, or the like 'F-%' style queries would count
// foreign rows.
class QmDataSetServer : public larktest::ServerSuite
{
protected:
    // The order matters: the server must be up before its port is given to the channel, the
    // channel must be bound to sysData and logged in before the first ExecSQL, and the tables must
    // exist before a test seeds them. The ASSERT returns early when no port was obtained, leaving
    // sysData and channel null, which the deletes in the teardown accept.
    static void SetUpTestSuite()
    {
        remotetest::ensureApp();
        startSuiteServer();
        ASSERT_NE(port, 0) << "the suite's server did not start: " << startError;
        sysData = new TSysData;
        channel = new CountingChannel(QStringLiteral("TestChannel"));
        channel->setTarget(QStringLiteral("127.0.0.1"), port);
        channel->setRequestTimeout(20000);
        // An empty function, so whatever calls this hook carries on in the test process.
        sysData->hooks.Terminate = [] {};
        // Hands back the same seven values as the explicit Login below. Keep the two in step, so
        // that a login made through the hook is for the same account set and user.
        sysData->hooks.LoginArgs = [] {
            return TLoginArgs{QStringLiteral("LarkData"), QStringLiteral("SYSTEM"), QString(), QString(),
                              QStringLiteral("LARKERP"), QStringLiteral("test-pc"), QString()};
        };
        sysData->BindChannelHandlers(channel);
        sysData->RODataSnapConnection.SetChannel(channel);
        LoginSrvProxy = CoQmLoginSrv::Create(&sysData->ROMessage, channel);
        LoginSrvProxy->Login(QStringLiteral("LarkData"), QStringLiteral("SYSTEM"), QString(), QString(),
                             QStringLiteral("LARKERP"), QStringLiteral("test-pc"), QString());
        InstallQmApplyUpdates();
        // The three tables are linked by BillGuid and MxGuid values only, with no foreign keys.
        // The server neither cascades a delete nor refuses an orphan, so rows left behind or
        // wrongly linked are visible to the tests. IdenCol is numbered by the server, while
        // IdenGuid has no default and must come with the insert.
        ExecSQL(QStringLiteral("CREATE TABLE QmTestBill (IdenCol int IDENTITY(1,1), IdenGuid uniqueidentifier NOT NULL PRIMARY KEY, "
                               "BillNo nvarchar(20), NDate datetime, Remark nvarchar(50), Qty numeric(18,2), Done bit)"));
        ExecSQL(QStringLiteral("CREATE TABLE QmTestBillMx (IdenCol int IDENTITY(1,1), IdenGuid uniqueidentifier NOT NULL PRIMARY KEY, "
                               "BillGuid uniqueidentifier, Hpbh nvarchar(20), SL numeric(18,2), Price money)"));
        ExecSQL(QStringLiteral("CREATE TABLE QmTestBillRag (IdenCol int IDENTITY(1,1), IdenGuid uniqueidentifier NOT NULL PRIMARY KEY, "
                               "BillGuid uniqueidentifier, MxGuid uniqueidentifier, ColorBh nvarchar(10), SL numeric(18,2))"));
    }
    // Undoes the setup in reverse: sysData goes before the channel, because its data connection
    // was given a pointer to that channel, and the server stops last, when no client object is
    // left.
    static void TearDownTestSuite()
    {
        ApplyUpdatesRemoteEvent = nullptr;
        delete sysData;
        sysData = nullptr;
        delete channel;
        channel = nullptr;
        stopSuiteServer();
    }

    // One bill with two lines; the first line has two colour rows, the second one.
    static QString seedBill(const QString &billNo)
    {
        // The keys are made on the client so the child rows can refer to them without reading
        // anything back. Each insert is a statement of its own. Line A has SL 1 and price 2.5,
        // line B has SL 2 and price 3, and tests rely on these values.
        const QString bill = NewGuidText(), mx1 = NewGuidText(), mx2 = NewGuidText();
        ExecSQL(QStringLiteral("insert into QmTestBill (IdenGuid, BillNo, NDate, Remark) values (:P1, :P2, '2024-01-31', 'seeded')"),
                {bill, billNo});
        ExecSQL(QStringLiteral("insert into QmTestBillMx (IdenGuid, BillGuid, Hpbh, SL, Price) values (:P1, :P2, 'A', 1, 2.5)"),
                {mx1, bill});
        ExecSQL(QStringLiteral("insert into QmTestBillMx (IdenGuid, BillGuid, Hpbh, SL, Price) values (:P1, :P2, 'B', 2, 3)"),
                {mx2, bill});
        // Gives three colour rows in all, R and G for line A and R for line B. The tests' colour
        // counts start from this 3.
        for (const auto &[mx, color] : {std::pair{mx1, "R"}, std::pair{mx1, "G"}, std::pair{mx2, "R"}})
            ExecSQL(QStringLiteral("insert into QmTestBillRag (IdenGuid, BillGuid, MxGuid, ColorBh, SL) values (:P1, :P2, :P3, :P4, 1)"),
                    {NewGuidText(), bill, mx, QString::fromLatin1(color)});
        return bill;
    }
    // QUuid writes lower-case digits, so the text is raised to upper case. Tests compare it
    // directly with the text of uniqueidentifier columns read back, where a difference in case or
    // braces would count as a mismatch.
    static QString NewGuidText() { return QUuid::createUuid().toString(QUuid::WithBraces).toUpper(); }

    // A bill form's three datasets, opened on one bill.
    struct Form {
        // Parent of the three datasets, which is why Form has no deletes of its own: they go when
        // the form goes out of scope.
        QObject owner;
        TDataSetQm *header, *lines, *rag;
        // Links and command texts are set before the header is opened, because opening the header
        // is what opens the details; nothing here opens lines or rag directly. The chain is
        // header, lines, rag, so a move in the header reaches the colour rows through the lines.
        explicit Form(const QString &billGuid)
        {
            header = new TDataSetQm(&owner, QStringLiteral("SqlMaster"));
            lines = new TDataSetQm(&owner, QStringLiteral("SqlDetail"));
            rag = new TDataSetQm(&owner, QStringLiteral("SqlRag"));
            lines->setQmParentDataSet(header);
            lines->setQmMasterKeyField(QStringLiteral("BillGuid"));
            lines->setQmParentKeyField(QStringLiteral("BillGuid"));
            // The colour rows hang on a line by MxGuid, but their statement selects by BillGuid.
            // The dataset thus holds the colours of the whole bill while its filter shows those of
            // the current line; code that needs them all has to switch the filter off, as rowsOf
            // does.
            rag->setQmParentDataSet(lines);
            rag->setQmMasterKeyField(QStringLiteral("BillGuid"));
            rag->setQmParentKeyField(QStringLiteral("MxGuid"));
            lines->SetCommandText(QStringLiteral("select * from QmTestBillMx where BillGuid=:IdenGuid"));
            rag->SetCommandText(QStringLiteral("select * from QmTestBillRag where BillGuid=:IdenGuid"));
            header->SQLGet(QStringLiteral("select * from QmTestBill where IdenGuid=:P1"), {billGuid});
        }
        // Parents come before children. The first test checks that the header's DataSetTree has
        // this same order.
        std::vector<TDataSetQm *> all() const { return {header, lines, rag}; }
    };

    // The rows of a table for a bill, in a stable order, as the server has them.
    static QStringList serverRows(const QString &table, const QString &billGuid, const QString &columns)
    {
        // Reads through a dataset of its own, so the forms under test keep their rows, cursor and
        // changes. The column list serves as both select list and sort order, and the bill table
        // is searched by its own key, the other two by BillGuid.
        TDataSetQm ds;
        OpenSQL(QStringLiteral("select %1 from %2 where %3=:P1 order by %1")
                    .arg(columns, table, table == QLatin1String("QmTestBill") ? QStringLiteral("IdenGuid") : QStringLiteral("BillGuid")),
                {billGuid}, &ds);
        return rowsOf(&ds, columns);
    }
    // Turns each row into its cells joined by "|", for example "A|4.13" for Hpbh,SL. The filter is
    // taken off so that a detail gives the rows of all its parents, and is put back afterwards.
    // The cursor is not put back: the dataset is left where the loop ended, so position it again
    // before editing.
    static QStringList rowsOf(TDataSetQm *ds, const QString &columns)
    {
        const bool filtered = ds->Filtered();
        ds->setFiltered(false);
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QStringList cells;
            for (const QString &c : columns.split(QLatin1Char(',')))
                cells << ds->FieldByName(c.trimmed()).asString();
            out << cells.join(QLatin1Char('|'));
        }
        ds->setFiltered(filtered);
        // Sorting the finished text puts client and server rows in the same order, whatever order
        // the dataset keeps them in.
        out.sort();
        return out;
    }

    static TSysData *sysData;
    static CountingChannel *channel;
};

TSysData *QmDataSetServer::sysData = nullptr;
CountingChannel *QmDataSetServer::channel = nullptr;

// IdenCol is left out of both lists; the test of rows saved in this session compares the
// identities separately.
const QString kMxColumns = QStringLiteral("IdenGuid,Hpbh,SL,Price");
const QString kRagColumns = QStringLiteral("IdenGuid,MxGuid,ColorBh,SL");

} // namespace

TEST_F(QmDataSetServer, TreeEditsGoInOneCallAndReadBackEqual)
{
    const QString billGuid = seedBill(QStringLiteral("T-0001"));
    Form form(billGuid);
    ASSERT_EQ(form.lines->RecordCount(), 2);
    EXPECT_EQ(form.header->DataSetTree, form.all());

    // The header is edited but never posted. The apply has to post the open edit itself, or
    // "edited" would not be found on the server below.
    form.header->Edit();
    form.header->FieldByName(QStringLiteral("Remark")).setAsString(QStringLiteral("edited"));
    form.lines->First();
    form.lines->Edit();
    // 4.125 is exact in binary, so this is a true tie at the two decimals of numeric(18,2). It
    // must round up to 4.13, as the server check below expects; rounding half to even would give
    // 4.12.
    form.lines->FieldByName(QStringLiteral("SL")).setAsFloat(form.lines->RoundField(QStringLiteral("SL"), 4.125));
    form.lines->Post();
    form.rag->First();
    form.rag->Edit();
    form.rag->FieldByName(QStringLiteral("ColorBh")).setAsString(QStringLiteral("Y"));
    form.rag->Post();
    // Only Hpbh and SL are set. The new row's own key and its BillGuid must come from the dataset,
    // since the row is later found on the server under this bill.
    form.lines->Append();
    form.lines->FieldByName(QStringLiteral("Hpbh")).setAsString(QStringLiteral("C"));
    form.lines->FieldByName(QStringLiteral("SL")).setAsFloat(7);
    form.lines->Post();
    // A new row gets a temporary identity above this bound until it is saved, far away from the
    // numbers the server gives in this suite.
    EXPECT_GT(form.lines->FieldByName(QStringLiteral("IdenCol")).asLargeInt(), 2146483647);
    for (const char *color : {"W", "K"}) {
        form.rag->Append();
        // MxGuid is not set here: the colour row takes it from the current line, which is still
        // the appended C. Moving the lines before this loop would attach the colours elsewhere.
        form.rag->FieldByName(QStringLiteral("ColorBh")).setAsString(QString::fromLatin1(color));
        form.rag->FieldByName(QStringLiteral("SL")).setAsFloat(3.5);
        form.rag->Post();
    }
    // Searching for "b" must find "B", so Locate ignores case here.
    ASSERT_TRUE(form.lines->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("b"))));
    form.lines->Delete();  // with its colour row

    // The counter runs over the whole suite, so tests compare differences and read it right before
    // the call they measure.
    const int before = channel->requests;
    form.header->ApplyUpdatesEx();
    EXPECT_EQ(channel->requests, before + 1) << "header, lines and colour rows in one request";
    for (TDataSetQm *ds : form.all())
        EXPECT_EQ(ds->ChangeCount(), 0) << ds->Name().toStdString();

    EXPECT_EQ(serverRows(QStringLiteral("QmTestBill"), billGuid, QStringLiteral("BillNo,Remark")),
              QStringList{QStringLiteral("T-0001|edited")});
    // Compares whole rows including the keys, so the client must hold exactly the keys and rounded
    // amounts that were stored, without reading them again.
    EXPECT_EQ(serverRows(QStringLiteral("QmTestBillMx"), billGuid, kMxColumns), rowsOf(form.lines, kMxColumns));
    EXPECT_EQ(serverRows(QStringLiteral("QmTestBillRag"), billGuid, kRagColumns), rowsOf(form.rag, kRagColumns));
    EXPECT_EQ(serverRows(QStringLiteral("QmTestBillMx"), billGuid, QStringLiteral("Hpbh,SL")),
              (QStringList{QStringLiteral("A|4.13"), QStringLiteral("C|7")}));
    // Three seeded rows, plus W and K under the new line, minus the one deleted along with line B,
    // make 4. The row changed to Y adds nothing.
    EXPECT_EQ(serverRows(QStringLiteral("QmTestBillRag"), billGuid, QStringLiteral("ColorBh")).size(), 4);
    // The temporary identities stayed on the client: the server numbered the rows itself.
    EXPECT_LT(GetSQLValue(QStringLiteral("select max(IdenCol) from QmTestBillMx")).toInt64(), 1000);

    // A second form reads what the first one saved.
    Form again(billGuid);
    EXPECT_EQ(rowsOf(again.lines, kMxColumns), rowsOf(form.lines, kMxColumns));
    EXPECT_EQ(rowsOf(again.rag, kRagColumns), rowsOf(form.rag, kRagColumns));
}

TEST_F(QmDataSetServer, DetailsFollowTheMasterAndAfterScrollFiresOnceOnOpen)
{
    const QString first = seedBill(QStringLiteral("F-1"));
    const QString second = seedBill(QStringLiteral("F-2"));
    QObject owner;
    auto *header = new TDataSetQm(&owner, QStringLiteral("SqlMaster"));
    auto *lines = new TDataSetQm(&owner, QStringLiteral("SqlDetail"));
    lines->setQmParentDataSet(header);
    lines->setQmMasterKeyField(QStringLiteral("BillGuid"));
    lines->setQmParentKeyField(QStringLiteral("BillGuid"));
    lines->SetCommandText(QStringLiteral("select * from QmTestBillMx where BillGuid=:IdenGuid"));
    // Counts the header's scroll events: one for the open, although two bills are fetched and the
    // details open along with it, then one more for Next.
    int scrolls = 0;
    header->AfterScroll = [&](db::DataSet &) { ++scrolls; };
    header->SQLGet(QStringLiteral("select * from QmTestBill where BillNo like 'F-%' order by BillNo"));
    EXPECT_EQ(scrolls, 1);
    EXPECT_EQ(lines->ProviderName, QStringLiteral("DSPDBSrv")) << "bound to the provider when it first opened";
    // Walks all lines and returns the bill each belongs to. Every seeded bill has two lines, so
    // the right result is the current bill's key twice; a stale or unfiltered detail would show
    // another key or another count.
    auto billsOfLines = [&] {
        QStringList out;
        for (lines->First(); !lines->Eof(); lines->Next())
            out << lines->FieldByName(QStringLiteral("BillGuid")).asString();
        return out;
    };
    EXPECT_EQ(billsOfLines(), (QStringList{first, first}));
    header->Next();
    EXPECT_EQ(scrolls, 2);
    EXPECT_EQ(billsOfLines(), (QStringList{second, second}));
    header->Prior();
    EXPECT_EQ(billsOfLines(), (QStringList{first, first}));
}

TEST_F(QmDataSetServer, FailedApplyLeavesEverythingPendingUntilTheCauseIsGone)
{
    const QString other = seedBill(QStringLiteral("T-0002"));
    const QString billGuid = seedBill(QStringLiteral("T-0003"));
    // The key of the other bill's line B, used below to provoke the key violation. The stale part
    // deletes only line A of that bill, so this key stays taken.
    const QString takenGuid = GetSQLValue(QStringLiteral("select IdenGuid from QmTestBillMx where BillGuid=:P1 and Hpbh='B'"), {other},
                                          QString()).toString();
    // A row deleted on the server behind the client's back fails the optimistic check.
    {
        Form stale(other);
        ASSERT_TRUE(stale.lines->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("A"))));
        ExecSQL(QStringLiteral("delete from QmTestBillMx where IdenGuid=:P1"),
                {stale.lines->FieldByName(QStringLiteral("IdenGuid")).asString()});
        stale.lines->Edit();
        stale.lines->FieldByName(QStringLiteral("SL")).setAsFloat(99);
        stale.lines->Post();
        // Taken after Post, so it holds the finished change. The refused apply must leave exactly
        // this state behind.
        const Snapshot pending = snapshot(stale.lines);
        const QString staleMessage = errorOf([&] { stale.header->ApplyUpdatesEx(); });
        EXPECT_EQ(staleMessage, QStringLiteral("DBConsts.SRecordChanged")) << staleMessage.toStdString();
        EXPECT_TRUE(snapshot(stale.lines) == pending);
        EXPECT_EQ(stale.lines->ChangeCount(), 1);
    }

    // Changes all three levels at once, with only the line being invalid. This shows whether the
    // valid header and colour changes are held back together with it.
    Form form(billGuid);
    form.header->Edit();
    form.header->FieldByName(QStringLiteral("Remark")).setAsString(QStringLiteral("not yet"));
    form.header->Post();
    form.lines->Append();
    // The colour row appended next takes this key as its MxGuid, which is why the repair further
    // down has to change both rows.
    form.lines->FieldByName(QStringLiteral("IdenGuid")).setAsString(takenGuid);  // a key violation
    form.lines->FieldByName(QStringLiteral("Hpbh")).setAsString(QStringLiteral("DUP"));
    form.lines->Post();
    form.rag->Append();
    form.rag->FieldByName(QStringLiteral("ColorBh")).setAsString(QStringLiteral("Z"));
    form.rag->Post();

    std::vector<Snapshot> before;
    for (TDataSetQm *ds : form.all())
        before.push_back(snapshot(ds));
    const QString message = errorOf([&] { form.header->ApplyUpdatesEx(); });
    EXPECT_EQ(message, QStringLiteral("SysData_PrimaryKey")) << "the translated server text";
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE(snapshot(form.all()[i]) == before[i]) << form.all()[i]->Name().toStdString();
    // The header update and the colour row were valid on their own, yet neither is stored: the
    // remark is still "seeded" and there are still three colours. The save is all or nothing.
    EXPECT_EQ(serverRows(QStringLiteral("QmTestBill"), billGuid, QStringLiteral("Remark")), QStringList{QStringLiteral("seeded")});
    EXPECT_EQ(serverRows(QStringLiteral("QmTestBillRag"), billGuid, QStringLiteral("ColorBh")).size(), 3);

    // Fixed: the duplicate key gets its own value, and the same changes go through.
    ASSERT_TRUE(form.lines->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("DUP"))));
    // Must be read before the line gets its new key, because it is the only way to find the colour
    // rows that still point to the old one.
    const QString oldMx = form.lines->FieldByName(QStringLiteral("IdenGuid")).asString();
    form.lines->Edit();
    form.lines->FieldByName(QStringLiteral("IdenGuid")).setAsString(NewGuidText());
    form.lines->Post();
    // With the filter on, only colours matching the line's new key would show, and the row still
    // carrying the old MxGuid would never be reached by the loop.
    form.rag->setFiltered(false);
    for (form.rag->First(); !form.rag->Eof(); form.rag->Next())
        if (form.rag->FieldByName(QStringLiteral("MxGuid")).asString() == oldMx) {
            form.rag->Edit();
            form.rag->FieldByName(QStringLiteral("MxGuid")).setAsString(form.lines->FieldByName(QStringLiteral("IdenGuid")).asString());
            form.rag->Post();
        }
    const int requests = channel->requests;
    form.header->ApplyUpdatesEx();
    EXPECT_EQ(channel->requests, requests + 1);
    EXPECT_EQ(serverRows(QStringLiteral("QmTestBill"), billGuid, QStringLiteral("Remark")), QStringList{QStringLiteral("not yet")});
    EXPECT_EQ(serverRows(QStringLiteral("QmTestBillRag"), billGuid, QStringLiteral("ColorBh")).size(), 4);
}

TEST_F(QmDataSetServer, AServerThatIsGoneFailsTheApplyAndLosesNothing)
{
    const QString billGuid = seedBill(QStringLiteral("T-0004"));
    Form form(billGuid);
    form.lines->Edit();
    form.lines->FieldByName(QStringLiteral("SL")).setAsFloat(5);
    form.lines->Post();
    const Snapshot before = snapshot(form.lines);

    // Listening on port 0 lets the system choose a free port. Once the listener is closed nothing
    // answers there, so the connection attempt fails without having to wait on a silent host.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 deadPort = closed.serverPort();
    closed.close();
    channel->setTarget(QStringLiteral("127.0.0.1"), deadPort);
    // Drops the open connection to the real server. The next call must then connect anew and so
    // meets the dead port.
    channel->disconnectChannel();
    const QString message = errorOf([&] { form.header->ApplyUpdatesEx(); });
    // The channel is shared by the suite, so the real port goes back before anything is checked.
    // errorOf has caught the failure, so this line is reached.
    channel->setTarget(QStringLiteral("127.0.0.1"), server->tcpPort());
    EXPECT_TRUE(message.startsWith(QStringLiteral("SysData_ConnecFail01"))) << message.toStdString();
    EXPECT_TRUE(snapshot(form.lines) == before);

    // No login or reconnect is made by hand: the same pending change must go through with a plain
    // second apply once the server answers again.
    form.header->ApplyUpdatesEx();
    EXPECT_EQ(form.lines->ChangeCount(), 0);
    EXPECT_EQ(serverRows(QStringLiteral("QmTestBillMx"), billGuid, QStringLiteral("Hpbh,SL")),
              (QStringList{QStringLiteral("A|5"), QStringLiteral("B|2")}));
}

TEST_F(QmDataSetServer, AutoApplyListRestoresARowWhoseDeleteFailed)
{
    ExecSQL(QStringLiteral("insert into QmTestBill (IdenGuid, BillNo) values (:P1, 'L-1')"), {NewGuidText()});
    ExecSQL(QStringLiteral("insert into QmTestBill (IdenGuid, BillNo) values (:P1, 'L-2')"), {NewGuidText()});
    TDataSetQm list(nullptr, QStringLiteral("SqlList"));
    list.QmAutoApplyUpdates = true;
    OpenSQL(QStringLiteral("select * from QmTestBill where BillNo like 'L-%' order by BillNo"), &list);
    ASSERT_EQ(list.RecordCount(), 2);
    // The edit is left open on purpose. Moving to the next row has to post it and, with
    // QmAutoApplyUpdates set, send it to the server.
    list.Edit();
    list.FieldByName(QStringLiteral("Remark")).setAsString(QStringLiteral("by scroll"));
    list.Next();
    EXPECT_EQ(list.ChangeCount(), 0) << "leaving the row applied it";
    EXPECT_EQ(GetSQLValue(QStringLiteral("select Remark from QmTestBill where BillNo='L-1'")).toString(),
              QStringLiteral("by scroll"));

    // Removed straight on the server while the list still shows the row, so the list's own delete
    // finds nothing to remove there.
    ExecSQL(QStringLiteral("delete from QmTestBill where BillNo='L-2'"));
    EXPECT_FALSE(errorOf([&] { list.Delete(); }).isEmpty());
    EXPECT_EQ(list.RecordCount(), 2) << "the row comes back";
    EXPECT_EQ(list.FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("L-2"));
    // Unlike a form's failed save, nothing stays pending: the delete is taken back entirely, with
    // the row current again and the inDeleteing flag cleared.
    EXPECT_EQ(list.ChangeCount(), 0);
    EXPECT_FALSE(list.inDeleteing);
}

TEST_F(QmDataSetServer, SqlHelpersAndNullReads)
{
    ExecSQL(QStringLiteral("insert into QmTestBill (IdenGuid, BillNo) values (:P1, '100%')"), {NewGuidText()});
    EXPECT_EQ(GetSQLValue(QStringLiteral("select BillNo from QmTestBill where BillNo='100%'")).toString(),
              QStringLiteral("100%"))
        << "without format arguments % stays as written";
    // Counted at run time because the table also holds the bills of tests that ran before.
    const int all = GetSQLValue(QStringLiteral("select count(*) from QmTestBill")).toInt();
    EXPECT_EQ(OpenSQL(QStringLiteral("select * from QmTestBill")), all) << "with no data set the rows are counted";
    TDataSetQm rows;
    EXPECT_EQ(OpenSQL(QStringLiteral("select * from QmTestBill"), &rows), all);
    EXPECT_EQ(rows.RecordCount(), all);
    EXPECT_EQ(OpenSQLFmt(QStringLiteral("select * from %s where BillNo=:P1"), {QStringLiteral("QmTestBill")}), 0)
        << "an unset parameter finds nothing";
    // The first list holds the values for :P1 and onwards, the second the texts for %s. The value
    // "100%" is a parameter and so is not treated as a format.
    EXPECT_EQ(OpenSQL(QStringLiteral("select * from %s where BillNo=:P1"), {QStringLiteral("100%")}, {QStringLiteral("QmTestBill")},
                      &rows),
              1);

    const db::Variant none = GetSQLValue(QStringLiteral("select BillNo from QmTestBill where 1=0"));
    EXPECT_EQ(none, db::Variant(QString())) << "no row gives '', not NULL";
    EXPECT_EQ(rows.RecordCount(), 1) << "GetSQLValue leaves OpenSQL's result alone";

    // NULL columns read through GetSQLValue by type.
    const db::Variant text = GetSQLValue(QStringLiteral("select Remark from QmTestBill where BillNo='100%'"));
    const db::Variant number = GetSQLValue(QStringLiteral("select Qty from QmTestBill where BillNo='100%'"));
    const db::Variant flag = GetSQLValue(QStringLiteral("select Done from QmTestBill where BillNo='100%'"));
    const db::Variant date = GetSQLValue(QStringLiteral("select NDate from QmTestBill where BillNo='100%'"));
    // NULL comes back by column type: text as '', a number as a real 0 rather than NULL, a bit as
    // false. Only the date stays NULL, so callers must test a date for it.
    EXPECT_EQ(text, db::Variant(QString()));
    EXPECT_EQ(number.toDouble(), 0);
    EXPECT_FALSE(number.isNull());
    EXPECT_EQ(flag, db::Variant(false));
    EXPECT_TRUE(date.isNull());

    // NULL written through SetFieldValue reaches the table as the write table gives it.
    TDataSetQm row(nullptr, QStringLiteral("SqlRow"));
    OpenSQL(QStringLiteral("select * from QmTestBill where BillNo='100%'"), &row);
    row.Edit();
    for (const char *f : {"Remark", "Qty", "Done", "NDate"})
        row.SetFieldValue(QString::fromLatin1(f), db::Variant());
    row.ApplyUpdatesEx();
    TDataSetQm back(nullptr, QStringLiteral("SqlBack"));
    OpenSQL(QStringLiteral("select * from QmTestBill where BillNo='100%'"), &back);
    // What each NULL becomes in the table: '', 0, false and, for the date, the value kEmptyDate.
    // None of the four columns is stored as NULL, which the loop asserts before it compares.
    const struct {
        const char *field;
        db::Variant stored;
    } written[] = {{"Remark", QString()}, {"Qty", 0.0}, {"Done", false}, {"NDate", db::DateTime{db::kEmptyDate}}};
    for (const auto &w : written) {
        SCOPED_TRACE(w.field);
        const db::Field &f = back.FieldByName(QString::fromLatin1(w.field));
        ASSERT_FALSE(f.isNull());
        EXPECT_EQ(db::Variant::compare(f.value(), w.stored), 0) << f.value().toString().toStdString();
    }

    // Server time is a number of days, so 1.0 / 24 allows a difference of one hour.
    EXPECT_NEAR(QmServerTime(), db::dateTimeToDays(QDateTime::currentDateTime()), 1.0 / 24);
    EXPECT_FALSE(errorOf([] { OpenSQL(QStringLiteral("select * from NoSuchTable")); }).isEmpty());
    EXPECT_FALSE(errorOf([&rows] { OpenSQL(QStringLiteral("select * from NoSuchTable"), &rows); }).isEmpty());
    EXPECT_FALSE(rows.Active()) << "a failing OpenSQL leaves the dataset closed";
}

// An open of many rows takes them in the blocks the server sends as it
// reads them, each decoded as it comes: every row once, in the statement's
// order. A statement the server refuses is sent once, and fails as any call.
TEST_F(QmDataSetServer, AnOpenOfManyRowsTakesEveryRowInOrderAndARefusalGoesOnce)
{
    ExecSQL(QStringLiteral("CREATE TABLE QmTestDigit (D int)"));
    for (int d = 0; d < 10; ++d)
        ExecSQL(QStringLiteral("insert into QmTestDigit (D) values (:P1)"), {d});
    ExecSQL(QStringLiteral("CREATE TABLE QmTestMany (N int, T nvarchar(30))"));
    // Crossing the ten digits with themselves four times gives each N from 0 to 9999 once. The
    // digits 4, 0, 2, 7, for example, give N 4027 with the text "row 7".
    ExecSQL(QStringLiteral("insert into QmTestMany (N, T) select a.D * 1000 + b.D * 100 + c.D * 10 + e.D, "
                           "'row ' + cast(e.D as nvarchar(10)) from QmTestDigit a, QmTestDigit b, QmTestDigit c, QmTestDigit e"));
    TDataSetQm rows(nullptr, QStringLiteral("SqlMany"));
    const int before = channel->requests;
    ASSERT_EQ(OpenSQL(QStringLiteral("select N, T from QmTestMany order by N desc"), &rows), 10000);
    EXPECT_EQ(channel->requests - before, 1);
    // Counts down along with the descending order. A lost, doubled or misplaced row breaks the
    // match at that row, and after the last one, N = 0, the counter has reached -1.
    int expected = 9999;
    for (rows.First(); !rows.Eof(); rows.Next(), --expected) {
        ASSERT_EQ(rows.FieldByName(QStringLiteral("N")).asInteger(), expected);
        ASSERT_EQ(rows.FieldByName(QStringLiteral("T")).asString(), QStringLiteral("row %1").arg(expected % 10));
    }
    EXPECT_EQ(expected, -1);

    // The dataset still holds the 10000 rows here. The refused statement must cost one request,
    // with no second try, and leave the dataset closed rather than showing the old rows.
    const int refused = channel->requests;
    EXPECT_NE(errorOf([&] { OpenSQL(QStringLiteral("select N from NoSuchTable"), &rows); }), QStringLiteral("<no error>"));
    EXPECT_EQ(channel->requests - refused, 1);
    EXPECT_FALSE(rows.Active());
}

// The server's clock is asked once and carried forward; a connection of its
// own (another server, or a login again) asks it again.
TEST_F(QmDataSetServer, TheServerClockIsAskedOnceAConnection)
{
    const double first = QmServerTime();
    // Read after the first call, since that one may or may not have had to ask the server,
    // depending on the tests before it.
    const int asked = channel->requests;
    QElapsedTimer waited;
    waited.start();
    QThread::msleep(20);
    const double later = QmServerTime();
    EXPECT_EQ(channel->requests, asked);
    // Turns days into milliseconds. The clock must have moved by at least the 20 ms slept and by
    // no more than the timer measured, with 1 ms allowed each way for rounding.
    const double movedMs = (later - first) * 86400.0 * 1000;
    EXPECT_GE(movedMs, 20 - 1);
    EXPECT_LE(movedMs, double(waited.elapsed()) + 1);
    EXPECT_NEAR(later, db::dateTimeToDays(QDateTime::currentDateTime()), 2.0 / 86400);

    CountingChannel other(QStringLiteral("OtherChannel"));
    other.setTarget(QStringLiteral("127.0.0.1"), port);
    sysData->RODataSnapConnection.SetChannel(&other);
    // Declared after the other channel, so it runs before that channel is destroyed, even when a
    // check throws. The shared connection never keeps a pointer to a dead channel.
    const auto back = qScopeGuard([] { sysData->RODataSnapConnection.SetChannel(channel); });
    EXPECT_NEAR(QmServerTime(), db::dateTimeToDays(QDateTime::currentDateTime()), 2.0 / 86400);
    // The list must hold this one call only: the switch of channel costs a single question to the
    // new server, and the second QmServerTime below costs none.
    EXPECT_EQ(other.operations, QStringList{QStringLiteral("GetServerTime")});
    QmServerTime();
    EXPECT_EQ(other.requests, 1);
}

TEST_F(QmDataSetServer, ABillSaveCarriesItsIdentityInOneCall)
{
    const QString billGuid = seedBill(QStringLiteral("X-0001"));
    Form form(billGuid);
    form.lines->Edit();
    form.lines->FieldByName(QStringLiteral("SL")).setAsFloat(8);
    const int before = channel->requests;
    // The line's edit is still open here, so this way of saving must post it too, as
    // ApplyUpdatesEx does.
    QmApplyUpdates(form.all(), QStringLiteral("BillXS"), billGuid, QStringLiteral("X-0001"), QStringLiteral("K01"),
                   QStringLiteral("C01"), QStringLiteral("销售单"));
    EXPECT_EQ(channel->requests, before + 1);
    EXPECT_EQ(form.lines->ChangeCount(), 0);
    EXPECT_EQ(GetSQLValue(QStringLiteral("select LogModule from QmSysLog where LinkGuid=:P1"), {billGuid}, QString()).toString(),
              QStringLiteral("销售单"))
        << "the bill variant of the call, with the caption as its title";
}

// Rows saved in this session carry the server's identities from the save on:
// their next change and their delete find them, without reading them again.
TEST_F(QmDataSetServer, RowsSavedInThisSessionAreChangedAndDeletedAtOnce)
{
    for (const bool asBill : {false, true}) {
        SCOPED_TRACE(asBill ? "bill save" : "plain apply");
        const QString billGuid = NewGuidText();
        Form form(billGuid);
        // Saves the same form either as a bill or plainly, so both ways go through the identical
        // steps. The first pass ends by deleting its bill, and each pass uses a new key.
        const auto save = [&] {
            if (asBill)
                QmApplyUpdates(form.all(), QStringLiteral("BillXS"), billGuid, QStringLiteral("N-1"), {}, {},
                               QStringLiteral("销售单"));
            else
                form.header->ApplyUpdatesEx();
        };
        form.header->Append();
        // The form was opened on a key that does not exist yet, so it starts empty. The header
        // must take that same key, because the bill save and the server checks name the bill by
        // it.
        form.header->FieldByName(QStringLiteral("IdenGuid")).setAsString(billGuid);
        form.header->FieldByName(QStringLiteral("BillNo")).setAsString(QStringLiteral("N-1"));
        form.header->Post();
        for (const char *hpbh : {"A", "B"}) {
            form.lines->Append();
            form.lines->FieldByName(QStringLiteral("Hpbh")).setAsString(QString::fromLatin1(hpbh));
            form.lines->FieldByName(QStringLiteral("SL")).setAsFloat(1);
            form.lines->Post();
            form.rag->Append();
            form.rag->FieldByName(QStringLiteral("ColorBh")).setAsString(QStringLiteral("R"));
            form.rag->Post();
        }
        ASSERT_NO_THROW(save());
        // The client's keys are the server's.
        EXPECT_EQ(serverRows(QStringLiteral("QmTestBillMx"), billGuid, QStringLiteral("IdenGuid,IdenCol")),
                  rowsOf(form.lines, QStringLiteral("IdenGuid,IdenCol")));
        EXPECT_EQ(serverRows(QStringLiteral("QmTestBill"), billGuid, QStringLiteral("IdenGuid,IdenCol")),
                  rowsOf(form.header, QStringLiteral("IdenGuid,IdenCol")));

        form.header->Edit();
        form.header->FieldByName(QStringLiteral("Remark")).setAsString(QStringLiteral("changed"));
        form.header->Post();
        // Changing the header and deleting line A both depend on the identities taken over from
        // the save. With the temporary ones still in place the server would not find the rows.
        ASSERT_TRUE(form.lines->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("A"))));
        form.lines->Delete();
        EXPECT_EQ(errorOf(save), QStringLiteral("<no error>"));
        EXPECT_EQ(serverRows(QStringLiteral("QmTestBillMx"), billGuid, QStringLiteral("Hpbh")), QStringList{QStringLiteral("B")});

        form.lines->Delete();
        form.header->Delete();
        EXPECT_EQ(errorOf(save), QStringLiteral("<no error>"));
        EXPECT_TRUE(serverRows(QStringLiteral("QmTestBill"), billGuid, QStringLiteral("BillNo")).isEmpty());
        EXPECT_TRUE(serverRows(QStringLiteral("QmTestBillMx"), billGuid, kMxColumns).isEmpty());
    }
}

TEST_F(QmDataSetServer, AutoRefreshRecordReadsTheRowAgainOnScroll)
{
    ExecSQL(QStringLiteral("insert into QmTestBill (IdenGuid, BillNo, Remark) values (:P1, 'R-1', 'old')"), {NewGuidText()});
    ExecSQL(QStringLiteral("insert into QmTestBill (IdenGuid, BillNo, Remark) values (:P1, 'R-2', 'old')"), {NewGuidText()});
    TDataSetQm list(nullptr, QStringLiteral("SqlList"));
    list.QmAutoRefreshRecord = true;
    OpenSQL(QStringLiteral("select * from QmTestBill where BillNo like 'R-%' order by BillNo"), &list);
    // Changes both rows behind the list's back, so the list can only show "new" by reading a row
    // again.
    ExecSQL(QStringLiteral("update QmTestBill set Remark='new' where BillNo like 'R-%'"));
    EXPECT_EQ(list.FieldByName(QStringLiteral("Remark")).asString(), QStringLiteral("old")) << "opening reads no row twice";
    list.Next();
    EXPECT_EQ(list.FieldByName(QStringLiteral("Remark")).asString(), QStringLiteral("new"));
    // The row read again replaces the old values without counting as an edit, so scrolling leaves
    // nothing to save.
    EXPECT_EQ(list.ChangeCount(), 0);
    list.Prior();
    EXPECT_EQ(list.FieldByName(QStringLiteral("Remark")).asString(), QStringLiteral("new"));
}

// A header deleted while its lines dataset still holds another header's rows
// (kept for their pending changes) never leaves its own lines on the server.
TEST_F(QmDataSetServer, AHeaderDeleteTakesItsOwnLinesAlong)
{
    const QString first = seedBill(QStringLiteral("D-1"));
    const QString second = seedBill(QStringLiteral("D-2"));
    Form form(first);
    // Reopens the header of the linked form on both bills. D-1 sorts first, so the lines shown are
    // its two.
    form.header->SQLGet(QStringLiteral("select * from QmTestBill where BillNo like 'D-%' order by BillNo"));
    ASSERT_EQ(form.header->RecordCount(), 2);
    ASSERT_EQ(form.lines->RecordCount(), 2);
    form.lines->Edit();
    form.lines->FieldByName(QStringLiteral("SL")).setAsFloat(7);
    form.lines->Post();
    form.header->Next();  // the lines keep the first bill's rows: their change is pending
    ASSERT_EQ(form.header->FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("D-2"));

    // The lines held belong to D-1, so deleting D-2 now would miss its own lines. The delete is
    // refused before anything is removed, with a message naming the dataset that has changes
    // pending.
    const QString refused = errorOf([&] { form.header->Delete(); });
    EXPECT_EQ(refused, GetLangTextFmt(QStringLiteral("QmDataSet_DeleteDetailPending"), {QStringLiteral("SqlDetail")}));
    EXPECT_EQ(form.header->RecordCount(), 2);
    EXPECT_EQ(form.lines->ChangeCount(), 1) << "the pending change is kept";

    form.lines->CancelUpdates();  // nothing pending: the lines are fetched for the bill deleted
    form.header->Delete();
    form.header->ApplyUpdatesEx();
    EXPECT_TRUE(serverRows(QStringLiteral("QmTestBill"), second, QStringLiteral("BillNo")).isEmpty());
    EXPECT_TRUE(serverRows(QStringLiteral("QmTestBillMx"), second, kMxColumns).isEmpty());
    EXPECT_TRUE(serverRows(QStringLiteral("QmTestBillRag"), second, kRagColumns).isEmpty());
    // D-1 keeps both its lines: the delete reached only the rows of the bill that was current.
    EXPECT_EQ(serverRows(QStringLiteral("QmTestBillMx"), first, kMxColumns).size(), 2);
}

// Two users on the same bill: the second save is refused with the system's
// message, and the second user's changes wait, unchanged, to be applied.
TEST_F(QmDataSetServer, TheSecondUserOfARowIsRefusedAndKeepsHisChanges)
{
    const QString billGuid = seedBill(QStringLiteral("U-1"));
    // Both forms are opened before either saves, so both start from the remark "seeded". After the
    // first save, the old value held by the second no longer matches the server's row.
    Form mine(billGuid), theirs(billGuid);
    theirs.header->Edit();
    theirs.header->FieldByName(QStringLiteral("Remark")).setAsString(QStringLiteral("theirs"));
    theirs.header->Post();
    theirs.header->ApplyUpdatesEx();

    mine.header->Edit();
    mine.header->FieldByName(QStringLiteral("Remark")).setAsString(QStringLiteral("mine"));
    mine.header->Post();
    const Snapshot pending = snapshot(mine.header);
    EXPECT_EQ(errorOf([&] { mine.header->ApplyUpdatesEx(); }), QStringLiteral("DBConsts.SRecordChanged"));
    EXPECT_TRUE(snapshot(mine.header) == pending);
    EXPECT_EQ(serverRows(QStringLiteral("QmTestBill"), billGuid, QStringLiteral("Remark")), QStringList{QStringLiteral("theirs")});
}

// A save that names a server procedure is one call: the procedure's rows (the
// goods' base units) are stored with the save, and when the save fails
// neither they nor the rows are, and the changes stay pending.
TEST_F(QmDataSetServer, ASaveWithItsProcedureIsOneCallAndStoresAllOrNothing)
{
    // Fills ds with new goods. The condition 1=0 fetches the columns without any row, so
    // everything in the dataset afterwards is a pending insert.
    const auto goods = [](TDataSetQm &ds, const QString &prefix, int rows) {
        ds.SQLGet(QStringLiteral("select Hpbh, Hpmc, HpUnit, UnitBarcode, D_JH, IdenGuid from Hpdan where 1=0"));
        for (int i = 0; i < rows; ++i) {
            ds.Append();
            ds.FieldByName(QStringLiteral("Hpbh")).setAsString(prefix + QString::number(i));
            ds.FieldByName(QStringLiteral("Hpmc")).setAsString(QStringLiteral("货品%1").arg(i));
            ds.FieldByName(QStringLiteral("HpUnit")).setAsString(QStringLiteral("瓶"));
            // Pads the number to 11 digits after "69", giving 13 in all: 7 becomes 6900000000007.
            ds.FieldByName(QStringLiteral("UnitBarcode")).setAsString(QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0')));
            ds.FieldByName(QStringLiteral("D_JH")).setAsFloat(2.5);
            ds.FieldByName(QStringLiteral("IdenGuid")).setAsString(NewGuidText());
            ds.Post();
        }
    };
    // Counts the base units belonging to goods with this prefix, and only those with the name and
    // price set above. One per goods row is therefore also proof that the procedure saw the values
    // of this very save.
    const auto units = [](const QString &prefix) {
        return GetSQLValue(QStringLiteral("select count(*) from HpdanUnit u join Hpdan h on h.IdenGuid = u.HPIdenGuid "
                                          "where h.Hpbh like :P1 and u.UnitBasic = 1 and u.UnitName = N'瓶' and u.D_JH = 2.5"),
                           {prefix + QStringLiteral("%")}, QString())
            .toInt();
    };
    TDataSetQm saved(nullptr, QStringLiteral("SQLUP"));
    goods(saved, QStringLiteral("EXEC-A"), 40);
    const int before = channel->requests;
    QmApplyUpdatesExec({&saved}, QStringLiteral("QmGenHpdanUnit"));
    EXPECT_EQ(channel->requests, before + 1);
    EXPECT_EQ(channel->operations.last(), QStringLiteral("ApplyUpdatesExec"));
    EXPECT_EQ(saved.ChangeCount(), 0);
    EXPECT_EQ(units(QStringLiteral("EXEC-A")), 40);

    TDataSetQm failing(nullptr, QStringLiteral("SQLUP"));
    goods(failing, QStringLiteral("EXEC-B"), 40);
    // Renames the last row, EXEC-B39, to the number of the first. The clash lies at the end of the
    // batch, so the rows before it are good and would remain if the save were not undone as a
    // whole.
    failing.Last();
    failing.Edit();
    failing.FieldByName(QStringLiteral("Hpbh")).setAsString(QStringLiteral("EXEC-B0"));
    failing.Post();
    const Snapshot pending = snapshot(&failing);
    EXPECT_ANY_THROW(QmApplyUpdatesExec({&failing}, QStringLiteral("QmGenHpdanUnit")));
    EXPECT_TRUE(snapshot(&failing) == pending);
    EXPECT_EQ(GetSQLValue(QStringLiteral("select count(*) from Hpdan where Hpbh like 'EXEC-B%'"), {}, QString()).toInt(), 0);
    EXPECT_EQ(units(QStringLiteral("EXEC-B")), 0);
}
