#include "server/sql/SqlSyntax.h"

#include "server/sql/SqlError.h"

#include <algorithm>

namespace sql::syntax {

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
// total last. WITH CUBE adds the totals of every other combination of the
// groups (a, b; a; b; none), a total by b alone after the rows of the others.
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
        else if (isWord(t[i], "with") && i + 1 < t.size() && (isWord(t[i + 1], "rollup") || isWord(t[i + 1], "cube")))
            with = i;
        else if (isWord(t[i], "having"))
            having = i;
        else if (isWord(t[i], "order") && i + 1 < t.size() && isWord(t[i + 1], "by"))
            order = i;
        else if (isWord(t[i], "union") || isWord(t[i], "top") || isWord(t[i], "into"))
            fail(QStringLiteral("WITH %1 with %2").arg(t[with ? with + 1 : 0].text.toUpper(), t[i].text.toUpper()), t[i].pos);
    }
    if (!from || !group || with < group)
        fail(QStringLiteral("WITH %1 without GROUP BY").arg(with ? t[with + 1].text.toUpper() : QStringLiteral("ROLLUP")), pos);
    const bool cube = isWord(t[with + 1], "cube");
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
    if (cube && k > 10)
        fail(QStringLiteral("WITH CUBE of more than 10 columns"), t[with].pos);
    // The levels of grouping, each the groups it keeps.
    std::vector<std::vector<bool>> levels;
    for (size_t kept = k + 1; kept-- > 0;) {
        std::vector<bool> level(k);
        for (size_t g = 0; g < k; ++g)
            level[g] = g < kept;
        levels.push_back(level);
    }
    if (cube) {
        for (size_t mask = 0; mask < (size_t(1) << k); ++mask) {
            std::vector<bool> level(k);
            for (size_t g = 0; g < k; ++g)
                level[g] = (mask >> g) & 1;
            if (std::find(levels.begin(), levels.end(), level) == levels.end())
                levels.push_back(level);
        }
    }
    // The tokens of [r) at a level that keeps the groups it marks.
    auto atLevel = [&](Range r, const std::vector<bool> &kept, std::vector<Token> &out) {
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
                out.push_back(tok(Tk::Number, kept[g] ? QStringLiteral("0") : QStringLiteral("1")));
                i = close + 1;
                continue;
            }
            bool replaced = false;
            if (i == r.first || t[i - 1].kind != Tk::Dot) {
                for (size_t g = 0; g < k && !replaced; ++g) {
                    if (kept[g])
                        continue;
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
    for (const std::vector<bool> &kept : levels) {
        if (&kept != &levels.front()) {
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
            out.push_back(tok(Tk::Number, kept[g] ? QStringLiteral("0") : QStringLiteral("1")));
            out.push_back(tok(Tk::Ident, QStringLiteral("AS")));
            out.push_back(tok(Tk::Quoted, QStringLiteral("lark_g%1").arg(g + 1)));
            out.push_back(tok(Tk::Comma, QStringLiteral(",")));
            atLevel(groups[g], kept, out);
            out.push_back(tok(Tk::Ident, QStringLiteral("AS")));
            out.push_back(tok(Tk::Quoted, QStringLiteral("lark_k%1").arg(g + 1)));
        }
        out.insert(out.end(), t.begin() + long(from), t.begin() + long(group));
        bool grouped = false;
        for (size_t g = 0; g < k; ++g) {
            if (!kept[g])
                continue;
            out.push_back(grouped ? tok(Tk::Comma, QStringLiteral(",")) : tok(Tk::Ident, QStringLiteral("GROUP")));
            if (!grouped)
                out.push_back(tok(Tk::Ident, QStringLiteral("BY")));
            grouped = true;
            out.insert(out.end(), t.begin() + long(groups[g].first), t.begin() + long(groups[g].second));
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
            fail(QStringLiteral("ORDER BY of a %1 by a column it does not show").arg(t[with + 1].text.toUpper()), t[a].pos);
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
        if (depth == 0 && isWord(t[i], "with") && (isWord(t[i + 1], "rollup") || isWord(t[i + 1], "cube")))
            return true;
    }
    return false;
}

}  // namespace sql::syntax
