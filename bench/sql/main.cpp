// AS_GetRecords of 100,000 rows x 20 columns from the larksrv program over
// loopback TCP into a client dataset, as a client's open reads its answer,
// against reading the same rows with the SQLite C API in this process; and the
// apply of a 1,000-line bill in one call.
// This process is the client: it runs with the client program's memory
// settings (the C library's own), not the server's.
#include "platform/remote/EventLoop.h"
#include "../BenchQuick.h"
#include "../BenchStats.h"
#include "platform/db/ClientDataSet.h"
#include "platform/remote/Channel.h"
#include "platform/remote/LarkSrvTypes.h"
#include "server/store/AccountSet.h"
#include "server/sql/Procedures.h"
#include "support/DeltaRecords.h"
#include "support/LarkServerProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <sqlite3.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>

using remote::Value;

namespace {

// Compares fetching a table through the server with reading it straight from the database file,
// then times one bill being saved. fillAccount writes the rows before the server starts, and
// afterwards main holds two ways to them: a channel to the server and its own SQLite connection.
// The runs alternate between readRaw and the remote call, whose answer is loaded into a fresh
// dataset. The save comes last, from the change records that billDeltas builds, and the statistics
// are printed once the server has stopped.
const int kRows = BenchSize(100000, 2000);
const int kLines = BenchSize(1000, 50);
const int kRuns = BenchSize(7, 1);

// The INSERT in fillAccount names no columns and fills these twenty by position, so a column
// added, removed or moved here needs the same change there.
const char *kCreate =
    "CREATE TABLE BenchRows (Hpbh nvarchar(20), Hpmc nvarchar(100), Ggxh nvarchar(50), Unit nvarchar(10), "
    "Ckbh nvarchar(20), s_sl numeric(18,4), s_dj numeric(18,4), s_je money, s_se money, TaxRate numeric(5,2), "
    "NDate datetime, IsOk bit, Qty int, Pack smallint, Weight float, Remark nvarchar(200), Batch nvarchar(30), "
    "Color nvarchar(20), Size nvarchar(20), IdenGuid uniqueidentifier)";

double msSince(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// The baseline: every value of every row read through the C API.
double readRaw(sqlite3 *db)
{
    // Started before the statement is prepared and read after it is finalized, so the baseline
    // includes compiling the SELECT as well as stepping through it.
    QElapsedTimer t;
    t.start();
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM BenchRows", -1, &st, nullptr);
    const int n = sqlite3_column_count(st);
    // Gathers something from the values read so that the reads have a use; the comparison with 42
    // after the loop makes the sum matter to the output, at the cost of a stray space at most.
    qint64 sink = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER: sink += sqlite3_column_int64(st, i); break;
            case SQLITE_FLOAT: sink += qint64(sqlite3_column_double(st, i)); break;
            // Asks for both the length and the pointer, so the text itself is fetched and not just
            // measured. Nulls and blobs fall to the default branch and add nothing.
            case SQLITE_TEXT:
                sink += sqlite3_column_bytes(st, i) + (sqlite3_column_text(st, i) != nullptr);
                break;
            default: break;
            }
        }
    }
    sqlite3_finalize(st);
    if (sink == 42)
        std::printf(" ");
    return msSince(t);
}

