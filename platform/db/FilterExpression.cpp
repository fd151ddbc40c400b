/*
 * Turns a filter text such as "Qty > 5 and Name like 'A%'" into a tree of nodes and tests rows of
 * values against that tree. The parser holds one token at a time and descends from OR through AND
 * and NOT to single comparisons, swapping field names for column indexes on the way, so testing a
 * row looks up no names. A text that does not parse throws DataSetError while the expression is
 * being constructed. Matching then walks the tree with a row whose values stand in the same order
 * as those indexes, and yields plain true or false, with no third state for NULL.
 */
#include "platform/db/FilterExpression.h"

#include "platform/db/DataSet.h"

namespace db {

// One condition of the tree. And, Or and Not use items; IsNull uses a; Compare and Like use a and
// b, and op counts for Compare alone.
struct FilterExpression::Node {
    enum Kind { And, Or, Not, Compare, Like, IsNull } kind = Compare;
    enum Op { Eq, Ne, Lt, Gt, Le, Ge } op = Eq;
    std::vector<std::unique_ptr<Node>> items;  // And, Or: flat, so long chains stay shallow; Not: one
    struct Operand {
        int field = -1;  // -1: the literal
        Variant literal;
        // Tells the word null written in the filter from a field whose value happens to be NULL in
        // some row; the two compare differently.
        bool nullLiteral() const { return field < 0 && literal.isNull(); }
    } a, b;
    bool prefix = false;  // b is a text literal ending in '*'
    bool negate = false;  // NOT LIKE, IS NOT NULL
};

namespace {

enum class Tok { End, Name, Text, Number, Op, LParen, RParen };

struct Token {
    Tok kind = Tok::End;
    QString text;
    qsizetype at = 0;
};

// Recursive descent over one text. It keeps references to the text, the lookup and the field list,
// so all three must outlive it. Each parsing method starts with its first token already in m_tok
// and leaves the token after its construct there.
class Parser {
public:
    Parser(const QString &text, const std::function<int(const QString &)> &fieldIndex, FilterOptions options,
           std::vector<int> &fields)
        : m_text(text), m_fieldIndex(fieldIndex), m_options(options), m_fields(fields)
    {
        // Loads the first token, which each parsing method expects to find in place.
        advance();
    }

    std::unique_ptr<FilterExpression::Node> parse()
    {
        auto n = orExpr();
        // A complete condition may be followed by leftovers, as in "a = 1 b = 2"; without this
        // check the rest would be dropped silently.
        if (m_tok.kind != Tok::End)
            fail(QStringLiteral("unexpected '%1'").arg(m_tok.text));
        return n;
    }

private:
    using Node = FilterExpression::Node;

    [[noreturn]] void fail(const QString &why) const
    {
        // The token's start is stored before its characters are read, so errors inside a token
        // also point at its beginning; +1 makes the position count from 1.
        throw DataSetError(QStringLiteral("Filter expression '%1' is not valid: %2 at position %3")
                               .arg(m_text, why).arg(m_tok.at + 1));
    }

    bool isWord(const char *w) const
    {
        // Keywords are ordinary Name tokens compared without case. A quoted 'or' is a Text token
        // and so stays a value.
        return m_tok.kind == Tok::Name && m_tok.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }

