/*
 * Turns report expressions and report texts into expression trees, computes values from those
 * trees and formats the values for printing. A parser reads one expression by recursive descent,
 * and the splitter for report texts hands it each bracketed part in turn. Evaluation walks the
 * tree and asks the caller's context for references and calls, so nothing here knows about
 * datasets or bands. The value formatter serves printing and also the evaluator, which joins and
 * compares text through it. Syntax errors surface as a thrown ReportError while parsing, before
 * anything is evaluated.
 */
#include "platform/report/ReportExpression.h"

#include "platform/db/Field.h"
#include "platform/report/ReportModel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace report {

namespace {

// Each grammar level calls the next tighter one: comparison, additive, multiplicative, unary,
// primary. The position is the only state that changes, and it moves forward only. The text is
// held by reference, so it must outlive the parser.
class Parser
{
public:
    explicit Parser(const QString &text) : m_s(text) {}

    ExprPtr parseAll()
    {
        ExprPtr e = comparison();
        skipSpace();
        if (m_pos < m_s.size())
            fail(QStringLiteral("unexpected \"%1\"").arg(m_s.mid(m_pos, 10)));
        return e;
    }

private:
    const QString &m_s;
    qsizetype m_pos = 0;

    [[noreturn]] void fail(const QString &why) const
    {
        throw ReportError(QStringLiteral("Error in the report expression \"%1\" at %2: %3").arg(m_s).arg(m_pos + 1).arg(why));
    }
    void skipSpace()
    {
        while (m_pos < m_s.size() && m_s.at(m_pos).isSpace())
            ++m_pos;
    }
    // Leading spaces are consumed even when the token does not match. Near the end of the text the
    // compared piece is shorter than the token, so it simply fails to match.
    bool take(QStringView token)
    {
        skipSpace();
        if (m_s.mid(m_pos, token.size()).compare(token, Qt::CaseInsensitive) == 0) {
            m_pos += token.size();
            return true;
        }
        return false;
    }
    // The dot is not a name character, which is what lets a reference split into alias and field.
    // Everything above 0x2e80 counts, so Chinese names work unquoted, but full-width punctuation
    // such as U+FF08 is taken into the name too.
    static bool identChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'#' || c.unicode() > 0x2e80; }

    ExprPtr binary(const QString &op, ExprPtr l, ExprPtr r)
    {
        auto n = std::make_unique<ExprNode>();
        n->kind = ExprNode::Binary;
        n->op = op;
        n->args.push_back(std::move(l));
        n->args.push_back(std::move(r));
        return n;
    }

