#include "server/sql/SqlSyntax.h"

#include "server/sql/SqlError.h"
#include "server/sql/SqlFunctions.h"
#include "server/store/AccountSet.h"

#include <QRegularExpression>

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
                                         "execute", "create", "drop", "alter", "disable", "enable", "truncate", "merge"};
    for (const char *s : starts)
        if (isWord(t, s))
            return true;
    return false;
}

// Words that steer a batch: they end the statement before them.
bool isControlWord(const Token &t)
{
    for (const char *w : {"if", "else", "begin", "end", "while", "break", "continue", "commit", "rollback", "print",
                          "return", "raiserror", "throw", "goto"})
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
    // WITH t AS (...) is followed by the statement that reads t, which
    // decides what may follow as its own.
    bool awaitingMain = isWord(first, "with");
    const Token *main = &first;
    // A view, trigger or procedure holds statements of its own; a table or
    // an index ends where the next statement begins.
    const bool definition = (isWord(first, "create")
                             || (isWord(first, "alter") && from + 1 < to
                                 && (isWord(toks[from + 1], "view") || isWord(toks[from + 1], "procedure")
                                     || isWord(toks[from + 1], "proc") || isWord(toks[from + 1], "function")
                                     || isWord(toks[from + 1], "trigger"))))
                            && from + 1 < to
                            && !(isWord(toks[from + 1], "table") || isWord(toks[from + 1], "temp")
                                 || isWord(toks[from + 1], "index") || isWord(toks[from + 1], "unique")
                                 || isWord(toks[from + 1], "clustered") || isWord(toks[from + 1], "nonclustered"));
    // MERGE holds the words of the statements its clauses stand for; it
    // ends with its semicolon.
    if (isWord(first, "merge")) {
        for (size_t i = from; i < to; ++i) {
            depth += toks[i].kind == Tk::LParen ? 1 : toks[i].kind == Tk::RParen ? -1 : 0;
            if (depth == 0 && toks[i].kind == Tk::Semicolon)
                return i;
        }
        return to;
    }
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
        // DROP TABLE IF EXISTS t: the IF is the statement's own.
        const bool dropIfExists = isWord(first, "drop") && isWord(t, "if") && i + 1 < to && isWord(toks[i + 1], "exists");
        if (i > from && depth == 0 && !definition && cases == 0 && isControlWord(t) && !dropIfExists)
            return i;
        if (i > from && depth == 0 && startsStatementAt(toks, i, to)) {
            const Token &prev = toks[i - 1];
            bool split = !awaitingMain;
            if (awaitingMain)
                main = &t;
            awaitingMain = false;
            if (!split) {
            } else if (isWord(prev, "for") && (isWord(t, "select") || isWord(t, "update"))) {
                split = false;  // a cursor's query, FOR UPDATE of its declaration
            } else if (isWord(t, "select")) {
                if ((isWord(*main, "insert") && !sawValuesOrSelect) || isWord(prev, "union") || isWord(prev, "all")
                    || isWord(prev, "except") || isWord(prev, "intersect") || definition)
                    split = false;
            } else if (isWord(t, "set")) {
                if (isWord(*main, "update") && !sawSet)
                    split = false;
            } else if (isWord(t, "exec") || isWord(t, "execute")) {
                // INSERT ... EXEC proc, which the statement refuses.
                if (isWord(*main, "insert") && !sawValuesOrSelect)
                    split = false;
            } else if (definition) {
                split = false;
            } else if (isWord(first, "alter") && (isWord(t, "disable") || isWord(t, "enable"))) {
                split = false;  // ALTER TABLE t DISABLE|ENABLE TRIGGER name
            } else if (isWord(first, "alter") && (isWord(t, "alter") || isWord(t, "drop")) && i + 1 < to
                       && (isWord(toks[i + 1], "column") || isWord(toks[i + 1], "constraint"))) {
                split = false;  // ALTER TABLE t ALTER COLUMN c ..., DROP COLUMN|CONSTRAINT name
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
    // SQL Server's own procedures that run text or rename what the schema
    // files, the triggers and the catalogue name are not the server's.
    for (const char *system : {"sp_rename"})
        if (st.procedure.compare(QLatin1String(system), Qt::CaseInsensitive) == 0)
            fail(st.procedure, t[1].pos);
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
// texts without case and trailing blanks, dates by their instant. An
// IDENTITY column is SQLite's INTEGER PRIMARY KEY, which counts 1, 2, ...;
// one of another start or step is a plain INTEGER that `trigger` (the
// text of a temporary trigger to make after the table) numbers.
struct TypedColumns {
    QStringList conversions, changed, tooLong;
};

void collateColumns(std::vector<Token> &t, size_t open, QString *trigger = nullptr, TypedColumns *typed = nullptr)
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
            qint64 start = 1, step = 1;
            if (last > identity + 2) {
                std::vector<QString> numbers;
                QString cur;
                for (size_t k = identity + 2; k + 1 < last; ++k) {
                    if (t[k].kind == Tk::Comma) {
                        numbers.push_back(cur);
                        cur.clear();
                    } else {
                        cur += t[k].text;
                    }
                }
                numbers.push_back(cur);
                bool startOk = false, stepOk = false;
                if (numbers.size() == 2) {
                    start = numbers[0].toLongLong(&startOk);
                    step = numbers[1].toLongLong(&stepOk);
                }
                if (!startOk || !stepOk || step == 0)
                    fail(QStringLiteral("IDENTITY with a seed or increment that is no whole number"), t[identity].pos);
            }
            const bool counts = start == 1 && step == 1;
            std::vector<Token> type = {tokenAt(Tk::Ident, QStringLiteral("INTEGER"), pos)};
            if (counts)
                type.insert(type.end(), {tokenAt(Tk::Ident, QStringLiteral("PRIMARY"), pos), tokenAt(Tk::Ident, QStringLiteral("KEY"), pos)});
            else if (trigger && open >= 1 && open - 1 < t.size()) {
                QString table = t[open - 1].text, column = t[i].text;
                table.replace(u'"', QStringLiteral("\"\""));
                column.replace(u'"', QStringLiteral("\"\""));
                *trigger = QStringLiteral("CREATE TEMP TRIGGER \"%1 %2 identity\" AFTER INSERT ON \"%1\" WHEN new.\"%2\" IS NULL "
                                          "BEGIN UPDATE \"%1\" SET \"%2\" = %3 WHERE rowid = new.rowid; END")
                               .arg(table, column, nextIdentity(u'"' + table + u'"', u'"' + column + u'"', start, step));
            }
            const size_t width = type.size();
            t.erase(t.begin() + long(i) + 1, t.begin() + long(last));
            t.insert(t.begin() + long(i) + 1, type.begin(), type.end());
            if (counts) {
                // "IDENTITY(1,1) PRIMARY KEY [CLUSTERED]": the key it already is.
                int d = 0;
                for (size_t k = i + 1 + width; k < t.size(); ++k) {
                    d += t[k].kind == Tk::LParen ? 1 : t[k].kind == Tk::RParen ? -1 : 0;
                    if (d < 0 || (d == 0 && t[k].kind == Tk::Comma))
                        break;
                    if (d == 0 && k + 1 < t.size() && isWord(t[k], "primary") && isWord(t[k + 1], "key")) {
                        const size_t end = k + 2 < t.size() && (isWord(t[k + 2], "clustered") || isWord(t[k + 2], "nonclustered")) ? k + 3 : k + 2;
                        t.erase(t.begin() + long(k), t.begin() + long(end));
                        break;
                    }
                }
                // A key of the table's own on the identity alone is that key too:
                // [CONSTRAINT name] PRIMARY KEY [CLUSTERED] (id).
                d = 0;
                size_t itemBegin = i + 1;
                for (size_t k = i + 1; k < t.size(); ++k) {
                    d += t[k].kind == Tk::LParen ? 1 : t[k].kind == Tk::RParen ? -1 : 0;
                    if (d < 0)
                        break;
                    if (d == 0 && t[k].kind == Tk::Comma) {
                        itemBegin = k + 1;
                        continue;
                    }
                    if (d != 0 || k != itemBegin)
                        continue;
                    size_t key = k;
                    if (isWord(t[key], "constraint"))
                        key += 2;
                    if (key + 1 >= t.size() || !isWord(t[key], "primary") || !isWord(t[key + 1], "key"))
                        continue;
                    size_t open = key + 2;
                    if (open < t.size() && (isWord(t[open], "clustered") || isWord(t[open], "nonclustered")))
                        ++open;
                    if (open + 2 < t.size() && t[open].kind == Tk::LParen && t[open + 2].kind == Tk::RParen
                        && t[open + 1].text.compare(t[i].text, Qt::CaseInsensitive) == 0) {
                        // The item and the comma before it.
                        t.erase(t.begin() + long(itemBegin) - 1, t.begin() + long(open) + 3);
                        break;
                    }
                }
            }
            i += width;
            continue;
        }
        const QString type = t[i + 1].text.toLower();
        const bool text = texts.contains(type), date = dates.contains(type);
        if (typed && open >= 1) {
            // What the column holds as SQL Server holds it: a number of its
            // type (a decimal rounded to its scale, an int cut, a text that
            // is no number fails), a text of its length at most.
            const size_t end = pastArguments(t, i + 2);
            QString declared = type;
            for (size_t k = i + 2; k < end; ++k)
                declared += t[k].text;
            QString column = t[i].text;
            column.replace(u'"', QStringLiteral("\"\""));
            static const QSet<QString> numbers = {"numeric", "decimal", "money", "smallmoney", "int", "integer",
                                                  "bigint", "smallint", "tinyint", "bit"};
            if (type == u"datetime") {
                // In the stored form of a datetime, as the account set's
                // date columns: 1/300 s.
                typed->conversions << QStringLiteral("\"%1\" = lark_datetime(\"%1\")").arg(column);
                typed->changed << QStringLiteral("new.\"%1\" IS NOT lark_datetime(new.\"%1\") COLLATE BINARY").arg(column);
            } else if (numbers.contains(type)) {
                QString quoted = declared;
                quoted.replace(u'\'', QStringLiteral("''"));
                typed->conversions << QStringLiteral("\"%1\" = tsql_cast(\"%1\", '%2')").arg(column, quoted);
                typed->changed << QStringLiteral("new.\"%1\" IS NOT tsql_cast(new.\"%1\", '%2')").arg(column, quoted);
            } else if (text && type != u"text" && type != u"ntext" && type != u"uniqueidentifier" && end == i + 5
                       && t[i + 3].kind == Tk::Number) {
                typed->tooLong << QStringLiteral("length(rtrim(new.\"%1\", ' ')) > %2").arg(column, t[i + 3].text);
            }
        }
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
// have; the server drops them when the batch ends. The text of a trigger to
// make after the table, if its identity needs one.
QStringList nameBatchTables(std::vector<Token> &t, const Context &cx)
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
        QString trigger;
        TypedColumns typed;
        collateColumns(t, 4, &trigger, &typed);
        QStringList triggers;
        if (!trigger.isEmpty())
            triggers << trigger;
        // The values written keep the columns' types, as on SQL Server: a
        // trigger of the table's own (its name begins with the table's)
        // after each insert and update.
        QString table = t[3].text;
        table.replace(u'"', QStringLiteral("\"\""));
        for (const char *event : {"INSERT", "UPDATE"}) {
            QString body;
            if (!typed.tooLong.isEmpty())
                body += QStringLiteral("SELECT RAISE(ABORT, 'String or binary data would be truncated.') WHERE %1; ")
                            .arg(typed.tooLong.join(QStringLiteral(" OR ")));
            if (!typed.conversions.isEmpty())
                body += QStringLiteral("UPDATE \"%1\" SET %2 WHERE rowid = new.rowid AND (%3); ")
                            .arg(table, typed.conversions.join(QStringLiteral(", ")), typed.changed.join(QStringLiteral(" OR ")));
            if (body.isEmpty())
                break;
            triggers << QStringLiteral("CREATE TEMP TRIGGER \"%1 typed %2\" AFTER %3 ON \"%1\" BEGIN %4END")
                            .arg(table, QString::fromLatin1(event).toLower(), QString::fromLatin1(event), body);
        }
        return triggers;
    }
    return {};
}

