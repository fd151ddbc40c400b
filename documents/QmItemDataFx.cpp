/*
 * Drives a master-data list window in which a grid, a field panel, pictures and attached files all
 * follow the current row of SqlItem. FormCreate settles the alias, primary fields, rights and SQL,
 * and FormShow then starts the first search. Opening the data set hooks field events that fill the
 * pinyin and linked texts and look for duplicates. Rights in FPower and the edit-state check box
 * meet in QmEventUpdateState, which derives from them what the grid, panel and buttons allow.
 * Pending changes are asked about when the window closes, and also on leaving a row if the user
 * may not edit.
 */
#include "documents/QmItemDataFx.h"
#include "documents/BillKeys.h"

#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "components/buttons/QmBtn.h"
#include "core/QmUserPowers.h"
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
#include "platform/db/FieldHandle.h"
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

namespace {

// The dictionary row of a column, or nothing.
bool locateStru(TDataSetQm *stru, const QString &name)
{
    // On success the dictionary's cursor stands on the found row and callers read its other Col_
    // columns from there. Since the lookup moves that cursor, it must not be called inside a loop
    // over the same dictionary.
    if (!stru || !stru->Active() || !stru->FindField(QStringLiteral("Col_Name")))
        return false;
    db::LocateOptions nocase;
    nocase.caseInsensitive = true;
    return stru->Locate(QStringLiteral("Col_Name"), db::Variant(name), nocase);
}

}  // namespace

TQmItemData::TQmItemData(QWidget *owner) : TQmForm(owner)
{
    FormStyle = fsMDIChild;
    resize(860, 560);
}

TQmItemData::~TQmItemData() = default;

QString TQmItemData::GetFileDirectory() const
{
    // The folder depends on the alias, so code that needs it has to run after FormCreate has set
    // the alias.
    return ItemFileDirectory(SqlItem->QmAlias());
}

// The order matters: the alias decides the primary fields, the SQL and the picture folder, so it
// is settled before all of them.
void TQmItemData::FormCreate(QObject *Sender)
{
    // 1
    CheckPrimaryFieldEx = false;
    SqlItem->inKeepField = AddWithSep(SqlItem->inKeepField, QStringLiteral("py"), QStringLiteral(";"));
    // 2
    if (SysData) {
        SqlItem->RemoteServer = &SysData->RODataSnapConnection;
        SQLFiles->RemoteServer = &SysData->RODataSnapConnection;
    }
    // 3 A list opened by name takes the name as alias; a class of its own keeps its design.
    const QString alias = ItemDataAliasOf(ClassName(), Name());
    // Remembered for the end of FormCreate, where a list that took its alias from its name also
    // takes its caption from the dictionary.
    m_aliasSet = !alias.isEmpty();
    if (m_aliasSet)
        SqlItem->setQmAlias(alias);
    // 4
    PageControl1->setCurrentIndex(0);
    // Qt's removeTab takes a page out of the tabs without deleting it, hence the explicit deletes.
    // The pointers are cleared because later code tests them to learn whether the pictures and
    // files exist.
    if (TabSheetPictureTag > 0) {
        PageControl1->removeTab(PageControl1->indexOf(TabSheetFiles));
        PageControl1->removeTab(PageControl1->indexOf(TabSheetPicture));
        delete TabSheetFiles;
        delete TabSheetPicture;
        TabSheetFiles = nullptr;
        TabSheetPicture = nullptr;
        DBGridFiles = nullptr;
        QmImageFram = nullptr;
        QmBtnPicImp = nullptr;
    }
    // 5
    if (DBEditLbType->EditButtons.size() >= 2) {
        if (DBEditLbType->EditButtons[0].action)
            DBEditLbType->EditButtons[0].action->setToolTip(GetLangText(QStringLiteral("TxItemData_SelectType")));
        if (DBEditLbType->EditButtons[1].action)
            DBEditLbType->EditButtons[1].action->setToolTip(GetLangText(QStringLiteral("TxItemData_SelectArea")));
    }
    // 6
    QmItemEditIsModal = Session().OptionText(QStringLiteral("QmItemEditIsModal")) == QLatin1String("1");
    QmItemEditInGrid = Session().OptionText(QStringLiteral("QmItemEditInGrid")) == QLatin1String("1");
    // With this set, QmEventUpdateState keeps the grid read-only even in the edit state, and a
    // double-click on a row opens the edit dialog instead.
    if (QmItemEditInGrid && FItemEditClass)
        DBGridQm1->setReadOnlyDe(true);
    // 7
    m_primary = ItemPrimaryFields(SqlItem->QmAlias(), ClassName());
    SPrimaryTable.clear();
    // The table that owns the code column is kept for SqlItemNewRecord, which looks there for the
    // highest code. It stays empty when the dictionary does not name one.
    if (!m_primary.Code.isEmpty() && locateStru(SqlItem->StruField(), m_primary.Code))
        SPrimaryTable = fields::trimmed(SqlItem->StruField(), QStringLiteral("Col_TableName"));
    PiQmItemEditAutobh = Session().OptionText(QStringLiteral("QmItemEditAutobh")) == QLatin1String("1");
    // 8
    loadRights();
    // 9
    SqlItem->setCommandSQL(GetDBSetSQL(SqlItem));
    SqlItem->SetCommandText(DataSetSQLGen(*SqlItem, SqlItem->StruField(), true));
    if (const QString sort = GetDataSetSortOption(SqlItem); !sort.isEmpty())
        SqlItem->setSort(sort);
    // 10
    if (TabSheetFiles) {
        // The parameter carries the name of the item's IdenGuid column, which ties the file rows
        // to the current item.
        SQLFiles->setCommandSQL(GetDBSetSQL(SQLFiles) + QStringLiteral(" WHERE ") + QStringLiteral("LinkGuid=:IdenGuid"));
        SQLFiles->SetCommandText(DataSetSQLGen(*SQLFiles, SQLFiles->StruField(), true));
    } else {
        // Without a files page there is nothing to show the rows in, so SQLFiles is detached from
        // its parent data set.
        SQLFiles->setQmParentDataSet(nullptr);
    }
    // 11
    TQmForm::FormCreate(Sender);
    // 12
    if (QmImageFram) {
        QmImageFram->DataSet = SqlItem;
        QmImageFram->PictureFileDirectory = GetFileDirectory();
        // The batch import button moves into the picture frame's own button bar, next to the add
        // button.
        if (QmImageFram->QmBtnPicAdd && QmImageFram->QmBtnPicAdd->parentWidget()) {
            if (auto *bar = QmImageFram->QmBtnPicAdd->parentWidget()->layout())
                bar->addWidget(QmBtnPicImp);
        }
        connect(QmImageFram->QmBtnPicAdd, &QPushButton::clicked, this, [this] { QmEvent->UpdateState(nullptr); });
    }
    // 13
    QmPanelSearch->setFixedHeight(DBEditSearch->sizeHint().height() + 2);
    // 14
    if (m_aliasSet)
        setCaptionFromDictionary();
    // 15
    LabelTitle->setText(Caption());
    LabelTitle2->setText(Caption());
    // Under language 1033 both titles switch to the form's font family and keep the other settings
    // of LabelTitle's font.
    if (Session().Locale.LangID == 1033) {
        QFont f = LabelTitle->font();
        f.setFamily(font().family());
        LabelTitle->setFont(f);
        LabelTitle2->setFont(f);
    }
    // The window starts outside the edit state, so QmEventUpdateState treats the list as read-only
    // until the user ticks the box.
    DBCheckBoxEditState->setChecked(false);
}

