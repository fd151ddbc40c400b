#include "server/store/AccountSet.h"
#include "server/store/WalCheckpoints.h"
#include "server/store/NativeSql.h"
#include "server/store/StatementCache.h"

#include "server/sql/Procedures.h"
#include "server/sql/SqlError.h"
#include "server/sql/SqlFlow.h"
#include "server/sql/SqlFunctions.h"
#include "server/sql/SqlValues.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>

namespace sql {

namespace {

// CREATE, DROP or ALTER: the statement changes the schema, not rows.
bool isDefinition(const QString &sql)
{
    static const QRegularExpression ddl(QStringLiteral("^\\s*(create|drop|alter)\\b"), QRegularExpression::CaseInsensitiveOption);
    return ddl.match(sql).hasMatch();
}

using Stmt = NativeStatement;

void execRaw(sqlite3 *db, const char *sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err);
        sqlite3_free(err);
        throw SqlError(msg);
    }
}

struct FunctionData {
    AccountSet *account;
    ScalarFunction function;
};

void callScalar(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    auto *data = static_cast<FunctionData *>(sqlite3_user_data(ctx));
    std::vector<db::Variant> args;
    args.reserve(size_t(argc));
    for (int i = 0; i < argc; ++i)
        args.push_back(valueVariant(argv[i]));
    try {
        const db::Variant r = data->function(*data->account, args);
        switch (r.type()) {
        case db::VarType::Null: sqlite3_result_null(ctx); break;
        case db::VarType::Bool: sqlite3_result_int(ctx, r.toBool() ? 1 : 0); break;
        case db::VarType::Int:
        case db::VarType::Int64: sqlite3_result_int64(ctx, r.toInt64()); break;
        case db::VarType::Double: sqlite3_result_double(ctx, r.toDouble()); break;
        case db::VarType::Currency: sqlite3_result_double(ctx, double(r.toCurrency().scaled) / 10000.0); break;
        case db::VarType::DateTime: {
            const QByteArray u = daysToDateText(r.toDateTime().days).toUtf8();
            sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
            break;
        }
        case db::VarType::String: {
            const QByteArray u = r.stringPtr()->toUtf8();
            sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
            break;
        }
        case db::VarType::Bytes: {
            const QByteArray b = r.toBytes();
            sqlite3_result_blob(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    } catch (const std::exception &e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// Sets a flag for a scope and puts the old value back.
struct FlagScope {
    bool &flag;
    bool before;
    FlagScope(bool &f, bool value) : flag(f), before(f) { flag = value; }
    ~FlagScope() { flag = before; }
    FlagScope(const FlagScope &) = delete;
    FlagScope &operator=(const FlagScope &) = delete;
};

// Whether a batch only reads: its statements are queries and assignments,
// no commands and no procedures.
bool isReadOnly(const Batch &batch)
{
    for (const Statement &st : batch.statements)
        if (st.kind == Statement::Kind::Command || st.kind == Statement::Kind::Exec)
            return false;
    return true;
}

// SELECT ... INTO: the table takes the query's columns with their declared
// types (a source column's own, else the one the text gives), so that its
// texts compare, and reach the client, as the account set's own do.
void createFromQuery(sqlite3 *db, const Statement &st, const std::function<void(Stmt &)> &bind)
{
    QStringList columns;
    {
        Stmt q;
        q.prepare(db, st.sql);
        for (int c = 0; c < sqlite3_column_count(q.s); ++c) {
            QString name = QString::fromUtf8(sqlite3_column_name(q.s, c));
            name.replace(u'"', QStringLiteral("\"\""));
            const char *declared = sqlite3_column_decltype(q.s, c);
            QString type = c < st.typeHints.size() && !st.typeHints[c].isEmpty() && st.typeHints[c] != u"*"
                               ? st.typeHints[c]
                               : QString::fromUtf8(declared ? declared : "");
            const ValueKind kind = kindOfType(type);
            if (kind == ValueKind::Text)
                type += QStringLiteral(" COLLATE LARKTEXT");
            else if (kind == ValueKind::Date)
                type += QStringLiteral(" COLLATE LARKDATE");
            columns << u'"' + name + QStringLiteral("\" ") + type;
        }
    }
    const bool temporary = st.createTable.startsWith(QLatin1String("temp."));
    execRaw(db, QStringLiteral("CREATE %1TABLE %2 (%3)")
                    .arg(temporary ? QStringLiteral("TEMP ") : QString(), temporary ? st.createTable.mid(5) : st.createTable,
                         columns.join(QStringLiteral(", ")))
                    .toUtf8()
                    .constData());
    Stmt insert;
    insert.prepare(db, QStringLiteral("INSERT INTO %1 %2").arg(st.createTable, st.sql));
    bind(insert);
    if (sqlite3_step(insert.s) != SQLITE_DONE)
        throwSqlite(db, QString());
}

// The temporary tables and table variables of a batch live as long as the
// batch: the connection serves other sessions next.
void dropBatchTables(sqlite3 *db)
{
    QStringList names;
    {
        Stmt s;
        s.prepare(db, QStringLiteral("SELECT name FROM temp.sqlite_master WHERE type = 'table' AND "
                                     "(substr(name, 1, 1) = '#' OR substr(name, 1, 1) = '@')"));
        while (sqlite3_step(s.s) == SQLITE_ROW)
            names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s.s, 0)));
    }
    for (QString name : names) {
        name.replace(u'"', QStringLiteral("\"\""));
        execRaw(db, QStringLiteral("DROP TABLE temp.\"%1\"").arg(name).toUtf8().constData());
    }
}

}  // namespace

[[noreturn]] void throwSqlite(sqlite3 *db, const QString &context)
{
    const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
    const int code = sqlite3_extended_errcode(db);
    if (code == SQLITE_CONSTRAINT_PRIMARYKEY || code == SQLITE_CONSTRAINT_UNIQUE)
        throw SqlError(QStringLiteral("Violation of PRIMARY KEY constraint. Cannot insert duplicate key (%1). "
                                      "SQL Error Code: 2627")
                           .arg(msg),
                       SqlError::PrimaryKey);
    if (code == SQLITE_CONSTRAINT_TRIGGER)
        throw SqlError::userMessage(msg);
    // A business rule's refusal raised from a function is the user's message
    // as it stands: the statement that met it is no part of it.
    if (SqlError::isUserMessageText(msg))
        throw SqlError(msg, SqlError::UserMessage);
    if (code == SQLITE_INTERRUPT && statementTimeLimit() > 0)
        throw SqlError(QStringLiteral("The statement was stopped: it ran longer than the server's limit of %1 seconds")
                           .arg(statementTimeLimit() / 1000.0));
    if (code == SQLITE_AUTH) {
        const QString why = takeRefusal();
        throw SqlError(why.isEmpty() ? msg : QStringLiteral("Not authorized: %1").arg(why));
    }
    // Another connection kept the account set's file locked past the wait:
    // told as the lock wait that ran out, as the client knows it, not as
    // SQLite's words with the statement that waited.
    if ((code & 0xff) == SQLITE_BUSY)
        throw SqlError(QStringLiteral("Lock request time out period exceeded."), SqlError::LockTimeout);
    throw SqlError(context.isEmpty() ? msg : msg + u' ' + context);
}

AccountSet::AccountSet(sqlite3 *db, QString name, const ProcedureRegistry &procedures)
    : m_db(db), m_name(std::move(name)), m_procedures(procedures)
{
}

AccountSet::~AccountSet()
{
    m_applyPlans.clear();
    m_statements.reset();
    m_procStatements.reset();
    sqlite3_close_v2(m_db);
}

// The page cache of a connection (KiB), and while it writes many rows: a
// hundred thousand goods with their indexes take some 100 MiB of pages.
constexpr const char *kUsualCache = "PRAGMA cache_size=-32768";
constexpr const char *kLargeWriteCache = "PRAGMA cache_size=-262144";

AccountSet::LargeWrite::LargeWrite(AccountSet &account, bool large)
{
    if (large && !account.m_largeWrite && sqlite3_exec(account.m_db, kLargeWriteCache, nullptr, nullptr, nullptr) == SQLITE_OK) {
        m_account = &account;
        account.m_largeWrite = true;
    }
}

AccountSet::LargeWrite::~LargeWrite()
{
    // Pages beyond the usual number are given back right away.
    if (m_account) {
        sqlite3_exec(m_account->m_db, kUsualCache, nullptr, nullptr, nullptr);
        m_account->m_largeWrite = false;
    }
}

StatementCache &AccountSet::statements()
{
    if (!m_statements)
        m_statements = std::make_unique<StatementCache>(m_db);
    return *m_statements;
}

std::unique_ptr<AccountSet> AccountSet::open(const QString &dataDir, const QString &name,
                                             const ProcedureRegistry &procedures,
                                             std::shared_ptr<WriteLock> writeLock, bool pooled)
{
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    if (!valid.match(name).hasMatch() || name.compare(QLatin1String("AccMaster"), Qt::CaseInsensitive) == 0)
        throw SqlError(QStringLiteral("'%1' is no account set name").arg(name));
    const QString path = QDir(dataDir).filePath(name + QStringLiteral(".db"));
    const QString master = QDir(dataDir).filePath(QStringLiteral("AccMaster.db"));
    if (!QFileInfo::exists(path) || !QFileInfo::exists(master))
        throw SqlError(QStringLiteral("The account set '%1' does not exist").arg(name));
    sqlite3 *db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (pooled ? SQLITE_OPEN_NOMUTEX : 0);
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close_v2(db);
        throw SqlError(QStringLiteral("Cannot open the account set '%1': %2").arg(name, msg));
    }
    std::unique_ptr<AccountSet> acc(new AccountSet(db, name, procedures));
    acc->m_writeLock = writeLock ? std::move(writeLock) : std::make_shared<WriteLock>();
    sqlite3_busy_timeout(db, 10000);
    execRaw(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA recursive_triggers=ON; PRAGMA temp_store=MEMORY;");
    execRaw(db, kUsualCache);
    if (pooled)
        checkpointInBackground(db, &acc->m_largeWrite);
    {
        Stmt st;
        st.prepare(db, QStringLiteral("ATTACH DATABASE ? AS AccMaster"));
        const QByteArray m = master.toUtf8();
        sqlite3_bind_text(st.s, 1, m.constData(), int(m.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st.s) != SQLITE_DONE)
            throwSqlite(db, QString());
    }
    // DISABLE TRIGGER keeps the trigger's text here while the trigger is dropped.
    execRaw(db, "CREATE TABLE IF NOT EXISTS main.lark_disabled_triggers "
                "(Name TEXT PRIMARY KEY COLLATE NOCASE, TableName TEXT NOT NULL, Sql TEXT NOT NULL)");
    registerTsqlFunctions(db);
    for (const auto &setup : procedures.storeHooks().connectionSetup)
        setup(db);
    installGuards(*acc);
    for (const auto &f : procedures.functions()) {
        const QByteArray n = f.name.toUtf8();
        sqlite3_create_function_v2(db, n.constData(), f.argCount, SQLITE_UTF8,
                                   new FunctionData{acc.get(), f.function}, callScalar, nullptr, nullptr,
                                   [](void *p) { delete static_cast<FunctionData *>(p); });
    }
    // The system catalogue the client reads, over SQLite's own.
    execRaw(db, "CREATE TEMP TABLE lark_routines (Name TEXT COLLATE NOCASE, Type TEXT)");
    {
        Stmt st;
        st.prepare(db, QStringLiteral("INSERT INTO lark_routines VALUES (?, ?)"));
        auto add = [&](const QString &n, const char *type) {
            bindVariant(st.s, 1, db::Variant(n));
            sqlite3_bind_text(st.s, 2, type, -1, SQLITE_STATIC);
            sqlite3_step(st.s);
            sqlite3_reset(st.s);
        };
        // The server's own helpers (lark_...) are no objects of the account set.
        for (const QString &p : procedures.procedureNames())
            if (!p.startsWith(QLatin1String("lark_")))
                add(p, "P");
        for (const auto &f : procedures.functions())
            add(f.name, "FN");
    }
    // The catalogue as SQL Server 2000 names it: sysobjects with its xtype,
    // syscolumns with the type numbers and byte lengths of the columns.
    execRaw(db, "CREATE TEMP TABLE SysObjects (Name nvarchar(128) COLLATE NOCASE, Type nchar(2), ID int, Uid int, "
                "xtype nchar(2) AS (Type))");
    execRaw(db,
            "CREATE TEMP VIEW syscolumns AS SELECT id, name, colid, "
            "CASE WHEN t LIKE 'nvarchar%' THEN 231 WHEN t LIKE 'varchar%' THEN 167 WHEN t LIKE 'nchar%' THEN 239 "
            "WHEN t LIKE 'char%' THEN 175 WHEN t LIKE 'ntext%' THEN 99 WHEN t LIKE 'text%' THEN 35 "
            "WHEN t LIKE 'bigint%' THEN 127 WHEN t LIKE 'smallint%' THEN 52 WHEN t LIKE 'tinyint%' THEN 48 "
            "WHEN t LIKE 'int%' THEN 56 WHEN t LIKE 'bit%' THEN 104 WHEN t LIKE 'smalldatetime%' THEN 58 "
            "WHEN t LIKE 'date%' THEN 61 WHEN t LIKE 'smallmoney%' THEN 122 WHEN t LIKE 'money%' THEN 60 "
            "WHEN t LIKE 'numeric%' THEN 108 WHEN t LIKE 'decimal%' THEN 106 WHEN t LIKE 'float%' THEN 62 "
            "WHEN t LIKE 'real%' THEN 59 WHEN t LIKE 'uniqueidentifier%' THEN 36 WHEN t LIKE 'image%' THEN 34 "
            "WHEN t LIKE 'varbinary%' THEN 165 WHEN t LIKE 'binary%' THEN 173 ELSE 0 END AS xtype, "
            "CASE WHEN t LIKE 'nvarchar(max)%' OR t LIKE 'varchar(max)%' THEN -1 "
            "WHEN t LIKE 'nvarchar%' OR t LIKE 'nchar%' THEN 2 * n WHEN t LIKE '%char%' OR t LIKE '%binary%' THEN n "
            "WHEN t LIKE 'bigint%' OR t LIKE 'date%' OR t LIKE 'money%' OR t LIKE 'float%' THEN 8 "
            "WHEN t LIKE 'smallint%' THEN 2 WHEN t LIKE 'tinyint%' OR t LIKE 'bit%' THEN 1 "
            "WHEN t LIKE 'int%' OR t LIKE 'small%' OR t LIKE 'real%' THEN 4 WHEN t LIKE 'uniqueidentifier%' THEN 16 "
            "WHEN t LIKE 'numeric%' OR t LIKE 'decimal%' THEN CASE WHEN n = 0 THEN 9 WHEN n <= 9 THEN 5 "
            "WHEN n <= 19 THEN 9 WHEN n <= 28 THEN 13 ELSE 17 END ELSE 16 END AS length, "
            "1 - nn AS isnullable FROM (SELECT o.ID AS id, c.name AS name, c.cid + 1 AS colid, lower(c.type) AS t, "
            "CAST(substr(c.type, instr(c.type, '(') + 1) AS INTEGER) * (instr(c.type, '(') > 0) AS n, "
            "c.\"notnull\" AS nn FROM temp.SysObjects o, pragma_table_info(o.Name) c WHERE o.Type IN ('U', 'V'))");
    // sysindexes as upgrade scripts ask it whether an index is there and
    // how many rows a table has: a row of indid 0 (the table, its rows) for
    // each table, one of indid 2 on for each index (its key's too).
    execRaw(db,
            "CREATE TEMP VIEW sysindexes AS SELECT o.ID AS id, o.Name AS name, 0 AS indid, "
            "lark_table_rows(o.Name) AS rows, lark_table_rows(o.Name) AS rowcnt, 0 AS keycnt, 0 AS status "
            "FROM temp.SysObjects o WHERE o.Type = 'U' UNION ALL "
            "SELECT o.ID, i.name COLLATE NOCASE, 2 + i.seq, NULL, NULL, "
            "(SELECT COUNT(*) FROM pragma_index_info(i.name)), CASE WHEN i.\"unique\" THEN 2 ELSE 0 END "
            "FROM temp.SysObjects o, pragma_index_list(o.Name) i WHERE o.Type = 'U'");
    // The standard views of the catalogue that upgrade scripts read, by
    // the names the translator gives INFORMATION_SCHEMA.TABLES and .COLUMNS.
    execRaw(db,
            "CREATE TEMP VIEW \"INFORMATION_SCHEMA.TABLES\" AS SELECT NULL AS TABLE_CATALOG, 'dbo' AS TABLE_SCHEMA, "
            "Name AS TABLE_NAME, CASE Type WHEN 'V' THEN 'VIEW' ELSE 'BASE TABLE' END AS TABLE_TYPE "
            "FROM temp.SysObjects WHERE Type IN ('U', 'V')");
    execRaw(db,
            "CREATE TEMP VIEW \"INFORMATION_SCHEMA.COLUMNS\" AS SELECT NULL AS TABLE_CATALOG, 'dbo' AS TABLE_SCHEMA, "
            "o.Name AS TABLE_NAME, c.name COLLATE NOCASE AS COLUMN_NAME, c.cid + 1 AS ORDINAL_POSITION, "
            "c.dflt_value AS COLUMN_DEFAULT, CASE WHEN c.\"notnull\" THEN 'NO' ELSE 'YES' END AS IS_NULLABLE, "
            "lower(trim(CASE WHEN instr(c.type, '(') > 0 THEN substr(c.type, 1, instr(c.type, '(') - 1) ELSE c.type END)) AS DATA_TYPE, "
            "CASE WHEN lower(c.type) LIKE '%char(max)%' THEN -1 WHEN lower(c.type) LIKE '%char%(%' "
            "THEN CAST(substr(c.type, instr(c.type, '(') + 1) AS INTEGER) END AS CHARACTER_MAXIMUM_LENGTH, "
            "CASE WHEN lower(c.type) LIKE 'numeric%' OR lower(c.type) LIKE 'decimal%' THEN "
            "coalesce(nullif(CAST(substr(c.type, instr(c.type, '(') + 1) AS INTEGER), 0), 18) "
            "WHEN lower(c.type) LIKE 'money%' THEN 19 WHEN lower(c.type) LIKE 'int%' THEN 10 END AS NUMERIC_PRECISION, "
            "CASE WHEN (lower(c.type) LIKE 'numeric%' OR lower(c.type) LIKE 'decimal%') AND instr(c.type, ',') > 0 "
            "THEN CAST(substr(c.type, instr(c.type, ',') + 1) AS INTEGER) WHEN lower(c.type) LIKE 'numeric%' "
            "OR lower(c.type) LIKE 'decimal%' OR lower(c.type) LIKE 'int%' THEN 0 WHEN lower(c.type) LIKE 'money%' THEN 4 END "
            "AS NUMERIC_SCALE FROM temp.SysObjects o, pragma_table_info(o.Name) c WHERE o.Type IN ('U', 'V')");
    // SQL Server 2005's catalogue views, by the names the translator gives
    // sys.objects and the others: the objects of SysObjects with their ids,
    // so that OBJECT_ID() finds them ("WHERE object_id = OBJECT_ID(N'[dbo].[t]')
    // AND type IN (N'U')"). SQLite keeps no times of creation.
    execRaw(db,
            "CREATE TEMP VIEW \"sys.objects\" AS SELECT Name AS name, ID AS object_id, 1 AS schema_id, 0 AS parent_object_id, "
            "Type AS type, CASE Type WHEN 'U' THEN 'USER_TABLE' WHEN 'V' THEN 'VIEW' WHEN 'P' THEN 'SQL_STORED_PROCEDURE' "
            "WHEN 'FN' THEN 'SQL_SCALAR_FUNCTION' WHEN 'TR' THEN 'SQL_TRIGGER' ELSE 'UNIQUE_CONSTRAINT' END AS type_desc, "
            "NULL AS create_date, NULL AS modify_date, 0 AS is_ms_shipped FROM temp.SysObjects");
    execRaw(db, "CREATE TEMP VIEW \"sys.tables\" AS SELECT * FROM temp.\"sys.objects\" WHERE type = 'U'");
    execRaw(db, "CREATE TEMP VIEW \"sys.views\" AS SELECT * FROM temp.\"sys.objects\" WHERE type = 'V'");
    execRaw(db, "CREATE TEMP VIEW \"sys.procedures\" AS SELECT * FROM temp.\"sys.objects\" WHERE type = 'P'");
    execRaw(db,
            "CREATE TEMP VIEW \"sys.columns\" AS SELECT s.id AS object_id, s.name AS name, s.colid AS column_id, "
            "s.xtype AS system_type_id, s.xtype AS user_type_id, s.length AS max_length, s.isnullable AS is_nullable, "
            "(SELECT lower(c.type) LIKE '%identity%' FROM pragma_table_info(o.Name) c WHERE c.cid = s.colid - 1) AS is_identity "
            "FROM temp.syscolumns s JOIN temp.SysObjects o ON o.ID = s.id");
    acc->refreshSysObjects();
    return acc;
}

void AccountSet::invalidateSchema()
{
    m_schema.reset();
    m_primaryKeys.clear();
    m_applyPlans.clear();
    if (m_statements)
        m_statements->schemaChanged();
    // SQLite compiles a kept statement again once its schema changed; those
    // of tables gone would only hold memory.
    if (m_procStatements)
        m_procStatements->dropIdle();
}

// A session's own CREATE, DROP or ALTER: new tables get the server's date and
// identity rules, and what was read of the old schema is forgotten.
void AccountSet::schemaChanged()
{
    addDateTriggers(m_db, DateRows::Leave);
    addIdentityTriggers(m_db);
    invalidateSchema();
    refreshSysObjects();
}

// The system catalogue the client reads, rebuilt from SQLite's own after every
// change of the schema.
void AccountSet::refreshSysObjects()
{
    execRaw(m_db,
            "DELETE FROM temp.SysObjects; "
            "INSERT INTO temp.SysObjects SELECT name, "
            "CASE type WHEN 'table' THEN 'U' WHEN 'view' THEN 'V' WHEN 'trigger' THEN 'TR' ELSE 'K' END, "
            "rowid, 1 FROM main.sqlite_master WHERE name NOT LIKE 'sqlite%' AND name NOT LIKE 'lark\\_%' ESCAPE '\\' "
            "UNION ALL SELECT Name, Type, -rowid, 1 FROM temp.lark_routines "
            "UNION ALL SELECT Name, 'TR', -1000000 - rowid, 1 FROM main.lark_disabled_triggers");
}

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
        tables.prepare(m_db, QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type IN ('table','view')")
                                 .arg(QLatin1String(dbName)));
        QStringList names;
        while (sqlite3_step(tables.s) == SQLITE_ROW)
            names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(tables.s, 0)));
        for (const QString &t : names) {
            Stmt cols;
            cols.prepare(m_db, QStringLiteral("SELECT name, type FROM pragma_table_info(?, ?)"));
            bindVariant(cols.s, 1, db::Variant(t));
            bindVariant(cols.s, 2, db::Variant(QString::fromLatin1(dbName)));
            QSet<QString> &columns = s.tableColumns[t.toLower()];
            while (sqlite3_step(cols.s) == SQLITE_ROW) {
                const QString col = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(cols.s, 0))).toLower();
                const QString type = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(cols.s, 1)));
                columns.insert(col);
                // A view's computed column declares no type: it tells nothing
                // about the tables' columns of that name.
                if (type.isEmpty())
                    continue;
                if (type.contains(QLatin1String("identity"), Qt::CaseInsensitive))
                    s.identityColumns.insert(t.toLower(), col);
                auto it = s.columnTypes.find(col);
                if (it == s.columnTypes.end())
                    s.columnTypes.insert(col, type);
                else if (!it->isEmpty() && kindOfType(*it) != kindOfType(type))
                    *it = QString();
            }
        }
    }
    m_schema = std::move(s);
    return *m_schema;
}

