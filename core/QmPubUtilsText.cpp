/*
 * Helpers for texts, delimited lists and SQL fragments, all without shared state. The item getters
 * split through CreateListFromText, and filters get their literals from SQLQuote. Text positions
 * count from 1, with 0 for not found, while list indexes count from 0.
 */
#include "core/QmPubUtilsText.h"

#include "platform/db/RowGuid.h"

#include <QMetaObject>
#include <QObject>

bool InheritsFromName(const QObject *object, const QString &className)
{
    if (!object)
        return false;
    // Climbs from the object's own class to QObject. A class declared without Q_OBJECT is seen
    // under the name of its nearest base that has it.
    for (const QMetaObject *m = object->metaObject(); m; m = m->superClass())
        if (QString::fromLatin1(m->className()).compare(className, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString NewGuid()
{
    return db::newRowGuid();
}

int CountOccurrences(const QString &subStr, const QString &text)
{
    // An empty subStr would make the division below divide by zero.
    if (subStr.isEmpty())
        return 0;
    // What removing every occurrence takes away: "aa" stands twice in "aaaa",
    // not three times as overlapping matches would count.
    QString rest = text;
    rest.remove(subStr, Qt::CaseInsensitive);
    return static_cast<int>((text.size() - rest.size()) / subStr.size());
}

int PosNth(const QString &subStr, const QString &s, int n)
{
    if (subStr.isEmpty() || n < 1)
        return 0;
    qsizetype from = 0;
    for (int k = 1;; ++k) {
        // Unlike most searches here this one respects case.
        const qsizetype at = s.indexOf(subStr, from, Qt::CaseSensitive);
        if (at < 0)
            return 0;
        // An occurrence on the last character ends the search there.
        if (k == n || at == s.size() - 1)
            return static_cast<int>(at + 1);
        // The search goes on behind the whole match, so matches do not overlap: "aa" stands in
        // "aaaa" at 1 and 3.
        from = at + subStr.size();
    }
}

bool SameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool IsTrueText(const QString &s)
{
    return s == QLatin1String("1") || SameText(s, QStringLiteral("true"));
}

bool IsEmptyStr(const QString &s)
{
    return s.isEmpty();
}

bool HasWideChar(const QString &s)
{
    // Everything beyond ASCII counts, accented Latin letters included.
    for (QChar c : s)
        if (c.unicode() > 127)
            return true;
    return false;
}

QString StripFileNameChars(const QString &s)
{
    QString out;
    for (QChar c : s)
        if (!QStringLiteral("\"*/:<>?\\|").contains(c))
            out += c;
    return out;
}

QString AddWithSep(const QString &s, const QString &part, const QString &sep)
{
    // An empty part brings no separator, which is how JoinNonEmpty turns "a", "" and "b" into
    // "a,b".
    if (part.isEmpty())
        return s;
    return s.isEmpty() ? part : s + sep + part;
}

QString JoinNonEmpty(const QStringList &items, const QString &sep)
{
    QString out;
    for (const QString &item : items)
        out = AddWithSep(out, item, sep);
    return out;
}

namespace {

bool startsWithAny(const QString &item, const QStringList &prefixes)
{
    for (const QString &p : prefixes)
        if (item.startsWith(p, Qt::CaseInsensitive))
            return true;
    return false;
}

QStringList trimmedItems(const QString &list)
{
    QStringList out;
    for (const QString &s : list.split(u';'))
        out.append(s.trimmed());
    return out;
}

} // namespace

bool MatchPrefixList(const QString &prefixes, const QString &items)
{
    if (prefixes.isEmpty())
        return false;
    const QStringList p = trimmedItems(prefixes);
    // Each item needs a prefix of its own: with "10;20" the items "1001;2005" match, while
    // "1001;30" fails on the second. An empty items text still yields one empty item.
    for (const QString &item : trimmedItems(items))
        if (!startsWithAny(item, p))
            return false;
    return true;
}

bool MatchPrefixFields(const QString &prefixes, const QString &items)
{
    return MatchPrefixList(prefixes, items);
}

bool InSemicolonListAny(const QString &list, const QStringList &values)
{
    if (list.isEmpty())
        return false;
    // The added ";" lets the last entry be found like the others: "a;b" is searched as "A;B;".
    const QString hay = list.toUpper() + u';';
    for (const QString &v : values)
        if (hay.contains(v.toUpper() + u';'))
            return true;
    return false;
}

bool InSemicolonList(const QString &list, const QString &item)
{
    if (list.isEmpty())
        return false;
    return (list + u';').contains(item + u';', Qt::CaseInsensitive);
}

bool ContainsAnyText(const QString &text, const QStringList &values)
{
    for (const QString &v : values)
        if (text.contains(v, Qt::CaseInsensitive))
            return true;
    return false;
}

QString StrBeforeDot(const QString &s)
{
    const qsizetype at = s.indexOf(u'.');
    // A text that starts with a dot comes back whole, as does one without a dot; "a.b.c" gives
    // "a".
    return at <= 0 ? s : s.left(at);
}

QString StrAfterDot(const QString &s)
{
    const qsizetype at = s.indexOf(u'.');
    // Only the first dot splits: "a.b.c" gives "b.c".
    return at < 0 ? s : s.mid(at + 1);
}

QString GetListItem(const QString &list, int index)
{
    // Negative indexes are stopped here because GetDelimitedItem would count them from the end.
    return index < 0 ? QString() : GetDelimitedItem(list, index, u';');
}

QString GetDelimitedItem(const QString &text, int index, QChar delimiter)
{
    const QStringList items = CreateListFromText(text, delimiter);
    // -1 is the last item: for "a;b;c" it becomes 3 - 1 = 2, which is "c". An index outside the
    // list gives an empty text.
    const qsizetype i = index < 0 ? items.size() + index : index;
    return (i >= 0 && i < items.size()) ? items[i] : QString();
}

void SetListText(const QString &text, QStringList &strings, QChar delimiter)
{
    strings = CreateListFromText(text, delimiter);
}

QStringList CreateListFromText(const QString &text, QChar delimiter)
{
    // An empty text is an empty list, not one empty item.
    if (text.isEmpty())
        return {};
    return text.split(delimiter);
}

QString JoinStrings(const QStringList &strings, const QString &sep)
{
    return strings.join(sep);
}

void SplitByText(const QString &text, const QString &separator, QStringList *list)
{
    if (!list)
        return;
    list->clear();
    if (text.isEmpty())
        return;
    // An empty separator would match at the same place forever, so the whole text becomes one
    // item.
    if (separator.isEmpty()) {
        list->append(text);
        return;
    }
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(separator, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        list->append(text.mid(from, at - from));
        from = at + separator.size();
    }
    // A separator at the very end adds no empty item, whereas CreateListFromText turns "a;b;" into
    // three items.
    if (from < text.size())
        list->append(text.mid(from));
}

namespace {
bool isBlank(QChar c)
{
    // U+3000 is the full-width space of East Asian text. Tabs and line breaks are not blanks here.
    return c == u' ' || c == QChar(0x3000);
}
} // namespace

QString TrimAll(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

QString RemoveSpaces(const QString &s)
{
    QString out;
    for (QChar c : s)
        if (!isBlank(c))
            out += c;
    // trimmed also takes tabs and line breaks off the ends; those inside the text stay.
    return out.trimmed();
}

QString UpperStr(const QString &s)
{
    QString out = s;
    // Only a to z change; accented letters stay as they are, unlike with toUpper.
    for (QChar &c : out)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return out;
}

QString NextToken(const QString &text, int &pos)
{
    auto isSep = [](QChar c) { return c == u' ' || c == u',' || c == u'\r' || c == u'\n'; };
    qsizetype i = std::max(pos, 1) - 1;
    while (i < text.size() && isSep(text[i]))
        ++i;
    const qsizetype start = i;
    while (i < text.size() && !isSep(text[i]))
        ++i;
    // pos ends on the separator behind the token, and the next call skips it. For "ab, cd" the
    // calls return "ab" with pos 3, "cd" with pos 7, then an empty text, which marks the end.
    pos = static_cast<int>(i + 1);
    return text.mid(start, i - start);
}

QString SQLQuote(const QString &s)
{
    // A quote inside the text is doubled, so it's becomes 'it''s'.
    return u'\'' + QString(s).replace(QStringLiteral("'"), QStringLiteral("''")) + u'\'';
}

QString QuoteStrWith(const QString &s, QChar quote)
{
    if (quote == u'\'')
        return SQLQuote(s);
    // Brackets need their own case because the closing sign differs from the opening one.
    if (quote == u'[')
        return u'[' + s + u']';
    return quote + QString(s).replace(quote, QString(2, quote)) + quote;
}

QString Parenthesize(const QString &s)
{
    // An empty filter stays empty and does not become "()".
    return s.isEmpty() ? QString() : u'(' + s + u')';
}

QString BuildLikeFilter(const QString &fieldName, const QString &values, const QString &op)
{
    QString out;
    // Each value gives one term: field f, values "a;b" and op "LikeLeft" build (f Like 'a%' or f
    // Like 'b%'). Other ops starting with Like put a "%" on both sides.
    for (const QString &v : values.split(u';')) {
        QString term;
        if (op.startsWith(QStringLiteral("Like"), Qt::CaseInsensitive)) {
            const QString pattern =
                op.compare(QStringLiteral("LikeLeft"), Qt::CaseInsensitive) == 0 ? v + u'%' : u'%' + v + u'%';
            term = fieldName + QStringLiteral(" Like ") + SQLQuote(pattern);
        } else if (op.isEmpty()) {
            term = fieldName + u'=' + SQLQuote(v);
        } else {
            // The operator is inserted as given, with no spaces around it.
            term = fieldName + op + SQLQuote(v);
        }
        out = out.isEmpty() ? term : out + QStringLiteral(" or ") + term;
    }
    // The parentheses keep the "or" terms together when the caller adds an "and", which binds
    // tighter in SQL.
    return values.contains(u';') ? Parenthesize(out) : out;
}

QString LikeLiteral(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Inside brackets a wildcard stands for itself: "50%" becomes "50[%]". Quotes are left
        // alone, as doubling them is the work of SQLQuote.
        if (c == u'[' || c == u'%' || c == u'_')
            out += u'[' + QString(c) + u']';
        else
            out += c;
    }
    return out;
}
