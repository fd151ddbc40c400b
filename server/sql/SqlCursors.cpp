/*
 * Recognises the cursor statements among a script's tokens and turns them into Statement entries
 * of a Batch. It works in two stages: startsStatementAt decides where a statement begins while a
 * script is split, and translateCursorStatement then reads the tokens of one such statement. Both
 * declaration forms end in translateDeclaration, which has the SELECT translated by
 * translateStatement and relabels the result as a cursor. Nothing is kept between calls: the
 * cursor's name in the Statement ties a declaration to its later OPEN or FETCH.
 */
#include "server/sql/SqlSyntax.h"

#include "server/sql/SqlError.h"

#include <algorithm>
#include <iterator>

// Server cursors, the scripts' and procedures' way to walk rows one by one:
// DECLARE c CURSOR ... FOR select (or SET @c = CURSOR ... FOR select), OPEN,
// FETCH ... INTO, CLOSE, DEALLOCATE. The batch keeps its cursors (BatchFlow);
// the translation only reads the statements.
namespace sql::syntax {

namespace {

// These words are no keywords to the tokenizer's rules, so a match is a hint and the tokens around
// it must decide.
bool isCursorWord(const Token &t)
{
    return isWord(t, "open") || isWord(t, "fetch") || isWord(t, "close") || isWord(t, "deallocate");
}

bool isFetchDirection(const Token &t)
{
    return isWord(t, "next") || isWord(t, "prior") || isWord(t, "first") || isWord(t, "last");
}

// Keywords are refused so that the word after an OPEN or CLOSE used as a column name is not taken
// for a cursor.
bool namesCursor(const Token &t)
{
    return t.kind == Tk::Variable || t.kind == Tk::Quoted || (t.kind == Tk::Ident && !isKeyword(t));
}

// The cursor named at k ("[GLOBAL] name" or "@c"), written as it is; k moves past it.
QString cursorName(const std::vector<Token> &t, size_t &k, const Token &statement)
{
    // GLOBAL is skipped when something follows it; standing last, as in "OPEN global", it is tried
    // as the cursor's own name.
    if (k < t.size() && isWord(t[k], "global") && k + 1 < t.size())
        ++k;
    // The next line reads t[k], so this relies on fail() throwing.
    if (k >= t.size() || !namesCursor(t[k]))
        fail(QStringLiteral("%1 without a cursor").arg(statement.text.toUpper()), statement.pos);
    const Token &name = t[k++];
    // The "@" keeps a cursor variable @c apart from a cursor named c, and gives the same name that
    // SET @c = CURSOR stores.
    return name.kind == Tk::Variable ? u'@' + name.text : name.text;
}

// The cursor's declaration from its options on: [options] FOR select
// [FOR READ ONLY | FOR UPDATE [OF columns]]. `iso` the SQL-92 form, whose
// INSENSITIVE and SCROLL come before CURSOR and which takes no others.
void translateDeclaration(const std::vector<Token> &t, size_t k, const QString &name, bool scrollBefore, bool iso,
                          Context &cx, Batch &batch)
{
    const int pos = t[0].pos;
    // STATIC, KEYSET and DYNAMIC share one flag, since what matters here is whether they make the
    // cursor scrollable. "CURSOR STATIC" gives scroll true; "CURSOR STATIC FORWARD_ONLY" gives
    // false, and so does "CURSOR LOCAL".
    bool scroll = scrollBefore, forwardOnly = false, typed = false, fastForward = false;
    for (; k < t.size() && !isWord(t[k], "for"); ++k) {
        // Options that are accepted but leave no trace in the Statement; a word outside this list
        // and the branches below is an error.
        static const char *const kept[] = {"local", "global", "read_only", "scroll_locks", "optimistic", "type_warning"};
        const Token &o = t[k];
        if (!iso && isWord(o, "scroll"))
            scroll = true;
        else if (!iso && isWord(o, "forward_only"))
            forwardOnly = true;
        else if (!iso && (isWord(o, "static") || isWord(o, "keyset") || isWord(o, "dynamic")))
            typed = true;
        else if (!iso && isWord(o, "fast_forward"))
            fastForward = true;
        else if (iso || std::none_of(std::begin(kept), std::end(kept), [&](const char *w) { return isWord(o, w); }))
            fail(QStringLiteral("cursor option '%1'").arg(o.text), o.pos);
    }
    // Checked after the loop, so the order in which the options were written does not matter.
    if (scroll && (forwardOnly || fastForward))
        throw SqlError(QStringLiteral("Conflicting cursor options %1 and SCROLL.")
                           .arg(forwardOnly ? QStringLiteral("FORWARD_ONLY") : QStringLiteral("FAST_FORWARD")));
    if (k >= t.size())
        fail(QStringLiteral("DECLARE CURSOR without FOR select"), pos);
    // The select runs to the end unless a closing FOR READ or FOR UPDATE is found. Counting
    // parentheses keeps a FOR inside a subquery from cutting it short, and requiring READ or
    // UPDATE next leaves other FOR clauses within the select.
    size_t end = t.size();
    int depth = 0;
    for (size_t i = k + 1; i + 1 < t.size(); ++i) {
        depth += t[i].kind == Tk::LParen ? 1 : t[i].kind == Tk::RParen ? -1 : 0;
        if (depth == 0 && isWord(t[i], "for") && (isWord(t[i + 1], "read") || isWord(t[i + 1], "update"))) {
            end = i;
            break;
        }
    }
    // The first test also catches an empty select, where t[k + 1] would lie past the end or be the
    // closing FOR.
    if (k + 1 >= end || !isWord(t[k + 1], "select"))
        fail(QStringLiteral("cursor over a statement that is no SELECT"), pos);
    Batch query;
    // The select is translated with a copy of the context and into a batch of its own, so that its
    // outcome can be checked before anything reaches the caller's batch.
    Context inner = cx;
    translateStatement(std::vector<Token>(t.begin() + long(k) + 1, t.begin() + long(end)), inner, query);
    if (query.statements.size() != 1 || query.statements[0].kind != Statement::Kind::Query)
        fail(QStringLiteral("cursor over a statement that is no plain SELECT"), t[k + 1].pos);
    // The translated query is reused whole; its kind, position and cursor fields make it a
    // declaration.
    Statement st = std::move(query.statements[0]);
    st.kind = Statement::Kind::Cursor;
    st.position = pos;
    st.cursor = name;
    // FORWARD_ONLY is the default unless STATIC, KEYSET or DYNAMIC is asked for.
    st.scroll = scroll || (typed && !forwardOnly);
    st.typeHints.clear();
    batch.statements.push_back(std::move(st));
}

}  // namespace

// OPEN, FETCH, CLOSE and DEALLOCATE begin a statement only where a cursor
// follows them; elsewhere they are names (a column "Close") or OFFSET's FETCH.
bool isLabelAt(const std::vector<Token> &toks, size_t i, size_t to)
{
    // The colon must lie before `to`, so a name at the very end of the range is no label.
    return i + 1 < to && toks[i].kind == Tk::Ident && !isKeyword(toks[i]) && toks[i + 1].kind == Tk::Op
           && toks[i + 1].text == u":";
}

// Tells whether a statement begins at i, looking no further ahead than `to`. For a cursor word it
// checks the token before, steps over the parts of a FETCH, demands a cursor name and then looks
// at what follows that name.
bool startsStatementAt(const std::vector<Token> &toks, size_t i, size_t to)
{
    if (startsStatement(toks[i]) || isLabelAt(toks, i, to))
        return true;
    if (!isCursorWord(toks[i]))
        return false;
    // After a word that wants an expression or a name ("SELECT Close c",
    // "a.Open", "x, Close") it is a column.
    if (i > 0) {
        const Token &prev = toks[i - 1];
        // END, ELSE, ASC, DESC and NULL are the keywords after which a new statement may come, as
        // in "ORDER BY a DESC OPEN c" or "SET @x = NULL CLOSE c".
        if (prev.kind == Tk::Dot || prev.kind == Tk::Comma || prev.kind == Tk::Op || prev.kind == Tk::LParen
            || (isKeyword(prev) && !isWord(prev, "end") && !isWord(prev, "else") && !isWord(prev, "asc")
                && !isWord(prev, "desc") && !isWord(prev, "null")))
            return false;
    }
    const bool fetch = isWord(toks[i], "fetch");
    // In "OFFSET 10 ROWS FETCH NEXT @n ROWS ONLY" the @n would otherwise pass for a cursor if the
    // token after it were flagged newline.
    if (fetch && i > 0 && (isWord(toks[i - 1], "rows") || isWord(toks[i - 1], "row")))
        return false;
    size_t k = i + 1;
    if (fetch && k < to) {
        if (isFetchDirection(toks[k])) {
            ++k;
        } else if (isWord(toks[k], "absolute") || isWord(toks[k], "relative")) {
            // Steps over the word, an optional minus and the count: in "FETCH ABSOLUTE -2 FROM c"
            // k goes from ABSOLUTE to FROM. The count itself is not examined, and k may end beyond
            // `to`, which the tests below allow for.
            ++k;
            if (k < to && toks[k].kind == Tk::Op && toks[k].text == u"-")
                ++k;
            ++k;
        }
        if (k < to && isWord(toks[k], "from"))
            ++k;
    }
    if (k < to && isWord(toks[k], "global"))
        ++k;
    if (k >= to || !namesCursor(toks[k]))
        return false;
    ++k;
    // What follows the name must end the statement or begin another. In "OPEN c FETCH NEXT FROM c
    // INTO @a" the first call asks again at FETCH, where INTO settles it. The nested call starts
    // further right, so the recursion ends.
    return k >= to || toks[k].kind == Tk::Semicolon || toks[k].newline || (fetch && isWord(toks[k], "into"))
           || startsStatementAt(toks, k, to) || isControlWord(toks[k]);
}

// Returns true when it has added one statement to the batch and false when the tokens are for
// other translators; malformed cursor statements throw. `t` must hold at least one token.
bool translateCursorStatement(const std::vector<Token> &t, Context &cx, Batch &batch)
{
    const Token &first = t[0];
    const int pos = first.pos;
    // DECLARE name [INSENSITIVE] [SCROLL] CURSOR ...
    if (isWord(first, "declare") && t.size() > 2 && (t[1].kind == Tk::Ident || t[1].kind == Tk::Quoted)) {
        size_t k = 2;
        bool insensitive = false, scroll = false;
        // Anything but INSENSITIVE and SCROLL before CURSOR is an error, so this loop either stops
        // at CURSOR or runs out of tokens.
        for (; k < t.size() && !isWord(t[k], "cursor"); ++k) {
            if (isWord(t[k], "insensitive"))
                insensitive = true;
            else if (isWord(t[k], "scroll"))
                scroll = true;
            else
                fail(QStringLiteral("DECLARE %1 without CURSOR").arg(t[1].text), pos);
        }
        if (k >= t.size())
            fail(QStringLiteral("DECLARE %1 without CURSOR").arg(t[1].text), pos);
        // Either word marks the SQL-92 form, which then allows nothing between CURSOR and FOR.
        // INSENSITIVE alone leaves scroll false.
        translateDeclaration(t, k + 1, t[1].text, scroll, insensitive || scroll, cx, batch);
        return true;
    }
    // SET @c = CURSOR ... FOR select: @c was declared CURSOR.
    if (isWord(first, "set") && t.size() > 3 && t[1].kind == Tk::Variable && t[2].kind == Tk::Op && t[2].text == u"="
        && isWord(t[3], "cursor")) {
        if (!cx.variableTypes.contains(t[1].text))
            throw SqlError(QStringLiteral("Must declare the scalar variable \"@%1\"").arg(t[1].text));
        // Type names compare without case, so a variable declared "Cursor" is accepted as well.
        if (cx.variableTypes.value(t[1].text).compare(QLatin1String("cursor"), Qt::CaseInsensitive) != 0)
            throw SqlError(QStringLiteral("The variable '@%1' is not a cursor variable, but it is used in a place where a "
                                          "cursor variable is expected.")
                               .arg(t[1].text));
        // Options start at index 4, after SET, @c, = and CURSOR.
        translateDeclaration(t, 4, u'@' + t[1].text, false, false, cx, batch);
        return true;
    }
    // A row changed through the cursor would need its row in the table,
    // which a cursor made of the query's rows does not know.
    if (isWord(first, "update") || isWord(first, "delete"))
        for (size_t i = 1; i + 1 < t.size(); ++i)
            if (isWord(t[i], "current") && isWord(t[i + 1], "of"))
                fail(QStringLiteral("WHERE CURRENT OF a cursor (change the row by its key)"), t[i].pos);
    if (!isCursorWord(first))
        return false;
    Statement st;
    st.position = pos;
    size_t k = 1;
    if (isWord(first, "fetch")) {
        st.kind = Statement::Kind::Fetch;
        // A FETCH that gives no direction, such as "FETCH FROM c", means NEXT.
        st.fetch = QStringLiteral("NEXT");
        if (k < t.size() && isFetchDirection(t[k])) {
            st.fetch = t[k++].text.toUpper();
        } else if (k < t.size() && (isWord(t[k], "absolute") || isWord(t[k], "relative"))) {
            st.fetch = t[k++].text.toUpper();
            // The minus is a token of its own: "RELATIVE -3" stores the literal -3. It is accepted
            // before a number but not before a variable, so "RELATIVE -@n" fails below.
            const bool negative = k < t.size() && t[k].kind == Tk::Op && t[k].text == u"-";
            if (negative)
                ++k;
            if (k < t.size() && t[k].kind == Tk::Number && !t[k].text.contains(u'.')) {
                const qint64 n = t[k].text.toLongLong();
                st.fetchCount.literal = db::Variant(negative ? -n : n);
            } else if (k < t.size() && t[k].kind == Tk::Variable && !negative) {
                // The variable's name is stored instead of a count, as its value is not known
                // during translation.
                st.fetchCount.isBind = true;
                st.fetchCount.bind.variable = t[k].text;
            } else {
                fail(QStringLiteral("FETCH %1 without a whole number of rows").arg(st.fetch), pos);
            }
            ++k;
        }
        if (k < t.size() && isWord(t[k], "from"))
            ++k;
        st.cursor = cursorName(t, k, first);
        if (k >= t.size())
            fail(QStringLiteral("FETCH without INTO (the fetched row as an answer)"), pos);
        if (!isWord(t[k], "into"))
            fail(QStringLiteral("FETCH ... '%1'").arg(t[k].text), t[k].pos);
        // Variables and commas alternate: "INTO @a, @b" appends the two names in the order of the
        // select's columns they are to receive.
        for (++k; k < t.size(); ++k) {
            if (t[k].kind != Tk::Variable)
                fail(QStringLiteral("FETCH ... INTO '%1'").arg(t[k].text), t[k].pos);
            st.variables << t[k].text;
            if (++k < t.size() && t[k].kind != Tk::Comma)
                fail(QStringLiteral("FETCH ... INTO '%1'").arg(t[k].text), t[k].pos);
        }
        if (st.variables.isEmpty())
            fail(QStringLiteral("FETCH ... INTO without variables"), pos);
    } else {
        // DEALLOCATE can be the fallback because isCursorWord let four words through and FETCH was
        // handled above.
        st.kind = isWord(first, "open")    ? Statement::Kind::Open
                  : isWord(first, "close") ? Statement::Kind::Close
                                           : Statement::Kind::Deallocate;
        st.cursor = cursorName(t, k, first);
        // Tokens left after the name are refused, so the caller must pass one statement and
        // nothing of the next.
        if (k < t.size())
            fail(QStringLiteral("%1 ... '%2'").arg(first.text.toUpper(), t[k].text), t[k].pos);
    }
    batch.statements.push_back(std::move(st));
    return true;
}

}  // namespace sql::syntax
