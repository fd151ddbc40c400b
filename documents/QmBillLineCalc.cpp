/*
 * Recalculates a bill line when one of its fields changes, and looks up or checks the values that
 * depend on its warehouse and goods. DetailFieldChange takes the change first: warehouse,
 * production date and size have short branches of their own, and the rest runs through a fixed row
 * of steps from quantity over price and amount to tax, cost and package. The steps pass results on
 * through the line's fields in m_line and a LineChange that lives for one call, so a step can rely
 * on nothing but what earlier steps wrote. Features and Options decide which steps act. Hooks hand
 * stock display, price lookup and package work to the owner of the engine.
 */
#include "documents/QmBillEngine.h"

#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsNum.h"
#include "core/QmVCLUtils.h"
#include "core/SharedLists.h"
#include "platform/db/FieldHandle.h"
#include "platform/ui/MessageBox.h"

#include <algorithm>
#include <cmath>

using bill::flag;
using bill::num;
using bill::put;
using bill::roundTo;
using bill::str;

namespace {

bool isEditing(const db::DataSet &ds)
{
    return ds.State() == db::DataSetState::Edit || ds.State() == db::DataSetState::Insert;
}

// Compares addresses, not names. Null entries are passed over, so a null f never matches a line
// field that is not bound.
bool oneOf(const db::Field *f, std::initializer_list<const db::Field *> fields)
{
    for (const db::Field *g : fields)
        if (g && f == g)
            return true;
    return false;
}

// Cutting of a discounted price or amount, bound for `target`, by the bill
// kind's loss type.
double cutByLosType(double v, int losType, const db::Field *target)
{
    // Types 1 and 2 use fixed digits, none and one, whatever column the value is bound for; type 3
    // alone takes its digits from the target. Any other type passes the value through.
    switch (losType) {
    case 1: return RoundDec(v, 0);
    case 2: return RoundDec(v, 1);
    case 3: return bill::cutTo(target, v);
    default: return v;
    }
}

}  // namespace

// Walks the target's fields, not the list, and fills those the list names either singly or through
// a "table.*" entry. Fields the link does not have, and read-only ones, keep their value.
void bill::copyLinkedFields(db::DataSet &target, const QString &fieldList, const db::DataSet &link)
{
    const QStringList items = fieldList.split(u';', Qt::SkipEmptyParts);
    for (int i = 0; i < target.FieldCount(); ++i) {
        db::Field &f = target.fieldAt(i);
        // A field without an origin table cannot match a "table.*" entry, so its own name must be
        // in the list.
        if (f.originTable().isEmpty()) {
            if (items.contains(f.fieldName(), Qt::CaseInsensitive) && !f.readOnly())
                if (const db::Field *source = link.FindField(f.fieldName()))
                    f.setValue(source->value());
            continue;
        }
        QString table = f.originTable();
        // Reduces the origin to the bare table name the list uses: "dbo.Inventory" becomes
        // "Inventory" and then matches "Inventory.*".
        if (table.startsWith(QLatin1String("dbo."), Qt::CaseInsensitive))
            table = table.mid(4);
        table = table.section(u'.', 0, 0);
        if (!items.contains(f.fieldName(), Qt::CaseInsensitive)
            && !items.contains(table + QLatin1String(".*"), Qt::CaseInsensitive))
            continue;
        // The target may carry the column under an alias; when the link has no field of that name,
        // the name of the origin column is tried.
        const db::Field *source = link.FindField(f.fieldName());
        if (!source && !f.originColumn().isEmpty())
            source = link.FindField(f.originColumn());
        if (source && !f.readOnly())
            f.setValue(source->value());
    }
}

// The digits come from the size of a BCD field; for other types, and for null, RoundDec is called
// with 0 digits. cutTo differs here: it has rules of its own for currency and floating fields.
double bill::roundTo(const db::Field *f, double v)
{
    const bool bcd = f && (f->dataType() == db::FieldType::BCD || f->dataType() == db::FieldType::FMTBcd);
    return RoundDec(v, bcd ? f->size() : 0);
}

double bill::cutTo(const db::Field *f, double v)
{
    if (f && (f->dataType() == db::FieldType::BCD || f->dataType() == db::FieldType::FMTBcd))
        return CutDec(v, f->size());
    if (f && f->dataType() == db::FieldType::Currency)
        return CutDec(v, 4);
    // Counts the digits before the decimal point, so that the cut keeps about the 15 significant
    // digits a double holds: 1234.5 has 4 and is cut at 11 decimals. Zero and non-finite values
    // are taken as one digit, because their logarithm could not be turned into an int.
    const int whole = v == 0 || !std::isfinite(v) ? 1 : static_cast<int>(std::floor(std::log10(std::fabs(v)))) + 1;
    // A value with more than 15 whole digits would give a negative count; it is cut at 0 decimals
    // instead.
    return CutDec(v, std::max(0, 15 - whole));
}