// Takes the window caption from the dictionary row of the alias. The present caption stays unless
// exactly one row is found.
void TQmItemData::setCaptionFromDictionary()
{
    const bool chinese = Session().Locale.Chinese;
    const QString lang = QStringLiteral("DBCaption") + QString::number(Session().Locale.LangID);
    // Chinese sessions read DBCaption alone; others read their own column as well, so language
    // 1033 selects DBCaption,DBCaption1033.
    const QString select = chinese ? QStringLiteral("DBCaption") : QStringLiteral("DBCaption,") + lang;
    TDataSetQm own;
    db::DataSet *rows = &own;
    if (OpenSQL(QStringLiteral("Select ") + select + QStringLiteral(" From dbo.QmDBSetInfo  WHERE DBName=:DBName"),
                {db::Variant(SqlItem->QmAlias())}, rows) == 1) {
        fields::Text chineseCaption{"DBCaption"};
        chineseCaption.bind(*rows);
        QString caption = chineseCaption.text();
        if (!chinese) {
            const QString own = rows->FindField(lang) ? rows->FieldByName(lang).asString() : QString();
            // An empty translation leaves the Chinese caption in place, so the window does not end
            // up without a title.
            if (!own.isEmpty())
                caption = own;
        }
        if (Session().Locale.ChineseTrad)
            caption = ToTraditional(caption);
        SetCaption(caption);
    }
    // The tab strip reads the caption again.
    SetCaption(Caption());
}

// Reads the user's rights for this list into FPower. The rows are looked up by the window's name,
// not by the alias.
void TQmItemData::loadRights()
{
    TDataSetQm rows(nullptr, QStringLiteral("SQLRights"));
    ReadUserPowers(Session().Locale, Name(), QString(), rows);
    TQmModulePower &p = *FPower;
    // No rights rows at all means the list is not restricted: the editing and printing rights are
    // switched on, and the two auditing rights are not touched.
    if (rows.IsEmpty()) {
        p.acNew = p.acEdit = p.acDel = p.acPrint = p.acEditRpt = true;
        p.acEditPicture = p.acEditMemo = true;
        return;
    }
    // Everything is switched off first, so the early returns below leave the user with no rights
    // instead of leftovers.
    p.acNew = p.acEdit = p.acDel = p.acPrint = p.acEditRpt = p.acEditPicture = p.acEditMemo = false;
    p.acAuditing = p.acAuditingRe = false;
    // A guest, or a user bound to a warehouse type on a list not meant for him, gets nothing.
    if (Session().Locale.ComputerName.endsWith(QStringLiteral(".Guest"), Qt::CaseInsensitive))
        return;
    if (Session().App.RgCkType != 0 && !ItemListOpenToWarehouseUser(Name()))
        return;
    auto checked = [&rows](const char *power) { return TQmApplication::PowerRowChecked(rows, QLatin1String(power)); };
    p.acNew = checked("acNew");
    p.acEdit = checked("acEdit");
    p.acDel = checked("acDel");
    p.acPrint = checked("acPrint");
    // Some power names in the rows differ from the fields here: acEditRpt comes from acRptEdit,
    // and acAuditingRe further down from acReAuditing.
    p.acEditRpt = checked("acRptEdit");
    // The right to edit includes pictures and memo; the separate powers serve users who may change
    // just those.
    p.acEditPicture = p.acEdit || checked("acEditPicture");
    p.acEditMemo = p.acEdit || checked("acEditMemo");
    p.acAuditingRe = checked("acReAuditing");
    p.acAuditing = checked("acAuditing");
}

