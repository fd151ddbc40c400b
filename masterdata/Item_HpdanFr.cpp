/*
 * Runs the goods list: it builds the pages around the base window, fills defaults and derived
 * values into the goods record, and keeps the unit rows, stock page and reports in step with the
 * current goods. An edit passes through validation and SqlItemFieldChange, which may set further
 * fields and mirror values into the base unit row. A post first completes the unit rows, and
 * applying the row decides whether the shop must be told. One class serves several lists, told
 * apart by the window's name, and account settings and rights narrow what each user sees and
 * edits.
 */
#include "masterdata/Item_HpdanFr.h"

#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "components/panels/PageControlQm.h"
#include "components/buttons/QmBtn.h"
#include "components/edits/QmLabel.h"
#include "components/pickers/QmSelectBox.h"
#include "components/menus/SysPublicMenus.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmEventFx.h"
#include "core/QmFieldSetup.h"
#include "core/QmFormClasses.h"
#include "core/QmFormEvent.h"
#include "core/QmJet.h"
#include "core/QmMessages.h"
#include "core/QmModulePower.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/QmQueryExp.h"
#include "core/QmVCLUtils.h"
#include "core/SysCheckPassFr.h"
#include "core/SysDataFx.h"
#include "core/SysPublicFx.h"
#include "core/SysPublicReport.h"
#include "documents/QmBillDataFx.h"
#include "masterdata/Item_HpdanEdit2Fr.h"
#include "masterdata/Item_HpdanRules.h"
#include "documents/WindowKit.h"
#include "documents/MasterDataWidgets.h"
#include "documents/QmItemDataPanel.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/MessageBox.h"
#include "platform/db/FieldValues.h"
#include "platform/db/FieldHandle.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The report links outlive every list window: the shared report keeps
// pointers to them, so they stay in this unit and only point at a window's
// datasets while it shows a report.
report::ReportDataLink &unitLink()
{
    static report::ReportDataLink link{QStringLiteral("RMDBSQLUnit"), QStringLiteral("SQLUnit"), nullptr, true, true};
    return link;
}
report::ReportDataLink &moduleLink()
{
    static report::ReportDataLink link{QStringLiteral("RMDBModule"), QStringLiteral("SQLModule"), nullptr, true, true};
    return link;
}

// The values of a column of every row, joined by ";".
QString columnValues(db::DataSet &rows, const QString &column)
{
    QStringList values;
    // An empty or unknown column name falls back to the first field, which lets queries with a
    // single column be joined without naming it.
    const db::Field *f = rows.FindField(column);
    if (!f && rows.FieldCount() > 0)
        f = &rows.fieldAt(0);
    if (!f)
        return {};
    // Walks the whole dataset from the first row and leaves its cursor at the end. Rows 个 and 箱
    // give "个;箱".
    for (rows.First(); !rows.Eof(); rows.Next())
        values << rows.FieldByName(f->fieldName()).asString();
    return values.join(u';');
}

}  // namespace

TItem_Hpdan::TItem_Hpdan(QWidget *owner) : TQmItemData(owner)
{
    setWindowTitle(QStringLiteral("货品资料"));
    TabSheetPictureTag = 0;
}

TItem_Hpdan::~TItem_Hpdan()
{
    // The shared report must not keep pointing at this window's rows.
    if (unitLink().dataSet == SQLUnit) {
        unitLink().dataSet = nullptr;
        unitLink().hiddenInDesigner = true;
    }
    if (moduleLink().dataSet == SQLModule)
        moduleLink().dataSet = nullptr;
    moduleLink().hiddenInDesigner = true;
}

// Makes a dataset and its source, both owned by the window, and connects them to the grid. The
// source comes back through the reference argument, the dataset as the result.
TDataSetQm *TItem_Hpdan::gridDataSet(const char *name, const char *alias, const char *sourceName, TDataSourceQm *&source,
                                     TDBGridQm *grid)
{
    auto *ds = new TDataSetQm(this, QLatin1String(name));
    ds->ProviderName = QStringLiteral("DSPDBSrv");
    ds->setQmAlias(QLatin1String(alias));
    source = new TDataSourceQm(this);
    source->setObjectName(QLatin1String(sourceName));
    source->setDataSet(ds);
    grid->setDataSource(source);
    return ds;
}

bool TItem_Hpdan::isList(const char *formName) const
{
    // The window's name tells which list it is, so one class can treat the plain goods list and
    // the package list differently.
    return same(Name(), formName);
}

