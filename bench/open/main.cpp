// Opening a 100,000-row x 20-column query through TDataSetQm end to end
// (proxy, TCP on loopback, the real larksrv, packet decode, the dataset's open
// sequence) against the server's own read path of AS_GetRecords (SQLite rows
// encoded into the packet that travels), in the same run and on the same data
// folder. A user opens a list once in a program that has just started, so the
// open that counts is the first one of a fresh process: each is run in a child
// process of its own, which also reports the memory its open dataset holds.
// Then warm opens in this process, and one 1,000-line bill applied in one
// round trip. A list as the windows open it: a 60-column alias of 100,000
// rows opened with the field set-up from its dictionary rows and its grid
// columns built, against the server's read of the same rows.

#include "platform/remote/EventLoop.h"
#include "../BenchClient.h"
#include "../BenchQuick.h"
#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "core/QmApplicationFx.h"
#include "core/QmApplyUpdatesFx.h"
#include "core/QmDataSetFx.h"
#include "core/SysDataFx.h"
#include "server/store/AccountSet.h"
#include "server/sql/SqlEngine.h"
#include "support/CountingChannel.h"
#include "support/LarkServerProcess.h"

#include <QApplication>
#include "platform/db/DataSource.h"
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <unistd.h>

namespace {

const int kRows = BenchSize(100000, 2000);
const int kLines = BenchSize(1000, 50);
const int kRuns = BenchSize(7, 1);
const int kFreshRuns = BenchSize(5, 1);

const char *kQuery = "select * from BenchRows";
constexpr int kWideColumns = 60;
const char *kWideQuery = "select * from BenchWide";
const char *kWideAlias = "BenchWide";

// Column i of the wide table: its name, declared type and the value of row
// i. As in a real list, the second half are optional columns left empty
// (remarks, user fields); filled, 60 columns of 100,000 rows would pass the
// channel's 20 MB package limit.
struct WideColumn {
    QString name, type, value;
};
WideColumn wideColumn(int i)
{
    const QString n = QString::number(i).rightJustified(2, QLatin1Char('0'));
    if (i >= kWideColumns / 2)
        return {(i % 2 ? QStringLiteral("UF_") : QStringLiteral("BZ_")) + n, QStringLiteral("nvarchar(50)"),
                QStringLiteral("NULL")};
    switch (i % 6) {
    case 0: return {QStringLiteral("T") + n, QStringLiteral("nvarchar(30)"), QStringLiteral("printf('T%d', i)")};
    case 1: return {QStringLiteral("S_SL") + n, QStringLiteral("numeric(18,4)"), QStringLiteral("i * 0.5")};
    case 2: return {QStringLiteral("D_DJ") + n, QStringLiteral("numeric(18,4)"), QStringLiteral("12.5")};
    case 3: return {QStringLiteral("J_JE") + n, QStringLiteral("numeric(18,2)"), QStringLiteral("i * 6.25")};
    case 4: return {QStringLiteral("ND") + n, QStringLiteral("datetime"), QStringLiteral("'2024-05-06 10:11:12'")};
    default: return {QStringLiteral("N") + n, QStringLiteral("int"), QStringLiteral("i")};
    }
}

using larktest::CountingChannel;

struct Stats {
    double min, median, max;
};

Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

void print(const char *what, const Stats &s, const char *unit = "ms")
{
    std::printf("%-44s min %8.1f  median %8.1f  max %8.1f %s\n", what, s.min, s.median, s.max, unit);
}

bool prepare(const QString &data)
{
    QString error;
    if (!sql::initDataFolder(data, &error)) {
        std::fprintf(stderr, "init: %s\n", qPrintable(error));
        return false;
    }
    sql::SqlEngine engine(data);
    auto account = engine.account(QStringLiteral("LarkData"));
    account->execNative(QStringLiteral(
        "CREATE TABLE BenchRows (Hpbh nvarchar(20), Hpmc nvarchar(100), Ggxh nvarchar(50), Unit nvarchar(10), "
        "Ckbh nvarchar(20), s_sl numeric(18,4), s_dj numeric(18,4), s_je money, s_se money, TaxRate numeric(5,2), "
        "NDate datetime, IsOk bit, Qty int, Pack smallint, Weight float, Remark nvarchar(200), Batch nvarchar(30), "
        "Color nvarchar(20), Size nvarchar(20), IdenGuid uniqueidentifier)"));
    account->execNative(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO BenchRows SELECT printf('HP%06d', i), '商品名称 ' || i, 'M-10*20', '个', 'CK01', i * 0.5, 12.5, "
        "i * 6.25, 1.25, 13, '2024-05-06 10:11:12', 1, i, 12, 0.75, '备注文字', 'B2024', '红', 'XL', "
        "printf('{%08d-0000-0000-0000-000000000000}', i) FROM n").arg(kRows - 1));
    QStringList defs, values;
    for (int i = 0; i < kWideColumns; ++i) {
        const WideColumn c = wideColumn(i);
        defs << c.name + QLatin1Char(' ') + c.type;
        values << c.value;
        const QString calc = c.name.startsWith(QLatin1String("J_JE")) ? QStringLiteral("SUM") : QString();
        account->execNative(QStringLiteral("INSERT INTO QmDBSetStru (DBName, Col_ID, Col_Name, Col_Caption, Col_Caption1033, "
                                           "Col_Caption1036, Col_Width, Col_CalcType) VALUES (?, ?, ?, ?, ?, ?, 0, ?)"),
                            {db::Variant(QString::fromLatin1(kWideAlias)), db::Variant(i + 1), db::Variant(c.name),
                             db::Variant(QStringLiteral("列") + c.name), db::Variant(c.name), db::Variant(c.name),
                             db::Variant(calc)});
    }
    account->execNative(QStringLiteral("CREATE TABLE BenchWide (") + defs.join(QStringLiteral(", ")) + QLatin1Char(')'));
    account->execNative(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                       "INSERT INTO BenchWide SELECT %2 FROM n")
                            .arg(kRows - 1)
                            .arg(values.join(QStringLiteral(", "))));
    account->execNative(QStringLiteral(
        "CREATE TABLE BenchBill (IdenGuid uniqueidentifier PRIMARY KEY, BillNo nvarchar(20), Remark nvarchar(50))"));
    account->execNative(QStringLiteral(
        "CREATE TABLE BenchBillMx (IdenGuid uniqueidentifier PRIMARY KEY, BillGuid uniqueidentifier, Hpbh nvarchar(20), "
        "SL numeric(18,2), Price money, IdenCol integer)"));
    return true;
}

