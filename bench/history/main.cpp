// Every step a clerk waits for, on account sets of 1,000 to 1,000,000 stored
// bills made by the server's demo-volume generator: a sales delivery opened,
// its customer taken, lines entered by barcode, by goods code and by a
// colour/size barcode, the bill saved and audited, another saved and voided,
// the first opened again by its number, and the browse page searching one
// day's bills. Each size runs
// in a child process of its own on a real larksrv over loopback, as a user
// would meet it; the sizes take turns in three passes, so a drift of the
// machine's load meets them alike. Printed: each step's median time per size and its time at
// the largest size over its time at the smallest; the last line is the worst
// of those ratios. Listing every bill grows with the bills by nature: it is
// timed up to 100,000 bills to show that it answers, not counted in the ratio.
//
// The regular customer: every earlier delivery went to one customer with
// the same goods (a shop's walk-in customer), 1,000 to 1,000,000 of them,
// written by bulk statements; a 2-line delivery of those goods to him is
// settled in cash and saved. Its steps count in the ratio too.
//
// The account sets are kept under /var/tmp/lark-history between runs (the
// million takes minutes to make); a kept one is brought up to the current
// schema by larksrv --init. A set is made or brought up to date under a file
// lock: a second run waits for the first instead of taking its half-made set
// for a broken one. The quick run (LARK_BENCH_QUICK) takes two small sizes
// and two rounds, for CI. --regular runs the regular customer's case alone.

#include "platform/remote/EventLoop.h"
#include "support/TestPaths.h"
#include "../BenchQuick.h"
#include "../SalesClerk.h"
#include "components/edits/DBEditQm.h"
#include "components/buttons/QmBtn.h"
#include "core/QmApplicationFx.h"
#include "core/QmApplyUpdatesFx.h"
#include "core/QmDataLayer.h"
#include "core/QmPubUtils.h"
#include "core/SysDataSets.h"
#include "platform/ui/MessageBox.h"
#include "server/sql/SqlFunctions.h"
#include "support/ClientSession.h"
#include "support/LarkServerProcess.h"
#include "trade/BillXSFr.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLockFile>
#include <QMenu>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

#include <sqlite3.h>

