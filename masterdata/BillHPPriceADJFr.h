#pragma once

#include "documents/QmBillStockFr.h"

// The goods price adjustment bill: each line carries the goods' current
// prices P, the new prices P+"NEW" and their ratio "ZK"+P in percent, kept
// in step both ways; a posted bill sets the goods' prices on the server.
// The bill has no partner.
class TBillHPPriceADJ : public TQmBillStock
{
    Q_OBJECT
public:
    explicit TBillHPPriceADJ(QWidget *owner = nullptr);

    void SqlDetailAfterOpen(db::DataSet &DataSet) override;
    void SqlDetailFieldChange(db::Field &Sender) override;
    void BillEventBillGetPrice(QObject *Sender) override;
    void QmBillDeleLine() override;

protected:
    void SetupUi() override;
};
