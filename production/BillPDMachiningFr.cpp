// The production task: its demand links, its product's default bill and
// routing, the material-line quantities, the quantity that flows down to the
// lines and processes, the locks of drawn lines, and the processes' rules,
// order and transfers.

#include "production/BillPDMachiningFr.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "components/panels/PageControlQm.h"
#include "components/pickers/QmSelectBox.h"
#include "components/pickers/SelectDataFr.h"
#include "components/pickers/SelectFormFr.h"
#include "components/views/QmImageViewFramFr.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmFieldSetup.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/QmPubUtilsNum.h"
#include "core/QmPubUtilsText.h"
#include "core/QmModulePower.h"
#include "core/QmVCLUtils.h"
#include <QScopeGuard>

#include <algorithm>
#include "documents/WindowKit.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/MessageBox.h"
#include "production/ProductionRules.h"

#include <QComboBox>
#include <QDialog>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using X = TBillPDMachining;
using kit::into;
using kit::plain;

const kit::FieldRow<X> kHeader[] = {
    {"QmLabelUnit", "单位", plain<QLabel>, "DBEditUnit", into<&X::DBEditUnit>, "HpUnitName", 1, 60, kit::ReadOnly},
    {"QmLabelQty", "加工数量", plain<QLabel>, "DBEditQty", into<&X::DBEditQty>, "S_SLUnit", 1, 80},
    {"QmLabelFin", "完工数量", plain<QLabel>, "DBEditFin", plain<TDBNumberEditQm>, "S_SLFin", 1, 70, kit::Display},
    {"QmLabelUnf", "未完数量", plain<QLabel>, "DBEditUnf", plain<TDBNumberEditQm>, "S_SLUnf", 1, 70, kit::Display},
    {"QmLabelBegin", "开工日期", plain<QLabel>, "DBDateBegin", plain<TDBDateTimeEditQm>, "Begindate", 1, 100},
    {"QmLabelEnd", "完工日期", plain<QLabel>, "DBDateEnd", plain<TDBDateTimeEditQm>, "EndDate", 1, 100},
    {"QmLabelWorkGroup", "首班组&7", plain<QLabel>, "DBEditWorkGroup", into<&X::DBEditWorkGroup>, "WorkGroupBh", 1, 90},
    {"QmLabelCustomer", "客户", plain<QLabel>, "DBEditCustomer", into<&X::DBEditCustomer>, "ItemBh", 1, 80},
    {"QmLabelOrder", "销售订单号", plain<QLabel>, "DBEditOrder", plain<TDBEditQm>, "LinkOrderNo", 2, 120, kit::Display},
    {"QmLabelPlan", "生产计划单", plain<QLabel>, "DBEditPlan", plain<TDBEditQm>, "LinkBillNo", 2, 120, kit::Display},
    {"QmLabelBom", "BOM单号", plain<QLabel>, "DBEditBom", into<&X::DBEditBom>, "LinkBomBillNo", 2, 150},
    {"QmLabelWorkLine", "工艺路线", plain<QLabel>, "DBEditWorkLine", into<&X::DBEditWorkLine>, "WorkLineBh", 2, 120},
    {nullptr, "领料关闭", nullptr, "DBCheckBoxEndDraw", plain<TDBCheckBoxQm>, "IsEndDraw", 2},
    {nullptr, "暂停执行", nullptr, "DBCheckBoxRunCancel", plain<TDBCheckBoxQm>, "runcancel", 2},
};

const kit::ButtonRow<X> kButtons[] = {
    {"QmBtnXSOrder", "调入订单", into<&X::QmBtnXSOrder>},
    {"QmBtnMachProject", "调入计划单", into<&X::QmBtnMachProject>},
};

const kit::LookupRow<X> kLookups[] = {
    {"QmSelectBoxItembh", &X::QmSelectBoxItembh, "KhdanEx", "ItemBh", "Itemmc", "KHDANSELECT", "itembh"},
    {"QmSelectBoxHpListStru", &X::QmSelectBoxHpListStru, "HpListStru", "BillNo", "FVersion", "HpListStru", "LinkBomBillNo"},
    {"QmSelectBoxWorkLine", &X::QmSelectBoxWorkLine, "HpWorkLine", "BillNo", "WorkLineName", "HpWorkLine", "WorkLineBh"},
    {"QmSelectWorkGroup", &X::QmSelectWorkGroup, "Item_WorkGroup", "Itembh", "ItemName", "Item_WorkGroup", "WorkGroupBh"},
};

bool is(const QString &name, const char *field)
{
    return name.compare(QLatin1String(field), Qt::CaseInsensitive) == 0;
}

double num(const TDataSetQm &ds, const char *field)
{
    return ds.GetFieldValue(QLatin1String(field)).toDouble();
}

void edit(TDataSetQm &ds)
{
    if (ds.State() == db::DataSetState::Browse)
        ds.Edit();
}

void setIfDiffers(TDataSetQm &ds, const char *field, double v)
{
    db::Field &f = ds.FieldByName(QLatin1String(field));
    v = RoundDec(v, f.size() > 0 ? f.size() : 4);
    if (f.asFloat() != v) {
        edit(ds);
        f.setValue(v);
    }
}

TSelectForm *choose(QObject *button, const char *alias, const QString &condition)
{
    TSelectForm *dialog = SelectDataChosen(button, QLatin1String(alias), condition, true);
    return dialog && !dialog->SqlItem->IsEmpty() ? dialog : nullptr;
}

}  // namespace

TBillPDMachining::TBillPDMachining(QWidget *owner) : TProductBill(owner)
{
    setObjectName(QStringLiteral("BillPDMachining"));
    setWindowTitle(QStringLiteral("生产任务单"));
    UseBillTables(QStringLiteral("PDMachining"), Partner::Supplier, false);
    // The process rows are saved with the task.
    SqlProc = new TDataSetQm(this, QStringLiteral("SqlProc"));
    SqlProc->setQmAlias(QStringLiteral("PDMachiningProc"));
    SqlProc->setQmMasterKeyField(QStringLiteral("BillGuid"));
    SQLPEPieceRateMx = new TDataSetQm(this, QStringLiteral("SQLPEPieceRateMx"));
    SQLPEPieceRateMx->setQmAlias(QStringLiteral("QyPePieceRateMx"));
    SqlProc->setQmParentDataSet(SqlMaster);
    SqlRag->setQmAlias(QString());
    SqlRag2 = new TDataSetQm(this, QStringLiteral("SqlRag2"));
    SqlRag2->setQmAlias(QStringLiteral("PDMachiningRag"));
    SqlRag2->setQmMasterKeyField(QStringLiteral("BillGuid"));
    SqlRag2->setQmParentDataSet(SqlMaster);
    DataSourceProc = new TDataSourceQm(this);
    DataSourceProc->setDataSet(SqlProc);
}

