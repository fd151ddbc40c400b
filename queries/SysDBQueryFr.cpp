/*
 * Runs the shared condition dialog of the queries. SysDBQueryExecute binds a dataset's StruFilter
 * rows, one per condition, to a reused TSysDBQuery and shows it modally. A filter splits the rows:
 * dates and rows with a control type become controls on QmPanelExp, the others stay in the grid.
 * The panel's dates and checks reach the rows through QmPanelExpWriteBack, which must run before a
 * search or a save and with the filter lifted, as unfiltered() does. Handlers hooked on StruFilter
 * must come off before it is released. SysDBQueryFillLinkValues works without the dialog and
 * copies conditions between queries.
 */
#include "queries/SysDBQueryFr.h"

#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "components/buttons/QmBtn.h"
#include "components/edits/QmLabel.h"
#include "components/buttons/QmSPBtnDate.h"
#include "components/menus/SysPublicMenus.h"
#include "core/QmUserPowers.h"
#include "core/QmAccountOption.h"
#include "core/QmSession.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/QmQueryExp.h"
#include "core/QmVCLUtils.h"
#include "core/SysPublicFx.h"
#include "platform/db/Field.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/FormUtils.h"
#include "queries/QmQuerySetFr.h"
#include "queries/SysDBQueryRow.h"
#include "documents/SysDataSetStruOrderFr.h"
#include "documents/WindowKit.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <cmath>

namespace {

using sysdbquery::cell;
using sysdbquery::isDeveloper;

// The one dialog that is reused by each call. The QPointer turns null when the form is destroyed,
// and the next call then makes a new one.
QPointer<TSysDBQuery> g_dialog;

// Part of the names of the panel's controls, followed by the row's number. Building and write-back
// must use the same pattern, or the controls are not found again.
const QString kItem = QStringLiteral("Item");

// The document kinds a multiple-choice list never offers.
const QStringList kExcludedKinds = {QStringLiteral("BillPSReinforce"), QStringLiteral("BillPSReinforceTh"),
                                    QStringLiteral("BillXSDepay"), QStringLiteral("BillPSDepay")};

using X = TSysDBQuery;
using kit::into;

// The bar: the settings left, the search right of the room between.
const kit::ButtonRow<X> kSettings[] = {
    {"QmBtnQuerySet", "&S设置", into<&X::QmBtnQuerySet>},
    {"QmBtnClear", "&R还原", into<&X::QmBtnClear>},
};
const kit::ButtonRow<X> kSearch[] = {
    {"QmBtnNext", "&N开始查找", into<&X::QmBtnNext>},
    {"QmBtnExit", "&X取消", into<&X::QmBtnExit>},
};

const kit::MenuRow<X> kSettingsMenu[] = {
    {"NQuerySet", "查询设置", &X::NQuerySet},
    {"NQuerySetIndex", "调整顺序..", &X::NQuerySetIndex},
    {"NQuerySave", "保存条件", &X::NQuerySave},
    {nullptr, nullptr, nullptr, kit::Separator},
    {"NQueryHideSearch", "自动按保存的条件查找", &X::NQueryHideSearch, kit::Checkable},
};

bool isDateRow(const TDataSetQm *ds)
{
    // Comparing the end of the type covers both "datetime" and "smalldatetime".
    return cell(ds, "Col_FieldType").endsWith(QLatin1String("datetime"), Qt::CaseInsensitive);
}

bool isMultiRow(const TDataSetQm *ds)
{
    // Besides rows marked as a check list, fields with these endings count as multiple choice
    // whatever table stands before them.
    const QString field = cell(ds, "Col_Field");
    return cell(ds, "Col_ControlType") == QLatin1String("TCheckListBox") ||
           field.endsWith(QLatin1String("BillType"), Qt::CaseInsensitive) ||
           field.endsWith(QLatin1String("BillNaID"), Qt::CaseInsensitive) ||
           field.endsWith(QLatin1String("BillName"), Qt::CaseInsensitive);
}

// The visibility part of a filter: rows read through the dictionary
// procedure carry no visibility column (they are all visible).
QString visiblePart(const TDataSetQm *ds)
{
    return ds && ds->FindField(QStringLiteral("Col_Visible")) ? QStringLiteral("Col_Visible = 1 and ") : QString();
}

QString dateText(const QDateTime &value)
{
    // Midnight is taken as "no time given": 1 March 00:00 becomes 2024-03-01, and 08:30 that day
    // becomes 2024-03-01 08:30:00.
    return value.time() == QTime(0, 0) ? value.toString(QStringLiteral("yyyy-MM-dd"))
                                       : value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString captionShown(const TDataSetQm &ds, const TSessionLocale &locale)
{
    // The user's own caption wins. For other languages than Chinese the column named after the
    // language comes next, such as Col_Caption2 for LangID 2, and Col_Caption is the last resort.
    QString text = cell(&ds, "Col_CaptionUser");
    if (text.isEmpty() && !locale.Chinese)
        if (const db::Field *own = ds.FindField(QStringLiteral("Col_Caption") + QString::number(locale.LangID)))
            text = own->asString();
    if (text.isEmpty())
        text = cell(&ds, "Col_Caption");
    return locale.ChineseTrad ? ToTraditional(text) : text;
}

}  // namespace

TSysDBQuery *SysDBQuery()
{
    return g_dialog;
}

TSysDBQuery::TSysDBQuery(QWidget *owner) : TQmForm(owner)
{
    Position = poScreenCenter;
    setObjectName(QStringLiteral("SysDBQuery"));
    setWindowTitle(QStringLiteral("查询条件 - "));
    resize(560, 420);
}

TSysDBQuery::~TSysDBQuery()
{
    // The handlers capture this, so they must not outlive the dialog on a dataset that does.
    unhookStruFilter();
}

void TSysDBQuery::SetupUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QmPanelExp = ui::CreateNamed<QWidget>(this, "QmPanelExp");
    QmPanelExp->setFixedHeight(8);
    layout->addWidget(QmPanelExp);
    DBGridQm1 = ui::CreateNamed<TDBGridQm>(this, "DBGridQm1");
    layout->addWidget(DBGridQm1, 1);
    QMPanel1 = ui::CreateNamed<QWidget>(this, "QMPanel1");
    QMPanel1->setFixedHeight(40);
    layout->addWidget(QMPanel1);
    auto *bottom = new QHBoxLayout(QMPanel1);
    bottom->setContentsMargins(8, 4, 8, 4);
    kit::Buttons(*this, kSettings, {QMPanel1, bottom});
    bottom->addStretch(1);
    kit::Buttons(*this, kSearch, {QMPanel1, bottom});
    QmBtnNext->setDefault(true);
    QmBtnExit->ModalResult = ui::mrCancel;