// Restores the splitter, decides whether the condition dialog or a quick search loads the first
// rows, and finally brings the buttons in line with the rights.
void TQmItemData::FormShow(QObject *Sender)
{
    TQmForm::FormShow(Sender);
    const QSize saved = LoadFormSize(Panel3);
    const bool bottom = Splitter1->orientation() == Qt::Vertical;
    // The grid's side keeps at least 100 pixels: in a window 560 high, a saved panel height of 200
    // gives 360 and 200, while a saved 500 gives 100 and 500.
    if (bottom && saved.height() > 0)
        Splitter1->setSizes({qMax(100, height() - saved.height()), saved.height()});
    else if (!bottom && saved.width() > 0 && QApplication::primaryScreen()
             && saved.width() < QApplication::primaryScreen()->size().width() / 3)
        Splitter1->setSizes({qMax(100, width() - saved.width()), saved.width()});
    TDataSetQm *conditions = SqlItem->StruFilter();
    // The condition button shows just for lists that have conditions defined, and the automatic
    // click below depends on it being visible.
    QmBtnSearch->setVisible(conditions && conditions->Active() && !conditions->IsEmpty());
    // The condition dialog opens by itself unless the list's QueryByDefault option is off;
    // QmSysLog opens it whatever the option says.
    if (QmBtnSearch->isVisibleTo(this)
        && (!Session().OptionBool(Name() + QStringLiteral(".QueryByDefault"), QString(), true)
            || SameText(SqlItem->QmAlias(), QStringLiteral("QmSysLog"))))
        QmBtnSearch->click();
    // A list whose name the dictionary does not know shows no rows.
    if (!SqlItem->Active() && !SqlItem->CommandText.trimmed().isEmpty())
        runQuickSearch();
    // The shared controls' Alt keys, none answered by two controls.
    billkeys::ApplyShared(*this);
    QmEvent->UpdateState(nullptr);
}

void TQmItemData::runQuickSearch()
{
    // Tells QmQueryExpGetWhereEx that this search counts as a quick one. That method clears the
    // flag as it reads it, and the guard covers a search that ends before getting there.
    m_quickSearch = true;
    const auto reset = qScopeGuard([this] { m_quickSearch = false; });
    QmQueryExp->DoExecute(QmLabelSearch);
}

void TQmItemData::FormDestroy(QObject *Sender)
{
    TQmForm::FormDestroy(Sender);
    // The class is cleared first, so no new edit dialog can be opened while one still open is
    // being deleted.
    FItemEditClass = nullptr;
    if (FItemEditForm)
        delete FItemEditForm.data();
}

// Returns whether the window may close. A closed data set or one without changes lets it close
// without asking.
bool TQmItemData::FormCloseQuery(QObject *)
{
    if (!SqlItem->Active())
        return true;
    if (!SqlItem->ModifiEx())
        return true;
    // The third button, Cancel, is the default, so pressing Enter by reflex neither saves nor
    // discards.
    switch (MsgBox(QStringLiteral("TxItemData_ASKSAVE"), ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON3)) {
    case ui::IDYES:
        SqlItem->CheckBrowseMode();
        // Called by hand because no scroll happens here: a user without the edit right gets the
        // same confirmation as on leaving a row. A refusal throws and ends the close in
        // closeEvent.
        SqlItemBeforeScroll(*SqlItem);
        SqlItem->ApplyUpdatesEx(false, false);
        return true;
    case ui::IDNO:
        SqlItem->CancelUpdatesEx(true);
        return true;
    default:
        return false;
    }
}

void TQmItemData::closeEvent(QCloseEvent *event)
{
    bool close = false;
    try {
        close = FormCloseQuery(this);
    } catch (...) {
        // The event has to be ignored before the exception travels on, otherwise the window could
        // close although saving failed or was refused.
        event->ignore();
        throw;
    }
    if (!close) {
        event->ignore();
        return;
    }
    TQmForm::closeEvent(event);
}

bool TQmItemData::eventFilter(QObject *watched, QEvent *event)
{
    // A right-click on the type label clears the chosen category; the event stops here so the
    // label does not handle it as well.
    if (watched == QmLabelType && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        QmLabelTypeMouseDown(QmLabelType);
        return true;
    }
    if (watched == DBGridQm1 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Alt+6 in the grid brings the field page forward and moves the focus into its panel.
        if (key->key() == Qt::Key_6 && (key->modifiers() & Qt::AltModifier) && TabSheet1->isVisibleTo(this)) {
            PageControl1->setCurrentWidget(TabSheet1);
            DBPanelEdit1->setFocus();
            return true;
        }
    }
    return TQmForm::eventFilter(watched, event);
}

// ---- the search bar -----------------------------------------------------------

QString TQmItemData::QmQueryExpGetWhereEx(QObject *Sender)
{
    const bool quick = m_quickSearch || Sender == QmLabelSearch;
    // The flag serves one search. Cleared here, it cannot turn a later search from the condition
    // dialog into a quick one.
    m_quickSearch = false;
    if (!quick)
        return {};
    QString where;
    // Lists whose conditions mark no quick field search their code, name and pinyin.
    if (TDataSetQm *conditions = SqlItem->StruFilter(); conditions && !ItemDataHasQuickConditions(*conditions))
        where = ItemDataFallbackQuickWhere(*SqlItem, m_primary, DBEditSearch->text());
    TDataSetQm *stru = SqlItem->StruField();
    // Lists without a StopUse column get no condition about stopped items, just the fallback
    // search text if there is one.
    if (!locateStru(stru, QStringLiteral("StopUse")))
        return where;
    // A data set that joins another table with such a column needs the table.
    QString stopTable = fields::trimmed(stru, QStringLiteral("Col_TableName"));
    // With a join, an unqualified StopUse could be ambiguous to the server, so the main table's
    // name is parsed from the command text when the dictionary does not give it.
    if (stopTable.isEmpty() && SqlItem->CommandText.contains(QStringLiteral(" JOIN "), Qt::CaseInsensitive)) {
        TQmSQLParser parser(SqlItem->CommandText);
        parser.SQLParser();
        stopTable = parser.FromTableName;
    }
    const QString stop = ItemStopUseWhere(SqlItem->QmAlias(), stopTable);
    // The parts are joined with and, for example the fallback search and then the stop condition;
    // with no fallback the stop condition stands alone.
    return where.isEmpty() ? stop : where + QStringLiteral(" and ") + stop;
}