void TItem_Hpdan::SetupUi()
{
    // The base must run first: the top bar, search panel, page control and grid extended below are
    // its work.
    TQmItemData::SetupUi();
    SqlItem->setQmAlias(QStringLiteral("HpdanItemEdit"));

    // The top bar: the import view and the price pop-up on a click.
    auto *bar = static_cast<QHBoxLayout *>(QmPanelTop->layout());
    QmBtnImport = new TQmBtn(QmPanelTop);
    QmBtnImport->setObjectName(QStringLiteral("QmBtnImport"));
    QmBtnImport->SetCaption(QStringLiteral("导入更新数据"));
    QmBtnImport->setAutoDefault(false);
    // Inserted at the index of the exit button, which puts the import button just before it.
    bar->insertWidget(bar->indexOf(QmBtnExit), QmBtnImport);
    // The panel has no click signal of its own, so eventFilter watches it and calls Panel1Click.
    QmPanelTop->installEventFilter(this);
    DBCheckBoxHpTemp = new QCheckBox(QStringLiteral("启用条码库"), QmPanelSearch);
    DBCheckBoxHpTemp->setObjectName(QStringLiteral("DBCheckBoxHpTemp"));
    QmPanelSearchLayout->addWidget(DBCheckBoxHpTemp);

    // Units and prices.
    TabSheet2 = AddTabPage(PageControl1, "TabSheet2", QStringLiteral("多单位及价格定义(&9)"));
    auto *units = new QVBoxLayout(TabSheet2);
    units->setContentsMargins(0, 0, 0, 0);
    QMPanel4 = new QWidget(TabSheet2);
    QMPanel4->setObjectName(QStringLiteral("QMPanel4"));
    auto *unitBar = new QHBoxLayout(QMPanel4);
    unitBar->setContentsMargins(0, 0, 0, 0);
    static const kit::ButtonRow<TItem_Hpdan> unitButtons[] = {
        {"QmBtnUnitCopy", "新增单位", kit::into<&TItem_Hpdan::QmBtnUnitCopy>, kit::NotDefault},
        {"QmBtnUnitDele", "&D删除单位", kit::into<&TItem_Hpdan::QmBtnUnitDele>, kit::NotDefault},
        {"QmBtnUnitStaple", "&P常用单位", kit::into<&TItem_Hpdan::QmBtnUnitStaple>, kit::NotDefault},
        {"QmBtnUnitBasic", "基本单位", kit::into<&TItem_Hpdan::QmBtnUnitBasic>, kit::NotDefault},
    };
    kit::Buttons(*this, unitButtons, {QMPanel4, unitBar});
    unitBar->addStretch(1);
    units->addWidget(QMPanel4);
    DBGridQM3 = new TDBGridQm(TabSheet2);
    DBGridQM3->setObjectName(QStringLiteral("DBGridQM3"));
    units->addWidget(DBGridQM3, 1);
    setupUnits();

    // Stock per warehouse.
    TabSheet3 = AddTabPage(PageControl1, "TabSheet3", QStringLiteral("库存(&4)"));
    auto *stock = new QVBoxLayout(TabSheet3);
    stock->setContentsMargins(0, 0, 0, 0);
    DBGridInven = new TDBGridQm(TabSheet3);
    DBGridInven->setObjectName(QStringLiteral("DBGridInven"));
    DBGridInven->setReadOnly(true);
    DBGridInven->setFooterRowCount(1);
    stock->addWidget(DBGridInven);
    SqlInven = gridDataSet("SqlInven", "HpdanInventory", "DataInventory", DataInventory, DBGridInven);
    // The Hpbh parameter is left open here. RefreshGoodsStock sets it before each opening or
    // refresh.
    SqlInven->SetCommandText(QStringLiteral(
        "SELECT Ckmc,  S_KCPie, S_KCSL, S_OrderJHSL, S_OrderXSSL, Cost_Price, J_kcje FROM vInvenMx Where Hpbh =:Hpbh"));
    SqlInven->AfterOpenEx = [this](TDataSetQm &) { GridEx().InitGridColumns(DBGridInven); };

    // The package recipe.
    TabSheetModule = AddTabPage(PageControl1, "TabSheetModule", QStringLiteral("组合配方"));
    setupModule();
    TabSheetAdjustPrice = AddTabPage(PageControl1, "TabSheetAdjustPrice", QStringLiteral("批量调价"));
    setupAdjustPrice();

    QmSelectGysMaster = new TQmSelectBox(this);
    QmSelectGysMaster->setObjectName(QStringLiteral("QmSelectGysMaster"));
    QmSelectGysMaster->SourceDb = QStringLiteral("Gysdan");
    QmSelectGysMaster->SourceKeys = QStringLiteral("Itembh");
    QmSelectGysMaster->SourceKeys2 = QStringLiteral("Itemmc");
    QmSelectGysMaster->QmAlias = QStringLiteral("GysdanSelect");
    QmSelectGysMaster->KeyField = QStringLiteral("GysMaster");
    QmSelectGysMaster->OnSetTextAfter = [this](db::Field *f, const QString &t) { QmSelectGysMasterSetTextAfter(f, t); };

    connect(QmBtnImport, &QPushButton::clicked, this, [this] { QmBtnImportClick(QmBtnImport); });
    // Stock is read when its page comes to the front. While the page stays there,
    // SqlItemAfterScroll refreshes it for each goods.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (PageControl1->currentWidget() == TabSheet3)
            TabSheet3Show(TabSheet3);
    });
    SqlItem->OnFieldValidate = [this](db::Field &f) { SqlItemFieldValidate(f); };
    QmQueryExp->OnGetRowExp = [this](TDataSetQm *rows, const QString &exp) { return QmQueryExpGetRowExp(rows, exp); };
    DBGridQm1->OnGetCellParams = [this](TDBGridQm &, int c, db::Field *f, grid::CellParams &p) {
        DBGridQm1GetCellParams(c, f, p);
    };
    QmEvent->OnReportLoadAfter = [this](QObject *s) { QmEventReportLoadAfter(s); };
    // The first call decides which fields this user may not see, so it has to come before the
    // panel is built.
    SetItemDataPanelHook(DBPanelEdit1, [this](QWidget *panel) {
        DBPanelEdit1HsCreateControl(panel);
        QmSetItemDbPanelEdit(panel);
    });
}

// ---- creation and showing ----------------------------------------------------------

void TItem_Hpdan::FormCreate(QObject *Sender)
{
    // 1
    PiHpdanHpbhSerialType = Session().OptionInt(QStringLiteral("HpdanHpbhSerialType"));
    // A length of 0 means the option is not set, and 4 is taken instead.
    PiHpdanHpbhSerialLen = Session().OptionInt(QStringLiteral("HpdanHpbhSerialLen"));
    if (PiHpdanHpbhSerialLen == 0)
        PiHpdanHpbhSerialLen = 4;
    PiDeBarcodeRepeat = Session().OptionBool(QStringLiteral("DeBarcodeRepeat"));
    PiDeBarcodeAutoGenMax = Session().OptionBool(QStringLiteral("DeBarcodeAutoGenMax"));
    PiDEBarcodeCheckSUM = Session().OptionBool(QStringLiteral("DEBarcodeCheckSUM"));
    // 2 The quick-edit dialog is found by its class once it is registered.
    QmIfSendReadOnlyField = QStringLiteral("Hpbh;ColorGroup;SizeGroup;");
    FItemEditClass = FindFormClass(QStringLiteral("TItem_HpdanEdit2"));
    // 3
    if (SysData)
        SQLUnit->RemoteServer = &SysData->RODataSnapConnection;
    // The filter is appended to the dataset's own SQL. Its parameter carries the goods record's
    // IdenGuid, which limits the unit rows to those of one goods.
    SQLUnit->setCommandSQL(GetDBSetSQL(SQLUnit) + QStringLiteral("\r\n") + QStringLiteral(" WHERE ")
                           + QStringLiteral("HpdanUnit.HpIdenGuid=:IdenGuid"));
    SQLUnit->SetCommandText(SQLUnit->CommandSQL());
    // The base unit row follows the goods record whether the page shows or not.
    SQLUnit->setQmMasterKeyField(QStringLiteral("HPIdenGuid"));
    // With the goods dataset as parent, the unit rows change with the goods record. Locating the
    // base unit row and mirroring into it depend on that.
    SQLUnit->setQmParentDataSet(SqlItem);
    if (SysData)
        SqlInven->RemoteServer = &SysData->RODataSnapConnection;
    // 4
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheetModule), false);
    // In the package list the recipe page moves to the front and its dataset is created before the
    // base's FormCreate runs. In other lists the page stays hidden.
    if (isList("HpdanItemEdit3")) {
        PageControl1->tabBar()->moveTab(PageControl1->indexOf(TabSheetModule), 0);
        PageControl1->setTabVisible(PageControl1->indexOf(TabSheetModule), true);
        createModule();
        moduleLink().dataSet = SQLModule;
    }
    // 5
    TQmItemData::FormCreate(Sender);
    // Read after the base's FormCreate, so these option values are the ones that stand.
    CheckPrimaryFieldEx = Session().OptionBool(QStringLiteral("QmItemEditCheckHpmc"));
    PiQmItemEditCheckGgxh = Session().OptionBool(QStringLiteral("QmItemEditCheckGgxh"));
}

