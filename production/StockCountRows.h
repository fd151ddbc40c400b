#pragma once
// The rows of a stock count (PD) and of the book stock it froze at its start
// (PDInvenMx, PDInvenRag) that the count's windows read from queries of their
// own, as field handles.

#include "platform/db/FieldHandle.h"

#include <tuple>

namespace stockcount {

// A count: its warehouse (and the warehouse's name, where the query joins
// it), when it started, who started it and whether it has ended.
struct Count
{
    fields::Guid IdenGuid{"IdenGuid"};
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Flag IsPdEnd{"IsPdEnd"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text Ckmc{"Ckmc"};
    fields::Text zdrbh{"zdrbh"};

    auto all() { return std::tie(IdenGuid, BillNo, NDate, IsPdEnd, Ckbh, Ckmc, zdrbh); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// The book stock of goods (of a batch, of a colour and size) as the count
// started.
struct Book
{
    fields::Text Hpbh{"Hpbh"};
    fields::Text Scpc{"Scpc"};
    fields::Text Scpc2{"Scpc2"};
    fields::Num S_KCSL{"S_KCSL"};
    fields::Num S_KCPie{"S_KCPie"};
    fields::Num D_Cost_Price{"D_Cost_Price"};
    fields::Num J_KCJE{"J_KCJE"};

    auto all() { return std::tie(Hpbh, Scpc, Scpc2, S_KCSL, S_KCPie, D_Cost_Price, J_KCJE); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

}  // namespace stockcount
