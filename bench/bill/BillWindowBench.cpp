// The bill window on a real larksrv: a saved 1,000-line purchase receipt,
// one line in ten of colour/size goods with four colour/size rows and one in
// ten of serial goods with two serial numbers, opened by its number (header,
// lines, colour/size and serial rows, grid columns and footers) and saved
// after one changed line (the whole bill applied in one call, posted by the
// server, the header read back). The baseline is the raw write of what that
// save posts -- the changed line, the header, each line's stock row at its
// cost, each colour/size row's stock, each serial number's state and the
// payable -- by plain prepared statements in one transaction on the same
// account set, the way bench_post measures its own.

#include "../BenchQuick.h"
#include "BillWindowBench.h"

#include "core/QmApplicationFx.h"
#include "core/QmApplyUpdatesFx.h"
#include "core/QmDataLayer.h"
#include "core/QmPubUtils.h"
#include "core/SysDataSets.h"
#include "components/buttons/QmBtn.h"
#include "documents/BillStockPlainFr.h"
#include "documents/RagCross.h"
#include "platform/ui/MessageBox.h"
#include "server/store/AccountSet.h"
#include "server/sql/Procedures.h"
#include "support/ClientSession.h"
#include "support/LarkServerProcess.h"

#include <QElapsedTimer>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "../RawPosting.h"

// Works on its own copy, so sorting leaves the caller's runs in their order. No runs give a
// default RunTimes. The median is the element at size / 2: the fourth of seven, and of two the
// larger.
RunTimes RunTimes::of(std::vector<double> runs)
{
    RunTimes t;
    if (runs.empty())
        return t;
    std::sort(runs.begin(), runs.end());
    t.min = runs.front();
    t.median = runs[runs.size() / 2];
    t.max = runs.back();
    return t;
}

