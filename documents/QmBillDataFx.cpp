/*
 * Builds and drives the two-page bill window: an edit page with header and lines, and a browse
 * page with filter bar and list. SetupUi creates the widgets and ends in bindEvents; FormCreate
 * then sets defaults, fills the lists and runs the first query. Both pages work on the same
 * SqlMaster, so the row current in the list is the bill on the edit page, with its lines in
 * SqlDetail. Steps that leave a bill first go through QmAskSave, which may save, discard or stop
 * the move. The refresh flags of SqlMaster are switched with the page, so lines are read while
 * editing and not while browsing.
 */
#include "documents/QmBillDataFx.h"
#include "documents/QmBillImportVNFr.h"

#include "components/menus/SysPublicMenus.h"
#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/edits/QmLabelPlace.h"
#include "components/grid/DBGridQm.h"
#include "components/panels/PageControlQm.h"
#include "components/buttons/QmBtn.h"
#include "components/buttons/QmSPBtnDate.h"
#include "components/pickers/QmSelectBox.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmModulePower.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/QmQueryExp.h"
#include "core/QmVCLUtils.h"
#include "core/SharedLists.h"
#include "core/SysPublicFx.h"
#include "core/SysPublicReport.h"
#include "documents/WindowKit.h"
#include "platform/ui/FormBuilder.h"
#include "platform/remote/Channel.h"
#include "platform/ui/MessageBox.h"
#include "platform/db/FieldValues.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopedValueRollback>
#include <QCoreApplication>
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QTabBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

QFrame *panel(QWidget *parent, const char *name)
{
    auto *f = ui::CreateNamed<QFrame>(parent, name);
    f->setFrameShape(QFrame::NoFrame);
    return f;
}

// A caption panel: the field's caption at the left, the editor beside it.
template<class T> T *fieldPanel(QWidget *parent, QHBoxLayout *row, const char *panelName, const QString &caption,
                                const char *editName, QFrame **panelOut)
{
    // The caller gets the editor as the result and the surrounding panel through panelOut, so
    // caption and editor can be handled as one unit; the date panel, for example, gets an event
    // filter of its own.
    QFrame *p = panel(parent, panelName);
    auto *h = new QHBoxLayout(p);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    auto *text = new QLabel(caption, p);
    h->addWidget(text);
    T *edit = ui::CreateNamed<T>(p, editName);
    // The stretch factor gives spare width to the editor, while the caption keeps its own size.
    h->addWidget(edit, 1);
    row->addWidget(p);
    *panelOut = p;
    return edit;
}

// The page switch's caption from the form captions of the language, with
// the design text where the language has none.
QString switchCaption(bool browse)
{
    // The argument names the page the button leads to, not the page shown: callers pass true while
    // the edit page is up and false on the browse page.
    const QString name = browse ? QStringLiteral("#QmBtnBillBrow") : QStringLiteral("#QmBtnBillEdit");
    const QString text = MessageList.Value(name);
    if (!text.isEmpty())
        return text;
    return browse ? LangStr(QStringLiteral("&V单据浏览"), QStringLiteral("&V Browse")) : LangStr(QStringLiteral("&V单据编辑"), QStringLiteral("&V Edit"));
}

}  // namespace

// Tells a bill window where it may add its own controls: the two header rows, the strip below the
// lines and the button bar. SetupUi must have run, since the layouts are read from the built
// panels.
kit::Places TQmBillData::BillPlaces() const
{
    auto *bottom = qobject_cast<QHBoxLayout *>(QmPanel11->layout());
    // The position in the button bar is looked up at each call, so the place is right before
    // QmBtnNewBill even after other buttons were inserted. A place kept from an earlier call would
    // not follow such a shift.
    return {{{QmPanel13, HeaderRow1, kit::BeforeStretch}, {QmPanel13, HeaderRow2, kit::BeforeStretch}},
            {QmPanelBillEx, qobject_cast<QHBoxLayout *>(QmPanelBillEx->layout()), kit::BeforeStretch},
            {QmPanel11, bottom, bottom->indexOf(QmBtnNewBill)},
            DataSourceQm1.get()};
}

// Adds one more row below those the header panel already has. The panel's layout takes ownership
// of the row; the name serves only to find it again, as nothing here keeps a pointer to it.
kit::Place TQmBillData::AddHeaderRow(const char *name)
{
    auto *row = new QHBoxLayout;
    row->setObjectName(QLatin1String(name));
    qobject_cast<QBoxLayout *>(QmPanel13->layout())->addLayout(row);
    return {QmPanel13, row, kit::BeforeStretch};
}

// SetupUi leaves this second filter row empty, so controls added here stand below the number,
// date, state and maker filters.
kit::Place TQmBillData::BrowsePlace() const
{
    return {QmPanel7, BrowseRow2, kit::BeforeStretch};
}

// The number goes into the message with its comma and line break attached, so A1 is passed as
// "A1," followed by a new line.
QString BillAskText(const QString &caption, const QString &billNo)
{
    return GetLangTextFmt(QStringLiteral("QmBillData_Ask_BillChang"), {caption, billNo + QStringLiteral(",\r\n")});
}

TQmBillData::TQmBillData(QWidget *owner) : TQmBillBase(owner)
{
    FormStyle = fsMDIChild;
    resize(1000, 640);
}

TQmBillData::~TQmBillData()
{
    // The shared report keeps pointers to the last printed bill's data.
    if (TSysPublicReport *rpt = Services().Report()) {
        // This test has to come before the loop below, which clears RMDBMaster.dataSet and would
        // make it fail. A report now showing another window's bill keeps its callbacks. FPrintBill
        // is checked for null first, since otherwise a report without data would match a window
        // that has not printed from the edit page.
        if (rpt->RMDBMaster.dataSet == SqlMaster || (FPrintBill && rpt->RMDBMaster.dataSet == FPrintBill)) {
            rpt->RMReportQm1.OnLoadReportAfter = nullptr;
            rpt->RMReportQm1.OnPrintReport = nullptr;
        }
        for (report::ReportDataLink *link : {&rpt->RMDBMaster, &rpt->RMDBDetail})
            if (link->dataSet == SqlMaster || link->dataSet == SqlDetail || (FPrintBill && link->dataSet == FPrintBill))
                link->dataSet = nullptr;
        if (rpt->FDBGridEh == DBGridQm1)
            rpt->FDBGridEh = nullptr;
    }
}

