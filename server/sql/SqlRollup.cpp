/*
 * Turns a SELECT with ROLLUP, CUBE or GROUPING SETS into an outer SELECT over a UNION ALL with one
 * query per level. Once hasRollup has found such a query, rewriteRollup locates its clauses and
 * groupingsOf reduces the GROUP BY to distinct groups and, for each level, flags for those it
 * keeps. The inner queries share numbered columns: lark_c for the shown items, lark_g for the
 * rolled-up flags and lark_k for the group values, by which the outer query selects and sorts.
 * Ranges are half-open index pairs into the token list, which must stay unchanged while they are
 * used.
 */
#include "server/sql/SqlSyntax.h"

#include "server/sql/SqlError.h"

#include <algorithm>

namespace sql::syntax {

using Range = std::pair<size_t, size_t>;

// Commas inside parentheses do not split: "f(a, b), c" gives two ranges. An empty input gives
// none, so "()" can stand for a set without groups.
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

// The kinds must match as well as the texts, so a bare name and a quoted one differ even when
// spelt alike. Equal lengths are checked first, which keeps the index within both ranges.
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
    // A quoted name counts even when it spells a keyword. Only one or two parts are accepted; a
    // name of three parts has five tokens and is treated as an expression.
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
    // "i.a" and "a" are taken as the same column, but "i.a" and "j.a" may belong to different
    // tables, so two qualified names have to match in full above.
    const bool bothQualified = a.second - a.first == 3 && g.second - g.first == 3;
    return t[a.second - 1].text.compare(t[g.second - 1].text, Qt::CaseInsensitive) == 0 && !bothQualified;
}

// The groups of a GROUP BY and the levels of grouping it asks for, each the
// groups it keeps.
struct Groupings {
    // Holds each distinct group once, in order of first appearance. The index is the group's
    // identity everywhere else: in the levels and in the numbers of lark_g and lark_k.
    std::vector<Range> groups;
    // Every level has one flag per group, true where the level groups by it: for groups a and b,
    // the level of a alone is {true, false}.
    std::vector<std::vector<bool>> levels;
    QString construct;  // "ROLLUP", "CUBE" or "GROUPING SETS", for the errors
};

// The index of the group whose text r is, added when it is new.
size_t groupIndex(const std::vector<Token> &t, std::vector<Range> &groups, Range r)
{
    // Compares by text only, so GROUPING SETS ((a, b), (a)) gives the groups a and b and the sets
    // {0, 1} and {0}.
    for (size_t g = 0; g < groups.size(); ++g)
        if (sameTokens(t, groups[g], t, r))
            return g;
    groups.push_back(r);
    return groups.size() - 1;
}

// open must be the index of a "(": on any other token the depth is 0 at once and open itself is
// returned. The end is exclusive, and fail must not return, since no value follows it.
size_t closingParen(const std::vector<Token> &t, size_t open, size_t end)
{
    int depth = 0;
    for (size_t i = open; i < end; ++i) {
        depth += t[i].kind == Tk::LParen ? 1 : t[i].kind == Tk::RParen ? -1 : 0;
        if (depth == 0)
            return i;
    }
    fail(QStringLiteral("missing ')'"), t[open].pos);
}

// The groups of an element of ROLLUP, CUBE or GROUPING SETS: "a", or "(a, b)"
// taken together.
std::vector<size_t> elementGroups(const std::vector<Token> &t, std::vector<Range> &groups, Range r)
{
    std::vector<size_t> out;
    // The closing parenthesis must be the last token, or "(a) + (b)" would be read as a list. "()"
    // passes and returns no groups, which is the grand total.
    if (r.second > r.first && t[r.first].kind == Tk::LParen && closingParen(t, r.first, r.second) == r.second - 1) {
        for (Range part : splitAtCommas(t, r.first + 1, r.second - 1))
            out.push_back(groupIndex(t, groups, part));
        return out;
    }
    out.push_back(groupIndex(t, groups, r));
    return out;
}