// An identity column is numbered by a trigger once its row is in, so the
// row goes in without a number: its NOT NULL would refuse it.
void looseIdentityNotNull(std::vector<Token> &t)
{
    if (t.size() < 4 || !isWord(t[0], "create") || !isWord(t[1], "table"))
        return;
    size_t open = 2;
    while (open < t.size() && t[open].kind != Tk::LParen)
        ++open;
    int depth = 0;
    size_t itemStart = open + 1;
    bool identity = false;
    for (size_t i = open; i < t.size(); ++i) {
        if (t[i].kind == Tk::LParen) {
            ++depth;
        } else if (t[i].kind == Tk::RParen) {
            --depth;
        } else if (depth == 1 && t[i].kind == Tk::Comma) {
            itemStart = i + 1;
            identity = false;
        } else if (depth == 1 && isWord(t[i], "identity") && itemStart < i) {
            identity = true;
        } else if (depth == 1 && identity && i + 1 < t.size() && isWord(t[i], "not") && isWord(t[i + 1], "null")) {
            t.erase(t.begin() + long(i), t.begin() + long(i) + 2);
            --i;
        }
    }
}

// SQL Server's tools write a column's type in brackets ("[LogId] [int]
// IDENTITY (1, 1)"); SQLite would take a quoted type for the type alone and
// lose its length and identity, so the type goes in plain.
void plainColumnTypes(std::vector<Token> &t)
{
    if (t.size() < 4 || !isWord(t[0], "create") || !isWord(t[1], "table"))
        return;
    size_t open = 2;
    while (open < t.size() && t[open].kind != Tk::LParen)
        ++open;
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    int depth = 0;
    for (size_t i = open; i < t.size(); ++i) {
        if (t[i].kind == Tk::LParen)
            ++depth;
        else if (t[i].kind == Tk::RParen)
            --depth;
        if (depth == 1 && (t[i].kind == Tk::LParen || t[i].kind == Tk::Comma) && i + 2 < t.size()
            && (t[i + 1].kind == Tk::Ident || t[i + 1].kind == Tk::Quoted) && t[i + 2].kind == Tk::Quoted
            && plain.match(t[i + 2].text).hasMatch())
            t[i + 2].kind = Tk::Ident;
    }
}

// The identity column a CREATE TABLE defines, with the table's name as
// statements after it write it: @@IDENTITY reads it before the schema does.
void noteIdentity(const std::vector<Token> &t, Context &cx)
{
    if (t.size() < 4 || !isWord(t[0], "create") || !isWord(t[1], "table"))
        return;
    size_t open = 2;
    while (open < t.size() && t[open].kind != Tk::LParen)
        ++open;
    if (open >= t.size() || open < 3)
        return;
    const QString table = t[open - 1].text.toLower();
    int depth = 0;
    size_t itemStart = open + 1;
    for (size_t i = open; i < t.size(); ++i) {
        if (t[i].kind == Tk::LParen)
            ++depth;
        else if (t[i].kind == Tk::RParen)
            --depth;
        else if (depth == 1 && t[i].kind == Tk::Comma)
            itemStart = i + 1;
        else if (depth == 1 && isWord(t[i], "identity") && itemStart < i)
            cx.batchIdentityColumns.insert(table, t[itemStart].text);
    }
    // The columns' types, so that the statements after it read them as
    // numbers, texts or dates before the schema knows the table.
    size_t close = open;
    for (int d = 0; close < t.size(); ++close) {
        d += t[close].kind == Tk::LParen ? 1 : t[close].kind == Tk::RParen ? -1 : 0;
        if (d == 0)
            break;
    }
    for (auto [a, b] : splitAtCommas(t, open + 1, close)) {
        if (b < a + 2 || (t[a].kind != Tk::Ident && t[a].kind != Tk::Quoted) || (t[a + 1].kind != Tk::Ident && t[a + 1].kind != Tk::Quoted)
            || isWord(t[a], "constraint") || isWord(t[a], "primary") || isWord(t[a], "unique") || isWord(t[a], "foreign")
            || isWord(t[a], "check") || isWord(t[a], "index"))
            continue;
        QString type = t[a + 1].text;
        if (a + 2 < b && t[a + 2].kind == Tk::LParen)
            for (size_t k = a + 2; k < b; ++k) {
                type += t[k].text;
                if (t[k].kind == Tk::RParen)
                    break;
            }
        const QString column = t[a].text.toLower();
        const auto known = cx.batchColumnTypes.constFind(column);
        cx.batchColumnTypes.insert(column, known == cx.batchColumnTypes.constEnd() || known->compare(type, Qt::CaseInsensitive) == 0
                                               ? type : QString());
    }
}

// Scripts written by SQL Server's tools place tables, indexes and keys in a
// file group (ON [PRIMARY], TEXTIMAGE_ON [PRIMARY]) and add keys WITH NOCHECK;
// SQLite keeps one file and checks every key it makes.
void dropStorageClauses(std::vector<Token> &t)
{
    auto isPrimaryGroup = [&](size_t i) {
        return i + 1 < t.size() && (isWord(t[i], "on") || isWord(t[i], "textimage_on"))
               && (t[i + 1].kind == Tk::Ident || t[i + 1].kind == Tk::Quoted)
               && t[i + 1].text.compare(QLatin1String("primary"), Qt::CaseInsensitive) == 0
               && (i + 2 == t.size() || (t[i + 2].kind != Tk::LParen && t[i + 2].kind != Tk::Dot));
    };
    for (size_t i = 0; i < t.size();) {
        if (isPrimaryGroup(i))
            t.erase(t.begin() + long(i), t.begin() + long(i) + 2);
        else if (i >= 3 && i + 1 < t.size() && isWord(t[0], "alter") && isWord(t[i], "with")
                 && (isWord(t[i + 1], "nocheck") || isWord(t[i + 1], "check")))
            t.erase(t.begin() + long(i), t.begin() + long(i) + 2);
        else
            ++i;
    }
}

// An assignment of the variables `as` names from the row of `nodes`, a
// SELECT without a table or with one.
// SELECT @s = @s + Name + ',' FROM t ORDER BY Name assigns row by row on SQL
// Server: a read of a variable the statement assigns sees the value the row
// before left. Such reads become lark_fold_get(slot, @v) (the variable's own
// value before the first row); answers whether there were any.
bool readsOfAssigned(std::vector<Node> &nodes, const QStringList &variables, const Context &cx)
{
    bool any = false;
    for (Node &n : nodes) {
        if (n.group) {
            any = readsOfAssigned(n.kids, variables, cx) || any;
            continue;
        }
        if (n.tok.kind != Tk::Variable)
            continue;
        qsizetype folded = -1;
        for (qsizetype v = 0; v < variables.size() && folded < 0; ++v)
            if (variables[v].compare(n.tok.text, Qt::CaseInsensitive) == 0)
                folded = v;
        if (folded < 0)
            continue;
        const ValueKind kind = kindOfType(cx.variableTypes.value(n.tok.text));
        Node read = groupOf(QStringLiteral("lark_fold_get"),
                            {synth(Tk::Number, QString::number(folded)), synth(Tk::Comma, QStringLiteral(",")), n}, kind);
        read.kindKnown = true;
        n = std::move(read);
        any = true;
    }
    return any;
}

