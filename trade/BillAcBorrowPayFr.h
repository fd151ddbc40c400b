#pragma once

#include "trade/BillMoneyFx.h"

// "内部借款单": an amount lent from an account.
class TBillAcBorrowPay : public TBillMoneyFx
{
    Q_OBJECT
public:
    explicit TBillAcBorrowPay(QWidget *owner = nullptr);

protected:
    const TMoneySide &Side() const override;
};
