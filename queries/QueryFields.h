#pragma once
// The fixed columns the query windows read by handle: a query's condition
// rows (its filter companion), the query definitions and the lists a query
// window looks codes up in. Bound where the rows are read (a condition row
// set changes with the query), so that a misspelt column fails to compile.

#include "platform/db/FieldHandle.h"

#include <tuple>

namespace queryfields {

// A condition row of a query: the column it filters, the value typed, the
// text shown for it, the choices offered and the table it belongs to.
struct Condition
{
    fields::Text Col_Field{"Col_Field"};
    fields::Text Col_Value{"Col_Value"};
    fields::Text Col_Text{"Col_Text"};
    fields::Text Col_KeyList{"Col_KeyList"};
    fields::Text Col_PickList{"Col_PickList"};
    fields::Text Col_TableName{"Col_TableName"};

    Condition() = default;
    explicit Condition(const db::DataSet &ds) { Bind(ds); }
    auto all() { return std::tie(Col_Field, Col_Value, Col_Text, Col_KeyList, Col_PickList, Col_TableName); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// A node of a code tree (warehouses, goods kinds): its key, name and
// whether it is out of use.
struct TreeNode
{
    fields::Text Key_{"Key_"};
    fields::Text Text{"Text"};
    fields::Flag StopUse{"StopUse"};

    TreeNode() = default;
    explicit TreeNode(const db::DataSet &ds) { Bind(ds); }
    auto all() { return std::tie(Key_, Text, StopUse); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

}  // namespace queryfields