void TBillPDMachining::SetupUi()
{
    TProductBill::SetupUi();
    DBEditCkbh->hide();
    QmLabelCkmc->hide();
    DBEditTaxRate->hide();
    QmLabelTaxRate->hide();
    DBComboBoxTaxType->hide();
    kit::Build(*this, BillPlaces(), {.header = kHeader, .footer = {}, .buttons = kButtons, .menuName = nullptr, .menu = nullptr,
                                     .menuItems = {}, .lookups = kLookups});
    QmLabelFinished = AddTitleLabel("QmLabelFinished", QStringLiteral("加工完成"));
    QmLabelFinished->setStyleSheet(QStringLiteral("color: green"));
    QmSelectBoxItembh->setFocusControl(DBEditCustomer);
    QmSelectBoxHpListStru->setFocusControl(DBEditBom);
    DBEditBom->setMinimumWidth(DBEditBom->maximumWidth());
    QmSelectBoxWorkLine->setFocusControl(DBEditWorkLine);
    QmSelectWorkGroup->setFocusControl(DBEditWorkGroup);
    LinkNameOnChoice(*QmSelectWorkGroup, QStringLiteral("Item_WorkGroup"), QStringLiteral("WorkGroupName"));
    const QString product = QStringLiteral("%1");
    QmSelectBoxHpListStru->OnGetWhereEx = [this](QObject *, db::Field *) {
        return QStringLiteral("HpListStru.Hpbh =") + SQLQuote(Product());
    };
    QmSelectBoxHpListStru->OnSetTextAfter = [this](db::Field *, const QString &text) { QmSelectBoxHpListStruSetTextAfter(text); };
    QmSelectBoxWorkLine->OnGetWhereEx = [this](QObject *, db::Field *) {
        return QStringLiteral("HpWorkLine.hpbh=") + SQLQuote(Product()) + QStringLiteral(" or ") + QStringLiteral("HpWorkLine.Hpbh=''");
    };
    QmSelectBoxWorkLine->OnSetTextAfter = [this](db::Field *, const QString &text) {
        TDataSetQm *row = QmSelectBoxWorkLine->SQLDataSet;
        edit(*SqlMaster);
        if (text.isEmpty() || !row || !row->Active() || row->IsEmpty()) {
            SqlMaster->FieldByName(QStringLiteral("WorkLineBh")).setValue(QString());
            SqlMaster->FieldByName(QStringLiteral("WorkLineGuid")).setValue(db::Variant());
            return;
        }
        SqlMaster->FieldByName(QStringLiteral("WorkLineBh")).setValue(row->GetFieldValue(QStringLiteral("BillNo")));
        SqlMaster->FieldByName(QStringLiteral("WorkLineGuid")).setValue(row->GetFieldValue(QStringLiteral("IdenGuid")));
        LoadWorkLineProc();
    };
    QmSelectBoxItembh->OnSetTextAfter = [](db::Field *f, const QString &) {
        if (f)
            FieldLinkValue(*f, QStringLiteral("KhdanEx"), QStringLiteral("GysdanEx.*;KhdanEx.*"));
    };
    // The process rows and their buttons.
    QVBoxLayout *page = AddPage("TabSheetProc", QStringLiteral("工序跟踪"), &TabSheetProc);
    auto *bar = new QHBoxLayout;
    for (auto [member, name, caption] : {std::tuple{&X::QmBtnProcUp, "QmBtnProcUp", "工序上移"},
                                         std::tuple{&X::QmBtnProcDown, "QmBtnProcDown", "工序下移"},
                                         std::tuple{&X::QmBtnProcStart, "QmBtnProcStart", "工序开工"},
                                         std::tuple{&X::QmBtnProcTrans, "QmBtnProcTrans", "工序移交"}}) {
        this->*member = ui::CreateNamed<TQmBtn>(TabSheetProc, name, QString::fromUtf8(caption));
        bar->addWidget(this->*member);
    }
    bar->addStretch(1);
    page->addLayout(bar);
    DBGridWorkLine = ui::CreateNamed<TDBGridQm>(TabSheetProc, "DBGridWorkLine");
    DBGridWorkLine->setDataSource(DataSourceProc);
    page->addWidget(DBGridWorkLine, 1);
    QVBoxLayout *reports = AddPage("TabSheetReport", QStringLiteral("工序汇报"), &TabSheetReport);
    DBGridReport = ui::CreateNamed<TDBGridQm>(TabSheetReport, "DBGridReport");
    auto *reportSource = new TDataSourceQm(this);
    reportSource->setDataSet(SQLPEPieceRateMx);
    DBGridReport->setDataSource(reportSource);
    DBGridReport->setReadOnly(true);
    reports->addWidget(DBGridReport, 1);
    SQLPEPieceRateMx->AfterOpen = [this](db::DataSet &) { GridEx().InitGridColumns(DBGridReport); };
    QmBtnProcUp->OnClick = [this](QObject *) { MoveProc(-1); };
    QmBtnProcDown->OnClick = [this](QObject *) { MoveProc(1); };
    QmBtnProcTrans->OnClick = [this](QObject *s) { QmBtnProcTransClick(s); };
    QmBtnProcStart->OnClick = [this](QObject *s) { QmBtnProcStartClick(s); };
    RunDispatchDialog = [](QDialog &dialog) { return dialog.exec() == QDialog::Accepted; };
    RunTransferDialog = [](QDialog &dialog) { return dialog.exec() == QDialog::Accepted; };
    QmBtnXSOrder->OnClick = [this](QObject *s) { QmBtnXSOrderClick(s); };
    QmBtnMachProject->OnClick = [this](QObject *s) { QmBtnMachProjectClick(s); };
    QVBoxLayout *memos = AddPage("TabSheet6", QStringLiteral("工艺要求"), nullptr);
    for (const char *f : {"BZ_PDMachining2", "BZ_PDMachining3", "BZ_PDMachining4"}) {
        auto *memo = ui::CreateNamed<TDBEditQm>(PageControl2->widget(PageControl2->count() - 1), (QByteArray("DBMemo") + f).constData());
        memo->setDataSource(DataSourceQm1.get());
        memo->setDataField(QLatin1String(f));
        memos->addWidget(memo);
    }
    memos->addStretch(1);
    AddPicturePages();
    // The strip shows the pictures of the bill of materials: they are added there.
    QmImageProcess->QmBtnPicAdd->setEnabled(false);
    SqlRag2->OnNewRecord = [this](db::DataSet &ds) { SqlRag2NewRecord(ds); };
    SqlRag2->BeforePost = [this](db::DataSet &ds) { SqlRag2BeforePost(ds); };
    SqlRag2->AfterPost = [this](db::DataSet &ds) { SqlRag2AfterPost(ds); };
    SqlRag2->AfterDelete = [this](db::DataSet &ds) { SqlRag2AfterPost(ds); };
    SqlProc->OnNewRecord = [this](db::DataSet &ds) { SqlProcNewRecord(ds); };
    SqlProc->OnFieldChange = [this](db::Field &f) { SqlProcFieldChange(f); };
    SqlProc->AfterScroll = [this](db::DataSet &ds) { SqlProcAfterScroll(ds); };
    SqlProc->AfterOpen = [this](db::DataSet &) {
        SqlProc->setSort(QStringLiteral("IdCol"));
        for (const char *f : {"S_SLReceive", "S_Procing", "S_SLPass", "S_SLLose", "S_SLReject1", "S_SLReject2", "S_SLTime",
                              "D_WorkPiece", "D_WorkTime"})
            SqlProc->SetFieldDefaultEvent(QLatin1String(f), false);
        GridEx().InitGridColumns(DBGridWorkLine);
    };
    Q_UNUSED(product);
}

