// The production plan: open sales-order lines brought in once each, the
// arranged flag at save, the lines that tasks or outsourcing took kept.

#include "production/BillCsMachProjectFr.h"

#include "components/buttons/QmBtn.h"
#include "components/grid/DBGridQm.h"
#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/pickers/QmSelectBox.h"
#include "components/pickers/SelectDataFr.h"
#include "components/pickers/SelectFormFr.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmModulePower.h"
#include "core/QmPubUtilsText.h"
#include "documents/WindowKit.h"
#include "platform/grid/DataGrid.h"
#include "production/ProductionRules.h"

#include <QLabel>

namespace {

using X = TBillCsMachProject;
using kit::into;
using kit::plain;

const kit::FieldRow<X> kHeader[] = {
    {"QmLabelBegin", "开工日期", plain<QLabel>, "DBDateBegin", plain<TDBDateTimeEditQm>, "Begindate", 1, 100},
    {"QmLabelEnd", "完工日期", plain<QLabel>, "DBDateEnd", plain<TDBDateTimeEditQm>, "EndDate", 1, 100},
    {nullptr, "生产加工安排完毕", nullptr, "DBCheckBoxPlanEnd", plain<TDBCheckBoxQm>, "IsPlanEnd", 1, 0, kit::Display},
    {nullptr, "生产加工完毕", nullptr, "DBCheckBoxRunEnd", plain<TDBCheckBoxQm>, "RunEnd", 1, 0, kit::Display},
    {nullptr, "暂停执行", nullptr, "DBCheckBoxRunCancel", plain<TDBCheckBoxQm>, "runcancel", 1},
    {nullptr, "已外发", nullptr, "DBCheckBoxSendout", plain<TDBCheckBoxQm>, "IsSendout", 1},
    {nullptr, "显示合并计划明细", nullptr, "DBCheckBoxMerge", into<&X::DBCheckBoxMerge>, "RunEnd", 2, 0, kit::Hidden},
};

const kit::FieldRow<X> kPriceType[] = {
    {"QmLabelPriceType", "价格&I:", plain<QLabel>, "DBComboBoxPriceType", plain<TDBComboBoxQm>, nullptr},
};

const kit::ButtonRow<X> kButtons[] = {
    {"QmBtnXSOrder", "调销售订单", into<&X::QmBtnXSOrder>},
};

double num(const db::DataSet &ds, const char *field)
{
    return ds.FieldByName(QLatin1String(field)).asFloat();
}

}  // namespace

TBillCsMachProject::TBillCsMachProject(QWidget *owner) : TQmBillStock(owner)
{
    // Its totals handler keeps none of the base's: the header does not follow a typed line.
    setProperty("HeaderKeepsNoLineTotals", true);
    setObjectName(QStringLiteral("BillCsMachProject"));
    setWindowTitle(QStringLiteral("生产计划单"));
    UseBillTables(QStringLiteral("CsMachProject"), Partner::Customer, false);
    SqlRag->BeforePost = [this](db::DataSet &ds) { SqlRagBeforePost(ds); };
}

void TBillCsMachProject::SetupUi()
{
    TQmBillStock::SetupUi();
    QmLabelCkmc->setText(QStringLiteral("入库仓库&R"));
    QmLabelYwbh->setText(QStringLiteral("负责人&Y"));
    for (QWidget *w : std::initializer_list<QWidget *>{QmLabelItembh, DBEditItembh, DBEditItemmc, QmLabelTaxRate, DBEditTaxRate, DBComboBoxTaxType})
        w->hide();
    const kit::Places places = BillPlaces();
    kit::Build(*this, places, {.header = kHeader, .footer = kPriceType, .buttons = kButtons, .menuName = nullptr, .menu = nullptr,
                               .menuItems = {}, .lookups = {}});
    QmLabelStateEx = AddTitleLabel("QmLabelStateEx", QString());
    QmBtnXSOrder->OnClick = [this](QObject *s) { QmBtnXSOrderClick(s); };
    connect(DBCheckBoxMerge, &QCheckBox::clicked, this, [this] { DBCheckBoxMergeClick(DBCheckBoxMerge); });
}

