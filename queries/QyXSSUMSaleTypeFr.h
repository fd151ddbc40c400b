#pragma once

#include "queries/QmQueryFx.h"

// Sales per article with one quantity and one amount column per sale type
// (the first ten of the shared sale-type list).
class TQyXsSumSaleType : public TQmQuery
{
    Q_OBJECT
public:
    using TQmQuery::TQmQuery;

    void QmQueryExpGetCommandText(TDataSetQm *DataSet, TDataSetQm *StruFilter) override;
    void SqlQmQueryAfterOpen(TDataSetQm &DataSet) override;
    virtual QString QmQueryExpGetLinkValue(TDataSetQm *StruFilter);

protected:
    void SetupUi() override;

private:
    QStringList saleTypeKeys() const;
};
