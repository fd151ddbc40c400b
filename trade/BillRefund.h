#pragma once

#include <QString>

#include <optional>

class QLabel;
class TDBComboBoxQm;
class TDBLookupComboboxQm;
class TQmBillData;

// How a return settles the returned value, shared by the purchase and the
// sales return: the refund type NoType (0 refunded in cash, so the whole
// amount counts as paid; 1 to be offset later, refused at save; 2 offset
// against the open account, kept for old bills) with the settlement method
// and account a cash refund goes through. Header and every line carry the type.
class BillRefund
{
public:
    BillRefund(TQmBillData &bill, TDBComboBoxQm *noType, TDBLookupComboboxQm *fkfs, QLabel *fkfsLabel, QLabel *accountLabel);

    // The settlement method of a cash refund (the account's default).
    QString cashMethod;

    // A new header: the account's default type and, for a cash refund, its method.
    void NewHeader(int defaultType);
    // The type chosen in the combo.
    void TypeChosen();
    // The settlement method chosen (ByCode: always, else only when it changed).
    void MethodChosen(bool byCode);
    // Paid and unpaid amounts of the header after the bill's totals.
    void Totals();
    // The save's checks: type 1 stops with the combo's text; every line takes the type.
    void CheckAtSave();
    // A stored bill of type 2 that was paid keeps its partner and type.
    bool StoredAndPaid() const;
    // "结算完毕": an offset return with nothing left unpaid.
    bool Settled() const;

private:
    std::optional<int> savedType() const;

    TQmBillData &m_bill;
    TDBComboBoxQm *m_noType;
    TDBLookupComboboxQm *m_fkfs;
    QLabel *m_fkfsLabel;
    QLabel *m_accountLabel;
};
