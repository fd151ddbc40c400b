#pragma once

#include "documents/QmBillStockFr.h"

#include <QHash>

#include <memory>

class QLabel;
class TDBComboBoxQm;
class TDBLookupComboboxQm;
class TQmBtn;

// The customer receipt: money received from a customer settles the
// customer's open items (deliveries, openings, returns), each line one item
// and how much of it this receipt settles; or, for the advance types, money
// received ahead against orders. The lines come from the open items by
// automatic loading, the received total spread over them oldest first; the
// server settles the items when the receipt is posted.
class TBillXsPay : public TQmBillStock
{
    Q_OBJECT
public:
    explicit TBillXsPay(QWidget *owner = nullptr);
    ~TBillXsPay() override;

    TDataSetQm *SqlFkFs;
    TDataSetQm *SqlAccount;
    std::unique_ptr<TDataSourceQm> DataSourceFkFs, DataSourceAccount;

    TDBComboBoxQm *DBComboBoxNoType = nullptr;
    TDBLookupComboboxQm *DBLookupComboboxFkfs = nullptr;
    TDBLookupComboboxQm *DBLookupComboboxAccName = nullptr;
    TDBEditQm *DBEditNoteCode = nullptr;
    TDBEditQm *DBEditAdvance = nullptr;
    TDBEditQm *DBEditDueSUM = nullptr;
    TDBEditQm *DBEditFkJEPay = nullptr;
    TDBEditQm *DBEditFkAdvance = nullptr;
    TDBEditQm *DBEditFkJEPaySum = nullptr;
    TDBEditQm *DBEditFkAdvanceDec = nullptr;
    TDBEditQm *DBEditFkLosSum = nullptr;
    TDBEditQm *DBEditFkJEPaySum2 = nullptr;
    TQmBtn *QmBtnAutoLoad = nullptr;
    TQmBtn *QmBtnAutoCheck = nullptr;

    void FormCreate(QObject *Sender) override;
    void SqlMasterAfterOpen(db::DataSet &DataSet) override;
    void SqlDetailAfterOpen(db::DataSet &DataSet) override;
    void SqlMasterNewRecord(db::DataSet &DataSet) override;
    void SqlMasterFieldChange(db::Field &Sender) override;
    void SqlDetailNewRecord(db::DataSet &DataSet) override;
    void SqlDetailFieldValidate(db::Field &Sender) override;
    void BillEventBillMasterSum(QObject *Sender) override;
    QString QmSelectBoxMasterGetWhereEx(QObject *Sender) override;
    void QmBtnSaveClick(QObject *Sender) override;

    // "自动调入": the customer's open items as lines, the total to settle
    // ("合计结算") spread over them oldest first.
    void QmBtnAutoLoadClick(QObject *Sender);
    // "&U自动收款": every line settles the whole of its item.
    void QmBtnAutoCheckClick(QObject *Sender);
    // "本次收款金额": the cash part from the lines and the offsets.
    void PaymentRule();

protected:
    void SetupUi() override;

private:
    int noType() const;
    double header(const char *field) const;
    void setHeader(const char *field, double value);
    void applyMethod();
    void sumLines();

    // Settled amount and discount of every item linked while editing, as
    // they stood when it was loaded (the base a new line settles from).
    struct Loaded { double settled = 0; double discounts = 0; };
    QHash<QString, Loaded> m_loaded;
    bool m_changing = false;
};
