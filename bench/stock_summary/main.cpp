// The stock movement summary over 10,000 goods in 5 warehouses and
// 1,000,000 movement lines, run from the query window as a user runs it (the
// SELECT generated in the client, sent over TCP on loopback to the real
// larksrv, translated, run, the packet decoded, the grid's columns built),
// against the same generated SELECT run by SQLite directly in one process,
// every row stepped and every value read. Then the current stock detail of
// the same data opened by name against the server's own read of its SELECT
// (SQLite rows encoded into the packet that travels). Runs alternate, so a
// busy machine weighs on both alike. Prints each ratio, the summary's last.

#include "../BenchQuick.h"
#include "../BenchStats.h"
#include "../QueryWindowBench.h"
#include "core/QmDataSetFx.h"
#include "queries/QmQueryFx.h"
#include "server/sql/SqlEngine.h"
#include "server/sql/SqlTranslator.h"
#include "server/store/AccountSet.h"

#include <QElapsedTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace {

const int kGoods = BenchSize(10000, 300);
const int kLines = BenchSize(1000000, 6000);
const int kRuns = BenchSize(5, 1);
const int kLinesPerBill = 10;

// The families the movements spread over, with their share of the lines.
const struct {
    const char *head, *lines, *partner;
    int share;
} kFamilies[] = {{"JH", "JHMx", "G001", 20},    {"XS", "XSMx", "K001", 50},     {"XSTH", "XSTHMx", "K001", 5},
                 {"JHTH", "JHTHMx", "G001", 5}, {"ZC", "ZCMx", "", 15},        {"DisCard", "DisCardMx", "", 5}};

bool prepare(const QString &data)
{
    QString error;
    if (!sql::initDataFolder(data, &error)) {
        std::fprintf(stderr, "init: %s\n", qPrintable(error));
        return false;
    }
    sql::SqlEngine engine(data);
    auto account = engine.account(QStringLiteral("LarkData"));
    account->execNative(QStringLiteral("BEGIN"));
    account->execNative(QStringLiteral("INSERT INTO CkType (Key_, Text, Parent, CkType) SELECT 'BW' || i, '仓库' || i, 'O_', 0 "
                                       "FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5) SELECT i FROM n)"));
    account->execNative(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                       "INSERT INTO Hpdan (Hpbh, Hpmc, LbType_Hp, HpUnit, BarcodeType) "
                                       "SELECT printf('BG%05d', i), '货品' || i, '001-001-', '个', 9 FROM n")
                            .arg(kGoods));
    account->execNative(QStringLiteral("INSERT INTO Inventory (Ckbh, Hpbh, S_KCSL, J_KCJE, Cost_Price) "
                                       "SELECT c.Key_, h.Hpbh, 1000, 2500, 2.5 FROM Hpdan h, CkType c "
                                       "WHERE h.Hpbh LIKE 'BG%' AND c.Key_ LIKE 'BW%'"));
    int total = 0;
    for (const auto &f : kFamilies) {
        const int lines = kLines * f.share / 100, bills = lines / kLinesPerBill;
        const QString head = QLatin1String(f.head);
        const bool transfer = head == QLatin1String("ZC");
        account->execNative(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                           "INSERT INTO %2 (IdenGuid, BillNo, NDate, Ckbh, ISOK%3) "
                                           "SELECT '%2-' || i, printf('%2%08d', i), datetime('2025-01-01', '+' || (i * 730 / %4) || ' days'), "
                                           "'BW' || (i % 5 + 1), 1%5 FROM n")
                                .arg(bills - 1)
                                .arg(head, transfer ? QStringLiteral(", Ckbhto") : *f.partner ? QStringLiteral(", ItemBh") : QString())
                                .arg(bills)
                                .arg(transfer ? QStringLiteral(", 'BW' || ((i + 1) % 5 + 1)")
                                     : *f.partner ? QStringLiteral(", '%1'").arg(QLatin1String(f.partner))
                                                  : QString()));
        account->execNative(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                           "INSERT INTO %2 (IdenGuid, BillGuid, Hpbh, Ckbh, %3HpUnitRate, ISOK, S_SLUnit, S_SL, D_DJ, J_JE, J_JEZK, J_JECost, J_JEHS) "
                                           "SELECT '%2-' || i, '%4-' || (i / %5), printf('BG%05d', (i * 7919) % %6 + 1), 'BW' || ((i / %5) % 5 + 1), "
                                           "%7 1, 1, i % 9 + 1, i % 9 + 1, 2.5, (i % 9 + 1) * 2.5, (i % 9 + 1) * 2.5, (i % 9 + 1) * 2, (i % 9 + 1) * 2.5 FROM n")
                                .arg(bills * kLinesPerBill - 1)
                                .arg(QLatin1String(f.lines), transfer ? QStringLiteral("Ckbhto, ") : QString(), head)
                                .arg(kLinesPerBill)
                                .arg(kGoods)
                                .arg(transfer ? QStringLiteral("'BW' || ((i / %1 + 1) % 5 + 1),").arg(kLinesPerBill) : QString()));
        total += bills * kLinesPerBill;
        // Posted, as the summary reads it from the posting journal.
        account->execNative(QStringLiteral("INSERT INTO lark_posting (BillGuid, Kind) SELECT IdenGuid, 'I' FROM %1").arg(head));
    }
    // The rows were written as they stand; nothing is left to post.
    account->execNative(QStringLiteral("DELETE FROM lark_touched_bills"));
    account->execNative(QStringLiteral("UPDATE QmDBSetQuery SET Col_Text='2026-11-01=2026-11-30' WHERE DBName='QyStock' AND Col_Field='A.NDate'"));
    account->execNative(QStringLiteral("COMMIT"));
    account->execNative(QStringLiteral("ANALYZE"));
    std::printf("goods: %d, warehouses: 5, movement lines: %d\n", kGoods, total);
    return true;
}