namespace {

// Bumped when the generator's account set changes, so kept ones are made anew.
const char *const kVolumeVersion = "v2";
// Bumped when the regular customer's set changes.
const char *const kRegularVersion = "v3";
constexpr int kListAllUpTo = 100000;

const char *const kSteps[] = {"open a new delivery", "take its customer", "line by barcode", "line by goods code",
                              "line by colour/size barcode", "save the delivery", "audit it", "void it",
                              "open a bill by its number", "browse one day's bills", "regular: take its customer",
                              "regular: line by goods code", "regular: settle in cash and save"};
// The regular customer's set: the customer and the goods every delivery has.
const char *const kRegular = "K001";

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

QStringList column(const QString &sql, const QString &field)
{
    TDataSetQm rows;
    OpenSQL(sql, &rows);
    QStringList out;
    for (rows.First(); !rows.Eof(); rows.Next())
        out << rows.FieldByName(field).asString();
    return out;
}

void say(const char *step, double t)
{
    std::printf("STEP\t%s\t%.3f\n", step, t);
    std::fflush(stdout);
}

// One delivery walked through: opened, customer, lines, saved, audited; a
// second one saved and voided; the first opened by its number, and the
// browse page searched for one day.
QString walk(const QStringList &barcodes, const QStringList &codes, const QString &colourSize, int round)
{
    QElapsedTimer t;
    t.start();
    auto *form = qobject_cast<TBillXS *>(QmApplication->OpenForm(QStringLiteral("TBillXS"), QString(), 6));
    say("open a new delivery", ms(t));
    if (!form)
        return QStringLiteral("the sales delivery did not open");
    form->BillEvent->QmAllowmultiHpbh = true;
    t.restart();
    form->DBEditItembh->setText(QStringLiteral("K001"));
    form->DBEditItembh->setModified(true);
    form->DBEditItembh->UpdateData();
    say("take its customer", ms(t));
    for (int i = 0; i < 4; ++i) {
        t.restart();
        form->EditBar->setText(barcodes.at((round * 4 + i) % barcodes.size()));
        form->QmBillEditBarEnter();
        say("line by barcode", ms(t));
    }
    for (int i = 0; i < 2; ++i) {
        t.restart();
        form->SqlDetail->Append();
        form->SqlDetail->FieldByName(QStringLiteral("Hpbh")).setText(codes.at((round * 2 + i) % codes.size()));
        form->SqlDetail->FieldByName(QStringLiteral("S_SLUnit")).setValue(1.0);
        form->SqlDetail->Post();
        say("line by goods code", ms(t));
    }
    if (!colourSize.isEmpty()) {
        t.restart();
        form->EditBar->setText(colourSize);
        form->QmBillEditBarEnter();
        say("line by colour/size barcode", ms(t));
        // Its colour/size rows are not filled in here: the line goes again.
        form->SqlDetail->Delete();
    }
    t.restart();
    form->QmBtnSave->click();
    say("save the delivery", ms(t));
    const QString number = form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString();
    if (number == QStringLiteral("NEW") || form->QmBillCheckChang()) {
        delete form;
        return QStringLiteral("the delivery did not save");
    }
    t.restart();
    form->QmBtnAuditing->click();
    say("audit it", ms(t));
    delete form;

    // A second delivery of one line, saved and voided.
    form = qobject_cast<TBillXS *>(QmApplication->OpenForm(QStringLiteral("TBillXS"), QString(), 6));
    if (!form)
        return QStringLiteral("the sales delivery did not open");
    form->BillEvent->QmAllowmultiHpbh = true;
    form->EditBar->setText(barcodes.at(round % barcodes.size()));
    form->QmBillEditBarEnter();
    t.restart();
    form->QmBtnSave->click();
    say("save the delivery", ms(t));
    if (form->QmBillCheckChang()) {
        delete form;
        return QStringLiteral("the one-line delivery did not save");
    }
    QAction *voidItem = form->PopupOperation->findChild<QAction *>(QStringLiteral("NBillVoid"));
    t.restart();
    form->QmBillVoidClick(voidItem);
    say("void it", ms(t));
    delete form;

    t.restart();
    PendingBillNo = number;
    form = qobject_cast<TBillXS *>(QmApplication->OpenForm(QStringLiteral("TBillXS"), QString(), 6));
    say("open a bill by its number", ms(t));
    if (!form || form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString() != number) {
        delete form;
        return QStringLiteral("the saved delivery did not open by its number");
    }

    // The browse page searching the bills of one stored day: the volume's
    // days hold a hundred bills each at every size.
    form->QmBtnTabSwitch->click();
    const QString day = QDate::currentDate().addDays(-1 - round).toString(Qt::ISODate);
    form->DBDateTimeEditBegin->setText(day);
    form->DBDATETimeEditEnd->setText(day + QStringLiteral(" 23:59:59"));
    t.restart();
    form->QmBtnSearch->click();
    say("browse one day's bills", ms(t));
    delete form;
    return {};
}

// The regular customer's 2-line delivery of his usual goods, settled in
// cash and saved.
QString walkRegular(const QString &goods)
{
    auto *form = qobject_cast<TBillXS *>(QmApplication->OpenForm(QStringLiteral("TBillXS"), QString(), 6));
    if (!form)
        return QStringLiteral("the sales delivery did not open");
    form->BillEvent->QmAllowmultiHpbh = true;
    QElapsedTimer t;
    t.start();
    form->DBEditItembh->setText(QLatin1String(kRegular));
    form->DBEditItembh->setModified(true);
    form->DBEditItembh->UpdateData();
    say("regular: take its customer", ms(t));
    for (int i = 0; i < 2; ++i) {
        t.restart();
        form->SqlDetail->Append();
        form->SqlDetail->FieldByName(QStringLiteral("Hpbh")).setText(goods);
        form->SqlDetail->FieldByName(QStringLiteral("S_SLUnit")).setValue(1.0);
        form->SqlDetail->Post();
        say("regular: line by goods code", ms(t));
    }
    const double due = form->SqlMaster->FieldByName(QStringLiteral("J_JEWF")).asFloat();
    PayInCashWhenShown([due](TBillCheckout &) { return double(qint64(due) + 1); });
    QString error;
    t.restart();
    try {
        form->QmBtnCash->click();
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    say("regular: settle in cash and save", ms(t));
    if (error.isEmpty() && form->QmBillCheckChang())
        error = QStringLiteral("the regular customer's delivery did not save");
    delete form;
    return error;
}

// Every bill of the browse page: no dates, no state.
QString listAll()
{
    auto *form = qobject_cast<TBillXS *>(QmApplication->OpenForm(QStringLiteral("TBillXS"), QString(), 6));
    if (!form)
        return QStringLiteral("the sales delivery did not open");
    form->QmBtnTabSwitch->click();
    form->DBDateTimeEditBegin->setText(QString());
    form->DBDATETimeEditEnd->setText(QString());
    QElapsedTimer t;
    t.start();
    form->QmBtnSearch->click();
    const double time = ms(t);
    std::printf("ROWS\t%d\n", form->SqlMaster->RecordCount());
    say("list all bills", time);
    delete form;
    return {};
}

// The regular customer's goods in stock for every save of a run, in
// whatever packing the delivery's line takes it: a save below zero would
// stop at the stock warning.
bool stockUp(const QString &dataDir, const QString &goods)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(dataDir + QStringLiteral("/LarkData.db")).constData(), &db, SQLITE_OPEN_READWRITE,
                        nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return false;
    }
    sql::registerTsqlFunctions(db);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db,
                       "UPDATE Inventory SET S_KCSL = 1000000, J_KCJE = round(1000000 * Cost_Price, 2) "
                       "WHERE Ckbh = 'CK01' AND Hpbh = ? AND S_KCSL < 1000000",
                       -1, &st, nullptr);
    const QByteArray code = goods.toUtf8();
    sqlite3_bind_text(st, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
    const bool ok = st && sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
    return ok;
}

