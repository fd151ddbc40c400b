#pragma once

#include "trade/BillPayFx.h"

// "采购付款单": money paid to a supplier, settling what the firm owes on
// purchase receipts, openings, returns and adjustments; or paid ahead
// against purchase orders.
class TBillJHPay : public TBillPayFx
{
    Q_OBJECT
public:
    explicit TBillJHPay(QWidget *owner = nullptr);

    void SetupUi() override;
    void SqlDetailFieldChange(db::Field &Sender) override;
    QString QmSelectBoxMasterGetWhereEx(QObject *Sender) override;
    void AdvanceOffset() override;

protected:
    const TPaySide &Side() const override;
    bool IsAdvanceType(int type) const override;
    void SaveChecks(int type) override;
};
