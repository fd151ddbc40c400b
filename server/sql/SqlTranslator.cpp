#include "server/sql/SqlTranslator.h"

#include "server/sql/SqlError.h"

#include <optional>

namespace sql {

namespace {

// ---------------------------------------------------------------- tokens

enum class Tk { Ident, Quoted, String, Number, Param, Variable, Global, Op, LParen, RParen, Comma, Semicolon, Dot };

struct Token {
    Tk kind = Tk::Op;
    QString text;   // identifiers unquoted, strings without quotes and with '' undone
    int pos = 0;    // 1-based
    int param = -1; // Param: index in the batch
    bool newline = false;  // a line break precedes it
};

bool isIdentStart(QChar c) { return c.isLetter() || c == u'_' || c == u'#' || c.unicode() > 127; }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'#' || c == u'$' || c.unicode() > 127; }

[[noreturn]] void fail(const QString &what, int pos)
{
    throw SqlError(QStringLiteral("SQL not supported: %1 at position %2").arg(what).arg(pos));
}

std::vector<Token> tokenize(const QString &s, int *paramCount)
{
    std::vector<Token> out;
    const int n = int(s.size());
    int i = 0;
    bool newline = false;
    auto push = [&](Tk k, const QString &text, int pos) {
        Token t;
        t.kind = k;
        t.text = text;
        t.pos = pos + 1;
        t.newline = newline;
        newline = false;
        out.push_back(std::move(t));
    };
    while (i < n) {
        const QChar c = s[i];
        if (c == u'\n' || c == u'\r') {
            newline = true;
            ++i;
        } else if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            while (i < n && s[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            const int end = int(s.indexOf(QStringLiteral("*/"), i + 2));
            if (end < 0)
                fail(QStringLiteral("unterminated comment"), i + 1);
            i = end + 2;
        } else if (c == u'\'' || ((c == u'N' || c == u'n') && i + 1 < n && s[i + 1] == u'\'')) {
            const int start = i;
            if (c != u'\'')
                ++i;
            ++i;
            QString text;
            for (;;) {
                if (i >= n)
                    fail(QStringLiteral("unterminated string"), start + 1);
                if (s[i] == u'\'') {
                    if (i + 1 < n && s[i + 1] == u'\'') {
                        text += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += s[i++];
            }
            push(Tk::String, text, start);
        } else if (c == u'[') {
            const int end = int(s.indexOf(u']', i + 1));
            if (end < 0)
                fail(QStringLiteral("unterminated [identifier]"), i + 1);
            push(Tk::Quoted, s.mid(i + 1, end - i - 1), i);
            i = end + 1;
        } else if (c == u'"') {
            const int end = int(s.indexOf(u'"', i + 1));
            if (end < 0)
                fail(QStringLiteral("unterminated \"identifier\""), i + 1);
            push(Tk::Quoted, s.mid(i + 1, end - i - 1), i);
            i = end + 1;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
            const int start = i;
            while (i < n && (s[i].isDigit() || s[i] == u'.'))
                ++i;
            if (i < n && (s[i] == u'e' || s[i] == u'E')) {
                int j = i + 1;
                if (j < n && (s[j] == u'+' || s[j] == u'-'))
                    ++j;
                if (j < n && s[j].isDigit()) {
                    i = j;
                    while (i < n && s[i].isDigit())
                        ++i;
                }
            }
            push(Tk::Number, s.mid(start, i - start), start);
        } else if (c == u':' && i + 1 < n && (isIdentChar(s[i + 1]))) {
            const int start = i++;
            while (i < n && isIdentChar(s[i]))
                ++i;
            push(Tk::Param, s.mid(start + 1, i - start - 1), start);
            out.back().param = (*paramCount)++;
        } else if (c == u'@' && i + 1 < n && s[i + 1] == u'@') {
            const int start = i;
            i += 2;
            while (i < n && isIdentChar(s[i]))
                ++i;
            push(Tk::Global, s.mid(start + 2, i - start - 2), start);
        } else if (c == u'@') {
            const int start = i++;
            while (i < n && isIdentChar(s[i]))
                ++i;
            if (i == start + 1)
                fail(QStringLiteral("'@' without a name"), start + 1);
            push(Tk::Variable, s.mid(start + 1, i - start - 1).toLower(), start);
        } else if (isIdentStart(c)) {
            const int start = i;
            while (i < n && isIdentChar(s[i]))
                ++i;
            push(Tk::Ident, s.mid(start, i - start), start);
        } else if (c == u'(') {
            push(Tk::LParen, QStringLiteral("("), i++);
        } else if (c == u')') {
            push(Tk::RParen, QStringLiteral(")"), i++);
        } else if (c == u',') {
            push(Tk::Comma, QStringLiteral(","), i++);
        } else if (c == u';') {
            push(Tk::Semicolon, QStringLiteral(";"), i++);
        } else if (c == u'.') {
            push(Tk::Dot, QStringLiteral("."), i++);
        } else {
            static const QStringList twoChar = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">="),
                                                QStringLiteral("!="), QStringLiteral("!<"), QStringLiteral("!>"),
                                                QStringLiteral("||")};
            const QString two = s.mid(i, 2);
            if (twoChar.contains(two)) {
                push(Tk::Op, two, i);
                i += 2;
            } else if (QStringLiteral("=<>+-*/%&|^~").contains(c)) {
                push(Tk::Op, QString(c), i++);
            } else {
                fail(QStringLiteral("character '%1'").arg(c), i + 1);
            }
        }
    }
    return out;
}

bool isWord(const Token &t, const char *w)
{
    return t.kind == Tk::Ident && t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
}

const QSet<QString> &keywords()
{
    static const QSet<QString> k = {
        "select", "from", "where", "and", "or", "not", "in", "exists", "values", "as", "on", "join", "inner",
        "left", "right", "outer", "full", "cross", "into", "insert", "update", "delete", "set", "group", "order",
        "by", "having", "union", "all", "distinct", "top", "case", "when", "then", "else", "end", "is", "null",
        "like", "between", "asc", "desc", "escape", "with", "collate", "any", "some", "exec", "execute",
        "declare", "create", "drop", "table", "view", "index", "over", "using", "except", "intersect", "limit",
        "percent", "ties", "output"};
    return k;
}

bool isKeyword(const Token &t) { return t.kind == Tk::Ident && keywords().contains(t.text.toLower()); }

// ---------------------------------------------------------------- tree

struct Node {
    Token tok;
    bool group = false;
    bool caseBlock = false;
    QString prefix;  // a call: function name before '('
    std::vector<Node> kids;
    ValueKind kind = ValueKind::Unknown;
    bool kindKnown = false;
};

Node synth(Tk kind, const QString &text)
{
    Node n;
    n.tok.kind = kind;
    n.tok.text = text;
    return n;
}

Node word(const QString &text) { return synth(Tk::Ident, text); }

// Nests parentheses and CASE ... END.
std::vector<Node> buildTree(const std::vector<Token> &toks, size_t &i, bool inParen, bool inCase)
{
    std::vector<Node> out;
    while (i < toks.size()) {
        const Token &t = toks[i];
        if (t.kind == Tk::LParen) {
            Node g;
            g.group = true;
            g.tok = t;
            ++i;
            g.kids = buildTree(toks, i, true, false);
            out.push_back(std::move(g));
        } else if (t.kind == Tk::RParen) {
            if (!inParen || inCase)
                fail(QStringLiteral("unbalanced ')'"), t.pos);
            ++i;
            return out;
        } else if (isWord(t, "case")) {
            Node g;
            g.group = true;
            g.caseBlock = true;
            g.tok = t;
            ++i;
            g.kids = buildTree(toks, i, false, true);
            out.push_back(std::move(g));
        } else if (isWord(t, "end") && inCase) {
            ++i;
            return out;
        } else {
            { Node leaf; leaf.tok = t; out.push_back(std::move(leaf)); }
            ++i;
        }
    }
    if (inParen)
        fail(QStringLiteral("missing ')'"), toks.empty() ? 1 : toks.back().pos);
    if (inCase)
        fail(QStringLiteral("CASE without END"), toks.empty() ? 1 : toks.back().pos);
    return out;
}

// ---------------------------------------------------------------- context

struct Context {
    const SchemaInfo &schema;
    QHash<QString, QString> variableTypes;  // declared in this batch
    bool outermost = true;
    QStringList *hints = nullptr;
};

ValueKind columnKind(const Context &cx, const QString &name)
{
    const auto it = cx.schema.columnTypes.constFind(name.toLower());
    if (it == cx.schema.columnTypes.constEnd())
        return ValueKind::Unknown;
    return kindOfType(*it);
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
    Node call;
    call.group = true;
    call.prefix = prefix;
    call.tok = at;
    call.kind = kind;
    call.kindKnown = kind != ValueKind::Unknown;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i)
            call.kids.push_back(synth(Tk::Comma, QStringLiteral(",")));
        for (Node &n : args[i])
            call.kids.push_back(std::move(n));
    }
    return call;
}