// What the steps of one change share: the field changed and what the early
// steps read once for the later ones.
struct TQmBillEngine::LineChange
{
    // A reference to the caller's field, so a LineChange must not outlive the DetailFieldChange
    // call that made it. Steps compare its address to learn what was typed.
    db::Field &F;
    QString name;
    bool isQty = false;
    // second-unit pricing
    bool U = false;
    // tax type, discount rate, tax factor
    int T = 0;
    // The discount as a factor: a ZK of 85 gives 0.85, and no discount gives 1. taxFactor works
    // alike: a rate of 13 gives 1.13.
    double R = 1;
    double taxFactor = 1;
    bool taxOrZk = false;
    bool giftLine = false;
};

// The line calculation. Its order is what every derived bill builds on: the
// early branches, then the general steps in their order. A step that
// writes takes the change handler off what it writes, so one user change runs
// the chain once; the writes that must run the chain again say so.
void TQmBillEngine::DetailFieldChange(db::Field &F)
{
    // A nested line list (materials under a product line) hands its warehouse
    // here: that list's own line takes the warehouse's name and stock.
    if (&F.dataSet() != &Detail) {
        // Any other field of a nested list is ignored; its changes do not touch the product line's
        // calculation.
        if (F.fieldName().compare(QLatin1String("Ckbh"), Qt::CaseInsensitive) == 0) {
            BillLineFields nested;
            // Bound afresh to the nested list, so warehouseChanged writes to that list's line and
            // not to the product line behind m_line.
            nested.Bind(F.dataSet());
            warehouseChanged(nested, F.dataSet());
        }
        return;
    }
    const BillLineFields &L = m_line;
    const BillFeatures &B = Features;
    const BillOptions &O = Options;

    // ---- early branches ----
    if (&F == L.Gifts) {
        // No return here, unlike the other early branches: the gift flag changes the amounts, so
        // the general steps must still run.
        giftChanged(F);
    } else if (&F == L.SCDate) {
        expiryFollowsProductionDate(F);
        return;
    } else if (&F == L.Ckbh) {
        warehouseChanged(L, Detail);
        return;
    } else if (oneOf(&F, {L.HpLen, L.HpWidth, L.HpHeight, L.HpDensity})) {
        // The general steps are not skipped for good: the area and weight written there start runs
        // of their own.
        areaAndWeightFollowSize();
        return;
    }

    // ---- general branch ----
    LineChange c{F, F.fieldName(), oneOf(&F, {L.S_SLUnit, L.S_SL})};

    // Brings the two quantities into step before anything reads them; the later steps use S_SL and
    // S_SLUnit side by side.
    qtyCalc(Detail, L.Rate, L.S_SLUnit, L.S_SL, &F);
    // Comes before the price steps, so that an amount typed without a quantity is refused before a
    // price is reckoned from it.
    amountNeedsQuantity(c);
    // pieces stay as typed once the quantity is typed on a line with pieces
    if (c.isQty && L.S_PRate && num(L.S_Pie) != 0)
        L.S_PRate->OnChange = {};
    // Measures may rewrite the quantity through secondUnitStep, so they have to come before
    // rebate, counted quantity, prices and amounts, which read it.
    modulesStep(c);
    measuresStep(c);
    rebateStep(c);
    countedQtyStep(c);
    if (hooks.UpdateKcCur)
        hooks.UpdateKcCur(c.name);
    c.U = B.FCalcUnitEx && O.PiUseUnitExCalc;
    // Must run before c.R is set, since it may write a new ZK. A discounted amount of 80 typed
    // against an amount of 100 sets ZK to 80, and the next lines then read R as 0.8.
    priceFromTypedAmount(c);
    c.T = TaxType();
    c.R = B.FCalcZk && num(L.ZK) > 0 ? num(L.ZK) / 100 : 1;
    c.taxFactor = 1 + num(L.TaxRate) / 100;
    c.taxOrZk = oneOf(&F, {L.TaxRate, L.ZK});
    // From here each price feeds the next: net price, discounted price, tax-inclusive price, then
    // the amount. Moving one up would make it work with the value from before the change.
    netPriceStep(c);
    discountedPriceStep(c);
    taxInclusivePriceStep(c);
    amountStep(c);
    c.giftLine = B.FCalcGift && flag(L.Gifts);
    // The returned base is what the tax is reckoned on: the discounted amount where discounts
    // apply, less any shop discounts.
    const double taxBase = discountedAmountStep(c);
    taxStep(c, taxBase);
    // Follows the amount steps because the margin is taken from the sales amount they have just
    // written.
    costStep(c);
    // stock shortage while typing
    if (B.FCalcKcWar && !Detail.ControlsDisabled())
        stockWarning(F);
    // Runs last, so that the package hooks see a finished line.
    packagesStep(c);
}

