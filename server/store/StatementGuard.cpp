// What a session's SQL may do on a connection of an account set: the
// authorizer, the statement time limit and the own-password rule.
#include "server/store/AccountSet.h"

#include "server/sql/SqlError.h"
#include "platform/remote/ThreadTurns.h"

#include <sqlite3.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>

namespace sql {

namespace {

std::atomic<int> g_timeLimitMs{5 * 60 * 1000};

// Why the authorizer refused the last statement of this thread; a connection
// serves one thread at a time, so its error and this text belong together.
thread_local QString t_refusal;

int refuse(const char *why)
{
    t_refusal = QString::fromUtf8(why);
    return SQLITE_DENY;
}

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool named(const char *name, const char *wanted)
{
    return name && sqlite3_stricmp(name, wanted) == 0;
}

// The users and their rights, and the module powers that make rights rows:
// only a manager writes them.
bool isRightsTable(const char *table)
{
    return named(table, "UserInfo") || named(table, "UserPower") || named(table, "QmModulePower")
           || named(table, "QmPower");
}

bool isPasswordColumn(const char *column)
{
    return named(column, "PassWord") || named(column, "UserPassword");
}

// The pragmas a session's SQL may use: those that describe tables and
// indexes, and a few read without a value. Any other would change the
// connection, which later serves other sessions, or reach past the account set.
bool isReadingPragma(const char *pragma, const char *value)
{
    static const char *const describing[] = {"table_info", "table_xinfo", "index_list", "index_info",
                                             "index_xinfo", "foreign_key_list"};
    static const char *const reading[] = {"schema_version", "user_version", "data_version", "encoding",
                                          "page_size", "page_count", "collation_list", "function_list"};
    for (const char *p : describing)
        if (named(pragma, p))
            return true;
    if (value)
        return false;
    for (const char *p : reading)
        if (named(pragma, p))
            return true;
    return false;
}

}  // namespace

void setStatementTimeLimit(int ms)
{
    g_timeLimitMs = qMax(0, ms);
}

int statementTimeLimit()
{
    return g_timeLimitMs;
}

QString takeRefusal()
{
    return std::exchange(t_refusal, QString());
}

// The server's own tables that the account set's triggers write when a
// session's SQL fires them (a session's SQL reaches no other server table).
static bool writtenByOwnTrigger(int action, const char *table, const char *trigger)
{
    struct Kept
    {
        const char *table;
        bool updates;                    // rows are added, or also updated
        std::array<const char *, 2> by;  // the triggers' name prefixes; none: any trigger
        bool deletes = false;            // and taken away again (by those triggers)
    };
    static const Kept kept[] = {
        // A bill's rows changed by a session's SQL are posted again at its
        // end: their triggers note the bill.
        {"lark_touched_bills", false, {}},
        // and the lines touched, so that only those post again.
        {"lark_touched_lines", false, {}},
        // So is the emptying the data management window asks for.
        {"lark_empty_request", false, {}},
        // The open items' own triggers keep the partners' balances.
        {"lark_partner_due", true, {"Khysmx_due_", "Gysyfmx_due_"}},
        // A process report's rows note the task's process they report on,
        // whose figures the note's own trigger sums again and then drops.
        {"lark_proc_touched", false, {"PePiecerate", "lark_proc_touched_"}, true},
    };
    for (const Kept &k : kept) {
        if (sqlite3_stricmp(table, k.table) != 0)
            continue;
        if (action != SQLITE_INSERT && !(action == SQLITE_UPDATE && k.updates) && !(action == SQLITE_DELETE && k.deletes))
            return false;
        if (!k.by[0])
            return true;
        for (const char *prefix : k.by)
            if (prefix && sqlite3_strnicmp(trigger, prefix, int(std::strlen(prefix))) == 0)
                return true;
        return false;
    }
    return false;
}

// Statements are compiled per call, so a decision made for one session's
// rights cannot outlive the call it was made for.
int statementAuthorizer(void *user, int action, const char *arg1, const char *arg2, const char *dbName, const char *trigger)
{
    auto *acc = static_cast<AccountSet *>(user);
    switch (action) {
    // The server attached what an account set needs; a session's SQL reaches
    // no other file.
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        return refuse("Attaching or detaching a database is not allowed");
    case SQLITE_FUNCTION:
        if (named(arg2, "load_extension"))
            return refuse("Loading an extension is not allowed");
        break;
    case SQLITE_PRAGMA:
        if (acc->m_clientSql && !isReadingPragma(arg1, arg2))
            return refuse("This pragma is not allowed");
        break;
    default: break;
    }

    if (action == SQLITE_CREATE_TEMP_TABLE && arg1 && (arg1[0] == '#' || arg1[0] == '@'))
        acc->m_batchTables = true;
    if (acc->m_clientSql) {
        switch (action) {
        // A temporary object would stay on the connection for whichever
        // session uses it next, and could shadow the server's tables; a
        // batch's own tables (#name, @name: no table has such a name) are
        // dropped when it ends.
        case SQLITE_CREATE_TEMP_TABLE:
            if (arg1 && (arg1[0] == '#' || arg1[0] == '@'))
                break;
            return refuse("Temporary objects are not allowed");
        case SQLITE_CREATE_TEMP_INDEX:
            if (arg2 && (arg2[0] == '#' || arg2[0] == '@'))
                break;
            return refuse("Temporary objects are not allowed");
        // The trigger that numbers a batch table's identity of another start
        // or step goes with its table; its name, which begins with the
        // table's, is none the server's own triggers have.
        case SQLITE_CREATE_TEMP_TRIGGER:
            if (arg1 && arg2 && (arg2[0] == '#' || arg2[0] == '@') && std::strncmp(arg1, arg2, std::strlen(arg2)) == 0
                && arg1[std::strlen(arg2)] == ' ')
                break;
            return refuse("Temporary objects are not allowed");
        case SQLITE_CREATE_TEMP_VIEW:
            return refuse("Temporary objects are not allowed");
        case SQLITE_INSERT:
        case SQLITE_UPDATE:
        case SQLITE_DELETE:
        case SQLITE_DROP_TABLE:
            if (trigger && arg1 && writtenByOwnTrigger(action, arg1, trigger))
                break;
            if (arg1 && sqlite3_strnicmp(arg1, "lark_", 5) == 0)
                return refuse("The server's own tables cannot be changed");
            break;
        // A trigger runs later with the rights of whoever fires it.
        case SQLITE_CREATE_TRIGGER:
            if (!acc->m_catalogueWritable)
                return refuse("Creating a trigger needs the manager right");
            break;
        default: break;
        }
    }

    if (acc->m_catalogueWritable)
        return SQLITE_OK;

    // Users and rights.
    switch (action) {
    // Password hashes are for managers: anyone else's SQL reads them as NULL
    // (own passwords are checked by the server's procedures).
    case SQLITE_READ:
        if (acc->m_clientSql && named(arg1, "UserInfo") && isPasswordColumn(arg2))
            return SQLITE_IGNORE;
        break;
    case SQLITE_INSERT:
    case SQLITE_DELETE:
    case SQLITE_DROP_TABLE:
        if (isRightsTable(arg1))
            return refuse("Changing users or rights needs the manager right");
        break;
    case SQLITE_UPDATE:
        // A user's own password is checked row by row (lark_own_password).
        if (isRightsTable(arg1) && !(named(arg1, "UserInfo") && isPasswordColumn(arg2)))
            return refuse("Changing users or rights needs the manager right");
        break;
    case SQLITE_ALTER_TABLE:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_DROP_TRIGGER:
        if (isRightsTable(arg2))
            return refuse("Changing users or rights needs the manager right");
        break;
    default: break;
    }

    // The catalogue (AccMaster: the account-set list) is shared by every account set.
    const char *target = action == SQLITE_ALTER_TABLE ? arg1 : dbName;
    if (!named(target, "AccMaster"))
        return SQLITE_OK;
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_CREATE_TABLE:
    case SQLITE_DROP_TABLE:
    case SQLITE_CREATE_INDEX:
    case SQLITE_DROP_INDEX:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_DROP_VIEW:
    case SQLITE_ALTER_TABLE:
        return refuse("Changing the account-set catalogue needs the manager right");
    default:
        return SQLITE_OK;
    }
}

