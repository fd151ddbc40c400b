#pragma once

#include "documents/QmBillStockFr.h"

// "报损单": goods written off from a warehouse at a price type the user keeps
// from one session to the next.
class TBillDisCard : public TQmBillStock
{
    Q_OBJECT
public:
    explicit TBillDisCard(QWidget *owner = nullptr);

    TDBComboBoxQm *DBComboBoxnType = nullptr;

    void FormCreate(QObject *Sender) override;
    void FormClose(QObject *Sender, TCloseAction &Action) override;

protected:
    void SetupUi() override;
};
