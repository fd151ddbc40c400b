// The sales summary by period: 31 day columns over 1,000,000 posted sales
// lines, as the server answers the window's generated SELECT (translation,
// SQLite's run and the packet the client receives), against the same SELECT
// written for SQLite and stepped through with the C API in this process, on
// the same account set. Runs alternate, so that a busy machine weighs on both
// alike. Prints the ratio last.
#include "platform/remote/EventLoop.h"
#include "../BenchQuick.h"
#include "../DemoAccountSet.h"
#include "queries/QySalesSql.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace {

const int kLines = BenchSize(1000000, 10000);
const int kLinesPerBill = 10;
const int kRuns = BenchSize(5, 1);

// The stored SELECT of the window's data set, its marker filled for December
// and the date condition added as the query expression adds it.
QString windowSelect(const QString &columns)
{
    return QStringLiteral("SELECT Hpbh=XSALL.Hpbh, Hpmc=Hpdan.Hpmc, Ggxh=Hpdan.Ggxh, HpUnit=Hpdan.HpUnit, S_SL=SUM(XSALL.S_SL), "
                          "J_JEHS=SUM(XSALL.J_JEHS)\r\n")
           + columns
           + QStringLiteral("\r\nFROM XsAllDetail XSALL LEFT JOIN Hpdan ON Hpdan.Hpbh=XSALL.Hpbh\r\nWHERE (XSALL.NDate>='2026-12-01 "
                            "00:00:00' and XSALL.NDate<'2027-01-01 00:00:00')\r\nGROUP BY XSALL.Hpbh, Hpdan.Hpmc, Hpdan.Ggxh, Hpdan.HpUnit");
}

// The same SELECT in SQLite's own words: "name=expr" becomes "expr AS name".
QString nativeSelect(const QString &tsql)
{
    const qsizetype from = tsql.indexOf(QStringLiteral("\r\nFROM "));
    QString s = tsql.left(from);
    s.replace(QRegularExpression(QStringLiteral(R"((\w+)=((?:SUM\((?:[^()]|\([^()]*\))*\))|Null|Hpdan\.\w+|XSALL\.\w+))")),
              QStringLiteral("\\2 AS \\1"));
    return s + tsql.mid(from);
}

double readNative(sqlite3 *db, const QByteArray &sql, int *rows)
{
    QElapsedTimer t;
    t.start();
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        return 0;
    }
    const int n = sqlite3_column_count(st);
    qint64 sink = 0;
    *rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++*rows;
        for (int i = 0; i < n; ++i)
            sink += sqlite3_column_type(st, i) == SQLITE_TEXT ? sqlite3_column_bytes(st, i) : qint64(sqlite3_column_double(st, i));
    }
    sqlite3_finalize(st);
    if (sink == 42)
        std::fprintf(stderr, " ");
    return double(t.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(remote::withQtEventLoop(argc), argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    auto account = OpenDemoAccountSet(dir, out);
    if (!account)
        return 1;
    // Posted deliveries of December: ten lines a bill, 500 goods, every day.
    const int bills = kLines / kLinesPerBill;
    account->execNative(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                       "INSERT INTO XS (BillNo, NDate, Ckbh, ItemBh, ISOK, IdenGuid) SELECT printf('B%08d', i), "
                                       "printf('2026-12-%02d 10:00:00', i % 31 + 1), 'CK01', 'K001', 1, printf('{B%07d-0000-0000-0000-000000000000}', i) FROM n")
                            .arg(bills - 1));
    account->execNative(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                       "INSERT INTO XSMx (BillGuid, Hpbh, Ckbh, S_SL, J_JEHS, IdenGuid) SELECT "
                                       "printf('{B%07d-0000-0000-0000-000000000000}', i / %2), printf('BH%04d', i % 500), 'CK01', "
                                       "i % 7 + 1, (i % 7 + 1) * 2.5, printf('{C%07d-0000-0000-0000-000000000000}', i) FROM n")
                            .arg(kLines - 1)
                            .arg(kLinesPerBill));
    account->execNative(QStringLiteral("DELETE FROM lark_touched_bills"));
    account->execNative(QStringLiteral("ANALYZE"));

    const TPeriodColumns periods = PeriodColumns(QDate(2026, 12, 1), QDate(2027, 1, 1), 1, 0);
    const QString tsql = windowSelect(periods.text);
    const QByteArray native = nativeSelect(tsql).toUtf8();
    // The account set's own connection, with the server's collations and functions.
    sqlite3 *raw = account->handle();
    std::vector<double> server, direct;
    for (int run = 0; run < kRuns; ++run) {
        int rows = 0, nativeRows = 0;
        direct.push_back(readNative(raw, native, &nativeRows));
        QElapsedTimer t;
        t.start();
        account->getRecordsEncoded(tsql, {}, -1, {}, &rows);
        server.push_back(double(t.nsecsElapsed()) / 1e6);
        out << "run " << run + 1 << ": server " << server.back() << " ms (" << rows << " rows), sqlite " << direct.back()
            << " ms (" << nativeRows << " rows)" << Qt::endl;
        if (rows != nativeRows || rows == 0) {
            out << "the two reads differ" << Qt::endl;
            return 1;
        }
    }
    out << "lines: " << kLines << ", 31 day columns" << Qt::endl;
    out << "ratio: " << QString::number(median(server) / median(direct), 'f', 2) << Qt::endl;
    return 0;
}
