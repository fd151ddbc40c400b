// Opening a 100,000-row x 20-column query through TDataSetQm end to end
// (proxy, TCP on loopback, the real larksrv, packet decode, the dataset's open
// sequence) against the server's own read path of AS_GetRecords (SQLite rows
// encoded into the packet that travels), in the same run and on the same data
// folder. A user opens a list once in a program that has just started, so the
// open that counts is the first one of a fresh process: each is run in a child
// process of its own, which also reports the memory its open dataset holds.
// Then warm opens in this process, and one 1,000-line bill applied in one
// round trip.

#include "core/QmApplyUpdatesFx.h"
#include "core/QmDataSetFx.h"
#include "core/SysDataFx.h"
#include "server/sql/AccountSet.h"
#include "server/sql/SqlEngine.h"
#include "support/CountingChannel.h"
#include "support/LarkServerProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kRows = 100000;
constexpr int kLines = 1000;
constexpr int kRuns = 7;
constexpr int kFreshRuns = 5;

const char *kQuery = "select * from BenchRows";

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

// A client as the program makes it: the data layer's connection, logged in.
struct Client {
    TSysData sysData;
    CountingChannel channel{QStringLiteral("BenchChannel")};

    explicit Client(int port)
    {
        channel.setTarget(QStringLiteral("127.0.0.1"), port);
        sysData.BindChannelHandlers(&channel);
        sysData.RODataSnapConnection.SetChannel(&channel);
        LoginSrvProxy = CoQmLoginSrv::Create(&sysData.ROMessage, &channel);
        InstallQmApplyUpdates();
        LoginSrvProxy->Login(QStringLiteral("LarkData"), QStringLiteral("SYSTEM"), QString(), QString(),
                             QStringLiteral("LARKERP"), QStringLiteral("bench"), QString());
    }
    ~Client() { LoginSrvProxy.reset(); }
};

// The child: one open in this fresh process, reported as
// "<milliseconds> <resident bytes the open dataset added>".
int firstOpen(int port)
{
    Client client(port);
    TDataSetQm rows(nullptr, QStringLiteral("SqlBench"));
    const qint64 before = residentBytes();
    QElapsedTimer t;
    t.start();
    const int n = OpenSQL(QString::fromLatin1(kQuery), &rows);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    const qint64 after = residentBytes();
    if (n != kRows) {
        std::fprintf(stderr, "opened %d rows\n", n);
        return 1;
    }
    std::printf("%.3f %lld\n", ms, static_cast<long long>(after - before));
    return 0;
}

bool runFresh(int port, double *ms, double *bytesPerRow)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--first-open"), QString::number(port)});
    if (!child.waitForFinished(300000) || child.exitCode() != 0) {
        std::fprintf(stderr, "first open failed: %s\n", child.readAllStandardError().constData());
        return false;
    }
    const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
    if (parts.size() != 2)
        return false;
    *ms = parts[0].toDouble();
    *bytesPerRow = parts[1].toDouble() / kRows;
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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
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
        std::vector<double> baseline;
        qint64 packetBytes = 0;
        auto serverRead = [&] {
            sql::SqlEngine engine(data);
            auto account = engine.account(QStringLiteral("LarkData"));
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
        std::vector<double> fresh, memory;
        for (int run = 0; run < kFreshRuns; ++run) {
            serverRead();
            double ms = 0, perRow = 0;
            if (!runFresh(server.tcpPort(), &ms, &perRow))
                return 1;
            fresh.push_back(ms);
            memory.push_back(perRow);
        }

        Client client(server.tcpPort());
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

        const Stats base = stats(baseline), first = stats(fresh), again = stats(warm);
        std::printf("rows: %d x 20 columns, packet %.1f MB\n", kRows, packetBytes / 1048576.0);
        print("server read path (SQLite to encoded packet):", base);
        print("TDataSetQm first open in a fresh process:", first);
        print("TDataSetQm open, warm process:", again);
        print("client memory of the open dataset:", stats(memory), "bytes/row");
        std::printf("apply of a bill with %d lines: %.1f ms in %d request(s)\n", kLines, apply, requests);
        std::printf("ratio: %.2f\n", first.median / base.median);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench failed: %s\n", e.what());
        status = 1;
    }
    return status;
}