void TBillPDMachining::FormCreate(QObject *Sender)
{
    SqlProc->SetCommandText(GetDBSetSQL(SqlProc) + QStringLiteral("\r\n") + QStringLiteral(" WHERE ") + QStringLiteral("PDMachiningProc")
                            + QStringLiteral(".") + QStringLiteral("BillGuid") + QStringLiteral("=:") + QStringLiteral("IdenGuid")
                            + QStringLiteral("\r\n") + QStringLiteral(" ORDER ") + QStringLiteral(" By ") + QStringLiteral("PDMachiningProc")
                            + QStringLiteral(".IdenCol"));
    SqlRag2->SetCommandText(GetDBSetSQL(SqlRag2) + QStringLiteral("\r\n") + QStringLiteral(" WHERE ") + QStringLiteral("PDMachiningRag")
                            + QStringLiteral(".") + QStringLiteral("BillGuid") + QStringLiteral("=:") + QStringLiteral("IdenGuid"));
    SQLPEPieceRateMx->SetCommandText(GetDBSetSQL(SQLPEPieceRateMx));
    acBillEditMater = !QmApplication || QmApplication->CheckUserPower(Name(), QStringLiteral("acBillEditMater"), false);
    SqlMaster->inKeepField = QStringLiteral("Cost_Price");
    TProductBill::FormCreate(Sender);
}

void TBillPDMachining::SqlProcAfterScroll(db::DataSet &)
{
    SQLPEPieceRateMx->Close();
    const bool any = SqlProc->Active() && !SqlProc->IsEmpty();
    if (db::Param *p = SQLPEPieceRateMx->FindParam(QStringLiteral("IdenGuid")))
        p->value = any ? SqlProc->GetFieldValue(QStringLiteral("IdenGuid")) : db::Variant(QString());
    if (db::Param *p = SQLPEPieceRateMx->FindParam(QStringLiteral("WorkProcBh"))) {
        const db::Variant proc = any ? SqlProc->GetFieldValue(QStringLiteral("WorkProcBh")) : db::Variant();
        p->value = proc.isNull() ? db::Variant(QString()) : proc;
    }
    SQLPEPieceRateMx->Open();
}

void TBillPDMachining::SqlMasterNewRecord(db::DataSet &DataSet)
{
    TProductBill::SqlMasterNewRecord(DataSet);
    const db::Variant day = MyLocale.LoginDate.isValid() ? db::Variant::fromDateTime(MyLocale.LoginDate) : db::Variant();
    SqlMaster->FieldByName(QStringLiteral("Begindate")).setValue(day);
    SqlMaster->FieldByName(QStringLiteral("EndDate")).setValue(day);
    SqlMaster->FieldByName(QStringLiteral("UnitRate")).setValue(1);
}

void TBillPDMachining::SqlMasterAfterOpen(db::DataSet &DataSet)
{
    TProductBill::SqlMasterAfterOpen(DataSet);
    for (const char *f : {"S_SLUnit", "S_SL"})
        SqlMaster->SetFieldDefaultEvent(QLatin1String(f), false);
}

void TBillPDMachining::SqlMasterFieldChange(db::Field &Sender)
{
    TProductBill::SqlMasterFieldChange(Sender);
    const QString name = Sender.fieldName();
    TDataSetQm &M = *SqlMaster;
    if (is(name, "S_SLUnit") || is(name, "S_SL")) {
        // The unit conversion of the header's quantity.
        const double rate = num(M, "UnitRate") == 0 ? 1 : num(M, "UnitRate");
        if (is(name, "S_SLUnit")) {
            db::Field &base = M.FieldByName(QStringLiteral("S_SL"));
            const db::FieldEventSuspend off(base);
            base.setValue(num(M, "S_SLUnit") * rate);
        } else {
            db::Field &unit = M.FieldByName(QStringLiteral("S_SLUnit"));
            const db::FieldEventSuspend off(unit);
            unit.setValue(num(M, "S_SL") / rate);
        }
    }
    if (name.startsWith(QLatin1String("S_SL"), Qt::CaseInsensitive) && SqlDetail->Active()) {
        // The all-colour lines and every process follow the task's quantity.
        const db::ControlsDisabler lines(*SqlDetail);
        const db::Bookmark here = SqlDetail->GetBookmark();
        WithAllLines([&] {
            for (SqlDetail->First(); !SqlDetail->Eof(); SqlDetail->Next())
                if (SqlDetail->GetFieldValue(QStringLiteral("ParentColorbh")).toString().isEmpty()) {
                    SqlDetail->Edit();
                    SqlDetail->FieldByName(QStringLiteral("S_SLMach")).setValue(M.GetFieldValue(QStringLiteral("S_SLUnit")));
                    SqlDetail->Post();
                }
        });
        if (SqlDetail->BookmarkValid(here))
            SqlDetail->GotoBookmark(here);
        BillEventBillMasterSum(this);
        if (SqlProc->Active()) {
            const db::ControlsDisabler procs(*SqlProc);
            for (SqlProc->First(); !SqlProc->Eof(); SqlProc->Next()) {
                SqlProc->Edit();
                SqlProc->FieldByName(QStringLiteral("S_SL")).setValue(M.GetFieldValue(QStringLiteral("S_SL")));
                if (SqlProc->FieldByName(QStringLiteral("IdCol")).asInteger() == 1)
                    SqlProc->FieldByName(QStringLiteral("S_SLReceive")).setValue(M.GetFieldValue(QStringLiteral("S_SL")));
                SqlProc->Post();
            }
            SqlProc->First();
        }
    }
    if (M.FindField(QStringLiteral("S_SLUnf")))
        setIfDiffers(M, "S_SLUnf", std::max(num(M, "S_SL") - num(M, "S_SLFin"), 0.0));
}

void TBillPDMachining::SqlDetailNewRecord(db::DataSet &DataSet)
{
    TProductBill::SqlDetailNewRecord(DataSet);
    for (const char *f : {"S_SLUnit", "S_SL"}) {
        db::Field &q = SqlDetail->FieldByName(QLatin1String(f));
        const db::FieldEventSuspend off(q);
        q.setValue(0);
    }
    // A material typed by hand is needed for the whole task, as the lines the
    // task's quantity keeps in step: its quantity per product unit then gives
    // its total.
    if (db::Field *mach = SqlDetail->FindField(QStringLiteral("S_SLMach")); mach && SqlMaster->FindField(QStringLiteral("S_SLUnit"))) {
        const db::FieldEventSuspend off(*mach);
        mach->setValue(SqlMaster->GetFieldValue(QStringLiteral("S_SLUnit")));
    }
}

void TBillPDMachining::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    TProductBill::SqlDetailAfterOpen(DataSet);
    for (const char *f : {"S_SLSing", "S_SLMach", "ParentColorBh"})
        SqlDetail->SetFieldDefaultEvent(QLatin1String(f), false);
    SqlDetail->FilterEnable(LineFilter());
}