    void advance()
    {
        const qsizetype n = m_text.size();
        while (m_p < n && m_text[m_p].isSpace())
            ++m_p;
        m_tok = Token();
        m_tok.at = m_p;
        if (m_p >= n)
            return;
        const QChar c = m_text[m_p];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString s;
            ++m_p;
            for (;;) {
                if (m_p >= n)
                    fail(QStringLiteral("unterminated text"));
                // A doubled quote stands for one: 'O''Brien' reads as O'Brien. The other kind of
                // quote needs no doubling inside the text.
                if (m_text[m_p] == c) {
                    if (m_p + 1 < n && m_text[m_p + 1] == c) {
                        s += c;
                        m_p += 2;
                        continue;
                    }
                    ++m_p;
                    break;
                }
                s += m_text[m_p++];
            }
            m_tok.kind = Tok::Text;
            m_tok.text = s;
            return;
        }
        // Brackets let a field name hold blanks or operator characters, as in [Unit Price]; the
        // name runs to the first closing bracket.
        if (c == QLatin1Char('[')) {
            const qsizetype end = m_text.indexOf(QLatin1Char(']'), m_p);
            if (end < 0)
                fail(QStringLiteral("unterminated field name"));
            m_tok.kind = Tok::Name;
            m_tok.text = m_text.mid(m_p + 1, end - m_p - 1);
            m_p = end + 1;
            return;
        }
        // Takes digits and points greedily, so "1.2.3" becomes one token that operand() rejects as
        // a number. Signs are separate Op tokens, and exponents are not read.
        if (c.isDigit() || (c == QLatin1Char('.') && m_p + 1 < n && m_text[m_p + 1].isDigit())) {
            const qsizetype start = m_p;
            while (m_p < n && (m_text[m_p].isDigit() || m_text[m_p] == QLatin1Char('.')))
                ++m_p;
            m_tok.kind = Tok::Number;
            m_tok.text = m_text.mid(start, m_p - start);
            return;
        }
        if (c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('@')) {
            const qsizetype start = m_p;
            while (m_p < n && (m_text[m_p].isLetterOrNumber() || m_text[m_p] == QLatin1Char('_') || m_text[m_p] == QLatin1Char('.')
                               || m_text[m_p] == QLatin1Char('@') || m_text[m_p] == QLatin1Char('$')))
                ++m_p;
            m_tok.kind = Tok::Name;
            m_tok.text = m_text.mid(start, m_p - start);
            return;
        }
        if (c == QLatin1Char('(') || c == QLatin1Char(')')) {
            m_tok.kind = c == QLatin1Char('(') ? Tok::LParen : Tok::RParen;
            m_tok.text = c;
            ++m_p;
            return;
        }
        // The two-character operators must come before their first characters, or "<=" would be
        // read as "<" followed by "=".
        for (const char *op : {"<>", "<=", ">=", "!=", "=", "<", ">", "-", "+"}) {
            const QLatin1String o(op);
            if (QStringView(m_text).mid(m_p).startsWith(o)) {
                m_tok.kind = Tok::Op;
                m_tok.text = o;
                m_p += o.size();
                return;
            }
        }
        fail(QStringLiteral("unexpected character '%1'").arg(c));
    }

    std::unique_ptr<Node> orExpr()
    {
        // AND is parsed one level below OR and so binds tighter: "a = 1 or b = 2 and c = 3" groups
        // as a = 1 or (b = 2 and c = 3). A single condition is returned without a wrapping node.
        auto first = andExpr();
        if (!isWord("or"))
            return first;
        auto n = std::make_unique<Node>();
        n->kind = Node::Or;
        n->items.push_back(std::move(first));
        while (isWord("or")) {
            advance();
            n->items.push_back(andExpr());
        }
        return n;
    }

    std::unique_ptr<Node> andExpr()
    {
        auto first = notExpr();
        if (!isWord("and"))
            return first;
        auto n = std::make_unique<Node>();
        n->kind = Node::And;
        n->items.push_back(std::move(first));
        while (isWord("and")) {
            advance();
            n->items.push_back(notExpr());
        }
        return n;
    }

    std::unique_ptr<Node> notExpr()
    {
        // Nesting is bounded so that a hostile text cannot exhaust the stack.
        if (++m_depth > 256)
            fail(QStringLiteral("nested too deeply"));
        // Gives the level back on each return, so the count measures nesting and not length: a
        // long chain of ANDed comparisons stays at the same depth.
        struct Leave {
            int &d;
            ~Leave() { --d; }
        } leave{m_depth};
        if (isWord("not")) {
            advance();
            auto n = std::make_unique<Node>();
            n->kind = Node::Not;
            // Recursing here rather than into orExpr() makes NOT cover just the next condition:
            // "not a = 1 and b = 2" is (not a = 1) and b = 2.
            n->items.push_back(notExpr());
            return n;
        }
        // Parentheses group whole conditions, not values: "(Price) > 5" fails at the ")" because
        // an operator is expected after Price.
        if (m_tok.kind == Tok::LParen) {
            advance();
            auto n = orExpr();
            if (m_tok.kind != Tok::RParen)
                fail(QStringLiteral("')' expected"));
            advance();
            return n;
        }
        return comparison();
    }

