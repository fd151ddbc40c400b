// Opening a 100,000-row query through TDataSetQm end to end (proxy, TCP on
// loopback, the real larksrv, packet decode, the dataset's open sequence)
// against the server's own read of the same rows from SQLite into a packet,
// in the same run and on the same data folder. Then one 1,000-line bill
// applied in one round trip.

#include "core/QmApplyUpdatesFx.h"
#include "core/QmDataSetFx.h"
#include "core/SysDataFx.h"
#include "server/sql/AccountSet.h"
#include "server/sql/SqlEngine.h"
#include "support/CountingChannel.h"
#include "support/LarkServerProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

constexpr int kRows = 100000;
constexpr int kLines = 1000;
constexpr int kRuns = 7;

const char *kQuery = "select * from BenchRows";

using larktest::CountingChannel;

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
        "CREATE TABLE BenchRows (IdenGuid nvarchar(38) PRIMARY KEY, Hpbh nvarchar(20), Hpname nvarchar(50), "
        "SL numeric(18,2), Price money, NDate datetime, Memo nvarchar(100))"));
    account->execNative(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO BenchRows SELECT printf('{%08X-0000-0000-0000-000000000000}', i), 'HP' || i, "
        "'商品' || i, i * 0.25, i * 1.5, '2024-01-31 00:00:00', 'row ' || i FROM n").arg(kRows));
    account->execNative(QStringLiteral(
        "CREATE TABLE BenchBill (IdenGuid uniqueidentifier PRIMARY KEY, BillNo nvarchar(20), Remark nvarchar(50))"));
    account->execNative(QStringLiteral(
        "CREATE TABLE BenchBillMx (IdenGuid uniqueidentifier PRIMARY KEY, BillGuid uniqueidentifier, Hpbh nvarchar(20), "
        "SL numeric(18,2), Price money, IdenCol integer)"));
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    larktest::LarkServerProcess server;
    const QString data = server.dataDir();
    if (!prepare(data))
        return 1;
    const QString startError = server.start();
    if (!startError.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(startError));
        return 1;
    }

    TSysData sysData;
    CountingChannel channel(QStringLiteral("BenchChannel"));
    channel.setTarget(QStringLiteral("127.0.0.1"), server.tcpPort());
    sysData.BindChannelHandlers(&channel);
    sysData.RODataSnapConnection.SetChannel(&channel);
    LoginSrvProxy = CoQmLoginSrv::Create(&sysData.ROMessage, &channel);
    InstallQmApplyUpdates();
    int status = 0;
    try {
        LoginSrvProxy->Login(QStringLiteral("LarkData"), QStringLiteral("SYSTEM"), QString(), QString(),
                             QStringLiteral("LARKERP"), QStringLiteral("bench"), QString());

        // The two measurements alternate, so that a busy machine weighs on both alike.
        // The engine of the baseline is closed again before the client reads,
        // so that the two never hold the file at the same time.
        double baseline = 1e9, best = 1e9;
        for (int run = 0; run < kRuns; ++run) {
            QElapsedTimer t;
            {
                sql::SqlEngine engine(data);
                auto account = engine.account(QStringLiteral("LarkData"));
                t.start();
                const db::DataPacket p = account->getRecords(QString::fromLatin1(kQuery), {});
                baseline = std::min(baseline, double(t.nsecsElapsed()) / 1e9);
                if (p.rows.size() != size_t(kRows))
                    std::fprintf(stderr, "server read %zu rows\n", p.rows.size());
            }

            TDataSetQm rows(nullptr, QStringLiteral("SqlBench"));
            t.restart();
            const int n = OpenSQL(QString::fromLatin1(kQuery), &rows);
            best = std::min(best, double(t.nsecsElapsed()) / 1e9);
            if (n != kRows)
                std::fprintf(stderr, "opened %d rows\n", n);
        }
        std::printf("server SQLite read of %d rows: %.1f ms\n", kRows, baseline * 1000);
        std::printf("TDataSetQm open of %d rows:     %.1f ms\n", kRows, best * 1000);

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
        const double apply = double(t.nsecsElapsed()) / 1e9;
        std::printf("apply of a bill with %d lines: %.1f ms in %d request(s)\n", kLines, apply * 1000,
                    channel.requests - before);
        std::printf("ratio: %.2f\n", best / baseline);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench failed: %s\n", e.what());
        status = 1;
    }
    LoginSrvProxy.reset();
    return status;
}
