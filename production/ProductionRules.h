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

// A line of a process outsourcing order: pieces sent (S_SL), finished,
// passed and rejected, the price per piece and the allowed reject and
// unfinished rates in percent; what the processor earns and is charged.
struct ProcessOutLine
{
    double sent = 0, finished = 0, passed = 0, rejected = 0, price = 0, rejectRate = 0, unfinishedRate = 0;
};
struct ProcessOutFigures
{
    double amount = 0;          // J_JE
    double unfinished = 0;      // S_SLUnf
    double rejectAllowed = 0;   // S_RejectQty
    int rejectCharged = 0;      // S_RejectAct
    double rejectPrice = 0;     // D_RejectDedu
    double rejectDeduction = 0; // J_RejectDedu
    double unfinishedAllowed = 0;  // S_UnFunQty
    int unfinishedCharged = 0;     // S_UnFinAct
    double unfinishedPrice = 0;    // D_UnFinDedu
    double unfinishedDeduction = 0; // J_UnFinDedu
    double passedAmount = 0;    // J_JEPass
    double payable = 0;         // J_JEAct
};
// The steps in their order; Decimals the amounts' scale. Charged pieces are
// the excess over the allowance rounded to whole pieces (half away from
// zero), none when there is no excess; an unfinished piece is charged at
// twice its price.
ProcessOutFigures ProcessOut(const ProcessOutLine &line, int decimals = 2);

}  // namespace prod
