#include "trade/TradeForms.h"

#include "core/QmFormClasses.h"
#include "trade/BillCheckoutFr.h"
#include "trade/BillJHFr.h"
#include "trade/BillJHOrderFr.h"
#include "trade/BillJHTHFr.h"
#include "trade/BillXSTHFr.h"
#include "trade/BillXSDeliverFr.h"
#include "trade/BillXSFr.h"
#include "trade/BillXSShipmentFr.h"
#include "trade/BillXSTcRateFr.h"
#include "trade/BillXsPayFr.h"
#include "trade/QmAccountClosingFr.h"

void RegisterTradeForms()
{
    RegisterFormClasses({FormClassOf<TBillXS>(), FormClassOf<TBillCheckout>(), FormClassOf<TBillXsPay>(),
                         FormClassOf<TQmAccountClosing>(), FormClassOf<TBillJH>(), FormClassOf<TBillJHTH>(),
                         FormClassOf<TBillXSTH>(), FormClassOf<TBillJHOrder>(), FormClassOf<TBillXSDeliver>(),
                         FormClassOf<TBillXSTcRate>(), FormClassOf<TBillXSShipment>()});
}
