/*
 * Builds the columns of data grids from a data dictionary and saves what the user has arranged
 * back into it. InitGridColumns merges the dictionary rows with the columns a grid already has,
 * adds sums, remark lists, frozen columns and sort marks, and SaveGridFace writes widths and order
 * back to the same rows. InstallGridEx places one shared TDBGridEx in QmApplication, and GridEx()
 * hands it out. Footer texts are worked out on demand and count the row being edited. The commands
 * of the shared form carry no grid of their own and act on the one holding the focus.
 */
#include "components/grid/DBGridEx.h"
#include "components/grid/LineUnits.h"

#include "components/MenuProvider.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/grid/PopupCheckList.h"
#include "components/grid/SysSetFaceFr.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmEventFx.h"
#include "core/QmFormEvent.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/QmVCLUtils.h"
#include "core/SysDataFx.h"
#include "core/SysPublicFx.h"
#include "platform/db/Field.h"
#include "platform/grid/GridModel.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>

namespace {

// Null for a null grid as well as for a dataset of another class, so callers need only one test.
TDataSetQm *gridDataSet(const TDBGridQm *grid)
{
    return grid ? dynamic_cast<TDataSetQm *>(grid->dataSet()) : nullptr;
}

// The dictionary rows of the grid's dataset, opened when it has an alias.
TDataSetQm *struOf(TDataSetQm *ds)
{
    if (!ds)
        return nullptr;
    TDataSetQm *stru = ds->StruFieldIfAny();
    if (!stru && !ds->QmAlias().isEmpty())
        stru = ds->StruField();
    // A dictionary that exists but is not open counts as none.
    return stru && stru->Active() ? stru : nullptr;
}

// Measured with a sample text in the grid's current font, so the width follows the font, plus 6
// pixels of room.
int dateColumnWidth(const QWidget *grid)
{
    return grid->fontMetrics().horizontalAdvance(QStringLiteral("9999-00-88")) + 6;
}

// Applies the saved frozen count once the grid knows how many columns fit.
class FrozenOnShow : public QObject
{
public:
    // The grid is the parent and therefore the owner; nobody has to keep or delete this object.
    FrozenOnShow(TDBGridQm *grid, int saved) : QObject(grid), m_grid(grid), m_saved(saved)
    {
        grid->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_grid && event->type() == QEvent::Show) {
            // Only the first show counts. The object removes itself with deleteLater because its
            // own eventFilter is still running, and the event goes on to the grid since the result
            // is false.
            m_grid->removeEventFilter(this);
            m_grid->updateGeometry();
            if (GridExFrozenColsFit(m_saved, m_grid->fullyVisibleColumnCount()))
                m_grid->setFrozenColumns(m_saved);
            deleteLater();
        }
        return false;
    }

private:
    // A plain pointer is enough, as this object is destroyed together with the grid.
    TDBGridQm *m_grid;
    int m_saved;
};

// The remark phrases offered for a column: the bill's own and those kept
// under the column's key or its alias; false without the phrase table.
bool memoPhrases(TDBGridQm *grid, const QString &fieldName, QStringList &phrases)
{
    // On false the caller's list is left as it was, because it is cleared only once the phrase
    // table has proved usable.
    TDataSetQm *memo = SysData ? SysData->DataSetByName(QStringLiteral("SqlMemo")) : nullptr;
    if (!memo || !memo->Active() || !memo->FindField(QStringLiteral("MemoText")))
        return false;
    TDataSetQm *ds = gridDataSet(grid);
    QWidget *form = GetParentForm(grid);
    // Form, dataset and field joined by dots, as in "Form1.Lines.BZ_Note"; InitGridColumnMemoList
    // builds its option key the same way.
    const QString key =
        GridExFormName(grid) + QLatin1Char('.') + (ds ? ds->objectName() : QString()) + QLatin1Char('.') + fieldName;
    const QString filter = TDBGridEx::MemoFilter(form && InheritsFromName(form, QStringLiteral("TQmBillBase")),
                                                 memo->FindField(QStringLiteral("ObjectName")) != nullptr, key,
                                                 ds ? ds->QmAlias() : QString(), fieldName);
    phrases.clear();
    memo->FilterEnable(filter);
    // The phrase table is shared, so its filter has to go again on every way out, an exception
    // included.
    const auto unfilter = qScopeGuard([memo] { memo->FilterDisable(); });
    const int text = memo->FieldByName(QStringLiteral("MemoText")).index();
    for (int pos = 0; pos < memo->RecordCount(); ++pos)
        phrases << memo->valueAt(memo->BookmarkAt(pos), text).toString();
    return true;
}

