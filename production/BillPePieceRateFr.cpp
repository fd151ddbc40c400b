// The process report: linked to a process of a production task, which fixes
// product, work centre, process and rates; one line per worker whose pieces
// worked are the sum of the four reported kinds and whose pay is exact to
// the cent.

#include "production/BillPePieceRateFr.h"
#include "production/HandleValues.h"
#include "production/ProductionSelections.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBEditQm.h"
#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/pickers/QmSelectBox.h"
#include "components/pickers/SelectDataFr.h"
#include "components/pickers/SelectFormFr.h"
#include "core/QmDataSetFx.h"
#include "core/QmPubUtilsNum.h"
#include "core/QmFieldSetup.h"
#include "core/QmFormEvent.h"
#include "core/SysPublicFx.h"
#include "documents/WindowKit.h"
#include "production/ProductBillFx.h"
#include "production/WageRules.h"

#include <QLabel>

namespace {

using X = TBillPePieceRate;
using kit::into;
using kit::plain;

// Rows built with into<> keep their control in a member because SetupUi, QmEventUpdateState or the
// lookups address it later. Rows built with plain<> are reached only through their field.
const kit::FieldRow<X> kHeader[] = {
    {"LabelEdit10", "生产任务单", into<&X::LabelEdit10>, "DbEditMachBillNo", into<&X::DbEditMachBillNo>, "LinkPDMachBillNo", 1, 130, kit::ReadOnly},
    {"QmLabelUseNo2", "自定单号", plain<QLabel>, "DBEditMachUseNo", plain<TDBEditQm>, "LinkPDMachUseNo", 1, 90, kit::Display},
    {"QmLabelProject", "计划单号", plain<QLabel>, "DBEditProject", plain<TDBEditQm>, "LinkProjectBillNo", 1, 120, kit::Display},
    {"QmLabelProjectUseNo", "计划自定号", plain<QLabel>, "DBEditProjectUseNo", plain<TDBEditQm>, "LinkProjectUseNO", 1, 90, kit::Display},
    {"QmLabelGgxh", "规格型号", plain<QLabel>, "DBEditGgxh", plain<TDBEditQm>, "ggxh", 1, 100, kit::Display},
    {"QmLabelUnit", "计量单位", plain<QLabel>, "DBEditUnit", plain<TDBEditQm>, "HpUnitName", 1, 60, kit::Display},
    {"QmLabelWorkCenter", "工作中心", plain<QLabel>, "DBEditWorkCenter", into<&X::DBEditWorkCenter>, "WorkCenterBh", 2, 80},
    // The process is what a report is for: its label takes a key as the
    // bill's handler and remark labels do.
    {"QmLabelWorkProc", "工序&G", plain<QLabel>, "DBEditWorkProc", into<&X::DBEditWorkProc>, "WorkProcBh", 2, 80},
    {"QmLabelBegin", "派工日期", plain<QLabel>, "DBDateBegin", plain<TDBDateTimeEditQm>, "BeginDate", 2, 100},
    {"QmLabelEnd", "完工日期", plain<QLabel>, "DBDateEnd", plain<TDBDateTimeEditQm>, "EndDate", 2, 100},
    {"QmLabelWorkPiece", "计件工资", plain<QLabel>, "DBEditWorkPiece", into<&X::DBEditWorkPiece>, "D_WorkPiece", 2, 70},
    {"QmLabelWorkTime", "计时工资", plain<QLabel>, "DBEditWorkTime", into<&X::DBEditWorkTime>, "D_WorkTime", 2, 70},
};

// The task process's quantities as they stood when it was linked.
const kit::FieldRow<X> kFooter[] = {
    {"QmLabelReceive", "接收数量", plain<QLabel>, "DBEditReceive", plain<TDBNumberEditQm>, "S_SLReceive", 0, 70, kit::Display},
    {"QmLabelProcing", "派工数量", plain<QLabel>, "DBEditProcing", plain<TDBNumberEditQm>, "S_Procing", 0, 70, kit::Display},
    {"QmLabelProcNot", "未派工数", plain<QLabel>, "DBEditProcNot", plain<TDBNumberEditQm>, "S_ProcNot", 0, 70, kit::Display},
    {nullptr, "该工序全部完成", nullptr, "DBCheckBoxRunEnd", plain<TDBCheckBoxQm>, "IsRunend", 0, 0, kit::Hidden},
    {"QmLabelSLSum", "实做数量", plain<QLabel>, "DBEditSLSum", plain<TDBNumberEditQm>, "s_slSum", 0, 80, kit::Display},
    {"QmLabelPassSum", "合格数量", plain<QLabel>, "DBEditPassSum", plain<TDBNumberEditQm>, "S_SLPassSum", 0, 80, kit::Display},
    {"QmLabelPaySum", "合计工资", plain<QLabel>, "DBEditPaySum", plain<TDBNumberEditQm>, "J_jePaySum", 0, 90, kit::Display | kit::Bold},
};

// Hidden, yet still needed: the ellipsis in the task number's edit calls the same handler and
// passes this button as the sender.
const kit::ButtonRow<X> kButtons[] = {
    {"ButtonLinkMachProc", "调生产任务工序", into<&X::ButtonLinkMachProc>, kit::Hidden},
};

// The last column is the field that receives the chosen code. WorkCenterBh and WorkProcBh belong
// to the header, WorkGroupBh and WorkerBh to the lines, so the first two are tied to edits in
// SetupUi and the other two to the grid in SqlDetailAfterOpen.
const kit::LookupRow<X> kLookups[] = {
    {"QmSelectBoxWorkCenter", &X::QmSelectBoxWorkCenter, "Item_WorkCenter", "ItemBh", "ItemName", "Item_WorkCenter", "WorkCenterBh"},
    {"QmSelectWorkProc", &X::QmSelectWorkProc, "Item_WorkProc", "ItemBh", "ItemName", "Item_WorkProc", "WorkProcBh"},
    {"QmSelectWorkGroup", &X::QmSelectWorkGroup, "Item_WorkGroup", "ItemBh", "ItemName", "Item_WorkGroup", "WorkGroupBh"},
    {"QmSelectBoxWorkerbh", &X::QmSelectBoxWorkerbh, "rydan", "Rybh", "Rymc", "RydanSelect", "WorkerBh"},
};

// Decimals to round an amount to: the field's own size, or 2 when it states none. A size of 4
// gives 4, a size of 0 gives 2.
int decimalsOf(const db::Field &f)
{
    return f.size() > 0 ? f.size() : 2;
}

// Writes only a changed value, so an equal result neither touches the record nor sets off a change
// handler. A null field counts as different even when v is 0, so it ends up holding 0.
void setIfDiffers(db::Field &f, double v)
{
    if (f.isNull() || f.asFloat() != v)
        f.setValue(v);
}

}  // namespace