std::vector<Node> stringArg(const QString &s) { return {synth(Tk::String, s)}; }

void processLevel(std::vector<Node> &nodes, Context &cx, bool outermost);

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
    Node g;
    g.group = true;
    g.kids = std::move(term);
    g.kind = kind;
    g.kindKnown = true;
    return g;
}

// Texts computed by an expression compare without case, like the columns
// they come from: SQLite would give them its binary collation.
Node noCase(Node n)
{
    if (n.kind != ValueKind::Text)
        return n;
    Node g;
    g.group = true;
    g.kind = ValueKind::Text;
    g.kindKnown = true;
    g.kids.push_back(std::move(n));
    g.kids.push_back(word(QStringLiteral("COLLATE")));
    g.kids.push_back(word(QStringLiteral("NOCASE")));
    return g;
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
        // Terms of [i, j) separated by binary + and -.
        std::vector<std::vector<Node>> terms(1);
        std::vector<QString> ops;
        bool hasPlus = false;
        for (size_t k = i; k < j; ++k) {
            Node &n = nodes[k];
            const bool sign = !n.group && n.tok.kind == Tk::Op && (n.tok.text == u"+" || n.tok.text == u"-");
            const bool unary = terms.back().empty()
                || (!terms.back().back().group && terms.back().back().tok.kind == Tk::Op);
            if (sign && !unary) {
                ops.push_back(n.tok.text);
                hasPlus = hasPlus || n.tok.text == u"+";
                terms.emplace_back();
            } else {
                terms.back().push_back(std::move(n));
            }
        }
        if (!hasPlus) {
            for (size_t t = 0; t < terms.size(); ++t) {
                if (t)
                    out.push_back(synth(Tk::Op, ops[t - 1]));
                for (Node &n : terms[t])
                    out.push_back(std::move(n));
            }
            i = j;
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
            if (op == u"+" && (acc == ValueKind::Text || rk == ValueKind::Text)) {
                res = noCase(wrap({std::move(accNode), synth(Tk::Op, QStringLiteral("||")), std::move(rhs)}, ValueKind::Text));
            } else if (acc == ValueKind::Date && rk == ValueKind::Number) {
                std::vector<Node> amount;
                if (op == u"-")
                    amount.push_back(synth(Tk::Op, QStringLiteral("-")));
                amount.push_back(std::move(rhs));
                std::vector<std::vector<Node>> args;
                args.push_back(stringArg(QStringLiteral("day")));
                args.push_back({wrap(std::move(amount), ValueKind::Number)});
                args.push_back({std::move(accNode)});
                res = joinArgs(QStringLiteral("tsql_dateadd"), std::move(args), ValueKind::Date, nodes[i].tok);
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
        i = j;
    }
    nodes = std::move(out);
}

// ---------------------------------------------------------------- functions

QString typeHintOfItem(const std::vector<Node> &item, const Context &cx);

// CAST(x AS type) and CONVERT(type, x [, style]) become tsql_cast(x, 'type', style).
Node castCall(std::vector<Node> value, const QString &type, std::vector<Node> style, const Token &at)
{
    std::vector<std::vector<Node>> args;
    args.push_back(std::move(value));
    args.push_back(stringArg(type));
    if (!style.empty())
        args.push_back(std::move(style));
    Node call = joinArgs(QStringLiteral("tsql_cast"), std::move(args), kindOfType(type), at);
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
        "total_changes", "sign", "zeroblob", "likely", "unlikely", "cast"};
    return f;
}

