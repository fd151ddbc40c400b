// The process outsourcing order: outsourced task processes brought in, and
// the piece arithmetic in place of the framework's line calculation.

#include "production/BillPEMachiningFr.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBEditQm.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmModulePower.h"
#include "core/QmPubUtilsText.h"
#include "documents/WindowKit.h"
#include "platform/ui/FormUtils.h"
#include "production/ProductionRules.h"

#include <QLabel>
#include <QScopeGuard>

namespace {

using X = TBillPEMachining;
using kit::into;
using kit::plain;

const kit::FieldRow<X> kHeader[] = {
    {"QmLabelEndDate", "交货日期", into<&X::QmLabelEndDate>, "DBDATETimeEditEndDate", into<&X::DBDATETimeEditEndDate>, "EndDate", 1, 100},
    {nullptr, "验收入仓完毕", nullptr, "DBCheckBoxQm2", plain<TDBCheckBoxQm>, "RunEnd", 1, 0, kit::Display},
    {nullptr, "暂停执行", nullptr, "DBCheckBoxQm1", plain<TDBCheckBoxQm>, "runcancel", 1},
};

const kit::ButtonRow<X> kButtons[] = {
    {"QmBtnLinkPDMach", "调生产任务单", into<&X::QmBtnLinkPDMach>},
};

}  // namespace

TBillPEMachining::TBillPEMachining(QWidget *owner) : TMaterialBill(owner)
{
    setObjectName(QStringLiteral("BillPEMachining"));
    setWindowTitle(QStringLiteral("工序外发加工单"));
    UseBillTables(QStringLiteral("PEMachining"), Partner::Supplier, false);
    // Pieces of a process are counted without colours and sizes.
    SqlRag->setQmAlias(QString());
}

void TBillPEMachining::SetupUi()
{
    TMaterialBill::SetupUi();
    QmLabelItembh->setText(QStringLiteral("加工单位&G"));
    QmLabelCkmc->setText(QStringLiteral("入货仓库&R"));
    kit::Build(*this, BillPlaces(), {.header = kHeader, .footer = {}, .buttons = kButtons, .menuName = nullptr, .menu = nullptr,
                                     .menuItems = {}, .lookups = {}});
    QmBtnLinkPDMach->OnClick = [this](QObject *s) { QmBtnLinkPDMachClick(s); };
    ui::OnLeftClick(QmLabelEndDate, [this] { QmLabelEndDateClick(QmLabelEndDate); });
    QmLabelStateEx = AddTitleLabel("QmLabelStateEx", QStringLiteral("执行完毕"));
    UseProcessLookups(false);
}

void TBillPEMachining::QmLabelEndDateClick(QObject *)
{
    EndDateToLines(!DBDATETimeEditEndDate->isReadOnly(), QStringLiteral("QmBillData_Ask_Replace"),
                   {ui::StripMnemonic(QmLabelEndDate->text())}, true);
}

void TBillPEMachining::SqlMasterNewRecord(db::DataSet &DataSet)
{
    TMaterialBill::SqlMasterNewRecord(DataSet);
    if (MyLocale.LoginDate.isValid())
        SqlMaster->FieldByName(QStringLiteral("EndDate")).setValue(db::Variant::fromDateTime(MyLocale.LoginDate));
}

void TBillPEMachining::SqlDetailNewRecord(db::DataSet &DataSet)
{
    TMaterialBill::SqlDetailNewRecord(DataSet);
    SetLine("MxRuncancel", SqlMaster->GetFieldValue(QStringLiteral("runcancel")));
}

void TBillPEMachining::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    TMaterialBill::SqlDetailAfterOpen(DataSet);
    for (const char *f : {"S_RejectRate", "S_UnFinRate", "S_SLReject1", "S_SLPass", "S_SLFin", "D_DJ"})
        SqlDetail->SetFieldDefaultEvent(QLatin1String(f), false);
}