qint64 residentBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

qint64 heapBytes()
{
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks + m.hblkhd);
}

// The child: one open in this fresh process, reported as "<milliseconds>
// <resident bytes the open added> <heap bytes the open dataset holds>".
int firstOpen(int port)
{
    BenchClient client(port);
    TDataSetQm rows(nullptr, QStringLiteral("SqlBench"));
    const qint64 before = residentBytes(), heapBefore = heapBytes();
    QElapsedTimer t;
    t.start();
    const int n = OpenSQL(QString::fromLatin1(kQuery), &rows);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    const qint64 after = residentBytes(), heapAfter = heapBytes();
    if (n != kRows) {
        std::fprintf(stderr, "opened %d rows\n", n);
        return 1;
    }
    std::printf("%.3f %lld %lld\n", ms, static_cast<long long>(after - before), static_cast<long long>(heapAfter - heapBefore));
    return 0;
}

bool runFresh(int port, double *ms, double *bytesPerRow, double *heapPerRow)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--first-open"), QString::number(port)});
    if (!child.waitForFinished(300000) || child.exitCode() != 0) {
        std::fprintf(stderr, "first open failed: %s\n", child.readAllStandardError().constData());
        return false;
    }
    const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
    if (parts.size() != 3)
        return false;
    *ms = parts[0].toDouble();
    *bytesPerRow = parts[1].toDouble() / kRows;
    *heapPerRow = parts[2].toDouble() / kRows;
    return true;
}

double applyBill(const CountingChannel &channel, int *requests)
{
    QObject form;
    auto *bill = new TDataSetQm(&form, QStringLiteral("SqlMaster"));
    auto *lines = new TDataSetQm(&form, QStringLiteral("SqlDetail"));
    lines->setQmParentDataSet(bill);
    lines->setQmMasterKeyField(QStringLiteral("BillGuid"));
    lines->setQmParentKeyField(QStringLiteral("BillGuid"));
    lines->SQLGet(QStringLiteral("select * from BenchBillMx where BillGuid=:IdenGuid"));
    bill->SQLGet(QStringLiteral("select * from BenchBill where 1=0"));
    bill->Append();
    bill->FieldByName(QStringLiteral("BillNo")).setAsString(QStringLiteral("B0001"));
    bill->Post();
    for (int i = 0; i < kLines; ++i) {
        lines->Append();
        lines->FieldByName(QStringLiteral("Hpbh")).setAsString(QStringLiteral("HP%1").arg(i));
        lines->FieldByName(QStringLiteral("SL")).setAsFloat(i + 0.5);
        lines->FieldByName(QStringLiteral("Price")).setAsCurrency(2.25);
        lines->Post();
    }
    const int before = channel.requests;
    QElapsedTimer t;
    t.start();
    bill->ApplyUpdatesEx();
    *requests = channel.requests - before;
    return double(t.nsecsElapsed()) / 1e6;
}

