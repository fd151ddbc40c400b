/*
 * Turns T-SQL subqueries that join their rows with FOR XML PATH('') into subqueries over SQLite's
 * group_concat, working on the token list alone. hasXmlPath tells whether a list holds FOR XML;
 * rewriteXmlPath takes the list by value and returns it changed. For each FOR XML it checks the
 * form, finds the parentheses around the subquery, builds one expression that gives a row's text,
 * and puts the new subquery in the old one's place. Other modes, an element name in PATH and TOP
 * are refused through fail.
 */
#include "server/sql/SqlSyntax.h"

#include "server/sql/SqlError.h"

namespace sql::syntax {

namespace {

bool forXmlAt(const std::vector<Token> &t, size_t i)
{
    // Asks for a token after XML as well, so that a caller may read t[i + 2] without a check of
    // its own.
    return i + 2 < t.size() && isWord(t[i], "for") && isWord(t[i + 1], "xml");
}

// The matching parenthesis of the one at `at`, searching in `step`'s direction.
size_t matching(const std::vector<Token> &t, size_t at, int step)
{
    // The token at `at` must itself be a parenthesis, or depth is 0 at once and `at` is returned.
    // Backwards the count starts at -1 and comes up to 0, so one test serves both directions.
    int depth = 0;
    for (size_t i = at; i < t.size(); i = size_t(qint64(i) + step)) {
        depth += t[i].kind == Tk::LParen ? 1 : t[i].kind == Tk::RParen ? -1 : 0;
        if (depth == 0)
            return i;
        // The index is unsigned: a step back from 0 would wrap round instead of ending the search.
        if (i == 0)
            break;
    }
    fail(QStringLiteral("FOR XML outside parentheses"), t[at].pos);
}

}  // namespace

bool hasXmlPath(const std::vector<Token> &t)
{
    // True for every FOR XML, also for modes that rewriteXmlPath then refuses.
    for (size_t i = 0; i < t.size(); ++i)
        if (forXmlAt(t, i))
            return true;
    return false;
}

// (SELECT ',' + Name FROM t ORDER BY Name FOR XML PATH('')) is the texts of
// the rows one after another, as SQL Server writes them into XML: a NULL adds
// nothing, "&", "<" and ">" are escaped, and an item with a name (a column,
// an alias) stands inside an element of that name. With ", TYPE" and
// ".value(...)" the text of the XML is taken instead, unescaped and without
// elements. No rows give NULL. The rows are joined in the subquery's order.
std::vector<Token> rewriteXmlPath(std::vector<Token> t)
{
    for (size_t i = 0; i < t.size(); ++i) {
        if (!forXmlAt(t, i))
            continue;
        const int pos = t[i].pos;
        // All tokens made here carry the position of FOR, so a later error about them points into
        // the user's own text.
        auto tok = [&](Tk kind, const QString &text) { return tokenAt(kind, text, pos); };
        if (!isWord(t[i + 2], "path") || i + 5 >= t.size() || t[i + 3].kind != Tk::LParen
            || t[i + 4].kind != Tk::String || t[i + 5].kind != Tk::RParen)
            fail(QStringLiteral("FOR XML other than PATH('')"), pos);
        if (!t[i + 4].text.isEmpty())
            fail(QStringLiteral("FOR XML PATH with an element name"), pos);
        // FOR at i, XML, PATH, "(", '' and ")" fill i to i + 5. The subquery's closing parenthesis
        // is expected at i + 6, or at i + 8 after ", TYPE".
        size_t close = i + 6;
        bool typed = false;
        if (close + 1 < t.size() && t[close].kind == Tk::Comma && isWord(t[close + 1], "type")) {
            typed = true;
            close += 2;
        }
        if (close >= t.size() || t[close].kind != Tk::RParen)
            fail(QStringLiteral("FOR XML PATH('') outside a subquery"), pos);
        const size_t open = matching(t, close, -1);
        if (!isWord(t[open + 1], "select"))
            fail(QStringLiteral("FOR XML PATH('') outside a subquery"), pos);
        // .value('.', 'nvarchar(max)') of the typed XML: its text.
        bool asText = false;
        // One past the last token to be replaced; .value(...) moves it behind its own closing
        // parenthesis.
        size_t after = close + 1;
        if (typed && after + 2 < t.size() && t[after].kind == Tk::Dot && isWord(t[after + 1], "value")
            && t[after + 2].kind == Tk::LParen) {
            asText = true;
            after = matching(t, after + 2, 1) + 1;
        }
        // Without a FROM the select list runs up to FOR, so `from` starts as i.
        size_t listStart = open + 2, from = i;
        const bool distinct = isWord(t[listStart], "distinct");
        if (distinct || isWord(t[listStart], "all"))
            ++listStart;
        // The list is split from listStart on, so TOP and its number would be taken for part of
        // the first item.
        if (isWord(t[listStart], "top"))
            fail(QStringLiteral("FOR XML PATH('') with TOP"), pos);
        // Only a FROM at depth 0 ends the list: one within an item's own subquery or function call
        // is passed over.
        int depth = 0;
        for (size_t k = listStart; k < i; ++k) {
            depth += t[k].kind == Tk::LParen ? 1 : t[k].kind == Tk::RParen ? -1 : 0;
            if (depth == 0 && isWord(t[k], "from")) {
                from = k;
                break;
            }
        }
        // Each item as text, escaped, inside its element where it has a name.
        std::vector<Token> row = {tok(Tk::Ident, QStringLiteral("CONCAT")), tok(Tk::LParen, QStringLiteral("("))};
        bool first = true;
        for (auto [a, b] : splitAtCommas(t, listStart, from)) {
            QString name;
            // For "a + b AS c" the name is c, and b moves back by two so that the value is "a + b"
            // alone.
            if (b - a >= 3 && isWord(t[b - 2], "as")) {
                name = t[b - 1].text;
                b -= 2;
            } else if (isColumnRef(t, {a, b})) {
                // The last token names the element: t.Name gives Name.
                name = t[b - 1].text;
            }
            if (name.compare(QLatin1String("text()"), Qt::CaseInsensitive) == 0
                || name.compare(QLatin1String("data()"), Qt::CaseInsensitive) == 0 || asText)
                name.clear();
            std::vector<Token> value(t.begin() + long(a), t.begin() + long(b));
            // CONCAT turns a NULL into an empty text, which keeps a nameless NULL item from making
            // the row NULL.
            std::vector<Token> text = {tok(Tk::Ident, QStringLiteral("CONCAT")), tok(Tk::LParen, QStringLiteral("("))};
            text.insert(text.end(), value.begin(), value.end());
            text.push_back(tok(Tk::RParen, QStringLiteral(")")));
            if (!asText) {
                // Each pass wraps the text so far, so "&" is replaced innermost and first: a<b&c
                // becomes a<b&amp;c, then a&lt;b&amp;c. With "<" first, its "&lt;" would end as
                // "&amp;lt;". `from` here is the character and hides the index of the FROM token.
                for (const auto &[from, to] : {std::pair{"&", "&amp;"}, std::pair{"<", "&lt;"}, std::pair{">", "&gt;"}}) {
                    std::vector<Token> escaped = {tok(Tk::Ident, QStringLiteral("REPLACE")), tok(Tk::LParen, QStringLiteral("("))};
                    escaped.insert(escaped.end(), text.begin(), text.end());
                    escaped.insert(escaped.end(), {tok(Tk::Comma, QStringLiteral(",")), tok(Tk::String, QString::fromLatin1(from)),
                                                   tok(Tk::Comma, QStringLiteral(",")), tok(Tk::String, QString::fromLatin1(to)),
                                                   tok(Tk::RParen, QStringLiteral(")"))});
                    text = std::move(escaped);
                }
            }
            if (!first)
                row.push_back(tok(Tk::Comma, QStringLiteral(",")));
            first = false;
            if (name.isEmpty()) {
                row.insert(row.end(), text.begin(), text.end());
                continue;
            }
            // A NULL item writes no element at all.
            row.insert(row.end(), {tok(Tk::Ident, QStringLiteral("CASE")), tok(Tk::Ident, QStringLiteral("WHEN")),
                                   tok(Tk::LParen, QStringLiteral("("))});
            // The bare value is tested, since the CONCAT around `text` is not NULL even for a
            // NULL. Its tokens thus stand twice in the result, and the parentheses keep an
            // expression whole before IS NULL.
            row.insert(row.end(), value.begin(), value.end());
            row.insert(row.end(), {tok(Tk::RParen, QStringLiteral(")")), tok(Tk::Ident, QStringLiteral("IS")),
                                   tok(Tk::Ident, QStringLiteral("NULL")), tok(Tk::Ident, QStringLiteral("THEN")),
                                   tok(Tk::String, QString()), tok(Tk::Ident, QStringLiteral("ELSE")),
                                   tok(Tk::Ident, QStringLiteral("CONCAT")), tok(Tk::LParen, QStringLiteral("(")),
                                   tok(Tk::String, u'<' + name + u'>'), tok(Tk::Comma, QStringLiteral(","))});
            row.insert(row.end(), text.begin(), text.end());
            row.insert(row.end(), {tok(Tk::Comma, QStringLiteral(",")), tok(Tk::String, QStringLiteral("</") + name + u'>'),
                                   tok(Tk::RParen, QStringLiteral(")")), tok(Tk::Ident, QStringLiteral("END"))});
        }
        row.push_back(tok(Tk::RParen, QStringLiteral(")")));
        // (SELECT group_concat(lark_xml, '') FROM (SELECT <row> AS lark_xml FROM ... ) AS lark_xml_rows)
        std::vector<Token> out = {tok(Tk::LParen, QStringLiteral("(")), tok(Tk::Ident, QStringLiteral("SELECT")),
                                  tok(Tk::Ident, QStringLiteral("group_concat")), tok(Tk::LParen, QStringLiteral("(")),
                                  tok(Tk::Quoted, QStringLiteral("lark_xml")), tok(Tk::Comma, QStringLiteral(",")),
                                  tok(Tk::String, QString()), tok(Tk::RParen, QStringLiteral(")")),
                                  tok(Tk::Ident, QStringLiteral("FROM")), tok(Tk::LParen, QStringLiteral("(")),
                                  tok(Tk::Ident, QStringLiteral("SELECT"))};
        // DISTINCT goes into the inner SELECT, where it compares the finished row texts before
        // they are joined.
        if (distinct)
            out.push_back(tok(Tk::Ident, QStringLiteral("DISTINCT")));
        out.insert(out.end(), row.begin(), row.end());
        out.insert(out.end(), {tok(Tk::Ident, QStringLiteral("AS")), tok(Tk::Quoted, QStringLiteral("lark_xml"))});
        // FROM, WHERE and ORDER BY go over unchanged, without FOR XML. Nothing is copied when
        // there was no FROM.
        out.insert(out.end(), t.begin() + long(from), t.begin() + long(i));
        out.insert(out.end(), {tok(Tk::RParen, QStringLiteral(")")), tok(Tk::Ident, QStringLiteral("AS")),
                               tok(Tk::Quoted, QStringLiteral("lark_xml_rows")), tok(Tk::RParen, QStringLiteral(")"))});
        // Both parentheses of the old subquery go too, as `out` brings its own.
        t.erase(t.begin() + long(open), t.begin() + long(after));
        t.insert(t.begin() + long(open), out.begin(), out.end());
        // Goes on behind the new tokens: with open 4 and 40 tokens, i is 43 and the loop steps to
        // 44. A FOR XML nested in the list or the FROM part stands before the outer FOR, so it has
        // been rewritten by the time the outer one is met.
        i = open + out.size() - 1;
    }
    return t;
}

}  // namespace sql::syntax
