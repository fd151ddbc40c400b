#include "masterdata/MasterDataForms.h"

#include "core/QmFormClasses.h"
#include "masterdata/ItemTypeCkFr.h"
#include "masterdata/ItemTypeDeptFr.h"
#include "masterdata/ItemTypeFr.h"
#include "masterdata/ItemTypeHpFr.h"
#include "masterdata/ItemTypeKhFr.h"
#include "masterdata/Item_GysdanFr.h"
#include "masterdata/Item_HpdanFr.h"
#include "masterdata/QmItemDataFx.h"
#include "masterdata/QmItemEditFx.h"

namespace {

const char *const kClasses[] = {"TQmItemData", "TQmItemEdit", "TItemType",  "TItemTypeCk",
                                "TItemTypeHp", "TItemTypeKh", "TItemTypeDept", "TItem_Gysdan", "TItem_Hpdan"};

}  // namespace

void RegisterMasterDataForms()
{
    RegisterFormClass<TQmItemData>();
    RegisterFormClass<TQmItemEdit>();
    RegisterFormClass<TItemType>();
    RegisterFormClass<TItemTypeCk>();
    RegisterFormClass<TItemTypeHp>();
    RegisterFormClass<TItemTypeKh>();
    RegisterFormClass<TItemTypeDept>();
    RegisterFormClass<TItem_Gysdan>();
    RegisterFormClass<TItem_Hpdan>();
}

void UnregisterMasterDataForms()
{
    for (const char *name : kClasses)
        UnregisterFormClass(QLatin1String(name));
}
