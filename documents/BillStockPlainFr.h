#pragma once

#include "documents/QmBillStockFr.h"

// A plain stock bill over the purchase receipts (header JH, lines JHMx):
// the bill window as it stands, with no rules of its own, so that the
// framework can be used from the main window before each command has its
// own document form.
class TBillStockPlain : public TQmBillStock
{
    Q_OBJECT
public:
    explicit TBillStockPlain(QWidget *owner = nullptr);

    ~TBillStockPlain() override;

    void BillEventBillCheckDetail(QObject *Sender) override;

protected:
    void SetupUi() override;
};
