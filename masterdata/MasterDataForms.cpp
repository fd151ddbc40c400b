/*
 * Makes the master-data windows known to the application by their class and takes them back at the
 * end. Both public functions go through one list, so what is registered and what is removed can't
 * drift apart.
 */
#include "masterdata/MasterDataForms.h"

#include "core/QmFormClasses.h"
#include "masterdata/BillHPPriceADJFr.h"
#include "masterdata/ItemTypeCkFr.h"
#include "masterdata/ItemTypeDeptFr.h"
#include "documents/ItemTypeFr.h"
#include "masterdata/ItemTypeHpFr.h"
#include "masterdata/ItemTypeKhFr.h"
#include "masterdata/Item_GysPriceFR.h"
#include "masterdata/Item_GysdanFr.h"
#include "masterdata/Item_HpdanBarcodeFr.h"
#include "masterdata/Item_HpdanEdit2Fr.h"
#include "masterdata/Item_HpdanFr.h"
#include "masterdata/Item_HpdanExFr.h"
#include "documents/QmItemDataFx.h"
#include "documents/QmItemEditFx.h"
#include "masterdata/Item_KhPriceFr.h"
#include "masterdata/Item_KhdanEditFr.h"
#include "masterdata/Item_KhTypeHpFr.h"
#include "masterdata/Item_KhdanFr.h"
#include "masterdata/Item_PriceHpFR.h"
#include "masterdata/Item_RydanFr.h"
#include "masterdata/RyAttrFr.h"

namespace {

// The only place to add a new master-data window; its header must be included above. The list is
// built anew at each call, so it holds no state between registering and removing.
std::vector<TFormClass> masterDataForms()
{
    return {FormClassOf<TQmItemData>(), FormClassOf<TQmItemEdit>(),   FormClassOf<TItemType>(),
            FormClassOf<TItemTypeCk>(), FormClassOf<TItemTypeHp>(),   FormClassOf<TItemTypeKh>(),
            FormClassOf<TItemTypeDept>(), FormClassOf<TItem_Gysdan>(), FormClassOf<TItem_Hpdan>(), FormClassOf<TItem_HpdanEx>(),
            FormClassOf<TItem_HpdanBarcode>(), FormClassOf<TItem_HpdanEdit2>(), FormClassOf<TItem_KhPrice>(),
            FormClassOf<TItem_GysPrice>(), FormClassOf<TItem_Khdan>(), FormClassOf<TItem_KhdanEdit>(),
            FormClassOf<TItem_PriceHp>(), FormClassOf<TItem_KhTypeHP>(), FormClassOf<TBillHPPriceADJ>(),
            FormClassOf<TItem_Rydan>(), FormClassOf<TRyAttr>()};
}

}  // namespace

void RegisterMasterDataForms()
{
    RegisterFormClasses(masterDataForms());
}

// Hands over the same classes as the registration, built from the same list.
void UnregisterMasterDataForms()
{
    UnregisterFormClasses(masterDataForms());
}
