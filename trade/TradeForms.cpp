/*
 * Makes the trade forms known to the program's form class registry, which lets code elsewhere
 * reach them without including their headers. The form headers are included only so that
 * FormClassOf can be given each class.
 */
#include "trade/TradeForms.h"

#include "core/QmFormClasses.h"
#include "trade/BillAcBorrowPayFr.h"
#include "trade/BillEarnOtherFr.h"
#include "trade/BillJHAdjFr.h"
#include "trade/BillJHFr.h"
#include "trade/BillJHOrderFr.h"
#include "trade/BillJHPayFr.h"
#include "trade/BillJHQuoteFr.h"
#include "trade/BillJHTHFr.h"
#include "trade/BillMoveMoneyFr.h"
#include "trade/BillPSRequisitionFr.h"
#include "trade/BillPayOtherFr.h"
#include "trade/BillWasteBookFr.h"
#include "trade/BillWasteBookGysFr.h"
#include "trade/BillXSAdjFr.h"
#include "trade/BillXSDeliverFr.h"
#include "trade/BillXSFr.h"
#include "trade/BillXSOrderFr.h"
#include "trade/BillXSPickFr.h"
#include "trade/BillXSQuoteFr.h"
#include "trade/BillXSShipmentFr.h"
#include "trade/BillXSTHFr.h"
#include "trade/BillXSTcRateFr.h"
#include "trade/BillXsPayFr.h"
#include "trade/Item_AccountFr.h"
#include "trade/Item_FcCheckFr.h"
#include "trade/Item_FkfsFr.h"
#include "trade/Item_GysdanQcFr.h"
#include "trade/Item_KhdanQcFr.h"
#include "trade/BillZCFr.h"
#include "trade/QmAccountClosingFr.h"

// Has to run before any of these forms is requested by its class name.
void RegisterTradeForms()
{
    // One call passes the whole list, with one entry for each form header included above. A new
    // trade form needs both its include and an entry here; the include alone registers nothing.
    // The class name can differ in case from its header, as with TBillXsQuote in BillXSQuoteFr.h
    // or TBillZc in BillZCFr.h, so take the spelling from the class declaration.
    RegisterFormClasses({FormClassOf<TBillXS>(), FormClassOf<TBillXsPay>(), FormClassOf<TBillJHPay>(),
                         FormClassOf<TQmAccountClosing>(), FormClassOf<TBillJH>(), FormClassOf<TBillJHTH>(),
                         FormClassOf<TBillXSTH>(), FormClassOf<TBillJHOrder>(), FormClassOf<TBillXsQuote>(),
                         FormClassOf<TBillJHQuote>(), FormClassOf<TBillXSOrder>(), FormClassOf<TBillXSPick>(),
                         FormClassOf<TBillPSRequisition>(), FormClassOf<TBillXSDeliver>(),
                         FormClassOf<TBillXSTcRate>(), FormClassOf<TBillXSShipment>(), FormClassOf<TBillEarnOther>(),
                         FormClassOf<TBillPayOther>(), FormClassOf<TBillMoveMoney>(), FormClassOf<TBillAcBorrowPay>(),
                         FormClassOf<TBillXsAdj>(), FormClassOf<TBillJHAdj>(), FormClassOf<TBillWasteBook>(),
                         FormClassOf<TBillWasteBookGys>(), FormClassOf<TItem_Account>(), FormClassOf<TItem_Fkfs>(),
                         FormClassOf<TItem_FcCheck>(), FormClassOf<TItem_KhdanQc>(), FormClassOf<TItem_GysdanQc>(), FormClassOf<TBillZc>()});
}