void fillAccount(const QString &dataDir)
{
    auto account = sql::AccountSet::open(dataDir, QStringLiteral("LarkData"), sql::standardProcedures());
    account->execNative(QString::fromLatin1(kCreate));
    // One transaction around all the inserts; without it SQLite would commit after each row, and
    // filling the table would take far longer.
    account->execNative(QStringLiteral("BEGIN"));
    for (int i = 0; i < kRows; ++i) {
        // Six values vary with i and the rest are constants. Row 7 gets HP000007, a quantity of 7
        // * 0.5 = 3.5 and an amount of 7 * 6.25 = 43.75, which is 3.5 times the fixed price 12.5.
        // Its key is {00000007-0000-0000-0000-000000000000}, so the keys stay distinct.
        account->execNative(
            QStringLiteral("INSERT INTO BenchRows VALUES (?, ?, 'M-10*20', '个', 'CK01', ?, 12.5, ?, 1.25, 13, "
                           "'2024-05-06 10:11:12', 1, ?, 12, 0.75, '备注文字', 'B2024', '红', 'XL', ?)"),
            {QStringLiteral("HP%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("商品名称 %1").arg(i), i * 0.5,
             i * 6.25, i, QStringLiteral("{%1-0000-0000-0000-000000000000}").arg(i, 8, 10, QLatin1Char('0'))});
    }
    account->execNative(QStringLiteral("COMMIT"));
    // The two bill tables are left empty here; ApplyUpdatesEx in main is to fill them. Both have
    // IdenGuid as primary key, and billDeltas uses fixed values for it, so applying the same
    // deltas again would bring the same keys a second time.
    account->execNative(QStringLiteral(
        "CREATE TABLE BenchBill (BillNo nvarchar(30), NDate datetime, Ckbh nvarchar(20), IdenGuid uniqueidentifier PRIMARY KEY)"));
    account->execNative(QStringLiteral(
        "CREATE TABLE BenchBillMx (BillGuid uniqueidentifier, Hpbh nvarchar(20), s_sl numeric(18,4), "
        "s_dj numeric(18,4), s_je money, IdenGuid uniqueidentifier PRIMARY KEY)"));
}

remote::DeltaArray billDeltas()
{
    // Ties the bill together: it is the header's IdenGuid and the BillGuid of its lines. main
    // passes the same text as vBillGuid, so the two literals have to change together.
    const QString guid = QStringLiteral("{BENCH000-0000-0000-0000-000000000000}");
    db::DataDelta header, lines;
    header.fields = {larktest::column("BillNo", db::FieldType::WideString, "BenchBill"),
                     larktest::column("NDate", db::FieldType::DateTime, "BenchBill"),
                     larktest::column("Ckbh", db::FieldType::WideString, "BenchBill"),
                     larktest::column("IdenGuid", db::FieldType::Guid, "BenchBill")};
    db::DeltaRecord h;
    h.status = db::UpdateStatus::Inserted;
    // The values stand in the order of header.fields, and changed holds one flag for each of the
    // four. The line records below follow the same pattern with six, so adding a field means
    // extending the list, the values and the flag count.
    h.newValues = {QStringLiteral("NEW"), db::Variant::fromDate(QDate(2024, 5, 6)), QStringLiteral("CK01"), guid};
    h.changed.assign(4, true);
    header.records.push_back(h);
    lines.fields = {larktest::column("BillGuid", db::FieldType::Guid, "BenchBillMx"),
                    larktest::column("Hpbh", db::FieldType::WideString, "BenchBillMx"),
                    larktest::column("s_sl", db::FieldType::BCD, "BenchBillMx"),
                    larktest::column("s_dj", db::FieldType::BCD, "BenchBillMx"),
                    larktest::column("s_je", db::FieldType::Currency, "BenchBillMx"),
                    larktest::column("IdenGuid", db::FieldType::Guid, "BenchBillMx")};
    for (int i = 0; i < kLines; ++i) {
        db::DeltaRecord r;
        r.status = db::UpdateStatus::Inserted;
        r.newValues = {guid, QStringLiteral("HP%1").arg(i), 2.0, 12.5, db::Variant::fromCurrency(25.0),
                       QStringLiteral("{%1-1111-0000-0000-000000000000}").arg(i, 8, 10, QLatin1Char('0'))};
        r.changed.assign(6, true);
        lines.records.push_back(r);
    }
    remote::DeltaArray array;
    // The header delta goes into the array ahead of the lines that refer to it. hd is filled
    // completely before the second Add and not used after it, so it does not matter whether adding
    // an element moves the first one.
    remote::DeltaToApply &hd = array.Add();
    hd.ProviderName = QStringLiteral("DSPDBSrv");
    hd.DataAlias = QStringLiteral("BenchBill");
    hd.KeyField = QStringLiteral("IdenGuid,");
    hd.DataDelta = db::encodeDelta(header);
    remote::DeltaToApply &ld = array.Add();
    ld.ProviderName = QStringLiteral("DSPDBSrv");
    ld.DataAlias = QStringLiteral("BenchBillMx");
    ld.KeyField = QStringLiteral("IdenGuid,");
    ld.DataDelta = db::encodeDelta(lines);
    return array;
}

// Sets only the service, the operation and the parameters; the other members of the request keep
// their defaults. The parameter list is taken by value and moved in, so a temporary list is not
// copied again.
remote::Request request(const char *service, const char *operation, remote::ParamList params)
{
    remote::Request q;
    q.service = QString::fromLatin1(service);
    q.operation = QString::fromLatin1(operation);
    q.params = std::move(params);
    return q;
}

}  // namespace

