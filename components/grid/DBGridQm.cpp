/*
 * Adds keyboard, mouse, sorting, filtering and search behaviour to the platform's data grid. A key
 * press runs down a fixed chain: the cell's list or button, the move way its dictionary row gives,
 * the next editable cell, and finally the base grid. Row steps and clicks below the last row can
 * append a line to the dataset. The constructor hooks the base grid's callbacks for cell colours,
 * sort marks and the filter row; the highlight they paint is kept in two members set from the
 * selected text. Free functions at the end fill column lists and write a focused editor back to
 * its field.
 */
#include "components/grid/DBGridQm.h"

#include "components/edits/DBEditQm.h"
#include "components/buttons/QmBtn.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmVCLUtils.h"
#include "platform/db/Field.h"
#include "platform/grid/GridHeader.h"
#include "platform/grid/GridModel.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/MessageBox.h"

#include <QScopeGuard>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollBar>

#include <algorithm>

namespace {

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool paintsRed(db::FieldType t)
{
    // Large integers are keys and counters, not amounts: never red.
    return t == db::FieldType::Smallint || t == db::FieldType::Integer || t == db::FieldType::Float
           || t == db::FieldType::Currency || t == db::FieldType::BCD || t == db::FieldType::FMTBcd;
}

// An inserted line counts as being edited too, so Escape and sorting treat it like a changed
// record.
bool isEditing(const db::DataSet &ds)
{
    return ds.State() == db::DataSetState::Edit || ds.State() == db::DataSetState::Insert;
}

}  // namespace