// After the statement is translated: each item keeps its row's value
// (lark_fold_set). SQLite works a query's columns out before it sorts the
// rows, but works them out in a window's order over a window's rows: an ORDER
// BY is given to a window too, so the rows are assigned in that order.
void keepRowValues(std::vector<Node> &nodes)
{
    size_t start = 1;
    if (start < nodes.size() && (isWord(nodes[start].tok, "distinct") || isWord(nodes[start].tok, "all")))
        ++start;
    size_t end = start;
    while (end < nodes.size() && !endsSelectList(nodes[end]))
        ++end;
    std::vector<Node> list;
    int slot = 0;
    for (size_t i = start; i < end;) {
        size_t j = i;
        while (j < end && (nodes[j].group || nodes[j].tok.kind != Tk::Comma))
            ++j;
        if (!list.empty())
            list.push_back(synth(Tk::Comma, QStringLiteral(",")));
        list.push_back(groupOf(QStringLiteral("lark_fold_set"),
                               {synth(Tk::Number, QString::number(slot++)), synth(Tk::Comma, QStringLiteral(",")),
                                groupOf({}, std::vector<Node>(nodes.begin() + long(i), nodes.begin() + long(j)))}));
        i = j + 1;
    }
    const size_t order = findWord(nodes, end, nodes.size(), "order");
    if (order < nodes.size()) {
        const size_t orderEnd = findWord(nodes, order, nodes.size(), "limit");
        list.insert(list.end(), {synth(Tk::Comma, QStringLiteral(",")), groupOf(QStringLiteral("row_number"), {}),
                                 word(QStringLiteral("OVER")),
                                 groupOf({}, std::vector<Node>(nodes.begin() + long(order), nodes.begin() + long(orderEnd)))});
    }
    nodes.erase(nodes.begin() + long(start), nodes.begin() + long(end));
    nodes.insert(nodes.begin() + long(start), list.begin(), list.end());
}

// A value given to a variable takes the variable's type, as SQL Server
// converts it: an int cuts the fraction off, a decimal rounds to its scale,
// money to four decimals, a text keeps the length declared (one character
// where none is). The batch's own variables (lark...) and the types kept as
// they come are left alone.
QString assignedType(const QString &variable, const Context &cx)
{
    if (variable.startsWith(QLatin1String("lark")))
        return {};
    QString type = cx.variableTypes.value(variable).trimmed().toLower();
    type.remove(QRegularExpression(QStringLiteral("\\s+")));
    static const QRegularExpression kept(QStringLiteral("^(int|integer|smallint|tinyint|bigint|bit|decimal|numeric|money|"
                                                        "smallmoney|float|real|datetime|smalldatetime|date|time|n?(var)?char)(\\(|$)"));
    if (!kept.match(type).hasMatch() || type.contains(QLatin1String("(max)")))
        return {};
    if (type.endsWith(QLatin1String("char")))
        type += QStringLiteral("(1)");
    return type;
}

// CAST(value AS the variable's type), or the value itself.
std::vector<Node> castToVariable(std::vector<Node> value, const QString &variable, const Context &cx)
{
    if (value.size() == 1)
        guardSubqueryValue(value[0]);
    const QString type = assignedType(variable, cx);
    if (type.isEmpty() || value.empty())
        return value;
    size_t k = 0;
    int params = 0;
    std::vector<Node> typeNodes = buildTree(tokenize(type, &params), k, false, false);
    std::vector<Node> kids = std::move(value);
    kids.push_back(word(QStringLiteral("AS")));
    kids.insert(kids.end(), std::make_move_iterator(typeNodes.begin()), std::make_move_iterator(typeNodes.end()));
    return {word(QStringLiteral("CAST")), groupOf({}, std::move(kids))};
}

void addAssign(Statement as, std::vector<Node> nodes, const Context &cx, Batch &batch)
{
    Context inner = cx;
    inner.hints = nullptr;
    processLevel(nodes, inner, false);
    if (as.folds)
        keepRowValues(nodes);
    QString out;
    emitNodes(nodes, out, as.binds);
    as.sql = out.trimmed();
    batch.statements.push_back(std::move(as));
}