// GROUP BY a, b WITH ROLLUP | WITH CUBE, and SQL Server 2008's GROUP BY
// ROLLUP (a, b), CUBE (a, b), GROUPING SETS ((a, b), (a), ()) and lists of
// them beside plain groups (each level of one joined with each of the others).
Groupings groupingsOf(const std::vector<Token> &t, size_t group, size_t with, size_t end)
{
    // A with of 0 means there is no WITH ROLLUP or WITH CUBE, as token 0 is SELECT. The result
    // goes through three stages: sets for each element, their product, then flags.
    Groupings out;
    using Sets = std::vector<std::vector<size_t>>;
    auto rollupOf = [](const std::vector<std::vector<size_t>> &parts) {
        Sets sets;
        // Counts down to 0 with an unsigned index, so the test comes before the decrement. Parts a
        // and b give {a, b}, {a} and {}: always one set more than there are parts.
        for (size_t kept = parts.size() + 1; kept-- > 0;) {
            std::vector<size_t> set;
            for (size_t p = 0; p < kept; ++p)
                set.insert(set.end(), parts[p].begin(), parts[p].end());
            sets.push_back(set);
        }
        return sets;
    };
    // The rollup's levels first, then every other combination.
    auto cubeOf = [&](const std::vector<std::vector<size_t>> &parts) {
        Sets sets = rollupOf(parts);
        // Each bit of mask selects a part. For a and b, masks 0, 1 and 3 repeat sets of the
        // rollup, and only mask 2 adds a new one, {b}.
        for (size_t mask = 0; mask < (size_t(1) << parts.size()); ++mask) {
            std::vector<size_t> set;
            for (size_t p = 0; p < parts.size(); ++p)
                if ((mask >> p) & 1)
                    set.insert(set.end(), parts[p].begin(), parts[p].end());
            const auto same = [&](const std::vector<size_t> &other) {
                // Order does not matter in a set, and this form of is_permutation also returns
                // false for different lengths.
                return std::is_permutation(other.begin(), other.end(), set.begin(), set.end());
            };
            if (std::none_of(sets.begin(), sets.end(), same))
                sets.push_back(set);
        }
        return sets;
    };
    std::vector<Sets> elements;
    if (with) {
        std::vector<std::vector<size_t>> parts;
        for (Range r : splitAtCommas(t, group + 2, with))
            parts.push_back({groupIndex(t, out.groups, r)});
        const bool cube = isWord(t[with + 1], "cube");
        out.construct = cube ? QStringLiteral("CUBE") : QStringLiteral("ROLLUP");
        // The levels double with each column, so 10 columns already mean 1024 queries in the
        // union. The test comes before cubeOf builds them.
        if (cube && parts.size() > 10)
            fail(QStringLiteral("WITH CUBE of more than 10 columns"), t[with].pos);
        elements.push_back(cube ? cubeOf(parts) : rollupOf(parts));
    } else {
        for (Range r : splitAtCommas(t, group + 2, end)) {
            // The length is tested first, so that the tokens read after it lie within the range.
            const bool sets = r.second - r.first >= 3 && isWord(t[r.first], "grouping") && isWord(t[r.first + 1], "sets")
                              && t[r.first + 2].kind == Tk::LParen;
            const bool call = r.second - r.first >= 2 && (isWord(t[r.first], "rollup") || isWord(t[r.first], "cube"))
                              && t[r.first + 1].kind == Tk::LParen;
            if (!sets && !call) {
                // A plain group is an element with a single set, so it is kept at every level:
                // GROUP BY a, ROLLUP (b) gives {a, b} and {a}.
                elements.push_back({{groupIndex(t, out.groups, r)}});
                continue;
            }
            const size_t open = sets ? r.first + 2 : r.first + 1;
            const size_t close = closingParen(t, open, r.second);
            // A call has to be the whole element; ROLLUP (a) + 1 is refused.
            if (close + 1 != r.second)
                fail(QStringLiteral("GROUP BY %1 (...) followed by %2").arg(t[r.first].text.toUpper(), t[close + 1].text), t[close + 1].pos);
            out.construct = sets ? QStringLiteral("GROUPING SETS") : t[r.first].text.toUpper();
            std::vector<std::vector<size_t>> parts;
            for (Range part : splitAtCommas(t, open + 1, close)) {
                if (sets && part.second - part.first >= 2
                    && (isWord(t[part.first], "rollup") || isWord(t[part.first], "cube") || isWord(t[part.first], "grouping")))
                    fail(QStringLiteral("%1 inside GROUPING SETS").arg(t[part.first].text.toUpper()), t[part.first].pos);
                // A part may hold several groups that come and go together: ROLLUP ((a, b), c)
                // gives {a, b, c}, {a, b} and {}, but never a alone.
                parts.push_back(elementGroups(t, out.groups, part));
            }
            if (isWord(t[r.first], "cube") && parts.size() > 10)
                fail(QStringLiteral("CUBE of more than 10 columns"), t[r.first].pos);
            // A set of its own, duplicates too: SQL Server gives its rows once a set.
            elements.push_back(sets ? parts : isWord(t[r.first], "cube") ? cubeOf(parts) : rollupOf(parts));
        }
    }
    // Each level of one element with each of the others'.
    Sets combined = {{}};
    // Starting from one empty set, the first element comes through unchanged. ROLLUP (a, b),
    // ROLLUP (c) gives 3 * 2 = 6 sets: abc, ab, ac, a, c and none.
    for (const Sets &element : elements) {
        Sets next;
        for (const auto &left : combined)
            for (const auto &right : element) {
                std::vector<size_t> set = left;
                set.insert(set.end(), right.begin(), right.end());
                next.push_back(set);
            }
        combined = std::move(next);
    }
    for (const auto &set : combined) {
        // The flags can be sized only now, when every element has added its groups. A group named
        // twice in a set just sets its flag again.
        std::vector<bool> level(out.groups.size());
        for (size_t g : set)
            level[g] = true;
        out.levels.push_back(level);
    }
    return out;
}

