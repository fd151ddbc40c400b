#pragma once

#include <QString>
#include <QStringList>

class QObject;

// Texts and ";"-lists. Comparisons ignore case unless a function says otherwise.

bool InheritsFromName(const QObject *object, const QString &className);
bool SameText(const QString &a, const QString &b);
// "1" or "true" in any case: how switches are stored as text (options, flags
// of module rows).
bool IsTrueText(const QString &s);
QString NewGuid();
int CountOccurrences(const QString &subStr, const QString &text);
int PosNth(const QString &subStr, const QString &s, int n);
bool IsEmptyStr(const QString &s);
bool HasWideChar(const QString &s);
QString StripFileNameChars(const QString &s);
QString AddWithSep(const QString &s, const QString &part, const QString &sep);
QString JoinNonEmpty(const QStringList &items, const QString &sep);
bool MatchPrefixList(const QString &prefixes, const QString &items);
bool MatchPrefixFields(const QString &prefixes, const QString &items);
bool InSemicolonListAny(const QString &list, const QStringList &values);
bool InSemicolonList(const QString &list, const QString &item);
bool ContainsAnyText(const QString &text, const QStringList &values);
QString StrBeforeDot(const QString &s);
QString StrAfterDot(const QString &s);
QString GetListItem(const QString &list, int index);
QString GetDelimitedItem(const QString &text, int index, QChar delimiter);
void SetListText(const QString &text, QStringList &strings, QChar delimiter);
QStringList CreateListFromText(const QString &text, QChar delimiter);
QString JoinStrings(const QStringList &strings, const QString &sep);
void SplitByText(const QString &text, const QString &separator, QStringList *list);
QString TrimAll(const QString &s);
QString RemoveSpaces(const QString &s);
QString UpperStr(const QString &s);
// Pos counts from 1, as the callers' positions do.
QString NextToken(const QString &text, int &pos);

// SQL literals and filters.
QString SQLQuote(const QString &s);
// Typed text inside a LIKE pattern, matched as it stands: its "%", "_" and
// "[" are the characters, not the pattern's wildcards.
QString LikeLiteral(const QString &text);
QString QuoteStrWith(const QString &s, QChar quote);
QString Parenthesize(const QString &s);
QString BuildLikeFilter(const QString &fieldName, const QString &values, const QString &op);
inline int BoolToInt(bool b) { return b ? 1 : 0; }