// IDENTITY(type [, seed, increment]) in the list of a SELECT ... INTO numbers
// the rows the query makes, in the query's order.
void numberRowsInto(std::vector<Token> &t, size_t into)
{
    size_t order = t.size();
    int depth = 0;
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        depth += t[i].kind == Tk::LParen ? 1 : t[i].kind == Tk::RParen ? -1 : 0;
        if (depth == 0 && isWord(t[i], "order") && isWord(t[i + 1], "by"))
            order = i;
    }
    for (size_t i = 1; i + 1 < into; ++i) {
        if (!isWord(t[i], "identity") || t[i + 1].kind != Tk::LParen)
            continue;
        const int pos = t[i].pos;
        auto tok = [&](Tk kind, const QString &text) { return tokenAt(kind, text, pos); };
        const size_t close = pastArguments(t, i + 1);
        const auto args = splitAtCommas(t, i + 2, close - 1);
        if (args.size() != 1 && args.size() != 3)
            fail(QStringLiteral("IDENTITY without its type, seed and increment"), pos);
        // A seed or increment is a whole number; anything else is refused.
        auto number = [&](size_t k) -> qint64 {
            if (args.size() != 3)
                return 1;
            QString text;
            for (size_t m = args[k].first; m < args[k].second; ++m)
                text += t[m].text;
            bool ok = false;
            const qint64 v = text.toLongLong(&ok);
            if (!ok)
                fail(QStringLiteral("IDENTITY with a seed or increment that is no whole number"), pos);
            return v;
        };
        const qint64 seed = number(1), step = number(2);
        // CAST(ROW_NUMBER() OVER (ORDER BY ...) * step AS type) + (seed - step)
        std::vector<Token> n = {tok(Tk::Ident, QStringLiteral("CAST")), tok(Tk::LParen, QStringLiteral("(")),
                                tok(Tk::Ident, QStringLiteral("ROW_NUMBER")), tok(Tk::LParen, QStringLiteral("(")),
                                tok(Tk::RParen, QStringLiteral(")")), tok(Tk::Ident, QStringLiteral("OVER")),
                                tok(Tk::LParen, QStringLiteral("("))};
        n.insert(n.end(), t.begin() + long(order), t.end());
        n.insert(n.end(), {tok(Tk::RParen, QStringLiteral(")")), tok(Tk::Op, QStringLiteral("*")),
                           tok(Tk::Number, QString::number(step)), tok(Tk::Ident, QStringLiteral("AS"))});
        n.insert(n.end(), t.begin() + long(args[0].first), t.begin() + long(args[0].second));
        n.push_back(tok(Tk::RParen, QStringLiteral(")")));
        if (seed != step)
            n.insert(n.end(), {tok(Tk::Op, seed - step < 0 ? QStringLiteral("-") : QStringLiteral("+")),
                               tok(Tk::Number, QString::number(qAbs(seed - step)))});
        t.erase(t.begin() + long(i), t.begin() + long(close));
        t.insert(t.begin() + long(i), n.begin(), n.end());
        return;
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

// UPDATE TOP (n) t SET ... [WHERE ...] and DELETE TOP (n) [FROM] t [WHERE
// ...] change n of the rows the WHERE finds, any n as SQL Server takes them:
// the change is to the rows among the first n of the table's order.
void limitChange(std::vector<Token> &t)
{
    const int pos = t[0].pos;
    auto tok = [&](Tk kind, const QString &text) { return tokenAt(kind, text, pos); };
    size_t k = 2;
    std::vector<Token> count;
    if (k < t.size() && t[k].kind == Tk::LParen) {
        int depth = 0;
        for (; k < t.size(); ++k) {
            depth += t[k].kind == Tk::LParen ? 1 : t[k].kind == Tk::RParen ? -1 : 0;
            count.push_back(t[k]);
            if (depth == 0)
                break;
        }
        ++k;
    } else if (k < t.size() && (t[k].kind == Tk::Number || t[k].kind == Tk::Variable || t[k].kind == Tk::Param)) {
        count.push_back(t[k++]);
    }
    if (count.empty())
        fail(QStringLiteral("%1 TOP without a count").arg(t[0].text.toUpper()), pos);
    if (k < t.size() && isWord(t[k], "percent"))
        fail(QStringLiteral("%1 TOP ... PERCENT").arg(t[0].text.toUpper()), t[k].pos);
    const bool update = isWord(t[0], "update");
    if (!update && k < t.size() && isWord(t[k], "from"))
        ++k;
    const size_t nameStart = k;
    while (k < t.size() && (t[k].kind == Tk::Ident || t[k].kind == Tk::Quoted || t[k].kind == Tk::Dot) && !isWord(t[k], "set")
           && !isWord(t[k], "where"))
        ++k;
    const std::vector<Token> table(t.begin() + long(nameStart), t.begin() + long(k));
    if (table.empty() || (update && (k >= t.size() || !isWord(t[k], "set"))))
        fail(QStringLiteral("%1 TOP (n) of other than one table").arg(t[0].text.toUpper()), pos);
    size_t where = t.size();
    int depth = 0;
    for (size_t i = k; i < t.size(); ++i) {
        depth += t[i].kind == Tk::LParen ? 1 : t[i].kind == Tk::RParen ? -1 : 0;
        if (depth == 0 && (isWord(t[i], "from") || isWord(t[i], "join")))
            fail(QStringLiteral("%1 TOP (n) of other than one table").arg(t[0].text.toUpper()), t[i].pos);
        if (depth == 0 && isWord(t[i], "where") && where == t.size())
            where = i;
    }
    std::vector<Token> out = {t[0]};
    if (update)
        out.insert(out.end(), table.begin(), table.end());
    else
        out.push_back(tok(Tk::Ident, QStringLiteral("FROM")));
    if (!update)
        out.insert(out.end(), table.begin(), table.end());
    out.insert(out.end(), t.begin() + long(k), t.begin() + long(where));
    out.insert(out.end(), {tok(Tk::Ident, QStringLiteral("WHERE")), tok(Tk::Ident, QStringLiteral("rowid")), tok(Tk::Ident, QStringLiteral("IN")),
                           tok(Tk::LParen, QStringLiteral("(")), tok(Tk::Ident, QStringLiteral("SELECT")), tok(Tk::Ident, QStringLiteral("rowid")),
                           tok(Tk::Ident, QStringLiteral("FROM"))});
    out.insert(out.end(), table.begin(), table.end());
    out.insert(out.end(), t.begin() + long(where), t.end());
    out.push_back(tok(Tk::Ident, QStringLiteral("LIMIT")));
    out.insert(out.end(), count.begin(), count.end());
    out.push_back(tok(Tk::RParen, QStringLiteral(")")));
    t = std::move(out);
}

// SELECT DISTINCT ... ORDER BY x: SQL Server sorts the distinct rows only by
// what they show. An item of the order must be an item of the list (the same
// text, the same column with or without its table), its alias or its number.
void checkDistinctOrder(const std::vector<Token> &t)
{
    if (t.size() < 4 || !isWord(t[0], "select") || !isWord(t[1], "distinct"))
        return;
    size_t from = t.size(), order = t.size();
    int depth = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        depth += t[i].kind == Tk::LParen ? 1 : t[i].kind == Tk::RParen ? -1 : 0;
        if (depth != 0)
            continue;
        if (isWord(t[i], "union") || isWord(t[i], "except") || isWord(t[i], "intersect") || isWord(t[i], "into"))
            return;
        if (isWord(t[i], "from") && from == t.size())
            from = i;
        if (isWord(t[i], "order") && i + 1 < t.size() && isWord(t[i + 1], "by"))
            order = i;
    }
    if (order == t.size())
        return;
    size_t listStart = 2;
    // TOP n, TOP (n) [PERCENT] [WITH TIES].
    if (isWord(t[2], "top")) {
        listStart = 4;
        if (t[3].kind == Tk::LParen) {
            int d = 1;
            while (listStart < t.size() && d > 0) {
                d += t[listStart].kind == Tk::LParen ? 1 : t[listStart].kind == Tk::RParen ? -1 : 0;
                ++listStart;
            }
        }
        while (listStart < t.size() && (isWord(t[listStart], "percent") || isWord(t[listStart], "with") || isWord(t[listStart], "ties")))
            ++listStart;
    }
    const size_t listEnd = std::min(from, order);
    std::vector<std::pair<size_t, size_t>> items;
    QStringList aliases;
    for (auto [a, b] : splitAtCommas(t, listStart, listEnd)) {
        if (b - a == 1 && t[a].kind == Tk::Op && t[a].text == u"*")
            return;
        if (b - a >= 3 && t[b - 1].kind == Tk::Op && t[b - 1].text == u"*")
            return;
        // "expr AS name", "expr name", "name = expr".
        if (b - a >= 3 && t[a + 1].kind == Tk::Op && t[a + 1].text == u"=" && (t[a].kind == Tk::Ident || t[a].kind == Tk::Quoted || t[a].kind == Tk::String)) {
            aliases << t[a].text.toLower();
            a += 2;
        } else if (b - a >= 2 && (t[b - 1].kind == Tk::Ident || t[b - 1].kind == Tk::Quoted || t[b - 1].kind == Tk::String)
                   && !isKeyword(t[b - 1]) && t[b - 2].kind != Tk::Dot
                   && (isWord(t[b - 2], "as") || t[b - 2].kind == Tk::Ident || t[b - 2].kind == Tk::Quoted || t[b - 2].kind == Tk::RParen
                       || t[b - 2].kind == Tk::Number || t[b - 2].kind == Tk::String)) {
            aliases << t[b - 1].text.toLower();
            b -= isWord(t[b - 2], "as") ? 2 : 1;
        }
        items.emplace_back(a, b);
    }
    auto same = [&](std::pair<size_t, size_t> x, std::pair<size_t, size_t> y) {
        if (x.second - x.first == y.second - y.first) {
            bool equal = true;
            for (size_t k = 0; equal && k < x.second - x.first; ++k)
                equal = t[x.first + k].kind == t[y.first + k].kind
                        && t[x.first + k].text.compare(t[y.first + k].text, Qt::CaseInsensitive) == 0;
            if (equal)
                return true;
        }
        return isColumnRef(t, x) && isColumnRef(t, y) && t[x.second - 1].text.compare(t[y.second - 1].text, Qt::CaseInsensitive) == 0;
    };
    size_t orderEnd = order + 2;
    while (orderEnd < t.size() && t[orderEnd].kind != Tk::Semicolon && !isWord(t[orderEnd], "offset") && !isWord(t[orderEnd], "option")
           && !isWord(t[orderEnd], "for"))
        ++orderEnd;
    for (auto [a, b] : splitAtCommas(t, order + 2, orderEnd)) {
        while (b > a + 1 && (isWord(t[b - 1], "asc") || isWord(t[b - 1], "desc") || isWord(t[b - 2], "collate")))
            b -= isWord(t[b - 1], "asc") || isWord(t[b - 1], "desc") ? 1 : 2;
        if (b - a == 1 && (t[a].kind == Tk::Number || aliases.contains(t[a].text.toLower())))
            continue;
        if (std::none_of(items.begin(), items.end(), [&](const auto &item) { return same({a, b}, item); }))
            throw SqlError(QStringLiteral("ORDER BY items must appear in the select list if SELECT DISTINCT is specified."));
    }
}

// The first of the words from `from` on that stands outside every
// parenthesis; t.size() when there is none.
size_t topLevelWord(const std::vector<Token> &t, size_t from, std::initializer_list<const char *> words)
{
    int depth = 0;
    for (size_t i = from; i < t.size(); ++i) {
        depth += t[i].kind == Tk::LParen ? 1 : t[i].kind == Tk::RParen ? -1 : 0;
        if (depth == 0)
            for (const char *w : words)
                if (isWord(t[i], w))
                    return i;
    }
    return t.size();
}

// SET @v += 1, UPDATE t SET a -= b, SELECT @s += x: the compound
// assignments of SQL Server 2008 are the plain ones of `target op (value)`.
void expandCompoundAssignments(std::vector<Token> &t)
{
    size_t from = 0, to = t.size();
    auto topLevel = [&](size_t start, std::initializer_list<const char *> words) { return topLevelWord(t, start, words); };
    if (isWord(t[0], "set") && t.size() > 3 && t[1].kind == Tk::Variable) {
        from = 1;
    } else if (isWord(t[0], "update")) {
        from = topLevel(1, {"set"}) + 1;
        to = topLevel(from, {"from", "where", "output", "option"});
    } else if (isWord(t[0], "select") && t.size() > 3 && t[1].kind == Tk::Variable) {
        from = 1;
        to = topLevel(1, {"from", "where", "group", "order", "union"});
    } else {
        return;
    }
    if (from >= to)
        return;
    const auto items = splitAtCommas(t, from, to);
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const auto [a, b] = *it;
        size_t op = a + 1;
        while (op + 1 < b && t[op].kind == Tk::Dot)
            op += 2;
        if (op + 2 >= b || t[op].kind != Tk::Op || !QStringView(u"+-*/%&|^").contains(t[op].text)
            || t[op].text.size() != 1 || t[op + 1].kind != Tk::Op || t[op + 1].text != u"=" || t[op + 1].pos != t[op].pos + 1)
            continue;
        std::vector<Token> item(t.begin() + long(a), t.begin() + long(op));
        item.push_back(t[op + 1]);
        item.insert(item.end(), t.begin() + long(a), t.begin() + long(op));
        item.push_back(t[op]);
        item.push_back(tokenAt(Tk::LParen, QStringLiteral("("), t[op].pos));
        item.insert(item.end(), t.begin() + long(op) + 2, t.begin() + long(b));
        item.push_back(tokenAt(Tk::RParen, QStringLiteral(")"), t[op].pos));
        t.erase(t.begin() + long(a), t.begin() + long(b));
        t.insert(t.begin() + long(a), item.begin(), item.end());
    }
}

