/*
 * Presents a dataset's view as a Qt table and turns the dataset's notices into model signals. The
 * notices come through the data source's signals, connected in attach; each handler adjusts the
 * row count and emits a row, data or layout signal, or falls back on resetAll when the model has
 * lost step. Model rows differ from dataset positions by the row being inserted, held in m_newRow
 * and counted in m_rows, so code crossing between the two has to convert. Reading goes through a
 * Peek at the row and leaves the cursor alone, while setData first moves the dataset there.
 * Between onAboutToRebuild and onRebuilt, m_rebuilding keeps the single-row handlers quiet.
 */
#include "platform/grid/GridModel.h"

#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/grid/GridRoles.h"

#include <algorithm>
#include <optional>

namespace grid {

namespace {

bool isEditing(const db::DataSet &ds)
{
    return ds.State() == db::DataSetState::Edit || ds.State() == db::DataSetState::Insert;
}

QVariant toQVariant(const db::Variant &v)
{
    switch (v.type()) {
    case db::VarType::Null:
        return {};
    case db::VarType::Bool:
        return v.toBool();
    case db::VarType::Int:
        return v.toInt();
    case db::VarType::Int64:
        return v.toInt64();
    // Currency and date-time values leave as plain doubles, so RawValueRole gives numbers that can
    // be compared or summed; types not named here become text.
    case db::VarType::Double:
    case db::VarType::Currency:
    case db::VarType::DateTime:
        return v.toDouble();
    default:
        return v.toString();
    }
}

}  // namespace

// Held by a handler for its whole run. It counts instead of setting a flag because handlers nest,
// as when onRowChanged calls resetAll: following() must stay true until the outermost one ends.
// The destructor covers the early returns.
struct GridModel::Following {
    explicit Following(GridModel &m) : model(m) { ++model.m_following; }
    ~Following() { --model.m_following; }
    GridModel &model;
};

GridModel::GridModel(QObject *parent) : QAbstractTableModel(parent) {}

db::DataSet *GridModel::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

void GridModel::setDataSource(db::DataSource *source)
{
    if (m_source == source)
        return;
    // Without this the former source would go on driving the model with notices about rows it no
    // longer shows.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source)
        attach();
    resetAll();
}

void GridModel::attach()
{
    db::DataSource *s = m_source;
    connect(s, &db::DataSource::activeChanged, this, &GridModel::resetAll);
    connect(s, &db::DataSource::dataChanged, this, &GridModel::onChanged);
    connect(s, &db::DataSource::scrolled, this, &GridModel::currentMoved);
    connect(s, &db::DataSource::recordChanged, this, [this](db::Field *field) { onRecordChanged(field); });
    // The order matters: syncNewRow first brings the row being inserted in or out, and only then
    // does currentRow, which onRecordChanged uses, give a row that exists in the model.
    connect(s, &db::DataSource::stateChanged, this, [this] {
        syncNewRow();
        onRecordChanged(nullptr);
        emit currentMoved();
    });
    connect(s, &db::DataSource::rowInserted, this, &GridModel::onRowInserted);
    connect(s, &db::DataSource::rowRemoved, this, &GridModel::onRowRemoved);
    connect(s, &db::DataSource::rowChanged, this, &GridModel::onRowChanged);
    connect(s, &db::DataSource::viewAboutToBeRebuilt, this, &GridModel::onAboutToRebuild);
    connect(s, &db::DataSource::viewRebuilt, this, &GridModel::onRebuilt);
    // With no source, resetAll finds no dataset and leaves the model without rows; columns given
    // through setColumns stay.
    connect(s, &QObject::destroyed, this, [this] {
        m_source = nullptr;
        resetAll();
    });
}

// Counts the dataset's own rows; callers add one for the row being inserted.
int GridModel::viewRows() const
{
    db::DataSet *ds = dataSet();
    return ds && ds->Active() ? ds->RecordCount() : 0;
}

void GridModel::defaultColumns()
{
    m_columns.clear();
    db::DataSet *ds = dataSet();
    if (!ds || !ds->Active())
        return;
    for (int i = 0; i < ds->FieldCount(); ++i) {
        const db::Field &f = ds->fieldAt(i);
        GridColumn c;
        c.fieldName = f.fieldName();
        c.title = f.displayLabel();
        c.visible = f.visible();
        // A display width of 10 gives a column width of 80; without a display width the column
        // keeps the default of GridColumn.
        if (f.displayWidth() > 0)
            c.width = f.displayWidth() * 8;
        m_columns.push_back(std::move(c));
    }
}

// Rebuilds columns, field lookup and row counts from the dataset as it stands, and drops any
// half-done rebuild. Marks are left alone. It is the way back whenever a handler cannot express a
// change as single rows.
void GridModel::resetAll()
{
    const Following following(*this);
    beginResetModel();
    db::DataSet *ds = dataSet();
    if (m_autoColumns)
        defaultColumns();
    // Runs parallel to m_columns. A column whose field is not found keeps -1, for which fieldAt
    // returns null.
    m_fieldIndex.assign(m_columns.size(), -1);
    m_shown.clear();
    // Field indexes mean something only within one generation of field objects, so the generation
    // is kept beside the set for shows() to compare.
    m_shownGeneration = ds ? ds->fieldsGeneration() : 0;
    if (ds && ds->Active())
        for (size_t c = 0; c < m_columns.size(); ++c)
            if (db::Field *f = ds->FindField(m_columns[c].fieldName)) {
                m_fieldIndex[c] = f->index();
                m_shown.add(f->index());
            }
    m_rows = viewRows();
    // A reset can come in the middle of an insert: with 10 records and an insert position of 4 the
    // model has 11 rows, and row 4 is the new one.
    m_newRow = ds && ds->State() == db::DataSetState::Insert ? ds->InsertPosition() : -1;
    if (m_newRow >= 0)
        ++m_rows;
    m_epoch = ds ? ds->ViewEpoch() : 0;
    // Remembers which dataset the field indexes were looked up in; fieldAt and inStep compare
    // against it.
    m_attached = ds;
    m_rebuilding = false;
    m_layoutSaved.clear();
    endResetModel();
    emit currentMoved();
}

void GridModel::setColumns(std::vector<GridColumn> columns)
{
    // Read before the move empties the argument. With automatic columns, resetAll fills the list
    // from the dataset's fields.
    m_autoColumns = columns.empty();
    m_columns = std::move(columns);
    resetAll();
}

void GridModel::columnChanged(int c)
{
    if (c < 0 || c >= columnCount())
        return;
    emit headerDataChanged(Qt::Horizontal, c, c);
    if (m_rows > 0)
        emit dataChanged(index(0, c), index(m_rows - 1, c));
}

int GridModel::columnOfField(const QString &fieldName) const
{
    if (fieldName.isEmpty())
        return -1;
    for (int c = int(m_columns.size()) - 1; c >= 0; --c)
        if (m_columns[size_t(c)].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// Returns null also when the source already has another dataset than the one last reset for, since
// the stored indexes belong to that earlier one.
db::Field *GridModel::fieldAt(int column) const
{
    db::DataSet *ds = dataSet();
    if (!ds || !ds->Active() || column < 0 || size_t(column) >= m_fieldIndex.size() || ds != m_attached)
        return nullptr;
    const int f = m_fieldIndex[size_t(column)];
    return f >= 0 && f < ds->FieldCount() ? &ds->fieldAt(f) : nullptr;
}

void GridModel::setHideDuplicateKeyField(const QString &field)
{
    m_hideDuplicateKeyField = field;
    if (m_rows > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, columnCount() - 1));
}

void GridModel::setMarked(const db::Bookmark &bm, bool marked)
{
    if (bm.isNull() || isMarked(bm) == marked)
        return;
    if (marked) {
        // The vector keeps the order of marking and the set answers isMarked without a search, so
        // both must change together.
        m_marks.push_back(bm);
        m_markSet.insert(bm.row);
    } else {
        m_marks.erase(std::find(m_marks.begin(), m_marks.end(), bm));
        m_markSet.erase(bm.row);
    }
    // A marked row may be absent from the present view; its mark is kept and there is nothing to
    // repaint.
    const int row = rowOf(bm);
    if (row >= 0 && columnCount() > 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void GridModel::clearMarks()
{
    m_marks.clear();
    m_markSet.clear();
    if (m_rows > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, columnCount() - 1));
}

db::Bookmark GridModel::bookmarkAt(int row) const
{
    db::DataSet *ds = dataSet();
    if (!ds || row < 0 || row >= m_rows || isNewRow(row))
        return {};
    return ds->BookmarkAt(posOfModelRow(row));
}

int GridModel::rowOf(const db::Bookmark &bm) const
{
    db::DataSet *ds = dataSet();
    const int pos = ds ? ds->PositionOf(bm) : -1;
    return pos < 0 ? -1 : modelRowOfPos(pos);
}

int GridModel::currentRow() const
{
    db::DataSet *ds = dataSet();
    if (!ds || !ds->Active())
        return -1;
    // During an insert the current row is the one being inserted, which has no record number to
    // convert.
    if (ds->State() == db::DataSetState::Insert)
        return m_newRow;
    const int recNo = ds->RecNo();
    // Record numbers start at 1 and positions at 0: record 5 is position 4, which is model row 5
    // when a new row stands at or above it.
    return recNo <= 0 ? -1 : modelRowOfPos(recNo - 1);
}

bool GridModel::moveTo(int row)
{
    db::DataSet *ds = dataSet();
    if (!ds || !ds->Active() || row < 0 || row >= m_rows)
        return false;
    // The row being inserted is already the dataset's current row, so nothing is posted or moved.
    if (isNewRow(row))
        return true;
    // Taken before anything is posted, while the row number still means the row the caller asked
    // for.
    const db::Bookmark target = bookmarkAt(row);
    if (target.isNull())
        return false;
    try {
        // Moving within the row under edit must not post it; this is what lets an edit go on
        // across cells.
        if (isEditing(*ds) && ds->GetBookmark() == target)
            return true;
        // Leaving a row posts it, which may move rows: the target is found
        // again by its identity.
        ds->CheckBrowseMode();
        if (ds->GetBookmark() == target)
            return true;
        // Where nothing moved, the position is the cheap way there.
        const int pos = posOfModelRow(row);
        if (ds->BookmarkAt(pos) == target)
            ds->setRecNo(pos + 1);
        else
            ds->GotoBookmark(target);
    } catch (const std::exception &e) {
        emit editFailed(QString::fromUtf8(e.what()));
        return false;
    }
    // Success is read from where the dataset really stands and not assumed from the calls having
    // returned.
    return ds->GetBookmark() == target;
}

// Fields read the row of a model row for the peek's lifetime; the row being
// inserted is read from the edit buffer as it is.
struct GridModel::Peek {
    // Leaves ok false when there is no such row to read, and callers must test it before reading
    // fields. For the row being inserted ok is true while peek stays empty, so the fields give the
    // edit buffer.
    Peek(const GridModel &m, int row)
    {
        db::DataSet *ds = m.dataSet();
        if (!ds || !ds->Active() || row < 0 || row >= m.m_rows)
            return;
        if (m.isNewRow(row)) {
            ok = true;
            return;
        }
        const db::Bookmark bm = ds->BookmarkAt(m.posOfModelRow(row));
        if (bm.isNull())
            return;
        peek.emplace(*ds, bm);
        ok = true;
    }
    bool ok = false;
    std::optional<db::DataSet::RowPeek> peek;
};

QString GridModel::cellText(const GridColumn &column, const db::Field &field) const
{
    const ColumnKind kind = column.kind();
    if (kind == ColumnKind::KeyPickList || kind == ColumnKind::KeyImageList) {
        if (kind == ColumnKind::KeyImageList && !column.showImageAndText)
            return {};
        // The two lists are paired by index: with keys "1", "2" and texts "Open", "Closed", a
        // field holding "2" shows "Closed". A key that is not listed, or has no text at its index,
        // shows the field's own display text.
        const qsizetype i = column.keyList.indexOf(field.asString());
        if (i >= 0 && i < column.pickList.size())
            return column.pickList.at(i);
        return field.displayText();
    }
    // A null value skips the format, which would otherwise need a number or date to work on.
    if (!column.displayFormat.isEmpty() && !field.isNull()) {
        if (field.isNumeric())
            return db::formatFloat(column.displayFormat, field.asFloat());
        if (field.isDateTime())
            return db::formatDateTime(column.displayFormat, field.asDateTime());
    }
    return field.displayText();
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

// Answers in two stages. Roles about the row or column as a whole return first and need no field;
// the rest read the field under a peek. Only DisplayRole goes on to the hide-duplicates step at
// the end, so FullTextRole gives a cell's text even where the display is blank.
QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows)
        return {};
    const int row = index.row();
    const GridColumn &column = m_columns[size_t(index.column())];
    switch (role) {
    case BookmarkRole:
        return bookmarkAt(row).row;
    case NewRowRole:
        return isNewRow(row);
    case MarkedRole:
        // The row being inserted has no bookmark yet, so it cannot carry a mark.
        return !isNewRow(row) && isMarked(bookmarkAt(row));
    case FieldNameRole:
        return column.fieldName;
    case EditingRowRole: {
        db::DataSet *ds = dataSet();
        return ds && isEditing(*ds) && row == currentRow();
    }
    default:
        break;
    }
    db::Field *field = fieldAt(index.column());
    if (!field)
        return {};
    // Spans the rest of the method, so the duplicate key read further down also counts as shown,
    // and a change to it repaints the row.
    const db::DataSet::ReadTrace trace = traceShown(field->dataSet());
    QString text;
    {
        const Peek peek(*this, row);
        if (!peek.ok)
            return {};
        // A Boolean without a list is shown as a check box: its display text is empty and its
        // value comes through CheckStateRole.
        const bool check = field->dataType() == db::FieldType::Boolean && !column.hasList();
        switch (role) {
        case Qt::DisplayRole:
            if (check)
                return {};
            text = cellText(column, *field);
            break;
        case FullTextRole:
            return cellText(column, *field);
        case Qt::EditRole:
            // The editor works with the list's text and not the stored key; setData translates it
            // back.
            if (column.kind() == ColumnKind::KeyPickList)
                return cellText(column, *field);
            return field->text();
        case Qt::CheckStateRole:
            if (!check)
                return {};
            return field->asBoolean() ? Qt::Checked : Qt::Unchecked;
        case Qt::TextAlignmentRole:
            if (column.alignment)
                return int(column.alignment | Qt::AlignVCenter);
            return int((field->isNumeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        case Qt::DecorationRole: {
            if (column.images.isEmpty())
                return {};
            // Images are paired by index with the keys, or with the pick-list entries when the
            // column has no keys.
            const QStringList &keys = column.keyList.isEmpty() ? column.pickList : column.keyList;
            const qsizetype i = keys.indexOf(field->asString());
            return i >= 0 && i < column.images.size() ? QVariant(column.images.at(i)) : QVariant();
        }
        case RawValueRole:
            return toQVariant(field->value());
        case IsNullRole:
            return field->isNull();
        default:
            return {};
        }
    }
    // Hide-duplicates compares with the row above, read after this row's peek ended.
    if (!column.hideDuplicates || row == 0 || isNewRow(row) || isNewRow(row - 1))
        return text;
    // With a key field a repeat is blanked only inside one key group: "Rome" under "Rome" is
    // hidden when both rows have key 7, but shown when the keys are 7 and 8.
    db::Field *key = m_hideDuplicateKeyField.isEmpty() ? nullptr : field->dataSet().FindField(m_hideDuplicateKeyField);
    // The key's text is copied out under its own peek, because the same field object gives the
    // other row's value once the row above is peeked at.
    QString keyHere;
    if (key) {
        const Peek peek(*this, row);
        keyHere = key->displayText();
    }
    const Peek above(*this, row - 1);
    if (!above.ok || cellText(column, *field) != text)
        return text;
    if (key && key->displayText() != keyHere)
        return text;
    return QString();
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // The flags carry an editable or checkable bit only where fieldAt found a field, so the field
    // is used below without a null test.
    if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    db::Field *field = fieldAt(index.column());
    const GridColumn &column = m_columns[size_t(index.column())];
    const bool check = field->dataType() == db::FieldType::Boolean && !column.hasList();
    if (role != Qt::EditRole && !(check && role == Qt::CheckStateRole))
        return false;
    db::DataSet &ds = field->dataSet();
    try {
        // Moving comes before editing, since it posts the row being left. If that is refused, the
        // value must not land in the wrong row.
        if (!moveTo(index.row()))
            return false;
        // A row already in edit or insert is written to as it is, which gathers the values of
        // several cells into one post.
        if (!isEditing(ds))
            ds.Edit();
        if (check) {
            field->setAsBoolean(role == Qt::CheckStateRole ? value.toInt() == Qt::Checked : value.toBool());
        } else if (column.kind() == ColumnKind::KeyPickList) {
            // The reverse of cellText: the text's index in the pick list selects the key to store,
            // so "Closed" at index 1 writes the key at index 1.
            const qsizetype i = column.pickList.indexOf(value.toString());
            if (i >= 0 && i < column.keyList.size())
                field->setText(column.keyList.at(i));
            else if (!column.keepValueNotInList)
                field->setText(value.toString());
        } else {
            field->setText(value.toString());
        }
    } catch (const std::exception &e) {
        // The row stays in edit with its other values; the caller keeps the typing.
        emit editFailed(QString::fromUtf8(e.what()));
        return false;
    }
    // Looked up afresh, because the post inside moveTo can have shifted the rows since the index
    // was made.
    const int row = currentRow();
    if (row >= 0)
        emit dataChanged(this->index(row, 0), this->index(row, columnCount() - 1));
    return true;
}

// A cell gets either the checkable or the editable bit, never both, and setData relies on them. A
// single read-only setting, on the model, column, field or dataset, is enough to withhold it; the
// cell can still be selected.
Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    db::Field *field = index.isValid() ? fieldAt(index.column()) : nullptr;
    if (!field)
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const GridColumn &column = m_columns[size_t(index.column())];
    if (m_readOnly || column.readOnly || field->readOnly() || field->dataSet().ReadOnly())
        return f;
    const bool check = field->dataType() == db::FieldType::Boolean && !column.hasList();
    return f | (check ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role != Qt::DisplayRole || section < 0 || section >= m_rows)
            return {};
        // Numbers follow dataset positions, so the new row takes none: with it at row 2 the header
        // reads 1, 2, *, 3.
        return isNewRow(section) ? QVariant(QStringLiteral("*")) : QVariant(posOfModelRow(section) + 1);
    }
    if (section < 0 || section >= columnCount())
        return {};
    const GridColumn &column = m_columns[size_t(section)];
    switch (role) {
    case Qt::DisplayRole: {
        QString title = column.title;
        if (title.isEmpty())
            if (db::Field *f = fieldAt(section))
                title = f->displayLabel();
        // The title falls back to the field's label and then to the field name, which is returned
        // without going through titleMapping.
        if (title.isEmpty())
            return column.fieldName;
        return titleMapping ? titleMapping(title) : title;
    }
    case Qt::ToolTipRole:
        return column.toolTip.isEmpty() ? QVariant() : QVariant(column.toolTip);
    case FieldNameRole:
        return column.fieldName;
    default:
        return {};
    }
}

// Brings m_newRow in line with the dataset's state. When they already agree it does nothing, so a
// posted row that onRowInserted has taken over is not removed again here.
void GridModel::syncNewRow()
{
    const Following following(*this);
    db::DataSet *ds = dataSet();
    const bool inserting = ds && ds->State() == db::DataSetState::Insert;
    if (inserting && m_newRow < 0) {
        // Capped at the row count, the last place where beginInsertRows accepts a row.
        const int at = std::min(ds->InsertPosition(), m_rows);
        beginInsertRows({}, at, at);
        m_newRow = at;
        ++m_rows;
        endInsertRows();
    } else if (!inserting && m_newRow >= 0) {
        const int at = m_newRow;
        beginRemoveRows({}, at, at);
        // The members change between the begin and end calls because views query the model again
        // during endRemoveRows.
        m_newRow = -1;
        --m_rows;
        endRemoveRows();
    }
}

// Handles both the model's new row being posted and a row arriving from elsewhere, perhaps while
// another is still being inserted. The position given is the dataset's, not a model row.
void GridModel::onRowInserted(int pos, bool ownInsert)
{
    const Following following(*this);
    if (m_rebuilding)
        return;
    if (ownInsert && m_newRow >= 0) {
        // The posted row: where it was shown, it simply stops being new.
        if (pos == m_newRow) {
            // The row count stays as it is, for the row was already counted while it was new.
            m_newRow = -1;
            if (columnCount() > 0)
                emit dataChanged(index(pos, 0), index(pos, columnCount() - 1));
            return;
        }
        // The posted row landed elsewhere, as in a sorted view: shown at 2 and posted to 7, it is
        // removed from row 2 here and inserted at row 7 below.
        const int at = m_newRow;
        beginRemoveRows({}, at, at);
        m_newRow = -1;
        --m_rows;
        endRemoveRows();
    }
    // A row arriving at the new row's own position goes in above it. With the new row at 3,
    // position 3 becomes row 3 and pushes the new row to 4, while position 5 becomes row 6.
    // modelRowOfPos would put the first case below the new row.
    const int row = m_newRow >= 0 && pos > m_newRow ? pos + 1 : pos;
    beginInsertRows({}, row, row);
    ++m_rows;
    if (m_newRow >= 0 && pos <= m_newRow)
        ++m_newRow;
    endInsertRows();
}

void GridModel::onRowRemoved(int pos)
{
    const Following following(*this);
    if (m_rebuilding)
        return;
    const int row = modelRowOfPos(pos);
    // A position outside the model's rows shows that the two have drifted apart, so everything is
    // read again.
    if (row < 0 || row >= m_rows) {
        resetAll();
        return;
    }
    beginRemoveRows({}, row, row);
    --m_rows;
    if (m_newRow > row)
        --m_newRow;
    endRemoveRows();
}

// Compares the dataset, the view's epoch and the row count with those last taken in. The count
// allows one extra row during an insert, matching how m_rows is kept.
bool GridModel::inStep() const
{
    db::DataSet *ds = dataSet();
    const int expected = viewRows() + (ds && ds->State() == db::DataSetState::Insert ? 1 : 0);
    return ds && ds == m_attached && ds->ViewEpoch() == m_epoch && expected == m_rows;
}

// Answers true in doubt: without a dataset, or when the field objects have been renewed since the
// reset, the indexes cannot be compared and a repaint is the sound choice.
bool GridModel::shows(db::ChangedFields fields) const
{
    const db::DataSet *ds = dataSet();
    return !ds || ds->fieldsGeneration() != m_shownGeneration || m_shown.intersects(fields);
}

void GridModel::onRowChanged(int pos, db::ChangedFields fields)
{
    const Following following(*this);
    if (m_rebuilding)
        return;
    // A post's row notice is all the model hears of it: rows it missed (its
    // source was switched off) are caught up here, as a whole notice would.
    if (!inStep()) {
        resetAll();
        return;
    }
    emit valuesChanged();
    const int row = modelRowOfPos(pos);
    if (row < 0 || row >= m_rows || columnCount() == 0 || !shows(fields))
        return;
    // The row below compares its cells with this one when duplicates are hidden.
    const bool below = std::any_of(m_columns.begin(), m_columns.end(), [](const GridColumn &c) { return c.hideDuplicates; });
    // Hiding duplicates makes row 5 depend on row 4, so a change in row 4 repaints both; the cap
    // keeps the last row from reaching past the end.
    const int last = below ? std::min(row + 1, m_rows - 1) : row;
    emit dataChanged(index(row, 0), index(last, columnCount() - 1));
}

void GridModel::onAboutToRebuild()
{
    const Following following(*this);
    // The view's rows are still the old ones: what the views hold on to is
    // noted by row identity now and found again once the rows are rebuilt.
    m_rebuilding = true;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    m_layoutSaved.clear();
    // Read after layoutAboutToBeChanged, since selection models and views make persistent indexes
    // in answer to that signal, and those need saving too.
    for (const QModelIndex &i : persistentIndexList())
        m_layoutSaved.emplace_back(QPersistentModelIndex(i), bookmarkAt(i.row()));
}

void GridModel::onRebuilt()
{
    const Following following(*this);
    db::DataSet *ds = dataSet();
    // Without an announced rebuild there are no saved rows to map, so a reset takes its place.
    if (!m_rebuilding || !ds) {
        resetAll();
        return;
    }
    m_rebuilding = false;
    // The counts and the new row must be current before the loop, as rowOf converts positions with
    // m_newRow.
    m_rows = viewRows();
    m_newRow = ds->State() == db::DataSetState::Insert ? ds->InsertPosition() : -1;
    if (m_newRow >= 0)
        ++m_rows;
    m_epoch = ds->ViewEpoch();
    for (auto &[index, bm] : m_layoutSaved) {
        if (!index.isValid())
            continue;
        const int row = rowOf(bm);
        // A row that is gone from the view gets an invalid index, which drops it from selections
        // instead of leaving it on another row.
        changePersistentIndex(QModelIndex(index), row < 0 ? QModelIndex() : this->index(row, index.column()));
    }
    m_layoutSaved.clear();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// The notice without details: every cell is repainted if the rows still match, otherwise the model
// resets. During a rebuild it is skipped, for onRebuilt announces the new layout itself.
void GridModel::onChanged()
{
    const Following following(*this);
    if (m_rebuilding)
        return;
    if (!inStep()) {
        resetAll();
        return;
    }
    if (m_rows > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, columnCount() - 1));
    emit currentMoved();
}

// A null field stands for the whole record and always repaints the current row. A given field of
// this dataset repaints it only if it is among those shown, though valuesChanged has gone out by
// then in either case.
void GridModel::onRecordChanged(db::Field *field)
{
    emit valuesChanged();
    if (field && &field->dataSet() == dataSet()) {
        const int changed = field->index();
        if (!shows(db::ChangedFields(std::span<const int>(&changed, 1))))
            return;
    }
    const int row = currentRow();
    if (row >= 0 && row < m_rows && columnCount() > 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

}  // namespace grid