// Tells for what purpose a field's text is wanted right now. Nothing focused gives Plain; inside a
// grid the selected field, the row and the editor decide; in a single edit control its data field
// and the row do. InstallGridEx hands this function to the application's event object.
TFieldEditState fieldEditState(const db::Field &field, TFieldEditTest test)
{
    QWidget *active = QApplication::focusWidget();
    if (!active)
        return TFieldEditState::Plain;
    auto *ds = dynamic_cast<TDataSetQm *>(&field.dataSet());
    const int editRecno = ds ? ds->QmEditRecno : 0;
    if (TDBGridQm *grid = ActiveDBGrid()) {
        const db::Field *selected = grid->selectedField();
        // Within a grid only the selected field can count as being edited; the rest are merely
        // shown.
        if (!selected || !SameText(selected->fieldName(), field.fieldName()))
            return TFieldEditState::Showing;
        // PackQty is decided without looking at the in-place editor: it is Editing only on the row
        // numbered QmEditRecno, and only if the grid or the column is read-only.
        if (test == TFieldEditTest::PackQty) {
            const int c = grid->selectedColumn();
            const bool readOnly = grid->readOnly() || (c >= 0 && grid->column(c).readOnly);
            return field.dataSet().RecNo() == editRecno && readOnly ? TFieldEditState::Editing
                                                                    : TFieldEditState::Showing;
        }
        QWidget *editor = grid->inplaceEditor();
        // An open in-place editor gives Showing unless the grid is in editor mode on the row
        // numbered QmEditRecno. With no editor open the selected field counts as Editing.
        if (!editor || !editor->isVisible() || (grid->editorMode() && field.dataSet().RecNo() == editRecno))
            return TFieldEditState::Editing;
        return TFieldEditState::Showing;
    }
    if (test == TFieldEditTest::PriceOrKey)
        if (auto *edit = dynamic_cast<TDBEditControlQm *>(active)) {
            const db::DataSet &fds = field.dataSet();
            // A row being inserted is counted behind the existing ones: with 5 records it is
            // number 6, and that has to equal QmEditRecno.
            const int recno = fds.State() == db::DataSetState::Insert ? fds.RecordCount() + 1 : fds.RecNo();
            if (SameText(edit->DataField(), field.fieldName()) && recno == editRecno)
                return TFieldEditState::Editing;
        }
    return TFieldEditState::Showing;
}

}  // namespace

void BindSharedGridCommands()
{
    // The shared-services form lives below the components; its grid commands
    // are bound here, once per instance of it.
    TSysPublic *pub = SysPublic;
    // InitGridColumns calls this for each grid. Without the mark every call would connect again,
    // and one click would run the handlers several times.
    if (!pub || pub->property("gridCommandsBound").toBool())
        return;
    pub->setProperty("gridCommandsBound", true);
    if (pub->USESETGRIDFACE)
        QObject::connect(pub->USESETGRIDFACE, &QAction::triggered, pub, [] { ShowSysSetFace(ActiveDBGrid()); });
    if (pub->USESAVEGRIDFACE)
        QObject::connect(pub->USESAVEGRIDFACE, &QAction::triggered, pub, [] { GridEx().SaveGridFace(nullptr); });
    if (pub->CleaGridSsortMark) {
        QObject::connect(pub->CleaGridSsortMark, &QAction::triggered, pub,
                         [action = pub->CleaGridSsortMark] { GridEx().CleaGridSortMarkExecute(action); });
        // Whether there are marks to clear depends on the focused grid, so the action is checked
        // at every focus change. As context object it ends the connection with its own life, so
        // the captured pointer is not used after that.
        QObject::connect(qApp, &QApplication::focusChanged, pub->CleaGridSsortMark,
                         [action = pub->CleaGridSsortMark] { GridEx().CleaGridSortMarkUpdate(action); });
    }
}

