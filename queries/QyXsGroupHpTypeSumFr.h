#pragma once

#include "queries/QmQueryFx.h"

#include <QDateTime>

// Sales per customer with one quantity and one amount column per goods
// category below the chosen one (the top level when none is chosen); a
// category counts its subcategories.
class TQyXsGroupHpTypeSum : public TQmQuery
{
    Q_OBJECT
public:
    using TQmQuery::TQmQuery;

    int vCol = 0;
    QDateTime vFirstDate;
    QDateTime vDateLast;
    TDataSetQm *SqlHpType = nullptr;

    void QmQueryExpGetCommandText(TDataSetQm *DataSet, TDataSetQm *StruFilter) override;
    void SqlQmQueryAfterOpen(TDataSetQm &DataSet) override;

protected:
    void SetupUi() override;
    // The categories below Parent and the SELECT around their columns.
    virtual QString CategoryQuery(const QString &Parent) const;
    virtual QString CategorySelect(const QString &Columns) const;
};