namespace {

int progressCheck(void *user)
{
    const auto *acc = static_cast<const AccountSet *>(user);
    // A long statement lets a quick thread waiting for its CPU in.
    remote::giveWay();
    const qint64 deadline = acc->deadline();
    return deadline != 0 && nowMs() > deadline ? 1 : 0;
}

void sessionUser(sqlite3_context *ctx, int, sqlite3_value **)
{
    const auto *acc = static_cast<const AccountSet *>(sqlite3_user_data(ctx));
    const QByteArray u = acc->sessionUser().toUtf8();
    sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

void sessionHost(sqlite3_context *ctx, int, sqlite3_value **)
{
    const auto *acc = static_cast<const AccountSet *>(sqlite3_user_data(ctx));
    const QByteArray h = acc->sessionHost().toUtf8();
    sqlite3_result_text(ctx, h.constData(), int(h.size()), SQLITE_TRANSIENT);
}

void mayManage(sqlite3_context *ctx, int, sqlite3_value **)
{
    const auto *acc = static_cast<const AccountSet *>(sqlite3_user_data(ctx));
    sqlite3_result_int(ctx, acc->mayManage() ? 1 : 0);
}

}  // namespace

void installGuards(AccountSet &acc)
{
    sqlite3 *db = acc.m_db;
    sqlite3_create_function_v2(db, "lark_session_user", 0, SQLITE_UTF8, &acc, sessionUser, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "lark_session_host", 0, SQLITE_UTF8, &acc, sessionHost, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "lark_may_manage", 0, SQLITE_UTF8, &acc, mayManage, nullptr, nullptr, nullptr);
    // Without the manager right a user changes his own password only.
    sqlite3_stmt *st = nullptr;
    bool hasUsers = false;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM main.sqlite_master WHERE type = 'table' AND name = 'UserInfo' COLLATE NOCASE",
                           -1, &st, nullptr) == SQLITE_OK)
        hasUsers = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    if (hasUsers)
        sqlite3_exec(db,
                     "CREATE TEMP TRIGGER lark_own_password BEFORE UPDATE ON main.UserInfo "
                     "WHEN NOT lark_may_manage() AND old.UserID <> lark_session_user() COLLATE NOCASE BEGIN "
                     "SELECT RAISE(ABORT, 'Only a manager may change the password of another user'); END",
                     nullptr, nullptr, nullptr);
    // A manager who is no administrator grants only the rights he holds
    // himself; the three powers that restrict their holder are exempt.
    static const char *const kHeld =
        "lark_session_user() <> '' AND new.IsChecked <> 0 "
        "AND new.PowerID NOT IN ('acBillViewOther', 'acPriceEdit', 'acPriceHide') "
        "AND NOT EXISTS (SELECT 1 FROM main.UserInfo u WHERE u.UserID = lark_session_user() AND u.IsAdmin <> 0) "
        "AND NOT EXISTS (SELECT 1 FROM main.UserPower p WHERE p.UserID = lark_session_user() "
        "AND p.ModuleKey_ = new.ModuleKey_ AND p.PowerID = new.PowerID AND p.IsChecked <> 0)";
    if (hasUsers) {
        const QByteArray refusal = " BEGIN SELECT RAISE(ABORT, '你不能授予自己没有的权限！'); END";
        sqlite3_exec(db,
                     (QByteArray("CREATE TEMP TRIGGER lark_grant_held BEFORE UPDATE OF IsChecked ON main.UserPower "
                                 "WHEN old.IsChecked = 0 AND ")
                      + kHeld + refusal)
                         .constData(),
                     nullptr, nullptr, nullptr);
        sqlite3_exec(db,
                     (QByteArray("CREATE TEMP TRIGGER lark_grant_held_insert BEFORE INSERT ON main.UserPower WHEN ")
                      + kHeld + refusal)
                         .constData(),
                     nullptr, nullptr, nullptr);
    }
    sqlite3_set_authorizer(db, statementAuthorizer, &acc);
    sqlite3_progress_handler(db, 10000, progressCheck, &acc);
}

void AccountSet::beginCall(int timeLimitMs, bool schemaInSave)
{
    std::lock_guard lock(m_mutex);
    m_deadline = timeLimitMs > 0 ? nowMs() + timeLimitMs : 0;
    m_schemaDue = schemaInSave;
    if (!schemaInSave)
        readSchemaVersion();
}

bool AccountSet::readSchemaVersion()
{
    // Another connection may have changed the schema since this one last ran.
    // The two pragmas are kept compiled: compiling them cost more than reading.
    qint64 version = 0;
    for (const QString &pragma : {QStringLiteral("PRAGMA main.schema_version"), QStringLiteral("PRAGMA AccMaster.schema_version")}) {
        try {
            ProcedureStatement st(*this, pragma);
            if (sqlite3_step(st.s) == SQLITE_ROW)
                version = version * 1000003 + sqlite3_column_int64(st.s, 0);
        } catch (const SqlError &) {
        }
    }
    if (version == m_schemaVersion)
        return false;
    if (m_schemaVersion != -1) {
        invalidateSchema();
        refreshSysObjects();
    }
    m_schemaVersion = version;
    return true;
}

}  // namespace sql
