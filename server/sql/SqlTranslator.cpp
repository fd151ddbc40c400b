#include "server/sql/SqlSyntax.h"
#include "server/sql/SqlValues.h"

#include "server/sql/SqlError.h"

#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <QSysInfo>

namespace sql {

namespace syntax {

// ---------------------------------------------------------------- context

ValueKind columnKind(const Context &cx, const QString &name)
{
    const QString type = declaredColumnType(cx, name);
    return type.isEmpty() ? ValueKind::Unknown : kindOfType(type);
}

QString typeText(const std::vector<Node> &nodes, size_t from, size_t to)
{
    QString out;
    for (size_t i = from; i < to; ++i) {
        const Node &n = nodes[i];
        if (n.group) {
            QStringList parts;
            QString cur;
            for (const Node &k : n.kids) {
                if (k.tok.kind == Tk::Comma) {
                    parts << cur;
                    cur.clear();
                } else {
                    cur += k.tok.text;
                }
            }
            parts << cur;
            out += u'(' + parts.join(u',') + u')';
        } else {
            if (!out.isEmpty())
                out += u' ';
            out += n.tok.text;
        }
    }
    return out.trimmed();
}

// Splits a node list at top-level commas.
std::vector<std::vector<Node>> splitArgs(const std::vector<Node> &kids)
{
    std::vector<std::vector<Node>> args(1);
    for (const Node &k : kids) {
        if (!k.group && k.tok.kind == Tk::Comma)
            args.emplace_back();
        else
            args.back().push_back(k);
    }
    if (args.size() == 1 && args[0].empty())
        args.clear();
    return args;
}

Node joinArgs(const QString &prefix, std::vector<std::vector<Node>> args, ValueKind kind, const Token &at)
{
    Node call = groupOf(prefix, {}, kind);
    call.tok = at;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i)
            call.kids.push_back(synth(Tk::Comma, QStringLiteral(",")));
        for (Node &n : args[i])
            call.kids.push_back(std::move(n));
    }
    return call;
}

std::vector<Node> stringArg(const QString &s) { return {synth(Tk::String, s)}; }

// ---------------------------------------------------------------- value kinds

ValueKind termKind(const std::vector<Node> &term, const Context &cx)
{
    if (term.empty())
        return ValueKind::Unknown;
    for (const Node &n : term)
        if (!n.group && n.tok.kind == Tk::Op && (n.tok.text == u"*" || n.tok.text == u"/" || n.tok.text == u"%"))
            return ValueKind::Number;
    if (term.size() == 2 && !term[0].group && term[0].tok.kind == Tk::Op && term[0].tok.text == u"-")
        return ValueKind::Number;
    const Node &last = term.back();
    if (term.size() == 1 || (term.size() >= 3 && term[term.size() - 2].tok.kind == Tk::Dot && !last.group)) {
        if (last.group)
            return last.kind;
        switch (last.tok.kind) {
        case Tk::String: return ValueKind::Text;
        case Tk::Number: return ValueKind::Number;
        case Tk::Variable: return kindOfType(cx.variableTypes.value(last.tok.text));
        case Tk::Ident:
        case Tk::Quoted: return columnKind(cx, last.tok.text);
        default: return ValueKind::Unknown;
        }
    }
    return ValueKind::Unknown;
}

Node wrap(std::vector<Node> term, ValueKind kind)
{
    if (term.size() == 1) {
        Node n = std::move(term[0]);
        if (n.group) {
            n.kind = kind;
            n.kindKnown = true;
        }
        return n;
    }
    Node g = groupOf({}, std::move(term), kind);
    g.kindKnown = true;
    return g;
}

// Texts computed by an expression compare without case, like the columns
// they come from: SQLite would give them its binary collation.
Node noCase(Node n)
{
    if (n.kind != ValueKind::Text)
        return n;
    return groupOf({}, {std::move(n), word(QStringLiteral("COLLATE")), word(QStringLiteral("LARKTEXT"))}, ValueKind::Text);
}

bool isBoundary(const Node &n)
{
    if (n.group)
        return false;
    switch (n.tok.kind) {
    case Tk::Comma:
    case Tk::Semicolon: return true;
    case Tk::Op: return n.tok.text != u"+" && n.tok.text != u"-" && n.tok.text != u"*" && n.tok.text != u"/"
                     && n.tok.text != u"%" && n.tok.text != u"~";
    case Tk::Ident: return isKeyword(n.tok) && !isWord(n.tok, "null");
    default: return false;
    }
}

bool isIntegerType(const QString &type);

// `+` in T-SQL adds numbers and joins texts; SQLite has `||` for the latter. The
// operands' kinds decide where they are known; otherwise tsql_add decides on the
// values at run time, so neither meaning is ever guessed.
void foldPlus(std::vector<Node> &nodes, const Context &cx)
{
    std::vector<Node> out;
    size_t i = 0;
    while (i < nodes.size()) {
        if (isBoundary(nodes[i])) {
            out.push_back(std::move(nodes[i++]));
            continue;
        }
        size_t j = i;
        while (j < nodes.size() && !isBoundary(nodes[j]))
            ++j;
        // "a + b total": the last name is the column's alias, no part of the sum.
        const size_t runEnd = j;
        if (j - i >= 3 && !nodes[j - 1].group && (nodes[j - 1].tok.kind == Tk::Ident || nodes[j - 1].tok.kind == Tk::Quoted)
            && !isKeyword(nodes[j - 1].tok) && (nodes[j - 2].group || (nodes[j - 2].tok.kind != Tk::Op && nodes[j - 2].tok.kind != Tk::Dot)))
            --j;
        // Terms of [i, j) separated by binary + and -.
        std::vector<std::vector<Node>> terms(1);
        std::vector<QString> ops;
        bool hasPlus = false, hasMinus = false;
        for (size_t k = i; k < j; ++k) {
            Node &n = nodes[k];
            const bool sign = !n.group && n.tok.kind == Tk::Op && (n.tok.text == u"+" || n.tok.text == u"-");
            const bool unary = terms.back().empty()
                || (!terms.back().back().group && terms.back().back().tok.kind == Tk::Op);
            if (sign && !unary) {
                ops.push_back(n.tok.text);
                hasPlus = hasPlus || n.tok.text == u"+";
                hasMinus = hasMinus || n.tok.text == u"-";
                terms.emplace_back();
            } else {
                terms.back().push_back(std::move(n));
            }
        }
        // A difference matters only where its first term may be a date.
        const ValueKind firstKind = terms[0].empty() ? ValueKind::Unknown : termKind(terms[0], cx);
        const bool dateDifference = hasMinus && (firstKind == ValueKind::Date || firstKind == ValueKind::Unknown)
                                    && terms.size() == 2 && !terms[1].empty() && termKind(terms[1], cx) == ValueKind::Number;
        if (!hasPlus && !dateDifference) {
            for (size_t t = 0; t < terms.size(); ++t) {
                if (t)
                    out.push_back(synth(Tk::Op, ops[t - 1]));
                for (Node &n : terms[t])
                    out.push_back(std::move(n));
            }
            for (size_t k = j; k < runEnd; ++k)
                out.push_back(std::move(nodes[k]));
            i = runEnd;
            continue;
        }
        for (const auto &t : terms)
            if (t.empty())
                fail(QStringLiteral("operand missing around '+'"), nodes[i].tok.pos);
        ValueKind acc = termKind(terms[0], cx);
        Node accNode = wrap(std::move(terms[0]), acc);
        for (size_t t = 1; t < terms.size(); ++t) {
            const ValueKind rk = termKind(terms[t], cx);
            Node rhs = wrap(std::move(terms[t]), rk);
            const QString &op = ops[t - 1];
            Node res;
            // A text and a number add as numbers on SQL Server ('1' + 1 is 2):
            // tsql_add converts the text, or refuses it as SQL Server does.
            const bool textAndNumber = (acc == ValueKind::Text && rk == ValueKind::Number)
                                       || (acc == ValueKind::Number && rk == ValueKind::Text);
            // Beside a whole number the text converts to int, as SQL Server
            // converts it: '2.5' + 1 fails there.
            const bool textAndWhole = textAndNumber
                && isIntegerType(numberTypeOf({acc == ValueKind::Number ? accNode : rhs}, cx));
            if (textAndWhole) {
                Node &text = acc == ValueKind::Text ? accNode : rhs;
                text = groupOf(QStringLiteral("tsql_cast"), {std::move(text), synth(Tk::Comma, QStringLiteral(",")),
                                                             synth(Tk::String, QStringLiteral("int"))}, ValueKind::Number);
                text.kindKnown = true;
                res = wrap({std::move(accNode), synth(Tk::Op, op), std::move(rhs)}, ValueKind::Number);
            } else if (op == u"+" && !textAndNumber && (acc == ValueKind::Text || rk == ValueKind::Text)) {
                res = noCase(wrap({std::move(accNode), synth(Tk::Op, QStringLiteral("||")), std::move(rhs)}, ValueKind::Text));
            } else if (acc == ValueKind::Date && rk == ValueKind::Number) {
                std::vector<Node> amount;
                if (op == u"-")
                    amount.push_back(synth(Tk::Op, QStringLiteral("-")));
                amount.push_back(std::move(rhs));
                std::vector<std::vector<Node>> args;
                // A date plus a number moves by the whole amount, fraction
                // and all; DATEADD's own day cuts the fraction off.
                args.push_back(stringArg(QStringLiteral("day fraction")));
                args.push_back({wrap(std::move(amount), ValueKind::Number)});
                args.push_back({std::move(accNode)});
                res = joinArgs(QStringLiteral("tsql_dateadd"), std::move(args), ValueKind::Date, nodes[i].tok);
            } else if (op == u"-" && acc == ValueKind::Unknown && rk == ValueKind::Number) {
                // A value of no known kind less a number: a date text loses
                // days, a number the amount; tsql_subtract sees which.
                std::vector<std::vector<Node>> args;
                args.push_back({std::move(accNode)});
                args.push_back({std::move(rhs)});
                res = joinArgs(QStringLiteral("tsql_subtract"), std::move(args), ValueKind::Unknown, nodes[i].tok);
            } else if (op == u"-" || (acc == ValueKind::Number && rk == ValueKind::Number)) {
                const ValueKind k = acc == ValueKind::Number && rk == ValueKind::Number ? ValueKind::Number
                                                                                        : ValueKind::Unknown;
                res = wrap({std::move(accNode), synth(Tk::Op, op), std::move(rhs)}, k);
            } else {
                std::vector<std::vector<Node>> args;
                args.push_back({std::move(accNode)});
                args.push_back({std::move(rhs)});
                res = joinArgs(QStringLiteral("tsql_add"), std::move(args), ValueKind::Unknown, nodes[i].tok);
            }
            acc = res.kind;
            accNode = std::move(res);
        }
        out.push_back(std::move(accNode));
        for (size_t k = j; k < runEnd; ++k)
            out.push_back(std::move(nodes[k]));
        i = runEnd;
    }
    nodes = std::move(out);
}

// T-SQL's LIKE knows character classes ("[0-9]", "[^a]"), SQLite's does not:
// a pattern that has or may have one goes to tsql_like, so that "[" never
// silently matches itself. A literal pattern without "[" stays a plain LIKE.
void rewriteLike(std::vector<Node> &nodes)
{
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].group || !isWord(nodes[i].tok, "like"))
            continue;
        size_t end = i + 1;
        while (end < nodes.size() && !isBoundary(nodes[end]))
            ++end;
        if (end == i + 1)
            fail(QStringLiteral("LIKE without a pattern"), nodes[i].tok.pos);
        // A pattern that ends in '_' or a blank may leave trailing blanks of
        // the value over: tsql_like lets them go.
        const bool plain = end == i + 2 && !nodes[i + 1].group && nodes[i + 1].tok.kind == Tk::String
            && !nodes[i + 1].tok.text.contains(u'[') && !nodes[i + 1].tok.text.endsWith(u'_')
            && !nodes[i + 1].tok.text.endsWith(u' ');
        const bool negated = i > 0 && isWord(nodes[i - 1].tok, "not") && !nodes[i - 1].group;
        const size_t opStart = negated ? i - 1 : i;
        size_t begin = opStart;
        while (begin > 0 && !isBoundary(nodes[begin - 1]))
            --begin;
        if (begin == opStart)
            fail(QStringLiteral("LIKE without a value"), nodes[i].tok.pos);
        if (plain) {
            // SQL Server passes over the value's trailing blanks ('abc ' LIKE
            // 'abc'): against a pattern that ends in a character of its own
            // the value is matched without them.
            const QString &pattern = nodes[i + 1].tok.text;
            if (!pattern.isEmpty() && !QStringView(u"%_ ").contains(pattern.back())) {
                std::vector<Node> value(nodes.begin() + long(begin), nodes.begin() + long(opStart));
                value.insert(value.end(), {synth(Tk::Comma, QStringLiteral(",")), synth(Tk::String, QStringLiteral(" "))});
                nodes.erase(nodes.begin() + long(begin), nodes.begin() + long(opStart));
                nodes.insert(nodes.begin() + long(begin), groupOf(QStringLiteral("rtrim"), std::move(value), ValueKind::Text));
                i = begin + 1 + (negated ? 1 : 0);
            }
            continue;
        }
        std::vector<std::vector<Node>> args;
        args.emplace_back(nodes.begin() + long(begin), nodes.begin() + long(opStart));
        args.emplace_back(nodes.begin() + long(i) + 1, nodes.begin() + long(end));
        size_t last = end;
        if (end + 1 < nodes.size() && isWord(nodes[end].tok, "escape")) {
            last = end + 2;
            args.emplace_back(nodes.begin() + long(end) + 1, nodes.begin() + long(last));
        }
        const Token at = nodes[i].tok;
        std::vector<Node> replacement;
        if (negated)
            replacement.push_back(word(QStringLiteral("NOT")));
        replacement.push_back(joinArgs(QStringLiteral("tsql_like"), std::move(args), ValueKind::Number, at));
        nodes.erase(nodes.begin() + long(begin), nodes.begin() + long(last));
        nodes.insert(nodes.begin() + long(begin), replacement.begin(), replacement.end());
        i = begin;
    }
}

// ---------------------------------------------------------------- functions