bool AccountSet::tableExists(const QString &table)
{
    std::lock_guard lock(m_mutex);
    // SQLite's own schema lookup (names without regard to case, views not
    // tables): no walk over the account set's thousands of schema rows.
    return sqlite3_table_column_metadata(m_db, "main", table.toUtf8().constData(), nullptr, nullptr, nullptr, nullptr,
                                         nullptr, nullptr)
           == SQLITE_OK;
}

namespace {

// The texts sp_executesql runs inside the batch that calls it, on this
// thread: they take no lock of their own (the caller holds them) and leave
// the caller's temporary tables alone. SQL Server's own limit of nesting.
thread_local int t_dynamicDepth = 0;
constexpr int kMaxDynamicDepth = 32;

// sp_executesql's text as a batch of its own: its parameters declared, of
// the types its definitions give, with the values the call gives them (by
// name, else in order), else their defaults.
QString dynamicBatch(const std::vector<db::Variant> &args, const std::vector<std::pair<QString, db::Variant>> &named,
                     std::vector<db::Variant> *params)
{
    if (args.empty() || args[0].isNull())
        return QString();
    const QString text = args[0].toString();
    const QString definitions = args.size() > 1 ? args[1].toString().trimmed() : QString();
    if (definitions.isEmpty())
        return text;
    QStringList declared;
    qsizetype start = 0;
    int depth = 0;
    QStringList parts;
    for (qsizetype i = 0; i <= definitions.size(); ++i) {
        if (i == definitions.size() || (depth == 0 && definitions[i] == u',')) {
            parts << definitions.mid(start, i - start).trimmed();
            start = i + 1;
        } else if (definitions[i] == u'(') {
            ++depth;
        } else if (definitions[i] == u')') {
            --depth;
        }
    }
    static const QRegularExpression shape(QStringLiteral("^(@[\\w@#$]+)\\s+(.+?)(\\s*=\\s*(.+?))?(\\s+(OUTPUT|OUT))?\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    size_t position = 2;
    for (const QString &part : parts) {
        const auto m = shape.match(part);
        if (!m.hasMatch())
            throw SqlError(QStringLiteral("Incorrect syntax near '%1'.").arg(part));
        const QString name = m.captured(1);
        const QString key = name.mid(1).toLower();
        const auto given = std::find_if(named.begin(), named.end(), [&](const auto &n) { return n.first == key; });
        QString item = name + u' ' + m.captured(2);
        if (given != named.end()) {
            params->push_back(given->second);
            item += QStringLiteral(" = :P%1").arg(params->size());
        } else if (position < args.size()) {
            params->push_back(args[position++]);
            item += QStringLiteral(" = :P%1").arg(params->size());
        } else if (m.capturedLength(4) > 0) {
            item += QStringLiteral(" = ") + m.captured(4);
        } else {
            throw SqlError(QStringLiteral("The parameterized query '(%1)%2' expects the parameter '%3', which was not supplied.")
                               .arg(definitions, text.left(40), name));
        }
        declared << item;
    }
    return QStringLiteral("DECLARE ") + declared.join(QStringLiteral(", ")) + QStringLiteral(";\r\n") + text;
}

}  // namespace

AccountSet::RunResult AccountSet::runBatch(const QString &tsql, const std::vector<db::Variant> &params, Rows wantRows,
                                           int maxRows, const SqlSession &session, const PartSink &parts)
{
    const bool nested = t_dynamicDepth > 0;
    // Whether the batch may write is known from its text before any lock:
    // the account set's write lock comes first, the connection's after it,
    // in the order every path of the account set takes the two.
    bool writes = false;
    {
        std::lock_guard lock(m_mutex);
        writes = !isReadOnly(*translateKept(tsql, schema()));
    }
    std::unique_lock<WriteLock> writing(*m_writeLock, std::defer_lock);
    if (writes && !nested)
        writing.lock();
    std::lock_guard lock(m_mutex);
    CatalogueAccess access(*this, session);
    // Translated again (found kept) under the lock: the schema read while
    // the batch waited for its turn may have been forgotten since.
    const std::shared_ptr<const Batch> translated = translateKept(tsql, schema());
    const Batch &batch = *translated;
    if (batch.parameterCount != int(params.size()))
        throw SqlError(QStringLiteral("The SQL text has %1 parameters but %2 values were given")
                           .arg(batch.parameterCount)
                           .arg(params.size()));
    BatchFlow flow(batch);
    QHash<QString, db::Variant> &variables = flow.variables;
    variables.insert(QString::fromLatin1(kRowCountVariable), db::Variant(0));
    const QString rowsVariable = QString::fromLatin1(kRowsVariable);
    // The rows a query may answer: the call's cap, and SET ROWCOUNT's.
    auto rowCap = [&] {
        const qint64 set = variables.value(QString::fromLatin1(kRowCountVariable)).toInt64();
        return set > 0 && (maxRows < 0 || set < maxRows) ? int(qMin<qint64>(set, INT_MAX)) : maxRows;
    };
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
    // Reads run side by side on the connections of the account set; a batch
    // that may write waited above for the others' writes.
    FlagScope client(m_clientSql, true);
    const bool ownTransaction = sqlite3_get_autocommit(m_db) != 0;
    // A batch that may write takes SQLite's write lock as it begins, as a
    // save does.
    auto begin = [&] {
        if (writing.owns_lock())
            beginWrite();
        else
            execRaw(m_db, "BEGIN");
    };
    if (ownTransaction)
        begin();
    const int changesBefore = sqlite3_total_changes(m_db);
    RunResult result;
    try {
        for (;;) {
            // A statement of a TRY block runs in a savepoint of its own: one
            // that fails leaves nothing behind and the batch goes on with the
            // CATCH block; the statements before it keep what they did.
            bool guarded = false;
            try {
                const Statement *next = flow.next();
                if (!next)
                    break;
                const Statement &st = *next;
                guarded = st.kind != Statement::Kind::Rollback && flow.inTry();
                if (guarded)
                    execRaw(m_db, "SAVEPOINT lark_try");
                const QString where = QStringLiteral("(statement at position %1)").arg(st.position);
                switch (st.kind) {
                case Statement::Kind::Assign: {
                    if (st.folds)
                        resetFolds();
                    Stmt s;
                    s.prepare(m_db, st.sql);
                    bindAll(s, st.binds);
                    int rc;
                    qint64 assigned = 0;
                    while ((rc = sqlite3_step(s.s)) == SQLITE_ROW) {
                        ++assigned;
                        for (int i = 0; i < st.variables.size() && i < sqlite3_column_count(s.s); ++i) {
                            if (!variables.contains(st.variables[i]))
                                throw SqlError(QStringLiteral("Must declare the scalar variable \"@%1\"").arg(st.variables[i]));
                            variables[st.variables[i]] = columnVariant(s.s, i);
                        }
                    }
                    if (rc != SQLITE_DONE)
                        throwSqlite(m_db, where);
                    // The batch's own settings and the conditions of its IFs
                    // leave @@ROWCOUNT to the statement before them.
                    if (!st.variables.isEmpty() && !st.variables[0].startsWith(QLatin1String("lark")))
                        variables[rowsVariable] = db::Variant(assigned);
                    break;
                }
                case Statement::Kind::Query:
                case Statement::Kind::Command: {
                    static const QRegularExpression vacuum(QStringLiteral("^\\s*vacuum\\b"),
                                                           QRegularExpression::CaseInsensitiveOption);
                    if (vacuum.match(st.sql).hasMatch())
                        throw SqlError(QStringLiteral("Not authorized: VACUUM is not allowed %1").arg(where));
                    if (!st.createTable.isEmpty()) {
                        createFromQuery(m_db, st, [&](Stmt &s) { bindAll(s, st.binds); });
                        result.changes += sqlite3_changes(m_db);
                        variables[rowsVariable] = db::Variant(qint64(sqlite3_changes(m_db)));
                        if (!st.createTable.startsWith(QLatin1String("temp.")))
                            schemaChanged();
                        break;
                    }
                    Stmt s;
                    s.prepare(m_db, st.sql);
                    bindAll(s, st.binds);
                    if (sqlite3_column_count(s.s) > 0 && wantRows != Rows::None && !result.packet && !result.encoded) {
                        if (wantRows == Rows::Encoded) {
                            result.encoded = readPacketEncoded(s.s, st.typeHints, rowCap(), where,
                                                               [this](QList<db::FieldDef> &f) { markKeys(f); },
                                                               &result.encodedRows, parts);
                            variables[rowsVariable] = db::Variant(qint64(result.encodedRows));
                        } else {
                            result.packet = readPacket(s.s, st.typeHints, rowCap(), where);
                            variables[rowsVariable] = db::Variant(qint64(result.packet->rows.size()));
                        }
                    } else {
                        int rc;
                        qint64 read = 0;
                        while ((rc = sqlite3_step(s.s)) == SQLITE_ROW)
                            ++read;
                        if (rc != SQLITE_DONE)
                            throwSqlite(m_db, where);
                        if (sqlite3_column_count(s.s) == 0) {
                            result.changes += sqlite3_changes(m_db);
                            // A change counts its rows; a definition none.
                            read = sqlite3_stmt_readonly(s.s) || isDefinition(st.sql) ? 0 : sqlite3_changes(m_db);
                        }
                        variables[rowsVariable] = db::Variant(read);
                    }
                    if (isDefinition(st.sql))
                        schemaChanged();
                    break;
                }
                // The cursor takes its query's rows as they are now, with the
                // variables' values of this moment.
                case Statement::Kind::Open: {
                    const Statement &query = flow.cursorQuery(st);
                    Stmt s;
                    s.prepare(m_db, query.sql);
                    bindAll(s, query.binds);
                    const int columns = sqlite3_column_count(s.s);
                    std::vector<std::vector<db::Variant>> rows;
                    int rc;
                    while ((rc = sqlite3_step(s.s)) == SQLITE_ROW) {
                        std::vector<db::Variant> row;
                        row.reserve(size_t(columns));
                        for (int i = 0; i < columns; ++i)
                            row.push_back(columnVariant(s.s, i));
                        rows.push_back(std::move(row));
                    }
                    if (rc != SQLITE_DONE)
                        throwSqlite(m_db, where);
                    flow.open(st, std::move(rows), columns);
                    break;
                }
                case Statement::Kind::Exec: {
                    std::vector<db::Variant> args;
                    std::vector<std::pair<QString, db::Variant>> named;
                    for (const ExecArg &a : st.args) {
                        if (a.name.isEmpty())
                            args.push_back(a.isBind ? valueOf(a.bind) : a.literal);
                        else
                            named.emplace_back(a.name, a.isBind ? valueOf(a.bind) : a.literal);
                    }
                    if (st.procedure.compare(QLatin1String("sp_executesql"), Qt::CaseInsensitive) == 0) {
                        // The text runs as a batch of its own, with its own
                        // variables, in this batch's transaction and session.
                        std::vector<db::Variant> values;
                        const QString text = dynamicBatch(args, named, &values);
                        if (text.trimmed().isEmpty())
                            break;
                        if (t_dynamicDepth >= kMaxDynamicDepth)
                            throw SqlError(QStringLiteral("Maximum stored procedure, function, trigger, or view nesting level "
                                                          "exceeded (limit %1).").arg(kMaxDynamicDepth));
                        ++t_dynamicDepth;
                        RunResult inner;
                        try {
                            inner = runBatch(text, values, result.packet || result.encoded ? Rows::None : wantRows, rowCap(),
                                             session, parts);
                        } catch (...) {
                            --t_dynamicDepth;
                            throw;
                        }
                        --t_dynamicDepth;
                        result.changes += inner.changes;
                        if (inner.packet && !result.packet && !result.encoded)
                            result.packet = std::move(inner.packet);
                        if (inner.encoded && !result.packet && !result.encoded) {
                            result.encoded = std::move(inner.encoded);
                            result.encodedRows = inner.encodedRows;
                        }
                        break;
                    }
                    args = m_procedures.argumentsInOrder(st.procedure, std::move(args), named);
                    std::optional<db::DataPacket> packet = runProcedure(st.procedure, args, session);
                    if (packet && wantRows != Rows::None && !result.packet && !result.encoded) {
                        if (maxRows >= 0 && int(packet->rows.size()) > maxRows)
                            packet->rows.resize(size_t(maxRows));
                        if (wantRows == Rows::Encoded) {
                            markKeys(packet->fields);
                            result.encoded = db::encodePacket(*packet);
                            result.encodedRows = int(packet->rows.size());
                        } else {
                            result.packet = std::move(packet);
                        }
                    }
                    break;
                }
                // The batch's own transaction ends undone and a new one takes the
                // statements after it, as SQL Server goes on in autocommit; inside
                // a caller's transaction the undo would reach the caller's work.
                case Statement::Kind::Rollback:
                    if (!ownTransaction)
                        throw SqlError(QStringLiteral("ROLLBACK inside a transaction the batch did not begin %1").arg(where));
                    execRaw(m_db, "ROLLBACK");
                    begin();
                    // Tables the batch made are gone with it.
                    schemaChanged();
                    break;
                default: break;  // the flow's own
                }
                if (guarded)
                    execRaw(m_db, "RELEASE lark_try");
                flow.ran();
            } catch (const SqlError &e) {
                if (!flow.catchError(e))
                    throw;
                if (guarded) {
                    execRaw(m_db, "ROLLBACK TO lark_try");
                    execRaw(m_db, "RELEASE lark_try");
                }
            }
        }
        if (!nested && std::exchange(m_batchTables, false))
            dropBatchTables(m_db);
        if (ownTransaction && sqlite3_total_changes(m_db) != changesBefore) {
            // Posting writes the server's own tables, which a session's SQL may not.
            FlagScope server(m_clientSql, false);
            runCommitHooks(session);
        }
        if (ownTransaction)
            execRaw(m_db, "COMMIT");
    } catch (...) {
        if (ownTransaction) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            m_batchTables = false;
        } else {
            try {
                if (!nested && std::exchange(m_batchTables, false))
                    dropBatchTables(m_db);
            } catch (const SqlError &) {
                // The error that ended the batch is the one to report.
            }
        }
        throw;
    }
    return result;
}

// A transaction that read first and asked for the write lock at its first
// write is refused at once, without waiting, when another connection holds
// the lock at that moment, as a reader does for an instant when it catches
// the log's index in the middle of a commit: a clerk's save failed for
// nothing but another's. Asked for before anything is read, the lock is
// waited for (sqlite3_busy_timeout). BEGIN IMMEDIATE would take the lock of
// the attached catalogue too, which every account set shares, and saves of
// different account sets would wait for each other: a statement that writes
// no row of a table of main takes main's lock alone.
void AccountSet::beginWrite()
{
    execRaw(m_db, "BEGIN");
    try {
        // The server's own table, which a session's SQL may not touch.
        FlagScope server(m_clientSql, false);
        ProcedureStatement take(*this, QStringLiteral("DELETE FROM main.lark_disabled_triggers WHERE 0"));
        if (sqlite3_step(take.s) != SQLITE_DONE)
            throwSqlite(m_db, QString());
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// The batch's calls take the connection's lock inside runBatch, after the
// account set's write lock when the batch may write: never the other way.
db::DataPacket AccountSet::getRecords(const QString &tsql, const std::vector<db::Variant> &params, int maxRows,
                                      const SqlSession &session)
{
    RunResult r = runBatch(tsql, params, Rows::Packet, maxRows, session);
    if (!r.packet)
        return {};
    std::lock_guard lock(m_mutex);
    markKeys(r.packet->fields);
    return std::move(*r.packet);
}

QByteArray AccountSet::getRecordsEncoded(const QString &tsql, const std::vector<db::Variant> &params, int maxRows,
                                         const SqlSession &session, int *rows, const PartSink &parts)
{
    RunResult r = runBatch(tsql, params, Rows::Encoded, maxRows, session, parts);
    if (rows)
        *rows = r.encoded ? r.encodedRows : 0;
    return r.encoded ? std::move(*r.encoded) : db::encodePacket({});
}

QByteArray AccountSet::procedureEncoded(const QString &name, const std::vector<db::Variant> &args, const SqlSession &session)
{
    // A procedure may write, as it does when a batch calls it.
    std::lock_guard writing(*m_writeLock);
    std::lock_guard lock(m_mutex);
    std::optional<db::DataPacket> packet = runProcedure(name, args, session);
    if (!packet)
        return db::encodePacket({});
    markKeys(packet->fields);
    return db::encodePacket(*packet);
}

// A procedure runs as the server's own code: what it writes is not the
// session's SQL.
std::optional<db::DataPacket> AccountSet::runProcedure(const QString &name, const std::vector<db::Variant> &args,
                                                       const SqlSession &session)
{
    const Procedure *proc = m_procedures.procedure(name);
    if (!proc)
        throw SqlError(QStringLiteral("Could not find stored procedure '%1'").arg(name));
    ProcContext cx{*this, session};
    FlagScope server(m_clientSql, false);
    return (*proc)(cx, args);
}

// Fields that are primary-key columns of their origin table are the provider's
// key, so that an apply finds its rows even when the client names no key.
void AccountSet::markKeys(QList<db::FieldDef> &fields)
{
    for (db::FieldDef &f : fields) {
        if (f.originTable.isEmpty())
            continue;
        const QString table = f.originTable.toLower();
        auto it = m_primaryKeys.find(table);
        if (it == m_primaryKeys.end()) {
            QSet<QString> keys;
            for (const char *dbName : {"main", "AccMaster"}) {
                Stmt st;
                st.prepare(m_db, QStringLiteral("SELECT name FROM pragma_table_info(?, ?) WHERE pk > 0"));
                bindVariant(st.s, 1, db::Variant(f.originTable));
                bindVariant(st.s, 2, db::Variant(QString::fromLatin1(dbName)));
                while (sqlite3_step(st.s) == SQLITE_ROW)
                    keys.insert(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.s, 0))).toLower());
                if (!keys.isEmpty())
                    break;
            }
            it = m_primaryKeys.insert(table, keys);
        }
        f.inKey = it->contains(f.originColumn.toLower());
    }
}