void TBillCsMachProject::FormCreate(QObject *Sender)
{
    // Algorithms 1: purchase price types, the cost price first for who may see it.
    const bool costs = !QmApplication || !QmApplication->PrHideJHPrice;
    UsePurchasePriceTypes(QString(), QString(), costs ? QStringLiteral("21") : QStringLiteral("0"), false);
    TQmBillStock::FormCreate(Sender);
}

void TBillCsMachProject::SqlMasterNewRecord(db::DataSet &DataSet)
{
    TQmBillStock::SqlMasterNewRecord(DataSet);
    const db::Variant day = MyLocale.LoginDate.isValid() ? db::Variant::fromDateTime(MyLocale.LoginDate) : db::Variant();
    SqlMaster->FieldByName(QStringLiteral("EndDate")).setValue(day);
    SqlMaster->FieldByName(QStringLiteral("Begindate")).setValue(day);
}

void TBillCsMachProject::SqlDetailNewRecord(db::DataSet &DataSet)
{
    TQmBillStock::SqlDetailNewRecord(DataSet);
    TakeHeaderSchedule();
}

void TBillCsMachProject::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    TQmBillStock::SqlDetailAfterOpen(DataSet);
    DBCheckBoxMergeClick(DBCheckBoxMerge);
}

void TBillCsMachProject::DBCheckBoxMergeClick(QObject *)
{
    if (SqlDetail->Active())
        SqlDetail->FilterEnable(QStringLiteral("MergeType") + (DBCheckBoxMerge->isChecked() ? QStringLiteral("<>2") : QStringLiteral("<>1")));
}

void TBillCsMachProject::SqlDetailAfterScroll(db::DataSet &DataSet)
{
    TQmBillStock::SqlDetailAfterScroll(DataSet);
    if (!SqlDetail->Active() || !DBGridQm1)
        return;
    // A line from a sales order, or one already taken up, keeps its product.
    const bool taken = !SqlDetail->GetFieldValue(QStringLiteral("LinkGuid")).isNull() || num(*SqlDetail, "S_PDMachSL") > 0
                       || num(*SqlDetail, "S_CSMachSL") > 0;
    const QString readOnly = FPower ? FPower->acReadOnlyMx : QString();
    if (LineColumn(QStringLiteral("Hpbh")))
        SetLineColumnReadOnly(QStringLiteral("Hpbh"), taken || InSemicolonList(readOnly, QStringLiteral("Hpbh")));
    if (LineColumn(QStringLiteral("HpUnitName")))
        SetLineColumnReadOnly(QStringLiteral("HpUnitName"), taken || InSemicolonList(readOnly, QStringLiteral("HpUnitName"))
                                                              || !(QmApplication && QmApplication->PiMultiUnit));
}

void TBillCsMachProject::DBGridQm1GetCellParams(int Column, db::Field *Field, grid::CellParams &Params)
{
    TQmBillStock::DBGridQm1GetCellParams(Column, Field, Params);
    if (!SqlDetail->Active() || SqlDetail->IsEmpty())
        return;
    if (SqlDetail->State() != db::DataSetState::Insert
        && num(*SqlDetail, "S_SLUnit") <= num(*SqlDetail, "S_CSMachFin") + num(*SqlDetail, "S_PDMachFin"))
        Params.fontColor = Qt::darkGreen;
    if (SqlDetail->FieldByName(QStringLiteral("MergeType")).asInteger() == 2)
        Params.font.setBold(true);
}

