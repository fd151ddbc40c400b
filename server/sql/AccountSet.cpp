#include "server/sql/AccountSet.h"

#include "server/sql/Procedures.h"
#include "server/sql/SqlError.h"
#include "server/sql/SqlFunctions.h"
#include "server/sql/SqlValues.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

#include <cmath>

namespace sql {

namespace {

// Finalizes its statement on every way out of a scope, exceptions included. Copying is barred
// because two owners would finalize the same handle twice; finalizing a null handle does nothing,
// so a failed prepare needs no special case.
struct Stmt {
    sqlite3_stmt *s = nullptr;
    Stmt() = default;
    Stmt(const Stmt &) = delete;
    ~Stmt() { sqlite3_finalize(s); }
};

// Compiles just the first statement of the text, since the tail pointer is not asked for. The
// length passed is in UTF-8 bytes, not characters.
void prepare(sqlite3 *db, const QString &sql, Stmt &st)
{
    const QByteArray u = sql.toUtf8();
    if (sqlite3_prepare_v2(db, u.constData(), int(u.size()), &st.s, nullptr) != SQLITE_OK)
        throwSqlite(db, QString());
}

// Runs a text that may hold several statements, with no binding. Errors leave as a plain SqlError:
// the key and trigger mapping of throwSqlite() does not apply here.
void execRaw(sqlite3 *db, const char *sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        // The message belongs to SQLite's allocator, so it is copied before it is freed and the
        // exception carries the copy.
        const QString msg = QString::fromUtf8(err);
        sqlite3_free(err);
        throw SqlError(msg);
    }
}

// The user data of one registered function. SQLite owns it and deletes it through the callback
// given in open(); the account pointer is borrowed from the object that owns the connection.
struct FunctionData {
    AccountSet *account;
    ScalarFunction function;
};

// The single C callback behind every registry function: it turns the arguments into Variants,
// calls the function found in the user data and hands its result back to SQLite.
void callScalar(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    auto *data = static_cast<FunctionData *>(sqlite3_user_data(ctx));
    std::vector<db::Variant> args;
    args.reserve(size_t(argc));
    for (int i = 0; i < argc; ++i)
        args.push_back(valueVariant(argv[i]));
    // An exception must not unwind through SQLite's C frames, so it becomes an SQL error here, and
    // the statement that called the function fails with its text.
    try {
        const db::Variant r = data->function(*data->account, args);
        Stmt st;
        // Reuse the binding rules: SELECT ? turns a Variant into a SQLite value.
        sqlite3 *db = sqlite3_context_db_handle(ctx);
        sqlite3_prepare_v2(db, "SELECT ?", -1, &st.s, nullptr);
        bindVariant(st.s, 1, r);
        // sqlite3_result_value copies the value, so the helper statement may be finalized right
        // after.
        if (sqlite3_step(st.s) == SQLITE_ROW)
            sqlite3_result_value(ctx, sqlite3_column_value(st.s, 0));
        else
            sqlite3_result_null(ctx);
    } catch (const std::exception &e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// How an expression column without a declared type is typed: by its values.
// Whole numbers give Integer (Largeint beyond 32 bits), any fraction Float,
// any text a String as wide as the longest value, bytes a Blob; a column of
// NULLs only is a String of size 1.
db::FieldDef fieldFromValues(const std::vector<std::vector<db::Variant>> &rows, int col)
{
    db::FieldDef f;
    bool anyText = false, anyFloat = false, anyBig = false, anyInt = false, anyBytes = false;
    // Starts at 1, so a column holding only empty strings still gets a size of 1.
    int width = 1;
    for (const auto &row : rows) {
        const db::Variant &v = row[size_t(col)];
        switch (v.type()) {
        case db::VarType::String:
            anyText = true;
            width = qMax(width, int(v.stringPtr()->size()));
            break;
        case db::VarType::Double: anyFloat = true; break;
        case db::VarType::Int64: anyBig = true; break;
        case db::VarType::Int: anyInt = true; break;
        case db::VarType::Bytes: anyBytes = true; break;
        // NULL sets no flag, so it never influences the type chosen from the other rows.
        default: break;
        }
    }
    // The order of these tests is the precedence: bytes, text, fraction, 64-bit, 32-bit. A column
    // with 3 and 2.5 sets anyInt and anyFloat and becomes Float.
    if (anyBytes) {
        f.type = db::FieldType::Blob;
    } else if (anyText) {
        f.type = db::FieldType::WideString;
        f.size = width;
    } else if (anyFloat) {
        f.type = db::FieldType::Float;
    } else if (anyBig) {
        f.type = db::FieldType::Largeint;
    } else if (anyInt) {
        f.type = db::FieldType::Integer;
    } else {
        f.type = db::FieldType::WideString;
        f.size = 1;
    }
    return f;
}

// Brings a value to the type fieldFromValues() chose for its whole column, so rows of mixed types
// agree with the field: in a Float column the integer 3 becomes 3.0. NULL stays NULL.
db::Variant convertTo(const db::Variant &v, const db::FieldDef &f)
{
    if (v.isNull())
        return v;
    switch (f.type) {
    case db::FieldType::WideString:
    case db::FieldType::String:
    case db::FieldType::Guid:
    case db::FieldType::Memo:
    case db::FieldType::WideMemo:
        return v.isString() ? v : db::Variant(v.toString());
    case db::FieldType::Float:
    case db::FieldType::BCD:
    case db::FieldType::FMTBcd: return db::Variant(v.toDouble());
    case db::FieldType::Largeint: return db::Variant(v.toInt64());
    case db::FieldType::Integer:
    case db::FieldType::Smallint:
    case db::FieldType::AutoInc: return db::Variant(int(v.toInt64()));
    default: return v;
    }
}

}  // namespace

// Turns the connection's last error into an SqlError. Call it before any other SQLite call on the
// same connection, which could replace the message and code read here.
[[noreturn]] void throwSqlite(sqlite3 *db, const QString &context)
{
    const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
    const int code = sqlite3_extended_errcode(db);
    // The extended code is needed to tell constraints apart. Unique indexes are reported as key
    // violations too, in the server wording and with the PrimaryKey kind, so callers can test for
    // either in one way.
    if (code == SQLITE_CONSTRAINT_PRIMARYKEY || code == SQLITE_CONSTRAINT_UNIQUE)
        throw SqlError(QStringLiteral("Violation of PRIMARY KEY constraint. Cannot insert duplicate key (%1). "
                                      "SQL Error Code: 2627")
                           .arg(msg),
                       SqlError::PrimaryKey);
    // A trigger that raises an error carries text meant for the user, so it passes on unchanged,
    // without the statement position.
    if (code == SQLITE_CONSTRAINT_TRIGGER)
        throw SqlError::userMessage(msg);
    throw SqlError(context.isEmpty() ? msg : msg + u' ' + context);
}

// Reads a prepared and bound statement into fields and rows; the caller keeps the statement. A
// column is typed by its declared type, else by its hint, else by its values once all rows are in.
// A negative maxRows means no limit.
db::DataPacket readPacket(sqlite3_stmt *stmt, const QStringList &hints, int maxRows)
{
    db::DataPacket p;
    const int n = sqlite3_column_count(stmt);
    // Hints match columns by position, which holds only up to the first star. With the hints int,
    // *, float just column 0 may use its hint.
    const int usableHints = hints.contains(QStringLiteral("*")) ? int(hints.indexOf(QStringLiteral("*"))) : int(hints.size());
    std::vector<bool> byValue(size_t(n), false);
    for (int i = 0; i < n; ++i) {
        // SQLite gives a declared type only for a plain table column; for an expression it returns
        // null, and the hint gets its chance.
        const char *decl = sqlite3_column_decltype(stmt, i);
        QString type = decl ? QString::fromUtf8(decl) : QString();
        if (type.isEmpty() && i < usableHints)
            type = hints[i];
        db::FieldDef f = type.isEmpty() ? db::FieldDef{} : fieldForDeclaredType(type);
        if (type.isEmpty() || f.type == db::FieldType::Unknown)
            byValue[size_t(i)] = true;
        f.name = QString::fromUtf8(sqlite3_column_name(stmt, i));
        // The origin names are the real table and column behind an alias. markKeys() relies on
        // them to recognise key columns.
        if (const char *t = sqlite3_column_table_name(stmt, i))
            f.originTable = QString::fromUtf8(t);
        if (const char *c = sqlite3_column_origin_name(stmt, i))
            f.originColumn = QString::fromUtf8(c);
        p.fields.push_back(f);
    }
    // Columns typed by value are entered as Unknown, so the switch below sends them to
    // columnVariant() and they keep their stored type until the second pass.
    std::vector<db::FieldType> types(static_cast<size_t>(n), db::FieldType::Unknown);
    for (int i = 0; i < n; ++i)
        types[size_t(i)] = byValue[size_t(i)] ? db::FieldType::Unknown : p.fields[i].type;
    int rc;
    // The limit is tested before the step, so no row beyond it is fetched. With maxRows 0 the
    // statement is never stepped and the packet holds fields alone.
    while ((maxRows < 0 || int(p.rows.size()) < maxRows) && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::vector<db::Variant> row;
        row.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            const int st = sqlite3_column_type(stmt, i);
            // NULL must be caught first: the typed column readers would turn it into 0 or an empty
            // value.
            if (st == SQLITE_NULL) {
                row.emplace_back();
                continue;
            }
            switch (types[size_t(i)]) {
            case db::FieldType::String:
            case db::FieldType::WideString:
            case db::FieldType::Guid:
            case db::FieldType::Memo:
            case db::FieldType::WideMemo: {
                // The text is fetched before its byte count, because fetching may convert the
                // value and change its length.
                const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
                row.emplace_back(QString::fromUtf8(t, sqlite3_column_bytes(stmt, i)));
                break;
            }
            case db::FieldType::Smallint:
            case db::FieldType::Integer:
            case db::FieldType::AutoInc: row.emplace_back(sqlite3_column_int(stmt, i)); break;
            case db::FieldType::Largeint: row.emplace_back(qint64(sqlite3_column_int64(stmt, i))); break;
            case db::FieldType::Boolean: row.emplace_back(sqlite3_column_int64(stmt, i) != 0); break;
            case db::FieldType::Float:
            case db::FieldType::BCD:
            case db::FieldType::FMTBcd: row.emplace_back(sqlite3_column_double(stmt, i)); break;
            case db::FieldType::Currency:
                // Currency is held as a whole number of ten-thousandths: 12.3456 becomes 123456.
                // Rounding keeps a binary fraction just below the mark from losing a unit.
                row.emplace_back(db::Currency{qint64(std::llround(sqlite3_column_double(stmt, i) * 10000.0))});
                break;
            case db::FieldType::Date:
            case db::FieldType::Time:
            case db::FieldType::DateTime: {
                double days = 0;
                // Dates stored as text are parsed to a day number, and a text that does not parse
                // fails the whole read. Dates stored as numbers are taken as day numbers directly.
                if (st == SQLITE_TEXT) {
                    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
                    if (!dateTextToDays(t, sqlite3_column_bytes(stmt, i), &days))
                        throw SqlError(QStringLiteral("Column %1 holds '%2', which is no date")
                                           .arg(p.fields[i].name, QString::fromUtf8(t)));
                } else {
                    days = sqlite3_column_double(stmt, i);
                }
                row.emplace_back(db::DateTime{days});
                break;
            }
            case db::FieldType::Blob: {
                const auto *b = static_cast<const char *>(sqlite3_column_blob(stmt, i));
                row.emplace_back(QByteArray(b, sqlite3_column_bytes(stmt, i)));
                break;
            }
            default: row.push_back(columnVariant(stmt, i)); break;
            }
        }
        p.rows.push_back(std::move(row));
    }
    // Below the limit the loop can only have ended on a step that gave no row, so rc tells the end
    // from an error. At the limit rc says nothing of the kind, and with maxRows 0 it was never
    // set.
    if (maxRows < 0 || int(p.rows.size()) < maxRows) {
        if (rc != SQLITE_DONE)
            throwSqlite(sqlite3_db_handle(stmt), QString());
    }
    // Second pass, for columns typed by value. fieldFromValues() returns only type and size, so
    // name and origin are carried over before the field is replaced, and then each value is
    // converted to match.
    for (int i = 0; i < n; ++i) {
        if (!byValue[size_t(i)])
            continue;
        db::FieldDef f = fieldFromValues(p.rows, i);
        f.name = p.fields[i].name;
        f.originTable = p.fields[i].originTable;
        f.originColumn = p.fields[i].originColumn;
        p.fields[i] = f;
        for (auto &row : p.rows)
            row[size_t(i)] = convertTo(row[size_t(i)], f);
    }
    return p;
}

AccountSet::AccountSet(sqlite3 *db, QString name, const ProcedureRegistry &procedures)
    : m_db(db), m_name(std::move(name)), m_procedures(procedures)
{
}

// The object owns the connection it was built with. The v2 close tolerates statements still open
// and frees the connection when the last of them is finalized.
AccountSet::~AccountSet()
{
    sqlite3_close_v2(m_db);
}

// Opens an existing account set and prepares its connection. Any failure throws, and nothing
// half-built reaches the caller.
std::unique_ptr<AccountSet> AccountSet::open(const QString &dataDir, const QString &name,
                                             const ProcedureRegistry &procedures)
{
    // The name becomes a file name, so dots and slashes are refused and the path stays inside
    // dataDir. AccMaster is refused in any letter case, as it is the database attached to each
    // account set.
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    if (!valid.match(name).hasMatch() || name.compare(QLatin1String("AccMaster"), Qt::CaseInsensitive) == 0)
        throw SqlError(QStringLiteral("'%1' is no account set name").arg(name));
    const QString path = QDir(dataDir).filePath(name + QStringLiteral(".db"));
    const QString master = QDir(dataDir).filePath(QStringLiteral("AccMaster.db"));
    if (!QFileInfo::exists(path) || !QFileInfo::exists(master))
        throw SqlError(QStringLiteral("The account set '%1' does not exist").arg(name));
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // SQLite hands out a connection even when opening fails: the message is read from it
        // first, then it has to be closed.
        const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close_v2(db);
        throw SqlError(QStringLiteral("Cannot open the account set '%1': %2").arg(name, msg));
    }
    // From here the object owns the connection, so a throw in any later step closes it.
    std::unique_ptr<AccountSet> acc(new AccountSet(db, name, procedures));
    // A statement that meets another connection's lock retries for up to 10 seconds before it
    // fails as busy.
    sqlite3_busy_timeout(db, 10000);
    // WAL lets readers go on while another connection writes. With recursive triggers on, a
    // REPLACE also fires the delete triggers of the rows it removes.
    execRaw(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA recursive_triggers=ON;");
    {
        Stmt st;
        prepare(db, QStringLiteral("ATTACH DATABASE ? AS AccMaster"), st);
        const QByteArray m = master.toUtf8();
        sqlite3_bind_text(st.s, 1, m.constData(), int(m.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st.s) != SQLITE_DONE)
            throwSqlite(db, QString());
    }
    registerTsqlFunctions(db);
    for (const auto &f : procedures.functions()) {
        const QByteArray n = f.name.toUtf8();
        // Each function gets its own FunctionData, which SQLite deletes through the last callback.
        // It is not flagged deterministic, so SQLite may not assume that equal arguments give
        // equal results.
        sqlite3_create_function_v2(db, n.constData(), f.argCount, SQLITE_UTF8,
                                   new FunctionData{acc.get(), f.function}, callScalar, nullptr, nullptr,
                                   [](void *p) { delete static_cast<FunctionData *>(p); });
    }
    // The system catalogue the client reads, over SQLite's own.
    execRaw(db, "CREATE TEMP TABLE lark_routines (Name TEXT COLLATE NOCASE, Type TEXT)");
    {
        Stmt st;
        prepare(db, QStringLiteral("INSERT INTO lark_routines VALUES (?, ?)"), st);
        // One prepared insert serves all names; the reset makes it ready for the next. The type
        // may be bound without a copy because it is a string literal.
        auto add = [&](const QString &n, const char *type) {
            bindVariant(st.s, 1, db::Variant(n));
            sqlite3_bind_text(st.s, 2, type, -1, SQLITE_STATIC);
            sqlite3_step(st.s);
            sqlite3_reset(st.s);
        };
        for (const QString &p : procedures.procedureNames())
            add(p, "P");
        for (const auto &f : procedures.functions())
            add(f.name, "FN");
    }
    execRaw(db, "CREATE TEMP TABLE SysObjects (Name nvarchar(128) COLLATE NOCASE, Type nchar(2), ID int, Uid int)");
    // Comes last because it reads both lark_routines and SysObjects, which must exist by then.
    acc->refreshSysObjects();
    return acc;
}

// The system catalogue the client reads, rebuilt from SQLite's own after every
// change of the schema.
void AccountSet::refreshSysObjects()
{
    // Routines get negative IDs and schema objects positive ones, so the two sources cannot
    // collide. Only the main database is listed, without SQLite's internal objects.
    execRaw(m_db,
            "DELETE FROM temp.SysObjects; "
            "INSERT INTO temp.SysObjects SELECT name, "
            "CASE type WHEN 'table' THEN 'U' WHEN 'view' THEN 'V' WHEN 'trigger' THEN 'TR' ELSE 'K' END, "
            "rowid, 1 FROM main.sqlite_master WHERE name NOT LIKE 'sqlite%' "
            "UNION ALL SELECT Name, Type, -rowid, 1 FROM temp.lark_routines");
}

// Collects what translate() needs to know of names and types, and caches it until the schema is
// invalidated. The reference points into that cache, so use it under the mutex and not after a
// schema change.
const SchemaInfo &AccountSet::schema()
{
    std::lock_guard lock(m_mutex);
    if (m_schema)
        return *m_schema;
    SchemaInfo s;
    s.accountName = m_name;
    s.attachedDatabases.insert(QStringLiteral("accmaster"));
    for (const auto &f : m_procedures.functions()) {
        s.functions.insert(f.name.toLower());
        s.functionTypes.insert(f.name.toLower(), f.resultType);
    }
    for (const char *dbName : {"main", "AccMaster"}) {
        Stmt tables;
        prepare(m_db,
                QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type IN ('table','view')").arg(QLatin1String(dbName)),
                tables);
        QStringList names;
        while (sqlite3_step(tables.s) == SQLITE_ROW)
            names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(tables.s, 0)));
        for (const QString &t : names) {
            Stmt cols;
            prepare(m_db, QStringLiteral("SELECT name, type FROM pragma_table_info(?, ?)"), cols);
            bindVariant(cols.s, 1, db::Variant(t));
            bindVariant(cols.s, 2, db::Variant(QString::fromLatin1(dbName)));
            while (sqlite3_step(cols.s) == SQLITE_ROW) {
                const QString col = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(cols.s, 0))).toLower();
                const QString type = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(cols.s, 1)));
                // Types are kept per column name across all tables of both databases. When two
                // tables disagree in kind, the entry becomes empty, meaning undecided, and stays
                // so: a third table cannot set it again.
                auto it = s.columnTypes.find(col);
                if (it == s.columnTypes.end())
                    s.columnTypes.insert(col, type);
                else if (!it->isEmpty() && kindOfType(*it) != kindOfType(type))
                    *it = QString();
            }
        }
    }
    // Stored only once complete, so an exception on the way leaves no partial schema behind.
    m_schema = std::move(s);
    return *m_schema;
}

