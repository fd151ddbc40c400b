#include "server/sql/SqlSyntax.h"

#include "server/sql/SqlError.h"

#include <algorithm>
#include <optional>

namespace sql {

namespace syntax {

// ---------------------------------------------------------------- statements

// dbo. prefixes go; Db.dbo.Name and Db..Name name an attached database.
void mapQualifiedNames(std::vector<Token> &t, const SchemaInfo &schema)
{
    std::vector<Token> out;
    for (size_t i = 0; i < t.size(); ++i) {
        const bool name = t[i].kind == Tk::Ident || t[i].kind == Tk::Quoted;
        if (name && i + 2 < t.size() && t[i + 1].kind == Tk::Dot
            && ((t[i + 2].kind == Tk::Dot)
                || ((isWord(t[i + 2], "dbo") || (t[i + 2].kind == Tk::Quoted && t[i + 2].text.compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0))
                    && i + 3 < t.size() && t[i + 3].kind == Tk::Dot))) {
            const QString db = t[i].text.toLower();
            QString mapped;
            // The server's template databases (goods categories and barcodes of
            // a trade, report templates) are tables of the catalogue here.
            if (db == u"accmaster" || db == u"master" || db == u"tempupspx" || db == u"tempupsprpt")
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
        const bool dbo = isWord(t[i], "dbo") || (t[i].kind == Tk::Quoted && t[i].text.compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0);
        if (dbo && i + 1 < t.size() && t[i + 1].kind == Tk::Dot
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
                                         "execute", "create", "drop", "alter", "disable", "enable", "truncate"};
    for (const char *s : starts)
        if (isWord(t, s))
            return true;
    return false;
}

// Words that steer a batch: they end the statement before them.
bool isControlWord(const Token &t)
{
    for (const char *w : {"if", "else", "begin", "end", "while", "break", "continue", "commit", "rollback", "print",
                          "return", "raiserror"})
        if (isWord(t, w))
            return true;
    return false;
}

// T-SQL separates statements by ';' or by nothing at all: a new statement
// begins at a statement keyword that cannot continue the current one, or at a
// word of control flow outside a CASE. The end of the statement from `from`.
size_t statementEnd(const std::vector<Token> &toks, size_t from, size_t to)
{
    int depth = 0, cases = 0;
    bool sawSet = false, sawValuesOrSelect = false;
    const Token &first = toks[from];
    // WITH t AS (...) is followed by the statement that reads t.
    bool awaitingMain = isWord(first, "with");
    // A view, trigger or procedure holds statements of its own; a table or
    // an index ends where the next statement begins.
    const bool definition = isWord(first, "create") && from + 1 < to
                            && !(isWord(toks[from + 1], "table") || isWord(toks[from + 1], "temp")
                                 || isWord(toks[from + 1], "index") || isWord(toks[from + 1], "unique")
                                 || isWord(toks[from + 1], "clustered") || isWord(toks[from + 1], "nonclustered"));
    for (size_t i = from; i < to; ++i) {
        const Token &t = toks[i];
        if (t.kind == Tk::LParen)
            ++depth;
        else if (t.kind == Tk::RParen)
            --depth;
        if (depth == 0 && t.kind == Tk::Semicolon)
            return i;
        if (isWord(t, "case"))
            ++cases;
        else if (isWord(t, "end") && cases > 0) {
            --cases;
            continue;
        }
        if (i > from && depth == 0 && !definition && cases == 0 && isControlWord(t))
            return i;
        if (i > from && depth == 0 && startsStatement(t)) {
            const Token &prev = toks[i - 1];
            bool split = !awaitingMain;
            awaitingMain = false;
            if (!split) {
            } else if (isWord(t, "select")) {
                if ((isWord(first, "insert") && !sawValuesOrSelect) || isWord(prev, "union") || isWord(prev, "all")
                    || isWord(prev, "except") || isWord(prev, "intersect") || definition)
                    split = false;
            } else if (isWord(t, "set")) {
                if (isWord(first, "update") && !sawSet)
                    split = false;
            } else if (definition) {
                split = false;
            } else if (isWord(first, "alter") && (isWord(t, "disable") || isWord(t, "enable"))) {
                split = false;  // ALTER TABLE t DISABLE|ENABLE TRIGGER name
            }
            if (split)
                return i;
        }
        if (depth == 0 && isWord(t, "set"))
            sawSet = true;
        if (depth == 0 && (isWord(t, "values") || isWord(t, "select")) && i > from)
            sawValuesOrSelect = true;
    }
    return to;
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
        ExecArg arg;
        // "@Name = value" gives an argument by its name.
        if (t[i].kind == Tk::Variable && i + 1 < t.size() && t[i + 1].kind == Tk::Op && t[i + 1].text == u"=") {
            arg.name = t[i].text;
            i += 2;
        } else if (std::any_of(st.args.begin(), st.args.end(), [](const ExecArg &a) { return !a.name.isEmpty(); })) {
            fail(QStringLiteral("EXEC argument by position after one by name"), t[i].pos);
        }
        if (i >= t.size())
            fail(QStringLiteral("EXEC argument missing"), t.back().pos);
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
        case Tk::Quoted: arg.literal = db::Variant(val.text); break;  // "text" stands for the text, as 'text'

        case Tk::Param:
            arg.isBind = true;
            arg.bind.param = val.param;
            break;
        case Tk::Variable:
            arg.isBind = true;
            arg.bind.variable = val.text;
            break;
        case Tk::Ident:
            if (isWord(val, "default"))
                fail(QStringLiteral("EXEC argument DEFAULT"), val.pos);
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

// The "[AS] alias" after a table at i, if there is one; i moves past it.
std::optional<Node> aliasAt(const std::vector<Node> &nodes, size_t &i, size_t end)
{
    size_t k = i;
    if (k < end && isWord(nodes[k].tok, "as"))
        ++k;
    if (k < end && !nodes[k].group && (nodes[k].tok.kind == Tk::Ident || nodes[k].tok.kind == Tk::Quoted)
        && !isKeyword(nodes[k].tok)) {
        i = k + 1;
        return nodes[k];
    }
    i = k;
    return std::nullopt;
}

// The end of a join's ON condition from k: the next join (LEFT(...) and
// RIGHT(...) are calls, not joins) or the end of the FROM.
size_t joinConditionEnd(const std::vector<Node> &v, size_t k, size_t end)
{
    while (k < end && !(isJoinWord(v[k]) && !(k + 1 < end && v[k + 1].group)))
        ++k;
    return k;
}

// The target of an UPDATE ... FROM as SQLite wants it: the table (and its
// alias), the rest of the FROM without it, and the condition that joined it.
struct UpdateTarget {
    Node table;
    std::optional<Node> alias;
    std::vector<Node> rest;
    std::vector<Node> on;

    bool isNamed(const QString &name) const
    {
        return table.tok.text.toLower() == name || (alias && alias->tok.text.toLower() == name);
    }
};

// UPDATE i SET ... FROM Hpdan h INNER JOIN Inventory i ON c: the target
// joined into the FROM; its join condition joins the WHERE.
std::optional<UpdateTarget> joinedTarget(const std::vector<Node> &nodes, size_t from, size_t where, const QString &target,
                                         int pos)
{
    for (size_t p = from + 1; p + 1 < where; ++p) {
        if (nodes[p].group || !isWord(nodes[p].tok, "join") || nodes[p + 1].group)
            continue;
        size_t q = p + 1;
        UpdateTarget t{nodes[q++], {}, {}, {}};
        t.alias = aliasAt(nodes, q, where);
        if (!t.isNamed(target))
            continue;
        const size_t joinStart = isWord(nodes[p - 1].tok, "inner") ? p - 1 : p;
        if (joinStart == p && isJoinWord(nodes[p - 1]))
            fail(QStringLiteral("UPDATE ... FROM with %1 JOIN on the target").arg(nodes[p - 1].tok.text.toUpper()),
                 nodes[p - 1].tok.pos);
        if (q >= where || !isWord(nodes[q].tok, "on"))
            fail(QStringLiteral("JOIN without ON"), pos);
        const size_t endOn = joinConditionEnd(nodes, q + 1, where);
        t.on.assign(nodes.begin() + long(q) + 1, nodes.begin() + long(endOn));
        t.rest.assign(nodes.begin() + long(from) + 1, nodes.begin() + long(joinStart));
        t.rest.insert(t.rest.end(), nodes.begin() + long(endOn), nodes.begin() + long(where));
        return t;
    }
    return std::nullopt;
}

// UPDATE a SET ... FROM TableA a, b or FROM TableA a [INNER] JOIN b ON c:
// the target first; the first join's condition joins the WHERE.
UpdateTarget firstTarget(UpdateTarget t, int pos)
{
    std::vector<Node> &rest = t.rest;
    if (rest.empty())
        return t;
    if (rest[0].tok.kind == Tk::Comma) {
        rest.erase(rest.begin());
        return t;
    }
    const size_t join = isWord(rest[0].tok, "inner") ? 1 : 0;
    if (join >= rest.size() || !isWord(rest[join].tok, "join"))
        fail(QStringLiteral("UPDATE ... FROM with %1 JOIN on the target").arg(rest[0].tok.text.toUpper()), rest[0].tok.pos);
    rest.erase(rest.begin(), rest.begin() + long(join) + 1);
    size_t on = 0;
    while (on < rest.size() && !isWord(rest[on].tok, "on"))
        ++on;
    if (on == rest.size())
        fail(QStringLiteral("JOIN without ON"), pos);
    const size_t endOn = joinConditionEnd(rest, on + 1, rest.size());
    t.on.assign(rest.begin() + long(on) + 1, rest.begin() + long(endOn));
    rest.erase(rest.begin() + long(on), rest.begin() + long(endOn));
    return t;
}

// Targets in SET are never qualified in SQLite: "a.Col =" loses its "a.".
// Answers where the FROM now is.
size_t unqualifySetTargets(std::vector<Node> &nodes, size_t set, size_t from)
{
    for (size_t i = set + 1; i + 3 < from; ++i) {
        const bool itemStart = i == set + 1 || nodes[i - 1].tok.kind == Tk::Comma;
        if (itemStart && !nodes[i].group && nodes[i + 1].tok.kind == Tk::Dot && nodes[i + 3].tok.kind == Tk::Op
            && nodes[i + 3].tok.text == u"=") {
            nodes.erase(nodes.begin() + long(i), nodes.begin() + long(i) + 2);
            from -= 2;
        }
    }
    return from;
}

// UPDATE a SET ... FROM TableA a JOIN b ON c WHERE w names the target in its own
// FROM; SQLite wants UPDATE TableA AS a SET ... FROM b WHERE c AND w.
void rewriteUpdateFrom(std::vector<Node> &nodes, int pos)
{
    if (nodes.size() < 4 || nodes[1].group)
        fail(QStringLiteral("UPDATE without a table"), pos);
    const size_t set = findWord(nodes, 0, nodes.size(), "set");
    const size_t from = unqualifySetTargets(nodes, set, findWord(nodes, set, nodes.size(), "from"));
    const size_t where = findWord(nodes, from + 1, nodes.size(), "where");
    if (from >= nodes.size() || from + 1 >= where || nodes[from + 1].group)
        return;
    const QString target = nodes[1].tok.text.toLower();
    size_t i = from + 1;
    UpdateTarget first{nodes[i++], {}, {}, {}};
    first.alias = aliasAt(nodes, i, where);
    std::optional<UpdateTarget> found;
    if (first.isNamed(target)) {
        first.rest.assign(nodes.begin() + long(i), nodes.begin() + long(where));
        found = firstTarget(std::move(first), pos);
    } else {
        found = joinedTarget(nodes, from, where, target, pos);
    }
    if (!found)
        return;
    std::vector<Node> whereCond(nodes.begin() + long(std::min(where + 1, nodes.size())), nodes.end());
    std::vector<Node> out = {nodes[0], found->table};
    if (found->alias)
        out.insert(out.end(), {word(QStringLiteral("AS")), *found->alias});
    out.insert(out.end(), nodes.begin() + long(set), nodes.begin() + long(from));
    if (!found->rest.empty()) {
        out.push_back(word(QStringLiteral("FROM")));
        out.insert(out.end(), found->rest.begin(), found->rest.end());
    }
    bool whereWritten = false;
    for (std::vector<Node> *condition : {&found->on, &whereCond}) {
        if (condition->empty())
            continue;
        out.push_back(word(whereWritten ? QStringLiteral("AND") : QStringLiteral("WHERE")));
        out.push_back(groupOf({}, std::move(*condition)));
        whereWritten = true;
    }
    nodes = std::move(out);
}

// DELETE [FROM] target FROM tables ... WHERE w deletes the rows of the target
// (a table of the FROM or its alias) the join finds; SQLite wants them named
// in a subquery: DELETE FROM table WHERE rowid IN (SELECT target.rowid FROM ...).
void rewriteDeleteFrom(std::vector<Node> &nodes)
{
    size_t k = 1;
    if (k < nodes.size() && isWord(nodes[k].tok, "from") && !nodes[k].group)
        ++k;
    if (k + 2 >= nodes.size() || nodes[k].group || !isWord(nodes[k + 1].tok, "from") || nodes[k + 1].group)
        return;
    const Node target = nodes[k];
    std::vector<Node> rest(nodes.begin() + long(k) + 2, nodes.end());
    Node table = target;
    for (size_t j = 0; j + 1 < rest.size(); ++j) {
        const bool name = !rest[j].group && (rest[j].tok.kind == Tk::Ident || rest[j].tok.kind == Tk::Quoted)
                          && !isKeyword(rest[j].tok) && (j == 0 || rest[j - 1].tok.kind != Tk::Dot);
        if (!name)
            continue;
        const size_t a = j + 1 < rest.size() && isWord(rest[j + 1].tok, "as") ? j + 2 : j + 1;
        if (a < rest.size() && !rest[a].group && rest[a].tok.text.compare(target.tok.text, Qt::CaseInsensitive) == 0
            && (a + 1 >= rest.size() || rest[a + 1].tok.kind != Tk::Dot)) {
            table = rest[j];
            break;
        }
    }
    Node rows;
    rows.group = true;
    rows.kids = {word(QStringLiteral("SELECT")), target, synth(Tk::Dot, QStringLiteral(".")), word(QStringLiteral("rowid")),
                 word(QStringLiteral("FROM"))};
    rows.kids.insert(rows.kids.end(), rest.begin(), rest.end());
    nodes = {nodes[0], word(QStringLiteral("FROM")), table, word(QStringLiteral("WHERE")), word(QStringLiteral("rowid")),
             word(QStringLiteral("IN")), rows};
}

QString emitSelect(std::vector<Node> nodes, std::vector<Bind> &binds)
{
    QString out = QStringLiteral("SELECT");
    emitNodes(nodes, out, binds);
    return out;
}

bool createsIndex(const std::vector<Token> &t)
{
    if (t.empty() || !isWord(t[0], "create"))
        return false;
    for (size_t i = 1; i < t.size(); ++i) {
        if (isWord(t[i], "index"))
            return true;
        if (!isWord(t[i], "unique") && !isWord(t[i], "clustered") && !isWord(t[i], "nonclustered"))
            return false;
    }
    return false;
}

Token tokenAt(Tk kind, const QString &text, int pos)
{
    Token t;
    t.kind = kind;
    t.text = text;
    t.pos = pos;
    return t;
}

bool isBatchTableName(const Token &t)
{
    return t.kind == Tk::Quoted && (t.text.startsWith(u'#') || t.text.startsWith(u'@'));
}

// Past the "(n)" or "(1, 1)" of a type or IDENTITY at k, if there is one.
size_t pastArguments(const std::vector<Token> &t, size_t k)
{
    if (k >= t.size() || t[k].kind != Tk::LParen)
        return k;
    while (k < t.size() && t[k].kind != Tk::RParen)
        ++k;
    return k + 1;
}

// The columns of a temporary table compare as the account set's own do:
// texts without case and trailing blanks, dates by their instant.
void collateColumns(std::vector<Token> &t, size_t open)
{
    static const QSet<QString> texts = {"char", "varchar", "nchar", "nvarchar", "text", "ntext", "sysname",
                                        "uniqueidentifier"};
    static const QSet<QString> dates = {"date", "datetime", "smalldatetime", "datetime2"};
    int depth = 0;
    bool itemStart = false;
    for (size_t i = open; i < t.size(); ++i) {
        if (t[i].kind == Tk::LParen) {
            if (++depth == 1)
                itemStart = true;
            continue;
        }
        if (t[i].kind == Tk::RParen) {
            --depth;
            continue;
        }
        if (depth == 1 && t[i].kind == Tk::Comma) {
            itemStart = true;
            continue;
        }
        if (depth != 1 || !itemStart)
            continue;
        itemStart = false;
        // name type [(size)]
        if (i + 1 >= t.size() || (t[i + 1].kind != Tk::Ident && t[i + 1].kind != Tk::Quoted))
            continue;
        // An identity numbers the rows itself: SQLite's INTEGER PRIMARY KEY.
        size_t identity = i + 2;
        for (int d = 0; identity < t.size() && !(d == 0 && (t[identity].kind == Tk::Comma || t[identity].kind == Tk::RParen)); ++identity) {
            if (d == 0 && isWord(t[identity], "identity"))
                break;
            d += t[identity].kind == Tk::LParen ? 1 : t[identity].kind == Tk::RParen ? -1 : 0;
        }
        if (identity < t.size() && isWord(t[identity], "identity")) {
            const size_t last = pastArguments(t, identity + 1);
            const int pos = t[i].pos;
            t.erase(t.begin() + long(i) + 1, t.begin() + long(last));
            t.insert(t.begin() + long(i) + 1, {tokenAt(Tk::Ident, QStringLiteral("INTEGER"), pos),
                                               tokenAt(Tk::Ident, QStringLiteral("PRIMARY"), pos),
                                               tokenAt(Tk::Ident, QStringLiteral("KEY"), pos)});
            i += 3;
            continue;
        }
        const QString type = t[i + 1].text.toLower();
        const bool text = texts.contains(type), date = dates.contains(type);
        if (!text && !date)
            continue;
        const size_t after = pastArguments(t, i + 2);
        const int pos = t[i].pos;
        t.insert(t.begin() + long(after), {tokenAt(Tk::Ident, QStringLiteral("COLLATE"), pos),
                                           tokenAt(Tk::Ident, date ? QStringLiteral("LARKDATE") : QStringLiteral("LARKTEXT"), pos)});
        i = after + 1;
    }
}

// Temporary tables (#name) and table variables (@name) are SQLite's
// temporary tables of those names, which no table of the account set can
// have; the server drops them when the batch ends.
void nameBatchTables(std::vector<Token> &t, const Context &cx)
{
    for (Token &k : t) {
        if (k.kind == Tk::Ident && k.text.startsWith(u'#'))
            k.kind = Tk::Quoted;
        else if (k.kind == Tk::Variable && cx.tableVariables.contains(k.text)) {
            k.kind = Tk::Quoted;
            k.text = u'@' + k.text;
        }
    }
    if (t.size() > 2 && isWord(t[0], "create") && isWord(t[1], "table") && isBatchTableName(t[2])) {
        t.insert(t.begin() + 1, tokenAt(Tk::Ident, QStringLiteral("TEMP"), t[0].pos));
        collateColumns(t, 4);
    }
}

// The table of SELECT ... INTO at the top level of a query; 0 when none.
size_t selectInto(const std::vector<Token> &t)
{
    if (t.empty() || !isWord(t[0], "select"))
        return 0;
    int depth = 0;
    for (size_t i = 1; i + 1 < t.size(); ++i) {
        if (t[i].kind == Tk::LParen)
            ++depth;
        else if (t[i].kind == Tk::RParen)
            --depth;
        else if (depth == 0 && isWord(t[i], "into"))
            return i;
        else if (depth == 0 && (isWord(t[i], "from") || isWord(t[i], "union")))
            return 0;
    }
    return 0;
}

// ---------------------------------------------------------------- WITH ROLLUP

using Range = std::pair<size_t, size_t>;

std::vector<Range> splitAtCommas(const std::vector<Token> &t, size_t from, size_t to)
{
    std::vector<Range> out;
    int depth = 0;
    size_t start = from;
    for (size_t i = from; i < to; ++i) {
        if (t[i].kind == Tk::LParen)
            ++depth;
        else if (t[i].kind == Tk::RParen)
            --depth;
        else if (depth == 0 && t[i].kind == Tk::Comma) {
            out.emplace_back(start, i);
            start = i + 1;
        }
    }
    if (start < to)
        out.emplace_back(start, to);
    return out;
}

bool sameTokens(const std::vector<Token> &t, Range a, const std::vector<Token> &u, Range b)
{
    if (a.second - a.first != b.second - b.first)
        return false;
    for (size_t i = 0; i < a.second - a.first; ++i)
        if (t[a.first + i].kind != u[b.first + i].kind
            || t[a.first + i].text.compare(u[b.first + i].text, Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

// A column named alone or with its table: "Ckbh", "i.Ckbh".
bool isColumnRef(const std::vector<Token> &t, Range r)
{
    auto name = [&](size_t i) { return (t[i].kind == Tk::Ident && !isKeyword(t[i])) || t[i].kind == Tk::Quoted; };
    const size_t n = r.second - r.first;
    return (n == 1 && name(r.first)) || (n == 3 && name(r.first) && t[r.first + 1].kind == Tk::Dot && name(r.first + 2));
}

// Whether the expression is the grouped one: the same text, or the same
// column where one side leaves out its table.
bool sameGroup(const std::vector<Token> &t, Range a, Range g)
{
    if (sameTokens(t, a, t, g))
        return true;
    if (!isColumnRef(t, a) || !isColumnRef(t, g))
        return false;
    const bool bothQualified = a.second - a.first == 3 && g.second - g.first == 3;
    return t[a.second - 1].text.compare(t[g.second - 1].text, Qt::CaseInsensitive) == 0 && !bothQualified;
}

// GROUP BY a, b WITH ROLLUP adds the rows of the totals: one query per level
// of grouping (a, b; a; none) joined by UNION ALL, the columns rolled up
// NULL, GROUPING(x) 1 where x is rolled up. Without an ORDER BY the rows come
// as SQL Server gives them: each group's total after its rows, the grand
// total last.
std::vector<Token> rewriteRollup(const std::vector<Token> &t)
{
    const int pos = t[0].pos;
    auto tok = [&](Tk kind, const QString &text) { return tokenAt(kind, text, pos); };
    size_t from = 0, group = 0, with = 0, having = 0, order = 0;
    int depth = 0;
    for (size_t i = 1; i < t.size(); ++i) {
        if (t[i].kind == Tk::LParen)
            ++depth;
        else if (t[i].kind == Tk::RParen)
            --depth;
        if (depth != 0)
            continue;
        if (!from && isWord(t[i], "from"))
            from = i;
        else if (isWord(t[i], "group") && i + 1 < t.size() && isWord(t[i + 1], "by"))
            group = i;
        else if (isWord(t[i], "with") && i + 1 < t.size() && isWord(t[i + 1], "rollup"))
            with = i;
        else if (isWord(t[i], "having"))
            having = i;
        else if (isWord(t[i], "order") && i + 1 < t.size() && isWord(t[i + 1], "by"))
            order = i;
        else if (isWord(t[i], "union") || isWord(t[i], "top") || isWord(t[i], "into"))
            fail(QStringLiteral("WITH ROLLUP with %1").arg(t[i].text.toUpper()), t[i].pos);
    }
    if (!from || !group || with < group)
        fail(QStringLiteral("WITH ROLLUP without GROUP BY"), pos);
    const size_t end = order ? order : t.size();
    const size_t listStart = isWord(t[1], "distinct") ? 2 : 1;
    struct Item {
        Range expr;
        QString name;
    };
    std::vector<Item> items;
    for (auto [a, b] : splitAtCommas(t, listStart, from)) {
        Item item{{a, b}, {}};
        if (b - a >= 3 && (t[a].kind == Tk::Ident || t[a].kind == Tk::Quoted) && t[a + 1].kind == Tk::Op && t[a + 1].text == u"=") {
            item = {{a + 2, b}, t[a].text};
        } else if (b - a >= 3 && isWord(t[b - 2], "as")) {
            item = {{a, b - 2}, t[b - 1].text};
        } else if (b - a >= 2 && (t[b - 1].kind == Tk::Quoted || (t[b - 1].kind == Tk::Ident && !isKeyword(t[b - 1])))
                   && t[b - 2].kind != Tk::Dot && t[b - 2].kind != Tk::Op
                   && !(t[b - 2].kind == Tk::Ident && isKeyword(t[b - 2]) && !isWord(t[b - 2], "end"))) {
            item = {{a, b - 1}, t[b - 1].text};
        } else if (isColumnRef(t, {a, b})) {
            item.name = t[b - 1].text;
        } else {
            for (size_t i = a; i < b; ++i)
                item.name += t[i].text;
        }
        items.push_back(item);
    }
    const std::vector<Range> groups = splitAtCommas(t, group + 2, with);
    const size_t k = groups.size();
    // The tokens of [r) at a level that keeps the first `kept` groups.
    auto atLevel = [&](Range r, size_t kept, std::vector<Token> &out) {
        for (size_t i = r.first; i < r.second;) {
            if (isWord(t[i], "grouping") && i + 1 < r.second && t[i + 1].kind == Tk::LParen) {
                size_t close = i + 2;
                int d = 1;
                while (close < r.second && (d += t[close].kind == Tk::LParen ? 1 : t[close].kind == Tk::RParen ? -1 : 0) > 0)
                    ++close;
                size_t g = 0;
                while (g < k && !sameGroup(t, {i + 2, close}, groups[g]))
                    ++g;
                if (g == k)
                    fail(QStringLiteral("GROUPING of a column not grouped"), t[i].pos);
                out.push_back(tok(Tk::Number, g >= kept ? QStringLiteral("1") : QStringLiteral("0")));
                i = close + 1;
                continue;
            }
            bool replaced = false;
            if (i == r.first || t[i - 1].kind != Tk::Dot) {
                for (size_t g = kept; g < k && !replaced; ++g) {
                    const size_t n = isColumnRef(t, groups[g]) && i + 2 < r.second && t[i + 1].kind == Tk::Dot ? 3
                                     : isColumnRef(t, groups[g])                                            ? 1
                                                                                                           : groups[g].second - groups[g].first;
                    const bool isRef = isColumnRef(t, groups[g]) ? isColumnRef(t, {i, i + n}) && (i + n >= r.second || t[i + n].kind != Tk::Dot)
                                                                 : true;
                    if (i + n <= r.second && isRef && sameGroup(t, {i, i + n}, groups[g])) {
                        out.push_back(tok(Tk::Ident, QStringLiteral("NULL")));
                        i += n;
                        replaced = true;
                    }
                }
            }
            if (!replaced)
                out.push_back(t[i++]);
        }
    };
    std::vector<Token> out = {tok(Tk::Ident, QStringLiteral("SELECT"))};
    for (size_t c = 0; c < items.size(); ++c) {
        if (c)
            out.push_back(tok(Tk::Comma, QStringLiteral(",")));
        out.push_back(tok(Tk::Quoted, QStringLiteral("lark_c%1").arg(c + 1)));
        out.push_back(tok(Tk::Ident, QStringLiteral("AS")));
        out.push_back(tok(Tk::Quoted, items[c].name));
    }
    out.push_back(tok(Tk::Ident, QStringLiteral("FROM")));
    out.push_back(tok(Tk::LParen, QStringLiteral("(")));
    for (size_t kept = k + 1; kept-- > 0;) {
        if (kept < k) {
            out.push_back(tok(Tk::Ident, QStringLiteral("UNION")));
            out.push_back(tok(Tk::Ident, QStringLiteral("ALL")));
        }
        out.insert(out.end(), t.begin(), t.begin() + long(listStart));
        for (size_t c = 0; c < items.size(); ++c) {
            if (c)
                out.push_back(tok(Tk::Comma, QStringLiteral(",")));
            atLevel(items[c].expr, kept, out);
            out.push_back(tok(Tk::Ident, QStringLiteral("AS")));
            out.push_back(tok(Tk::Quoted, QStringLiteral("lark_c%1").arg(c + 1)));
        }
        for (size_t g = 0; g < k; ++g) {
            out.push_back(tok(Tk::Comma, QStringLiteral(",")));
            out.push_back(tok(Tk::Number, g >= kept ? QStringLiteral("1") : QStringLiteral("0")));
            out.push_back(tok(Tk::Ident, QStringLiteral("AS")));
            out.push_back(tok(Tk::Quoted, QStringLiteral("lark_g%1").arg(g + 1)));
            out.push_back(tok(Tk::Comma, QStringLiteral(",")));
            atLevel(groups[g], kept, out);
            out.push_back(tok(Tk::Ident, QStringLiteral("AS")));
            out.push_back(tok(Tk::Quoted, QStringLiteral("lark_k%1").arg(g + 1)));
        }
        out.insert(out.end(), t.begin() + long(from), t.begin() + long(group));
        if (kept > 0) {
            out.push_back(tok(Tk::Ident, QStringLiteral("GROUP")));
            out.push_back(tok(Tk::Ident, QStringLiteral("BY")));
            for (size_t g = 0; g < kept; ++g) {
                if (g)
                    out.push_back(tok(Tk::Comma, QStringLiteral(",")));
                out.insert(out.end(), t.begin() + long(groups[g].first), t.begin() + long(groups[g].second));
            }
        }
        if (having)
            atLevel({having, end}, kept, out);
    }
    out.push_back(tok(Tk::RParen, QStringLiteral(")")));
    out.push_back(tok(Tk::Ident, QStringLiteral("lark_rollup")));
    out.push_back(tok(Tk::Ident, QStringLiteral("ORDER")));
    out.push_back(tok(Tk::Ident, QStringLiteral("BY")));
    if (!order) {
        for (size_t g = 0; g < k; ++g) {
            if (g)
                out.push_back(tok(Tk::Comma, QStringLiteral(",")));
            out.push_back(tok(Tk::Quoted, QStringLiteral("lark_g%1").arg(g + 1)));
            out.push_back(tok(Tk::Comma, QStringLiteral(",")));
            out.push_back(tok(Tk::Quoted, QStringLiteral("lark_k%1").arg(g + 1)));
        }
        return out;
    }
    // The order's terms name the outer columns.
    const auto terms = splitAtCommas(t, order + 2, t.size());
    for (size_t n = 0; n < terms.size(); ++n) {
        auto [a, b] = terms[n];
        const bool direction = b - a > 1 && (isWord(t[b - 1], "asc") || isWord(t[b - 1], "desc"));
        const Range expr{a, direction ? b - 1 : b};
        QString column;
        if (expr.second - expr.first == 1 && t[a].kind == Tk::Number) {
            column = QStringLiteral("lark_c") + t[a].text;
        } else if (expr.second - expr.first == 4 && isWord(t[a], "grouping") && t[a + 1].kind == Tk::LParen) {
            for (size_t g = 0; g < k && column.isEmpty(); ++g)
                if (sameGroup(t, {a + 2, a + 3}, groups[g]))
                    column = QStringLiteral("lark_g%1").arg(g + 1);
        }
        for (size_t c = 0; c < items.size() && column.isEmpty(); ++c)
            if (sameTokens(t, expr, t, items[c].expr)
                || (expr.second - expr.first == 1 && t[a].text.compare(items[c].name, Qt::CaseInsensitive) == 0))
                column = QStringLiteral("lark_c%1").arg(c + 1);
        for (size_t g = 0; g < k && column.isEmpty(); ++g)
            if (sameGroup(t, expr, groups[g]))
                column = QStringLiteral("lark_k%1").arg(g + 1);
        if (column.isEmpty())
            fail(QStringLiteral("ORDER BY of a ROLLUP by a column it does not show"), t[a].pos);
        if (n)
            out.push_back(tok(Tk::Comma, QStringLiteral(",")));
        out.push_back(tok(Tk::Quoted, column));
        if (direction)
            out.push_back(t[b - 1]);
    }
    return out;
}

bool hasRollup(const std::vector<Token> &t)
{
    if (t.empty() || !isWord(t[0], "select"))
        return false;
    int depth = 0;
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        depth += t[i].kind == Tk::LParen ? 1 : t[i].kind == Tk::RParen ? -1 : 0;
        if (depth == 0 && isWord(t[i], "with") && isWord(t[i + 1], "rollup"))
            return true;
        if (depth == 0 && isWord(t[i], "with") && isWord(t[i + 1], "cube"))
            fail(QStringLiteral("WITH CUBE"), t[i].pos);
    }
    return false;
}

void translateStatement(std::vector<Token> t, Context &cx, Batch &batch)
{
    const int pos = t.front().pos;
    // A batch is one transaction that a failed statement rolls back; it
    // neither waits nor jumps about.
    for (const char *w : {"goto", "waitfor", "rollback"})
        if (isWord(t[0], w))
            fail(t[0].text.toUpper(), pos);
    // DECLARE @t TABLE (...) is a temporary table of the batch.
    if (isWord(t[0], "declare") && t.size() > 3 && t[1].kind == Tk::Variable
        && (isWord(t[2], "table") || (isWord(t[2], "as") && isWord(t[3], "table")))) {
        const size_t open = isWord(t[2], "table") ? 3 : 4;
        std::vector<Token> create = {tokenAt(Tk::Ident, QStringLiteral("CREATE"), pos),
                                     tokenAt(Tk::Ident, QStringLiteral("TABLE"), pos),
                                     tokenAt(Tk::Quoted, u'@' + t[1].text, pos)};
        create.insert(create.end(), t.begin() + long(open), t.end());
        cx.tableVariables.insert(t[1].text);
        translateStatement(std::move(create), cx, batch);
        return;
    }
    nameBatchTables(t, cx);
    if (hasRollup(t))
        t = rewriteRollup(t);
    // SELECT ... INTO table FROM ... makes the table from the query's rows.
    if (const size_t into = selectInto(t); into > 0) {
        if (into + 1 >= t.size() || (t[into + 1].kind != Tk::Ident && t[into + 1].kind != Tk::Quoted))
            fail(QStringLiteral("SELECT ... INTO without a table"), t[into].pos);
        const Token target = t[into + 1];
        t.erase(t.begin() + long(into), t.begin() + long(into) + 2);
        Batch query;
        Context inner = cx;
        translateStatement(std::move(t), inner, query);
        Statement st = std::move(query.statements.back());
        st.kind = Statement::Kind::Command;
        QString name = target.text;
        name.replace(u'"', QStringLiteral("\"\""));
        st.createTable = (isBatchTableName(target) ? QStringLiteral("temp.\"") : QStringLiteral("\"")) + name + u'"';
        batch.statements.push_back(std::move(st));
        return;
    }
    if (isWord(t[0], "insert")) {
        size_t i = t.size() > 1 && isWord(t[1], "into") ? 2 : 1;
        while (i + 2 < t.size() && t[i + 1].kind == Tk::Dot)
            i += 2;
        if (i < t.size())
            cx.lastInsertTable = t[i].text;
    }
    // Session settings have no counterpart: dates travel as yyyy-MM-dd anyway.
    if (isWord(t[0], "set") && t.size() >= 2 && t[1].kind == Tk::Ident) {
        Statement noop;
        noop.position = pos;
        batch.statements.push_back(std::move(noop));
        return;
    }
    // DISABLE|ENABLE TRIGGER name ON table, ALTER TABLE table DISABLE|ENABLE TRIGGER name
    auto lastName = [&](size_t &i) {
        QString name;
        while (i < t.size() && (t[i].kind == Tk::Ident || t[i].kind == Tk::Quoted)) {
            name = t[i++].text;
            if (i >= t.size() || t[i].kind != Tk::Dot)
                break;
            ++i;
        }
        return name;
    };
    auto switchTrigger = [&](const QString &trigger, const QString &table, bool enable) {
        Statement st;
        st.kind = Statement::Kind::Exec;
        st.position = pos;
        st.procedure = QStringLiteral("lark_SetTriggerEnabled");
        for (const db::Variant &v : {db::Variant(trigger), db::Variant(table), db::Variant(enable ? 1 : 0)}) {
            ExecArg a;
            a.literal = v;
            st.args.push_back(std::move(a));
        }
        batch.statements.push_back(std::move(st));
    };
    if ((isWord(t[0], "disable") || isWord(t[0], "enable")) && t.size() >= 2 && isWord(t[1], "trigger")) {
        size_t i = 2;
        const QString trigger = lastName(i);
        if (trigger.isEmpty() || i >= t.size() || !isWord(t[i], "on"))
            fail(QStringLiteral("%1 TRIGGER without name ON table").arg(t[0].text.toUpper()), pos);
        ++i;
        const QString table = lastName(i);
        if (table.isEmpty() || i != t.size())
            fail(QStringLiteral("%1 TRIGGER without name ON table").arg(t[0].text.toUpper()), pos);
        switchTrigger(trigger, table, isWord(t[0], "enable"));
        return;
    }
    if (isWord(t[0], "alter") && t.size() >= 2 && isWord(t[1], "table")) {
        size_t i = 2;
        const QString table = lastName(i);
        if (!table.isEmpty() && i + 1 < t.size() && (isWord(t[i], "disable") || isWord(t[i], "enable"))
            && isWord(t[i + 1], "trigger")) {
            const bool enable = isWord(t[i], "enable");
            i += 2;
            const QString trigger = lastName(i);
            if (trigger.isEmpty() || i != t.size() || trigger.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0)
                fail(QStringLiteral("ALTER TABLE %1 %2 TRIGGER without a trigger name").arg(table, enable ? QStringLiteral("ENABLE") : QStringLiteral("DISABLE")), pos);
            switchTrigger(trigger, table, enable);
            return;
        }
    }
    // TRUNCATE TABLE t empties the table; the identities start again from 1
    // as the table's identity trigger counts from the highest one left.
    if (isWord(t[0], "truncate")) {
        size_t i = 1;
        if (i < t.size() && isWord(t[i], "table"))
            ++i;
        const size_t nameStart = i;
        const QString table = lastName(i);
        if (table.isEmpty() || i != t.size())
            fail(QStringLiteral("TRUNCATE TABLE without a table"), pos);
        std::vector<Token> del;
        Token d = t[0];
        d.kind = Tk::Ident;
        d.text = QStringLiteral("DELETE");
        del.push_back(d);
        d.text = QStringLiteral("FROM");
        del.push_back(d);
        del.insert(del.end(), t.begin() + long(nameStart), t.end());
        t = std::move(del);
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
                fail(QStringLiteral("table variable @%1 among others").arg(name), pos);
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
    // CREATE [UNIQUE] [NON]CLUSTERED INDEX name ON table (columns): SQLite
    // knows no clustering, and "table (" names no function.
    const bool indexDefinition = createsIndex(t);
    if (indexDefinition)
        t.erase(std::remove_if(t.begin(), t.end(),
                               [](const Token &x) { return isWord(x, "clustered") || isWord(x, "nonclustered"); }),
                t.end());
    size_t k = 0;
    std::vector<Node> nodes = buildTree(t, k, false, false);
    // SELECT [TOP n] @v = expr, ...: a loop reads a table row by row so.
    const size_t listStart = isWord(t[0], "select") && nodes.size() > 3 && isWord(nodes[1].tok, "top") ? 3 : 1;
    auto assignsAt = [&](size_t i) {
        return i + 1 < nodes.size() && !nodes[i].group && nodes[i].tok.kind == Tk::Variable
               && nodes[i + 1].tok.kind == Tk::Op && nodes[i + 1].tok.text == u"=";
    };
    if (isWord(t[0], "select") && assignsAt(listStart)) {
        Statement as;
        as.kind = Statement::Kind::Assign;
        as.position = pos;
        // Strip "@v =" from every item of the select list.
        size_t i = listStart;
        std::vector<Node> rest(nodes.begin(), nodes.begin() + long(listStart));
        bool inList = true;
        while (i < nodes.size()) {
            if (inList && assignsAt(i) && (rest.back().tok.kind == Tk::Comma || rest.size() == listStart)) {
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
    // WITH names common tables for the SELECT that follows them.
    const bool commonTables = isWord(t[0], "with") && std::none_of(t.begin(), t.end(), [](const Token &k) {
        return isWord(k, "insert") || isWord(k, "update") || isWord(k, "delete");
    });
    st.kind = isWord(t[0], "select") || (t[0].kind == Tk::LParen) || commonTables ? Statement::Kind::Query
                                                                                  : Statement::Kind::Command;
    if (st.kind == Statement::Kind::Query)
        for (const Node &n : nodes)
            if (isWord(n.tok, "into") && !n.group)
                fail(QStringLiteral("SELECT ... INTO"), n.tok.pos);
    st.position = pos;
    if (isWord(t[0], "update"))
        rewriteUpdateFrom(nodes, pos);
    if (isWord(t[0], "delete"))
        rewriteDeleteFrom(nodes);
    Context inner = cx;
    inner.hints = st.kind == Statement::Kind::Query ? &st.typeHints : nullptr;
    // Table definitions keep their declared types as written.
    const bool tableDefinition = isWord(t[0], "create") && t.size() > 2
                                 && (isWord(t[1], "table") || (isWord(t[1], "temp") && isWord(t[2], "table")));
    if (!tableDefinition && !indexDefinition)
        processLevel(nodes, inner, true);
    QString out;
    emitNodes(nodes, out, st.binds);
    st.sql = out.trimmed();
    batch.statements.push_back(std::move(st));
}

}  // namespace syntax

using namespace syntax;

namespace syntax {

size_t translateUnit(const std::vector<Token> &toks, size_t i, size_t to, Context &cx, Batch &batch,
                     const QStringList &conditions);

// Translates the statements of [from, to) one by one, each of them run only
// where all the conditions hold.
void translateBlock(const std::vector<Token> &toks, size_t from, size_t to, Context &cx, Batch &batch,
                    const QStringList &conditions)
{
    size_t i = from;
    while (i < to)
        i = translateUnit(toks, i, to, cx, batch, conditions);
}

// The statements from `first` on run where the conditions hold; a variable
// is declared for the whole batch all the same, as T-SQL scopes it.
void conditionAll(Batch &batch, size_t first, const QStringList &conditions)
{
    for (size_t k = first; k < batch.statements.size(); ++k)
        if (batch.statements[k].kind != Statement::Kind::Declare)
            batch.statements[k].conditions = conditions;
}

// The END of the BEGIN before `from`: BEGIN ... END blocks and CASE ... END
// nest inside it.
size_t blockEnd(const std::vector<Token> &toks, size_t from, size_t to)
{
    int blocks = 0, cases = 0;
    for (size_t i = from; i < to; ++i) {
        if (isWord(toks[i], "case")) {
            ++cases;
        } else if (isWord(toks[i], "begin")
                   && !(i + 1 < to && (isWord(toks[i + 1], "tran") || isWord(toks[i + 1], "transaction")))) {
            ++blocks;
        } else if (isWord(toks[i], "end")) {
            if (cases > 0)
                --cases;
            else if (blocks-- == 0)
                return i;
        }
    }
    fail(QStringLiteral("BEGIN without END"), toks[from - 1].pos);
}

// A flag of the batch (a hidden variable) set to `value` where the
// conditions hold; its name.
QString setFlag(const char *kind, std::vector<Token> value, int pos, Context &cx, Batch &batch,
                const QStringList &conditions)
{
    const QString flag = QStringLiteral("lark_%1%2").arg(QLatin1String(kind)).arg(++cx.hiddenVariables);
    std::vector<Token> assign = {tokenAt(Tk::Ident, QStringLiteral("SET"), pos), tokenAt(Tk::Variable, flag, pos),
                                 tokenAt(Tk::Op, QStringLiteral("="), pos)};
    assign.insert(assign.end(), std::make_move_iterator(value.begin()), std::make_move_iterator(value.end()));
    const size_t before = batch.statements.size();
    translateStatement({tokenAt(Tk::Ident, QStringLiteral("DECLARE"), pos), tokenAt(Tk::Variable, flag, pos),
                        tokenAt(Tk::Ident, QStringLiteral("int"), pos)},
                       cx, batch);
    translateStatement(std::move(assign), cx, batch);
    conditionAll(batch, before, conditions);
    return flag;
}

// CASE WHEN condition THEN yes ELSE no END, for the condition [from, to).
std::vector<Token> caseOf(const std::vector<Token> &toks, size_t from, size_t to, const char *yes, const char *no)
{
    const int pos = toks[from].pos;
    std::vector<Token> out = {tokenAt(Tk::Ident, QStringLiteral("CASE"), pos), tokenAt(Tk::Ident, QStringLiteral("WHEN"), pos)};
    out.insert(out.end(), toks.begin() + long(from), toks.begin() + long(to));
    out.push_back(tokenAt(Tk::Ident, QStringLiteral("THEN"), pos));
    out.push_back(tokenAt(Tk::Number, QString::fromLatin1(yes), pos));
    out.push_back(tokenAt(Tk::Ident, QStringLiteral("ELSE"), pos));
    out.push_back(tokenAt(Tk::Number, QString::fromLatin1(no), pos));
    out.push_back(tokenAt(Tk::Ident, QStringLiteral("END"), pos));
    return out;
}

// The end of the condition of the IF or WHILE at i: the statement it
// governs begins there.
size_t conditionEnd(const std::vector<Token> &toks, size_t i, size_t to)
{
    size_t end = i + 1;
    int depth = 0;
    while (end < to) {
        const Token &k = toks[end];
        depth += k.kind == Tk::LParen ? 1 : k.kind == Tk::RParen ? -1 : 0;
        if (depth == 0 && end > i + 1 && (startsStatement(k) || isControlWord(k)) && !isWord(k, "end"))
            break;
        ++end;
    }
    if (end == i + 1 || end >= to)
        fail(toks[i].text.toUpper() + QStringLiteral(" without a statement"), toks[i].pos);
    return end;
}

// A statement that steers the batch: a jump (target -1 until it is known),
// RETURN or a raised error.
size_t addFlow(Statement::Kind kind, int target, int pos, Batch &batch, const QStringList &conditions)
{
    Statement st;
    st.kind = kind;
    st.target = target;
    st.position = pos;
    st.conditions = conditions;
    batch.statements.push_back(std::move(st));
    return batch.statements.size() - 1;
}

// RAISERROR (message, severity, state [, argument ...]) [WITH option, ...]:
// its values go into flags of the batch, which the raise reads.
void translateRaise(const std::vector<Token> &t, Context &cx, Batch &batch, const QStringList &conditions)
{
    const int pos = t[0].pos;
    if (t.size() < 2 || t[1].kind != Tk::LParen)
        fail(QStringLiteral("RAISERROR without (message, severity, state)"), pos);
    std::vector<std::vector<Token>> args(1);
    size_t close = 2;
    for (int depth = 1; close < t.size(); ++close) {
        depth += t[close].kind == Tk::LParen ? 1 : t[close].kind == Tk::RParen ? -1 : 0;
        if (depth == 0)
            break;
        if (depth == 1 && t[close].kind == Tk::Comma)
            args.emplace_back();
        else
            args.back().push_back(t[close]);
    }
    if (close >= t.size() || args.size() < 3
        || std::any_of(args.begin(), args.end(), [](const std::vector<Token> &a) { return a.empty(); }))
        fail(QStringLiteral("RAISERROR without (message, severity, state)"), pos);
    if (args[0].size() == 1 && args[0][0].kind == Tk::Number)
        fail(QStringLiteral("RAISERROR with a message number"), args[0][0].pos);
    // WITH NOWAIT, LOG or SETERROR change nothing the client sees.
    for (size_t k = close + 1; k < t.size(); ++k) {
        const bool option = k == close + 1 ? isWord(t[k], "with")
                                           : (t[k].kind == Tk::Comma || isWord(t[k], "nowait") || isWord(t[k], "log")
                                              || isWord(t[k], "seterror"));
        if (!option)
            fail(QStringLiteral("RAISERROR option '%1'").arg(t[k].text), t[k].pos);
    }
    const int first = cx.hiddenVariables + 1;
    cx.hiddenVariables += int(args.size());
    std::vector<Token> declare = {tokenAt(Tk::Ident, QStringLiteral("DECLARE"), pos)};
    std::vector<Token> assign = {tokenAt(Tk::Ident, QStringLiteral("SELECT"), pos)};
    Statement raise;
    raise.kind = Statement::Kind::Raise;
    raise.position = pos;
    for (size_t a = 0; a < args.size(); ++a) {
        const QString name = QStringLiteral("lark_raise%1").arg(first + int(a));
        raise.variables << name;
        if (a) {
            declare.push_back(tokenAt(Tk::Comma, QStringLiteral(","), pos));
            assign.push_back(tokenAt(Tk::Comma, QStringLiteral(","), pos));
        }
        declare.push_back(tokenAt(Tk::Variable, name, pos));
        declare.push_back(tokenAt(Tk::Ident, QStringLiteral("sql_variant"), pos));
        assign.push_back(tokenAt(Tk::Variable, name, pos));
        assign.push_back(tokenAt(Tk::Op, QStringLiteral("="), pos));
        assign.insert(assign.end(), args[a].begin(), args[a].end());
    }
    const size_t before = batch.statements.size();
    translateStatement(std::move(declare), cx, batch);
    translateStatement(std::move(assign), cx, batch);
    batch.statements.push_back(std::move(raise));
    conditionAll(batch, before, conditions);
}

// WHILE condition statement: the test at the top (a flag "done" and a jump
// past the loop where it is set), the statement, a jump back to the test.
size_t translateWhile(const std::vector<Token> &toks, size_t i, size_t to, Context &cx, Batch &batch,
                      const QStringList &conditions)
{
    const int pos = toks[i].pos;
    const size_t end = conditionEnd(toks, i, to);
    const QString done = setFlag("while", caseOf(toks, i + 1, end, "0", "1"), pos, cx, batch, conditions);
    const int top = int(batch.statements.size()) - 1;  // the test, run again each round
    cx.loops.push_back({top, {addFlow(Statement::Kind::Jump, -1, pos, batch, conditions + QStringList{done})}});
    const size_t next = translateUnit(toks, end, to, cx, batch, conditions);
    addFlow(Statement::Kind::Jump, top, pos, batch, conditions);
    for (size_t exit : cx.loops.back().exits)
        batch.statements[exit].target = int(batch.statements.size());
    cx.loops.pop_back();
    return next;
}

// Translates one statement, BEGIN ... END block, IF or WHILE; answers where
// the next one starts.
size_t translateUnit(const std::vector<Token> &toks, size_t i, size_t to, Context &cx, Batch &batch,
                     const QStringList &conditions)
{
    const Token &t = toks[i];
    if (t.kind == Tk::Semicolon)
        return i + 1;
    auto skipWords = [&](size_t k, std::initializer_list<const char *> words) {
        while (k < to && std::any_of(words.begin(), words.end(), [&](const char *w) { return isWord(toks[k], w); }))
            ++k;
        // A transaction's name.
        if (k < to && (toks[k].kind == Tk::Ident || toks[k].kind == Tk::Variable) && !startsStatement(toks[k])
            && !isControlWord(toks[k]))
            ++k;
        return k;
    };
    // The batch runs in a transaction of its own: one the client opens and
    // commits around its statements changes nothing.
    if (isWord(t, "begin") && i + 1 < to && (isWord(toks[i + 1], "tran") || isWord(toks[i + 1], "transaction")))
        return skipWords(i + 2, {});
    if (isWord(t, "commit"))
        return skipWords(i + 1, {"tran", "transaction", "work"});
    if (isWord(t, "print"))
        return statementEnd(toks, i, to);
    if (isWord(t, "begin")) {
        const size_t end = blockEnd(toks, i + 1, to);
        translateBlock(toks, i + 1, end, cx, batch, conditions);
        return end + 1;
    }
    if (isWord(t, "else") || isWord(t, "end"))
        fail(t.text.toUpper() + QStringLiteral(" without IF or BEGIN"), t.pos);
    if (isWord(t, "while"))
        return translateWhile(toks, i, to, cx, batch, conditions);
    if (isWord(t, "break") || isWord(t, "continue")) {
        if (cx.loops.empty())
            fail(t.text.toUpper() + QStringLiteral(" outside WHILE"), t.pos);
        if (isWord(t, "break"))
            cx.loops.back().exits.push_back(addFlow(Statement::Kind::Jump, -1, t.pos, batch, conditions));
        else
            addFlow(Statement::Kind::Jump, cx.loops.back().top, t.pos, batch, conditions);
        return i + 1;
    }
    // RETURN [value]: the batch ends here; a batch has no caller for the value.
    if (isWord(t, "return")) {
        addFlow(Statement::Kind::Return, -1, t.pos, batch, conditions);
        return statementEnd(toks, i, to);
    }
    if (isWord(t, "raiserror")) {
        const size_t end = statementEnd(toks, i, to);
        translateRaise(std::vector<Token>(toks.begin() + long(i), toks.begin() + long(end)), cx, batch, conditions);
        return end;
    }
    if (isWord(t, "if")) {
        const size_t end = conditionEnd(toks, i, to);
        // The condition is read once, into a flag of the batch.
        const QString holds = setFlag("if", caseOf(toks, i + 1, end, "1", "0"), t.pos, cx, batch, conditions);
        size_t next = translateUnit(toks, end, to, cx, batch, conditions + QStringList{holds});
        while (next < to && toks[next].kind == Tk::Semicolon)
            ++next;
        if (next < to && isWord(toks[next], "else")) {
            const int p = toks[next].pos;
            const QString otherwise = setFlag("if",
                                              {tokenAt(Tk::Number, QStringLiteral("1"), p), tokenAt(Tk::Op, QStringLiteral("-"), p),
                                               tokenAt(Tk::Variable, holds, p)},
                                              p, cx, batch, conditions);
            next = translateUnit(toks, next + 1, to, cx, batch, conditions + QStringList{otherwise});
        }
        return next;
    }
    const size_t end = statementEnd(toks, i, to);
    const size_t before = batch.statements.size();
    translateStatement(std::vector<Token>(toks.begin() + long(i), toks.begin() + long(end)), cx, batch);
    conditionAll(batch, before, conditions);
    return end;
}

}  // namespace syntax

Batch translate(const QString &tsql, const SchemaInfo &schema)
{
    Batch batch;
    std::vector<Token> toks = tokenize(tsql, &batch.parameterCount);
    mapQualifiedNames(toks, schema);
    Context cx{schema, {}, true, nullptr};
    translateBlock(toks, 0, toks.size(), cx, batch, {});
    return batch;
}

std::shared_ptr<const Batch> translateKept(const QString &tsql, const SchemaInfo &schema)
{
    if (std::shared_ptr<const Batch> kept = schema.translations.find(tsql))
        return kept;
    auto batch = std::make_shared<const Batch>(translate(tsql, schema));
    schema.translations.keep(tsql, batch);
    return batch;
}

TranslationCache &TranslationCache::operator=(const TranslationCache &other)
{
    if (this != &other) {
        std::lock_guard lock(m_mutex);
        m_batches.clear();
        m_order.clear();
    }
    return *this;
}

std::shared_ptr<const Batch> TranslationCache::find(const QString &tsql) const
{
    std::lock_guard lock(m_mutex);
    return m_batches.value(tsql);
}

void TranslationCache::keep(const QString &tsql, std::shared_ptr<const Batch> batch) const
{
    std::lock_guard lock(m_mutex);
    if (m_batches.contains(tsql))
        return;
    if (m_order.size() >= kCapacity)
        m_batches.remove(m_order.takeFirst());
    m_batches.insert(tsql, std::move(batch));
    m_order.append(tsql);
}

}  // namespace sql
