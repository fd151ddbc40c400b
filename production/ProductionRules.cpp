/*
 * Computes quantities, wastage and processing charges from plain numbers, keeping no state, so
 * that bills can call the functions in whatever order they need. ProductQty guards the division in
 * PerUnitWithWastage, and ProcessOut builds each figure on those before it.
 */
#include "production/ProductionRules.h"

#include "core/QmPubUtilsNum.h"

#include <algorithm>
#include <cmath>

namespace prod {

double ProductQty(double q)
{
    return q <= 0 ? 1 : q;
}

// Wastage is added after rounding, so the result can have more decimals than asked: 10 over 3 at 2
// decimals gives 3.33, and 5 percent makes it 3.4965.
double PerUnitWithWastage(double total, double productQty, double wastage, int decimals)
{
    double sing = RoundDec(total / ProductQty(productQty), decimals);
    if (wastage > 0)
        sing += sing * wastage / 100;
    return sing;
}

double AmountWithWastage(double base, double wastage)
{
    return wastage > 0 ? base * (1 + wastage / 100) : base;
}

double ProcNotDispatched(double received, double dispatched)
{
    return std::max(received - dispatched, 0.0);
}

double ProcUnfinished(double dispatched, double pass, double reject1, double reject2)
{
    return std::max(dispatched - pass - reject1 - reject2, 0.0);
}

bool ProcReported(double pass, double lose, double reject1, double reject2)
{
    return pass + lose + reject1 + reject2 > 0;
}

bool PlanArranged(double planned, double toTasks, double toOutsourcing, double assembled)
{
    // Rounding to 4 places keeps floating-point remainders from holding a plan open: 0.00004 left
    // counts as arranged, and so does giving out too much.
    return RoundDec(planned - (toTasks + toOutsourcing + assembled), 4) <= 0;
}

ProcessOutFigures ProcessOut(const ProcessOutLine &line, int decimals)
{
    auto round = [decimals](double v) { return RoundDec(v, decimals); };
    auto charged = [](double excess) { return excess > 0 ? int(std::lround(excess)) : 0; };
    ProcessOutFigures f;
    f.amount = round(line.passed * line.price);
    f.unfinished = line.sent - line.finished;
    f.rejectAllowed = line.sent * line.rejectRate / 100;
    f.rejectCharged = charged(line.rejected - f.rejectAllowed);
    f.rejectPrice = line.price;
    f.rejectDeduction = f.rejectCharged * f.rejectPrice;
    f.unfinishedAllowed = line.sent * line.unfinishedRate / 100;
    f.unfinishedCharged = charged(f.unfinished - f.unfinishedAllowed);
    f.unfinishedPrice = line.price * 2;
    f.unfinishedDeduction = round(f.unfinishedCharged * f.unfinishedPrice);
    f.passedAmount = round(line.passed * line.price);
    // With 100 sent, 95 finished, 93 passed, 4 rejected, price 1.5 and rates of 2 and 1 percent,
    // 139.5 less 3 (2 rejects) less 12 (4 unfinished at 3) leaves 124.5.
    f.payable = round(f.amount - f.rejectDeduction - f.unfinishedDeduction);
    return f;
}

}  // namespace prod
