#pragma once

#include "queries/QmQueryFx.h"

class QCheckBox;

// The stock at the start of a period, every kind of movement inside it and
// the stock at its end, per goods ("QyStock") or per goods, colour and size
// ("QyStockRag"). Its SELECT is generated on every run; the balances are
// worked back from the current stock, no stock history is kept.
class TQyStock : public TQmQuery
{
    Q_OBJECT
public:
    using TQmQuery::TQmQuery;

    // "IsNull(column,0)<>0" per generated column, joined by " or ".
    QString SQLKCExp;
    QCheckBox *DBCheckBoxColumnAll = nullptr;

    void QmQueryExpGetCommandText(TDataSetQm *DataSet, TDataSetQm *StruFilter) override;
    virtual QString QmQueryExpGetRowExp(TDataSetQm *StruFilter, const QString &vExp);
    virtual void SqlQmQueryBeforeOpen(TDataSetQm &DataSet);
    void DBGridQm1DblClick(QObject *Sender) override;
    void DBGridQm1QmSetColumnEvent(QObject *Sender) override;
    void SqlQmQueryAfterOpen(TDataSetQm &DataSet) override;

protected:
    void SetupUi() override;

private:
    // The date range of the last run: a quick search keeps it.
    QString m_range;
};