void TQmBillEngine::giftChanged(db::Field &F)
{
    const BillLineFields &L = m_line;
    if (!isEditing(Detail))
        Detail.Edit();
    const bool gift = F.asBoolean();
    // A discounted amount still on the line is cleared through its own handler; that inner run
    // sets the discount and tax for zero, and the outer run for the gift flag follows it.
    if (gift && num(L.J_JEZK) != 0) {
        L.J_JEZK->setValue(db::Variant(0.0));  // handler on: the chain runs for J_JEZK
    } else if (num(L.D_DJ) == 0 && CurrentGoods) {
        // Reached whether the flag was set or cleared: a line without a price looks its goods up
        // again, and the price hook runs only if the query brought a row.
        if (OpenSQL(QStringLiteral("Execute ") + QStringLiteral("GetHpdanUnit '',:P2,:P3"),
                    TVarArray{str(L.Hpbh), str(L.HpUnitName)}, CurrentGoods) > 0
            && hooks.GetPrice)
            hooks.GetPrice();
    }
    // Shown just while the line grid has the focus, so flags set from elsewhere raise no hint.
    if (hooks.LineGridFocused && hooks.LineGridFocused())
        ShowToolTips((gift ? QString() : QStringLiteral("取消")) + QStringLiteral("赠送:") + str(L.Hpmc), QString(), 4000);
}

void TQmBillEngine::expiryFollowsProductionDate(db::Field &F)
{
    const BillLineFields &L = m_line;
    // Counts whole BzDays on from the production date: 1 March with 30 days gives 31 March.
    // Without a positive BzDays the expiry date stays as it was.
    if (L.BzDays && L.BZDate && num(L.BzDays) > 0)
        L.BZDate->setValue(db::Variant(db::DateTime{F.asDateTime() + num(L.BzDays)}));
}

void TQmBillEngine::areaAndWeightFollowSize()
{
    const BillLineFields &L = m_line;
    // Area and weight are written with their handlers on, so that the
    // measure steps follow them.
    double area = num(L.HpLen) * num(L.HpWidth);
    // The unit scales the product of the sides: 600 by 600 is 360000, which becomes 0.36 for ㎡ and
    // 36 for C㎡. Other units keep the plain product.
    const QString unit = str(L.HpUnitName);
    if (unit == QStringLiteral("㎡"))
        area *= 0.000001;
    else if (unit == QStringLiteral("C㎡"))
        area *= 0.0001;
    put(L.HpArea, area);
    // Width and height are scaled by 0.001 and the length is not, whatever the unit: 1000 x 500 x
    // 2 with density 7.85 gives 1000 x 0.5 x 0.002 x 7.85 = 7.85.
    if (L.HpDensity)
        put(L.HpWeight, roundTo(L.HpWeight, num(L.HpLen) * (num(L.HpWidth) * 0.001) * (num(L.HpHeight) * 0.001)
                                                * num(L.HpDensity)));
}

void TQmBillEngine::amountNeedsQuantity(const LineChange &c)
{
    const BillLineFields &L = m_line;
    db::Field &F = c.F;
    // An amount typed on a line without a quantity is taken back and refused.
    if (c.name.startsWith(QLatin1String("J_JE"), Qt::CaseInsensitive) && F.asFloat() != 0 && L.S_SLUnit
        && num(L.S_SLUnit) == 0) {
        {
            // With the handler on, putting the zero back would start a second run of the chain
            // from inside this one.
            ChangeHandlersOff off{&F};
            F.setValue(db::Variant(0.0));
        }
        RaiseMsgFmt(QStringLiteral("QmApp_InputFirst"), {L.S_SLUnit->displayLabel()});
    }
}

// Keeps R_SLModule = HpModule x quantity. A typed total is solved for the per-unit value instead:
// 12 on a quantity of 4 gives 3.
void TQmBillEngine::modulesStep(const LineChange &c)
{
    const BillLineFields &L = m_line;
    if (!(Features.FCalcModule && (c.isQty || oneOf(&c.F, {L.HpModule, L.R_SLModule}))))
        return;
    // Both are taken off, since either one, when written, would come back here as a change and
    // recompute the other.
    ChangeHandlersOff off{L.HpModule, L.R_SLModule};
    if (&c.F == L.R_SLModule) {
        // With no quantity there is nothing to divide by, and the per-unit value stays.
        if (num(L.S_SLUnit) != 0 && num(L.R_SLModule) != 0)
            put(L.HpModule, roundTo(L.R_SLModule, num(L.R_SLModule) / num(L.S_SLUnit)));
    } else {
        put(L.R_SLModule, roundTo(L.R_SLModule, num(L.HpModule) * num(L.S_SLUnit)));
    }
}

void TQmBillEngine::measuresStep(const LineChange &c)
{
    const BillLineFields &L = m_line;
    const BillFeatures &B = Features;
    const BillOptions &O = Options;
    db::Field &F = c.F;
    const bool isQty = c.isQty;
    // With PiBillUnitExQty the quantity follows the measures.
    const bool followMeasures = O.PiBillUnitExQty > 0;
    if (B.FCalcArea && (followMeasures || oneOf(&F, {L.HpArea, L.R_SLArea, L.S_SLEx, L.S_Pie}))) {
        // The total or per-unit value has to be settled first, because secondUnitStep reads the
        // totals to derive the quantity. The volume and weight blocks below keep the same order.
        measureStep(F, O.PiBillAreaType, L.HpArea, L.R_SLArea);
        // A quantity the user typed is not replaced by one derived from the measures.
        if (followMeasures && !isQty)
            secondUnitStep();
    }
    if (B.FCalcVolume && (isQty || oneOf(&F, {L.HpVolume, L.R_SLVolume, L.S_SLEx, L.S_Pie}))) {
        measureStep(F, O.PIBillVolumeType, L.HpVolume, L.R_SLVolume);
        if (followMeasures && !isQty)
            secondUnitStep();
    }
    if (B.FCalcWeight && (isQty || oneOf(&F, {L.HpWeight, L.R_SLWeight, L.S_SLEx, L.S_Pie}))) {
        measureStep(F, O.PiBillWeightType, L.HpWeight, L.R_SLWeight);
        if (followMeasures && !isQty)
            secondUnitStep();
    }
}