TBillPePieceRate::TBillPePieceRate(QWidget *owner) : TStaffBill(owner)
{
    setObjectName(QStringLiteral("BillPePieceRate"));
    setWindowTitle(QStringLiteral("工序汇报单"));
    UseBillTables(QStringLiteral("PePiecerate"), Partner::Supplier, false);
    SqlDetail->setQmAlias(QStringLiteral("PePiecerateMX"));
    // No colour/size rows.
    SqlRag->setQmAlias(QString());
    SqlPeWorkProcedure = new TDataSetQm(this, QStringLiteral("SqlPeWorkProcedure"));
    SqlPeWorkProcedure->SetCommandText(QStringLiteral("Select * from PeWorkProcedure"));
    SqlPeWorkType = new TDataSetQm(this, QStringLiteral("SqlPeWorkType"));
    SqlPeWorkType->SetCommandText(QStringLiteral("select * from PeWorkType "));
}

// kit::Build fills the member pointers from the tables above, so everything that uses those
// controls has to come after it.
void TBillPePieceRate::SetupUi()
{
    TStaffBill::SetupUi();
    UseProductLookup(*this, "hpmc");
    QmLabelItembh->setText(QStringLiteral("加工产品"));
    QmLabelItembh->show();
    DBEditItembh->show();
    DBEditItemmc->show();
    kit::Build(*this, BillPlaces(), {.header = kHeader, .footer = kFooter, .buttons = kButtons, .menuName = nullptr, .menu = nullptr,
                                     .menuItems = {}, .lookups = kLookups});
    QmSelectBoxWorkCenter->setFocusControl(DBEditWorkCenter);
    QmSelectWorkProc->setFocusControl(DBEditWorkProc);
    QmSelectBoxWorkerbh->OnSetTextAfter = [this](db::Field *f, const QString &t) { QmSelectBoxWorkerbhSetTextAfter(f, t); };
    // Both ways into the task selection end in ButtonLinkMachProcClick, with the same sender.
    DbEditMachBillNo->addEditButton(TEditButtonStyle::ebsEllipsisEh, [this](QObject *) { ButtonLinkMachProcClick(ButtonLinkMachProc); });
    ButtonLinkMachProc->OnClick = [this](QObject *s) { ButtonLinkMachProcClick(s); };
    // The caption opens the task it names.
    LabelEdit10->setText(QStringLiteral("<a href=\"task\">生产任务单</a>"));
    connect(LabelEdit10, &QLabel::linkActivated, this, [this] { LabelEdit10Click(LabelEdit10); });
    // The process has a handler of its own because choosing it brings the rates as well as the
    // name. Centre and group need only their name and use LinkNameOnChoice.
    QmSelectWorkProc->OnSetTextAfter = [this](db::Field *f, const QString &t) { QmSelectWorkProcSetTextAfter(f, t); };
    LinkNameOnChoice(*QmSelectBoxWorkCenter, QStringLiteral("Item_WorkCenter"), QStringLiteral("WorkCenterName"));
    LinkNameOnChoice(*QmSelectWorkGroup, QStringLiteral("Item_WorkGroup"), QStringLiteral("WorkGroupName"));
}