// QmApplication and its Event have to exist before this call, or their part is skipped. A
// TDBGridEx already in place is kept.
void InstallGridEx()
{
    QmFieldSetupInitialize();
    if (QmApplication && !QmApplication->GridEx)
        QmApplication->GridEx = new TDBGridEx;
    if (QmApplication && QmApplication->Event)
        QmApplication->Event->EditState = fieldEditState;
}

// The fallback serves callers that come before InstallGridEx or run without an application object.
// A reference kept from that time would go on pointing to the fallback, so call this anew each
// time.
TDBGridEx &GridEx()
{
    static TDBGridEx fallback;
    return QmApplication && QmApplication->GridEx ? *QmApplication->GridEx : fallback;
}

// Climbs from the focused widget through its parents, so the grid is also found while an editor
// inside it has the focus.
TDBGridQm *ActiveDBGrid()
{
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (auto *grid = qobject_cast<TDBGridQm *>(w))
            return grid;
    return nullptr;
}

// The name is the first part of the option keys for frozen columns and remark lists; a form
// renamed later no longer finds its saved settings. Empty without a form.
QString GridExFormName(const QWidget *grid)
{
    const QWidget *form = GetParentForm(const_cast<QWidget *>(grid));
    return form ? form->objectName() : QString();
}

// A sum footer shows the rows as they stand: the aggregate holds posted
// values only, while the row being edited (by the grid, or by code such as
// the serials or the colour/size matrix writing its quantity) counts with its
// edited value at once.
static QString footerSumText(const TDataSetQm &ds, const QString &name)
{
    // GridExFooterText has checked that the aggregate exists, and sum is used below on that
    // condition.
    const db::Aggregate *sum = ds.FindAggregate(name);
    const db::Field *field = ds.FindField(name);
    const db::DataSetState state = ds.State();
    if ((state != db::DataSetState::Edit && state != db::DataSetState::Insert) || !field || !field->isNumeric()
        || !sum->expression().trimmed().startsWith(QLatin1String("SUM"), Qt::CaseInsensitive))
        return ds.AggText(name);
    // With a posted sum of 30 and a row edited from 10 to 12 this gives 30 + 12 - 10 = 32. For an
    // inserted row nothing is taken off, as the sum does not hold it yet.
    double value = ds.AggValue(name) + field->asFloat();
    if (state == db::DataSetState::Edit) {
        const db::Bookmark row = ds.GetBookmark();
        // If the row is not among the records in view there is no posted value to take off, so the
        // plain sum is shown.
        if (ds.PositionOf(row) < 0)
            return ds.AggText(name);
        const db::Variant &posted = ds.valueAt(row, field->index());
        value -= posted.isNull() ? 0 : posted.toDouble();
    }
    const QString format = field->displayFormat();
    return format.isEmpty() ? db::formatNumber(value) : db::formatFloat(format, value);
}