// Looks in the account set's own database only; views and master tables do not count. Letter case
// is ignored.
bool AccountSet::tableExists(const QString &table)
{
    std::lock_guard lock(m_mutex);
    Stmt st;
    prepare(m_db, QStringLiteral("SELECT 1 FROM main.sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"), st);
    bindVariant(st.s, 1, db::Variant(table));
    return sqlite3_step(st.s) == SQLITE_ROW;
}

// Translates the whole text first, then runs its statements in order. The first result set becomes
// the packet, and changes adds up the statements that return no columns.
AccountSet::RunResult AccountSet::runBatch(const QString &tsql, const std::vector<db::Variant> &params, bool wantRows,
                                           int maxRows, const SqlSession &session)
{
    std::lock_guard lock(m_mutex);
    const Batch batch = translate(tsql, schema());
    // This check is what keeps the params index in valueOf() within range.
    if (batch.parameterCount != int(params.size()))
        throw SqlError(QStringLiteral("The SQL text has %1 parameters but %2 values were given")
                           .arg(batch.parameterCount)
                           .arg(params.size()));
    QHash<QString, db::Variant> variables;
    // A non-negative param index means a client value, anything else a batch variable, looked up
    // at the moment of binding so that earlier assignments are seen.
    auto valueOf = [&](const Bind &b) -> db::Variant {
        if (b.param >= 0)
            return params[size_t(b.param)];
        const auto it = variables.constFind(b.variable);
        if (it == variables.constEnd())
            throw SqlError(QStringLiteral("Must declare the scalar variable \"@%1\"").arg(b.variable));
        return *it;
    };
    auto bindAll = [&](Stmt &st, const std::vector<Bind> &binds) {
        for (size_t i = 0; i < binds.size(); ++i)
            bindVariant(st.s, int(i) + 1, valueOf(binds[i]));
    };
    // Autocommit is off when a transaction is already open, for instance when a procedure calls
    // back into this object. The batch then joins it and leaves commit and rollback to whoever
    // began it.
    const bool ownTransaction = sqlite3_get_autocommit(m_db) != 0;
    if (ownTransaction)
        execRaw(m_db, "BEGIN");
    RunResult result;
    try {
        for (const Statement &st : batch.statements) {
            const QString where = QStringLiteral("(statement at position %1)").arg(st.position);
            switch (st.kind) {
            case Statement::Kind::NoOp: break;
            case Statement::Kind::Declare:
                // A declared variable exists from here on with the value NULL, which is what sets
                // it apart from an undeclared one.
                for (const QString &v : st.variables)
                    variables.insert(v, db::Variant());
                break;
            case Statement::Kind::Assign: {
                Stmt s;
                prepare(m_db, st.sql, s);
                bindAll(s, st.binds);
                int rc;
                // Every row assigns again, so the last one wins: rows 1, 2, 3 leave 3. A query
                // without rows leaves the variables as they were.
                while ((rc = sqlite3_step(s.s)) == SQLITE_ROW) {
                    for (int i = 0; i < st.variables.size() && i < sqlite3_column_count(s.s); ++i) {
                        if (!variables.contains(st.variables[i]))
                            throw SqlError(QStringLiteral("Must declare the scalar variable \"@%1\"").arg(st.variables[i]));
                        variables[st.variables[i]] = columnVariant(s.s, i);
                    }
                }
                if (rc != SQLITE_DONE)
                    throwSqlite(m_db, where);
                break;
            }
            case Statement::Kind::Query:
            case Statement::Kind::Command: {
                Stmt s;
                prepare(m_db, st.sql, s);
                bindAll(s, st.binds);
                // Later result sets, or all of them when no rows are wanted, are still stepped to
                // the end so that the statement takes full effect.
                if (sqlite3_column_count(s.s) > 0 && wantRows && !result.packet) {
                    result.packet = readPacket(s.s, st.typeHints, maxRows);
                } else {
                    int rc;
                    while ((rc = sqlite3_step(s.s)) == SQLITE_ROW) {
                    }
                    if (rc != SQLITE_DONE)
                        throwSqlite(m_db, where);
                    if (sqlite3_column_count(s.s) == 0)
                        result.changes += sqlite3_changes(m_db);
                }
                static const QRegularExpression ddl(QStringLiteral("^\\s*(create|drop|alter)\\b"),
                                                    QRegularExpression::CaseInsensitiveOption);
                // A schema change makes the cached names and types stale and the client's
                // catalogue wrong, so both are renewed before the next statement.
                if (ddl.match(st.sql).hasMatch()) {
                    invalidateSchema();
                    refreshSysObjects();
                }
                break;
            }
            case Statement::Kind::Exec: {
                const Procedure *proc = m_procedures.procedure(st.procedure);
                if (!proc)
                    throw SqlError(QStringLiteral("Could not find stored procedure '%1'").arg(st.procedure));
                std::vector<db::Variant> args;
                for (const ExecArg &a : st.args)
                    args.push_back(a.isBind ? valueOf(a.bind) : a.literal);
                // The procedure runs under the held mutex and inside the open transaction, so its
                // writes stand or fall with the batch.
                ProcContext cx{*this, session};
                std::optional<db::DataPacket> packet = (*proc)(cx, args);
                if (packet && wantRows && !result.packet) {
                    // A procedure does not get the limit and returns all its rows, so the surplus
                    // is cut here.
                    if (maxRows >= 0 && int(packet->rows.size()) > maxRows)
                        packet->rows.resize(size_t(maxRows));
                    result.packet = std::move(packet);
                }
                break;
            }
            }
        }
        if (ownTransaction)
            execRaw(m_db, "COMMIT");
    } catch (...) {
        // The rollback's own result is ignored: SQLite may have rolled back already, and the first
        // error is the one to report.
        if (ownTransaction)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return result;
}

db::DataPacket AccountSet::getRecords(const QString &tsql, const std::vector<db::Variant> &params, int maxRows,
                                      const SqlSession &session)
{
    // Held across both calls, as markKeys() also uses the connection and the key cache.
    std::lock_guard lock(m_mutex);
    RunResult r = runBatch(tsql, params, true, maxRows, session);
    if (!r.packet)
        return {};
    markKeys(*r.packet);
    return std::move(*r.packet);
}

// Fields that are primary-key columns of their origin table are the provider's
// key, so that an apply finds its rows even when the client names no key.
void AccountSet::markKeys(db::DataPacket &packet)
{
    for (db::FieldDef &f : packet.fields) {
        if (f.originTable.isEmpty())
            continue;
        const QString table = f.originTable.toLower();
        // Keys are looked up once per table, and an empty set is cached too. The account set's own
        // database is asked first, the master only if that yields no key.
        auto it = m_primaryKeys.find(table);
        if (it == m_primaryKeys.end()) {
            QSet<QString> keys;
            for (const char *dbName : {"main", "AccMaster"}) {
                Stmt st;
                prepare(m_db, QStringLiteral("SELECT name FROM pragma_table_info(?, ?) WHERE pk > 0"), st);
                bindVariant(st.s, 1, db::Variant(f.originTable));
                bindVariant(st.s, 2, db::Variant(QString::fromLatin1(dbName)));
                while (sqlite3_step(st.s) == SQLITE_ROW)
                    keys.insert(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.s, 0))).toLower());
                if (!keys.isEmpty())
                    break;
            }
            it = m_primaryKeys.insert(table, keys);
        }
        // Compared by origin column, so a key column selected under an alias is still marked.
        f.inKey = it->contains(f.originColumn.toLower());
    }
}