    PopupMenu1 = kit::Menu(*this, "PopupMenu1", kSettingsMenu);
    QmBtnQuerySet->SetQmPopupMenu(PopupMenu1);

    DataQuery = new TDataSourceQm(this);
    DBGridQm1->setDataSource(DataQuery);
    DBGridQm1->setAllowAppend(false);
    DBGridQm1->setMultiTitle(true);
    // Set before the columns are first made, so that columnEvent can adjust them.
    DBGridQm1->OnQmSetColumnEvent = [this](QObject *) { columnEvent(); };
    DBGridQm1->OnDblClick = [this](QObject *) { DBGridQm1DblClick(); };
    DBGridQm1->OnGetCellParams = [this](TDBGridQm &, int column, db::Field *field, grid::CellParams &params) {
        DBGridQm1GetCellParams(column, field, params);
    };
    DBGridQm1->installEventFilter(this);
    // The cell editors are made under the viewport: Enter in them counts too.
    DBGridQm1->viewport()->installEventFilter(this);

    QmBtnNext->OnClick = [this](QObject *) { QmBtnNextClick(); };
    QmBtnClear->OnClick = [this](QObject *) { QmBtnClearClick(); };
    connect(NQuerySet, &QAction::triggered, this, [this] { NQuerySetClick(); });
    connect(NQuerySetIndex, &QAction::triggered, this, [this] { NQuerySetIndexClick(); });
    connect(NQuerySave, &QAction::triggered, this, [this] { NQuerySaveClick(); });
    connect(NQueryHideSearch, &QAction::triggered, this, [this] { NQueryHideSearchClick(); });
}

void TSysDBQuery::FormShow(QObject *Sender)
{
    TQmForm::FormShow(Sender);
    StruFilter = dynamic_cast<TDataSetQm *>(DataQuery->dataSet());
    // 2. the caption names the calling window
    QString caption = windowTitle();
    // Only the part up to the hyphen is kept, because the dialog is reused: "查询条件 - A" loses its A
    // before the next window's title is added.
    caption = caption.left(caption.indexOf(u'-') + 1) + u' ';
    if (QmQueryData)
        if (auto *owner = qobject_cast<QWidget *>(QmQueryData->parent()))
            caption += owner->windowTitle();
    setWindowTitle(caption);
    // The settings are for those with the right to change grids and conditions.
    const bool settings = AppRunning() && UserHasPower(QStringLiteral("SysSetface"), QStringLiteral("acOpen"));
    QmBtnQuerySet->setEnabled(settings);
    QmBtnQuerySet->setVisible(settings);
    if (!StruFilter)
        return;
    // 1.
    setColumnsOnce();
    // 3.
    if (grid::GridColumn *op = DBGridQm1->FindColumnByField(QStringLiteral("Col_QryType")); op && QmQueryExp) {
        // When the query forbids changes, the operator column is locked for everyone but
        // developers. It is set on each show, since the next caller may allow them.
        op->readOnly = QmQueryExp->QmUserNotCanChang && !isDeveloper(Session());
        DBGridQm1->columnChanged(DBGridQm1->columnOfField(QStringLiteral("Col_QryType")));
    }
    // 4.
    hookStruFilter();
    // Building moves through the rows and ends by setting the grid's filter, so the first row is
    // chosen only afterwards.
    QmPanelExpBuild();
    StruFilter->First();
    DataQueryScroll();
    DBGridQm1->setFocus();
    DBGridQm1->setSelectedColumn(DBGridQm1->columnOfField(QStringLiteral("Col_Text")));
}