// Builds the window from top to bottom; the order in which widgets join a layout is their order on
// the screen. Buttons, fields and lookups given as kit rows land in the members named in those
// rows, so code below may use such a member only after its kit call.
void TQmBillData::SetupUi()
{
    using B = TQmBillData;
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(2, 2, 2, 2);
    root->setSpacing(2);

    // The title bar.
    QmPanel6 = panel(this, "QmPanel6");
    QmPanel6->setMinimumHeight(34);
    auto *top = new QHBoxLayout(QmPanel6);
    top->setContentsMargins(4, 2, 4, 2);
    LabelTitle1 = ui::CreateNamed<QLabel>(QmPanel6, "LabelTitle1");
    QFont titleFont = LabelTitle1->font();
    titleFont.setPointSize(titleFont.pointSize() + 4);
    titleFont.setBold(true);
    LabelTitle1->setFont(titleFont);
    top->addWidget(LabelTitle1);
    top->addSpacing(4);
    QmLabelState = ui::CreateNamed<QLabel>(QmPanel6, "QmLabelState");
    QFont stateFont = QmLabelState->font();
    stateFont.setBold(true);
    QmLabelState->setFont(stateFont);
    // The state reads new, then nothing once saved, then new again: its place
    // keeps the room of its widest text, so that no save lays out the title
    // bar for it (the stretch after it takes what room is left).
    auto *statePlace = new TQmLabelPlace(QmLabelState, QmPanel6);
    statePlace->setKeepsWidest(true);
    top->addWidget(statePlace);
    top->addStretch(1);
    static const kit::ButtonRow<B> titleBar[] = {
        {"QmBtnAuditing", "&T审核", kit::into<&B::QmBtnAuditing>},
        {"QmBtnOperation", "  &O操作", kit::into<&B::QmBtnOperation>},
        {"QmBtnTabSwitch", "&V单据浏览", kit::into<&B::QmBtnTabSwitch>},
        {"QmBtnPrint", "&P打印", kit::into<&B::QmBtnPrint>},
        {"QmBtnPrior", "&B前单", kit::into<&B::QmBtnPrior>},
        {"QmBtnNext", "&E后单", kit::into<&B::QmBtnNext>},
    };
    kit::Buttons(*this, titleBar, {QmPanel6, top});
    root->addWidget(QmPanel6);

    PageControl1 = ui::CreateNamed<TPageControlQm>(this, "PageControl1");
    TabSheet1 = ui::CreateNamed<QWidget>(PageControl1, "TabSheet1");
    TabSheet2 = ui::CreateNamed<QWidget>(PageControl1, "TabSheet2");
    // FormCreate hides the tab bar, so these captions are not what the user switches by;
    // QmBtnTabSwitch does that.
    PageControl1->addTab(TabSheet1, QStringLiteral("TabSheet1"));
    PageControl1->addTab(TabSheet2, QStringLiteral("TabSheet2"));
    root->addWidget(PageControl1, 1);

    // ---- the edit page ----
    auto *edit = new QVBoxLayout(TabSheet1);
    edit->setContentsMargins(0, 0, 0, 0);
    edit->setSpacing(2);
    QmPanel13 = panel(TabSheet1, "QmPanel13");
    QmPanel13->setMinimumHeight(60);
    auto *header = new QVBoxLayout(QmPanel13);
    header->setContentsMargins(4, 2, 4, 2);
    header->setSpacing(3);
    // Row 1 is the derived bill's (partner, warehouse, tax); row 2 the window's own.
    auto *row1 = new QHBoxLayout;
    row1->setObjectName(QStringLiteral("HeaderRow1"));
    header->addLayout(row1);
    auto *row2 = new QHBoxLayout;
    row2->setObjectName(QStringLiteral("HeaderRow2"));
    header->addLayout(row2);
    HeaderRow1 = row1;
    HeaderRow2 = row2;
    static const kit::FieldRow<B> staff[] = {
        {"QmLabelYwbh", "经手人&Y", kit::into<&B::QmLabelYwbh>, "DBEditYwbh", kit::into<&B::DBEditYwbh>, "ywbh", 2, 120},
        {"QmLabelDept", "部门", kit::into<&B::QmLabelDept>, "DBEditDept", kit::into<&B::DBEditDept>, "DeptBh", 2, 120,
         kit::Hidden},
        {"QmLabelBz", "备注&M", kit::into<&B::QmLabelBz>, "DBEditQmBz", kit::into<&B::DBEditQmBz>, "BZ_", 2, 0, kit::Stretch},
    };
    // Both header rows are offered to the kit, so the order of this vector matters to the rows of
    // the table above.
    std::vector<kit::Place> rows = {{QmPanel13, row1}, {QmPanel13, row2}};
    kit::Fields(*this, staff, rows, DataSourceQm1.get());
    DBEditQmBz->setEditable(true);
    DBEditQmBz->setMaxVisibleItems(14);
    DBDateTimeEditNDate =
        fieldPanel<TDBDateTimeEditQm>(QmPanel13, row2, "QmPanelNDate", QStringLiteral("开单日期"), "DBDateTimeEditNDate",
                                      &QmPanelNDate);
    DBEditQmUseNo = fieldPanel<TDBEditQm>(QmPanel13, row2, "QmPanelUseNo", QStringLiteral("自定单号"), "DBEditQmUseNo",
                                          &QmPanelUseNo);
    DBEditQmBillNo = fieldPanel<TDBEditQm>(QmPanel13, row2, "QmPanelBillNo", QStringLiteral("系统单号"),
                                           "DBEditQmBillNo", &QmPanelBillNo);
    // The number is shown for reading only, while the user's own number in DBEditQmUseNo can be
    // typed.
    DBEditQmBillNo->setReadOnly(true);
    // A crowded header row must not cut the number the clerk reads back.
    DBEditQmBillNo->setMinimumWidth(DBEditQmBillNo->fontMetrics().horizontalAdvance(QStringLiteral("XX20261216000100")));
    edit->addWidget(QmPanel13);

    QmPanelBillEdit = panel(TabSheet1, "QmPanelBillEdit");
    auto *lines = new QVBoxLayout(QmPanelBillEdit);
    lines->setContentsMargins(0, 0, 0, 0);
    DBGridQm1 = ui::CreateNamed<TDBGridQm>(QmPanelBillEdit, "DBGridQm1");
    DBGridQm1->setFooterRowCount(1);
    lines->addWidget(DBGridQm1, 1);
    edit->addWidget(QmPanelBillEdit, 1);

    QmPanelBillEx = panel(TabSheet1, "QmPanelBillEx");
    auto *ex = new QHBoxLayout(QmPanelBillEx);
    ex->setContentsMargins(4, 0, 4, 0);
    static const kit::FieldRow<B> makers[] = {
        {"QmLabelZdrmc", "制单人", kit::into<&B::QmLabelZdrmc>, "DBEditQmZdrmc", kit::into<&B::DBEditQmZdrmc>, "zdrmc", 0, 120,
         kit::ReadOnly},
        {"QmLabelAssessorBh", "审核人", kit::into<&B::QmLabelAssessorBh>, "DBEditQmAssessorBh",
         kit::into<&B::DBEditQmAssessorBh>, "AssessorBh", 0, 120, kit::ReadOnly},
        {"QmLabelAssessorBh2", "复审人", kit::into<&B::QmLabelAssessorBh2>, "DBEditQmAssessorBh2",
         kit::into<&B::DBEditQmAssessorBh2>, "AssessorBh2", 0, 120, kit::ReadOnly},
    };
    kit::Fields(*this, makers, kit::Place{QmPanelBillEx, ex}, DataSourceQm1.get());
    ex->addStretch(1);
    edit->addWidget(QmPanelBillEx);

    QmPanel11 = panel(TabSheet1, "QmPanel11");
    auto *bottom = new QHBoxLayout(QmPanel11);
    bottom->setContentsMargins(4, 1, 4, 1);
    static const kit::ButtonRow<B> lineButtons[] = {
        {"QmBtnDelete", "&D删除行", kit::into<&B::QmBtnDelete>},
        {"QmBtnAddNew", "&A新增明细", kit::into<&B::QmBtnAddNew>, kit::Hidden},
    };
    static const kit::ButtonRow<B> billButtons[] = {
        {"QmBtnNewBill", "&N新单", kit::into<&B::QmBtnNewBill>},
        {"QmBtnSave", "&S保存", kit::into<&B::QmBtnSave>},
        {"QmBtnCancel", "&C取消", kit::into<&B::QmBtnCancel>},
        {"QmBtnExit", "&X返回", kit::into<&B::QmBtnExit>},
    };
    // Index 0 puts the line buttons at the left end, and the stretch added next pushes the bill
    // buttons to the right end.
    kit::Buttons(*this, lineButtons, {QmPanel11, bottom, 0});
    bottom->addStretch(1);
    kit::Buttons(*this, billButtons, {QmPanel11, bottom});
    edit->addWidget(QmPanel11);

    // ---- the browse page ----
    auto *browse = new QVBoxLayout(TabSheet2);
    browse->setContentsMargins(0, 0, 0, 0);
    browse->setSpacing(2);
    QmPanel7 = panel(TabSheet2, "QmPanel7");
    auto *filters = new QVBoxLayout(QmPanel7);
    filters->setContentsMargins(4, 2, 4, 2);
    auto *filterRow1 = new QHBoxLayout;
    filterRow1->setObjectName(QStringLiteral("BrowseRow1"));
    auto *filterRow2 = new QHBoxLayout;
    filterRow2->setObjectName(QStringLiteral("BrowseRow2"));
    filters->addLayout(filterRow1);
    filters->addLayout(filterRow2);
    BrowseRow2 = filterRow2;
    QmLabelSearch = ui::CreateNamed<QLabel>(QmPanel7, "QmLabelSearch", QStringLiteral("&F3快捷查找"));
    filterRow1->addWidget(QmLabelSearch);
    DBEditQryBillNo = ui::CreateNamed<TDBEditQm>(QmPanel7, "DBEditQryBillNo");
    DBEditQryBillNo->setMaximumWidth(160);
    filterRow1->addWidget(DBEditQryBillNo);
    QmSPBtnDate = ui::CreateNamed<TQmSPBtnDate>(QmPanel7, "QmSPBtnDate", QStringLiteral("开单日期&D"));
    filterRow1->addWidget(QmSPBtnDate);
    DBDateTimeEditBegin = ui::CreateNamed<TDBDateTimeEditQm>(QmPanel7, "DBDateTimeEditBegin");
    DBDATETimeEditEnd = ui::CreateNamed<TDBDateTimeEditQm>(QmPanel7, "DBDATETimeEditEnd");
    // The button gets both ends of the range; its OnExecute, bound in bindEvents, then starts the
    // search.
    QmSPBtnDate->QmDateBegin = DBDateTimeEditBegin;
    QmSPBtnDate->QmDateEnd = DBDATETimeEditEnd;
    filterRow1->addWidget(DBDateTimeEditBegin);
    filterRow1->addWidget(new QLabel(QStringLiteral("-"), QmPanel7));
    filterRow1->addWidget(DBDATETimeEditEnd);
    QmLabelAuditing = ui::CreateNamed<QLabel>(QmPanel7, "QmLabelAuditing", QStringLiteral("单据状态"));
    filterRow1->addWidget(QmLabelAuditing);
    DBComboBoxAuditing = ui::CreateNamed<TDBComboBoxQm>(QmPanel7, "DBComboBoxAuditing");
    // Texts and values pair by position, and the values are not in rising order: the third text,
    // bills waiting for the second audit, has 2, and the fourth, audited bills, has 1. The value
    // reaches BillBrowseStateWhere as a number, so both lists must be changed together.
    SetComboPickList(DBComboBoxAuditing, QStringLiteral("<全部>;未审核单据;未复审单据;已审核单据;已作废单据"),
                     QStringLiteral("-1;0;2;1;5"));
    DBComboBoxAuditing->setCurrentIndex(0);
    filterRow1->addWidget(DBComboBoxAuditing);
    QmLabelQryZdrbh = ui::CreateNamed<QLabel>(QmPanel7, "QmLabelQryZdrbh", QStringLiteral("制单人"));
    filterRow1->addWidget(QmLabelQryZdrbh);
    DBLookupComboboxQryZdrbh = ui::CreateNamed<TDBLookupComboboxQm>(QmPanel7, "DBLookupComboboxQryZdrbh");
    DBLookupComboboxQryZdrbh->setMaxVisibleItems(14);
    DBLookupComboboxQryZdrbh->setMinimumWidth(100);
    filterRow1->addWidget(DBLookupComboboxQryZdrbh);
    filterRow1->addStretch(1);
    static const kit::ButtonRow<B> searchButtons[] = {
        {"QmBtnSearch", "&S查找", kit::into<&B::QmBtnSearch>},
        {"QmBtnAdvSearch", "...", kit::into<&B::QmBtnAdvSearch>, 0, 30},
        {"QmBtnAuditAll", "全部审核", kit::into<&B::QmBtnAuditAll>, kit::Hidden},
    };
    kit::Buttons(*this, searchButtons, {QmPanel7, filterRow1});
    browse->addWidget(QmPanel7);
    DBGridQm2 = ui::CreateNamed<TDBGridQm>(TabSheet2, "DBGridQm2");
    DBGridQm2->setReadOnly(true);
    DBGridQm2->setRowSelect(true);
    DBGridQm2->setAllowAppend(false);
    // A double click opens the bill through DBGridQm2DblClick, so it must not start a cell editor.
    DBGridQm2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    browse->addWidget(DBGridQm2, 1);

    static const kit::MenuRow<B> operations[] = {
        {"NItemDelete", "删除明细"},         {"NItemDeleteAll", "删除明细全部"},  {"NItemDeleteZero", "删除数量为零的明细"},
        {"NBillCopy", "复制单据"},           {"NBillDraft", "取消入帐"},          {"NBillVoid", "作废单据"},
        {"NBillCalcSl", "计算体积"},         {"NBillImport", "导入单据..."},      {"NBillImport2", "导入单据（从默认文件）"},
        {"NBillImport3", "导入盘点机"},      {"NBillImportSil", "导入序列号"},    {"NBillImportBat", "批量导入单据"},
        {"NBillExport", "导出单据"},         {"NBillListExp", "单据列表导出"},    {"NBillAuditAll", "审核全部单据"},
        {"NBillAudit2All", "复核全部单据"},  {"NBillAuditRe", "反审单据"},
    };
    PopupOperation = kit::Menu(*this, "PopupOperation", operations);
    BindOperationPlaceholders(PopupOperation);
    // Lines in from a workbook, a text file or the stock-taking terminal, out to a CSV file;
    // the lines' volume; the browse list out to a workbook.
    auto operation = [this](const char *name, std::function<void()> run) {
        // The name must be one of the rows of the operations table: findChild gives null for an
        // unknown name, and the next line uses the result at once.
        QAction *a = PopupOperation->findChild<QAction *>(QLatin1String(name));
        a->setProperty("QmBound", true);
        connect(a, &QAction::triggered, this, std::move(run));
    };
    operation("NBillImport", [this] { QmBillImportADO(QString()); });
    operation("NBillImport2", [this] { QmBillImportDefaultFile(); });
    operation("NBillCalcSl", [this] { QmBillCalcVolume(); });
    operation("NBillListExp", [this] { QmBillListExport(); });
    // The terminal is read first, and its result is handed to the same import that takes a chosen
    // file.
    operation("NBillImport3", [this] { QmBillImportADO(StockTerminalReceive(QCoreApplication::applicationDirPath())); });
    operation("NBillImportSil", [this] { QmBillImportSil(QString()); });
    operation("NBillExport", [this] { QmBillExport(); });
    operation("NBillImportBat", [this] { ShowBillImportVN(this); });
    // 审核 has a key of its own besides its Alt key, the same in every bill,
    // and an item in the menu beside 反审单据; both do what the button does,
    // in the state the button shows, and go with it where a bill has no audit.
    auto *audit = new QAction(QStringLiteral("审核单据"), PopupOperation);
    audit->setObjectName(QStringLiteral("NBillAudit"));
    audit->setShortcut(QKeySequence(Qt::Key_F7));
    audit->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    audit->setProperty("QmBound", true);
    PopupOperation->insertAction(PopupOperation->findChild<QAction *>(QStringLiteral("NBillAuditRe")), audit);
    // The shortcut works within the widgets the action belongs to, so the action is added to the
    // window itself; the menu alone would not make F7 work while the user is in an editor.
    addAction(audit);
    connect(audit, &QAction::triggered, this, [this] {
        // isVisibleTo asks whether the button was hidden within the window, not whether it can be
        // seen on the screen now, so a bill that hides its audit button switches off the key and
        // the menu item as well.
        if (QmBtnAuditing->isVisibleTo(this) && QmBtnAuditing->isEnabled())
            QmBtnAuditing->click();
    });
    QmBtnOperation->SetQmPopupMenu(PopupOperation);

    QmQueryExp = new TQmQueryExp(this);
    QmQueryExp->setObjectName(QStringLiteral("QmQueryExp"));
    QmQueryExp->DataSet = SqlMaster;
    // The hook ignores the sender it is given and passes FQuerySender, which QmBrowseExecute and
    // QmBtnAdvSearchClick set for the length of one query.
    QmQueryExp->OnGetWhereEx = [this](QObject *) { return QmQueryExpGetWhereEx(FQuerySender); };

    // The first row is left blank on purpose of order: its source is copied from QmSelectBoxMaster
    // in FormCreate, after the base class has done its part.
    static const kit::LookupRow<B> lookups[] = {
        {"QmSelectBoxQryItembh", &B::QmSelectBoxQryItembh, "", "", "", "", ""},
        {"QmSelectBoxDetailCkbh", &B::QmSelectBoxDetailCkbh, "CkType", "Key_", "Text", "CkType", "Ckbh"},
        {"QmSelectBoxYwbh", &B::QmSelectBoxYwbh, "RydanMx", "Rybh", "Rymc", "RYDANSELECT", "ywbh"},
        {"QmSelectBoxDept", &B::QmSelectBoxDept, "Item_Dept", "Key_", "Text", "Item_Dept", ""},
    };
    kit::Lookups(*this, lookups);

    DataSourceUsers = std::make_unique<TDataSourceQm>();
    // The line grid hangs on DataSourceQm2, the browse list on DataSourceQm1. The header editors
    // use DataSourceQm1 too, so moving in the list also moves the header shown on the edit page.
    DBGridQm1->setDataSource(DataSourceQm2.get());
    DBGridQm2->setDataSource(DataSourceQm1.get());
    // These three editors came from fieldPanel, which does not bind them to data as kit::Fields is
    // told to do with its source, so they get source and field here.
    for (const auto &[e, field] : {std::pair<TDBEditControlQm *, const char *>{DBDateTimeEditNDate, "NDate"},
                                   {DBEditQmUseNo, "UseNo"}, {DBEditQmBillNo, "BillNo"}}) {
        e->setDataSource(DataSourceQm1.get());
        e->setDataField(QLatin1String(field));
    }
    QmSelectBoxYwbh->setFocusControl(DBEditYwbh);
    QmSelectBoxDept->setFocusControl(DBEditDept);
    // Comes last because it connects widgets, lookups and menus that must all exist by then.
    bindEvents();
}

