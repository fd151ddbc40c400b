#pragma once

#include "platform/db/FieldHandle.h"

#include <QString>

class TDataSetQm;

// The account's lists the sales bills' rules read, as the login read them:
// the sale types, the salesmen, the warehouses, the bill kinds and the
// settlement methods. A window takes them once and hands them to the rules
// that need them; a list the account set does not hold is nullptr.
struct TSalesLists
{
    TDataSetQm *SaleTypes = nullptr;
    TDataSetQm *Salesmen = nullptr;
    TDataSetQm *Warehouses = nullptr;
    TDataSetQm *BillKinds = nullptr;
    TDataSetQm *PaymentMethods = nullptr;

    // The lists of the running session.
    static TSalesLists OfSession();

    // The sale types, read when no one has read them yet; false when the
    // account set keeps none.
    bool ReadSaleTypes() const;
    // The sale types read again, as a window does when it opens.
    bool RereadSaleTypes() const;
    // Makes the type of the code the current row of the sale types; false
    // for an unknown type or an unread list.
    bool FindSaleType(const QString &code) const;
    // The type marked as the default (DefaID 1), '' when none is.
    QString DefaultSaleType() const;
    // Whether the salesman of the code is in the list.
    bool HasSalesman(const QString &code) const;
    // Whether the warehouse of the code is in the warehouses' list.
    bool HasWarehouse(const QString &code) const;
    // Whether the shop of the warehouse's code gives the POS promotion's discount.
    bool WarehouseGivesPromotion(const QString &code) const;
    // The kind number of the bill of the form name, or -1.
    int BillKindOf(const QString &billName) const;
};

// A sale type's columns in the sale types' list, bound to it where read
// (the list is read again when a window opens).
struct SaleTypeRow
{
    fields::Text ItemBh{"ItemBh"};
    fields::Num ZK{"ZK"};
    fields::Flag Rebate{"Rebate"};
    fields::Int MustLink{"MustLink"};
    // The marketplace's seller and app ids, and its key and token stored scrambled.
    fields::Text UID{"UID"};
    fields::Text pp_spid{"pp_spid"};
    fields::Text pp_SECKEY{"pp_SECKEY"};
    fields::Text pp_token{"pp_token"};

    explicit SaleTypeRow(const TDataSetQm &types);
};

// A salesman's columns in the salesmen's list.
struct SalesmanRow
{
    fields::Text Rybh{"Rybh"};
    fields::Text Rymc{"Rymc"};
    fields::Text Dept{"Dept"};
    fields::Text DeptText{"DeptText"};

    explicit SalesmanRow(const TDataSetQm &salesmen);
};
