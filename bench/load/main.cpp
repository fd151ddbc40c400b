// The larksrv program under many users: 20 clients each saving bills of 10
// lines for 10 seconds while one more runs a long report, and a 22nd asking
// the server's date meanwhile. Prints the bills saved per second, the p99 of a
// save, and GetDate's median and p99 under that load over the same on the
// idle server, measured first in the same run over as many calls; the ratio
// is the larger of the two.
#include "platform/remote/EventLoop.h"
#include "../BenchQuick.h"
#include "platform/db/DataPacket.h"
#include "platform/remote/Channel.h"
#include "platform/remote/LarkSrvTypes.h"
#include "server/store/AccountSet.h"
#include "server/sql/Procedures.h"
#include "support/DeltaRecords.h"
#include "support/LarkServerProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

using remote::Value;

namespace {

// Prepares a database, starts a server process on it and times GetDate through one channel twice:
// first alone, then while saver threads and a report thread keep the server busy. Every loading
// thread has its own logged-in channel and each saver its own vector of times, so what the running
// threads write in common is limited to atomics. Setting stop ends all the loops, and the vectors
// are read only after their threads are joined. The exit code is 1 if a save failed, even though
// the figures are still printed.
const int kSavers = BenchSize(20, 3);
constexpr int kLinesPerBill = 10;
const int kLoadSeconds = BenchSize(10, 1);
// A sub-millisecond call's p99 is steady only over thousands of calls.
const int kIdleCalls = BenchSize(5000, 200);
// The report that loads the server beside the savers crosses three copies of Nums.
const int kNums = BenchSize(1000, 100);
// Between two GetDate calls of the 22nd client.
constexpr int kDatePauseMs = 2;

// Takes the value at index n * 0.99, cut to a whole number, of the sorted copy: 100 values give
// index 99, the largest, and 5000 give index 4950. The vector is passed by value, so the caller's
// order stays as it was. No values give 0.
double p99(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(double(v.size()) * 0.99))];
}

