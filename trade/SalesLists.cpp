/*
 * Gives the sales rules read access to lists that the session holds. A TSalesLists only points at
 * the datasets SysDataSet returns, so its copies share one open state and one current row per
 * list. The queries treat a missing list and a closed one alike, as no match. Sale types that
 * nobody has opened therefore need ReadSaleTypes or RereadSaleTypes before the other sale type
 * methods can find anything.
 */
#include "trade/SalesLists.h"

#include "core/QmDataSetFx.h"
#include "core/SysDataSets.h"

#include <exception>
#include <tuple>

namespace {

// A warehouse's columns in the warehouses' list.
struct WarehouseRow
{
    fields::Text Key_{"Key_"};
    fields::Flag UsePosCXA{"UsePosCXA"};

    explicit WarehouseRow(const TDataSetQm &warehouses) { fields::bindAll(warehouses, std::tie(Key_, UsePosCXA)); }
};

bool readable(const TDataSetQm *list)
{
    return list && list->Active();
}

}  // namespace

TSalesLists TSalesLists::OfSession()
{
    TSalesLists lists;
    lists.SaleTypes = SysDataSet(QStringLiteral("SQLXSType"));
    lists.Salesmen = SysDataSet(QStringLiteral("SqlSales"));
    lists.Warehouses = SysDataSet(QStringLiteral("SqlCkType"));
    lists.BillKinds = SysDataSet(QStringLiteral("SqlBillID"));
    lists.PaymentMethods = SysDataSet(QStringLiteral("SqlFkFs"));
    return lists;
}

bool TSalesLists::ReadSaleTypes() const
{
    if (SaleTypes && !SaleTypes->Active()) {
        // A failed open is swallowed here; callers learn of it from the result, which depends on
        // whether the list is open afterwards.
        try {
            SaleTypes->Open();
        } catch (const std::exception &) {
            // An account set without sale types has none to offer.
        }
    }
    return readable(SaleTypes);
}

bool TSalesLists::RereadSaleTypes() const
{
    if (!SaleTypes)
        return false;
    try {
        // Open after Close forces a fresh read. If it throws, the list stays closed and the result
        // is false.
        SaleTypes->Close();
        SaleTypes->Open();
    } catch (const std::exception &) {
        // An account set without sale types has none to offer.
    }
    return readable(SaleTypes);
}

bool TSalesLists::FindSaleType(const QString &code) const
{
    // On a match the shared list stays on the found row, where a SaleTypeRow then reads its
    // columns.
    return readable(SaleTypes) && SaleTypes->Locate(SaleTypeRow(*SaleTypes).ItemBh.name(), db::Variant(code));
}

QString TSalesLists::DefaultSaleType() const
{
    if (!readable(SaleTypes))
        return {};
    fields::Int mark{"DefaID"};
    mark.bind(*SaleTypes);
    // A list without the DefaID column leaves the handle unbound, and there is no default to look
    // up.
    if (!mark)
        return {};
    const db::Variant def = SaleTypes->Lookup(mark.name(), db::Variant(1), SaleTypeRow(*SaleTypes).ItemBh.name());
    return def.isNull() ? QString() : def.toString();
}

bool TSalesLists::HasSalesman(const QString &code) const
{
    return readable(Salesmen) && Salesmen->Locate(SalesmanRow(*Salesmen).Rybh.name(), db::Variant(code));
}

bool TSalesLists::HasWarehouse(const QString &code) const
{
    return readable(Warehouses) && Warehouses->Locate(WarehouseRow(*Warehouses).Key_.name(), db::Variant(code));
}

bool TSalesLists::WarehouseGivesPromotion(const QString &code) const
{
    if (!readable(Warehouses))
        return false;
    const WarehouseRow row(*Warehouses);
    // The order matters: the column must exist, then Locate moves to the warehouse, and only then
    // does flag() read that warehouse's value.
    return row.UsePosCXA && Warehouses->Locate(row.Key_.name(), db::Variant(code)) && row.UsePosCXA.flag();
}

int TSalesLists::BillKindOf(const QString &billName) const
{
    if (!readable(BillKinds) || billName.isEmpty())
        return -1;
    const db::Variant id = BillKinds->Lookup(QStringLiteral("BillName"), db::Variant(billName), QStringLiteral("BillNaID"));
    return id.isNull() ? -1 : id.toInt();
}

SaleTypeRow::SaleTypeRow(const TDataSetQm &types)
{
    fields::bindAll(types, std::tie(ItemBh, ZK, Rebate, MustLink, UID, pp_spid, pp_SECKEY, pp_token));
}

SalesmanRow::SalesmanRow(const TDataSetQm &salesmen)
{
    fields::bindAll(salesmen, std::tie(Rybh, Rymc, Dept, DeptText));
}