    // Takes at most one comparison: in "a < b < c" the second "<" stays unread and parseAll
    // rejects it. Brackets are needed to compare a result again.
    ExprPtr comparison()
    {
        ExprPtr l = additive();
        // The two-character operators must come first. Otherwise "<=" would match as "<" and the
        // "=" left over would fail as an operand.
        static const QString ops[] = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">="),
                                      QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">")};
        for (const QString &op : ops)
            if (take(op))
                return binary(op, std::move(l), additive());
        return l;
    }
    ExprPtr additive()
    {
        ExprPtr l = multiplicative();
        // Looping, with the tree so far as the left operand, groups from the left: 10-4-3 is
        // (10-4)-3, which gives 3.
        for (;;) {
            if (take(u"+"))
                l = binary(QStringLiteral("+"), std::move(l), multiplicative());
            else if (take(u"-"))
                l = binary(QStringLiteral("-"), std::move(l), multiplicative());
            else
                return l;
        }
    }
    ExprPtr multiplicative()
    {
        ExprPtr l = unary();
        for (;;) {
            if (take(u"*"))
                l = binary(QStringLiteral("*"), std::move(l), unary());
            else if (take(u"/"))
                l = binary(QStringLiteral("/"), std::move(l), unary());
            else
                return l;
        }
    }
    ExprPtr unary()
    {
        if (take(u"-")) {
            auto n = std::make_unique<ExprNode>();
            n->kind = ExprNode::Negate;
            n->args.push_back(unary());
            return n;
        }
        return primary();
    }
    // Expects the position on the opening quote and leaves it just after the closing one. A
    // doubled quote stands for one quote character, so 'it''s' yields it's.
    QString quoted(QChar q)
    {
        QString out;
        ++m_pos;
        for (;;) {
            if (m_pos >= m_s.size())
                fail(QStringLiteral("a quote is not closed"));
            const QChar c = m_s.at(m_pos++);
            if (c == q) {
                if (m_pos < m_s.size() && m_s.at(m_pos) == q) {
                    out += q;
                    ++m_pos;
                    continue;
                }
                return out;
            }
            out += c;
        }
    }
    ExprPtr primary()
    {
        skipSpace();
        if (m_pos >= m_s.size())
            fail(QStringLiteral("the expression ends too early"));
        const QChar c = m_s.at(m_pos);
        auto n = std::make_unique<ExprNode>();
        // Square brackets group just as round ones do, but the closing bracket must be of the kind
        // that opened the group.
        if (c == u'(' || c == u'[') {
            ++m_pos;
            ExprPtr e = comparison();
            if (!take(c == u'(' ? u")" : u"]"))
                fail(QStringLiteral("a bracket is not closed"));
            return e;
        }
        if (c == u'\'') {
            n->value = db::Variant(quoted(c));
            return n;
        }
        // Digits and dots are collected freely and the conversion to a double decides, so "1.2.3"
        // is rejected here.
        if (c.isDigit() || c == u'.') {
            const qsizetype start = m_pos;
            while (m_pos < m_s.size() && (m_s.at(m_pos).isDigit() || m_s.at(m_pos) == u'.'))
                ++m_pos;
            bool ok = false;
            const double v = m_s.mid(start, m_pos - start).toDouble(&ok);
            if (!ok)
                fail(QStringLiteral("not a number"));
            n->value = db::Variant(v);
            return n;
        }
        const qsizetype start = m_pos;
        QString first;
        if (c == u'"') {
            first = quoted(c);
        } else {
            while (m_pos < m_s.size() && identChar(m_s.at(m_pos)))
                ++m_pos;
            if (m_pos == start)
                fail(QStringLiteral("unexpected \"%1\"").arg(c));
            first = m_s.mid(start, m_pos - start);
        }
        // The bracket must follow the name directly. With a space between, as in "SUM (x)", the
        // name becomes a reference and the bracket is left over as an error.
        if (m_pos < m_s.size() && m_s.at(m_pos) == u'(') {
            ++m_pos;
            n->kind = ExprNode::Call;
            n->name = first.toUpper();
            if (!take(u")")) {
                do
                    n->args.push_back(comparison());
                while (take(u","));
                if (!take(u")"))
                    fail(QStringLiteral("a call is not closed"));
            }
            return n;
        }
        n->kind = ExprNode::Reference;
        n->field = first;
        // Only one dot is split off: SqlDetail."D_JH" gives alias SqlDetail and field D_JH, both
        // without quotes. A dot with no name after it is left unread.
        if (m_pos < m_s.size() && m_s.at(m_pos) == u'.' && m_pos + 1 < m_s.size()
            && (m_s.at(m_pos + 1) == u'"' || identChar(m_s.at(m_pos + 1)))) {
            ++m_pos;
            n->alias = first;
            if (m_s.at(m_pos) == u'"') {
                n->field = quoted(u'"');
            } else {
                const qsizetype fs = m_pos;
                while (m_pos < m_s.size() && identChar(m_s.at(m_pos)))
                    ++m_pos;
                n->field = m_s.mid(fs, m_pos - fs);
            }
        }
        // The name is the reference as spelled in the source, quotes included, unlike the alias
        // and field.
        n->name = m_s.mid(start, m_pos - start);
        return n;
    }
};

// Null counts as zero in arithmetic and in numeric comparisons.
double num(const db::Variant &v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

bool textual(const db::Variant &v)
{
    return v.type() == db::VarType::String;
}

}  // namespace

ExprPtr parseExpression(const QString &text)
{
    return Parser(text).parseAll();
}

