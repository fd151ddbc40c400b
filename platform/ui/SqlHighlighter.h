#pragma once

#include <QColor>
#include <QStringView>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

#include <vector>

class QTextDocument;

namespace ui {

enum class SqlToken { Keyword, Function, String, Comment, Identifier, Number };

struct SqlSpan {
    int start = 0;
    int length = 0;
    SqlToken kind = SqlToken::Keyword;
    bool operator==(const SqlSpan &) const = default;
};

// What a line leaves open for the next one: a /* comment or a quoted string
// may run over several lines of a batch.
enum class SqlLineState : int { Plain = 0, InComment = 1, InString = 2, InBracket = 3 };

// The coloured spans of one line of T-SQL, given what the previous line left
// open; `state` is updated to what this line leaves open. Plain words and
// punctuation are not listed.
std::vector<SqlSpan> sqlSpans(QStringView line, SqlLineState &state);

// The colours of the SQL editors: comments green, keywords and delimited
// identifiers blue, functions fuchsia, strings red, numbers navy.
QTextCharFormat sqlFormat(SqlToken kind);

// Colours a document holding T-SQL; lives as long as the document.
class SqlHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    explicit SqlHighlighter(QTextDocument *document);

protected:
    void highlightBlock(const QString &text) override;
};

}  // namespace ui