// Only decides; moveWayKeyDown carries the step out, so the rules can be tried without a grid. The
// fixed words are tested before field names, and a way that matches nothing comes back as the
// default step, which leaves the key to the next handler.
TMoveWayStep MoveWayStep(const QString &way, const TMoveWayContext &context)
{
    TMoveWayStep step;
    const auto is = [&way](const char *name) { return way.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    // A context without a lookup function acts as if no field had a column.
    const auto columnOf = [&context](const QString &field) { return context.columnOf ? context.columnOf(field) : -1; };
    if (way.isEmpty())
        return step;
    if (is("COL1")) {
        // Indexes start at 0, so this is the second column. The step is not marked consumed: the
        // key still acts after the move.
        step.column = 1;
        return step;
    }
    if (is("GOTOBARER")) {
        if (context.hasEr) {
            step.kind = TMoveWayStep::FocusEr;
            step.consumed = true;
        }
        return step;
    }
    // In a dataset without a BarcodeType field this word has no special meaning and falls through
    // to the column lookup at the end.
    if (is("GOTORag") && context.hasBarcodeType) {
        if (context.barcodeType < 2 && context.hasNaviFocus) {
            step.kind = TMoveWayStep::ClickNaviFocus;
            step.consumed = true;
        }
        return step;
    }
    if (is("NEXTROW") || is("NEXTROWCOL1") || way.startsWith(QLatin1String("NEXT_"), Qt::CaseInsensitive)) {
        step.kind = TMoveWayStep::RowStep;
        step.consumed = true;
        // -2 stands for "keep the current column". "NEXT_" is five characters long, so
        // "NEXT_S_Qty" looks up the column of S_Qty.
        step.column = is("NEXTROW") ? -2 : is("NEXTROWCOL1") ? 1 : columnOf(way.mid(5, 50));
        return step;
    }
    // What is left is taken as a plain field name; only a field that has a column consumes the
    // key.
    const int c = columnOf(way);
    if (c >= 0) {
        step.kind = TMoveWayStep::SelectColumn;
        step.consumed = true;
        step.column = c;
    }
    return step;
}

TDBGridQm::TDBGridQm(QWidget *parent) : grid::DataGrid(parent)
{
    // A placeholder until the dictionary builds the columns.
    grid::GridColumn placeholder;
    placeholder.visible = false;
    setColumns({placeholder});
    setMultiTitle(true);
    gridModel()->titleMapping = GridTitle;
    onTitleClick = [](grid::DataGrid &, int) {};
    onSortMarkingChanged = [this](grid::DataGrid &) { SortByMarkers(); };
    onApplyFilter = [this](grid::DataGrid &) { ApplyFilterFromRow(); };
    // The order matters: red for negative amounts and yellow for the highlighted text are set
    // first, and the grid's own OnGetCellParams runs last, so it can override both.
    onGetCellParams = [this](grid::DataGrid &, int column, db::Field *field, grid::CellParams &p) {
        if (field && paintsRed(field->dataType()) && !field->isNull() && field->asFloat() < 0)
            p.fontColor = Qt::red;
        if (field && !FHighlightField.isEmpty() && !FHighlightValue.isEmpty()
            && field->fieldName().compare(FHighlightField, Qt::CaseInsensitive) == 0 && !field->isNull()
            && field->displayText().contains(FHighlightValue, Qt::CaseInsensitive))
            p.background = QColor(255, 255, 0);
        if (OnGetCellParams)
            OnGetCellParams(*this, column, field, p);
    };
    onUpdateEdit = [this](grid::DataGrid &, int column, bool &update) {
        // A column index outside the grid reaches the handler as a null column, so handlers must
        // test for it.
        if (OnUpdateEditEvent)
            OnUpdateEditEvent(column >= 0 && column < columnCountEx() ? &this->column(column) : nullptr, update);
    };
}

TDBGridQm::~TDBGridQm()
{
    // Deleting a child takes it off its parent's list of children, so the widget base does not
    // delete the search box again.
    delete FEditSearch;
}

TDBEditQm *TDBGridQm::EditSearch() const
{
    return FEditSearch;
}

void TDBGridQm::setReadOnlyDe(bool v)
{
    FReadOnlyDe = v;
    // Switching the flag off does not make the grid writable again; that takes a separate
    // setReadOnly(false).
    if (v)
        setReadOnly(true);
}

QWidget *TDBGridQm::form() const
{
    // The form is the window, or the widget an MDI sub-window holds.
    for (QWidget *w = const_cast<TDBGridQm *>(this); w; w = w->parentWidget()) {
        // The sub-window test comes first because the form wanted is the widget inside the
        // sub-window, not the main window further up.
        if (qobject_cast<QMdiSubWindow *>(w->parentWidget()))
            return w;
        if (w->isWindow())
            return w;
    }
    return window();
}

void TDBGridQm::updateGeometries()
{
    // A multi-select grid keeps a narrow indicator for its marks, yet wide
    // enough for the row numbers it shows.
    if (multiSelect() && indicator()) {
        // With 1234 rows the indicator becomes as wide as the text "1234" plus 8, but at least 16.
        // This is set before the base call, so the layout below already counts with the new width.
        const int rows = model() ? model()->rowCount() : 0;
        const int digits = verticalHeader()->fontMetrics().horizontalAdvance(QString::number(std::max(rows, 1))) + 8;
        verticalHeader()->setFixedWidth(std::max(16, digits));
    }
    grid::DataGrid::updateGeometries();
}

// ---- columns ------------------------------------------------------------------

grid::GridColumn *TDBGridQm::FindColumnByField(const QString &SFieldname)
{
    // Callers must test the result: an unknown field gives null.
    const int c = columnOfField(SFieldname);
    return c < 0 ? nullptr : &column(c);
}

void TDBGridQm::HideColumn(const QString &SFieldname)
{
    int c = columnOfField(SFieldname);
    if (c < 0)
        return;
    // A first column is not hidden where it stands but moved to the last wholly visible place
    // first. With 6 columns fully visible it goes from index 0 to 5, the others move one to the
    // left, and then index 5 is hidden.
    if (c == 0) {
        const int target = std::max(0, fullyVisibleColumnCount() - 1);
        std::vector<grid::GridColumn> cols = gridModel()->columns();
        grid::GridColumn moved = cols.front();
        cols.erase(cols.begin());
        cols.insert(cols.begin() + std::min<size_t>(size_t(target), cols.size()), moved);
        setColumns(std::move(cols));
        c = target;
    }
    setColumnVisible(c, false);
}

void TDBGridQm::ColumnReadOnly(const QString &SFields, bool FReadOnly)
{
    // Names without a column are skipped, and the grid is told only of columns whose state really
    // changes.
    for (const QString &name : SFields.split(QLatin1Char(';'))) {
        const int c = columnOfField(name);
        if (c >= 0 && column(c).readOnly != FReadOnly) {
            column(c).readOnly = FReadOnly;
            columnChanged(c);
        }
    }
}

void TDBGridQm::ColumnVisible(const QString &SField, bool FVisible)
{
    setColumnVisible(columnOfField(SField), FVisible);
}

int TDBGridQm::GetTitleRowCount() const
{
    return titleRowCount();
}

int TDBGridQm::GetTitleHeight() const
{
    return titleHeight();
}

int TDBGridQm::GetVisibleColumnsWidth() const
{
    // Frame plus 12, then one pixel of line for each visible column. A frame of 2 with columns of
    // 80 and 90 and no indicator gives 14 + 81 + 91 = 186.
    int w = width() - contentsRect().width() + 12;
    if (indicator())
        w += indicatorWidth() + (showGrid() ? 1 : 0);
    for (int c = 0; c < columnCountEx(); ++c)
        if (!isColumnHidden(c))
            w += columnWidth(c) + 1;
    return w;
}

bool TDBGridQm::IsFindDialogShowAsModal() const
{
    return !qobject_cast<QMdiSubWindow *>(form()->parentWidget());
}

QString TDBGridQm::CurrentCellText() const
{
    // An open editor wins over the stored value, so text typed but not yet written counts.
    // isPickerKey relies on this to tell an empty cell from one being filled.
    if (selectedColumn() >= 0 && editorMode())
        return editorText();
    if (db::Field *f = selectedField())
        return f->asString();
    return {};
}

// ---- highlight, sort, filter ------------------------------------------------------

void TDBGridQm::HighlightCurrentValue()
{
    db::Field *f = selectedField();
    if (!f)
        return;
    QString value;
    if (auto *edit = qobject_cast<QLineEdit *>(inplaceEditor()); edit && edit->isVisible())
        value = edit->selectedText();
    // Works as a switch: choosing the same text again, or calling it with nothing selected, takes
    // the highlight off. Both members are cleared together, since the painting needs both.
    if (value.isEmpty() || value.compare(FHighlightValue, Qt::CaseInsensitive) == 0) {
        FHighlightField.clear();
        FHighlightValue.clear();
    } else {
        FHighlightField = f->fieldName();
        FHighlightValue = value;
    }
    viewport()->update();
}

void TDBGridQm::SortByMarkers()
{
    db::DataSet *ds = dataSet();
    auto *qm = dynamic_cast<TDataSetQm *>(ds);
    if (!qm || !qm->Active())
        return;
    // The editor's text must reach the field before the state is tested, or a value just typed
    // would not count as a modification.
    writeEditor();
    hideEditor();
    if (isEditing(*qm)) {
        // Changed records are posted; an untouched edit or a blank new line is cancelled instead
        // of being saved.
        if (qm->Modified())
            qm->Post();
        else
            qm->Cancel();
    }
    QStringList parts;
    for (const grid::SortMarker &m : sortMarkers()) {
        const db::Field *f = gridModel()->fieldAt(m.column);
        if (f)
            parts << f->fieldName() + (m.descending ? QStringLiteral(" DESC") : QString());
    }
    QString text = parts.join(QLatin1Char(','));
    // IdenCol settles the order of rows that are equal in the marked columns. Marks on Qty
    // (descending) and Hpmc give "Qty DESC,Hpmc,IdenCol".
    if (qm->FindField(QStringLiteral("IdenCol")))
        text += QStringLiteral(",IdenCol");
    qm->AggregatesActiveEx(false);
    // The guard switches the aggregates on again however the function is left, also when setSort
    // or First throws.
    const auto restore = qScopeGuard([qm] { qm->AggregatesActiveEx(true); });
    qm->setSort(text);
    qm->First();
}

void TDBGridQm::ApplyFilterFromRow()
{
    auto *cds = dynamic_cast<db::ClientDataSet *>(dataSet());
    if (!cds)
        return;
    const QString expr = filterExpression();
    cds->setFilter(expr);
    // An empty filter row switches filtering off instead of leaving an empty filter active.
    cds->setFiltered(!expr.isEmpty());
}

// ---- keys -------------------------------------------------------------------------------

bool TDBGridQm::isPickerKey(const QKeyEvent *event) const
{
    // Enter opens a picker only in an empty cell; in a filled one it is free to move on.
    if (isEnter(event->key()))
        return CurrentCellText().isEmpty();
    if (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))
        return true;
    return event->key() == Qt::Key_Pause;
}