void TItem_Hpdan::FormShow(QObject *Sender)
{
    // Null when the application is not running, so each use below tests it first.
    const TQmAppSettings *app = AppRunning() ? &Session().App : nullptr;
    // 1
    if (!app || !app->PiMultiUnit)
        PageControl1->setTabVisible(PageControl1->indexOf(TabSheet2), false);
    if (app && app->PiHpdanNeedAudit)
        PageControl1->setTabVisible(PageControl1->indexOf(TabSheet1), false);
    // 2
    if (same(SqlItem->QmAlias(), "HpdanItemEdit3")) {
        // The package list always starts on its recipe and has no unit page, whatever the
        // multi-unit setting says. Other lists start on the first page unless the audit setting
        // has hidden it.
        PageControl1->setTabVisible(PageControl1->indexOf(TabSheet2), false);
        PageControl1->setTabVisible(PageControl1->indexOf(TabSheetModule), true);
        PageControl1->setCurrentWidget(TabSheetModule);
    } else if (PageControl1->isTabVisible(PageControl1->indexOf(TabSheet1))) {
        PageControl1->setCurrentWidget(TabSheet1);
    }
    // 3
    vHintUnitBasic = GetLangText(QStringLiteral("Item_Hpdan20"));
    PiDeHpCostType = Session().OptionInt(QStringLiteral("DeHpCostType"));
    // 4
    unitLink().dataSet = SQLUnit;
    // 5
    TQmItemData::FormShow(Sender);
    // 6 Such an account set edits only the stock keeping of its goods.
    if (app && app->SysAccountType > 1)
        FPower->acEdit = true;
    // 7
    if (app && app->PrHideHpTypes) {
        QmLabelType->hide();
        DBEditLbType->hide();
    }
    // 8
    adjustPriceDefaults();
    if (!FPower->acEdit)
        PageControl1->setTabVisible(PageControl1->indexOf(TabSheetAdjustPrice), false);
    // Runs last, so the buttons and read-only states reflect the rights and pages settled above.
    QmEvent->UpdateState(nullptr);
}

void TItem_Hpdan::FormDestroy(QObject *Sender)
{
    // Hides both report links before the base takes the window down.
    FormDeactivate(Sender);
    TQmItemData::FormDestroy(Sender);
}

void TItem_Hpdan::FormDeactivate(QObject *)
{
    unitLink().hiddenInDesigner = true;
    moduleLink().hiddenInDesigner = true;
}

bool TItem_Hpdan::event(QEvent *e)
{
    // Leaving for another MDI child hides the unit and recipe rows from its reports.
    if (e->type() == QEvent::WindowDeactivate) {
        auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
        QMdiArea *area = sub ? sub->mdiArea() : nullptr;
        // A window is also deactivated when a dialog opens or the user turns to another program.
        // The links are hidden only when a different MDI child has become the active one.
        if (area && area->activeSubWindow() && area->activeSubWindow() != sub)
            FormDeactivate(this);
    }
    return TQmItemData::event(e);
}

bool TItem_Hpdan::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == QmPanelTop && e->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
        // Reacts to the left button's press, yet returns false so that the panel still receives
        // the event.
        Panel1Click(QmPanelTop);
        return false;
    }
    return TQmItemData::eventFilter(watched, e);
}

void TItem_Hpdan::QmEventReportLoadAfter(QObject *)
{
    TSysPublicReport *rpt = Services().CreateReport(SysPublic);
    // The shared report may have the links from an earlier window, so each is looked up by name
    // and added just once. What changes per window is where they point and whether the designer
    // lists them.
    for (report::ReportDataLink *link : {&unitLink(), &moduleLink()}) {
        if (!rpt->RMReportQm1.findLink(link->name))
            rpt->RMReportQm1.addLink(link);
    }
    unitLink().dataSet = SQLUnit;
    unitLink().hiddenInDesigner = false;
    // The recipe rows belong to the package list's own window.
    moduleLink().hiddenInDesigner = moduleLink().dataSet == nullptr;
}

// ---- the grid ------------------------------------------------------------------

void TItem_Hpdan::FillGoodsPickLists()
{
    // Gives one field the same choices in the grid column and, on request, in the record panel's
    // combo. With keysToo the values also serve as keys; otherwise the key list is passed empty.
    // Fields without a grid column skip the first part.
    auto fill = [this](const QString &field, const QString &values, bool keysToo, bool panel) {
        if (const int c = DBGridQm1->columnOfField(field); c >= 0) {
            SetColumnPickList(&DBGridQm1->column(c), values, keysToo ? values : QString());
            // The pick list was changed behind the grid's back, so the grid has to be told.
            DBGridQm1->columnChanged(c);
        }
        if (panel)
            SetComboPickList(qobject_cast<QComboBox *>(ItemDataPanelControl(DBPanelEdit1, field)), values,
                             keysToo ? values : QString());
    };
    TDataSetQm own(nullptr, QStringLiteral("SQLUnitNames"));
    TDataSetQm *rows = &own;
    // Units, and the default unit of new goods.
    if (OpenSQL(QStringLiteral("SELECT ItemName AS dwtxt, DefaID FROM Item_bzdw"), rows) > 0) {
        // Reset only after the query gave rows: a failed or empty read keeps the previous default
        // unit.
        DefaultHpUnit.clear();
        if (rows->Locate(QStringLiteral("DefaID"), db::Variant(1)))
            DefaultHpUnit = fields::trimmed(*rows, "dwtxt");
        // Locate may have left the cursor in the middle, but columnValues starts again from the
        // first row, so no unit is lost.
        const QString units = columnValues(*rows, QStringLiteral("dwtxt"));
        fill(QStringLiteral("HpUnit"), units, false, true);
        if (const int c = DBGridQM3->columnOfField(QStringLiteral("UnitName")); c >= 0) {
            SetColumnPickList(&DBGridQM3->column(c), units, QString());
            DBGridQM3->columnChanged(c);
        }
    }
    // The same dataset serves each of the queries here, so it is closed before the next one uses
    // it.
    rows->Close();
    auto shared = [](const char *name) -> TDataSetQm * {
        // The shared datasets are missing without SysData. The lists that depend on them are then
        // left as they are.
        return SysData ? SysData->DataSetByName(QLatin1String(name)) : nullptr;
    };
    if (TDataSetQm *sex = shared("SqlHpSex")) {
        // This dataset is opened once and then reused, while the range list further down is read
        // again on each call.
        if (!sex->Active())
            sex->Open();
        sex->setSort(QStringLiteral("IdenCol"));
        fill(QStringLiteral("HpSex"), columnValues(*sex, QString()), false, true);
    }
    if (OpenSQL(QStringLiteral("SELECT ") + QStringLiteral("ItemBh") + QStringLiteral(" From  Item_CkStation Order By IdenCol"),
                rows) > 0)
        fill(QStringLiteral("CkStation"), columnValues(*rows, QString()), false, true);
    rows->Close();
    if (TDataSetQm *range = shared("SqlHpRange")) {
        if (range->Active()) {
            // Pending changes are dropped before the refresh, so the choices come from the stored
            // rows.
            range->CancelUpdates();
            range->Refresh();
        } else {
            range->Open();
        }
        range->setSort(QStringLiteral("IdenCol"));
        fill(QStringLiteral("HpRange"), columnValues(*range, QString()), false, true);
    }
    // The names are queried only when the grid has the column, which spares reading a possibly
    // long table. They go to the grid alone, not to the panel.
    if (DBGridQm1->columnOfField(QStringLiteral("Hpmc")) >= 0) {
        if (OpenSQL(QStringLiteral("SELECT ") + QStringLiteral("ItemBh") + QStringLiteral(" From Item_Hpmc"), rows) > 0)
            fill(QStringLiteral("Hpmc"), columnValues(*rows, QString()), false, false);
        rows->Close();
    }
    // Any calculation type may be typed.
    if (const int c = DBGridQm1->columnOfField(QStringLiteral("HpCalcType")); c >= 0) {
        DBGridQm1->column(c).pickList.clear();
        DBGridQm1->column(c).keyList.clear();
        DBGridQm1->columnChanged(c);
    }
    if (auto *combo = qobject_cast<QComboBox *>(ItemDataPanelControl(DBPanelEdit1, QStringLiteral("HpCalcType")))) {
        combo->clear();
        // With its choices gone, the combo is made editable, otherwise nothing could be entered.
        combo->setEditable(true);
        if (auto *qm = qobject_cast<TDBComboBoxQm *>(combo))
            qm->KeyItems.clear();
    }
}

