/*
 * Builds and runs the selection dialog of an alias: a grid of rows, a search edit and, for some
 * aliases, a category tree. The form's name decides the SQL, the caption and the category table.
 * QuickSearch puts the typed text into SqlItem's condition rows, and QmQueryExpGetWhereEx adds the
 * tree node and the caller's SWhereEx. Chosen rows are grid marks, which a new search clears. They
 * are taken either while the dialog is up, by triggering the control that opened it, or after it
 * closes with mrOk.
 */
#include "components/pickers/SelectFormFr.h"

#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "components/pickers/QmLabelSearch.h"
#include "components/panels/QmMDITabs.h"
#include "components/buttons/QmBtn.h"
#include "components/pickers/QmSelectBox.h"
#include "components/views/QmTreeView.h"
#include "components/pickers/SelectItemFr.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmFieldSetup.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/QmQueryExp.h"
#include "core/QmVCLUtils.h"
#include "core/SysDataFx.h"
#include "platform/grid/GridModel.h"
#include "platform/ui/FormUtils.h"
#include "platform/db/FieldValues.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

using fields::same;

namespace {

// The category table of a dialog, by the prefix of its name.
QString categoryTable(const QString &name)
{
    // The prefix test ignores case, so KhdanSelect gives KHType. A name without a match gives an
    // empty string, and FormCreate then hides the tree panel.
    static const std::pair<const char *, const char *> table[] = {
        {"Gysdan", "GysType"}, {"Khdan", "KHType"}, {"Hpdan", "HPType"}, {"Rydan", "RyType"}, {"RyFDItem", "RyFDType"}};
    for (const auto &[prefix, type] : table)
        if (name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            return QLatin1String(type);
    return {};
}

TQmBtn *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new TQmBtn(parent);
    b->setObjectName(QLatin1String(name));
    b->SetCaption(caption);
    // Auto-default buttons in a Qt dialog can take an Enter pressed elsewhere in it; here Enter is
    // left to the edit and the grid.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TSelectForm::TSelectForm(QWidget *owner) : TQmForm(owner)
{
    Position = poMainFormCenter;
    resize(742, 552);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
}

void TSelectForm::SetupUi()
{
    auto *outer = new QVBoxLayout(this);
    QmPanelClient = new QWidget(this);
    QmPanelClient->setObjectName(QStringLiteral("QmPanelClient"));
    auto *clientLayout = new QHBoxLayout(QmPanelClient);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    SplitterQm1 = new QSplitter(QmPanelClient);
    SplitterQm1->setObjectName(QStringLiteral("SplitterQm1"));
    clientLayout->addWidget(SplitterQm1);

    QmPanelLeft = new QWidget(SplitterQm1);
    QmPanelLeft->setObjectName(QStringLiteral("QmPanelLeft"));
    auto *leftLayout = new QVBoxLayout(QmPanelLeft);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    QmTreeType = new TQmTreeView(QmPanelLeft);
    QmTreeType->setObjectName(QStringLiteral("QmTreeType"));
    QmTreeType->QmKeyField = QStringLiteral("key_");
    QmTreeType->QmParentField = QStringLiteral("parent");
    QmTreeType->QmDisplayFields = {QStringLiteral("key_"), QStringLiteral("text")};
    leftLayout->addWidget(QmTreeType);
    QmPanelLeft->resize(160, QmPanelLeft->height());

    QmPanel2 = new QWidget(SplitterQm1);
    QmPanel2->setObjectName(QStringLiteral("QmPanel2"));
    auto *rightLayout = new QVBoxLayout(QmPanel2);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    DBGridQm1 = new TDBGridQm(QmPanel2);
    DBGridQm1->setObjectName(QStringLiteral("DBGridQm1"));
    DBGridQm1->setReadOnly(true);
    DBGridQm1->setRowSelect(true);
    // Only the starting state: SelectFormExecute sets single or multiple choice anew for each
    // call.
    DBGridQm1->setMultiSelect(true);
    DBGridQm1->setFooterRowCount(1);
    rightLayout->addWidget(DBGridQm1);
    SplitterQm1->setSizes({160, 560});

    QmPanelBottom = new QWidget(this);
    QmPanelBottom->setObjectName(QStringLiteral("QmPanelBottom"));
    auto *bottom = new QHBoxLayout(QmPanelBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    QmLabelSearch = new TQmLabelSearch(QmPanelBottom);
    QmLabelSearch->setObjectName(QStringLiteral("QmLabelSearch"));
    QmLabelSearch->setText(QStringLiteral("&F3快捷查找"));
    DBEditSearch = new TDBEditQm(QmPanelBottom);
    DBEditSearch->setObjectName(QStringLiteral("DBEditSearch"));
    QmBtnAdd = button(QmPanelBottom, "QmBtnAdd", QStringLiteral("&N新增"));
    QmBtnAppend = button(QmPanelBottom, "QmBtnAppend", QStringLiteral("&A加入"));
    QmBtnOk = button(QmPanelBottom, "QmBtnOk", QStringLiteral("&O确定"));
    QmBtnCancel = button(QmPanelBottom, "QmBtnCancel", QStringLiteral("&C取消"));
    bottom->addWidget(QmLabelSearch);
    bottom->addWidget(DBEditSearch, 1);
    bottom->addWidget(QmBtnAdd);
    bottom->addWidget(QmBtnAppend);
    bottom->addWidget(QmBtnOk);
    bottom->addWidget(QmBtnCancel);
    outer->addWidget(QmPanelClient, 1);
    outer->addWidget(QmPanelBottom);

    SqlItem = new TDataSetQm(this, QStringLiteral("SqlItem"));
    SqlItem->ProviderName = QStringLiteral("DSPDBSrv");
    DataSourceQm1 = new TDataSourceQm(this);
    DataSourceQm1->setObjectName(QStringLiteral("DataSourceQm1"));
    DataSourceQm1->setDataSet(SqlItem);
    DBGridQm1->setDataSource(DataSourceQm1);
    QmQueryExp = new TQmQueryExp(this);
    QmQueryExp->setObjectName(QStringLiteral("QmQueryExp"));
    QmQueryExp->DataSet = SqlItem;
    SQLType = new TDataSetQm(this, QStringLiteral("SQLType"));
    SQLType->setFilterOptions(db::FilterOptions{true, false});
    DataSourceType = new TDataSourceQm(this);
    DataSourceType->setObjectName(QStringLiteral("DataSourceType"));
    DataSourceType->setDataSet(SQLType);
    QmTreeType->QmDataSource = DataSourceType;

    // Events.
    connect(QmBtnOk, &QPushButton::clicked, this, [this] { QmBtnOkClick(QmBtnOk); });
    connect(QmBtnCancel, &QPushButton::clicked, this, [this] { QmBtnCancelClick(QmBtnCancel); });
    connect(QmBtnAdd, &QPushButton::clicked, this, [this] { QmBtnAddClick(QmBtnAdd); });
    connect(QmBtnAppend, &QPushButton::clicked, this, [this] { QmBtnAppendClick(QmBtnAppend); });
    DBGridQm1->OnDblClick = [this](QObject *s) { DBGridQm1DblClick(s); };
    DBGridQm1->installEventFilter(this);
    QmLabelSearch->DataSource = DataSourceQm1;
    QmLabelSearch->FocusDBGrid = DBGridQm1;
    QmLabelSearch->setFocusControl(DBEditSearch);
    QmLabelSearch->OnExecute = [this](QObject *) { QuickSearch(); };
    SqlItem->AfterOpenEx = [this](TDataSetQm &ds) { SqlItemAfterOpen(ds); };
    // Parameter values are asked for just before records are fetched, so they reflect the caller's
    // state at that moment.
    SqlItem->BeforeGetRecords = [this](TDataSetQm &) { SqlItemBeforeGetRecords(); };
    QmQueryExp->OnGetWhereEx = [this](QObject *s) { return QmQueryExpGetWhereEx(s); };
    // Opening the set and running the query again both end in SqlItemAfterRefresh, so marks are
    // dropped either way.
    QmQueryExp->AfterExecute = [this](QObject *) { refreshDone(); };
    connect(QmTreeType, &QTreeWidget::currentItemChanged, this, [this] { QmTreeTypeChange(); });
    connect(QmTreeType, &QTreeWidget::itemDoubleClicked, this, [this] { QmTreeTypeDblClick(); });
    QmEvent->OnQmSaveFace = [this](QObject *s) { QmEventQmSaveFace(s); };
}

void TSelectForm::FormCreate(QObject *Sender)
{
    // Without a saved width the sizes from SetupUi stay. Otherwise the grid gets the rest, but at
    // least 100: a form 742 wide with 160 saved leaves 582.
    if (const QSize saved = LoadFormSize(QmPanelLeft); saved.width() > 0)
        SplitterQm1->setSizes({saved.width(), qMax(100, width() - saved.width())});
    if (same(SqlItem->ProviderName, QStringLiteral("DSPDBSrv")) && SysData)
        SqlItem->RemoteServer = &SysData->RODataSnapConnection;
    SCkbh.clear();
    TQmForm::FormCreate(Sender);

    // The alias has to be set before the sort option, the structure rows and the SQL are derived
    // from this data set.
    SqlItem->setQmAlias(Name());
    SqlItem->setSort(GetDataSetSortOption(SqlItem));
    const bool goods = Name().startsWith(QStringLiteral("Hpdan"), Qt::CaseInsensitive);
    // Hiding the panel also switches the category condition off, because QmQueryExpGetWhereEx
    // checks that the panel is visible.
    if (QmApplication && QmApplication->PrHideHpTypes && goods)
        QmPanelLeft->hide();
    // The extra fields are added before DataSetSQLGen builds the command from SqlItem.
    if (QmApplication && QmApplication->PiUseUnitPack)
        SqlItem->inKeepField = AddWithSep(SqlItem->inKeepField, QStringLiteral("UnitPack;ggxh;"), QStringLiteral(";"));
    SqlItem->setCommandSQL(GetDBSetSQL(SqlItem));
    SqlItem->SetCommandText(DataSetSQLGen(*SqlItem, SqlItem->StruField(), true));

    // Caption from the data set's row, in the session's language.
    const QString column = MyLocale.PriLangID == 4 ? QStringLiteral("DbCaption")
                                                   : QStringLiteral("DbCaption") + QString::number(MyLocale.LangID);
    // The caption column depends on the language: LangID 2 reads DbCaption2, while PriLangID 4
    // reads plain DbCaption. Unless exactly one row comes back, the caption stays as it was.
    if (TDataSetQm info(nullptr, QStringLiteral("SQLSelectCaption"));
        OpenSQLFmt(QStringLiteral("SELECT %s as DBCaption FROM QmDBSetInfo Where DbName=") + SQLQuote(Name()),
                   {db::Variant(column)}, &info) == 1) {
        const QString caption = info.GetFieldValue(QStringLiteral("DBCaption")).toString();
        SetCaption(MyLocale.SubLangID == 2 ? caption : ToTraditional(caption));
    }

    const QString typeTable = categoryTable(Name());
    SQLType->setQmAlias(typeTable);
    if (TDataSetQm *stru = SqlItem->StruField(); stru && stru->FindField(QStringLiteral("Col_Name"))) {
        db::LocateOptions partial;
        partial.caseInsensitive = true;
        partial.partialKey = true;
        // The category column is found by its prefix, and a trailing Text is cut off:
        // LbType_KhText becomes LbType_Kh. If no column is found, the name stays empty and the
        // tree does not narrow the search.
        if (stru->Locate(QStringLiteral("Col_Name"), db::Variant(QStringLiteral("LbType_")), partial)) {
            STypeFieldName = stru->GetFieldValue(QStringLiteral("Col_Name")).toString();
            if (STypeFieldName.endsWith(QStringLiteral("Text"), Qt::CaseInsensitive))
                STypeFieldName.chop(4);
        }
    }
    if (STypeFieldName.isEmpty() && Name().startsWith(QStringLiteral("RyFDItem"), Qt::CaseInsensitive))
        STypeFieldName = QStringLiteral("ItemType");

    if (!typeTable.isEmpty()) {
        if (SysData) {
            SQLType->ProviderName = DefaultProviderName;
            SQLType->RemoteServer = &SysData->RODataSnapConnection;
        }
        SQLType->SetCommandText(QStringLiteral("SELECT ") + QStringLiteral(" * FROM ") + typeTable);
        SQLType->setIndexFieldNames(QStringLiteral("Key_"));
        if (QmTreeType->topLevelItemCount() == 0) {
            // Filling the tree changes its current item, which would otherwise reach
            // QmTreeTypeChange. The current item is then cleared, so the first search is not
            // limited to a category.
            const QSignalBlocker quiet(QmTreeType);
            QmTreeType->RefreshTreeNode(true);
            QmTreeType->setCurrentItem(nullptr);
        }
    } else {
        QmPanelLeft->hide();
    }
}

// Gives the form class in which new entries for an alias are made. Three aliases must match in
// full, the goods by prefix only. Null means there is no such list: FormShow then removes the add
// button, and QmBtnAddClick does nothing.
const TFormClass *TSelectForm::MasterListClass(const QString &alias)
{
    QString cls;
    if (same(alias, QStringLiteral("GysdanSelect")))
        cls = QStringLiteral("TItem_Gysdan");
    else if (same(alias, QStringLiteral("KhdanSelect")))
        cls = QStringLiteral("TItem_Khdan");
    else if (same(alias, QStringLiteral("RydanSelect")))
        cls = QStringLiteral("TItem_Rydan");
    else if (alias.startsWith(QStringLiteral("Hpdan"), Qt::CaseInsensitive))
        cls = QStringLiteral("TItem_Hpdan");
    return cls.isEmpty() ? nullptr : FindFormClass(cls);
}

void TSelectForm::FormShow(QObject *Sender)
{
    TQmForm::FormShow(Sender);
    // The button is deleted, not just hidden, so the pointer must be set to null; this also makes
    // a second show skip the step. Other code may not assume that QmBtnAdd exists once the form
    // has been shown.
    if (QmBtnAdd && !MasterListClass(Name())) {
        delete QmBtnAdd;
        QmBtnAdd = nullptr;
    }
    // Searches with the text SelectFormExecute has put into the edit. It has to come before the
    // size is worked out, since opening the rows sets up the columns measured there.
    QuickSearch();
    DBEditSearch->setFocus();
    // The cursor goes behind the text without selecting it, so further typing adds to the search
    // instead of replacing it.
    DBEditSearch->end(false);

    // Only a form without a saved size is fitted to its columns.
    if (LoadFormSize(this).isEmpty()) {
        const QRect screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry()
                                                           : QRect(0, 0, 1024, 768);
        // Column widths plus the grid's left offset: 600 and 170 give 770. Too wide a result is
        // cut to the screen less 32; one below 480 becomes 600 if the append button shows, else
        // 480.
        int w = DBGridQm1->GetVisibleColumnsWidth() + DBGridQm1->mapTo(this, QPoint(0, 0)).x();
        if (w > screen.width())
            w = screen.width() - 32;
        if (w < 480)
            w = QmBtnAppend->isVisibleTo(this) ? 600 : 480;
        // The height follows the width up to the screen height less 32: on a screen 1040 high, a
        // width of 770 gives 770 by 770, and 1100 gives 1100 by 1008.
        const int h = w < screen.height() - 32 ? w : screen.height() - 32;
        resize(w, h);
    }
}

void TSelectForm::FormClose(QObject *Sender, TCloseAction &Action)
{
    TQmForm::FormClose(Sender, Action);
    // The box belongs to the caller and may be gone before this form is used again;
    // SelectFormExecute sets it anew on each call.
    SelectBox = nullptr;
}

// Turns the typed text into conditions and runs the query. It writes to the condition rows twice
// removed from the SQL: only the operator, text and value columns change here, and QmQueryExp
// makes the query from them.
void TSelectForm::QuickSearch()
{
    TDataSetQm *rows = SqlItem->StruFilter();
    const QString text = DBEditSearch->text().trimmed();
    rows->setSort(QString());
    // Changes left from the last search are dropped and the filter is lifted, so that the loops
    // below see the whole set of condition rows.
    rows->CancelUpdates();
    rows->FilterDisable();
    // Rows marked for the quick search take the text; without any, every text
    // condition does.
    bool anyQuick = false;
    // A pass of its own, because whether any row is flagged must be known before the first row is
    // written.
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const QString q = rows->FindField(QStringLiteral("Col_Quick")) ? rows->GetFieldValue(QStringLiteral("Col_Quick")).toString() : QString();
        anyQuick = anyQuick || !(q.isEmpty() || q == QLatin1String("0") || same(q, QStringLiteral("False")));
    }
    for (rows->First(); !rows->Eof(); rows->Next()) {
        QString quick = rows->FindField(QStringLiteral("Col_Quick")) ? rows->GetFieldValue(QStringLiteral("Col_Quick")).toString() : QString();
        // Empty, 0 and False mean not flagged. Any other value flags the row and may itself be the
        // operator to use.
        const bool flagged = !(quick.isEmpty() || quick == QLatin1String("0") || same(quick, QStringLiteral("False")));
        const QString op = rows->GetFieldValue(QStringLiteral("Col_QryType")).toString();
        const bool textRow = rows->GetFieldValue(QStringLiteral("Col_FieldType")).toString().contains(QStringLiteral("char"), Qt::CaseInsensitive);
        if (flagged || (!anyQuick && textRow)) {
            // A flag of 1 or True, or a text row taken for want of flags, keeps the row's own
            // operator if it contains like and otherwise gets Like. A flag such as LikeLeft is
            // used as the operator itself.
            if (!flagged || quick == QLatin1String("1") || same(quick, QStringLiteral("True")))
                quick = op.contains(QStringLiteral("like"), Qt::CaseInsensitive) ? op : QStringLiteral("Like");
            rows->Edit();
            rows->SetFieldValue(QStringLiteral("Col_QryType"), quick);
            rows->SetFieldValue(QStringLiteral("Col_Text"), text);
            // The value is emptied along with the new text, so that one from an earlier condition
            // does not remain beside it.
            rows->SetFieldValue(QStringLiteral("Col_Value"), QString());
            rows->SetFieldValue(QStringLiteral("Col_ISOR"), true);
            rows->Post();
        } else if (!rows->GetFieldValue(QStringLiteral("Col_Text")).toString().isEmpty()) {
            // A row outside the quick search loses its old text, which would otherwise go on
            // narrowing the result.
            rows->Edit();
            rows->SetFieldValue(QStringLiteral("Col_Text"), QString());
            rows->SetFieldValue(QStringLiteral("Col_Value"), QString());
            rows->Post();
        }
    }
    rows->First();
    // Runs after the clearing above, so conditions that a derived class writes in
    // QmQueryExpGetWhereEx are not wiped by it.
    QmQueryExp->DoExecute(QmLabelSearch);
}

QString TSelectForm::QmQueryExpGetWhereEx(QObject *)
{
    // Marks are bookmarks into the rows about to be replaced, so they go before the new query
    // runs.
    DBGridQm1->gridModel()->clearMarks();
    QString where = SWhereEx;
    QTreeWidgetItem *node = QmTreeType->currentItem();
    // The first top-level node stands for no restriction. A hidden panel or an unknown category
    // column also leaves the tree out.
    if (node && QmPanelLeft->isVisibleTo(this) && node != QmTreeType->topLevelItem(0) && !STypeFieldName.isEmpty()) {
        // The key is matched as a prefix, so a node takes in the categories whose keys extend its
        // own: key 01 gives Like '01%', which also finds 0102. A node without data selects the
        // rows whose category is empty.
        if (TQmTreeView::HasNodeData(node))
            where = AddWithSep(where, STypeFieldName + QStringLiteral(" Like ") + SQLQuote(TQmTreeView::NodeData(node).Key + u'%'),
                               QStringLiteral(" and "));
        else
            where = AddWithSep(where, STypeFieldName + QStringLiteral("=''"), QStringLiteral(" and "));
    }
    // Customers in the categories of RgLbType_KhLimit are left out. The brackets make the not
    // cover the whole list; without them it would apply to the first condition only.
    if (Name().startsWith(QStringLiteral("Khdan"), Qt::CaseInsensitive) && !same(Name(), QStringLiteral("GysdanSelect")) &&
        QmApplication && !QmApplication->RgLbType_KhLimit.isEmpty())
        where = AddWithSep(where,
                           QStringLiteral(" not ") +
                               Parenthesize(BuildLikeFilter(QStringLiteral("LbType_Kh"), QmApplication->RgLbType_KhLimit,
                                                            QStringLiteral("LikeLeft"))),
                           QStringLiteral(" and "));
    return where;
}

// Fills each parameter by name from the box's handler. Without a box or a handler the parameters
// keep the values they have.
void TSelectForm::SqlItemBeforeGetRecords()
{
    if (!SelectBox || !SelectBox->OnGetParamValue)
        return;
    for (db::Param &p : SqlItem->Params)
        p.value = SelectBox->OnGetParamValue(p.name);
}

void TSelectForm::SqlItemAfterOpen(TDataSetQm &DataSet)
{
    // The columns are set up on each opening, before the common refresh step.
    GridEx().InitGridColumns(DBGridQm1);
    SqlItemAfterRefresh(DataSet);
}

void TSelectForm::SqlItemAfterRefresh(TDataSetQm &)
{
    DBGridQm1->gridModel()->clearMarks();
}

void TSelectForm::refreshDone()
{
    SqlItemAfterRefresh(*SqlItem);
}

// Lets a user choose a single row without marking it: the current row counts if there are no
// marks. Existing marks are left alone, and an empty list stays without any.
void TSelectForm::MarkCurrentWhenNoneMarked()
{
    if (SqlItem->Active() && !SqlItem->IsEmpty() && DBGridQm1->marks().empty())
        DBGridQm1->gridModel()->setMarked(SqlItem->GetBookmark(), true);
}

// Returns the field's text for each chosen row, duplicates included. The list is empty unless the
// dialog ended with mrOk, so it gives nothing after the append path, which closes with mrClose.
QStringList TSelectForm::MarkedValues(const QString &FieldName)
{
    QStringList out;
    if (ModalResult() != ui::mrOk || !SqlItem || !SqlItem->Active() || !SqlItem->FindField(FieldName))
        return out;
    std::vector<db::Bookmark> marks = DBGridQm1->marks();
    const db::Bookmark at = SqlItem->GetBookmark();
    if (marks.empty() && !SqlItem->IsEmpty())
        marks.push_back(at);
    // Reading a value means moving the cursor to its row. Bookmarks that are no longer valid are
    // skipped, and the user's row is restored afterwards.
    for (const db::Bookmark &b : marks)
        if (SqlItem->BookmarkValid(b)) {
            SqlItem->GotoBookmark(b);
            out << SqlItem->GetFieldValue(FieldName).toString();
        }
    if (SqlItem->BookmarkValid(at))
        SqlItem->GotoBookmark(at);
    return out;
}

void TSelectForm::QmBtnOkClick(QObject *)
{
    MarkCurrentWhenNoneMarked();
    // With the append button showing, the rows are handed over right here and the form closes with
    // mrClose, so that a caller testing for mrOk does not take them again. Otherwise mrOk tells
    // the caller to read the marks.
    if (QmBtnAppend->isVisible() && QmFocusControl) {
        QmBtnAppendClick(QmBtnOk);
        SetModalResult(mrClose);
    } else {
        SetModalResult(ui::mrOk);
    }
}

void TSelectForm::QmBtnCancelClick(QObject *)
{
    SetModalResult(mrClose);
}

// Hands the marked rows over by triggering the control that opened the dialog, whose command reads
// them while the dialog is still up. In single choice it does nothing.
void TSelectForm::QmBtnAppendClick(QObject *Sender)
{
    if (!DBGridQm1->multiSelect())
        return;
    MarkCurrentWhenNoneMarked();
    if (auto *grid = qobject_cast<TDBGridQm *>(QmFocusControl); grid && SelectBox) {
        SelectBox->QmButtonsClick(grid);
        // Only the append button adds a fresh line for the next choice; OK passes itself as
        // sender, so no empty line is left behind.
        if (Sender == QmBtnAppend && grid->dataSet())
            grid->dataSet()->Append();
    } else if (auto *btn = qobject_cast<QAbstractButton *>(QmFocusControl)) {
        btn->click();
    } else if (auto *action = qobject_cast<QAction *>(QmFocusControl)) {
        action->trigger();
    }
    // Cleared only after the command has read them; left in place, the next append would take the
    // same rows again.
    DBGridQm1->gridModel()->clearMarks();
}

void TSelectForm::QmBtnAddClick(QObject *)
{
    const TFormClass *cls = MasterListClass(Name());
    if (!cls || !QmApplication)
        return;
    TQmForm *list = QmApplication->OpenForm(*cls, QString(), 6, true);
    SetModalResult(mrClose);
    // The list opened behind a modal dialog: its tab comes forward with it.
    if (list && MDITabs)
        MDITabs->RefreshCaption(list, QString());
}

void TSelectForm::DBGridQm1DblClick(QObject *)
{
    QmBtnOkClick(DBGridQm1);
}

void TSelectForm::QmTreeTypeChange()
{
    // Searches only for a change made by the user: not before the form is shown, nor while the
    // tree is rebuilding itself.
    if (isVisible() && !QmTreeType->QmIsUpdate)
        QuickSearch();
}

void TSelectForm::QmTreeTypeDblClick()
{
    // The rebuild moves the current item; with signals blocked this starts no search.
    const QSignalBlocker quiet(QmTreeType);
    QmTreeType->RefreshTreeNode(true);
}

void TSelectForm::QmEventQmSaveFace(QObject *)
{
    // Stores the panel width that FormCreate reads back.
    SaveFormSize(QmPanelLeft);
}

// Sees the grid's keys before the grid does. Returning true keeps a handled key from it;
// everything else goes to the base class.
bool TSelectForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == DBGridQm1 && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            QmBtnOkClick(DBGridQm1);
            return true;
        }
        if (watched == DBGridQm1 && key->key() == Qt::Key_F3) {
            DBEditSearch->setFocus();
            return true;
        }
        // Enter in the grid is OK, so a clerk choosing several lines by keys
        // marks them with Space, as lists with marks elsewhere do.
        if (watched == DBGridQm1 && key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier
            && DBGridQm1->multiSelect()) {
            if (db::DataSet *ds = DBGridQm1->dataSet(); ds && !ds->IsEmpty()) {
                const db::Bookmark current = ds->GetBookmark();
                const std::vector<db::Bookmark> marks = DBGridQm1->marks();
                // The state is looked up by bookmark but changed by grid row, so the grid's
                // current row and the data set's cursor must be on the same record.
                const bool marked = std::find(marks.begin(), marks.end(), current) != marks.end();
                DBGridQm1->setMarked(DBGridQm1->currentIndex().row(), !marked);
            }
            // Space is used up even when the list is empty, so the grid does not act on it.
            return true;
        }
    }
    return TQmForm::eventFilter(watched, event);
}

