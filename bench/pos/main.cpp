// The till's road on a real larksrv: receipts of five lines, each line
// scanned into the entry bar of the receipt the main window opens, paid in
// cash in the settlement window, saved with its settlement and printed to a
// file printer. The save of a receipt (press "收款" to saved and printed) is
// set against the raw SQLite write of the same rows -- its header, lines and
// settlement line inserted and each line's stock and the cash account moved,
// by plain prepared statements, one transaction a receipt, into the same
// account set -- in the same run: "ratio: R". The slowest scan to its line
// shown (painted) is printed too.

#include "../BenchQuick.h"
#include "../SalesClerk.h"
#include "components/buttons/QmBtn.h"
#include "components/edits/DBEditQm.h"
#include "core/QmDataLayer.h"
#include "core/QmPrint.h"
#include "platform/ui/Application.h"
#include "retail/BillPOSBillFr.h"
#include "server/sql/Procedures.h"
#include "server/store/AccountSet.h"
#include "shell/InfoMainCommands.h"
#include "support/LarkServerProcess.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <variant>
#include <vector>

namespace {

const int kReceipts = BenchSize(1000, 5);
const int kLines = 5;

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// ---- the baseline --------------------------------------------------------

using Value = std::variant<std::monostate, qint64, double, QByteArray>;

// The rows of one table as stored: its columns (the identity left to the
// table) and the values of each row.
struct Rows {
    std::vector<QByteArray> columns;
    std::vector<std::vector<Value>> values;
};

Rows rowsOf(sqlite3 *db, const char *table, const char *where)
{
    Rows r;
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db, QByteArray("SELECT * FROM ").append(table).append(" WHERE ").append(where).constData(), -1, &s, nullptr);
    std::vector<int> kept;
    for (int i = 0; i < sqlite3_column_count(s); ++i)
        if (qstricmp(sqlite3_column_name(s, i), "IdenCol") != 0) {
            kept.push_back(i);
            r.columns.emplace_back(sqlite3_column_name(s, i));
        }
    while (sqlite3_step(s) == SQLITE_ROW) {
        std::vector<Value> row;
        for (int i : kept)
            switch (sqlite3_column_type(s, i)) {
            case SQLITE_INTEGER: row.emplace_back(qint64(sqlite3_column_int64(s, i))); break;
            case SQLITE_FLOAT: row.emplace_back(sqlite3_column_double(s, i)); break;
            case SQLITE_NULL: row.emplace_back(); break;
            default:
                row.emplace_back(QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i)));
            }
        r.values.push_back(std::move(row));
    }
    sqlite3_finalize(s);
    return r;
}

int columnOf(const Rows &r, const char *name)
{
    for (size_t i = 0; i < r.columns.size(); ++i)
        if (qstricmp(r.columns[i].constData(), name) == 0)
            return int(i);
    return -1;
}

double number(const Value &v)
{
    if (const auto *i = std::get_if<qint64>(&v))
        return double(*i);
    if (const auto *d = std::get_if<double>(&v))
        return *d;
    if (const auto *t = std::get_if<QByteArray>(&v))
        return t->toDouble();
    return 0;
}

QByteArray text(const Value &v)
{
    const auto *t = std::get_if<QByteArray>(&v);
    return t ? *t : QByteArray();
}

// An insert of a table's rows by a prepared statement, keys replaced.
struct Insert {
    sqlite3_stmt *stmt = nullptr;
    Insert(sqlite3 *db, const char *table, const Rows &r)
    {
        QByteArray sql = QByteArray("INSERT INTO ").append(table).append(" (");
        QByteArray marks;
        for (size_t i = 0; i < r.columns.size(); ++i) {
            sql.append(i ? ", " : "").append(r.columns[i]);
            marks.append(i ? ", ?" : "?");
        }
        sql.append(") VALUES (").append(marks).append(")");
        sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
    }
    ~Insert() { sqlite3_finalize(stmt); }
    // The row with the values of Replaced's columns in their place; false on a failure.
    bool run(const std::vector<Value> &row, const std::vector<std::pair<int, QByteArray>> &replaced)
    {
        for (size_t i = 0; i < row.size(); ++i) {
            const int p = int(i) + 1;
            const auto swap = std::find_if(replaced.begin(), replaced.end(), [&](const auto &r) { return r.first == int(i); });
            if (swap != replaced.end()) {
                sqlite3_bind_text(stmt, p, swap->second.constData(), int(swap->second.size()), SQLITE_TRANSIENT);
                continue;
            }
            const Value &v = row[i];
            if (const auto *n = std::get_if<qint64>(&v))
                sqlite3_bind_int64(stmt, p, *n);
            else if (const auto *d = std::get_if<double>(&v))
                sqlite3_bind_double(stmt, p, *d);
            else if (const auto *t = std::get_if<QByteArray>(&v))
                sqlite3_bind_text(stmt, p, t->constData(), int(t->size()), SQLITE_STATIC);
            else
                sqlite3_bind_null(stmt, p);
        }
        const bool done = sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_reset(stmt);
        return done;
    }
};