void TItem_Hpdan::DBGridQm1QmSetColumnEvent(QObject *Sender)
{
    // The base sets up the columns first. The pick lists, fixed columns and hidden fields below
    // are laid over its result.
    TQmItemData::DBGridQm1QmSetColumnEvent(Sender);
    const TQmAppSettings *app = AppRunning() ? &Session().App : nullptr;
    // 1
    FillGoodsPickLists();
    // 2
    if (app && app->RgHpCalcType >= 0)
        DBGridQm1->ColumnReadOnly(QStringLiteral("HpCalcType"), true);
    if (app && !app->RgCkbh1.isEmpty())
        DBGridQm1->ColumnReadOnly(QStringLiteral("Ckbh"), true);
    // 3
    for (const char *hidden : {"ColorGroup", "SizeGroup", "BarcodeType"})
        if (const int c = DBGridQm1->columnOfField(QLatin1String(hidden)); c >= 0)
            DBGridQm1->setColumnVisible(c, false);
    // 4
    if (app && app->SysAccountType >= 2) {
        // The panel is locked and the grid opened, then each column but IsNotCalcStock is made
        // read-only. The grid itself must be writable, or that one column could not be changed
        // either.
        SetItemDataPanelReadOnly(DBPanelEdit1, true);
        DBGridQm1->setReadOnly(false);
        for (int c = 0; c < DBGridQm1->columnCountEx(); ++c)
            if (!same(DBGridQm1->column(c).fieldName, "IsNotCalcStock")) {
                DBGridQm1->column(c).readOnly = true;
                DBGridQm1->columnChanged(c);
            }
    }
}

void TItem_Hpdan::DBGridQm1GetCellParams(int Column, db::Field *, grid::CellParams &Params)
{
    // The index is tested first, so column() is never asked for a negative one.
    if (Column < 0 || !same(DBGridQm1->column(Column).fieldName, "StopUse"))
        return;
    const db::Field *stop = SqlItem->FindField(QStringLiteral("StopUse"));
    if (!stop)
        return;
    // An invalid colour stands for a status with no colour of its own and leaves the grid's font
    // colour as it was.
    if (const QColor colour = GoodsStopUseColour(stop->asInteger()); colour.isValid())
        Params.fontColor = colour;
}

void TItem_Hpdan::QmEventUpdateState(QObject *Sender)
{
    // The base works out the general state, and the limits below are then put on top. They have to
    // be set again on each update for that reason.
    TQmItemData::QmEventUpdateState(Sender);
    const TQmAppSettings *app = AppRunning() ? &Session().App : nullptr;
    // Taken before the goods grid may be opened below for special account sets, so the unit rows
    // and their buttons keep the state the base decided.
    DBGridQM3->setReadOnly(DBGridQm1->readOnly());
    for (TQmBtn *b : {QmBtnUnitCopy, QmBtnUnitDele, QmBtnUnitStaple, QmBtnUnitBasic})
        b->setEnabled(!DBGridQm1->readOnly());
    if (app && app->SysAccountType > 1) {
        SetItemDataPanelReadOnly(DBPanelEdit1, true);
        DBGridQm1->setReadOnly(false);
    }
    if (app && app->RgHpCalcType >= 0) {
        // The calculation type is fixed by the user's settings, so the column and the panel editor
        // are both locked. A lock on one alone would leave the other open.
        DBGridQm1->ColumnReadOnly(QStringLiteral("HpCalcType"), true);
        if (QWidget *editor = ItemDataPanelControl(DBPanelEdit1, QStringLiteral("HpCalcType")))
            SetItemDataEditorReadOnly(editor, true);
    }
}

void TItem_Hpdan::DBPanelEdit1HsCreateControl(QObject *)
{
    const TQmAppSettings *app = AppRunning() ? &Session().App : nullptr;
    // Built anew each time, so fields hidden by an earlier pass do not pile up.
    HiddenPanelFields.clear();
    // Cost fields are hidden when no application settings exist, when the right is missing, or
    // when RgCkType is above 0: with nothing to go by, the choice is to hide.
    if (!app || !app->PrViewCostPrice || app->RgCkType > 0)
        HiddenPanelFields << QStringLiteral("Cost_Price") << QStringLiteral("D_JH") << QStringLiteral("D_JHPrice");
    if (app && app->PrHideSupplier)
        HiddenPanelFields << QStringLiteral("GysMaster") << QStringLiteral("GysItemmc") << QStringLiteral("HpVendorBh")
                          << QStringLiteral("sccd") << QStringLiteral("bz_hpdan") << QStringLiteral("bz_gysdan");
}

QString TItem_Hpdan::QmQueryExpGetWhereEx(QObject *Sender)
{
    QString where = TQmItemData::QmQueryExpGetWhereEx(Sender);
    // Any value from 0 up limits the search, a negative one does not. A value of 2 adds
    // "HpCalcTypeBase=2" to the conditions the base has gathered.
    if (Session().App.RgHpCalcType >= 0)
        where = AddWithSep(where, QStringLiteral("HpCalcTypeBase=") + QString::number(Session().App.RgHpCalcType),
                           QStringLiteral(" and "));
    return where;
}

// ---- the dataset ----------------------------------------------------------------

void TItem_Hpdan::SqlItemAfterOpen(TDataSetQm &DataSet)
{
    // Row's handles are used throughout this window, the base handler's callbacks included, so
    // they are bound before anything else.
    Row.Bind(*SqlItem);
    TQmItemData::SqlItemAfterOpen(DataSet);
    // 1
    if (db::Field *pack = SqlItem->FindField(QStringLiteral("UnitPack")))
        pack->OnValidate = [this](db::Field &f) { SqlItemUnitPackValidate(f); };
    // 2 (the cost price too: it carries the stock amount)
    for (const char *name : {"LbType_Hp", "GysMaster", "HpBrandName", "HpLen", "HpWidth", "HpHeight", "HpDensity",
                             "HpUnit", "ColorGroup", "D_JH", "Cost_Price", "D_SJ0", "D_SJ1", "D_SJ2", "D_SJ3",
                             "D_SJ4", "D_SJ5", "D_SJMember", "D_SJCsMach", "D_SJDN", "D_SJUP", "D_Reba", "D_CXDJ",
                             "JFJEWhen"})
        SqlItem->SetFieldDefaultEvent(QLatin1String(name), false);
    for (const char *name : {"Ggxh", "UnitBarcode"})
        SqlItem->SetFieldDefaultEvent(QLatin1String(name), true);
    // 3
    if (TQmEvent *ev = AppEvents()) {
        // Length and width may be absent from a list's dataset, and each handler is set only where
        // the field exists.
        for (const char *name : {"HpLen", "HpWidth"})
            if (db::Field *f = SqlItem->FindField(QLatin1String(name)))
                f->OnSetText = [ev](db::Field &s, const QString &t) { ev->SetTextNumericField(s, t); };
    }
    // A typed base unit takes its own path, since the unit row has to follow the goods record's
    // unit.
    if (db::Field *unit = SqlItem->FindField(QStringLiteral("HpUnit")))
        unit->OnSetText = [this](db::Field &f, const QString &t) { BaseUnitSetText(f, t); };
    // Both barcode fields share the dataset's general text handler in place of one made for a
    // single field.
    for (const char *name : {"UnitBarcode", "UF_HP02"})
        if (db::Field *f = SqlItem->FindField(QLatin1String(name)))
            f->OnSetText = SqlItem->OnFieldSetText;
    // 4
    if (db::Field *year = SqlItem->FindField(QStringLiteral("HpYear")))
        year->setDisplayFormat(QStringLiteral("#"));
    QmSelectGysMaster->setFocusControl(DBGridQm1);
    QmSelectGysMaster->QmConnection(SqlItem->FindField(QStringLiteral("GysMaster")), DBGridQm1, nullptr);
}

