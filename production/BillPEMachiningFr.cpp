// The process outsourcing order: outsourced task processes brought in, and
// the piece arithmetic in place of the framework's line calculation.

#include "production/BillPEMachiningFr.h"
#include "production/HandleValues.h"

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

// Rows with into fill a member that SetupUi or a handler uses later; the plain check boxes have
// none and are reached through their field. The runcancel box feeds the flag that
// SqlDetailNewRecord copies to new lines.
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
    // The handlers below use the button and the date label that Build creates, so they can only be
    // attached after it.
    kit::Build(*this, BillPlaces(), {.header = kHeader, .footer = {}, .buttons = kButtons, .menuName = nullptr, .menu = nullptr,
                                     .menuItems = {}, .lookups = {}});
    QmBtnLinkPDMach->OnClick = [this](QObject *s) { QmBtnLinkPDMachClick(s); };
    ui::OnLeftClick(QmLabelEndDate, [this] { QmLabelEndDateClick(QmLabelEndDate); });
    QmLabelStateEx = AddTitleLabel("QmLabelStateEx", QStringLiteral("执行完毕"));
    UseProcessLookups(false);
}

void TBillPEMachining::QmLabelEndDateClick(QObject *)
{
    // A read-only date editor passes false as the first argument. The caption goes into the
    // question without its accelerator mark.
    EndDateToLines(!DBDATETimeEditEndDate->isReadOnly(), QStringLiteral("QmBillData_Ask_Replace"),
                   {ui::StripMnemonic(QmLabelEndDate->text())}, true);
}

void TBillPEMachining::SqlMasterNewRecord(db::DataSet &DataSet)
{
    TMaterialBill::SqlMasterNewRecord(DataSet);
    if (Session().Locale.LoginDate.isValid())
        Head.EndDate.set(Session().Locale.LoginDate);
}

void TBillPEMachining::SqlMasterAfterOpen(db::DataSet &DataSet)
{
    // Head must be bound here, since new records, new lines and the task filter all read or write
    // through it.
    Head.Bind(*SqlMaster);
    TMaterialBill::SqlMasterAfterOpen(DataSet);
}

void TBillPEMachining::SqlDetailNewRecord(db::DataSet &DataSet)
{
    TMaterialBill::SqlDetailNewRecord(DataSet);
    // The header's pause flag is copied once, when the line is created; this method does not carry
    // later changes of the header to existing lines.
    Lines.MxRuncancel.set(Head.runcancel.flag());
}

void TBillPEMachining::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    Lines.Bind(*SqlDetail);
    TMaterialBill::SqlDetailAfterOpen(DataSet);
    const auto &L = Lines;
    // These fields are inputs of the arithmetic in SqlDetailFieldChange, so their default events
    // are switched off.
    for (const fields::Num *f : {&L.S_RejectRate, &L.S_UnFinRate, &L.S_SLReject1, &L.S_SLPass, &L.S_SLFin, &L.D_DJ})
        SqlDetail->SetFieldDefaultEvent(f->name(), false);
}

void TBillPEMachining::SqlDetailAfterScroll(db::DataSet &DataSet)
{
    TMaterialBill::SqlDetailAfterScroll(DataSet);
    // The scroll event can arrive with the data set closed, when there is no row to read the
    // handles from.
    if (!SqlDetail->Active())
        return;
    // A line with finished pieces, or taken from a task, keeps its process and article.
    const auto &L = Lines;
    const bool locked = L.S_SLFin.num() != 0 || !L.LinkPDMachBillNo.isEmpty();
    LockLinkedLine(locked, {}, false);
    // Set on every scroll, also to false, so the column opens again when moving from a locked line
    // to a free one. A column named in acReadOnlyMx stays closed even on a free line; with no
    // FPower only the lock decides.
    if (LineColumn(L.WorkProcBh.name()))
        SetLineColumnReadOnly(L.WorkProcBh.name(), locked || (FPower && InSemicolonList(FPower->acReadOnlyMx, L.WorkProcBh.name())));
}

