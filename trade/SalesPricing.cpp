/*
 * Prices the current line of a sales bill and keeps the bill's price type in step with its
 * customer. TakeLinePrice is the main path: promotion or special price first, then default
 * discount, the caller's own pricing and the loose price. These steps share the bill's current
 * detail line and the engine's CurrentGoods row, so both must stand on the right goods beforehand.
 * The price level functions work on the header instead, and the warning functions only compare
 * numbers.
 */
#include "trade/SalesPricing.h"

#include "core/QmDataSetFx.h"
#include "core/QmPubUtilsNum.h"
#include "components/edits/DBComboBoxQm.h"
#include "core/QmPubUtils.h"
#include "documents/QmBillBaseFx.h"
#include "documents/QmBillEngine.h"
#include "platform/db/FieldHandle.h"

#include <tuple>

namespace salesprice {

namespace {

// Returns nullptr when the lines have no such column, so callers test the result before use.
db::Field *lineField(const TQmBillBase &bill, const char *name)
{
    return bill.SqlDetail->FindField(QLatin1String(name));
}

// Reads whichever row CurrentGoods stands on; a missing or closed list or an absent column gives
// an empty value instead of an error.
db::Variant goodsValue(TQmBillBase &bill, const char *name)
{
    const TDataSetQm *goods = bill.Engine().CurrentGoods;
    const db::Field *f = goods && goods->Active() ? goods->FindField(QLatin1String(name)) : nullptr;
    return f ? f->value() : db::Variant();
}

}  // namespace

void FollowPriceLevel(TQmBillBase &bill)
{
    TBillPriceType &P = bill.Engine().PriceType;
    const db::Field *level = bill.SqlMaster->FindField(QStringLiteral("PriceTypeXS"));
    // A combo with its own DataField keeps control of the price type, so the header's level is
    // followed only without one.
    if (!P.Exists || !P.DataField.isEmpty() || !level)
        return;
    const QString key = level->asString();
    // The combo first: a key it does not offer leaves it empty, and its
    // change must not take the level away from the lines.
    if (TDBComboBoxQm *combo = bill.PriceTypeCombo())
        combo->setCurrentIndex(int(combo->KeyItems.indexOf(key)));
    P.Value = key;
}

void TakeCustomerPriceLevel(TQmBillBase &bill)
{
    TDataSetQm &M = *bill.SqlMaster;
    // The sales families' headers name the customer and his level alike.
    fields::Text customerCode{"ItemBh"};
    fields::Int headerLevel{"PriceTypeXS"};
    fields::bindAll(M, std::tie(customerCode, headerLevel));
    db::Field *level = headerLevel.field();
    const QString customer = customerCode.trimmed();
    if (!level || customer.isEmpty())
        return;
    TDataSetQm row(nullptr, QStringLiteral("CustomerPriceLevel"));
    // No row for the customer, or a query that does not succeed, leaves both the header and the
    // price type as they were.
    if (OpenSQL(QStringLiteral("SELECT PriceTypeXS FROM KhdanEx WHERE ItemBh=:P1"), {customer}, &row) <= 0)
        return;
    fields::Int customerLevel{"PriceTypeXS"};
    customerLevel.bind(row);
    const db::Variant kind = customerLevel.value();
    if (!(level->value() == kind)) {
        // Only a browsing header needs Edit; one already being inserted or edited stays in that
        // state. An equal level skips the write, so the bill is not put into edit for nothing.
        if (M.State() == db::DataSetState::Browse)
            M.Edit();
        level->setValue(kind);
    }
    // Runs even when the header already held this level, because the engine's price type may still
    // differ from it.
    FollowPriceLevel(bill);
}

void TakeActiveSpecial(TQmBillBase &bill, DiscountRule rule)
{
    promotion::TakeActiveSpecial(bill, rule, promotion::Range::Sales);
}

// Zero means not set, so goods 0, category 95 and user 90 give 95. With all three at 0 the result
// is 0, which TakeDefaultDiscount does not write.
double DefaultDiscount(double goods, double category, double user)
{
    if (goods != 0)
        return goods;
    if (category != 0)
        return category;
    return user;
}

void TakeDefaultDiscount(TQmBillBase &bill, double userDiscount)
{
    const bool stop = goodsValue(bill, "StopZK").toBool();
    if (db::Field *f = lineField(bill, "StopZK"))
        f->setValue(stop);
    db::Field *zk = lineField(bill, "ZK");
    if (!zk)
        return;
    // Goods with StopZK get a discount of 0 whatever defaults exist, so this comes before
    // DefaultDiscount.
    if (stop) {
        zk->setValue(0);
        return;
    }
    const double def = DefaultDiscount(goodsValue(bill, "HpDiscount").toDouble(),
                                       goodsValue(bill, "DiscountHpType").toDouble(), userDiscount);
    // Without a positive default the line keeps the discount it has, and an equal value is not
    // written again.
    if (def > 0 && def != zk->asFloat())
        zk->setValue(def);
}

void TakeLinePrice(TQmBillBase &bill, DiscountRule rule, double userDiscount, bool packPrice,
                   const std::function<void()> &basePrice)
{
    TakeActiveSpecial(bill, rule);
    // Must follow TakeActiveSpecial: a line marked as promotion or special ends here, otherwise
    // the steps below would overwrite its price.
    if (LineKeepsPrice(bill))
        return;
    TakeDefaultDiscount(bill, userDiscount);
    basePrice();
    // Comes after basePrice so that the loose price replaces the price just set, not the other way
    // round.
    if (packPrice)
        TakePackPrice(bill);
}

void TakePackPrice(TQmBillBase &bill)
{
    TDataSetQm &D = *bill.SqlDetail;
    // The sales families' lines, with the goods' pack and model joined to them.
    fields::Text pack{"UnitPack"}, model{"Ggxh"}, goods{"Hpbh"}, unit{"HpUnitName"};
    fields::Num qty{"S_SLUnit"}, price{"D_DJ"};
    fields::bindAll(D, std::tie(pack, model, goods, unit, qty, price));
    // With a model of "1*12", 12 units or more keep the price and 11 go on to the loose price.
    if (!D.CalcUnitPack || pack.isEmpty() || qty.num() >= LastPackFactor(model.text()))
        return;
    TDataSetQm *rows = bill.Engine().CurrentGoods;
    // The price belongs to goods and unit together, so both must match. Locate moves the engine's
    // shared CurrentGoods row.
    if (!rows || !rows->Active() || !rows->Locate(QStringLiteral("Hpbh;UnitName"), {goods.text(), unit.text()}))
        return;
    fields::Num loosePrice{"D_SJ1"};
    loosePrice.bind(*rows);
    const double loose = loosePrice.num();
    if (loose > 0)
        price.set(loose);
}

bool LineKeepsPrice(const TQmBillBase &bill)
{
    const db::Field *promoted = lineField(bill, "IsPromote");
    const db::Field *special = lineField(bill, "IsSpecial");
    return (promoted && promoted->asBoolean()) || (special && special->asBoolean());
}

// Checks run in a fixed order and can all add a warning; a reference of 0 counts as unknown. At a
// price of 10, a lowest price of 10 gives none, while a purchase price of 10 does, since cost
// checks include equality.
std::vector<Warning> PriceWarnings(const WarnInput &in)
{
    std::vector<Warning> out;
    if (in.lowestOn && in.lowest != 0 && in.price < in.lowest)
        out.push_back({QStringLiteral("QmBillData_Hint09"), in.lowest});
    if (in.costOn) {
        if (in.purchase != 0 && in.price <= in.purchase)
            out.push_back({QStringLiteral("QmBillData_Hint07"), in.purchase});
        if (in.unitCost != 0 && in.price <= in.unitCost)
            out.push_back({QStringLiteral("QmBillData_Hint08"), in.unitCost});
    }
    return out;
}

// Stricter than PriceWarnings: a price equal to the cost is not marked, and references must be
// above 0 to count.
bool BelowCostOrLowest(double price, double lowest, double unitCost)
{
    return (unitCost > 0 && price < unitCost) || (lowest > 0 && price < lowest);
}

}  // namespace salesprice
