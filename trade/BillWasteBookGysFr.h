#pragma once

#include "trade/BillWasteBookFx.h"

// "供应商流水帐": the running account kept with a supplier.
class TBillWasteBookGys : public TBillWasteBookFx
{
    Q_OBJECT
public:
    explicit TBillWasteBookGys(QWidget *owner = nullptr);

    void FormCreate(QObject *Sender) override;

protected:
    void SetupUi() override;
};