int AccountSet::execute(const QString &tsql, const std::vector<db::Variant> &params, const SqlSession &session)
{
    return runBatch(tsql, params, Rows::None, -1, session).changes;
}

db::DataPacket AccountSet::queryMetaData(const QString &tsql)
{
    std::shared_ptr<const Batch> batch;
    {
        std::lock_guard lock(m_mutex);
        batch = translateKept(tsql, schema());
    }
    // A text that writes is described in a transaction that holds SQLite's
    // write lock from its start, as a save's does: begun bare, its first
    // write after a read would be refused at once whenever another
    // connection held the lock at that moment. A text that only reads takes
    // no lock and waits for no save.
    const bool writes = !isReadOnly(*batch);
    std::unique_lock<WriteLock> writing(*m_writeLock, std::defer_lock);
    if (writes)
        writing.lock();
    std::lock_guard lock(m_mutex);
    std::vector<db::Variant> nulls(size_t(batch->parameterCount));
    // Describing a text must not run what it would change: all of it is undone.
    const bool own = sqlite3_get_autocommit(m_db) != 0;
    if (!own)
        execRaw(m_db, "SAVEPOINT lark_meta");
    else if (writes)
        beginWrite();
    else
        execRaw(m_db, "BEGIN");
    const char *undo = own ? "ROLLBACK" : "ROLLBACK TO lark_meta; RELEASE lark_meta";
    try {
        RunResult r = runBatch(tsql, nulls, Rows::Packet, 0, {});
        execRaw(m_db, undo);
        if (!r.packet)
            return {};
        markKeys(r.packet->fields);
        return std::move(*r.packet);
    } catch (...) {
        sqlite3_exec(m_db, undo, nullptr, nullptr, nullptr);
        throw;
    }
}