void TBillPDMachining::SqlDetailFieldChange(db::Field &Sender)
{
    TProductBill::SqlDetailFieldChange(Sender);
    TDataSetQm &D = *SqlDetail;
    const QString name = Sender.fieldName();
    D.SetFieldDefaultEvent(QStringLiteral("S_SLUnit"), false);
    if (is(name, "S_SLSing") || is(name, "S_SLMach")) {
        // Through the total's change event: the line calculation runs for it.
        D.FieldByName(QStringLiteral("S_SLUnit")).setValue(num(D, "S_SLMach") * num(D, "S_SLSing"));
    } else if (is(name, "S_SLUnit")) {
        db::Field &sing = D.FieldByName(QStringLiteral("S_SLSing"));
        const db::FieldEventSuspend off(sing);
        if (num(*SqlMaster, "S_SLUnit") != 0 && num(D, "S_SLMach") != 0)
            sing.setValue(RoundDec(num(D, "S_SLUnit") / num(D, "S_SLMach"), sing.size() > 0 ? sing.size() : 4));
    }
    const double eff = num(D, "S_SLDrawEff");
    const double diff = eff != 0 ? eff - num(D, "S_SL") : 0;
    if (num(D, "S_SLDrawDiff") != diff)
        D.FieldByName(QStringLiteral("S_SLDrawDiff")).setValue(diff);
}

void TBillPDMachining::BillEventBillGetPrice(QObject *)
{
    const TDataSetQm *goods = Engine().CurrentGoods;
    if (goods && goods->Active() && !goods->IsEmpty())
        SqlDetail->FieldByName(QStringLiteral("D_DJ")).setValue(goods->GetFieldValue(QStringLiteral("D_JH")));
}

void TBillPDMachining::BillEventBillMasterSum(QObject *Sender)
{
    TProductBill::BillEventBillMasterSum(Sender);
    setIfDiffers(*SqlMaster, "S_SLUnf", std::max(num(*SqlMaster, "S_SL") - num(*SqlMaster, "S_SLFin"), 0.0));
}

void TBillPDMachining::QmBtnSaveClick(QObject *Sender)
{
    PostPendingEdits();
    if (SqlProc->Active() && (SqlProc->State() == db::DataSetState::Edit || SqlProc->State() == db::DataSetState::Insert))
        SqlProc->Post();
    const double begin = SqlMaster->GetFieldValue(QStringLiteral("Begindate")).toDouble();
    const double end = SqlMaster->GetFieldValue(QStringLiteral("EndDate")).toDouble();
    if (begin > 0 && end > 0 && begin > end)
        RaiseMsg(QStringLiteral("#BillPdMachining1"));
    if (Product().isEmpty())
        RaiseMsg(QStringLiteral("#BillPdMachining2"));
    TProductBill::QmBtnSaveClick(Sender);
}

bool TBillPDMachining::onProcPage() const
{
    return PageControl2->currentWidget() == TabSheetProc;
}

void TBillPDMachining::QmBtnAddNewClick(QObject *Sender)
{
    if (onProcPage()) {
        SqlProc->Append();
        return;
    }
    TProductBill::QmBtnAddNewClick(Sender);
}

void TBillPDMachining::QmBtnDeleteClick(QObject *Sender)
{
    if (onProcPage()) {
        if (SqlProc->Active() && !SqlProc->IsEmpty())
            SqlProc->Delete();
        return;
    }
    if (SqlDetail->Active() && !SqlDetail->IsEmpty()
        && (num(*SqlDetail, "S_SLDraw") > 0 || num(*SqlDetail, "S_SLDrawRe") != 0))
        RaiseMsgFmt(QStringLiteral("@%s物料已经有领料或退料不允许删除！"), {SqlDetail->GetFieldValue(QStringLiteral("Hpbh")).toString()});
    TProductBill::QmBtnDeleteClick(Sender);
}

void TBillPDMachining::SqlRag2NewRecord(db::DataSet &)
{
    SqlRag2->FieldByName(QStringLiteral("BillMxGuid")).setValue(SqlMaster->GetFieldValue(QStringLiteral("IdenGuid")));
    SqlRag2->FieldByName(QStringLiteral("Hpbh")).setValue(Product());
    SqlRag2->FieldByName(QStringLiteral("LinkBillNo")).setValue(SqlMaster->GetFieldValue(QStringLiteral("LinkBillNo")));
    SqlRag2->FieldByName(QStringLiteral("LinkGuid")).setValue(db::Variant());
}

// A row keeps what is still to make of it and finds the plan's and the
// order's row of its colour and size.
void TBillPDMachining::SqlRag2BeforePost(db::DataSet &)
{
    TDataSetQm &R = *SqlRag2;
    const double open = std::max(0.0, num(R, "S_SL") - num(R, "s_slFin"));
    if (num(R, "S_SLUnf") != open)
        R.FieldByName(QStringLiteral("S_SLUnf")).setValue(open);
    const auto blank = [](const db::DataSet &ds, const char *f) { return ds.FieldByName(QLatin1String(f)).asString().isEmpty(); };
    TDataSetQm source(nullptr, QStringLiteral("RagSource"));
    if (!blank(*SqlMaster, "LinkGuid") && blank(R, "LinkGuid")
        && FindOneRag(QStringLiteral("Select LinkBillNo,LinkGuid, IdenGuid From CsMachProjectRag Where BillMxGuid=:P1 and ColorBh=:P2 and SizeBh=:P3"),
                      SqlMaster->GetFieldValue(QStringLiteral("LinkGuid")), source, &R)) {
        R.FieldByName(QStringLiteral("LinkGuid")).setValue(source.GetFieldValue(QStringLiteral("IdenGuid")));
        R.FieldByName(QStringLiteral("LinkOrderNo")).setValue(source.GetFieldValue(QStringLiteral("LinkBillNo")));
        R.FieldByName(QStringLiteral("LinkOrderGuid")).setValue(source.GetFieldValue(QStringLiteral("LinkGuid")));
    }
    if (!blank(*SqlMaster, "LinkOrderGuid") && blank(R, "LinkOrderGuid")
        && FindOneRag(QStringLiteral("SELECT IdenGuid FROM XSOrderRag Where BillMxGuid=:P1 and ColorBh=:P2 and SizeBh=:P3"),
                      SqlMaster->GetFieldValue(QStringLiteral("LinkOrderGuid")), source, &R)) {
        R.FieldByName(QStringLiteral("LinkOrderNo")).setValue(SqlMaster->GetFieldValue(QStringLiteral("LinkOrderNo")));
        R.FieldByName(QStringLiteral("LinkOrderGuid")).setValue(source.GetFieldValue(QStringLiteral("IdenGuid")));
    }
}

void TBillPDMachining::SqlRag2AfterPost(db::DataSet &)
{
    LockProduct();
}

// The product stays once the task came from a plan or has colour/size rows.
void TBillPDMachining::LockProduct()
{
    DBEditItembh->setReadOnly(QmEvent->QmReadOnly || !SqlMaster->GetFieldValue(QStringLiteral("LinkGuid")).isNull()
                              || (SqlRag2->Active() && !SqlRag2->IsEmpty()));
}

