#pragma once

#include "trade/BillMoneyFx.h"

// "其它支出": money paid by expense item.
class TBillPayOther : public TBillMoneyFx
{
    Q_OBJECT
public:
    explicit TBillPayOther(QWidget *owner = nullptr);

protected:
    const TMoneySide &Side() const override;
};