// CAST(x AS type) and CONVERT(type, x [, style]) become tsql_cast(x, 'type',
// style, 'type of x'): a text made of a date or of a decimal, and a number
// made of a date, depend on what the value was declared as, which its stored
// form no longer tells.
bool isNationalText(const QString &type)
{
    static const QRegularExpression national(QStringLiteral("^\\s*n(var)?char\\b|^\\s*ntext\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    return national.match(type).hasMatch();
}

Node castCall(std::vector<Node> value, const QString &type, std::vector<Node> style, const QString &sourceType,
              const Token &at, bool attempt = false)
{
    std::vector<std::vector<Node>> args;
    args.push_back(std::move(value));
    args.push_back(stringArg(type));
    const ValueKind sourceKind = kindOfType(sourceType);
    const bool telling = (kindOfType(type) == ValueKind::Text
                          && (sourceKind == ValueKind::Date
                              || (sourceKind == ValueKind::Number && sourceType.contains(u',')
                                  && !sourceType.contains(QLatin1String("identity"), Qt::CaseInsensitive))
                              || sourceType.contains(QLatin1String("money"), Qt::CaseInsensitive)
                              || sourceType.startsWith(QLatin1String("float"), Qt::CaseInsensitive)
                              || sourceType.startsWith(QLatin1String("real"), Qt::CaseInsensitive)))
                         // A date as a number is its count of days.
                         || (kindOfType(type) == ValueKind::Number && sourceKind == ValueKind::Date)
                         // A national text that is no value of the type is
                         // named so in the error.
                         || (kindOfType(type) != ValueKind::Text && isNationalText(sourceType));
    if (!style.empty() || telling)
        args.push_back(style.empty() ? std::vector<Node>{word(QStringLiteral("NULL"))} : std::move(style));
    if (telling)
        args.push_back(stringArg(sourceType));
    // TRY_CAST and TRY_CONVERT: NULL where the value does not convert.
    Node call = joinArgs(attempt ? QStringLiteral("tsql_try_cast") : QStringLiteral("tsql_cast"), std::move(args),
                         kindOfType(type), at);
    call.kindKnown = true;
    return call;
}

const QSet<QString> &sqliteFunctions()
{
    static const QSet<QString> f = {
        "abs", "avg", "count", "sum", "total", "min", "max", "coalesce", "ifnull", "nullif", "iif", "instr",
        "length", "lower", "upper", "ltrim", "rtrim", "trim", "replace", "round", "substr", "substring",
        "group_concat", "hex", "quote", "random", "typeof", "unicode", "char", "printf", "format", "date",
        "time", "datetime", "julianday", "strftime", "like", "glob", "last_insert_rowid", "changes",
        "total_changes", "sign", "zeroblob", "likely", "unlikely", "cast",
        // Window functions, with OVER (...)
        "row_number", "rank", "dense_rank", "ntile", "lag", "lead", "first_value", "last_value", "percent_rank",
        "cume_dist"};
    return f;
}

bool isIntegerType(const QString &type);

// The declared type of what CAST or CONVERT converts, a variable's too.
QString castSourceType(const std::vector<Node> &value, const Context &cx)
{
    if (value.size() == 1 && !value[0].group && value[0].tok.kind == Tk::Variable)
        return cx.variableTypes.value(value[0].tok.text);
    if (const QString exact = numberTypeOf(value, cx); !exact.isEmpty())
        return exact;
    // Arithmetic of terms of unknown types is only guessed to be a float.
    const QString hint = typeHintOfItem(value, cx);
    return hint == u"float" ? QString() : hint;
}

void rewriteCall(std::vector<Node> &nodes, size_t i, Context &cx)
{
    // nodes[i] is the name, nodes[i + 1] its argument group (already processed
    // for the simple functions; CAST/CONVERT look at raw tokens first).
    const Token at = nodes[i].tok;
    const QString name = at.text.toLower();
    Node &group = nodes[i + 1];
    // "Remark char(20)" in a column definition is a type, not a call.
    if ((name == u"char" || name == u"nchar") && i > 0 && !nodes[i - 1].group
        && (nodes[i - 1].tok.kind == Tk::Ident || nodes[i - 1].tok.kind == Tk::Quoted) && !isKeyword(nodes[i - 1].tok))
        return;
    auto replace = [&](Node call) {
        nodes[i] = std::move(call);
        nodes.erase(nodes.begin() + long(i) + 1);
    };
    auto processedArgs = [&](int minArgs, int maxArgs) {
        auto args = splitArgs(group.kids);
        if (int(args.size()) < minArgs || int(args.size()) > maxArgs)
            fail(QStringLiteral("%1 with %2 arguments").arg(at.text.toUpper()).arg(args.size()), at.pos);
        for (auto &a : args) {
            processLevel(a, cx, false);
        }
        return args;
    };
    const bool attempt = name.startsWith(QLatin1String("try_"));
    if (name == u"cast" || name == u"try_cast") {
        // CAST(expr AS type)
        auto &k = group.kids;
        size_t as = k.size();
        for (size_t j = 0; j < k.size(); ++j)
            if (isWord(k[j].tok, "as") && !k[j].group)
                as = j;
        if (as == k.size() || as + 1 >= k.size())
            fail(QStringLiteral("CAST without AS type"), at.pos);
        const QString type = typeText(k, as + 1, k.size());
        std::vector<Node> value(k.begin(), k.begin() + long(as));
        const QString sourceType = castSourceType(value, cx);
        processLevel(value, cx, false);
        replace(noCase(castCall(std::move(value), type, {}, sourceType, at, attempt)));
        return;
    }
    if (name == u"convert" || name == u"try_convert") {
        auto args = splitArgs(group.kids);
        if (args.size() < 2 || args.size() > 3)
            fail(QStringLiteral("%1 with %2 arguments").arg(at.text.toUpper()).arg(args.size()), at.pos);
        const QString type = typeText(args[0], 0, args[0].size());
        const QString sourceType = castSourceType(args[1], cx);
        processLevel(args[1], cx, false);
        std::vector<Node> style;
        if (args.size() == 3) {
            style = args[2];
            processLevel(style, cx, false);
        }
        replace(noCase(castCall(std::move(args[1]), type, std::move(style), sourceType, at, attempt)));
        return;
    }
    if (name == u"datediff_big") {
        // DATEDIFF_BIG counts as DATEDIFF does, past an int too.
        nodes[i].tok.text = QStringLiteral("datediff");
        rewriteCall(nodes, i, cx);
        if (nodes[i].prefix == u"tsql_datediff")
            nodes[i].prefix = QStringLiteral("tsql_datediff_big");
        return;
    }
    if (name == u"datediff" || name == u"dateadd" || name == u"datepart" || name == u"datename") {
        auto args = splitArgs(group.kids);
        const size_t want = name == u"datepart" || name == u"datename" ? 2 : 3;
        if (args.size() != want || args[0].size() != 1 || args[0][0].tok.kind != Tk::Ident)
            fail(QStringLiteral("%1 arguments").arg(at.text.toUpper()), at.pos);
        const QString part = args[0][0].tok.text.toLower();
        args[0] = stringArg(part);
        // Milliseconds added to a datetime come out in its 1/300 s.
        static const QSet<QString> fractions = {"millisecond", "ms", "microsecond", "mcs", "nanosecond", "ns"};
        const bool ticks = name == u"dateadd" && fractions.contains(part)
                           && castSourceType(args[2], cx).trimmed().compare(QLatin1String("datetime"), Qt::CaseInsensitive) == 0;
        for (size_t a = 1; a < args.size(); ++a)
            processLevel(args[a], cx, false);
        // The weekday and the week count from the batch's first day of the
        // week; a view's text counts from SQL Server's default, Sunday.
        static const QSet<QString> weekParts = {"weekday", "dw", "week", "wk", "ww"};
        if ((name == u"datepart" || name == u"datename") && weekParts.contains(part))
            args.push_back({cx.definition ? synth(Tk::Number, QStringLiteral("7"))
                                          : synth(Tk::Variable, QString::fromLatin1(kDateFirstVariable))});
        const ValueKind kind = name == u"dateadd" ? ValueKind::Date
            : name == u"datename"                 ? ValueKind::Text
                                                  : ValueKind::Number;
        Node call = joinArgs(QStringLiteral("tsql_") + name, std::move(args), kind, at);
        replace(ticks ? groupOf(QStringLiteral("lark_datetime"), {std::move(call)}, ValueKind::Date) : std::move(call));
        return;
    }
    if ((name == u"db_name" || name == u"app_name") && group.kids.empty()) {
        nodes[i] = synth(Tk::String, name == u"db_name" ? cx.schema.accountName : QStringLiteral("lark"));
        nodes[i].tok.pos = at.pos;
        nodes.erase(nodes.begin() + long(i) + 1);
        return;
    }
    if (name == u"string_split") {
        // STRING_SPLIT(text, separator [, 1]) of a FROM: the table of the
        // parts, its column "value" (and "ordinal", counted from 1, where
        // the third argument asks for it), by SQLite's json_each over the
        // parts tsql_split_json lists.
        const auto raw = splitArgs(group.kids);
        const bool ordinal = raw.size() == 3 && raw[2].size() == 1 && raw[2][0].tok.text == u"1";
        auto args = processedArgs(2, 3);
        args.resize(2);
        std::vector<Node> query = {word(QStringLiteral("SELECT")), word(QStringLiteral("value"))};
        if (ordinal)
            query.insert(query.end(), {synth(Tk::Op, QStringLiteral(",")), word(QStringLiteral("key")), synth(Tk::Op, QStringLiteral("+")),
                                       synth(Tk::Number, QStringLiteral("1")), word(QStringLiteral("AS")), word(QStringLiteral("ordinal"))});
        query.insert(query.end(), {word(QStringLiteral("FROM")),
                                   groupOf(QStringLiteral("json_each"), {joinArgs(QStringLiteral("tsql_split_json"), std::move(args), ValueKind::Text, at)})});
        replace(groupOf({}, std::move(query)));
        return;
    }
    if (name == u"count_big") {
        // COUNT_BIG counts as COUNT does; SQLite's count is a bigint already.
        nodes[i].tok.text = QStringLiteral("count");
        rewriteCall(nodes, i, cx);
        return;
    }
    if (name == u"object_name") {
        // The name of the account set's object of that number, NULL for none.
        auto args = processedArgs(1, 2);
        Node id = groupOf({}, std::move(args[0]));
        replace(groupOf({}, {word(QStringLiteral("SELECT")), word(QStringLiteral("Name")), word(QStringLiteral("FROM")),
                             word(QStringLiteral("SysObjects")), word(QStringLiteral("WHERE")), word(QStringLiteral("ID")),
                             synth(Tk::Op, QStringLiteral("=")), std::move(id)},
                        ValueKind::Text));
        return;
    }
    if (name == u"scope_identity" && group.kids.empty()) {
        nodes[i] = identityOfLastInsert(cx);
        nodes.erase(nodes.begin() + long(i) + 1);
        return;
    }
    if (name == u"col_length") {
        // The column's length in bytes as syscolumns gives it; NULL for a
        // column or table there is not.
        auto args = processedArgs(2, 2);
        Node object = groupOf(QStringLiteral("tsql_object_id"), std::move(args[0]), ValueKind::Number);
        Node column = groupOf({}, std::move(args[1]));
        replace(groupOf({}, {word(QStringLiteral("SELECT")), word(QStringLiteral("length")), word(QStringLiteral("FROM")),
                             word(QStringLiteral("syscolumns")), word(QStringLiteral("WHERE")), word(QStringLiteral("id")),
                             synth(Tk::Op, QStringLiteral("=")), std::move(object), word(QStringLiteral("AND")),
                             word(QStringLiteral("name")), synth(Tk::Op, QStringLiteral("=")), std::move(column),
                             word(QStringLiteral("COLLATE")), word(QStringLiteral("NOCASE"))},
                        ValueKind::Number));
        return;
    }
    // The error a CATCH block handles.
    static const QHash<QString, const char *> errorFunctions = {
        {QStringLiteral("error_message"), kErrorMessageVariable}, {QStringLiteral("error_number"), kErrorNumberVariable},
        {QStringLiteral("error_severity"), kErrorSeverityVariable}, {QStringLiteral("error_state"), kErrorStateVariable},
        {QStringLiteral("error_line"), kErrorLineVariable}};
    if (const auto e = errorFunctions.constFind(name); e != errorFunctions.constEnd() || name == u"error_procedure") {
        if (!group.kids.empty())
            fail(QStringLiteral("%1 with arguments").arg(at.text), at.pos);
        // A batch is no procedure.
        Node n = e == errorFunctions.constEnd() ? word(QStringLiteral("NULL")) : synth(Tk::Variable, QString::fromLatin1(*e));
        n.tok.pos = at.pos;
        nodes[i] = std::move(n);
        nodes.erase(nodes.begin() + long(i) + 1);
        return;
    }
    if (name == u"ident_current") {
        // The highest identity of the table named.
        const auto args = splitArgs(group.kids);
        if (args.size() != 1 || args[0].size() != 1 || args[0][0].tok.kind != Tk::String)
            fail(QStringLiteral("IDENT_CURRENT without a table name"), at.pos);
        const QString table = args[0][0].tok.text.section(u'.', -1);
        const QString column = identityColumnOf(cx, table);
        Node g = groupOf({}, {word(QStringLiteral("NULL"))}, ValueKind::Number);
        if (!column.isEmpty())
            g.kids = {word(QStringLiteral("SELECT")), groupOf(QStringLiteral("max"), {synth(Tk::Quoted, column)}),
                      word(QStringLiteral("FROM")), synth(Tk::Quoted, table)};
        nodes[i] = std::move(g);
        nodes.erase(nodes.begin() + long(i) + 1);
        return;
    }
    if (name == u"datalength") {
        // DATALENGTH counts the bytes of the value's own type: a varchar's
        // characters (two for a Chinese one, as the server's code page
        // writes it), an nvarchar's two each, a number's or a date's the
        // width of its type. Where the type is not known the value decides
        // (a text two bytes a character).
        const auto raw = splitArgs(group.kids);
        if (raw.size() == 1 && raw[0].size() == 1 && !raw[0][0].group && raw[0][0].tok.kind == Tk::String) {
            const Token &lit = raw[0][0].tok;
            int bytes = 0;
            for (const QChar ch : lit.text)
                bytes += lit.national || ch.unicode() > 0x7f ? 2 : 1;
            nodes[i] = synth(Tk::Number, QString::number(bytes));
            nodes[i].tok.pos = at.pos;
            nodes.erase(nodes.begin() + long(i) + 1);
            return;
        }
        QString type;
        if (raw.size() == 1 && raw[0].size() == 1 && !raw[0][0].group && raw[0][0].tok.kind == Tk::Number) {
            const QString &digits = raw[0][0].tok.text;
            if (digits.contains(u'e', Qt::CaseInsensitive))
                type = QStringLiteral("float");
            else if (!digits.contains(u'.') && digits.toLongLong() <= 2147483647LL && digits.size() < 11)
                type = QStringLiteral("int");
            else
                type = QStringLiteral("decimal(%1)").arg(digits.size() - (digits.contains(u'.') ? 1 : 0));
        } else if (raw.size() == 1) {
            type = castSourceType(raw[0], cx).trimmed().toLower();
        }
        static const QRegularExpression decimal(QStringLiteral("^(decimal|numeric)\\s*\\(\\s*(\\d+)"));
        static const QHash<QString, int> widths = {
            {"int", 4}, {"integer", 4}, {"smallint", 2}, {"tinyint", 1}, {"bigint", 8}, {"bit", 1},
            {"money", 8}, {"smallmoney", 4}, {"float", 8}, {"real", 4}, {"datetime", 8}, {"smalldatetime", 4},
            {"uniqueidentifier", 16}};
        int width = widths.value(type.section(u' ', 0, 0), 0);
        if (const auto m = decimal.match(type); m.hasMatch()) {
            const int precision = m.captured(2).toInt();
            width = precision <= 9 ? 5 : precision <= 19 ? 9 : precision <= 28 ? 13 : 17;
        }
        auto args = processedArgs(1, 1);
        if (width > 0)
            args.push_back({synth(Tk::Number, QString::number(width))});
        else if (type.startsWith(QLatin1String("varchar")) || type.startsWith(QLatin1String("char")))
            args.push_back({synth(Tk::String, QStringLiteral("varchar"))});
        replace(joinArgs(QStringLiteral("tsql_datalength"), std::move(args), ValueKind::Number, at));
        return;
    }
    if (name == u"string_agg") {
        // STRING_AGG(value, separator) [WITHIN GROUP (ORDER BY key [ASC|DESC], ...)]
        auto args = processedArgs(2, 2);
        QString directions;
        std::vector<std::vector<Node>> keys;
        if (i + 4 < nodes.size() && isWord(nodes[i + 2].tok, "within")
            && isWord(nodes[i + 3].tok, "group") && nodes[i + 4].group) {
            const std::vector<Node> &order = nodes[i + 4].kids;
            if (order.size() < 3 || !isWord(order[0].tok, "order") || !isWord(order[1].tok, "by"))
                fail(QStringLiteral("WITHIN GROUP without ORDER BY"), nodes[i + 2].tok.pos);
            for (auto key : splitArgs(std::vector<Node>(order.begin() + 2, order.end()))) {
                QChar direction = u'A';
                if (key.size() > 1 && !key.back().group && (isWord(key.back().tok, "asc") || isWord(key.back().tok, "desc"))) {
                    direction = isWord(key.back().tok, "desc") ? u'D' : u'A';
                    key.pop_back();
                }
                processLevel(key, cx, false);
                directions += direction;
                keys.push_back(std::move(key));
            }
            nodes.erase(nodes.begin() + long(i) + 2, nodes.begin() + long(i) + 5);
        } else if (i + 2 < nodes.size() && isWord(nodes[i + 2].tok, "over")) {
            fail(QStringLiteral("STRING_AGG with OVER"), nodes[i + 2].tok.pos);
        }
        args.push_back(stringArg(directions));
        for (auto &key : keys)
            args.push_back(std::move(key));
        replace(noCase(joinArgs(QStringLiteral("tsql_string_agg"), std::move(args), ValueKind::Text, at)));
        return;
    }
    if (name == u"isnull") {
        // ISNULL answers in its first argument's type: the replacement
        // converts to it (ISNULL(Qty, '') is 0, a varchar(2)'s replacement
        // keeps two characters, a date's '' is 1900-01-01). Where the first
        // argument's declared type is known: a column, a variable, a CAST,
        // MIN, MAX or SUM of a column.
        auto raw = splitArgs(group.kids);
        const bool typed = raw.size() == 2
            && ((raw[0].size() == 1 && !raw[0][0].group
                 && (raw[0][0].tok.kind == Tk::Ident || raw[0][0].tok.kind == Tk::Quoted || raw[0][0].tok.kind == Tk::Variable))
                || (raw[0].size() == 3 && !raw[0][0].group && raw[0][1].tok.kind == Tk::Dot && !raw[0][2].group)
                || (raw[0].size() == 2 && !raw[0][0].group && raw[0][1].group && !raw[0][1].caseBlock
                    && (isWord(raw[0][0].tok, "cast") || isWord(raw[0][0].tok, "convert")
                        || ((isWord(raw[0][0].tok, "min") || isWord(raw[0][0].tok, "max") || isWord(raw[0][0].tok, "sum"))
                            && (raw[0][1].kids.size() == 1 || raw[0][1].kids.size() == 3)))));
        const QString type = typed ? castSourceType(raw[0], cx).trimmed() : QString();
        static const QRegularExpression convertible(
            QStringLiteral("^(n?(var)?char\\s*\\(\\s*\\d+\\s*\\)|(tiny|small|big)?int|integer|bit|(decimal|numeric)\\s*\\(.*\\)|"
                           "(small)?money|float|real|(small)?datetime|date)$"),
            QRegularExpression::CaseInsensitiveOption);
        const QString replacementType = raw.size() == 2 ? castSourceType(raw[1], cx) : QString();
        auto args = processedArgs(2, 2);
        if (convertible.match(type).hasMatch()) {
            const ValueKind kind = kindOfType(type);
            Node replacement = castCall(std::move(args[1]), type, {}, replacementType, at);
            args[1] = {std::move(replacement)};
            replace(noCase(joinArgs(QStringLiteral("coalesce"), std::move(args), kind, at)));
            return;
        }
        replace(noCase(joinArgs(QStringLiteral("coalesce"), std::move(args), ValueKind::Unknown, at)));
        return;
    }
    struct Simple { const char *tsql; const char *target; int minArgs; int maxArgs; ValueKind kind; };
    static const Simple simple[] = {
        {"isnull", "coalesce", 2, 2, ValueKind::Unknown},
        {"left", "tsql_left", 2, 2, ValueKind::Text},
        {"right", "tsql_right", 2, 2, ValueKind::Text},
        {"substring", "tsql_substring", 3, 3, ValueKind::Text},
        {"len", "tsql_len", 1, 1, ValueKind::Number},
        {"charindex", "tsql_charindex", 2, 3, ValueKind::Number},
        {"patindex", "tsql_patindex", 2, 2, ValueKind::Number},
        {"isnumeric", "tsql_isnumeric", 1, 1, ValueKind::Number},
        {"getdate", "tsql_getdate", 0, 0, ValueKind::Date},
        {"newid", "tsql_newid", 0, 0, ValueKind::Text},
        // The operator of the session the statement runs for.
        {"hsopuser", "lark_session_user", 0, 0, ValueKind::Text},
        // The login's names are the operator's: the server has no logins of its own.
        {"suser_sname", "lark_session_user", 0, 0, ValueKind::Text},
        {"suser_name", "lark_session_user", 0, 0, ValueKind::Text},
        {"user_name", "lark_session_user", 0, 0, ValueKind::Text},
        {"host_name", "lark_session_host", 0, 0, ValueKind::Text},
        {"replace", "tsql_replace", 3, 3, ValueKind::Text},
        // SQLite's own change the case of ASCII letters only.
        {"upper", "tsql_upper", 1, 1, ValueKind::Text},
        {"lower", "tsql_lower", 1, 1, ValueKind::Text},
        {"ltrim", "ltrim", 1, 1, ValueKind::Text},
        {"rtrim", "rtrim", 1, 1, ValueKind::Text},
        {"count", "count", 0, 1, ValueKind::Number},
        {"year", "tsql_year", 1, 1, ValueKind::Number},
        {"month", "tsql_month", 1, 1, ValueKind::Number},
        {"day", "tsql_day", 1, 1, ValueKind::Number},
        {"ceiling", "tsql_ceiling", 1, 1, ValueKind::Number},
        {"floor", "tsql_floor", 1, 1, ValueKind::Number},
        {"round", "tsql_round", 2, 3, ValueKind::Number},
        {"str", "tsql_str", 1, 3, ValueKind::Text},
        {"space", "tsql_space", 1, 1, ValueKind::Text},
        {"replicate", "tsql_replicate", 2, 2, ValueKind::Text},
        {"objectproperty", "tsql_objectproperty", 2, 2, ValueKind::Number},
        {"stuff", "tsql_stuff", 4, 4, ValueKind::Text},
        {"reverse", "tsql_reverse", 1, 1, ValueKind::Text},
        {"char", "tsql_char", 1, 1, ValueKind::Text},
        {"nchar", "tsql_nchar", 1, 1, ValueKind::Text},
        {"ascii", "tsql_ascii", 1, 1, ValueKind::Number},
        {"unicode", "tsql_unicode", 1, 1, ValueKind::Number},
        {"power", "tsql_power", 2, 2, ValueKind::Number},
        {"square", "tsql_square", 1, 1, ValueKind::Number},
        {"sqrt", "tsql_sqrt", 1, 1, ValueKind::Number},
        {"exp", "tsql_exp", 1, 1, ValueKind::Number},
        {"log", "tsql_log", 1, 2, ValueKind::Number},
        {"log10", "tsql_log10", 1, 1, ValueKind::Number},
        {"pi", "tsql_pi", 0, 0, ValueKind::Number},
        {"isdate", "tsql_isdate", 1, 1, ValueKind::Number},
        {"sign", "sign", 1, 1, ValueKind::Number},
        {"translate", "tsql_translate", 3, 3, ValueKind::Text},
        {"rand", "tsql_rand", 0, 1, ValueKind::Number},
        {"stdev", "tsql_stdev", 1, 1, ValueKind::Number},
        {"stdevp", "tsql_stdevp", 1, 1, ValueKind::Number},
        {"var", "tsql_var", 1, 1, ValueKind::Number},
        {"varp", "tsql_varp", 1, 1, ValueKind::Number},
        {"concat", "tsql_concat", 1, 254, ValueKind::Text},
        {"object_id", "tsql_object_id", 1, 2, ValueKind::Number},
        {"quotename", "tsql_quotename", 1, 2, ValueKind::Text},
        // SQLite's own format is printf's, which would answer wrongly.
        {"format", "tsql_format", 2, 3, ValueKind::Text},
        {"concat_ws", "tsql_concat_ws", 3, 254, ValueKind::Text},
        {"choose", "tsql_choose", 2, 254, ValueKind::Unknown},
        {"datefromparts", "tsql_datefromparts", 3, 3, ValueKind::Date},
        {"datetimefromparts", "tsql_datetimefromparts", 7, 7, ValueKind::Date},
        {"eomonth", "tsql_eomonth", 1, 2, ValueKind::Date},
        // A datetime2's digits past the millisecond are not kept.
        {"sysdatetime", "tsql_getdate", 0, 0, ValueKind::Date},
        {"getutcdate", "tsql_getutcdate", 0, 0, ValueKind::Date},
        {"sysutcdatetime", "tsql_getutcdate", 0, 0, ValueKind::Date},
    };
    // A transaction is open (1) or not (0); an error never dooms it here,
    // the batch being one transaction whatever it counts.
    if (name == u"xact_state") {
        if (!group.kids.empty())
            fail(QStringLiteral("XACT_STATE with arguments"), at.pos);
        replace(groupOf(QStringLiteral("min"), {synth(Tk::Variable, QString::fromLatin1(kTranCountVariable)),
                                                synth(Tk::Comma, QStringLiteral(",")), synth(Tk::Number, QStringLiteral("1"))},
                        ValueKind::Number));
        return;
    }
    // NULLIF compares texts as the server's columns do, without case and
    // trailing blanks (NULLIF(' ', '') is NULL); SQLite's would compare them
    // byte by byte; a date by its instant ('2024-01-01' is midnight).
    if (name == u"nullif") {
        auto args = processedArgs(2, 2);
        const ValueKind kind = termKind(args[0], cx), other = termKind(args[1], cx);
        const bool date = kind == ValueKind::Date || other == ValueKind::Date;
        if (date || (kind != ValueKind::Number && other != ValueKind::Number))
            args[0] = {groupOf({}, std::move(args[0])), word(QStringLiteral("COLLATE")),
                       word(date ? QStringLiteral("LARKDATE") : QStringLiteral("LARKTEXT"))};
        replace(joinArgs(QStringLiteral("nullif"), std::move(args), kind, at));
        return;
    }
    if (name == u"len" || name == u"concat") {
        // A decimal, money, float or date is read as the text CAST makes of
        // it: LEN(12.50) is 5, CONCAT(Price, '') of a numeric(18,4) shows four
        // decimals.
        const auto raw = splitArgs(group.kids);
        std::vector<QString> types;
        for (const auto &a : raw) {
            const QString type = castSourceType(a, cx).trimmed();
            const ValueKind kind = type.isEmpty() ? ValueKind::Unknown : kindOfType(type);
            types.push_back((kind == ValueKind::Number && !isIntegerType(type)) || kind == ValueKind::Date ? type : QString());
        }
        auto args = processedArgs(1, name == u"len" ? 1 : 254);
        for (size_t a = 0; a < args.size(); ++a)
            if (!types[a].isEmpty())
                args[a] = {castCall(std::move(args[a]), QStringLiteral("varchar(8000)"), {}, types[a], at)};
        replace(noCase(joinArgs(name == u"len" ? QStringLiteral("tsql_len") : QStringLiteral("tsql_concat"), std::move(args),
                                name == u"len" ? ValueKind::Number : ValueKind::Text, at)));
        return;
    }
    for (const Simple &s : simple) {
        if (name == QLatin1String(s.tsql)) {
            if (name == u"count" && group.kids.size() == 1 && group.kids[0].tok.text == u"*") {
                nodes[i].tok.text = QStringLiteral("count");
                group.kind = ValueKind::Number;
                group.kindKnown = true;
                group.prefix = QStringLiteral("count");
                nodes[i] = std::move(group);
                nodes.erase(nodes.begin() + long(i) + 1);
                return;
            }
            auto args = processedArgs(s.minArgs, s.maxArgs);
            replace(noCase(joinArgs(QLatin1String(s.target), std::move(args), s.kind, at)));
            return;
        }
    }
    if (!sqliteFunctions().contains(name) && !cx.schema.functions.contains(name) && name != u"lark_single"
        && name != u"tsql_all_of" && name != u"tsql_any_of" && name != u"json_each" && name != u"json_extract"
        && name != u"json_group_array" && name != u"json_array")
        fail(QStringLiteral("function %1").arg(at.text), at.pos);
    auto args = splitArgs(group.kids);
    // The average of whole numbers is a whole number on SQL Server, cut
    // toward zero; SQLite's is a real. Where the type is not known (a
    // derived table's column) the real stays: a whole-number-looking
    // decimal column must not lose its fractions.
    bool wholeAverage = false;
    if (name == u"avg" && args.size() == 1 && !(i + 2 < nodes.size() && isWord(nodes[i + 2].tok, "over"))) {
        std::vector<Node> value = args[0];
        if (!value.empty() && !value[0].group && (isWord(value[0].tok, "distinct") || isWord(value[0].tok, "all")))
            value.erase(value.begin());
        static const QRegularExpression whole(QStringLiteral("^\\s*(int|integer|bigint|smallint|tinyint|bit)\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
        wholeAverage = !value.empty() && whole.match(typeHintOfItem(value, cx)).hasMatch();
    }
    // COALESCE answers in the type of highest precedence among its values:
    // a text beside a number converts to the number (COALESCE(Code, 0) of a
    // code '12' is 12, of 'x' the conversion error), beside a date to a date.
    QString common;
    std::vector<bool> texts;
    if (name == u"coalesce" && args.size() > 1) {
        bool whole = true, anyText = false, anyNumber = false, anyDate = false;
        for (const auto &a : args) {
            const QString type = castSourceType(a, cx).trimmed();
            const ValueKind k = type.isEmpty() ? ValueKind::Unknown : kindOfType(type);
            texts.push_back(k == ValueKind::Text && !type.contains(QLatin1String("uniqueidentifier"), Qt::CaseInsensitive));
            anyText = anyText || texts.back();
            anyNumber = anyNumber || k == ValueKind::Number;
            anyDate = anyDate || k == ValueKind::Date;
            whole = whole && (k != ValueKind::Number || isIntegerType(type));
        }
        if (anyText && anyDate)
            common = QStringLiteral("datetime");
        else if (anyText && anyNumber)
            common = whole ? QStringLiteral("int") : QStringLiteral("float");
    }
    for (auto &a : args)
        processLevel(a, cx, false);
    if (!common.isEmpty())
        for (size_t k = 0; k < args.size(); ++k)
            if (texts[k])
                args[k] = {castCall(std::move(args[k]), common, {}, {}, at)};
    ValueKind kind = ValueKind::Unknown;
    if (!common.isEmpty())
        kind = kindOfType(common);
    else if (name == u"sum" || name == u"avg" || name == u"abs")
        kind = ValueKind::Number;
    else if ((name == u"min" || name == u"max" || name == u"coalesce" || name == u"lark_single") && !args.empty())
        kind = termKind(args[0], cx);
    Node call = joinArgs(name, std::move(args), kind, at);
    if (wholeAverage)
        call = groupOf(QStringLiteral("CAST"), {std::move(call), word(QStringLiteral("AS")), word(QStringLiteral("INTEGER"))},
                       ValueKind::Number);
    replace(std::move(call));
}


// ---------------------------------------------------------------- one level

// The operators that compare two values.
const QStringList &comparisonOperators()
{
    static const QStringList operators = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("!="), QStringLiteral("<"),
                                          QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">=")};
    return operators;
}

// A date literal compared with a date (a date column or variable, a function
// of date kind) stands for the date, as SQL Server converts it: it is written
// in the stored form, so that the comparison holds whatever the collation of
// the other side ('2031-05-06' is midnight of that day).
void readDateLiterals(std::vector<Node> &nodes, const Context &cx)
{
    auto isDate = [&](size_t end) {
        const Node &n = nodes[end];
        if (n.group)
            return n.kindKnown && n.kind == ValueKind::Date;
        if (n.tok.kind == Tk::Ident || n.tok.kind == Tk::Quoted)
            return !isKeyword(n.tok) && columnKind(cx, n.tok.text) == ValueKind::Date;
        if (n.tok.kind == Tk::Variable)
            return kindOfType(cx.variableTypes.value(n.tok.text)) == ValueKind::Date;
        return false;
    };
    auto isDateFrom = [&](size_t start) {
        size_t j = start;
        while (j + 2 < nodes.size() && !nodes[j].group && !nodes[j + 1].group && nodes[j + 1].tok.kind == Tk::Dot)
            j += 2;
        return j < nodes.size() && isDate(j);
    };
    // The literal converts to the other side's type: a datetime (the account
    // set's date columns) keeps 1/300 s, a datetime2 or date variable or
    // column of a table the batch made its milliseconds.
    auto ticksAt = [&](size_t at) {
        while (at + 2 < nodes.size() && !nodes[at].group && !nodes[at + 1].group && nodes[at + 1].tok.kind == Tk::Dot)
            at += 2;
        const Node &n = nodes[at];
        if (n.group)
            return true;
        const QString type = (n.tok.kind == Tk::Variable ? cx.variableTypes.value(n.tok.text) : declaredColumnType(cx, n.tok.text))
                                 .trimmed().toLower();
        return type.isEmpty() || type == u"datetime";
    };
    auto asDate = [](Node &n, bool ticks) {
        if (n.group || n.tok.kind != Tk::String)
            return;
        const QByteArray u = n.tok.text.toUtf8();
        const QString stored = canonicalDateText(u.constData(), int(u.size()), ticks);
        if (!stored.isEmpty()) {
            n.tok.text = stored;
            return;
        }
        // Other forms ('12/25/2024 10:00', 'Dec 25 2024', '') convert as CAST
        // reads them; a text that is no date fails as on SQL Server.
        const Token at = n.tok;
        n = groupOf(QStringLiteral("tsql_cast"), {n, synth(Tk::Comma, QStringLiteral(",")), synth(Tk::String, QStringLiteral("datetime"))},
                    ValueKind::Date);
        n.tok = at;
        n.kindKnown = true;
    };
    const QStringList &comparisons = comparisonOperators();
    for (size_t i = 1; i + 1 < nodes.size(); ++i) {
        const Node &n = nodes[i];
        if (n.group)
            continue;
        if (n.tok.kind == Tk::Op && comparisons.contains(n.tok.text)) {
            if (isDate(i - 1))
                asDate(nodes[i + 1], ticksAt(i - 1));
            else if (isDateFrom(i + 1))
                asDate(nodes[i - 1], ticksAt(i + 1));
        } else if (isWord(n.tok, "between")) {
            size_t left = i - 1;
            if (left > 0 && !nodes[left].group && isWord(nodes[left].tok, "not"))
                --left;
            if (!isDate(left))
                continue;
            asDate(nodes[i + 1], ticksAt(left));
            if (i + 3 < nodes.size() && !nodes[i + 2].group && isWord(nodes[i + 2].tok, "and"))
                asDate(nodes[i + 3], ticksAt(left));
        }
    }
}

bool isIntegerType(const QString &type)
{
    static const QRegularExpression integer(QStringLiteral("^(int|integer|smallint|bigint|tinyint|bit)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    return integer.match(type.trimmed()).hasMatch();
}

// The type of the one column a subquery selects where it is a number:
// "int" for a whole number, "float" for another, empty for no number.
QString subqueryNumberType(const std::vector<Node> &kids, const Context &cx)
{
    size_t from = 1;
    if (from < kids.size() && !kids[from].group && (isWord(kids[from].tok, "distinct") || isWord(kids[from].tok, "all")))
        ++from;
    if (from + 1 < kids.size() && !kids[from].group && isWord(kids[from].tok, "top"))
        from += 2;
    size_t to = from;
    while (to < kids.size() && !endsSelectList(kids[to])) {
        if (!kids[to].group && kids[to].tok.kind == Tk::Comma)
            return {};
        ++to;
    }
    std::vector<Node> item(kids.begin() + long(from), kids.begin() + long(to));
    if (item.size() >= 3 && !item[item.size() - 2].group && isWord(item[item.size() - 2].tok, "as"))
        item.resize(item.size() - 2);
    const QString type = numberTypeOf(item, cx);
    if (type.isEmpty())
        return {};
    return isIntegerType(type) ? QStringLiteral("int") : QStringLiteral("float");
}

// A text column or variable compared with a number compares as a number on
// SQL Server (the text converts, a text that is no number fails): SQLite
// would compare the number as a text ('10' > 9 is false there). The text side
// becomes CAST(... AS int), or float against a number with a fraction.
void compareTextsAsNumbers(std::vector<Node> &nodes, const Context &cx)
{
    static const QRegularExpression chars(QStringLiteral("^\\s*n?(var)?char\\b"), QRegularExpression::CaseInsensitiveOption);
    // The text operand ending at `end` (a column alone or with its table, or a
    // variable); its first node, or npos.
    auto textOperandEndingAt = [&](size_t end) -> size_t {
        const Node &n = nodes[end];
        if (n.group)
            return std::string::npos;
        if (n.tok.kind == Tk::Variable)
            return chars.match(cx.variableTypes.value(n.tok.text)).hasMatch() ? end : std::string::npos;
        if ((n.tok.kind != Tk::Ident && n.tok.kind != Tk::Quoted) || isKeyword(n.tok)
            || !chars.match(declaredColumnType(cx, n.tok.text)).hasMatch())
            return std::string::npos;
        size_t start = end;
        while (start >= 2 && !nodes[start - 1].group && nodes[start - 1].tok.kind == Tk::Dot && !nodes[start - 2].group)
            start -= 2;
        return start;
    };
    auto textOperandFrom = [&](size_t start) -> size_t {
        size_t end = start;
        while (end + 2 < nodes.size() && !nodes[end].group && !nodes[end + 1].group && nodes[end + 1].tok.kind == Tk::Dot)
            end += 2;
        return end < nodes.size() && textOperandEndingAt(end) == start ? end : std::string::npos;
    };
    // A number: a literal, a variable of a number type, an expression of
    // number kind. "int" or "float", empty for none.
    auto numberType = [&](const Node &n) -> QString {
        if (n.group && n.prefix.isEmpty() && !n.kids.empty() && isWord(n.kids[0].tok, "select"))
            return subqueryNumberType(n.kids, cx);
        if (n.group)
            return n.kindKnown && n.kind == ValueKind::Number && n.prefix.isEmpty() ? QStringLiteral("float") : QString();
        if (n.tok.kind == Tk::Number)
            return n.tok.text.contains(u'.') || n.tok.text.contains(u'e', Qt::CaseInsensitive) ? QStringLiteral("float")
                                                                                                 : QStringLiteral("int");
        if (n.tok.kind == Tk::Variable) {
            const QString type = cx.variableTypes.value(n.tok.text);
            if (kindOfType(type) != ValueKind::Number)
                return {};
            return isIntegerType(type) ? QStringLiteral("int") : QStringLiteral("float");
        }
        return {};
    };
    auto asNumber = [&](size_t from, size_t to, const QString &type) {
        const Node &last = nodes[to];
        const QString declared = last.tok.kind == Tk::Variable ? cx.variableTypes.value(last.tok.text)
                                                               : declaredColumnType(cx, last.tok.text);
        std::vector<Node> operand(std::make_move_iterator(nodes.begin() + long(from)), std::make_move_iterator(nodes.begin() + long(to) + 1));
        operand.push_back(synth(Tk::Comma, QStringLiteral(",")));
        operand.push_back(synth(Tk::String, type));
        // A national text that is no number is named so in the error.
        if (isNationalText(declared))
            operand.insert(operand.end(), {synth(Tk::Comma, QStringLiteral(",")), word(QStringLiteral("NULL")),
                                           synth(Tk::Comma, QStringLiteral(",")), synth(Tk::String, declared)});
        Node call = groupOf(QStringLiteral("tsql_cast"), std::move(operand), ValueKind::Number);
        nodes.erase(nodes.begin() + long(from), nodes.begin() + long(to) + 1);
        nodes.insert(nodes.begin() + long(from), std::move(call));
    };
    const QStringList &comparisons = comparisonOperators();
    for (size_t i = 1; i + 1 < nodes.size(); ++i) {
        const Node &n = nodes[i];
        if (n.group)
            continue;
        if (n.tok.kind == Tk::Op && comparisons.contains(n.tok.text)) {
            // "-5": the sign and its number.
            const size_t right = nodes[i + 1].tok.kind == Tk::Op && nodes[i + 1].tok.text == u"-" && !nodes[i + 1].group
                                         && i + 2 < nodes.size() ? i + 2 : i + 1;
            const size_t left = textOperandEndingAt(i - 1);
            if (left != std::string::npos) {
                const QString type = numberType(nodes[right]);
                if (!type.isEmpty()) {
                    asNumber(left, i - 1, type);
                    i = left + 1;
                }
                continue;
            }
            const size_t end = textOperandFrom(i + 1);
            if (end == std::string::npos)
                continue;
            const QString type = numberType(nodes[i - 1]);
            if (!type.isEmpty())
                asNumber(i + 1, end, type);
        } else if (isWord(n.tok, "in") && nodes[i + 1].group && !nodes[i + 1].kids.empty()) {
            const size_t before = i >= 2 && !nodes[i - 1].group && isWord(nodes[i - 1].tok, "not") ? i - 2 : i - 1;
            const size_t left = textOperandEndingAt(before);
            if (left == std::string::npos)
                continue;
            QString type;
            if (isWord(nodes[i + 1].kids[0].tok, "select")) {
                // A subquery of numbers: the texts convert to them.
                type = numberType(nodes[i + 1]);
                if (!type.isEmpty()) {
                    asNumber(left, before, type);
                    i = left + (i - before);
                }
                continue;
            }
            for (const auto &item : splitArgs(nodes[i + 1].kids)) {
                const Node &v = item.size() == 2 && !item[0].group && item[0].tok.text == u"-" ? item[1] : item[0];
                const QString t = item.size() <= 2 ? numberType(v) : QString();
                if (t.isEmpty()) {
                    type.clear();
                    break;
                }
                if (type.isEmpty() || t == u"float")
                    type = t;
            }
            if (type.isEmpty())
                continue;
            asNumber(left, before, type);
            i = left + (i - before);
        }
    }
}

// Under SET ANSI_NULLS OFF "x = NULL" holds for a NULL x and "x <> NULL"
// for any other: SQLite's IS and IS NOT.
void compareWithNullAsIs(std::vector<Node> &nodes)
{
    auto isNull = [&](size_t k) { return k < nodes.size() && !nodes[k].group && isWord(nodes[k].tok, "null"); };
    for (size_t i = 1; i + 1 < nodes.size(); ++i) {
        Node &n = nodes[i];
        if (n.group || n.tok.kind != Tk::Op || !(n.tok.text == u"=" || n.tok.text == u"<>" || n.tok.text == u"!="))
            continue;
        if (!isNull(i + 1) && !isNull(i - 1))
            continue;
        const bool equal = n.tok.text == u"=";
        n = word(QStringLiteral("IS"));
        if (!equal)
            nodes.insert(nodes.begin() + long(i) + 1, word(QStringLiteral("NOT")));
    }
}

// The operand of a binary operator that ends before `end` (exclusive) or
// starts at `start`: a literal, a name with its qualifiers, a call or a
// parenthesised group, with a sign before it.
std::pair<size_t, size_t> operandBefore(const std::vector<Node> &nodes, size_t end)
{
    size_t a = end - 1;
    if (nodes[a].group && a > 0 && !nodes[a - 1].group && nodes[a - 1].tok.kind == Tk::Ident && !isKeyword(nodes[a - 1].tok))
        --a;
    while (a >= 2 && !nodes[a - 1].group && nodes[a - 1].tok.kind == Tk::Dot)
        a -= 2;
    return {a, end};
}

std::pair<size_t, size_t> operandFrom(const std::vector<Node> &nodes, size_t start)
{
    size_t b = start;
    if (b < nodes.size() && !nodes[b].group && nodes[b].tok.kind == Tk::Op && nodes[b].tok.text == u"-")
        ++b;
    while (b + 2 < nodes.size() && !nodes[b + 1].group && nodes[b + 1].tok.kind == Tk::Dot)
        b += 2;
    if (b + 1 < nodes.size() && !nodes[b].group && nodes[b].tok.kind == Tk::Ident && nodes[b + 1].group
        && !nodes[b + 1].caseBlock)
        ++b;
    return {start, std::min(b + 1, nodes.size())};
}

// A division of decimals is exact on SQL Server; SQLite divides whole numbers
// as integers, and a decimal column keeps an amount without fraction as one
// (456 / 240 would be 1, not 1.9). Only int by int divides as integers.
// SQLite answers NULL for a division or a modulo by zero where SQL Server
// fails: a divisor that is no literal other than zero goes through
// tsql_divisor, which refuses a zero as SQL Server does.
void divideExactly(std::vector<Node> &nodes, Context &cx)
{
    // The operand before the operator at i begins its product: "a * m / n"
    // divides the product, which is no operand of its own here.
    auto beginsProduct = [&](size_t l0) {
        return l0 == 0 || nodes[l0 - 1].group || nodes[l0 - 1].tok.kind != Tk::Op
               || (nodes[l0 - 1].tok.text != u"*" && nodes[l0 - 1].tok.text != u"/" && nodes[l0 - 1].tok.text != u"%");
    };
    // The operands from l0 to the operator at i, and from it to end, as
    // tsql_round(..., scale): the left ones are read here, as a call's
    // arguments are.
    auto roundOperation = [&](size_t l0, size_t i, size_t end, int scale) {
        std::vector<Node> q(nodes.begin() + long(l0), nodes.begin() + long(i));
        processLevel(q, cx, false);
        std::vector<Node> right(nodes.begin() + long(i) + 1, nodes.begin() + long(end));
        processLevel(right, cx, false);
        q.push_back(nodes[i]);
        q.insert(q.end(), right.begin(), right.end());
        q.push_back(synth(Tk::Comma, QStringLiteral(",")));
        q.push_back(synth(Tk::Number, QString::number(scale)));
        nodes.erase(nodes.begin() + long(l0), nodes.begin() + long(end));
        nodes.insert(nodes.begin() + long(l0), groupOf(QStringLiteral("tsql_round"), std::move(q), ValueKind::Number));
    };
    static const QRegularExpression decimalScale(QStringLiteral("^decimal\\(\\d+,(\\d+)\\)$"));
    for (size_t i = 1; i + 1 < nodes.size(); ++i) {
        // Money times money is money: four decimals.
        if (!nodes[i].group && nodes[i].tok.kind == Tk::Op && nodes[i].tok.text == u"*") {
            const auto [l0, l1] = operandBefore(nodes, i);
            const auto [r0, r1] = operandFrom(nodes, i + 1);
            const std::vector<Node> left(nodes.begin() + long(l0), nodes.begin() + long(l1));
            const std::vector<Node> right(nodes.begin() + long(r0), nodes.begin() + long(r1));
            if (beginsProduct(l0) && numberTypeOf(left, cx) == u"money" && numberTypeOf(right, cx) == u"money") {
                roundOperation(l0, i, r1, 4);
                i = l0;
            }
            continue;
        }
        if (nodes[i].group || nodes[i].tok.kind != Tk::Op || (nodes[i].tok.text != u"/" && nodes[i].tok.text != u"%"))
            continue;
        const auto [l0, l1] = operandBefore(nodes, i);
        const auto [r0, r1] = operandFrom(nodes, i + 1);
        // A quotient of decimals has the scale SQL Server's rules give it
        // (1 / 3.0 is 0.333333), rounded there.
        int quotientScale = -1;
        if (nodes[i].tok.text == u"/" && beginsProduct(l0)) {
            std::vector<Node> operation(nodes.begin() + long(l0), nodes.begin() + long(r1));
            const auto m = decimalScale.match(numberTypeOf(operation, cx));
            if (m.hasMatch())
                quotientScale = m.captured(1).toInt();
        }
        const std::vector<Node> left(nodes.begin() + long(l0), nodes.begin() + long(l1));
        std::vector<Node> right(nodes.begin() + long(r0), nodes.begin() + long(r1));
        auto exact = [](const std::vector<Node> &v) {
            return v.size() == 1 && !v[0].group && v[0].tok.kind == Tk::Number
                   && (v[0].tok.text.contains(u'.') || v[0].tok.text.contains(u'e', Qt::CaseInsensitive));
        };
        const bool literal = right.size() == 1 && !right[0].group && right[0].tok.kind == Tk::Number
                             && right[0].tok.text.toDouble() != 0;
        const QString leftType = castSourceType(left, cx), rightType = castSourceType(right, cx);
        const bool whole = nodes[i].tok.text == u"%" || exact(left) || exact(right)
                           || (isIntegerType(leftType) && isIntegerType(rightType));
        // Money divided by money or a whole number is money: four decimals.
        // Only where the left operand begins the product, as "a * m / n"
        // divides the product.
        auto isMoney = [](const QString &type) { return type.trimmed().startsWith(QLatin1String("money"), Qt::CaseInsensitive)
                                                        || type.trimmed().startsWith(QLatin1String("smallmoney"), Qt::CaseInsensitive); };
        const bool money = nodes[i].tok.text == u"/" && isMoney(leftType) && (isMoney(rightType) || isIntegerType(rightType))
                           && (l0 == 0 || nodes[l0 - 1].group || nodes[l0 - 1].tok.kind != Tk::Op
                               || (nodes[l0 - 1].tok.text != u"*" && nodes[l0 - 1].tok.text != u"/" && nodes[l0 - 1].tok.text != u"%"));
        // The divisor as a call: its operand is read here, as a call's
        // arguments are, since the level passes over calls made already.
        auto divisor = [&]() {
            if (literal)
                return std::move(right[0]);
            std::vector<Node> k;
            if (!whole)
                k = {synth(Tk::Number, QStringLiteral("1.0")), synth(Tk::Op, QStringLiteral("*"))};
            k.insert(k.end(), right.begin(), right.end());
            processLevel(k, cx, false);
            if (cx.ansiWarningsOff) {
                k.insert(k.end(), {synth(Tk::Comma, QStringLiteral(",")), synth(Tk::Number, QStringLiteral("0"))});
                return groupOf(QStringLiteral("nullif"), std::move(k), ValueKind::Number);
            }
            return groupOf(QStringLiteral("tsql_divisor"), std::move(k), ValueKind::Number);
        };
        if (money) {
            std::vector<Node> quotient(nodes.begin() + long(l0), nodes.begin() + long(i) + 1);
            quotient.pop_back();
            processLevel(quotient, cx, false);
            quotient.push_back(nodes[i]);
            // A money column keeps a whole amount as an integer: the
            // quotient must not be an integer one.
            quotient.push_back(literal ? groupOf({}, {synth(Tk::Number, QStringLiteral("1.0")), synth(Tk::Op, QStringLiteral("*")), std::move(right[0])})
                                       : divisor());
            quotient.push_back(synth(Tk::Comma, QStringLiteral(",")));
            quotient.push_back(synth(Tk::Number, QStringLiteral("4")));
            nodes.erase(nodes.begin() + long(l0), nodes.begin() + long(r1));
            nodes.insert(nodes.begin() + long(l0), groupOf(QStringLiteral("tsql_round"), std::move(quotient), ValueKind::Number));
            i = l0;
            continue;
        }
        if (literal && whole) {
            if (quotientScale >= 0) {
                roundOperation(l0, i, r1, quotientScale);
                i = l0;
            }
            continue;
        }
        Node g = whole || !literal ? divisor() : groupOf({}, {synth(Tk::Number, QStringLiteral("1.0")), synth(Tk::Op, QStringLiteral("*")), std::move(right[0])});
        nodes.erase(nodes.begin() + long(r0), nodes.begin() + long(r1));
        nodes.insert(nodes.begin() + long(r0), std::move(g));
        if (quotientScale >= 0) {
            roundOperation(l0, i, r0 + 1, quotientScale);
            i = l0;
        }
    }
}

// SQL Server works int and bigint arithmetic in the type itself and fails
// past its range, where SQLite goes on in 64 bits (and past those in a
// double). Each operation of whole numbers is put inside tsql_int or
// tsql_bigint, products before sums and left to right as SQL Server works
// them, so a step past the range fails even where a later one comes back.
void checkWholeNumberRanges(std::vector<Node> &nodes, Context &cx)
{
    auto arithmetic = [](const Node &n) {
        return !n.group && n.tok.kind == Tk::Op
               && (n.tok.text == u"+" || n.tok.text == u"-" || n.tok.text == u"*" || n.tok.text == u"/" || n.tok.text == u"%");
    };
    auto endsOperand = [](const Node &n) {
        if (n.group)
            return true;
        switch (n.tok.kind) {
        case Tk::Number:
        case Tk::Variable:
        case Tk::Quoted: return true;
        case Tk::Ident: return !isKeyword(n.tok);
        default: return false;
        }
    };
    for (size_t i = 1; i + 1 < nodes.size(); ++i) {
        if (!arithmetic(nodes[i]) || !endsOperand(nodes[i - 1]))
            continue;
        size_t l0 = operandBefore(nodes, i).first;
        // A sign before the first operand is its own (-DAY(d) + 1).
        if (l0 > 0 && !nodes[l0 - 1].group && nodes[l0 - 1].tok.kind == Tk::Op
            && (nodes[l0 - 1].tok.text == u"-" || nodes[l0 - 1].tok.text == u"+") && (l0 == 1 || !endsOperand(nodes[l0 - 2])))
            --l0;
        // The run of operands and operators from l0 on.
        std::vector<std::pair<size_t, size_t>> operands = {{l0, i}};
        std::vector<size_t> ops;
        bool whole = true;
        for (size_t at = i;;) {
            ops.push_back(at);
            const auto [r0, r1] = operandFrom(nodes, at + 1);
            whole = whole && r1 > r0 && endsOperand(nodes[r1 - 1]);
            operands.emplace_back(r0, r1);
            if (!whole || r1 + 1 >= nodes.size() || !arithmetic(nodes[r1]))
                break;
            at = r1;
        }
        const size_t end = operands.back().second;
        if (!whole) {
            i = end;
            continue;
        }
        const QString type = numberTypeOf(std::vector<Node>(nodes.begin() + long(l0), nodes.begin() + long(end)), cx);
        if (type != u"int" && type != u"bigint") {
            i = end - 1;
            continue;
        }
        const QString check = type == u"int" ? QStringLiteral("tsql_int") : QStringLiteral("tsql_bigint");
        auto operand = [&](size_t k) {
            return std::vector<Node>(nodes.begin() + long(operands[k].first), nodes.begin() + long(operands[k].second));
        };
        auto checked = [&](std::vector<Node> left, const Node &op, std::vector<Node> right) {
            left.push_back(op);
            left.insert(left.end(), std::make_move_iterator(right.begin()), std::make_move_iterator(right.end()));
            cx.rangeChecked = true;
            processLevel(left, cx, false);
            cx.rangeChecked = false;
            return std::vector<Node>{groupOf(check, std::move(left), ValueKind::Number)};
        };
        // Products first, then the sums of the terms they make.
        std::vector<std::vector<Node>> terms;
        std::vector<size_t> termOps;
        std::vector<Node> term = operand(0);
        for (size_t k = 0; k < ops.size(); ++k) {
            const QString &op = nodes[ops[k]].tok.text;
            if (op == u"*" || op == u"/" || op == u"%") {
                term = checked(std::move(term), nodes[ops[k]], operand(k + 1));
            } else {
                terms.push_back(std::move(term));
                termOps.push_back(ops[k]);
                term = operand(k + 1);
            }
        }
        terms.push_back(std::move(term));
        std::vector<Node> sum = std::move(terms[0]);
        for (size_t k = 0; k < termOps.size(); ++k)
            sum = checked(std::move(sum), nodes[termOps[k]], std::move(terms[k + 1]));
        nodes.erase(nodes.begin() + long(l0), nodes.begin() + long(end));
        nodes.insert(nodes.begin() + long(l0), std::move(sum[0]));
        i = l0;
    }
}

size_t findWord(const std::vector<Node> &nodes, size_t from, size_t end, const char *w)
{
    while (from < end && !(isWord(nodes[from].tok, w) && !nodes[from].group))
        ++from;
    return from;
}

// TOP n PERCENT: n percent of the rows the query has without its order,
// rounded up, as a subquery for LIMIT.
Node percentOfRows(const std::vector<Node> &nodes, size_t select, size_t end, Node percent)
{
    const size_t order = findWord(nodes, select + 1, end, "order");
    Node rows = groupOf({}, std::vector<Node>(nodes.begin() + long(select), nodes.begin() + long(order)));
    Node share = groupOf(QStringLiteral("tsql_ceiling"),
                         {groupOf(QStringLiteral("count"), {synth(Tk::Op, QStringLiteral("*"))}), synth(Tk::Op, QStringLiteral("*")),
                          std::move(percent), synth(Tk::Op, QStringLiteral("/")), synth(Tk::Number, QStringLiteral("100.0"))});
    Node cast = groupOf(QStringLiteral("CAST"), {std::move(share), word(QStringLiteral("AS")), word(QStringLiteral("INTEGER"))});
    return groupOf({}, {word(QStringLiteral("SELECT")), std::move(cast), word(QStringLiteral("FROM")), std::move(rows)});
}

// TOP n WITH TIES: the rows whose RANK() in the query's order is at most n
// are the first n and those that tie with the n-th, as a subquery for LIMIT.
Node rowsWithTies(const std::vector<Node> &nodes, size_t select, size_t end, Node count, int pos)
{
    const size_t from = findWord(nodes, select + 1, end, "from");
    const size_t order = findWord(nodes, select + 1, end, "order");
    if (order + 2 > end || from > order)
        fail(QStringLiteral("TOP ... WITH TIES without ORDER BY"), pos);
    Node window = groupOf({}, std::vector<Node>(nodes.begin() + long(order), nodes.begin() + long(end)));
    Node ranked = groupOf({}, {word(QStringLiteral("SELECT")), groupOf(QStringLiteral("rank"), {}), word(QStringLiteral("OVER")),
                               std::move(window), word(QStringLiteral("AS")), word(QStringLiteral("lark_rank"))});
    ranked.kids.insert(ranked.kids.end(), nodes.begin() + long(from), nodes.begin() + long(order));
    return groupOf({}, {word(QStringLiteral("SELECT")), groupOf(QStringLiteral("count"), {synth(Tk::Op, QStringLiteral("*"))}),
                        word(QStringLiteral("FROM")), std::move(ranked), word(QStringLiteral("WHERE")),
                        word(QStringLiteral("lark_rank")), synth(Tk::Op, QStringLiteral("<=")), std::move(count)});
}

QString identityColumnOf(const Context &cx, const QString &table)
{
    const QString name = table.toLower();
    return cx.batchIdentityColumns.value(name, cx.schema.identityColumns.value(name));
}

// @@IDENTITY and SCOPE_IDENTITY(): the identity of the row the batch's last
// INSERT wrote, NULL before any or when its table has none.
Node identityOfLastInsert(const Context &cx)
{
    const QString column = identityColumnOf(cx, cx.lastInsertTable);
    if (column.isEmpty())
        return groupOf({}, {word(QStringLiteral("NULL"))}, ValueKind::Number);
    return groupOf({}, {word(QStringLiteral("SELECT")), synth(Tk::Quoted, column), word(QStringLiteral("FROM")),
                        synth(Tk::Quoted, cx.lastInsertTable), word(QStringLiteral("WHERE")), word(QStringLiteral("rowid")),
                        synth(Tk::Op, QStringLiteral("=")), groupOf(QStringLiteral("last_insert_rowid"), {})},
                   ValueKind::Number);
}

// The @@ variables a batch reads. The batch is one transaction and a
// failed statement ends it, so the ones after a statement never see an
// error. Those of a session (@@SPID) stay refused: the server has none.
Node globalVariable(const Token &t, const Context &cx)
{
    const QString name = t.text.toLower();
    if (name == u"identity")
        return identityOfLastInsert(cx);
    // The batch's last FETCH, its SET DATEFIRST, its open transactions.
    if (name == u"fetch_status" || name == u"datefirst" || name == u"trancount" || (name == u"error" && !cx.definition)) {
        Node n = synth(Tk::Variable, QString::fromLatin1(name == u"datefirst" ? kDateFirstVariable
                                                         : name == u"trancount" ? kTranCountVariable
                                                         : name == u"error"     ? kLastErrorVariable
                                                                                : kFetchStatusVariable));
        n.tok.pos = t.pos;
        return n;
    }
    // The rows the batch's last statement read, changed or assigned; in a
    // definition (a trigger's text) the rows its last change touched.
    if (name == u"rowcount") {
        if (cx.definition)
            return groupOf(QStringLiteral("changes"), {}, ValueKind::Number);
        Node n = synth(Tk::Variable, QString::fromLatin1(kRowsVariable));
        n.tok.pos = t.pos;
        return n;
    }
    static const QHash<QString, Token> values = [] {
        QHash<QString, Token> v;
        const auto add = [&](const char *n, Tk kind, const QString &text) { v.insert(QLatin1String(n), tokenAt(kind, text, 0)); };
        add("version", Tk::String, QStringLiteral("Lark development server on SQLite"));
        add("servername", Tk::String, QSysInfo::machineHostName());
        add("error", Tk::Number, QStringLiteral("0"));
        add("nestlevel", Tk::Number, QStringLiteral("0"));
        add("language", Tk::String, QStringLiteral("us_english"));
        add("langid", Tk::Number, QStringLiteral("0"));
        add("max_precision", Tk::Number, QStringLiteral("38"));
        add("lock_timeout", Tk::Number, QStringLiteral("-1"));
        return v;
    }();
    const auto it = values.constFind(name);
    if (it == values.constEnd())
        fail(QStringLiteral("@@%1").arg(t.text), t.pos);
    Node n = synth(it->kind, it->text);
    n.tok.pos = t.pos;
    return n;
}

// A comparison of two values that are no columns (literals, parameters,
// variables) compares as the server's collation does: without case and
// trailing blanks. A column's own collation decides everywhere else.
void collateLooseTexts(std::vector<Node> &nodes)
{
    auto loose = [&](size_t k) {
        const Node &n = nodes[k];
        return !n.group && (n.tok.kind == Tk::String || n.tok.kind == Tk::Param || n.tok.kind == Tk::Variable);
    };
    static const QStringList comparisons = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("!="),
                                            QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("<="),
                                            QStringLiteral(">=")};
    for (size_t i = 1; i + 1 < nodes.size(); ++i) {
        const Node &n = nodes[i];
        // ":P1 IN ('a', 'b')" and ":P1 NOT IN (...)" compare by the left side's collation.
        if (!n.group && isWord(n.tok, "in") && nodes[i + 1].group) {
            const size_t left = i >= 2 && isWord(nodes[i - 1].tok, "not") && !nodes[i - 1].group ? i - 2 : i - 1;
            if (left < i && loose(left) && (left == 0 || nodes[left - 1].group || nodes[left - 1].tok.kind != Tk::Dot)) {
                nodes.insert(nodes.begin() + long(left) + 1, {word(QStringLiteral("COLLATE")), word(QStringLiteral("LARKTEXT"))});
                i += 2;
            }
            continue;
        }
        if (n.group || n.tok.kind != Tk::Op || !comparisons.contains(n.tok.text))
            continue;
        const bool leftAlone = i < 2 || nodes[i - 2].group || nodes[i - 2].tok.kind != Tk::Dot;
        const bool rightAlone = i + 2 >= nodes.size() || nodes[i + 2].group || nodes[i + 2].tok.kind != Tk::Dot;
        if (!loose(i - 1) || !loose(i + 1) || !leftAlone || !rightAlone)
            continue;
        nodes.insert(nodes.begin() + long(i) + 2, {word(QStringLiteral("COLLATE")), word(QStringLiteral("LARKTEXT"))});
        i += 2;
    }
}

// ORDER BY ... OFFSET n ROWS [FETCH FIRST|NEXT m ROWS ONLY]: SQLite's
// LIMIT m OFFSET n.
void rewriteOffset(std::vector<Node> &nodes)
{
    auto rowsAt = [&](size_t k) { return !nodes[k].group && (isWord(nodes[k].tok, "rows") || isWord(nodes[k].tok, "row")); };
    for (size_t o = 0; o < nodes.size(); ++o) {
        if (nodes[o].group || !isWord(nodes[o].tok, "offset"))
            continue;
        const int pos = nodes[o].tok.pos;
        // ORDER BY Offset: a column of that name, not the clause.
        if (o > 0 && !nodes[o - 1].group && (isWord(nodes[o - 1].tok, "by") || nodes[o - 1].tok.kind == Tk::Comma
                                             || nodes[o - 1].tok.kind == Tk::Dot || isWord(nodes[o - 1].tok, "as")))
            continue;
        if (findWord(nodes, 0, o, "top") < o)
            throw SqlError(QStringLiteral("A TOP can not be used in the same query or sub-query as a OFFSET."));
        if (findWord(nodes, 0, o, "order") == o)
            fail(QStringLiteral("OFFSET without ORDER BY"), pos);
        size_t r = o + 1;
        while (r < nodes.size() && !rowsAt(r))
            ++r;
        if (r == nodes.size() || r == o + 1)
            fail(QStringLiteral("OFFSET without n ROWS"), pos);
        Node skip = groupOf({}, std::vector<Node>(nodes.begin() + long(o) + 1, nodes.begin() + long(r)));
        Node take = groupOf({}, {synth(Tk::Number, QStringLiteral("-1"))});
        size_t end = r + 1;
        if (end < nodes.size() && !nodes[end].group && isWord(nodes[end].tok, "fetch")) {
            const int fetchPos = nodes[end].tok.pos;
            if (end + 1 >= nodes.size() || !(isWord(nodes[end + 1].tok, "next") || isWord(nodes[end + 1].tok, "first")))
                fail(QStringLiteral("FETCH without NEXT m ROWS ONLY"), fetchPos);
            size_t m = end + 2;
            while (m < nodes.size() && !rowsAt(m))
                ++m;
            if (m == nodes.size() || m == end + 2 || m + 1 >= nodes.size() || !isWord(nodes[m + 1].tok, "only"))
                fail(QStringLiteral("FETCH without NEXT m ROWS ONLY"), fetchPos);
            take.kids.assign(nodes.begin() + long(end) + 2, nodes.begin() + long(m));
            end = m + 2;
        }
        nodes.erase(nodes.begin() + long(o), nodes.begin() + long(end));
        // An operator for the rest of the translation: no call "OFFSET (n)".
        nodes.insert(nodes.begin() + long(o), {word(QStringLiteral("LIMIT")), std::move(take), synth(Tk::Op, QStringLiteral("OFFSET")), std::move(skip)});
    }
}

// (VALUES (...), (...)) [AS] t (a, b) as a table: SQLite names the columns
// of VALUES column1, column2 ...; their texts compare as the server's do.
void nameValuesColumns(std::vector<Node> &nodes)
{
    for (size_t i = 0; i + 2 < nodes.size(); ++i) {
        Node &rows = nodes[i];
        if (!rows.group || rows.caseBlock || !rows.prefix.isEmpty() || rows.kids.empty() || !isWord(rows.kids[0].tok, "values")
            || rows.kids[0].group)
            continue;
        size_t alias = i + 1;
        if (isWord(nodes[alias].tok, "as") && !nodes[alias].group)
            ++alias;
        if (alias + 1 >= nodes.size() || nodes[alias].group || !(nodes[alias].tok.kind == Tk::Ident || nodes[alias].tok.kind == Tk::Quoted)
            || !nodes[alias + 1].group || !nodes[alias + 1].prefix.isEmpty())
            fail(QStringLiteral("VALUES as a table without [AS] name (columns)"), rows.kids[0].tok.pos);
        const auto names = splitArgs(nodes[alias + 1].kids);
        const size_t values = rows.kids.size() > 1 && rows.kids[1].group ? splitArgs(rows.kids[1].kids).size() : 0;
        if (names.size() != values)
            throw SqlError(QStringLiteral("'%1' has %2 columns than were specified in the column list.")
                               .arg(nodes[alias].tok.text, names.size() < values ? QStringLiteral("more") : QStringLiteral("fewer")));
        std::vector<Node> select = {word(QStringLiteral("SELECT"))};
        for (size_t c = 0; c < names.size(); ++c) {
            if (names[c].size() != 1 || names[c][0].group)
                fail(QStringLiteral("VALUES as a table with a column that is no name"), rows.kids[0].tok.pos);
            if (c)
                select.push_back(synth(Tk::Comma, QStringLiteral(",")));
            select.insert(select.end(), {word(QStringLiteral("column%1").arg(c + 1)), word(QStringLiteral("COLLATE")),
                                         word(QStringLiteral("LARKTEXT")), word(QStringLiteral("AS")), names[c][0]});
        }
        select.push_back(word(QStringLiteral("FROM")));
        select.push_back(groupOf({}, std::move(rows.kids)));
        rows.kids = std::move(select);
        nodes.erase(nodes.begin() + long(alias) + 1);
    }
}

// CROSS APPLY (subquery) x and OUTER APPLY: SQLite joins no subquery that
// reads the row beside it, but a table function's argument may. The
// subquery's rows become a JSON array of arrays (json_group_array over the
// subquery as a derived table, which may read the outer row), json_each
// gives one row an element (a LEFT JOIN of it keeps the rows of OUTER APPLY
// that find none), and x.c reads its element's place of c. A column named
// without x is read so too where no table of the account set has it.
void rewriteApply(std::vector<Node> &nodes, const Context &cx)
{
    QHash<QString, QStringList> applied;
    auto isName = [](const Node &n) { return !n.group && (n.tok.kind == Tk::Ident || n.tok.kind == Tk::Quoted) && !isKeyword(n.tok); };
    for (size_t i = 0; i + 2 < nodes.size(); ++i) {
        if (nodes[i].group || !(isWord(nodes[i].tok, "cross") || isWord(nodes[i].tok, "outer")) || nodes[i + 1].group
            || !isWord(nodes[i + 1].tok, "apply"))
            continue;
        const Token at = nodes[i].tok;
        const bool outer = isWord(at, "outer");
        size_t k = i + 2;
        std::vector<Node> query;
        if (nodes[k].group && !nodes[k].caseBlock && !nodes[k].kids.empty() && isWord(nodes[k].kids[0].tok, "select")) {
            query = nodes[k].kids;
            ++k;
        } else if (!nodes[k].group && isWord(nodes[k].tok, "string_split") && k + 1 < nodes.size() && nodes[k + 1].group) {
            query = {word(QStringLiteral("SELECT")), word(QStringLiteral("value")), word(QStringLiteral("FROM")), nodes[k], nodes[k + 1]};
            k += 2;
        } else {
            fail(at.text.toUpper() + QStringLiteral(" APPLY of other than a subquery"), at.pos);
        }
        if (k < nodes.size() && !nodes[k].group && isWord(nodes[k].tok, "as"))
            ++k;
        if (k >= nodes.size() || !isName(nodes[k]))
            fail(at.text.toUpper() + QStringLiteral(" APPLY without an alias"), at.pos);
        const Token alias = nodes[k].tok;
        const QStringList names = selectListNames(query);
        if (names.isEmpty())
            fail(at.text.toUpper() + QStringLiteral(" APPLY of a subquery whose columns are not all named"), at.pos);
        std::vector<Node> columns;
        for (const QString &name : names) {
            if (!columns.empty())
                columns.push_back(synth(Tk::Comma, QStringLiteral(",")));
            columns.insert(columns.end(), {synth(Tk::Quoted, QStringLiteral("lark apply")), synth(Tk::Dot, QStringLiteral(".")),
                                           synth(Tk::Quoted, name)});
        }
        Node rows = groupOf({}, {word(QStringLiteral("SELECT")), word(QStringLiteral("json_group_array")),
                                 groupOf({}, {word(QStringLiteral("json_array")), groupOf({}, std::move(columns))}),
                                 word(QStringLiteral("FROM")), groupOf({}, std::move(query)), word(QStringLiteral("AS")),
                                 synth(Tk::Quoted, QStringLiteral("lark apply"))});
        std::vector<Node> join;
        if (outer)
            join.push_back(word(QStringLiteral("LEFT")));
        join.insert(join.end(), {word(QStringLiteral("JOIN")), word(QStringLiteral("json_each")), groupOf({}, {std::move(rows)}),
                                 word(QStringLiteral("AS")), nodes[k], word(QStringLiteral("ON")), synth(Tk::Number, QStringLiteral("1")),
                                 synth(Tk::Op, QStringLiteral("=")), synth(Tk::Number, QStringLiteral("1"))});
        nodes.erase(nodes.begin() + long(i), nodes.begin() + long(k) + 1);
        nodes.insert(nodes.begin() + long(i), join.begin(), join.end());
        i += join.size() - 1;
        applied.insert(alias.text.toLower(), names);
    }
    if (applied.isEmpty())
        return;
    auto extract = [](const Token &alias, int place) {
        return std::vector<Node>{word(QStringLiteral("json_extract")),
                                 groupOf({}, {synth(Tk::Quoted, alias.text), synth(Tk::Dot, QStringLiteral(".")), word(QStringLiteral("value")),
                                              synth(Tk::Comma, QStringLiteral(",")), synth(Tk::String, QStringLiteral("$[%1]").arg(place))})};
    };
    std::function<void(std::vector<Node> &)> walk = [&](std::vector<Node> &ns) {
        for (size_t j = 0; j < ns.size(); ++j) {
            if (ns[j].group) {
                // Not the applied rows' own query, nor a place read already.
                if (!(j > 0 && !ns[j - 1].group
                      && (isWord(ns[j - 1].tok, "json_each") || isWord(ns[j - 1].tok, "json_extract"))))
                    walk(ns[j].kids);
                continue;
            }
            if (j > 0 && !ns[j - 1].group && (ns[j - 1].tok.kind == Tk::Dot || isWord(ns[j - 1].tok, "as")))
                continue;
            if (j + 2 < ns.size() && isName(ns[j]) && !ns[j + 1].group && ns[j + 1].tok.kind == Tk::Dot
                && applied.contains(ns[j].tok.text.toLower())) {
                const QStringList &names = applied[ns[j].tok.text.toLower()];
                const Token alias = ns[j].tok;
                if (!ns[j + 2].group && ns[j + 2].tok.kind == Tk::Op && ns[j + 2].tok.text == u"*") {
                    // x.*: each of its columns, by its name.
                    std::vector<Node> all;
                    for (qsizetype c = 0; c < names.size(); ++c) {
                        if (c)
                            all.push_back(synth(Tk::Comma, QStringLiteral(",")));
                        const auto call = extract(alias, int(c));
                        all.insert(all.end(), call.begin(), call.end());
                        all.insert(all.end(), {word(QStringLiteral("AS")), synth(Tk::Quoted, names[c])});
                    }
                    ns.erase(ns.begin() + long(j), ns.begin() + long(j) + 3);
                    ns.insert(ns.begin() + long(j), all.begin(), all.end());
                    j += all.size() - 1;
                    continue;
                }
                qsizetype place = -1;
                for (qsizetype c = 0; c < names.size() && place < 0; ++c)
                    if (names[c].compare(ns[j + 2].tok.text, Qt::CaseInsensitive) == 0)
                        place = c;
                if (place < 0)
                    throw SqlError(QStringLiteral("Invalid column name '%1'.").arg(ns[j + 2].tok.text));
                const auto call = extract(alias, int(place));
                ns.erase(ns.begin() + long(j), ns.begin() + long(j) + 3);
                ns.insert(ns.begin() + long(j), call.begin(), call.end());
                ++j;
                continue;
            }
            // A column of the applied rows named alone.
            if (isName(ns[j]) && !(j + 1 < ns.size() && (ns[j + 1].group || ns[j + 1].tok.kind == Tk::Dot))
                && !cx.schema.columnTypes.contains(ns[j].tok.text.toLower())) {
                for (auto a = applied.constBegin(); a != applied.constEnd(); ++a) {
                    qsizetype found = -1;
                    for (qsizetype c = 0; c < a.value().size() && found < 0; ++c)
                        if (a.value()[c].compare(ns[j].tok.text, Qt::CaseInsensitive) == 0)
                            found = c;
                    if (found < 0)
                        continue;
                    Token alias = ns[j].tok;
                    alias.text = a.key();
                    const auto call = extract(alias, int(found));
                    ns.erase(ns.begin() + long(j));
                    ns.insert(ns.begin() + long(j), call.begin(), call.end());
                    ++j;
                    break;
                }
            }
        }
    };
    walk(nodes);
}

// x > ALL (subquery), x = ANY (...), x <> SOME (...): SQLite compares with
// no subquery's rows. Each row of the subquery is compared in a derived table
// of it, tsql_all_of / tsql_any_of folding the answers as SQL Server does:
// ALL is false where one is false, unknown where one is unknown, else true
// (for no rows too); ANY the other way round.
void rewriteQuantifiedComparisons(std::vector<Node> &nodes)
{
    for (size_t i = 1; i + 2 < nodes.size(); ++i) {
        const Node &op = nodes[i];
        if (op.group || op.tok.kind != Tk::Op || !comparisonOperators().contains(op.tok.text))
            continue;
        const bool all = isWord(nodes[i + 1].tok, "all") && !nodes[i + 1].group;
        if (!all && !((isWord(nodes[i + 1].tok, "any") || isWord(nodes[i + 1].tok, "some")) && !nodes[i + 1].group))
            continue;
        Node &sub = nodes[i + 2];
        const Token at = nodes[i + 1].tok;
        if (!sub.group || sub.caseBlock || !sub.prefix.isEmpty() || sub.kids.empty() || sub.kids[0].group
            || !isWord(sub.kids[0].tok, "select"))
            fail(at.text.toUpper() + QStringLiteral(" without a subquery"), at.pos);
        size_t begin = i;
        while (begin > 0 && !isBoundary(nodes[begin - 1]))
            --begin;
        if (begin == i)
            fail(at.text.toUpper() + QStringLiteral(" without a value to compare"), at.pos);
        // The one column of the subquery's first select list, named.
        std::vector<Node> &k = sub.kids;
        size_t start = 1;
        if (start < k.size() && !k[start].group && (isWord(k[start].tok, "distinct") || isWord(k[start].tok, "all")))
            ++start;
        if (start < k.size() && !k[start].group && isWord(k[start].tok, "top")) {
            start += 2;
            if (start < k.size() && isWord(k[start].tok, "percent"))
                ++start;
            if (start + 1 < k.size() && isWord(k[start].tok, "with") && isWord(k[start + 1].tok, "ties"))
                start += 2;
        }
        size_t end = k.size();
        for (const char *w : {"from", "union", "except", "intersect", "order"})
            end = std::min(end, findWord(k, start, k.size(), w));
        if (end <= start)
            fail(at.text.toUpper() + QStringLiteral(" of a subquery without a column"), at.pos);
        for (size_t j = start; j < end; ++j)
            if (!k[j].group && k[j].tok.kind == Tk::Comma)
                throw SqlError(QStringLiteral("Only one expression can be specified in the select list when the subquery is not "
                                              "introduced with EXISTS."));
        // Named by a name no column of the outer query has, so that the
        // value compared still reads the outer query's columns.
        auto isName = [&](size_t j) {
            return !k[j].group && (k[j].tok.kind == Tk::Quoted || (k[j].tok.kind == Tk::Ident && !isKeyword(k[j].tok)));
        };
        const QString column = QStringLiteral("lark value");
        const size_t n = end - start;
        if (n >= 3 && isName(start) && !k[start + 1].group && k[start + 1].tok.kind == Tk::Op && k[start + 1].tok.text == u"=")
            k[start] = synth(Tk::Quoted, column);
        else if (n >= 2 && isName(end - 1)
                 && (k[end - 2].group || isWord(k[end - 2].tok, "as")
                     || (k[end - 2].tok.kind != Tk::Dot && k[end - 2].tok.kind != Tk::Op && !isKeyword(k[end - 2].tok))))
            k[end - 1] = synth(Tk::Quoted, column);
        else
            k.insert(k.begin() + long(end), {word(QStringLiteral("AS")), synth(Tk::Quoted, column)});
        std::vector<Node> compared(nodes.begin() + long(begin), nodes.begin() + long(i));
        compared.push_back(nodes[i]);
        compared.insert(compared.end(), {synth(Tk::Quoted, QStringLiteral("lark rows")), synth(Tk::Dot, QStringLiteral(".")),
                                         synth(Tk::Quoted, column)});
        Node fold = word(all ? QStringLiteral("tsql_all_of") : QStringLiteral("tsql_any_of"));
        fold.tok.pos = at.pos;
        Node query = groupOf({}, {word(QStringLiteral("SELECT")), std::move(fold), groupOf({}, std::move(compared)),
                                  word(QStringLiteral("FROM")), groupOf({}, std::move(k)), word(QStringLiteral("AS")),
                                  synth(Tk::Quoted, QStringLiteral("lark rows"))});
        nodes.erase(nodes.begin() + long(begin), nodes.begin() + long(i) + 3);
        nodes.insert(nodes.begin() + long(begin), std::move(query));
        i = begin;
    }
}

// A subquery used as a value gives one value on SQL Server, or fails when
// it finds more than one row; SQLite takes the first row. Its one item
// becomes lark_single(item), an aggregate that fails on a second row, where
// nothing else keeps the rows to one: not after TOP, DISTINCT, GROUP BY,
// UNION or ORDER BY, nor around an aggregate.
void guardSubqueryValue(Node &sub)
{
    std::vector<Node> &k = sub.kids;
    if (!sub.group || sub.caseBlock || !sub.prefix.isEmpty() || k.size() < 4 || k[0].group || !isWord(k[0].tok, "select")
        || k[1].group || isWord(k[1].tok, "top") || isWord(k[1].tok, "distinct") || isWord(k[1].tok, "all"))
        return;
    const size_t from = findWord(k, 1, k.size(), "from");
    if (from == k.size() || from < 2)
        return;
    for (const char *w : {"group", "union", "except", "intersect", "order", "having", "for"})
        if (findWord(k, from, k.size(), w) < k.size())
            return;
    static const QSet<QString> aggregates = {"count", "count_big", "sum", "avg", "min", "max", "stdev", "stdevp",
                                             "var", "varp", "checksum_agg", "grouping", "lark_single",
                                             "tsql_all_of", "tsql_any_of", "string_agg", "json_group_array"};
    std::function<bool(const std::vector<Node> &)> aggregated = [&](const std::vector<Node> &item) {
        for (size_t j = 0; j < item.size(); ++j) {
            const Node &n = item[j];
            if (n.group) {
                const bool subquery = !n.kids.empty() && !n.kids[0].group && isWord(n.kids[0].tok, "select");
                if (!subquery && aggregated(n.kids))
                    return true;
                if (aggregates.contains(n.prefix.toLower()))
                    return true;
                continue;
            }
            if (n.tok.kind == Tk::Comma || isWord(n.tok, "as") || isWord(n.tok, "over")
                || (n.tok.kind == Tk::Ident && j + 1 < item.size() && item[j + 1].group && aggregates.contains(n.tok.text.toLower())))
                return true;
        }
        return false;
    };
    std::vector<Node> item(k.begin() + 1, k.begin() + long(from));
    if (aggregated(item))
        return;
    // "SELECT Name n": an alias without AS.
    const Node &last = item.back();
    if (item.size() >= 2 && !last.group && (last.tok.kind == Tk::Ident || last.tok.kind == Tk::Quoted)
        && (item[item.size() - 2].group || (item[item.size() - 2].tok.kind != Tk::Dot && item[item.size() - 2].tok.kind != Tk::Op)))
        return;
    k.erase(k.begin() + 1, k.begin() + long(from));
    k.insert(k.begin() + 1, {word(QStringLiteral("lark_single")), groupOf({}, std::move(item))});
}

// The subqueries of this level that stand as values: after an operator, in
// the list of a SELECT or a SET, after WHEN, THEN, ELSE, AND, OR, NOT, and
// as the arguments of a call; not after IN, EXISTS, ANY, ALL or in a FROM.
void guardSubqueryValues(std::vector<Node> &nodes)
{
    QString clause;
    for (size_t i = 0; i < nodes.size(); ++i) {
        Node &n = nodes[i];
        if (!n.group) {
            for (const char *w : {"select", "from", "join", "on", "where", "group", "having", "order", "set", "values",
                                  "into", "union", "update", "delete", "insert"})
                if (isWord(n.tok, w))
                    clause = QString::fromLatin1(w);
            continue;
        }
        // The arguments of a call.
        if (i > 0 && !nodes[i - 1].group && nodes[i - 1].tok.kind == Tk::Ident && !isKeyword(nodes[i - 1].tok)
            && n.prefix.isEmpty() && !n.caseBlock) {
            for (size_t a = 0; a < n.kids.size(); ++a)
                if ((a == 0 || (!n.kids[a - 1].group && n.kids[a - 1].tok.kind == Tk::Comma))
                    && (a + 1 == n.kids.size() || (!n.kids[a + 1].group && n.kids[a + 1].tok.kind == Tk::Comma)))
                    guardSubqueryValue(n.kids[a]);
            continue;
        }
        bool value = false;
        if (i == 0) {
            value = i + 1 < nodes.size() && !nodes[i + 1].group && nodes[i + 1].tok.kind == Tk::Op;
        } else {
            const Node &prev = nodes[i - 1];
            if (prev.group)
                continue;
            if (prev.tok.kind == Tk::Op)
                value = true;
            else if (prev.tok.kind == Tk::Comma)
                value = clause == u"select" || clause == u"set";
            else
                for (const char *w : {"select", "when", "then", "else", "and", "or", "not", "return"})
                    value = value || isWord(prev.tok, w);
            if ((clause == u"from" || clause == u"join") && prev.tok.kind != Tk::Op)
                value = false;
        }
        if (value)
            guardSubqueryValue(n);
    }
}

// FROM (SELECT ...) [AS] t (a, b): the derived table's columns named after
// its alias, which SQLite knows only for a common table; the query becomes
// one, (WITH "t columns" (a, b) AS (SELECT ...) SELECT * FROM "t columns").
void nameDerivedColumns(std::vector<Node> &nodes)
{
    for (size_t i = 1; i + 2 < nodes.size(); ++i) {
        Node &query = nodes[i];
        const Node &before = nodes[i - 1];
        if (!query.group || query.caseBlock || !query.prefix.isEmpty() || query.kids.empty() || query.kids[0].group
            || !isWord(query.kids[0].tok, "select") || before.group
            || !(isWord(before.tok, "from") || isWord(before.tok, "join") || before.tok.kind == Tk::Comma))
            continue;
        size_t alias = i + 1;
        if (isWord(nodes[alias].tok, "as") && !nodes[alias].group)
            ++alias;
        if (alias + 1 >= nodes.size() || nodes[alias].group
            || !(nodes[alias].tok.kind == Tk::Ident || nodes[alias].tok.kind == Tk::Quoted) || isKeyword(nodes[alias].tok)
            || !nodes[alias + 1].group || !nodes[alias + 1].prefix.isEmpty() || nodes[alias + 1].caseBlock)
            continue;
        const auto names = splitArgs(nodes[alias + 1].kids);
        size_t items = 1;
        for (size_t k = 1; k < query.kids.size() && !endsSelectList(query.kids[k]); ++k)
            items += !query.kids[k].group && query.kids[k].tok.kind == Tk::Comma ? 1 : 0;
        if (items != names.size())
            throw SqlError(QStringLiteral("'%1' has %2 columns than were specified in the column list.")
                               .arg(nodes[alias].tok.text, names.size() < items ? QStringLiteral("more") : QStringLiteral("fewer")));
        for (const auto &n : names)
            if (n.size() != 1 || n[0].group || !(n[0].tok.kind == Tk::Ident || n[0].tok.kind == Tk::Quoted))
                fail(QStringLiteral("a derived table's column list with other than names"), nodes[alias].tok.pos);
        Node common = synth(Tk::Quoted, nodes[alias].tok.text + QStringLiteral(" columns"));
        std::vector<Node> kids = {word(QStringLiteral("WITH")), common, std::move(nodes[alias + 1]), word(QStringLiteral("AS")),
                                  groupOf({}, std::move(query.kids)), word(QStringLiteral("SELECT")),
                                  synth(Tk::Op, QStringLiteral("*")), word(QStringLiteral("FROM")), common};
        query.kids = std::move(kids);
        nodes.erase(nodes.begin() + long(alias) + 1);
    }
}

void processLevel(std::vector<Node> &nodes, Context &cx, bool outermost)
{
    const bool rangeChecked = std::exchange(cx.rangeChecked, false);
    limitRecursion(nodes);
    rewritePivots(nodes);
    rewriteApply(nodes, cx);
    rewriteQuantifiedComparisons(nodes);
    convertUnionTexts(nodes, cx);
    guardSubqueryValues(nodes);
    // GROUP BY ALL keeps the groups the WHERE leaves out, with aggregates of
    // nothing; SQLite's grouping has no such groups.
    for (size_t i = 0; i + 2 < nodes.size(); ++i)
        if (!nodes[i].group && isWord(nodes[i].tok, "group") && isWord(nodes[i + 1].tok, "by") && !nodes[i + 2].group
            && isWord(nodes[i + 2].tok, "all"))
            fail(QStringLiteral("GROUP BY ALL"), nodes[i + 2].tok.pos);
    // SQL Server intersects before it joins or takes away (a EXCEPT b
    // INTERSECT c is a EXCEPT (b INTERSECT c)); SQLite works left to right.
    {
        bool joined = false;
        for (const Node &n : nodes) {
            if (n.group)
                continue;
            if (isWord(n.tok, "union") || isWord(n.tok, "except"))
                joined = true;
            else if (joined && isWord(n.tok, "intersect"))
                fail(QStringLiteral("INTERSECT after UNION or EXCEPT (intersected first on SQL Server: write the "
                                    "INTERSECT in a derived table)"),
                     n.tok.pos);
        }
    }
    rewriteOffset(nodes);
    nameValuesColumns(nodes);
    nameDerivedColumns(nodes);
    // Table hints have no meaning here: WITH (NOLOCK) and (NOLOCK).
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].group && !nodes[i].caseBlock && nodes[i].kids.size() == 1
            && (isWord(nodes[i].kids[0].tok, "nolock") || isWord(nodes[i].kids[0].tok, "readpast")
                || isWord(nodes[i].kids[0].tok, "rowlock"))) {
            nodes.erase(nodes.begin() + long(i));
            if (i > 0 && isWord(nodes[i - 1].tok, "with") && !nodes[i - 1].group) {
                nodes.erase(nodes.begin() + long(i) - 1);
                --i;
            }
            --i;
        }
    }
    // OPTION (MAXRECURSION n), (RECOMPILE), (MAXDOP n) ... closing a query
    // steer SQL Server's planner: SQLite has no use for them.
    for (size_t i = 0; i + 1 < nodes.size(); ++i)
        if (!nodes[i].group && isWord(nodes[i].tok, "option") && nodes[i + 1].group && nodes[i + 1].prefix.isEmpty()
            && (i + 2 == nodes.size() || nodes[i + 2].tok.kind == Tk::Semicolon)) {
            nodes.erase(nodes.begin() + long(i), nodes.begin() + long(i) + 2);
            break;
        }
    if (outermost && cx.hints)
        collectDerived(nodes, cx, true);
    // A union's columns are typed over all its branches.
    QStringList unionNames, unionHints;
    const bool isUnion = outermost && cx.hints && std::any_of(nodes.begin(), nodes.end(), [](const Node &n) {
        return !n.group && (isWord(n.tok, "union") || isWord(n.tok, "except") || isWord(n.tok, "intersect"));
    }) && compoundSelectList(nodes, cx, &unionNames, &unionHints);
    const qsizetype hintsBefore = cx.hints ? cx.hints->size() : 0;
    // SELECT lists: aliases, hints, TOP.
    bool firstSelect = true;
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].group || !isWord(nodes[i].tok, "select"))
            continue;
        size_t j = i + 1;
        if (j < nodes.size() && (isWord(nodes[j].tok, "distinct") || isWord(nodes[j].tok, "all")))
            ++j;
        if (j < nodes.size() && isWord(nodes[j].tok, "top") && !nodes[j].group) {
            if (j + 1 >= nodes.size())
                fail(QStringLiteral("TOP without a count"), nodes[j].tok.pos);
            Node count = nodes[j + 1];
            const bool percent = j + 2 < nodes.size() && isWord(nodes[j + 2].tok, "percent") && !nodes[j + 2].group;
            size_t afterTop = j + (percent ? 3 : 2);
            const bool ties = afterTop + 1 < nodes.size() && isWord(nodes[afterTop].tok, "with") && !nodes[afterTop].group
                              && isWord(nodes[afterTop + 1].tok, "ties");
            if (ties)
                afterTop += 2;
            const int topPos = nodes[j].tok.pos;
            nodes.erase(nodes.begin() + long(j), nodes.begin() + long(afterTop));
            size_t end = j;
            while (end < nodes.size() && !isWord(nodes[end].tok, "union") && !isWord(nodes[end].tok, "except")
                   && !isWord(nodes[end].tok, "intersect") && !(nodes[end].tok.kind == Tk::Semicolon))
                ++end;
            if (end < nodes.size() && nodes[end].tok.kind != Tk::Semicolon)
                fail(QStringLiteral("TOP in a UNION member"), topPos);
            if (count.group)
                processLevel(count.kids, cx, false);
            if (percent)
                count = percentOfRows(nodes, i, end, std::move(count));
            if (ties)
                count = rowsWithTies(nodes, i, end, std::move(count), topPos);
            nodes.insert(nodes.begin() + long(end), {word(QStringLiteral("LIMIT")), count});
        }
        size_t end = j;
        while (end < nodes.size() && !endsSelectList(nodes[end]))
            ++end;
        rewriteSelectList(nodes, j, end, cx, outermost && firstSelect);
        firstSelect = false;
    }
    if (isUnion && cx.hints->size() - hintsBefore == unionHints.size() && !unionHints.contains(QStringLiteral("*")))
        for (qsizetype c = 0; c < unionHints.size(); ++c)
            (*cx.hints)[hintsBefore + c] = unionHints[c];
    if (!rangeChecked && !cx.definition)
        checkWholeNumberRanges(nodes, cx);
    divideExactly(nodes, cx);
    // T-SQL's INSERT t (...) and DELETE t WHERE leave out INTO and FROM.
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        if (isWord(nodes[i].tok, "insert") && !nodes[i].group && !isWord(nodes[i + 1].tok, "into"))
            nodes.insert(nodes.begin() + long(i) + 1, word(QStringLiteral("INTO")));
        if (isWord(nodes[i].tok, "delete") && !nodes[i].group && !isWord(nodes[i + 1].tok, "from"))
            nodes.insert(nodes.begin() + long(i) + 1, word(QStringLiteral("FROM")));
    }
    // Calls and nested groups.
    for (size_t i = 0; i < nodes.size(); ++i) {
        Node &n = nodes[i];
        if (n.group) {
            if (n.prefix.isEmpty()) {
                if (n.caseBlock)
                    convertCaseTexts(n.kids, cx);
                processLevel(n.kids, cx, false);
                if (!n.caseBlock) {
                    // A parenthesised single term keeps its kind for `+`.
                    n.kind = termKind(n.kids, cx);
                    n.kindKnown = true;
                }
            }
            continue;
        }
        if (i + 1 < nodes.size() && nodes[i + 1].group && !nodes[i + 1].caseBlock && nodes[i + 1].prefix.isEmpty()
            && n.tok.kind == Tk::Ident && (!isKeyword(n.tok) || isWord(n.tok, "left") || isWord(n.tok, "right"))) {
            // A qualified name (AccMaster.AccountInfo) is a table when the
            // word before its first part is; otherwise it is a call.
            size_t head = i;
            while (head >= 2 && !nodes[head - 1].group && nodes[head - 1].tok.kind == Tk::Dot
                   && !nodes[head - 2].group
                   && (nodes[head - 2].tok.kind == Tk::Ident || nodes[head - 2].tok.kind == Tk::Quoted))
                head -= 2;
            // WITH name (columns) AS (...), name (columns) AS (...): a common
            // table and its columns.
            const bool commonTable = i + 3 < nodes.size() && head == i && isWord(nodes[i + 2].tok, "as") && !nodes[i + 2].group
                && nodes[i + 3].group && head > 0 && !nodes[head - 1].group
                && (isWord(nodes[head - 1].tok, "with") || nodes[head - 1].tok.kind == Tk::Comma);
            const bool tableContext = commonTable || (head > 0 && !nodes[head - 1].group
                && (isWord(nodes[head - 1].tok, "into") || isWord(nodes[head - 1].tok, "table")
                    || isWord(nodes[head - 1].tok, "exists")));
            if (!tableContext) {
                if (i > 0 && !nodes[i - 1].group && nodes[i - 1].tok.kind == Tk::Dot)
                    fail(QStringLiteral("qualified function %1").arg(n.tok.text), n.tok.pos);
                // POWER, ABS and SUM of whole numbers answer in their type
                // and fail past its range as an operator does (POWER(2, 31)).
                const QString call = n.tok.text.toLower();
                QString range;
                if ((call == u"power" || call == u"abs" || call == u"sum") && !cx.definition
                    && !(i + 2 < nodes.size() && !nodes[i + 2].group && isWord(nodes[i + 2].tok, "over")))
                    range = numberTypeOf({nodes[i], nodes[i + 1]}, cx);
                rewriteCall(nodes, i, cx);
                if (range == u"int" || range == u"bigint")
                    nodes[i] = groupOf(range == u"int" ? QStringLiteral("tsql_int") : QStringLiteral("tsql_bigint"),
                                       {std::move(nodes[i])}, ValueKind::Number);
                continue;
            }
        }
        if (n.tok.kind == Tk::Global)
            n = globalVariable(n.tok, cx);
        if (n.tok.kind == Tk::Ident && n.tok.text.startsWith(u'#'))
            fail(QStringLiteral("temporary table %1").arg(n.tok.text), n.tok.pos);
        if (n.tok.kind == Tk::Op && (n.tok.text == u"!<" || n.tok.text == u"!>"))
            n.tok.text = n.tok.text == u"!<" ? QStringLiteral(">=") : QStringLiteral("<=");
    }
    foldPlus(nodes, cx);
    rewriteLike(nodes);
    readDateLiterals(nodes, cx);
    compareTextsAsNumbers(nodes, cx);
    if (cx.ansiNullsOff)
        compareWithNullAsIs(nodes);
    collateLooseTexts(nodes);
}