void TBillPDMachining::QmEventUpdateState(QObject *Sender)
{
    TProductBill::QmEventUpdateState(Sender);
    if (!SqlMaster->Active() || SqlMaster->IsEmpty())
        return;
    TDataSetQm &M = *SqlMaster;
    if (!QmEvent->QmReadOnly) {
        bool started = false;
        if (SqlProc->Active())
            for (SqlProc->First(); !SqlProc->Eof(); SqlProc->Next())
                started = started || num(*SqlProc, "S_Procing") != 0 || num(*SqlProc, "S_SLPass") != 0;
        DBEditWorkLine->setReadOnly(started);
        DBEditBom->setReadOnly(AnyLine([](const db::DataSet &l) { return l.FieldByName(QStringLiteral("S_SLDraw")).asFloat() != 0; }));
        LockProduct();
        DBEditUnit->setReadOnly(true);
    }
    QmLabelFinished->setVisible(num(M, "S_SLUnf") == 0 && num(M, "S_SLUnit") != 0 && !Product().isEmpty());
    if (Sender == QmBtnTabSwitch)
        LoadProductImages();
}

void TBillPDMachining::DBGridQm1QmSetColumnEvent(QObject *Sender)
{
    TProductBill::DBGridQm1QmSetColumnEvent(Sender);
    if (LineColumn(QStringLiteral("S_SLMach")))
        SetLineColumnVisible(QStringLiteral("S_SLMach"), false);
    if (DBGridQm1->readOnly())
        return;
    for (const char *f : {"D_DJ", "J_JE", "S_SLUnit", "S_SL", "Hpbh", "HpUnitName"})
        if (LineColumn(QLatin1String(f)))
            SetLineColumnReadOnly(QLatin1String(f), !acBillEditMater || (FPower && InSemicolonList(FPower->acReadOnlyMx, QLatin1String(f))));
}

QString TBillPDMachining::QmQueryExpGetWhereEx(QObject *Sender)
{
    const QString where = TProductBill::QmQueryExpGetWhereEx(Sender);
    return BrowseNarrowed(Sender) ? WithMainSupplier(where) : where;
}

QString TBillPDMachining::QmSelectBoxMasterGetWhereEx(QObject *)
{
    return QStringLiteral(" HpCalcTypeBase <> 5");
}

void TBillPDMachining::QmSelectBoxMasterSetTextAfter(db::Field *Sender, const QString &Text)
{
    TProductBill::QmSelectBoxMasterSetTextAfter(Sender, Text);
    if (Product().isEmpty())
        return;
    LoadProductDefaults();
    QmEventUpdateState(this);
}

void TBillPDMachining::LoadProductDefaults()
{
    TDataSetQm &M = *SqlMaster;
    edit(M);
    const QString code = Product();
    TDataSetQm unit(nullptr, QStringLiteral("ProductUnit"));
    OpenSQL(QStringLiteral("SELECT UnitName FROM HpdanEx WHERE Hpbh=:P1 AND UnitBasic=1"), {code}, &unit);
    if (!unit.IsEmpty())
        M.FieldByName(QStringLiteral("HpUnitName")).setValue(unit.GetFieldValue(QStringLiteral("UnitName")));
    // The default bill that is not an assembly recipe.
    TDataSetQm bom(nullptr, QStringLiteral("DefaultBom"));
    OpenSQL(QStringLiteral("SELECT * From HpListStru Where DefaId <>0 And IsZZBom =0 and  Hpbh =:P1"), {code}, &bom);
    auto of = [&bom](const QString &f) { return bom.IsEmpty() ? db::Variant() : bom.GetFieldValue(f); };
    ChooseBom(of(QStringLiteral("BillNo")).toString(), of(QStringLiteral("IdenGuid")),
              {of(QStringLiteral("BZ_HpListStru2")), of(QStringLiteral("BZ_HpListStru3")), of(QStringLiteral("BZ_HpListStru4"))});
    TDataSetQm route(nullptr, QStringLiteral("DefaultRouting"));
    OpenSQL(QStringLiteral("SELECT BillNo, IdenGuid From HpWorkLine \r\nWhere DefaID <> 0 and StopUse =0 and Hpbh=:P1"), {code}, &route);
    M.FieldByName(QStringLiteral("WorkLineBh")).setValue(route.IsEmpty() ? db::Variant(QString()) : route.GetFieldValue(QStringLiteral("BillNo")));
    M.FieldByName(QStringLiteral("WorkLineGuid")).setValue(route.IsEmpty() ? db::Variant() : route.GetFieldValue(QStringLiteral("IdenGuid")));
    LoadWorkLineProc();
}

// The chosen bill's key comes with its number: the lines, the process
// requirements and the pictures are those of the bill the task names.
void TBillPDMachining::QmSelectBoxHpListStruSetTextAfter(const QString &Text)
{
    TDataSetQm &M = *SqlMaster;
    TDataSetQm *row = QmSelectBoxHpListStru->SQLDataSet;
    edit(M);
    if (Text.isEmpty() || !row || !row->Active() || row->IsEmpty()) {
        M.FieldByName(QStringLiteral("LinkBomBillNo")).setValue(QString());
        M.FieldByName(QStringLiteral("LinkBomGuid")).setValue(db::Variant());
        return;
    }
    ChooseBom(row->GetFieldValue(QStringLiteral("BillNo")).toString(), row->GetFieldValue(QStringLiteral("IdenGuid")),
              {row->GetFieldValue(QStringLiteral("BZ_HpListStru2")), row->GetFieldValue(QStringLiteral("BZ_HpListStru3")),
               row->GetFieldValue(QStringLiteral("BZ_HpListStru4"))});
}

void TBillPDMachining::ChooseBom(const QString &billNo, const db::Variant &guid, const std::array<db::Variant, 3> &requirements)
{
    TDataSetQm &M = *SqlMaster;
    edit(M);
    M.FieldByName(QStringLiteral("LinkBomBillNo")).setValue(billNo);
    M.FieldByName(QStringLiteral("LinkBomGuid")).setValue(guid.toString().isEmpty() ? db::Variant() : guid);
    for (int i = 0; i < 3; ++i)
        M.FieldByName(QStringLiteral("BZ_PDMachining%1").arg(i + 2))
            .setValue(requirements[i].isNull() ? db::Variant(QString()) : requirements[i]);
    LoadBomDetail();
}

void TBillPDMachining::LoadBomDetail()
{
    TDataSetQm bom(nullptr, QStringLiteral("BomLines"));
    OpenSQL(QStringLiteral("Select * From HpListStruMx Where BillGuid=:P1"), {SqlMaster->GetFieldValue(QStringLiteral("LinkBomGuid"))}, &bom);
    const bool ask = QmSelectBoxDetail->IsMultiAsk;
    QmSelectBoxDetail->IsMultiAsk = false;
    const auto restore = qScopeGuard([this, ask] { QmSelectBoxDetail->IsMultiAsk = ask; });
    WithAllLines([&] {
        while (!SqlDetail->IsEmpty())
            SqlDetail->Delete();
        for (bom.First(); !bom.Eof(); bom.Next()) {
            SqlDetail->Append();
            SqlDetail->FieldByName(QStringLiteral("BZ_PDMachiningMx")).setValue(bom.GetFieldValue(QStringLiteral("BZ_HpListStruMx")));
            SqlDetail->FieldByName(QStringLiteral("WastageRate")).setValue(bom.GetFieldValue(QStringLiteral("WastageRate")));
            Engine().CurrentGoods->Close();
            QmSelectBoxDetailSetHpbh(SqlDetail->FieldByName(QStringLiteral("Hpbh")), bom.GetFieldValue(QStringLiteral("Hpbh")).toString(),
                                     bom.GetFieldValue(QStringLiteral("HpUnitName")).toString());
            SqlDetail->FieldByName(QStringLiteral("D_DJ")).setValue(bom.GetFieldValue(QStringLiteral("D_DJ")));
            SqlDetail->FieldByName(QStringLiteral("S_SLMach")).setValue(SqlMaster->GetFieldValue(QStringLiteral("S_SL")));
            SqlDetail->FieldByName(QStringLiteral("S_SLSing")).setValue(bom.GetFieldValue(QStringLiteral("S_SLSing")));
            SqlDetail->Post();
        }
    });
    SqlDetail->First();
    LoadProductImages();
}