// Fills a new goods in steps that build on each other: key, category check, code, unit, then the
// defaults of the list. With a category serial in use, a missing category raises before the base
// has given the record anything.
void TItem_Hpdan::SqlItemNewRecord(TDataSetQm &DataSet)
{
    const TQmAppSettings *app = AppRunning() ? &Session().App : nullptr;
    // Lists differ in the fields they carry, so a default for an absent field is passed over
    // without an error.
    auto set = [this](const char *name, const db::Variant &v) {
        if (db::Field *f = SqlItem->FindField(QLatin1String(name)))
            f->setValue(v);
    };
    // 1
    if (db::Field *guid = SqlItem->FindField(QStringLiteral("IdenGuid")); guid && guid->isNull())
        guid->setAsString(NewGuid());
    // 2
    if (PiHpdanHpbhSerialType > 0 && STypeValue.isEmpty())
        RaiseMsg(QStringLiteral("请先选择货品类别！"));
    // 3 The category's serial gives the code: the base's next code is not wanted then.
    SkipAutoCode = PiHpdanHpbhSerialType > 0;
    {
        // The flag must fall back even if the base raises. Left on, it would keep later records
        // from getting their automatic code.
        const auto reset = qScopeGuard([this] { SkipAutoCode = false; });
        TQmItemData::SqlItemNewRecord(DataSet);
    }
    // 4
    if (!DefaultHpUnit.isEmpty())
        set("HpUnit", db::Variant(DefaultHpUnit));
    // 5
    const double loginDate =
        db::dateToDays(Session().Locale.LoginDate.isValid() ? Session().Locale.LoginDate.date() : QDate::currentDate());
    // The first sale date defaults to the login date in both lists. Plain goods also get the
    // expiry and serial settings, while packages are marked IsNotCalcStock.
    if (isList("Item_Hpdan")) {
        set("TimeFirstSale", db::Variant(db::DateTime{loginDate}));
        set("BackDateLimit", db::Variant(app ? app->DeBackDateLimit : 0));
        set("IsSil", db::Variant(app && app->PiUseSerialStrict));
    } else if (isList("HpdanItemEdit3")) {
        set("TimeFirstSale", db::Variant(db::DateTime{loginDate}));
        set("IsNotCalcStock", db::Variant(true));
    }
    // 6
    set("HpCalcTypeBase", db::Variant(GoodsNewRecordKind(Name(), app ? app->RgHpCalcType : -1).toInt()));
    // 7
    set("HpCostType", db::Variant(PiDeHpCostType));
    // 8
    if (app && !app->RgLbtype_HpEdit.isEmpty())
        if (db::Field *type = SqlItem->FindField(QStringLiteral("LbType_Hp"));
            type && !MatchPrefixList(app->RgLbtype_HpEdit, type->asString()))
            type->setAsString(app->RgLbtype_HpEdit);
    // 9
    set("BarcodeType", db::Variant(9));
    // 10
    if (PiDeBarcodeAutoGenMax)
        if (const QString barcode = NextFreeBarcode(); !barcode.isEmpty())
            set("UnitBarcode", db::Variant(barcode));
}

// Builds the next code from the category of the current record. The category prefix and its digits
// form are both searched with a trailing %, so digits 01 look for 01%. A null maximum is passed on
// as an empty text, and PiHpdanHpbhSerialLen gives the length of the serial part.
QString TItem_Hpdan::NextGoodsCodeInCategory()
{
    const QString category = GoodsCategoryPrefix(Row.LbType_Hp->asString(),
                                                 PiHpdanHpbhSerialType);
    const QString digits = GoodsDigitsPrefix(category);
    const db::Variant maximum = GetSQLValue(GoodsMaxCodeInCategorySQL(),
                                            {db::Variant(category + u'%'), db::Variant(digits + u'%')}, QString());
    return GoodsNextCodeInCategory(digits, maximum.isNull() ? QString() : maximum.toString(), PiHpdanHpbhSerialLen);
}

