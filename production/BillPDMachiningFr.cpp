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
#include "core/QmServerClock.h"
#include "core/QmUserPowers.h"
#include "core/QmVCLUtils.h"
#include <QScopeGuard>

#include <algorithm>
#include "documents/WindowKit.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/MessageBox.h"
#include "production/HandleValues.h"
#include "production/ProductionRules.h"
#include "production/ProductionSelections.h"
#include "production/GoodsRows.h"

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

// One row per header editor: the label's object name, caption and maker, the editor's name and
// maker, the bound field, the header row it sits in, its width and its mode. Makers written as
// into<> also keep the widget in a member, because SetupUi or the rules reach it later; plain<>
// widgets are known by name alone. The check boxes have no label and carry the caption themselves.
const kit::FieldRow<X> kHeader[] = {
    {"QmLabelUnit", "单位", plain<QLabel>, "DBEditUnit", into<&X::DBEditUnit>, "HpUnitName", 1, 60, kit::ReadOnly},
    {"QmLabelQty", "加工数量", plain<QLabel>, "DBEditQty", into<&X::DBEditQty>, "S_SLUnit", 1, 80},
    {"QmLabelFin", "完工数量", plain<QLabel>, "DBEditFin", plain<TDBNumberEditQm>, "S_SLFin", 1, 70, kit::Display},
    {"QmLabelUnf", "未完数量", plain<QLabel>, "DBEditUnf", plain<TDBNumberEditQm>, "S_SLUnf", 1, 70, kit::Display},
    {"QmLabelBegin", "开工日期", plain<QLabel>, "DBDateBegin", plain<TDBDateTimeEditQm>, "Begindate", 1, 100},
    {"QmLabelEnd", "完工日期", plain<QLabel>, "DBDateEnd", plain<TDBDateTimeEditQm>, "EndDate", 1, 100},
    {"QmLabelWorkGroup", "首班组&M", plain<QLabel>, "DBEditWorkGroup", into<&X::DBEditWorkGroup>, "WorkGroupBh", 1, 90},
    {"QmLabelCustomer", "客户", plain<QLabel>, "DBEditCustomer", into<&X::DBEditCustomer>, "ItemBh", 1, 80},
    // The demand the task was made for: written by "调入订单" and "调入计划单".
    {"QmLabelOrder", "销售订单号", plain<QLabel>, "DBEditOrder", plain<TDBEditQm>, "LinkOrderNo", 2, 120, kit::Display},
    {"QmLabelOrderUseNo", "订单自定号", into<&X::QmLabelOrderUseNo>, "DBEditOrderUseNo", plain<TDBEditQm>, "LinkOrderUseNo", 2, 100,
     kit::Display},
    {"QmLabelKhOrder", "客户订单号", into<&X::QmLabelKhOrder>, "DBEditKhOrder", plain<TDBEditQm>, "KhOrderBillNo", 2, 110},
    {"QmLabelOrderDate", "订单日期", plain<QLabel>, "DBDateOrder", plain<TDBDateTimeEditQm>, "LinkOrderNDate", 2, 90, kit::Display},
    {"QmLabelOrderEndDate", "订单交期", plain<QLabel>, "DBDateOrderEnd", plain<TDBDateTimeEditQm>, "LinkOrderEndDate", 2, 90,
     kit::Display},
    {"QmLabelPlan", "生产计划单", plain<QLabel>, "DBEditPlan", plain<TDBEditQm>, "LinkBillNo", 2, 120, kit::Display},
    {"QmLabelPlanUseNo", "计划自定号", plain<QLabel>, "DBEditPlanUseNo", plain<TDBEditQm>, "LinkUseNo", 2, 100, kit::Display},
    {"QmLabelBom", "BOM单号", plain<QLabel>, "DBEditBom", into<&X::DBEditBom>, "LinkBomBillNo", 3, 150},
    {"QmLabelWorkLine", "工艺路线", plain<QLabel>, "DBEditWorkLine", into<&X::DBEditWorkLine>, "WorkLineBh", 3, 120},
    // Kept with the task for the cloth trade, used by no rule.
    {"QmLabelMateType", "布种", plain<QLabel>, "DBEditMateType", plain<TDBEditQm>, "MateType", 3, 100},
    {"QmLabelMachPrice", "加工费", plain<QLabel>, "DBEditMachPrice", plain<TDBNumberEditQm>, "D_DJMach", 3, 70},
    {"QmLabelMateIng", "成分产地标", plain<QLabel>, "DBEditMateIng", plain<TDBEditQm>, "MateIng", 3, 150},
    {"QmLabelCostPrice", "成本价", plain<QLabel>, "DBEditCostPrice", plain<TDBNumberEditQm>, "Cost_Price", 3, 80, kit::Display},
    // Set by the server once the receipts brought in the whole quantity.
    {nullptr, "验收入仓完毕", nullptr, "DBCheckBoxRunEnd", plain<TDBCheckBoxQm>, "RunEnd", 3, 0, kit::Display},
    {nullptr, "领料关闭", nullptr, "DBCheckBoxEndDraw", plain<TDBCheckBoxQm>, "IsEndDraw", 3},
    {nullptr, "暂停执行", nullptr, "DBCheckBoxRunCancel", plain<TDBCheckBoxQm>, "runcancel", 3},
};

// Only creation is described here. The click handlers are attached in SetupUi after kit::Build has
// filled the members.
const kit::ButtonRow<X> kButtons[] = {
    {"QmBtnXSOrder", "调入订单", into<&X::QmBtnXSOrder>},
    {"QmBtnMachProject", "调入计划单", into<&X::QmBtnMachProject>},
};

// Each row ties a pick list to the task field it fills, named in the last column. The narrowing
// conditions and the follow-up work after a choice are added in SetupUi, since they depend on the
// current product.
const kit::LookupRow<X> kLookups[] = {
    {"QmSelectBoxItembh", &X::QmSelectBoxItembh, "KhdanEx", "ItemBh", "Itemmc", "KHDANSELECT", "itembh"},
    {"QmSelectBoxHpListStru", &X::QmSelectBoxHpListStru, "HpListStru", "BillNo", "FVersion", "HpListStru", "LinkBomBillNo"},
    {"QmSelectBoxWorkLine", &X::QmSelectBoxWorkLine, "HpWorkLine", "BillNo", "WorkLineName", "HpWorkLine", "WorkLineBh"},
    {"QmSelectWorkGroup", &X::QmSelectWorkGroup, "Item_WorkGroup", "Itembh", "ItemName", "Item_WorkGroup", "WorkGroupBh"},
};

// Opens the row for editing only from Browse. A row already being inserted or edited is left
// alone, so the helper can be called before any write without disturbing a pending record.
void edit(TDataSetQm &ds)
{
    if (ds.State() == db::DataSetState::Browse)
        ds.Edit();
}

// Rounds to the field's own decimals, or to 4 when it declares none, and writes only on a real
// change. With 2 decimals 3.14159 becomes 3.14; if the field already holds 3.14 the dataset is not
// put into edit and no change event follows. That is also what ends the chain when a change
// handler writes a value derived from its own input.
void setIfDiffers(TDataSetQm &ds, const fields::Num &f, double v)
{
    v = RoundDec(v, f->size() > 0 ? f->size() : 4);
    if (f.num() != v) {
        edit(ds);
        f.set(v);
    }
}

// A routing step as the task's copy of the routing reads it: the step's
// columns and the names joined to them.
struct RoutingStep : billtables::HpWorkLineMx
{
    fields::Text WorkProcName{"WorkProcName"};
    fields::Text WorkCenterName{"WorkCenterName"};
    fields::Text WorkGroupName{"WorkGroupName"};

