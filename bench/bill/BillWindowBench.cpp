// The bill window on a real larksrv: a saved 1,000-line purchase receipt
// opened by its number (header, lines, grid columns and footers) and saved
// after one changed line (the whole bill applied in one call, posted by the
// server, the header read back). The baseline is the raw write of what that
// save posts -- the changed line, the header, each of the 1,000 lines' stock
// row at its cost and the payable -- by plain prepared statements in one
// transaction on the same account set, the way bench_post measures its own.

#include "BillWindowBench.h"

#include "core/QmApplicationFx.h"
#include "core/QmApplyUpdatesFx.h"
#include "core/QmDataLayer.h"
#include "core/QmPubUtils.h"
#include "core/SysDataSets.h"
#include "components/QmBtn.h"
#include "documents/BillStockPlainFr.h"
#include "platform/ui/MessageBox.h"
#include "server/sql/AccountSet.h"
#include "server/sql/Procedures.h"
#include "support/ClientSession.h"
#include "support/LarkServerProcess.h"

#include <QElapsedTimer>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "../RawPosting.h"

namespace {

constexpr int kLines = 1000;
constexpr int kRuns = 5;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

QString saveBigBill()
{
    std::unique_ptr<TBillStockPlain> form(CreateForm(new TBillStockPlain));
    // The demo firm has about a hundred goods: each comes back on several lines.
    form->BillEvent->QmAllowmultiHpbh = true;
    form->SqlMaster->Edit();
    form->SqlMaster->FieldByName(QStringLiteral("ItemBh")).setValue(QStringLiteral("G001"));
    TDataSetQm codes;
    OpenSQL(QStringLiteral("SELECT Hpbh FROM Hpdan WHERE HpCalcTypeBase<>3 and BarcodeType=9 and IsSil=0 and IsScpc=0 and StopUse=0 ORDER BY Hpbh"), &codes);
    QStringList list;
    for (codes.First(); !codes.Eof(); codes.Next())
        list << codes.FieldByName(QStringLiteral("Hpbh")).asString();
    for (int i = 0; i < kLines; ++i) {
        form->SqlDetail->Append();
        form->SqlDetail->FieldByName(QStringLiteral("Hpbh")).setText(list.at(i % list.size()));
        form->SqlDetail->FieldByName(QStringLiteral("S_SLUnit")).setValue(double(1 + i % 7));
        form->SqlDetail->Post();
    }
    form->QmBtnSave->click();
    return form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString();
}

// What the save of one changed line posts, written by hand.
void handWritten(sqlite3 *db, const QByteArray &bill, const QByteArray &line, double qty)
{
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *changed = nullptr, *header = nullptr, *lines = nullptr, *cost = nullptr, *stock = nullptr, *payable = nullptr;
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
    const double total = PostLinesRaw(lines, cost, stock, bill);
    sqlite3_bind_double(payable, 1, total);
    sqlite3_bind_text(payable, 2, bill.constData(), -1, SQLITE_STATIC);
    sqlite3_step(payable);
    for (sqlite3_stmt *s : {changed, header, lines, cost, stock, payable})
        sqlite3_finalize(s);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

}  // namespace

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

    const QString number = saveBigBill();
    QString billGuid, lineGuid;
    std::vector<double> open, save;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        PendingBillNo = number;
        std::unique_ptr<TBillStockPlain> form(CreateForm(new TBillStockPlain));
        open.push_back(double(t.nsecsElapsed()) / 1e6);
        if (form->SqlDetail->RecordCount() != kLines) {
            r.error = QStringLiteral("the bill opened with %1 lines").arg(form->SqlDetail->RecordCount());
            break;
        }
        billGuid = form->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).asString();
        form->SqlDetail->setRecNo(1 + run * 37);
        lineGuid = form->SqlDetail->FieldByName(QStringLiteral("IdenGuid")).asString();
        form->SqlDetail->Edit();
        form->SqlDetail->FieldByName(QStringLiteral("S_SLUnit")).setValue(double(11 + run));
        form->SqlDetail->Post();
        t.restart();
        form->QmBtnSave->click();
        save.push_back(double(t.nsecsElapsed()) / 1e6);
        if (form->QmBillCheckChang()) {
            r.error = QStringLiteral("the bill did not save");
            break;
        }
    }
    larktest::CloseClientSession(session);
    server.stop();
    if (!r.error.isEmpty())
        return r;

    auto acc = sql::AccountSet::open(server.dataDir(), QStringLiteral("LarkData"), sql::standardProcedures());
    std::vector<double> baseline;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        handWritten(acc->handle(), billGuid.toUtf8(), lineGuid.toUtf8(), 20 + run);
        baseline.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    r.lines = kLines;
    r.openMs = median(open);
    r.saveMs = median(save);
    r.baselineMs = median(baseline);
    return r;
}
