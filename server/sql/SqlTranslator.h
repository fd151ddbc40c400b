#pragma once

#include "platform/db/Variant.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <vector>

namespace sql {

// What the translator knows of the account set: declared column types (to type
// `+` and expression columns), the functions that exist, the attached databases.
struct Batch;

// The batches translated for one schema, by their exact text, a bounded
// number of them (the oldest goes first). A copy starts empty: it may be
// changed into another schema.
class TranslationCache {
public:
    TranslationCache() = default;
    TranslationCache(const TranslationCache &) {}
    TranslationCache &operator=(const TranslationCache &other);

    std::shared_ptr<const Batch> find(const QString &tsql) const;
    void keep(const QString &tsql, std::shared_ptr<const Batch> batch) const;
    static constexpr int kCapacity = 512;

private:
    mutable std::mutex m_mutex;
    mutable QHash<QString, std::shared_ptr<const Batch>> m_batches;
    mutable QStringList m_order;  // oldest first
};

struct SchemaInfo {
    QHash<QString, QString> columnTypes;  // lower-case column name -> declared type, '' when tables disagree
    QSet<QString> functions;              // lower-case names callable from SQL
    QHash<QString, QString> functionTypes; // lower-case name -> declared type of its result
    QSet<QString> attachedDatabases;      // lower-case T-SQL database name -> attached as itself
    QHash<QString, QString> identityColumns;  // lower-case table name -> its IDENTITY column
    QHash<QString, QSet<QString>> tableColumns;  // lower-case table or view name -> its lower-case columns
    QString accountName;                  // this account set's own database name
    // What translateKept made of texts on this schema; a schema read again
    // starts without them.
    TranslationCache translations;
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
    // Jump, Raise and Return steer the batch (BatchFlow runs them); Rollback
    // undoes what the batch changed so far and goes on. Cursor (DECLARE
    // CURSOR, SET @c = CURSOR), Fetch, Close and Deallocate are the batch's
    // cursors, which BatchFlow keeps; Open reads the rows of its cursor's query.
    // Try opens BEGIN TRY (target: its CATCH block), TryEnd closes it and
    // jumps past the CATCH block (target), CatchEnd ends the CATCH block.
    enum class Kind { Query, Command, Exec, Declare, Assign, NoOp, Jump, Raise, Return, Rollback,
                      Cursor, Open, Fetch, Close, Deallocate, Try, TryEnd, CatchEnd };
    Kind kind = Kind::NoOp;
    int position = 0;  // 1-based character position in the batch text
    int line = 1;      // the line of the batch text it begins on (ERROR_LINE())
    QString sql;       // SQLite text (Query, Command, Assign)
    std::vector<Bind> binds;
    // Query: the declared type of each output column where the text gives one
    // (an explicit CAST/CONVERT, a typed function, an aggregate of a column).
    QStringList typeHints;
    // Exec
    QString procedure;  // as written, without dbo.
    std::vector<ExecArg> args;
    // Declare: names and declared types; Assign: the variable of each column;
    // Raise: the variables holding the message, severity, state and the
    // message's arguments.
    QStringList variables;
    QStringList variableTypes;
    // Variables (of IF conditions) that must all hold a true value for the
    // statement to run.
    QStringList conditions;
    // SELECT ... INTO: the table (quoted, "temp."-prefixed for #name) the
    // query's rows make, with the query's column types (Command).
    QString createTable;
    // Jump: the statement the batch goes on with.
    int target = -1;
    // Assign: an item reads a variable the statement assigns, row by row.
    bool folds = false;
    // Cursor, Open, Fetch, Close, Deallocate: the cursor named, lower case
    // ("@c" for a cursor variable). Cursor: its query (sql, binds) and whether
    // FETCH may move other than forward. Fetch: NEXT, PRIOR, FIRST, LAST,
    // ABSOLUTE or RELATIVE, the count of the last two, and the variables of
    // INTO in `variables`.
    QString cursor;
    bool scroll = false;
    QString fetch;
    ExecArg fetchCount;
};

// The batch's variable that SET ROWCOUNT sets: no T-SQL name can be it.
inline constexpr const char *kRowCountVariable = "lark rowcount";
// The batch's variable @@FETCH_STATUS reads.
inline constexpr const char *kFetchStatusVariable = "lark fetch status";
// The batch's first day of the week (SET DATEFIRST, @@DATEFIRST): 7, Sunday,
// until the batch sets another.
inline constexpr const char *kDateFirstVariable = "lark datefirst";
// The batch's count of open transactions (@@TRANCOUNT): BEGIN TRAN adds one,
// COMMIT takes one away, ROLLBACK makes it 0. The batch is one transaction
// whatever it counts.
inline constexpr const char *kTranCountVariable = "lark trancount";
// The rows the batch's last statement read, changed or assigned (@@ROWCOUNT):
// the engine sets it after each statement, a FETCH to 1 or 0.
inline constexpr const char *kRowsVariable = "lark rows";
// The error a CATCH block handles (ERROR_MESSAGE(), ERROR_NUMBER(),
// ERROR_SEVERITY(), ERROR_STATE(); NULL outside one) and @@ERROR, the error
// number of the statement before (0 when it ran).
inline constexpr const char *kErrorMessageVariable = "lark error message";
inline constexpr const char *kErrorNumberVariable = "lark error number";
inline constexpr const char *kErrorSeverityVariable = "lark error severity";
inline constexpr const char *kErrorStateVariable = "lark error state";
inline constexpr const char *kErrorLineVariable = "lark error line";
inline constexpr const char *kLastErrorVariable = "lark error";

struct Batch {
    std::vector<Statement> statements;
    int parameterCount = 0;
};

// Translates a T-SQL batch as the client sends it into statements SQLite runs.
// Literals and comments are left alone; a construct that has no faithful
// translation throws SqlError naming the construct and its position.
Batch translate(const QString &tsql, const SchemaInfo &schema);
// translate, kept in the schema's translations: the same text on the same
// schema is translated once.
std::shared_ptr<const Batch> translateKept(const QString &tsql, const SchemaInfo &schema);

// The value kind a declared type stands for, as `+` and the packet builder see it.
enum class ValueKind { Unknown, Text, Number, Date };
ValueKind kindOfType(const QString &declaredType);

}  // namespace sql