void TQmBillEngine::rebateStep(const LineChange &c)
{
    const BillLineFields &L = m_line;
    // The prefix test lets S_SLEx through as well as the two main quantities. taxStep later takes
    // the result off the amount charged.
    if (L.J_Reba && (&c.F == L.D_Reba || c.name.startsWith(QLatin1String("S_SL"), Qt::CaseInsensitive))) {
        ChangeHandlersOff off{L.J_Reba};
        put(L.J_Reba, num(L.S_SLUnit) * num(L.D_Reba));
    }
}

void TQmBillEngine::countedQtyStep(const LineChange &c)
{
    const BillLineFields &L = m_line;
    const BillFeatures &B = Features;
    if (B.FCheckQty && (c.isQty || oneOf(&c.F, {L.HpUnitName, L.Rate, L.S_CheckQty}))) {
        ChangeHandlersOff off{L.S_CheckDif, L.S_Stock};
        put(L.S_CheckDif, CheckDifference(num(L.S_SL), num(L.S_CheckQty)));
        // A counted quantity above zero becomes the stock figure, otherwise the booked quantity
        // does: booked 10 and counted 8 stores 8, counted 0 stores 10. costStep may price this
        // figure.
        if (L.S_Stock)
            put(L.S_Stock, B.FCalcStockOfCheckQty && num(L.S_CheckQty) > 0 ? num(L.S_CheckQty) : num(L.S_SL));
    }
}

void TQmBillEngine::priceFromTypedAmount(const LineChange &c)
{
    const BillLineFields &L = m_line;
    // A typed amount or discounted price gives the price back.
    if (&c.F == L.J_JE) {
        // Divides by the quantity amountStep will multiply by, so that the price found here leads
        // back to the typed amount.
        const double divisor = c.U && num(L.S_SLEx) != 0 ? num(L.S_SLEx) : num(L.S_SLUnit);
        if (divisor != 0) {
            ChangeHandlersOff off{L.D_DJ};
            // The price is kept positive even when a return has a negative quantity or amount:
            // -100 on -4 gives 25.
            put(L.D_DJ, roundTo(L.D_DJ, std::fabs(num(L.J_JE) / divisor)));
        }
    } else if (&c.F == L.J_JEZK) {
        ChangeHandlersOff off{L.D_DJ, L.ZK};
        // On a line without a price the typed discounted amount supplies it: 90 on a quantity of 3
        // gives 30.
        if (num(L.D_DJ) == 0 && num(L.S_SLUnit) != 0)
            put(L.D_DJ, num(L.J_JEZK) / num(L.S_SLUnit));
        // The discount is the percentage still paid: 80 of 100 gives 80. With an amount of zero it
        // becomes 0, which DetailFieldChange reads as no discount.
        put(L.ZK, num(L.J_JE) > 0 ? roundTo(L.ZK, std::fabs(num(L.J_JEZK)) / std::fabs(num(L.J_JE)) * 100) : 0.0);
    } else if (&c.F == L.D_DJZK) {
        ChangeHandlersOff off{L.D_DJ, L.ZK};
        // Without a price the typed discounted price becomes the price too, and the line below
        // then finds a discount of 100.
        if (num(L.D_DJ) == 0)
            put(L.D_DJ, num(L.D_DJZK));
        put(L.ZK, num(L.D_DJ) > 0 ? roundTo(L.ZK, std::fabs(num(L.D_DJZK)) / std::fabs(num(L.D_DJ)) * 100) : 0.0);
    }
}

// Works back from the tax-inclusive price by taking out tax and then discount: 101.7 at 13% tax
// and 90% discount gives 101.7 / 1.13 / 0.9 = 100. For tax type 3 it also runs when the rate or
// the discount changes, so there the tax-inclusive price stays fixed and the net price moves.
void TQmBillEngine::netPriceStep(const LineChange &c)
{
    const BillLineFields &L = m_line;
    // The net price from the tax-inclusive price.
    if (L.D_DJ && L.D_DJTax && (&c.F == L.D_DJTax || (c.taxOrZk && c.T == 3))) {
        ChangeHandlersOff off{L.D_DJ};
        if (c.T == 0 || c.T == 1)
            put(L.D_DJ, num(L.D_DJTax) / c.R);
        else if (c.T == 2 || c.T == 3)
            put(L.D_DJ, roundTo(L.D_DJTax, num(L.D_DJTax) / c.taxFactor / c.R));
    }
}

