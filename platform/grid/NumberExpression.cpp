/*
 * Evaluates typed arithmetic by recursive descent, computing while it reads. Sums are made of
 * terms and terms of factors, so "2+3*4" gives 14; a factor is a number, a signed factor or a
 * parenthesised sum. A failure travels up as an empty optional, and run() also refuses leftover
 * text and results that are not finite.
 */
#include "platform/grid/NumberExpression.h"

#include <cmath>

namespace grid {

namespace {

class Parser {
public:
    Parser(QStringView text, QChar sep) : m_text(text), m_sep(sep) {}

    std::optional<double> run()
    {
        const std::optional<double> v = expression();
        skipSpaces();
        // The whole text must be used: "12 3" stops at the 3 and is refused.
        if (!v || m_pos != m_text.size() || !std::isfinite(*v))
            return std::nullopt;
        return v;
    }

private:
    void skipSpaces()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
    }
    // Skips spaces even when c does not follow, so the position may move although the result is
    // false.
    bool take(QChar c)
    {
        skipSpaces();
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    std::optional<double> expression()
    {
        std::optional<double> v = term();
        // Folds from the left: "10-4-3" is 6-3 = 3.
        while (v) {
            if (take(QLatin1Char('+'))) {
                const auto r = term();
                v = r ? std::optional<double>(*v + *r) : std::nullopt;
            } else if (take(QLatin1Char('-'))) {
                const auto r = term();
                v = r ? std::optional<double>(*v - *r) : std::nullopt;
            } else {
                break;
            }
        }
        return v;
    }
    std::optional<double> term()
    {
        std::optional<double> v = factor();
        while (v) {
            if (take(QLatin1Char('*'))) {
                const auto r = factor();
                v = r ? std::optional<double>(*v * *r) : std::nullopt;
            } else if (take(QLatin1Char('/'))) {
                const auto r = factor();
                v = r && *r != 0 ? std::optional<double>(*v / *r) : std::nullopt;
            } else {
                break;
            }
        }
        return v;
    }
    std::optional<double> factor()
    {
        // Bounds the recursion: a number inside 199 parentheses passes, inside 200 it fails. The
        // early return leaves m_depth raised, which does not matter as the failure ends the parse.
        if (++m_depth > 200)
            return std::nullopt;
        std::optional<double> v;
        if (take(QLatin1Char('-'))) {
            v = factor();
            if (v)
                v = -*v;
        } else if (take(QLatin1Char('+'))) {
            v = factor();
        } else if (take(QLatin1Char('('))) {
            v = expression();
            if (!take(QLatin1Char(')')))
                v.reset();
        } else {
            v = number();
        }
        --m_depth;
        return v;
    }
    std::optional<double> number()
    {
        skipSpaces();
        QString digits;
        bool seenSep = false;
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos];
            if (c.isDigit()) {
                digits += c;
            } else if (c == m_sep && !seenSep) {
                seenSep = true;
                digits += QLatin1Char('.');
            } else {
                break;
            }
            ++m_pos;
        }
        if (digits.isEmpty() || digits == QLatin1String("."))
            return std::nullopt;
        bool ok = false;
        const double v = digits.toDouble(&ok);
        return ok ? std::optional<double>(v) : std::nullopt;
    }

    QStringView m_text;
    QChar m_sep;
    qsizetype m_pos = 0;
    int m_depth = 0;
};

}  // namespace

std::optional<double> evaluateNumber(QStringView text, QChar decimalSeparator)
{
    return Parser(text, decimalSeparator).run();
}

}  // namespace grid
