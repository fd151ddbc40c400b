#pragma once

#include <QAbstractTableModel>
#include <QPointer>

namespace db {
class DataSource;
class Field;
} // namespace db

namespace grid {

// A table over the current view of a data source's dataset: one row per row of
// the view, one column per listed field. Cells are read without moving the
// cursor; an edit moves to its row, edits, sets the field and posts, so the
// dataset's own rules (validation, automatic apply on leaving the row) run.
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DataSetModel(QObject *parent = nullptr);

    db::DataSource *dataSource() const { return m_source; }
    void setDataSource(db::DataSource *source);
    // Field names shown as columns, in order; empty shows every field. A
    // column without a caption is headed by its field's display label.
    void setColumns(const QStringList &fieldNames, const QStringList &captions = {});
    const QStringList &columns() const { return m_columns; }
    db::Field *fieldAt(int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Moves the dataset to a row of the view (0-based); false when out of range.
    bool moveTo(int row);

signals:
    // An edit the dataset refused (the row is left as it was).
    void editFailed(const QString &message);

private:
    void reload();

    QPointer<db::DataSource> m_source;
    QStringList m_columns;
    QStringList m_captions;
    bool m_writing = false;
};

} // namespace grid
