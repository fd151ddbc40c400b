#pragma once

#include "documents/QmBillStockFr.h"
#include "trade/MoneyLists.h"

#include <QHash>

#include <memory>

class QLabel;
class TDBComboBoxQm;
class TDBLookupComboboxQm;
class TQmBtn;

// The receipt and the payment: money exchanged with a partner settles the
// partner's open items (deliveries or receipts, openings, returns,
// adjustments), each line one item and how much of it this bill settles; or,
// for the advance types, money ahead against orders. The lines come from the
// open items by automatic loading, the total spread over them oldest first;
// the server settles the items when the bill is posted. The customer receipt
// and the supplier payment differ only in what their Side says and in their
// save checks.
class TBillPayFx : public TQmBillStock
{
    Q_OBJECT
public:
    explicit TBillPayFx(QWidget *owner = nullptr);
    ~TBillPayFx() override;

    // What tells the two bills apart.
    struct TPaySide
    {
        const char *partnerCaption;  // nullptr: the base's
        const char *partnerSource;   // the partners' view
        const char *partnerAlias;    // its selection dialog
        const char *types;           // the type combo's captions
        const char *typeKeys;        // and the keys they store
        const char *items;           // the open items' table
        const char *excludedKinds;   // item kinds never loaded (BillType)
        const char *itemMemo;        // the items' remark column
        const char *lineMemo;        // the line's remark column
        const char *returnPrefix;    // number prefix of a return, whose returned amount the line does not repeat
        bool advanceTerm;            // the item's advance offset reduces what is open
        const char *overSettledKey;  // a line settling more than its item
        const char *methodOption;    // the default settlement method
        const char *verb;            // "收" or "付" in the captions
        const char *typeTwoRefusal;  // the text that refuses the retired type 2
    };

    TMoneyLists Lists;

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
    void QmBtnSaveClick(QObject *Sender) override;

    // "自动调入": the partner's open items as lines, the total to settle
    // ("合计结算") spread over them oldest first.
    void QmBtnAutoLoadClick(QObject *Sender);
    // "&U自动收款": every line settles the whole of its item.
    void QmBtnAutoCheckClick(QObject *Sender);
    // "本次收款金额": the cash part from the lines and the offsets.
    void PaymentRule();
    // "本次冲减预收款": earlier advances offset against the lines.
    virtual void AdvanceOffset() = 0;

protected:
    void SetupUi() override;
    virtual const TPaySide &Side() const = 0;
    // The types whose lines are orders (money received or paid ahead).
    virtual bool IsAdvanceType(int type) const = 0;
    // The bill's own checks before the framework's save, the totals summed.
    virtual void SaveChecks(int type) = 0;

    int noType() const;
    double header(const char *field) const;
    void setHeader(const char *field, double value);

private:
    void sumLines();

    // Settled amount and discount of every item linked while editing, as
    // they stood when it was loaded (the base a new line settles from).
    struct Loaded { double settled = 0; double discounts = 0; };
    QHash<QString, Loaded> m_loaded;
    bool m_changing = false;
};