void TItem_Hpdan::SqlItemFieldChange(db::Field &Sender)
{
    // Kept before the base runs, because the base may rewrite the field and so start a nested
    // change. Typing 01 makes the base write "01-": the nested call sees the dash and does the
    // work, and the outer call, still holding 01, returns without doing it twice.
    const QString before = Sender.asString();
    TQmItemData::SqlItemFieldChange(Sender);
    const QString name = Sender.fieldName();
    auto num = [this](const char *field) { return fields::num(SqlItem, field); };
    // 1
    if (same(name, "LbType_Hp")) {
        // The base completed the key with its dash: that change did the rest.
        if (!before.trimmed().isEmpty() && !before.endsWith(u'-'))
            return;
        // Filling the linked category fields comes before the code. The new code replaces what
        // Hpbh held, but only where the category serial is in use.
        FieldLinkValue(Sender, QStringLiteral("HpType"), QString());
        if (PiHpdanHpbhSerialType > 0)
            if (db::Field *code = SqlItem->FindField(QStringLiteral("Hpbh")))
                code->setAsString(NextGoodsCodeInCategory());
        return;
    }
    // 2
    if (same(name, "HpLen") || same(name, "HpWidth") || same(name, "HpHeight") || same(name, "HpDensity")) {
        // The area needs both length and width in the dataset, and the unit takes part in its
        // calculation.
        if (SqlItem->FindField(QStringLiteral("HpLen")) && SqlItem->FindField(QStringLiteral("HpWidth")))
            if (db::Field *area = SqlItem->FindField(QStringLiteral("HpArea")))
                area->setAsFloat(GoodsArea(num("HpLen"), num("HpWidth"),
                                           Row.HpUnit->asString()));
        // The weight is rounded by the rule of its own field before it is stored, so the record
        // holds the value the field can show.
        if (SqlItem->FindField(QStringLiteral("HpDensity")))
            if (db::Field *weight = SqlItem->FindField(QStringLiteral("HpWeight")))
                weight->setAsFloat(SqlItem->RoundField(
                    QStringLiteral("HpWeight"), GoodsWeight(num("HpLen"), num("HpWidth"), num("HpHeight"), num("HpDensity"))));
        return;
    }
    // 3
    if (same(name, "Cost_Price")) {
        const double cost = Sender.asFloat();
        // An empty purchase price takes over the cost. The test for 0 also ends the exchange
        // between the two fields: cost 5 sets D_JH to 5, whose change may write the cost again,
        // and that second pass finds D_JH filled.
        if (cost > 0)
            if (db::Field *jh = SqlItem->FindField(QStringLiteral("D_JH")); jh && jh->asFloat() == 0)
                jh->setAsFloat(cost);
        if (db::Field *amount = SqlItem->FindField(QStringLiteral("J_KCJE")); amount && SqlItem->FindField(QStringLiteral("S_KCSL"))) {
            // Stock amount is quantity times cost: 10 pieces at 2.5 give 25. It is written only
            // when it differs, so an unchanged amount does not set off another change.
            const double value = SqlItem->RoundField(QStringLiteral("J_KCJE"), num("S_KCSL") * cost);
            if (amount->asFloat() != value)
                amount->setAsFloat(value);
        }
        return;
    }
    // 4
    if (same(name, "D_JH") && Sender.asFloat() > 0) {
        if (db::Field *cost = SqlItem->FindField(QStringLiteral("Cost_Price"))) {
            // A new goods takes the purchase price as its cost at once. An existing one does so
            // only if StopUse is 0 both in the record and in the database, as the record's value
            // may have been edited and not yet stored.
            bool take = SqlItem->State() == db::DataSetState::Insert;
            if (!take && Row.StopUse->asInteger() == 0) {
                const db::Variant stored =
                    GetSQLValue(QStringLiteral("SELECT StopUse FROM Hpdan Where Hpdan.IdenGuid=:P1"),
                                {Row.IdenGuid->value()}, QString());
                take = !stored.isNull() && stored.toInt() == 0;
            }
            if (take)
                cost->setAsFloat(Sender.asFloat());
        }
    }
    // 5 The base unit row keeps the goods record's unit, barcode and prices.
    if (same(name, "HpUnit") || (SQLUnit->Active() && SQLUnit->FindField(name))) {
        // HpUnit is tested by name because the unit row keeps it under another name, UnitName.
        // Other fields are mirrored when the unit rows have a field of the same name. The purchase
        // price reaches this point too, since its step above does not return.
        if (locateBaseUnit())
            MirrorBaseUnitField(Sender);
    }
    // 6 The barcode library names the goods.
    if (same(name, "UnitBarcode") && DBCheckBoxHpTemp->isChecked()) {
        TDataSetQm own(nullptr, QStringLiteral("SQLBarcodeLibrary"));
        TDataSetQm *found = &own;
        OpenSQL(QStringLiteral("SELECT * FROM TempUpSPx.dbo.HpdanTemp Where UnitBarcode=:P1"),
                {db::Variant(Sender.asString().trimmed())}, found);
        // The library is trusted only for a single match: with none or several, the record stays
        // as typed.
        if (found->RecordCount() == 1) {
            // The barcode becomes the goods code only where no code has been given yet.
            if (Row.Hpbh->asString().isEmpty())
                Row.Hpbh->setAsString(Sender.asString());
            for (const char *f : {"Hpmc", "Ggxh", "HpUnit"})
                if (db::Field *from = found->FindField(QLatin1String(f)))
                    SqlItem->FieldByName(QLatin1String(f)).setValue(from->value());
            // The category chosen in the window is put into the record again after the library's
            // values.
            if (!STypeFieldName.isEmpty())
                if (db::Field *type = SqlItem->FindField(STypeFieldName))
                    type->setAsString(STypeValue);
        }
    }
}

void TItem_Hpdan::SqlItemFieldValidate(db::Field &Sender)
{
    if (same(Sender.fieldName(), "Ggxh")) {
        SqlItemUnitPackValidate(Sender);
        const QString text = Sender.asString().trimmed();
        // The search is skipped when the option is off, the text is empty, or the dataset has its
        // controls disabled, so work over many rows does not stop for messages.
        if (!PiQmItemEditCheckGgxh || text.isEmpty() || SqlItem->ControlsDisabled())
            return;
        TDataSetQm rows(nullptr, QStringLiteral("SQLSameModel"));
        // The pattern ends with %, so the check finds models that begin with the text: typing A1
        // also meets A10. The record's own key is excluded.
        if (OpenSQL(QStringLiteral("SELECT Hpbh,Hpmc FROM Hpdan Where ggxh Like :ggxh and IdenGuid<>:IdenGuid"),
                    {db::Variant(text + u'%'), Row.IdenGuid->value()}, &rows)
            > 0) {
            rows.First();
            goodsfields::Goods other;
            other.Bind(rows);
            // This informs only. Nothing is raised, so the typed model stays and the record can be
            // posted.
            MsgBoxFmt(QStringLiteral("Item_Hpdan15B"), {other.Hpbh.text() + other.Hpmc.text()}, ui::MB_ICONERROR);
        }
        return;
    }
    // The barcode rules are the same as for a unit row and are kept in one place.
    if (same(Sender.fieldName(), "UnitBarcode"))
        SQLUnitFieldValidate(Sender);
}

void TItem_Hpdan::SqlItemBeforePost(TDataSetQm &DataSet)
{
    // 1
    EnsureBaseUnitRow();
    // Applies while the dialog is visible, as its editors then hold the current goods' packing
    // unit. WritePackingUnit may raise, which ends the post before the base handler runs.
    if (auto *dialog = qobject_cast<TItem_HpdanEdit2 *>(FItemEditForm.data()); dialog && dialog->isVisible())
        dialog->WritePackingUnit();
    TQmItemData::SqlItemBeforePost(DataSet);
    // Goods of barcode type 6 keep no size group in the plain goods list, so a leftover one is
    // emptied before the row is stored.
    if (isList("Item_Hpdan") && Row.BarcodeType->asInteger() == 6)
        if (db::Field *size = SqlItem->FindField(QStringLiteral("SizeGroup")); size && !size->asString().isEmpty())
            size->setAsString(QString());
}

void TItem_Hpdan::SqlItemAfterScroll(TDataSetQm &DataSet)
{
    // SqlItemBeforeScroll left a code here when the row just left needs the shop told. That row is
    // stored by now, so the message can go out.
    if (!m_shopSync.isEmpty())
        SqlItemAfterApplyUpdates(DataSet);
    TQmItemData::SqlItemAfterScroll(DataSet);
    // Under the audit setting each row decides anew whether the grid takes typing: it does not if
    // the grid is locked by default, the row has an auditor, or the window is read-only.
    if (Session().App.PiHpdanNeedAudit)
        DBGridQm1->setReadOnly(DBGridQm1->ReadOnlyDe()
                               || !Row.AssessorBh->asString().isEmpty()
                               || QmEvent->QmReadOnly);
    // Keeps the unbound packing editors on the same goods as the bound ones. Otherwise a later
    // post would write the previous goods' packing unit here.
    if (auto *dialog = qobject_cast<TItem_HpdanEdit2 *>(FItemEditForm.data()); dialog && dialog->isVisible())
        dialog->LoadPackingUnit();
    const db::Field *guid = SqlItem->FindField(QStringLiteral("IdenGuid"));
    // Stock is queried only while its page is in view, so scrolling through the list does not cost
    // a query for each row.
    if (guid && !guid->isNull() && PageControl1->currentWidget() == TabSheet3 && TabSheet3->isVisible())
        RefreshGoodsStock();
}