// Tells whether a sum over the lines makes sense. Blank names are ignored, so "box", "" and "box"
// agree while "box" and "piece" do not. Without the field HpUnitName the answer is true.
bool GridExLinesInOneUnit(const db::DataSet &ds)
{
    const db::Field *unit = ds.FindField(QStringLiteral("HpUnitName"));
    if (!unit)
        return true;
    const bool editing = ds.State() == db::DataSetState::Edit || ds.State() == db::DataSetState::Insert;
    const db::Bookmark current = editing ? ds.GetBookmark() : db::Bookmark();
    // The row being edited counts with the name it has now, even before it is posted.
    QString seen = editing ? unit->asString().trimmed() : QString();
    for (int pos = 0; pos < ds.RecordCount(); ++pos) {
        const db::Bookmark row = ds.BookmarkAt(pos);
        // The posted copy of that row may hold its former unit and must not be compared as well.
        if (editing && ds.State() == db::DataSetState::Edit && row == current)
            continue;
        const db::Variant &v = ds.valueAt(row, unit->index());
        const QString name = v.isNull() ? QString() : v.toString().trimmed();
        if (name.isEmpty())
            continue;
        if (seen.isEmpty())
            seen = name;
        else if (name != seen)
            return false;
    }
    return true;
}

// Three cases in this order: the first visible column bound to a field shows the record counter, a
// column with a summed footer field shows the sum, and any other shows its fixed text. The counter
// therefore wins over a sum set for that same column.
QString GridExFooterText(const TDBGridQm &grid, int column)
{
    db::DataSet *ds = grid.dataSet();
    if (!ds || !ds->Active())
        return {};
    int firstWithField = -1;
    for (int c = 0; c < grid.columnCountEx(); ++c)
        if (grid.columnVisible(c) && ds->FindField(grid.column(c).fieldName)) {
            firstWithField = c;
            break;
        }
    const grid::GridColumn &col = grid.column(column);
    if (column == firstWithField) {
        const int count = ds->RecordCount();
        int recno = std::max(0, ds->RecNo());
        int total = count;
        // A new row without a position yet counts as the last: with 5 records the footer reads
        // "6/6".
        if (ds->State() == db::DataSetState::Insert && ds->RecNo() <= 0)
            recno = total = count + 1;
        return QStringLiteral("%1/%2").arg(recno).arg(total);
    }
    auto *qm = dynamic_cast<TDataSetQm *>(ds);
    if (!col.footerField.isEmpty() && qm && qm->FindField(col.footerField) && qm->FindAggregate(col.footerField)) {
        // Quantities in different units add up to nothing meaningful, so this footer stays empty
        // then.
        if (col.footerField.compare(QLatin1String("S_SLUnit"), Qt::CaseInsensitive) == 0 && !GridExLinesInOneUnit(*qm))
            return {};
        return QStringLiteral("   ") + footerSumText(*qm, col.footerField);
    }
    return col.footerValue;
}

