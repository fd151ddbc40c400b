#pragma once

#include "trade/BillMoneyFx.h"

// "其它收入": money received by income item.
class TBillEarnOther : public TBillMoneyFx
{
    Q_OBJECT
public:
    explicit TBillEarnOther(QWidget *owner = nullptr);

protected:
    const TMoneySide &Side() const override;
};
