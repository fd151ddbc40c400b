#pragma once

#include <QString>

// Decimal rounding half away from zero, done on the shortest decimal text of
// the value so that binary noise (2.675 stored as 2.67499...) cannot decide it.
double RoundDec(double value, int decimals);
long double RoundDec(long double value, int decimals);
float RoundDec(float value, int decimals);
// The fraction cut off toward zero, on the exact decimal value the number has
// at `decimals` places (rounded there as RoundDec does, so 12.9999999999999
// at two places is 13.00 and stays 13, and -5 stays -5). Past the 15 digits
// RoundDec keeps, the shortest decimal text of the double is cut instead.
double CutDec(double value, int decimals);

// A number as the program shows it: up to 15 significant digits, no trailing zeros.
QString FloatToStr(double value);
// FormatFloat with "#.##"-style patterns: up to Decimals places, no leading or
// trailing zeros, the empty text for 0.
QString FormatFloatHashes(double value, int decimals);
// FormatFloat with "#.00": always two places, no zero before the point (".50").
QString FormatFloatHashDot00(double value);

bool IsFloatStr(const QString &s);
double LastPackFactor(const QString &packText);
QString QtyToPackText(const QString &unitNames, const QString &packFactors, int level, bool showUnits, double qty);
QString QtyToPieceText(const QString &unitNames, const QString &packFactors, int mode, double qty);

namespace db {
class Variant;
}

// Value unless it is NULL, else Default unless that is NULL, else NULL
// (which reads as '' and 0).
db::Variant VarNvl(const db::Variant &value, const db::Variant &defaultValue);
QString VarToStrNvl(const db::Variant &value);
