#pragma once

#include "trade/BillWasteBookFx.h"

// "客户流水帐": the running account kept with a customer. A line that has
// a purchase quantity keeps its unit.
class TBillWasteBook : public TBillWasteBookFx
{
    Q_OBJECT
public:
    explicit TBillWasteBook(QWidget *owner = nullptr);

    void SqlDetailAfterScroll(db::DataSet &DataSet) override;

protected:
    void SetupUi() override;
};
