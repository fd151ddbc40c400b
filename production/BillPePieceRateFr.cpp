// The process report: linked to a process of a production task, which fixes
// product, work centre, process and rates; one line per worker whose pieces
// worked are the sum of the four reported kinds and whose pay is exact to
// the cent.

#include "production/BillPePieceRateFr.h"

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

const kit::FieldRow<X> kHeader[] = {
    {"LabelEdit10", "生产任务单", into<&X::LabelEdit10>, "DbEditMachBillNo", into<&X::DbEditMachBillNo>, "LinkPDMachBillNo", 1, 130, kit::ReadOnly},
    {"QmLabelUseNo2", "自定单号", plain<QLabel>, "DBEditMachUseNo", plain<TDBEditQm>, "LinkPDMachUseNo", 1, 90, kit::Display},
    {"QmLabelProject", "计划单号", plain<QLabel>, "DBEditProject", plain<TDBEditQm>, "LinkProjectBillNo", 1, 120, kit::Display},
    {"QmLabelProjectUseNo", "计划自定号", plain<QLabel>, "DBEditProjectUseNo", plain<TDBEditQm>, "LinkProjectUseNO", 1, 90, kit::Display},
    {"QmLabelGgxh", "规格型号", plain<QLabel>, "DBEditGgxh", plain<TDBEditQm>, "ggxh", 1, 100, kit::Display},
    {"QmLabelUnit", "计量单位", plain<QLabel>, "DBEditUnit", plain<TDBEditQm>, "HpUnitName", 1, 60, kit::Display},
    {"QmLabelWorkCenter", "工作中心", plain<QLabel>, "DBEditWorkCenter", into<&X::DBEditWorkCenter>, "WorkCenterBh", 2, 80},
    {"QmLabelWorkProc", "工序", plain<QLabel>, "DBEditWorkProc", into<&X::DBEditWorkProc>, "WorkProcBh", 2, 80},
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

const kit::ButtonRow<X> kButtons[] = {
    {"ButtonLinkMachProc", "调生产任务工序", into<&X::ButtonLinkMachProc>, kit::Hidden},
};

const kit::LookupRow<X> kLookups[] = {
    {"QmSelectBoxWorkCenter", &X::QmSelectBoxWorkCenter, "Item_WorkCenter", "ItemBh", "ItemName", "Item_WorkCenter", "WorkCenterBh"},
    {"QmSelectWorkProc", &X::QmSelectWorkProc, "Item_WorkProc", "ItemBh", "ItemName", "Item_WorkProc", "WorkProcBh"},
    {"QmSelectWorkGroup", &X::QmSelectWorkGroup, "Item_WorkGroup", "ItemBh", "ItemName", "Item_WorkGroup", "WorkGroupBh"},
    {"QmSelectBoxWorkerbh", &X::QmSelectBoxWorkerbh, "rydan", "Rybh", "Rymc", "RydanSelect", "WorkerBh"},
};

// The report's own line fields: a change of any of them runs the line rules.
const char *const kLineRuleFields[] = {"S_SLPass", "S_SLLose", "S_SLReject1", "S_SLReject2", "S_SLTime",
                                       "D_WorkPiece", "D_Worktime", "J_CallBackPay"};
// The header totals of the line fields beside the framework's.
const std::pair<const char *, const char *> kTotals[] = {
    {"S_SLPassSum", "S_SLPass"},   {"S_SLLosesum", "S_SLLose"}, {"S_SLreject1Sum", "S_SLreject1"},
    {"S_SLreject2sum", "S_SLreject2"}, {"J_JETimeSum", "J_JETime"}, {"J_JEPieceSum", "J_JEPiece"},
    {"J_JEPaySum", "J_JEPay"}};

double num(const db::DataSet &ds, const char *field)
{
    return ds.FieldByName(QLatin1String(field)).asFloat();
}

int decimalsOf(const db::Field &f)
{
    return f.size() > 0 ? f.size() : 2;
}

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
    DbEditMachBillNo->addEditButton(TEditButtonStyle::ebsEllipsisEh, [this](QObject *) { ButtonLinkMachProcClick(ButtonLinkMachProc); });
    ButtonLinkMachProc->OnClick = [this](QObject *s) { ButtonLinkMachProcClick(s); };
    // The caption opens the task it names.
    LabelEdit10->setText(QStringLiteral("<a href=\"task\">生产任务单</a>"));
    connect(LabelEdit10, &QLabel::linkActivated, this, [this] { LabelEdit10Click(LabelEdit10); });
    QmSelectWorkProc->OnSetTextAfter = [this](db::Field *f, const QString &t) { QmSelectWorkProcSetTextAfter(f, t); };
    LinkNameOnChoice(*QmSelectBoxWorkCenter, QStringLiteral("Item_WorkCenter"), QStringLiteral("WorkCenterName"));
    LinkNameOnChoice(*QmSelectWorkGroup, QStringLiteral("Item_WorkGroup"), QStringLiteral("WorkGroupName"));
}

