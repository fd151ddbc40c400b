#include "core/QmSQLParser.h"

namespace {

// Blank, line breaks and tab separate words; the comma too, so that "a,b"
// and "a, b" scan alike. Tabs and line breaks count because clause keywords
// are often put on lines of their own, and one joined to its neighbour by a
// tab must still be seen as a keyword.
bool isSeparator(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t')
        || c == QLatin1Char(',');
}

// Position in the keyword list: 0 FROM (a new select part), 1..4 the parts.
int keywordPart(const QString &word)
{
    static const char *const keywords[] = {"FROM", "WHERE", "GROUP", "HAVING", "ORDER"};
    for (int i = 0; i < 5; ++i)
        if (word.compare(QLatin1String(keywords[i]), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

}  // namespace

TQmSQLParser::TQmSQLParser(const QString &sql)
    : m_text(sql)
{
    SQLParser();
}

void TQmSQLParser::SQLParser()
{
    const QString s = m_text.trimmed();
    if (!s.startsWith(QLatin1String("Select"), Qt::CaseInsensitive))
        return;
    for (QString &p : m_parts)
        p.clear();

    QString u = s.toUpper();
    for (QChar &c : u)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    const qsizetype from = u.indexOf(QLatin1String(" FROM "));
    qsizetype pos = from >= 0 ? from + 6 : 0;

    int part = Select;  // -1: past a word that is not a keyword, at the end
    qsizetype partStart = 0;
    int open = 0, close = 0;
    const qsizetype n = s.size();
    while (pos < n - 1) {
        qsizetype mark = pos;
        while (pos < n && isSeparator(s[pos]))
            ++pos;
        const qsizetype wordStart = pos;
        while (pos < n && !isSeparator(s[pos]))
            ++pos;
        const QString word = s.mid(wordStart, pos - wordStart);
        open += int(word.count(QLatin1Char('(')));
        close += int(word.count(QLatin1Char(')')));
        if (part == Select && FromTableName.isEmpty() && !word.isEmpty())
            FromTableName = word;
        if (open != close)
            continue;
        const int kw = keywordPart(word);
        const bool atEnd = pos >= n - 1;
        if (kw < 0 && !atEnd)
            continue;
        if (atEnd)
            mark = pos;
        if (part >= 0)
            m_parts[part] = s.mid(partStart, mark - partStart).trimmed();
        part = kw < 0 ? -1 : (kw == 0 ? int(Select) : kw);
        partStart = mark;
        open = close = 0;
    }
}

void TQmSQLParser::SQLWhereAdd(const QString &s)
{
    if (s.isEmpty())
        return;
    setSQLWhere(m_parts[Where].isEmpty() ? s : m_parts[Where] + QLatin1String(" and ") + s);
}

void TQmSQLParser::setSQLText(const QString &value)
{
    if (value != m_text) {
        qsizetype i = 0;
        while (i < value.size() && value[i] == QLatin1Char(' '))
            ++i;
        m_text = value.mid(i);
    }
    SQLParser();
}

void TQmSQLParser::setPart(Part part, const QString &value)
{
    if (m_parts[part] != value)
        m_parts[part] = value;
    rebuild();
}

void TQmSQLParser::setSQLSelect(const QString &value)
{
    m_parts[Select] = value;
    rebuild();
}

void TQmSQLParser::setSQLWhere(const QString &value)
{
    QString v = value.trimmed();
    if (!v.isEmpty() && !v.startsWith(QLatin1String("WHERE"), Qt::CaseInsensitive))
        v = QLatin1String("WHERE ") + v;
    setPart(Where, v);
}

void TQmSQLParser::setSQLGroupBy(const QString &value)
{
    setPart(GroupBy, value);
}

void TQmSQLParser::setSQLHaving(const QString &value)
{
    setPart(Having, value);
}

void TQmSQLParser::setSQLOrderBy(const QString &value)
{
    setPart(OrderBy, value.trimmed());
}

void TQmSQLParser::rebuild()
{
    QString t = m_parts[Select];
    for (int p = Where; p < PartCount; ++p) {
        if (m_parts[p].isEmpty())
            continue;
        if (!t.endsWith(QLatin1String("\r\n")))
            t += QLatin1String("\r\n");
        t += m_parts[p];
    }
    m_text = t;
}
