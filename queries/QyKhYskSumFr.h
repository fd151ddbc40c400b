#pragma once

#include "queries/QmQueryFx.h"

class TQmLabel;

// What each customer owes: the balance at the start of the period, its
// increases and decreases within it, the balance at its end and the ageing
// of the current balance, with each age band's share in the footer.
class TQyKhYskSum : public TQmQuery
{
    Q_OBJECT
public:
    using TQmQuery::TQmQuery;

    TQmLabel *QmLabel1 = nullptr;

    void QmQueryExpGetCommandText(TDataSetQm *DataSet, TDataSetQm *StruFilter) override;
    virtual QString QmQueryExpGetRowExp(TDataSetQm *StruFilter, const QString &vExp);
    virtual void DBGridQm1GetFooterParams(int Column, QString &Text);

protected:
    void SetupUi() override;
    // Customers here; the payables' window says otherwise.
    virtual bool Customers() const { return true; }

private:
    QString dateRow() const;
    // The period of the last run.
    QString m_range;
};