void TSysDBQuery::FormClose(QObject *Sender, TCloseAction &Action)
{
    TQmForm::FormClose(Sender, Action);
    Unbind();
}

void TSysDBQuery::Unbind()
{
    // The handlers come off first, while StruFilter still points to the rows they were put on.
    unhookStruFilter();
    QmQueryData = nullptr;
    StruFilter = nullptr;
    QmQueryExp = nullptr;
    DataQuery->setDataSet(nullptr);
}

void TSysDBQuery::setColumnsOnce()
{
    // More than one column means an earlier show has set the grid up already; the layout is then
    // kept.
    if (DBGridQm1->columnCountEx() > 1)
        return;
    GridEx().InitGridColumns(DBGridQm1);
}

void TSysDBQuery::columnEvent()
{
    for (const char *name : {"Col_CaptionUser", "Col_Visible", "Col_Field", "Col_Quick"})
        DBGridQm1->HideColumn(QLatin1String(name));
    if (grid::GridColumn *text = DBGridQm1->FindColumnByField(QStringLiteral("Col_Text"))) {
        text->dropDownRows = 16;
        // Cleared first, so that a repeated event leaves one button and not two.
        text->editButtons.clear();
        grid::EditButton button;
        button.onClick = [this](grid::GridColumn &, grid::EditButton &) { RowPicker(true); };
        text->editButtons.push_back(button);
        DBGridQm1->columnChanged(DBGridQm1->columnOfField(QStringLiteral("Col_Text")));
    }
}

void TSysDBQuery::hookStruFilter()
{
    // A second hook would save the dialog's own handlers as the old ones, and unhooking could
    // never bring the caller's back.
    if (!StruFilter || m_hooked)
        return;
    m_hooked = true;
    m_oldAfterScroll = StruFilter->AfterScroll;
    m_oldBeforePost = StruFilter->BeforePost;
    StruFilter->AfterScroll = [this](db::DataSet &) { DataQueryScroll(); };
    StruFilter->BeforePost = [](db::DataSet &ds) {
        // An emptied value leaves no key behind.
        auto &rows = static_cast<TDataSetQm &>(ds);
        // The key is checked together with the text because a leftover Col_Value would still name
        // the old choice after the text was deleted.
        if (rows.FindField(QStringLiteral("Col_Value")) && cell(&rows, "Col_Text").isEmpty() &&
            !cell(&rows, "Col_Value").isEmpty())
            rows.SetFieldValue(QStringLiteral("Col_Value"), QString());
    };
    // Only the display changes: the stored Col_Caption stays as it is, while the grid shows the
    // user's or the language's caption.
    if (db::Field *caption = StruFilter->FindField(QStringLiteral("Col_Caption")))
        caption->OnGetText = [this, rows = StruFilter](db::Field &, QString &text, bool) {
            text = captionShown(*rows, Session().Locale);
        };
    if (db::Field *text = StruFilter->FindField(QStringLiteral("Col_Text")))
        text->OnChange = [this](db::Field &) {
            // Only what the user types or picks; the dialog's own writes and
            // those of a running query set their keys themselves.
            if (!m_writing && !m_controlsDisabled)
                ColTextUpdate();
        };
}

void TSysDBQuery::unhookStruFilter()
{
    if (!StruFilter || !m_hooked)
        return;
    m_hooked = false;
    // The caller's own handlers return. The two field handlers were not saved on hooking, so they
    // are simply cleared.
    StruFilter->AfterScroll = m_oldAfterScroll;
    StruFilter->BeforePost = m_oldBeforePost;
    if (db::Field *caption = StruFilter->FindField(QStringLiteral("Col_Caption")))
        caption->OnGetText = nullptr;
    if (db::Field *text = StruFilter->FindField(QStringLiteral("Col_Text")))
        text->OnChange = nullptr;
}

void TSysDBQuery::setGridFilter(const QString &filter)
{
    StruFilter->setFilter(filter);
    StruFilter->setFiltered(true);
}

QString TSysDBQuery::GridFilter(bool Filled) const
{
    // Leaves out what the panel shows as controls; with Filled the grid is narrowed to rows that
    // have a text.
    QString filter = QStringLiteral("Col_FieldType <>") + SQLQuote(QStringLiteral("DateTime")) +
                     QStringLiteral(" and Col_FieldType<>") + SQLQuote(QStringLiteral("SmallDateTime")) +
                     QStringLiteral(" And Col_ControlType=''");
    if (Filled)
        filter += QStringLiteral(" And Col_Text<>'' Or UserNotCanChang =1");
    return filter;
}

