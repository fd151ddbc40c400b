#pragma once

#include "platform/db/Variant.h"

#include <QString>

#include <memory>
#include <vector>

// Expressions inside the [brackets] of report texts: numbers, 'text',
// references (Name, Alias."Field", Alias.Field), function calls, + - * /,
// comparisons and parentheses. A reference keeps its text as written, so the
// value hook sees `SqlDetail."D_JH"`.
namespace report {

struct ExprNode {
    enum Kind : quint8 { Literal, Reference, Call, Negate, Binary };
    Kind kind = Literal;
    db::Variant value;          // Literal
    QString name;               // Reference: full text; Call: function name, upper-cased
    QString alias;              // Reference with a qualifier
    QString field;              // Reference: the name without qualifier
    QString op;                 // Binary
    std::vector<std::unique_ptr<ExprNode>> args;
    int aggregate = -1;         // Call of an aggregate: its slot in the engine
};
using ExprPtr = std::unique_ptr<ExprNode>;

// Throws ReportError with the text and the position of a syntax error.
ExprPtr parseExpression(const QString &text);

// A text with [expression] parts; "[[" stands for a literal "[".
struct TextSegment {
    QString literal;
    ExprPtr expr;               // null for a literal part
};
std::vector<TextSegment> parseTemplateText(const QString &text);

class ExprContext
{
public:
    virtual ~ExprContext() = default;
    virtual db::Variant reference(const ExprNode &node) = 0;
    virtual db::Variant call(const ExprNode &node) = 0;
};

db::Variant evaluate(const ExprNode &node, ExprContext &ctx);
bool isTrue(const db::Variant &v);
// A value as the report prints it, with a display format such as "#,##0.00"
// or "yyyy-mm-dd" when one is given.
QString formatValue(const db::Variant &v, const QString &displayFormat);

// Names of the aggregate functions the engine accumulates.
bool isAggregateName(const QString &upperName);

}  // namespace report