void TQmItemData::DBEditLbTypeEditButtons0Click(QObject *, int Button)
{
    // The first button picks from the list's main category tree, the second from the other one.
    STypeFieldName = ItemDataLbTypeKey(SqlItem->QmAlias(), Button == 0 ? 1 : 2);
    if (STypeFieldName.isEmpty()) {
        // When the alias gives no key, the first of these three columns found in the dictionary is
        // used, with customers ahead of suppliers and goods.
        for (const char *f : {"LbType_Kh", "LbType_Gys", "LbType_Hp"})
            if (locateStru(SqlItem->StruField(), QLatin1String(f))) {
                STypeFieldName = QLatin1String(f);
                break;
            }
    }
    QString key, text;
    if (!ItemDataPickCategory(DBEditLbType, ItemDataLbTypeTable(STypeFieldName), STypeValue, key, text))
        return;
    DBEditLbType->setText(text);
    // The chosen key is kept beyond this search: SqlItemNewRecord writes it into new rows, so they
    // start in the category being shown.
    STypeValue = key;
    TDataSetQm *conditions = SqlItem->StruFilter();
    // The category condition lives for this one search. Pending condition edits are dropped before
    // it is set, and the guard drops it again afterwards, so the condition dialog does not inherit
    // it.
    conditions->CancelUpdates();
    const auto restore = qScopeGuard([this, conditions] {
        conditions->CancelUpdates();
        if (DBGridQm1->isVisible() && DBGridQm1->isEnabled())
            DBGridQm1->setFocus();
    });
    SqlItem->UpdateStruFilter(STypeFieldName, DBEditLbType->text(), STypeValue, QStringLiteral("LikeLeft"), false, 0);
    QmLabelSearch->DoExecute(QmLabelSearch);
}

void TQmItemData::QmLabelTypeMouseDown(QObject *)
{
    DBEditLbType->clear();
    // Clearing the field name also stops new rows from being given the old category.
    STypeFieldName.clear();
    STypeValue.clear();
}

// ---- the grid ------------------------------------------------------------------

void TQmItemData::DBGridQm1QmSetColumnEvent(QObject *Sender)
{
    // 1
    if (!FPower->acNew)
        DBGridQm1->setAllowAppend(false);
    // 2 Category columns pick from their trees (Alt+Down opens a column's button).
    QStringList picked{ItemDataLbTypeKey(SqlItem->QmAlias(), 1), QStringLiteral("AreaTypeKey"), QStringLiteral("RyDept"),
                       QStringLiteral("DeptBh"), QStringLiteral("Ckbh")};
    for (const QString &name : picked) {
        // Some names may be empty or absent from this list's columns; both give -1 and are passed
        // over.
        const int c = name.isEmpty() ? -1 : DBGridQm1->columnOfField(name);
        if (c < 0 || !DBGridQm1->column(c).editButtons.empty())
            continue;
        grid::EditButton b;
        b.style = SameText(name, QStringLiteral("Ckbh")) ? grid::ButtonStyle::DropDown : grid::ButtonStyle::Ellipsis;
        // The handler reads the field name from the clicked column instead of capturing an index,
        // so it stays right after columns are moved.
        b.onClick = [this](grid::GridColumn &column, grid::EditButton &) {
            DBGridQm1ColumnsLbTypeEditButtonClick(DBGridQm1, column.fieldName);
        };
        DBGridQm1->column(c).editButtons.push_back(b);
        DBGridQm1->columnChanged(c);
    }
    if (const int c = DBGridQm1->columnOfField(QStringLiteral("GroupEmpbh")); c >= 0 && DBGridQm1->column(c).editButtons.empty()) {
        DBGridQm1->column(c).editButtons.push_back(grid::EditButton{});
        DBGridQm1->columnChanged(c);
    }
    // 3 Brands from the shared list, except on the brand list itself.
    if (!SameText(Name(), QStringLiteral("Item_HpBrand")) && !SameText(SqlItem->QmAlias(), QStringLiteral("Item_HpBrand"))) {
        // Goods lists hold the brand in HpBrandName, the others in BrandBh; a list with neither
        // column gets no brand choices.
        const QString brand = SqlItem->QmAlias().startsWith(QStringLiteral("Hpdan"), Qt::CaseInsensitive)
                                  ? QStringLiteral("HpBrandName")
                                  : QStringLiteral("BrandBh");
        if (const int c = DBGridQm1->columnOfField(brand); c >= 0)
            if (TDataSetQm *brands = SysData ? SysData->DataSetByName(QStringLiteral("SqlHpBrand")) : nullptr) {
                QStringList values;
                if (!brands->Active())
                    brands->Open();
                // This account set keys its brand table by ItemBh.
                const QString key = brands->FindField(QStringLiteral("BrandBh")) ? QStringLiteral("BrandBh") : QStringLiteral("ItemBh");
                for (brands->First(); !brands->Eof(); brands->Next())
                    values << brands->GetFieldValue(key).toString();
                // Shown values and stored keys are the same list, so picking a brand stores
                // exactly the text the user sees.
                DBGridQm1->column(c).pickList = values;
                DBGridQm1->column(c).keyList = values;
                DBGridQm1->columnChanged(c);
            }
    }
    // 4 The mobile-payment accounts.
    if (const int c = DBGridQm1->columnOfField(QStringLiteral("DefaSPay")); c >= 0)
        if (TDataSetQm *accounts = SysData ? SysData->DataSetByName(QStringLiteral("SqlAccount")) : nullptr) {
            if (!accounts->Active())
                accounts->Open();
            // The filter is set on the account list shared through SysData, so it is switched off
            // again once the names are read; otherwise other users of the list would see just
            // these accounts.
            accounts->FilterEnable(QStringLiteral("AccType=8 or AccType=9"));
            QStringList values;
            fields::Text accountName{"ItemName"};
            accountName.bind(*accounts);
            for (accounts->First(); !accounts->Eof(); accounts->Next())
                values << accountName.value().toString();
            accounts->FilterDisable();
            DBGridQm1->column(c).pickList = values;
            DBGridQm1->column(c).keyList = values;
            DBGridQm1->columnChanged(c);
        }
    // 5
    if (!Sender || SqlItem->ControlsDisabled())
        RefreshItemDataPanel(DBPanelEdit1, font());
}

