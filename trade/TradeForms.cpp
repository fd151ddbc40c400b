#include "trade/TradeForms.h"

#include "core/QmFormClasses.h"
#include "trade/BillCheckoutFr.h"
#include "trade/BillJHFr.h"
#include "trade/BillJHOrderFr.h"
#include "trade/BillJHQuoteFr.h"
#include "trade/BillJHTHFr.h"
#include "trade/BillXSTHFr.h"
#include "trade/BillXSDeliverFr.h"
#include "trade/BillXSFr.h"
#include "trade/BillPSRequisitionFr.h"
#include "trade/BillXSOrderFr.h"
#include "trade/BillXSPickFr.h"
#include "trade/BillXSQuoteFr.h"
#include "trade/BillXSShipmentFr.h"
#include "trade/BillXSTcRateFr.h"
#include "trade/BillXsPayFr.h"
#include "trade/BillZCFr.h"
#include "trade/QmAccountClosingFr.h"

void RegisterTradeForms()
{
    RegisterFormClasses({FormClassOf<TBillXS>(), FormClassOf<TBillCheckout>(), FormClassOf<TBillXsPay>(),
                         FormClassOf<TQmAccountClosing>(), FormClassOf<TBillJH>(), FormClassOf<TBillJHTH>(),
                         FormClassOf<TBillXSTH>(), FormClassOf<TBillJHOrder>(), FormClassOf<TBillXsQuote>(),
                         FormClassOf<TBillJHQuote>(), FormClassOf<TBillXSOrder>(), FormClassOf<TBillXSPick>(),
                         FormClassOf<TBillPSRequisition>(), FormClassOf<TBillXSDeliver>(),
                         FormClassOf<TBillXSTcRate>(), FormClassOf<TBillXSShipment>(), FormClassOf<TBillZc>()});
}
