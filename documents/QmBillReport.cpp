// The bill's datasets and report events on the shared report, before a print.
#include "components/grid/DBGridQm.h"
#include "core/QmDataSetFx.h"
#include "core/QmServices.h"
#include "core/SysPublicFx.h"
#include "core/SysPublicReport.h"
#include "documents/QmBillBaseFx.h"

// Points the shared report at this bill: its datasets fill the band links, and the report's
// callbacks pass on to the QmEvent handlers that are set. Each callback tests its handler when it
// fires, so one assigned later still runs. The lambdas and links hold plain pointers into the
// bill, so releaseReport has to take them off before the bill goes.
void TQmBillBase::QmBillReportInit(TDBGridQm *Grid)
{
    TSysPublicReport *rpt = Services().CreateReport();
    rpt->RMReportDocEvent = [this](TRMReportQm &) {
        if (QmEvent->OnReportDocEvent)
            QmEvent->OnReportDocEvent(this);
    };
    rpt->RMReportQm1.OnLoadReportAfter = [this](TRMReportQm &) {
        if (QmEvent->OnReportLoadAfter)
            QmEvent->OnReportLoadAfter(this);
    };
    rpt->RMReportQm1.OnPrintReport = [this](TRMReportQm &) {
        if (QmEvent->OnReportPrintEvent)
            QmEvent->OnReportPrintEvent(this);
    };
    rpt->RMDBMaster.dataSet = SqlMaster;
    rpt->RMDBDetail.dataSet = SqlDetail;
    rpt->RMDBDetail.alias = SqlDetail->objectName();
    rpt->RMDBSil.dataSet = SqlSil;
    rpt->RMDBSil.alias = SqlSil->objectName();
    TDataSetQm *acc = nullptr;
    for (QObject *o : children())
        if (o->objectName() == QStringLiteral("SQLAcc"))
            acc = dynamic_cast<TDataSetQm *>(o);
    rpt->RMDBBillAcc.dataSet = acc;
    rpt->RMDBBillAcc.alias = QStringLiteral("BillAcc");
    // A bill with no SQLAcc child sets this link to null and hides it in the designer.
    rpt->RMDBBillAcc.hiddenInDesigner = acc == nullptr;
    rpt->RMDBBarcode.hiddenInDesigner = true;
    rpt->RMDBDetailGrid = Grid;
}

// The shared report outlives the bill: nothing of this bill may stay on it.
void TQmBillBase::releaseReport()
{
    TSysPublicReport *rpt = Services().Report();
    if (!rpt)
        return;
    // A link whose dataset has this bill as parent shows that the report is still bound here. If
    // another bill has taken the links over, bound stays false and that bill's callbacks are left
    // in place.
    bool bound = false;
    for (report::ReportDataLink *link : {&rpt->RMDBMaster, &rpt->RMDBDetail, &rpt->RMDBSil, &rpt->RMDBBillAcc})
        if (auto *qm = dynamic_cast<TDataSetQm *>(link->dataSet); qm && qm->parent() == this) {
            link->dataSet = nullptr;
            bound = true;
        }
    if (rpt->RMDBDetailGrid && isAncestorOf(rpt->RMDBDetailGrid))
        rpt->RMDBDetailGrid = nullptr;
    if (bound) {
        rpt->RMReportDocEvent = nullptr;
        rpt->RMReportQm1.OnLoadReportAfter = nullptr;
        rpt->RMReportQm1.OnPrintReport = nullptr;
    }
}
