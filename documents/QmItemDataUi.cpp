/*
 * Builds the list window in one pass: first the controls, then the datasets and their sources,
 * then the bindings between them, and last the event handlers. SqlItem holds the list's rows and
 * reaches the grid, the field panel and the memo through DATITEM, so these share one current row.
 * SQLFiles is its detail set and feeds the files grid through DataSourceFiles. The order matters,
 * because the later blocks dereference members that the earlier ones create; QmEvent is not
 * created here and must exist before SetupUi runs. User actions and dataset events end in the
 * window's own handler methods through small lambdas.
 */
#include "documents/QmItemDataFx.h"
#include "documents/BillKeys.h"

#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "components/buttons/QmBtn.h"
#include "documents/WindowKit.h"
#include "documents/MasterDataWidgets.h"
#include "components/views/QmImageViewFramFr.h"
#include "components/edits/QmLabel.h"
#include "components/pickers/QmLabelSearch.h"
#include "components/views/SysPublicPictures.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmFieldSetup.h"
#include "core/QmMessages.h"
#include "core/QmModulePower.h"
#include "core/QmPinyinUtils.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/QmQueryExp.h"
#include "core/QmSQLParser.h"
#include "core/QmVCLUtils.h"
#include "core/SysDataFx.h"
#include "core/SysPublicFx.h"
#include "core/SysPublicReport.h"
#include "documents/QmItemDataPanel.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/MessageBox.h"
#include "platform/db/FieldValues.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

