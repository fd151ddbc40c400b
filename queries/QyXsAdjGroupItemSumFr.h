#pragma once

#include "queries/QmQueryFx.h"

// Receivable adjustments per customer with one amount column per
// adjustment kind.
class TQyXsAdjGroupItemSum : public TQmQuery
{
    Q_OBJECT
public:
    using TQmQuery::TQmQuery;

    int vCol = 0;
    TDataSetQm *SqlAdjType = nullptr;

    void QmQueryExpGetCommandText(TDataSetQm *DataSet, TDataSetQm *StruFilter) override;
    void SqlQmQueryAfterOpen(TDataSetQm &DataSet) override;

protected:
    void SetupUi() override;
};