void rewriteCall(std::vector<Node> &nodes, size_t i, Context &cx)
{
    // nodes[i] is the name, nodes[i + 1] its argument group (already processed
    // for the simple functions; CAST/CONVERT look at raw tokens first).
    const Token at = nodes[i].tok;
    const QString name = at.text.toLower();
    Node &group = nodes[i + 1];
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
    if (name == u"cast") {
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
        processLevel(value, cx, false);
        replace(noCase(castCall(std::move(value), type, {}, at)));
        return;
    }
    if (name == u"convert") {
        auto args = splitArgs(group.kids);
        if (args.size() < 2 || args.size() > 3)
            fail(QStringLiteral("CONVERT with %1 arguments").arg(args.size()), at.pos);
        const QString type = typeText(args[0], 0, args[0].size());
        processLevel(args[1], cx, false);
        std::vector<Node> style;
        if (args.size() == 3) {
            style = args[2];
            processLevel(style, cx, false);
        }
        replace(noCase(castCall(std::move(args[1]), type, std::move(style), at)));
        return;
    }
    if (name == u"datediff" || name == u"dateadd" || name == u"datepart" || name == u"datename") {
        auto args = splitArgs(group.kids);
        const size_t want = name == u"datepart" || name == u"datename" ? 2 : 3;
        if (args.size() != want || args[0].size() != 1 || args[0][0].tok.kind != Tk::Ident)
            fail(QStringLiteral("%1 arguments").arg(at.text.toUpper()), at.pos);
        args[0] = stringArg(args[0][0].tok.text.toLower());
        for (size_t a = 1; a < args.size(); ++a)
            processLevel(args[a], cx, false);
        const ValueKind kind = name == u"dateadd" ? ValueKind::Date
            : name == u"datename"                 ? ValueKind::Text
                                                  : ValueKind::Number;
        replace(joinArgs(QStringLiteral("tsql_") + name, std::move(args), kind, at));
        return;
    }
    struct Simple { const char *tsql; const char *target; int minArgs; int maxArgs; ValueKind kind; };
    static const Simple simple[] = {
        {"isnull", "coalesce", 2, 2, ValueKind::Unknown},
        {"left", "tsql_left", 2, 2, ValueKind::Text},
        {"right", "tsql_right", 2, 2, ValueKind::Text},
        {"substring", "substr", 3, 3, ValueKind::Text},
        {"len", "tsql_len", 1, 1, ValueKind::Number},
        {"charindex", "tsql_charindex", 2, 3, ValueKind::Number},
        {"patindex", "tsql_patindex", 2, 2, ValueKind::Number},
        {"isnumeric", "tsql_isnumeric", 1, 1, ValueKind::Number},
        {"getdate", "tsql_getdate", 0, 0, ValueKind::Date},
        {"newid", "tsql_newid", 0, 0, ValueKind::Text},
        {"replace", "tsql_replace", 3, 3, ValueKind::Text},
        {"upper", "upper", 1, 1, ValueKind::Text},
        {"lower", "lower", 1, 1, ValueKind::Text},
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
        {"datalength", "tsql_datalength", 1, 1, ValueKind::Number},
        {"objectproperty", "tsql_objectproperty", 2, 2, ValueKind::Number},
        {"object_id", "tsql_object_id", 1, 2, ValueKind::Number},
    };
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
    if (!sqliteFunctions().contains(name) && !cx.schema.functions.contains(name))
        fail(QStringLiteral("function %1").arg(at.text), at.pos);
    auto args = splitArgs(group.kids);
    for (auto &a : args)
        processLevel(a, cx, false);
    ValueKind kind = ValueKind::Unknown;
    if (name == u"sum" || name == u"avg" || name == u"abs")
        kind = ValueKind::Number;
    else if ((name == u"min" || name == u"max" || name == u"coalesce") && !args.empty())
        kind = termKind(args[0], cx);
    replace(joinArgs(name, std::move(args), kind, at));
}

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
    if (item.size() == 1 && item[0].caseBlock) {
        // CASE takes the type of its first branch that has one.
        const auto &k = item[0].kids;
        for (size_t i = 0; i < k.size(); ++i) {
            if (!isWord(k[i].tok, "then") && !isWord(k[i].tok, "else"))
                continue;
            size_t j = i + 1;
            while (j < k.size() && !isWord(k[j].tok, "when") && !isWord(k[j].tok, "else"))
                ++j;
            const QString t = typeHintOfItem(std::vector<Node>(k.begin() + long(i) + 1, k.begin() + long(j)), cx);
            if (!t.isEmpty())
                return t;
        }
        return {};
    }
    if (item.size() == 1 && !item[0].group) {
        const Token &t = item[0].tok;
        if (t.kind == Tk::Ident || t.kind == Tk::Quoted)
            return cx.schema.columnTypes.value(t.text.toLower());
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
        if (f == u"cast") {
            for (size_t j = 0; j < kids.size(); ++j)
                if (isWord(kids[j].tok, "as") && !kids[j].group)
                    return typeText(kids, j + 1, kids.size());
        }
        if (f == u"convert") {
            const auto args = splitArgs(kids);
            if (!args.empty())
                return typeText(args[0], 0, args[0].size());
        }
        if (cx.schema.functionTypes.contains(f))
            return cx.schema.functionTypes.value(f);
        if (f == u"getdate" || f == u"dateadd")
            return QStringLiteral("datetime");
        if (f == u"newid")
            return QStringLiteral("uniqueidentifier");
        if (f == u"count" || f == u"len" || f == u"charindex" || f == u"patindex" || f == u"isnumeric"
            || f == u"datediff" || f == u"datepart" || f == u"year" || f == u"month" || f == u"day")
            return QStringLiteral("int");
        if (f == u"min" || f == u"max" || f == u"sum" || f == u"isnull" || f == u"coalesce" || f == u"avg"
            || f == u"abs") {
            const auto args = splitArgs(kids);
            if (!args.empty() && !args[0].empty()) {
                const Node &last = args[0].back();
                if (!last.group && (last.tok.kind == Tk::Ident || last.tok.kind == Tk::Quoted)) {
                    // As on SQL Server, AVG of an int column is an int.
                    return cx.schema.columnTypes.value(last.tok.text.toLower());
                }
            }
        }
    }
    return {};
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
            if (item.size() >= 2 && (item[0].tok.kind == Tk::Ident || item[0].tok.kind == Tk::Quoted)
                && !item[0].group && item[1].tok.kind == Tk::Op && item[1].tok.text == u"=")
                item.erase(item.begin(), item.begin() + 2);
            if (item.size() == 1 && !item[0].group && item[0].tok.text == u"*") {
                cx.hints->append(QStringLiteral("*"));
                continue;
            }
            cx.hints->append(typeHintOfItem(item, cx));
        }
    }
    // "name = expr" and "[name] = expr" name a column; they never compare.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        auto [a, b] = *it;
        if (b - a >= 3 && !nodes[a].group && (nodes[a].tok.kind == Tk::Ident || nodes[a].tok.kind == Tk::Quoted)
            && !isKeyword(nodes[a].tok) && !nodes[a + 1].group && nodes[a + 1].tok.kind == Tk::Op
            && nodes[a + 1].tok.text == u"=") {
            Node alias = synth(Tk::Quoted, nodes[a].tok.text);
            nodes.insert(nodes.begin() + long(b), {word(QStringLiteral("AS")), alias});
            nodes.erase(nodes.begin() + long(a), nodes.begin() + long(a) + 2);
        }
    }
}

