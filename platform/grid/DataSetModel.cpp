/*
 * Serves a dataset's rows to Qt views without keeping a copy: the source and dataset are looked up
 * anew on each call, and a cell is read by peeking at its row through a bookmark. Signals of the
 * source turn into a model reset or the repaint of one row. An edit runs through moveTo, Edit, a
 * field setter and Post with m_writing raised, so the data and record signals of these steps
 * cannot reset the view midway; setData then announces the row itself.
 */
#include "platform/grid/DataSetModel.h"

#include "platform/db/DataSource.h"
#include "platform/db/Field.h"

#include <exception>

namespace grid {

namespace {

bool isBoolean(const db::Field &field)
{
    return field.dataType() == db::FieldType::Boolean;
}

} // namespace

DataSetModel::DataSetModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void DataSetModel::setDataSource(db::DataSource *source)
{
    if (m_source == source)
        return;
    // Without this the former source would go on resetting the model after it was replaced.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source) {
        // Our own edit posts one row: that row repaints, the rest stays.
        connect(m_source, &db::DataSource::activeChanged, this, &DataSetModel::reload);
        connect(m_source, &db::DataSource::dataChanged, this, [this] {
            if (!m_writing)
                reload();
        });
        connect(m_source, &db::DataSource::recordChanged, this, [this](db::Field *) {
            if (m_writing)
                return;
            db::DataSet *ds = m_source ? m_source->dataSet() : nullptr;
            // RecNo counts from 1 and model rows from 0, so RecNo 3 repaints row 2. A closed
            // dataset gives -1, which repaints nothing.
            const int row = ds && ds->Active() ? ds->RecNo() - 1 : -1;
            if (row >= 0 && row < rowCount())
                emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        });
        // QPointer is already null when destroyed arrives, so the reset leaves views with no rows
        // instead of a dangling source.
        connect(m_source, &QObject::destroyed, this, &DataSetModel::reload);
    }
    reload();
}

void DataSetModel::setColumns(const QStringList &fieldNames, const QStringList &captions)
{
    beginResetModel();
    m_columns = fieldNames;
    m_captions = captions;
    endResetModel();
}

void DataSetModel::reload()
{
    beginResetModel();
    endResetModel();
}

// With listed columns the position picks a name and the name picks the field; with none listed the
// position is the field's own index. Callers take null as "no cell here": data returns nothing and
// flags disables the cell.
db::Field *DataSetModel::fieldAt(int column) const
{
    db::DataSet *ds = m_source ? m_source->dataSet() : nullptr;
    if (!ds || !ds->Active() || column < 0)
        return nullptr;
    if (m_columns.isEmpty())
        return column < ds->FieldCount() ? &ds->fieldAt(column) : nullptr;
    return column < m_columns.size() ? ds->FindField(m_columns.at(column)) : nullptr;
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    db::DataSet *ds = m_source ? m_source->dataSet() : nullptr;
    return parent.isValid() || !ds ? 0 : ds->RecordCount();
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // Listed columns count even while the dataset is closed, so the header stays in place.
    if (!m_columns.isEmpty())
        return int(m_columns.size());
    db::DataSet *ds = m_source ? m_source->dataSet() : nullptr;
    return ds && ds->Active() ? ds->FieldCount() : 0;
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    db::Field *field = index.isValid() ? fieldAt(index.column()) : nullptr;
    if (!field || index.row() >= rowCount())
        return {};
    db::DataSet &ds = field->dataSet();
    const db::Bookmark bm = ds.BookmarkAt(index.row());
    if (bm.isNull())
        return {};
    // Field accessors take no row, so the peek must live until the last read below.
    const db::DataSet::RowPeek peek(ds, bm);
    if (isBoolean(*field)) {
        if (role == Qt::CheckStateRole)
            return field->asBoolean() ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role == Qt::DisplayRole)
        return field->displayText();
    if (role == Qt::EditRole)
        return field->asString();
    return {};
}

bool DataSetModel::moveTo(int row)
{
    db::DataSet *ds = m_source ? m_source->dataSet() : nullptr;
    if (!ds || !ds->Active() || row < 0 || row >= ds->RecordCount())
        return false;
    try {
        // Setting the number again is skipped for the current row, so pending changes there are
        // not put through a needless move.
        if (ds->RecNo() != row + 1)
            ds->setRecNo(row + 1);
    } catch (const std::exception &e) {
        // Leaving a row can apply its changes; a refusal keeps the row.
        emit editFailed(QString::fromUtf8(e.what()));
        return false;
    }
    return ds->RecNo() == row + 1;
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    db::Field *field = index.isValid() ? fieldAt(index.column()) : nullptr;
    if (!field || field->readOnly())
        return false;
    const bool check = isBoolean(*field);
    if (check != (role == Qt::CheckStateRole) && role != Qt::EditRole)
        return false;
    db::DataSet &ds = field->dataSet();
    // Raised before moveTo, because leaving the old row can already apply changes and raise
    // signals.
    m_writing = true;
    try {
        if (!moveTo(index.row())) {
            m_writing = false;
            return false;
        }
        ds.Edit();
        // Only Qt::Checked (2) counts as true; a partially checked 1 is written as false.
        if (check)
            field->setAsBoolean(role == Qt::CheckStateRole ? value.toInt() == Qt::Checked : value.toBool());
        else
            field->setAsString(value.toString());
        ds.Post();
    } catch (const std::exception &e) {
        // A refused value leaves the row as it was; the view lives on.
        if (ds.State() == db::DataSetState::Edit || ds.State() == db::DataSetState::Insert)
            ds.Cancel();
        // Still raised during Cancel, so the one reload below stands for its signals too.
        m_writing = false;
        reload();
        emit editFailed(QString::fromUtf8(e.what()));
        return false;
    }
    m_writing = false;
    // Covers the whole row, since notices about other fields were held back while writing.
    emit dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(columnCount() - 1));
    return true;
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    db::Field *field = index.isValid() ? fieldAt(index.column()) : nullptr;
    if (!field)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A Boolean cell is toggled in place and opens no editor, hence checkable instead of editable.
    if (!field->readOnly())
        f |= isBoolean(*field) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return f;
}

// The first of these that exists heads a column: a non-empty caption, the field's display label,
// the listed field name. The last one serves while the dataset is closed. Rows are numbered from
// 1.
QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < m_captions.size() && !m_captions.at(section).isEmpty())
        return m_captions.at(section);
    if (db::Field *field = fieldAt(section))
        return field->displayLabel();
    return section < m_columns.size() ? QVariant(m_columns.at(section)) : QVariant();
}

} // namespace grid
