#include "core/QmPubUtilsNum.h"

#include "platform/db/Variant.h"

#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace {

constexpr int kRoundedTextSize = 96;

// Rounds the value written with `digits` significant digits at `decimals`
// places, on the text, and writes the rounded text into `out` ("0" when
// nothing is left). A bill sums and rounds its totals after every change, so
// the digits come from to_chars (exact, as printf's are) and nothing here
// allocates.

template<typename Float>
void roundedText(Float value, int decimals, int digits, char (&out)[kRoundedTextSize])
{
    char buf[80];
    if constexpr (std::is_same_v<Float, long double>) {
        std::snprintf(buf, sizeof buf, "%.*Le", digits - 1, std::fabs(value));
    } else {
        const auto written = std::to_chars(buf, buf + sizeof buf - 1, static_cast<double>(std::fabs(value)),
                                           std::chars_format::scientific, digits - 1);
        *written.ptr = '\0';
    }
    // buf is "d.ddd...e[+-]xx": collect the mantissa digits and the exponent.
    char mant[80];
    int n = 0;
    const char *p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            mant[n++] = *p;
    const int exp10 = std::atoi(p + 1);
    char *o = out;
    if (value < 0)
        *o++ = '-';
    const long long keep = static_cast<long long>(exp10) + 1 + decimals;
    if (keep >= n) {
        std::memcpy(o, buf, std::strlen(buf) + 1);
        return;
    }
    if (keep < 0) {
        std::memcpy(out, "0", 2);
        return;
    }
    // The kept digits, with a place in front for a carry out of them.
    char kept[82];
    char *first = kept + 1;
    std::memcpy(first, mant, size_t(keep));
    char *const last = first + keep;
    int shift = 0;
    if (mant[keep] >= '5') {
        char *d = last - 1;
        while (d >= first && *d == '9') {
            *d = '0';
            --d;
        }
        if (d >= first) {
            ++*d;
        } else {
            *--first = '1';
            shift = 1;
        }
    }
    if (first == last) {
        std::memcpy(out, "0", 2);
        return;
    }
    // kept holds the digits from 10^exp10 downwards (one more after a carry).
    *o++ = '0';
    *o++ = '.';
    std::memcpy(o, first, size_t(last - first));
    o += last - first;
    *o++ = 'e';
    *std::to_chars(o, out + kRoundedTextSize - 1, exp10 + 1 + shift).ptr = '\0';
}

template<typename Float>
Float roundDec(Float value, int decimals, int digits)
{
    if (!std::isfinite(value) || value == 0)
        return value;
    // A whole number of at most `digits` digits is its own rounding: the
    // quantities and counts of a bill's lines skip the trip through text.
    if (decimals >= 0 && value == std::trunc(value) && std::fabs(value) < Float(digits == 7 ? 1e7 : 1e15))
        return value;
    char text[kRoundedTextSize];
    roundedText(value, decimals, digits, text);
    Float r;
    if constexpr (std::is_same_v<Float, long double>)
        r = std::strtold(text, nullptr);
    else if constexpr (std::is_same_v<Float, float>)
        r = std::strtof(text, nullptr);
    else
        r = std::strtod(text, nullptr);
    // No negative zero: -0.001 rounds to a plain 0.
    return r == 0 ? Float(0) : r;
}

} // namespace

double RoundDec(double value, int decimals)
{
    return roundDec(value, decimals, 15);
}

long double RoundDec(long double value, int decimals)
{
    return roundDec(value, decimals, 15);
}

float RoundDec(float value, int decimals)
{
    // A float holds about 7 digits; reading it with 15 would bring its binary
    // noise back (1.15f is 1.14999997...).
    return roundDec(value, decimals, 7);
}

double CutDec(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    const bool withinDigits = decimals >= 0 && decimals <= 15 && std::fabs(value) < std::pow(10.0, 15 - decimals);
    const double shown = withinDigits ? RoundDec(value, decimals) : value;
    // The shortest text reads back as the same double: dropping what follows
    // the point is the cut of the decimal value itself, sign kept.
    char buf[400];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, shown, std::chars_format::fixed);
    if (ec != std::errc())
        return std::trunc(shown);
    char *point = std::find(buf, end, '.');
    *point = '\0';
    const double whole = std::strtod(buf, nullptr);
    return whole == 0 ? 0.0 : whole;
}

QString FloatToStr(double value)
{
    if (value == 0.0)
        return QStringLiteral("0");
    return QString::number(value, 'g', 15);
}

QString FormatFloatHashes(double value, int decimals)
{
    QString s = QString::number(RoundDec(value, decimals), 'f', decimals);
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    if (s.startsWith(QStringLiteral("0.")))
        s.remove(0, 1);
    else if (s.startsWith(QStringLiteral("-0.")))
        s.remove(1, 1);
    if (s == QStringLiteral("0") || s == QStringLiteral("-0"))
        return {};
    return s;
}

QString FormatFloatHashDot00(double value)
{
    QString s = QString::number(RoundDec(value, 2), 'f', 2);
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0.")))
        s.remove(1, 1);
    return s;
}

bool IsFloatStr(const QString &s)
{
    bool ok = false;
    s.trimmed().toDouble(&ok);
    return ok && !s.trimmed().isEmpty();
}

double LastPackFactor(const QString &packText)
{
    const qsizetype star = packText.lastIndexOf(u'*');
    bool ok = false;
    const double v = packText.mid(star + 1).trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

QString QtyToPackText(const QString &unitNames, const QString &packFactors, int level, bool showUnits, double qty)
{
    QString result;
    if (packFactors.isEmpty() || unitNames.isEmpty()) {
        if (level == 0 || level == 1)
            result = FloatToStr(qty);
        return result;
    }
    const QStringList f = packFactors.split(u'*');
    const QStringList u = unitNames.split(u'*');
    const int n = static_cast<int>(f.size());
    if (level > 0 && n > 1 && n < level)
        level = n;
    auto factor = [&](int i) {
        bool ok = false;
        const double v = f[i].trimmed().toDouble(&ok);
        return (!ok || v == 0.0) ? 1.0 : v;
    };
    for (int r = 0; r < n; ++r) {
        double m = 1.0;
        for (int k = r + 1; k < n; ++k)
            m *= factor(k);
        double p = qty / m;
        if (r < n - 1)
            p = std::trunc(p);
        QString piece;
        if (p != 0.0)
            piece = FloatToStr(p) + (showUnits ? u.value(r) : QString());
        if (level == 0)
            result += piece;
        else if (n - r == level) {
            result = piece;
            break;
        }
        qty = RoundDec(qty - p * m, 10);
    }
    return result;
}

QString QtyToPieceText(const QString &unitNames, const QString &packFactors, int mode, double qty)
{
    if (!packFactors.isEmpty() && !unitNames.isEmpty() && qty != 0.0 && mode != 1) {
        const qsizetype star = packFactors.lastIndexOf(u'*');
        bool ok = false;
        const double f = packFactors.mid(star + 1).trimmed().toDouble(&ok);
        if (ok) {
            QString result = FormatFloatHashes(RoundDec(qty * f, 1), 2);
            if (mode == 0)
                result += u'/' + FloatToStr(qty);
            return result;
        }
    }
    return mode == 0 ? FloatToStr(qty) : QString();
}

db::Variant VarNvl(const db::Variant &value, const db::Variant &defaultValue)
{
    if (!value.isNull())
        return value;
    return defaultValue;
}

QString VarToStrNvl(const db::Variant &value)
{
    return value.isNull() ? QString() : value.toString();
}
