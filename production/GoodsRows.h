#pragma once
// The rows of the goods and of their stock that production bills price and
// fill their lines from (the goods record in one of its units, the bill's
// current goods, a batch in stock), as field handles.

#include "platform/db/FieldHandle.h"

#include <tuple>

namespace goodsrows {

// The goods in one of their units (HpdanEx and the rows made from it): the
// unit, its rate to the base unit and the prices.
struct Goods
{
    fields::Text UnitName{"UnitName"};
    fields::Num UnitRate{"UnitRate"};
    fields::Num Cost_Price{"Cost_Price"};
    fields::Num D_JH{"D_JH"};
    fields::Num D_SJCsMach{"D_SJCsMach"};

    auto all() { return std::tie(UnitName, UnitRate, Cost_Price, D_JH, D_SJCsMach); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// A batch of goods in a warehouse's stock (Inventory).
struct Batch
{
    fields::Text Scpc{"Scpc"};
    fields::Text Scpc2{"Scpc2"};
    fields::Num S_KCSL{"S_KCSL"};

    auto all() { return std::tie(Scpc, Scpc2, S_KCSL); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

template<class Row> Row bound(const db::DataSet &ds)
{
    Row row;
    row.Bind(ds);
    return row;
}

}  // namespace goodsrows
