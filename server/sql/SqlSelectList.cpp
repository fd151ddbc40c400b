#include "server/sql/SqlSyntax.h"
#include "server/sql/SqlValues.h"

#include "server/sql/SqlError.h"

#include <QRegularExpression>

// What a select list's columns are declared as: the answer's column types
// follow the column's meaning, whichever branch of a union gives the first row.
namespace sql::syntax {

// ---------------------------------------------------------------- select lists

bool endsSelectList(const Node &n)
{
    if (n.group || n.tok.kind != Tk::Ident)
        return false;
    static const char *const ends[] = {"from", "into", "where", "group", "order", "having", "union", "except",
                                       "intersect"};
    for (const char *e : ends)
        if (isWord(n.tok, e))
            return true;
    return false;
}

// The declared length of a text expression; 0 when it has none.
int textSizeOf(const std::vector<Node> &expr, const Context &cx)
{
    static const QRegularExpression sized(QStringLiteral("char\\s*\\(\\s*(\\d+)\\s*\\)"),
                                          QRegularExpression::CaseInsensitiveOption);
    const auto m = sized.match(typeHintOfItem(expr, cx));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// Text functions and concatenation get a declared length from their
// arguments, so that the client's fields are as wide as the values can be:
// SUBSTRING/LEFT/RIGHT the literal count or the source's length, whichever is
// smaller,
// REPLACE/UPPER/LOWER/LTRIM/RTRIM the source's length, a + b the sum of the
// parts' lengths. Without a known length the values decide.
QString textFunctionHint(const QString &f, const std::vector<Node> &kids, const Context &cx)
{
    const auto args = splitArgs(kids);
    if (args.empty())
        return {};
    int size = 0;
    if (f == u"substring" || f == u"left" || f == u"right") {
        const size_t countArg = f == u"substring" ? 2 : 1;
        if (args.size() <= countArg)
            return {};
        const auto &count = args[countArg];
        size = textSizeOf(args[0], cx);
        if (count.size() == 1 && !count[0].group && count[0].tok.kind == Tk::Number) {
            const int n = count[0].tok.text.toInt();
            if (n > 0 && (size <= 0 || n < size))
                size = n;
        }
    } else if (f == u"replace" || f == u"upper" || f == u"lower" || f == u"ltrim" || f == u"rtrim") {
        size = textSizeOf(args[0], cx);
    }
    return size > 0 ? QStringLiteral("nvarchar(%1)").arg(size) : QString();
}

// A column's declared type, else the hint of the derived table's column of
// that name.
QString columnHint(const Context &cx, const QString &name)
{
    const QString lower = name.toLower();
    const QString t = declaredColumnType(cx, lower);
    return t.isEmpty() ? cx.derivedTypes.value(lower) : t;
}

QString declaredColumnType(const Context &cx, const QString &name)
{
    const QString lower = name.toLower();
    const auto own = cx.schema.columnTypes.constFind(lower);
    const auto made = cx.batchColumnTypes.constFind(lower);
    if (made == cx.batchColumnTypes.constEnd())
        return own == cx.schema.columnTypes.constEnd() ? QString() : *own;
    if (own == cx.schema.columnTypes.constEnd())
        return *made;
    // A temporary table's column named as one of the account set's: the
    // name tells the type only where both say the same kind.
    return kindOfType(*own) == kindOfType(*made) ? *own : QString();
}

bool isDateType(const QString &type)
{
    return type.startsWith(QLatin1String("date"), Qt::CaseInsensitive)
           || type.startsWith(QLatin1String("smalldate"), Qt::CaseInsensitive);
}

// Arithmetic of numbers (a binary -, *, / or % at the top level, or + between
// number terms) is a float, whatever the scales of its terms; a null string
// when the item is no such arithmetic, an empty one when its terms say
// nothing (dates, texts).
QString arithmeticHint(const std::vector<Node> &item, const Context &cx)
{
    std::vector<std::vector<Node>> terms(1);
    bool arithmetic = false, plus = false;
    for (size_t i = 0; i < item.size(); ++i) {
        const Node &n = item[i];
        const bool op = !n.group && n.tok.kind == Tk::Op
                        && (n.tok.text == u"-" || n.tok.text == u"*" || n.tok.text == u"/" || n.tok.text == u"%"
                            || n.tok.text == u"+");
        // A sign before the first term or after another operator is no operator.
        const bool binary = op && i > 0 && !(item[i - 1].tok.kind == Tk::Op && !item[i - 1].group);
        if (!binary) {
            if (!op)
                terms.back().push_back(n);
            continue;
        }
        (n.tok.text == u"+" ? plus : arithmetic) = true;
        terms.emplace_back();
    }
    if (terms.size() < 2) {
        const bool negated = item.size() > 1 && !item[0].group && item[0].tok.kind == Tk::Op && item[0].tok.text == u"-";
        return negated ? typeHintOfItem(terms[0], cx) : QString();
    }
    bool allNumbers = true;
    for (const auto &term : terms) {
        const QString t = term.empty() ? QString() : typeHintOfItem(term, cx);
        if (isDateType(t) || t.contains(QLatin1String("char"), Qt::CaseInsensitive)
            || t.contains(QLatin1String("text"), Qt::CaseInsensitive))
            return arithmetic ? QStringLiteral("") : QString();
        if (t.isEmpty() || t.contains(QLatin1String("uniqueidentifier"), Qt::CaseInsensitive))
            allNumbers = false;
    }
    if (arithmetic || (plus && allNumbers))
        return QStringLiteral("float");
    return {};
}

QString typeHintOfItem(const std::vector<Node> &raw, const Context &cx)
{
    std::vector<Node> item = raw;
    // Drop a trailing alias: "expr AS name" or "expr name".
    if (item.size() >= 3 && isWord(item[item.size() - 2].tok, "as"))
        item.resize(item.size() - 2);
    else if (item.size() >= 2 && !item.back().group
             && (item.back().tok.kind == Tk::Ident || item.back().tok.kind == Tk::Quoted)
             && item[item.size() - 2].tok.kind != Tk::Dot && !isKeyword(item.back().tok))
        item.resize(item.size() - 1);
    if (const QString t = arithmeticHint(item, cx); !t.isNull())
        return t;
    {
        std::vector<std::vector<Node>> parts(1);
        for (const Node &n : item) {
            if (!n.group && n.tok.kind == Tk::Op && n.tok.text == u"+")
                parts.emplace_back();
            else
                parts.back().push_back(n);
        }
        if (parts.size() > 1) {
            int sum = 0;
            for (const auto &part : parts) {
                const int n = part.empty() ? 0 : textSizeOf(part, cx);
                if (n <= 0)
                    return {};
                sum += n;
            }
            return QStringLiteral("nvarchar(%1)").arg(sum);
        }
    }
    if (item.size() == 3 && !item[0].group && item[1].tok.kind == Tk::Dot && !item[2].group
        && (item[2].tok.kind == Tk::Ident || item[2].tok.kind == Tk::Quoted))
        return columnHint(cx, item[2].tok.text);
    if (item.size() == 1 && item[0].caseBlock) {
        // CASE takes the type of its first branch that has one, a literal's
        // only when no other branch has one: "THEN 0 ELSE amount" is an amount.
        const auto &k = item[0].kids;
        QString literal;
        for (size_t i = 0; i < k.size(); ++i) {
            if (!isWord(k[i].tok, "then") && !isWord(k[i].tok, "else"))
                continue;
            size_t j = i + 1;
            while (j < k.size() && !isWord(k[j].tok, "when") && !isWord(k[j].tok, "else"))
                ++j;
            const std::vector<Node> branch(k.begin() + long(i) + 1, k.begin() + long(j));
            const QString t = typeHintOfItem(branch, cx);
            if (t.isEmpty())
                continue;
            const bool isLiteral = branch.size() == 1 && !branch[0].group
                                   && (branch[0].tok.kind == Tk::Number || branch[0].tok.kind == Tk::String);
            if (!isLiteral)
                return t;
            if (literal.isEmpty())
                literal = t;
        }
        return literal;
    }
    if (item.size() == 1 && item[0].group && !item[0].caseBlock && item[0].prefix.isEmpty())
        return typeHintOfItem(item[0].kids, cx);
    if (item.size() == 1 && !item[0].group) {
        const Token &t = item[0].tok;
        if (t.kind == Tk::Ident || t.kind == Tk::Quoted)
            return columnHint(cx, t.text);
        if (t.kind == Tk::Number && t.text.contains(u'e', Qt::CaseInsensitive))
            return QStringLiteral("float");
        if (t.kind == Tk::Number)
            return t.text.contains(u'.') ? QStringLiteral("numeric(18,%1)").arg(t.text.size() - t.text.indexOf(u'.') - 1)
                                         : QStringLiteral("int");
        if (t.kind == Tk::String)
            return QStringLiteral("varchar(%1)").arg(qMax(1, int(t.text.size())));
        return {};
    }
    if (item.size() == 2 && !item[0].group && item[1].group && !item[1].caseBlock && item[1].prefix.isEmpty()) {
        const QString f = item[0].tok.text.toLower();
        const auto &kids = item[1].kids;
        if (f == u"cast" || f == u"try_cast") {
            for (size_t j = 0; j < kids.size(); ++j)
                if (isWord(kids[j].tok, "as") && !kids[j].group)
                    return typeText(kids, j + 1, kids.size());
        }
        if (f == u"convert" || f == u"try_convert") {
            const auto args = splitArgs(kids);
            if (!args.empty())
                return typeText(args[0], 0, args[0].size());
        }
        if (cx.schema.functionTypes.contains(f))
            return cx.schema.functionTypes.value(f);
        if (const QString t = textFunctionHint(f, kids, cx); !t.isEmpty())
            return t;
        if (f == u"getdate" || f == u"dateadd")
            return QStringLiteral("datetime");
        if (f == u"newid")
            return QStringLiteral("uniqueidentifier");
        if (f == u"count" || f == u"len" || f == u"charindex" || f == u"patindex" || f == u"isnumeric"
            || f == u"datediff" || f == u"datepart" || f == u"year" || f == u"month" || f == u"day")
            return QStringLiteral("int");
        if (f == u"min" || f == u"max" || f == u"sum" || f == u"isnull" || f == u"coalesce" || f == u"avg"
            || f == u"abs" || f == u"round" || f == u"ceiling" || f == u"floor") {
            const auto args = splitArgs(kids);
            if (!args.empty() && !args[0].empty()) {
                const Node &last = args[0].back();
                // As on SQL Server, AVG of an int column is an int.
                if (!last.group && (last.tok.kind == Tk::Ident || last.tok.kind == Tk::Quoted)
                    && (args[0].size() == 1 || (args[0].size() == 3 && args[0][1].tok.kind == Tk::Dot)))
                    return columnHint(cx, last.tok.text);
                return typeHintOfItem(args[0], cx);
            }
        }
    }
    return {};
}

// The items of the first select list at a level: their names (a column's
// own, an alias's, '' for none) and hints; false when there is none.
bool isLiteralItem(std::vector<Node> item);

bool firstSelectList(const std::vector<Node> &nodes, const Context &cx, QStringList *names, QStringList *hints,
                     size_t from = 0, std::vector<bool> *literals = nullptr)
{
    size_t i = from;
    while (i < nodes.size() && (nodes[i].group || !isWord(nodes[i].tok, "select")))
        ++i;
    if (i == nodes.size())
        return false;
    size_t j = i + 1;
    if (j < nodes.size() && (isWord(nodes[j].tok, "distinct") || isWord(nodes[j].tok, "all")))
        ++j;
    if (j < nodes.size() && isWord(nodes[j].tok, "top"))
        j += 2;
    if (j < nodes.size() && isWord(nodes[j].tok, "percent"))
        ++j;
    size_t start = j;
    for (size_t k = j; k <= nodes.size(); ++k) {
        if (k < nodes.size() && !endsSelectList(nodes[k]) && (nodes[k].group || nodes[k].tok.kind != Tk::Comma))
            continue;
        std::vector<Node> item(nodes.begin() + long(start), nodes.begin() + long(k));
        QString name;
        if (item.size() >= 3 && !item[0].group
            && (item[0].tok.kind == Tk::Ident || item[0].tok.kind == Tk::Quoted || item[0].tok.kind == Tk::String)
            && item[1].tok.kind == Tk::Op && item[1].tok.text == u"=") {
            name = item[0].tok.text;
            item.erase(item.begin(), item.begin() + 2);
        } else if (!item.empty() && !item.back().group
                   && (item.back().tok.kind == Tk::Ident || item.back().tok.kind == Tk::Quoted)) {
            name = item.back().tok.text;
        }
        const bool star = !item.empty() && !item.back().group && item.back().tok.text == u"*";
        *names << name;
        *hints << (star ? QStringLiteral("*") : typeHintOfItem(item, cx));
        if (literals)
            literals->push_back(isLiteralItem(item));
        start = k + 1;
        if (k == nodes.size() || endsSelectList(nodes[k]))
            break;
    }
    return true;
}

// Whether a select item is a bare literal (a number, a signed number, a
// text, NULL), with or without its alias.
bool isLiteralItem(std::vector<Node> item)
{
    if (item.size() >= 3 && isWord(item[item.size() - 2].tok, "as"))
        item.resize(item.size() - 2);
    else if (item.size() >= 2 && !item.back().group
             && (item.back().tok.kind == Tk::Ident || item.back().tok.kind == Tk::Quoted)
             && item[item.size() - 2].tok.kind != Tk::Dot && !isKeyword(item.back().tok))
        item.resize(item.size() - 1);
    if (item.size() == 2 && !item[0].group && item[0].tok.kind == Tk::Op
        && (item[0].tok.text == u"-" || item[0].tok.text == u"+"))
        item.erase(item.begin());
    if (item.size() != 1 || item[0].group)
        return false;
    const Token &t = item[0].tok;
    return t.kind == Tk::Number || t.kind == Tk::String || isWord(t, "null");
}

// The kind of a type hint for widening: 0 other, 1 whole numbers, 2 exact
// decimals, 3 floating point, 4 text.
int hintRank(const QString &hint, int *scale, int *width)
{
    const QString h = hint.toLower();
    static const QRegularExpression args(QStringLiteral("\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\)"));
    const auto m = args.match(h);
    if (h.startsWith(QLatin1String("int")) || h.startsWith(QLatin1String("bigint")) || h.startsWith(QLatin1String("smallint"))
        || h.startsWith(QLatin1String("tinyint")))
        return 1;
    if (h.startsWith(QLatin1String("numeric")) || h.startsWith(QLatin1String("decimal"))) {
        *scale = m.hasMatch() ? m.captured(2).toInt() : 0;
        return 2;
    }
    if (h.startsWith(QLatin1String("money")) || h.startsWith(QLatin1String("smallmoney"))) {
        *scale = 4;
        return 2;
    }
    if (h.startsWith(QLatin1String("float")) || h.startsWith(QLatin1String("real")))
        return 3;
    if (h.contains(QLatin1String("char"))) {
        *width = m.hasMatch() ? m.captured(1).toInt() : 0;
        return 4;
    }
    return 0;
}

// The type of a compound select's column from the hints of its branches:
// a literal's only when no branch says more (the 0 of an opening row tells
// nothing of the amounts below it), an unknown branch leaves it to the
// values, numbers widen as on SQL Server (whole, exact with the larger
// scale, floating) and texts to the widest.
QString mergedHint(const std::vector<std::pair<QString, bool>> &branches)
{
    bool anyTyped = false;
    for (const auto &[hint, literal] : branches)
        if (!literal) {
            anyTyped = true;
            if (hint.isEmpty() || hint == u"*")
                return {};
        }
    QString best;
    int bestRank = -1, bestScale = 0, bestWidth = 0;
    for (const auto &[hint, literal] : branches) {
        if (literal && anyTyped)
            continue;
        int scale = 0, width = 0;
        const int rank = hintRank(hint, &scale, &width);
        if (best.isEmpty()) {
            best = hint;
            bestRank = rank, bestScale = scale, bestWidth = width;
            continue;
        }
        if (rank == 4 && bestRank == 4) {
            if (width > bestWidth) {
                best = hint;
                bestWidth = width;
            }
        } else if (rank >= 1 && rank <= 3 && bestRank >= 1 && bestRank <= 3) {
            if (rank > bestRank || (rank == 2 && bestRank == 2 && scale > bestScale)) {
                best = hint;
                bestRank = rank, bestScale = scale;
            }
        } else if (rank != bestRank) {
            return {};
        }
    }
    return best;
}

// The hints of a select's columns over all its branches (UNION, EXCEPT,
// INTERSECT); false when there is no select list.
bool compoundSelectList(const std::vector<Node> &nodes, const Context &cx, QStringList *names, QStringList *hints)
{
    std::vector<bool> literals;
    if (!firstSelectList(nodes, cx, names, hints, 0, &literals))
        return false;
    std::vector<std::vector<std::pair<QString, bool>>> columns(size_t(hints->size()));
    for (qsizetype c = 0; c < hints->size(); ++c)
        columns[size_t(c)].push_back({hints->at(c), c < qsizetype(literals.size()) && literals[size_t(c)]});
    bool compound = false;
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        if (nodes[i].group || !(isWord(nodes[i].tok, "union") || isWord(nodes[i].tok, "except") || isWord(nodes[i].tok, "intersect")))
            continue;
        QStringList n, h;
        std::vector<bool> l;
        if (!firstSelectList(nodes, cx, &n, &h, i + 1, &l) || h.size() != hints->size())
            return true;
        for (qsizetype c = 0; c < h.size(); ++c)
            columns[size_t(c)].push_back({h[c], c < qsizetype(l.size()) && l[size_t(c)]});
        compound = true;
    }
    if (!compound)
        return true;
    for (qsizetype c = 0; c < hints->size(); ++c)
        if (hints->at(c) != u"*")
            (*hints)[c] = mergedHint(columns[size_t(c)]);
    return true;
}

// Every derived table's columns, innermost first, so that an outer level
// that only passes a computed column on types it as computed inside.
void collectDerived(const std::vector<Node> &nodes, Context &cx, bool top)
{
    for (const Node &n : nodes)
        if (n.group)
            collectDerived(n.kids, cx, false);
    if (top) {
        // SELECT * FROM (SELECT ...) alias: the star stands for that list.
        for (size_t i = 0; i + 1 < nodes.size(); ++i) {
            if (nodes[i].group || !isWord(nodes[i].tok, "from"))
                continue;
            const Node &g = nodes[i + 1];
            QStringList names, hints;
            if (g.group && !g.caseBlock && g.prefix.isEmpty() && !g.kids.empty() && isWord(g.kids[0].tok, "select")
                && compoundSelectList(g.kids, cx, &names, &hints) && !hints.contains(QStringLiteral("*")))
                cx.starHints = hints;
            break;
        }
        return;
    }
    QStringList names, hints;
    if (nodes.empty() || !isWord(nodes[0].tok, "select") || !compoundSelectList(nodes, cx, &names, &hints))
        return;
    for (qsizetype i = 0; i < names.size(); ++i)
        if (!names[i].isEmpty() && !hints[i].isEmpty() && hints[i] != u"*")
            cx.derivedTypes.insert(names[i].toLower(), hints[i]);
}

void rewriteSelectList(std::vector<Node> &nodes, size_t from, size_t to, Context &cx, bool collectHints)
{
    // Items between from and to, split at commas.
    std::vector<std::pair<size_t, size_t>> items;
    size_t start = from;
    for (size_t i = from; i <= to; ++i) {
        if (i == to || (!nodes[i].group && nodes[i].tok.kind == Tk::Comma)) {
            items.emplace_back(start, i);
            start = i + 1;
        }
    }
    if (collectHints && cx.hints) {
        for (auto [a, b] : items) {
            std::vector<Node> item(nodes.begin() + long(a), nodes.begin() + long(b));
            if (item.size() >= 2 && (item[0].tok.kind == Tk::Ident || item[0].tok.kind == Tk::Quoted || item[0].tok.kind == Tk::String)
                && !item[0].group && item[1].tok.kind == Tk::Op && item[1].tok.text == u"=")
                item.erase(item.begin(), item.begin() + 2);
            // "*" and "table.*" stand for columns of their own types.
            const bool star = !item.empty() && !item.back().group && item.back().tok.text == u"*"
                              && (item.size() == 1 || (item.size() == 3 && !item[1].group && item[1].tok.kind == Tk::Dot));
            if (star) {
                if (item.size() == 1 && items.size() == 1 && !cx.starHints.isEmpty())
                    *cx.hints << cx.starHints;
                else
                    cx.hints->append(QStringLiteral("*"));
                continue;
            }
            cx.hints->append(typeHintOfItem(item, cx));
        }
    }
    // "name = expr" and "[name] = expr" name a column; they never compare.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        auto [a, b] = *it;
        if (b - a >= 3 && !nodes[a].group
            && (nodes[a].tok.kind == Tk::Ident || nodes[a].tok.kind == Tk::Quoted || nodes[a].tok.kind == Tk::String)
            && !isKeyword(nodes[a].tok) && !nodes[a + 1].group && nodes[a + 1].tok.kind == Tk::Op
            && nodes[a + 1].tok.text == u"=") {
            Node alias = synth(Tk::Quoted, nodes[a].tok.text);
            nodes.insert(nodes.begin() + long(b), {word(QStringLiteral("AS")), alias});
            nodes.erase(nodes.begin() + long(a), nodes.begin() + long(a) + 2);
        }
    }
    // A text written as a literal is a column of the server's collation, as
    // its columns are: a union, DISTINCT and GROUP BY of literal texts
    // compare them without case and trailing blanks.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const auto [a, b] = *it;
        if (b > a && !nodes[a].group && nodes[a].tok.kind == Tk::String
            && (b == a + 1 || (!nodes[a + 1].group && (isWord(nodes[a + 1].tok, "as") || nodes[a + 1].tok.kind == Tk::Quoted
                                                        || (nodes[a + 1].tok.kind == Tk::Ident && !isKeyword(nodes[a + 1].tok))))))
            nodes.insert(nodes.begin() + long(a) + 1, {word(QStringLiteral("COLLATE")), word(QStringLiteral("LARKTEXT"))});
    }
}

}  // namespace sql::syntax
