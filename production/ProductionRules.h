#pragma once

// The arithmetic of the production documents, apart from their windows.

namespace prod {

// Material per unit of product of a bill-of-materials line: the line's total
// over the product quantity Q (0 or below counts as 1), rounded to Decimals,
// with the wastage percent on top when it is above 0.
double PerUnitWithWastage(double total, double productQty, double wastage, int decimals);
// The amount of a line with its wastage: Base (quantity × price, or a typed
// amount) with the wastage percent on top when it is above 0.
double AmountWithWastage(double base, double wastage);
// The product quantity the line rules divide by: Q, or 1 when Q is 0 or below.
double ProductQty(double q);

// A process row: received less dispatched, dispatched less reported, and
// whether anything was reported.
double ProcNotDispatched(double received, double dispatched);
double ProcUnfinished(double dispatched, double pass, double reject1, double reject2);
bool ProcReported(double pass, double lose, double reject1, double reject2);

// A plan is arranged once its lines are all given to tasks, outsourcing or
// assembly.
bool PlanArranged(double planned, double toTasks, double toOutsourcing, double assembled);

}  // namespace prod
