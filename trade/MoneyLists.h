#pragma once

#include <QString>

#include <memory>

class QObject;
class TDataSetQm;
class TDataSourceQm;
class TQmSession;
class TDBLookupComboboxQm;

// The settlement methods and accounts a money bill picks from, with their
// data sources, made as children of the bill (so found by their names).
struct TMoneyLists
{
    explicit TMoneyLists(QObject *owner);
    ~TMoneyLists();

    TDataSetQm *SqlFkFs;
    TDataSetQm *SqlAccount;
    std::unique_ptr<TDataSourceQm> DatFkfs, DatAccount;

    // The methods as the session holds them (else read), the accounts read.
    void Open();
    // The method combo shows the name and the amount limit, the account
    // combo the name and the type, each keyed by the name.
    void Bind(TDBLookupComboboxQm *method, TDBLookupComboboxQm *account);
    // The account a method brings: the first of the user's own accounts
    // (his RgAccName, or none where the bill does not keep him to them) when
    // he is kept to some, else the method's.
    QString AccountOf(const QString &method, const QString &ownAccounts) const;
};

// The customers a money bill may name: customers and members (item type 5
// and above); a user kept to some branches sees, of the special rows, only
// the branches under his own.
QString CustomerPartnerCondition(const TQmSession &session);