void TBillCsMachProject::SqlRagNewRecord(db::DataSet &DataSet)
{
    TQmBillStock::SqlRagNewRecord(DataSet);
    SqlRag->FieldByName(QStringLiteral("LinkBillNo")).setValue(SqlDetail->GetFieldValue(QStringLiteral("LinkBillNo")));
    SqlRag->FieldByName(QStringLiteral("LinkGuid")).setValue(db::Variant());
}

// A colour/size row of a line taken from an order finds the order's row of
// its colour and size.
void TBillCsMachProject::SqlRagBeforePost(db::DataSet &)
{
    const db::Variant line = SqlDetail->GetFieldValue(QStringLiteral("LinkGuid"));
    if (line.toString().isEmpty() || !SqlRag->GetFieldValue(QStringLiteral("LinkGuid")).toString().isEmpty() || !RagRowOfLine())
        return;
    TDataSetQm source(nullptr, QStringLiteral("RagSource"));
    if (FindOneRag(QStringLiteral("Select IdenGuid From XSOrderRag where BillMxGuid=:P1 and ColorBh=:P2 and SizeBh=:P3"), line, source))
        SqlRag->FieldByName(QStringLiteral("LinkGuid")).setValue(source.GetFieldValue(QStringLiteral("IdenGuid")));
}

void TBillCsMachProject::BillEventBillMasterSum(QObject *)
{
    // The plan keeps no header totals.
}

void TBillCsMachProject::QmBtnSaveClick(QObject *Sender)
{
    PostPendingEdits();
    const double begin = SqlMaster->GetFieldValue(QStringLiteral("BeginDate")).toDouble();
    const double end = SqlMaster->GetFieldValue(QStringLiteral("EndDate")).toDouble();
    if (begin > 0 && end > 0 && begin > end)
        RaiseMsg(QStringLiteral("#BillCsMachProject_ValidDate"));
    double planned = 0, tasks = 0, outsourced = 0, assembled = 0;
    for (SclDetail->First(); !SclDetail->Eof(); SclDetail->Next()) {
        planned += num(*SclDetail, "S_SL");
        tasks += num(*SclDetail, "S_PDMachSL");
        outsourced += num(*SclDetail, "S_CSMachSL");
        assembled += num(*SclDetail, "S_ZZFin");
    }
    const bool arranged = prod::PlanArranged(planned, tasks, outsourced, assembled);
    if (SqlMaster->GetFieldValue(QStringLiteral("IsPlanEnd")).toBool() != arranged) {
        SqlMaster->Edit();
        SqlMaster->FieldByName(QStringLiteral("IsPlanEnd")).setValue(arranged);
        SqlMaster->Post();
    }
    TQmBillStock::QmBtnSaveClick(Sender);
}

void TBillCsMachProject::QmBtnDeleteClick(QObject *Sender)
{
    if (SqlDetail->Active() && !SqlDetail->IsEmpty()) {
        if (!SqlDetail->GetFieldValue(QStringLiteral("LinkMergeGuid")).isNull())
            RaiseMsg(QStringLiteral("@计划已经合并不能删除，请先删除合并计划！"));
        if (num(*SqlDetail, "S_PDMachSL") != 0 || num(*SqlDetail, "S_CSMachSL") != 0 || num(*SqlDetail, "S_ZZFin") != 0)
            RaiseMsgFmt(QStringLiteral("#TRI_A_CsMachProjectMx2"), {SqlDetail->GetFieldValue(QStringLiteral("Hpbh")).toString()});
    }
    TQmBillStock::QmBtnDeleteClick(Sender);
}

void TBillCsMachProject::QmEventUpdateState(QObject *Sender)
{
    TQmBillStock::QmEventUpdateState(Sender);
    DBCheckBoxMerge->setEnabled(true);
    if (!SqlMaster->Active() || SqlMaster->IsEmpty())
        return;
    const bool paused = SqlMaster->GetFieldValue(QStringLiteral("runcancel")).toBool();
    QmLabelStateEx->setText(GetLangText(paused ? QStringLiteral("TxBillDate_RunCancel") : QStringLiteral("TxBillDate_Runend")));
    QmLabelStateEx->setStyleSheet(paused ? QStringLiteral("color: red") : QStringLiteral("color: green"));
    QmLabelStateEx->setVisible(paused || SqlMaster->GetFieldValue(QStringLiteral("RunEnd")).toBool());
}