AccountSet::ProcedureStatement::ProcedureStatement(AccountSet &acc, const QString &sql)
{
    if (!acc.m_procStatements)
        acc.m_procStatements = std::make_unique<StatementCache>(acc.m_db);
    s = acc.m_procStatements->idle(sql);
    if (!s) {
        const QByteArray u = sql.toUtf8();
        if (sqlite3_prepare_v2(acc.m_db, u.constData(), int(u.size()), &m_own, nullptr) != SQLITE_OK)
            throwSqlite(acc.m_db, QString());
        s = m_own;
    }
}

AccountSet::ProcedureStatement::~ProcedureStatement()
{
    sqlite3_reset(s);
    sqlite3_finalize(m_own);
}

db::DataPacket AccountSet::selectNative(const QString &sqliteSql, const std::vector<db::Variant> &params)
{
    std::lock_guard lock(m_mutex);
    ProcedureStatement s(*this, sqliteSql);
    for (size_t i = 0; i < params.size(); ++i)
        bindVariant(s.s, int(i) + 1, params[i]);
    return readPacket(s.s, {}, -1);
}

int AccountSet::execNative(const QString &sqliteSql, const std::vector<db::Variant> &params)
{
    std::lock_guard writing(*m_writeLock);
    std::lock_guard lock(m_mutex);
    // Its first word tells a schema change (CREATE, DROP, ALTER): looked at
    // without a pattern, as every save's savepoints pass here.
    QStringView rest = QStringView(sqliteSql).trimmed();
    qsizetype word = 0;
    while (word < rest.size() && (rest[word].isLetterOrNumber() || rest[word] == u'_'))
        ++word;
    const QStringView first = rest.left(word);
    const bool changesSchema = first.compare(u"create", Qt::CaseInsensitive) == 0
                               || first.compare(u"drop", Qt::CaseInsensitive) == 0
                               || first.compare(u"alter", Qt::CaseInsensitive) == 0;
    // A schema change runs once: keeping its statement would only hold memory.
    std::optional<ProcedureStatement> kept;
    Stmt own;
    sqlite3_stmt *s = nullptr;
    if (changesSchema) {
        own.prepare(m_db, sqliteSql);
        s = own.s;
    } else {
        s = kept.emplace(*this, sqliteSql).s;
    }
    for (size_t i = 0; i < params.size(); ++i)
        bindVariant(s, int(i) + 1, params[i]);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        throwSqlite(m_db, QString());
    const int changes = sqlite3_changes(m_db);
    if (changesSchema)
        schemaChanged();
    return changes;
}

void AccountSet::writeLog(const QString &desc, const QString &type, const QString &module, const QString &billNo,
                          const QString &linkGuid, const QString &actionTask, const SqlSession &session)
{
    // Numbered as it goes in, as the identity trigger would number it right
    // after: the row is written once.
    static const QString insert = QStringLiteral("INSERT INTO QmSysLog (LogDesc, LogType, LogModule, BillNo, LinkGuid, "
                                                 "ActionTask, UserID, HostName, IdenCol) VALUES (?, ?, ?, ?, ?, ?, ?, ?, %1)")
                                      .arg(nextIdentity(QStringLiteral("QmSysLog"), QStringLiteral("IdenCol")));
    execNative(insert,
               {desc, type, module, billNo, linkGuid, actionTask, session.userId, session.hostName});
}

}  // namespace sql
