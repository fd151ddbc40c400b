#include "server/sql/SqlSyntax.h"

#include "server/sql/SqlError.h"

#include <algorithm>

// The outer joins of SQL Server's older syntax, `a.x *= b.y` (every row of a)
// and `a.x =* b.y` (every row of b) in a WHERE, as the LEFT JOINs SQLite
// knows. SQL Server reads a condition of the WHERE on the inner table alone
// (the one whose rows may be missing) as part of the join, not as a filter of
// its result: "WHERE t.k *= s.k AND s.Store = 'A'" keeps every row of t, with
// the columns of s where s has a row of store A. The forms SQL Server itself
// refuses get its own error; those whose meaning cannot be kept are refused.
namespace sql::syntax {

namespace {

using Range = std::pair<size_t, size_t>;

// The operator *= or =* whose first character is at i: its two tokens touch.
bool outerOperatorAt(const std::vector<Token> &t, size_t i, bool *leftOuter = nullptr)
{
    if (i + 1 >= t.size() || t[i].kind != Tk::Op || t[i + 1].kind != Tk::Op || t[i + 1].pos != t[i].pos + 1)
        return false;
    const bool left = t[i].text == u"*" && t[i + 1].text == u"=";
    const bool right = t[i].text == u"=" && t[i + 1].text == u"*";
    if (leftOuter)
        *leftOuter = left;
    return left || right;
}

bool isName(const Token &t) { return t.kind == Tk::Quoted || (t.kind == Tk::Ident && !isKeyword(t)); }

Token tok(Tk kind, const QString &text, int pos) { return tokenAt(kind, text, pos); }

struct FromItem {
    Range tokens;
    QString table;  // lower case; empty for a derived table
    QString key;    // the alias, or the table's name, lower case
    Token label;    // what names it in the query
    bool known = false;
    QSet<QString> columns;
    int outer = -1;  // the item whose every row it joins, for an inner one
    std::vector<Range> on;
};

class Select {
public:
    Select(const std::vector<Token> &tokens, const SchemaInfo &schemaInfo) : t(tokens), schema(schemaInfo) {}

    std::vector<Token> rewrite();

private:
    void readFrom(size_t from, size_t to);
    int itemOf(const QString &qualifier) const;
    int tableOfColumn(size_t i, bool inSubquery);
    std::vector<int> references(Range r);