int AccountSet::execute(const QString &tsql, const std::vector<db::Variant> &params, const SqlSession &session)
{
    // Rows are discarded; only the count of changed rows is returned.
    return runBatch(tsql, params, false, -1, session).changes;
}

// Gives the fields of a query without its rows: the parameters are bound as NULL and a limit of 0
// keeps the query from being stepped. A column with neither declared type nor hint then appears as
// a String of size 1. An Exec still calls its procedure, with NULL for the parameters.
db::DataPacket AccountSet::queryMetaData(const QString &tsql)
{
    std::lock_guard lock(m_mutex);
    const Batch batch = translate(tsql, schema());
    std::vector<db::Variant> nulls(size_t(batch.parameterCount));
    RunResult r = runBatch(tsql, nulls, true, 0, {});
    return r.packet ? std::move(*r.packet) : db::DataPacket{};
}

// Takes SQLite's own dialect, with no translation, variables or type hints. It starts no
// transaction and does not mark key fields.
db::DataPacket AccountSet::selectNative(const QString &sqliteSql, const std::vector<db::Variant> &params)
{
    std::lock_guard lock(m_mutex);
    Stmt s;
    prepare(m_db, sqliteSql, s);
    for (size_t i = 0; i < params.size(); ++i)
        bindVariant(s.s, int(i) + 1, params[i]);
    return readPacket(s.s, {}, -1);
}