// The grouping sets adds the rows of the totals: one query per level of
// grouping (a, b; a; none) joined by UNION ALL, the columns rolled up NULL,
// GROUPING(x) 1 where x is rolled up, GROUPING_ID(a, b) those bits as a
// number. Without an ORDER BY the rows come as SQL Server gives them: each
// group's total after its rows, the grand total last; a CUBE's total by b
// alone after the rows of the others.
std::vector<Token> rewriteRollup(const std::vector<Token> &t)
{
    // Tokens made here take the position of the SELECT; those copied from the query keep their
    // own.
    const int pos = t[0].pos;
    auto tok = [&](Tk kind, const QString &text) { return tokenAt(kind, text, pos); };
    // 0 means "not found", which works because token 0 is SELECT and the scan starts at 1.
    size_t from = 0, group = 0, with = 0, having = 0, order = 0;
    int depth = 0;
    for (size_t i = 1; i < t.size(); ++i) {
        if (t[i].kind == Tk::LParen)
            ++depth;
        else if (t[i].kind == Tk::RParen)
            --depth;
        // Words inside parentheses belong to subqueries or calls, such as the ORDER BY of an OVER
        // (...), and must not be taken for this query's clauses.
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
            fail(QStringLiteral("%1 with %2").arg(with ? QStringLiteral("WITH ") + t[with + 1].text.toUpper() : QStringLiteral("GROUP BY ROLLUP"),
                                                   t[i].text.toUpper()),
                 t[i].pos);
    }
    if (!from || !group || (with && with < group))
        fail(QStringLiteral("WITH %1 without GROUP BY").arg(with ? t[with + 1].text.toUpper() : QStringLiteral("ROLLUP")), pos);
    // The ORDER BY is held back from the inner queries; it is rewritten for the outer one at the
    // end.
    const size_t end = order ? order : t.size();
    const Groupings groupings = groupingsOf(t, group, with, having ? having : end);
    const QString &construct = groupings.construct;
    const size_t listStart = isWord(t[1], "distinct") ? 2 : 1;
    struct Item {
        Range expr;
        QString name;
    };
    std::vector<Item> items;
    for (auto [a, b] : splitAtCommas(t, listStart, from)) {
        Item item{{a, b}, {}};
        // The forms are tried from the most explicit to the least, and the expression is stored
        // without its name, so that ORDER BY can be matched against either.
        if (b - a >= 3 && (t[a].kind == Tk::Ident || t[a].kind == Tk::Quoted) && t[a + 1].kind == Tk::Op && t[a + 1].text == u"=") {
            item = {{a + 2, b}, t[a].text};
        } else if (b - a >= 3 && isWord(t[b - 2], "as")) {
            item = {{a, b - 2}, t[b - 1].text};
        } else if (b - a >= 2 && (t[b - 1].kind == Tk::Quoted || (t[b - 1].kind == Tk::Ident && !isKeyword(t[b - 1])))
                   && t[b - 2].kind != Tk::Dot && t[b - 2].kind != Tk::Op
                   && !(t[b - 2].kind == Tk::Ident && isKeyword(t[b - 2]) && !isWord(t[b - 2], "end"))) {
            // A last name is an alias only if what precedes it ends an expression. That rules out
            // "i.a" and "a + b", while END is let through for CASE ... END total.
            item = {{a, b - 1}, t[b - 1].text};
        } else if (isColumnRef(t, {a, b})) {
            item.name = t[b - 1].text;
        } else {
            // An expression without a name is called by its own text, as in "COUNT(*)".
            for (size_t i = a; i < b; ++i)
                item.name += t[i].text;
        }
        items.push_back(item);
    }
    const std::vector<Range> &groups = groupings.groups;
    const size_t k = groups.size();
    const std::vector<std::vector<bool>> &levels = groupings.levels;
    // The tokens of [r) at a level that keeps the groups it marks.
    auto atLevel = [&](Range r, const std::vector<bool> &kept, std::vector<Token> &out) {
        // Writes the range from left to right; i moves past everything that was replaced, so no
        // token is looked at twice as a start.
        for (size_t i = r.first; i < r.second;) {
            const bool ids = isWord(t[i], "grouping_id");
            if ((ids || isWord(t[i], "grouping")) && i + 1 < r.second && t[i + 1].kind == Tk::LParen) {
                const size_t close = closingParen(t, i + 1, r.second);
                // GROUPING_ID(a, b): GROUPING of each, as the bits of a number, a's the highest.
                qint64 bits = 0;
                for (Range arg : splitAtCommas(t, i + 2, close)) {
                    size_t g = 0;
                    while (g < k && !sameGroup(t, arg, groups[g]))
                        ++g;
                    if (g == k)
                        fail(QStringLiteral("%1 of a column not grouped").arg(t[i].text.toUpper()), t[i].pos);
                    // At a level that keeps only a, GROUPING_ID(a, b) goes 0, then 0 * 2 + 1 = 1;
                    // at the grand total it is 3. The value is fixed for a level, so it is written
                    // as a number.
                    bits = bits * 2 + (kept[g] ? 0 : 1);
                    if (!ids)
                        break;
                }
                out.push_back(tok(Tk::Number, QString::number(bits)));
                i = close + 1;
                continue;
            }
            bool replaced = false;
            // After a dot the token is the tail of a qualified name that was already tried as a
            // whole; replacing it would leave "i.NULL".
            if (i == r.first || t[i - 1].kind != Tk::Dot) {
                for (size_t g = 0; g < k && !replaced; ++g) {
                    if (kept[g])
                        continue;
                    // The number of tokens to compare: three for a qualified column in the text,
                    // one for a bare column, and the group's full length for an expression such as
                    // YEAR(d).
                    const size_t n = isColumnRef(t, groups[g]) && i + 2 < r.second && t[i + 1].kind == Tk::Dot ? 3
                                     : isColumnRef(t, groups[g])                                            ? 1
                                                                                                           : groups[g].second - groups[g].first;
                    // A name followed by a dot is a qualifier and not the grouped column, so it is
                    // left alone.
                    const bool isRef = isColumnRef(t, groups[g]) ? isColumnRef(t, {i, i + n}) && (i + n >= r.second || t[i + n].kind != Tk::Dot)
                                                                 : true;
                    // The bound comes before sameGroup because an expression group can be longer
                    // than what is left of the range.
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
        // Items are numbered by position inside, so two with the same name do not clash; the alias
        // restores the name outside.
        out.push_back(tok(Tk::Quoted, QStringLiteral("lark_c%1").arg(c + 1)));
        out.push_back(tok(Tk::Ident, QStringLiteral("AS")));
        out.push_back(tok(Tk::Quoted, items[c].name));
    }
    out.push_back(tok(Tk::Ident, QStringLiteral("FROM")));
    out.push_back(tok(Tk::LParen, QStringLiteral("(")));
    for (const std::vector<bool> &kept : levels) {
        // kept refers to an element of levels, so comparing addresses finds the first one even if
        // a later level has equal flags.
        if (&kept != &levels.front()) {
            out.push_back(tok(Tk::Ident, QStringLiteral("UNION")));
            out.push_back(tok(Tk::Ident, QStringLiteral("ALL")));
        }
        // Copies SELECT, with its DISTINCT if there is one.
        out.insert(out.end(), t.begin(), t.begin() + long(listStart));
        for (size_t c = 0; c < items.size(); ++c) {
            if (c)
                out.push_back(tok(Tk::Comma, QStringLiteral(",")));
            atLevel(items[c].expr, kept, out);
            out.push_back(tok(Tk::Ident, QStringLiteral("AS")));
            out.push_back(tok(Tk::Quoted, QStringLiteral("lark_c%1").arg(c + 1)));
        }
        // Every level writes the flag and value of all groups, also of those it drops, because the
        // queries of a UNION ALL must have the same number of columns.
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
        // Stays false at the grand total, which then has no GROUP BY, so an aggregate there gives
        // one row for the whole input.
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
        // The range includes the word HAVING. HAVING GROUPING(a) = 0 becomes HAVING 1 = 0 where a
        // is rolled up, which removes that level's rows.
        if (having)
            atLevel({having, end}, kept, out);
    }
    out.push_back(tok(Tk::RParen, QStringLiteral(")")));
    out.push_back(tok(Tk::Ident, QStringLiteral("lark_rollup")));
    out.push_back(tok(Tk::Ident, QStringLiteral("ORDER")));
    out.push_back(tok(Tk::Ident, QStringLiteral("BY")));
    if (!order) {
        // The flag comes before the value because SQLite sorts NULL first, which would put totals
        // ahead of their rows. With a and b, the rows of x have flags 0, 0, the total of x has 0,
        // 1 and the grand total 1, 1.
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
        // A term of one token is never a direction, even if it spells asc or desc.
        const bool direction = b - a > 1 && (isWord(t[b - 1], "asc") || isWord(t[b - 1], "desc"));
        const Range expr{a, direction ? b - 1 : b};
        QString column;
        if (expr.second - expr.first == 1 && t[a].kind == Tk::Number) {
            // ORDER BY 2 becomes lark_c2, as the numbers follow the select list from 1.
            column = QStringLiteral("lark_c") + t[a].text;
        } else if (expr.second - expr.first >= 4 && isWord(t[a], "grouping") && t[a + 1].kind == Tk::LParen
                   && closingParen(t, a + 1, expr.second) == expr.second - 1) {
            for (size_t g = 0; g < k && column.isEmpty(); ++g)
                if (sameGroup(t, {a + 2, expr.second - 1}, groups[g]))
                    column = QStringLiteral("lark_g%1").arg(g + 1);
        }
        // Shown items are tried before groups, by expression or by name, and the first match wins.
        for (size_t c = 0; c < items.size() && column.isEmpty(); ++c)
            if (sameTokens(t, expr, t, items[c].expr)
                || (expr.second - expr.first == 1 && t[a].text.compare(items[c].name, Qt::CaseInsensitive) == 0))
                column = QStringLiteral("lark_c%1").arg(c + 1);
        // A group can be sorted by even when it is not shown, since its value is in the inner
        // query as lark_k.
        for (size_t g = 0; g < k && column.isEmpty(); ++g)
            if (sameGroup(t, expr, groups[g]))
                column = QStringLiteral("lark_k%1").arg(g + 1);
        if (column.isEmpty())
            fail(QStringLiteral("ORDER BY of a %1 by a column it does not show").arg(construct), t[a].pos);
        if (n)
            out.push_back(tok(Tk::Comma, QStringLiteral(",")));
        out.push_back(tok(Tk::Quoted, column));
        if (direction)
            out.push_back(t[b - 1]);
    }
    return out;
}

// Looks only at the query's own level, so a rollup inside a subquery does not count. The list must
// begin with SELECT.
bool hasRollup(const std::vector<Token> &t)
{
    if (t.empty() || !isWord(t[0], "select"))
        return false;
    int depth = 0;
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        depth += t[i].kind == Tk::LParen ? 1 : t[i].kind == Tk::RParen ? -1 : 0;
        if (depth == 0 && isWord(t[i], "with") && (isWord(t[i + 1], "rollup") || isWord(t[i + 1], "cube")))
            return true;
        if (depth == 0 && isWord(t[i], "group") && isWord(t[i + 1], "by")) {
            // GROUP BY ..., ROLLUP (...) | CUBE (...) | GROUPING SETS (...)
            int d = 0;
            for (size_t j = i + 2; j + 1 < t.size(); ++j) {
                d += t[j].kind == Tk::LParen ? 1 : t[j].kind == Tk::RParen ? -1 : 0;
                // Stops where the GROUP BY list ends: at the next clause, or at a parenthesis that
                // closes more than was opened.
                if (d < 0 || (d == 0 && (isWord(t[j], "having") || isWord(t[j], "order") || isWord(t[j], "union"))))
                    break;
                // The words count only at the start of an element, right after BY or a comma, so a
                // name within an expression is not mistaken for the construct.
                const bool starts = j == i + 2 || t[j - 1].kind == Tk::Comma;
                if (d == 0 && starts
                    && (((isWord(t[j], "rollup") || isWord(t[j], "cube")) && t[j + 1].kind == Tk::LParen)
                        || (isWord(t[j], "grouping") && isWord(t[j + 1], "sets"))))
                    return true;
            }
        }
    }
    return false;
}

}  // namespace sql::syntax
