#pragma once

#include <QString>

#include <optional>

namespace grid {

// Arithmetic typed into a number field ("12*3+4", "(1.5+2)/2", "-3"): the four
// operators, parentheses, signs and decimal numbers. Nothing when the text is
// not such an expression or divides by zero.
std::optional<double> evaluateNumber(QStringView text, QChar decimalSeparator = QLatin1Char('.'));

}  // namespace grid
