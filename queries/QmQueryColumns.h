#pragma once

#include <QString>
#include <QStringList>

class TDBGridQm;
class TDataSetQm;
class TQmQuery;

// What the query windows that write their own columns before a run share:
// reading a condition row, dropping the previous run's generated columns and
// showing a generated column with its footer sum.

// The condition row of Field (case-insensitive), made current; false when
// the filter has none.
bool LocateFilterRow(TDataSetQm *StruFilter, const QString &Field);
// The row's Col_Value, else its Col_Text ('' without the row).
QString FilterRowValue(TDataSetQm *StruFilter, const QString &Field);
QString FilterRowText(TDataSetQm *StruFilter, const QString &Field);
// A date row's range text, its default period first when it has one and is
// untouched ('' without the row).
QString FilterRowRange(TDataSetQm *StruFilter, const QString &Field);

// Every grid column whose field begins with one of Stems (case-insensitive)
// and is longer than it goes, with its aggregate.
void DropGeneratedColumns(TQmQuery &Query, const QStringList &Stems);
// The sum aggregate of Field and its grid column (added when missing): the
// title given, Width wide, the footer summing the field.
void ShowGeneratedColumn(TQmQuery &Query, const QString &Field, const QString &Title, int Width, bool FooterBold = false);
// Widens every visible column of the grid whose dictionary width is narrower
// than its title (the lowest level of a title with "|") in the header's font.
void WidenColumnsToTheirTitles(TDBGridQm *Grid);