    // Hides the base Bind, so the base must be called here or the step's own columns would stay
    // unbound. The three names exist only in a query that joins them, as the one in
    // LoadWorkLineProc does.
    void Bind(const db::DataSet &ds)
    {
        billtables::HpWorkLineMx::Bind(ds);
        WorkProcName.bind(ds);
        WorkCenterName.bind(ds);
        WorkGroupName.bind(ds);
    }
};

// Folds "no dialog result" and "no row chosen" into one null, so a caller tests once and may then
// read SqlItem's current row.
TSelectForm *choose(QObject *button, const char *alias, const QString &condition)
{
    TSelectForm *dialog = SelectDataChosen(button, QLatin1String(alias), condition, true);
    return dialog && !dialog->SqlItem->IsEmpty() ? dialog : nullptr;
}

}  // namespace

// Process rows and colour/size rows hang on the master through BillGuid. The piece-rate reports
// get neither key nor parent: they belong to a single process row and are reopened by
// SqlProcAfterScroll.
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

// The base has to build its widgets first, because this method hides some of them, adds to their
// layout and sets focus controls on the rest. The dataset handlers are attached here too, so they
// must be in place before the tables are opened.
void TBillPDMachining::SetupUi()
{
    TProductBill::SetupUi();
    DBEditCkbh->hide();
    QmLabelCkmc->hide();
    DBEditTaxRate->hide();
    QmLabelTaxRate->hide();
    DBComboBoxTaxType->hide();
    kit::Places places = BillPlaces();
    // The rows of kHeader numbered 3 need this extra header row, so it is pushed before kit::Build
    // places the editors.
    places.header.push_back(AddHeaderRow("HeaderRow3"));
    kit::Build(*this, places, {.header = kHeader, .footer = {}, .buttons = kButtons, .menuName = nullptr, .menu = nullptr,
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
    // Evaluated whenever the list asks for its condition, not once here, so it follows the product
    // the task has at that moment.
    QmSelectBoxHpListStru->OnGetWhereEx = [this](QObject *, db::Field *) {
        return QStringLiteral("HpListStru.Hpbh =") + SQLQuote(Product());
    };
    QmSelectBoxHpListStru->OnSetTextAfter = [this](db::Field *, const QString &text) { QmSelectBoxHpListStruSetTextAfter(text); };
    QmSelectBoxWorkLine->OnGetWhereEx = [this](QObject *, db::Field *) {
        return QStringLiteral("HpWorkLine.hpbh=") + SQLQuote(Product()) + QStringLiteral(" or ") + QStringLiteral("HpWorkLine.Hpbh=''");
    };
    // Number and key of the routing are kept as a pair. An emptied choice clears both and returns,
    // leaving the process rows as they are; a real choice stores the key first, because
    // LoadWorkLineProc queries the steps by Head.WorkLineGuid and replaces the process rows.
    QmSelectBoxWorkLine->OnSetTextAfter = [this](db::Field *, const QString &text) {
        TDataSetQm *row = QmSelectBoxWorkLine->SQLDataSet;
        edit(*SqlMaster);
        if (text.isEmpty() || !row || !row->Active() || row->IsEmpty()) {
            Head.WorkLineBh.set(QString());
            Head.WorkLineGuid.setValue(db::Variant());
            return;
        }
        billtables::HpWorkLine routing;
        routing.Bind(*row);
        Head.WorkLineBh.set(routing.BillNo.text());
        Head.WorkLineGuid.setValue(routing.IdenGuid.value());
        LoadWorkLineProc();
    };
    QmSelectBoxItembh->OnSetTextAfter = [](db::Field *f, const QString &) {
        if (f)
            FieldLinkValue(*f, QStringLiteral("KhdanEx"), QStringLiteral("GysdanEx.*;KhdanEx.*"));
    };
    // The process rows and their buttons.
    QVBoxLayout *page = AddPage("TabSheetProc", QStringLiteral("工序跟踪"), &TabSheetProc);
    auto *bar = new QHBoxLayout;
    // The tuples pair each member pointer with its object name and caption, so one loop creates
    // the button, stores it and places it in the bar from left to right.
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
    // The report set is closed and opened for each process row, so its grid columns are set up
    // again after every open.
    SQLPEPieceRateMx->AfterOpen = [this](db::DataSet &) { GridEx().InitGridColumns(DBGridReport); };
    QmBtnProcUp->OnClick = [this](QObject *) { MoveProc(-1); };
    QmBtnProcDown->OnClick = [this](QObject *) { MoveProc(1); };
    QmBtnProcTrans->OnClick = [this](QObject *s) { QmBtnProcTransClick(s); };
    QmBtnProcStart->OnClick = [this](QObject *s) { QmBtnProcStartClick(s); };
    // Both dialogs are run through a replaceable callable instead of calling exec() in the
    // handlers. The dispatch handler depends on the returned bool to post or cancel; the transfer
    // handler ignores it.
    RunDispatchDialog = [](QDialog &dialog) { return dialog.exec() == QDialog::Accepted; };
    RunTransferDialog = [](QDialog &dialog) { return dialog.exec() == QDialog::Accepted; };
    QmBtnXSOrder->OnClick = [this](QObject *s) { QmBtnXSOrderClick(s); };
    QmBtnMachProject->OnClick = [this](QObject *s) { QmBtnMachProjectClick(s); };
    QVBoxLayout *memos = AddPage("TabSheet6", QStringLiteral("工艺要求"), nullptr);
    // AddPage was given no member to fill, so the page is taken as the last one of PageControl2.
    // No other page may be added between that call and this loop. The object name is the prefix
    // plus the field, for example DBMemoBZ_PDMachining2.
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
    // Deleting a row shares the AfterPost handler, because both events can change whether any
    // colour/size row exists, and the product lock depends on that.
    SqlRag2->AfterOpen = [this](db::DataSet &ds) { Rows.Bind(ds); };
    SqlRag2->OnNewRecord = [this](db::DataSet &ds) { SqlRag2NewRecord(ds); };
    SqlRag2->BeforePost = [this](db::DataSet &ds) { SqlRag2BeforePost(ds); };
    SqlRag2->AfterPost = [this](db::DataSet &ds) { SqlRag2AfterPost(ds); };
    SqlRag2->AfterDelete = [this](db::DataSet &ds) { SqlRag2AfterPost(ds); };
    SqlProc->OnNewRecord = [this](db::DataSet &ds) { SqlProcNewRecord(ds); };
    SqlProc->OnFieldChange = [this](db::Field &f) { SqlProcFieldChange(f); };
    SqlProc->AfterScroll = [this](db::DataSet &ds) { SqlProcAfterScroll(ds); };
    SqlProc->AfterOpen = [this](db::DataSet &) {
        Proc.Bind(*SqlProc);
        ProcName.bind(*SqlProc);
        // The command text orders by IdenCol, but the working order of the processes is IdCol,
        // which the move buttons and the transfer rely on, so the open set is sorted again here.
        SqlProc->setSort(Proc.IdCol.name());
        const auto &P = Proc;
        // These nine fields are the inputs of SqlProcFieldChange, which derives the pay, the open
        // quantities and the finished mark from them. A new input to those formulas belongs in
        // this list as well.
        for (const fields::Num *f : {&P.S_SLReceive, &P.S_Procing, &P.S_SLPass, &P.S_SLLose, &P.S_SLReject1, &P.S_SLReject2,
                                     &P.S_SLTime, &P.D_WorkPiece, &P.D_WorkTime})
            SqlProc->SetFieldDefaultEvent(f->name(), false);
        GridEx().InitGridColumns(DBGridWorkLine);
    };
    Q_UNUSED(product);
}

// The commands are completed before the base runs, so they are ready for anything it does with the
// datasets. The process query ends in "WHERE PDMachiningProc.BillGuid=:IdenGuid ORDER By
// PDMachiningProc.IdenCol", where the parameter bears the name of the master's key field.
void TBillPDMachining::FormCreate(QObject *Sender)
{
    SqlProc->SetCommandText(GetDBSetSQL(SqlProc) + QStringLiteral("\r\n") + QStringLiteral(" WHERE ") + QStringLiteral("PDMachiningProc")
                            + QStringLiteral(".") + QStringLiteral("BillGuid") + QStringLiteral("=:") + QStringLiteral("IdenGuid")
                            + QStringLiteral("\r\n") + QStringLiteral(" ORDER ") + QStringLiteral(" By ") + QStringLiteral("PDMachiningProc")
                            + QStringLiteral(".IdenCol"));
    SqlRag2->SetCommandText(GetDBSetSQL(SqlRag2) + QStringLiteral("\r\n") + QStringLiteral(" WHERE ") + QStringLiteral("PDMachiningRag")
                            + QStringLiteral(".") + QStringLiteral("BillGuid") + QStringLiteral("=:") + QStringLiteral("IdenGuid"));
    SQLPEPieceRateMx->SetCommandText(GetDBSetSQL(SQLPEPieceRateMx));
    // Without a running application the right is granted and no user power is looked up.
    // DBGridQm1QmSetColumnEvent uses the result to open or close the price, quantity and product
    // columns.
    acBillEditMater = !AppRunning() || UserHasPower(Name(), QStringLiteral("acBillEditMater"), false);
    SqlMaster->inKeepField = QStringLiteral("Cost_Price");
    TProductBill::FormCreate(Sender);
}

// Shows the reports of the process under the cursor by closing the query, refilling its parameters
// and opening it again. When there is no process row the parameters are still overwritten, so the
// key of the row shown before does not linger. Each parameter is looked up first, as the command
// may lack it.
void TBillPDMachining::SqlProcAfterScroll(db::DataSet &)
{
    SQLPEPieceRateMx->Close();
    const bool any = SqlProc->Active() && !SqlProc->IsEmpty();
    if (db::Param *p = SQLPEPieceRateMx->FindParam(QStringLiteral("IdenGuid")))
        p->value = any ? Proc.IdenGuid.value() : db::Variant(QString());
    // A missing process code is passed as empty text instead of null, since an SQL comparison with
    // null matches no row whatever the column holds.
    if (db::Param *p = SQLPEPieceRateMx->FindParam(QStringLiteral("WorkProcBh"))) {
        const db::Variant proc = any ? db::Variant(Proc.WorkProcBh.text()) : db::Variant();
        p->value = proc.isNull() ? db::Variant(QString()) : proc;
    }
    SQLPEPieceRateMx->Open();
}

// Begin and end both start as the login day, which satisfies the date check in QmBtnSaveClick
// because equal days pass. Without a valid login date both stay null, and that check skips them.
// The rate of 1 makes unit and base quantity equal until a unit with another rate is taken.
void TBillPDMachining::SqlMasterNewRecord(db::DataSet &DataSet)
{
    TProductBill::SqlMasterNewRecord(DataSet);
    const db::Variant day = Session().Locale.LoginDate.isValid() ? db::Variant::fromDateTime(Session().Locale.LoginDate) : db::Variant();
    Head.Begindate.setValue(day);
    Head.EndDate.setValue(day);
    Head.UnitRate->setValue(1);
}

// The header handles are bound before the base handler runs, so anything it triggers in this class
// can already read Head.
void TBillPDMachining::SqlMasterAfterOpen(db::DataSet &DataSet)
{
    Head.Bind(*SqlMaster);
    TProductBill::SqlMasterAfterOpen(DataSet);
    // The two quantities are converted into each other by SqlMasterFieldChange, so their default
    // events are switched off.
    for (const fields::Num *f : {&Head.S_SLUnit, &Head.S_SL})
        SqlMaster->SetFieldDefaultEvent(f->name(), false);
    // An account names the order's own number and the customer's in its dictionary.
    for (const auto &[label, field] : {std::pair{QmLabelOrderUseNo, &Head.LinkOrderUseNo}, std::pair{QmLabelKhOrder, &Head.KhOrderBillNo}})
        if (const db::Field *f = field->field(); f && !f->displayLabel().isEmpty() && f->displayLabel() != f->fieldName())
            label->setText(f->displayLabel());
}

// A quantity change runs in a fixed order: first the other unit is brought in line, then the
// material lines, then the sums, then the processes, and last the unfinished quantity. The later
// steps read the converted values. With a rate of 12, entering 5 units gives 60 in the base unit,
// and entering 30 in the base unit gives 2.5 units; a rate of 0 counts as 1.
void TBillPDMachining::SqlMasterFieldChange(db::Field &Sender)
{
    TProductBill::SqlMasterFieldChange(Sender);
    const QString name = Sender.fieldName();
    TDataSetQm &M = *SqlMaster;
    const auto &H = Head;
    if (fields::isAny(Sender, {&H.S_SLUnit, &H.S_SL})) {
        // The unit conversion of the header's quantity.
        const double rate = H.UnitRate.num() == 0 ? 1 : H.UnitRate.num();
        if (H.S_SLUnit.is(Sender)) {
            // The target's event is suspended while it is written. Otherwise writing S_SL would
            // come back here and recompute S_SLUnit, the value just entered.
            const db::FieldEventSuspend off(*H.S_SL);
            H.S_SL.set(H.S_SLUnit.num() * rate);
        } else {
            const db::FieldEventSuspend off(*H.S_SLUnit);
            H.S_SLUnit.set(H.S_SL.num() / rate);
        }
    }
    // The test is on the name's beginning, so every header field starting with S_SL passes, the
    // finished and unfinished quantities included. With the lines closed, neither lines nor
    // processes are touched.
    if (name.startsWith(QLatin1String("S_SL"), Qt::CaseInsensitive) && SqlDetail->Active()) {
        // The all-colour lines and every process follow the task's quantity.
        const db::ControlsDisabler lines(*SqlDetail);
        // The loop moves the line cursor, so the user's row is remembered here and restored after
        // WithAllLines, provided the bookmark is still valid by then.
        const db::Bookmark here = SqlDetail->GetBookmark();
        WithAllLines([&] {
            for (SqlDetail->First(); !SqlDetail->Eof(); SqlDetail->Next())
                if (Lines.ParentColorBh.isEmpty()) {
                    // Lines bound to one colour are skipped by the test above, as their quantity
                    // does not follow the whole task. Writing S_SLMach recalculates the line total
                    // through SqlDetailFieldChange.
                    SqlDetail->Edit();
                    Lines.S_SLMach.set(H.S_SLUnit.num());
                    SqlDetail->Post();
                }
        });
        if (SqlDetail->BookmarkValid(here))
            SqlDetail->GotoBookmark(here);
        BillEventBillMasterSum(this);
        if (SqlProc->Active()) {
            const db::ControlsDisabler procs(*SqlProc);
            for (SqlProc->First(); !SqlProc->Eof(); SqlProc->Next()) {
                // Every process carries the task's base quantity, but only number 1 receives it at
                // once. The later ones get theirs from TransferTo when the process before them
                // hands over.
                SqlProc->Edit();
                Proc.S_SL.set(H.S_SL.num());
                if (Proc.IdCol.integer() == 1)
                    Proc.S_SLReceive.set(H.S_SL.num());
                SqlProc->Post();
            }
            SqlProc->First();
        }
    }
    // The handle is tested because the field may be absent from the set. Over-delivery counts as
    // nothing left: 60 ordered and 70 finished gives 0, not -10.
    if (H.S_SLUnf)
        setIfDiffers(M, H.S_SLUnf, std::max(H.S_SL.num() - H.S_SLFin.num(), 0.0));
}

void TBillPDMachining::SqlDetailNewRecord(db::DataSet &DataSet)
{
    TProductBill::SqlDetailNewRecord(DataSet);
    // The zeros are written with the fields' events suspended, so an empty new line does not start
    // the line calculation.
    for (const fields::Num *f : {&Lines.S_SLUnit, &Lines.S_SL}) {
        const db::FieldEventSuspend off(**f);
        (*f)->setValue(0);
    }
    // A material typed by hand is needed for the whole task, as the lines the
    // task's quantity keeps in step: its quantity per product unit then gives
    // its total.
    if (Lines.S_SLMach && Head.S_SLUnit) {
        // Suspended for the same reason: the quantity per product unit is not known yet, and the
        // total is worked out once it is entered.
        const db::FieldEventSuspend off(*Lines.S_SLMach);
        Lines.S_SLMach.set(Head.S_SLUnit.num());
    }
}

void TBillPDMachining::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    Lines.Bind(*SqlDetail);
    TProductBill::SqlDetailAfterOpen(DataSet);
    for (const fields::Handle *f : {static_cast<const fields::Handle *>(&Lines.S_SLSing), static_cast<const fields::Handle *>(&Lines.S_SLMach),
                                    static_cast<const fields::Handle *>(&Lines.ParentColorBh)})
        SqlDetail->SetFieldDefaultEvent(f->name(), false);
    // From here on the open set may show only part of the lines. Code that has to reach all of
    // them goes through WithAllLines or AnyLine, as the loops in this class do.
    SqlDetail->FilterEnable(LineFilter());
}

// Keeps the total, S_SLMach and S_SLSing consistent in both directions. With S_SLMach 100 and
// S_SLSing 1.5 the total becomes 150; typing a total of 180 instead turns S_SLSing into 1.8.
void TBillPDMachining::SqlDetailFieldChange(db::Field &Sender)
{
    TProductBill::SqlDetailFieldChange(Sender);
    const auto &L = Lines;
    SqlDetail->SetFieldDefaultEvent(L.S_SLUnit.name(), false);
    if (fields::isAny(Sender, {&L.S_SLSing, &L.S_SLMach})) {
        // Through the total's change event: the line calculation runs for it.
        L.S_SLUnit.set(L.S_SLMach.num() * L.S_SLSing.num());
    } else if (L.S_SLUnit.is(Sender)) {
        db::Field &sing = *L.S_SLSing;
        // Without this the rounded quotient would overwrite the total just typed. A total of 10
        // over 3 gives 3.3333, and 3.3333 times 3 would put 9.9999 back. When either quantity is 0
        // no quotient exists and S_SLSing keeps its value.
        const db::FieldEventSuspend off(sing);
        if (Head.S_SLUnit.num() != 0 && L.S_SLMach.num() != 0)
            sing.setValue(RoundDec(L.S_SLUnit.num() / L.S_SLMach.num(), sing.size() > 0 ? sing.size() : 4));
    }
    // The difference is effective draw minus need, for instance 120 drawn against 100 needed gives
    // 20. As long as nothing effective was drawn it stays 0 instead of showing the whole need as a
    // shortage.
    const double eff = L.S_SLDrawEff.num();
    const double diff = eff != 0 ? eff - L.S_SL.num() : 0;
    if (L.S_SLDrawDiff.num() != diff)
        L.S_SLDrawDiff.set(diff);
}

// The line price comes from D_JH of the goods row the engine has loaded, without calling the base.
// With no goods row open the line keeps the price it has.
void TBillPDMachining::BillEventBillGetPrice(QObject *)
{
    const TDataSetQm *goods = Engine().CurrentGoods;
    if (goods && goods->Active() && !goods->IsEmpty())
        Lines.D_DJ.set(goodsrows::bound<goodsrows::Goods>(*goods).D_JH.num());
}

// Runs after the base sums and also from SqlMasterFieldChange, so the unfinished quantity is right
// whichever of the two paths changed the header.
void TBillPDMachining::BillEventBillMasterSum(QObject *Sender)
{
    TProductBill::BillEventBillMasterSum(Sender);
    setIfDiffers(*SqlMaster, Head.S_SLUnf, std::max(Head.S_SL.num() - Head.S_SLFin.num(), 0.0));
}

// Pending input is posted first so that the checks see what was typed last, and the open process
// row is posted so that it is saved with the task. The checks come before the base save, and a
// raised message therefore leaves the task unsaved.
void TBillPDMachining::QmBtnSaveClick(QObject *Sender)
{
    PostPendingEdits();
    if (SqlProc->Active() && (SqlProc->State() == db::DataSetState::Edit || SqlProc->State() == db::DataSetState::Insert))
        SqlProc->Post();
    // Dates are compared as numbers, and an empty one yields 0. The order is checked only when
    // both are filled.
    const double begin = Head.Begindate.value().toDouble();
    const double end = Head.EndDate.value().toDouble();
    if (begin > 0 && end > 0 && begin > end)
        RaiseMsg(QStringLiteral("#BillPdMachining1"));
    if (Product().isEmpty())
        RaiseMsg(QStringLiteral("#BillPdMachining2"));
    TProductBill::QmBtnSaveClick(Sender);
}

// The shared add and delete buttons act on the process rows while this page is in front, and on
// the material lines otherwise.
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

// A material line with drawn or returned quantity must stay, because stock movements already refer
// to it. The process branch returns before this check, since it deletes a different row.
void TBillPDMachining::QmBtnDeleteClick(QObject *Sender)
{
    if (onProcPage()) {
        if (SqlProc->Active() && !SqlProc->IsEmpty())
            SqlProc->Delete();
        return;
    }
    if (SqlDetail->Active() && !SqlDetail->IsEmpty()
        && (Lines.S_SLDraw.num() > 0 || Lines.S_SLDrawRe.num() != 0))
        RaiseMsgFmt(QStringLiteral("@%s物料已经有领料或退料不允许删除！"), {Lines.Hpbh.text()});
    TProductBill::QmBtnDeleteClick(Sender);
}

// The row is tied to the task's key and product. Its own plan link is left null on purpose:
// SqlRag2BeforePost searches for the matching plan row only while that link is empty.
void TBillPDMachining::SqlRag2NewRecord(db::DataSet &)
{
    Rows.BillMxGuid.setValue(Head.IdenGuid.value());
    Rows.Hpbh.set(Product());
    Rows.LinkBillNo.set(Head.LinkBillNo.text());
    Rows.LinkGuid.setValue(db::Variant());
}

// A row keeps what is still to make of it and finds the plan's and the
// order's row of its colour and size.
void TBillPDMachining::SqlRag2BeforePost(db::DataSet &)
{
    const auto &R = Rows;
    const auto &H = Head;
    // With 100 to make and 30 finished, 70 stay open; finishing 110 gives 0. The field is written
    // only if the value changes.
    const double open = std::max(0.0, R.S_SL.num() - R.s_slFin.num());
    if (R.S_SLUnf.num() != open)
        R.S_SLUnf.set(open);
    TDataSetQm source(nullptr, QStringLiteral("RagSource"));
    // Searched by the plan line's key plus the row's colour and size. A row that has found its
    // plan row keeps it, so later posts do not query again. The plan row also brings its order
    // number and order key, and with that key set the order search below is skipped.
    if (!H.LinkGuid.isEmpty() && R.LinkGuid.isEmpty()
        && FindOneRag(QStringLiteral("Select LinkBillNo,LinkGuid, IdenGuid From CsMachProjectRag Where BillMxGuid=:P1 and ColorBh=:P2 and SizeBh=:P3"),
                      H.LinkGuid.value(), source, SqlRag2)) {
        billtables::CsMachProjectRag plan;
        plan.Bind(source);
        R.LinkGuid.setValue(plan.IdenGuid.value());
        R.LinkOrderNo.set(plan.LinkBillNo.text());
        R.LinkOrderGuid.setValue(plan.LinkGuid.value());
    }
    // Reached by tasks taken straight from an order, and by plan rows whose own order key was
    // empty.
    if (!H.LinkOrderGuid.isEmpty() && R.LinkOrderGuid.isEmpty()
        && FindOneRag(QStringLiteral("SELECT IdenGuid FROM XSOrderRag Where BillMxGuid=:P1 and ColorBh=:P2 and SizeBh=:P3"),
                      H.LinkOrderGuid.value(), source, SqlRag2)) {
        billtables::XSOrderRag order;
        order.Bind(source);
        R.LinkOrderNo.set(H.LinkOrderNo.text());
        R.LinkOrderGuid.setValue(order.IdenGuid.value());
    }
}

// Adding the first row locks the product and deleting the last one may release it, so the lock is
// worked out anew after each change.
void TBillPDMachining::SqlRag2AfterPost(db::DataSet &)
{
    LockProduct();
}

// The product stays once the task came from a plan or has colour/size rows.
void TBillPDMachining::LockProduct()
{
    // Any of the three conditions is enough. Colour and size rows are created with the task's
    // product code, so changing the product under them would leave rows of another product behind.
    DBEditItembh->setReadOnly(QmEvent->QmReadOnly || !Head.LinkGuid.value().isNull()
                              || (SqlRag2->Active() && !SqlRag2->IsEmpty()));
}

void TBillPDMachining::QmEventUpdateState(QObject *Sender)
{
    TProductBill::QmEventUpdateState(Sender);
    if (!SqlMaster->Active() || SqlMaster->IsEmpty())
        return;
    if (!QmEvent->QmReadOnly) {
        // One process with dispatched or passed quantity fixes the routing. Choosing a routing
        // deletes all process rows in LoadWorkLineProc, which would take the recorded work with
        // them.
        bool started = false;
        if (SqlProc->Active())
            for (SqlProc->First(); !SqlProc->Eof(); SqlProc->Next())
                started = started || Proc.S_Procing.num() != 0 || Proc.S_SLPass.num() != 0;
        DBEditWorkLine->setReadOnly(started);
        // The lines are walked on their clone: the column is found there.
        fields::Num drawn = Lines.S_SLDraw;
        // One drawn line is enough to fix the bill of materials, because choosing a bill deletes
        // and rebuilds every line in LoadBomDetail.
        DBEditBom->setReadOnly(AnyLine([&drawn](const db::DataSet &l) {
            drawn.bind(l);
            return drawn.num() != 0;
        }));
        LockProduct();
        DBEditUnit->setReadOnly(true);
    }
    // A fresh or empty task also has nothing unfinished, so a quantity and a product are required
    // before the label may show.
    QmLabelFinished->setVisible(Head.S_SLUnf.num() == 0 && Head.S_SLUnit.num() != 0 && !Product().isEmpty());
    // The pictures are loaded on a tab switch only, not on each of the frequent state updates.
    if (Sender == QmBtnTabSwitch)
        LoadProductImages();
}

void TBillPDMachining::DBGridQm1QmSetColumnEvent(QObject *Sender)
{
    TProductBill::DBGridQm1QmSetColumnEvent(Sender);
    const auto &L = Lines;
    // S_SLMach is a working value behind the line total and is hidden even from users who may edit
    // materials.
    if (LineColumn(L.S_SLMach.name()))
        SetLineColumnVisible(L.S_SLMach.name(), false);
    if (DBGridQm1->readOnly())
        return;
    // These columns are read-only if the user lacks the material right or if the power lists the
    // column in acReadOnlyMx. Both outcomes are written, so a column locked earlier is opened
    // again when neither applies. A grid that is read-only as a whole never gets here.
    for (const fields::Handle *f : std::initializer_list<const fields::Handle *>{&L.D_DJ, &L.J_JE, &L.S_SLUnit, &L.S_SL, &L.Hpbh, &L.HpUnitName})
        if (LineColumn(f->name()))
            SetLineColumnReadOnly(f->name(), !acBillEditMater || (FPower && InSemicolonList(FPower->acReadOnlyMx, f->name())));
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

// The state is updated last, because the locks and the finished label depend on the lines and
// processes that LoadProductDefaults has just replaced.
void TBillPDMachining::QmSelectBoxMasterSetTextAfter(db::Field *Sender, const QString &Text)
{
    TProductBill::QmSelectBoxMasterSetTextAfter(Sender, Text);
    if (Product().isEmpty())
        return;
    LoadProductDefaults();
    QmEventUpdateState(this);
}

// Brings in the product's basic unit, its default bill and its default routing. The lines and
// processes of the former product are replaced even when the new one has no defaults, since
// ChooseBom and LoadWorkLineProc run in any case.
void TBillPDMachining::LoadProductDefaults()
{
    edit(*SqlMaster);
    const QString code = Product();
    TDataSetQm unit(nullptr, QStringLiteral("ProductUnit"));
    OpenSQL(QStringLiteral("SELECT UnitName FROM HpdanEx WHERE Hpbh=:P1 AND UnitBasic=1"), {code}, &unit);
    fields::Text unitName{"UnitName"};
    unitName.bind(unit);
    if (!unit.IsEmpty())
        Head.HpUnitName.set(unitName.text());
    // The default bill that is not an assembly recipe.
    TDataSetQm bom(nullptr, QStringLiteral("DefaultBom"));
    OpenSQL(QStringLiteral("SELECT * From HpListStru Where DefaId <>0 And IsZZBom =0 and  Hpbh =:P1"), {code}, &bom);
    billtables::HpListStru B;
    B.Bind(bom);
    // With no default bill every value is null, so ChooseBom clears the link and the requirement
    // texts instead of keeping those of the previous product.
    auto of = [&bom](const fields::Handle &f) { return bom.IsEmpty() ? db::Variant() : orZero(f); };
    ChooseBom(of(B.BillNo).toString(), of(B.IdenGuid), {of(B.bz_HpListStru2), of(B.bz_HpListStru3), of(B.bz_HpListStru4)});
    TDataSetQm route(nullptr, QStringLiteral("DefaultRouting"));
    OpenSQL(QStringLiteral("SELECT BillNo, IdenGuid From HpWorkLine \r\nWhere DefaID <> 0 and StopUse =0 and Hpbh=:P1"), {code}, &route);
    billtables::HpWorkLine W;
    W.Bind(route);
    Head.WorkLineBh.set(route.IsEmpty() ? QString() : W.BillNo.text());
    Head.WorkLineGuid.setValue(route.IsEmpty() ? db::Variant() : W.IdenGuid.value());
    LoadWorkLineProc();
}

// The chosen bill's key comes with its number: the lines, the process
// requirements and the pictures are those of the bill the task names.
void TBillPDMachining::QmSelectBoxHpListStruSetTextAfter(const QString &Text)
{
    TDataSetQm *row = QmSelectBoxHpListStru->SQLDataSet;
    edit(*SqlMaster);
    // An emptied choice drops the link only. The lines already loaded stay, as ChooseBom is not
    // reached.
    if (Text.isEmpty() || !row || !row->Active() || row->IsEmpty()) {
        Head.LinkBomBillNo.set(QString());
        Head.LinkBomGuid.setValue(db::Variant());
        return;
    }
    billtables::HpListStru B;
    B.Bind(*row);
    ChooseBom(B.BillNo.text(), B.IdenGuid.value(), {orZero(B.bz_HpListStru2), orZero(B.bz_HpListStru3), orZero(B.bz_HpListStru4)});
}

// Common end of both ways to a bill: the product's default and the pick list. LoadBomDetail reads
// the key from Head, so it must come after the key has been set.
void TBillPDMachining::ChooseBom(const QString &billNo, const db::Variant &guid, const std::array<db::Variant, 3> &requirements)
{
    edit(*SqlMaster);
    const auto &H = Head;
    H.LinkBomBillNo.set(billNo);
    // An empty key is stored as null, so that "no bill" has a single form in the header.
    H.LinkBomGuid.setValue(guid.toString().isEmpty() ? db::Variant() : guid);
    const fields::Text *kept[] = {&H.BZ_PDMachining2, &H.BZ_PDMachining3, &H.BZ_PDMachining4};
    for (int i = 0; i < 3; ++i)
        kept[i]->setValue(requirements[i].isNull() ? db::Variant(QString()) : requirements[i]);
    LoadBomDetail();
}

// Replaces all material lines with those of the linked bill. Nothing of the old lines is merged or
// kept, including those typed by hand.
void TBillPDMachining::LoadBomDetail()
{
    TDataSetQm bom(nullptr, QStringLiteral("BomLines"));
    OpenSQL(QStringLiteral("Select * From HpListStruMx Where BillGuid=:P1"), {Head.LinkBomGuid.value()}, &bom);
    billtables::HpListStruMx B;
    B.Bind(bom);
    // The lines are filled by the program, so the question about multiple matches is switched off.
    // The scope guard puts the previous setting back even when a line raises an exception.
    const bool ask = QmSelectBoxDetail->IsMultiAsk;
    QmSelectBoxDetail->IsMultiAsk = false;
    const auto restore = qScopeGuard([this, ask] { QmSelectBoxDetail->IsMultiAsk = ask; });
    // Deleting has to reach the lines the filter hides as well. Otherwise they would survive next
    // to the new bill's lines.
    WithAllLines([&] {
        while (!SqlDetail->IsEmpty())
            SqlDetail->Delete();
        for (bom.First(); !bom.Eof(); bom.Next()) {
            SqlDetail->Append();
            const auto &L = Lines;
            L.BZ_PDMachiningMx.set(B.BZ_HpListStruMx.text());
            L.WastageRate.set(B.WastageRate.num());
            // Closes the goods row of the line before, so that its data cannot be taken for the
            // product set next.
            Engine().CurrentGoods->Close();
            QmSelectBoxDetailSetHpbh(*L.Hpbh, B.Hpbh.text(), B.HpUnitName.text());
            // Set after the product, since choosing a product can write a price of its own through
            // BillEventBillGetPrice. The bill's price has to win.
            L.D_DJ.set(B.D_DJ.num());
            // Each of these two writes recalculates the total, so it is complete after the second:
            // S_SLMach 100 and S_SLSing 0.5 give 50.
            L.S_SLMach.set(Head.S_SL.num());
            L.S_SLSing.set(B.S_SLSing.num());
            SqlDetail->Post();
        }
    });
    SqlDetail->First();
    LoadProductImages();
}

// A task shows the process pictures of the bill of materials it was made from.
QString TBillPDMachining::ProcessPicturesKey() const
{
    return fields::text(Head.LinkBomGuid);
}

// Rebuilds the process rows from the routing whose key is in Head.WorkLineGuid. The old rows are
// deleted before the query, so a task without a routing, or with an empty one, ends up with no
// processes.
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
            {Head.WorkLineGuid.value()}, &steps);
    RoutingStep S;
    S.Bind(steps);
    // Appending numbers the processes in the order they arrive, so the steps have to be walked by
    // IdCol.
    steps.setIndexFieldNames(S.IdCol.name());
    // The process rows show the names their joins bring; the process's own
    // name is also the window's handle of it.
    fields::Text centreName = S.WorkCenterName, groupName = S.WorkGroupName;
    centreName.bind(*SqlProc);
    groupName.bind(*SqlProc);
    const auto &P = Proc;
    // Pairs of target and source field. A further routing column needs its pair here and also its
    // place in the query above.
    const std::pair<const fields::Handle *, const fields::Handle *> copied[] = {
        {&P.WorkProcBh, &S.WorkProcBh}, {&ProcName, &S.WorkProcName}, {&P.WorkCenterBh, &S.WorkCenterBh},
        {&centreName, &S.WorkCenterName}, {&P.WorkGroupBh, &S.WorkGroupBh}, {&groupName, &S.WorkGroupName},
        {&P.WorkerBh, &S.WorkerBh}, {&P.WorkerName, &S.WorkerName}, {&P.TimeQueue, &S.TimeQueue},
        {&P.TimeSetup, &S.TimeSetup}, {&P.TimeWait, &S.TimeWait}, {&P.TimeMove, &S.TimeMove},
        {&P.IsOutProc, &S.IsOutProc}, {&P.OutSupplier, &S.OutSupplier}, {&P.CostPrice, &S.CostPrice},
        {&P.D_WorkPiece, &S.D_WorkPiece}, {&P.D_WorkTime, &S.D_WorkTime}, {&P.TimeOffset, &S.Timeoffset},
        {&P.BZ_PdMachiningProc, &S.bz_HpWorkLineMx}, {&P.BZ_PdMachiningProc2, &S.bz_HpWorkLineMx2}};
    for (steps.First(); !steps.Eof(); steps.Next()) {
        // A process code is taken only once: steps A, B, A give the processes A and B. TransferTo
        // depends on this, as it finds its target by that code.
        if (SqlProc->Locate(P.WorkProcBh.name(), db::Variant(S.WorkProcBh.text())))
            continue;
        // SqlProcNewRecord runs here and assigns number, dates and quantities before the routing's
        // values are copied over. Numbers are therefore consecutive whatever the routing uses:
        // steps 10, 20 and 30 become 1, 2 and 3.
        SqlProc->Append();
        // A target that is not bound is passed over, so a process set lacking one of the name
        // columns still loads.
        for (const auto &[to, from] : copied)
            if (*to)
                to->setValue(orZero(*from));
        SqlProc->Post();
    }
    SqlProc->First();
}

