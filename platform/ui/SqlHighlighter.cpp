/*
 * Colours T-SQL in a text document one line at a time. For a line, highlightBlock takes the state
 * stored with the line before, lets sqlSpans cut the text into spans and update that state,
 * formats the spans by kind and stores the new state for the next line. That state is the sole
 * link between lines, so a line can be scanned correctly only after the one above it. The scanner
 * does not touch the document and works on a bare string. Spans come out in ascending order
 * without overlap, so no format overwrites another.
 */
#include "platform/ui/SqlHighlighter.h"

#include <QSet>
#include <QTextDocument>

#include <initializer_list>

namespace ui {

namespace {

QSet<QString> wordSet(std::initializer_list<const char *> list)
{
    QSet<QString> s;
    for (const char *w : list)
        s.insert(QString::fromLatin1(w));
    return s;
}

// The words of the dialect the client writes and the server reads; a word is
// a keyword unless it is followed by "(" and is a function name.
const QSet<QString> &keywords()
{
    // Built on the first call and shared by reference afterwards. Entries must be in capitals,
    // because sqlSpans turns a word into capitals before it looks it up. LEFT and RIGHT are in
    // both lists; the parenthesis after the word decides between them.
    static const QSet<QString> words = wordSet(
             {"ADD",      "ALL",       "ALTER",    "AND",       "ANY",      "AS",        "ASC",       "BEGIN",    "BETWEEN",
              "BREAK",    "BY",        "CASCADE",  "CASE",      "CHECK",    "CLOSE",     "COLUMN",    "COMMIT",   "CONSTRAINT",
              "CONTINUE", "CREATE",    "CROSS",    "CURSOR",    "DEALLOCATE", "DECLARE", "DEFAULT",   "DELETE",   "DESC",
              "DISTINCT", "DROP",      "ELSE",     "END",       "ESCAPE",   "EXCEPT",    "EXEC",      "EXECUTE",  "EXISTS",
              "FETCH",    "FOR",       "FOREIGN",  "FROM",      "FULL",     "FUNCTION",  "GO",        "GOTO",     "GROUP",
              "HAVING",   "IF",        "IN",       "INDEX",     "INNER",    "INSERT",    "INTERSECT", "INTO",     "IS",
              "JOIN",     "KEY",       "LEFT",     "LIKE",      "NEXT",     "NOCOUNT",   "NOT",       "NULL",     "OF",
              "OFF",      "ON",        "OPEN",     "OR",        "ORDER",    "OUTER",     "OUTPUT",    "OVER",     "PARTITION",
              "PRIMARY",  "PRINT",     "PROC",     "PROCEDURE", "RAISERROR", "REFERENCES", "RETURN",  "RETURNS",  "RIGHT",
              "ROLLBACK", "SELECT",    "SET",      "TABLE",     "THEN",     "TOP",       "TRAN",      "TRANSACTION", "TRIGGER",
              "TRUNCATE", "UNION",     "UNIQUE",   "UPDATE",    "VALUES",   "VIEW",      "WHEN",      "WHERE",    "WHILE",
              "WITH",     "BIGINT",    "BIT",      "CHAR",      "DATETIME", "DECIMAL",   "FLOAT",     "IMAGE",    "INT",
              "MONEY",    "NCHAR",     "NTEXT",    "NUMERIC",   "NVARCHAR", "REAL",      "SMALLINT",  "TEXT",     "TINYINT",
              "UNIQUEIDENTIFIER", "VARBINARY", "VARCHAR", "DATEFORMAT"});
    return words;
}

const QSet<QString> &functions()
{
    static const QSet<QString> words = wordSet(
             {"ABS",     "AVG",        "CAST",     "CEILING",  "CHARINDEX", "COALESCE", "CONVERT",   "COUNT",  "DATEADD",
              "DATEDIFF", "DATENAME",  "DATEPART", "DAY",      "FLOOR",     "GETDATE",  "ISDATE",    "ISNULL", "ISNUMERIC",
              "LEFT",    "LEN",        "LOWER",    "LTRIM",    "MAX",       "MIN",      "MONTH",     "NEWID",  "NULLIF",
              "OBJECT_ID", "OBJECTPROPERTY", "PATINDEX", "REPLACE", "REPLICATE", "RIGHT", "ROUND",     "ROW_NUMBER", "RTRIM",
              "SPACE",   "STR",        "STUFF",    "SUBSTRING", "SUM",      "UPPER",    "YEAR"});
    return words;
}

// The extra characters keep variables, temporary tables and names with an underscore in one piece:
// @order is looked up as @ORDER, which is no keyword, while a split at the @ would colour ORDER.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$';
}

// The end of a run closed by `close` from `from`, a doubled closer standing
// for itself; -1 when the line ends first.
int closingAt(QStringView line, int from, QChar close)
{
    for (int i = from; i < line.size(); ++i) {
        if (line[i] != close)
            continue;
        // In 'it''s' the scan starts at 1, meets the pair at 3 and 4, steps over both and returns
        // 6. Without the step the run would end at 3.
        if (i + 1 < line.size() && line[i + 1] == close && close != u']') {
            ++i;
            continue;
        }
        return i;
    }
    return -1;
}

}  // namespace