void TItem_Hpdan::RefreshGoodsStock()
{
    // Nothing is read while the controls are disabled, as the cursor may then be passing over rows
    // nobody looks at.
    if (SqlItem->ControlsDisabled() || !SqlItem->Active())
        return;
    // The parameter is set in both cases, because an open dataset would otherwise be refreshed for
    // the goods shown before.
    if (db::Param *code = SqlInven->FindParam(QStringLiteral("Hpbh")))
        code->value = Row.Hpbh->value();
    if (SqlInven->Active())
        SqlInven->Refresh();
    else
        SqlInven->Open();
}

void TItem_Hpdan::TabSheet3Show(QObject *)
{
    RefreshGoodsStock();
}

// Runs the record dialog for another window and returns the code of the goods it ended on, or an
// empty text when the dialog could not be opened. An empty Code starts a new goods, any other must
// be found first.
QString TItem_Hpdan::EditInDialog(const QString &Code, bool Editing)
{
    if (Editing && !DBCheckBoxEditState->isChecked()) {
        DBCheckBoxEditState->setChecked(true);
        // Setting the box by code does not send Qt's clicked signal, so the click handler is
        // called directly to switch the window into editing.
        DBCheckBoxEditStateClick(DBCheckBoxEditState);
    }
    // One dialog at a time: a second call while one is open returns at once.
    if (!FItemEditClass || FItemEditForm)
        return {};
    if (Code.isEmpty()) {
        if (!QmBtnAddNew->isEnabled())
            return {};
        SqlItem->Append();
    } else {
        // Used twice, before and after the search, so both attempts follow the same rule.
        const auto found = [this, &Code] {
            return SqlItem->Active() && SqlItem->Locate(QString(Row.Hpbh.name()), db::Variant(Code));
        };
        if (!found()) {
            // Not among the rows the window shows: it searches for the code.
            DBEditSearch->setText(Code);
            // The search changes the rows the window shows. If the code is still not among them,
            // the caller gets an empty text.
            runQuickSearch();
            if (!found())
                return {};
        }
    }
    TQmForm *dialog = CreateFormOfClass(*FItemEditClass, this);
    FItemEditForm = dialog;
    {
        // The pointer is cleared before the dialog is deleted, on an exception too. The post and
        // scroll handlers look at FItemEditForm and must not meet a dialog that is going away.
        const auto free = qScopeGuard([this, dialog] {
            FItemEditForm = nullptr;
            delete dialog;
        });
        dialog->ShowModal();
    }
    // Asked after the dialog has closed, since the user may have moved to another goods or given a
    // new one its code.
    return SqlItem->Active() && !SqlItem->IsEmpty() ? Row.Hpbh.text() : QString();
}

// The list applies a changed row as the cursor leaves it (TDataSetQm's
// automatic apply, right after this handler): what the shop needs to know
// is taken before, and sent once the row is stored.
void TItem_Hpdan::SqlItemBeforeScroll(TDataSetQm &DataSet)
{
    TQmItemData::SqlItemBeforeScroll(DataSet);
    // Clears what an earlier row left behind, so a row that needs no message cannot send the code
    // of another.
    m_shopSync.clear();
    if (SqlItem->QmAutoApplyUpdates && SqlItem->Active() && !SqlItem->IsEmpty() && SqlItem->ModifiEx())
        SqlItemBeforeApplyUpdates(DataSet);
}

// Compares the stored StopUse with the new one and notes the goods' code if the shop has to know.
// It must run before the row is applied, while the field's old value still differs from the new
// one.
void TItem_Hpdan::SqlItemBeforeApplyUpdates(TDataSetQm &)
{
    const db::Field &stop = *Row.StopUse;
    // A new row has no stored status, so its earlier one counts as 0.
    if (SqlItem->State() == db::DataSetState::Insert || SqlItem->UpdateStatus() == db::UpdateStatus::Inserted)
        FStopUse = 0;
    else
        FStopUse = stop.oldValue().toInt();
    if (GoodsNeedsShopSync(FStopUse, stop.isNull() ? 0 : stop.asInteger()))
        m_shopSync = Row.Hpbh->asString();
    SQLModuleBeforeApplyUpdates(*SQLModule);
}

void TItem_Hpdan::SqlItemAfterApplyUpdates(TDataSetQm &)
{
    // The code is copied and cleared first, so each change is sent once, even if this runs again
    // from the scroll handler or the call fails.
    const QString code = m_shopSync;
    m_shopSync.clear();
    if (code.isEmpty() || !Session().App.SyncMyShop || !DBSrvProxy)
        return;
    DBSrvProxy->AccountSyncMyShopHpdan(code);
}

// ---- commands ------------------------------------------------------------------

void TItem_Hpdan::QmBtnDeleteClick(QObject *Sender)
{
    // A row that was never stored cannot have been in the shop, so it goes to the base's delete
    // without a query.
    if (SqlItem->Active() && !SqlItem->IsEmpty() && SqlItem->State() != db::DataSetState::Insert
        && SqlItem->UpdateStatus() != db::UpdateStatus::Inserted) {
        // Asks the database rather than the row, whose copy may be older than the last listing.
        const db::Variant shop = GetSQLValue(QStringLiteral("SELECT TimeMyShop FROM Hpdan Where Hpbh=:P1"),
                                             {Row.Hpbh->value()}, QString());
        // Goods never listed hold 1900-01-01; no date at all counts the same.
        if (!shop.isNull() && GoodsWasListedInShop(shop.toDouble()))
            RaiseMsg(QStringLiteral("商城上架过的货品不允许删除, 货品状态可以选择暂停使用 ！"));
    }
    TQmItemData::QmBtnDeleteClick(Sender);
}

void TItem_Hpdan::DBGridQm1DblClick(QObject *Sender)
{
    const QModelIndex at = DBGridQm1->currentIndex();
    const QString field = at.isValid() ? DBGridQm1->column(at.column()).fieldName : QString();
    // The field under the cursor chooses the action. The code sends the goods to the sales order,
    // and only in the plain goods list; elsewhere a double-click on it goes to the base.
    if (same(field, "Hpbh") && isList("Item_Hpdan")) {
        sendToSalesOrder();
        return;
    }
    if (same(field, "AssessorBh")) {
        // The mark is set or removed first and the base handler still runs after it, unlike in the
        // other two special cases.
        auditMark();
        TQmItemData::DBGridQm1DblClick(Sender);
        return;
    }
    if (same(field, "UnitBarcode")) {
        openBarcodes();
        return;
    }
    TQmItemData::DBGridQm1DblClick(Sender);
}

