#pragma once

#include "core/QmFormFx.h"

class TDataSetQm;
class TScanPayPanel;

// "移动支付": collects one account line of a document by scanning the
// customer's payment code; closes with OK once the service confirms it.
class TQmUniPay : public TQmForm
{
    Q_OBJECT
public:
    explicit TQmUniPay(QWidget *owner = nullptr);

    TScanPayPanel *QmPanelSPay = nullptr;
    TDataSetQm *SQLMaster = nullptr;
    TDataSetQm *SQLAcc = nullptr;
    double JAmt = 0;

    void FormShow(QObject *Sender) override;

protected:
    void SetupUi() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void paid(double amount);
};

// The dialog over the account line SQLAcc of the document SQLMaster; true
// when the payment is done.
bool ShowUniPay(TDataSetQm *SQLMaster, TDataSetQm *SQLAcc, double JAmt);
