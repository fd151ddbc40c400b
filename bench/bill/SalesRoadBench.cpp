// The sales delivery's road on a real larksrv, as a user walks it: the form
// opened through its command's opener, a customer typed, every line scanned
// by its barcode, settled in cash in the settlement window and saved with
// its settlement in one apply. Each step a user waits for is timed.

#include "SalesRoadBench.h"
#include "../SalesClerk.h"

#include "app/AppForms.h"
#include "components/edits/DBEditQm.h"
#include "components/buttons/QmBtn.h"
#include "core/QmApplicationFx.h"
#include "core/QmApplyUpdatesFx.h"
#include "core/QmDataLayer.h"
#include "core/QmPubUtils.h"
#include "core/SysDataSets.h"
#include "platform/ui/MessageBox.h"
#include "support/ClientSession.h"
#include "support/LarkServerProcess.h"
#include "documents/BillCheckoutFr.h"
#include "trade/BillXSFr.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <memory>

namespace {

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// One delivery of Lines lines walked through and saved; false with the error when it did not save.
bool walkRoad(const QStringList &barcodes, int Lines, SalesRoadTimes &r)
{
    QElapsedTimer total, t;
    total.start();
    t.start();
    auto *form = qobject_cast<TBillXS *>(QmApplication->OpenForm(QStringLiteral("TBillXS"), QString(), 6));
    r.openMs.push_back(ms(t));
    if (!form) {
        r.error = QStringLiteral("the sales delivery did not open");
        return false;
    }
    form->BillEvent->QmAllowmultiHpbh = true;
    t.restart();
    form->DBEditItembh->setText(QStringLiteral("K001"));
    form->DBEditItembh->setModified(true);
    form->DBEditItembh->UpdateData();
    r.customerMs.push_back(ms(t));
    QElapsedTimer all;
    all.start();
    double slowest = 0;
    for (int i = 0; i < Lines; ++i) {
        t.restart();
        form->SqlDetail->Append();
        form->SqlDetail->FieldByName(QStringLiteral("Hpbh")).setText(barcodes.at(i % barcodes.size()));
        form->SqlDetail->FieldByName(QStringLiteral("S_SLUnit")).setValue(1.0);
        form->SqlDetail->Post();
        slowest = std::max(slowest, ms(t));
    }
    r.lineMaxMs.push_back(slowest);
    r.linesMs.push_back(ms(all));
    const double due = form->SqlMaster->FieldByName(QStringLiteral("J_JEWF")).asFloat();
    PayInCashWhenShown([due](TBillCheckout &) { return double(qint64(due) + 1); });
    t.restart();
    try {
        form->QmBtnCash->click();
    } catch (const std::exception &e) {
        r.error = QString::fromUtf8(e.what());
    }
    r.settleMs.push_back(ms(t));
    if (r.error.isEmpty() && form->QmBillCheckChang())
        r.error = QStringLiteral("the delivery did not save");
    r.lines = form->SqlDetail->RecordCount();
    delete form;
    r.totalMs.push_back(ms(total));
    return r.error.isEmpty();
}

}  // namespace

SalesRoadTimes MeasureSalesRoad(int Lines, int Runs)
{
    SalesRoadTimes r;
    larktest::LarkServerProcess server;
    if (const QString error = server.initAndStart(); !error.isEmpty()) {
        r.error = error;
        return r;
    }
    const auto layer = std::make_unique<TQmDataLayer>();
    const auto previous = ui::setMessageBoxHandler(nullptr);
    TSysData *session = LoginSalesClerk(server.tcpPort());
    // The barcodes of ordinary goods in stock.
    QStringList barcodes = SaleableBarcodes(QStringLiteral("CK01"), 20);
    barcodes.sort();
    if (barcodes.isEmpty())
        r.error = QStringLiteral("no goods to sell");
    for (int run = 0; run < Runs && r.error.isEmpty(); ++run)
        walkRoad(barcodes, Lines, r);
    ui::setMessageBoxHandler(previous);
    larktest::CloseClientSession(session);
    server.stop();
    return r;
}

QString SpreadText(std::vector<double> ms)
{
    if (ms.empty())
        return QStringLiteral("-");
    std::sort(ms.begin(), ms.end());
    return QStringLiteral("%1 / %2 / %3 ms").arg(ms.front(), 0, 'f', 1).arg(ms[ms.size() / 2], 0, 'f', 1).arg(ms.back(), 0, 'f', 1);
}
