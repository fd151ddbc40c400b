#pragma once

#include "documents/PromotionPrice.h"

#include <QString>

#include <functional>
#include <vector>

class TQmBillBase;

// How a sales line is priced beyond the bill's price type: the promotion or
// special price of the hour, the default discount, the loose price below a
// whole pack, and the warnings of a price typed below the lowest price or
// the cost. The delivery and the return share them.
namespace salesprice {

using promotion::DiscountRule;
using promotion::InTimeWindow;
using promotion::Special;
using promotion::TakeSpecial;

// The promotion or special price of the current line's goods, unit and
// warehouse, unless the header's customer is left out of promotions.
void TakeActiveSpecial(TQmBillBase &bill, DiscountRule rule);

// The first of the goods' own discount, its category's and the user's that is
// not 0.
double DefaultDiscount(double goods, double category, double user);
// The current line's StopZK and default discount from its goods row.
void TakeDefaultDiscount(TQmBillBase &bill, double userDiscount);

// Below the pack factor in the goods' model text ("1*12": 12) a line sells at the
// goods' loose price D_SJ1 when it has one.
void TakePackPrice(TQmBillBase &bill);

// The bill's price type follows the price level its header holds for the
// customer (PriceTypeXS), where the price-type combo is bound to no field of
// its own; a level the combo does not offer is still the one lines take.
void FollowPriceLevel(TQmBillBase &bill);
// The header takes the customer's price level (KhdanEx.PriceTypeXS), and the
// bill's price type follows it.
void TakeCustomerPriceLevel(TQmBillBase &bill);

// Whether the current line is a promotion or special line (its price stays).
bool LineKeepsPrice(const TQmBillBase &bill);

// A sales line's price in its order: the promotion or special price of the
// hour, which the line then keeps; else the default discount, the bill's own
// pricing (BasePrice), and the loose price below a pack where the account
// prices by it (PackPrice). The delivery and the return differ in the rule
// of a special price's discount only.
void TakeLinePrice(TQmBillBase &bill, DiscountRule rule, double userDiscount, bool packPrice,
                   const std::function<void()> &basePrice);

// The warnings of a typed price: below the lowest sale price, at or below the
// purchase price, at or below the cost of the line unit. Each is a message
// key with its reference price, or empty.
struct Warning {
    QString key;
    double reference = 0;
};
struct WarnInput {
    double price = 0;
    double lowest = 0;     // D_SJDN
    double purchase = 0;   // D_JH
    double unitCost = 0;   // D_COST_PRICE × HpUnitRate
    bool lowestOn = false;
    bool costOn = false;
};
std::vector<Warning> PriceWarnings(const WarnInput &in);
// The yellow mark of a line sold below its cost or lowest price.
bool BelowCostOrLowest(double price, double lowest, double unitCost);

}  // namespace salesprice