    Node::Operand operand()
    {
        Node::Operand o;
        bool negative = false;
        // A sign is accepted before a number alone; "-Price" fails, as there is no arithmetic on
        // fields.
        if (m_tok.kind == Tok::Op && (m_tok.text == QLatin1String("-") || m_tok.text == QLatin1String("+"))) {
            negative = m_tok.text == QLatin1String("-");
            advance();
            if (m_tok.kind != Tok::Number)
                fail(QStringLiteral("number expected"));
        }
        switch (m_tok.kind) {
        case Tok::Text:
            o.literal = Variant(m_tok.text);
            break;
        case Tok::Number: {
            bool ok = false;
            const double d = m_tok.text.toDouble(&ok);
            if (!ok)
                fail(QStringLiteral("'%1' is not a number").arg(m_tok.text));
            const double v = negative ? -d : d;
            // Whole numbers become int while their magnitude is below 2147483647, which keeps the
            // cast in range; 2147483647 itself and anything larger stay double, as does "5.0"
            // because of its point.
            if (!m_tok.text.contains(QLatin1Char('.')) && std::abs(v) < 2147483647.0)
                o.literal = Variant(int(v));
            else
                o.literal = Variant(v);
            break;
        }
        case Tok::Name:
            if (isWord("null")) {
                o.literal = Variant();
            } else if (isWord("true") || isWord("false")) {
                o.literal = Variant(isWord("true"));
            } else {
                o.field = m_fieldIndex(m_tok.text);
                if (o.field < 0)
                    throw DataSetError(QStringLiteral("Field '%1' not found").arg(m_tok.text));
                // Records each use of a field, so a field named twice in the filter is listed
                // twice.
                m_fields.push_back(o.field);
            }
            break;
        default:
            fail(m_tok.kind == Tok::End ? QStringLiteral("value expected") : QStringLiteral("unexpected '%1'").arg(m_tok.text));
        }
        advance();
        return o;
    }

    std::unique_ptr<Node> comparison()
    {
        auto n = std::make_unique<Node>();
        n->a = operand();
        if (isWord("is")) {
            advance();
            n->kind = Node::IsNull;
            if (isWord("not")) {
                n->negate = true;
                advance();
            }
            if (!isWord("null"))
                fail(QStringLiteral("'null' expected"));
            advance();
            return n;
        }
        // After an operand, "not" can introduce nothing but LIKE; a NOT in front of a whole
        // condition is handled by notExpr().
        if (isWord("not")) {
            n->negate = true;
            advance();
            if (!isWord("like"))
                fail(QStringLiteral("'like' expected"));
        }
        if (isWord("like")) {
            advance();
            n->kind = Node::Like;
            n->b = operand();
            return n;
        }
        if (m_tok.kind != Tok::Op)
            fail(m_tok.kind == Tok::End ? QStringLiteral("operator expected") : QStringLiteral("unexpected '%1'").arg(m_tok.text));
        const QString op = m_tok.text;
        if (op == QLatin1String("="))
            n->op = Node::Eq;
        else if (op == QLatin1String("<>") || op == QLatin1String("!="))
            n->op = Node::Ne;
        else if (op == QLatin1String("<"))
            n->op = Node::Lt;
        else if (op == QLatin1String(">"))
            n->op = Node::Gt;
        else if (op == QLatin1String("<="))
            n->op = Node::Le;
        else if (op == QLatin1String(">="))
            n->op = Node::Ge;
        else
            fail(QStringLiteral("unexpected '%1'").arg(op));
        advance();
        n->b = operand();
        // Puts the field on the left so the wildcard test below has to look at b alone. The
        // operator is mirrored along with the sides: "5 < Price" becomes Price > 5.
        if (n->a.field < 0 && n->b.field >= 0) {
            std::swap(n->a, n->b);
            // Indexed by Op, so its order must follow the enum: Lt and Gt trade places, as do Le
            // and Ge, while Eq and Ne stay.
            static const Node::Op mirrored[] = {Node::Eq, Node::Ne, Node::Gt, Node::Lt, Node::Ge, Node::Le};
            n->op = mirrored[n->op];
        }
        // "Name = 'AB*'" becomes a test for texts starting with AB; the star is cut off here once
        // instead of for each row. Ordering operators and LIKE keep a star as an ordinary
        // character, and noPartialCompare makes = and <> do so too.
        if (!m_options.noPartialCompare && (n->op == Node::Eq || n->op == Node::Ne) && n->b.field < 0) {
            if (const QString *s = n->b.literal.stringPtr(); s && s->endsWith(QLatin1Char('*'))) {
                n->prefix = true;
                n->b.literal = Variant(s->chopped(1));
            }
        }
        return n;
    }