void TBillPePieceRate::FormCreate(QObject *Sender)
{
    QmDeltailPickField = QStringLiteral("WorkerBh");
    SqlMaster->inKeepField = QStringLiteral("ggxh;");
    TStaffBill::FormCreate(Sender);
}

void TBillPePieceRate::FormShow(QObject *Sender)
{
    SqlPeWorkProcedure->Close();
    SqlPeWorkProcedure->Open();
    TStaffBill::FormShow(Sender);
}

void TBillPePieceRate::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    TStaffBill::SqlDetailAfterOpen(DataSet);
    for (const char *f : {"S_SLUnit", "S_SL"})
        if (db::Field *field = SqlDetail->FindField(QLatin1String(f)))
            field->OnChange = nullptr;
    for (const char *f : kLineRuleFields)
        SqlDetail->SetFieldDefaultEvent(QLatin1String(f), false);
    QmSelectWorkGroup->setFocusControl(DBGridQm1);
    QmSelectBoxWorkerbh->setFocusControl(DBGridQm1);
}

void TBillPePieceRate::SqlDetailNewRecord(db::DataSet &DataSet)
{
    TStaffBill::SqlDetailNewRecord(DataSet);
    TDataSetQm &D = *SqlDetail;
    for (const char *f : {"D_WorkPiece", "D_WorkTime"}) {
        db::Field &rate = D.FieldByName(QLatin1String(f));
        const db::FieldEventSuspend off(rate);
        rate.setValue(SqlMaster->GetFieldValue(QLatin1String(f)));
    }
    D.FieldByName(QStringLiteral("S_SLUnit")).setValue(0);
}

void TBillPePieceRate::SqlDetailFieldChange(db::Field &Sender)
{
    // The report's own rules; the framework's line calculation does not run.
    TDataSetQm &D = *SqlDetail;
    if (D.FieldByName(QStringLiteral("S_SL")).isNull())
        return;
    const QString name = Sender.fieldName();
    if (name.compare(QLatin1String("D_DJ"), Qt::CaseInsensitive) != 0 && name.compare(QLatin1String("D_WorkTime"), Qt::CaseInsensitive) != 0
        && name.compare(QLatin1String("D_WorkPiece"), Qt::CaseInsensitive) != 0) {
        const double n = wage::PiecesWorked(num(D, "S_SLPass"), num(D, "S_SLLose"), num(D, "S_SLReject1"), num(D, "S_SLReject2"));
        setIfDiffers(D.FieldByName(QStringLiteral("S_SLUnit")), n);
        setIfDiffers(D.FieldByName(QStringLiteral("S_SL")), num(D, "S_SLUnit"));
    }
    db::Field &piece = D.FieldByName(QStringLiteral("J_JEPiece"));
    piece.setValue(wage::Pay(num(D, "S_SLPass"), num(D, "D_WorkPiece"), decimalsOf(piece)));
    db::Field &time = D.FieldByName(QStringLiteral("J_JETime"));
    time.setValue(wage::Pay(num(D, "S_SLTime"), num(D, "D_WorkTime"), decimalsOf(time)));
    setIfDiffers(D.FieldByName(QStringLiteral("J_JEPay")), wage::TotalPay(piece.asFloat(), time.asFloat(), num(D, "J_CallbackPay")));
}

void TBillPePieceRate::SqlDetailAfterScroll(db::DataSet &DataSet)
{
    TStaffBill::SqlDetailAfterScroll(DataSet);
    if (LineColumn(QStringLiteral("S_SLUnit")))
        SetLineColumnReadOnly(QStringLiteral("S_SLUnit"), true);
}

void TBillPePieceRate::DBGridQm1QmSetColumnEvent(QObject *Sender)
{
    TStaffBill::DBGridQm1QmSetColumnEvent(Sender);
    if (LineColumn(QStringLiteral("S_SLUnit")))
        SetLineColumnReadOnly(QStringLiteral("S_SLUnit"), true);
}

void TBillPePieceRate::BillEventBillMasterSum(QObject *Sender)
{
    TStaffBill::BillEventBillMasterSum(Sender);
    TDataSetQm &M = *SqlMaster;
    for (const auto &[total, line] : kTotals) {
        db::Field &f = M.FieldByName(QLatin1String(total));
        setIfDiffers(f, RoundDec(LinesSum(QLatin1String(line)), decimalsOf(f)));
    }
}