// A task shows the process pictures of the bill of materials it was made from.
QString TBillPDMachining::ProcessPicturesKey() const
{
    return SqlMaster->GetFieldValue(QStringLiteral("LinkBomGuid")).toString();
}

void TBillPDMachining::LoadWorkLineProc()
{
    if (!SqlProc->Active())
        SqlProc->Open();
    while (!SqlProc->IsEmpty())
        SqlProc->Delete();
    TDataSetQm steps(nullptr, QStringLiteral("SQLWorkLine"));
    OpenSQL(QStringLiteral("SELECT HpWorkLineMx.BillGuid, HpWorkLineMx.IdCol, HpWorkLineMx.WorkProcBh, Item_WorkProc.ItemName AS WorkProcName, "
                           "HpWorkLineMx.WorkCenterBh, Item_WorkCenter.ItemName AS WorkCenterName, HpWorkLineMx.WorkerBh, RydanMx.Rymc AS WorkerName, "
                           "HpWorkLineMx.TimeQueue, HpWorkLineMx.TimeSetup, HpWorkLineMx.TimeWait, HpWorkLineMx.TimeMove, HpWorkLineMx.Timeoffset, "
                           "HpWorkLineMx.IsOutProc, HpWorkLineMx.OutSupplier, GysdanEx.Itemmc AS OutSuppName, HpWorkLineMx.CostPrice, "
                           "HpWorkLineMx.D_WorkPiece, HpWorkLineMx.D_WorkTime, HpWorkLineMx.WorkGroupBh, Item_WorkGroup.ItemName AS WorkGroupName, "
                           "HpWorkLineMx.bz_HpWorkLineMx, HpWorkLineMx.bz_HpWorkLineMx2, HpWorkLineMx.IDENGUID, HpWorkLineMx.IDENCOL "
                           "FROM HpWorkLineMx LEFT OUTER JOIN GysdanEx ON HpWorkLineMx.OutSupplier=GysdanEx.ItemBh "
                           "LEFT OUTER JOIN RydanMx ON HpWorkLineMx.WorkerBh=RydanMx.rybh "
                           "LEFT OUTER JOIN Item_WorkGroup ON HpWorkLineMx.WorkGroupBh=Item_WorkGroup.ItemBh "
                           "LEFT OUTER JOIN Item_WorkCenter ON HpWorkLineMx.WorkCenterBh=Item_WorkCenter.ItemBh "
                           "LEFT OUTER JOIN Item_WorkProc ON HpWorkLineMx.WorkProcBh=Item_WorkProc.ItemBh "
                           "Where BillGuid =:BillGuid"),
            {SqlMaster->GetFieldValue(QStringLiteral("WorkLineGuid"))}, &steps);
    steps.setIndexFieldNames(QStringLiteral("IdCol"));
    for (steps.First(); !steps.Eof(); steps.Next()) {
        const QString proc = steps.GetFieldValue(QStringLiteral("WorkProcBh")).toString();
        if (SqlProc->Locate(QStringLiteral("WorkProcBh"), db::Variant(proc)))
            continue;
        SqlProc->Append();
        for (const char *f : {"WorkProcBh", "WorkProcName", "WorkCenterBh", "WorkCenterName", "WorkGroupBh", "WorkGroupName",
                              "WorkerBh", "WorkerName", "TimeQueue", "TimeSetup", "TimeWait", "TimeMove", "IsOutProc",
                              "OutSupplier", "CostPrice", "D_WorkPiece", "D_WorkTime"})
            if (db::Field *to = SqlProc->FindField(QLatin1String(f)))
                to->setValue(steps.GetFieldValue(QLatin1String(f)));
        SqlProc->FieldByName(QStringLiteral("TimeOffset")).setValue(steps.GetFieldValue(QStringLiteral("Timeoffset")));
        SqlProc->FieldByName(QStringLiteral("BZ_PdMachiningProc")).setValue(steps.GetFieldValue(QStringLiteral("BZ_HpWorkLineMx")));
        SqlProc->FieldByName(QStringLiteral("BZ_PdMachiningProc2")).setValue(steps.GetFieldValue(QStringLiteral("BZ_HpWorkLineMx2")));
        SqlProc->Post();
    }
    SqlProc->First();
}

void TBillPDMachining::QmSelectBoxDetailSetTextAfter(db::Field &Sender, const QString &Text)
{
    TProductBill::QmSelectBoxDetailSetTextAfter(Sender, Text);
    if (SqlDetail->State() != db::DataSetState::Browse)
        SqlDetailFieldChange(SqlDetail->FieldByName(QStringLiteral("ParentColorBh")));
}

void TBillPDMachining::QmBtnXSOrderClick(QObject *Sender)
{
    const QString customer = SqlMaster->GetFieldValue(QStringLiteral("ItemBh")).toString();
    if (customer.isEmpty())
        RaiseMsg(QStringLiteral("#QmBillData_ValidItembh"));
    const QString where = QStringLiteral("XSOrder.ItemBh=%s and XSOrder.Runend=0 and XSOrderMx.MxRunEnd<>1 and S_SL>S_CSMachSL+S_PDMachSL")
                              .replace(QStringLiteral("%s"), SQLQuote(customer));
    if (TSelectForm *dialog = choose(Sender, "PDMachiningSelectXSOrder", where))
        TakeOrderLine(*dialog->SqlItem);
}

void TBillPDMachining::TakeOrderLine(db::DataSet &row)
{
    TDataSetQm &M = *SqlMaster;
    edit(M);
    auto from = [&row](const char *f) { return row.FieldByName(QLatin1String(f)).value(); };
    M.FieldByName(QStringLiteral("LinkBillNo")).setValue(QString());
    M.FieldByName(QStringLiteral("LinkUseNo")).setValue(QString());
    M.FieldByName(QStringLiteral("LinkGuid")).setValue(db::Variant());
    M.FieldByName(QStringLiteral("LinkOrderNo")).setValue(from("BillNo"));
    M.FieldByName(QStringLiteral("LinkOrderUseNo")).setValue(from("UseNo"));
    M.FieldByName(QStringLiteral("LinkOrderGuid")).setValue(from("IdenGuid"));
    M.FieldByName(QStringLiteral("LinkOrderNDate")).setValue(from("NDate"));
    M.FieldByName(QStringLiteral("LinkOrderEndDate")).setValue(from("EndDate"));
    M.FieldByName(QStringLiteral("KhOrderBillNo")).setValue(from("KhOrderBillNo"));
    M.FieldByName(QStringLiteral("bz_PdMachining")).setValue(from("BZ_XSOrderMx"));
    M.FieldByName(QStringLiteral("Hpbh")).setText(row.FieldByName(QStringLiteral("Hpbh")).asString());
    M.FieldByName(QStringLiteral("HpUnitName")).setValue(from("HpUnitName"));
    M.FieldByName(QStringLiteral("UnitRate")).setValue(from("UnitRate"));
    M.FieldByName(QStringLiteral("S_SLUnit"))
        .setValue(row.FieldByName(QStringLiteral("S_SLUnit")).asFloat() - row.FieldByName(QStringLiteral("S_CSMachSL")).asFloat()
                  - row.FieldByName(QStringLiteral("S_PDMachSL")).asFloat());
    QmEventUpdateState(this);
}