void TBillPEMachining::SqlDetailAfterScroll(db::DataSet &DataSet)
{
    TMaterialBill::SqlDetailAfterScroll(DataSet);
    if (!SqlDetail->Active())
        return;
    // A line with finished pieces, or taken from a task, keeps its process and article.
    const bool locked = Line("S_SLFin") != 0 || !SqlDetail->GetFieldValue(QStringLiteral("LinkPDMachBillNo")).toString().isEmpty();
    LockLinkedLine(locked, {}, false);
    if (LineColumn(QStringLiteral("WorkProcBh")))
        SetLineColumnReadOnly(QStringLiteral("WorkProcBh"),
                              locked || (FPower && InSemicolonList(FPower->acReadOnlyMx, QStringLiteral("WorkProcBh"))));
}

void TBillPEMachining::SqlDetailFieldChange(db::Field &Sender)
{
    // The line's own arithmetic stands in for the framework's calculation.
    if (m_figuring)
        return;
    m_figuring = true;
    const auto back = qScopeGuard([this] { m_figuring = false; });
    QmBillQtyCalc(*SqlDetail, Sender.fieldName());
    if (Line("S_SLUnit") == 0 && Sender.fieldName().startsWith(QLatin1String("J_JE"), Qt::CaseInsensitive))
        QmBillQtyInit(*SqlDetail);
    const prod::ProcessOutFigures f = prod::ProcessOut({Line("S_SL"), Line("S_SLFin"), Line("S_SLPass"), Line("S_SLReject1"), Line("D_DJ"),
                                                        Line("S_RejectRate"), Line("S_UnFinRate")});
    const std::pair<const char *, db::Variant> figures[] = {
        {"J_JE", f.amount}, {"S_SLUnf", f.unfinished}, {"S_RejectQty", f.rejectAllowed}, {"S_RejectAct", f.rejectCharged},
        {"D_RejectDedu", f.rejectPrice}, {"J_RejectDedu", f.rejectDeduction}, {"S_UnFunQty", f.unfinishedAllowed},
        {"S_UnFinAct", f.unfinishedCharged}, {"D_UnFinDedu", f.unfinishedPrice}, {"J_UnFinDedu", f.unfinishedDeduction},
        {"J_JEPass", f.passedAmount}, {"J_JEAct", f.payable}};
    for (const auto &[field, value] : figures)
        if (SqlDetail->GetFieldValue(QLatin1String(field)).toDouble() != value.toDouble())
            SetLine(field, value);
}

void TBillPEMachining::QmBtnLinkPDMachClick(QObject *Sender)
{
    PostPendingEdits();
    const QString where = QStringLiteral("PDMachiningProc.IsOutProc =1 and OutSupplier=%1 and PDMachiningProc.S_ProcNot <> 0")
                              .arg(Quoted(SqlMaster->GetFieldValue(QStringLiteral("ItemBh"))));
    ChooseRows(Sender, QStringLiteral("PDMachiningProcSelect"), where,
               [this](TDataSetQm &rows, const Chosen &chosen) { TakeProcesses(rows, chosen); });
}

void TBillPEMachining::TakeProcesses(TDataSetQm &rows, const Chosen &chosen)
{
    EachChosen(rows, chosen, [&](db::DataSet &row) {
        if (HasLine("LinkPDProcGuid", RowText(row, "IdenGuid")))
            return;
        SqlDetail->Append();
        CopyFromRow(row, {{"WorkProcBh", "WorkProcBh"}, {"WorkProcName", "WorkProcName"}, {"WorkCenterBh", "WorkCenterBh"},
                          {"WorkCenterName", "WorkCenterName"}, {"EndDate", "EndDatePlan"}, {"D_DJ", "D_WorkPiece"},
                          {"LinkPDMachBillNo", "BillNo"}, {"LinkPDMachUseNo", "UseNo"}, {"LinkPDProcGuid", "IdenGuid"},
                          {"LinkOrderBillNo", "LinkOrderNo"}, {"LinkOrderUseNo", "LinkOrderUseNo"}, {"KhOrderBillNo", "KhOrderBillNo"},
                          {"LinkOrderGuid", "LinkOrderGuid"}});
        SetArticleFrom(row);
        SetLine("S_SLUnit", Row(row, "S_ProcNot"));
        SqlDetail->Post();
    });
    SqlDetail->First();
    QmEventUpdateState(this);
}