// With an even count this is the upper of the two middle values: four values give index 2. No
// values give 0, which main() checks for before it divides.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Works from nanoseconds because whole milliseconds would round a fast GetDate call down to 0.
double msSince(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

remote::Request request(const char *service, const char *operation, remote::ParamList params = {})
{
    remote::Request q;
    q.service = QString::fromLatin1(service);
    q.operation = QString::fromLatin1(operation);
    q.params = std::move(params);
    return q;
}

// Each channel gets a random client id of its own and has completed its Login call when it is
// returned, so logging in never falls inside a measured save.
std::unique_ptr<remote::TcpChannel> loggedIn(quint16 port)
{
    auto ch = std::make_unique<remote::TcpChannel>(QStringLiteral("ROSynaSuperTCPChannel"));
    ch->setTarget(QStringLiteral("127.0.0.1"), port);
    ch->setClientId(QUuid::createUuid());
    ch->call(request("QmLoginSrv", "Login",
                     {{QStringLiteral("vDatabase"), Value::string(QStringLiteral("LarkData"))},
                      {QStringLiteral("vUserId"), Value::string(QStringLiteral("SYSTEM"))},
                      {QStringLiteral("vPassWord"), Value::string({})},
                      {QStringLiteral("vCompany"), Value::string({})},
                      {QStringLiteral("vVerName"), Value::string({})},
                      {QStringLiteral("vHostName"), Value::string(QStringLiteral("load"))},
                      {QStringLiteral("vHostID"), Value::string({})}}));
    return ch;
}

// Opens the account in this process rather than through the server, so main() calls it after
// init() has set up the data directory and before start().
void prepare(const QString &dataDir)
{
    auto account = sql::AccountSet::open(dataDir, QStringLiteral("LarkData"), sql::standardProcedures());
    account->execNative(QStringLiteral(
        "CREATE TABLE LoadBill (BillNo nvarchar(30), NDate datetime, Ckbh nvarchar(20), IdenGuid uniqueidentifier PRIMARY KEY)"));
    account->execNative(QStringLiteral(
        "CREATE TABLE LoadBillMx (BillGuid uniqueidentifier, Hpbh nvarchar(20), s_sl numeric(18,4), s_je money, "
        "IdenGuid uniqueidentifier PRIMARY KEY)"));
    // The row is keyed to the name LoadBill, which saveBill() sends as vBillName together with the
    // bill number NEW.
    account->execNative(QStringLiteral("INSERT INTO No_BillID (BillName, BillNaID, BillTable, BillNoLeft2, DateMode, BillNoLen) "
                                       "VALUES ('LoadBill', 98, 'LoadBill', 'LB', 'yyyyMMdd', '000001')"));
    account->execNative(QStringLiteral("CREATE TABLE Nums (N int)"));
    // The recursion stops once n reaches kNums, so the table holds 1 to kNums inclusive.
    account->execNative(QStringLiteral("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < %1) "
                                       "INSERT INTO Nums SELECT n FROM c").arg(kNums));
}

// A new bill: its header numbered by the server ("NEW") and its lines.
remote::Request saveBill()
{
    // One guid ties the bill together: it is the header's IdenGuid, the BillGuid of every line and
    // the vBillGuid parameter. It must be new for each bill, since IdenGuid is the primary key.
    const QString guid = QUuid::createUuid().toString();
    db::DataDelta header, lines;
    header.fields = {larktest::column("BillNo", db::FieldType::WideString, "LoadBill"),
                     larktest::column("NDate", db::FieldType::DateTime, "LoadBill"),
                     larktest::column("Ckbh", db::FieldType::WideString, "LoadBill"),
                     larktest::column("IdenGuid", db::FieldType::Guid, "LoadBill")};
    // Values are matched to header.fields by position, so both lists must keep the same order; the
    // same holds for the lines below.
    header.records.push_back(larktest::inserted(
        {QStringLiteral("NEW"), db::Variant::fromDate(QDate::currentDate()), QStringLiteral("CK01"), guid}));
    lines.fields = {larktest::column("BillGuid", db::FieldType::Guid, "LoadBillMx"),
                    larktest::column("Hpbh", db::FieldType::WideString, "LoadBillMx"),
                    larktest::column("s_sl", db::FieldType::BCD, "LoadBillMx"),
                    larktest::column("s_je", db::FieldType::Currency, "LoadBillMx"),
                    larktest::column("IdenGuid", db::FieldType::Guid, "LoadBillMx")};
    // Each line needs its own fresh guid as the last value, because IdenGuid is the primary key of
    // LoadBillMx too.
    for (int i = 0; i < kLinesPerBill; ++i)
        lines.records.push_back(larktest::inserted({guid, QStringLiteral("HP%1").arg(i), 2.0,
                                                    db::Variant::fromCurrency(25.0), QUuid::createUuid().toString()}));
    remote::DeltaArray array;
    // The header goes into the array before its lines, and both travel in a single ApplyUpdatesEx
    // call, so one timed call is one whole bill.
    for (auto [delta, table] : {std::pair{&header, "LoadBill"}, std::pair{&lines, "LoadBillMx"}}) {
        remote::DeltaToApply &d = array.Add();
        d.ProviderName = QStringLiteral("DSPDBSrv");
        d.DataAlias = QString::fromLatin1(table);
        d.KeyField = QStringLiteral("IdenGuid,");
        d.DataDelta = db::encodeDelta(*delta);
    }
    return request("QmDBSrv", "ApplyUpdatesEx",
                   {{QStringLiteral("vDeltaArray"), array.toValue()},
                    {QStringLiteral("vBillName"), Value::string(QStringLiteral("LoadBill"))},
                    {QStringLiteral("vBillGuid"), Value::string(guid)},
                    {QStringLiteral("vBillNo"), Value::string(QStringLiteral("NEW"))},
                    {QStringLiteral("vItemBh"), Value::string({})},
                    {QStringLiteral("vCkbh"), Value::string(QStringLiteral("CK01"))},
                    {QStringLiteral("vBillTitle"), Value::string(QStringLiteral("Load"))}});
}

// GetDate calls until `stop`, each one's time in milliseconds.
std::vector<double> dates(remote::TcpChannel &ch, const std::atomic<bool> &stop, int atMost)
{
    // Built once, outside the timing, so a sample holds the call alone.
    const remote::Request getDate = request("QmLoginSrv", "GetDate");
    std::vector<double> ms;
    // The idle run ends by count, the loaded run by stop. The flag is looked at only between
    // calls, so a call under way still finishes and is recorded.
    while (!stop && int(ms.size()) < atMost) {
        QElapsedTimer t;
        t.start();
        ch.call(getDate);
        ms.push_back(msSince(t));
        // The pause lies outside the sample but sets the length of the run: 5000 idle calls take
        // at least 10 seconds.
        QThread::msleep(kDatePauseMs);
    }
    return ms;
}

}  // namespace