void TBillPDMachining::QmBtnMachProjectClick(QObject *Sender)
{
    if (TSelectForm *dialog = choose(Sender, "CsMachiningSelectProject", QString()))
        TakePlanLine(*dialog->SqlItem);
}

void TBillPDMachining::TakePlanLine(db::DataSet &row)
{
    TDataSetQm &M = *SqlMaster;
    edit(M);
    auto from = [&row](const char *f) { return row.FieldByName(QLatin1String(f)).value(); };
    M.FieldByName(QStringLiteral("LinkBillNo")).setValue(from("BillNo"));
    M.FieldByName(QStringLiteral("LinkUseNo")).setValue(from("UseNo"));
    M.FieldByName(QStringLiteral("LinkGuid")).setValue(from("IdenGuid"));
    M.FieldByName(QStringLiteral("LinkOrderNo")).setValue(from("LinkBillNo"));
    M.FieldByName(QStringLiteral("LinkOrderUseNo")).setValue(from("LinkUseNo"));
    M.FieldByName(QStringLiteral("LinkOrderGuid")).setValue(from("LinkGuid"));
    M.FieldByName(QStringLiteral("KhOrderBillNo")).setValue(from("KhOrderBillNo"));
    for (const char *f : {"LinkOrderNDate", "LinkOrderEndDate"})
        if (row.FindField(QLatin1String(f)))
            M.FieldByName(QLatin1String(f)).setValue(from(f));
    M.FieldByName(QStringLiteral("BZ_PDMachining")).setValue(from("BZ_CsMachProjectMx"));
    const QString order = M.GetFieldValue(QStringLiteral("LinkOrderNo")).toString();
    if (!order.isEmpty()) {
        TDataSetQm customer(nullptr, QStringLiteral("OrderCustomer"));
        OpenSQL(QStringLiteral("SELECT Itembh From XSOrder Where BillNo=:P1"), {order}, &customer);
        if (customer.RecordCount() == 1)
            M.FieldByName(QStringLiteral("ItemBh")).setValue(customer.GetFieldValue(QStringLiteral("Itembh")));
    }
    M.FieldByName(QStringLiteral("Hpbh")).setText(row.FieldByName(QStringLiteral("Hpbh")).asString());
    M.FieldByName(QStringLiteral("HpUnitName")).setValue(from("HpUnitName"));
    M.FieldByName(QStringLiteral("S_SLUnit"))
        .setValue(row.FieldByName(QStringLiteral("S_SLUnit")).asFloat() - row.FieldByName(QStringLiteral("S_CSMachSL")).asFloat()
                  - row.FieldByName(QStringLiteral("S_PDMachSL")).asFloat());
    QmEventUpdateState(this);
}

void TBillPDMachining::SqlProcNewRecord(db::DataSet &)
{
    TDataSetQm &P = *SqlProc;
    TDataSetQm &M = *SqlMaster;
    P.FieldByName(QStringLiteral("BillGuid")).setValue(M.GetFieldValue(QStringLiteral("IdenGuid")));
    P.FieldByName(QStringLiteral("BeginDatePlan")).setValue(M.GetFieldValue(QStringLiteral("Begindate")));
    P.FieldByName(QStringLiteral("EndDatePlan")).setValue(M.GetFieldValue(QStringLiteral("EndDate")));
    P.FieldByName(QStringLiteral("S_SL")).setValue(M.GetFieldValue(QStringLiteral("S_SLUnit")));
    const int id = P.RecordCount() + 1;
    P.FieldByName(QStringLiteral("IdCol")).setValue(id);
    P.FieldByName(QStringLiteral("IsAutoTrans")).setValue(1);
    // The first process receives the task's quantity in the base unit.
    if (id == 1) {
        P.FieldByName(QStringLiteral("S_SLReceive")).setValue(M.GetFieldValue(QStringLiteral("S_SL")));
        P.FieldByName(QStringLiteral("S_ProcNot")).setValue(M.GetFieldValue(QStringLiteral("S_SL")));
    }
}

void TBillPDMachining::SqlProcFieldChange(db::Field &Sender)
{
    TDataSetQm &P = *SqlProc;
    const QString name = Sender.fieldName();
    auto q = [&P](const char *f) { return P.FieldByName(QLatin1String(f)).asFloat(); };
    for (const char *f : {"S_SLPass", "S_SLLose", "S_SLReject1", "S_SLReject2", "S_SLTime"})
        if (is(name, f)) {
            P.FieldByName(QStringLiteral("IsRunEnd")).setValue(prod::ProcReported(q("S_SLPass"), q("S_SLLose"), q("S_SLReject1"), q("S_SLReject2")));
            break;
        }
    auto set = [&P](const char *f, double v) {
        db::Field &field = P.FieldByName(QLatin1String(f));
        v = RoundDec(v, field.size() > 0 ? field.size() : 4);
        if (field.asFloat() != v)
            field.setValue(v);
    };
    set("J_JEPiece", q("S_SLPass") * q("D_WorkPiece"));
    set("J_JETime", q("S_SLTime") * q("D_WorkTime"));
    set("S_ProcNot", prod::ProcNotDispatched(q("S_SLReceive"), q("S_Procing")));
    set("S_ProcUnf", prod::ProcUnfinished(q("S_Procing"), q("S_SLPass"), q("S_SLReject1"), q("S_SLReject2")));
}

void TBillPDMachining::MoveProc(int offset)
{
    MoveNumberedRow(*SqlProc, offset);
}