// Can run again on the same grid: columns already there are taken over and adjusted, not doubled.
// Menu and shared commands are set up even if there is no dictionary; everything after that needs
// one.
void TDBGridEx::InitGridColumns(TDBGridQm *Sender)
{
    if (!Sender)
        return;
    const QString formName = GridExFormName(Sender);
    if (QMenu *menu = ProvidedMenu(QStringLiteral("PopupMenuGridRight")))
        Sender->PopupMenu = menu;
    BindSharedGridCommands();
    TDataSetQm *ds = gridDataSet(Sender);
    TDataSetQm *stru = struOf(ds);
    if (!stru)
        return;

    // The old frozen count belongs to the old columns; the saved one is applied at the end, once
    // the new columns are in place.
    Sender->setFrozenColumns(0);
    Sender->autoSortMarking = true;
    Sender->multiSortMarking = true;
    TGridExContext context;
    context.alias = ds->QmAlias();
    const TQmApplication defaults;
    // Without an application object the rights are worked out from a default-constructed one.
    context.rights = GridRightsOf(QmApplication ? *QmApplication : defaults, QmPower, context.alias);
    context.chineseTrad = MyLocale.ChineseTrad;
    context.dateWidth = dateColumnWidth(Sender);
    // The dataset's own columns, shown while none were given, are no columns of the grid.
    std::vector<grid::GridColumn> columns;
    if (!Sender->gridModel()->autoColumns())
        columns = Sender->gridModel()->columns();
    const bool gridWasEmpty = columns.empty();
    // A single column without a field name only holds the place and is dropped before the merge.
    const bool placeholder = columns.size() == 1 && columns.front().fieldName.isEmpty();
    if (placeholder)
        columns.clear();
    // A handler set by the form is kept. The cast inside holds because the handler is installed on
    // a TDBGridQm only.
    if (!Sender->onFooterText)
        Sender->onFooterText = [](grid::DataGrid &g, int c, QString &text) {
            text = GridExFooterText(static_cast<TDBGridQm &>(g), c);
        };
    if (!stru->ControlsDisabled())
        stru->DisableControls();
    // Col_ID is the position SaveGridFace stores, so sorting by it brings the rows, and with them
    // the columns, into the saved order.
    stru->setIndexFieldNames(QStringLiteral("Col_ID"));
    const std::vector<TStruFieldRow> rows = ReadStruFieldRows(*stru);

    // One visible column out of these four is enough to show the J_JEHS rows of table XS as well,
    // even where their own flags hide them.
    bool feesShown = false;
    for (const TStruFieldRow &r : rows)
        if (r.VisibleInGrid && (r.Name == QLatin1String("J_JEFee01") || r.Name == QLatin1String("J_JEFee02") ||
                                r.Name == QLatin1String("J_JEFee01SUM") || r.Name == QLatin1String("J_JEFee02SUM")))
            feesShown = true;

    // Looks the position up afresh each time, since the loop below erases and appends columns and
    // would make a stored index wrong.
    auto columnOf = [&](const QString &field) {
        for (size_t i = 0; i < columns.size(); ++i)
            if (SameText(columns[i].fieldName, field))
                return int(i);
        return -1;
    };
    for (const TStruFieldRow &r : rows) {
        const QString table = r.TableName.trimmed(), name = r.Name.trimmed();
        const bool feeRow = feesShown && name.startsWith(QLatin1String("J_JEHS"), Qt::CaseInsensitive) &&
                            SameText(table, QStringLiteral("XS"));
        if (!feeRow && (!r.VisibleSys || !r.VisibleInGrid)) {
            // A row the system allows but the grid hides also removes the column the grid brought
            // along. For a row hidden by the system such a column is left alone.
            if (!gridWasEmpty && r.VisibleSys)
                if (const int c = columnOf(name); c >= 0)
                    columns.erase(columns.begin() + c);
            continue;
        }
        // Can only be checked while the dataset is open. The row is skipped with a warning, so a
        // dictionary out of step costs one column and not the whole grid.
        if (ds->Active() && !ds->FindField(name)) {
            qWarning().noquote() << "data dictionary" << context.alias << "names the column" << name
                                 << "that the dataset lacks";
            continue;
        }
        if (r.IsHideDupKeys)
            Sender->setHideDuplicateKeyField(name);
        grid::GridColumn column;
        // An existing column is the starting point, so settings the dictionary row does not touch
        // survive. It is taken out and appended again: from A, B, C the rows C and A make B, C, A,
        // with columns the dictionary does not name in front.
        if (const int c = columnOf(name); c >= 0) {
            column = columns[size_t(c)];
            columns.erase(columns.begin() + c);
        } else {
            column.dropDownRows = 16;
        }
        GridExApplyRow(column, r, context);
        columns.push_back(std::move(column));
    }

    QStringList fieldNames;
    if (ds->Active())
        for (int i = 0; i < ds->FieldCount(); ++i)
            fieldNames << ds->fieldAt(i).fieldName();
    const QStringList sized = GridExSizeColumns(columns, fieldNames, [ds](const QString &f) {
        return ds->FieldByName(f).displayLabel();
    });
    // The footers show a sum only where an aggregate of that name is found, so each field returned
    // here needs one.
    for (const QString &f : sized)
        ds->AggregatesAdd(f, QStringLiteral("SUM(%1)").arg(f));

    // The columns must be in the grid first, as InitGridColumnMemoList addresses them by index.
    Sender->setColumns(std::move(columns));
    for (int c = 0; c < Sender->columnCountEx(); ++c) {
        const QString name = Sender->column(c).fieldName;
        // Remark columns are known by the prefix BZ_ or UF_ in any case; a pick list that is
        // already filled is not replaced.
        if ((name.left(3).compare(QLatin1String("BZ_"), Qt::CaseInsensitive) == 0 ||
             name.left(3).compare(QLatin1String("UF_"), Qt::CaseInsensitive) == 0) &&
            Sender->column(c).pickList.isEmpty())
            InitGridColumnMemoList(Sender, c);
    }
    // The form's own hook sees the finished columns, and what it changes is still taken into
    // account by the frozen count and the sort marks below.
    if (Sender->OnQmSetColumnEvent)
        Sender->OnQmSetColumnEvent(Sender);

    const int saved = GetOptionInt(formName + QLatin1Char('.') + Sender->objectName() + QStringLiteral(".FrozenCols"),
                                   QString(), 0);
    if (saved > 0) {
        if (Sender->isVisible()) {
            if (GridExFrozenColsFit(saved, Sender->fullyVisibleColumnCount()))
                Sender->setFrozenColumns(saved);
        } else {
            // How many columns fit is known only after the grid has been laid out, so a hidden
            // grid waits for its first show.
            new FrozenOnShow(Sender, saved);
        }
    }
    InitGridSortMark(Sender);
    Sender->invalidateFooter();
}