void TQmItemData::DBGridQm1ColumnsLbTypeEditButtonClick(QObject *Sender, const QString &FieldName)
{
    Q_UNUSED(Sender);
    const int c = DBGridQm1->columnOfField(FieldName);
    // Checked at the click, because the button stays on the column while the edit state and the
    // rights can change.
    if (DBGridQm1->readOnly() || (c >= 0 && DBGridQm1->column(c).readOnly))
        return;
    // The tree drops under the cell, not under the whole grid.
    QWidget *cell = DBGridQm1->inplaceEditor();
    PickCategoryInto(cell ? cell : static_cast<QWidget *>(DBGridQm1), FieldName);
}

// Lets the user pick a category for a field and writes the key to the current row. Returns false
// when the field is missing or read-only or the pick is cancelled, with the row unchanged.
bool TQmItemData::PickCategoryInto(QWidget *Host, const QString &FieldName)
{
    db::Field *field = SqlItem->FindField(FieldName);
    if (!field || field->readOnly())
        return false;
    QString table;
    if (SameText(FieldName, QStringLiteral("AreaTypeKey")))
        table = QStringLiteral("AREATYPE");
    else if (SameText(FieldName, QStringLiteral("RYDEPT")) || SameText(FieldName, QStringLiteral("DEPTBH")))
        table = QStringLiteral("ITEM_DEPT");
    else if (SameText(FieldName, QStringLiteral("Ckbh")))
        table = QStringLiteral("ckType");
    else if (SameText(FieldName, QStringLiteral("FileType")))
        table = QStringLiteral("QmFileType");
    else
        table = ItemDataItemTypeTable(SqlItem->QmAlias(), 1);
    QString key, text;
    if (!ItemDataPickCategory(Host, table, field->asString(), key, text))
        return false;
    // The row goes into edit after the pick is confirmed. Writing the key then raises the field's
    // change event, which fills the text column for the hooked fields.
    if (SqlItem->State() == db::DataSetState::Browse)
        SqlItem->Edit();
    field->setAsString(key);
    return true;
}

void TQmItemData::DBGridQm1DblClick(QObject *)
{
    if (SqlItem->IsEmpty() || DBGridQm1->currentIndex().column() < 0)
        return;
    const QString field = DBGridQm1->currentIndex().isValid()
                              ? DBGridQm1->column(DBGridQm1->currentIndex().column()).fieldName
                              : QString();
    // Ctrl with a double-click on a BZ_ or UF_ column edits its stock phrases, and the column's
    // choices are reloaded if they changed. This works in a read-only grid too.
    if ((QApplication::keyboardModifiers() & Qt::ControlModifier)
        && (field.startsWith(QStringLiteral("BZ_"), Qt::CaseInsensitive) || field.startsWith(QStringLiteral("UF_"), Qt::CaseInsensitive))) {
        if (ItemDataEditPhrases(DBGridQm1, field))
            GridEx().InitGridColumnMemoList(DBGridQm1, DBGridQm1->currentIndex().column());
        return;
    }
    // In an editable grid a double-click belongs to cell editing, so the dialog opens for a
    // read-only grid alone, and never a second time while one is open.
    if (!FItemEditForm && DBGridQm1->readOnly() && FItemEditClass)
        openEditDialog();
}

void TQmItemData::openEditDialog()
{
    TQmForm *dialog = CreateFormOfClass(*FItemEditClass, this);
    // A set FItemEditForm marks a dialog as open, and callers test it to avoid a second. The guard
    // clears it before deleting the form, also when ShowModal throws.
    FItemEditForm = dialog;
    const auto free = qScopeGuard([this, dialog] {
        FItemEditForm = nullptr;
        delete dialog;
    });
    dialog->ShowModal();
}

void TQmItemData::QmBtnBrowClick(QObject *)
{
    if (SqlItem->IsEmpty() || FItemEditForm || !FItemEditClass || DBGridQm1->currentIndex().column() < 0)
        return;
    openEditDialog();
}

// ---- the dataset ----------------------------------------------------------------

void TQmItemData::SqlItemAfterOpen(TDataSetQm &)
{
    // 1
    if (SqlItem->FindField(QStringLiteral("ItemBh")))
        SqlItem->inKeyFields = AddWithSep(SqlItem->inKeyFields, QStringLiteral("ItemBh"), QStringLiteral(";"));
    // 2
    GridEx().InitGridColumns(DBGridQm1);
    // 3, 4
    PiQmItemEditGenPy = Session().OptionBool(QStringLiteral("QmItemEditGenPy"));
    // Has to follow the option read just above, because the hooks for the name field depend on it.
    hookFieldEvents();
    // 5
    TDataSetQm *stru = SqlItem->StruField();
    // The category box shows when the alias has a category key or the dictionary holds a column
    // starting with LbType_; otherwise there is nothing to filter by.
    bool typed = !ItemDataLbTypeKey(SqlItem->QmAlias(), 0).isEmpty();
    fields::Text column{"Col_Name"};
    if (stru)
        column.bind(*stru);
    if (stru && stru->Active() && column)
        for (stru->First(); !stru->Eof() && !typed; stru->Next())
            typed = column.value().toString().startsWith(QStringLiteral("LbType_"), Qt::CaseInsensitive);
    QmLabelType->setVisible(typed);
    DBEditLbType->setVisible(typed);
    // Without an area column the second button has no use, so it is hidden and the label names the
    // type alone.
    if (!SqlItem->FindField(QStringLiteral("AreaTypeKey"))) {
        if (DBEditLbType->EditButtons.size() >= 2 && DBEditLbType->EditButtons[1].action)
            DBEditLbType->EditButtons[1].action->setVisible(false);
        QmLabelType->setText(GetLangText(QStringLiteral("TxItemData_type")));
    }
    // 6
    QStringList names;
    for (int i = 0; i < SqlItem->FieldCount(); ++i)
        names << SqlItem->fieldAt(i).fieldName();
    // The memo page edits one field chosen from the columns actually present; when none qualifies,
    // its tab is hidden.
    m_memoField = ItemMemoField(names);
    SetItemDataMemoField(DBMemoText, m_memoField);
    if (m_memoField.isEmpty() && TabSheetMemo)
        PageControl1->setTabVisible(PageControl1->indexOf(TabSheetMemo), false);
    // 7
    RefreshItemDataPanel(DBPanelEdit1, font());
}

