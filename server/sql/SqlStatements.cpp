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
                || (isWord(t[i + 2], "dbo") && i + 3 < t.size() && t[i + 3].kind == Tk::Dot))) {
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
                                         "execute", "create", "drop", "alter", "disable", "enable", "truncate"};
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
            } else if (isWord(first, "alter") && (isWord(t, "disable") || isWord(t, "enable"))) {
                split = false;  // ALTER TABLE t DISABLE|ENABLE TRIGGER name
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
        // Procedures here take their arguments by position only.
        if (t[i].kind == Tk::Variable && i + 1 < t.size() && t[i + 1].kind == Tk::Op && t[i + 1].text == u"=")
            fail(QStringLiteral("EXEC argument by name @%1").arg(t[i].text), t[i].pos);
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
    // CREATE [UNIQUE] [NON]CLUSTERED INDEX name ON table (columns): SQLite
    // knows no clustering, and "table (" names no function.
    const bool indexDefinition = createsIndex(t);
    if (indexDefinition)
        t.erase(std::remove_if(t.begin(), t.end(),
                               [](const Token &x) { return isWord(x, "clustered") || isWord(x, "nonclustered"); }),
                t.end());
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
    if (!(isWord(t[0], "create") && t.size() > 1 && isWord(t[1], "table")) && !indexDefinition)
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
    mapQualifiedNames(toks, schema);
    Context cx{schema, {}, true, nullptr};
    for (auto &st : splitStatements(toks))
        translateStatement(std::move(st), cx, batch);
    return batch;
}

}  // namespace sql