void TBillPePieceRate::FormCreate(QObject *Sender)
{
    // Set ahead of the base's FormCreate so that both values are in place while it runs. The lines
    // are picked by worker, not by product.
    QmDeltailPickField = QStringLiteral("WorkerBh");
    SqlMaster->inKeepField = QStringLiteral("ggxh;");
    TStaffBill::FormCreate(Sender);
}

void TBillPePieceRate::FormShow(QObject *Sender)
{
    // Closed first so that each showing of the window reads the procedures anew instead of keeping
    // the rows of an earlier one.
    SqlPeWorkProcedure->Close();
    SqlPeWorkProcedure->Open();
    TStaffBill::FormShow(Sender);
}

void TBillPePieceRate::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    // Bound before the base handler runs, so that Lines can already be used by anything it sets
    // off.
    Lines.Bind(*SqlDetail);
    TStaffBill::SqlDetailAfterOpen(DataSet);
    const auto &L = Lines;
    // Both quantities are results that SqlDetailFieldChange writes itself. Without a handler of
    // their own, writing them there does not start the rules again. This follows the base call so
    // that a handler attached by it goes too.
    for (const fields::Num *f : {&L.S_SLUnit, &L.S_SL})
        if (db::Field *field = f->field())
            field->OnChange = nullptr;
    // The report's own line fields: a change of any of them runs the line rules.
    for (const fields::Num *f : {&L.S_SLPass, &L.S_SLLose, &L.S_SLReject1, &L.S_SLReject2, &L.S_SLTime, &L.D_WorkPiece,
                                 &L.D_WorkTime, &L.J_CallbackPay})
        SqlDetail->SetFieldDefaultEvent(f->name(), false);
    QmSelectWorkGroup->setFocusControl(DBGridQm1);
    QmSelectBoxWorkerbh->setFocusControl(DBGridQm1);
}