    const QString &m_text;
    const std::function<int(const QString &)> &m_fieldIndex;
    FilterOptions m_options;
    std::vector<int> &m_fields;
    qsizetype m_p = 0;
    int m_depth = 0;
    Token m_tok;
};

// Returns a reference into the row or the node, so no value is copied. The row must have an entry
// for every index the field lookup handed out.
const Variant &operandValue(const FilterExpression::Node::Operand &o, std::span<const Variant> row)
{
    return o.field >= 0 ? row[size_t(o.field)] : o.literal;
}

// And and Or stop at the first item that settles the result. Since NULL comparisons yield plain
// false, negating from outside turns them true: for a NULL x, "not (x > 5)" holds.
bool evaluate(const FilterExpression::Node &n, std::span<const Variant> row, bool ci)
{
    using Node = FilterExpression::Node;
    switch (n.kind) {
    case Node::And:
        for (const auto &i : n.items)
            if (!evaluate(*i, row, ci))
                return false;
        return true;
    case Node::Or:
        for (const auto &i : n.items)
            if (evaluate(*i, row, ci))
                return true;
        return false;
    case Node::Not: return !evaluate(*n.items.front(), row, ci);
    case Node::IsNull: return operandValue(n.a, row).isNull() != n.negate;
    case Node::Like: {
        const Variant &a = operandValue(n.a, row);
        const Variant &b = operandValue(n.b, row);
        // NULL fails both LIKE and NOT LIKE, so this return must come before negate is applied.
        if (a.isNull() || b.isNull())
            return false;
        const QString *sa = a.stringPtr();
        const bool m = likeMatch(sa ? *sa : a.toString(), b.toString(), ci);
        return m != n.negate;
    }
    case Node::Compare: break;
    }
    const Variant &a = operandValue(n.a, row);
    const Variant &b = operandValue(n.b, row);
    // `x = null` asks for NULL; any other comparison with NULL is false.
    if (n.b.nullLiteral() || n.a.nullLiteral()) {
        // Tests the side opposite the null literal; with null on both sides, "null = null" is
        // true. Ordering against null falls through to false.
        const bool isNull = (n.b.nullLiteral() ? a : b).isNull();
        if (n.op == Node::Eq)
            return isNull;
        if (n.op == Node::Ne)
            return !isNull;
        return false;
    }
    if (a.isNull() || b.isNull())
        return false;
    int c;
    if (n.prefix) {
        const QString *sa = a.stringPtr();
        // b's string pointer can be followed here because prefix is set just for text literals.
        const bool starts = (sa ? *sa : a.toString()).startsWith(*b.stringPtr(), ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return n.op == Node::Eq ? starts : !starts;
    }
    // Once either side is a bool, both are read as bool, and the difference puts False before
    // True.
    if (a.type() == VarType::Bool || b.type() == VarType::Bool)
        c = int(a.toBool()) - int(b.toBool());
    else if (const QString *sa = a.stringPtr(), *sb = b.stringPtr(); sa && sb)
        c = sa->compare(*sb, ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
    else
        c = Variant::compare(a, b, ci);
    switch (n.op) {
    case Node::Eq: return c == 0;
    case Node::Ne: return c != 0;
    case Node::Lt: return c < 0;
    case Node::Gt: return c > 0;
    case Node::Le: return c <= 0;
    case Node::Ge: return c >= 0;
    }
    return false;
}

}  // namespace

FilterExpression::FilterExpression(const QString &text, const std::function<int(const QString &)> &fieldIndex,
                                   FilterOptions options)
{
    Parser p(text, fieldIndex, options, m_fields);
    // Fills m_fields as a side effect. An empty text throws here too, since an operand is
    // required.
    m_root = p.parse();
    m_caseInsensitive = options.caseInsensitive;
}

// Defaulted here and not in the class because Node is a complete type from this file on, which
// destroying an owned tree requires.
FilterExpression::~FilterExpression() = default;
FilterExpression::FilterExpression(FilterExpression &&) noexcept = default;
FilterExpression &FilterExpression::operator=(FilterExpression &&) noexcept = default;

bool FilterExpression::matches(std::span<const Variant> row) const
{
    // An expression without a tree lets every row through.
    return !m_root || evaluate(*m_root, row, m_caseInsensitive);
}

// SQL-style LIKE over the whole text: % stands for any run of characters, the empty one included,
// and _ for exactly one. There is no escape for either. An empty pattern matches just an empty
// text.
bool likeMatch(const QString &text, const QString &pattern, bool caseInsensitive)
{
    auto same = [caseInsensitive](QChar x, QChar y) {
        return caseInsensitive ? x.toCaseFolded() == y.toCaseFolded() : x == y;
    };
    // Iterative match with back-tracking to the last '%'.
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        // Tested before the literal comparison so that a % in the text cannot use up the pattern's
        // wildcard. The % first takes nothing, and starT remembers where its run began.
        if (p < pattern.size() && pattern[p] == QLatin1Char('%')) {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && (pattern[p] == QLatin1Char('_') || same(pattern[p], text[t]))) {
            ++p;
            ++t;
        } else if (starP >= 0) {
            // Lets the last % swallow one more character and retries what follows it. With "abcb"
            // and "%b", the b at index 1 matches but leaves text over, so the run grows until the
            // b at index 3 ends both. Earlier % signs need no retry, as the last one can absorb
            // whatever they would.
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // The text is used up, so what remains of the pattern must be able to match nothing: "ab" fits
    // "ab%%" but not "ab_".
    while (p < pattern.size() && pattern[p] == QLatin1Char('%'))
        ++p;
    return p == pattern.size();
}

}  // namespace db
