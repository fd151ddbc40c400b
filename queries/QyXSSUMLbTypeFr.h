#pragma once

#include "queries/QmQueryFx.h"

// Sales analysis by category, serving three data sets told apart by alias:
// sales, returns and stock per goods category with shares and return rates
// ("QyXSSumLbtypehp"), sales per customer category ("QyXSSUMLbTypeKh") and
// the processing pay per goods category ("QyCfPaySumHptype").
class TQyXSSUMLbType : public TQmQuery
{
    Q_OBJECT
public:
    using TQmQuery::TQmQuery;

    QString SDisplayFormat;
    TDataSetQm *SQLType = nullptr;

    void QmQueryExpGetCommandText(TDataSetQm *DataSet, TDataSetQm *StruFilter) override;
    virtual QString QmQueryExpGetRowExp(TDataSetQm *StruFilter, const QString &vExp);
    void SqlQmQueryAfterOpen(TDataSetQm &DataSet) override;
    void DBGridQm1QmSetColumnEvent(QObject *Sender) override;

protected:
    void SetupUi() override;

private:
    bool isGoodsAnalysis() const;
    void addTopLevelRows();
    void bindRateTexts();
};