// Yields literal and expression segments in text order; a literal has a null expression. "No
// [PageNum]." becomes "No ", the parsed PageNum and ".". A "]" outside an expression is ordinary
// text.
std::vector<TextSegment> parseTemplateText(const QString &text)
{
    std::vector<TextSegment> out;
    QString literal;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        // "[[" is tested before an expression start and prints one "[". An expression that itself
        // begins with a square bracket therefore needs a space first, as in "[ [a]+1]".
        if (c == u'[' && i + 1 < text.size() && text.at(i + 1) == u'[') {
            literal += u'[';
            i += 2;
            continue;
        }
        if (c != u'[') {
            literal += c;
            ++i;
            continue;
        }
        // The matching bracket, skipping quoted parts and nested brackets.
        int depth = 0;
        qsizetype j = i;
        QChar quote;
        for (; j < text.size(); ++j) {
            const QChar d = text.at(j);
            // Brackets inside quotes do not count, so [']'] is one expression. A doubled quote
            // closes and reopens at once, which agrees with how the parser reads it.
            if (!quote.isNull()) {
                if (d == quote)
                    quote = QChar();
            } else if (d == u'\'' || d == u'"') {
                quote = d;
            } else if (d == u'[') {
                ++depth;
            } else if (d == u']' && --depth == 0) {
                break;
            }
        }
        if (j >= text.size())
            throw ReportError(QStringLiteral("A \"[\" is not closed in the report text \"%1\"").arg(text));
        if (!literal.isEmpty())
            out.push_back({std::exchange(literal, QString()), nullptr});
        out.push_back({QString(), parseExpression(text.mid(i + 1, j - i - 1))});
        i = j + 1;
    }
    if (!literal.isEmpty())
        out.push_back({literal, nullptr});
    return out;
}

// Both operands are evaluated before the operator is looked at. A call goes to the context with
// its arguments still as nodes, so the context decides when and how often to evaluate them.
db::Variant evaluate(const ExprNode &node, ExprContext &ctx)
{
    switch (node.kind) {
    case ExprNode::Literal:
        return node.value;
    case ExprNode::Reference:
        return ctx.reference(node);
    case ExprNode::Call:
        return ctx.call(node);
    case ExprNode::Negate:
        return db::Variant(-num(evaluate(*node.args[0], ctx)));
    case ExprNode::Binary:
        break;
    }
    const db::Variant l = evaluate(*node.args[0], ctx);
    const db::Variant r = evaluate(*node.args[1], ctx);
    const QString &op = node.op;
    // One text operand turns the sum into a join: 'No ' + 5 gives "No 5", and a null adds nothing
    // to the text.
    if (op == u"+") {
        if (textual(l) || textual(r))
            return db::Variant(formatValue(l, {}) + formatValue(r, {}));
        return db::Variant(num(l) + num(r));
    }
    if (op == u"-")
        return db::Variant(num(l) - num(r));
    if (op == u"*")
        return db::Variant(num(l) * num(r));
    // A zero or null divisor gives 0 instead of an infinity or an error.
    if (op == u"/")
        return num(r) == 0 ? db::Variant(0.0) : db::Variant(num(l) / num(r));
    // If either side is text, both are compared as text and with case: '10' < 9 holds because "1"
    // sorts before "9".
    const int c = (textual(l) || textual(r)) ? formatValue(l, {}).compare(formatValue(r, {}))
                                             : (num(l) < num(r) ? -1 : num(l) > num(r) ? 1 : 0);
    if (op == u"=")
        return db::Variant(c == 0);
    if (op == u"<>")
        return db::Variant(c != 0);
    if (op == u"<")
        return db::Variant(c < 0);
    if (op == u">")
        return db::Variant(c > 0);
    if (op == u"<=")
        return db::Variant(c <= 0);
    return db::Variant(c >= 0);
}

// Text is false only when blank, "0" or "false" in any case; the text "0.0" is true.
bool isTrue(const db::Variant &v)
{
    switch (v.type()) {
    case db::VarType::Null:
        return false;
    case db::VarType::String: {
        const QString s = v.toString().trimmed();
        return !s.isEmpty() && s != u"0" && s.compare(u"false", Qt::CaseInsensitive) != 0;
    }
    default:
        return v.toDouble() != 0;
    }
}

