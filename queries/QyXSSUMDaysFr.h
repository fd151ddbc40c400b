#pragma once

#include "queries/QmQueryFx.h"

// Sales spread over up to 31 period columns (days, weeks or months of the
// chosen range), written in place of the stored SELECT's "--CommandText1".
class TQyXSSUMDays : public TQmQuery
{
    Q_OBJECT
public:
    using TQmQuery::TQmQuery;

    int vStep = 1;
    int vViewType = 0;
    // "first=last" day of each generated period, in column order.
    QStringList FDateList;

    void QmQueryExpGetCommandText(TDataSetQm *DataSet, TDataSetQm *StruFilter) override;
    void SqlQmQueryAfterOpen(TDataSetQm &DataSet) override;
    virtual QString QmQueryExpGetLinkValue(TDataSetQm *StruFilter);

protected:
    void SetupUi() override;

private:
    // The date range of the last run.
    QString m_range;
};
