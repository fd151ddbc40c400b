#pragma once

#include "queries/QmQueryFx.h"

// Stock per article with one column per warehouse in use (and its value
// with view type 1), written in place of the stored SELECT's "--CommandText1".
class TQyInventoryView : public TQmQuery
{
    Q_OBJECT
public:
    using TQmQuery::TQmQuery;

    int vViewType = 0;
    QString SCkbh;

    void FormCreate(QObject *Sender) override;
    void QmQueryExpGetCommandText(TDataSetQm *DataSet, TDataSetQm *StruFilter) override;
    virtual void SqlQmQueryBeforeOpen(TDataSetQm &DataSet);
    void SqlQmQueryAfterOpen(TDataSetQm &DataSet) override;

protected:
    void SetupUi() override;

private:
    // The warehouses in use whose key begins with SCkbh: key and name.
    QList<std::pair<QString, QString>> warehouses() const;
};
