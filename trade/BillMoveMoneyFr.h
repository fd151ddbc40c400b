#pragma once

#include "trade/BillMoneyFx.h"

// "银行存取款": an amount moved from one account to another.
class TBillMoveMoney : public TBillMoneyFx
{
    Q_OBJECT
public:
    explicit TBillMoveMoney(QWidget *owner = nullptr);

protected:
    const TMoneySide &Side() const override;
};