int runRegularChild(const QString &dataDir, int rounds)
{
    QFile kept(dataDir + QStringLiteral("/.goods"));
    const QString goods = kept.open(QIODevice::ReadOnly) ? QString::fromUtf8(kept.readAll()).trimmed() : QString();
    if (goods.isEmpty() || !stockUp(dataDir, goods)) {
        std::printf("ERROR\tthe set names no goods to stock\n");
        return 1;
    }
    larktest::LarkServerProcess server(dataDir);
    if (const QString error = server.start(); !error.isEmpty()) {
        std::printf("ERROR\t%s\n", qPrintable(error));
        return 1;
    }
    const auto layer = std::make_unique<TQmDataLayer>();
    TSysData *session = LoginSalesClerk(server.tcpPort());
    QString error;
    for (int round = 0; round < rounds && error.isEmpty(); ++round) {
        try {
            error = walkRegular(goods);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
    }
    if (!error.isEmpty())
        std::printf("ERROR\t%s\n", qPrintable(error));
    larktest::CloseClientSession(session);
    server.stop();
    return error.isEmpty() ? 0 : 1;
}

int runChild(const QString &dataDir, int rounds, bool all)
{
    larktest::LarkServerProcess server(dataDir);
    if (const QString error = server.start(); !error.isEmpty()) {
        std::printf("ERROR\t%s\n", qPrintable(error));
        return 1;
    }
    const auto layer = std::make_unique<TQmDataLayer>();
    TSysData *session = LoginSalesClerk(server.tcpPort());
    // The volume's goods, each in stock in CK01.
    const QStringList barcodes = column(
        QStringLiteral("SELECT TOP 40 UnitBarcode FROM Hpdan WHERE Hpbh LIKE 'V%' ORDER BY Hpbh"), QStringLiteral("UnitBarcode"));
    const QStringList codes = column(
        QStringLiteral("SELECT TOP 40 Hpbh FROM Hpdan WHERE Hpbh LIKE 'V%' ORDER BY Hpbh DESC"), QStringLiteral("Hpbh"));
    const QStringList colourSize = column(
        QStringLiteral("SELECT TOP 1 b.Barcode FROM HpdanBarcode b JOIN Hpdan h ON h.Hpbh=b.Hpbh WHERE b.ColorBh<>'' "
                       "and h.IsSil=0 and h.IsScpc=0 and h.StopUse=0 ORDER BY b.Barcode"),
        QStringLiteral("Barcode"));
    QString error = barcodes.isEmpty() || codes.isEmpty() ? QStringLiteral("the account set has no volume goods") : QString();
    for (int round = 0; round < rounds && error.isEmpty(); ++round) {
        try {
            error = walk(barcodes, codes, colourSize.value(0), round);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
    }
    if (error.isEmpty() && all) {
        try {
            error = listAll();
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
    }
    if (!error.isEmpty())
        std::printf("ERROR\t%s\n", qPrintable(error));
    larktest::CloseClientSession(session);
    server.stop();
    return error.isEmpty() ? 0 : 1;
}

// Runs larksrv --init on the folder, with more arguments; false with the
// reason in *error.
bool initFolder(const QString &dir, const QStringList &more, QString *error)
{
    QProcess p;
    p.start(larktest::serverPath(), QStringList{QStringLiteral("--init"), dir} + more);
    if (!p.waitForFinished(3 * 3600 * 1000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("larksrv --init %1 failed: %2").arg(dir, QString::fromUtf8(p.readAllStandardError()));
        return false;
    }
    return true;
}

// The kept set in dir, made by Make when it is not complete, or brought up to
// date; held under a file lock beside it, so that a second run waits for the
// first instead of deleting its half-made set. Empty on failure, with the
// reason in *error.
QString keptSet(const QString &dir, const std::function<bool(const QString &, QString *)> &make, QString *error)
{
    QDir().mkpath(QFileInfo(dir).path());
    QLockFile lock(dir + QStringLiteral(".lock"));
    // Making the million takes minutes: a lock is stale only when its
    // holder is gone.
    lock.setStaleLockTime(0);
    if (!lock.lock()) {
        *error = QStringLiteral("cannot lock %1.lock").arg(dir);
        return {};
    }
    const bool kept = QFileInfo::exists(dir + QStringLiteral("/.complete"));
    QElapsedTimer t;
    t.start();
    if (kept) {
        if (!initFolder(dir, {}, error))
            return {};
        return dir;
    }
    QDir(dir).removeRecursively();
    if (!make(dir, error))
        return {};
    QFile stamp(dir + QStringLiteral("/.complete"));
    stamp.open(QIODevice::WriteOnly);
    std::printf("made %s in %.1f s\n", qPrintable(dir), double(t.elapsed()) / 1000);
    return dir;
}

// The kept account set of the size, made or brought up to date; empty on
// failure with the reason in *error.
QString accountSetOf(int bills, QString *error)
{
    const QString dir = QStringLiteral("/var/tmp/lark-history/%1-%2").arg(QLatin1String(kVolumeVersion)).arg(bills);
    return keptSet(dir, [bills](const QString &d, QString *e) {
        return initFolder(d, {QStringLiteral("--demo-volume"), QString::number(bills)}, e);
    }, error);
}

// Runs one statement; false with SQLite's message in *error.
bool run(sqlite3 *db, const QString &sql, QString *error)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    *error = QStringLiteral("%1: %2").arg(QString::fromUtf8(message), sql.left(200));
    sqlite3_free(message);
    return false;
}

// The demo firm with Sales earlier deliveries of one goods to the regular
// customer, a hundred a day up to yesterday, written by bulk statements as
// posting would leave them for the customer's prices: the bills, their line,
// their price steps and the customer's price of the latest. The goods is
// named in .goods. Stock and money are not moved: no step measured reads them
// per bill.
bool makeRegular(const QString &dir, int sales, QString *error)
{
    if (!initFolder(dir, {}, error))
        return false;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(dir + QStringLiteral("/LarkData.db")).constData(), &db, SQLITE_OPEN_READWRITE,
                        nullptr) != SQLITE_OK) {
        *error = QStringLiteral("cannot open the account set in %1").arg(dir);
        sqlite3_close_v2(db);
        return false;
    }
    sql::registerTsqlFunctions(db);
    // The triggers' work is written by the statements themselves (identity
    // values, dates in their stored form, the price steps' dates).
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    QString goods;
    {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT h.Hpbh FROM Hpdan h JOIN Inventory i ON i.Hpbh = h.Hpbh AND i.Ckbh = 'CK01' "
                           "WHERE h.IsSil = 0 AND h.IsScpc = 0 AND h.StopUse = 0 AND h.ColorGroup = '' AND i.S_KCSL >= 50 "
                           "ORDER BY h.Hpbh LIMIT 1",
                           -1, &st, nullptr);
        if (st && sqlite3_step(st) == SQLITE_ROW)
            goods = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    if (goods.isEmpty()) {
        *error = QStringLiteral("the demo firm has no plain goods in stock");
        sqlite3_close_v2(db);
        return false;
    }
    // Bill i (1 = the oldest) on day (Sales - i) / 100 + 1 before today.
    const QString sale = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "SELECT i, '{C0000000-0000-4000-8000-' || substr('00000000000' || i, -12) || '}' AS bill, "
        "'{C1000000-0000-4000-8000-' || substr('00000000000' || i, -12) || '}' AS line, "
        "strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime', 'start of day', '-' || ((%1 - i) / 100 + 1) || ' days', "
        "'+' || (8 * 3600 + (i % 100) * 432) || ' seconds') AS day, 10 + (i % 7) AS price FROM n").arg(sales);
    const QString g = goods;
    const bool ok =
        run(db, QStringLiteral("BEGIN"), error)
        && run(db, QStringLiteral("INSERT INTO XS (BillNo, NDate, zdrbh, zdrmc, Ckbh, ItemBh, ISOK, S_SLSUM, J_JESUM, J_JEZKSUM, "
                                  "J_JEHSSUM, IdenGuid, IdenCol) SELECT 'RC' || substr('0000000' || i, -8), day, 'SYSTEM', '系统管理员', 'CK01', "
                                  "'%1', 1, 1, price, price, price, bill, (SELECT coalesce(max(IdenCol), 0) FROM XS) + i FROM (%2)")
                           .arg(QLatin1String(kRegular), sale),
               error)
        && run(db, QStringLiteral("INSERT INTO XSMx (BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, S_SLUnit, S_SL, D_DJ, D_DJZK, "
                                  "D_DJTax, J_JE, J_JEZK, J_JEHS, IdenGuid, IdenCol) SELECT bill, '%1', h.HpUnit, 1, 'CK01', 1, 1, "
                                  "price, price, price, price, price, price, line, (SELECT coalesce(max(IdenCol), 0) FROM XSMx) + i "
                                  "FROM (%2) JOIN Hpdan h ON h.Hpbh = '%1'")
                           .arg(g, sale),
               error)
        && run(db, QStringLiteral("INSERT INTO lark_posting (BillGuid, Kind, Target, Hpbh, Scpc, Amount, Amount2, LineGuid, SaleDate) "
                                  "SELECT bill, 'P', '%1', '%2', h.HpUnit, price, price, line, day FROM (%3) "
                                  "JOIN Hpdan h ON h.Hpbh = '%2' ORDER BY i")
                           .arg(QLatin1String(kRegular), g, sale),
               error)
        && run(db, QStringLiteral("INSERT OR REPLACE INTO Price_Kh (ItemBh, Hpbh, HpUnitName, D_Price, D_PriceTax, NDate) "
                                  "SELECT Target, Hpbh, Scpc, Amount, Amount2, SaleDate FROM lark_posting WHERE Kind = 'P' "
                                  "AND Target = '%1' AND Hpbh = '%2' ORDER BY SaleDate DESC, rowid DESC LIMIT 1")
                           .arg(QLatin1String(kRegular), g),
               error)
        && run(db, QStringLiteral("COMMIT"), error);
    if (!ok)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
    if (!ok)
        return false;
    QFile named(dir + QStringLiteral("/.goods"));
    if (!named.open(QIODevice::WriteOnly) || named.write(g.toUtf8()) < 0) {
        *error = QStringLiteral("cannot write %1").arg(named.fileName());
        return false;
    }
    named.close();
    // Brought up to the schema once more, as a kept set is on every run.
    return initFolder(dir, {}, error);
}

