/*
 * Gives the session's shared lists readable names and answers common questions about them. Each
 * accessor fetches its data set by name through SysDataSet on every call, so the object itself
 * holds no state. The questions first check that the list is there and open, then bind a row
 * struct to it and search by the bound column's name. Except for the two methods that read the
 * sale types, nothing here opens a list: a closed one answers like one without the code. The data
 * sets are shared, so a search that moves the current row moves it for every user of that list.
 */
#include "core/SharedLists.h"

#include "core/QmDataSetFx.h"
#include "core/SysDataSets.h"

#include <exception>
#include <tuple>

namespace {

// The names passed in are the session's keys for the lists; a misspelt one still compiles and
// shows up only at run time.
TDataSetQm *list(const char *name)
{
    return SysDataSet(QLatin1String(name));
}

// A warehouse's columns in the warehouses' list.
struct WarehouseRow
{
    fields::Text Key_{"Key_"};
    fields::Flag UsePosCXA{"UsePosCXA"};

    explicit WarehouseRow(const TDataSetQm &warehouses) { fields::bindAll(warehouses, std::tie(Key_, UsePosCXA)); }
};

// Callers test this before they dereference the pointer or bind a row to it, so it has to stay on
// the left of each &&.
bool readable(const TDataSetQm *list)
{
    return list && list->Active();
}

} // namespace

TDataSetQm *TSharedLists::Accounts() const { return list("SqlAccount"); }
TDataSetQm *TSharedLists::AccountOptions() const { return list("SqlAccountOption"); }
TDataSetQm *TSharedLists::BillKinds() const { return list("SqlBillID"); }
TDataSetQm *TSharedLists::Brands() const { return list("SqlHpBrand"); }
TDataSetQm *TSharedLists::Colors() const { return list("SqlColor"); }
TDataSetQm *TSharedLists::ColorGroups() const { return list("SqlColorGroupMx"); }
TDataSetQm *TSharedLists::SizeGroups() const { return list("SqlSizeGroupMx"); }
TDataSetQm *TSharedLists::Departments() const { return list("SQLDept"); }
TDataSetQm *TSharedLists::Genders() const { return list("SqlHpSex"); }
TDataSetQm *TSharedLists::GoodsRanges() const { return list("SqlHpRange"); }
TDataSetQm *TSharedLists::ChosenPackage() const { return list("SQLModule"); }
TDataSetQm *TSharedLists::MessageRules() const { return list("SQLSMS"); }
TDataSetQm *TSharedLists::PaymentMethods() const { return list("SqlFkFs"); }
TDataSetQm *TSharedLists::Phrases() const { return list("SqlMemo"); }
TDataSetQm *TSharedLists::ReceiptPages() const { return list("SqlPosBillPages"); }
TDataSetQm *TSharedLists::RegisterOptions() const { return list("SqlPosOptionAll"); }
TDataSetQm *TSharedLists::SaleTypes() const { return list("SQLXSType"); }
TDataSetQm *TSharedLists::Sizes() const { return list("SqlSize"); }
TDataSetQm *TSharedLists::Staff() const { return list("SqlSales"); }
TDataSetQm *TSharedLists::PhoneTypes() const { return list("SqlTelType"); }
TDataSetQm *TSharedLists::Queries() const { return list("SqlQuery"); }
TDataSetQm *TSharedLists::Users() const { return list("SqlUserInfo"); }
TDataSetQm *TSharedLists::Warehouses() const { return list("SqlCkType"); }

// A list that is already open is left alone, with its rows and current position; RereadSaleTypes
// is the one that forces a fresh read.
bool TSharedLists::ReadSaleTypes() const
{
    TDataSetQm *types = SaleTypes();
    if (types && !types->Active()) {
        try {
            types->Open();
        } catch (const std::exception &) {
            // An account set without sale types has none to offer.
        }
    }
    // The answer comes from the list's state and not from whether Open was called, so a swallowed
    // failure and a missing list both end as false.
    return readable(types);
}

// Closing discards the rows and the current position for everyone who shares the list, so a caller
// that relies on the current sale type has to find it again.
bool TSharedLists::RereadSaleTypes() const
{
    TDataSetQm *types = SaleTypes();
    if (!types)
        return false;
    try {
        types->Close();
        types->Open();
    } catch (const std::exception &) {
        // An account set without sale types has none to offer.
    }
    return readable(types);
}

// Locate leaves the found row current, which is how a caller gets at the other columns of that
// type.
bool TSharedLists::FindSaleType(const QString &code) const
{
    TDataSetQm *types = SaleTypes();
    return readable(types) && types->Locate(SaleTypeRow(*types).ItemBh.name(), db::Variant(code));
}

QString TSharedLists::DefaultSaleType() const
{
    TDataSetQm *types = SaleTypes();
    if (!readable(types))
        return {};
    fields::Int mark{"DefaID"};
    mark.bind(*types);
    // Without a bound DefaID column there is nothing to search by, so the list counts as having no
    // default.
    if (!mark)
        return {};
    // Searches for the row whose DefaID is 1 and returns its ItemBh; a NULL result, as when no row
    // is marked, becomes an empty string.
    const db::Variant def = types->Lookup(mark.name(), db::Variant(1), SaleTypeRow(*types).ItemBh.name());
    return def.isNull() ? QString() : def.toString();
}

// Uses Locate as well, so a hit also changes the current row of the shared staff list.
bool TSharedLists::HasSalesman(const QString &code) const
{
    TDataSetQm *staff = Staff();
    return readable(staff) && staff->Locate(SalesmanRow(*staff).Rybh.name(), db::Variant(code));
}

bool TSharedLists::HasWarehouse(const QString &code) const
{
    TDataSetQm *warehouses = Warehouses();
    return readable(warehouses) && warehouses->Locate(WarehouseRow(*warehouses).Key_.name(), db::Variant(code));
}

// False covers several cases alike: an unread list, a list without the flag's column, an unknown
// code and a flag that is off.
bool TSharedLists::WarehouseGivesPromotion(const QString &code) const
{
    TDataSetQm *warehouses = Warehouses();
    if (!readable(warehouses))
        return false;
    const WarehouseRow row(*warehouses);
    // The order matters: the handle is tested first, then Locate makes the warehouse's row
    // current, and only then does flag() read that row's value. Read earlier, it would belong to
    // whichever row was current before.
    return row.UsePosCXA && warehouses->Locate(row.Key_.name(), db::Variant(code)) && row.UsePosCXA.flag();
}

int TSharedLists::BillKindOf(const QString &billName) const
{
    TDataSetQm *kinds = BillKinds();
    // An empty name is turned away before the search, so it cannot match a row whose BillName is
    // blank.
    if (!readable(kinds) || billName.isEmpty())
        return -1;
    const db::Variant id = kinds->Lookup(QStringLiteral("BillName"), db::Variant(billName), QStringLiteral("BillNaID"));
    return id.isNull() ? -1 : id.toInt();
}

// The handles are tied to the data set given here, so a row struct is built where it is needed and
// not kept across a reread.
SaleTypeRow::SaleTypeRow(const TDataSetQm &types)
{
    fields::bindAll(types, std::tie(ItemBh, ZK, Rebate, MustLink, UID, pp_spid, pp_SECKEY, pp_token));
}

SalesmanRow::SalesmanRow(const TDataSetQm &salesmen)
{
    fields::bindAll(salesmen, std::tie(Rybh, Rymc, Dept, DeptText));
}