namespace {

// The quick run's 30 lines still hold every kind of line: three colour/size ones (3, 13, 23) and
// three serial ones (7, 17, 27).
const int kLines = BenchSize(1000, 30);
const int kRuns = BenchSize(7, 2);

// The condition is pasted in behind an "and", so a caller's top-level OR would let stopped goods
// in. The fixed order makes every bench run build the same bill from the same goods.
QStringList goodsCodes(const QString &where)
{
    TDataSetQm codes;
    OpenSQL(QStringLiteral("SELECT Hpbh FROM Hpdan WHERE StopUse=0 and ") + where + QStringLiteral(" ORDER BY Hpbh"), &codes);
    QStringList list;
    for (codes.First(); !codes.Eof(); codes.Next())
        list << codes.FieldByName(QStringLiteral("Hpbh")).asString();
    return list;
}

// An empty error means the bill was saved and number can be used to open it again.
struct BigBill
{
    QString number;
    QString error;
};

// Fills the bill through the window's own data sets and presses its save button, so the window's
// rules run as for a user. Of every ten lines, index 3 is colour/size, index 7 serial and the
// other eight ordinary. A failure returns early with error set, and the form is freed on every
// path.
BigBill saveBigBill()
{
    BigBill r;
    std::unique_ptr<TBillStockPlain> form(CreateForm(new TBillStockPlain));
    // The demo firm has about a hundred goods: each comes back on several lines.
    form->BillEvent->QmAllowmultiHpbh = true;
    form->Features().FCalcSil = true;
    form->SqlMaster->Edit();
    form->SqlMaster->FieldByName(QStringLiteral("ItemBh")).setValue(QStringLiteral("G001"));
    // The three conditions exclude each other by BarcodeType and IsSil, so no goods code can turn
    // up under two kinds of line.
    const QStringList plain = goodsCodes(QStringLiteral("HpCalcTypeBase<>3 and BarcodeType=9 and IsSil=0 and IsScpc=0"));
    const QStringList colourSize = goodsCodes(QStringLiteral("HpCalcTypeBase<>3 and BarcodeType<9 and IsSil=0 and IsScpc=0"));
    const QStringList serial = goodsCodes(QStringLiteral("HpCalcTypeBase<>3 and BarcodeType=9 and IsSil=1 and IsScpc=0"));
    // The lists are indexed modulo their size below, so an empty one would divide by zero; the
    // serial and colour/size data sets must be open before rows go into them.
    if (plain.isEmpty() || colourSize.isEmpty() || serial.isEmpty() || !form->SqlSil->Active() || !form->SqlRag->Active()) {
        r.error = QStringLiteral("the demo firm lacks colour/size or serial goods, or the bill their rows");
        return r;
    }
    TDataSetQm *D = form->SqlDetail;
    const QString bill = form->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).asString();
    for (int i = 0; i < kLines; ++i) {
        D->Append();
        if (i % 10 == 3) {
            D->FieldByName(QStringLiteral("Hpbh")).setText(colourSize.at(i / 10 % colourSize.size()));
            D->Post();
            TRagCross *cross = form->SqlRagCross;
            cross->QmGenCross(false, false);
            for (const char *colour : {"01", "02"}) {
                // Without this stop a colour that is not found would leave the quantities to be
                // written to whichever row is current.
                if (!cross->Locate(QStringLiteral("ColID"), db::Variant(QLatin1String(colour)))) {
                    r.error = QStringLiteral("the colour/size matrix has no colour %1").arg(QLatin1String(colour));
                    return r;
                }
                cross->Edit();
                // Two cells of 2 and 1 for each of two colours make the four colour/size rows, six
                // pieces in all for the line.
                cross->FieldByName(TRagCross::CellName(0, 0)).setText(QStringLiteral("2"));
                cross->FieldByName(TRagCross::CellName(0, 1)).setText(QStringLiteral("1"));
                cross->Post();
            }
        } else if (i % 10 == 7) {
            D->FieldByName(QStringLiteral("Hpbh")).setText(serial.at(i / 10 % serial.size()));
            // Must agree with the serial rows below: two rows of quantity 1 each.
            D->FieldByName(QStringLiteral("S_SLUnit")).setValue(2.0);
            D->Post();
            for (int k = 0; k < 2; ++k) {
                TDataSetQm *S = form->SqlSil;
                S->Append();
                S->FieldByName(QStringLiteral("BillGuid")).setValue(bill);
                // The line was posted but is still the current one in D, so its identity, goods
                // and warehouse can be copied to tie the serial row to it.
                S->FieldByName(QStringLiteral("BillMxGuid")).setValue(D->FieldByName(QStringLiteral("IdenGuid")).value());
                S->FieldByName(QStringLiteral("Hpbh")).setValue(D->FieldByName(QStringLiteral("Hpbh")).value());
                S->FieldByName(QStringLiteral("Ckbh")).setValue(D->FieldByName(QStringLiteral("Ckbh")).value());
                S->FieldByName(QStringLiteral("Barcode1")).setValue(QStringLiteral("BENCH%1-%2").arg(i).arg(k));
                S->FieldByName(QStringLiteral("S_SL")).setValue(1.0);
                // Gives the row an identity only when appending has not already filled one in.
                if (S->FieldByName(QStringLiteral("IdenGuid")).asString().isEmpty())
                    S->FieldByName(QStringLiteral("IdenGuid")).setValue(QUuid::createUuid().toString(QUuid::WithBraces).toUpper());
                S->Post();
            }
        } else {
            D->FieldByName(QStringLiteral("Hpbh")).setText(plain.at(i % plain.size()));
            D->FieldByName(QStringLiteral("S_SLUnit")).setValue(double(1 + i % 7));
            D->Post();
        }
    }
    form->QmBtnSave->click();
    r.number = form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString();
    // The click reports nothing, so success is read from the window: the number is no longer NEW
    // and no unsaved change is left.
    if (r.number == QStringLiteral("NEW") || form->QmBillCheckChang())
        r.error = QStringLiteral("the 1,000-line bill did not save");
    return r;
}

// Walks the rows a select gives for the bill and runs one update per row
// with the columns bound in the given order (1-based select columns).
void eachRow(sqlite3 *db, const char *select, const char *update, const QByteArray &bill, std::initializer_list<int> columns)
{
    sqlite3_stmt *rows = nullptr, *write = nullptr;
    sqlite3_prepare_v2(db, select, -1, &rows, nullptr);
    sqlite3_prepare_v2(db, update, -1, &write, nullptr);
    sqlite3_bind_text(rows, 1, bill.constData(), -1, SQLITE_STATIC);
    while (sqlite3_step(rows) == SQLITE_ROW) {
        int at = 1;
        for (int c : columns)
            sqlite3_bind_value(write, at++, sqlite3_column_value(rows, c - 1));
        sqlite3_step(write);
        // A statement must be reset before it can be bound and stepped again for the next row.
        sqlite3_reset(write);
    }
    sqlite3_finalize(rows);
    sqlite3_finalize(write);
}