void TQmBillEngine::discountedPriceStep(const LineChange &c)
{
    const BillLineFields &L = m_line;
    const BillOptions &O = Options;
    if (Features.FCalcZk && L.D_DJZK && &c.F != L.D_DJZK) {
        // A discounted price typed by the user is left alone; priceFromTypedAmount has already
        // drawn the discount from it.
        double v = num(L.D_DJ) * c.R;
        // With amount type 2 the loss rule cuts the price itself, and discountedAmountStep then
        // multiplies the price so cut.
        if (O.PIBillJEType == 2)
            v = cutByLosType(v, O.PIBillJELosType, L.D_DJZK);
        ChangeHandlersOff off{L.D_DJZK};
        put(L.D_DJZK, roundTo(L.D_DJZK, v));
    }
}

void TQmBillEngine::taxInclusivePriceStep(const LineChange &c)
{
    const BillLineFields &L = m_line;
    const BillFeatures &B = Features;
    // A typed discounted price moves the tax-inclusive price too, or a
    // tax-inclusive bill would go on charging the old price.
    if (B.FCalcTax && L.D_DJTax && (oneOf(&c.F, {L.D_DJ, L.J_JE, L.J_JEZK, L.D_DJZK}) || (c.taxOrZk && c.T != 3))) {
        // Starts from the discounted price where there is one, so this step has to follow
        // discountedPriceStep.
        const double base = B.FCalcZk && L.D_DJZK ? num(L.D_DJZK) : num(L.D_DJ);
        ChangeHandlersOff off{L.D_DJTax};
        if (c.T == 0 || c.T == 1)
            put(L.D_DJTax, base);
        else if (c.T == 2 || c.T == 3)
            put(L.D_DJTax, roundTo(L.D_DJTax, base * c.taxFactor));
    }
}

void TQmBillEngine::amountStep(const LineChange &c)
{
    const BillLineFields &L = m_line;
    const BillOptions &O = Options;
    // A typed amount stands as typed; the price has been fitted to it by now.
    if (!Features.FCalcAmt || &c.F == L.J_JE)
        return;
    double A;
    if (c.U && num(L.S_SLEx) != 0) {
        // Second-unit pricing takes D_DJ as the price of one second unit, so a line without a
        // second quantity falls back to the main one.
        A = num(L.S_SLEx) * num(L.D_DJ);
    } else {
        double P = 0;
        if (O.PiQmBillJeByUnit && Detail.CalcUnitPack && !str(L.UnitPack).isEmpty())
            P = LastPackFactor(str(L.Ggxh));
        // With a pack factor the price of a whole pack is rounded first: 24 pieces at 1.2345 in
        // packs of 12 make 2 x 14.81 = 29.62, where the plain product would be 29.628.
        A = P > 1 ? (num(L.S_SLUnit) / P) * RoundDec(num(L.D_DJ) * P, 2) : num(L.S_SLUnit) * num(L.D_DJ);
    }
    ChangeHandlersOff off{L.J_JE};
    put(L.J_JE, roundTo(L.J_JE, A));
}

double TQmBillEngine::discountedAmountStep(const LineChange &c)
{
    const BillLineFields &L = m_line;
    const BillFeatures &B = Features;
    const BillOptions &O = Options;
    double base = B.FCalcZk || B.FCalcTax ? num(L.J_JE) : 0;
    if (B.FCalcZk) {
        if (&c.F != L.J_JEZK) {
            double V = 0;
            // The two ways can differ by rounding. At two decimals, 100 pieces at 0.33 with a 90%
            // discount give 33.00 x 0.9 = 29.70 from the amount, but 100 x 0.30 = 30.00 from the
            // rounded price.
            if (O.PIBillJEType == 0)
                V = num(L.J_JE) * c.R;
            else if (O.PIBillJEType == 1 || O.PIBillJEType == 2)
                V = num(L.S_SLUnit) * num(L.D_DJZK);
            // Cut as the column shows it: 12.9999999999999 is 13.00 there and
            // stays 13, a return's -5 stays -5.
            V = c.giftLine ? 0 : cutByLosType(V, O.PIBillJELosType, L.J_JEZK);
            ChangeHandlersOff off{L.J_JEZK};
            put(L.J_JEZK, roundTo(L.J_JEZK, V));
        }
        {
            // Done for a typed discounted amount too, so that J_JEZKE stays the gap between the
            // two amounts.
            ChangeHandlersOff off{L.J_JEZKE};
            put(L.J_JEZKE, num(L.J_JE) - num(L.J_JEZK));
        }
        base = num(L.J_JEZK);
    }
    // Shop discounts come off the base the tax is reckoned on.
    if (LineAlias.compare(QLatin1String("POSPSMX"), Qt::CaseInsensitive) == 0) {
        const double S = num(L.J_ShopDis) + num(L.J_ShopDis2) + num(L.J_ShopDis3);
        // Discounts larger than the amount bring the base to zero: 10 less 15 is 0, not -5.
        base = std::fabs(base) < S ? 0 : base - S;
    }
    return base;
}

