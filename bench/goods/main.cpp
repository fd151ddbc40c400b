// The goods list's batch price step over 100,000 goods of 2 units each, from
// the list's keys to the saved prices (the server's one call), against
// SQLite writing the same 200,000 unit prices by one prepared statement in
// one transaction. Both run on one account set of generated goods.
#include "platform/remote/EventLoop.h"
#include "../BenchQuick.h"
#include "../DemoAccountSet.h"
#include "server/store/AccountSet.h"
#include "server/sql/Procedures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const int kGoods = BenchSize(100000, 500);
const int kRuns = BenchSize(5, 1);

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Makes the goods in one transaction. The codes start with BG, which is how the later statements
// tell them from the demo firm's own goods.
void generate(sql::AccountSet &acc)
{
    acc.execNative(QStringLiteral("BEGIN"));
    // % and * bind equally and from the left, so the price is 1 + (i % 97) * 0.13: goods 100 costs
    // 1 + 3 * 0.13 = 1.39.
    acc.execNative(QStringLiteral(
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
                       "INSERT INTO Hpdan (Hpbh, Hpmc, HpUnit, D_JH, D_SJ0, IdenGuid) "
                       "SELECT printf('BG%06d', i), printf('批量货品%d', i), '瓶', 1 + i % 97 * 0.13, 2, "
                       "printf('{B0000000-0000-0000-0000-%012d}', i) FROM n"),
                   {db::Variant(kGoods)});
    // Two units per goods: the base unit repeats the goods record's prices, the box holds 12 and
    // costs twelve times as much, 16.68 for goods 100. Their keys are the goods key with its first
    // letter changed to C or D, which keeps them unique and easy to trace.
    acc.execNative(QStringLiteral(
        "INSERT INTO HpdanUnit (HPIdenGuid, UnitName, UnitRate, UnitBasic, D_JH, D_SJ0, IdenGuid) "
        "SELECT IdenGuid, '瓶', 1, 1, D_JH, D_SJ0, replace(IdenGuid, '{B', '{C') FROM Hpdan WHERE Hpbh LIKE 'BG%' "
        "UNION ALL SELECT IdenGuid, '箱', 12, 0, D_JH * 12, D_SJ0 * 12, replace(IdenGuid, '{B', '{D') FROM Hpdan "
        "WHERE Hpbh LIKE 'BG%'"));
    acc.execNative(QStringLiteral("COMMIT"));
}

// The list's rows as the client holds them once it has opened.
std::vector<db::Variant> listRows(sql::AccountSet &acc)
{
    // Read once before the runs, so the query is not in the measured time; joining the keys is.
    std::vector<db::Variant> keys;
    for (const auto &r : acc.getRecords(QStringLiteral("SELECT IdenGuid FROM Hpdan WHERE Hpbh LIKE 'BG%'"), {}).rows)
        keys.push_back(r[0]);
    return keys;
}

// The button's first step: the keys of the list's rows, joined for the call.
QString listedKeys(const std::vector<db::Variant> &rows)
{
    QStringList keys;
    keys.reserve(int(rows.size()));
    for (const db::Variant &v : rows)
        keys << v.toString();
    return keys.join(u';');
}

struct Write {
    QByteArray unit, goods;  // goods: the goods key of a base unit's row, else empty
    double price;
};

std::vector<Write> writes(sqlite3 *db, double factor)
{
    std::vector<Write> rows;
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT u.IdenGuid, u.D_JH, CASE WHEN u.UnitBasic = 1 THEN u.HPIdenGuid ELSE '' END "
                           "FROM HpdanUnit u JOIN Hpdan h ON h.IdenGuid = u.HPIdenGuid WHERE h.Hpbh LIKE 'BG%'",
                       -1, &st, nullptr);
    // The text pointers are valid only until the next step, so each value is copied into a
    // QByteArray at once.
    while (sqlite3_step(st) == SQLITE_ROW)
        rows.push_back({QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))),
                        QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, 2))),
                        std::round(sqlite3_column_double(st, 1) * factor * 100) / 100});
    sqlite3_finalize(st);
    return rows;
}

