#pragma once

#include "platform/db/Variant.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace sql {

// What the translator knows of the account set: declared column types (to type
// `+` and expression columns), the functions that exist, the attached databases.
struct SchemaInfo {
    QHash<QString, QString> columnTypes;  // lower-case column name -> declared type, '' when tables disagree
    QSet<QString> functions;              // lower-case names callable from SQL
    QHash<QString, QString> functionTypes; // lower-case name -> declared type of its result
    QSet<QString> attachedDatabases;      // lower-case T-SQL database name -> attached as itself
    QHash<QString, QString> identityColumns;  // lower-case table name -> its IDENTITY column
    QString accountName;                  // this account set's own database name
};

// One `?` of a translated statement: a client parameter (by its position in the
// batch) or a batch variable.
struct Bind {
    int param = -1;
    QString variable;  // lower case, without '@'
};

struct ExecArg {
    QString name;  // "@name = value": lower case, without '@'; empty by position
    bool isBind = false;
    Bind bind;
    db::Variant literal;
};

struct Statement {
    enum class Kind { Query, Command, Exec, Declare, Assign, NoOp };
    Kind kind = Kind::NoOp;
    int position = 0;  // 1-based character position in the batch text
    QString sql;       // SQLite text (Query, Command, Assign)
    std::vector<Bind> binds;
    // Query: the declared type of each output column where the text gives one
    // (an explicit CAST/CONVERT, a typed function, an aggregate of a column).
    QStringList typeHints;
    // Exec
    QString procedure;  // as written, without dbo.
    std::vector<ExecArg> args;
    // Declare: names and declared types; Assign: the variable of each column.
    QStringList variables;
    QStringList variableTypes;
    // Variables (of IF conditions) that must all hold a true value for the
    // statement to run.
    QStringList conditions;
    // SELECT ... INTO: the table (quoted, "temp."-prefixed for #name) the
    // query's rows make, with the query's column types (Command).
    QString createTable;
};

struct Batch {
    std::vector<Statement> statements;
    int parameterCount = 0;
};

// Translates a T-SQL batch as the client sends it into statements SQLite runs.
// Literals and comments are left alone; a construct that has no faithful
// translation throws SqlError naming the construct and its position.
Batch translate(const QString &tsql, const SchemaInfo &schema);

// The value kind a declared type stands for, as `+` and the packet builder see it.
enum class ValueKind { Unknown, Text, Number, Date };
ValueKind kindOfType(const QString &declaredType);

}  // namespace sql
