/*
 * Turns the text of a batch into tokens and nests those tokens into the tree that the translator
 * rewrites level by level. tokenize reads the string once from left to right and drops blanks and
 * comments; buildTree then walks its result with an index shared by the recursive calls, one call
 * for each parenthesis or CASE. Both stop through fail, which throws, so no caller gets a partial
 * list or tree. The small node builders serve rewriting, where nodes stand for text that the batch
 * did not contain.
 */
#include "server/sql/SqlSyntax.h"

#include "server/sql/SqlError.h"

namespace sql::syntax {

namespace {

// Characters past ASCII count as letters here, so a Chinese name needs no brackets.
bool isIdentStart(QChar c) { return c.isLetter() || c == u'_' || c == u'#' || c.unicode() > 127; }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'#' || c == u'$' || c.unicode() > 127; }

// Entries must be lower case, since isKeyword lowers the token before it looks. The translator
// ends an operand at these words (NULL excepted), so a word added here can no longer be a bare
// column or alias.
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

}  // namespace

[[noreturn]] void fail(const QString &what, int pos)
{
    throw SqlError(QStringLiteral("SQL not supported: %1 at position %2").arg(what).arg(pos));
}

// Parameters are numbered on from the value *paramCount comes in with; it is not reset here.
std::vector<Token> tokenize(const QString &s, int *paramCount)
{
    std::vector<Token> out;
    const int n = int(s.size());
    int i = 0;
    bool newline = false;
    // Takes a 0-based position and stores it 1-based. The pending line break goes to this token
    // and is cleared, so only the first token after a break carries it.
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
            // Stops on the line feed without taking it, so that the main loop still marks the next
            // token with newline.
            while (i < n && s[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            const int end = int(s.indexOf(QStringLiteral("*/"), i + 2));
            if (end < 0)
                fail(QStringLiteral("unterminated comment"), i + 1);
            i = end + 2;
        } else if (c == u'\'' || ((c == u'N' || c == u'n') && i + 1 < n && s[i + 1] == u'\'')) {
            // This branch has to come before the one for names, or the N of N'...' would become an
            // identifier. start stays on the N, which the national flag below is read from.
            const int start = i;
            if (c != u'\'')
                ++i;
            ++i;
            QString text;
            for (;;) {
                if (i >= n)
                    fail(QStringLiteral("unterminated string"), start + 1);
                // In 'a''b' the quote after a has another behind it, so one quote is added and
                // both are passed; the quote after b stands alone and ends the text.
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
            out.back().national = s[start] != u'\'';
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
            // An exponent belongs to the number only if a digit follows: 1.5e-3 is one token,
            // while 1else gives the number 1 and then the word else.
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
            // Every occurrence gets its own index, even of a name used before: ":P1 + :P1" yields
            // 0 and 1. The index travels with the token, so rewriting may reorder parameters and
            // still bind each correctly.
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
            // Lower case makes @Qty and @qty the same key in the context's table of variable
            // types.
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
            // A dot with a digit behind it was read as a number above.
            push(Tk::Dot, QStringLiteral("."), i++);
        } else if (c == u':' && !out.empty() && out.back().kind == Tk::Ident && int(out.back().pos) + int(out.back().text.size()) == i + 1) {
            // "name:" labels the statement after it, GOTO's target.
            push(Tk::Op, QStringLiteral(":"), i++);
        } else {
            static const QStringList twoChar = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">="),
                                                QStringLiteral("!="), QStringLiteral("!<"), QStringLiteral("!>"),
                                                QStringLiteral("||")};
            const QString two = s.mid(i, 2);
            // Pairs are tried before single characters, or "<=" would come out as "<" and "=".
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
    // A quoted name has another kind and never matches, so [order] remains a name.
    return t.kind == Tk::Ident && t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
}

bool isKeyword(const Token &t) { return t.kind == Tk::Ident && keywords().contains(t.text.toLower()); }

// ---------------------------------------------------------------- tree

Node synth(Tk kind, const QString &text)
{
    // The position stays 0; a caller that wants errors to point into the batch copies one from a
    // source token.
    Node n;
    n.tok.kind = kind;
    n.tok.text = text;
    return n;
}

Node word(const QString &text) { return synth(Tk::Ident, text); }

Node groupOf(const QString &prefix, std::vector<Node> kids, ValueKind kind)
{
    // The group's own token keeps the default kind Op, so code that looks at a node's kind must
    // test group first. A caller that has settled on Unknown sets kindKnown itself, as wrap does.
    Node g;
    g.group = true;
    g.prefix = prefix;
    g.kids = std::move(kids);
    g.kind = kind;
    g.kindKnown = kind != ValueKind::Unknown;
    return g;
}

// Nests parentheses and CASE ... END.
std::vector<Node> buildTree(const std::vector<Token> &toks, size_t &i, bool inParen, bool inCase)
{
    std::vector<Node> out;
    while (i < toks.size()) {
        const Token &t = toks[i];
        if (t.kind == Tk::LParen) {
            // A function name before the parenthesis stays a separate leaf and prefix stays empty,
            // which is how the translator recognises a call it has not rewritten yet.
            Node g;
            g.group = true;
            g.tok = t;
            ++i;
            // The inner call returns with i just past the matching parenthesis, so this level goes
            // on from there.
            g.kids = buildTree(toks, i, true, false);
            out.push_back(std::move(g));
        } else if (t.kind == Tk::RParen) {
            // A CASE must reach its END first: in "(CASE WHEN a)" the parenthesis arrives while
            // the CASE is open and is refused.
            if (!inParen || inCase)
                fail(QStringLiteral("unbalanced ')'"), t.pos);
            ++i;
            return out;
        } else if (isWord(t, "case")) {
            Node g;
            g.group = true;
            g.caseBlock = true;
            // CASE and END are not among the kids; emitNodes writes both back from caseBlock.
            g.tok = t;
            ++i;
            g.kids = buildTree(toks, i, false, true);
            out.push_back(std::move(g));
        } else if (isWord(t, "end") && inCase) {
            // An END met at a level that is no CASE falls through and becomes an ordinary leaf.
            ++i;
            return out;
        } else {
            { Node leaf; leaf.tok = t; out.push_back(std::move(leaf)); }
            ++i;
        }
    }
    // The tokens ran out with a level still open, so the error points at the last token, or at 1
    // if there is none.
    if (inParen)
        fail(QStringLiteral("missing ')'"), toks.empty() ? 1 : toks.back().pos);
    if (inCase)
        fail(QStringLiteral("CASE without END"), toks.empty() ? 1 : toks.back().pos);
    return out;
}

}  // namespace sql::syntax