// Runs one statement in SQLite's dialect and returns its changed rows. It joins an open
// transaction; otherwise the statement commits by itself.
int AccountSet::execNative(const QString &sqliteSql, const std::vector<db::Variant> &params)
{
    std::lock_guard lock(m_mutex);
    Stmt s;
    prepare(m_db, sqliteSql, s);
    for (size_t i = 0; i < params.size(); ++i)
        bindVariant(s.s, int(i) + 1, params[i]);
    int rc;
    while ((rc = sqlite3_step(s.s)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        throwSqlite(m_db, QString());
    // Read before refreshSysObjects(), whose own delete and insert would overwrite SQLite's
    // counter.
    const int changes = sqlite3_changes(m_db);
    static const QRegularExpression ddl(QStringLiteral("^\\s*(create|drop|alter)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    if (ddl.match(sqliteSql).hasMatch()) {
        invalidateSchema();
        refreshSysObjects();
    }
    return changes;
}

void AccountSet::writeLog(const QString &desc, const QString &type, const QString &module, const QString &billNo,
                          const QString &linkGuid, const QString &actionTask, const SqlSession &session)
{
    // Written through the same connection, so a log entry made inside a transaction disappears if
    // that is rolled back, and a failed insert throws to the caller.
    execNative(QStringLiteral("INSERT INTO QmSysLog (LogDesc, LogType, LogModule, BillNo, LinkGuid, ActionTask, "
                              "UserID, HostName) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
               {desc, type, module, billNo, linkGuid, actionTask, session.userId, session.hostName});
}

}  // namespace sql