void TBillPePieceRate::QmBtnCancelClick(QObject *Sender)
{
    TStaffBill::QmBtnCancelClick(Sender);
    if (SqlPeWorkProcedure->Active())
        SqlPeWorkProcedure->Refresh();
    else
        SqlPeWorkProcedure->Open();
    DBGridQm1QmSetColumnEvent(DBGridQm1);
}

void TBillPePieceRate::QmEventUpdateState(QObject *Sender)
{
    TStaffBill::QmEventUpdateState(Sender);
    // A linked task process fixes product, centre, process and rates.
    const bool linked = SqlMaster->Active() && !SqlMaster->GetFieldValue(QStringLiteral("LinkPDMachBillNo")).toString().isEmpty();
    if (linked) {
        for (TDBEditQm *e : {DBEditItembh, DBEditWorkCenter, DBEditWorkProc})
            e->setReadOnly(true);
        DBEditWorkPiece->setReadOnly(true);
        DBEditWorkTime->setReadOnly(true);
    }
}

void TBillPePieceRate::ButtonLinkMachProcClick(QObject *Sender)
{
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
    if (M.State() == db::DataSetState::Browse)
        M.Edit();
    auto from = [&row](const char *f) { return row.FieldByName(QLatin1String(f)).value(); };
    const std::pair<const char *, const char *> copied[] = {
        {"BillNo", "LinkPDMachBillNo"}, {"UseNo", "LinkPDMachUseNo"}, {"IdenGuid", "LinkPDProcGuid"},
        {"LinkBillNo", "LinkProjectBillNo"}, {"LinkUseNo", "LinkProjectUseNO"}, {"LinkGuid", "LinkProjectGuid"},
        {"Hpbh", "Hpbh"}, {"HpUnitName", "HpUnitName"}, {"D_WorkPiece", "D_WorkPiece"}, {"D_WorkTime", "D_WorkTime"},
        {"S_SLReceive", "S_SLReceive"}, {"S_Procing", "S_Procing"}, {"S_ProcNot", "S_ProcNot"},
        {"BeginDatePlan", "BeginDate"}, {"EndDatePlan", "EndDate"}};
    for (const auto &[source, target] : copied)
        M.FieldByName(QLatin1String(target)).setValue(from(source));
    // Centre and process go in as typed, so that their names follow.
    for (const char *f : {"WorkProcBh", "WorkCenterBh"})
        M.FieldByName(QLatin1String(f)).setAsString(from(f).toString());
    if (db::Field *name = M.FindField(QStringLiteral("hpmc")); name && row.FindField(QStringLiteral("Hpmc")))
        name->setValue(from("Hpmc"));
    M.Post();
    TDataSetQm &D = *SqlDetail;
    if (D.Active() && !D.IsEmpty()) {
        for (D.First(); !D.Eof(); D.Next()) {
            D.Edit();
            D.FieldByName(QStringLiteral("D_WorkPiece")).setValue(M.GetFieldValue(QStringLiteral("D_WorkPiece")));
            D.FieldByName(QStringLiteral("D_WorkTime")).setValue(M.GetFieldValue(QStringLiteral("D_WorkTime")));
            D.Post();
        }
        D.First();
    }
    QmEvent->UpdateState(this);
}

void TBillPePieceRate::LabelEdit10Click(QObject *)
{
    const db::Variant task = SqlMaster->GetFieldValue(QStringLiteral("LinkPDMachBillNo"));
    if (!task.isNull() && SysPublic)
        SysPublic->QmBillNo2Class(task.toString());
}

void TBillPePieceRate::QmSelectWorkProcSetTextAfter(db::Field *Sender, const QString &)
{
    TDataSetQm *row = QmSelectWorkProc->SQLDataSet;
    if (!Sender || !row || !row->Active() || row->IsEmpty())
        return;
    for (const char *f : {"D_WorkPiece", "D_WorkTime"})
        SqlMaster->FieldByName(QLatin1String(f)).setValue(row->GetFieldValue(QLatin1String(f)));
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
    SqlDetail->FieldByName(QStringLiteral("WorkerName")).setValue(row->GetFieldValue(QStringLiteral("Rymc")));
    // A worker's own rate per hour, when he has one.
    if (row->FindField(QStringLiteral("BasicWorkTime")) && row->FieldByName(QStringLiteral("BasicWorkTime")).asFloat() != 0)
        SqlDetail->FieldByName(QStringLiteral("D_WorkTime")).setValue(row->GetFieldValue(QStringLiteral("BasicWorkTime")));
}