// Gives a remark column either a pick list or, when its MultiSelect option is set, a button that
// opens a check list.
void TDBGridEx::InitGridColumnMemoList(TDBGridQm *Grid, int Column)
{
    if (!Grid || Column < 0 || Column >= Grid->columnCountEx())
        return;
    grid::GridColumn &col = Grid->column(Column);
    TDataSetQm *ds = gridDataSet(Grid);
    const QString key = GridExFormName(Grid) + QLatin1Char('.') + (ds ? ds->objectName() : QString()) +
                        QLatin1Char('.') + col.fieldName;
    if (GetOptionBool(key + QStringLiteral(".MultiSelect"), QString(), false)) {
        // Buttons the column already has are kept, and the column is then left entirely as it is.
        if (!col.editButtons.empty())
            return;
        col.pickList.clear();
        grid::EditButton button;
        button.style = grid::ButtonStyle::Ellipsis;
        // The handler is stored in the column and may be copied with it, so it holds a guarded
        // pointer that reads as null once the grid is gone.
        QPointer<TDBGridQm> owner(Grid);
        button.onClick = [owner](grid::GridColumn &, grid::EditButton &) {
            if (owner)
                GridEx().MemoMultiSelect(owner);
        };
        col.editButtons.push_back(button);
        // The column was changed through a reference, which the grid does not notice by itself.
        Grid->columnChanged(Column);
        return;
    }
    if (!memoPhrases(Grid, col.fieldName, col.pickList))
        return;
    Grid->columnChanged(Column);
}

void TDBGridEx::MemoMultiSelect(TDBGridQm *Grid)
{
    db::Field *field = Grid->selectedField();
    if (!field)
        return;
    QStringList items;
    if (!memoPhrases(Grid, field->fieldName(), items))
        return;
    // The list opens at the in-place editor if there is one, else at the grid.
    QWidget *host = Grid->inplaceEditor() ? Grid->inplaceEditor() : static_cast<QWidget *>(Grid);
    QStringList checked;
    // A cancelled list ends here, before the record is put into edit mode.
    if (!PopupCheckListExecute(host, items, Grid->CurrentCellText(), checked))
        return;
    db::DataSet &ds = field->dataSet();
    if (ds.State() != db::DataSetState::Edit && ds.State() != db::DataSetState::Insert)
        ds.Edit();
    // The editor is closed before the field is set, so it does not stay open with the former text.
    Grid->hideEditor();
    // The checked phrases replace the whole text, joined as in "a;b".
    field->setAsString(checked.join(QLatin1Char(';')));
}