// Tries the column's list, then its first edit button, then its own button. False means that
// nothing was opened, and keyPressEvent goes on with the key.
bool TDBGridQm::pickerKeyDown()
{
    const int c = selectedColumn();
    if (c < 0)
        return false;
    grid::GridColumn &col = column(c);
    if (col.hasList())
        return true;  // the list drops down when the key goes up
    // Remark columns (BZ_) are left out, so Enter in an empty remark does not fire the edit
    // button; a double click still does.
    if (!col.editButtons.empty() && !col.fieldName.startsWith(QLatin1String("BZ_"), Qt::CaseInsensitive)) {
        if (!editorMode())
            showEditor();
        grid::EditButton &b = col.editButtons.front();
        if (b.onClick)
            b.onClick(col, b);
        return true;
    }
    if ((col.buttonStyle == grid::ButtonStyle::UpDown || col.buttonStyle == grid::ButtonStyle::DropDown)
        && col.onButtonClick) {
        showEditor();
        col.onButtonClick(col);
        return true;
    }
    return false;
}

// Steps down one record, or appends one when there is none below and appending is allowed. On
// record 3 of 5 it moves to 4; on record 5, or on a line still being inserted, it appends. A
// read-only grid only moves.
void TDBGridQm::rowStep()
{
    db::DataSet *ds = dataSet();
    if (!ds || !ds->Active())
        return;
    if (readOnly()) {
        ds->Next();
        return;
    }
    if (!ds->Eof() && ds->RecNo() != ds->RecordCount() && ds->State() != db::DataSetState::Insert) {
        ds->Next();
        return;
    }
    if (allowAppend())
        ds->Append();
}