// MERGE [INTO] target [[AS] t] USING source [[AS] s] ON condition WHEN ...:
// the statements SQL Server's clauses stand for, each over the rows as the
// MERGE found them. The source's rows no target row matches are put aside
// first (SELECT ... INTO a temporary table), then the target's rows no
// source row matches are changed (WHEN NOT MATCHED BY SOURCE), then those
// that match (a DELETE before an UPDATE, so that each clause's condition
// reads the rows as they were), then the rows put aside are inserted.
void translateMerge(const std::vector<Token> &t, Context &cx, Batch &batch)
{
    const int pos = t[0].pos;
    auto tok = [&](Tk kind, const QString &text) { return tokenAt(kind, text, pos); };
    auto word = [&](const char *text) { return tokenAt(Tk::Ident, QString::fromLatin1(text), pos); };
    auto find = [&](size_t i, std::initializer_list<const char *> words) { return topLevelWord(t, i, words); };
    size_t i = 1;
    if (i < t.size() && isWord(t[i], "top"))
        fail(QStringLiteral("MERGE TOP"), t[i].pos);
    if (i < t.size() && isWord(t[i], "into"))
        ++i;
    const size_t using_ = find(i, {"using"});
    const size_t on = find(using_, {"on"});
    const size_t firstWhen = find(on, {"when"});
    if (using_ == t.size() || on == t.size() || firstWhen == t.size() || using_ == i)
        fail(QStringLiteral("MERGE without USING, ON and WHEN"), pos);
    for (const char *refused : {"output", "option"})
        if (const size_t at = find(firstWhen, {refused}); at < t.size())
            fail(QStringLiteral("MERGE ... %1").arg(t[at].text.toUpper()), t[at].pos);
    // The target: its name, and the alias its clauses read it by.
    std::vector<Token> target(t.begin() + long(i), t.begin() + long(using_));
    Token alias = target.back();
    if (target.size() >= 2 && (isWord(target[target.size() - 2], "as")
                               || (target[target.size() - 2].kind != Tk::Dot && target.back().kind != Tk::Dot))) {
        target.pop_back();
        if (isWord(target.back(), "as"))
            target.pop_back();
    }
    // The source as a table of a FROM: a name or a derived table, its alias,
    // its columns named.
    const std::vector<Token> source(t.begin() + long(using_) + 1, t.begin() + long(on));
    if (source.empty())
        fail(QStringLiteral("MERGE without a source"), t[using_].pos);
    const std::vector<Token> condition(t.begin() + long(on) + 1, t.begin() + long(firstWhen));
    struct Clause {
        enum { Matched, NotMatched, BySource } kind;
        std::vector<Token> extra;   // AND ...
        std::vector<Token> action;  // UPDATE SET ... | DELETE | INSERT ...
    };
    std::vector<Clause> clauses;
    for (size_t w = firstWhen; w < t.size();) {
        const size_t next = find(w + 1, {"when"});
        size_t k = w + 1;
        Clause c{Clause::Matched, {}, {}};
        if (k < next && isWord(t[k], "not")) {
            c.kind = Clause::NotMatched;
            ++k;
        }
        if (k >= next || !isWord(t[k], "matched"))
            fail(QStringLiteral("MERGE WHEN without MATCHED"), t[w].pos);
        ++k;
        if (k + 1 < next && isWord(t[k], "by")) {
            if (isWord(t[k + 1], "source") && c.kind == Clause::NotMatched)
                c.kind = Clause::BySource;
            else if (!isWord(t[k + 1], "target") || c.kind != Clause::NotMatched)
                fail(QStringLiteral("MERGE WHEN ... BY %1").arg(t[k + 1].text.toUpper()), t[k + 1].pos);
            k += 2;
        }
        const size_t then = find(k, {"then"});
        if (then >= next)
            fail(QStringLiteral("MERGE WHEN without THEN"), t[w].pos);
        if (k < then) {
            if (!isWord(t[k], "and"))
                fail(QStringLiteral("MERGE WHEN ... %1").arg(t[k].text), t[k].pos);
            c.extra.assign(t.begin() + long(k) + 1, t.begin() + long(then));
        }
        c.action.assign(t.begin() + long(then) + 1, t.begin() + long(next));
        if (c.action.empty())
            fail(QStringLiteral("MERGE WHEN without an action"), t[then].pos);
        const bool insert = isWord(c.action[0], "insert");
        if (insert != (c.kind == Clause::NotMatched)
            || !(insert || (isWord(c.action[0], "update") && c.action.size() > 1 && isWord(c.action[1], "set"))
                 || (isWord(c.action[0], "delete") && c.action.size() == 1)))
            fail(QStringLiteral("MERGE WHEN ... THEN %1").arg(c.action[0].text.toUpper()), c.action[0].pos);
        clauses.push_back(std::move(c));
        w = next;
    }
    auto append = [](std::vector<Token> &to, const std::vector<Token> &what) { to.insert(to.end(), what.begin(), what.end()); };
    auto paren = [&](const std::vector<Token> &what) {
        std::vector<Token> out = {tok(Tk::LParen, QStringLiteral("("))};
        append(out, what);
        out.push_back(tok(Tk::RParen, QStringLiteral(")")));
        return out;
    };
    // "target AS t" and "EXISTS (SELECT 1 FROM <from> WHERE condition)".
    std::vector<Token> targetAs = target;
    targetAs.insert(targetAs.end(), {word("AS"), alias});
    auto exists = [&](const std::vector<Token> &from) {
        std::vector<Token> inner = {word("SELECT"), tok(Tk::Number, QStringLiteral("1")), word("FROM")};
        append(inner, from);
        inner.push_back(word("WHERE"));
        append(inner, paren(condition));
        std::vector<Token> out = {word("EXISTS")};
        append(out, paren(inner));
        return out;
    };
    // A clause's own condition, and that no clause of its kind before it took the row.
    auto conditionOf = [&](size_t c) {
        std::vector<Token> out;
        for (size_t b = 0; b < c; ++b) {
            if (clauses[b].kind != clauses[c].kind)
                continue;
            if (clauses[b].extra.empty())
                fail(QStringLiteral("MERGE with a WHEN clause after one of its kind without AND"), pos);
            std::vector<Token> taken = {word("CASE"), word("WHEN")};
            append(taken, paren(clauses[b].extra));
            taken.insert(taken.end(), {word("THEN"), tok(Tk::Number, QStringLiteral("1")), word("ELSE"), tok(Tk::Number, QStringLiteral("0")),
                                       word("END"), tok(Tk::Op, QStringLiteral("=")), tok(Tk::Number, QStringLiteral("0"))});
            if (!out.empty())
                out.push_back(word("AND"));
            append(out, taken);
        }
        if (!clauses[c].extra.empty()) {
            if (!out.empty())
                out.push_back(word("AND"));
            append(out, paren(clauses[c].extra));
        }
        return out;
    };
    const int number = ++cx.hiddenVariables;
    const Token aside = tok(Tk::Ident, QStringLiteral("#lark_merge%1").arg(number));
    std::vector<std::vector<Token>> statements;
    std::vector<Token> insertColumns;
    bool inserts = false;
    for (size_t c = 0; c < clauses.size(); ++c) {
        if (clauses[c].kind != Clause::NotMatched)
            continue;
        if (inserts)
            fail(QStringLiteral("MERGE with two WHEN NOT MATCHED BY TARGET clauses"), pos);
        inserts = true;
        const std::vector<Token> &a = clauses[c].action;
        size_t k = 1;
        if (k < a.size() && a[k].kind == Tk::LParen) {
            size_t close = k;
            for (int depth = 0; close < a.size(); ++close) {
                depth += a[close].kind == Tk::LParen ? 1 : a[close].kind == Tk::RParen ? -1 : 0;
                if (depth == 0)
                    break;
            }
            if (close >= a.size())
                fail(QStringLiteral("MERGE ... THEN INSERT (... without its closing parenthesis"), a[k].pos);
            insertColumns.assign(a.begin() + long(k), a.begin() + long(close) + 1);
            k = close + 1;
        }
        if (k + 1 >= a.size() || !isWord(a[k], "values") || a[k + 1].kind != Tk::LParen || a.back().kind != Tk::RParen)
            fail(QStringLiteral("MERGE ... THEN INSERT other than VALUES (...)"), a[0].pos);
        std::vector<Token> select = {word("SELECT")};
        int n = 0;
        for (auto [b, e] : splitAtCommas(a, k + 2, a.size() - 1)) {
            if (n)
                select.push_back(tok(Tk::Comma, QStringLiteral(",")));
            select.insert(select.end(), a.begin() + long(b), a.begin() + long(e));
            select.insert(select.end(), {word("AS"), tok(Tk::Quoted, QStringLiteral("lark_c%1").arg(++n))});
        }
        select.insert(select.end(), {word("INTO"), aside, word("FROM")});
        append(select, source);
        select.insert(select.end(), {word("WHERE"), word("NOT")});
        append(select, exists(targetAs));
        if (const auto own = conditionOf(c); !own.empty()) {
            select.push_back(word("AND"));
            append(select, own);
        }
        statements.push_back(std::move(select));
    }
    // UPDATE t SET ... FROM target AS t <how> / DELETE t FROM target AS t <how>.
    auto change = [&](size_t c, const std::vector<Token> &how, const std::vector<Token> &where) {
        const std::vector<Token> &a = clauses[c].action;
        std::vector<Token> out = {a[0], alias};
        if (isWord(a[0], "update"))
            out.insert(out.end(), a.begin() + 1, a.end());
        out.push_back(word("FROM"));
        append(out, targetAs);
        append(out, how);
        std::vector<Token> all = where;
        if (const auto own = conditionOf(c); !own.empty()) {
            if (!all.empty())
                all.push_back(word("AND"));
            append(all, own);
        }
        if (!all.empty()) {
            out.push_back(word("WHERE"));
            append(out, all);
        }
        statements.push_back(std::move(out));
    };
    for (size_t c = 0; c < clauses.size(); ++c)
        if (clauses[c].kind == Clause::BySource && isWord(clauses[c].action[0], "delete")) {
            std::vector<Token> none = {word("NOT")};
            append(none, exists(source));
            change(c, {}, none);
        }
    for (size_t c = 0; c < clauses.size(); ++c)
        if (clauses[c].kind == Clause::BySource && isWord(clauses[c].action[0], "update")) {
            std::vector<Token> none = {word("NOT")};
            append(none, exists(source));
            change(c, {}, none);
        }
    std::vector<Token> join = {word("JOIN")};
    append(join, source);
    join.push_back(word("ON"));
    append(join, paren(condition));
    for (const char *kind : {"delete", "update"})
        for (size_t c = 0; c < clauses.size(); ++c)
            if (clauses[c].kind == Clause::Matched && isWord(clauses[c].action[0], kind))
                change(c, join, {});
    if (inserts) {
        std::vector<Token> insert = {word("INSERT"), word("INTO")};
        append(insert, target);
        append(insert, insertColumns);
        insert.insert(insert.end(), {word("SELECT"), tok(Tk::Op, QStringLiteral("*")), word("FROM"), aside});
        statements.push_back(std::move(insert));
        statements.push_back({word("DROP"), word("TABLE"), aside});
    }
    // @@ROWCOUNT after the MERGE counts the rows all its clauses changed.
    const QString counted = QStringLiteral("lark_merge_rows%1").arg(number);
    translateStatement({word("DECLARE"), tok(Tk::Variable, counted), word("int"), tok(Tk::Op, QStringLiteral("=")),
                        tok(Tk::Number, QStringLiteral("0"))},
                       cx, batch);
    for (auto &st : statements) {
        const bool changes = !(isWord(st[0], "select") || isWord(st[0], "drop"));
        translateStatement(std::move(st), cx, batch);
        if (changes)
            translateStatement({word("SET"), tok(Tk::Variable, counted), tok(Tk::Op, QStringLiteral("=")), tok(Tk::Variable, counted),
                                tok(Tk::Op, QStringLiteral("+")), tok(Tk::Global, QStringLiteral("ROWCOUNT"))},
                               cx, batch);
    }
    translateStatement({word("SELECT"), tok(Tk::Variable, QString::fromLatin1(kRowsVariable)), tok(Tk::Op, QStringLiteral("=")),
                        tok(Tk::Variable, counted)},
                       cx, batch);
}