QString TBillCsMachProject::QmQueryExpGetWhereEx(QObject *Sender)
{
    // The bill layers' condition rows stay; their partner and warehouse text does not.
    (void)TQmBillStock::QmQueryExpGetWhereEx(Sender);
    return {};
}

void TBillCsMachProject::QmBtnXSOrderClick(QObject *Sender)
{
    TSelectForm *dialog = SelectDataChosen(Sender, QStringLiteral("PDMachiningSelectXSOrder"),
                                           QStringLiteral("XSOrder.Runend=0 and XSOrderMx.MxRunEnd<>1 and XSOrderMx.S_JHSL<XSOrderMx.S_SLUnit and S_MachPlanNot<>0"),
                                           true);
    if (!dialog)
        return;
    dialog->MarkCurrentWhenNoneMarked();
    TakeOrderLines(*dialog->SqlItem, dialog->DBGridQm1->marks());
}

int TBillCsMachProject::TakeOrderLines(db::DataSet &rows, const std::vector<db::Bookmark> &chosen)
{
    int added = 0;
    for (const db::Bookmark &mark : chosen) {
        if (!rows.BookmarkValid(mark))
            continue;
        rows.GotoBookmark(mark);
        const QString key = rows.FieldByName(QStringLiteral("IdenGuid")).asString();
        bool present = false;
        for (SclDetail->First(); !SclDetail->Eof() && !present; SclDetail->Next())
            present = SclDetail->FieldByName(QStringLiteral("LinkGuid")).asString().compare(key, Qt::CaseInsensitive) == 0;
        const double ordered = num(rows, "S_SLUnit");
        if (present || rows.FieldByName(QStringLiteral("MXRUNEND")).asInteger() == 1 || num(rows, "S_JHSL") == ordered
            || num(rows, "S_MachPlanned") == ordered)
            continue;
        SqlDetail->Append();
        SqlDetail->FieldByName(QStringLiteral("LinkGuid")).setValue(key);
        SqlDetail->FieldByName(QStringLiteral("LinkBillNo")).setValue(rows.FieldByName(QStringLiteral("BillNo")).value());
        SqlDetail->FieldByName(QStringLiteral("LinkUseNo")).setValue(rows.FieldByName(QStringLiteral("UseNo")).value());
        SqlDetail->FieldByName(QStringLiteral("KhOrderBillno")).setValue(rows.FieldByName(QStringLiteral("KhOrderBillNo")).value());
        for (const char *f : {"Scpc", "Scpc2"})
            if (rows.FindField(QLatin1String(f)))
                SqlDetail->FieldByName(QLatin1String(f)).setValue(rows.FieldByName(QLatin1String(f)).value());
        SqlDetail->FieldByName(QStringLiteral("BZ_CsMachProjectMx")).setValue(rows.FieldByName(QStringLiteral("BZ_XSOrderMx")).value());
        Engine().CurrentGoods->Close();
        QmSelectBoxDetailSetHpbh(SqlDetail->FieldByName(QStringLiteral("Hpbh")), rows.FieldByName(QStringLiteral("Hpbh")).asString(),
                                 rows.FieldByName(QStringLiteral("HpUnitName")).asString());
        SqlDetail->FieldByName(QStringLiteral("D_DJ")).setValue(rows.FieldByName(QStringLiteral("D_DJ")).value());
        SqlDetail->FieldByName(QStringLiteral("S_SL")).setValue(rows.FieldByName(QStringLiteral("S_MachPlanNot")).value());
        SqlDetail->Post();
        ++added;
    }
    QmEventUpdateState(this);
    return added;
}
