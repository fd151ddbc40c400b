#pragma once

#include "platform/db/Variant.h"

#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace db {

struct FilterOptions {
    bool caseInsensitive = true;
    // Off: a trailing '*' in a text literal is a plain character, not a prefix match.
    bool noPartialCompare = false;
};

// A compiled filter text: comparisons (= <> < > <= >=) between fields and
// literals, LIKE with % and _, IS [NOT] NULL, NOT, AND, OR and parentheses.
// A comparison with NULL is false except `= null` / `<> null`.
class FilterExpression {
public:
    struct Node;
    // fieldIndex maps a name to a column, -1 when there is none. Throws
    // DataSetError on a syntax error or an unknown field.
    FilterExpression(const QString &text, const std::function<int(const QString &)> &fieldIndex, FilterOptions options);
    ~FilterExpression();
    FilterExpression(FilterExpression &&) noexcept;
    FilterExpression &operator=(FilterExpression &&) noexcept;

    bool matches(std::span<const Variant> row) const;
    // The columns the expression reads.
    const std::vector<int> &fields() const { return m_fields; }

private:
    std::unique_ptr<Node> m_root;
    std::vector<int> m_fields;
    bool m_caseInsensitive = true;
};

// SQL LIKE with % and _.
bool likeMatch(const QString &text, const QString &pattern, bool caseInsensitive);

}  // namespace db