void TBillPDMachining::QmSelectBoxDetailSetTextAfter(db::Field &Sender, const QString &Text)
{
    TProductBill::QmSelectBoxDetailSetTextAfter(Sender, Text);
    // ParentColorBh is neither a factor nor the total, so the call skips the quantity arithmetic
    // and refreshes only what does not depend on the sender, such as the draw difference. In
    // Browse there is no open row to write to.
    if (SqlDetail->State() != db::DataSetState::Browse)
        SqlDetailFieldChange(*Lines.ParentColorBh);
}

void TBillPDMachining::QmBtnXSOrderClick(QObject *Sender)
{
    const QString customer = Head.ItemBh.text();
    if (customer.isEmpty())
        RaiseMsg(QStringLiteral("#QmBillData_ValidItembh"));
    // Offers only unfinished lines of this customer with something left to produce. A line of 100
    // with 60 and 40 already in the two production quantities is not listed, because 100 is not
    // greater than 100.
    const QString where = QStringLiteral("XSOrder.ItemBh=%s and XSOrder.Runend=0 and XSOrderMx.MxRunEnd<>1 and S_SL>S_CSMachSL+S_PDMachSL")
                              .replace(QStringLiteral("%s"), SQLQuote(customer));
    if (TSelectForm *dialog = choose(Sender, "PDMachiningSelectXSOrder", where))
        TakeOrderLine(*dialog->SqlItem);
}