// ---------------------------------------------------------------- one level

void processLevel(std::vector<Node> &nodes, Context &cx, bool outermost)
{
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
            if (j + 2 < nodes.size() && (isWord(nodes[j + 2].tok, "percent") || isWord(nodes[j + 2].tok, "with")))
                fail(QStringLiteral("TOP ... %1").arg(nodes[j + 2].tok.text.toUpper()), nodes[j + 2].tok.pos);
            const int topPos = nodes[j].tok.pos;
            nodes.erase(nodes.begin() + long(j), nodes.begin() + long(j) + 2);
            size_t end = j;
            while (end < nodes.size() && !isWord(nodes[end].tok, "union") && !isWord(nodes[end].tok, "except")
                   && !isWord(nodes[end].tok, "intersect") && !(nodes[end].tok.kind == Tk::Semicolon))
                ++end;
            if (end < nodes.size() && nodes[end].tok.kind != Tk::Semicolon)
                fail(QStringLiteral("TOP in a UNION member"), topPos);
            if (count.group)
                processLevel(count.kids, cx, false);
            nodes.insert(nodes.begin() + long(end), {word(QStringLiteral("LIMIT")), count});
        }
        size_t end = j;
        while (end < nodes.size() && !endsSelectList(nodes[end]))
            ++end;
        rewriteSelectList(nodes, j, end, cx, outermost && firstSelect);
        firstSelect = false;
    }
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
            const bool tableContext = i > 0 && !nodes[i - 1].group
                && (isWord(nodes[i - 1].tok, "into") || isWord(nodes[i - 1].tok, "table")
                    || isWord(nodes[i - 1].tok, "exists") || nodes[i - 1].tok.kind == Tk::Dot);
            if (!tableContext) {
                rewriteCall(nodes, i, cx);
                continue;
            }
            if (nodes[i - 1].tok.kind == Tk::Dot)
                fail(QStringLiteral("qualified function %1").arg(n.tok.text), n.tok.pos);
        }
        if (n.tok.kind == Tk::Global) {
            if (n.tok.text.compare(QLatin1String("version"), Qt::CaseInsensitive) == 0) {
                n = synth(Tk::String, QStringLiteral("Lark development server on SQLite"));
            } else {
                fail(QStringLiteral("@@%1").arg(n.tok.text), n.tok.pos);
            }
        }
        if (n.tok.kind == Tk::Ident && n.tok.text.startsWith(u'#'))
            fail(QStringLiteral("temporary table %1").arg(n.tok.text), n.tok.pos);
        if (n.tok.kind == Tk::Op && (n.tok.text == u"!<" || n.tok.text == u"!>"))
            n.tok.text = n.tok.text == u"!<" ? QStringLiteral(">=") : QStringLiteral("<=");
    }
    foldPlus(nodes, cx);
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

