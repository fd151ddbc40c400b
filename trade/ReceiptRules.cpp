#include "trade/ReceiptRules.h"

#include <cmath>

namespace pay {

namespace {

double roundTo(double v, int decimals)
{
    const double f = std::pow(10.0, decimals);
    return std::round(v * f) / f;
}

// A cent's tenth: figures of two decimals that differ by less are equal.
constexpr double kEpsilon = 0.001;

}  // namespace

std::vector<Allocation> allocateOldestFirst(const std::vector<OpenItem> &items, double total, double already, int decimals)
{
    std::vector<Allocation> out;
    double sum = already;
    // Lines that settle the whole total already leave nothing to load (a
    // further line would only settle a negative remainder).
    if (total > 0 && sum >= total - kEpsilon)
        return out;
    for (size_t i = 0; i < items.size(); ++i) {
        const OpenItem &it = items[i];
        Allocation a{i, it.open, false};
        if (it.total < 0 || it.billType == 51)
            a.whole = true;
        else if (total > 0 && it.open > total - sum + kEpsilon)
            a.amount = roundTo(total - sum, decimals);
        out.push_back(a);
        sum += a.amount;
        if (total > 0 && sum >= total - kEpsilon)
            break;
    }
    return out;
}

std::optional<LineFigures> settleLine(const LineSettlement &l)
{
    LineFigures f;
    f.settled = roundTo(l.settledBefore + l.settle, 2);
    f.discounts = roundTo(l.discountBefore + l.discount, 2);
    const double settled = l.returned + f.discounts + f.settled;
    if ((l.total >= 0 && settled > l.total + kEpsilon) || (l.total < 0 && settled < l.total - kEpsilon))
        return std::nullopt;
    f.open = roundTo(l.total - f.discounts - l.returned - (l.advanceTerm ? l.advanceDec : 0) - f.settled, 2);
    return f;
}

double cashPart(double linesSum, double advanceDec, double depositDec)
{
    if (linesSum < advanceDec)
        return linesSum >= 0 ? 0 : linesSum;
    return roundTo(linesSum - advanceDec - depositDec, 2);
}

}  // namespace pay