// Attaches the data set's handlers to the few fields that need them. A field not named here raises
// neither SqlItemFieldChange nor SqlItemFieldSetText through this method.
void TQmItemData::hookFieldEvents()
{
    // With QmItemEditGenPy on, the name field is left unhooked, so neither the pinyin nor the name
    // check is driven from here.
    if (!PiQmItemEditGenPy && !m_primary.Name.isEmpty())
        if (db::Field *f = SqlItem->FindField(m_primary.Name)) {
            f->OnChange = SqlItem->OnFieldChange;
            f->OnSetText = SqlItem->OnFieldSetText;
        }
    if (!m_primary.Code.isEmpty())
        if (db::Field *f = SqlItem->FindField(m_primary.Code)) {
            f->OnChange = SqlItem->OnFieldChange;
            f->OnSetText = SqlItem->OnFieldSetText;
        }
    for (const char *name : {"LbType_Gys", "LbType_Kh", "AreaTypeKey", "Ckbh"})
        if (db::Field *f = SqlItem->FindField(QLatin1String(name)))
            f->OnChange = SqlItem->OnFieldChange;
}

void TQmItemData::SqlItemFieldChange(db::Field &Sender)
{
    const QString name = Sender.fieldName();
    // A new name rewrites its pinyin short form in py. A null name leaves the old pinyin as it
    // stands.
    if (!m_primary.Name.isEmpty() && SameText(name, m_primary.Name)) {
        if (!Sender.isNull())
            if (db::Field *py = SqlItem->FindField(QStringLiteral("py")))
                py->setAsString(GetPinyinShortOf(Sender.asString()));
        return;
    }
    if (name.startsWith(QStringLiteral("LbType_"), Qt::CaseInsensitive) || SameText(name, QStringLiteral("AreaTypeKey"))) {
        const QString v = Sender.asString();
        // Category keys end in a hyphen: 01 becomes 01-. Setting the value raises this event
        // again, and on that second pass the key is complete and its text is looked up, which is
        // why the first pass returns here.
        if (!v.trimmed().isEmpty() && !v.endsWith(u'-')) {
            Sender.setAsString(v + u'-');
            return;
        }
    }
    if (SameText(name, QStringLiteral("LbType_Kh")))
        FieldLinkValue(Sender, QStringLiteral("KhType"), QStringLiteral("LbType_KhText"));
    else if (SameText(name, QStringLiteral("LbType_Gys")))
        FieldLinkValue(Sender, QStringLiteral("GysType"), QStringLiteral("LbType_GysText"));
    else if (SameText(name, QStringLiteral("AreaTypeKey")))
        FieldLinkValue(Sender, QStringLiteral("AreaType"), QStringLiteral("AreaTypeText"));
    else if (SameText(name, QStringLiteral("Ckbh")) && SqlItem->FindField(QStringLiteral("Ckmc")))
        if (TDataSetQm *stores = SysData ? SysData->DataSetByName(QStringLiteral("SqlCkType")) : nullptr)
            FieldLinkValue(*SqlItem, QStringLiteral("Ckbh"), QStringLiteral("Ckmc"), stores, QStringLiteral("Key_"));
}

// Trims what was typed and looks for another record with the same code or name before storing it.
void TQmItemData::SqlItemFieldSetText(db::Field &Sender, const QString &Text)
{
    const QString text = Text.trimmed();
    const bool code = !m_primary.Code.isEmpty() && SameText(Sender.fieldName(), m_primary.Code);
    // The name is checked just when CheckPrimaryFieldEx is on; FormCreate switches it off, so a
    // list that wants the check has to turn it on afterwards.
    const bool name = !code && CheckPrimaryFieldEx && !m_primary.Name.isEmpty() && SameText(Sender.fieldName(), m_primary.Name);
    // Writes made while controls are disabled, as in batch work, skip the query, and so does an
    // empty text.
    if (!text.isEmpty() && !SqlItem->ControlsDisabled() && (code || name)) {
        fields::Guid key{"IdenGuid"};
        key.bind(*SqlItem);
        // The row's own identity goes into the query, so retyping its present code does not count
        // as a duplicate.
        const QString guid = key ? key.text() : QString();
        TDataSetQm own;
        db::DataSet *found = &own;
        const QString sql = ItemDuplicateSQL(m_primary, ItemDuplicateTable(SqlItem->QmAlias()), name, text, guid);
        if (OpenSQL(sql, {}, found) > 0) {
            found->First();
            QString arg = found->FieldByName(m_primary.Code).asString();
            if (!m_primary.Name.isEmpty())
                arg += u' ' + found->FieldByName(m_primary.Name).asString();
            found->Close();
            // A duplicate code is raised as an error before the field is written; a duplicate name
            // is just reported and then accepted.
            if (code)
                RaiseMsgFmt(QStringLiteral("TxItemData_Exist"), {arg});
            MsgBoxFmt(QStringLiteral("TxItemData_Exist"), {arg}, ui::MB_ICONINFORMATION);
        }
        found->Close();
    }
    Sender.setAsString(text);
}