// Connects the widgets' and datasets' hooks to the methods of this window. The handlers are plain
// callbacks that capture this, and each widget holds one per hook, so a later assignment to the
// same hook replaces the one made here.
void TQmBillData::bindEvents()
{
    auto click = [this](TQmBtn *b, void (TQmBillData::*handler)(QObject *)) {
        b->OnClick = [this, handler](QObject *sender) { (this->*handler)(sender); };
    };
    click(QmBtnTabSwitch, &TQmBillData::QmBtnTabSwitchClick);
    click(QmBtnNewBill, &TQmBillData::QmBtnNewBillClick);
    click(QmBtnCancel, &TQmBillData::QmBtnCancelClick);
    click(QmBtnExit, &TQmBillData::QmBtnExitClick);
    click(QmBtnPrior, &TQmBillData::QmBtnPriorClick);
    click(QmBtnNext, &TQmBillData::QmBtnNextClick);
    click(QmBtnSave, &TQmBillData::QmBtnSaveClick);
    click(QmBtnAuditing, &TQmBillData::QmBtnAuditingClick);
    click(QmBtnPrint, &TQmBillData::QmBtnPrintClick);
    click(QmBtnOperation, &TQmBillData::QmBtnOperationClick);
    click(QmBtnSearch, &TQmBillData::QmBtnSearchClick);
    click(QmBtnAdvSearch, &TQmBillData::QmBtnAdvSearchClick);
    QmBtnSearch->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right click on the search button arrives as a context menu request and opens the condition
    // dialog by way of QmBtnSearchMouseDown.
    connect(QmBtnSearch, &QWidget::customContextMenuRequested, this, [this] { QmBtnSearchMouseDown(QmBtnSearch); });
    click(QmBtnAddNew, &TQmBillData::QmBtnAddNewClick);
    click(QmBtnDelete, &TQmBillData::QmBtnDeleteClick);
    QmSPBtnDate->OnExecute = [this](QObject *sender) { QmSPBtnDateExecute(sender); };
    QmEvent->OnReportLoadAfter = [this](QObject *sender) { QmEventReportLoadAfter(sender); };
    QmEvent->OnReportPrintEvent = [this](QObject *sender) { QmEventReportPrintEvent(sender); };
    // Labels and panels have no click hook here, so their mouse and resize events are picked up in
    // eventFilter, as is the mouse entering QmBtnOperation.
    QmBtnOperation->installEventFilter(this);
    QmPanelNDate->installEventFilter(this);
    QmLabelYwbh->installEventFilter(this);
    QmLabelBz->installEventFilter(this);
    QmPanel13->installEventFilter(this);
    DBGridQm2->OnDblClick = [this](QObject *sender) { DBGridQm2DblClick(sender); };
    DBGridQm1->OnDblClick = [this](QObject *sender) { DBGridQm1DblClick(sender); };
    DBGridQm2->OnGetCellParams = [this](TDBGridQm &, int c, db::Field *f, grid::CellParams &p) {
        DBGridQm2GetCellParams(c, f, p);
    };
    DBGridQm1->OnGetCellParams = [this](TDBGridQm &, int c, db::Field *f, grid::CellParams &p) {
        DBGridQm1GetCellParams(c, f, p);
    };
    DBGridQm1->OnQmSetColumnEvent = [this](QObject *sender) { DBGridQm1QmSetColumnEvent(sender); };
    DBGridQm2->OnQmSetColumnEvent = [this](QObject *sender) { DBGridQm2QmSetColumnEvent(sender); };
    DBDateTimeEditNDate->OnButtonDown = [this](QObject *sender, bool) { DBDateTimeEditNDateButtonDown(sender); };
    DBEditQryBillNo->OnButtonClick = [this](QObject *sender) { QmBrowseExecute(sender); };
    QmEvent->OnUpdateState = [this](QObject *sender) { QmEventUpdateState(sender); };
    QmSelectBoxYwbh->OnGetWhereEx = [this](QObject *, db::Field *) { return QmSelectBoxYwbhGetWhereEx(QmSelectBoxYwbh); };
    QmSelectBoxYwbh->OnSetTextAfter = [this](db::Field *, const QString &) { QmSelectBoxYwbhSetTextAfter(QmSelectBoxYwbh); };
    QmSelectBoxDept->OnSetTextAfter = [this](db::Field *, const QString &) { QmSelectBoxDeptSetTextAfter(QmSelectBoxDept); };
    QmSelectBoxDetailCkbh->OnGetWhereEx = [this](QObject *, db::Field *) {
        // The warehouse condition depends on the control the box is working for at that moment, so
        // that control is passed and not the box itself.
        return QmSelectBoxDetailCkbhGetWhereEx(QmSelectBoxDetailCkbh->FocusControl());
    };
    SqlMaster->AfterScroll = [this](db::DataSet &ds) { SqlMasterAfterScroll(ds); };
    BillEvent->OnBillSaveAfter = [this](QObject *sender) { BillEventBillSaveAfter(sender); };
}