void print(const char *what, const Stats &s)
{
    std::printf("%-58s min %8.1f  median %8.1f  max %8.1f ms\n", what, s.min, s.median, s.max);
}

// Every row of Tsql stepped and every value read, by SQLite alone.
int runDirect(sql::AccountSet &account, const QString &tsql)
{
    const sql::Batch batch = sql::translate(tsql, account.schema());
    int rows = 0;
    for (const sql::Statement &s : batch.statements) {
        sqlite3_stmt *stmt = nullptr;
        const QByteArray text = s.sql.toUtf8();
        if (sqlite3_prepare_v2(account.handle(), text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(account.handle()));
        const int n = sqlite3_column_count(stmt);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int i = 0; i < n; ++i)
                sqlite3_column_value(stmt, i);
            ++rows;
        }
        sqlite3_finalize(stmt);
    }
    return rows;
}

}  // namespace

int main(int argc, char *argv[])
{
    return RunQueryWindowBench(argc, argv, prepare, [](const QString &data) {
        auto *summary = qobject_cast<TQmQuery *>(QmQueryByName(QStringLiteral("QyStock"), nullptr, 0));
        if (!summary || !summary->SqlQmQuery->Active()) {
            std::fprintf(stderr, "the summary did not open\n");
            return 1;
        }
        const QString generated = summary->SqlQmQuery->CommandText;
        std::vector<double> direct, window, read, detail;
        int shown = 0, stepped = 0, detailRows = 0, readRows = 0;
        // The baselines read through one engine kept open, as the server's is,
        // warmed by a first unmeasured read: the page cache is as warm for
        // them as for the server.
        sql::SqlEngine engine(data);
        auto account = engine.account(QStringLiteral("LarkData"));
        const QString stored = GetSQLValue(QStringLiteral("SELECT DBSql FROM QmDBSetInfo WHERE DBName='vInventoryMx'"), {}, QString()).toString();
        runDirect(*account, generated);
        account->getRecordsEncoded(stored, {}, -1, {}, &readRows);
        for (int run = 0; run < kRuns; ++run) {
            {
                QElapsedTimer t;
                t.start();
                stepped = runDirect(*account, generated);
                direct.push_back(double(t.nsecsElapsed()) / 1e6);
            }
            {
                QElapsedTimer t;
                t.start();
                summary->QmQueryExp->DoExecute(nullptr);
                // Timed until every row has arrived, not only the first blocks.
                summary->SqlQmQuery->WaitForRows();
                window.push_back(double(t.nsecsElapsed()) / 1e6);
                shown = summary->SqlQmQuery->RecordCount();
            }
            {
                QElapsedTimer t;
                t.start();
                account->getRecordsEncoded(stored, {}, -1, {}, &readRows);
                read.push_back(double(t.nsecsElapsed()) / 1e6);
            }
            {
                QElapsedTimer t;
                t.start();
                auto *stock = qobject_cast<TQmQuery *>(QmQueryByName(QStringLiteral("vInventoryMx"), nullptr, 0));
                if (!stock || !stock->SqlQmQuery->Active()) {
                    std::fprintf(stderr, "the stock detail did not open\n");
                    return 1;
                }
                stock->SqlQmQuery->WaitForRows();
                detail.push_back(double(t.nsecsElapsed()) / 1e6);
                detailRows = stock->SqlQmQuery->RecordCount();
                stock->Free();
                QApplication::processEvents();
            }
        }
        if (shown != stepped)
            std::fprintf(stderr, "the window showed %d rows, SQLite stepped %d\n", shown, stepped);
        if (detailRows != readRows)
            std::fprintf(stderr, "the stock detail showed %d rows, the server's read gave %d\n", detailRows, readRows);
        summary->Free();
        const Stats d = stats(direct), w = stats(window), r = stats(read), o = stats(detail);
        std::printf("summary rows: %d\n", shown);
        print("current stock detail, server's own read:", r);
        print("current stock detail opened by name:", o);
        std::printf("ratio (stock detail): %.2f\n", o.median / r.median);
        print("summary's generated SELECT, SQLite directly:", d);
        print("summary run from its window, rows and columns shown:", w);
        std::printf("ratio: %.2f\n", w.median / d.median);
        return 0;
    });
}