// Makes the task serve one order line, taking its references, product, unit and the quantity still
// uncovered.
void TBillPDMachining::TakeOrderLine(db::DataSet &row)
{
    edit(*SqlMaster);
    selections::OrderLine O;
    O.Bind(row);
    const auto &H = Head;
    // The plan link is cleared, since a task from an order must not keep an earlier plan. A
    // remaining LinkGuid would lock the product and send the colour/size rows looking in the wrong
    // plan.
    H.LinkBillNo.set(QString());
    H.LinkUseNo.set(QString());
    H.LinkGuid.setValue(db::Variant());
    H.LinkOrderNo.setValue(O.BillNo.value());
    H.LinkOrderUseNo.setValue(O.UseNo.value());
    H.LinkOrderGuid.setValue(O.IdenGuid.value());
    H.LinkOrderNDate.setValue(O.NDate.value());
    H.LinkOrderEndDate.setValue(O.EndDate.value());
    H.KhOrderBillNo.setValue(O.KhOrderBillNo.value());
    H.bz_PdMachining.setValue(O.BZ_XSOrderMx.value());
    // Product first, then unit and rate, then quantity. Whatever the product change writes, such
    // as its basic unit, is overwritten by the order's unit, and the quantity is converted with
    // the rate already in place.
    H.Hpbh->setText(O.Hpbh.text());
    H.HpUnitName.setValue(O.HpUnitName.value());
    H.UnitRate.setValue(O.UnitRate.value());
    // Only the uncovered rest is taken: 100 ordered less 30 and 20 in the two production
    // quantities gives 50.
    H.S_SLUnit.set(O.S_SLUnit.num() - O.S_CSMachSL.num() - O.S_PDMachSL.num());
    QmEventUpdateState(this);
}

