#pragma once

#include <QString>

struct sqlite3;

namespace sql {

// The T-SQL functions the translator maps to (tsql_*), getdate() and newid()
// for column defaults, the collation LARKTEXT of text columns (no case, no
// trailing blanks) and the collation LARKDATE of date columns, under which
// '2024-01-31' equals '2024-01-31 00:00:00'.
void registerTsqlFunctions(sqlite3 *db);
// Forgets the running values of the last SELECT @v = @v + ... on this thread:
// called before such a statement steps its first row.
void resetFolds();
// The two collations alone; registerTsqlFunctions registers them too.
void registerLarkCollations(sqlite3 *db);
// The server's collation for one of SQL Server's names: the Chinese ones in
// pinyin order, the case-sensitive ones with case, the rest as the server's
// own text collation.
QString sqliteCollation(const QString &sqlServerName);

}  // namespace sql
