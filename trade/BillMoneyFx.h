#pragma once

#include "documents/QmBillStockFr.h"
#include "platform/db/FieldHandle.h"
#include "trade/MoneyLists.h"

class QLabel;
class TDBEditQm;
class TDBLookupComboboxQm;

// The money bills without a partner: other income and expense by item,
// the transfer between accounts and the internal loan. They fill and check
// the header and lines; the server moves the account balances when the bill
// is posted. What tells them apart is their Side.
// The columns the money bills' tables have alike.
struct TMoneyHead
{
    fields::Text Fkfs{"Fkfs"};
    fields::Text AccName{"AccName"};

    auto all() { return std::tie(Fkfs, AccName); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

struct TMoneyLines
{
    fields::Text ItemName{"ItemName"};
    fields::Num J_JE{"J_JE"};

    auto all() { return std::tie(ItemName, J_JE); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// An income or expense item (item_Payout) with its default amount.
struct TPayoutItem
{
    fields::Text ItemName{"ItemName"};
    fields::Num J_Defaje{"J_Defaje"};

    auto all() { return std::tie(ItemName, J_Defaje); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

class TBillMoneyFx : public TQmBillStock
{
    Q_OBJECT
public:
    explicit TBillMoneyFx(QWidget *owner = nullptr);
    ~TBillMoneyFx() override;

    struct TMoneySide
    {
        const char *methodCaption;    // nullptr: no settlement method
        const char *accountCaption;   // the (from) account
        const char *accountToCaption; // nullptr: no receiving account
        bool amount;                  // j_jefk "金额" and notecode "票号" on the header
        const char *branchCaption;    // the warehouse edit's label
        bool lines;                   // the lines are shown
        const char *payoutKind;       // the items' kind ("收入类"/"支出类"), nullptr: none
        const char *methodOption;     // the method of a new bill, nullptr: none
        bool userAccounts;            // a method brings the user's own account first
    };

    TMoneyLists Lists;
    TDataSetQm *SqlPayout;
    TMoneyHead Head;
    TMoneyLines Lines;
    TPayoutItem Payout;
    TDBLookupComboboxQm *DBLookupBoxFkfs = nullptr;
    TDBLookupComboboxQm *DBLookupBoxAccName = nullptr;
    TDBLookupComboboxQm *DBLookupBoxAccNameTo = nullptr;
    TDBEditQm *DBEditJEFK = nullptr;
    TDBEditQm *DBEditNoteCode = nullptr;

    void FormCreate(QObject *Sender) override;
    void SqlMasterAfterOpen(db::DataSet &DataSet) override;
    void SqlMasterNewRecord(db::DataSet &DataSet) override;
    void SqlMasterFieldChange(db::Field &Sender) override;
    void SqlDetailAfterOpen(db::DataSet &DataSet) override;
    void SqlDetailFieldChange(db::Field &Sender) override;
    void DBGridQm1QmSetColumnEvent(QObject *Sender) override;

protected:
    void SetupUi() override;
    virtual const TMoneySide &Side() const = 0;
};
