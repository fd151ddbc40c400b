// The period-end closing of an account set holding 1,000,000 rows of stock
// movement (the posting journal of 100,000 bills) and 200,000 open items of
// customers and suppliers: the closing as the client sends it (the new
// QmBalance row, whose trigger keeps the period's stock and partner
// balances), against the same aggregation run by SQLite directly on the same
// file. Each run is reversed (the closing's row deleted) before the next.
#include "platform/remote/EventLoop.h"
#include "../BenchQuick.h"
#include "../DemoAccountSet.h"
#include "server/store/AccountSet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <vector>

namespace {

// A bill is one XS row and ten lark_posting rows, so the full 100,000 bills make the million
// movements. The first of the two open-item tables gets 4/5 of kItems, the second 1/5.
const int kBills = BenchSize(100000, 1000);
const int kMovesPerBill = 10;
const int kItems = BenchSize(200000, 2000);
const int kRuns = BenchSize(5, 1);
// The aggregation takes what lies strictly before this moment. The history starts 365 days earlier
// and runs 730 days, so about half of it counts: of 100,000 bills 50,005 are dated before it, and
// the rest has to be filtered out.
const char *const kClosing = "2026-07-01 00:00:00";

// Taken from nanoseconds, because whole milliseconds would drop the fraction that the printed
// decimals and the ratio need.
double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// Sorts its own copy, so the caller's order of runs stays. The list must not be empty. Five runs
// give the third smallest value; an even count gives the upper of the two middle ones.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// sqlite3_exec runs the statements of the text in turn and stops at the first that fails. Nothing
// is rolled back here: on false the callers pass the failure up and main ends the program.
bool exec(sqlite3 *db, const char *sql, QTextStream &out)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) == SQLITE_OK)
        return true;
    out << "SQLite: " << error << Qt::endl;
    // SQLite allocated the message, so it must be released by SQLite's own free.
    sqlite3_free(error);
    return false;
}