void TBillPePieceRate::SqlMasterAfterOpen(db::DataSet &DataSet)
{
    Head.Bind(*SqlMaster);
    TStaffBill::SqlMasterAfterOpen(DataSet);
}

// A new line starts with the header's rates, which a worker's own hourly rate may replace once the
// worker is chosen.
void TBillPePieceRate::SqlDetailNewRecord(db::DataSet &DataSet)
{
    TStaffBill::SqlDetailNewRecord(DataSet);
    const auto &L = Lines;
    for (const auto &[rate, from] : {std::pair{&L.D_WorkPiece, &Head.D_WorkPiece}, std::pair{&L.D_WorkTime, &Head.D_WorkTime}}) {
        // Held for one assignment at a time: the line rules must not run on a row that is only
        // partly filled.
        const db::FieldEventSuspend off(**rate);
        rate->set(from->num());
    }
    L.S_SLUnit->setValue(0);
}

// Works out one line from what was reported. With 90 good, 2 lost and 3 and 1 rejected pieces, 96
// were worked, but a piece rate of 0.50 pays only the 90 good ones: 45.00. Eight hours at 20 add
// 160.00, and J_CallbackPay of 10 brings J_JEPay to 215.00.
void TBillPePieceRate::SqlDetailFieldChange(db::Field &Sender)
{
    // The report's own rules; the framework's line calculation does not run.
    const auto &L = Lines;
    // Nothing is figured while S_SL is null. This method fills S_SL only further down, so its
    // first value has to come from elsewhere.
    if (L.S_SL.isNull())
        return;
    // A changed price or rate cannot alter the piece counts, so only the pay below is worked out
    // again.
    if (!fields::isAny(Sender, {&L.D_DJ, &L.D_WorkTime, &L.D_WorkPiece})) {
        const double n = wage::PiecesWorked(L.S_SLPass.num(), L.S_SLLose.num(), L.S_SLReject1.num(), L.S_SLReject2.num());
        setIfDiffers(*L.S_SLUnit, n);
        // Read back from S_SLUnit rather than taken from n, so that both fields carry the quantity
        // as the first one holds it.
        setIfDiffers(*L.S_SL, L.S_SLUnit.num());
    }
    db::Field &piece = *L.J_JEPiece;
    piece.setValue(wage::Pay(L.S_SLPass.num(), L.D_WorkPiece.num(), decimalsOf(piece)));
    db::Field &time = *L.J_JETime;
    time.setValue(wage::Pay(L.S_SLTime.num(), L.D_WorkTime.num(), decimalsOf(time)));
    // Adds the two amounts as their fields hold them, already rounded, so the total agrees with
    // the figures shown on the line.
    setIfDiffers(*L.J_JEPay, wage::TotalPay(piece.asFloat(), time.asFloat(), L.J_CallbackPay.num()));
}

void TBillPePieceRate::SqlDetailAfterScroll(db::DataSet &DataSet)
{
    TStaffBill::SqlDetailAfterScroll(DataSet);
    // The quantity is calculated, so typing into it is barred. The lock is set again after the
    // base handler on each scroll, and skipped when the grid has no such column.
    if (LineColumn(Lines.S_SLUnit.name()))
        SetLineColumnReadOnly(Lines.S_SLUnit.name(), true);
}

void TBillPePieceRate::DBGridQm1QmSetColumnEvent(QObject *Sender)
{
    TStaffBill::DBGridQm1QmSetColumnEvent(Sender);
    if (LineColumn(Lines.S_SLUnit.name()))
        SetLineColumnReadOnly(Lines.S_SLUnit.name(), true);
}

