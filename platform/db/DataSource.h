#pragma once

#include "platform/db/DataSet.h"

#include <QObject>

namespace db {

// What data-aware widgets connect to: the signals follow the dataset, and are
// held back while its controls are disabled.
class DataSource : public QObject, private DataLink {
    Q_OBJECT
public:
    explicit DataSource(QObject *parent = nullptr);
    ~DataSource() override;

    DataSet *dataSet() const { return m_dataSet; }
    void setDataSet(DataSet *dataSet);
    bool autoEdit() const { return m_autoEdit; }
    void setAutoEdit(bool v) { m_autoEdit = v; }
    bool enabled() const { return m_enabled; }
    void setEnabled(bool v) { m_enabled = v; }
    DataSetState state() const { return m_dataSet ? m_dataSet->State() : DataSetState::Inactive; }
    // Puts the dataset into edit mode when auto-edit is on; false when it is not editing.
    bool edit();

signals:
    void activeChanged();
    void dataChanged();
    void scrolled();
    void recordChanged(db::Field *field);
    void stateChanged();
    void rowInserted(int pos, bool ownInsert);
    void rowRemoved(int pos);
    // `fields` is valid during the emission only.
    void rowChanged(int pos, db::ChangedFields fields);
    void viewAboutToBeRebuilt();
    void viewRebuilt();

private:
    void linkActiveChanged(DataSet &) override;
    void linkDataSetChanged(DataSet &) override;
    void linkScrolled(DataSet &) override;
    void linkRecordChanged(DataSet &, Field *field) override;
    void linkStateChanged(DataSet &) override;
    void linkDataSetDestroyed(DataSet &) override;
    void linkRowInserted(DataSet &, int pos, bool ownInsert) override;
    void linkRowRemoved(DataSet &, int pos) override;
    void linkRowChanged(DataSet &, int pos, ChangedFields fields) override;
    void linkViewAboutToBeRebuilt(DataSet &) override;
    void linkViewRebuilt(DataSet &) override;

    DataSet *m_dataSet = nullptr;
    bool m_autoEdit = true;
    bool m_enabled = true;
};

}  // namespace db
