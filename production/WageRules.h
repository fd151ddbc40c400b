#pragma once

// The arithmetic of process reports and wage sheets, apart from their windows.

#include <QString>

#include <utility>
#include <vector>

namespace wage {

// A report line: pieces worked are the good, lost and both kinds of rejected
// pieces; the piece pay is for the good pieces only.
double PiecesWorked(double pass, double lose, double reject1, double reject2);
// Quantity × rate rounded half away from zero to Decimals (an amount: 2).
double Pay(double quantity, double rate, int decimals);
// Piece pay + time pay + other pay, exact to the cent.
double TotalPay(double piece, double time, double other);

// A wage-line column paid (true) or deducted (false); neither for any other
// column. The piece and hour quantities begin like paid items but are not.
enum class WageColumn { Paid, Deducted, Other };
WageColumn WageColumnKind(const QString &name);

struct WageSums
{
    double gross = 0;
    double deductions = 0;
    double net = 0;
};
// Gross pay, deductions and net pay of a line's (column, value) pairs; NULL
// values are left out by the caller.
WageSums SumWageLine(const std::vector<std::pair<QString, double>> &values);

// The basic wage for the days attended of the month's working days, rounded
// to Decimals; a month without working days pays nothing.
double ProRatedBasicWage(double basicWage, double workingDays, double daysAttended, int decimals);
// The number of days of a month.
int DaysInMonth(int year, int month);

}  // namespace wage
