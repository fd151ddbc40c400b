#pragma once

#include "trade/BillPayFx.h"

// "销售收款单": money received from a customer, settling the customer's
// receivables; advances and order deposits received ahead, and offset later.
class TBillXsPay : public TBillPayFx
{
    Q_OBJECT
public:
    explicit TBillXsPay(QWidget *owner = nullptr);

    QString QmSelectBoxMasterGetWhereEx(QObject *Sender) override;
    void AdvanceOffset() override;
    // The customer's account before and after the receipt for its report.
    void QmEventReportLoadAfter(QObject *Sender) override;

protected:
    const TPaySide &Side() const override;
    bool IsAdvanceType(int type) const override;
    void SaveChecks(int type) override;
};