void TBillPDMachining::QmBtnMachProjectClick(QObject *Sender)
{
    if (TSelectForm *dialog = choose(Sender, "CsMachiningSelectProject", QString()))
        TakePlanLine(*dialog->SqlItem);
}

// The plan line's own link fields name the order behind it, so they become the task's order fields
// while the plan's number and key go into LinkBillNo and LinkGuid. The latter locks the product.
void TBillPDMachining::TakePlanLine(db::DataSet &row)
{
    edit(*SqlMaster);
    selections::PlanLine C;
    C.Bind(row);
    const auto &H = Head;
    H.LinkBillNo.setValue(C.BillNo.value());
    H.LinkUseNo.setValue(C.UseNo.value());
    H.LinkGuid.setValue(C.IdenGuid.value());
    H.LinkOrderNo.setValue(C.LinkBillNo.value());
    H.LinkOrderUseNo.setValue(C.LinkUseNo.value());
    H.LinkOrderGuid.setValue(C.LinkGuid.value());
    H.KhOrderBillNo.setValue(C.KhOrderBillNo.value());
    // The two dates are copied only when the selection carries those columns; otherwise the task
    // keeps what it has.
    for (const auto &[to, from] : {std::pair{&H.LinkOrderNDate, &C.LinkOrderNDate}, std::pair{&H.LinkOrderEndDate, &C.LinkOrderEndDate}})
        if (*from)
            to->setValue(from->value());
    H.bz_PdMachining.setValue(C.BZ_CsMachProjectMx.value());
    const QString order = H.LinkOrderNo.text();
    if (!order.isEmpty()) {
        TDataSetQm customer(nullptr, QStringLiteral("OrderCustomer"));
        // The customer is taken from the order, and only if exactly one order has this number.
        // With none or several the customer stays unchanged.
        OpenSQL(QStringLiteral("SELECT Itembh From XSOrder Where BillNo=:P1"), {order}, &customer);
        billtables::XSOrder O;
        O.Bind(customer);
        if (customer.RecordCount() == 1)
            H.ItemBh.set(O.ItemBh.text());
    }
    // Same order as in TakeOrderLine: product, unit, then the remaining quantity.
    H.Hpbh->setText(C.Hpbh.text());
    H.HpUnitName.setValue(C.HpUnitName.value());
    H.S_SLUnit.set(C.S_SLUnit.num() - C.S_CSMachSL.num() - C.S_PDMachSL.num());
    QmEventUpdateState(this);
}

