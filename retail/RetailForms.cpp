#include "retail/RetailForms.h"

#include "core/QmFormClasses.h"
#include "core/SysPublicFx.h"
#include "retail/BillPOSBillFr.h"
#include "retail/BillPOSPromotionFr.h"
#include "retail/Item_PosPcFr.h"
#include "retail/PosDayStatFr.h"
#include "retail/PosOptionSetFr.h"
#include "retail/QmScalePluFr.h"
#include "retail/Item_KhVIPGenFr.h"
#include "retail/Item_KhVipCardTypeEditFr.h"
#include "retail/Item_KhVipCardTypeFr.h"
#include "retail/Item_KhVipCardsOutFr.h"
#include "retail/QmCouponFr.h"
#include "retail/QmCouponGenFr.h"

namespace {

std::vector<TFormClass> retailForms()
{
    return {FormClassOf<TItem_KhVipCardType>(), FormClassOf<TItem_KhVipCardTypeEdit>(),
            FormClassOf<TItem_KhVipCardsOut>(), FormClassOf<TItem_KhVIPGen>(),
            FormClassOf<TQmCoupon>(),           FormClassOf<TQmCouponGen>(),
            FormClassOf<TBillPosBill>(),        FormClassOf<TPosDayStat>(),
            FormClassOf<Titem_PosPc>(),         FormClassOf<TBillPosPromotion>(),
            FormClassOf<TQmScalePlu>(),         FormClassOf<TPosOptionSet>()};
}

void showMemberCards(int mode)
{
    switch (mode) {
    case 1: ShowKhVipRefill(); break;
    case 2: ShowKhVipJFAdj(); break;
    default: ShowKhVipCardsOut(); break;
    }
}

}  // namespace

void RegisterRetailForms()
{
    RegisterFormClasses(retailForms());
    ShowKhVipCardsOutHook = showMemberCards;
}

void UnregisterRetailForms()
{
    ShowKhVipCardsOutHook = nullptr;
    UnregisterFormClasses(retailForms());
}
