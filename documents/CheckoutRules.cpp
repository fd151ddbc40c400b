/*
 * Decides which settlement accounts apply, what is still due and what a typed amount does, from
 * plain values and without state. AmountDue and CheckAmount take filled structs and round through
 * cents, so leftovers of binary arithmetic don't count as money. CheckAmount stops at a broken
 * rule; back and advance may be filled by then, so read error first.
 */
#include "documents/CheckoutRules.h"

#include "core/QmPubUtilsNum.h"

#include <cmath>

namespace checkout {

namespace {

double cents(double v)
{
    return RoundDec(v, 2);
}

}  // namespace

bool IsPickMoneyAccount(int accType)
{
    return accType == 0 || accType == 1 || accType == 5 || accType == 6;
}

bool OffersAccount(int accType, const HeaderFeatures &h)
{
    if (IsPickMoneyAccount(accType))
        return true;
    // hasAdvanceDec switches on 21 or 31, never both: purchase picks 31.
    switch (accType) {
    case 11:
        return h.hasFkLos;
    case 21:
        return h.hasAdvanceDec && !h.purchase;
    case 22:
        return h.hasSubDec;
    case 31:
        return h.hasAdvanceDec && h.purchase;
    default:
        return false;
    }
}

bool AmountReadOnly(int accType)
{
    return accType == 8 || accType == 9 || accType == 12 || accType == 13 || accType == 23;
}

const char *MirrorField(int accType)
{
    switch (accType) {
    case 11:
        return "J_FkLos";
    case 21:
    case 31:
        return "J_FkAdvanceDec";
    case 23:
        return "J_FkVIP";
    default:
        return nullptr;
    }
}

double AmountDue(const DueInput &in)
{
    double due = in.jehssum;
    // A total of 500 with storedJEFK 300 and storedFkJEPay 100 leaves 300 due, before the other
    // deductions.
    if (in.posted) {
        due -= in.storedJEFK - in.storedFkJEPay;
        if (in.advanceShown)
            due -= in.storedFkAdvance;
        if (in.hasFkLos)
            due -= in.storedJELosSUM - in.storedFkLos;
        due -= in.jeth;
    }
    return cents(due);
}

AmountResult CheckAmount(const AmountCheck &in)
{
    AmountResult r;
    const double v = cents(in.value);
    const double remaining = cents(in.remaining);
    // Over-payment: change from an account that gives it, or an advance.
    if (!in.isOrder && std::fabs(v) > std::fabs(remaining)) {
        if (!in.accountGivesChange) {
            r.error = AmountError::OverOpen;
            return r;
        }
        // With 200 open and autoAdvance 100, typing 350 adds 150 to the advance, while typing 230
        // gives 30 back.
        const double excess = cents(v - remaining);
        if (excess >= in.autoAdvance) {
            r.setAdvance = true;
            r.advance = cents(in.currentAdvance + excess);
        } else {
            r.back = excess;
        }
    } else if (in.advanceShown) {
        // An amount within the open sum, or any amount on an order, clears the shown advance.
        r.setAdvance = true;
        r.advance = 0;
    }
    if (in.accType == 11) {
        if (in.losLimit > 0 && v > in.losLimit) {
            r.error = AmountError::LosLimit;
            return r;
        }
        if (std::fabs(remaining) < v) {
            r.error = AmountError::LosOverOpen;
            return r;
        }
    }
    if (in.accType == 21 && v > cents(in.availableAdvance))
        r.error = AmountError::AdvanceOver;
    return r;
}

}  // namespace checkout