void TBillPDMachining::SqlProcNewRecord(db::DataSet &)
{
    const auto &P = Proc;
    const auto &H = Head;
    P.BillGuid.setValue(H.IdenGuid.value());
    P.BeginDatePlan.setValue(H.Begindate.value());
    P.EndDatePlan.setValue(H.EndDate.value());
    P.S_SL.set(H.S_SLUnit.num());
    // Counts the rows already there, so the first process gets 1 and is the one that receives the
    // task's quantity below.
    const int id = SqlProc->RecordCount() + 1;
    P.IdCol.set(id);
    P.IsAutoTrans.set(1);
    // The first process receives the task's quantity in the base unit.
    if (id == 1) {
        P.S_SLReceive.set(H.S_SL.num());
        P.S_ProcNot.set(H.S_SL.num());
    }
}

// Recomputes every derived value of the process row whichever input changed: 50 passed at 0.2 a
// piece gives 10 piece pay, and the dispatch and unfinished quantities come from the shared
// production rules.
void TBillPDMachining::SqlProcFieldChange(db::Field &Sender)
{
    const auto &P = Proc;
    if (fields::isAny(Sender, {&P.S_SLPass, &P.S_SLLose, &P.S_SLReject1, &P.S_SLReject2, &P.S_SLTime}))
        P.IsRunEnd->setValue(prod::ProcReported(P.S_SLPass.num(), P.S_SLLose.num(), P.S_SLReject1.num(), P.S_SLReject2.num()));
    // Writes only a changed, rounded value. The targets raise this same handler, and the
    // comparison is what lets it come to rest. No switch to edit is needed, because a field change
    // happens in a row already open.
    auto set = [](const fields::Num &f, double v) {
        v = RoundDec(v, f->size() > 0 ? f->size() : 4);
        if (f.num() != v)
            f.set(v);
    };
    set(P.J_JEPiece, P.S_SLPass.num() * P.D_WorkPiece.num());
    set(P.J_JETime, P.S_SLTime.num() * P.D_WorkTime.num());
    set(P.S_ProcNot, prod::ProcNotDispatched(P.S_SLReceive.num(), P.S_Procing.num()));
    set(P.S_ProcUnf, prod::ProcUnfinished(P.S_Procing.num(), P.S_SLPass.num(), P.S_SLReject1.num(), P.S_SLReject2.num()));
}