void TBillPEMachining::SqlDetailFieldChange(db::Field &Sender)
{
    // The line's own arithmetic stands in for the framework's calculation.
    if (m_figuring)
        return;
    // The writes below raise this handler again, and the flag makes those nested calls return at
    // once. The scope guard clears it on an exception too; left set, it would stop the arithmetic
    // for every later edit.
    m_figuring = true;
    const auto back = qScopeGuard([this] { m_figuring = false; });
    // Runs before ProcessOut, which reads S_SL: an edit or a taken process may have set only
    // S_SLUnit.
    QmBillQtyCalc(*SqlDetail, Sender.fieldName());
    const auto &L = Lines;
    // An amount entered on a line with no quantity. The prefix also matches J_JEPass and J_JEAct,
    // but this method's own writes to them never get here because of the flag.
    if (L.S_SLUnit.num() == 0 && Sender.fieldName().startsWith(QLatin1String("J_JE"), Qt::CaseInsensitive))
        QmBillQtyInit(*SqlDetail);
    // The inputs are positional: ordered, finished, passed, rejected, price, reject rate,
    // unfinished rate. Swapping two would still compile.
    const prod::ProcessOutFigures f = prod::ProcessOut({L.S_SL.num(), L.S_SLFin.num(), L.S_SLPass.num(), L.S_SLReject1.num(),
                                                        L.D_DJ.num(), L.S_RejectRate.num(), L.S_UnFinRate.num()});
    const std::pair<const fields::Handle *, db::Variant> figures[] = {
        {&L.J_JE, f.amount}, {&L.S_SLUnf, f.unfinished}, {&L.S_RejectQty, f.rejectAllowed}, {&L.S_RejectAct, f.rejectCharged},
        {&L.D_RejectDedu, f.rejectPrice}, {&L.J_RejectDedu, f.rejectDeduction}, {&L.S_UnFunQty, f.unfinishedAllowed},
        {&L.S_UnFinAct, f.unfinishedCharged}, {&L.D_UnFinDedu, f.unfinishedPrice}, {&L.J_UnFinDedu, f.unfinishedDeduction},
        {&L.J_JEPass, f.passedAmount}, {&L.J_JEAct, f.payable}};
    // Only figures that differ are written, so unchanged fields raise no events. An empty field
    // counts as 0: a result of 0 leaves it empty, while 12.5 is written.
    for (const auto &[field, value] : figures)
        if (orZero(*field).toDouble() != value.toDouble())
            field->setValue(value);
}

void TBillPEMachining::QmBtnLinkPDMachClick(QObject *Sender)
{
    // Posted first so that the filter uses the supplier now in the header. Only outsourced
    // processes assigned to that supplier with a nonzero S_ProcNot are offered.
    PostPendingEdits();
    const QString where = QStringLiteral("PDMachiningProc.IsOutProc =1 and OutSupplier=%1 and PDMachiningProc.S_ProcNot <> 0")
                              .arg(Quoted(Head.ItemBh.text()));
    ChooseRows(Sender, QStringLiteral("PDMachiningProcSelect"), where,
               [this](TDataSetQm &rows, const Chosen &chosen) { TakeProcesses(rows, chosen); });
}

void TBillPEMachining::TakeProcesses(TDataSetQm &rows, const Chosen &chosen)
{
    EachChosen(rows, chosen, [&](db::DataSet &row) {
        // The process's IdenGuid is the key: a process already on the order adds no second line.
        if (HasLine("LinkPDProcGuid", RowText(row, "IdenGuid")))
            return;
        SqlDetail->Append();
        // Order field first, process field second: the planned end becomes the line's delivery
        // date and D_WorkPiece its price.
        CopyFromRow(row, {{"WorkProcBh", "WorkProcBh"}, {"WorkProcName", "WorkProcName"}, {"WorkCenterBh", "WorkCenterBh"},
                          {"WorkCenterName", "WorkCenterName"}, {"EndDate", "EndDatePlan"}, {"D_DJ", "D_WorkPiece"},
                          {"LinkPDMachBillNo", "BillNo"}, {"LinkPDMachUseNo", "UseNo"}, {"LinkPDProcGuid", "IdenGuid"},
                          {"LinkOrderBillNo", "LinkOrderNo"}, {"LinkOrderUseNo", "LinkOrderUseNo"}, {"KhOrderBillNo", "KhOrderBillNo"},
                          {"LinkOrderGuid", "LinkOrderGuid"}});
        SetArticleFrom(row);
        // The quantity comes last, so the recalculation it sets off already finds the price in
        // D_DJ.
        SetLine("S_SLUnit", Row(row, "S_ProcNot"));
        SqlDetail->Post();
    });
    // Moving to the first line also runs SqlDetailAfterScroll there, which locks it if it came
    // from a task.
    SqlDetail->First();
    QmEventUpdateState(this);
}
