#pragma once

#include "queries/QmQueryFx.h"

// The summary window whose columns a "分类汇总" choice spreads by category
// (sale type, payment method, account, and the customers of "QYXSORDERHP"),
// with the date bounds of its "--#…NDate.Begin/End" lines.
class TQmQueryEx : public TQmQuery
{
    Q_OBJECT
public:
    using TQmQuery::TQmQuery;

    void QmQueryExpGetCommandText(TDataSetQm *DataSet, TDataSetQm *StruFilter) override;
    virtual QString QmQueryExpGetRowExp(TDataSetQm *StruFilter, const QString &vExp);

protected:
    void SetupUi() override;
};
