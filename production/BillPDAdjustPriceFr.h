#pragma once

#include "documents/BillTables.h"
#include "documents/QmBillStockFr.h"

// "成本调价单": a new cost price for the stock of goods in a warehouse; each
// line keeps the book amount and the difference the new amount makes.
class TBillPdAdjustPrice : public TQmBillStock
{
    Q_OBJECT
public:
    explicit TBillPdAdjustPrice(QWidget *owner = nullptr);

    void SqlDetailAfterOpen(db::DataSet &DataSet) override;
    void BillEventBillGetPrice(QObject *Sender) override;
    void SqlDetailFieldChange(db::Field &Sender) override;
    void SqlDetailAfterScroll(db::DataSet &DataSet) override;

    // The adjustment's lines, bound when their data set opens.
    billtables::PdAdjustPriceMx Lines;

protected:
    void SetupUi() override;
};

// The revaluation of a line: the new amount less the book amount, and the
// new amount as a percentage of the book amount (0 without one).
struct Revaluation
{
    double difference;
    double rate;
};
Revaluation RevaluationOf(double newAmount, double bookAmount);
