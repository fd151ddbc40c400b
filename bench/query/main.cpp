// A query of 200,000 sales lines opened in a fresh query window, as the menu
// opens it (the opener, the window's creation, the run of its dictionary
// SELECT over TCP on loopback against the real larksrv, the packet decode,
// the grid's columns from the dictionary), against the server's own read of
// the same SELECT (SQLite rows encoded into the packet that travels), in the
// same run on the same data folder. Window opens and server reads alternate,
// so that a busy machine weighs on both alike. The window shows its first rows
// while the rest is read; the ratio counts until every row is in. Prints the
// ratio last.

#include "../BenchQuick.h"
#include "../BenchStats.h"
#include "../QueryWindowBench.h"
#include "components/grid/DBGridQm.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/SysPublicFx.h"
#include "queries/QmQueryFx.h"
#include "server/sql/SqlEngine.h"
#include "server/store/AccountSet.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace {

const int kRows = BenchSize(200000, 2000);
const int kRuns = BenchSize(5, 1);
const char *kAlias = "QyBenchSales";

struct Column {
    const char *name, *type, *value, *caption;
    bool sum;
};
const Column kColumns[] = {
    {"BillNo", "nvarchar(30)", "printf('XS%08d', i / 4)", "单据编号", false},
    {"NDate", "datetime", "date('2024-01-01', '+' || (i % 365) || ' days')", "开单日期", false},
    {"ItemBh", "nvarchar(30)", "printf('K%04d', i % 500)", "客户编号", false},
    {"Itemmc", "nvarchar(100)", "'客户名称 ' || (i % 500)", "客户名称", false},
    {"Hpbh", "nvarchar(30)", "printf('HP%05d', i % 3000)", "货品编号", false},
    {"Hpmc", "nvarchar(100)", "'货品名称 ' || (i % 3000)", "货品名称", false},
    {"Ckbh", "nvarchar(20)", "'CK01'", "仓库", false},
    {"S_SL", "numeric(18,4)", "i % 17 + 1", "数量", true},
    {"D_DJZK", "numeric(18,4)", "12.5", "单价", false},
    {"J_JEHS", "numeric(18,2)", "(i % 17 + 1) * 12.5", "金额", true},
    {"J_JEML", "numeric(18,2)", "(i % 17 + 1) * 2.5", "毛利", true},
    {"BZ_XSMX", "nvarchar(200)", "NULL", "备注", false},
};

QString selectText()
{
    QStringList names;
    for (const Column &c : kColumns)
        names << QStringLiteral("BenchSales.") + QLatin1String(c.name);
    return QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")) + QStringLiteral(" FROM BenchSales");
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
    QStringList defs, values;
    int id = 0;
    for (const Column &c : kColumns) {
        defs << QLatin1String(c.name) + u' ' + QLatin1String(c.type);
        values << QLatin1String(c.value);
        account->execNative(QStringLiteral("INSERT INTO QmDBSetStru (DBName, Col_ID, Col_Name, Col_Caption, Col_Caption1033, "
                                           "Col_Caption1036, Col_Width, Col_CalcType) VALUES (?, ?, ?, ?, ?, ?, 80, ?)"),
                            {db::Variant(QString::fromLatin1(kAlias)), db::Variant(++id), db::Variant(QLatin1String(c.name)),
                             db::Variant(QString::fromUtf8(c.caption)), db::Variant(QLatin1String(c.name)),
                             db::Variant(QLatin1String(c.name)), db::Variant(c.sum ? QStringLiteral("SUM") : QString())});
    }
    account->execNative(QStringLiteral("CREATE TABLE BenchSales (") + defs.join(QStringLiteral(", ")) + u')');
    account->execNative(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                       "INSERT INTO BenchSales SELECT %2 FROM n")
                            .arg(kRows - 1)
                            .arg(values.join(QStringLiteral(", "))));
    account->execNative(QStringLiteral("INSERT INTO QmDBSetInfo (DbName, DBCaption, DBCaption1033, DBCaption1036, DBSQL) "
                                       "VALUES (?, '销售明细', 'Sales lines', 'Lignes', ?)"),
                        {db::Variant(QString::fromLatin1(kAlias)), db::Variant(selectText())});
    return true;
}

void print(const char *what, const Stats &s)
{
    std::printf("%-52s min %8.1f  median %8.1f  max %8.1f ms\n", what, s.min, s.median, s.max);
}

}  // namespace

int main(int argc, char *argv[])
{
    return RunQueryWindowBench(argc, argv, prepare, [](const QString &data) {
        const QString sql = selectText();
        std::vector<double> baseline, window, shown;
        // The baseline reads through one engine kept open, as the server's
        // is, warmed by a first unmeasured read.
        sql::SqlEngine engine(data);
        auto account = engine.account(QStringLiteral("LarkData"));
        {
            int rows = 0;
            account->getRecordsEncoded(sql, {}, -1, {}, &rows);
        }
        for (int run = 0; run < kRuns; ++run) {
            {
                int rows = 0;
                QElapsedTimer t;
                t.start();
                account->getRecordsEncoded(sql, {}, -1, {}, &rows);
                baseline.push_back(double(t.nsecsElapsed()) / 1e6);
                if (rows != kRows)
                    std::fprintf(stderr, "server read %d rows\n", rows);
            }
            QElapsedTimer t;
            t.start();
            auto *q = qobject_cast<TQmQuery *>(QmQueryByName(QString::fromLatin1(kAlias), nullptr, 0));
            shown.push_back(double(t.nsecsElapsed()) / 1e6);
            if (q)
                q->SqlQmQuery->WaitForRows();
            const double ms = double(t.nsecsElapsed()) / 1e6;
            if (!q || !q->SqlQmQuery->Active() || q->SqlQmQuery->RecordCount() != kRows) {
                std::fprintf(stderr, "the window did not show the %d rows\n", kRows);
                return 1;
            }
            window.push_back(ms);
            q->Free();
            QApplication::processEvents();
        }
        const Stats base = stats(baseline), open = stats(window);
        std::printf("rows: %d x %zu columns\n", kRows, std::size(kColumns));
        print("server read path (SQLite to encoded packet):", base);
        print("query window opened by name, first rows shown:", stats(shown));
        print("query window opened by name, every row in:", open);
        std::printf("ratio: %.2f\n", open.median / base.median);
        return 0;
    });
}