// ---------------------------------------------------------------- statements

// dbo. prefixes go; Db.dbo.Name and Db..Name name an attached database.
void mapQualifiedNames(std::vector<Token> &t, const SchemaInfo &schema)
{
    std::vector<Token> out;
    for (size_t i = 0; i < t.size(); ++i) {
        const bool name = t[i].kind == Tk::Ident || t[i].kind == Tk::Quoted;
        if (name && i + 2 < t.size() && t[i + 1].kind == Tk::Dot
            && ((t[i + 2].kind == Tk::Dot)
                || (isWord(t[i + 2], "dbo") && i + 3 < t.size() && t[i + 3].kind == Tk::Dot))) {
            const QString db = t[i].text.toLower();
            QString mapped;
            if (db == u"accmaster" || db == u"master")
                mapped = QStringLiteral("AccMaster");
            else if (db == schema.accountName.toLower())
                mapped = QString();
            else if (schema.attachedDatabases.contains(db))
                mapped = t[i].text;
            else
                fail(QStringLiteral("database %1").arg(t[i].text), t[i].pos);
            const size_t skip = t[i + 2].kind == Tk::Dot ? 2 : 3;
            if (!mapped.isEmpty()) {
                Token m = t[i];
                m.kind = Tk::Ident;
                m.text = mapped;
                out.push_back(m);
                out.push_back(t[i + 1]);
            }
            i += skip;
            continue;
        }
        if (isWord(t[i], "dbo") && i + 1 < t.size() && t[i + 1].kind == Tk::Dot
            && (out.empty() || out.back().kind != Tk::Dot)) {
            ++i;
            continue;
        }
        out.push_back(t[i]);
    }
    t = std::move(out);
}

bool startsStatement(const Token &t)
{
    static const char *const starts[] = {"select", "insert", "update", "delete", "declare", "set", "exec",
                                         "execute", "create", "drop", "alter"};
    for (const char *s : starts)
        if (isWord(t, s))
            return true;
    return false;
}

// T-SQL separates statements by ';' or by nothing at all: a new statement
// begins at a statement keyword that cannot continue the current one.
std::vector<std::vector<Token>> splitStatements(const std::vector<Token> &toks)
{
    std::vector<std::vector<Token>> out;
    std::vector<Token> cur;
    int depth = 0;
    bool sawSet = false, sawValuesOrSelect = false;
    auto flush = [&] {
        if (!cur.empty())
            out.push_back(std::move(cur));
        cur.clear();
        sawSet = sawValuesOrSelect = false;
    };
    for (size_t i = 0; i < toks.size(); ++i) {
        const Token &t = toks[i];
        if (t.kind == Tk::LParen)
            ++depth;
        else if (t.kind == Tk::RParen)
            --depth;
        if (depth == 0 && t.kind == Tk::Semicolon) {
            flush();
            continue;
        }
        if (depth == 0 && !cur.empty() && startsStatement(t)) {
            const Token &first = cur.front();
            const Token &prev = cur.back();
            bool split = true;
            if (isWord(t, "select")) {
                if ((isWord(first, "insert") && !sawValuesOrSelect) || isWord(prev, "union") || isWord(prev, "all")
                    || isWord(prev, "except") || isWord(prev, "intersect") || isWord(first, "create"))
                    split = false;
            } else if (isWord(t, "set")) {
                if (isWord(first, "update") && !sawSet)
                    split = false;
            } else if (isWord(first, "create")) {
                split = false;
            }
            if (split)
                flush();
        }
        if (depth == 0 && isWord(t, "set"))
            sawSet = true;
        if (depth == 0 && (isWord(t, "values") || isWord(t, "select")) && !cur.empty())
            sawValuesOrSelect = true;
        cur.push_back(t);
    }
    flush();
    return out;
}

