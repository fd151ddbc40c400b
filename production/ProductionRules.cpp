#include "production/ProductionRules.h"

#include "core/QmPubUtilsNum.h"

#include <algorithm>

namespace prod {

double ProductQty(double q)
{
    return q <= 0 ? 1 : q;
}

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
    return RoundDec(planned - (toTasks + toOutsourcing + assembled), 4) <= 0;
}

}  // namespace prod