void TBillPePieceRate::BillEventBillMasterSum(QObject *Sender)
{
    TStaffBill::BillEventBillMasterSum(Sender);
    // The header totals of the line fields beside the framework's.
    const auto &H = Head;
    const auto &L = Lines;
    const std::pair<const fields::Num *, const fields::Num *> totals[] = {
        {&H.S_SLPassSum, &L.S_SLPass},    {&H.S_SLLosesum, &L.S_SLLose}, {&H.S_SLreject1Sum, &L.S_SLReject1},
        {&H.S_SLreject2sum, &L.S_SLReject2}, {&H.J_JETimeSum, &L.J_JETime}, {&H.J_JEPieceSum, &L.J_JEPiece},
        {&H.J_jePaySum, &L.J_JEPay}};
    // The sum is rounded to the decimals of the header field before it is compared. Three lines of
    // 0.1 add up to 0.30000000000000004 as doubles; rounded to two decimals this equals a stored
    // 0.3, and the header stays untouched.
    for (const auto &[total, line] : totals) {
        db::Field &f = **total;
        setIfDiffers(f, RoundDec(LinesSum(line->name()), decimalsOf(f)));
    }
}

void TBillPePieceRate::QmBtnCancelClick(QObject *Sender)
{
    TStaffBill::QmBtnCancelClick(Sender);
    if (SqlPeWorkProcedure->Active())
        SqlPeWorkProcedure->Refresh();
    else
        SqlPeWorkProcedure->Open();
    // Run by hand after the cancel so that the column settings, among them the read-only S_SLUnit,
    // hold again.
    DBGridQm1QmSetColumnEvent(DBGridQm1);
}

void TBillPePieceRate::QmEventUpdateState(QObject *Sender)
{
    TStaffBill::QmEventUpdateState(Sender);
    // A linked task process fixes product, centre, process and rates.
    const bool linked = SqlMaster->Active() && !Head.LinkPDMachBillNo.isEmpty();
    // This only ever locks. Without a linked task the edits keep the state the base method has
    // just given them, so the base call must come first.
    if (linked) {
        for (TDBEditQm *e : {DBEditItembh, DBEditWorkCenter, DBEditWorkProc})
            e->setReadOnly(true);
        DBEditWorkPiece->setReadOnly(true);
        DBEditWorkTime->setReadOnly(true);
    }
}

void TBillPePieceRate::ButtonLinkMachProcClick(QObject *Sender)
{
    // Entries still being typed are posted before the dialog opens. It offers only processes that
    // are not ended, not outsourced, have received pieces and still have some not dispatched. No
    // dialog, or an empty choice, leaves the report as it was.
    PostPendingEdits();
    TSelectForm *dialog = SelectDataChosen(Sender, QStringLiteral("PDMachiningProcSelect"),
                                           QStringLiteral("PDMachiningProc.IsRunEnd=0 and PDMachiningProc.IsOutProc=0 and "
                                                          "PDMachiningProc.S_SLReceive<>0 and PDMachiningProc.S_ProcNot>0"),
                                           false);
    if (dialog && !dialog->SqlItem->IsEmpty())
        TakeTaskProcess(*dialog->SqlItem);
}