// The list window's controls, laid out once; the behaviour is in QmItemDataFx.cpp.
void TQmItemData::SetupUi()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);

    QmPanelTop = new QWidget(this);
    QmPanelTop->setObjectName(QStringLiteral("QmPanelTop"));
    auto *top = new QHBoxLayout(QmPanelTop);
    top->setContentsMargins(0, 0, 0, 0);
    LabelTitle = new QLabel(QmPanelTop);
    LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
    QFont title = LabelTitle->font();
    // The title is scaled from the font the label starts with: 10 points become 14.
    title.setPointSizeF(title.pointSizeF() * 1.4);
    title.setBold(true);
    LabelTitle->setFont(title);
    LabelTitle2 = new QLabel(QmPanelTop);
    LabelTitle2->setObjectName(QStringLiteral("LabelTitle2"));
    LabelTitle2->setAttribute(Qt::WA_TranslucentBackground);
    // A hidden widget takes no room in the layout, so the title bar looks as if it had one label
    // until this one is shown.
    LabelTitle2->hide();
    top->addWidget(LabelTitle);
    top->addWidget(LabelTitle2);
    // The stretch swallows the spare width, so what is added to the bar after it stands at the
    // right.
    top->addStretch(1);
    // Each row gives the object name, the caption and the member that receives the button. The
    // order of the rows is the order in the bar.
    static const kit::ButtonRow<TQmItemData> bar[] = {
        {"QmBtnAddNew", "&A保存新增", kit::into<&TQmItemData::QmBtnAddNew>, kit::NotDefault},
        {"QmBtnCopy", "&C复制", kit::into<&TQmItemData::QmBtnCopy>, kit::NotDefault},
        {"QmBtnDelete", "&D删除", kit::into<&TQmItemData::QmBtnDelete>, kit::NotDefault},
        {"QmBtnPrint", "&P打印", kit::into<&TQmItemData::QmBtnPrint>, kit::NotDefault},
        {"QmBtnSearch", "&S查找", kit::into<&TQmItemData::QmBtnSearch>, kit::NotDefault},
        {"QmBtnRefresh", "&R刷新", kit::into<&TQmItemData::QmBtnRefresh>, kit::NotDefault},
        {"QmBtnBrow", "&B列表", kit::into<&TQmItemData::QmBtnBrow>, kit::NotDefault},
        {"QmBtnExit", "&X退出", kit::into<&TQmItemData::QmBtnExit>, kit::NotDefault},
    };
    // The button members are filled here; the connects further down use them, so this call must
    // stay ahead of those.
    kit::Buttons(*this, bar, {QmPanelTop, top});
    DBCheckBoxEditState = new QCheckBox(QStringLiteral("&E开始编辑"), QmPanelTop);
    DBCheckBoxEditState->setObjectName(QStringLiteral("DBCheckBoxEditState"));
    top->addWidget(DBCheckBoxEditState);
    outer->addWidget(QmPanelTop);

    QmPanelSearch = new QWidget(this);
    QmPanelSearch->setObjectName(QStringLiteral("QmPanelSearch"));
    QmPanelSearchLayout = new QHBoxLayout(QmPanelSearch);
    QmPanelSearchLayout->setContentsMargins(0, 0, 0, 0);
    QmLabelType = new TQmLabel(QmPanelSearch);
    QmLabelType->setObjectName(QStringLiteral("QmLabelType"));
    QmLabelType->setText(QStringLiteral("类别/区域查找(&L)"));
    DBEditLbType = new TDBEditQm(QmPanelSearch);
    DBEditLbType->setObjectName(QStringLiteral("DBEditLbType"));
    // The text shown here goes into the quick search's filter together with STypeValue. Being
    // read-only, it cannot be typed over and drift away from that value; it is chosen through the
    // two edit buttons added below.
    DBEditLbType->setReadOnly(true);
    QmLabelSearch = new TQmLabelSearch(QmPanelSearch);
    QmLabelSearch->setObjectName(QStringLiteral("QmLabelSearch"));
    QmLabelSearch->setText(QStringLiteral("&F3快捷查找"));
    DBEditSearch = new TDBEditQm(QmPanelSearch);
    DBEditSearch->setObjectName(QStringLiteral("DBEditSearch"));
    QmPanelSearchLayout->addWidget(QmLabelType);
    QmPanelSearchLayout->addWidget(DBEditLbType);
    QmPanelSearchLayout->addWidget(QmLabelSearch);
    // The factor 1 gives the search box the width that the labels and the category box leave over.
    QmPanelSearchLayout->addWidget(DBEditSearch, 1);
    outer->addWidget(QmPanelSearch);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    // A splitter takes its children in the order they are created with it as parent: the grid
    // becomes index 0 and Panel3 index 1. The stretch factors and sizes below count on this order.
    DBGridQm1 = new TDBGridQm(Splitter1);
    DBGridQm1->setObjectName(QStringLiteral("DBGridQm1"));
    DBGridQm1->setFooterRowCount(1);
    Panel3 = new QWidget(Splitter1);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto *panelLayout = new QVBoxLayout(Panel3);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(Panel3);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    panelLayout->addWidget(PageControl1);
    // The pages appear in the order of these calls, and the digits 5 to 8 in their captions are
    // the Alt shortcuts. The pointer returned for each page is kept, so that code can recognise a
    // page without relying on its index.
    TabSheet1 = AddTabPage(PageControl1, "TabSheet1", QStringLiteral("明细(&5)"));
    auto *detail = new QVBoxLayout(TabSheet1);
    detail->setContentsMargins(0, 0, 0, 0);
    DBPanelEdit1 = NewItemDataPanel(TabSheet1);
    DBPanelEdit1->setObjectName(QStringLiteral("DBPanelEdit1"));
    detail->addWidget(DBPanelEdit1);
    TabSheetMemo = AddTabPage(PageControl1, "TabSheetMemo", QStringLiteral("备注(&6)"));
    auto *memo = new QVBoxLayout(TabSheetMemo);
    memo->setContentsMargins(0, 0, 0, 0);
    DBMemoText = NewItemDataMemo(TabSheetMemo);
    DBMemoText->setObjectName(QStringLiteral("DBMemoText"));
    memo->addWidget(DBMemoText);
    TabSheetPicture = AddTabPage(PageControl1, "TabSheetPicture", QStringLiteral("图片(&7)"));
    auto *pictures = new QVBoxLayout(TabSheetPicture);
    pictures->setContentsMargins(0, 0, 0, 0);
    QmImageFram = new TQmImageViewFram(TabSheetPicture);
    QmImageFram->setObjectName(QStringLiteral("QmImageFram"));
    pictures->addWidget(QmImageFram);
    // The import button is a child of the picture frame, so it shows and hides with the picture
    // page and is deleted with the frame.
    QmBtnPicImp = new TQmBtn(QmImageFram);
    QmBtnPicImp->setObjectName(QStringLiteral("QmBtnPicImp"));
    QmBtnPicImp->SetCaption(QStringLiteral("批量导入"));
    // In a dialog an auto-default button can be pressed by Enter; this one starts a batch import
    // and should need a deliberate click.
    QmBtnPicImp->setAutoDefault(false);
    TabSheetFiles = AddTabPage(PageControl1, "TabSheetFiles", QStringLiteral("文件(&8)"));
    auto *files = new QVBoxLayout(TabSheetFiles);
    files->setContentsMargins(0, 0, 0, 0);
    DBGridFiles = new TDBGridQm(TabSheetFiles);
    DBGridFiles->setObjectName(QStringLiteral("DBGridFiles"));
    files->addWidget(DBGridFiles);
    // The grid has the larger factor and so gains more of the width when the window grows; the
    // sizes below set the first division, 600 to 260.
    Splitter1->setStretchFactor(0, 3);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({600, 260});
    // The factor 1 lets the splitter take the height left by the title bar and the search row.
    outer->addWidget(Splitter1, 1);

    SqlItem = new TDataSetQm(this, QStringLiteral("SqlItem"));
    SqlItem->ProviderName = QStringLiteral("DSPDBSrv");
    SqlItem->QmAutoApplyUpdates = true;
    // A long list shows its first rows while the rest is read.
    SqlItem->ReadInBlocks = true;
    DATITEM = new TDataSourceQm(this);
    DATITEM->setObjectName(QStringLiteral("DATITEM"));
    // What is attached to DATITEM follows SqlItem's current row; replacing the dataset here would
    // move the grid, panel, memo and quick search together.
    DATITEM->setDataSet(SqlItem);
    FPower = new TQmModulePower(this);
    FPower->setObjectName(QStringLiteral("FPower"));
    QmQueryExp = new TQmQueryExp(this);
    QmQueryExp->setObjectName(QStringLiteral("QmQueryExp"));
    // The query expression works on the list's own dataset, so its searches change the rows that
    // the grid shows.
    QmQueryExp->DataSet = SqlItem;
    SQLFiles = new TDataSetQm(this, QStringLiteral("SQLFiles"));
    SQLFiles->ProviderName = QStringLiteral("DSPDBSrv");
    // The files belong to one list row: LinkGuid in QmFileEx holds the IdenGuid of that row. The
    // parameter bears the name of the parent's field, and the key field and parent dataset set
    // below complete the link, so the three must be changed together.
    SQLFiles->setCommandSQL(QStringLiteral("SELECT * FROM QmFileEx Where LinkGuid=:IdenGuid"));
    SQLFiles->setQmAlias(QStringLiteral("QmFileEx"));
    SQLFiles->setQmMasterKeyField(QStringLiteral("LinkGuid"));
    SQLFiles->setQmParentDataSet(SqlItem);
    DataSourceFiles = new TDataSourceQm(this);
    DataSourceFiles->setObjectName(QStringLiteral("DataSourceFiles"));
    DataSourceFiles->setDataSet(SQLFiles);

    // The grid, the field panel and the memo share DATITEM; the files grid has its own source, as
    // its rows come from the detail set.
    DBGridQm1->setDataSource(DATITEM);
    SetItemDataPanelSource(DBPanelEdit1, DATITEM);
    DBGridFiles->setDataSource(DataSourceFiles);
    BindItemDataMemo(DBMemoText, DATITEM);
    // The quick search needs all four links: the source to search, the grid to go to, the
    // expression that runs the search and the box that holds the typed text.
    QmLabelSearch->DataSource = DATITEM;
    QmLabelSearch->FocusDBGrid = DBGridQm1;
    QmLabelSearch->DataQueryExp = QmQueryExp;
    QmLabelSearch->setFocusControl(DBEditSearch);

    // Events by name.
    connect(QmBtnAddNew, &QPushButton::clicked, this, [this] { QmBtnAddNewClick(QmBtnAddNew); });
    // The lambdas drop the checked flag of the signal and pass the button itself as Sender. With
    // the window as context object, the connections end when it is destroyed.
    connect(QmBtnCopy, &QPushButton::clicked, this, [this] { QmBtnCopyClick(QmBtnCopy); });
    connect(QmBtnDelete, &QPushButton::clicked, this, [this] { QmBtnDeleteClick(QmBtnDelete); });
    connect(QmBtnPrint, &QPushButton::clicked, this, [this] { QmBtnPrintClick(QmBtnPrint); });
    connect(QmBtnSearch, &QPushButton::clicked, this, [this] { QmBtnSearchClick(QmBtnSearch); });
    connect(QmBtnRefresh, &QPushButton::clicked, this, [this] { QmBtnRefreshClick(QmBtnRefresh); });
    connect(QmBtnExit, &QPushButton::clicked, this, [this] { QmBtnExitClick(QmBtnExit); });
    connect(QmBtnBrow, &QPushButton::clicked, this, [this] { QmBtnBrowClick(QmBtnBrow); });
    connect(QmBtnPicImp, &QPushButton::clicked, this, [this] { QmBtnPicImpClick(QmBtnPicImp); });
    // clicked comes from the user and not from setChecked, so code can set the box to match the
    // edit state without starting the handler again.
    connect(DBCheckBoxEditState, &QCheckBox::clicked, this, [this] { DBCheckBoxEditStateClick(DBCheckBoxEditState); });
    // Connected after the pages were added, because the first page added becomes current and would
    // already raise the signal during the build.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        // The test for null comes first: without a current page currentWidget() is null too, and
        // two nulls would count as a match.
        if (TabSheetPicture && PageControl1->currentWidget() == TabSheetPicture)
            TabSheetPictureShow(TabSheetPicture);
    });
    // Both buttons share one handler; the number, 0 for the ellipsis and 1 for the drop-down,
    // tells it which was pressed.
    DBEditLbType->addEditButton(TEditButtonStyle::ebsEllipsisEh, [this](QObject *s) { DBEditLbTypeEditButtons0Click(s, 0); });
    DBEditLbType->addEditButton(TEditButtonStyle::ebsDropDownEh, [this](QObject *s) { DBEditLbTypeEditButtons0Click(s, 1); });
    // The label's and the grid's events pass through this window's eventFilter before they reach
    // the widgets themselves.
    QmLabelType->installEventFilter(this);
    DBGridQm1->installEventFilter(this);
    DBGridQm1->OnQmSetColumnEvent = [this](QObject *s) { DBGridQm1QmSetColumnEvent(s); };
    DBGridQm1->OnDblClick = [this](QObject *s) { DBGridQm1DblClick(s); };
    DBGridFiles->OnQmSetColumnEvent = [this](QObject *s) { DBGridFilesQmSetColumnEvent(s); };
    DBGridFiles->OnDblClick = [this](QObject *s) { DBGridFilesDblClick(s); };
    // Runs when the quick search asks for an extra condition. The flag is set with or without a
    // category.
    QmLabelSearch->OnGetWhereEx = [this](QObject *) {
        // The label runs the query expression next: that run is the quick search.
        m_quickSearch = true;
        // Both parts are needed: the chosen text to filter by and the field to filter on. With
        // either empty, the search covers all categories.
        if (!DBEditLbType->text().isEmpty() && !STypeFieldName.isEmpty())
            SqlItem->UpdateStruFilter(STypeFieldName, DBEditLbType->text(), STypeValue, QStringLiteral("LikeLeft"),
                                      false, 0);
        // The category has gone into SqlItem's filter, so there is no condition text to add.
        return QString();
    };
    // Here, unlike in the label's hook above, the handler's own text is returned as the condition.
    QmQueryExp->OnGetWhereEx = [this](QObject *s) { return QmQueryExpGetWhereEx(s); };
    SqlItem->AfterOpenEx = [this](TDataSetQm &ds) { SqlItemAfterOpen(ds); };
    // These hooks hand over the base type db::DataSet, while the handlers take a TDataSetQm; the
    // lambdas therefore ignore the argument and pass the member. They capture this, so the window
    // must outlive the dataset's events.
    SqlItem->OnNewRecord = [this](db::DataSet &) { SqlItemNewRecord(*SqlItem); };
    SqlItem->BeforePost = [this](db::DataSet &) { SqlItemBeforePost(*SqlItem); };
    SqlItem->AfterPost = [this](db::DataSet &) { SqlItemAfterPost(*SqlItem); };
    // TQmItemEdit::QmBtnOkClick also calls SqlItemBeforeScroll directly, without the cursor
    // moving. A change to that handler affects saving from the edit dialog as well.
    SqlItem->BeforeScroll = [this](db::DataSet &) { SqlItemBeforeScroll(*SqlItem); };
    SqlItem->AfterScroll = [this](db::DataSet &) { SqlItemAfterScroll(*SqlItem); };
    SqlItem->OnFieldChange = [this](db::Field &f) { SqlItemFieldChange(f); };
    SqlItem->OnFieldSetText = [this](db::Field &f, const QString &t) { SqlItemFieldSetText(f, t); };
    SQLFiles->AfterOpenEx = [this](TDataSetQm &ds) { SQLFilesAfterOpen(ds); };
    SQLFiles->OnNewRecord = [this](db::DataSet &) { SQLFilesNewRecord(*SQLFiles); };
    SQLFiles->BeforePost = [this](db::DataSet &) { SQLFilesBeforePost(*SQLFiles); };
    SQLFiles->OnFieldChange = [this](db::Field &f) { SQLFilesFieldChange(f); };
    // ro is passed by reference, so the handler's answer goes back to QmEvent.
    QmEvent->OnCheckReadOnly = [this](QObject *s, bool &ro) { QmEventCheckReadOnly(s, ro); };
    QmEvent->OnUpdateState = [this](QObject *s) { QmEventUpdateState(s); };
    QmEvent->OnQmSaveFace = [this](QObject *s) { QmEventQmSaveFace(s); };
    // The panel calls back with itself as argument, so the editors special to this list are added
    // by QmSetItemDbPanelEdit and not in this method.
    SetItemDataPanelHook(DBPanelEdit1, [this](QWidget *panel) { QmSetItemDbPanelEdit(panel); });
}
