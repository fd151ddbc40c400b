#pragma once

#include "platform/db/Variant.h"

#include <QString>
#include <QStringList>

// The program's function library of the report engine: rounding, amounts in
// Chinese capitals, quantities over package units, pictures of goods and
// attached files, the size and position of a data set, string and date
// helpers. Registered once at start; every template calls them by name.
class TMyFunctionLibrary
{
public:
    // The names in the library's order (the function numbers 0 to 15).
    static const QStringList &Names();
    // The description the designer shows, '' when the function has none.
    static QString Description(int FunctionNumber);
    static void Register();
};

// The amount in traditional capitals (零壹貳…, 圓角分厘, 萬億兆, 整 for a
// whole number of cents); NULL and '' count as 0.
QString CurrToBIGNum2(const db::Variant &Amount);
// One simplified capital digit of the amount: position 1 the units, 2 the
// tens, … and -1, -2 the tenths and hundredths; "※" for a position the
// amount does not have.
QString CurrToBIGSing(const db::Variant &Amount, int Position);
// The number rounded to N decimals, halves away from zero.
double QmRound(double X, int N);