// Looks up the current field in the dictionary of the dataset and carries out its Col_MoveWay. It
// returns false when there is no open dictionary, no such column in it or no row for the field, so
// the key keeps its ordinary meaning.
bool TDBGridQm::moveWayKeyDown()
{
    db::Field *field = selectedField();
    auto *qm = dynamic_cast<TDataSetQm *>(dataSet());
    TDataSetQm *stru = qm ? qm->StruFieldIfAny() : nullptr;
    if (!field || !stru || !stru->Active() || !stru->FindField(QStringLiteral("Col_MoveWay")))
        return false;
    const db::Bookmark row = stru->FindRecord(QStringLiteral("Col_Name"), {db::Variant(field->fieldName())});
    if (row.isNull())
        return false;
    QString way = stru->valueAt(row, stru->FieldByName(QStringLiteral("Col_MoveWay")).index()).toString();
    // In datasets derived from TRagCross the quantity column goes to the next row whatever the
    // dictionary says.
    if (field->fieldName().compare(QLatin1String("S_Qty"), Qt::CaseInsensitive) == 0
        && ui::InheritsFromName(qm, QStringLiteral("TRagCross")))
        way = QStringLiteral("NEXTROW");

    TMoveWayContext context;
    // Searching the whole window by name is dear on every Enter: only the
    // two ways that go to these controls look for them.
    QWidget *er = nullptr;
    if (way.compare(QLatin1String("GOTOBARER"), Qt::CaseInsensitive) == 0)
        er = qobject_cast<QWidget *>(ui::FindChildByName(form(), QStringLiteral("Er")));
    context.hasEr = er != nullptr;
    QObject *navi = nullptr;
    if (way.compare(QLatin1String("GOTORag"), Qt::CaseInsensitive) == 0)
        if (QWidget *main = ApplicationMainForm())
            navi = ui::FindChildByName(main, QStringLiteral("NNaviFocus"));
    context.hasNaviFocus = navi != nullptr;
    if (db::Field *bt = qm->FindField(QStringLiteral("BarcodeType"))) {
        context.hasBarcodeType = true;
        context.barcodeType = bt->asInteger();
    }
    context.columnOf = [this](const QString &f) { return columnOfField(f); };
    const TMoveWayStep step = MoveWayStep(way, context);
    switch (step.kind) {
    case TMoveWayStep::PassOn:
        // The column moves but the key is not consumed, so later handlers continue from the new
        // column: after COL1, Enter looks for the next editable cell to the right of index 1.
        if (step.column >= 0)
            setSelectedColumn(step.column);
        return false;
    case TMoveWayStep::FocusEr:
        // MoveWayStep gives FocusEr only when hasEr is set, so the pointer is not null here. The
        // key is consumed even when the control cannot take the focus.
        if (er->isEnabled() && er->isVisible() && er->focusPolicy() != Qt::NoFocus)
            er->setFocus();
        return true;
    case TMoveWayStep::ClickNaviFocus:
        // The object found by name may be an action or a widget; anything but an action is clicked
        // through its slot by name.
        if (auto *action = qobject_cast<QAction *>(navi))
            action->trigger();
        else
            QMetaObject::invokeMethod(navi, "click");
        return true;
    case TMoveWayStep::RowStep: {
        // Remembered before the row step, because moving or appending may change the selected
        // column.
        const int keep = selectedColumn();
        rowStep();
        setSelectedColumn(step.column == -2 ? keep : step.column);
        return true;
    }
    case TMoveWayStep::SelectColumn:
        setSelectedColumn(step.column);
        return true;
    }
    return false;
}

