#pragma once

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
    TDataSetQm *Users() const;
    // The warehouse tree.
    TDataSetQm *Warehouses() const;
};
