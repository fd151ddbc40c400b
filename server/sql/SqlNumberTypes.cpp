#include "server/sql/SqlSyntax.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>

// The type SQL Server gives a number expression: int, decimal(p,s), money or
// float, by its rules of precedence and of the precision and scale of decimal
// arithmetic. A text made of the value shows that scale ("5.00" for 2.50 * 2,
// "0.333333" for 1 / 3.0), and a decimal quotient is rounded to it.
namespace sql::syntax {

namespace {

struct NumType {
    enum Kind { None, Int, Dec, Money, Float } kind = None;
    int p = 0, s = 0;
};

NumType fromDeclared(const QString &declared)
{
    static const QRegularExpression rx(
        QStringLiteral("^\\s*(\\w+)\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\))?\\s*$"));
    const auto m = rx.match(declared.toLower());
    if (!m.hasMatch())
        return {};
    const QString base = m.captured(1);
    if (base == u"int" || base == u"integer")
        return {NumType::Int, 10, 0};
    if (base == u"bigint")
        return {NumType::Int, 19, 0};
    if (base == u"smallint")
        return {NumType::Int, 5, 0};
    if (base == u"tinyint")
        return {NumType::Int, 3, 0};
    if (base == u"bit")
        return {NumType::Int, 1, 0};
    if (base == u"money" || base == u"smallmoney")
        return {NumType::Money, 19, 4};
    if (base == u"float" || base == u"real")
        return {NumType::Float, 53, 0};
    if (base == u"decimal" || base == u"numeric" || base == u"dec") {
        const int p = m.captured(2).isEmpty() ? 18 : m.captured(2).toInt();
        return {NumType::Dec, p, m.captured(3).toInt()};
    }
    return {};
}

QString declaredOf(const NumType &t)
{
    switch (t.kind) {
    case NumType::Int: return t.p > 10 ? QStringLiteral("bigint") : QStringLiteral("int");
    case NumType::Dec: return QStringLiteral("decimal(%1,%2)").arg(t.p).arg(t.s);
    case NumType::Money: return QStringLiteral("money");
    case NumType::Float: return QStringLiteral("float");
    default: return {};
    }
}

// A result past 38 digits keeps its whole digits and gives up decimals, down
// to six where it has them.
NumType capped(int p, int s)
{
    if (p > 38) {
        const int whole = p - s;
        s = std::max(std::min(s, 6), 38 - whole);
        p = 38;
    }
    return {NumType::Dec, p, std::max(s, 0)};
}

NumType asDecimal(const NumType &t) { return t.kind == NumType::Money ? NumType{NumType::Dec, 19, 4} : NumType{NumType::Dec, t.p, t.s}; }

// The type two operands give before any decimal's precision counts: none
// where one has none, float beside a float, int of two ints, money of money
// with money or a whole number; nothing when a decimal decides.
std::optional<NumType> withoutDecimals(const NumType &a, const NumType &b)
{
    if (a.kind == NumType::None || b.kind == NumType::None)
        return NumType{};
    if (a.kind == NumType::Float || b.kind == NumType::Float)
        return NumType{NumType::Float, 53, 0};
    if (a.kind == NumType::Int && b.kind == NumType::Int)
        return NumType{NumType::Int, std::max(a.p, b.p), 0};
    if (a.kind != NumType::Dec && b.kind != NumType::Dec)
        return NumType{NumType::Money, 19, 4};
    return std::nullopt;
}

NumType combine(const NumType &a, QChar op, const NumType &b)
{
    if (const std::optional<NumType> t = withoutDecimals(a, b))
        return *t;
    const NumType x = asDecimal(a), y = asDecimal(b);
    switch (op.unicode()) {
    case u'+':
    case u'-': {
        const int s = std::max(x.s, y.s);
        return capped(s + std::max(x.p - x.s, y.p - y.s) + 1, s);
    }
    case u'*': return capped(x.p + y.p + 1, x.s + y.s);
    case u'/': {
        const int s = std::max(6, x.s + y.p + 1);
        return capped(x.p - x.s + y.s + s, s);
    }
    case u'%': {
        const int s = std::max(x.s, y.s);
        return capped(std::min(x.p - x.s, y.p - y.s) + s, s);
    }
    default: return {};
    }
}

// Branches of a CASE (or arguments of COALESCE): the type of highest
// precedence, a decimal wide enough for each.
NumType unite(const NumType &a, const NumType &b)
{
    if (const std::optional<NumType> t = withoutDecimals(a, b))
        return *t;
    const NumType x = asDecimal(a), y = asDecimal(b);
    const int s = std::max(x.s, y.s);
    return capped(s + std::max(x.p - x.s, y.p - y.s), s);
}

bool isNullWord(const std::vector<Node> &e)
{
    return e.size() == 1 && !e[0].group && isWord(e[0].tok, "null");
}

NumType typeOf(const std::vector<Node> &e, const Context &cx);

// A column of the account set or of a table the batch made, else one a
// derived table of the query computes.
NumType columnType(const Context &cx, const QString &name)
{
    const QString declared = declaredColumnType(cx, name);
    return fromDeclared(declared.isEmpty() ? cx.derivedTypes.value(name.toLower()) : declared);
}

NumType literalType(const QString &text)
{
    if (text.contains(u'e', Qt::CaseInsensitive))
        return {NumType::Float, 53, 0};
    const qsizetype point = text.indexOf(u'.');
    QString whole = point < 0 ? text : text.left(point);
    while (whole.size() > 1 && whole.startsWith(u'0'))
        whole.remove(0, 1);
    if (whole == u"0")
        whole.clear();
    if (point < 0) {
        // A whole literal is an int; in decimal arithmetic it counts as many
        // digits as it has. One past an int's range is a decimal of its digits.
        if (whole.size() > 10 || (whole.size() == 10 && whole > QLatin1String("2147483647")))
            return {NumType::Dec, int(whole.size()), 0};
        return {NumType::Int, std::max(1, int(whole.size())), 0};
    }
    const int s = int(text.size() - point - 1);
    return {NumType::Dec, std::max(1, int(whole.size()) + s), s};
}

bool isTextBranch(const std::vector<Node> &branch, const Context &cx)
{
    if (branch.size() == 1 && !branch[0].group && branch[0].tok.kind == Tk::String)
        return true;
    return typeHintOfItem(branch, cx).contains(QLatin1String("char"), Qt::CaseInsensitive);
}

// The answers of a CASE's nodes: each THEN's and the ELSE's, as the first
// node and the end.
std::vector<std::pair<size_t, size_t>> caseBranches(const std::vector<Node> &k)
{
    std::vector<std::pair<size_t, size_t>> out;
    for (size_t i = 0; i < k.size(); ++i) {
        if (k[i].group || (!isWord(k[i].tok, "then") && !isWord(k[i].tok, "else")))
            continue;
        size_t j = i + 1;
        while (j < k.size() && !(!k[j].group && (isWord(k[j].tok, "when") || isWord(k[j].tok, "else"))))
            ++j;
        out.emplace_back(i + 1, j);
    }
    return out;
}

NumType caseType(const std::vector<Node> &k, const Context &cx)
{
    NumType out;
    bool any = false;
    for (const auto &[begin, end] : caseBranches(k)) {
        const std::vector<Node> branch(k.begin() + long(begin), k.begin() + long(end));
        if (isNullWord(branch))
            continue;
        const NumType t = typeOf(branch, cx);
        if (t.kind == NumType::None) {
            // A text converts to the number of the other branches.
            if (isTextBranch(branch, cx))
                continue;
            return {};
        }
        out = any ? unite(out, t) : t;
        any = true;
    }
    return out;
}

NumType callType(const QString &f, const std::vector<Node> &kids, const Context &cx)
{
    if (f == u"cast" || f == u"try_cast") {
        for (size_t j = 0; j < kids.size(); ++j)
            if (!kids[j].group && isWord(kids[j].tok, "as"))
                return fromDeclared(typeText(kids, j + 1, kids.size()));
        return {};
    }
    if (f == u"sqrt" || f == u"square" || f == u"exp" || f == u"log" || f == u"log10" || f == u"pi" || f == u"rand"
        || f == u"sin" || f == u"cos" || f == u"tan" || f == u"atan" || f == u"radians" || f == u"degrees")
        return {NumType::Float, 53, 0};
    const auto args = splitArgs(kids);
    if (args.empty() || args[0].empty())
        return {};
    if (f == u"convert" || f == u"try_convert")
        return fromDeclared(typeText(args[0], 0, args[0].size()));
    if (f == u"count" || f == u"len" || f == u"charindex" || f == u"patindex" || f == u"datediff"
        || f == u"datepart" || f == u"year" || f == u"month" || f == u"day" || f == u"isnumeric" || f == u"sign")
        return f == u"sign" ? typeOf(args[0], cx) : NumType{NumType::Int, 10, 0};
    const NumType a = typeOf(args[0], cx);
    if (f == u"min" || f == u"max" || f == u"abs" || f == u"round" || f == u"nullif")
        return a;
    // POWER answers in its first argument's type, a decimal with 38 digits.
    if (f == u"power")
        return a.kind == NumType::Dec ? NumType{NumType::Dec, 38, a.s} : a;

    if (f == u"ceiling" || f == u"floor")
        return a.kind == NumType::Dec ? NumType{NumType::Dec, a.p, 0} : a;
    if (f == u"sum")
        return a.kind == NumType::Dec ? NumType{NumType::Dec, 38, a.s} : a;
    if (f == u"avg")
        return a.kind == NumType::Dec ? NumType{NumType::Dec, 38, std::max(a.s, 6)} : a;
    if (f == u"isnull")
        return a.kind != NumType::None || args.size() < 2 || !isNullWord(args[0]) ? a : typeOf(args[1], cx);
    if (f == u"coalesce") {
        NumType out;
        bool any = false;
        for (const auto &arg : args) {
            if (isNullWord(arg))
                continue;
            const NumType t = typeOf(arg, cx);
            if (t.kind == NumType::None)
                return {};
            out = any ? unite(out, t) : t;
            any = true;
        }
        return out;
    }
    if (f == u"tsql_int" || f == u"tsql_bigint")
        return {NumType::Int, f == u"tsql_int" ? 10 : 19, 0};
    if (cx.schema.functionTypes.contains(f))
        return fromDeclared(cx.schema.functionTypes.value(f));
    return {};
}

// One operand: a literal, a column, a variable, a call, a CASE or a
// parenthesised expression; unknown for anything else.
NumType operandType(const std::vector<Node> &e, const Context &cx)
{
    if (e.empty())
        return {};
    if (e.size() >= 2 && !e[0].group && e[0].tok.kind == Tk::Op && (e[0].tok.text == u"-" || e[0].tok.text == u"+"))
        return operandType(std::vector<Node>(e.begin() + 1, e.end()), cx);
    if (e.size() == 1) {
        const Node &n = e[0];
        if (n.caseBlock)
            return caseType(n.kids, cx);
        if (n.group && !n.prefix.isEmpty()) {
            // A call the translator has made already.
            const QString f = n.prefix.toLower();
            if (f == u"tsql_cast" || f == u"tsql_try_cast") {
                const auto args = splitArgs(n.kids);
                return args.size() >= 2 && args[1].size() == 1 && args[1][0].tok.kind == Tk::String
                           ? fromDeclared(args[1][0].tok.text)
                           : NumType{};
            }
            return callType(f, n.kids, cx);
        }
        if (n.group)
            return !(n.kids.size() && isWord(n.kids[0].tok, "select")) ? typeOf(n.kids, cx) : NumType{};
        switch (n.tok.kind) {
        case Tk::Number: return literalType(n.tok.text);
        case Tk::Variable: return fromDeclared(cx.variableTypes.value(n.tok.text));
        case Tk::Ident:
        case Tk::Quoted: return isKeyword(n.tok) ? NumType{} : columnType(cx, n.tok.text);
        default: return {};
        }
    }
    if (e.size() == 2 && !e[0].group && e[0].tok.kind == Tk::Ident && e[1].group && !e[1].caseBlock
        && e[1].prefix.isEmpty())
        return callType(e[0].tok.text.toLower(), e[1].kids, cx);
    // t.column, owner.t.column
    bool qualified = e.size() % 2 == 1;
    for (size_t i = 0; qualified && i < e.size(); ++i)
        qualified = !e[i].group && ((i % 2 == 1) == (e[i].tok.kind == Tk::Dot));
    if (qualified)
        return columnType(cx, e.back().tok.text);
    return {};
}

bool binaryAt(const std::vector<Node> &e, size_t i, const char *ops)
{
    const Node &n = e[i];
    if (n.group || n.tok.kind != Tk::Op || n.tok.text.size() != 1 || !QString::fromLatin1(ops).contains(n.tok.text[0]))
        return false;
    return i > 0 && (e[i - 1].group || e[i - 1].tok.kind != Tk::Op);
}

// The type of a run of operands joined by the operators of one precedence
// level, left to right, each operand typed by `operand`.
template <typename Operand>
NumType foldLevel(const std::vector<Node> &e, const Context &cx, const char *ops, Operand operand)
{
    NumType acc;
    QChar op;
    size_t start = 0;
    for (size_t i = 0; i <= e.size(); ++i) {
        if (i < e.size() && !binaryAt(e, i, ops))
            continue;
        const NumType t = operand(std::vector<Node>(e.begin() + long(start), e.begin() + long(i)), cx);
        acc = op.isNull() ? t : combine(acc, op, t);
        if (acc.kind == NumType::None)
            return {};
        if (i < e.size())
            op = e[i].tok.text[0];
        start = i + 1;
    }
    return acc;
}

NumType termType(const std::vector<Node> &e, const Context &cx)
{
    return foldLevel(e, cx, "*/%", operandType);
}

NumType typeOf(const std::vector<Node> &e, const Context &cx)
{
    return foldLevel(e, cx, "+-", termType);
}

}  // namespace

QString numberTypeOf(const std::vector<Node> &expr, const Context &cx)
{
    return declaredOf(typeOf(expr, cx));
}

// CASE answers in the type of highest precedence among its branches: where
// one is a number, a text branch converts to it ('x' fails as on SQL Server)
// rather than coming out as a text.
void convertCaseTexts(std::vector<Node> &k, const Context &cx)
{
    std::vector<std::pair<size_t, size_t>> texts;
    NumType number;
    bool any = false;
    for (const auto &[begin, end] : caseBranches(k)) {
        const std::vector<Node> branch(k.begin() + long(begin), k.begin() + long(end));
        if (branch.empty() || isNullWord(branch))
            continue;
        const NumType t = typeOf(branch, cx);
        if (t.kind != NumType::None) {
            number = any ? unite(number, t) : t;
            any = true;
            continue;
        }
        if (!isTextBranch(branch, cx))
            return;  // a branch of no known type: the values decide
        texts.emplace_back(begin, end);
    }
    if (!any || number.kind == NumType::None || texts.empty())
        return;
    for (auto it = texts.rbegin(); it != texts.rend(); ++it) {
        std::vector<Node> kids(k.begin() + long(it->first), k.begin() + long(it->second));
        kids.push_back(word(QStringLiteral("AS")));
        if (number.kind == NumType::Dec) {
            kids.push_back(word(QStringLiteral("decimal")));
            kids.push_back(groupOf({}, {synth(Tk::Number, QString::number(number.p)), synth(Tk::Comma, QStringLiteral(",")),
                                        synth(Tk::Number, QString::number(number.s))}));
        } else {
            kids.push_back(word(declaredOf(number)));
        }
        k.erase(k.begin() + long(it->first), k.begin() + long(it->second));
        k.insert(k.begin() + long(it->first), {word(QStringLiteral("CAST")), groupOf({}, std::move(kids))});
    }
}

namespace {

// The items of the select list of the branch whose SELECT is at `select`:
// each item's first node and end.
std::vector<std::pair<size_t, size_t>> selectItems(const std::vector<Node> &nodes, size_t select)
{
    size_t from = select + 1;
    while (from < nodes.size() && !nodes[from].group
           && (isWord(nodes[from].tok, "distinct") || isWord(nodes[from].tok, "all")))
        ++from;
    if (from + 1 < nodes.size() && !nodes[from].group && isWord(nodes[from].tok, "top"))
        from += 2;
    std::vector<std::pair<size_t, size_t>> items;
    size_t start = from;
    for (size_t k = from; k <= nodes.size(); ++k) {
        const bool end = k == nodes.size() || endsSelectList(nodes[k]) || (!nodes[k].group && nodes[k].tok.kind == Tk::Semicolon);
        if (!end && (nodes[k].group || nodes[k].tok.kind != Tk::Comma))
            continue;
        items.emplace_back(start, k);
        start = k + 1;
        if (end)
            break;
    }
    return items;
}

// An item without its alias.
std::vector<Node> withoutAlias(std::vector<Node> item)
{
    if (item.size() >= 3 && !item[item.size() - 2].group && isWord(item[item.size() - 2].tok, "as"))
        item.resize(item.size() - 2);
    else if (item.size() >= 2 && !item.back().group && (item.back().tok.kind == Tk::Ident || item.back().tok.kind == Tk::Quoted)
             && !isKeyword(item.back().tok) && (item[item.size() - 2].group || (item[item.size() - 2].tok.kind != Tk::Dot
                                                                              && item[item.size() - 2].tok.kind != Tk::Op)))
        item.resize(item.size() - 1);
    return item;
}

}  // namespace

// A union's columns take the type of highest precedence over its branches:
// a text literal in a column whose other branches are numbers converts to
// their number ('x' fails as on SQL Server), instead of staying a text.
void convertUnionTexts(std::vector<Node> &nodes, const Context &cx)
{
    std::vector<size_t> selects;
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].group)
            continue;
        if (selects.empty() && isWord(nodes[i].tok, "select"))
            selects.push_back(i);
        else if (!selects.empty() && (isWord(nodes[i].tok, "union") || isWord(nodes[i].tok, "except")
                                      || isWord(nodes[i].tok, "intersect"))) {
            size_t j = i + 1;
            if (j < nodes.size() && !nodes[j].group && isWord(nodes[j].tok, "all"))
                ++j;
            if (j >= nodes.size() || nodes[j].group || !isWord(nodes[j].tok, "select"))
                return;  // a branch in parentheses: left as it is
            selects.push_back(j);
        }
    }
    if (selects.size() < 2)
        return;
    std::vector<std::vector<std::pair<size_t, size_t>>> branches;
    for (size_t at : selects) {
        branches.push_back(selectItems(nodes, at));
        if (branches.back().size() != branches.front().size())
            return;
    }
    // The literals to convert, last first so that the positions hold.
    std::vector<std::pair<size_t, QString>> literals;
    for (size_t c = 0; c < branches.front().size(); ++c) {
        NumType number;
        bool any = false, unknown = false;
        std::vector<size_t> texts;
        for (const auto &items : branches) {
            const auto [from, to] = items[c];
            const std::vector<Node> item = withoutAlias(std::vector<Node>(nodes.begin() + long(from), nodes.begin() + long(to)));
            if (item.size() == 1 && !item[0].group && item[0].tok.kind == Tk::String) {
                texts.push_back(from);
                continue;
            }
            if (isNullWord(item))
                continue;
            const NumType t = typeOf(item, cx);
            if (t.kind == NumType::None) {
                unknown = true;
                break;
            }
            number = any ? unite(number, t) : t;
            any = true;
        }
        if (unknown || !any || texts.empty() || number.kind == NumType::None)
            continue;
        for (size_t at : texts)
            literals.emplace_back(at, number.kind == NumType::Dec ? QString() : declaredOf(number));
        if (number.kind == NumType::Dec)
            for (size_t k = literals.size() - texts.size(); k < literals.size(); ++k)
                literals[k].second = QStringLiteral("decimal(%1,%2)").arg(number.p).arg(number.s);
    }
    std::sort(literals.begin(), literals.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (const auto &[at, type] : literals) {
        std::vector<Node> kids = {nodes[at], word(QStringLiteral("AS"))};
        const qsizetype paren = type.indexOf(u'(');
        if (paren < 0) {
            kids.push_back(word(type));
        } else {
            const QStringList ps = type.mid(paren + 1).chopped(1).split(u',');
            kids.push_back(word(type.left(paren)));
            kids.push_back(groupOf({}, {synth(Tk::Number, ps[0]), synth(Tk::Comma, QStringLiteral(",")), synth(Tk::Number, ps[1])}));
        }
        nodes[at] = groupOf({}, std::move(kids));
        nodes.insert(nodes.begin() + long(at), word(QStringLiteral("CAST")));
    }
}

}  // namespace sql::syntax
