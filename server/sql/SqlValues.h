#pragma once

#include "platform/db/DataPacket.h"

#include <QString>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

namespace sql {

// Dates live in the database as text "yyyy-MM-dd HH:mm:ss", with ".zzz"
// when the milliseconds are not zero: one text per instant, so that stored
// dates compare, sort and group as texts, and date literals in SQL texts
// compare as they do on SQL Server. Whatever writes a date column, the
// column's triggers bring the value to this form (addDateTriggers).
QString daysToDateText(double days);
bool dateTextToDays(const char *text, int length, double *days);
// Milliseconds from 1899-12-30 00:00 of a date text, as dateTextToDays reads it.
bool dateTextToMs(const char *text, int length, qint64 *ms);
using db::datetimeTicksMs;
// The stored form of a date text; empty when the text is no date. `ticks`:
// rounded to a datetime's 1/300 s, as an account set's datetime columns hold it.
QString canonicalDateText(const char *text, int length, bool ticks = false);
// True when the text is the stored form of a date already ("yyyy-MM-dd
// HH:mm:ss" of a valid instant, with ".zzz" when its milliseconds are not 0,
// of a datetime's 1/300 s where `ticks`): most date values written are, and
// need no conversion.
bool isStoredDateText(const char *text, int length, bool ticks = false);

// The money of a stored amount in ten-thousandths, rounded half away from
// zero: std::llround(amount * 10000.0).
inline qint64 scaledMoney(double amount)
{
    return db::roundHalfAway(amount * 10000.0);
}

// The field a declared column type stands for; `decl` as the table declares it.
db::FieldDef fieldForDeclaredType(const QString &decl);

void bindVariant(sqlite3_stmt *stmt, int index, const db::Variant &v);
db::Variant columnVariant(sqlite3_stmt *stmt, int column);
db::Variant valueVariant(sqlite3_value *value);

}  // namespace sql
