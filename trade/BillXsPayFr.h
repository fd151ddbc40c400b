#pragma once

#include "trade/BillPayFx.h"

// "销售收款单": money received from a customer, settling the customer's
// receivables; advances and order deposits received ahead, and offset later.
class TBillXsPay : public TBillPayFx
{
    Q_OBJECT
public:
    explicit TBillXsPay(QWidget *owner = nullptr);

    TDBEditQm *DBEditSub = nullptr;
    TDBEditQm *DBEditFkSubDec = nullptr;
    TQmLabel *QmLabelSub = nullptr;
    TQmBtn *QmBtnLinkPsRequi = nullptr;
    TDBLookupComboboxQm *DBLookupComboboxQryYwbh = nullptr;
    // The days within which the user may change a receipt (0: no limit).
    int BillXSPayEditDays = 0;

    void FormCreate(QObject *Sender) override;
    QString QmSelectBoxMasterGetWhereEx(QObject *Sender) override;
    QString QmQueryExpGetWhereEx(QObject *Sender) override;
    void QmEventCheckReadOnly(QObject *Sender, bool &vReadOnly) override;
    void AdvanceOffset() override;
    // "冲减预收订金": earlier order deposits offset against the lines.
    void DepositOffset();
    // "调配货订单": requisition orders of the customer linked by hand, money
    // received ahead on them.
    void QmBtnLinkPsRequiClick(QObject *Sender);
    // The customer's account before and after the receipt for its report.
    void QmEventReportLoadAfter(QObject *Sender) override;

protected:
    void SetupUi() override;
    const TPaySide &Side() const override;
    bool IsAdvanceType(int type) const override;
    void SaveChecks(int type) override;

private:
    // Field := the smaller of what the customer has in Available and what
    // the lines settle, on a receivable receipt; then the cash part.
    void offset(const char *field, const char *available);
};
