#pragma once

#include "documents/BoundColumns.h"
#include "platform/db/FieldHandle.h"

#include <QPointer>

class QObject;
class TBillCheckout;
class TDataSetQm;
class TQmBillStock;
class TQmBtn;

// What a bill paid at once keeps for the settlement window: its settlement
// lines "SQLAcc" (BillAcc, applied with the header) and the payment methods
// "SqlFkfs", both children of the bill form, and the window while the bill
// lives. The hand-off between bill and window is ShowBillCheckout's
// (documents/BillCheckoutFr.h).
class TBillSettlement
{
    // The settlement lines' kind of account and what each paid on the bill.
    struct AccCols
    {
        fields::Int AccType{"AccType"};
        fields::Num J_Pay{"J_Pay"};

        void Bind(const db::DataSet &ds) { fields::bindAll(ds, std::tie(AccType, J_Pay)); }
    };
    // The order's paid and open amounts.
    struct DepositCols
    {
        fields::Num J_JEFK{"J_JEFK"};
        fields::Num J_FkJEPay{"J_FkJEPay"};
        fields::Num J_JEHSSUM{"J_JEHSSUM"};
        fields::Num J_JEWF{"J_JEWF"};

        void Bind(const db::DataSet &ds) { fields::bindAll(ds, std::tie(J_JEFK, J_FkJEPay, J_JEHSSUM, J_JEWF)); }
    };

public:
    explicit TBillSettlement(TQmBillStock &bill);
    ~TBillSettlement();
    TBillSettlement(const TBillSettlement &) = delete;
    TBillSettlement &operator=(const TBillSettlement &) = delete;

    TDataSetQm *SQLAcc;
    TDataSetQm *SqlFkfs;
    QPointer<TBillCheckout> Window;

    // The payment methods without a server trip: the session's list, when it
    // holds them open.
    void OpenMethods();
    // Shows the window over the bill; false when the user cancelled it.
    bool Settle();
    // A save asked from within the bill while the window is up: the window
    // applies the bill itself when its OK is pressed.
    bool WindowSaves(QObject *sender) const;
    // The settlement lines' amounts that went to the bill, summed by kind of
    // account: cash (type 0) and every other money account.
    void PaidByKind(double &cash, double &other) const;

    // A deposit taken on an order: the window opens on every save once the
    // user ticked that in it (form name + "_ShowPosCheckOut", per user).
    bool ShowOnSave = false;
    void ReadShowOnSave();
    // The deposit button: an unsaved or changed order is saved first, and
    // that save opens the window.
    void DepositClick(QObject *sender, TQmBtn *button);
    // Before an order's save: the window, when it opens on every save or the
    // save came from the button; its Cancel aborts the save without a word.
    void DepositBeforeSave(QObject *sender, TQmBtn *button);
    // The order's paid amount J_JEFK (what was paid before this edit plus
    // what the window settles now) and what is left of its total, J_JEWF.
    void SumDeposit();

private:
    TQmBillStock &m_bill;
    mutable TBoundCols<AccCols> m_acc;
    TBoundCols<DepositCols> m_deposit;
};
