/*
 * Holds the wage arithmetic as functions without shared state. Products and sums are rounded once
 * at the end through RoundDec, and SumWageLine lets WageColumnKind decide by column name which
 * total a value joins.
 */
#include "production/WageRules.h"

#include "core/QmPubUtilsNum.h"

#include <QDate>

namespace wage {

double PiecesWorked(double pass, double lose, double reject1, double reject2)
{
    return RoundDec(pass + lose + reject1 + reject2, 4);
}

double Pay(double quantity, double rate, int decimals)
{
    return RoundDec(quantity * rate, decimals);
}

double TotalPay(double piece, double time, double other)
{
    return RoundDec(piece + time + other, 2);
}

WageColumn WageColumnKind(const QString &name)
{
    // These two names must be tested first, as they would also match the ADD prefix below and be
    // counted as pay.
    if (name.compare(QLatin1String("adds_sl"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("adds_sltime"), Qt::CaseInsensitive) == 0)
        return WageColumn::Other;
    if (name.startsWith(QLatin1String("ADD"), Qt::CaseInsensitive))
        return WageColumn::Paid;
    if (name.startsWith(QLatin1String("DEC"), Qt::CaseInsensitive))
        return WageColumn::Deducted;
    return WageColumn::Other;
}

WageSums SumWageLine(const std::vector<std::pair<QString, double>> &values)
{
    // Summed in cents, so that twenty items add up to the cent.
    long long paid = 0, deducted = 0;
    for (const auto &[name, value] : values) {
        // Each value is rounded to whole cents before it is added. Paid 100.10 and 200.20 with
        // 50.05 deducted make 30030 and 5005, so the result is 300.30, 50.05 and 250.25.
        const auto cents = static_cast<long long>(RoundDec(value * 100, 0));
        switch (WageColumnKind(name)) {
        case WageColumn::Paid: paid += cents; break;
        case WageColumn::Deducted: deducted += cents; break;
        case WageColumn::Other: break;
        }
    }
    return {double(paid) / 100, double(deducted) / 100, double(paid - deducted) / 100};
}

double ProRatedBasicWage(double basicWage, double workingDays, double daysAttended, int decimals)
{
    if (workingDays == 0)
        return 0;
    // Only the end result is rounded: 3000 / 22 * 11 gives 1500, while a daily rate rounded to
    // 136.36 would give 1499.96.
    return RoundDec(basicWage / workingDays * daysAttended, decimals);
}

int DaysInMonth(int year, int month)
{
    // An impossible month such as 13 makes an invalid date, for which Qt returns 0.
    return QDate(year, month, 1).daysInMonth();
}

}  // namespace wage