// The key is bound without a copy; it belongs to the caller's list, which outlives the call. Step
// results are not looked at here: main counts the prices at the end.
void run(sqlite3_stmt *st, double price, const QByteArray &key)
{
    sqlite3_bind_double(st, 1, price);
    sqlite3_bind_text(st, 2, key.constData(), int(key.size()), SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
}

// The same 200,000 unit prices written directly; with GoodsToo the goods
// records' base prices as well (what the step also keeps equal).
double handWritten(sqlite3 *db, double factor, bool goodsToo)
{
    // The prices are worked out before the clock starts, so the baseline holds the writing alone,
    // with preparing and commit.
    const std::vector<Write> rows = writes(db, factor);
    QElapsedTimer t;
    t.start();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *unit = nullptr, *goods = nullptr;
    sqlite3_prepare_v2(db, "UPDATE HpdanUnit SET D_SJ0 = ?1 WHERE IdenGuid = ?2", -1, &unit, nullptr);
    sqlite3_prepare_v2(db, "UPDATE Hpdan SET D_SJ0 = ?1 WHERE IdenGuid = ?2", -1, &goods, nullptr);
    // With goodsToo a goods takes three updates, two units and its own record, which makes 300,000
    // for 100,000 goods.
    for (const Write &w : rows) {
        run(unit, w.price, w.unit);
        if (goodsToo && !w.goods.isEmpty())
            run(goods, w.price, w.goods);
    }
    sqlite3_finalize(unit);
    sqlite3_finalize(goods);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return double(t.nsecsElapsed()) / 1e6;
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
    generate(*acc);

    const std::vector<db::Variant> list = listRows(*acc);
    std::vector<double> step, baseline, withGoods;
    for (int run = 0; run < kRuns; ++run) {
        // The three writers use factors 0.02 and 0.03 apart, and the next run begins 0.05 higher.
        // With prices from 1 upwards, each of them thus writes values that differ from those it
        // finds.
        const double factor = 1.5 + run * 0.1;
        QElapsedTimer t;
        t.start();
        // Joined inside the measured time, as a part of the step.
        const QString keys = listedKeys(list);
        acc->execute(QStringLiteral("Execute QmHpdanAdjustPrice :P1, :P2, :P3, :P4, :P5, :P6"),
                     {db::Variant(QStringLiteral("d_sj0")), db::Variant(QStringLiteral("d_jh")), db::Variant(QStringLiteral("*")),
                      db::Variant(factor), db::Variant(2), db::Variant(keys)});
        step.push_back(double(t.nsecsElapsed()) / 1e6);
        withGoods.push_back(handWritten(acc->handle(), factor + 0.02, true));
        baseline.push_back(handWritten(acc->handle(), factor + 0.05, false));
    }
    // The last writer was the baseline of the last run, with factor 1.95 after five runs. Rounding
    // moves a price by up to 0.005, hence the limit of 0.006. The demo firm's own units are not
    // filtered out and may match by chance, so the test below is for too few, not for an exact
    // number.
    const int changed = acc->getRecords(QStringLiteral("SELECT count(*) FROM HpdanUnit WHERE abs(D_SJ0 - D_JH * :P1) < 0.006"),
                                        {db::Variant(1.5 + (kRuns - 1) * 0.1 + 0.05)})
                            .rows[0][0]
                            .toInt();
    if (changed < 2 * kGoods) {
        out << "the direct writes left " << changed << " unit prices, not " << 2 * kGoods << Qt::endl;
        return 1;
    }
    out << "batch price step over " << kGoods << " goods (" << 2 * kGoods << " units), median " << median(step) << " ms"
        << Qt::endl;
    out << "the same unit prices by one prepared statement, median " << median(baseline) << " ms" << Qt::endl;
    out << "the same with the goods records' base prices (300,000 rows), median " << median(withGoods) << " ms" << Qt::endl;
    out << "ratio to the unit rows with the goods rows: " << QString::number(median(step) / median(withGoods), 'f', 2) << Qt::endl;
    // The goods rows are left out of this baseline, so this ratio sets the step against fewer
    // writes than the one before it.
    out << "ratio: " << QString::number(median(step) / median(baseline), 'f', 2) << Qt::endl;
    return 0;
}