// What the save of one changed line posts, written by hand.
void handWritten(sqlite3 *db, const QByteArray &bill, const QByteArray &line, double qty)
{
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *changed = nullptr, *header = nullptr, *lines = nullptr, *cost = nullptr, *stock = nullptr, *payable = nullptr;
    // One bound quantity serves every ?1: 20 at a price of 3 sets both quantities to 20 and both
    // amounts to 60. Equal quantities fit a line sold in its base unit.
    sqlite3_prepare_v2(db, "UPDATE JHMx SET S_SLUnit = ?1, S_SL = ?1, J_JE = ?1 * D_DJ, J_JEHS = ?1 * D_DJ WHERE IdenGuid = ?2", -1,
                       &changed, nullptr);
    sqlite3_prepare_v2(db, "UPDATE JH SET S_SLSUM = (SELECT SUM(S_SL) FROM JHMx WHERE BillGuid = ?1), TimeUpdate = "
                           "'2026-12-14 12:00:00' WHERE IdenGuid = ?1",
                       -1, &header, nullptr);
    sqlite3_prepare_v2(db, "SELECT Hpbh, S_SL, J_JE FROM JHMx WHERE BillGuid = ?", -1, &lines, nullptr);
    sqlite3_prepare_v2(db, "SELECT Cost_Price FROM Inventory WHERE Ckbh = 'CK01' AND Hpbh = ? AND Scpc = '' AND Scpc2 = ''",
                       -1, &cost, nullptr);
    sqlite3_prepare_v2(db, "UPDATE Inventory SET S_KCSL = S_KCSL + ?1, J_KCJE = J_KCJE + ?2 WHERE Ckbh = 'CK01' AND Hpbh = ?3 "
                           "AND Scpc = '' AND Scpc2 = ''",
                       -1, &stock, nullptr);
    sqlite3_prepare_v2(db, "UPDATE Gysyfmx SET J_JEHSSUM = ?1, J_JEWF = ?1 WHERE BillNo = (SELECT BillNo FROM JH WHERE IdenGuid = ?2)",
                       -1, &payable, nullptr);
    sqlite3_bind_double(changed, 1, qty);
    sqlite3_bind_text(changed, 2, line.constData(), -1, SQLITE_STATIC);
    sqlite3_step(changed);
    sqlite3_bind_text(header, 1, bill.constData(), -1, SQLITE_STATIC);
    sqlite3_step(header);
    // Walks all the bill's lines, not just the changed one. Each run adds their quantities to
    // stock again, so these stock figures serve for timing only.
    const double total = PostLinesRaw(lines, cost, stock, bill);
    eachRow(db, "SELECT S_SL, Ckbh, Hpbh, ColorBh, SizeBh FROM JHRag WHERE BillGuid = ?",
            "UPDATE InventoryRag SET S_KCSL = S_KCSL + ? WHERE Ckbh = ? AND Hpbh = ? AND ColorBh = ? AND SizeBh = ?", bill,
            {1, 2, 3, 4, 5});
    // IdenGuid is selected first because the update's first placeholder is LinkGuid; goods code
    // and serial number then pick the row.
    eachRow(db, "SELECT IdenGuid, Hpbh, Barcode1 FROM JHSil WHERE BillGuid = ?",
            "UPDATE InvenSil SET InvState = 0, LinkGuid = ? WHERE Hpbh = ? AND Barcode1 = ?", bill, {1, 2, 3});
    sqlite3_bind_double(payable, 1, total);
    sqlite3_bind_text(payable, 2, bill.constData(), -1, SQLITE_STATIC);
    sqlite3_step(payable);
    for (sqlite3_stmt *s : {changed, header, lines, cost, stock, payable})
        sqlite3_finalize(s);
    // The commit falls inside the caller's timing, so the baseline pays for making its writes
    // durable too.
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

}  // namespace