int main(int argc, char *argv[])
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &msg) {
        // Info and debug messages are dropped so that they do not mix with the results; warnings
        // and worse still reach stderr.
        if (type != QtInfoMsg && type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(msg));
    });
    QCoreApplication app(remote::withQtEventLoop(argc), argv);
    QTextStream out(stdout);
    larktest::LarkServerProcess server;
    const QString dataDir = server.dataDir();
    QString error;
    if (!sql::initDataFolder(dataDir, &error)) {
        out << "init failed: " << error << '\n';
        return 1;
    }
    // Has to follow initDataFolder, which prepares the folder, and come before the server starts,
    // so that the table is complete when the first request arrives.
    fillAccount(dataDir);

    // The real server program on a free loopback port, over the same files.
    const QString startError = server.start();
    if (!startError.isEmpty()) {
        out << startError << '\n';
        return 1;
    }

    remote::TcpChannel channel(QStringLiteral("ROSynaSuperTCPChannel"));
    channel.setTarget(QStringLiteral("127.0.0.1"), server.tcpPort());
    // The shift is done in 64 bits and gives 1,073,741,824. It is set before the first call, since
    // the whole table comes back in a single answer.
    channel.setMaxPackageSize(qint64(1) << 30);
    // Logs in on the channel that also carries the later calls. The answer is not looked at here.
    channel.call(request("QmLoginSrv", "Login",
                         {{QStringLiteral("vDatabase"), Value::string(QStringLiteral("LarkData"))},
                          {QStringLiteral("vUserId"), Value::string(QStringLiteral("SYSTEM"))},
                          {QStringLiteral("vPassWord"), Value::string({})},
                          {QStringLiteral("vCompany"), Value::string({})},
                          {QStringLiteral("vVerName"), Value::string({})},
                          {QStringLiteral("vHostName"), Value::string(QStringLiteral("bench"))},
                          {QStringLiteral("vHostID"), Value::string({})}}));
    // Built once outside the loop, so putting the request together is not timed. A Count of -1
    // sets no row limit; the row count check after the loop confirms that the whole table came
    // back.
    const remote::Request getRecords =
        request("QmDBSrv", "AS_GetRecords",
                {{QStringLiteral("ProviderName"), Value::string(QStringLiteral("DSPDBSrv"))},
                 {QStringLiteral("Count"), Value::integer(-1)},
                 {QStringLiteral("Options"), Value::integer(0)},
                 {QStringLiteral("CommandText"), Value::string(QStringLiteral("SELECT * FROM BenchRows"))},
                 {QStringLiteral("Params"), Value::variant(Value::null())},
                 {QStringLiteral("OwnerData"), Value::variant(Value::null())}});

    // Opened as the server opens an account set, with its page cache and
    // settings, so that only the reading differs.
    sqlite3 *raw = nullptr;
    sqlite3_open_v2(QFile::encodeName(dataDir + QStringLiteral("/LarkData.db")).constData(), &raw,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    // A negative cache_size is in KiB, so -32768 allows 32 MiB of pages. In WAL mode this
    // connection can read while the server has the same file open.
    sqlite3_exec(raw, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA recursive_triggers=ON; "
                      "PRAGMA cache_size=-32768; PRAGMA temp_store=MEMORY;",
                 nullptr, nullptr, nullptr);

    std::vector<double> rawMs, callMs, totalMs;
    qint64 bytes = 0;
    size_t rows = 0;
    for (int run = 0; run < kRuns; ++run) {
        rawMs.push_back(readRaw(raw));
        // One timer covers both figures, so the call time is part of the total: 300 ms for the
        // call and 420 ms in all mean 120 ms for unpacking the answer and loading the dataset.
        QElapsedTimer t;
        t.start();
        const remote::ParamList answer = channel.call(getRecords);
        callMs.push_back(msSince(t));
        const QByteArray packet = remote::requireParam(answer, QStringLiteral("Result")).inner().toBinary();
        // A new dataset in each run, so loading never starts from rows left by the run before.
        db::ClientDataSet ds;
        ds.LoadFromBytes(packet);
        totalMs.push_back(msSince(t));
        out << "run " << run + 1 << ": sqlite " << rawMs.back() << " ms, call " << callMs.back() << " ms, in a dataset "
            << totalMs.back() << " ms\n";
        // Both are overwritten in each run, so the check and the report below see the values of
        // the last one.
        bytes = packet.size();
        rows = size_t(ds.RecordCount());
    }
    // Closed before the bill is applied, so this process holds no connection to the file while the
    // server writes to it.
    sqlite3_close_v2(raw);
    if (rows != size_t(kRows)) {
        out << "wrong row count " << rows << '\n';
        return 1;
    }

    QElapsedTimer t;
    t.start();
    // billDeltas is called inside the timed span, so building and encoding the records counts
    // along with the round trip. This is a single sample, not a median.
    channel.call(request("QmDBSrv", "ApplyUpdatesEx",
                         {{QStringLiteral("vDeltaArray"), billDeltas().toValue()},
                          {QStringLiteral("vBillName"), Value::string(QStringLiteral("BenchBill"))},
                          {QStringLiteral("vBillGuid"), Value::string(QStringLiteral("{BENCH000-0000-0000-0000-000000000000}"))},
                          {QStringLiteral("vBillNo"), Value::string(QStringLiteral("NEW"))},
                          {QStringLiteral("vItemBh"), Value::string({})},
                          {QStringLiteral("vCkbh"), Value::string(QStringLiteral("CK01"))},
                          {QStringLiteral("vBillTitle"), Value::string(QStringLiteral("Bench"))}}));
    const double applyMs = msSince(t);

    server.stop();

    const Stats rawStats = stats(rawMs), totalStats = stats(totalMs);
    out << "rows: " << kRows << " x 20 columns, " << kRuns << " runs, larksrv over loopback TCP\n";
    out << "sqlite C API read:            " << line(rawStats) << '\n';
    out << "AS_GetRecords call:           " << line(stats(callMs)) << " (" << bytes << " bytes packet)\n";
    out << "AS_GetRecords into a dataset: " << line(totalStats) << '\n';
    out << "ApplyUpdatesEx of a " << kLines << "-line bill (one round trip): " << applyMs << " ms\n";
    // Uses the time until the rows are in the dataset, not the call alone: a median of 250 ms
    // against 100 ms for the direct read prints 2.50.
    out << "ratio: " << QString::number(totalStats.median / rawStats.median, 'f', 2) << '\n';
    return 0;
}
