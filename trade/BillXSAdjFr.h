#pragma once

#include "trade/BillAccAdjFx.h"

// "应收款调整": the receivables adjustment: what a customer owes, changed without goods.
class TBillXsAdj : public TBillAccAdjFx
{
    Q_OBJECT
public:
    explicit TBillXsAdj(QWidget *owner = nullptr);

    QString QmSelectBoxMasterGetWhereEx(QObject *Sender) override;

protected:
    const TAdjSide &Side() const override;
};