int main(int argc, char *argv[])
{
    // Debug and info messages are dropped and the rest go to stderr, which leaves stdout to the
    // results.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &msg) {
        if (type != QtInfoMsg && type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(msg));
    });
    QCoreApplication app(remote::withQtEventLoop(argc), argv);
    QTextStream out(stdout);
    larktest::LarkServerProcess server;
    QString error = server.init();
    if (error.isEmpty()) {
        prepare(server.dataDir());
        error = server.start();
    }
    if (!error.isEmpty()) {
        out << error << '\n';
        return 1;
    }

    remote::TcpChannel dateClient(QStringLiteral("ROSynaSuperTCPChannel"));
    dateClient.setTarget(QStringLiteral("127.0.0.1"), server.tcpPort());
    std::atomic<bool> stop{false};
    // Runs before the other channels exist; stop is still false, so kIdleCalls ends it.
    const std::vector<double> idle = dates(dateClient, stop, kIdleCalls);

    std::vector<std::unique_ptr<remote::TcpChannel>> channels;
    // One channel more than there are savers: the last is the report's, taken below with
    // channels.back().
    for (int i = 0; i < kSavers + 1; ++i)
        channels.push_back(loggedIn(server.tcpPort()));
    // Sized before the threads start, so each saver appends to its own element without a lock and
    // the outer vector never moves.
    std::vector<std::vector<double>> saves(kSavers);
    std::atomic<int> failures{0};
    std::atomic<int> reports{0};
    std::vector<std::thread> threads;
    QElapsedTimer load;
    load.start();
    // The index is captured by value because the loop changes it while earlier threads are
    // running; everything else is shared by reference.
    for (int i = 0; i < kSavers; ++i)
        threads.emplace_back([&, i] {
            while (!stop) {
                // Built before the timer starts, so making guids and encoding deltas does not
                // count towards the save.
                const remote::Request q = saveBill();
                QElapsedTimer t;
                t.start();
                try {
                    channels[size_t(i)]->call(q);
                    saves[size_t(i)].push_back(msSince(t));
                } catch (const remote::Error &e) {
                    // The increment returns the old count, so only the first failure among all
                    // savers is printed. A failed save leaves no time in saves.
                    if (failures++ == 0)
                        std::fprintf(stderr, "save failed: %s\n", qPrintable(e.message()));
                }
            }
        });
    threads.emplace_back([&] {
        // With kNums at 1000 the join yields 1000 * 1000 * 100 = 100,000,000 rows. The sum is then
        // 100,100,000,000, beyond 32 bits, hence the cast to bigint.
        const remote::Request report =
            request("QmDBSrv", "AS_GetRecords",
                    {{QStringLiteral("ProviderName"), Value::string(QStringLiteral("DSPDBSrv"))},
                     {QStringLiteral("Count"), Value::integer(-1)},
                     {QStringLiteral("Options"), Value::integer(0)},
                     {QStringLiteral("CommandText"),
                      Value::string(QStringLiteral("SELECT COUNT(*), SUM(CAST(a.N + b.N AS bigint)) FROM Nums a, Nums b, Nums c "
                                                   "WHERE c.N <= 100"))},
                     {QStringLiteral("Params"), Value::variant(Value::null())},
                     {QStringLiteral("OwnerData"), Value::variant(Value::null())}});
        while (!stop) {
            channels.back()->call(report);
            ++reports;
        }
    });
    // Gives the savers and the report a head start, so the first loaded samples do not fall on a
    // quiet server. The later sleep subtracts it again: 10 s of load is 200 + 9800 ms.
    QThread::msleep(200);
    std::vector<double> loaded;
    std::thread dater([&] { loaded = dates(dateClient, stop, 1 << 30); });
    QThread::msleep(kLoadSeconds * 1000 - 200);
    stop = true;
    dater.join();
    // Read before the savers and the report are joined; waiting for a long report to end would
    // stretch the divisor of the bills per second.
    const double seconds = msSince(load) / 1000.0;
    for (std::thread &t : threads)
        t.join();
    // Stopped only once every thread is joined, so no call is cut off and counted as a failure.
    server.stop();

    std::vector<double> allSaves;
    for (const auto &s : saves)
        allSaves.insert(allSaves.end(), s.begin(), s.end());
    const double idleP99 = p99(idle), loadedP99 = p99(loaded);
    const double idleMedian = median(idle), loadedMedian = median(loaded);
    // An idle figure of 0 has no meaningful ratio, so 0 is printed instead of dividing by it.
    const double medianRatio = idleMedian > 0 ? loadedMedian / idleMedian : 0;
    const double p99Ratio = idleP99 > 0 ? loadedP99 / idleP99 : 0;
    out << kSavers << " clients saving bills of " << kLinesPerBill << " lines for " << kLoadSeconds
        << " s beside a long report (" << reports << " run), larksrv over loopback TCP\n";
    out << "bills saved: " << allSaves.size() << " (" << double(allSaves.size()) / seconds << " per second), "
        << failures << " failed\n";
    out << "save p99: " << p99(allSaves) << " ms\n";
    out << "GetDate idle (" << idle.size() << " calls): median " << idleMedian << " ms, p99 " << idleP99 << " ms\n";
    out << "GetDate under load (" << loaded.size() << " calls): median " << loadedMedian << " ms, p99 " << loadedP99
        << " ms\n";
    out << "ratio (median): " << medianRatio << '\n';
    out << "ratio (p99): " << p99Ratio << '\n';
    out << "ratio: " << std::max(medianRatio, p99Ratio) << '\n';
    return failures == 0 ? 0 : 1;
}
