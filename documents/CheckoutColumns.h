#pragma once
// The columns the settlement window reads on the bill's header, on its
// settlement lines, on the settlement accounts and on the methods.

#include "documents/BoundColumns.h"
#include "platform/db/FieldHandle.h"

#include <tuple>

namespace checkout {

struct Head
{
    fields::Flag ISOK{"ISOK"};
    fields::Text ItemBh{"ItemBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text SJ{"SJ"};
    fields::Text fkfs{"fkfs"};
    fields::Num J_FkAdvance{"J_FkAdvance"};
    fields::Num J_FkJEPay{"J_FkJEPay"};
    fields::Num J_FkVIP{"J_FkVIP"};

    auto all() { return std::tie(ISOK, ItemBh, Ckbh, zdrbh, SJ, fkfs, J_FkAdvance, J_FkJEPay, J_FkVIP); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// A settlement line of the bill.
struct AccLine
{
    fields::Guid IdenGuid{"IdenGuid"};
    fields::Text AccName{"AccName"};
    fields::Int AccType{"AccType"};
    fields::Num J_Gat{"J_Gat"};
    fields::Num J_Back{"J_Back"};

    auto all() { return std::tie(IdenGuid, AccName, AccType, J_Gat, J_Back); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// A settlement account (Item_Account).
struct Account
{
    fields::Guid IdenGuid{"IdenGuid"};
    fields::Text ItemName{"ItemName"};
    fields::Int AccType{"AccType"};
    fields::Flag Getback{"Getback"};

    auto all() { return std::tie(IdenGuid, ItemName, AccType, Getback); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// A settlement method (item_fkfs) and the account it pays into.
struct Method
{
    fields::Text AccName{"AccName"};

    auto all() { return std::tie(AccName); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

}  // namespace checkout