// Handled events still go on to the base class and so to the widget. An exception must not travel
// into Qt's event loop: it is shown here if the application is running, and the event is then
// swallowed.
bool TQmBillData::eventFilter(QObject *watched, QEvent *event)
{
    try {
        if (watched == QmBtnOperation && event->type() == QEvent::Enter && QmBtnOperation->isEnabled()) {
            // Mouse entry opens the menu as a click would.
            QmBtnOperationClick(QmBtnOperation);
        } else if (watched == QmPanelNDate && event->type() == QEvent::MouseButtonDblClick) {
            QmPanelNDateDblClick(QmPanelNDate);
        } else if (watched == QmLabelYwbh && event->type() == QEvent::MouseButtonRelease) {
            QmLabelYwbhClick(QmLabelYwbh);
        } else if (watched == QmLabelBz && event->type() == QEvent::MouseButtonRelease) {
            QmLabelBzClick(QmLabelBz);
        } else if (watched == QmPanel13 && event->type() == QEvent::Resize) {
            QmPanel13Resize(QmPanel13);
        }
    } catch (...) {
        if (AppRunning())
            ShowApplicationException(std::current_exception());
        return true;
    }
    return TQmBillBase::eventFilter(watched, event);
}

// ---- creation ----------------------------------------------------------