db::Variant literalValue(const Token &t, bool negative)
{
    if (t.kind == Tk::String)
        return db::Variant(t.text);
    if (t.text.contains(u'.') || t.text.contains(u'e') || t.text.contains(u'E')) {
        const double v = t.text.toDouble();
        return db::Variant(negative ? -v : v);
    }
    const qint64 v = t.text.toLongLong();
    const qint64 s = negative ? -v : v;
    if (s >= INT32_MIN && s <= INT32_MAX)
        return db::Variant(int(s));
    return db::Variant(s);
}

Statement execStatement(const std::vector<Token> &t)
{
    Statement st;
    st.kind = Statement::Kind::Exec;
    st.position = t[0].pos;
    size_t i = 1;
    if (i < t.size() && t[i].kind == Tk::Variable)
        fail(QStringLiteral("EXEC @variable"), t[i].pos);
    if (i >= t.size() || (t[i].kind != Tk::Ident && t[i].kind != Tk::Quoted))
        fail(QStringLiteral("EXEC without a procedure name"), t[0].pos);
    st.procedure = t[i].text;
    ++i;
    while (i + 1 < t.size() && t[i].kind == Tk::Dot) {
        st.procedure = t[i + 1].text;
        i += 2;
    }
    while (i < t.size()) {
        if (t[i].kind == Tk::Variable && i + 1 < t.size() && t[i + 1].kind == Tk::Op && t[i + 1].text == u"=")
            i += 2;
        if (i >= t.size())
            fail(QStringLiteral("EXEC argument missing"), t.back().pos);
        ExecArg arg;
        const Token &a = t[i];
        bool negative = false;
        size_t v = i;
        if (a.kind == Tk::Op && a.text == u"-" && i + 1 < t.size() && t[i + 1].kind == Tk::Number) {
            negative = true;
            v = i + 1;
        }
        const Token &val = t[v];
        switch (val.kind) {
        case Tk::String:
        case Tk::Number: arg.literal = literalValue(val, negative); break;
        case Tk::Param:
            arg.isBind = true;
            arg.bind.param = val.param;
            break;
        case Tk::Variable:
            arg.isBind = true;
            arg.bind.variable = val.text;
            break;
        case Tk::Ident:
            if (!isWord(val, "null"))
                arg.literal = db::Variant(val.text);  // T-SQL takes a bare word as text
            break;
        default: fail(QStringLiteral("EXEC argument '%1'").arg(val.text), val.pos);
        }
        i = v + 1;
        if (i < t.size() && isWord(t[i], "output"))
            ++i;
        st.args.push_back(std::move(arg));
        if (i < t.size()) {
            if (t[i].kind != Tk::Comma)
                fail(QStringLiteral("EXEC argument expression"), t[i].pos);
            ++i;
        }
    }
    return st;
}

bool isJoinWord(const Node &n)
{
    return !n.group
        && (isWord(n.tok, "join") || isWord(n.tok, "inner") || isWord(n.tok, "left") || isWord(n.tok, "right")
            || isWord(n.tok, "full") || isWord(n.tok, "cross") || isWord(n.tok, "outer"));
}