TSelectForm *SelectFormOf(const QString &Alias, const TFormClass *DialogClass)
{
    if (auto *open = FindOpenForm<TSelectForm>(Alias))
        return open;
    // The pending name and caption are globals and must be set before the form is constructed,
    // because no name is passed to the constructor.
    PendingFormName = Alias;
    PendingFormCaption.clear();
    TQmForm *form = DialogClass ? DialogClass->Construct(nullptr) : new TSelectForm(nullptr);
    // The cast is unchecked, so a DialogClass must build a TSelectForm or a class derived from it.
    return static_cast<TSelectForm *>(CreateForm(form));
}

TSelectForm *SelectFormExecute(QObject *FocusControl, const QString &Alias, const QString &SearchText, bool Multi,
                               const QString &WhereEx, const QString &, const QString &, const TFormClass *DialogClass,
                               TQmSelectBox *SelectBox)
{
    TSelectForm *dialog = FindOpenForm<TSelectForm>(Alias);
    if (!dialog) {
        // HpdanSelect gets the class from SelectItemFormClass whatever the caller passed. An open
        // form of the alias is reused without regard to DialogClass.
        dialog = SelectFormOf(Alias, same(Alias, QStringLiteral("HpdanSelect")) ? &SelectItemFormClass() : DialogClass);
    }
    dialog->SItembh.clear();
    QString search = SearchText;
    // Cuts spaces and control characters, the codes below 33, from both ends; text made up of them
    // alone becomes empty.
    while (!search.isEmpty() && search.front().unicode() < 33)
        search.remove(0, 1);
    while (!search.isEmpty() && search.back().unicode() < 33)
        search.chop(1);
    dialog->DBEditSearch->setText(search);
    if (Multi) {
        dialog->DBGridQm1->setMultiSelect(true);
        // A reused dialog may still hold marks from its last run.
        dialog->DBGridQm1->gridModel()->clearMarks();
    } else {
        if (!FocusControl)
            dialog->DBGridQm1->setRowSelect(false);
        dialog->DBGridQm1->setMultiSelect(false);
    }
    // These must be in place before ShowModal, since the search in FormShow already uses the
    // condition and the box.
    dialog->SWhereEx = WhereEx;
    dialog->QmFocusControl = FocusControl;
    dialog->SelectBox = SelectBox;
    // Shown only if several rows may be taken and there is a control to trigger; QmBtnOkClick goes
    // by this visibility.
    dialog->QmBtnAppend->setVisible(Multi && FocusControl);
    dialog->ShowModal();
    return dialog;
}