// Prefills a new row with the chosen category and proposes the next code after the highest one in
// the table.
void TQmItemData::SqlItemNewRecord(TDataSetQm &)
{
    // 1
    if (!STypeFieldName.isEmpty())
        if (db::Field *f = SqlItem->FindField(STypeFieldName))
            f->setAsString(STypeValue);
    // 2
    if (SameText(Name(), QStringLiteral("Item_bzdw")) && SqlItem->RecordCount() == 0)
        if (db::Field *f = SqlItem->FindField(QStringLiteral("DefaID")))
            f->setValue(db::Variant(1));
    // 3
    db::Field *codeField = m_primary.Code.isEmpty() ? nullptr : SqlItem->FindField(m_primary.Code);
    // A code that is already filled in is kept, and the numbering also stops for a list without a
    // code field or when it is switched off.
    if (PiQmItemEditAutobh || SkipAutoCode || !codeField || !codeField->asString().isEmpty())
        return;
    // 4
    QString table = SPrimaryTable;
    if (table.isEmpty())
        table = codeField->originTable().section(u'.', -1);
    if (table.isEmpty())
        table = ItemDuplicateTable(SqlItem->QmAlias());
    const db::Field *kind = SqlItem->FindField(QStringLiteral("HpCalcTypeBase"));
    QString sql = ItemMaxCodeSQL(m_primary.Code, table, SqlItem->QmAlias(), kind ? QString::number(kind->asInteger()) : QStringLiteral("0"));
    QString maximum = GetSQLValue(sql).toString();
    // 5
    if (ItemMaxIsNumeric(maximum)) {
        // For numeric codes the maximum is asked again as a number, since as text 99 sorts above
        // 100. Fixed format with no decimals keeps 1000000 from turning into 1e+06.
        const db::Variant v = GetSQLValue(ItemNumericMaxSQL(sql, m_primary.Code));
        maximum = v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 0);
    }
    // 6
    const QString next = ItemNextCode(maximum);
    if (next.isEmpty())
        return;
    // 7
    if (SqlItem->State() == db::DataSetState::Browse)
        SqlItem->Edit();
    if (db::Field *guid = SqlItem->FindField(QStringLiteral("IdenGuid")); guid && guid->isNull())
        guid->setAsString(NewGuid());
    // The proposed code is set with the change event detached, so it does not count as a user's
    // edit of the field; the guard restores the handler even if setting fails.
    db::FieldNotify saved = codeField->OnChange;
    codeField->OnChange = nullptr;
    const auto restore = qScopeGuard([codeField, saved] { codeField->OnChange = saved; });
    codeField->setAsString(next);
}

void TQmItemData::SqlItemBeforePost(TDataSetQm &)
{
    StampUserTime(SqlItem, QmServerTime());
}

void TQmItemData::SqlItemAfterPost(TDataSetQm &) {}

void TQmItemData::SqlItemBeforeScroll(TDataSetQm &)
{
    // Users with the edit right leave rows without being asked, and so do rows being deleted or
    // inserted and lists that do not save on their own.
    if (SqlItem->inDeleteing || SqlItem->State() == db::DataSetState::Insert || !SqlItem->QmAutoApplyUpdates || FPower->acEdit)
        return;
    if (!SqlItem->ModifiEx())
        return;
    if (MsgBoxFmt(QStringLiteral("QmApp_AskContinue"), {QStringLiteral("保存数据")},
                  ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) != ui::IDYES)
        throw ui::EAbort();
}

void TQmItemData::SqlItemAfterScroll(TDataSetQm &)
{
    // Without the edit right, read-only depends on whether the row is being inserted, so moving
    // between a new row and a saved one can change the state.
    if (!FPower->acEdit)
        QmEvent->UpdateState(nullptr);
    loadPictures();
}

void TQmItemData::loadPictures()
{
    if (!QmImageFram || SqlItem->ControlsDisabled() || !SqlItem->Active())
        return;
    // While the page is hidden nothing is fetched; TabSheetPictureShow makes up for it when the
    // user turns to it.
    if (!TabSheetPicture->isVisible())
        return;
    const db::Field *guid = SqlItem->FindField(QStringLiteral("IdenGuid"));
    if (!guid || guid->isNull())
        return;
    GetLinkImage(QmImageFram->ImagePanel, guid->asString(), GetFileDirectory());
}

void TQmItemData::TabSheetPictureShow(QObject *)
{
    loadPictures();
}

// ---- state and buttons ------------------------------------------------------------

void TQmItemData::QmEventCheckReadOnly(QObject *, bool &vReadOnly)
{
    const bool inserting = SqlItem->State() == db::DataSetState::Insert;
    // A row being inserted follows the right to add and an existing row the right to edit, so a
    // user may add rows without being able to change old ones.
    vReadOnly = inserting ? !FPower->acNew : !FPower->acEdit;
}

void TQmItemData::QmEventUpdateState(QObject *)
{
    bool readOnly = false;
    QmEventCheckReadOnly(this, readOnly);
    // Rights alone are not enough: with the box unticked the list stays read-only whatever FPower
    // allows.
    const bool editing = DBCheckBoxEditState->isChecked();
    // 1
    SetItemDataMemoReadOnly(DBMemoText, (readOnly && !FPower->acEditMemo) || !editing);
    // 2
    if (QmImageFram) {
        // The picture right can open these buttons while the grid is read-only, but not outside
        // the edit state.
        const bool pictures = editing && (!DBGridQm1->readOnly() || FPower->acEditPicture);
        QmImageFram->QmBtnPicAdd->setEnabled(pictures);
        QmImageFram->QmBtnPicIndex->setEnabled(pictures);
        QmBtnPicImp->setEnabled(pictures);
    }
    // 3
    QmBtnCopy->setEnabled(editing && FPower->acNew);
    QmBtnAddNew->setEnabled(editing && FPower->acNew);
    QmBtnPrint->setEnabled(FPower->acPrint);
    // 4
    const bool effective = readOnly || !editing;
    // When the list was read-only and stays so, the panel and grids need no update. An editable
    // state is applied each time, since rights or ReadOnlyDe may have changed meanwhile.
    if (QmEvent->QmReadOnly == effective && effective)
        return;
    QmEvent->QmReadOnly = effective;
    SetItemDataPanelReadOnly(DBPanelEdit1, effective);
    QmBtnDelete->setEnabled(FPower->acDel && !effective);
    // ReadOnlyDe wins over the rights, so a grid meant for the edit dialog does not open for
    // typing; the files grid then follows the same state.
    DBGridQm1->setReadOnly(effective || DBGridQm1->ReadOnlyDe());
    if (DBGridFiles)
        DBGridFiles->setReadOnly(DBGridQm1->readOnly());
}