void TQmBillData::FormCreate(QObject *Sender)
{
    // 1.
    PiQmBillCheckBarcode = false;
    // 2. the remark phrases of the bills
    if (!Session().Locale.UseMemo1 && DBEditQmBz->isVisibleTo(this)) {
        TDataSetQm *memo = TSharedLists().Phrases();
        // Account sets whose phrase table lacks the bill columns have no bill phrases.
        if (memo && memo->Active() && memo->FindField(QStringLiteral("ObjectName")) && memo->FindField(QStringLiteral("IsMx"))
            && memo->FindField(QStringLiteral("MemoText"))) {
            // The phrase list is shared, so the filter is active only while the phrases are copied
            // into the remark box and is switched off again right after the loop.
            memo->setFilter(QStringLiteral("ObjectName='' and IsMx=0"));
            memo->setFiltered(true);
            fields::Text memoText{"MemoText"};
            memoText.bind(*memo);
            for (memo->First(); !memo->Eof(); memo->Next())
                DBEditQmBz->addItem(ValueOrZero(memoText).toString());
            memo->setFiltered(false);
        }
    }
    // 3. the side panel stands beside the lines
    QmPanelBottomParent = QmPanelBillEdit;
    TQmBillBase::FormCreate(Sender);
    // Date and number are only the fallback order; a sort already set stays.
    if (SqlMaster->Sort().isEmpty())
        SqlMaster->setSort(QStringLiteral("NDate,BillNo"));
    // 4. layout
    LabelTitle1->setText(Caption());
    if (Session().Locale.LangID == 1033)
        LabelTitle1->setFont(QFont(font().family(), LabelTitle1->font().pointSize(), QFont::Bold));
    // 5.
    Features().FCalcIsOk = false;
    PiBillIsOkLevel = 0;
    // 6.
    const bool repeated = Session().App.QmRepeatedEnable;
    // The second auditor's caption and field are shown only where repeated auditing is switched
    // on.
    QmLabelAssessorBh2->setVisible(repeated);
    DBEditQmAssessorBh2->setVisible(repeated);
    // 7.
    PageControl1->tabBar()->hide();
    // Starting on the browse page keeps EditPageActive false during the first query, so
    // QmBrowseExecute does not read lines for it.
    PageControl1->setCurrentWidget(TabSheet2);
    // 8.
    const QString dateFormat = BillNDateTime ? QStringLiteral("yyyy-MM-dd HH:mm") : QStringLiteral("yyyy-MM-dd");
    for (TDBDateTimeEditQm *e : {DBDateTimeEditNDate, DBDateTimeEditBegin, DBDATETimeEditEnd})
        e->setProperty("DisplayFormat", dateFormat);
    if (BillNDateTime) {
        DBDateTimeEditNDate->setMinimumWidth(DBDateTimeEditNDate->minimumWidth() + 50);
        DBDateTimeEditBegin->setMinimumWidth(146);
        DBDATETimeEditEnd->setMinimumWidth(146);
    }
    // 9. the default browse range
    if (DBDateTimeEditBegin->text().trimmed().isEmpty()) {
        const QDate today = Session().Locale.LoginDate.isValid() ? Session().Locale.LoginDate.date() : QDate::currentDate();
        const int days = Session().App.PiQmBrowBillOfDays;
        // The range counts today as one of its days: with 7 days and a login date of 2026-03-10,
        // it runs from 1 - 7 = -6 days, 2026-03-04, to 2026-03-10. A setting of 0 or less gives
        // today alone, and a begin already filled in leaves both dates alone.
        DBDateTimeEditBegin->setText(today.addDays(days > 0 ? 1 - days : 0).toString(Qt::ISODate));
        DBDATETimeEditEnd->setText(today.toString(Qt::ISODate));
    }
    // 10. lines are deleted through the delete button only
    DBGridQm1->setProperty("AllowDelete", false);
    if (Session().App.PiQmBillImageLive)
        QmBillImageLiveInit(DBGridQm1);
    // The entry bar takes the new-line button's place where lines are picked by article.
    if (Session().App.PiUseFastBarcode && !SqlDetail->QmAlias().isEmpty())
        if (TDataSetQm *rows = SqlDetail->StruField();
            rows && rows->Active() && rows->Locate(QStringLiteral("Col_Name"), db::Variant(QStringLiteral("Hpbh")))) {
            QmBtnAddNew->hide();
            QmBillEditBarInit(QmPanel11);
        }
    // 13. the browse page's partner filter looks up what the header's partner lookup does
    QmSelectBoxQryItembh->QmAlias = QmSelectBoxMaster->QmAlias;
    QmSelectBoxQryItembh->SourceDb = QmSelectBoxMaster->SourceDb;
    QmSelectBoxQryItembh->SourceKeys = QmSelectBoxMaster->SourceKeys;
    QmSelectBoxQryItembh->SourceKeys2 = QmSelectBoxMaster->SourceKeys2;
    QmSelectBoxQryItembh->SourceKeys3 = QmSelectBoxMaster->SourceKeys3;
    // 14. the users of the maker filter
    if (TDataSetQm *users = TSharedLists().Users(); users && users->Active()) {
        DataSourceUsers->setDataSet(users);
        // The key chosen here is what KeyValue returns for the maker filter in
        // QmQueryExpGetWhereEx. Key, list field and source are set before loadList fills the box.
        DBLookupComboboxQryZdrbh->KeyField = QStringLiteral("USERID");
        DBLookupComboboxQryZdrbh->ListField = QStringLiteral("UserName");
        DBLookupComboboxQryZdrbh->setListSource(DataSourceUsers.get());
        DBLookupComboboxQryZdrbh->loadList();
    }
    // A window opened for one bill skips the default range and the automatic new bill, returning
    // at the end of this block.
    if (!PendingBillNo.isEmpty()) {
        const QString number = PendingBillNo;
        PendingBillNo.clear();
        DBEditQryBillNo->setText(number);
        {
            // The exact match holds for this one search only; later searches by number use Like
            // again.
            const QScopedValueRollback<bool> exact(FExactBillNo, true);
            // With QmLabelSearch as sender this is a quick search, so the bill is found whatever
            // its date, state or maker in the filter bar.
            QmBrowseExecute(QmLabelSearch);
        }
        if (!SqlMaster->Active() || SqlMaster->IsEmpty()) {
            ShowStatusText(GetLangText(QStringLiteral("QmBillData03")) + number);
        } else {
            // Found, the bill opens on the edit page at once; the query ran with the browse page
            // active, so the lines are read separately here.
            SetEditPage(true);
            SqlMaster->QmAutoRefreshChild = true;
            RereadLines();
            QmEvent->UpdateState(nullptr);
        }
        return;
    }
    {
        // The default range is loaded without reading lines for every row.
        const QScopedValueRollback<bool> noLines(SqlMaster->QmAutoRefreshChild, false);
        QmBtnSearch->click();
    }
    // A user who may enter bills starts on a fresh one, with the loaded list behind it; others
    // start on the first row of the list.
    if (FPower->acNew) {
        SetEditPage(true);
        AppendNewBill(nullptr);
        QmBtnTabSwitch->SetCaption(switchCaption(true));
    } else {
        if (SqlMaster->Active())
            SqlMaster->First();
        QmBtnTabSwitch->SetCaption(switchCaption(false));
        QmEvent->UpdateState(nullptr);
    }
}