// A list window's open: the rows with the field set-up, then the grid's
// columns from the dictionary.
double wideOpen(TDBGridQm &grid)
{
    TDataSetQm rows(nullptr, QStringLiteral("SqlWide"));
    rows.setQmAlias(QString::fromLatin1(kWideAlias));
    db::DataSource source;
    source.setDataSet(&rows);
    QElapsedTimer t;
    t.start();
    const int n = OpenSQL(QString::fromLatin1(kWideQuery), &rows);
    grid.setDataSource(&source);
    GridEx().InitGridColumns(&grid);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (n != kRows || grid.columnCountEx() != kWideColumns || !rows.FindAggregate(QStringLiteral("J_JE09")))
        std::fprintf(stderr, "wide open: %d rows, %d columns\n", n, grid.columnCountEx());
    grid.setDataSource(nullptr);
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(remote::withQtEventLoop(argc), argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--first-open")) {
        try {
            return firstOpen(args[2].toInt());
        } catch (const std::exception &e) {
            std::fprintf(stderr, "first open failed: %s\n", e.what());
            return 1;
        }
    }

    larktest::LarkServerProcess server;
    const QString data = server.dataDir();
    if (!prepare(data))
        return 1;
    const QString startError = server.start();
    if (!startError.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(startError));
        return 1;
    }

    int status = 0;
    try {
        // The baseline: what the server does for AS_GetRecords, from the
        // statement to the encoded packet.
        // It reads through one engine kept open, as the server's is, warmed
        // by a first unmeasured read of each statement.
        sql::SqlEngine engine(data);
        auto account = engine.account(QStringLiteral("LarkData"));
        {
            int rows = 0;
            account->getRecordsEncoded(QString::fromLatin1(kQuery), {}, -1, {}, &rows);
            account->getRecordsEncoded(QString::fromLatin1(kWideQuery), {}, -1, {}, &rows);
        }
        std::vector<double> baseline;
        qint64 packetBytes = 0;
        auto serverRead = [&] {
            int rows = 0;
            QElapsedTimer t;
            t.start();
            const QByteArray packet = account->getRecordsEncoded(QString::fromLatin1(kQuery), {}, -1, {}, &rows);
            baseline.push_back(double(t.nsecsElapsed()) / 1e6);
            packetBytes = packet.size();
            if (rows != kRows)
                std::fprintf(stderr, "server read %d rows\n", rows);
        };

        // Fresh processes and baselines alternate, so that a busy machine weighs on both alike.
        std::vector<double> fresh, memory, heap;
        for (int run = 0; run < kFreshRuns; ++run) {
            serverRead();
            double ms = 0, perRow = 0, heapPerRow = 0;
            if (!runFresh(server.tcpPort(), &ms, &perRow, &heapPerRow))
                return 1;
            fresh.push_back(ms);
            memory.push_back(perRow);
            heap.push_back(heapPerRow);
        }

        BenchClient client(server.tcpPort());
        std::vector<double> warm;
        for (int run = 0; run < kRuns; ++run) {
            serverRead();
            TDataSetQm rows(nullptr, QStringLiteral("SqlBench"));
            QElapsedTimer t;
            t.start();
            const int n = OpenSQL(QString::fromLatin1(kQuery), &rows);
            warm.push_back(double(t.nsecsElapsed()) / 1e6);
            if (n != kRows)
                std::fprintf(stderr, "opened %d rows\n", n);
        }
        int requests = 0;
        const double apply = applyBill(client.channel, &requests);

        // The list window's open, field set-up and columns included.
        QmApplicationInitialize();
        InstallGridEx();
        TDBGridQm grid;
        grid.resize(1000, 600);
        std::vector<double> wideBase, wide;
        for (int run = 0; run < kRuns; ++run) {
            int rows = 0;
            QElapsedTimer t;
            t.start();
            account->getRecordsEncoded(QString::fromLatin1(kWideQuery), {}, -1, {}, &rows);
            wideBase.push_back(double(t.nsecsElapsed()) / 1e6);
            wide.push_back(wideOpen(grid));
        }
        DataSetFieldInitEvent = nullptr;

        const Stats base = stats(baseline), first = stats(fresh), again = stats(warm);
        std::printf("rows: %d x 20 columns, packet %.1f MB\n", kRows, packetBytes / 1048576.0);
        print("server read path (SQLite to encoded packet):", base);
        print("TDataSetQm first open in a fresh process:", first);
        print("TDataSetQm open, warm process:", again);
        print("client memory of the open dataset, resident:", stats(memory), "bytes/row");
        print("  of which the heap still holds:", stats(heap), "bytes/row");
        std::printf("apply of a bill with %d lines: %.1f ms in %d request(s)\n", kLines, apply, requests);
        const Stats wideServer = stats(wideBase), wideList = stats(wide);
        print("server read path, 60 columns:", wideServer);
        print("list open with field set-up and columns:", wideList);
        const double plainRatio = first.median / base.median, listRatio = wideList.median / wideServer.median;
        std::printf("ratio of the first open: %.2f\n", plainRatio);
        std::printf("ratio of the list open with field set-up: %.2f\n", listRatio);
        // Both must stay within the goal: the worse one is the bench's.
        std::printf("ratio: %.2f\n", std::max(plainRatio, listRatio));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench failed: %s\n", e.what());
        status = 1;
    }
    return status;
}