void TQmBillEngine::taxStep(const LineChange &c, double base)
{
    const BillLineFields &L = m_line;
    const BillFeatures &B = Features;
    // Package members keep their tax: their package root carries the amounts.
    if (!B.FCalcTax || (B.FCalcRoot && bill::isPackageMember(L)))
        return;
    const int T = c.T;
    // Fees less rebate, added to the tax-inclusive amount. A gift does not have its rebate taken
    // off.
    double G = num(L.J_JEFee01) + num(L.J_JEFee02);
    if (L.J_Reba && !c.giftLine)
        G -= num(L.J_Reba);
    ChangeHandlersOff off{L.J_JEHS, L.J_SE};
    // Type 3 runs from the inclusive amount down to the tax, so J_JEHS must be complete, fees
    // included, before J_SE is drawn from it: 113 at 13% holds 113 / 1.13 x 0.13 = 13.
    if (T == 3) {
        // A gift charges nothing, whatever its tax-inclusive price.
        const double charged = c.giftLine ? 0 : num(L.D_DJTax) * num(L.S_SLUnit);
        put(L.J_JEHS, roundTo(L.J_JEHS, charged));
        put(L.J_JEHS, roundTo(L.J_JEHS, num(L.J_JEHS) + G));
    }
    const double rate = num(L.TaxRate);
    if (T == 0 || T == 1)
        put(L.J_SE, 0);
    else if (T == 2)
        put(L.J_SE, roundTo(L.J_SE, base * rate / 100));
    else if (T == 3)
        put(L.J_SE, roundTo(L.J_SE, num(L.J_JEHS) / (1 + rate / 100) * rate / 100));
    // The other types run the opposite way and need J_SE written first: a base of 100 with 13 tax
    // and fees of 5 gives 118.
    if (T != 3)
        put(L.J_JEHS, base + num(L.J_SE) + G);
}

void TQmBillEngine::costStep(const LineChange &c)
{
    const BillLineFields &L = m_line;
    const BillFeatures &B = Features;
    if (!B.FCalcCostPrice || !L.J_JECost)
        return;
    // Must follow countedQtyStep, which sets S_Stock for this run.
    const double C = (B.FCalcStockOfCheckQty ? num(L.S_Stock) : num(L.S_SL)) * num(L.D_COST_PRICE);
    ChangeHandlersOff off{L.J_JECost, L.J_JEML};
    if (num(L.J_JECost) != C)
        put(L.J_JECost, roundTo(L.J_JECost, C));
    if (L.J_JEML) {
        const double sales = L.J_JEZK ? num(L.J_JEZK) : num(L.J_JE);
        // A gift earns nothing, so its margin is the whole cost as a loss: with a cost of 30,
        // sales of 50 leave 20, while a gift shows -30.
        put(L.J_JEML, c.giftLine ? -num(L.J_JECost) : sales - num(L.J_JECost));
    }
}

void TQmBillEngine::packagesStep(const LineChange &c)
{
    const BillLineFields &L = m_line;
    // A line still being inserted starts no package work; neither do lines without a RootGuid
    // field.
    if (!(Features.FCalcRoot && Detail.State() != db::DataSetState::Insert && L.RootGuid))
        return;
    const QString &name = c.name;
    // A package's quantity carries its members along; a member's change rolls its cost up.
    if (!bill::isPackageMember(L)) {
        // Only a quantity change on a root whose HpCalcTypeBase is 3 is passed on to its members.
        // Other changes of a root stop here.
        if (num(L.HpCalcTypeBase) == 3 && c.isQty && hooks.HpModuleQty)
            hooks.HpModuleQty(str(L.IdenGuid), num(L.S_SLUnit));
    } else if (!Detail.ControlsDisabled() && hooks.HpModuleCost
               && (name.startsWith(QLatin1String("S_"), Qt::CaseInsensitive)
                   || name.startsWith(QLatin1String("D_"), Qt::CaseInsensitive)
                   || name.startsWith(QLatin1String("J_"), Qt::CaseInsensitive))) {
        // Runs for members' quantity, price and amount fields, and not while the controls are
        // disabled, so batch writes to members do not each start a roll-up.
        hooks.HpModuleCost(str(L.RootGuid));
    }
}

