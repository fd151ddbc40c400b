#pragma once

#include "documents/QmBillStockFr.h"

// The running accounts kept with one customer or one supplier: each line
// goods and three amounts, its net amount the first less the other two; the
// header totals the three. They open on the browse page with every bill
// since 1900-01-01, so the account reads as one journal.
class TBillWasteBookFx : public TQmBillStock
{
    Q_OBJECT
public:
    explicit TBillWasteBookFx(QWidget *owner = nullptr);

    void FormCreate(QObject *Sender) override;
    void SqlDetailNewRecord(db::DataSet &DataSet) override;
    void SqlDetailAfterOpen(db::DataSet &DataSet) override;
    void SqlDetailFieldChange(db::Field &Sender) override;
    void BillEventBillMasterSum(QObject *Sender) override;

protected:
    void SetupUi() override;
};