void TQmBillData::FormCloseQuery(QObject *, bool &CanClose)
{
    // QmAskSave gives 0 when there was nothing to ask, so only an explicit cancel keeps the window
    // open.
    CanClose = QmAskSave(nullptr) != ui::IDCANCEL;
}

void TQmBillData::closeEvent(QCloseEvent *event)
{
    // A save in flight finishes first: its result decides what leaving means.
    if (FSaving) {
        // The request to leave is remembered while this close event is refused, so that it is not
        // lost when the save ends.
        FCloseAfterSave = true;
        event->ignore();
        return;
    }
    bool canClose = true;
    try {
        FormCloseQuery(this, canClose);
    } catch (...) {
        // If the question or what it starts fails, the window stays open and the user keeps the
        // bill.
        canClose = false;
        if (AppRunning())
            ShowApplicationException(std::current_exception());
    }
    if (!canClose) {
        event->ignore();
        return;
    }
    TQmBillBase::closeEvent(event);
}

// ---- the question and the pages -------------------------------------------

bool TQmBillData::EditPageActive() const
{
    return PageControl1->currentWidget() == TabSheet1;
}

bool TQmBillData::HeaderIsNewRow() const
{
    // A header is new in two stages: in Insert state, not yet posted, and posted but not yet
    // applied, with update status Inserted. Cancel removes the first; the second needs Delete,
    // which is why callers dropping a new bill do Cancel, test the status and then Delete.
    return SqlMaster->Active() && !SqlMaster->IsEmpty()
           && (SqlMaster->State() == db::DataSetState::Insert || SqlMaster->UpdateStatus() == db::UpdateStatus::Inserted);
}

// Returns 0 when no question was needed, otherwise the answer given. That is the case outside the
// edit page, with a dataset closed, or without changes. Yes and No have already started the save
// or the discard on return, so callers test only for IDCANCEL before moving on.
int TQmBillData::QmAskSave(QObject *Sender)
{
    if (!SqlMaster->Active() || !SqlDetail->Active() || !EditPageActive())
        return 0;
    // Text still in an open editor is not in the dataset yet; without this step the checks below
    // would miss the last thing typed.
    PostActiveEditor();
    // A new bill nothing was typed into is left without a question.
    if (SqlMaster->State() == db::DataSetState::Insert && !SqlMaster->Modified() && SqlDetail->ChangeCount() == 0
        && !SqlMaster->ModifiEx())
        return 0;
    if (!QmBillCheckChang())
        return 0;
    // The third button, cancel, is the default, so a hasty Enter neither saves nor discards the
    // bill.
    const int answer = MsgBox(BillAskText(Caption(), MasterCols().BillNo.text()),
                              ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON3);
    // On No the discard is called with the print or switch button as sender and never with
    // QmBtnCancel, which keeps the cancel tip from appearing.
    if (answer == ui::IDYES)
        QmBtnSaveClick(QmBtnSave);
    else if (answer == ui::IDNO)
        QmBtnCancelClick(Sender == QmBtnPrint ? static_cast<QObject *>(QmBtnPrint) : QmBtnTabSwitch);
    return answer;
}

// Changes the visible page and nothing else. Refresh flags, button states and the switch caption
// are up to the caller.
void TQmBillData::SetEditPage(bool editPage)
{
    PageControl1->setCurrentWidget(editPage ? TabSheet1 : TabSheet2);
}

// The buttons are brought up to date before OnBillNewAfter fires. The page is not switched here,
// so callers show the edit page first.
void TQmBillData::AppendNewBill(QObject *Sender)
{
    SqlMaster->Append();
    QmEvent->UpdateState(QmBtnNewBill);
    TQmBillEvent::Fire(BillEvent->OnBillNewAfter, Sender);
}

