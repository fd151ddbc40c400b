/*
 * Connects the retail windows to the rest of the program in two ways: form classes that can be
 * looked up by name, and hook pointers through which other code opens a window without including
 * its header. Registering and unregistering mirror each other and share one class list.
 */
#include "retail/RetailForms.h"

#include "core/QmFormClasses.h"
#include "core/QmFormFx.h"
#include "core/SysPublicFx.h"
#include "retail/BillPOSBillFr.h"
#include "retail/BillPOSPromotionFr.h"
#include "retail/Item_PosPcFr.h"
#include "retail/Item_PosRunsFr.h"
#include "retail/PosDayStatFr.h"
#include "retail/PosOptionSetFr.h"
#include "retail/QmScalePluFr.h"
#include "retail/Item_KhVIPGenFr.h"
#include "retail/Item_KhVipCardTypeEditFr.h"
#include "retail/Item_KhVipCardTypeFr.h"
#include "retail/Item_KhVipCardsOutFr.h"
#include "retail/Item_KhdanCareFr.h"
#include "retail/Item_KhdanWarrFr.h"
#include "retail/Item_MsgFr.h"
#include "retail/Item_MsgSendFr.h"
#include "retail/Item_TelAngelFr.h"
#include "retail/Item_TelIncomingFr.h"
#include "retail/QmCouponFr.h"
#include "retail/QmCouponGenFr.h"
#include "retail/QmSMSSendFr.h"
#include "retail/QmUniPayFr.h"

#include <QComboBox>

namespace {

// Both registering and unregistering call this, so a window added here is also taken back at the
// end.
std::vector<TFormClass> retailForms()
{
    return {FormClassOf<TItem_KhVipCardType>(), FormClassOf<TItem_KhVipCardTypeEdit>(),
            FormClassOf<TItem_KhVipCardsOut>(), FormClassOf<TItem_KhVIPGen>(),
            FormClassOf<TQmCoupon>(),           FormClassOf<TQmCouponGen>(),
            FormClassOf<TItem_Msg>(),           FormClassOf<TItem_MsgSend>(),
            FormClassOf<TItem_TelAngel>(),      FormClassOf<TItem_TelIncoming>(),
            FormClassOf<TItem_KhdanCare>(),     FormClassOf<TItem_KhdanWarr>(),
            FormClassOf<TBillPosBill>(),        FormClassOf<TPosDayStat>(),
            FormClassOf<Titem_PosPc>(),         FormClassOf<TBillPosPromotion>(),
            FormClassOf<TQmScalePlu>(),         FormClassOf<TPosOptionSet>(),
            FormClassOf<TItem_PosRuns>(),       FormClassOf<TQmSMSSend>(),          FormClassOf<TQmUniPay>()};
}

void showMemberCards(int mode)
{
    // Mode 1 opens the refill, mode 2 the points change; any other value, 0 included, opens the
    // card window itself.
    switch (mode) {
    case 1: ShowKhVipRefill(); break;
    case 2: ShowKhVipJFAdj(); break;
    default: ShowKhVipCardsOut(); break;
    }
}

// A new caller window per call, owned by the main window, left open until
// the clerk closes it.
void showCaller(QWidget *owner, const QString &number)
{
    auto *window = CreateForm(new TItem_TelAngel(owner));
    // No pointer to the window is kept, so closing must delete it; otherwise each closed call
    // would stay hidden in memory until its owner is destroyed.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->DBComboBoxCallID->setCurrentText(number);
    window->RefreshCallInfo(number);
    window->show();
}

}  // namespace

void RegisterRetailForms()
{
    RegisterFormClasses(retailForms());
    // Each hook set here needs its reset in UnregisterRetailForms.
    ShowKhVipCardsOutHook = showMemberCards;
    ShowKhdanCareHook = ShowKhdanCare;
    ShowCallerHook = showCaller;
    ShowSMSSendHook = ShowSMSSend;
}

void UnregisterRetailForms()
{
    // The hooks are cleared before the classes go, so none still points to an opener once the
    // windows are unregistered.
    ShowKhVipCardsOutHook = nullptr;
    ShowKhdanCareHook = nullptr;
    ShowCallerHook = nullptr;
    ShowSMSSendHook = nullptr;
    UnregisterFormClasses(retailForms());
}