// Derives the sort arrows from the dataset's current index. Without a named index the list stays
// empty, which clears old arrows; index fields without a column are passed over.
void TDBGridEx::InitGridSortMark(TDBGridQm *Sender)
{
    if (!Sender)
        return;
    std::vector<grid::SortMarker> markers;
    TDataSetQm *ds = gridDataSet(Sender);
    if (ds && !ds->IndexName().isEmpty()) {
        for (const db::IndexDef &def : ds->IndexDefs()) {
            if (def.name != ds->IndexName())
                continue;
            const QStringList fields = def.fields.toLower().split(QLatin1Char(';'), Qt::SkipEmptyParts);
            // Both lists are lowered so that the comparison ignores case. For the fields
            // "Code;Date" with "Date" as descending field, Code points up and Date down. If no
            // descending fields are named but the index itself is descending, all its fields count
            // as such.
            QStringList desc = def.descFields.toLower().split(QLatin1Char(';'), Qt::SkipEmptyParts);
            if (desc.isEmpty() && def.descending)
                desc = fields;
            for (const QString &f : fields)
                if (const int c = Sender->columnOfField(f); c >= 0)
                    markers.push_back({c, desc.contains(f)});
        }
    }
    Sender->setSortMarkers(std::move(markers));
}

void TDBGridEx::CleaGridSortMarkExecute(QObject *)
{
    // The focus must be on the grid itself here, unlike ActiveDBGrid, which also accepts an editor
    // inside it.
    TDBGridQm *grid = qobject_cast<TDBGridQm *>(QApplication::focusWidget());
    TDataSetQm *ds = gridDataSet(grid);
    if (!ds || !ds->Active())
        return;
    ds->CheckBrowseMode();
    ds->AggregatesActiveEx(false);
    {
        // The aggregates are off while the order changes, and the guard turns them on again even
        // if setSort throws.
        const auto on = qScopeGuard([ds] { ds->AggregatesActiveEx(true); });
        ds->setSort(QString());
    }
    grid->setSortMarkers({});
}

// Also returns the state, so it can be asked without an action; a Sender that is no QAction is
// ignored.
bool TDBGridEx::CleaGridSortMarkUpdate(QObject *Sender)
{
    TDBGridQm *grid = qobject_cast<TDBGridQm *>(QApplication::focusWidget());
    const bool enabled = grid && !grid->sortMarkers().empty();
    if (auto *action = qobject_cast<QAction *>(Sender))
        action->setEnabled(enabled);
    return enabled;
}

