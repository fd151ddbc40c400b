#pragma once

#include "platform/db/FieldHandle.h"

#include <QString>
#include <QStringList>

#include <optional>

#include <functional>
#include <memory>

class QLabel;
class QObject;
class TDataSetQm;
class TDataSourceQm;
class TDBComboBoxQm;
class TDBEditQm;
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
    // The lists of settlement methods and accounts become the bill's
    // datasets "SqlFkFs" and "SqlAccount".
    explicit BillRefund(TQmBillData &bill);
    ~BillRefund();

    // The refund-type combo with its three texts (";"-separated, in type
    // order) and the settlement combos with their labels; the combos' choices
    // go to the form's handlers by name.
    void Bind(TDBComboBoxQm *noType, const QString &typeTexts, TDBLookupComboboxQm *fkfs, QLabel *fkfsLabel,
              TDBLookupComboboxQm *account, QLabel *accountLabel, std::function<void(QObject *)> typeChosen,
              std::function<void(QObject *)> methodChosen);
    // Reads the lists of methods and accounts.
    void OpenLists();
    TDataSetQm *methods() const { return m_methods; }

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
    // The return's state on its window: Settled shows whether it is settled;
    // a paid offset return keeps its refund type, and the partner stays while
    // it is paid or has lines taken from other bills (LinkField not empty).
    // Returns whether such lines stand on it.
    bool ShowState(QLabel *settled, TDBEditQm *partner, bool readOnly, const char *linkField);

private:
    // The header columns of the refund that the purchase and the sales
    // return have alike, bound to the bill's header when read.
    struct Header
    {
        fields::Int NoType{"NoType"};
        fields::Text Fkfs{"Fkfs"};
        fields::Num J_JEHSSUM{"J_JEHSSUM"};
        fields::Num J_JEFK{"J_JEFK"};
        fields::Num J_JEWF{"J_JEWF"};
    };
    Header header() const;

    std::optional<int> savedType() const;
    void OfferTypes(bool withUnsaveable);
    QStringList m_typeTexts;

    TQmBillData &m_bill;
    TDataSetQm *m_methods;
    TDataSetQm *m_accounts;
    std::unique_ptr<TDataSourceQm> m_methodSource, m_accountSource;
    TDBComboBoxQm *m_noType = nullptr;
    TDBLookupComboboxQm *m_fkfs = nullptr;
    QLabel *m_fkfsLabel = nullptr;
    QLabel *m_accountLabel = nullptr;
};