QByteArray newGuid()
{
    return QUuid::createUuid().toString().toUpper().toLatin1();
}

// The receipts saved, written again with new keys by prepared statements into
// the same account set: milliseconds per receipt, or -1 with the error.
double rawWrite(const QString &dataDir, QString &error)
{
    const auto acc = sql::AccountSet::open(dataDir, QStringLiteral("LarkData"), sql::standardProcedures());
    sqlite3 *db = acc->handle();
    const Rows heads = rowsOf(db, "PS", "1");
    const Rows lines = rowsOf(db, "PSMx", "BillGuid IN (SELECT IdenGuid FROM PS)");
    const Rows paid = rowsOf(db, "BillAcc", "BillGuid IN (SELECT IdenGuid FROM PS)");
    const int hGuid = columnOf(heads, "IdenGuid"), hNo = columnOf(heads, "BillNo"), hCk = columnOf(heads, "Ckbh");
    const int lGuid = columnOf(lines, "IdenGuid"), lBill = columnOf(lines, "BillGuid"), lHp = columnOf(lines, "Hpbh");
    const int lQty = columnOf(lines, "S_SL"), lCost = columnOf(lines, "J_JECost");
    const int aGuid = columnOf(paid, "IdenGuid"), aBill = columnOf(paid, "BillGuid"), aName = columnOf(paid, "AccName");
    const int aPay = columnOf(paid, "J_Pay");
    if (heads.values.empty() || std::min({hGuid, hNo, hCk, lGuid, lBill, lHp, lQty, lCost, aGuid, aBill, aName, aPay}) < 0) {
        error = QStringLiteral("no receipts to write again");
        return -1;
    }
    Insert head(db, "PS", heads), line(db, "PSMx", lines), acct(db, "BillAcc", paid);
    sqlite3_stmt *stock = nullptr, *cash = nullptr;
    sqlite3_prepare_v2(db, "UPDATE Inventory SET S_KCSL = S_KCSL - ?1, J_KCJE = J_KCJE - ?2 WHERE Ckbh = ?3 AND Hpbh = ?4", -1, &stock,
                       nullptr);
    sqlite3_prepare_v2(db, "UPDATE Item_Account SET J_JE = J_JE + ?1 WHERE ItemName = ?2", -1, &cash, nullptr);
    if (!head.stmt || !line.stmt || !acct.stmt || !stock || !cash) {
        error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(stock);
        sqlite3_finalize(cash);
        return -1;
    }
    QElapsedTimer t;
    t.start();
    bool ok = true;
    for (const auto &h : heads.values) {
        const QByteArray bill = text(h[size_t(hGuid)]), key = newGuid();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        ok &= head.run(h, {{hGuid, key}, {hNo, text(h[size_t(hNo)]) + "R"}});
        for (const auto &l : lines.values) {
            if (text(l[size_t(lBill)]) != bill)
                continue;
            ok &= line.run(l, {{lGuid, newGuid()}, {lBill, key}});
            sqlite3_bind_double(stock, 1, number(l[size_t(lQty)]));
            sqlite3_bind_double(stock, 2, number(l[size_t(lCost)]));
            const QByteArray ck = text(h[size_t(hCk)]), hp = text(l[size_t(lHp)]);
            sqlite3_bind_text(stock, 3, ck.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(stock, 4, hp.constData(), -1, SQLITE_TRANSIENT);
            ok &= sqlite3_step(stock) == SQLITE_DONE;
            sqlite3_reset(stock);
        }
        for (const auto &a : paid.values) {
            if (text(a[size_t(aBill)]) != bill)
                continue;
            ok &= acct.run(a, {{aGuid, newGuid()}, {aBill, key}});
            sqlite3_bind_double(cash, 1, number(a[size_t(aPay)]));
            const QByteArray name = text(a[size_t(aName)]);
            sqlite3_bind_text(cash, 2, name.constData(), -1, SQLITE_TRANSIENT);
            ok &= sqlite3_step(cash) == SQLITE_DONE;
            sqlite3_reset(cash);
        }
        ok &= sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!ok) {
            error = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            break;
        }
    }
    const double perReceipt = ms(t) / double(heads.values.size());
    sqlite3_finalize(stock);
    sqlite3_finalize(cash);
    return ok ? perReceipt : -1;
}

}  // namespace