QString regularSetOf(int sales, QString *error)
{
    const QString dir = QStringLiteral("/var/tmp/lark-history/%1-regular-%2").arg(QLatin1String(kRegularVersion)).arg(sales);
    return keptSet(dir, [sales](const QString &d, QString *e) { return makeRegular(d, sales, e); }, error);
}

struct SizeResult {
    std::map<QString, std::vector<double>> times;
    std::map<QString, double> median;
    QByteArray listedRows;
    QString error;
};

// One pass of a size in its own process; its times join those of the
// size's earlier passes.
void measure(const QString &program, const QString &dir, int rounds, bool all, SizeResult &r, bool regular = false)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, {regular ? QStringLiteral("--regular-child") : QStringLiteral("--child"), dir, QString::number(rounds),
                          all ? QStringLiteral("1") : QStringLiteral("0")});
    if (!child.waitForFinished(3600 * 1000)) {
        child.kill();
        child.waitForFinished();
        r.error = QStringLiteral("the measuring process did not finish");
        return;
    }
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split('\t');
        if (parts.value(0) == "STEP" && parts.size() == 3)
            r.times[QString::fromUtf8(parts[1])].push_back(parts[2].toDouble());
        else if (parts.value(0) == "ERROR")
            r.error = QString::fromUtf8(parts.value(1));
        else if (parts.value(0) == "ROWS")
            r.listedRows = parts.value(1);
    }
    for (auto &[step, v] : r.times) {
        std::vector<double> sorted = v;
        std::sort(sorted.begin(), sorted.end());
        r.median[step] = sorted[sorted.size() / 2];
    }
    if (r.error.isEmpty() && child.exitCode() != 0)
        r.error = QStringLiteral("the measuring process failed");
}

}  // namespace