void TQmBillData::FocusFirstEditor()
{
    // The partner editor is looked up by name, as this class has no member for it; where it is
    // missing, hidden or disabled, the focus goes to the lines.
    if (QWidget *w = findChild<QWidget *>(QStringLiteral("DBEditItembh")); w && w->isVisible() && w->isEnabled()) {
        w->setFocus();
        // A default partner's code is typed over, not after.
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            edit->selectAll();
    } else
        DBGridQm1->setFocus();
}

// Opens the lines if they are closed and otherwise reads them again, but only without pending
// changes, so unsaved lines are not overwritten.
void TQmBillData::RereadLines()
{
    if (!SqlDetail->Active())
        SqlDetail->Open();
    else if (SqlDetail->ChangeCount() == 0)
        SqlDetail->RefreshEx(true);
}

void TQmBillData::PostActiveEditor()
{
    // The cell editor is written back first, then the active control of the window, so both grid
    // and header input reach their datasets.
    if (DBGridQm1->editorMode())
        DBGridQm1->writeEditor();
    UpdateActiveControlData(this);
}

// Works in both directions. Towards the edit page it re-reads the current bill, or starts a new
// one when the list is empty; towards the browse page it asks about changes first and drops a new
// bill that was not saved.
void TQmBillData::QmBtnTabSwitchClick(QObject *)
{
    if (!EditPageActive()) {
        const bool empty = !SqlMaster->Active() || SqlMaster->IsEmpty();
        // An empty list leaves only a new bill to edit, which needs the right to add one.
        if (empty && !FPower->acNew)
            RaiseMsg(QStringLiteral("QmBillData_NotHaveNewBill"));
        SetEditPage(true);
        SqlMaster->QmAutoRefreshChild = true;
        {
            // The header record is refreshed only within this block; the earlier value of the flag
            // returns even if the reading throws.
            const QScopedValueRollback<bool> refresh(SqlMaster->QmAutoRefreshRecord, true);
            if (empty) {
                SqlMaster->Append();
            } else {
                // Re-reads the current bill and its lines.
                SqlMaster->RefreshRecord();
                RereadLines();
                // The scroll handler is run by hand, since changing the page moves to no other
                // bill.
                SqlMasterAfterScroll(*SqlMaster);
            }
        }
        QmEvent->UpdateState(QmBtnTabSwitch);
        // A new bill left unsaved gets this event as well, not only one appended just now, and as
        // in AppendNewBill it follows the state update.
        if (HeaderIsNewRow())
            TQmBillEvent::Fire(BillEvent->OnBillNewAfter, nullptr);
        QmBtnTabSwitch->SetCaption(switchCaption(true));
        FocusFirstEditor();
        return;
    }
    if (QmAskSave(QmBtnTabSwitch) == ui::IDCANCEL)
        return;
    if (HeaderIsNewRow()) {
        SqlMaster->Cancel();
        // Cancel takes back a header in Insert state; a header already posted as new remains after
        // it and has to be deleted.
        if (SqlMaster->UpdateStatus() == db::UpdateStatus::Inserted)
            SqlMaster->Delete();
    }
    SetEditPage(false);
    // With these flags off, moving through the list neither applies nor reloads bills and reads no
    // lines for each row.
    SqlMaster->QmAutoApplyUpdates = false;
    SqlMaster->QmAutoRefreshRecord = false;
    SqlMaster->QmAutoRefreshChild = false;
    const QString browse = switchCaption(true);
    QmLabelState->setStyleSheet(QStringLiteral("color: %1").arg(billcolor::Green.name()));
    // The first two characters of the caption are its shortcut mark, so "&V单据浏览" appears as
    // "[单据浏览]".
    QmLabelState->setText(QStringLiteral("[") + browse.mid(2, 20) + QStringLiteral("]"));
    QmLabelState->show();
    // This label is found by name because not every bill window need have one.
    if (QWidget *ex = findChild<QWidget *>(QStringLiteral("QmLabelStateEx")))
        ex->hide();
    QmBtnTabSwitch->SetCaption(switchCaption(false));
}

void TQmBillData::DBGridQm2DblClick(QObject *)
{
    // Opening goes through the switch button, so a double click in the list takes the same steps
    // as the button.
    QmBtnTabSwitch->setFocus();
    QmBtnTabSwitch->click();
}

void TQmBillData::QmBtnNewBillClick(QObject *Sender)
{
    // While the header is still in Insert state the button does nothing. A new header already
    // posted is replaced only if QmBillCheckChang reports changes, so an untouched new bill is not
    // followed by another one.
    if (HeaderIsNewRow() && SqlMaster->State() == db::DataSetState::Insert)
        return;
    if (HeaderIsNewRow() && !QmBillCheckChang())
        return;
    if (QmAskSave(Sender) == ui::IDCANCEL)
        return;
    if (!EditPageActive())
        SetEditPage(true);
    SqlMaster->QmAutoRefreshChild = true;
    AppendNewBill(Sender);
    FocusFirstEditor();
    // The button itself gives no tip; only other callers show it.
    if (Sender != QmBtnNewBill)
        ShowToolTips(QString(), GetLangText(QStringLiteral("QmBillData_Hint03")), 4000);
}

void TQmBillData::QmBtnCancelClick(QObject *Sender)
{
    // 1. the stock this client holds for open bills of this kind
    if (BillEvent->QmCalcInvenCur)
        QmBillClearKcCur();
    // 2.
    if (DBGridQm1->editorMode())
        DBGridQm1->hideEditor();
    // Must be read before the updates are cancelled, because afterwards the new row no longer
    // shows what it was.
    const bool isNew = HeaderIsNewRow();
    SqlMaster->CancelUpdatesEx(false);
    if (!isNew && SqlMaster->Active() && !SqlMaster->IsEmpty()) {
        // A stored bill is read again with its lines, so the screen shows what the database holds
        // now. After a discarded new bill there is nothing of it to read again.
        const QScopedValueRollback<bool> refresh(SqlMaster->QmAutoRefreshRecord, true);
        SqlMaster->RefreshRecord();
        RereadLines();
    }
    if (SqlDetail->Active())
        Engine().OpenClone();
    // 3.
    QmEvent->UpdateState(QmBtnCancel);
    // QmAskSave and QmBillPrint come here with other senders and get no tip.
    if (Sender == QmBtnCancel)
        ShowToolTips(QString(), GetLangText(QStringLiteral("QmBillData_Hint02")), 4000);
}

void TQmBillData::QmBtnExitClick(QObject *)
{
    // The question about unsaved changes is asked in closeEvent, so the button needs none of its
    // own.
    close();
}

// During the move the record is refreshed only if the edit page is up; on the browse page a step
// just changes the row. The flag is restored even when the move throws.
void TQmBillData::MoveAndReread(const std::function<void()> &move)
{
    const QScopedValueRollback<bool> refresh(SqlMaster->QmAutoRefreshRecord, EditPageActive());
    move();
}