// Walks the columns in the order shown, not in their stored order, and asks the model about the
// cell in the current row, skipping hidden columns. A start of -1 going forward begins at the
// first column; without a current row, or with nothing left, the answer is -1.
int TDBGridQm::nextEditableColumn(int from, bool forward) const
{
    const int row = currentIndex().row();
    const QHeaderView *header = horizontalHeader();
    const int step = forward ? 1 : -1;
    for (int v = (from >= 0 ? header->visualIndex(from) : -1) + step; v >= 0 && v < header->count(); v += step) {
        const int c = header->logicalIndex(v);
        if (!isColumnHidden(c) && row >= 0 && (gridModel()->flags(gridModel()->index(row, c)) & Qt::ItemIsEditable))
            return c;
    }
    return -1;
}

bool TDBGridQm::enterToEditable(bool forward)
{
    db::DataSet *ds = dataSet();
    // Here false lets keyPressEvent treat Enter as Tab.
    if (readOnly() || !ds || !ds->Active() || selectedColumn() < 0)
        return false;
    const int next = nextEditableColumn(selectedColumn(), forward);
    if (next >= 0) {
        setSelectedColumn(next);
        return true;
    }
    // Going back past the first editable cell does not change the row here; the key is handed on
    // as Backtab.
    if (!forward)
        return false;
    // Past the last column that takes typing: the next line, at its first one.
    rowStep();
    // Must come after rowStep, since the search reads the cells of the row that is current now.
    const int first = nextEditableColumn(-1, true);
    if (first >= 0)
        setSelectedColumn(first);
    return true;
}

namespace {

// The current cell is the last one Tab reaches (the first, going back).
bool atTabEnd(const QTableView &grid, bool back)
{
    const QModelIndex current = grid.currentIndex();
    const QAbstractItemModel *model = grid.model();
    const int rows = model ? model->rowCount() : 0;
    // With no current cell or no rows there is nothing to step through, so Tab may leave the grid
    // at once.
    if (!current.isValid() || rows == 0)
        return true;
    if (current.row() != (back ? 0 : rows - 1))
        return false;
    // The columns in the order shown, which the clerk may have changed.
    const QHeaderView *head = grid.horizontalHeader();
    const int columns = model->columnCount();
    // Hidden columns do not count: with A, B and a hidden C in the last row, B is already the end.
    for (int v = head->visualIndex(current.column()) + (back ? -1 : 1); v >= 0 && v < columns; v += back ? -1 : 1)
        if (!grid.isColumnHidden(head->logicalIndex(v)))
            return false;
    return true;
}

}  // namespace