// Runs step with all condition rows reachable and puts the filter and the current row back
// afterwards. Calls must not be nested: the inner one would clear m_controlsDisabled while the
// outer step still runs.
template<class Fn> void TSysDBQuery::unfiltered(Fn step)
{
    const bool filtered = StruFilter->Filtered();
    // The row is remembered by its IdenGuid and not by position, since lifting the filter changes
    // the positions.
    const QString current = cell(StruFilter, "IdenGuid");
    m_controlsDisabled = true;
    StruFilter->DisableControls();
    StruFilter->setFiltered(false);
    // As a guard it also runs when the step raises an error. The step may have unbound the dialog,
    // in which case there are no rows left to restore.
    const auto restore = qScopeGuard([this, filtered, current] {
        if (!StruFilter)
            return;
        StruFilter->setFiltered(filtered);
        if (!current.isEmpty())
            StruFilter->Locate(QStringLiteral("IdenGuid"), db::Variant(current));
        StruFilter->EnableControls();
        m_controlsDisabled = false;
    });
    step();
}

QListWidget *TSysDBQuery::checkListOf(int item) const
{
    return QmPanelExp->findChild<QListWidget *>(QStringLiteral("CheckListBox") + kItem + QString::number(item));
}

// Rebuilds the panel from the rows, so it can be called again whenever they change. Control number
// i is the link between a row's place in QueryItem and the control names used by the write-back.
void TSysDBQuery::QmPanelExpBuild()
{
    // 1.
    QueryItem.clear();
    // Deleted at once and not later: the new controls reuse the same names, and findChild could
    // otherwise return an old one.
    for (QWidget *w : QmPanelExp->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        delete w;
    // 2.
    const QScopedValueRollback<bool> quiet(m_controlsDisabled, true);
    setGridFilter(visiblePart(StruFilter) +
                  QStringLiteral("(Col_FieldType ='datetime' or Col_FieldType='smalldatetime' or Col_ControlType <>'')"));
    int y = 8;
    int i = 0;
    const bool withTime = QueryNDateTime;
    QMenu *dateMenu = SharedMenu(QStringLiteral("PopupMenuSelectDate"));
    QMenu *monthMenu = SharedMenu(QStringLiteral("PopupMenuSelectMonth"));
    for (StruFilter->First(); !StruFilter->Eof(); StruFilter->Next()) {
        // 3.
        const QString guid = cell(StruFilter, "IdenGuid");
        const QString n = kItem + QString::number(i);
        // A row whose guid was already met gets no second label or control.
        const bool listed = QueryItem.contains(guid);
        TQmLabel *label = nullptr;
        if (!listed) {
            label = new TQmLabel(QmPanelExp);
            label->setObjectName(QStringLiteral("QmLabel") + n);
            label->setText(captionShown(*StruFilter, Session().Locale) + QStringLiteral("    "));
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            label->setGeometry(20, y, 100, label->sizeHint().height());
            label->show();
        }
        if (isDateRow(StruFilter)) {
            if (!listed) {
                // 4.
                const int width = withTime ? 160 : 116;
                auto *begin = new TDBDateTimeEditQm(QmPanelExp);
                auto *end = new TDBDateTimeEditQm(QmPanelExp);
                auto *button = new TQmSPBtnDate(QmPanelExp);
                begin->setObjectName(QStringLiteral("DBDate1") + n);
                end->setObjectName(QStringLiteral("DBDate2") + n);
                button->setObjectName(QStringLiteral("QmBtn") + n);
                for (TDBDateTimeEditQm *e : {begin, end}) {
                    e->setProperty("Tag", i);
                    if (withTime)
                        e->setProperty("DisplayFormat", QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                    if (monthMenu) {
                        e->setContextMenuPolicy(Qt::CustomContextMenu);
                        // With the editor as context the connection ends when a rebuild deletes
                        // the editor.
                        connect(e, &QWidget::customContextMenuRequested, e,
                                [e, monthMenu](const QPoint &at) { monthMenu->popup(e->mapToGlobal(at)); });
                    }
                    // Typed dates replace a named range.
                    connect(e, &QLineEdit::textEdited, this, [this, guid] {
                        unfiltered([&] {
                            // Nothing to do when the range has no name; the typed dates themselves
                            // are written later by QmPanelExpWriteBack.
                            if (!StruFilter->Locate(QStringLiteral("IdenGuid"), db::Variant(guid)) ||
                                cell(StruFilter, "Col_ControlType").isEmpty())
                                return;
                            const QScopedValueRollback<bool> writing(m_writing, true);
                            StruFilter->Edit();
                            // With the name left in place, the next build could work the range out
                            // afresh and overwrite the typed dates.
                            StruFilter->SetFieldValue(QStringLiteral("Col_ControlType"), QString());
                            StruFilter->Post();
                        });
                    });
                }
                button->setProperty("Tag", i);
                button->setText(GetLangText(QStringLiteral("SysDBQuery_Hint2")) + QStringLiteral(".."));
                if (dateMenu)
                    button->SetQmPopupMenu(dateMenu);
                button->QmDateBegin = begin;
                button->QmDateEnd = end;
                button->OnExecute = [this, guid](QObject *item) {
                    // A range chosen while the panel is being built must not edit the row it was
                    // read from.
                    if (m_controlsDisabled)
                        return;
                    const QString name = item ? item->objectName() : QString();
                    unfiltered([&] {
                        if (!StruFilter->Locate(QStringLiteral("IdenGuid"), db::Variant(guid)))
                            return;
                        // The clear item removes the range's name and its text; the other items
                        // store their object name, by which a later build finds them in the menu.
                        const bool clear = name == QLatin1String("NItemDateClea");
                        const QString control = clear ? QString() : name;
                        // Rows that already hold this choice are not edited, so they do not count
                        // as changed.
                        if (cell(StruFilter, "Col_ControlType") == control && (!clear || cell(StruFilter, "Col_Text").isEmpty()))
                            return;
                        const QScopedValueRollback<bool> writing(m_writing, true);
                        StruFilter->Edit();
                        StruFilter->SetFieldValue(QStringLiteral("Col_ControlType"), control);
                        if (clear)
                            StruFilter->SetFieldValue(QStringLiteral("Col_Text"), QString());
                        StruFilter->Post();
                    });
                };
                const int h = begin->sizeHint().height();
                begin->setGeometry(124, y, width, h);
                button->setGeometry(124 + width + 2, y, 60, h);
                end->setGeometry(124 + width + 64, y, width, h);
                if (label)
                    label->setGeometry(20, y, 100, h);
                for (QWidget *w : std::initializer_list<QWidget *>{begin, button, end})
                    w->show();
                // The editors' values.
                const QString control = cell(StruFilter, "Col_ControlType");
                QAction *range = dateMenu && !control.isEmpty()
                                     ? dateMenu->findChild<QAction *>(control)
                                     : nullptr;
                // Only an untouched row is worked out again; one changed in this session shows the
                // text it holds.
                if (StruFilter->UpdateStatus() == db::UpdateStatus::Unmodified && range) {
                    // A named range is worked out for today each time.
                    const auto bookmark = StruFilter->GetBookmark();
                    // The menu is shared by all date rows, so it is told which button the range is
                    // for.
                    PopupDateButton = button;
                    range->trigger();
                    // The trigger may move the current row, and the loop has to go on from this
                    // one.
                    StruFilter->GotoBookmark(bookmark);
                } else if (!cell(StruFilter, "Col_Text").isEmpty()) {
                    button->SetValue(cell(StruFilter, "Col_Text"));
                }
                // The next row starts below this one; y ends up as the height of the whole panel.
                y += h + 8;
            }
        } else if (isMultiRow(StruFilter) && !listed) {
            // 5.
            auto *list = new QListWidget(QmPanelExp);
            list->setObjectName(QStringLiteral("CheckListBox") + n);
            list->setFrameShape(QFrame::NoFrame);
            list->setFlow(QListView::LeftToRight);
            list->setWrapping(true);
            list->setResizeMode(QListView::Adjust);
            list->setAutoFillBackground(false);
            list->viewport()->setAutoFillBackground(false);
            const QString picks = Session().Locale.ChineseTrad ? ToTraditional(cell(StruFilter, "Col_PickList"))
                                                       : cell(StruFilter, "Col_PickList");
            const QStringList items = picks.split(u';');
            QStringList keys = cell(StruFilter, "Col_KeyList").split(u';');
            // Without a key list the shown texts serve as keys too.
            if (cell(StruFilter, "Col_KeyList").isEmpty())
                keys = items;
            QString chosen = cell(StruFilter, "Col_Value");
            // Keys come first; the text is searched only when no key was stored.
            if (chosen.isEmpty())
                chosen = cell(StruFilter, "Col_Text");
            // Semicolons around the list and the key make whole entries match: in ";1;12;" the key
            // 2 is not found, although 12 contains the digit. Upper case on both sides makes the
            // search ignore case.
            chosen = u';' + chosen.toUpper() + u';';
            for (int k = 0; k < items.size(); ++k) {
                // value() gives an empty key when there are fewer keys than texts.
                const QString key = keys.value(k);
                if (items[k].isEmpty() || kExcludedKinds.contains(key, Qt::CaseInsensitive))
                    continue;
                auto *entry = new QListWidgetItem(items[k], list);
                entry->setData(Qt::UserRole, key);
                entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
                entry->setCheckState(chosen.contains(u';' + key.toUpper() + u';') ? Qt::Checked : Qt::Unchecked);
            }
            const int itemHeight = list->fontMetrics().height() + 4;
            list->setGridSize(QSize(110, itemHeight));
            // Four entries fit in a row of 110 pixels each, so 5 entries need ceil(5 / 4) = 2
            // rows.
            const int rows = int(std::ceil(list->count() / 4.0));
            list->setGeometry(124, y, 4 * 110 + 4, rows * itemHeight + 4);
            list->show();
            if (label) {
                label->setFocusControl(list);
                // The filter sees clicks on the label, and the focus control tells eventFilter
                // which list they are for.
                label->installEventFilter(this);
            }
            y += list->height() + 8;
        }
        // 6.
        if (!listed)
            QueryItem << guid;
        // Write-back takes a guid's index in QueryItem as the number of its controls, so both
        // lists have to grow together.
        ++i;
    }
    // 7.
    setGridFilter(visiblePart(StruFilter) +
                  QStringLiteral("Col_FieldType <>'DateTime' and Col_FieldType<>'SmallDateTime' and Col_Controltype=''"));
    m_showingFilled = false;
    // Without any controls y is still 8, and the panel shrinks to a narrow margin.
    QmPanelExp->setFixedHeight(y);
}

// Carries the panel's values into the rows. The rows are hidden by the grid's filter, so it has to
// be called inside unfiltered(), or Locate would miss them.
void TSysDBQuery::QmPanelExpWriteBack()
{
    const QScopedValueRollback<bool> writing(m_writing, true);
    for (int i = 0; i < QueryItem.size(); ++i) {
        if (!StruFilter->Locate(QStringLiteral("IdenGuid"), db::Variant(QueryItem[i])))
            continue;
        const QString n = kItem + QString::number(i);
        // A row goes into edit mode only for a value that differs. Unchanged rows stay unmodified,
        // and on that QmPanelExpBuild bases its choice to renew a named range.
        auto set = [this](const char *column, const QString &value) {
            if (cell(StruFilter, column) == value)
                return;
            if (StruFilter->State() != db::DataSetState::Edit)
                StruFilter->Edit();
            StruFilter->SetFieldValue(QLatin1String(column), value);
        };
        if (cell(StruFilter, "Col_FieldType").contains(QLatin1String("datetime"), Qt::CaseInsensitive)) {
            auto *b = QmPanelExp->findChild<TDBDateTimeEditQm *>(QStringLiteral("DBDate1") + n);
            auto *e = QmPanelExp->findChild<TDBDateTimeEditQm *>(QStringLiteral("DBDate2") + n);
            if (!b || !e)
                continue;
            QDateTime begin = TQmSPBtnDate::EditValue(b);
            QDateTime end = TQmSPBtnDate::EditValue(e);
            // A range with only an end is completed downwards: an end of 2024-03-31 gives
            // 1900-01-01=2024-03-31.
            if (!begin.isValid() && end.isValid())
                begin = QDateTime(QDate(1900, 1, 1), QTime(0, 0));
            // A missing end becomes the login date, or today at midnight when there is none.
            if (begin.isValid() && !end.isValid())
                end = Session().Locale.LoginDate.isValid() ? Session().Locale.LoginDate : QDateTime(QDate::currentDate(), QTime(0, 0));
            // Checked after the gaps are filled, so a lone begin later than the login date is
            // reported as well. Rows earlier in QueryItem have been posted by then.
            if (begin.isValid() && end.isValid() && begin > end) {
                QString caption = captionShown(*StruFilter, Session().Locale);
                // The label's text is preferred, so that the message names the condition as the
                // user sees it.
                if (auto *label = QmPanelExp->findChild<QLabel *>(QStringLiteral("QmLabel") + n))
                    caption = label->text().trimmed();
                RaiseMsgFmt(QStringLiteral("SysDBQuery_Hint3"), {caption});
            }
            // The two ends are joined by "=" and formatted each for itself, as in
            // 2024-03-01=2024-03-31 18:00:00. Two empty editors clear the text.
            const QString text = begin.isValid() ? dateText(begin) + u'=' + dateText(end) : QString();
            set("Col_Text", text);
        } else if (QListWidget *list = checkListOf(i)) {
            QStringList texts;
            QStringList keys;
            // Texts and keys are collected side by side, so entry k of Col_Text and entry k of
            // Col_Value mean the same item. No check at all clears both.
            for (int k = 0; k < list->count(); ++k)
                if (list->item(k)->checkState() == Qt::Checked) {
                    texts << list->item(k)->text();
                    keys << list->item(k)->data(Qt::UserRole).toString();
                }
            set("Col_Text", texts.join(u';'));
            set("Col_Value", keys.join(u';'));
        }
        if (StruFilter->State() == db::DataSetState::Edit)
            StruFilter->Post();
    }
}

void TSysDBQuery::QmBtnNextClick()
{
    if (!StruFilter)
        return;
    // A value still being edited in the grid is posted first, so that it takes part in the search.
    if (StruFilter->State() == db::DataSetState::Edit)
        StruFilter->Post();
    // The query runs while the filter is lifted, because the conditions on the panel would
    // otherwise be hidden from it.
    unfiltered([this] {
        QmPanelExpWriteBack();
        if (QmQueryExp)
            QmQueryExp->DoExecute(QmBtnNext);
    });
    SetModalResult(ui::mrOk);
}

void TSysDBQuery::QmBtnClearClick()
{
    if (!StruFilter)
        return;
    // The open edit is given up before CancelUpdates takes back the changes already posted.
    if (StruFilter->State() == db::DataSetState::Edit || StruFilter->State() == db::DataSetState::Insert)
        StruFilter->Cancel();
    StruFilter->CancelUpdates();
    // The controls above the grid show the rows as they are again.
    QmPanelExpBuild();
    StruFilter->First();
}

void TSysDBQuery::NQuerySetClick()
{
    if (!StruFilter)
        return;
    // The set-up dialog edits the same rows, and this dialog's handlers must not react to that.
    // The guard hooks them again and rebuilds the panel, since rows may have changed.
    unhookStruFilter();
    const auto again = qScopeGuard([this] {
        if (!StruFilter)
            return;
        hookStruFilter();
        QmPanelExpBuild();
        StruFilter->First();
    });
    ShowQuerySet(StruFilter, false);
}

void TSysDBQuery::NQuerySetIndexClick()
{
    if (!StruFilter)
        return;
    QStringList order;
    // The filter is lifted so that the conditions shown on the panel can be ordered too.
    unfiltered([&] { order = ExecuteStruOrderKeys(StruFilter, QStringLiteral("Col_Caption"), QStringLiteral("IdenGuid")); });
    // An empty order leaves the numbering as it was and saves nothing.
    if (order.isEmpty())
        return;
    unfiltered([&] {
        const QScopedValueRollback<bool> writing(m_writing, true);
        SetStruOrderIndex(StruFilter, order, QStringLiteral("IdenGuid"), QStringLiteral("Col_Index"));
    });
    // The order is saved at once, and with it the panel's present values, since saving writes them
    // back first.
    NQuerySave->trigger();
}

void TSysDBQuery::NQuerySaveClick()
{
    if (!StruFilter || !QmQueryData)
        return;
    if (StruFilter->State() == db::DataSetState::Edit)
        StruFilter->Post();
    unfiltered([this] {
        StruFilter->First();
        QmPanelExpWriteBack();
        // Set before the updates are applied, so that they go with the command text built for the
        // calling query's alias.
        StruFilter->CommandText = BuildStruFilterSQL(QmQueryData->QmAlias(), 1);
        StruFilter->ApplyUpdatesEx();
    });
}

void TSysDBQuery::NQueryHideSearchClick()
{
    if (!QmQueryData || !QmQueryData->parent())
        return;
    // The option is named after the caller's owner: an owner called A stores A.QueryByDefault, the
    // name SysDBQueryExecute reads on opening.
    SetOption(QmQueryData->parent()->objectName() + QStringLiteral(".QueryByDefault"),
              NQueryHideSearch->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TSysDBQuery::eventFilter(QObject *watched, QEvent *event)
{
    // The grid creates cell editors as they are needed, so each child widget of the viewport is
    // watched from the moment it is added.
    if (watched == DBGridQm1->viewport() && event->type() == QEvent::ChildAdded)
        if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
            child->installEventFilter(this);
    // The key can arrive at the grid or at the editor open in a cell, and both are treated alike.
    const bool inGrid = watched == DBGridQm1 || (watched && watched == DBGridQm1->inplaceEditor());
    if (inGrid && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const db::Field *field = DBGridQm1->selectedField();
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && field &&
            field->fieldName().compare(QLatin1String("Col_Text"), Qt::CaseInsensitive) == 0) {
            // The typed text is still in the editor at this point; without writing it to the field
            // the search would use the old value.
            if (DBGridQm1->editorMode())
                DBGridQm1->writeEditor();
            QmBtnNext->click();
            // The key is used up here, so that the grid does not also act on it.
            return true;
        }
    }
    // A click on a list's label turns every item to the opposite of the first.
    if (event->type() == QEvent::MouseButtonPress)
        if (auto *label = qobject_cast<TQmLabel *>(watched))
            if (auto *list = qobject_cast<QListWidget *>(label->FocusControl()); list && list->count() > 0) {
                // The first item alone decides: with the first checked and the others not, one
                // click clears the list and the next checks every item.
                const Qt::CheckState to = list->item(0)->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked;
                for (int k = 0; k < list->count(); ++k)
                    list->item(k)->setCheckState(to);
                return true;
            }
    return TQmForm::eventFilter(watched, event);
}

// ---- the opener ---------------------------------------------------------------------------

bool SysDBQueryExecute(TDataSetQm *DataSet, TQmQueryExp *QueryExp, QObject *)
{
    // Without a dataset or an alias there is nothing to ask, and the result is true. It is also
    // true after a cancelled dialog, so it does not tell whether a search was made.
    if (!DataSet || DataSet->QmAlias().isEmpty())
        return true;
    if (!g_dialog)
        g_dialog = CreateForm(new TSysDBQuery(ApplicationMainForm()));
    TSysDBQuery *dialog = g_dialog;
    QObject *owner = DataSet->parent();
    const QString ownerName = owner ? owner->objectName() : QString();
    const bool list = owner && InheritsFromName(owner, QStringLiteral("TQmItemData"));
    // setChecked does not emit triggered, so showing the stored option does not write it back.
    dialog->NQueryHideSearch->setChecked(dialog->Session().OptionBool(ownerName + QStringLiteral(".QueryByDefault"), QString(), list));
    dialog->QmQueryData = DataSet;
    dialog->QmQueryExp = QueryExp;
    TDataSetQm *rows = DataSet->StruFilter();
    // Bound before ShowModal, because FormShow takes its StruFilter from this data source.
    dialog->DataQuery->setDataSet(rows);
    // Lets go of the caller's rows on each way out; the dialog outlives this call and must not
    // keep pointers to them.
    const auto release = qScopeGuard([dialog, rows] {
        if (dialog)
            dialog->Unbind();
        if (rows)
            rows->setStruField(nullptr);
    });
    dialog->ShowModal();
    return true;
}

// Fills the conditions of one query from another. For each row the first source that answers wins:
// the OnGetLinkValue handler, a field of the source's current record, then a matching condition of
// the source. Both filters are lifted first so that no row is missed.
void SysDBQueryFillLinkValues(TDataSetQm *Dest, TQmQueryExp *Source)
{
    if (!Dest || !Source)
        return;
    // 1.
    TDataSetQm *source = Source->DataSet ? Source->DataSet->StruFilter() : Source->StruFilter;
    if (!source)
        return;
    source->AfterScroll = nullptr;
    source->setFiltered(false);
    Dest->setFiltered(false);
    const auto unfilter = qScopeGuard([source] {
        source->setFilter(QString());
        source->setFiltered(false);
    });
    // 2.
    auto copy = [Dest](const char *column, const QString &value) {
        // Equal values are not written again.
        if (cell(Dest, column) != value)
            Dest->SetFieldValue(QLatin1String(column), value);
    };
    for (Dest->First(); !Dest->Eof(); Dest->Next()) {
        Dest->Edit();
        // 2.1
        const QString linked = Source->OnGetLinkValue ? Source->OnGetLinkValue(Dest) : QString();
        // The handler's answer serves as text and key alike, and the remaining sources are
        // skipped.
        if (!linked.isEmpty()) {
            copy("Col_Text", linked);
            copy("Col_Value", linked);
            Dest->Post();
            continue;
        }
        // 2.2
        const QString field = cell(Dest, "Col_Field");
        // The table prefix is cut off: "A.ItemBh" becomes "ITEMBH", while a field without a dot
        // stays as it is.
        const QString name = field.contains(u'.') ? field.section(u'.', 1).toUpper() : field;
        if (Source->QmLinkRptKeys.contains(name, Qt::CaseInsensitive) && Source->DataSet &&
            Source->DataSet->FindField(name)) {
            // The value comes from the record itself, so a key left from an earlier condition is
            // cleared.
            copy("Col_Value", QString());
            copy("Col_Text", Source->DataSet->GetFieldValue(name).toString());
            Dest->Post();
            continue;
        }
        // 2.3
        bool found = source->Locate(QStringLiteral("Col_Field"), db::Variant(field));
        // Tables may be named differently in the two queries. When the full name fails, the field
        // is sought behind any prefix, "%.ITEMBH" for instance, and the first hit is taken.
        if (!found) {
            // The one field whose counterpart has another name: CkType.Key_ is looked up as Ckbh.
            const QString like = field.compare(QLatin1String("CkType.Key_"), Qt::CaseInsensitive) == 0
                                     ? QStringLiteral("%.Ckbh")
                                     : QStringLiteral("%.") + name;
            source->setFilter(QStringLiteral("Col_Field like ") + SQLQuote(like));
            source->setFiltered(true);
            source->First();
            found = !source->IsEmpty();
        }
        // Without a match the row keeps the values it had.
        if (found) {
            copy("Col_Text", cell(source, "Col_Text"));
            copy("Col_Value", cell(source, "Col_Value"));
            copy("Col_QryType", cell(source, "Col_QryType"));
        }
        // The filter is lifted before the next round, so that the exact search there sees all
        // source rows again.
        source->setFiltered(false);
        Dest->Post();
    }
    // 3. in the guard
}