// -1 moves the current process up and 1 moves it down.
void TBillPDMachining::MoveProc(int offset)
{
    MoveNumberedRow(*SqlProc, offset);
}

void TBillPDMachining::QmBtnProcStartClick(QObject *)
{
    TDataSetQm &P = *SqlProc;
    // Earlier edits are posted first, so that cancelling the dialog takes back the dispatch alone.
    if (P.State() == db::DataSetState::Edit || P.State() == db::DataSetState::Insert)
        P.Post();
    if (!P.Active() || P.IsEmpty())
        return;
    // The dispatch is kept in the row and saved with the task.
    P.Edit();
    // The start time is the server's, not the workstation's. It is written into the row before the
    // dialog opens, so the bound editor shows it as the default, and Cancel discards it.
    const QDateTime now = ServerTime(Session());
    Proc.BeginDate.set(now);
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("DispatchDialog"));
    dialog.setWindowTitle(QmBtnProcStart->text());
    auto *grid = new QGridLayout(&dialog);
    auto *proc = ui::CreateNamed<TDBEditQm>(&dialog, "DBEditProcName");
    proc->setDataSource(DataSourceProc);
    proc->setDataField(ProcName.name());
    proc->setReadOnlyDe(true);
    auto *qty = ui::CreateNamed<TDBNumberEditQm>(&dialog, "DBEditProcing");
    qty->setDataSource(DataSourceProc);
    qty->setDataField(Proc.S_Procing.name());
    auto *start = ui::CreateNamed<TDBDateTimeEditQm>(&dialog, "DBDateProcBegin");
    start->setDataSource(DataSourceProc);
    start->setDataField(Proc.BeginDate.name());
    const std::pair<const char *, QWidget *> rows[] = {{"派工工序", proc}, {"派工数量", qty}, {"开工时间", start}};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(rows[i].first), &dialog), i, 0);
        grid->addWidget(rows[i].second, i, 1);
    }
    auto *ok = ui::CreateNamed<TQmBtn>(&dialog, "QmBtn1", QStringLiteral("确定"));
    auto *back = ui::CreateNamed<TQmBtn>(&dialog, "QmBtn2", QStringLiteral("返回"));
    // The editors are told to hand over their text before the dialog closes, as one that still has
    // the focus may not have written it to the row yet.
    ok->OnClick = [&dialog, qty, start](QObject *) {
        qty->UpdateData();
        start->UpdateData();
        dialog.accept();
    };
    back->OnClick = [&dialog](QObject *) { dialog.reject(); };
    grid->addWidget(ok, 3, 0);
    grid->addWidget(back, 3, 1);
    qty->setFocus();
    // Posting keeps the dispatch in the local row only; it reaches the database when the task is
    // saved.
    if (RunDispatchDialog(dialog))
        P.Post();
    else
        P.Cancel();
}