// UPDATE a SET ... FROM TableA a JOIN b ON c WHERE w names the target in its own
// FROM; SQLite wants UPDATE TableA AS a SET ... FROM b WHERE c AND w.
void rewriteUpdateFrom(std::vector<Node> &nodes, int pos)
{
    if (nodes.size() < 4 || nodes[1].group)
        fail(QStringLiteral("UPDATE without a table"), pos);
    // Targets in SET are never qualified in SQLite.
    size_t set = 0;
    while (set < nodes.size() && !isWord(nodes[set].tok, "set"))
        ++set;
    size_t from = set;
    while (from < nodes.size() && !isWord(nodes[from].tok, "from"))
        ++from;
    for (size_t i = set + 1; i + 3 < from; ++i) {
        const bool itemStart = i == set + 1 || nodes[i - 1].tok.kind == Tk::Comma;
        if (itemStart && !nodes[i].group && nodes[i + 1].tok.kind == Tk::Dot && nodes[i + 3].tok.kind == Tk::Op
            && nodes[i + 3].tok.text == u"=") {
            nodes.erase(nodes.begin() + long(i), nodes.begin() + long(i) + 2);
            from -= 2;
        }
    }
    if (from >= nodes.size())
        return;
    size_t where = from + 1;
    while (where < nodes.size() && !isWord(nodes[where].tok, "where"))
        ++where;
    const QString target = nodes[1].tok.text.toLower();
    size_t i = from + 1;
    if (i >= where || nodes[i].group)
        return;
    const Node table = nodes[i++];
    std::optional<Node> alias;
    if (i < where && isWord(nodes[i].tok, "as"))
        ++i;
    if (i < where && !nodes[i].group && (nodes[i].tok.kind == Tk::Ident || nodes[i].tok.kind == Tk::Quoted)
        && !isKeyword(nodes[i].tok))
        alias = nodes[i++];
    const bool targetIsFirst = table.tok.text.toLower() == target
        || (alias && alias->tok.text.toLower() == target);
    if (!targetIsFirst)
        return;
    std::vector<Node> rest(nodes.begin() + long(i), nodes.begin() + long(where));
    std::vector<Node> onCondition;
    if (!rest.empty() && rest[0].tok.kind == Tk::Comma) {
        rest.erase(rest.begin());
    } else if (!rest.empty()) {
        size_t j = 0;
        if (isWord(rest[j].tok, "inner"))
            ++j;
        if (j >= rest.size() || !isWord(rest[j].tok, "join"))
            fail(QStringLiteral("UPDATE ... FROM with %1 JOIN on the target").arg(rest[0].tok.text.toUpper()),
                 rest[0].tok.pos);
        rest.erase(rest.begin(), rest.begin() + long(j) + 1);
        size_t on = 0;
        while (on < rest.size() && !isWord(rest[on].tok, "on"))
            ++on;
        if (on == rest.size())
            fail(QStringLiteral("JOIN without ON"), pos);
        size_t endOn = on + 1;
        while (endOn < rest.size() && !isJoinWord(rest[endOn]))
            ++endOn;
        onCondition.assign(rest.begin() + long(on) + 1, rest.begin() + long(endOn));
        rest.erase(rest.begin() + long(on), rest.begin() + long(endOn));
    }
    std::vector<Node> whereCond(nodes.begin() + long(std::min(where + 1, nodes.size())), nodes.end());
    std::vector<Node> out;
    out.push_back(nodes[0]);
    out.push_back(table);
    if (alias) {
        out.push_back(word(QStringLiteral("AS")));
        out.push_back(*alias);
    }
    out.insert(out.end(), nodes.begin() + long(set), nodes.begin() + long(from));
    if (!rest.empty()) {
        out.push_back(word(QStringLiteral("FROM")));
        out.insert(out.end(), rest.begin(), rest.end());
    }
    if (!onCondition.empty() || !whereCond.empty()) {
        out.push_back(word(QStringLiteral("WHERE")));
        auto paren = [](std::vector<Node> kids) {
            Node g;
            g.group = true;
            g.kids = std::move(kids);
            return g;
        };
        const bool both = !onCondition.empty() && !whereCond.empty();
        if (!onCondition.empty())
            out.push_back(paren(std::move(onCondition)));
        if (both)
            out.push_back(word(QStringLiteral("AND")));
        if (!whereCond.empty())
            out.push_back(paren(std::move(whereCond)));
    }
    nodes = std::move(out);
}

QString emitSelect(std::vector<Node> nodes, std::vector<Bind> &binds)
{
    QString out = QStringLiteral("SELECT");
    emitNodes(nodes, out, binds);
    return out;
}

