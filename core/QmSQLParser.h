#pragma once

#include <QString>

// Splits one SELECT into its select part (select list and FROM clause), WHERE,
// GROUP BY, HAVING and ORDER BY parts and rebuilds the text whenever a part is
// written. It is a word scanner, not a SQL parser: it counts parentheses to
// step over sub-queries and function arguments and knows only the clause
// keywords, which is all that query windows need to swap conditions.
class TQmSQLParser {
public:
    explicit TQmSQLParser(const QString &sql = {});

    void SQLParser();
    void SQLWhereAdd(const QString &s);

    QString SQLText() const { return m_text; }
    void setSQLText(const QString &value);
    QString SQLSelect() const { return m_parts[Select]; }
    void setSQLSelect(const QString &value);
    QString SQLWhere() const { return m_parts[Where]; }
    void setSQLWhere(const QString &value);
    QString SQLGroupBy() const { return m_parts[GroupBy]; }
    void setSQLGroupBy(const QString &value);
    QString SQLHaving() const { return m_parts[Having]; }
    void setSQLHaving(const QString &value);
    QString SQLOrderBy() const { return m_parts[OrderBy]; }
    void setSQLOrderBy(const QString &value);

    // The first table after FROM, kept from the first parse that found one.
    QString FromTableName;

private:
    enum Part { Select, Where, GroupBy, Having, OrderBy, PartCount };
    void setPart(Part part, const QString &value);
    void rebuild();

    QString m_text;
    QString m_parts[PartCount];
};