int main(int argc, char **argv)
{
    ui::Application app(argc, argv);
    larktest::LarkServerProcess server;
    if (const QString error = server.initAndStart(); !error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QTemporaryDir printed;
    RawReceiptPrinter.Target = QStringLiteral("file:") + printed.filePath(QStringLiteral("receipts.prn"));
    const auto layer = std::make_unique<TQmDataLayer>();
    TSysData *session = LoginSalesClerk(server.tcpPort());
    const QStringList barcodes = SaleableBarcodes(QmApplication->QmDeCkbh, 20).mid(0, kLines);
    const TMainCommand *command = FindMainCommand(QStringLiteral("NBillPosBill"));
    if (command)
        OpenMainCommand(*command);
    auto *till = qobject_cast<TBillPosBill *>(QmApplication->GetForm(nullptr, QStringLiteral("BillPOSPS")));
    if (!till || barcodes.size() < kLines) {
        std::fprintf(stderr, "the receipt did not open or there are not %d goods to sell\n", kLines);
        return 1;
    }
    // Stock for every receipt, so that no shortage question is what is timed.
    ExecSQL(QStringLiteral("UPDATE Inventory SET S_KCSL = S_KCSL + :P1 WHERE Ckbh = :P2"), {kReceipts, QmApplication->QmDeCkbh});
    std::vector<double> scans, saves;
    int saved = 0, shortLines = 0;
    for (int r = 0; r < kReceipts; ++r) {
        QElapsedTimer t;
        for (int i = 0; i < kLines; ++i) {
            t.restart();
            till->EditBar->setText(barcodes[(r + i) % kLines]);
            till->QmBillEditBarEnter();
            // The line is shown once the loop has painted it, as it has
            // between a clerk's scans; left pending, the painting of all five
            // would land in the next timed step instead.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            scans.push_back(ms(t));
        }
        if (till->SqlDetail->RecordCount() != kLines)
            ++shortLines;
        PayInCashWhenShown([](TBillCheckout &c) { return c.AmountDue(); });
        t.restart();
        till->QmBtnCash->click();
        // ... and the saved receipt shown.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        saves.push_back(ms(t));
        if (!till->QmBillCheckChang() && till->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString() != QLatin1String("NEW"))
            ++saved;
        till->QmBtnNewBillClick(till->QmBtnNewBill);
        QCoreApplication::processEvents();
    }
    delete till;
    larktest::CloseClientSession(session);
    server.stop();
    QString error;
    const double raw = rawWrite(server.dataDir(), error);
    std::sort(scans.begin(), scans.end());
    std::sort(saves.begin(), saves.end());
    double saveSum = 0;
    for (double s : saves)
        saveSum += s;
    const double perSave = saveSum / double(saves.size());
    std::printf("receipts saved: %d of %d, %d scanned lines each (%d with fewer lines)\n", saved, kReceipts, kLines, shortLines);
    std::printf("scan to its line shown: median %.2f ms, p99 %.2f ms, slowest %.2f ms\n", scans[scans.size() / 2],
                scans[scans.size() * 99 / 100], scans.back());
    std::printf("pay, save and print a receipt: mean %.2f ms, median %.2f ms, slowest %.2f ms\n", perSave, saves[saves.size() / 2],
                saves.back());
    if (raw < 0) {
        std::printf("raw write: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("raw SQLite write of the same rows per receipt: %.3f ms\n", raw);
    std::printf("ratio: %.2f\n", perSave / raw);
    return saved == kReceipts && shortLines == 0 ? 0 : 1;
}