void TQmBillEngine::warehouseChanged(const BillLineFields &L, db::DataSet &lines)
{
    // The method serves the bill's own lines and nested lists alike; materials and the stock
    // display are updated only for the former.
    const bool main = &lines == &Detail;
    const QString code = str(L.Ckbh);
    // Locate moves the cursor of the shared warehouse list. A code it does not hold leaves the
    // line's kind and name unchanged.
    if (TDataSetQm *ck = TSharedLists().Warehouses(); ck && ck->Active()
        && ck->Locate(QStringLiteral("Key_"), db::Variant(code))) {
        fields::Int kind{"CkType"};
        fields::Text name{"Text"};
        fields::bindAll(*ck, std::tie(kind, name));
        if (L.CkType)
            L.CkType->setValue(kind.value());
        if (L.Ckmc)
            L.Ckmc->setValue(name.value());
    }
    // The materials take over the product line's warehouse, but only if their list hangs under the
    // bill's lines. The loop leaves its cursor behind the last row.
    if (main && Features.FCalcSil && Sil && Sil->Active() && Sil->QmParentDataSet() == &Detail) {
        db::ControlsDisabler disabled(*Sil);
        for (Sil->First(); !Sil->Eof(); Sil->Next()) {
            Sil->Edit();
            Sil->SetFieldValue(QStringLiteral("Ckbh"), code);
            Sil->Post();
        }
    }
    if (str(L.Hpbh).isEmpty() || !StockData)
        return;
    // When nothing comes back for this warehouse and article, the line keeps its stock fields and
    // costs.
    if (OpenSQL(QStringLiteral("Execute ") + QStringLiteral("GetHpdanInven :P1, :P2"), TVarArray{code, str(L.Hpbh)},
                StockData)
        == 0)
        return;
    bill::copyLinkedFields(lines, QStringLiteral("Inventory.*;vInvenMx.*;CkType.*"), *StockData);
    // Goods without a stock cost yet take the article's cost in the ordinary
    // warehouse kinds.
    fields::Num stockCost{"Cost_Price"}, goodsCost{"HpCost_Price"};
    fields::bindAll(*StockData, std::tie(stockCost, goodsCost));
    // Reads CkType from the line, so it must be called after the kind has been filled in above.
    // With a stock cost of 0 and a goods cost of 8.5, kind 11 gives 8.5 and kind 5 gives 0.
    auto cost = [&] {
        double c = stockCost.value().toDouble();
        const int kind = int(num(L.CkType));
        if (c == 0 && (kind == 0 || kind == 11 || kind == 20) && goodsCost)
            c = goodsCost.value().toDouble();
        return c;
    };
    if (L.Cost_Price || (Features.FCalcCostPrice && L.D_COST_PRICE)) {
        // A result without the Cost_Price column gives 0, and the goods cost is then not tried.
        const double c = stockCost ? cost() : 0.0;
        if (L.Cost_Price)
            put(L.Cost_Price, c);
        if (Features.FCalcCostPrice)
            put(L.D_COST_PRICE, c);
    }
    if (main && hooks.UpdateKcCur)
        hooks.UpdateKcCur(L.Ckbh->fieldName());
}

void TQmBillEngine::stockWarning(db::Field &F)
{
    const BillLineFields &L = m_line;
    if (!(&F == L.Hpbh || &F == L.S_SLUnit) || !L.S_SLUnit || num(L.BarcodeType) != 9 || num(L.S_SLUnit) <= 0
        || flag(L.IsNotCalcStock))
        return;
    // What the line held before this edit is allowed on top of the stock: with 5 in stock and 10
    // before, 15 passes and 16 warns. A new line has no such share.
    const double old = Detail.State() == db::DataSetState::Insert || !L.S_SL ? 0 : L.S_SL->oldValue().toDouble();
    // Batch-managed goods are not checked until a batch number is entered, since the query asks
    // for the stock of that batch.
    if (Features.FCalcScpc && flag(L.IsScpc) && str(L.Scpc).isEmpty())
        return;
    if (str(L.Hpbh).isEmpty() || &F != L.S_SLUnit || !SharedData1)
        return;
    OpenSQL(QStringLiteral("Execute ") + QStringLiteral("GetInvenScpc :P1,:P2, :P3"),
            TVarArray{str(L.Ckbh), str(L.Hpbh), str(L.Scpc).trimmed()}, SharedData1);
    fields::Num inStock{"S_KCSL"};
    inStock.bind(*SharedData1);
    const double stock = inStock ? inStock.value().toDouble() : 0.0;
    // This only shows a message; the quantity typed stays on the line. The option that allows
    // minus stock silences it.
    if (num(L.S_SL) > stock + old && !Options.PiQmAllowMinusStock) {
        QString text = GetLangTextFmt(QStringLiteral("BillPsReinforce5"), {str(L.Ckbh), str(L.Hpbh)});
        if (!str(L.Scpc).isEmpty())
            text += GetLangTextFmt(QStringLiteral("BillPsReinforce6"), {str(L.Scpc)});
        text += GetLangTextFmt(QStringLiteral("BillPsReinforce7"), {FloatToStr(stock)});
        MsgBox(text, ui::MB_ICONERROR);
    }
}

void TQmBillEngine::measureStep(db::Field &F, int typeOption, db::Field *perUnit, db::Field *total)
{
    const BillLineFields &L = m_line;
    db::Field *Q = nullptr;
    // The option names the quantity the measure is multiplied by. Types 15 and 16 need their
    // feature switched on; otherwise Q stays null and the step does nothing.
    switch (typeOption) {
    case 11: Q = L.S_SL; break;
    case 12: Q = L.S_SLUnit; break;
    case 15: Q = Features.FCalcUnitEx ? L.S_SLEx : nullptr; break;
    case 16: Q = Features.FCalcPie ? L.S_Pie : nullptr; break;
    default: break;
    }
    if (!Q || !perUnit || !total)
        return;
    // Q is listed beside the two quantities because it can also be the second quantity or the
    // pieces, and it is written below.
    ChangeHandlersOff off{perUnit, total, L.S_SLUnit, L.S_SL, Q};
    // The two quantities change together (the unit conversion ran first), so a
    // typed quantity in either unit moves a total that follows the other.
    const bool isQ = &F == Q || (oneOf(&F, {L.S_SLUnit, L.S_SL}) && oneOf(Q, {L.S_SLUnit, L.S_SL}));
    if (&F == perUnit || isQ) {
        put(total, roundTo(total, num(perUnit) * num(Q)));
    } else if (&F == total) {
        if (num(Q) != 0) {
            // A typed total is solved for the per-unit value first: 12 on a quantity of 4 gives 3.
            // Only without a quantity is the quantity found instead: 12 at 3 per unit gives 4.
            put(perUnit, num(total) / num(Q));
        } else if (num(perUnit) > 0) {
            put(Q, num(total) / num(perUnit));
            // The other unit must follow, because the conversion at the head of the chain ran
            // before this quantity was written.
            if (Q == L.S_SLUnit || Q == L.S_SL)
                qtyCalc(Detail, L.Rate, L.S_SLUnit, L.S_SL, Q);
        }
    }
}