// ---------------------------------------------------------------- emission

void emitNodes(const std::vector<Node> &nodes, QString &out, std::vector<Bind> &binds)
{
    for (const Node &n : nodes) {
        if (n.group) {
            if (n.caseBlock) {
                out += QStringLiteral(" CASE");
                emitNodes(n.kids, out, binds);
                out += QStringLiteral(" END");
            } else {
                out += u' ' + n.prefix + u'(';
                emitNodes(n.kids, out, binds);
                out += u')';
            }
            continue;
        }
        const Token &t = n.tok;
        switch (t.kind) {
        case Tk::String: {
            QString s = t.text;
            s.replace(u'\'', QStringLiteral("''"));
            out += QStringLiteral(" '") + s + u'\'';
            break;
        }
        case Tk::Quoted: {
            QString s = t.text;
            s.replace(u'"', QStringLiteral("\"\""));
            out += QStringLiteral(" \"") + s + u'"';
            break;
        }
        case Tk::Param:
            out += QStringLiteral(" ?");
            binds.push_back(Bind{t.param, {}});
            break;
        case Tk::Variable:
            out += QStringLiteral(" ?");
            binds.push_back(Bind{-1, t.text});
            break;
        case Tk::Dot: out += u'.'; break;
        case Tk::Ident:
        case Tk::Number:
            if (out.endsWith(u'.'))
                out += t.text;
            else
                out += u' ' + t.text;
            break;
        default: out += u' ' + t.text; break;
        }
    }
}

}  // namespace syntax

ValueKind kindOfType(const QString &declaredType)
{
    const QString t = declaredType.toLower();
    if (t.isEmpty())
        return ValueKind::Unknown;
    if (t.contains(QLatin1String("char")) || t.contains(QLatin1String("text"))
        || t.contains(QLatin1String("uniqueidentifier")))
        return ValueKind::Text;
    // A time of day is its text ("10:11:12.0000000"), which compares as times do.
    static const QRegularExpression timeOfDay(QStringLiteral("^\\s*time\\s*(\\(\\s*\\d+\\s*\\))?\\s*$"));
    if (timeOfDay.match(t).hasMatch())
        return ValueKind::Text;
    if (t.contains(QLatin1String("date")) || t.contains(QLatin1String("time")))
        return ValueKind::Date;
    if (t.contains(QLatin1String("int")) || t.contains(QLatin1String("numeric")) || t.contains(QLatin1String("decimal"))
        || t.contains(QLatin1String("money")) || t.contains(QLatin1String("float")) || t.contains(QLatin1String("real"))
        || t.contains(QLatin1String("bit")))
        return ValueKind::Number;
    return ValueKind::Unknown;
}

}  // namespace sql