// The order of the tests is the priority of the keys. A picker goes before the move way, so an
// empty cell with a list opens it instead of jumping on; the move way goes before the general step
// to the next editable cell.
void TDBGridQm::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Cleared on each press, so a release opens a list only when its own press was taken by a
    // picker.
    m_pickerDown = false;
    if (isPickerKey(event) && selectedColumn() >= 0 && pickerKeyDown()) {
        m_pickerDown = true;
        event->accept();
        return;
    }
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab || isEnter(key)) && moveWayKeyDown()) {
        event->accept();
        return;
    }
    if (isEnter(key) && enterToEditable(!(event->modifiers() & Qt::ShiftModifier))) {
        event->accept();
        return;
    }
    if (isEnter(key)) {
        // Enter moves as Tab does.
        QKeyEvent tab(QEvent::KeyPress, (event->modifiers() & Qt::ShiftModifier) ? Qt::Key_Backtab : Qt::Key_Tab,
                      Qt::NoModifier);
        grid::DataGrid::keyPressEvent(&tab);
        event->accept();
        return;
    }
    if (key == Qt::Key_Escape) {
        db::DataSet *ds = dataSet();
        // The first Escape only gives up the open edit; one pressed with nothing being edited goes
        // to the base grid and then closes the form.
        if (ds && ds->Active() && isEditing(*ds)) {
            ds->Cancel();
            event->accept();
            return;
        }
        grid::DataGrid::keyPressEvent(event);
        form()->close();
        return;
    }
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        // From the last cell (the first, going back) Tab leaves the grid for
        // the next control, as it leaves any other; the grid would start
        // over at its other end, and the keyboard could never reach the
        // buttons beside it. A grid that adds a line there keeps it.
        const bool back = key == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
        // A list the clerk only chooses a row from is left at once, on the
        // row he chose: going on cell by cell would carry the cursor to the
        // last row on the way to the buttons that act on the chosen one.
        if (readOnly() || (atTabEnd(*this, back) && (back || !allowAppend()))) {
            event->accept();
            // Called on QWidget by name, which passes over any override in the grid classes
            // between.
            QWidget::focusNextPrevChild(!back);
            return;
        }
        grid::DataGrid::keyPressEvent(event);
        return;
    }
    db::DataSet *ds = dataSet();
    if (key == Qt::Key_Up && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)) && ds
        && ds->Active() && isEditing(*ds) && currentIndex().row() <= 0) {
        // Up leaves the row even where there is no row above it (the first
        // record of an empty list): the row is posted and the data set's
        // scroll steps run (a list saves it), though the cursor stays.
        event->accept();
        // A value the editor cannot write keeps the user in the cell, and the row is not left.
        if (editorMode() && editorModified() && !writeEditor())
            return;
        try {
            ds->Prior();
        } catch (const std::exception &e) {
            // Refused as a row change is: to the grid's listeners, else in a box.
            const QString message = QString::fromUtf8(e.what());
            emit editFailed(message);
            // The box is shown only when nothing is connected to editFailed, so a refusal is not
            // reported twice.
            if (receivers(SIGNAL(editFailed(QString))) == 0)
                ui::messageBox({message, window()->windowTitle(), ui::MB_OK | ui::MB_ICONERROR, {}});
        }
        return;
    }
    // Ctrl and Alt combinations are commands, not text, and must not start a new line.
    const bool typing = !event->text().isEmpty() && event->text().at(0).isPrint()
                        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if ((typing || key == Qt::Key_F2) && ds && ds->Active() && ds->IsEmpty() && ds->State() == db::DataSetState::Browse
        && !readOnly() && allowAppend() && !rowSelect()) {
        // Typing into an empty grid begins its first line, as a click below the rows does.
        appendLine();
        // appendLine may hand over to a button of the form, which need not leave this dataset
        // inserting; the key then goes to the base grid as usual.
        if (ds->State() == db::DataSetState::Insert) {
            if (!editorMode()) {
                const int first = nextEditableColumn(-1, true);
                if (first >= 0)
                    setSelectedColumn(first);
                showEditor();
            }
            if (QWidget *editor = inplaceEditor(); editor && typing) {
                // The character that began the line was sent to the grid, not to the editor opened
                // just now, so it is sent again or the first letter would be lost. F2 only opens
                // the editor.
                QKeyEvent again(QEvent::KeyPress, key, event->modifiers(), event->text());
                QApplication::sendEvent(editor, &again);
            }
            event->accept();
            return;
        }
    }
    grid::DataGrid::keyPressEvent(event);
}

void TDBGridQm::keyReleaseEvent(QKeyEvent *event)
{
    // The second half of pickerKeyDown: for a list the press was only noted, and the list drops
    // down now, on the release. The mark is cleared whether or not the column has a list.
    if (m_pickerDown && (isEnter(event->key()) || event->key() == Qt::Key_Down || event->key() == Qt::Key_Pause)) {
        m_pickerDown = false;
        const int c = selectedColumn();
        if (c >= 0 && column(c).hasList()) {
            dropDownList();
            event->accept();
            return;
        }
    }
    if (event->key() == Qt::Key_F && (event->modifiers() & Qt::ControlModifier)) {
        QmSearchBegin();
        event->accept();
        return;
    }
    grid::DataGrid::keyReleaseEvent(event);
}

// ---- mouse and menu -------------------------------------------------------------------------