void TQmBillEngine::secondUnitStep()
{
    const BillLineFields &L = m_line;
    const BillOptions &O = Options;
    const QString unit = str(L.HpUnitName);
    auto unitIn = [&](std::initializer_list<const char *> units) {
        for (const char *u : units)
            if (unit == QString::fromUtf8(u))
                return true;
        return false;
    };
    // Stays 0 when no measure applies. The first matching branch wins, so the metre and weight
    // units go before PiBillUnitExQty. The "> 14" tests let in types 15 and 16, where measureStep
    // works from the second quantity or the pieces; a total made from the main quantity would
    // otherwise feed back into it.
    double X = 0;
    if (unit == QStringLiteral("米") && L.HpLen)
        X = num(L.HpLen) > 0 ? num(L.S_SLEx) * num(L.HpLen) * 10 : 0;
    else if (Features.FCalcWeight && unitIn({"Kg", "公斤", "斤", "吨"}))
        X = num(L.R_SLWeight);
    else if (Features.FCalcArea && O.PiBillUnitExQty == 1 && O.PiBillAreaType > 14
             && unitIn({"㎡", "C㎡", "平方米", "平方英尺"}))
        X = num(L.R_SLArea);
    else if (Features.FCalcVolume && O.PiBillUnitExQty == 2 && O.PIBillVolumeType > 14)
        X = num(L.R_SLVolume);
    else if (Features.FCalcWeight && O.PiBillUnitExQty == 3 && O.PiBillWeightType > 14)
        X = num(L.R_SLWeight);
    ChangeHandlersOff off{L.S_SLUnit, L.S_SL};
    // A measure is written to S_SL and S_SLUnit is converted from it. Without one it goes the
    // other way: the second quantity, or 0 when that feature is off, becomes S_SLUnit and S_SL
    // follows.
    if (X != 0) {
        put(L.S_SL, X);
        qtyCalc(Detail, L.Rate, L.S_SLUnit, L.S_SL, L.S_SL);
    } else {
        put(L.S_SLUnit, Features.FCalcUnitEx ? num(L.S_SLEx) : 0.0);
        qtyCalc(Detail, L.Rate, L.S_SLUnit, L.S_SL, L.S_SLUnit);
    }
}

void TQmBillEngine::DetailFieldValidate(db::Field &F)
{
    // Fields written while the controls are disabled are not checked, so code that does so must
    // supply valid values itself.
    if (Detail.ControlsDisabled())
        return;
    const BillLineFields &L = m_line;
    if (&F == L.Ckbh) {
        TDataSetQm *ck = TSharedLists().Warehouses();
        // A warehouse list that is absent or closed refuses the code just as an unknown one does.
        if (!ck || !ck->Active() || !ck->Locate(QStringLiteral("Key_"), db::Variant(F.asString())))
            RaiseMsgFmt(QStringLiteral("DataValid_Ckbh"), {F.asString()});
    } else if (&F == L.Gifts && F.asBoolean() && Options.PIBillGiftRange == 0) {
        // With PIBillGiftRange at 0 an article must be marked IsGift=1 in Hpdan; other settings
        // skip the query.
        const QString hpbh = str(L.Hpbh);
        if (OpenSQL(QStringLiteral("SELECT Hpbh FROM Hpdan Where Hpbh=:P1 and IsGift=1"), TVarArray{hpbh},
                    SharedData1)
            == 0) {
            {
                // Both handlers are off while the flag is taken back: the change handler would
                // recalculate the line as for a cleared gift, and the validation would run again
                // within itself.
                ChangeHandlersOff off{&F};
                db::SlotSuspend<db::FieldNotify> validate(F.OnValidate);
                F.setValue(db::Variant(false));
            }
            RaiseMsgFmt(QStringLiteral("%s不允许赠送!"), {hpbh});
        }
    }
}

void TQmBillEngine::DetailFieldGetText(db::Field &F, QString &Text, bool DisplayText)
{
    Q_UNUSED(F)
    Q_UNUSED(DisplayText)
    Text.clear();
    // The text comes from the line's price and its Ggxh, not from the field being shown. Without a
    // positive factor the text stays empty, which also avoids dividing by zero.
    const double P = LastPackFactor(str(m_line.Ggxh));
    if (P > 0)
        Text = FloatToStr(roundTo(m_line.S_SLUnit, num(m_line.D_DJ) / P));
}
