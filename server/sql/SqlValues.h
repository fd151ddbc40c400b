#pragma once

#include "platform/db/DataPacket.h"

#include <QString>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

namespace sql {

// Dates live in the database as text "yyyy-MM-dd HH:mm:ss", so that date
// literals in SQL texts compare and sort as they do on SQL Server.
QString daysToDateText(double days);
bool dateTextToDays(const char *text, int length, double *days);

// The field a declared column type stands for; `decl` as the table declares it.
db::FieldDef fieldForDeclaredType(const QString &decl);

void bindVariant(sqlite3_stmt *stmt, int index, const db::Variant &v);
db::Variant columnVariant(sqlite3_stmt *stmt, int column);
db::Variant valueVariant(sqlite3_value *value);

}  // namespace sql