void TQmItemData::DBCheckBoxEditStateClick(QObject *)
{
    QmEvent->UpdateState(nullptr);
    if (SqlItem->Active())
        SqlItemAfterScroll(*SqlItem);
}

void TQmItemData::QmEventQmSaveFace(QObject *)
{
    SaveFormSize(Panel3);
}

void TQmItemData::QmBtnAddNewClick(QObject *Sender)
{
    // A call without a sender does not come from a click, and it is refused when rows are to be
    // edited in the dialog.
    if (!QmBtnAddNew->isEnabled() || (QmItemEditIsModal && !Sender))
        return;
    SqlItem->Append();
    if (!QmItemEditIsModal && !DBGridQm1->ReadOnlyDe()) {
        // The cursor goes to the first visible column of the new row, so typing can start there.
        for (int c = 0; c < DBGridQm1->columnCountEx(); ++c)
            if (DBGridQm1->columnVisible(c)) {
                DBGridQm1->setCurrentIndex(DBGridQm1->model()->index(DBGridQm1->currentIndex().row(), c));
                break;
            }
        DBGridQm1->setFocus();
    } else if (!FItemEditForm && FItemEditClass) {
        openEditDialog();
    }
}

void TQmItemData::QmBtnCopyClick(QObject *)
{
    {
        // Controls are off while the copy moves to a new row, which also keeps loadPictures from
        // running for it.
        db::ControlsDisabler quiet(*SqlItem);
        CopyCurrentRecord(SqlItem, true);
    }
    if (SqlItem->State() == db::DataSetState::Browse)
        SqlItem->Edit();
}

// Deletes the current row after a question whose default answer is No. A row marked IsSend is
// refused before the question is put.
void TQmItemData::QmBtnDeleteClick(QObject *)
{
    if (!QmBtnDelete->isEnabled() || !QmBtnDelete->isVisibleTo(this) || !SqlItem->Active() || SqlItem->IsEmpty())
        return;
    if (const db::Field *sent = SqlItem->FindField(QStringLiteral("IsSend")); sent && sent->asBoolean())
        RaiseMsg(QStringLiteral("#ValidSend1"));
    if (MsgBox(QStringLiteral("QmBillData_Ask_Delete"), ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) != ui::IDYES)
        return;
    // A row added in this window still holds its temporary identity and not
    // the server's defaults; a delete finds its row by every column as read.
    SqlItem->CheckBrowseMode();
    // Just a row already saved is read again; one with pending changes is left as it is, because a
    // refresh would replace them with the server's values.
    if (const db::Field *iden = SqlItem->FindField(QStringLiteral("IdenCol"));
        iden && iden->asFloat() >= 2146483647.0 && SqlItem->UpdateStatus() == db::UpdateStatus::Unmodified)
        SqlItem->RefreshRecord();
    SqlItem->Delete();
}

void TQmItemData::QmBtnPrintClick(QObject *)
{
    if (!QmBtnPrint->isEnabled() || !FPower->acPrint)
        return;
    // Ends a running edit first, so the printed rows include what was just typed.
    SqlItem->CheckBrowseMode();
    std::function<void()> loaded;
    if (QmEvent->OnReportLoadAfter)
        loaded = [this, event = QmEvent->OnReportLoadAfter] { event(this); };
    Services().CreateReport(SysPublic)->PrintRowsOfWindow(SqlItem, QStringLiteral("SqlItem"), DBGridQm1, QmBtnPrint,
                                                        FPower->acEditRpt, FPower->acExportFile, loaded);
}

void TQmItemData::QmBtnSearchClick(QObject *)
{
    ItemDataQueryDialog(SqlItem, QmQueryExp);
}

void TQmItemData::QmBtnRefreshClick(QObject *)
{
    // Refreshing discards pending changes without asking; a list that was not loaded yet runs the
    // quick search instead.
    SqlItem->CancelUpdatesEx(true);
    if (SqlItem->Active())
        SqlItem->RefreshEx(true);
    else
        runQuickSearch();
}

void TQmItemData::QmBtnExitClick(QObject *)
{
    close();
}

// ---- copying a record -------------------------------------------------------------

void CopyCurrentRecord(TDataSetQm *DataSet, bool SkipReadOnly)
{
    if (!DataSet || !DataSet->Active() || DataSet->IsEmpty())
        return;
    // A running edit is ended first, so the copy takes the values as they now stand in the row.
    DataSet->CheckBrowseMode();
    TDataSetQm *stru = SkipReadOnly ? DataSet->StruField() : nullptr;
    auto skipped = [&](const db::Field &f) {
        const QString n = f.fieldName();
        // The identity columns and the sent mark belong to one record, so a copy must not carry
        // them over.
        if (SameText(n, QStringLiteral("IdenGuid")) || SameText(n, QStringLiteral("IdenCol")) || SameText(n, QStringLiteral("IsSend")))
            return true;
        // Fields the dictionary marks read-only are left out when SkipReadOnly is set; without it,
        // or without a dictionary row, a field is copied.
        if (stru && locateStru(stru, n)) {
            const db::Field *ro = stru->FindField(QStringLiteral("Col_Readonly"));
            return ro && ro->asBoolean();
        }
        return false;
    };
    // The values are collected before Append, because afterwards the current row is the new one
    // and the source can no longer be read.
    std::vector<std::pair<QString, db::Variant>> values;
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        const db::Field &f = DataSet->fieldAt(i);
        if (!f.readOnly() && !skipped(f))
            values.emplace_back(f.fieldName(), f.value());
    }
    DataSet->Append();
    // The copy gets an identity of its own, unless the new-record event has already given it one.
    if (db::Field *guid = DataSet->FindField(QStringLiteral("IdenGuid")); guid && guid->isNull())
        guid->setAsString(NewGuid());
    for (const auto &[name, value] : values)
        DataSet->FieldByName(name).setValue(value);
}
