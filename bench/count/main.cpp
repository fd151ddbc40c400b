// Starting a stock count of each of three warehouses that hold 100,000 goods
// each (the console's "Execute QmExecute 'QmPDInvenStart', ..." as the client
// sends it, which records the book stock at the count's time), against the
// same record written by one INSERT ... SELECT that SQLite runs directly.
// Both run on one freshly seeded account set; each run is taken back before
// the next.
#include "platform/remote/EventLoop.h"
#include "../BenchQuick.h"
#include "../BenchStats.h"
#include "../DemoAccountSet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <vector>

namespace {

const int kGoods = BenchSize(100000, 2000);
const int kRuns = BenchSize(5, 1);
const char *const kWarehouses[] = {"BC1", "BC2", "BC3"};
const QString kTime = QStringLiteral("2026-12-14 08:00:00");

void fill(sql::AccountSet &acc)
{
    for (const char *ck : kWarehouses) {
        acc.execNative(QStringLiteral("INSERT INTO CkType (Key_, Text) VALUES (?1, ?1)"), {QString::fromLatin1(ck)});
        acc.execNative(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?2) "
                                      "INSERT INTO Inventory (Ckbh, Hpbh, S_KCSL, Cost_Price, J_KCJE) "
                                      "SELECT ?1, printf('BC%06d', i), i % 50, 2.5, (i % 50) * 2.5 FROM n"),
                       {QString::fromLatin1(ck), kGoods});
    }
}

// The count of every warehouse started as the console starts it.
void startCounts(sql::AccountSet &acc)
{
    for (const char *ck : kWarehouses)
        acc.execute(QStringLiteral("Execute QmExecute 'QmPDInvenStart', :P0,:P1,:P2"), {QString::fromLatin1(ck), kTime, QStringLiteral("SYSTEM")});
}

// The same record by one statement per warehouse, prepared once, under a
// count key of the same form.
void insertSelect(sqlite3 *db)
{
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO PDInvenMx (BillGuid, Ckbh, Hpbh, Scpc, Scpc2, SCDate, BZDate, S_KCSL, S_KCPie, D_Cost_Price, "
                       "J_KCJE) SELECT '{B0C00000-0000-0000-0000-000000000001}', Ckbh, Hpbh, Scpc, Scpc2, SCDate, BZDate, S_KCSL, S_KCPie, Cost_Price, J_KCJE "
                       "FROM Inventory WHERE Ckbh = ?",
                       -1, &s, nullptr);
    for (const char *ck : kWarehouses) {
        sqlite3_bind_text(s, 1, ck, -1, SQLITE_STATIC);
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

void takeBack(sql::AccountSet &acc)
{
    acc.execNative(QStringLiteral("DELETE FROM PDInvenMx"));
    acc.execNative(QStringLiteral("DELETE FROM PDInvenRag"));
    acc.execNative(QStringLiteral("DELETE FROM PD WHERE Ckbh IN ('BC1', 'BC2', 'BC3')"));
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(remote::withQtEventLoop(argc), argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    auto acc = OpenDemoAccountSet(dir, out);
    if (!acc)
        return 1;
    fill(*acc);
    takeBack(*acc);

    std::vector<double> counts, baseline;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        startCounts(*acc);
        counts.push_back(double(t.nsecsElapsed()) / 1e6);
        const int recorded = acc->selectNative(QStringLiteral("SELECT COUNT(*) FROM PDInvenMx")).rows[0][0].toInt();
        if (recorded != 3 * kGoods) {
            out << "the counts recorded " << recorded << " stock rows, not " << 3 * kGoods << Qt::endl;
            return 1;
        }
        takeBack(*acc);

        t.restart();
        insertSelect(acc->handle());
        baseline.push_back(double(t.nsecsElapsed()) / 1e6);
        takeBack(*acc);
    }
    const Stats c = stats(counts), b = stats(baseline);
    out << "starting counts of 3 warehouses x " << kGoods << " goods: " << line(c) << Qt::endl;
    out << "the same INSERT ... SELECT run by SQLite:          " << line(b) << Qt::endl;
    out << "ratio: " << QString::number(c.median / b.median, 'f', 2) << Qt::endl;
    return 0;
}