// Works in two phases on one data folder: first the window against the running server, then, with
// the server stopped, the hand-written posting in this process. A failure in the first phase is
// kept in r.error, still closes the session and stops the server, and leaves out the second.
BillWindowTimes MeasureBillWindow()
{
    BillWindowTimes r;
    larktest::LarkServerProcess server;
    if (const QString error = server.initAndStart(); !error.isEmpty()) {
        r.error = error;
        return r;
    }
    // The data layer the program runs in.
    const auto layer = std::make_unique<TQmDataLayer>();
    // Nobody is there to answer a message box, so one raised by the save would hold up the run.
    ui::setMessageBoxHandler([](const ui::MessageBoxRequest &) { return ui::IDYES; });
    QmApplicationInitialize();
    TSysData *session = larktest::LoginAsSystem(server.tcpPort());
    InstallQmApplyUpdates();
    MyLocale.LoginDate = QDateTime(QDate::currentDate(), QTime(0, 0));
    MyLocale.AccountVersion = QStringLiteral("2019-12-10");
    QmApplication->QmDeCkbh = QStringLiteral("CK01");
    for (const char *name : {"SqlCkType", "SqlSales", "SqlBillID"})
        if (TDataSetQm *ds = SysDataSet(QLatin1String(name)); ds && !ds->Active())
            ds->Open();

    for (const char *name : {"SqlColorGroupMx", "SqlSizeGroupMx"})
        if (TDataSetQm *ds = SysDataSet(QLatin1String(name)); ds && !ds->Active())
            ds->Open();
    // The windows read the working date and the default warehouse from the
    // session, as after a login.
    QmApplication->RenewSession();

    const BigBill big = saveBigBill();
    r.error = big.error;
    QString billGuid, lineGuid;
    std::vector<double> open, save;
    // An error from building the bill skips the loop altogether but not the clean-up after it.
    for (int run = 0; run < kRuns && r.error.isEmpty(); ++run) {
        QElapsedTimer t;
        t.start();
        // Set before the form is created and anew for every run: no other line here tells the
        // window which bill to open.
        PendingBillNo = big.number;
        std::unique_ptr<TBillStockPlain> form(CreateForm(new TBillStockPlain));
        open.push_back(double(t.nsecsElapsed()) / 1e6);
        // Checked after the time is taken. A window that opened without its rows would give a fast
        // but meaningless figure.
        if (form->SqlDetail->RecordCount() != kLines || !form->SqlRag->Active() || !form->SqlSil->Active()) {
            r.error = QStringLiteral("the bill opened with %1 lines").arg(form->SqlDetail->RecordCount());
            break;
        }
        billGuid = form->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).asString();
        // An ordinary line: the colour/size and serial lines take their quantities from their rows.
        form->SqlDetail->setRecNo(1 + run * 37 / 10 * 10);
        lineGuid = form->SqlDetail->FieldByName(QStringLiteral("IdenGuid")).asString();
        form->SqlDetail->Edit();
        // Each run enters another quantity, from 11 upwards, so there is always a change to save.
        form->SqlDetail->FieldByName(QStringLiteral("S_SLUnit")).setValue(double(11 + run));
        form->SqlDetail->Post();
        // Restarted here so that neither the checks nor the editing of the line counts as saving.
        t.restart();
        form->QmBtnSave->click();
        save.push_back(double(t.nsecsElapsed()) / 1e6);
        if (form->QmBillCheckChang()) {
            r.error = QStringLiteral("the bill did not save");
            break;
        }
    }
    if (r.error.isEmpty()) {
        const db::Variant guid(billGuid);
        // Counted while the session is still open. The full bill has 100 lines of each special
        // kind, so 400 colour/size rows and 200 serial rows are expected; the quick one gives 12
        // and 6.
        r.ragRows = GetSQLValue(QStringLiteral("SELECT count(*) AS N FROM JHRag WHERE BillGuid=:P1"), {guid}, QStringLiteral("N")).toInt();
        r.serialRows = GetSQLValue(QStringLiteral("SELECT count(*) AS N FROM JHSil WHERE BillGuid=:P1"), {guid}, QStringLiteral("N")).toInt();
    }
    larktest::CloseClientSession(session);
    // The server has to let go of the data folder before this process opens the same account set
    // itself.
    server.stop();
    // The baseline needs the bill and line identities from a successful run; after an error they
    // may be empty.
    if (!r.error.isEmpty())
        return r;

    auto acc = sql::AccountSet::open(server.dataDir(), QStringLiteral("LarkData"), sql::standardProcedures());
    std::vector<double> baseline;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        // Uses the line the last timed run changed. Quantities from 20 upwards differ from what
        // the window saved, so the update writes a new value each time. The temporary byte arrays
        // last until the call returns, as its bindings require.
        handWritten(acc->handle(), billGuid.toUtf8(), lineGuid.toUtf8(), 20 + run);
        baseline.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    r.lines = kLines;
    r.open = RunTimes::of(open);
    r.save = RunTimes::of(save);
    r.baseline = RunTimes::of(baseline);
    return r;
}
