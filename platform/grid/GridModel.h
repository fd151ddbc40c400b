#pragma once

#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/grid/GridColumn.h"

#include <QAbstractTableModel>
#include <QPointer>

#include <functional>
#include <unordered_set>

namespace grid {

// A table over the view of a data source's dataset, one row per row of the
// view and one column per GridColumn. Cells are read without moving the
// cursor. The row being inserted shows where it will stand; a row stays in
// edit across its cells and is posted when the grid leaves it. The model
// follows the dataset row by row: an insert or delete is one row signal, a
// re-sort keeps the view's current and selected rows, and only a row set
// replaced wholesale (a filter, a master scroll, a reopen) resets it.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit GridModel(QObject *parent = nullptr);

    db::DataSource *dataSource() const { return m_source; }
    void setDataSource(db::DataSource *source);
    db::DataSet *dataSet() const;

    // Columns are copied in; an empty list shows every field of the dataset.
    void setColumns(std::vector<GridColumn> columns);
    const std::vector<GridColumn> &columns() const { return m_columns; }
    // The columns are the dataset's own, made because none were given.
    bool autoColumns() const { return m_autoColumns; }
    GridColumn &column(int c) { return m_columns.at(size_t(c)); }
    const GridColumn &column(int c) const { return m_columns.at(size_t(c)); }
    // After changing a column in place: its header and cells repaint.
    void columnChanged(int c);
    int columnOfField(const QString &fieldName) const;  // last match, -1 when none
    db::Field *fieldAt(int column) const;

    // Cells of a column are left empty where the text repeats the row above,
    // within rows of equal keyField text when one is set.
    const QString &hideDuplicateKeyField() const { return m_hideDuplicateKeyField; }
    void setHideDuplicateKeyField(const QString &field);

    // Marks are row identities, kept in the order they were made.
    const std::vector<db::Bookmark> &marks() const { return m_marks; }
    bool isMarked(const db::Bookmark &bm) const { return m_markSet.count(bm.row) > 0; }
    void setMarked(const db::Bookmark &bm, bool marked);
    void clearMarks();

    // The dataset row of a model row (null for the row being inserted) and back.
    db::Bookmark bookmarkAt(int row) const;
    int rowOf(const db::Bookmark &bm) const;
    bool isNewRow(int row) const { return m_newRow >= 0 && row == m_newRow; }
    // The model row of the dataset's current row; -1 when there is none.
    int currentRow() const;
    // Moves the dataset to a model row; false when it could not go there (a
    // refused post keeps the row it was on, and editFailed says why).
    bool moveTo(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Writes into the row's edit buffer (the row goes into edit first); the
    // row is posted when it is left. A refused value leaves the row in edit.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // How the grid shows its column titles (the character mapping of the
    // user's language, say); unset, a title shows as given.
    std::function<QString(const QString &)> titleMapping;

    // True while the model passes on a change of the dataset: a view must not
    // move the dataset in answer, for the dataset is in the middle of it.
    bool following() const { return m_following > 0; }

    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // The text a cell shows (pick-list key translated, display format applied),
    // before hide-duplicates; the dataset must stand on or peek at the row.
    QString cellText(const GridColumn &column, const db::Field &field) const;

    // While it lives, the fields read of the dataset count as shown by the
    // grid (what its cells' texts and colours are made of): a change of a
    // row's values repaints the row only where it touches one of them.
    db::DataSet::ReadTrace traceShown(const db::DataSet &ds) const { return db::DataSet::ReadTrace(ds, m_shown); }

signals:
    // A value or a move that the dataset refused.
    void editFailed(const QString &message);
    // The dataset's cursor moved or its current row changed.
    void currentMoved();
    // Values of rows changed in place, whether or not the grid shows them
    // (a footer's totals may read them).
    void valuesChanged();

private:
    struct Peek;
    struct Following;
    void attach();
    void resetAll();
    void syncNewRow();
    void onRowInserted(int pos, bool ownInsert);
    void onRowRemoved(int pos);
    void onRowChanged(int pos, db::ChangedFields fields);
    void onAboutToRebuild();
    void onRebuilt();
    void onChanged();
    void onRecordChanged(db::Field *field = nullptr);
    // Whether a change of these fields may change what the grid shows.
    bool shows(db::ChangedFields fields) const;
    int viewRows() const;
    // The model's rows are those of the dataset's view as it stands.
    bool inStep() const;
    int modelRowOfPos(int pos) const { return m_newRow >= 0 && pos >= m_newRow ? pos + 1 : pos; }
    int posOfModelRow(int row) const { return m_newRow >= 0 && row > m_newRow ? row - 1 : row; }
    void defaultColumns();

    QPointer<db::DataSource> m_source;
    db::DataSet *m_attached = nullptr;
    std::vector<GridColumn> m_columns;
    bool m_autoColumns = true;
    std::vector<int> m_fieldIndex;  // by column: the dataset field, -1 when absent
    // The columns' fields and every field read to show the rows since the
    // model was reset, for the field objects of one generation.
    mutable db::FieldSet m_shown;
    quint64 m_shownGeneration = 0;
    int m_rows = 0;
    int m_newRow = -1;
    quint64 m_epoch = 0;
    bool m_readOnly = false;
    QString m_hideDuplicateKeyField;
    std::vector<db::Bookmark> m_marks;
    std::unordered_set<int> m_markSet;
    std::vector<std::pair<QPersistentModelIndex, db::Bookmark>> m_layoutSaved;
    bool m_rebuilding = false;
    int m_following = 0;
};

}  // namespace grid
