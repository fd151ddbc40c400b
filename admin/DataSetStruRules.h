#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The rules of the data-set designer and its condition picker that need no
// window: the numbering of generated field rows, the comparison and the
// quick-search flags of a new condition, and the spelling rewrites of "SQL优化".
namespace dsstru {

// The display order of generated field rows, one call per numbered row in
// result order. The goods name and model take the two places kept before the
// unit (HpUnitName); the text of a category or a supplier's name stands
// right after its code, which leaves a place for it.
class FieldNumbering
{
public:
    int next(const QString &name);

private:
    int m_counter = 1;
    int m_mark = 0;
    QHash<QString, int> m_anchors;  // lower-case code name -> its number
};

// The comparison of a condition on a column: "LikeLeft", "Like" or "=".
QString ConditionQryType(const QString &column);

// Membership in a ';'-separated list of names is a substring test of the
// upper-case name in the upper-case list (a name contained in a listed one
// counts as listed).
bool InNameList(const QString &column, const QString &list);

// The column lists of the condition picker.
const QString &QuickSearchList();
const QString &DefaultVisibleList();
const QString &AutoSelectList();

// Whether a new condition on Column joins the quick search; and whether it is
// shown by default.
bool ConditionIsQuick(const QString &column);
bool ConditionIsVisible(const QString &column);

// The template of automatic selection for a source table: the data set and
// the view prefix whose conditions serve, and where the column name starts
// in Col_Field (1-based); empty when the table has none.
struct ConditionTemplate
{
    QString dataSet;
    QString prefix;
    int from = 0;
};
ConditionTemplate TemplateOf(const QString &sourceTable);

// "dbo." taken out and the blanks around "=" and "," made even.
QString TidySpacing(QString sql);
// Every occurrence of Word (case-insensitive, from the top) spelt as Word;
// whole words only unless Prefix, where a word beginning with it takes its
// spelling for that part.
QString Respell(QString sql, const QString &word, bool prefix = false);
// The names that stand after FROM or JOIN, in order, as written.
QStringList SourceNames(const QString &sql);
// One line of the word list applied (trimmed; empty and "//" lines change
// nothing; a trailing "*" makes it a prefix).
QString ApplyWordListLine(const QString &sql, const QString &line);

}  // namespace dsstru