void TBillPDMachining::QmBtnProcStartClick(QObject *)
{
    TDataSetQm &P = *SqlProc;
    if (P.State() == db::DataSetState::Edit || P.State() == db::DataSetState::Insert)
        P.Post();
    if (!P.Active() || P.IsEmpty())
        return;
    // The dispatch is kept in the row and saved with the task.
    P.Edit();
    const QDateTime now = QmApplication ? QmApplication->GetServerTime() : QDateTime::currentDateTime();
    P.FieldByName(QStringLiteral("BeginDate")).setValue(db::Variant::fromDateTime(now));
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("DispatchDialog"));
    dialog.setWindowTitle(QmBtnProcStart->text());
    auto *grid = new QGridLayout(&dialog);
    auto *proc = ui::CreateNamed<TDBEditQm>(&dialog, "DBEditProcName");
    proc->setDataSource(DataSourceProc);
    proc->setDataField(QStringLiteral("WorkProcName"));
    proc->setReadOnlyDe(true);
    auto *qty = ui::CreateNamed<TDBNumberEditQm>(&dialog, "DBEditProcing");
    qty->setDataSource(DataSourceProc);
    qty->setDataField(QStringLiteral("S_Procing"));
    auto *start = ui::CreateNamed<TDBDateTimeEditQm>(&dialog, "DBDateProcBegin");
    start->setDataSource(DataSourceProc);
    start->setDataField(QStringLiteral("BeginDate"));
    const std::pair<const char *, QWidget *> rows[] = {{"派工工序", proc}, {"派工数量", qty}, {"开工时间", start}};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(rows[i].first), &dialog), i, 0);
        grid->addWidget(rows[i].second, i, 1);
    }
    auto *ok = ui::CreateNamed<TQmBtn>(&dialog, "QmBtn1", QStringLiteral("确定"));
    auto *back = ui::CreateNamed<TQmBtn>(&dialog, "QmBtn2", QStringLiteral("返回"));
    ok->OnClick = [&dialog, qty, start](QObject *) {
        qty->UpdateData();
        start->UpdateData();
        dialog.accept();
    };
    back->OnClick = [&dialog](QObject *) { dialog.reject(); };
    grid->addWidget(ok, 3, 0);
    grid->addWidget(back, 3, 1);
    qty->setFocus();
    if (RunDispatchDialog(dialog))
        P.Post();
    else
        P.Cancel();
}

void TBillPDMachining::QmBtnProcTransClick(QObject *)
{
    TDataSetQm &P = *SqlProc;
    if (P.Active() && (P.State() == db::DataSetState::Edit || P.State() == db::DataSetState::Insert))
        P.Post();
    // 1. nothing to do on a read-only grid or from the last process
    if (DBGridQm1->readOnly() || !P.Active() || P.IsEmpty())
        return;
    const int id = P.FieldByName(QStringLiteral("IdCol")).asInteger();
    if (id >= P.RecordCount())
        return;
    // 2., 3. before anything is asked
    if (HeaderIsNewRow() || QmBillCheckChang())
        RaiseMsg(QStringLiteral("#QmBillData15"));
    const double pass = num(P, "S_SLPass");
    if (pass == 0)
        RaiseMsg(QStringLiteral("@没有可以移交的合格数量!"));
    // The later processes in their order, the next one first.
    const QString source = P.GetFieldValue(QStringLiteral("IdenGuid")).toString();
    std::vector<std::tuple<int, QString, QString>> later;
    for (P.First(); !P.Eof(); P.Next())
        if (const int at = P.FieldByName(QStringLiteral("IdCol")).asInteger(); at > id) {
            const QString code = P.GetFieldValue(QStringLiteral("WorkProcBh")).toString();
            const QString name = P.GetFieldValue(QStringLiteral("WorkProcName")).toString();
            later.emplace_back(at, name.isEmpty() ? code : name, code);
        }
    std::sort(later.begin(), later.end());
    P.Locate(QStringLiteral("IdenGuid"), db::Variant(source));

    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("TransferDialog"));
    dialog.setWindowTitle(P.GetFieldValue(QStringLiteral("WorkProcName")).toString());
    auto *grid = new QGridLayout(&dialog);
    auto *target = ui::CreateNamed<QComboBox>(&dialog, "DBComboBoxProcTo");
    for (const auto &[at, name, code] : later)
        target->addItem(name, code);
    auto *qty = ui::CreateNamed<QLineEdit>(&dialog, "DBEditTransQty");
    auto *limit = new QDoubleValidator(0, pass, 4, qty);
    limit->setNotation(QDoubleValidator::StandardNotation);
    qty->setValidator(limit);
    qty->setText(QString::number(pass));
    auto *targetLabel = new QLabel(QStringLiteral("移交到工序"), &dialog);
    targetLabel->setBuddy(target);
    auto *qtyLabel = new QLabel(QStringLiteral("移交的数量"), &dialog);
    qtyLabel->setBuddy(qty);
    grid->addWidget(targetLabel, 0, 0);
    grid->addWidget(target, 0, 1);
    grid->addWidget(qtyLabel, 1, 0);
    grid->addWidget(qty, 1, 1);
    auto *ok = ui::CreateNamed<TQmBtn>(&dialog, "QmBtnProcTransOk", QStringLiteral("确定"));
    auto *back = ui::CreateNamed<TQmBtn>(&dialog, "QmBtnProcTransBack", QStringLiteral("返回"));
    ok->setDefault(true);
    ok->OnClick = [&](QObject *) {
        try {
            TransferTo(target->currentData().toString(), qty->text().trimmed().toDouble());
            dialog.accept();
        } catch (const ui::Exception &e) {
            // The dialog stays for another quantity or process.
            P.Locate(QStringLiteral("IdenGuid"), db::Variant(source));
            MsgBox(QLatin1Char('@') + e.message(), ui::MB_OK | ui::MB_ICONERROR);
            qty->setFocus();
            qty->selectAll();
        }
    };
    back->OnClick = [&dialog](QObject *) { dialog.reject(); };
    grid->addWidget(ok, 2, 0);
    grid->addWidget(back, 2, 1);
    qty->setFocus();
    qty->selectAll();
    RunTransferDialog(dialog);
}

void TBillPDMachining::TransferTo(const QString &procBh, double qty)
{
    TDataSetQm &P = *SqlProc;
    // 2. the task is saved before its processes move on
    if (HeaderIsNewRow() || QmBillCheckChang())
        RaiseMsg(QStringLiteral("#QmBillData15"));
    if (num(P, "S_SLPass") == 0)
        RaiseMsg(QStringLiteral("@没有可以移交的合格数量!"));
    qty = std::min(qty, num(P, "S_SLPass"));
    const QString source = P.GetFieldValue(QStringLiteral("IdenGuid")).toString();
    if (!P.Locate(QStringLiteral("WorkProcBh"), db::Variant(procBh))) {
        P.Locate(QStringLiteral("IdenGuid"), db::Variant(source));
        return;
    }
    if (qty < num(P, "s_slTrans") || qty < num(P, "s_Procing")) {
        const QString name = P.GetFieldValue(QStringLiteral("WorkProcName")).toString();
        P.Locate(QStringLiteral("IdenGuid"), db::Variant(source));
        RaiseMsgFmt(QStringLiteral("@移交数量不能小于工序(%s)的移交数量和已派工数量！"), {name.isEmpty() ? procBh : name});
    }
    P.Edit();
    P.FieldByName(QStringLiteral("S_SLReceive")).setValue(qty);
    if (P.FieldByName(QStringLiteral("BeginDate")).isNull() && MyLocale.LoginDate.isValid())
        P.FieldByName(QStringLiteral("BeginDate")).setValue(db::Variant::fromDateTime(MyLocale.LoginDate));
    P.Post();
    P.Locate(QStringLiteral("IdenGuid"), db::Variant(source));
    P.Edit();
    P.FieldByName(QStringLiteral("s_slTrans")).setValue(qty);
    P.FieldByName(QStringLiteral("s_slTransNot")).setValue(num(P, "S_SLPass") - qty);
    P.Post();
    P.ApplyUpdatesEx(true);
}