std::vector<SqlSpan> sqlSpans(QStringView line, SqlLineState &state)
{
    std::vector<SqlSpan> spans;
    const int n = int(line.size());
    int i = 0;
    // Carry-over runs first: they begin at the start of the line.
    if (state != SqlLineState::Plain) {
        int end = -1;
        SqlToken kind = SqlToken::Comment;
        if (state == SqlLineState::InComment) {
            const int close = int(line.indexOf(u"*/"));
            end = close < 0 ? -1 : close + 1;
        } else if (state == SqlLineState::InString) {
            kind = SqlToken::String;
            end = closingAt(line, 0, u'\'');
        } else {
            kind = SqlToken::Identifier;
            end = closingAt(line, 0, u']');
        }
        if (end < 0) {
            // An empty line gets no span, yet the state stays as it came in, so a comment or
            // string goes on across blank lines.
            if (n > 0)
                spans.push_back({0, n, kind});
            return spans;
        }
        spans.push_back({0, end + 1, kind});
        i = end + 1;
        state = SqlLineState::Plain;
    }
    while (i < n) {
        const QChar c = line[i];
        if (c == u'-' && i + 1 < n && line[i + 1] == u'-') {
            spans.push_back({i, n - i, SqlToken::Comment});
            break;
        }
        if (c == u'/' && i + 1 < n && line[i + 1] == u'*') {
            const int close = int(line.indexOf(u"*/", i + 2));
            if (close < 0) {
                spans.push_back({i, n - i, SqlToken::Comment});
                state = SqlLineState::InComment;
                break;
            }
            spans.push_back({i, close + 2 - i, SqlToken::Comment});
            i = close + 2;
            continue;
        }
        // Tested before words, or the N would be read as a word of its own and left out of the
        // string's span.
        const bool unicodeString = (c == u'N' || c == u'n') && i + 1 < n && line[i + 1] == u'\'' && (i == 0 || !isWordChar(line[i - 1]));
        if (c == u'\'' || unicodeString) {
            const int open = unicodeString ? i + 1 : i;
            const int close = closingAt(line, open + 1, u'\'');
            if (close < 0) {
                spans.push_back({i, n - i, SqlToken::String});
                state = SqlLineState::InString;
                break;
            }
            spans.push_back({i, close + 1 - i, SqlToken::String});
            i = close + 1;
            continue;
        }
        if (c == u'[' || c == u'"') {
            const QChar closer = c == u'[' ? u']' : u'"';
            const int close = closingAt(line, i + 1, closer);
            if (close < 0) {
                spans.push_back({i, n - i, SqlToken::Identifier});
                if (c == u'[')
                    state = SqlLineState::InBracket;
                break;
            }
            spans.push_back({i, close + 1 - i, SqlToken::Identifier});
            i = close + 1;
            continue;
        }
        // Stands before the word test, because isWordChar accepts digits too. Letters are taken
        // into the run, so 0x1F and 2e5 are one span each. A leading point needs a digit behind
        // it, so the point in a.b is no number.
        if (c.isDigit() || (c == u'.' && i + 1 < n && line[i + 1].isDigit())) {
            int j = i;
            while (j < n && (line[j].isLetterOrNumber() || line[j] == u'.'))
                ++j;
            spans.push_back({i, j - i, SqlToken::Number});
            i = j;
            continue;
        }
        if (isWordChar(c)) {
            int j = i;
            while (j < n && isWordChar(line[j]))
                ++j;
            const QString word = line.mid(i, j - i).toString().toUpper();
            // Looks past blanks without moving i, so LEFT (x, 2) is a function and LEFT JOIN
            // starts with a keyword. A parenthesis alone does not rule out a keyword: IN (1, 2)
            // fails the function lookup and falls to the keyword list.
            int k = j;
            while (k < n && line[k].isSpace())
                ++k;
            const bool call = k < n && line[k] == u'(';
            if (call && functions().contains(word))
                spans.push_back({i, j - i, SqlToken::Function});
            else if (keywords().contains(word))
                spans.push_back({i, j - i, SqlToken::Keyword});
            i = j;
            continue;
        }
        ++i;
    }
    return spans;
}

QTextCharFormat sqlFormat(SqlToken kind)
{
    QTextCharFormat f;
    switch (kind) {
    case SqlToken::Comment:
        f.setForeground(QColor(0x00, 0x80, 0x00));
        f.setFontItalic(true);
        break;
    case SqlToken::Keyword:
        f.setForeground(QColor(0x00, 0x00, 0xFF));
        f.setFontWeight(QFont::Bold);
        break;
    case SqlToken::Identifier:
        f.setForeground(QColor(0x00, 0x00, 0xFF));
        break;
    case SqlToken::Function:
        f.setForeground(QColor(0xFF, 0x00, 0xFF));
        break;
    case SqlToken::String:
        f.setForeground(QColor(0xFF, 0x00, 0x00));
        break;
    case SqlToken::Number:
        f.setForeground(QColor(0x00, 0x00, 0x80));
        break;
    }
    return f;
}

SqlHighlighter::SqlHighlighter(QTextDocument *document) : QSyntaxHighlighter(document) {}

void SqlHighlighter::highlightBlock(const QString &text)
{
    // Qt gives -1 for the first line and for a line whose predecessor has no state stored; both
    // start as Plain.
    const int previous = previousBlockState();
    auto state = previous < 0 ? SqlLineState::Plain : SqlLineState(previous);
    for (const SqlSpan &s : sqlSpans(text, state))
        setFormat(s.start, s.length, sqlFormat(s.kind));
    setCurrentBlockState(int(state));
}

}  // namespace ui