// A set of the run: its size, kept folder and times.
struct Run {
    int size;
    bool regular;
    QString dir;
    SizeResult result;
};

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(remote::withQtEventLoop(argc), argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QStringLiteral("--child"))
        return runChild(args.value(2), args.value(3).toInt(), args.value(4) == QStringLiteral("1"));
    if (args.value(1) == QStringLiteral("--regular-child"))
        return runRegularChild(args.value(2), args.value(3).toInt());
    const bool quick = BenchQuick();
    const bool regularOnly = args.contains(QStringLiteral("--regular"));
    const std::vector<int> sizes = quick ? std::vector<int>{200, 2000} : std::vector<int>{1000, 10000, 100000, 1000000};
    const int rounds = quick ? 2 : 7;
    // The machine's load drifts over a run: the sizes take turns, pass after
    // pass, so that each size meets the same load.
    const int passes = quick ? 1 : 3;
    std::vector<Run> runs;
    for (bool regular : {false, true}) {
        if (regularOnly && !regular)
            continue;
        for (int n : sizes) {
            QString error;
            const QString dir = regular ? regularSetOf(n, &error) : accountSetOf(n, &error);
            if (dir.isEmpty()) {
                std::printf("%s\n", qPrintable(error));
                return 1;
            }
            runs.push_back({n, regular, dir, {}});
        }
    }
    for (int pass = 0; pass < passes; ++pass)
        for (Run &r : runs) {
            measure(args.value(0), r.dir, rounds, !r.regular && pass == 0 && r.size <= kListAllUpTo, r.result, r.regular);
            if (!r.result.error.isEmpty()) {
                std::printf("%d %s: %s\n", r.size, r.regular ? "earlier sales" : "bills", qPrintable(r.result.error));
                return 1;
            }
        }
    for (const Run &r : runs) {
        std::printf("%d %s:\n", r.size, r.regular ? "earlier sales to the regular customer" : "bills");
        if (!r.result.listedRows.isEmpty())
            std::printf("  list all bills: %s rows\n", r.result.listedRows.constData());
        for (const auto &[step, t] : r.result.median)
            std::printf("  %s: %.1f ms\n", qPrintable(step), t);
    }
    std::fflush(stdout);
    std::printf("median ms per step at %d", sizes.front());
    for (size_t i = 1; i < sizes.size(); ++i)
        std::printf(" / %d", sizes[i]);
    std::printf(" bills (earlier sales), and the last over the first:\n");
    double worst = 0;
    for (const char *step : kSteps) {
        const QString name = QLatin1String(step);
        std::vector<const Run *> of;
        for (const Run &r : runs)
            if (r.result.median.count(name))
                of.push_back(&r);
        if (of.size() < 2)
            continue;
        std::printf("  %s:", step);
        for (const Run *r : of)
            std::printf(" %.1f", r->result.median.at(name));
        const double ratio = of.back()->result.median.at(name) / of.front()->result.median.at(name);
        std::printf("  ratio %.2f\n", ratio);
        worst = std::max(worst, ratio);
    }
    std::printf("ratio: %.2f\n", worst);
    return 0;
}