// INSERT, UPDATE or DELETE ... OUTPUT inserted.x, deleted.y, ...: the rows
// the statement wrote (a DELETE's as they were) come back as a query's do,
// by SQLite's RETURNING. Its list is read as a select list of the table's
// columns. OUTPUT ... INTO, and an UPDATE's deleted values, which RETURNING
// does not keep, are refused by name.
bool translateOutput(std::vector<Token> &t, Context &cx, Batch &batch)
{
    const bool insert = isWord(t[0], "insert"), update = isWord(t[0], "update"), remove = isWord(t[0], "delete");
    if (!insert && !update && !remove)
        return false;
    size_t output = 0;
    int depth = 0;
    for (size_t i = 1; i < t.size() && !output; ++i) {
        depth += t[i].kind == Tk::LParen ? 1 : t[i].kind == Tk::RParen ? -1 : 0;
        if (depth == 0 && isWord(t[i], "output"))
            output = i;
    }
    if (!output)
        return false;
    size_t end = output + 1;
    depth = 0;
    for (; end < t.size(); ++end) {
        depth += t[end].kind == Tk::LParen ? 1 : t[end].kind == Tk::RParen ? -1 : 0;
        if (depth != 0)
            continue;
        if (isWord(t[end], "into"))
            fail(QStringLiteral("OUTPUT ... INTO"), t[end].pos);
        const bool closes = insert ? (isWord(t[end], "values") || isWord(t[end], "select") || isWord(t[end], "default")
                                      || isWord(t[end], "exec") || isWord(t[end], "execute") || isWord(t[end], "with"))
                                   : (isWord(t[end], "from") || isWord(t[end], "where"));
        if (closes)
            break;
    }
    if (end == output + 1)
        fail(QStringLiteral("OUTPUT without columns"), t[output].pos);
    std::vector<Token> list = {tokenAt(Tk::Ident, QStringLiteral("SELECT"), t[output].pos)};
    for (size_t i = output + 1; i < end; ++i) {
        const bool prefix = i + 1 < end && t[i + 1].kind == Tk::Dot
                            && (isWord(t[i], "inserted") || isWord(t[i], "deleted"));
        if (prefix) {
            if (isWord(t[i], "deleted") ? !remove : remove)
                fail(QStringLiteral("OUTPUT %1. of %2").arg(t[i].text.toLower(), t[0].text.toUpper()), t[i].pos);
            ++i;  // the dot
            continue;
        }
        list.push_back(t[i]);
    }
    // A decimal column comes back rounded to its scale, as it is stored on
    // SQL Server.
    static const QRegularExpression decimal(QStringLiteral("^\\s*(decimal|numeric)\\s*\\(\\s*(\\d+)\\s*,\\s*(\\d+)\\s*\\)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto items = splitAtCommas(list, 1, list.size());
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const Token column = list[it->first];
        if (it->second != it->first + 1 || (column.kind != Tk::Ident && column.kind != Tk::Quoted) || isKeyword(column))
            continue;
        const auto m = decimal.match(declaredColumnType(cx, column.text));
        if (!m.hasMatch())
            continue;
        const int at = column.pos;
        const std::vector<Token> cast = {tokenAt(Tk::Ident, QStringLiteral("CAST"), at), tokenAt(Tk::LParen, QStringLiteral("("), at), column,
                                         tokenAt(Tk::Ident, QStringLiteral("AS"), at), tokenAt(Tk::Ident, m.captured(1), at),
                                         tokenAt(Tk::LParen, QStringLiteral("("), at), tokenAt(Tk::Number, m.captured(2), at),
                                         tokenAt(Tk::Comma, QStringLiteral(","), at), tokenAt(Tk::Number, m.captured(3), at),
                                         tokenAt(Tk::RParen, QStringLiteral(")"), at), tokenAt(Tk::RParen, QStringLiteral(")"), at),
                                         tokenAt(Tk::Ident, QStringLiteral("AS"), at), tokenAt(Tk::Quoted, column.text, at)};
        list.erase(list.begin() + long(it->first));
        list.insert(list.begin() + long(it->first), cast.begin(), cast.end());
    }
    t.erase(t.begin() + long(output), t.begin() + long(end));
    Batch change;
    translateStatement(t, cx, change);
    Batch rows;
    Context inner = cx;
    translateStatement(std::move(list), inner, rows);
    if (change.statements.empty() || rows.statements.size() != 1)
        fail(QStringLiteral("OUTPUT of this statement"), t[0].pos);
    Statement &st = change.statements.back();
    Statement &query = rows.statements.back();
    static const QRegularExpression select(QStringLiteral("^\\s*SELECT\\s"), QRegularExpression::CaseInsensitiveOption);
    if (st.kind != Statement::Kind::Command || !st.createTable.isEmpty() || !select.match(query.sql).hasMatch())
        fail(QStringLiteral("OUTPUT of this statement"), t[0].pos);
    st.sql += QStringLiteral(" RETURNING ") + query.sql.mid(select.match(query.sql).capturedLength());
    st.binds.insert(st.binds.end(), query.binds.begin(), query.binds.end());
    st.typeHints = query.typeHints;
    st.kind = Statement::Kind::Query;
    for (Statement &s : change.statements)
        batch.statements.push_back(std::move(s));
    return true;
}

void translateStatement(std::vector<Token> t, Context &cx, Batch &batch)
{
    checkDistinctOrder(t);
    expandCompoundAssignments(t);
    // WITH c AS (...) UPDATE c ...: SQLite changes no common table's rows.
    if (isWord(t[0], "with")) {
        QSet<QString> names;
        int depth = 0;
        for (size_t i = 1; i < t.size(); ++i) {
            depth += t[i].kind == Tk::LParen ? 1 : t[i].kind == Tk::RParen ? -1 : 0;
            if (depth != 0)
                continue;
            if ((t[i].kind == Tk::Ident || t[i].kind == Tk::Quoted) && (i == 1 || t[i - 1].kind == Tk::Comma))
                names.insert(t[i].text.toLower());
            if (isWord(t[i], "update") || isWord(t[i], "delete") || isWord(t[i], "insert")) {
                size_t target = i + 1;
                if (target < t.size() && (isWord(t[target], "from") || isWord(t[target], "into")))
                    ++target;
                if (target < t.size() && names.contains(t[target].text.toLower()))
                    fail(QStringLiteral("%1 of a common table").arg(t[i].text.toUpper()), t[target].pos);
                break;
            }
        }
    }
    if (isWord(t[0], "merge")) {
        translateMerge(t, cx, batch);
        return;
    }
    if (translateOutput(t, cx, batch))
        return;
    const int pos = t.front().pos;
    // A batch is one transaction that a failed statement rolls back; it
    // does not wait.
    if (isWord(t[0], "waitfor"))
        fail(t[0].text.toUpper(), pos);
    // The server's procedures and functions are its own code: a script
    // neither makes, changes nor drops one, nor a trigger in T-SQL (CREATE
    // TRIGGER name ON table ... AS), which SQLite cannot run.
    if ((isWord(t[0], "create") || isWord(t[0], "alter") || isWord(t[0], "drop")) && t.size() > 2) {
        const bool routine = isWord(t[1], "procedure") || isWord(t[1], "proc") || isWord(t[1], "function");
        size_t name = 2;
        while (name + 2 < t.size() && t[name + 1].kind == Tk::Dot)
            name += 2;
        const bool tsqlTrigger = isWord(t[1], "trigger") && !isWord(t[0], "drop")
                                 && (isWord(t[0], "alter") || (name + 1 < t.size() && isWord(t[name + 1], "on")));
        if (routine || tsqlTrigger)
            fail(t[0].text.toUpper() + u' ' + t[1].text.toUpper(), pos);
    }
    // ALTER VIEW is the view made again.
    if (isWord(t[0], "alter") && t.size() > 3 && isWord(t[1], "view")) {
        size_t name = 2;
        while (name + 2 < t.size() && t[name + 1].kind == Tk::Dot)
            name += 2;
        std::vector<Token> drop(t.begin(), t.begin() + long(name) + 1);
        drop[0] = tokenAt(Tk::Ident, QStringLiteral("DROP"), pos);
        translateStatement(std::move(drop), cx, batch);
        t[0] = tokenAt(Tk::Ident, QStringLiteral("CREATE"), pos);
    }
    // UPDATE ... SET @v = col = expr walks the rows in the table's order,
    // carrying the variable from row to row; SQLite's UPDATE has no such
    // variable.
    if (isWord(t[0], "update")) {
        int depth = 0;
        bool inSet = false;
        for (size_t k = 0; k + 1 < t.size(); ++k) {
            depth += t[k].kind == Tk::LParen ? 1 : t[k].kind == Tk::RParen ? -1 : 0;
            if (depth != 0)
                continue;
            if (isWord(t[k], "set"))
                inSet = true;
            else if (isWord(t[k], "from") || isWord(t[k], "where"))
                inSet = false;
            else if (inSet && (isWord(t[k - 1], "set") || t[k - 1].kind == Tk::Comma) && t[k].kind == Tk::Variable
                     && t[k + 1].kind == Tk::Op && t[k + 1].text == u"=")
                fail(QStringLiteral("UPDATE ... SET @%1 = (a variable assigned row by row)").arg(t[k].text), t[k].pos);
        }
    }
    // INSERT ... EXEC proc: a procedure's rows go to the client, not into
    // a table.
    if (isWord(t[0], "insert")) {
        int depth = 0;
        for (const Token &k : t) {
            depth += k.kind == Tk::LParen ? 1 : k.kind == Tk::RParen ? -1 : 0;
            if (depth == 0 && (isWord(k, "exec") || isWord(k, "execute")))
                fail(QStringLiteral("INSERT ... EXEC"), k.pos);
        }
    }
    if (translateCursorStatement(t, cx, batch))
        return;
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
    plainColumnTypes(t);
    noteIdentity(t, cx);
    looseIdentityNotNull(t);
    if (const QStringList triggers = nameBatchTables(t, cx); !triggers.isEmpty()) {
        translateStatement(std::move(t), cx, batch);
        for (const QString &trigger : triggers) {
            Statement st;
            st.kind = Statement::Kind::Command;
            st.position = pos;
            st.sql = trigger;
            batch.statements.push_back(std::move(st));
        }
        return;
    }
    // A collation named in a query sorts as SQL Server's of that name; the
    // columns a statement defines keep the server's own, which every
    // connection to the file knows.
    const bool defines = isWord(t[0], "create") || isWord(t[0], "alter");
    for (size_t i = 0; i + 1 < t.size(); ++i)
        if (isWord(t[i], "collate") && t[i + 1].kind == Tk::Ident)
            t[i + 1].text = defines ? QStringLiteral("LARKTEXT") : sqliteCollation(t[i + 1].text);
    if (defines)
        dropStorageClauses(t);
    if ((isWord(t[0], "update") || isWord(t[0], "delete")) && t.size() > 1 && isWord(t[1], "top"))
        limitChange(t);
    if (hasOldOuterJoin(t))
        t = rewriteOldOuterJoins(t, cx.schema);
    if (hasXmlPath(t))
        t = rewriteXmlPath(std::move(t));
    if (hasRollup(t))
        t = rewriteRollup(t);
    // SELECT ... INTO table FROM ... makes the table from the query's rows.
    if (size_t into = selectInto(t); into > 0) {
        numberRowsInto(t, into);
        into = selectInto(t);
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
        // A value for the identity of a table the batch made is SQL
        // Server's error unless IDENTITY_INSERT lets it in.
        const QString table = i < t.size() ? t[i].text.toLower() : QString();
        const auto identity = cx.batchIdentityColumns.constFind(table);
        if (identity != cx.batchIdentityColumns.constEnd() && !cx.identityInsert.contains(table) && i + 1 < t.size()
            && t[i + 1].kind == Tk::LParen) {
            for (size_t k = i + 2; k < t.size() && t[k].kind != Tk::RParen; ++k)
                if ((t[k].kind == Tk::Ident || t[k].kind == Tk::Quoted) && t[k].text.compare(*identity, Qt::CaseInsensitive) == 0)
                    throw SqlError(QStringLiteral("Cannot insert explicit value for identity column in table '%1' when "
                                                  "IDENTITY_INSERT is set to OFF.")
                                       .arg(t[i].text));
        }
    }
    // SET ROWCOUNT n and SET DATEFIRST n keep their value in a variable of
    // the batch's own, from there on; `check` (a function) refuses a value
    // the setting cannot take.
    auto setBatchVariable = [&](const char *variable, const QString &check) {
        Statement as;
        as.kind = Statement::Kind::Assign;
        as.position = pos;
        as.variables << QString::fromLatin1(variable);
        size_t k = 2;
        std::vector<Node> value = buildTree(t, k, false, false);
        if (!check.isEmpty()) {
            Context inner = cx;
            inner.hints = nullptr;
            processLevel(value, inner, false);
            value = {groupOf(check, std::move(value), ValueKind::Number)};
        }
        value.insert(value.begin(), word(QStringLiteral("SELECT")));
        addAssign(std::move(as), std::move(value), cx, batch);
    };
    // SET ROWCOUNT n caps the rows the batch's queries answer (0 lifts the cap).
    if (isWord(t[0], "set") && t.size() >= 3 && isWord(t[1], "rowcount")) {
        setBatchVariable(kRowCountVariable, {});
        return;
    }
    // SET DATEFIRST n: the first day of the week for DATEPART(weekday) and
    // DATEPART(week).
    if (isWord(t[0], "set") && t.size() >= 3 && isWord(t[1], "datefirst")) {
        if (t.size() == 3 && t[2].kind == Tk::Number && (t[2].text.toInt() < 1 || t[2].text.toInt() > 7))
            throw SqlError(QStringLiteral("SET DATEFIRST %1: the first day of the week is 1 (Monday) through 7 (Sunday)").arg(t[2].text));
        // A value outside 1 to 7 fails the statement.
        setBatchVariable(kDateFirstVariable, QStringLiteral("tsql_datefirst"));
        return;
    }
    // Settings that change what a statement answers hold for the statements
    // after them in the batch; CONCAT_NULL_YIELDS_NULL OFF is not kept.
    if (isWord(t[0], "set") && t.size() >= 3 && t[1].kind == Tk::Ident && (isWord(t.back(), "on") || isWord(t.back(), "off"))) {
        const bool off = isWord(t.back(), "off");
        for (size_t k = 1; k + 1 < t.size(); ++k) {
            if (isWord(t[k], "ansi_nulls"))
                cx.ansiNullsOff = off;
            else if (isWord(t[k], "ansi_warnings"))
                cx.ansiWarningsOff = off;
            else if (isWord(t[k], "concat_null_yields_null") && off)
                fail(QStringLiteral("SET CONCAT_NULL_YIELDS_NULL OFF"), t[k].pos);
            else if (isWord(t[k], "ansi_defaults") && off)
                fail(QStringLiteral("SET ANSI_DEFAULTS OFF"), t[k].pos);
        }
    }
    // SET IDENTITY_INSERT t ON|OFF, for the statements after it.
    if (isWord(t[0], "set") && t.size() >= 4 && isWord(t[1], "identity_insert")) {
        const QString table = t[t.size() - 2].text.toLower();
        if (isWord(t.back(), "on"))
            cx.identityInsert.insert(table);
        else
            cx.identityInsert.remove(table);
    }
    // Texts are read as dates month first: a day first order is not kept.
    if (isWord(t[0], "set") && t.size() >= 3 && isWord(t[1], "dateformat") && !isWord(t[2], "mdy") && !isWord(t[2], "ymd"))
        fail(QStringLiteral("SET DATEFORMAT %1").arg(t[2].text), t[1].pos);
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
        // SQLite changes a column's type only by making the table again,
        // and drops no constraint of its own.
        if (!table.isEmpty() && i + 1 < t.size() && (isWord(t[i], "alter") || isWord(t[i], "drop"))
            && (isWord(t[i + 1], "column") || isWord(t[i + 1], "constraint")))
            fail(QStringLiteral("ALTER TABLE ... %1 %2").arg(t[i].text.toUpper(), t[i + 1].text.toUpper()), t[i].pos);
        // ADD CONSTRAINT k PRIMARY KEY|UNIQUE [CLUSTERED] (columns), ...: SQLite
        // adds no key to a table it has made; a unique index of the key's name
        // keeps the same rows out. Other constraints are refused by name.
        if (!table.isEmpty() && i + 1 < t.size() && isWord(t[i], "add") && isWord(t[i + 1], "constraint")) {
            const std::vector<Token> tableName(t.begin() + 2, t.begin() + long(i));
            for (auto [a, b] : splitAtCommas(t, i + 1, t.size())) {
                if (a + 2 >= b || !isWord(t[a], "constraint"))
                    fail(QStringLiteral("ALTER TABLE ... ADD with a constraint and a column"), pos);
                const Token name = t[a + 1];
                size_t k = a + 2;
                const bool key = isWord(t[k], "primary") && k + 1 < b && isWord(t[k + 1], "key");
                if (!key && !isWord(t[k], "unique"))
                    fail(QStringLiteral("ALTER TABLE ... ADD CONSTRAINT ... %1").arg(t[k].text.toUpper()), t[k].pos);
                k += key ? 2 : 1;
                while (k < b && (isWord(t[k], "clustered") || isWord(t[k], "nonclustered")))
                    ++k;
                if (k >= b || t[k].kind != Tk::LParen)
                    fail(QStringLiteral("ALTER TABLE ... ADD CONSTRAINT without its columns"), name.pos);
                std::vector<Token> index = {tokenAt(Tk::Ident, QStringLiteral("CREATE"), pos),
                                            tokenAt(Tk::Ident, QStringLiteral("UNIQUE"), pos),
                                            tokenAt(Tk::Ident, QStringLiteral("INDEX"), pos), name,
                                            tokenAt(Tk::Ident, QStringLiteral("ON"), pos)};
                index.insert(index.end(), tableName.begin(), tableName.end());
                index.insert(index.end(), t.begin() + long(k), t.begin() + long(b));
                translateStatement(std::move(index), cx, batch);
            }
            return;
        }
        // ADD a, b: one ALTER of SQLite's a column, each text or date column
        // comparing as the account set's own do.
        if (!table.isEmpty() && i + 1 < t.size() && isWord(t[i], "add") && !isWord(t[i + 1], "constraint")) {
            const size_t head = i;
            for (auto [a, b] : splitAtCommas(t, i + 1, t.size())) {
                if (a < b && isWord(t[a], "column"))
                    ++a;
                std::vector<Token> column = {tokenAt(Tk::LParen, QStringLiteral("("), pos)};
                column.insert(column.end(), t.begin() + long(a), t.begin() + long(b));
                column.push_back(tokenAt(Tk::RParen, QStringLiteral(")"), pos));
                collateColumns(column, 0);
                std::vector<Token> alter(t.begin(), t.begin() + long(head) + 1);
                alter.push_back(tokenAt(Tk::Ident, QStringLiteral("COLUMN"), pos));
                alter.insert(alter.end(), column.begin() + 1, column.end() - 1);
                Statement st;
                st.kind = Statement::Kind::Command;
                st.position = pos;
                size_t k = 0;
                const std::vector<Node> nodes = buildTree(alter, k, false, false);
                QString out;
                emitNodes(nodes, out, st.binds);
                st.sql = out.trimmed();
                batch.statements.push_back(std::move(st));
            }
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
    if ((isWord(t[0], "exec") || isWord(t[0], "execute")) && t.size() > 2 && t[1].kind == Tk::LParen) {
        // EXEC (text): the text, joined as written, runs as sp_executesql
        // runs one without parameters.
        size_t close = 1;
        for (int depth = 0; close < t.size(); ++close) {
            depth += t[close].kind == Tk::LParen ? 1 : t[close].kind == Tk::RParen ? -1 : 0;
            if (depth == 0)
                break;
        }
        if (close + 1 != t.size() || close < 3)
            fail(QStringLiteral("EXEC (text) %1").arg(close + 1 < t.size() ? t[close + 1].text.toUpper() : QString()),
                 close + 1 < t.size() ? t[close + 1].pos : pos);
        const QString name = QStringLiteral("lark_dynamic%1").arg(++cx.hiddenVariables);
        translateStatement({tokenAt(Tk::Ident, QStringLiteral("DECLARE"), pos), tokenAt(Tk::Variable, name, pos),
                            tokenAt(Tk::Ident, QStringLiteral("sql_variant"), pos)},
                           cx, batch);
        std::vector<Token> assign = {tokenAt(Tk::Ident, QStringLiteral("SET"), pos), tokenAt(Tk::Variable, name, pos),
                                     tokenAt(Tk::Op, QStringLiteral("="), pos)};
        assign.insert(assign.end(), t.begin() + 2, t.begin() + long(close));
        translateStatement(std::move(assign), cx, batch);
        Statement st;
        st.kind = Statement::Kind::Exec;
        st.position = pos;
        st.procedure = QStringLiteral("sp_executesql");
        ExecArg text;
        text.isBind = true;
        text.bind.variable = name.toLower();
        st.args.push_back(std::move(text));
        batch.statements.push_back(std::move(st));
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
            std::vector<Node> nodes = castToVariable(buildTree(init, k, false, false), name, cx);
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
        std::vector<Node> nodes = castToVariable(buildTree(expr, k, false, false), t[1].text, cx);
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
                size_t end = i + 2;
                while (end < nodes.size() && (nodes[end].group || nodes[end].tok.kind != Tk::Comma) && !endsSelectList(nodes[end]))
                    ++end;
                std::vector<Node> item = castToVariable(std::vector<Node>(nodes.begin() + long(i) + 2, nodes.begin() + long(end)),
                                                        nodes[i].tok.text, cx);
                rest.insert(rest.end(), std::make_move_iterator(item.begin()), std::make_move_iterator(item.end()));
                i = end;
                continue;
            }
            if (endsSelectList(nodes[i]))
                inList = false;
            rest.push_back(nodes[i++]);
        }
        size_t listEnd = listStart;
        while (listEnd < rest.size() && !endsSelectList(rest[listEnd]))
            ++listEnd;
        std::vector<Node> list(rest.begin() + long(listStart), rest.begin() + long(listEnd));
        if (isWord(rest[0].tok, "select") && readsOfAssigned(list, as.variables, cx)) {
            std::copy(list.begin(), list.end(), rest.begin() + long(listStart));
            as.folds = true;
        }
        addAssign(std::move(as), std::move(rest), cx, batch);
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
    inner.definition = isWord(t[0], "create") || isWord(t[0], "alter");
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

Batch translate(const QString &tsql, const SchemaInfo &schema)
{
    Batch batch;
    std::vector<Token> toks = tokenize(tsql, &batch.parameterCount);
    // INFORMATION_SCHEMA.TABLES and .COLUMNS are views of the connection
    // by those names.
    for (size_t i = 0; i + 2 < toks.size(); ++i) {
        if (!isWord(toks[i], "information_schema") || toks[i + 1].kind != Tk::Dot)
            continue;
        const QString view = toks[i + 2].text.toUpper();
        if (view != u"TABLES" && view != u"COLUMNS")
            fail(QStringLiteral("INFORMATION_SCHEMA.%1").arg(view), toks[i + 2].pos);
        toks[i].kind = Tk::Quoted;
        toks[i].text = QStringLiteral("INFORMATION_SCHEMA.") + view;
        toks.erase(toks.begin() + long(i) + 1, toks.begin() + long(i) + 3);
    }
    // A batch that begins with a system procedure's name calls it, as if
    // EXEC came first ("sp_help 'Hpdan'"). SQLite's own words (VACUUM,
    // ATTACH ...) stay what they are, and refused.
    if (!toks.empty() && toks[0].kind == Tk::Ident && !isKeyword(toks[0])
        && (toks[0].text.startsWith(QLatin1String("sp_"), Qt::CaseInsensitive)
            || toks[0].text.startsWith(QLatin1String("xp_"), Qt::CaseInsensitive))
        && !isLabelAt(toks, 0, toks.size())
        && (toks.size() == 1 || toks[1].kind == Tk::String || toks[1].kind == Tk::Number || toks[1].kind == Tk::Variable
            || toks[1].kind == Tk::Param || toks[1].kind == Tk::Semicolon || toks[1].newline))
        toks.insert(toks.begin(), tokenAt(Tk::Ident, QStringLiteral("EXEC"), toks[0].pos));
    // SQL Server 2005's catalogue views are views of the connection by
    // those names too.
    for (size_t i = 0; i + 2 < toks.size(); ++i) {
        if (!isWord(toks[i], "sys") || toks[i + 1].kind != Tk::Dot || (i > 0 && toks[i - 1].kind == Tk::Dot))
            continue;
        const QString view = toks[i + 2].text.toLower();
        if (view != u"objects" && view != u"tables" && view != u"views" && view != u"procedures" && view != u"columns")
            fail(QStringLiteral("sys.%1").arg(view), toks[i + 2].pos);
        toks[i].kind = Tk::Quoted;
        toks[i].text = QStringLiteral("sys.") + view;
        toks.erase(toks.begin() + long(i) + 1, toks.begin() + long(i) + 3);
    }
    mapQualifiedNames(toks, schema);
    Context cx{schema, {}, true, nullptr};
    translateBlock(toks, 0, toks.size(), cx, batch, {});
    for (const auto &[jump, label] : cx.gotos) {
        const auto target = cx.labels.constFind(label.text.toLower());
        if (target == cx.labels.constEnd())
            throw SqlError(QStringLiteral("A GOTO statement references the label '%1' but the label has not been declared.")
                               .arg(label.text));
        batch.statements[jump].target = *target;
    }
    // Each statement's line, counted as SQL Server counts a batch's lines.
    int line = 1;
    qsizetype at = 0;
    for (Statement &st : batch.statements) {
        const qsizetype to = qBound(qsizetype(0), qsizetype(st.position) - 1, tsql.size());
        if (to < at) {
            line = 1;
            at = 0;
        }
        for (; at < to; ++at)
            if (tsql[at] == u'\n' || (tsql[at] == u'\r' && (at + 1 >= tsql.size() || tsql[at + 1] != u'\n')))
                ++line;
        st.line = line;
    }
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
