/*
 * Puts a level counter into recursive common tables, working in place on a statement's nodes.
 * limitRecursion reads the limit, then walks the WITH list from the left: it splits a body into
 * members, asks referenceTo whether one reads the table itself, and takes the columns from the
 * list after the name or from selectListNames. A table that qualifies is replaced by two, the
 * counting one and one under the old name that leaves the counter out. Other tables stay as they
 * are, and a form the walk does not know ends it without an error.
 */
#include "server/sql/SqlSyntax.h"

// A recursive common table stops, as on SQL Server, after 100 levels or the
// number OPTION (MAXRECURSION n) gives (0: none): SQLite would go on. The
// table counts its levels in a column of its own, under another name, and
// a common table of the query's name passes its columns on:
//
//   WITH r (n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 200)
//   WITH "lark levels r" (n, "lark level") AS (SELECT 1, 0 UNION ALL
//        SELECT n + 1, tsql_recursion_level("lark levels r"."lark level" + 1, 100)
//        FROM "lark levels r" WHERE n < 200), r (n) AS (SELECT n FROM "lark levels r")
namespace sql::syntax {

namespace {

const char *const kLevel = "lark level";

// Keywords are excluded so that one that follows a table is not taken for its alias.
bool isName(const Node &n) { return !n.group && (n.tok.kind == Tk::Ident || n.tok.kind == Tk::Quoted) && !isKeyword(n.tok); }

// The end of the select list of a member that begins with SELECT.
size_t selectListEnd(const std::vector<Node> &member)
{
    // Starts after SELECT. When nothing ends the list, as in SELECT 1, the result is
    // member.size(), so the level goes at the very end.
    size_t k = 1;
    while (k < member.size() && !endsSelectList(member[k]))
        ++k;
    return k;
}

}  // namespace

// An item's name is its last node, which covers "a", "t.a" and "expr AS a". The result is all or
// nothing: SELECT g, a + 1 AS b gives g and b, while SELECT g, a + 1 gives an empty list, which
// callers take as "not known".
QStringList selectListNames(const std::vector<Node> &member)
{
    QStringList names;
    std::vector<Node> item;
    const size_t end = selectListEnd(member);
    // The pass with k == end closes the last item, which has no comma after it; member[end] itself
    // is not read.
    for (size_t k = 1; k <= end; ++k) {
        if (k < end && !(!member[k].group && member[k].tok.kind == Tk::Comma)) {
            item.push_back(member[k]);
            continue;
        }
        if (item.empty() || !isName(item.back()))
            return {};
        if (item.size() >= 2 && !item[item.size() - 2].group && item[item.size() - 2].tok.kind == Tk::Op
            && item[item.size() - 2].tok.text == u"=")
            return {};  // name = expr: SQLite knows no such alias
        names << item.back().tok.text;
        item.clear();
    }
    return names;
}

namespace {

// The position of the member's reference to the table `name` in its FROM
// or a JOIN, or npos.
size_t referenceTo(const std::vector<Node> &member, const QString &name)
{
    // Only the member's own nodes are searched, not those inside groups, and the node before
    // decides whether a name stands for a table. The test for a dot keeps "r.n" after a comma from
    // counting as the table r.
    for (size_t k = 1; k < member.size(); ++k) {
        const Node &n = member[k];
        const Node &before = member[k - 1];
        if (isName(n) && n.tok.text.compare(name, Qt::CaseInsensitive) == 0 && !before.group
            && (isWord(before.tok, "from") || isWord(before.tok, "join") || before.tok.kind == Tk::Comma)
            && !(k + 1 < member.size() && !member[k + 1].group && member[k + 1].tok.kind == Tk::Dot))
            return k;
    }
    return std::string::npos;
}

}  // namespace

void limitRecursion(std::vector<Node> &nodes)
{
    if (nodes.empty() || nodes[0].group || !isWord(nodes[0].tok, "with"))
        return;
    int limit = 100;
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        if (nodes[i].group || !isWord(nodes[i].tok, "option") || !nodes[i + 1].group)
            continue;
        const auto &k = nodes[i + 1].kids;
        for (size_t j = 0; j + 1 < k.size(); ++j)
            if (!k[j].group && isWord(k[j].tok, "maxrecursion") && !k[j + 1].group && k[j + 1].tok.kind == Tk::Number) {
                bool ok = false;
                limit = k[j + 1].tok.text.toInt(&ok);
                // toInt gives 0 when it fails, as for 1.5, so ok has to be tested before 0 can
                // mean "no limit".
                if (!ok || limit < 0 || limit > 32767)
                    fail(QStringLiteral("MAXRECURSION other than 0 to 32767"), k[j + 1].tok.pos);
            }
    }
    if (limit == 0)
        return;
    // i stands on the name of a common table at the top of the loop, with at least two nodes after
    // it.
    size_t i = 1;
    while (i + 2 < nodes.size() && isName(nodes[i])) {
        size_t as = i + 1;
        // A group right after the name is the column list; one with a prefix or a CASE block is
        // not.
        const bool listed = nodes[as].group && !nodes[as].caseBlock && nodes[as].prefix.isEmpty();
        if (listed)
            ++as;
        if (as + 1 >= nodes.size() || nodes[as].group || !isWord(nodes[as].tok, "as") || !nodes[as + 1].group)
            return;
        const size_t bodyAt = as + 1;
        const size_t next = bodyAt + 1;
        // A comma after the body means another common table follows; otherwise the main query
        // starts at next.
        const bool more = next < nodes.size() && !nodes[next].group && nodes[next].tok.kind == Tk::Comma;
        const QString name = nodes[i].tok.text;
        // The members of the body, between UNION ALLs.
        std::vector<std::vector<Node>> members(1);
        // This refers into nodes, so it must not be used once the erase below has run.
        const auto &body = nodes[bodyAt].kids;
        for (size_t k = 0; k < body.size(); ++k) {
            if (!body[k].group && isWord(body[k].tok, "union") && k + 1 < body.size() && isWord(body[k + 1].tok, "all")) {
                members.emplace_back();
                ++k;
                continue;
            }
            members.back().push_back(body[k]);
        }
        // One member that reads the table makes it recursive, but every member must begin with
        // SELECT, since the level is added to each select list.
        bool recursive = false, plain = true;
        for (const auto &m : members) {
            recursive = recursive || referenceTo(m, name) != std::string::npos;
            plain = plain && !m.empty() && !m[0].group && isWord(m[0].tok, "select");
        }
        QStringList columns;
        if (listed) {
            for (const auto &c : splitArgs(nodes[i + 1].kids)) {
                if (c.size() != 1 || !isName(c[0]))
                    return;
                columns << c[0].tok.text;
            }
        } else if (recursive && plain) {
            // Without a column list the first member names the columns, as in any UNION.
            columns = selectListNames(members[0]);
        }
        if (!recursive || !plain || columns.isEmpty()) {
            if (!more)
                return;
            // Goes on with the name after the comma and leaves this table untouched.
            i = next + 1;
            continue;
        }
        const QString levels = QStringLiteral("lark levels ") + name;
        std::vector<Node> newBody;
        for (size_t m = 0; m < members.size(); ++m) {
            std::vector<Node> member = std::move(members[m]);
            // Both positions are taken before the member changes. The table is swapped one node
            // for one, and the level is inserted only afterwards, as that shifts what follows the
            // select list.
            const size_t ref = referenceTo(member, name);
            const size_t end = selectListEnd(member);
            std::vector<Node> level;
            if (ref == std::string::npos) {
                // A member that does not read the table starts at level 0, so the first recursive
                // step passes 0 + 1 = 1 to the function.
                level = {synth(Tk::Number, QStringLiteral("0"))};
            } else {
                Node table = synth(Tk::Quoted, levels);
                size_t alias = ref + 1;
                if (alias < member.size() && !member[alias].group && isWord(member[alias].tok, "as"))
                    ++alias;
                // SQL knows an aliased table only by its alias: FROM r AS x needs x."lark level",
                // while a bare FROM r needs the new table name in front.
                const bool aliased = alias < member.size() && isName(member[alias]);
                Node from = aliased ? member[alias] : table;
                member[ref] = table;
                level = {groupOf(QStringLiteral("tsql_recursion_level"),
                                 {from, synth(Tk::Dot, QStringLiteral(".")), synth(Tk::Quoted, QString::fromLatin1(kLevel)),
                                  synth(Tk::Op, QStringLiteral("+")), synth(Tk::Number, QStringLiteral("1")),
                                  synth(Tk::Comma, QStringLiteral(",")), synth(Tk::Number, QString::number(limit))},
                                 ValueKind::Number)};
            }
            level.insert(level.begin(), synth(Tk::Comma, QStringLiteral(",")));
            member.insert(member.begin() + long(end), level.begin(), level.end());
            if (m) {
                newBody.push_back(word(QStringLiteral("UNION")));
                newBody.push_back(word(QStringLiteral("ALL")));
            }
            newBody.insert(newBody.end(), member.begin(), member.end());
        }
        std::vector<Node> names, withLevel, selected;
        for (const QString &c : columns) {
            if (!names.empty()) {
                names.push_back(synth(Tk::Comma, QStringLiteral(",")));
                selected.push_back(synth(Tk::Comma, QStringLiteral(",")));
            }
            names.push_back(synth(Tk::Quoted, c));
            selected.push_back(synth(Tk::Quoted, c));
        }
        // The counter comes last here because it is last in every member's select list, and
        // columns are matched by position.
        withLevel = names;
        withLevel.push_back(synth(Tk::Comma, QStringLiteral(",")));
        withLevel.push_back(synth(Tk::Quoted, QString::fromLatin1(kLevel)));
        // Copied, as the erase below destroys the node. Keeping the name lets the rest of the
        // statement read the table as before.
        const Node original = nodes[i];
        std::vector<Node> passOn = {word(QStringLiteral("SELECT"))};
        passOn.insert(passOn.end(), selected.begin(), selected.end());
        passOn.push_back(word(QStringLiteral("FROM")));
        passOn.push_back(synth(Tk::Quoted, levels));
        std::vector<Node> replacement = {synth(Tk::Quoted, levels), groupOf({}, std::move(withLevel)), word(QStringLiteral("AS")),
                                         groupOf({}, std::move(newBody)), synth(Tk::Comma, QStringLiteral(",")), original,
                                         groupOf({}, std::move(names)), word(QStringLiteral("AS")), groupOf({}, std::move(passOn))};
        // Erases the name, list, AS and body but not the node at next, so r (n) AS (...) goes from
        // four nodes to nine.
        nodes.erase(nodes.begin() + long(i), nodes.begin() + long(next));
        nodes.insert(nodes.begin() + long(i), replacement.begin(), replacement.end());
        // i is now on the node that was at next: a comma leads to the next table, anything else is
        // the main query.
        i += replacement.size();
        if (i >= nodes.size() || nodes[i].group || nodes[i].tok.kind != Tk::Comma)
            return;
        ++i;
    }
}

}  // namespace sql::syntax