// The history: sales deliveries spread over two years, each with its stock
// rows in the posting journal, and open items of 2,000 customers and 500
// suppliers. Written straight into the file: the closing only reads them.
bool makeHistory(sqlite3 *db, QTextStream &out)
{
    // One transaction around all the inserts; in autocommit mode each of the million rows would be
    // a commit of its own.
    if (!exec(db, "BEGIN", out))
        return false;
    sqlite3_stmt *bill = nullptr, *move = nullptr, *item = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO XS (IdenGuid, BillNo, NDate, ItemBh, Ckbh, ISOK) VALUES (?1, ?2, ?3, 'K001', 'CK01', 1)",
                       -1, &bill, nullptr);
    // The aggregation sums only rows of Kind 'I', and finds a row's date through the bill whose
    // IdenGuid equals BillGuid.
    sqlite3_prepare_v2(db, "INSERT INTO lark_posting (BillGuid, Kind, Ckbh, Hpbh, Qty, Amount) VALUES (?1, 'I', ?2, ?3, ?4, ?5)",
                       -1, &move, nullptr);
    const QDate first(2025, 7, 1);
    for (int b = 0; b < kBills; ++b) {
        // The bill's number, padded to 12 decimal digits, is the last group of the key: bill 42
        // gets {C1050000-0000-0000-0000-000000000042}.
        const QByteArray guid = QStringLiteral("{C1050000-0000-0000-0000-%1}").arg(b, 12, 10, QLatin1Char('0')).toUtf8();
        const QByteArray no = QStringLiteral("XSV%1").arg(b, 9, 10, QLatin1Char('0')).toUtf8();
        // Bill 364 falls on 2026-06-30 and is inside the period; bill 365 falls on 2026-07-01 at
        // 10:00 and is outside. Bill 730 starts again at the first day.
        const QByteArray day = first.addDays(b % 730).toString(Qt::ISODate).append(QStringLiteral(" 10:00:00")).toUtf8();
        // SQLITE_STATIC makes no copy, so the byte arrays must live until the statement has been
        // stepped; they last for the whole turn of the loop.
        sqlite3_bind_text(bill, 1, guid.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(bill, 2, no.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(bill, 3, day.constData(), -1, SQLITE_STATIC);
        sqlite3_step(bill);
        sqlite3_reset(bill);
        for (int m = 0; m < kMovesPerBill; ++m) {
            // Ten consecutive goods out of HP001 to HP080, wrapping round: bill 12, row 3 gives 87
            // % 80 = 7 and so HP008.
            const QByteArray hp = QStringLiteral("HP%1").arg(1 + (b * 7 + m) % 80, 3, 10, QLatin1Char('0')).toUtf8();
            sqlite3_bind_text(move, 1, guid.constData(), -1, SQLITE_STATIC);
            // A third of the rows leave from CK03, although every bill names CK01, so the grouping
            // has two warehouses for the goods.
            sqlite3_bind_text(move, 2, (b + m) % 3 == 0 ? "CK03" : "CK01", -1, SQLITE_STATIC);
            sqlite3_bind_text(move, 3, hp.constData(), -1, SQLITE_TRANSIENT);
            // Quantity and amount are negative, as the goods go out. Row 5 has quantity -2 at 7.5
            // each, hence amount -15.
            sqlite3_bind_double(move, 4, -(1 + m % 4));
            sqlite3_bind_double(move, 5, -(2.5 + m % 7) * (1 + m % 4));
            sqlite3_step(move);
            sqlite3_reset(move);
        }
    }
    sqlite3_finalize(bill);
    sqlite3_finalize(move);
    // A table name cannot be bound as a parameter, so the insert is put together and prepared anew
    // for each table.
    for (const char *table : {"Khysmx", "Gysyfmx"}) {
        // ?5 fills three amount columns alike, among them J_JEWF, the one the aggregation sums.
        const QByteArray sql = QStringLiteral("INSERT INTO %1 (BillType, NoType, BillTable, BillNo, NDate, ItemBh, J_JESUM, "
                                              "J_JEHSSUM, J_JEWF, IdenGuid) VALUES (1, ?1, 'XS', ?2, ?3, ?4, ?5, ?5, ?5, ?6)")
                                   .arg(QLatin1String(table))
                                   .toUtf8();
        sqlite3_prepare_v2(db, sql.constData(), -1, &item, nullptr);
        const bool customers = table[0] == 'K';
        const int count = customers ? kItems * 4 / 5 : kItems / 5;
        for (int i = 0; i < count; ++i) {
            const QByteArray guid =
                QStringLiteral("{C1%1-0000-0000-0000-%2}").arg(customers ? 51 : 52).arg(i, 12, 10, QLatin1Char('0')).toUtf8();
            const QByteArray no = QStringLiteral("V%1").arg(i, 9, 10, QLatin1Char('0')).toUtf8();
            // A date without a time, which julianday reads as midnight. An item of 2026-07-01
            // therefore equals the closing moment and is left out.
            const QByteArray day = first.addDays(i % 730).toString(Qt::ISODate).toUtf8();
            const QByteArray partner =
                QStringLiteral("%1V%2").arg(customers ? u'K' : u'G').arg(i % (customers ? 2000 : 500), 4, 10, QLatin1Char('0')).toUtf8();
            // Every tenth item has NoType 1 and is summed into J_Advance, the others into J_DUE.
            // As 2000 and 500 are multiples of ten, a partner's items are all of one kind: KV0010
            // has advances only.
            sqlite3_bind_int(item, 1, i % 10 == 0 ? 1 : 0);
            sqlite3_bind_text(item, 2, no.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(item, 3, day.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(item, 4, partner.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_double(item, 5, 10 + (i % 997) * 1.13);
            sqlite3_bind_text(item, 6, guid.constData(), -1, SQLITE_STATIC);
            sqlite3_step(item);
            sqlite3_reset(item);
        }
        sqlite3_finalize(item);
    }
    // ANALYZE comes after the load, so that the query planner's statistics describe the full
    // tables before anything is timed.
    return exec(db, "COMMIT", out) && exec(db, "ANALYZE", out);
}

// The same aggregation written by hand against the file: the stock of every
// goods and warehouse and every partner's balance at the period's end.
bool aggregateDirectly(sqlite3 *db, QTextStream &out)
{
    // UNION ALL keeps equal movements apart, where UNION would merge them and lose quantity. Dates
    // are compared by julianday, not as text: as text '2026-07-01' sorts before '2026-07-01
    // 00:00:00', and the items of the closing day would slip into the period. The commit is part
    // of the script and so of the measured time.
    const QByteArray sql = QStringLiteral(
        "BEGIN;"
        "INSERT INTO QmBalanceStock (NDate, Ckbh, Hpbh, S_SL, J_JE) "
        "SELECT '%1', m.Ckbh, m.Hpbh, round(sum(m.Qty), 4), round(sum(m.Amount), 2) "
        "FROM (SELECT Ckbh, Hpbh, S_KCQC AS Qty, J_JE AS Amount FROM InventoryQc UNION ALL "
        "SELECT p.Ckbh, p.Hpbh, p.Qty, p.Amount FROM lark_posting p WHERE p.Kind = 'I' "
        "AND p.BillGuid IN (SELECT IdenGuid FROM StockFlow WHERE julianday(NDate) < julianday('%1'))) m "
        "GROUP BY m.Ckbh, m.Hpbh;"
        "INSERT INTO QmBalancePartner (NDate, PartnerType, ItemBh, J_DUE, J_Advance) "
        "SELECT '%1', 0, ItemBh, round(sum(CASE WHEN NoType = 0 THEN J_JEWF ELSE 0 END), 2), "
        "round(sum(CASE WHEN NoType = 0 THEN 0 ELSE J_JEWF END), 2) FROM Khysmx "
        "WHERE julianday(NDate) < julianday('%1') GROUP BY ItemBh;"
        "INSERT INTO QmBalancePartner (NDate, PartnerType, ItemBh, J_DUE, J_Advance) "
        "SELECT '%1', 1, ItemBh, round(sum(CASE WHEN NoType = 0 THEN J_JEWF ELSE 0 END), 2), "
        "round(sum(CASE WHEN NoType = 0 THEN 0 ELSE J_JEWF END), 2) FROM Gysyfmx "
        "WHERE julianday(NDate) < julianday('%1') GROUP BY ItemBh;"
        "COMMIT;")
                               .arg(QLatin1String(kClosing))
                               .toUtf8();
    return exec(db, sql.constData(), out);
}

// Removes by date just what aggregateDirectly wrote; balances kept under the starting date stay.
// It runs after the time has been taken.
bool undoDirect(sqlite3 *db, QTextStream &out)
{
    const QByteArray sql = QStringLiteral("DELETE FROM QmBalanceStock WHERE NDate = '%1'; DELETE FROM QmBalancePartner WHERE NDate = '%1';")
                               .arg(QLatin1String(kClosing))
                               .toUtf8();
    return exec(db, sql.constData(), out);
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
    // The same connection that the account set works on. It is used here but not closed.
    sqlite3 *db = acc->handle();
    QElapsedTimer t;
    t.start();
    if (!makeHistory(db, out))
        return 1;
    out << "made " << kBills * kMovesPerBill << " stock movements and " << kItems << " open items in "
        << QString::number(ms(t) / 1000, 'f', 1) << " s" << Qt::endl;
    // The account set's start, before the history.
    acc->execute(QStringLiteral("Insert Into QmBalance(NDate, IdenGuid) Values(:P1,NewID())"),
                 {db::Variant(QStringLiteral("2025-07-01 00:00:00"))});
    std::vector<double> closing, direct;
    int kept = 0, keptDirect = 0;
    for (int run = 0; run < kRuns; ++run) {
        t.restart();
        acc->execute(QStringLiteral("Insert Into QmBalance(NDate, IdenGuid) Values(:P1,NewID())"),
                     {db::Variant(QString::fromLatin1(kClosing))});
        closing.push_back(ms(t));
        // Counts the rows of all dates, and must do so before the closing is deleted. The direct
        // side is counted the same way, so rows of the starting date weigh equally in both.
        kept = acc->getRecords(QStringLiteral("SELECT count(*) FROM QmBalanceStock"), {}).rows[0][0].toInt()
               + acc->getRecords(QStringLiteral("SELECT count(*) FROM QmBalancePartner"), {}).rows[0][0].toInt();
        // Deleting the row has to take its balances away too; any left over would be counted again
        // in keptDirect and the check after the loop would fail.
        acc->execute(QStringLiteral("DELETE FROM QmBalance Where NDate=:P1"), {db::Variant(QString::fromLatin1(kClosing))});

        t.restart();
        if (!aggregateDirectly(db, out))
            return 1;
        direct.push_back(ms(t));
        keptDirect = acc->getRecords(QStringLiteral("SELECT count(*) FROM QmBalanceStock"), {}).rows[0][0].toInt()
                     + acc->getRecords(QStringLiteral("SELECT count(*) FROM QmBalancePartner"), {}).rows[0][0].toInt();
        if (!undoDirect(db, out))
            return 1;
    }
    // Compares the last run's row counts. Zero is refused as well, since two empty results would
    // agree without anything having been measured.
    if (kept == 0 || kept != keptDirect) {
        out << "the closing kept " << kept << " balance rows, the direct aggregation " << keptDirect << Qt::endl;
        return 1;
    }
    out << "closing through the server (" << kept << " balance rows): median " << QString::number(median(closing), 'f', 1)
        << " ms" << Qt::endl;
    out << "the same aggregation by SQLite directly:            median " << QString::number(median(direct), 'f', 1) << " ms"
        << Qt::endl;
    // Above 1 the closing through the server takes longer than the plain SQL.
    out << "ratio: " << QString::number(median(closing) / median(direct), 'f', 2) << Qt::endl;
    return 0;
}