// Lets the user choose a later process and a quantity, then leaves the work to TransferTo. All
// conditions are tested before the dialog appears.
void TBillPDMachining::QmBtnProcTransClick(QObject *)
{
    TDataSetQm &P = *SqlProc;
    if (P.Active() && (P.State() == db::DataSetState::Edit || P.State() == db::DataSetState::Insert))
        P.Post();
    // 1. nothing to do on a read-only grid or from the last process
    if (DBGridQm1->readOnly() || !P.Active() || P.IsEmpty())
        return;
    const int id = Proc.IdCol.integer();
    // Numbers run from 1 to the row count, so the process whose number reaches the count has no
    // successor.
    if (id >= P.RecordCount())
        return;
    // 2., 3. before anything is asked
    if (HeaderIsNewRow() || QmBillCheckChang())
        RaiseMsg(QStringLiteral("#QmBillData15"));
    const double pass = Proc.S_SLPass.num();
    if (pass == 0)
        RaiseMsg(QStringLiteral("@没有可以移交的合格数量!"));
    // The later processes in their order, the next one first.
    const QString source = Proc.IdenGuid.text();
    // The number comes first in the tuple, so plain sorting puts the next process on top, where
    // the combo box preselects it. The code goes along as item data, and stands in for an empty
    // name.
    std::vector<std::tuple<int, QString, QString>> later;
    for (P.First(); !P.Eof(); P.Next())
        if (const int at = Proc.IdCol.integer(); at > id) {
            const QString code = Proc.WorkProcBh.text();
            const QString name = ProcName.text();
            later.emplace_back(at, name.isEmpty() ? code : name, code);
        }
    std::sort(later.begin(), later.end());
    // Listing the later processes moved the cursor. TransferTo takes the current row as its
    // source, so the cursor has to be back there before the dialog opens.
    P.Locate(Proc.IdenGuid.name(), db::Variant(source));

    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("TransferDialog"));
    dialog.setWindowTitle(ProcName.text());
    auto *grid = new QGridLayout(&dialog);
    auto *target = ui::CreateNamed<QComboBox>(&dialog, "DBComboBoxProcTo");
    for (const auto &[at, name, code] : later)
        target->addItem(name, code);
    auto *qty = ui::CreateNamed<QLineEdit>(&dialog, "DBEditTransQty");
    // Restricts typing to 0 up to the passed quantity with 4 decimals; standard notation refuses
    // input like 1e3. TransferTo caps the quantity again on its own.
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
    // The transfer runs inside the dialog, and accept() is reached only when it raised nothing.
    // After an error the cursor is put back on the source, which the next attempt needs.
    ok->OnClick = [&](QObject *) {
        try {
            TransferTo(target->currentData().toString(), qty->text().trimmed().toDouble());
            dialog.accept();
        } catch (const ui::Exception &e) {
            // The dialog stays for another quantity or process.
            P.Locate(Proc.IdenGuid.name(), db::Variant(source));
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
    // The result is not needed, as the confirm button has already done the transfer by the time
    // the dialog closes.
    RunTransferDialog(dialog);
}

// Hands passed quantity from the current process to the one with the given code. The caller must
// have the cursor on the source row. The quantity is the total handed over so far, not an
// addition: it replaces the target's S_SLReceive and the source's s_slTrans.
void TBillPDMachining::TransferTo(const QString &procBh, double qty)
{
    TDataSetQm &P = *SqlProc;
    // 2. the task is saved before its processes move on
    if (HeaderIsNewRow() || QmBillCheckChang())
        RaiseMsg(QStringLiteral("#QmBillData15"));
    const auto &R = Proc;
    if (R.S_SLPass.num() == 0)
        RaiseMsg(QStringLiteral("@没有可以移交的合格数量!"));
    // Read before the cursor moves, while R still means the source: asking for 120 with 100 passed
    // transfers 100.
    qty = std::min(qty, R.S_SLPass.num());
    const QString source = R.IdenGuid.text();
    // Every exit from here on puts the cursor back on the source. An unknown code ends without any
    // change.
    if (!P.Locate(R.WorkProcBh.name(), db::Variant(procBh))) {
        P.Locate(R.IdenGuid.name(), db::Variant(source));
        return;
    }
    // R now reads the target. Its received total may not fall below what it has already passed on
    // or dispatched: with 30 handed on and 40 dispatched, 35 is refused and 40 accepted.
    if (qty < R.s_slTrans.num() || qty < R.S_Procing.num()) {
        // The name is taken before the cursor returns to the source, or the message would name the
        // wrong process.
        const QString name = ProcName.text();
        P.Locate(R.IdenGuid.name(), db::Variant(source));
        RaiseMsgFmt(QStringLiteral("@移交数量不能小于工序(%s)的移交数量和已派工数量！"), {name.isEmpty() ? procBh : name});
    }
    P.Edit();
    R.S_SLReceive.set(qty);
    // The first transfer starts the target process; later ones keep the date it already has.
    if (R.BeginDate.isNull() && Session().Locale.LoginDate.isValid())
        R.BeginDate.set(Session().Locale.LoginDate);
    P.Post();
    // Back to the source row for its half of the booking.
    P.Locate(R.IdenGuid.name(), db::Variant(source));
    P.Edit();
    R.s_slTrans.set(qty);
    // With 100 passed and 80 handed over, 20 remain to be transferred.
    R.s_slTransNot.set(R.S_SLPass.num() - qty);
    P.Post();
    // Sent to the database after both rows are posted, so that receipt and hand-over are stored by
    // the same call and do not wait for the task's next save.
    P.ApplyUpdatesEx(true);
}