namespace {

// A number in a format of fixed places ("0", "0.00" and the like), as the
// general formatter gives it: its shortest figures rounded half up at the
// places, without taking the format apart and putting the figures back
// together through a double. Labels print a price each. Null for other
// formats and for numbers too large for the figures to come back the same.
std::optional<QString> fixedPlaces(const QString &format, double v)
{
    constexpr qsizetype kMostPlaces = 6;
    const qsizetype n = format.size();
    // Accepts "0" and "0." followed by one to six zeros; a bare "0." is left to the general
    // formatter.
    if (n == 0 || n == 2 || n > 2 + kMostPlaces || format[0] != u'0' || (n > 1 && format[1] != u'.'))
        return std::nullopt;
    for (qsizetype i = 2; i < n; ++i)
        if (format[i] != u'0')
            return std::nullopt;
    const size_t places = n > 1 ? size_t(n - 2) : 0;
    const double a = std::fabs(v);
    // Written as a negation so that NaN is turned away as well. The limit keeps the whole part to
    // nine digits, which with six places and the carry fits the digits buffer.
    if (!(a < 1e9))
        return std::nullopt;
    char shortest[64];
    const auto written = std::to_chars(shortest, shortest + sizeof shortest, a, std::chars_format::fixed);
    // Very small numbers can need more characters than the buffer holds in fixed notation; they
    // fall back to the general formatter.
    if (written.ec != std::errc())
        return std::nullopt;
    const std::string_view s(shortest, size_t(written.ptr - shortest));
    const size_t dot = std::min(s.find('.'), s.size());
    const std::string_view fraction = dot < s.size() ? s.substr(dot + 1) : std::string_view();
    // Room for a carry in front.
    char digits[32];
    size_t count = 1;
    digits[0] = '0';
    for (char c : s.substr(0, dot))
        digits[count++] = c;
    for (size_t i = 0; i < places; ++i)
        digits[count++] = i < fraction.size() ? fraction[i] : '0';
    // Rounding looks at the decimal figures, not the binary value: 1.005 at two places gives 1.01.
    // A carry runs left and stops at the spare leading zero at the latest, so 9.995 becomes 10.00.
    if (fraction.size() > places && fraction[places] >= '5') {
        size_t i = count - 1;
        while (digits[i] == '9')
            digits[i--] = '0';
        ++digits[i];
    }
    const size_t from = digits[0] == '0' ? 1 : 0;
    QString out;
    out.reserve(qsizetype(count - from + 2));
    // A negative number that rounds to zero prints without a minus: -0.001 in "0.00" gives "0.00".
    const bool nonZero = std::any_of(digits, digits + count, [](char c) { return c != '0'; });
    if (v < 0 && nonZero)
        out += u'-';
    for (size_t i = from; i < count; ++i) {
        if (i == count - places)
            out += u'.';
        out += QLatin1Char(digits[i]);
    }
    return out;
}

}  // namespace

// The display format applies to dates and numbers only; null gives empty text, and text, bytes and
// booleans ignore it.
QString formatValue(const db::Variant &v, const QString &displayFormat)
{
    switch (v.type()) {
    case db::VarType::Null:
        return QString();
    case db::VarType::DateTime: {
        const double days = v.toDateTime().days;
        if (!displayFormat.isEmpty())
            return db::formatDateTime(displayFormat, days);
        // Without a format, a value on a whole day prints as a date alone, so a time of exactly
        // midnight is not shown.
        return db::formatDateTime(days == std::floor(days) ? QStringLiteral("yyyy-mm-dd") : QStringLiteral("yyyy-mm-dd hh:nn:ss"), days);
    }
    case db::VarType::String:
    case db::VarType::Bytes:
        return v.toString();
    case db::VarType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        break;
    }
    const double d = v.toDouble();
    if (std::optional<QString> fixed = fixedPlaces(displayFormat, d))
        return *std::move(fixed);
    if (!displayFormat.isEmpty())
        return db::formatFloat(displayFormat, d);
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 prints as 0.3.
    return QString::number(d, 'g', 15);
}

// Compares with case, so the name must already be in capitals, as the parser leaves the names of
// calls.
bool isAggregateName(const QString &upperName)
{
    return upperName == u"SUM" || upperName == u"COUNT" || upperName == u"AVG" || upperName == u"MIN" || upperName == u"MAX";
}

}  // namespace report