void TBillPePieceRate::TakeTaskProcess(db::DataSet &row)
{
    TDataSetQm &M = *SqlMaster;
    // Only a record at rest needs Edit; one already being inserted or edited is carried on with.
    if (M.State() == db::DataSetState::Browse)
        M.Edit();
    selections::TaskProcess P;
    P.Bind(row);
    const auto &H = Head;
    const std::pair<const fields::Handle *, const fields::Handle *> copied[] = {
        {&P.BillNo, &H.LinkPDMachBillNo}, {&P.UseNo, &H.LinkPDMachUseNo}, {&P.IdenGuid, &H.LinkPDProcGuid},
        {&P.LinkBillNo, &H.LinkProjectBillNo}, {&P.LinkUseNo, &H.LinkProjectUseNO}, {&P.LinkGuid, &H.LinkProjectGuid},
        {&P.Hpbh, &H.Hpbh}, {&P.HpUnitName, &H.HpUnitName}, {&P.D_WorkPiece, &H.D_WorkPiece}, {&P.D_WorkTime, &H.D_WorkTime},
        {&P.S_SLReceive, &H.S_SLReceive}, {&P.S_Procing, &H.S_Procing}, {&P.S_ProcNot, &H.S_ProcNot},
        {&P.BeginDatePlan, &H.BeginDate}, {&P.EndDatePlan, &H.EndDate}};
    for (const auto &[source, target] : copied)
        target->setValue(source->value());
    // Centre and process go in as typed, so that their names follow.
    for (const auto &[source, target] : {std::pair{&P.WorkProcBh, &H.WorkProcBh}, std::pair{&P.WorkCenterBh, &H.WorkCenterBh}})
        (*target)->setAsString(source->value().toString());
    // The product's name the header shows beside its code.
    fields::Text productName{"Hpmc"};
    // The name is copied only when both the header and the chosen row have such a column.
    productName.bind(M);
    if (productName && P.Hpmc)
        productName.setValue(P.Hpmc.value());
    // The header is posted before the lines are walked, and the lines then take their rates from
    // it.
    M.Post();
    TDataSetQm &D = *SqlDetail;
    if (D.Active() && !D.IsEmpty()) {
        // Every existing line gets the rates of the new process, also one that held a worker's own
        // hourly rate. The change handlers stay on here, so each line's pay is worked out again
        // before its Post.
        for (D.First(); !D.Eof(); D.Next()) {
            D.Edit();
            Lines.D_WorkPiece.set(H.D_WorkPiece.num());
            Lines.D_WorkTime.set(H.D_WorkTime.num());
            D.Post();
        }
        D.First();
    }
    // Locks the fields fixed by the link at once, without waiting for the next state change.
    QmEvent->UpdateState(this);
}

void TBillPePieceRate::LabelEdit10Click(QObject *)
{
    // Without a linked task number, or without SysPublic, the click does nothing.
    const db::Variant task = orZero(Head.LinkPDMachBillNo);
    if (!task.isNull() && SysPublic)
        SysPublic->QmBillNo2Class(task.toString());
}

void TBillPePieceRate::QmSelectWorkProcSetTextAfter(db::Field *Sender, const QString &)
{
    TDataSetQm *row = QmSelectWorkProc->SQLDataSet;
    if (!Sender || !row || !row->Active() || row->IsEmpty())
        return;
    // The process's rates, under the report's names.
    fields::Num piece = Head.D_WorkPiece, time = Head.D_WorkTime;
    piece.bind(*row);
    time.bind(*row);
    Head.D_WorkPiece.setValue(orZero(piece));
    Head.D_WorkTime.setValue(orZero(time));
    FieldLinkValue(*Sender, QStringLiteral("Item_WorkProc"), QStringLiteral("WorkProcName"));
}

void TBillPePieceRate::QmSelectBoxDetailSetText(db::Field &Sender, const QString &Text)
{
    // The line's code is a worker's, as typed: no goods to resolve.
    Sender.setAsString(Text);
}

void TBillPePieceRate::QmSelectBoxWorkerbhSetTextAfter(db::Field *, const QString &Text)
{
    TDataSetQm *row = QmSelectBoxWorkerbh->SQLDataSet;
    if (Text.isEmpty() || !row || !row->Active() || row->IsEmpty())
        return;
    // The worker's name and his own rate per hour, when he has one.
    fields::Text workerName{"Rymc"};
    fields::Num hourRate{"BasicWorkTime"};
    workerName.bind(*row);
    hourRate.bind(*row);
    Lines.WorkerName.set(workerName.text());
    // A missing or zero rate leaves the line's rate alone. With 20 on the line, a worker's 25
    // replaces it, while a worker's 0 keeps the 20. Setting it runs the line rules, so the time
    // pay follows.
    if (hourRate && hourRate.num() != 0)
        Lines.D_WorkTime.setValue(orZero(hourRate));
}