    const std::vector<Token> &t;
    const SchemaInfo &schema;
    std::vector<FromItem> items;
};

void Select::readFrom(size_t from, size_t to)
{
    for (auto [a, b] : splitAtCommas(t, from, to)) {
        FromItem item;
        item.tokens = {a, b};
        size_t k = a;
        if (t[k].kind == Tk::LParen) {
            k = closingParen(t, k, b) + 1;
        } else {
            if (!isName(t[k]))
                fail(QStringLiteral("*= with the table '%1'").arg(t[k].text), t[k].pos);
            while (k + 2 < b && t[k + 1].kind == Tk::Dot && isName(t[k + 2]))
                k += 2;
            item.table = t[k].text.toLower();
            item.label = t[k];
            ++k;
        }
        while (k < b) {
            if (t[k].kind == Tk::LParen) {  // a table hint: (NOLOCK)
                k = closingParen(t, k, b) + 1;
            } else if (isWord(t[k], "with") && k + 1 < b && t[k + 1].kind == Tk::LParen) {
                k = closingParen(t, k + 1, b) + 1;
            } else if (isWord(t[k], "as") && k + 1 < b && isName(t[k + 1])) {
                item.label = t[k + 1];
                k += 2;
            } else if (isName(t[k])) {
                item.label = t[k++];
            } else {
                for (size_t j = a; j < b; ++j)
                    if (isWord(t[j], "join"))
                        throw SqlError(QStringLiteral("Outer join operators cannot be specified in a query containing joined tables."));
                fail(QStringLiteral("*= beside the FROM item at '%1'").arg(t[k].text), t[k].pos);
            }
        }
        if (item.label.text.isEmpty())
            fail(QStringLiteral("*= beside a derived table without a name"), t[a].pos);
        item.key = item.label.text.toLower();
        const auto it = schema.tableColumns.constFind(item.table);
        item.known = !item.table.isEmpty() && it != schema.tableColumns.constEnd();
        if (item.known)
            item.columns = *it;
        if (itemOf(item.key) >= 0)
            fail(QStringLiteral("*= with the name '%1' given twice in FROM").arg(item.label.text), item.label.pos);
        items.push_back(std::move(item));
    }
}

int Select::itemOf(const QString &qualifier) const
{
    for (size_t n = 0; n < items.size(); ++n)
        if (items[n].key == qualifier.toLower())
            return int(n);
    return -1;
}

// The item whose column the unqualified name at i is; -1 when it is none of
// theirs (a name of an outer query, a type, a part of a date). A name of a
// subquery is taken for the subquery's own unless an inner table may have it.
int Select::tableOfColumn(size_t i, bool inSubquery)
{
    const QString name = t[i].text.toLower();
    int found = -1;
    bool unknown = false;
    for (size_t n = 0; n < items.size(); ++n) {
        if (inSubquery && items[n].outer < 0)
            continue;
        if (!items[n].known) {
            unknown = true;
        } else if (items[n].columns.contains(name)) {
            if (found >= 0 && !inSubquery)
                throw SqlError(QStringLiteral("Ambiguous column name '%1'.").arg(t[i].text));
            found = int(n);
        }
    }
    if (inSubquery && (found >= 0 || unknown))
        fail(QStringLiteral("*= beside a subquery that may read the inner table's %1").arg(t[i].text), t[i].pos);
    if (found < 0 && unknown)
        fail(QStringLiteral("*= beside the column %1 of a table it cannot tell").arg(t[i].text), t[i].pos);
    return found;
}

// The items a condition reads.
std::vector<int> Select::references(Range r)
{
    std::vector<int> out;
    auto add = [&](int n) {
        if (n >= 0 && std::find(out.begin(), out.end(), n) == out.end())
            out.push_back(n);
    };
    std::vector<size_t> subqueryEnds;  // the ends of the subqueries around i
    for (size_t i = r.first; i < r.second; ++i) {
        while (!subqueryEnds.empty() && i > subqueryEnds.back())
            subqueryEnds.pop_back();
        if (t[i].kind == Tk::LParen && i + 1 < r.second && isWord(t[i + 1], "select"))
            subqueryEnds.push_back(closingParen(t, i, r.second));
        if (!isName(t[i]) || (i > r.first && t[i - 1].kind == Tk::Dot))
            continue;
        if (i + 2 < r.second && t[i + 1].kind == Tk::Dot && isName(t[i + 2])) {
            add(itemOf(t[i].text));
            i += 2;
            continue;
        }
        const bool call = i + 1 < r.second && t[i + 1].kind == Tk::LParen;
        const bool type = i > r.first && (isWord(t[i - 1], "as") || isWord(t[i - 1], "collate"));
        if (call || type)
            continue;
        add(tableOfColumn(i, !subqueryEnds.empty()));
    }
    return out;
}

std::vector<Token> Select::rewrite()
{
    size_t from = 0, where = 0, whereEnd = t.size();
    int depth = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        depth += t[i].kind == Tk::LParen ? 1 : t[i].kind == Tk::RParen ? -1 : 0;
        if (depth != 0 || t[i].kind == Tk::LParen)
            continue;
        if (!from && isWord(t[i], "from"))
            from = i;
        else if (from && !where && isWord(t[i], "where"))
            where = i;
        else if (where && whereEnd == t.size()
                 && ((i + 1 < t.size() && (isWord(t[i], "group") || isWord(t[i], "order")) && isWord(t[i + 1], "by"))
                     || isWord(t[i], "having") || isWord(t[i], "for") || isWord(t[i], "option")))
            whereEnd = i;
    }
    for (size_t i = 0; i < t.size(); ++i)
        if (outerOperatorAt(t, i) && (!where || i < where || i >= whereEnd))
            fail(QStringLiteral("*= or =* outside the WHERE of a SELECT"), t[i].pos);
    readFrom(from + 1, where);
    // The WHERE's conditions joined by AND.
    std::vector<Range> conditions;
    size_t start = where + 1;
    int cases = 0;
    bool between = false;
    depth = 0;
    for (size_t i = where + 1; i < whereEnd; ++i) {
        depth += t[i].kind == Tk::LParen ? 1 : t[i].kind == Tk::RParen ? -1 : 0;
        if (depth != 0)
            continue;
        if (isWord(t[i], "case"))
            ++cases;
        else if (isWord(t[i], "end") && cases > 0)
            --cases;
        else if (cases == 0 && isWord(t[i], "between"))
            between = true;
        else if (cases == 0 && isWord(t[i], "or"))
            fail(QStringLiteral("*= in a WHERE with OR between its conditions"), t[i].pos);
        else if (cases == 0 && isWord(t[i], "and")) {
            if (between) {
                between = false;
                continue;
            }
            conditions.emplace_back(start, i);
            start = i + 1;
        }
    }
    conditions.emplace_back(start, whereEnd);
    // The outer joins: each inner table with the table whose rows it joins.
    std::vector<bool> joining(conditions.size(), false);
    for (size_t c = 0; c < conditions.size(); ++c) {
        auto [a, b] = conditions[c];
        size_t op = a;
        while (op < b && !outerOperatorAt(t, op))
            ++op;
        if (op == b)
            continue;
        bool leftOuter = false;
        outerOperatorAt(t, op, &leftOuter);
        auto side = [&](Range r) {
            if (!isColumnRef(t, r))
                fail(QStringLiteral("*= or =* between other than two columns"), t[op].pos);
            if (r.second - r.first == 3) {
                const int n = itemOf(t[r.first].text);
                if (n < 0)
                    fail(QStringLiteral("*= with the column of '%1', no table of its FROM").arg(t[r.first].text), t[r.first].pos);
                return n;
            }
            const int n = tableOfColumn(r.first, false);
            if (n < 0)
                throw SqlError(QStringLiteral("Invalid column name '%1'.").arg(t[r.first].text));
            return n;
        };
        const int left = side({a, op}), right = side({op + 2, b});
        const int outer = leftOuter ? left : right, inner = leftOuter ? right : left;
        if (outer == inner)
            fail(QStringLiteral("*= or =* within one table"), t[op].pos);
        if (items[size_t(inner)].outer >= 0 && items[size_t(inner)].outer != outer)
            fail(QStringLiteral("the table '%1' inner to two outer joins").arg(items[size_t(inner)].label.text), t[op].pos);
        items[size_t(inner)].outer = outer;
        items[size_t(inner)].on.push_back(conditions[c]);
        joining[c] = true;
    }
    for (size_t n = 0; n < items.size(); ++n)
        for (int o = items[n].outer, steps = 0; o >= 0; o = items[size_t(o)].outer)
            if (++steps > int(items.size()))
                fail(QStringLiteral("*= and =* joining tables both ways"), t[where].pos);
    // The other conditions: on an inner table alone they join it, with any
    // other table they are SQL Server's error, the rest filter the rows.
    std::vector<Range> filters;
    for (size_t c = 0; c < conditions.size(); ++c) {
        if (joining[c])
            continue;
        const std::vector<int> refs = references(conditions[c]);
        int inner = -1;
        for (int n : refs)
            if (items[size_t(n)].outer >= 0)
                inner = n;
        if (inner < 0) {
            filters.push_back(conditions[c]);
        } else if (refs.size() == 1) {
            items[size_t(inner)].on.push_back(conditions[c]);
        } else {
            throw SqlError(QStringLiteral("The table '%1' is an inner member of an outer-join clause. This is not allowed "
                                          "if the table also participates in a regular join clause.")
                               .arg(items[size_t(inner)].label.text));
        }
    }
    // The tables every row of which the query keeps come first, then each
    // inner table after the one it joins.
    std::vector<size_t> order;
    for (size_t n = 0; n < items.size(); ++n)
        if (items[n].outer < 0)
            order.push_back(n);
    while (order.size() < items.size())
        for (size_t n = 0; n < items.size(); ++n)
            if (items[n].outer >= 0 && std::find(order.begin(), order.end(), n) == order.end()
                && std::find(order.begin(), order.end(), size_t(items[n].outer)) != order.end())
                order.push_back(n);
    const int pos = t[from].pos;
    std::vector<Token> out;
    // A bare * keeps the columns in the order the FROM gave them.
    const bool reordered = !std::is_sorted(order.begin(), order.end());
    depth = 0;
    for (size_t i = 0; i <= from; ++i) {
        depth += t[i].kind == Tk::LParen ? 1 : t[i].kind == Tk::RParen ? -1 : 0;
        const bool star = reordered && depth == 0 && t[i].kind == Tk::Op && t[i].text == u"*" && i + 1 <= from
                          && (t[i + 1].kind == Tk::Comma || isWord(t[i + 1], "from") || isWord(t[i + 1], "into"))
                          && i > 0 && t[i - 1].kind != Tk::Dot;
        if (!star) {
            out.push_back(t[i]);
            continue;
        }
        for (size_t n = 0; n < items.size(); ++n) {
            if (n)
                out.push_back(tok(Tk::Comma, QStringLiteral(","), pos));
            out.insert(out.end(), {items[n].label, tok(Tk::Dot, QStringLiteral("."), pos), tok(Tk::Op, QStringLiteral("*"), pos)});
        }
    }
    auto condition = [&](Range r) {
        out.push_back(tok(Tk::LParen, QStringLiteral("("), pos));
        for (size_t i = r.first; i < r.second; ++i) {
            if (outerOperatorAt(t, i)) {
                out.push_back(tok(Tk::Op, QStringLiteral("="), t[i].pos));
                ++i;
                continue;
            }
            out.push_back(t[i]);
        }
        out.push_back(tok(Tk::RParen, QStringLiteral(")"), pos));
    };
    for (size_t k = 0; k < order.size(); ++k) {
        const FromItem &item = items[order[k]];
        if (item.outer >= 0) {
            out.insert(out.end(), {tok(Tk::Ident, QStringLiteral("LEFT"), pos), tok(Tk::Ident, QStringLiteral("JOIN"), pos)});
        } else if (k) {
            out.push_back(tok(Tk::Comma, QStringLiteral(","), pos));
        }
        out.insert(out.end(), t.begin() + long(item.tokens.first), t.begin() + long(item.tokens.second));
        if (item.outer < 0)
            continue;
        out.push_back(tok(Tk::Ident, QStringLiteral("ON"), pos));
        for (size_t c = 0; c < item.on.size(); ++c) {
            if (c)
                out.push_back(tok(Tk::Ident, QStringLiteral("AND"), pos));
            condition(item.on[c]);
        }
    }
    if (!filters.empty()) {
        out.push_back(t[where]);
        for (size_t c = 0; c < filters.size(); ++c) {
            if (c)
                out.push_back(tok(Tk::Ident, QStringLiteral("AND"), pos));
            condition(filters[c]);
        }
    }
    out.insert(out.end(), t.begin() + long(whereEnd), t.end());
    return out;
}

bool hasOuterOperator(const std::vector<Token> &t, size_t from, size_t to, bool topOnly)
{
    int depth = 0;
    for (size_t i = from; i < to; ++i) {
        depth += t[i].kind == Tk::LParen ? 1 : t[i].kind == Tk::RParen ? -1 : 0;
        if ((!topOnly || depth == 0) && outerOperatorAt(t, i))
            return true;
    }
    return false;
}

// One level of parentheses, those inside it rewritten first.
std::vector<Token> rewriteLevel(const std::vector<Token> &t, size_t from, size_t to, const SchemaInfo &schema)
{
    std::vector<Token> level;
    for (size_t i = from; i < to; ++i) {
        if (t[i].kind != Tk::LParen) {
            level.push_back(t[i]);
            continue;
        }
        const size_t close = closingParen(t, i, to);
        level.push_back(t[i]);
        if (hasOuterOperator(t, i + 1, close, false)) {
            const std::vector<Token> inner = rewriteLevel(t, i + 1, close, schema);
            level.insert(level.end(), inner.begin(), inner.end());
        } else {
            level.insert(level.end(), t.begin() + long(i) + 1, t.begin() + long(close));
        }
        level.push_back(t[close]);
        i = close;
    }
    if (!hasOuterOperator(level, 0, level.size(), true))
        return level;
    // Each SELECT of a UNION on its own; INSERT ... SELECT and CREATE VIEW ...
    // AS SELECT keep their heads.
    std::vector<Token> out;
    size_t start = 0;
    int depth = 0;
    auto branch = [&](size_t a, size_t b) {
        size_t select = a;
        while (select < b && !isWord(level[select], "select"))
            ++select;
        if (!hasOuterOperator(level, a, b, true)) {
            out.insert(out.end(), level.begin() + long(a), level.begin() + long(b));
            return;
        }
        const bool view = a + 1 < b && (isWord(level[a], "create") || isWord(level[a], "alter")) && isWord(level[a + 1], "view");
        if (select == b || !(select == a || isWord(level[a], "insert") || view))
            fail(QStringLiteral("*= or =* outside the WHERE of a SELECT"), level[a].pos);
        out.insert(out.end(), level.begin() + long(a), level.begin() + long(select));
        const std::vector<Token> query(level.begin() + long(select), level.begin() + long(b));
        const std::vector<Token> joined = Select(query, schema).rewrite();
        out.insert(out.end(), joined.begin(), joined.end());
    };
    for (size_t i = 0; i < level.size(); ++i) {
        depth += level[i].kind == Tk::LParen ? 1 : level[i].kind == Tk::RParen ? -1 : 0;
        if (depth == 0 && (isWord(level[i], "union") || isWord(level[i], "except") || isWord(level[i], "intersect"))) {
            branch(start, i);
            out.push_back(level[i]);
            start = i + 1;
            if (start < level.size() && isWord(level[start], "all"))
                out.push_back(level[start++]);
        }
    }
    branch(start, level.size());
    return out;
}

}  // namespace

bool hasOldOuterJoin(const std::vector<Token> &t)
{
    return hasOuterOperator(t, 0, t.size(), false);
}

std::vector<Token> rewriteOldOuterJoins(const std::vector<Token> &t, const SchemaInfo &schema)
{
    return rewriteLevel(t, 0, t.size(), schema);
}

}  // namespace sql::syntax
