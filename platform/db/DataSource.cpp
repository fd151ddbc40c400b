/*
 * Relays what a dataset reports to its links as Qt signals. setDataSet registers this object with
 * one dataset at a time, the dataset then calls the link methods, and these emit while m_enabled
 * is on. Signals held back are dropped, not queued, so enabling again replays nothing.
 */
#include "platform/db/DataSource.h"

namespace db {

DataSource::DataSource(QObject *parent) : QObject(parent) {}

DataSource::~DataSource()
{
    if (m_dataSet)
        m_dataSet->removeLink(this);
}

void DataSource::setDataSet(DataSet *dataSet)
{
    if (m_dataSet == dataSet)
        return;
    if (m_dataSet)
        m_dataSet->removeLink(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->addLink(this);
    emit dataChanged();
}

bool DataSource::edit()
{
    if (!m_dataSet || !m_dataSet->Active())
        return false;
    // Only Browse is switched, so a running edit or insert is left alone. The answer is read from
    // the state afterwards, not assumed from the Edit() call.
    if (m_dataSet->State() == DataSetState::Browse && m_autoEdit)
        m_dataSet->Edit();
    return m_dataSet->State() == DataSetState::Edit || m_dataSet->State() == DataSetState::Insert;
}

void DataSource::linkActiveChanged(DataSet &)
{
    if (m_enabled)
        emit activeChanged();
}

void DataSource::linkDataSetChanged(DataSet &)
{
    if (m_enabled)
        emit dataChanged();
}

void DataSource::linkScrolled(DataSet &)
{
    if (m_enabled)
        emit scrolled();
}

void DataSource::linkRecordChanged(DataSet &, Field *field)
{
    if (m_enabled)
        emit recordChanged(field);
}

void DataSource::linkStateChanged(DataSet &)
{
    if (m_enabled)
        emit stateChanged();
}

void DataSource::linkRowInserted(DataSet &, int pos, bool ownInsert)
{
    if (m_enabled)
        emit rowInserted(pos, ownInsert);
}

void DataSource::linkRowRemoved(DataSet &, int pos)
{
    if (m_enabled)
        emit rowRemoved(pos);
}

void DataSource::linkRowChanged(DataSet &, int pos, ChangedFields fields)
{
    if (m_enabled)
        emit rowChanged(pos, fields);
}

void DataSource::linkViewAboutToBeRebuilt(DataSet &)
{
    if (m_enabled)
        emit viewAboutToBeRebuilt();
}

void DataSource::linkViewRebuilt(DataSet &)
{
    if (m_enabled)
        emit viewRebuilt();
}

void DataSource::linkDataSetDestroyed(DataSet &)
{
    // Done even while disabled: a pointer kept here would make the destructor or setDataSet call
    // removeLink on a dead dataset.
    m_dataSet = nullptr;
}

}  // namespace db