void TQmBillData::QmBtnPriorClick(QObject *)
{
    if (!SqlMaster->Active())
        return;
    int count = SqlMaster->RecordCount();
    const bool newRow = HeaderIsNewRow();
    // A new header already posted is part of RecordCount, so it is taken off: with 5 stored bills
    // and one such header, 6 becomes 5. If the new bill is the only row, the count is 0 and there
    // is nothing to go back to.
    if (newRow && SqlMaster->State() != db::DataSetState::Insert)
        --count;
    if ((SqlMaster->Bof() && !newRow) || count <= 0)
        return;
    if (!newRow && SqlMaster->RecNo() <= 1)
        return;
    if (QmAskSave(QmBtnPrior) == ui::IDCANCEL)
        return;
    MoveAndReread([this] {
        // Asked again inside the move, because QmAskSave may have saved or dropped the new bill in
        // the meantime.
        if (HeaderIsNewRow()) {
            // Dropping the new bill returns to the one that was current before.
            SqlMaster->Cancel();
            if (SqlMaster->UpdateStatus() == db::UpdateStatus::Inserted)
                SqlMaster->Delete();
            SqlMaster->Last();
        } else {
            SqlMaster->Prior();
        }
    });
    if (EditPageActive())
        QmEvent->UpdateState(QmBtnTabSwitch);
}

void TQmBillData::QmBtnNextClick(QObject *)
{
    // A new bill has no next one, and a list of fewer than two rows has nowhere to go.
    if (!SqlMaster->Active() || SqlMaster->Eof() || SqlMaster->RecordCount() < 2 || HeaderIsNewRow())
        return;
    if (SqlMaster->RecNo() >= SqlMaster->RecordCount())
        return;
    if (QmAskSave(QmBtnNext) == ui::IDCANCEL)
        return;
    MoveAndReread([this] { SqlMaster->Next(); });
    if (EditPageActive())
        QmEvent->UpdateState(QmBtnTabSwitch);
}

void TQmBillData::BillEventBillGoto(const QString &vBillNo)
{
    TQmBillBase::BillEventBillGoto(vBillNo);
    if (vBillNo.isEmpty() || QmAskSave(nullptr) == ui::IDCANCEL)
        return;
    // A new bill is dropped before the search, so it does not stay behind as an extra row in the
    // list.
    if (HeaderIsNewRow()) {
        SqlMaster->Cancel();
        if (SqlMaster->UpdateStatus() == db::UpdateStatus::Inserted)
            SqlMaster->Delete();
    }
    // The number is looked for among the bills already loaded, and the database is queried only
    // when it is not there.
    if (!SqlMaster->Active()
        || !SqlMaster->Locate(QStringLiteral("BillNo"), db::Variant(vBillNo), db::LocateOptions{true, false})) {
        // QmBrowseExecute takes the number from this box when its sender is QmLabelSearch, so the
        // box must be filled first.
        DBEditQryBillNo->setText(vBillNo);
        QmBrowseExecute(QmLabelSearch);
    }
    if (SqlMaster->Active() && !SqlMaster->IsEmpty()) {
        if (EditPageActive())
            RereadLines();
        if (SqlDetail->Active())
            SqlDetail->First();
        QmEvent->UpdateState(nullptr);
    }
}

void TQmBillData::QmBtnPrintClick(QObject *Sender)
{
    QmBillPrint(Sender, false);
}

// With a Sender the print menu is opened and the user picks from it; without one a report runs at
// once. A bill still new after the question is not printed.
void TQmBillData::QmBillPrint(QObject *Sender, bool Direct)
{
    if (!SqlMaster->Active() || SqlMaster->IsEmpty())
        return;
    if (QmAskSave(Sender) == ui::IDCANCEL || HeaderIsNewRow())
        return;
    // The bill printed is the one stored: the browse page's row always, the
    // edit page's when another user saved it since it was read.
    if (!EditPageActive()) {
        // Discards and reads the record again, which brings the list's row up to the stored state
        // before it is printed.
        QmBtnCancelClick(Sender);
    } else if (const db::Field *stamp = SqlMaster->FindField(QStringLiteral("TimeUpdate"))) {
        TDataSetQm newer(nullptr, QStringLiteral("SqlPrintFresh"));
        // A row comes back only if the stored TimeUpdate differs from the one read with this bill,
        // which means it was saved elsewhere since; the local copy is then refreshed.
        if (OpenSQL(QStringLiteral("SELECT 1 FROM ") + SqlMaster->QmAlias() + QStringLiteral(" WHERE ") + QStringLiteral("IdenGuid")
                        + QStringLiteral("=:P1 and TimeUpdate<>:P2"),
                    {MasterCols().IdenGuid.value(), stamp->value()}, &newer)
            > 0)
            QmBtnCancelClick(Sender);
    }
    auto text = [this](const char *name) { return fields::trimmed(SqlMaster, name); };
    // Level 1 asks for the first auditor and level 2 for the second; a name of blanks counts as
    // missing because the text is trimmed.
    if (Session().App.QmPrintAuditingLevel == 1 && text("AssessorBh").isEmpty())
        RaiseMsg(QStringLiteral("QmBillData_Msg21"));
    if (Session().App.QmPrintAuditingLevel == 2 && text("AssessorBh2").isEmpty())
        RaiseMsg(QStringLiteral("QmBillData_Msg22"));
    // With a limit of 3, a bill with a print count of 2 may still be printed and one with 3 may
    // not. A limit of 0 means none.
    if (const db::Field *count = SqlMaster->FindField(QStringLiteral("PrintCount"));
        count && Session().App.RgBillPrintQty > 0 && count->asInteger() >= Session().App.RgBillPrintQty)
        RaiseMsg(QStringLiteral("QmBillData_ValidPrintCount"));
    TSysPublicReport *rpt = Services().CreateReport(SysPublic);
    rpt->QmReportSetPower(FPower->acEditRpt, FPower->acExportFile);
    rpt->FDBGridEh = DBGridQm1;
    QmBillReportInit(DBGridQm1);
    if (EditPageActive() && SqlMaster->FindField(QStringLiteral("IdenGuid"))) {
        if (!FPrintBill)
            FPrintBill = new TDataSetQm(this, QStringLiteral("SqlMasterPrint"));
        // On the edit page the report gets a clone filtered to this bill's key instead of the
        // whole list, so SqlMaster keeps its own row and filter. The clone is made once and used
        // again for later prints, and the destructor detaches it from the shared report.
        FPrintBill->CloneCursor(*SqlMaster, false, false);
        FPrintBill->setFilter(QStringLiteral("IdenGuid='%1'").arg(MasterCols().IdenGuid.text()));
        FPrintBill->setFiltered(true);
        rpt->RMDBMaster.dataSet = FPrintBill;
    }
    if (Sender) {
        rpt->ShowPrintMenu(QmBtnPrint);
        return;
    }
    rpt->QmPrintConPopup(nullptr);
    // Direct or the F9 setting chooses printing; otherwise the same call opens the preview.
    QAction *item = Direct || Session().App.PiQmBillF9Print ? rpt->NReportPrint : rpt->NReportPreview;
    rpt->NReportPrint->setStatusTip(QString());
    rpt->NReportPreview->setStatusTip(QString());
    rpt->NReportClick(item);
}
