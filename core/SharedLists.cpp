#include "core/SharedLists.h"

#include "core/SysDataSets.h"

#include <QString>

namespace {

TDataSetQm *list(const char *name)
{
    return SysDataSet(QLatin1String(name));
}

} // namespace

TDataSetQm *TSharedLists::Accounts() const { return list("SqlAccount"); }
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
TDataSetQm *TSharedLists::Users() const { return list("SqlUserInfo"); }
TDataSetQm *TSharedLists::Warehouses() const { return list("SqlCkType"); }