// Adds the current goods as a new line of a sales order that is already open; it never opens one.
// The order must be on its first page and not read-only, and must not hold the goods yet.
void TItem_Hpdan::sendToSalesOrder()
{
    // Settles an edit still in progress, so the code and status read below are the final ones.
    SqlItem->CheckBrowseMode();
    if (SqlItem->IsEmpty())
        return;
    const QString code = Row.Hpbh->asString();
    if (Row.StopUse->asInteger() == 9) {
        MsgBoxFmt(QStringLiteral("Item_Hpdan11"), {code}, ui::MB_ICONERROR);
        return;
    }
    // Stored before the order sees it, as the order's own lookup may read the goods from the
    // database.
    SqlItem->ApplyUpdatesEx(false, false);
    const TFormClass *orderClass = FindFormClass(QStringLiteral("TBillXSOrder"));
    auto *order = qobject_cast<TQmBillData *>(orderClass ? FindAppForm(orderClass, QString()) : nullptr);
    if (!order)
        RaiseMsg(QStringLiteral("Item_Hpdan7"));
    if (order->PageControl1 && order->PageControl1->currentIndex() != 0)
        RaiseMsg(QStringLiteral("Item_Hpdan9"));
    if (order->QmEvent->QmReadOnly)
        RaiseMsg(QStringLiteral("Item_Hpdan10"));
    TDataSetQm *lines = order->SqlDetail;
    if (lines->Locate(QStringLiteral("Hpbh"), db::Variant(code))) {
        MsgBoxFmt(QStringLiteral("Item_Hpdan6"), {code}, ui::MB_ICONERROR);
        return;
    }
    lines->Append();
    // Closing the shared goods rows keeps the new line from being filled with data read before
    // this change.
    if (TDataSetQm *current = SysData ? SysData->DataSetByName(QStringLiteral("SQLHP")) : nullptr)
        current->Close();
    fields::Text lineGoods{"Hpbh"};
    lineGoods.bind(*lines);
    db::Field &hpbh = *lineGoods;
    // The order's own handler is preferred to a plain assignment, since it is given the goods code
    // as a selection would be.
    if (order->QmSelectBoxDetail && order->QmSelectBoxDetail->OnSetHpbh)
        order->QmSelectBoxDetail->OnSetHpbh(hpbh, code, QString());
    else
        hpbh.setAsString(code);
    ShowStatusText(GetLangTextFmt(QStringLiteral("Item_Hpdan8"), {code}));
}

// Switches the audit mark of the current goods. Setting and removing it are separate rights, and a
// user without the right can still go on if the password check for that right succeeds.
void TItem_Hpdan::auditMark()
{
    if (SqlItem->IsEmpty())
        return;
    const bool audited = !Row.AssessorBh->asString().isEmpty();
    if (!audited) {
        if (FPower->acAuditing || SysCheckPassExecute(Caption(), Name(), QStringLiteral("acAuditing"))) {
            // The time comes from the server, so the clock of the workstation does not matter.
            const double now = QmServerTime();
            if (!editing(*SqlItem))
                SqlItem->Edit();
            Row.AssessorBh->setAsString(Session().Locale.LoginUserID);
            Row.AuditingTime->setAsDateTime(now);
            SqlItem->Post();
        }
    } else if (FPower->acAuditingRe || SysCheckPassExecute(Caption(), Name(), QStringLiteral("acReAuditing"))) {
        if (!editing(*SqlItem))
            SqlItem->Edit();
        // An empty auditor is what counts as not audited; the audit time is left as it was.
        Row.AssessorBh->setAsString(QString());
        SqlItem->Post();
    }
    // The cursor has not moved, so the scroll handler is called by hand to bring the grid's
    // read-only state in line with the new mark.
    SqlItemAfterScroll(*SqlItem);
}

void TItem_Hpdan::openBarcodes()
{
    const db::Field &barcode = *Row.UnitBarcode;
    // Further barcodes need a first one, so an empty field is refused with a request to fill it.
    if (barcode.asString().isEmpty())
        RaiseMsgFmt(QStringLiteral("QmApp_InputFirst"), {barcode.displayLabel()});
    SqlItem->CheckBrowseMode();
    if (SqlItem->ModifiEx())
        SqlItem->ApplyUpdatesEx(false, false);
    // The dialog works on the list's current unit row. It opens only once the cursor stands on the
    // goods' own unit, or the barcodes would go to whichever unit was current.
    if (SQLUnit->Active()
        && SQLUnit->Locate(QStringLiteral("UnitName"), db::Variant(Row.HpUnit->asString())))
        openBarcodeDialog();
}

void TItem_Hpdan::Panel1Click(QObject *)
{
    const TQmAppSettings &app = Session().App;
    // The pop-up shows purchase and cost prices. It is withheld from users who lack the right to
    // see them and are also tied to a warehouse setting.
    if (!app.PrViewCostPrice && !app.RgCkbh1.isEmpty())
        return;
    if (!SqlItem->Active() || SqlItem->IsEmpty())
        return;
    const db::Field &code = *Row.Hpbh;
    if (code.isNull())
        return;
    TDataSetQm rows(nullptr, QStringLiteral("SQLLastPurchase"));
    TGoodsLastPurchase last;
    // With no rows, last keeps its initial state and the text is built without a purchase.
    if (OpenSQL(QStringLiteral("Execute QmGetLastlyJhdj :P1"), {code.value()}, &rows) > 0) {
        rows.First();
        // The last purchase: its supplier, date and price.
        fields::Text partner{"ItemBh"}, partnerName{"Itemmc"}, date{"Ndate"}, price{"d_dj"};
        fields::bindAll(rows, std::tie(partner, partnerName, date, price));
        last.found = true;
        last.partnerCode = partner.text();
        last.partnerName = partnerName.text();
        last.date = date->displayText();
        last.price = price.text();
    }
    // The cost field may be absent from the list's dataset, and an empty text then takes its
    // place.
    const db::Field *cost = SqlItem->FindField(QStringLiteral("Cost_Price"));
    ShowToolTips(code.asString() + QStringLiteral("  ") + Row.Hpmc->asString(),
                 GoodsPriceInfoText(last, cost ? cost->asString() : QString()), 1500);
}

void TItem_Hpdan::QmSelectGysMasterSetTextAfter(db::Field *, const QString &)
{
    TDataSetQm *chosen = GlobalSqlSelect;
    if (!chosen || !chosen->Active() || !SqlItem->FindField(QStringLiteral("GysMaster")))
        return;
    // Both supplier name fields must be present, as they are filled together by the one call
    // below.
    for (const char *f : {"GysMasterMc", "GysItemmc"})
        if (!SqlItem->FindField(QLatin1String(f)))
            return;
    FieldLinkValue(*SqlItem, QStringLiteral("GysMaster"), QStringLiteral("GysMasterMc;GysItemmc"), chosen,
                   QStringLiteral("ItemBh"));
}

void TItem_Hpdan::QmBtnImportClick(QObject *)
{
    // Declared before the rows, so it is destroyed after them and outlives the dataset reading
    // through it.
    TQmFileConnection connection;
    TQmFileDataSet rows;
    const QString status = OpenExcelOrTextFile(connection, &rows, QString(), true);
    // An empty status means no source was opened, as when the user cancels, and there is nothing
    // to show.
    if (status.isEmpty())
        return;
    ShowStatusText(status);
    rows.OpenSource();
    // The same modal grid that shows the rows of a bill import.
    ShowImportErrorRows(rows, QmBtnImport->text());
}
