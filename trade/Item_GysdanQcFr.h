#pragma once

#include "trade/Item_PartnerQcFx.h"

// "供应商期初应付款": the suppliers' opening payables and advances; a new
// item is dated at the account set's start.
class TItem_GysdanQc : public TItem_PartnerQcFx
{
    Q_OBJECT
public:
    explicit TItem_GysdanQc(QWidget *owner = nullptr);

protected:
    const TQcSide &Side() const override;
};
