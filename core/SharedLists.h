#pragma once

#include "platform/db/FieldHandle.h"

#include <QString>

class TDataSetQm;

// The lists the session loads once and every window looks codes up in (the
// warehouses, the staff, the bill kinds, the payment methods, ...), each
// named here once. Rule code takes the object as a parameter; windows keep
// one. A list the session does not hold is nullptr; whether it is open is
// the caller's to check, as a list is opened where it is first needed.
class TSharedLists
{
public:
    TDataSetQm *Accounts() const;
    // The account set's options as read at the login.
    TDataSetQm *AccountOptions() const;
    TDataSetQm *BillKinds() const;
    TDataSetQm *Brands() const;
    TDataSetQm *Colors() const;
    // The colours of each colour group, the sizes of each size group.
    TDataSetQm *ColorGroups() const;
    TDataSetQm *SizeGroups() const;
    TDataSetQm *Departments() const;
    TDataSetQm *Genders() const;
    TDataSetQm *GoodsRanges() const;
    // The content of the goods package chosen last.
    TDataSetQm *ChosenPackage() const;
    // The short messages a bill's events send.
    TDataSetQm *MessageRules() const;
    TDataSetQm *PaymentMethods() const;
    // The remark phrases.
    TDataSetQm *Phrases() const;
    // The paper layouts of receipts, the options every till shares.
    TDataSetQm *ReceiptPages() const;
    TDataSetQm *RegisterOptions() const;
    TDataSetQm *SaleTypes() const;
    TDataSetQm *Sizes() const;
    // The staff who sell.
    TDataSetQm *Staff() const;
    TDataSetQm *PhoneTypes() const;
    // The query list the query menus are built from.
    TDataSetQm *Queries() const;
    TDataSetQm *Users() const;
    // The warehouse tree.
    TDataSetQm *Warehouses() const;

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
    // Whether the salesman of the code is in the staff's list.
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

// A salesman's columns in the staff's list.
struct SalesmanRow
{
    fields::Text Rybh{"Rybh"};
    fields::Text Rymc{"Rymc"};
    fields::Text Dept{"Dept"};
    fields::Text DeptText{"DeptText"};

    explicit SalesmanRow(const TDataSetQm &salesmen);
};