void translateStatement(std::vector<Token> t, Context &cx, Batch &batch)
{
    const int pos = t.front().pos;
    // Control flow belongs in procedures, which are written in C++ here.
    for (const char *w : {"if", "while", "begin", "raiserror", "print", "return", "goto", "waitfor"})
        if (isWord(t[0], w))
            fail(t[0].text.toUpper(), pos);
    // Session settings have no counterpart: dates travel as yyyy-MM-dd anyway.
    if (isWord(t[0], "set") && t.size() >= 2 && t[1].kind == Tk::Ident) {
        Statement noop;
        noop.position = pos;
        batch.statements.push_back(std::move(noop));
        return;
    }
    if (isWord(t[0], "exec") || isWord(t[0], "execute")) {
        batch.statements.push_back(execStatement(t));
        return;
    }
    if (isWord(t[0], "declare")) {
        Statement decl;
        decl.kind = Statement::Kind::Declare;
        decl.position = pos;
        std::vector<std::pair<QString, std::vector<Token>>> inits;
        size_t i = 1;
        while (i < t.size()) {
            if (t[i].kind != Tk::Variable)
                fail(QStringLiteral("DECLARE without @variable"), t[i].pos);
            const QString name = t[i].text;
            ++i;
            if (i < t.size() && isWord(t[i], "as"))
                ++i;
            QString type;
            int depth = 0;
            while (i < t.size() && (depth > 0 || (t[i].kind != Tk::Comma && !(t[i].kind == Tk::Op && t[i].text == u"=")))) {
                if (t[i].kind == Tk::LParen)
                    ++depth;
                if (t[i].kind == Tk::RParen)
                    --depth;
                type += t[i].kind == Tk::Ident ? (type.isEmpty() || type.endsWith(u'(') ? t[i].text : u' ' + t[i].text)
                                               : t[i].text;
                ++i;
            }
            if (type.trimmed().isEmpty())
                fail(QStringLiteral("DECLARE @%1 without a type").arg(name), pos);
            if (type.contains(QLatin1String("table"), Qt::CaseInsensitive))
                fail(QStringLiteral("table variable @%1").arg(name), pos);
            decl.variables << name;
            decl.variableTypes << type.trimmed();
            cx.variableTypes.insert(name, type.trimmed());
            if (i < t.size() && t[i].kind == Tk::Op) {
                ++i;
                std::vector<Token> init;
                int d = 0;
                while (i < t.size() && (d > 0 || t[i].kind != Tk::Comma)) {
                    if (t[i].kind == Tk::LParen)
                        ++d;
                    if (t[i].kind == Tk::RParen)
                        --d;
                    init.push_back(t[i++]);
                }
                inits.emplace_back(name, std::move(init));
            }
            if (i < t.size() && t[i].kind == Tk::Comma)
                ++i;
        }
        batch.statements.push_back(std::move(decl));
        for (auto &[name, init] : inits) {
            Statement as;
            as.kind = Statement::Kind::Assign;
            as.position = pos;
            as.variables << name;
            size_t k = 0;
            std::vector<Node> nodes = buildTree(init, k, false, false);
            Context inner = cx;
            inner.hints = nullptr;
            processLevel(nodes, inner, false);
            as.sql = emitSelect(std::move(nodes), as.binds);
            batch.statements.push_back(std::move(as));
        }
        return;
    }
    // SET @v = expr and SELECT @v = expr, @w = expr [FROM ...].
    if (isWord(t[0], "set") && t.size() >= 3 && t[1].kind == Tk::Variable) {
        if (t[2].kind != Tk::Op || t[2].text != u"=")
            fail(QStringLiteral("SET @%1 without '='").arg(t[1].text), t[1].pos);
        Statement as;
        as.kind = Statement::Kind::Assign;
        as.position = pos;
        as.variables << t[1].text;
        std::vector<Token> expr(t.begin() + 3, t.end());
        size_t k = 0;
        std::vector<Node> nodes = buildTree(expr, k, false, false);
        Context inner = cx;
        inner.hints = nullptr;
        processLevel(nodes, inner, false);
        as.sql = emitSelect(std::move(nodes), as.binds);
        batch.statements.push_back(std::move(as));
        return;
    }
    size_t k = 0;
    std::vector<Node> nodes = buildTree(t, k, false, false);
    if (isWord(t[0], "select") && t.size() >= 3 && t[1].kind == Tk::Variable && t[2].kind == Tk::Op
        && t[2].text == u"=") {
        Statement as;
        as.kind = Statement::Kind::Assign;
        as.position = pos;
        // Strip "@v =" from every item of the select list.
        size_t i = 1;
        std::vector<Node> rest;
        rest.push_back(nodes[0]);
        bool inList = true;
        while (i < nodes.size()) {
            if (inList && !nodes[i].group && nodes[i].tok.kind == Tk::Variable && i + 1 < nodes.size()
                && nodes[i + 1].tok.kind == Tk::Op && nodes[i + 1].tok.text == u"="
                && (rest.back().tok.kind == Tk::Comma || rest.size() == 1)) {
                as.variables << nodes[i].tok.text;
                i += 2;
                continue;
            }
            if (endsSelectList(nodes[i]))
                inList = false;
            rest.push_back(nodes[i++]);
        }
        Context inner = cx;
        inner.hints = nullptr;
        processLevel(rest, inner, false);
        QString out;
        emitNodes(rest, out, as.binds);
        as.sql = out.trimmed();
        batch.statements.push_back(std::move(as));
        return;
    }
    Statement st;
    st.kind = isWord(t[0], "select") || (t[0].kind == Tk::LParen) ? Statement::Kind::Query : Statement::Kind::Command;
    if (st.kind == Statement::Kind::Query)
        for (const Node &n : nodes)
            if (isWord(n.tok, "into") && !n.group)
                fail(QStringLiteral("SELECT ... INTO"), n.tok.pos);
    st.position = pos;
    if (isWord(t[0], "update"))
        rewriteUpdateFrom(nodes, pos);
    Context inner = cx;
    inner.hints = st.kind == Statement::Kind::Query ? &st.typeHints : nullptr;
    // Table definitions keep their declared types as written.
    if (!(isWord(t[0], "create") && t.size() > 1 && isWord(t[1], "table")))
        processLevel(nodes, inner, true);
    QString out;
    emitNodes(nodes, out, st.binds);
    st.sql = out.trimmed();
    batch.statements.push_back(std::move(st));
}

}  // namespace

ValueKind kindOfType(const QString &declaredType)
{
    const QString t = declaredType.toLower();
    if (t.isEmpty())
        return ValueKind::Unknown;
    if (t.contains(QLatin1String("char")) || t.contains(QLatin1String("text"))
        || t.contains(QLatin1String("uniqueidentifier")))
        return ValueKind::Text;
    if (t.contains(QLatin1String("date")) || t.contains(QLatin1String("time")))
        return ValueKind::Date;
    if (t.contains(QLatin1String("int")) || t.contains(QLatin1String("numeric")) || t.contains(QLatin1String("decimal"))
        || t.contains(QLatin1String("money")) || t.contains(QLatin1String("float")) || t.contains(QLatin1String("real"))
        || t.contains(QLatin1String("bit")))
        return ValueKind::Number;
    return ValueKind::Unknown;
}

Batch translate(const QString &tsql, const SchemaInfo &schema)
{
    Batch batch;
    std::vector<Token> toks = tokenize(tsql, &batch.parameterCount);
    mapQualifiedNames(toks, schema);
    Context cx{schema, {}, true, nullptr};
    for (auto &st : splitStatements(toks))
        translateStatement(std::move(st), cx, batch);
    return batch;
}

}  // namespace sql