void TDBGridQm::mousePressEvent(QMouseEvent *event)
{
    // The base handles the click first, so the tests below see the state the dataset is in after
    // it.
    grid::DataGrid::mousePressEvent(event);
    db::DataSet *ds = dataSet();
    if (event->button() != Qt::LeftButton || !ds || !ds->Active() || !allowAppend() || rowSelect() || readOnly())
        return;
    // A new line still untouched is enough; another click below the rows must not add a second
    // one.
    if (ds->State() == db::DataSetState::Insert && !ds->Modified())
        return;
    const int rows = gridModel()->rowCount();
    if (rows > 0 && !ds->IsEmpty()) {
        // Inside the rows shown (down to the last visible one) a click is only a click.
        const int top = rowAt(0);
        // With row 20 on top, 10 rows visible and 100 in all, the last is min(99, 29) = 29; with
        // only 25 rows it is 24. A click above the lower edge of that row appends nothing.
        const int last = std::min(rows - 1, (top < 0 ? 0 : top) + std::max(1, visibleRowCount()) - 1);
        const int bottom = rowViewportPosition(last) + rowHeight();
        if (event->position().y() < bottom)
            return;
    }
    appendLine();
}

void TDBGridQm::appendLine()
{
    // Only a grid of this name hands over to the form's QmBtnAddNew, and only if the form has one;
    // other grids append directly. Once the button is found nothing is appended here, so its
    // handler alone decides what a new line is.
    if (objectName().compare(QLatin1String("DBGRIDQM1"), Qt::CaseInsensitive) == 0) {
        if (QObject *add = ui::FindChildByName(form(), QStringLiteral("QmBtnAddNew"))) {
            // The form's own way of adding a line.
            if (auto *btn = qobject_cast<TQmBtn *>(add)) {
                if (btn->OnClick)
                    btn->OnClick(btn);
            } else {
                QMetaObject::invokeMethod(add, "click");
            }
            return;
        }
    }
    if (db::DataSet *ds = dataSet())
        ds->Append();
}

void TDBGridQm::mouseDoubleClickEvent(QMouseEvent *event)
{
    grid::DataGrid::mouseDoubleClickEvent(event);
    // A handler set on the grid replaces the default action of pressing the cell's button.
    if (OnDblClick) {
        OnDblClick(this);
        return;
    }
    const int c = selectedColumn();
    if (c < 0 || !selectedField())
        return;
    grid::GridColumn &col = column(c);
    if (!col.editButtons.empty()) {
        grid::EditButton &b = col.editButtons.front();
        // Unlike the keyboard in pickerKeyDown, a double click also fires the button of remark
        // columns.
        if (b.onClick)
            b.onClick(col, b);
    } else if (col.buttonStyle == grid::ButtonStyle::DropDown && col.onButtonClick) {
        col.onButtonClick(col);
    }
}

void TDBGridQm::contextMenuEvent(QContextMenuEvent *event)
{
    if (!PopupMenu) {
        grid::DataGrid::contextMenuEvent(event);
        return;
    }
    // Items joined in by the application are copies: they go before every showing.
    const QList<QAction *> actions = PopupMenu->actions();
    for (auto it = actions.rbegin(); it != actions.rend(); ++it)
        if ((*it)->objectName().left(4).compare(QLatin1String("USER"), Qt::CaseInsensitive) == 0) {
            PopupMenu->removeAction(*it);
            delete *it;
        }
    PopupMenu->popup(event->globalPos());
    event->accept();
}

// ---- incremental search ------------------------------------------------------------------------

void TDBGridQm::QmSearchBegin()
{
    const int c = selectedColumn();
    if (c < 0)
        return;
    // Made on first use and kept for later searches; the event filter sends its keys and its loss
    // of focus to eventFilter.
    if (!FEditSearch) {
        FEditSearch = new TDBEditQm(this);
        FEditSearch->setObjectName(QStringLiteral("EditSearch"));
        connect(FEditSearch, &QLineEdit::textChanged, this, [this] { searchChanged(); });
        FEditSearch->installEventFilter(this);
    }
    int left = indicatorWidth();
    const int offset = indicator() ? 1 : 0;
    for (int i = 0; i < c; ++i)
        if (!isColumnHidden(i))
            left += columnWidth(i) + offset;
    const int width = columnWidth(c) + 2;
    const int titleH = GetTitleHeight();
    const int editH = FEditSearch->sizeHint().height();
    // A low title is covered over its whole height, a tall one only along its lowest 24 pixels.
    // With an edit height of 24, a title of 30 gives a box from 0 with height 29, and a title of
    // 60 gives one from 36 with height 24.
    if (multiTitle() && titleH > 0 && titleH < 2 * editH)
        FEditSearch->setGeometry(left, 0, width, titleH - 1);
    else
        FEditSearch->setGeometry(left, std::max(0, titleH - 24), width, 24);
    FEditSearch->show();
    FEditSearch->raise();
    FEditSearch->setFocus();
}