void TDBGridEx::SaveGridFace(QWidget *)
{
    QWidget *active = QApplication::focusWidget();
    if (!active)
        return;
    TDBGridQm *grid = ActiveDBGrid();
    QWidget *form = GetParentForm(grid ? static_cast<QWidget *>(grid) : active);
    // The form's own save handler comes first and also runs when no grid has the focus.
    if (form)
        if (auto *ev = ui::FindChildByName<TQmFormEvent>(form, QStringLiteral("QmEvent")); ev && ev->OnQmSaveFace)
            ev->OnQmSaveFace(nullptr);
    // The size is worth asking about only for a free window in its normal state that can be
    // resized, so maximised windows and MDI children are left out. No is the default button.
    if (form && form->isWindow() && !qobject_cast<QMdiSubWindow *>(form->parentWidget()) &&
        form->windowState() == Qt::WindowNoState && form->minimumSize() != form->maximumSize() &&
        MsgBox(QStringLiteral("@是否同时记住窗口大小？"), ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) ==
            ui::IDYES)
        SaveFormSize(form);

    TDataSetQm *ds = gridDataSet(grid);
    if (!ds || ds->QmAlias().isEmpty())
        return;
    TDataSetQm *stru = ds->StruFieldIfAny();
    if (!stru || !stru->Active())
        return;
    // A command text that already selects is kept; only an empty or different one is rebuilt from
    // the alias.
    if (stru->CommandText.isEmpty() || !stru->CommandText.startsWith(QLatin1String("Select"), Qt::CaseInsensitive))
        stru->CommandText = BuildStruFieldSQL(ds->QmAlias());
    // The header knows the order after the user has dragged columns: one moved to the very left
    // has visual index 0 and is saved as Col_ID 1.
    const QHeaderView *header = grid->horizontalHeader();
    for (int c = 0; c < grid->columnCountEx(); ++c) {
        const QString field = grid->column(c).fieldName;
        if (field.isEmpty() || !ds->FindField(field))
            continue;
        // Columns without a dictionary row are skipped; no rows are added here.
        if (!stru->Locate(QStringLiteral("Col_Name"), db::Variant(field)))
            continue;
        stru->Edit();
        // Qt reports a width of 0 for a hidden column, so its stored width is used instead.
        const int width = grid->columnVisible(c) ? grid->columnWidth(c) : grid->column(c).width;
        if (stru->FieldByName(QStringLiteral("Col_Width")).asInteger() != width)
            stru->FieldByName(QStringLiteral("Col_Width")).setAsInteger(width);
        // A dictionary without this field treats its columns as visible.
        const bool sys = stru->FindField(QStringLiteral("Col_VisibleSys"))
                             ? stru->FieldByName(QStringLiteral("Col_VisibleSys")).asBoolean()
                             : true;
        // System-hidden columns sort behind every column a user can see.
        const int id = sys ? header->visualIndex(c) + 1 : 100;
        if (stru->FieldByName(QStringLiteral("Col_ID")).asInteger() != id)
            stru->FieldByName(QStringLiteral("Col_ID")).setAsInteger(id);
        stru->Post();
    }
    // The rows are posted one by one above and sent off together here.
    stru->ApplyUpdatesEx();
    ShowStatusText(QStringLiteral("界面保存成功!"));
}

void TDBGridEx::SetGridFrozenCols(TDBGridQm *)
{
    // Changing the layout needs the right to open SysSetface, and the check comes before anything
    // is asked.
    if (!QmApplication ||
        !QmApplication->CheckUserPower(QStringLiteral("SysSetface"), QStringLiteral("acOpen"), true))
        return;
    TDBGridQm *grid = ActiveDBGrid();
    if (!grid)
        return;
    const QWidget *owner = GetParentForm(grid);
    if ((owner && SameText(owner->objectName(), QStringLiteral("SYSSETFACE"))) ||
        SameText(grid->objectName(), QStringLiteral("DBGridCross")))
        return;
    // Proposes the present count, or, if nothing is frozen, the columns up to the selected one: at
    // index 3 that makes 4. Beyond index 5 the proposal stays 0.
    int proposed = grid->frozenColumns();
    if (proposed == 0 && grid->selectedColumn() <= 5)
        proposed = grid->selectedColumn() + 1;
    QString text = QString::number(proposed);
    if (!InputQueryEx(QStringLiteral("表格列定"), QStringLiteral("请输入要固定在表格最左边的列数:"), text, 0, true))
        return;
    int value = 0;
    const QString error = GridExFrozenColsError(text, value);
    if (!error.isEmpty()) {
        // The icon is chosen by comparing the message text, so this text and that of
        // GridExFrozenColsError have to change together.
        const bool tooMany = error == QStringLiteral("表格固定列数不能超过8列！");
        MsgBox(QLatin1Char('@') + error, tooMany ? ui::MB_ICONERROR : ui::MB_OK);
        return;
    }
    grid->setFrozenColumns(value);
    // The key must match the one InitGridColumns reads. A count of 0 is stored too and means that
    // nothing is frozen next time.
    SetOption(GridExFormName(grid) + QLatin1Char('.') + grid->objectName() + QStringLiteral(".FrozenCols"),
              QString::number(value), QString());
}
