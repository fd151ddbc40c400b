#pragma once

#include "trade/BillAccAdjFx.h"

// "应付款调整": the payables adjustment: what the firm owes a supplier, changed without goods.
class TBillJHAdj : public TBillAccAdjFx
{
    Q_OBJECT
public:
    explicit TBillJHAdj(QWidget *owner = nullptr);

    QString QmSelectBoxMasterGetWhereEx(QObject *Sender) override;

protected:
    const TAdjSide &Side() const override;
};