void TDBGridQm::searchChanged()
{
    db::Field *field = selectedField();
    db::DataSet *ds = dataSet();
    const int c = selectedColumn();
    if (!field || !ds || !FEditSearch)
        return;
    const QString text = FEditSearch->text();
    // While the current row still begins with the typed text the cursor stays, so adding letters
    // does not jump to another match. Empty text matches every row and therefore never moves it.
    if (field->asString().left(int(text.size())).compare(text, Qt::CaseInsensitive) == 0 || ds->IsEmpty()
        || column(c).lookup)
        return;
    bool found = false;
    try {
        db::LocateOptions options;
        // Lets the beginning of a value count as a match, as the user is still typing.
        options.partialKey = true;
        found = ds->Locate(field->fieldName(), db::Variant(text), options);
    } catch (const std::exception &) {
        // An exception counts as not found, so the text search below still gets its turn.
        found = false;
    }
    if (!found)
        found = findText(c, text.trimmed(), {true, false, true, true});
    if (!found)
        ShowStatusText(field->displayLabel() + QStringLiteral(" 中没有找到 ") + text);
}

void TDBGridQm::searchStep(bool forward)
{
    if (!FEditSearch)
        return;
    db::DataSet *ds = dataSet();
    if (!ds)
        return;
    {
        // Lives until the end of the inner block, so the controls are held off only while the
        // search moves through the rows.
        const db::ControlsDisabler off(*ds);
        findText(selectedColumn(), FEditSearch->text().trimmed(), {forward, true, true, true});
    }
}

bool TDBGridQm::eventFilter(QObject *object, QEvent *event)
{
    if (object == FEditSearch) {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
                // The arrows repeat the search down or up from the current row and are kept from
                // the line edit.
                searchStep(key->key() == Qt::Key_Down);
                return true;
            }
            if (isEnter(key->key())) {
                // The focus goes back to the grid before the box is hidden, so Qt does not have to
                // pick another widget for it. The row found stays current.
                setFocus();
                FEditSearch->hide();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Not consumed: the box is hidden and the event still goes on to the base.
            FEditSearch->hide();
        }
    }
    return grid::DataGrid::eventFilter(object, event);
}

// ---- unit procedures ------------------------------------------------------------------------------

void SetColumnPickList(grid::GridColumn *Column, const QString &PickListText, const QString &KeyListText)
{
    if (!Column)
        return;
    // Empty text leaves the column's present list alone, so either list can be replaced without
    // the other.
    if (!PickListText.isEmpty())
        Column->pickList = PickListText.split(QLatin1Char(';'));
    if (!KeyListText.isEmpty())
        Column->keyList = KeyListText.split(QLatin1Char(';'));
    // Eight entries or more get 14 visible rows; up to seven keep the column's own setting.
    if (Column->pickList.size() > 7)
        Column->dropDownRows = 14;
}

void UpdateActiveControlData(QWidget *Form)
{
    // Writes what is still being typed into its field, for instance before a command reads the
    // dataset. Without a form or a focused widget nothing happens.
    QWidget *active = Form ? Form->focusWidget() : nullptr;
    if (!active)
        return;
    if (auto *control = dynamic_cast<TDBEditControlQm *>(active)) {
        // Only a modified editor writes, so merely standing in a control does not touch its field.
        if (auto *editor = dynamic_cast<grid::FieldEditor *>(active); editor && editor->modified())
            control->UpdateData();
        return;
    }
    // The focus sits in a grid's in-place editor.
    for (QWidget *w = active; w && w != Form; w = w->parentWidget())
        if (auto *grid = qobject_cast<TDBGridQm *>(w)) {
            if (grid->editorMode() && grid->editorModified())
                grid->writeEditor();
            return;
        }
}
