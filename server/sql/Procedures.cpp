/*
 * Keeps what SQL text can call by name: procedures, query procedures, jobs and scalar functions
 * are stored under lower-cased keys and found again whatever the caller's spelling.
 * standardProcedures() fills one registry on first use, in the order framework, catalogue,
 * subsystems, and hands it out as const. The framework procedures work through the account set in
 * their ProcContext; apart from QmExecute they check their argument count before touching an
 * argument, and they refuse by throwing SqlError. runCommitHooks joins the registry to the apply
 * path by running the registered hooks while the transaction is still open.
 */
#include "server/sql/Procedures.h"

#include "server/store/AccountSet.h"
#include "server/sql/SqlEngine.h"
#include "server/sql/SqlError.h"
#include "server/store/NativeSql.h"
#include "server/store/StatementCache.h"

namespace sql {

// Registering a name a second time replaces the earlier callable, because QHash::insert
// overwrites.
void ProcedureRegistry::addProcedure(const QString &name, Procedure procedure)
{
    m_procedures.insert(name.toLower(), std::move(procedure));
}

// The key is lower-cased, but Function::name keeps the spelling given here.
void ProcedureRegistry::addFunction(const QString &name, int argCount, const QString &resultType,
                                    ScalarFunction function)
{
    m_functions.insert(name.toLower(), Function{name, argCount, resultType, std::move(function)});
}

// The pointer leads into the hash itself. A later addProcedure may move or replace the entry, so
// don't keep it across registrations; null means there is no such name.
const Procedure *ProcedureRegistry::procedure(const QString &name) const
{
    const auto it = m_procedures.constFind(name.toLower());
    return it == m_procedures.constEnd() ? nullptr : &*it;
}

// Each entry becomes an ordinary procedure whose lambda runs the SQL. Its argument names are
// stored beside it, which is what lets argumentsInOrder accept a call by name.
void ProcedureRegistry::addQueries(const std::vector<QueryProcedure> &queries)
{
    for (const QueryProcedure &q : queries) {
        m_queryArguments.insert(QString::fromLatin1(q.name).toLower(), q.arguments);
        // The lambda copies q, but the name and the argument names in it are bare char pointers,
        // so their text must live as long as the registry, as string literals do. The SQL is
        // converted to a QString once here, not on every call.
        addProcedure(QString::fromLatin1(q.name), [q, sqlText = QString::fromUtf8(q.sql)](ProcContext &cx,
                                                                                       const std::vector<db::Variant> &a) {
            // One count serves as both bounds, so a short call and a long one are both refused
            // before the statement runs.
            expectArgs(a, q.arguments.size(), q.arguments.size(), q.name);
            std::vector<db::Variant> values;
            values.reserve(a.size());
            for (size_t i = 0; i < a.size(); ++i)
                values.emplace_back(textArg(a, i));
            return std::optional<db::DataPacket>(cx.account.selectNative(sqlText, values));
        });
    }
}

// Jobs have a hash of their own, so a job may share its name with a procedure without replacing
// it.
void ProcedureRegistry::addJob(const QString &name, Procedure job)
{
    m_jobs.insert(name.toLower(), std::move(job));
}

const Procedure *ProcedureRegistry::job(const QString &name) const
{
    const auto it = m_jobs.constFind(name.toLower());
    return it == m_jobs.constEnd() ? nullptr : &*it;
}

const std::vector<const char *> *ProcedureRegistry::queryArguments(const QString &name) const
{
    const auto it = m_queryArguments.constFind(name.toLower());
    return it == m_queryArguments.constEnd() ? nullptr : &*it;
}

// For a procedure with the arguments a, b, c, a call with 1 by position and c = 3 by name starts
// as {1}, is padded to {1, NULL, NULL} and ends as {1, NULL, 3}. Only procedures added through
// addQueries have stored names, so named arguments for any other one are refused.
std::vector<db::Variant> ProcedureRegistry::argumentsInOrder(const QString &name, std::vector<db::Variant> byPosition,
                                                             const std::vector<std::pair<QString, db::Variant>> &byName) const
{
    // Without named arguments the list passes through unpadded, so a call that is too short still
    // fails the procedure's own count check.
    if (byName.empty())
        return byPosition;
    const std::vector<const char *> *names = queryArguments(name);
    if (!names)
        throw SqlError(QStringLiteral("Procedure %1 takes its arguments by position").arg(name));
    // Padding gives each declared argument a slot to land in. A list that is already longer is not
    // cut, so the surplus still reaches expectArgs.
    std::vector<db::Variant> out = std::move(byPosition);
    if (out.size() < names->size())
        out.resize(names->size());
    for (const auto &[argument, value] : byName) {
        size_t at = 0;
        while (at < names->size() && argument.compare(QLatin1String((*names)[at]), Qt::CaseInsensitive) != 0)
            ++at;
        if (at == names->size())
            throw SqlError(QStringLiteral("@%1 is not a parameter for procedure %2.").arg(argument, name));
        // A named value replaces one given by position for the same argument, and of two values
        // under one name the later wins.
        out[at] = value;
    }
    return out;
}

// Gives the lower-cased keys in no particular order; functions and jobs are not among them.
QStringList ProcedureRegistry::procedureNames() const
{
    return m_procedures.keys();
}

// Absent and NULL give the same empty text, so a caller that must tell them apart has to look at
// args itself.
QString textArg(const std::vector<db::Variant> &args, size_t i)
{
    return i < args.size() && !args[i].isNull() ? args[i].toString().trimmed() : QString();
}

double numberArg(const std::vector<db::Variant> &args, size_t i)
{
    return i < args.size() && !args[i].isNull() ? args[i].toDouble() : 0.0;
}

namespace {

// Each argument takes the first "%s" still left: "%s of %s" with {"3", "10"} becomes "3 of %s",
// then "3 of 10". Arguments beyond the last placeholder are dropped, and placeholders without an
// argument stay in the text. An empty stored text counts as a missing one.
QString filledMessage(const QString &stored, const QString &fallback, const QStringList &args)
{
    QString text = stored.isEmpty() ? fallback : stored;
    for (const QString &a : args) {
        const qsizetype at = text.indexOf(QLatin1String("%s"));
        if (at < 0)
            break;
        text.replace(at, 2, a);
    }
    return text;
}

// Both messageText overloads run this statement. The NativeSql one reads the result by column
// name, so a renamed column has to change there as well.
const QString kMessageOfKey = QStringLiteral("SELECT ObjC2052 FROM QmMessages WHERE ObjID = ?");

}  // namespace

// A key without a row becomes an empty text here, which filledMessage then swaps for the fallback.
QString messageText(AccountSet &acc, const QString &key, const QString &fallback, const QStringList &args)
{
    const db::DataPacket p = acc.selectNative(kMessageOfKey, {key});
    return filledMessage(p.rows.empty() ? QString() : p.rows[0][0].toString(), fallback, args);
}

QString messageText(NativeSql &sql, const QString &key, const QString &fallback, const QStringList &args)
{
    const std::optional<NativeRow> row = sql.row(kMessageOfKey, {key});
    return filledMessage(row ? row->value("ObjC2052").toString() : QString(), fallback, args);
}

// Both bounds are inclusive. The message quotes only the lower one: with 1 to 3 allowed and 4
// given it reads "expects 1 parameters, 4 were given".
void expectArgs(const std::vector<db::Variant> &args, size_t from, size_t to, const char *name)
{
    if (args.size() < from || args.size() > to)
        throw SqlError(QStringLiteral("Procedure or function %1 expects %2 parameters, %3 were given")
                           .arg(QLatin1String(name))
                           .arg(from)
                           .arg(args.size()));
}

namespace {

// Unlike textArg this keeps surrounding blanks, so names and passwords reach the statements as
// they were sent.
QString arg(const std::vector<db::Variant> &args, size_t i)
{
    return i < args.size() ? args[i].toString() : QString();
}

void expectArgs(const std::vector<db::Variant> &args, size_t n, const char *name)
{
    // The sql:: qualifier is needed: inside this unnamed namespace the plain name finds only the
    // three-argument overload and the call would not compile.
    sql::expectArgs(args, n, n, name);
}

// The caption column of a language: Chinese (2052) has the plain name.
QString captionColumn(const QString &base, const db::Variant &lang)
{
    const int id = lang.toInt();
    // Only these three ids are appended to the column name: 1033 turns Col_Caption into
    // Col_Caption1033, while 2052 or an unlisted id such as 1041 gets the plain column.
    if (id == 1028 || id == 1033 || id == 1036)
        return base + QString::number(id);
    return base;
}

// Simplified or traditional Chinese: the primary language 4.
bool isChinese(const db::Variant &lang)
{
    // The low ten bits of a Windows language id are its primary language: 2052 (0x804) and 1028
    // (0x404) both leave 4, while 1033 (0x409) leaves 9.
    return (lang.toInt() & 0x3ff) == 4;
}

}  // namespace

// The lambdas capture nothing and take all their state from the ProcContext or AccountSet they are
// called with, so one registration can serve many account sets.
void registerFrameworkProcedures(ProcedureRegistry &registry)
{
    // The data dictionary's column rows of one data set, for this program
    // version: the columns of the client's own SELECT, the captions and pick
    // lists of other languages only when the language is not Chinese.
    registry.addProcedure(QStringLiteral("GetStruField"), [](ProcContext &cx, const std::vector<db::Variant> &a) {
        expectArgs(a, 3, "GetStruField");
        // The language decides the shape of the result: both optional column pairs are present or
        // both are absent, so a reader should go by column name and not by position.
        const bool chinese = isChinese(a[2]);
        return std::optional<db::DataPacket>(cx.account.selectNative(
            QStringLiteral("SELECT Col_ID, Col_Type, Col_Name, Col_TypeName, Col_TableName, Col_FieldName, Col_Caption, ") +
                (chinese ? QString() : QStringLiteral("Col_Caption1033, Col_Caption1036, ")) +
                QStringLiteral("Col_CaptionUser, Col_Fix, Col_VisibleInGrid, Col_VisibleInEdit, "
                               "Col_VisibleSys, Col_IsHideDup, Col_IsHideDupKeys, Col_CalcPack, Col_Readonly, Col_Width, "
                               "Col_CalcType, Col_PickList, ") +
                (chinese ? QString() : QStringLiteral("Col_Picklist1033, Col_Picklist1036, ")) +
                QStringLiteral("Col_KeyList, Col_LinkField, Col_MoveWay, IdenGuid FROM QmDBSetStru "
                               "WHERE DBName = ? AND (VerName = '' OR VerName = ?) ORDER BY Col_ID, IdenCol"),
            {arg(a, 0), arg(a, 1)}));
    });
    // The visible query conditions of one data set, with the caption of the
    // language.
    registry.addProcedure(QStringLiteral("GetStruFilter"), [](ProcContext &cx, const std::vector<db::Variant> &a) {
        expectArgs(a, 3, "GetStruFilter");
        // The chosen column is returned under the alias Col_Caption, so the reader finds the
        // caption in the same place for every language.
        const QString caption = captionColumn(QStringLiteral("Col_Caption"), a[2]);
        return std::optional<db::DataPacket>(cx.account.selectNative(
            QStringLiteral(
                "SELECT DBNAME, Col_Index, Col_ProjectName, %1 AS Col_Caption, Col_Caption1033, Col_Caption1028, "
                "Col_Field, Col_FieldType, Col_QryType, Col_Quick, Col_Level, Col_ISOR, Col_PickList, "
                "Col_PickList1033, Col_PickList1028, Col_KeyList, Col_ControlType, Col_Text, Col_Value, "
                "UserNotCanChang, UserNotCanChang2, Col_GroupCase, IdenCol, IdenGuid FROM QmDBSetQuery "
                "WHERE DBName = ? AND Col_ProjectName = 'Default' AND Col_VisibleSys = 1 AND Col_Visible = 1 "
                "AND (VerName = '' OR VerName = ?) ORDER BY Col_Index, Col_Field, IdenCol")
                .arg(caption),
            {arg(a, 0), arg(a, 1)}));
    });
    // The server jobs, each subsystem's own, by name.
    registry.addProcedure(QStringLiteral("QmExecute"), [](ProcContext &cx, const std::vector<db::Variant> &a) {
        const QString name = textArg(a, 0);
        const Procedure *job = cx.account.procedures().job(name);
        if (!job)
            throw SqlError::userMessage(QStringLiteral("QmExecute: 没有任务%1").arg(name));
        // The job sees its own arguments from index 0, because the name is cut off. The test for
        // an empty list keeps begin() from moving past end().
        return (*job)(cx, std::vector<db::Variant>(a.begin() + (a.empty() ? 0 : 1), a.end()));
    });
    registry.addProcedure(QStringLiteral("SaveAccountOption"), [](ProcContext &cx, const std::vector<db::Variant> &a) {
        expectArgs(a, 3, "SaveAccountOption");
        // ON CONFLICT needs a unique index or primary key over exactly OptionName and zdrbh;
        // SQLite rejects the statement otherwise. A NULL value is stored as NULL, and other values
        // as text.
        cx.account.execNative(QStringLiteral("INSERT INTO QmAccountOption (OptionName, OptionValue, zdrbh) "
                                             "VALUES (?, ?, ?) ON CONFLICT (OptionName, zdrbh) "
                                             "DO UPDATE SET OptionValue = excluded.OptionValue"),
                              {arg(a, 0), a[1].isNull() ? db::Variant() : db::Variant(a[1].toString()), arg(a, 2)});
        return std::optional<db::DataPacket>();
    });
    // DISABLE TRIGGER / ENABLE TRIGGER: SQLite has no switch for a trigger, so
    // a disabled one is dropped and its text kept until it is enabled again.
    registry.addProcedure(QStringLiteral("lark_SetTriggerEnabled"), [](ProcContext &cx, const std::vector<db::Variant> &a) {
        expectArgs(a, 3, "lark_SetTriggerEnabled");
        const QString name = arg(a, 0), table = arg(a, 1);
        const bool enable = a[2].toInt() != 0;
        // The trigger is looked up both among the live ones and among those set aside, since
        // either place may hold it.
        const db::DataPacket live = cx.account.selectNative(
            QStringLiteral("SELECT sql, tbl_name FROM main.sqlite_master WHERE type = 'trigger' AND name = ? COLLATE NOCASE"),
            {name});
        const db::DataPacket kept = cx.account.selectNative(
            QStringLiteral("SELECT Sql, TableName FROM main.lark_disabled_triggers WHERE Name = ?"), {name});
        const db::DataPacket &found = live.rows.empty() ? kept : live;
        // The trigger must belong to the table named in the call; one that sits on another table
        // is reported as not found.
        if (found.rows.empty() || found.rows[0][1].toString().compare(table, Qt::CaseInsensitive) != 0)
            throw SqlError(QStringLiteral("Cannot find the object \"%1\" because it does not exist or you do not have "
                                          "permissions.").arg(name));
        // Setting the text aside and dropping the trigger must succeed or fail together, or the
        // trigger's text could be lost. The savepoint also works inside a transaction that is
        // already open.
        cx.account.execNative(QStringLiteral("SAVEPOINT lark_trigger_state"), {});
        try {
            // A trigger that is already in the requested state matches neither branch, so
            // repeating the call changes nothing and raises no error.
            if (!enable && !live.rows.empty()) {
                cx.account.execNative(QStringLiteral("INSERT INTO main.lark_disabled_triggers (Name, TableName, Sql) "
                                                     "VALUES (?, ?, ?)"),
                                      {name, live.rows[0][1], live.rows[0][0]});
                // An identifier can't be bound as a parameter, so the name goes into the text with
                // its quotes doubled.
                cx.account.execNative(QStringLiteral("DROP TRIGGER main.\"%1\"").arg(QString(name).replace(u'"', QStringLiteral("\"\""))), {});
            } else if (enable && live.rows.empty()) {
                cx.account.execNative(QStringLiteral("DELETE FROM main.lark_disabled_triggers WHERE Name = ?"), {name});
                // The live list is empty here and the check above passed, so kept has a row. Its
                // text is the whole CREATE TRIGGER statement and runs as it was stored.
                cx.account.execNative(kept.rows[0][0].toString(), {});
            }
            cx.account.execNative(QStringLiteral("RELEASE lark_trigger_state"), {});
        } catch (...) {
            // ROLLBACK TO undoes the work but leaves the savepoint open; the RELEASE after it
            // closes it.
            cx.account.execNative(QStringLiteral("ROLLBACK TO lark_trigger_state"), {});
            cx.account.execNative(QStringLiteral("RELEASE lark_trigger_state"), {});
            throw;
        }
        return std::optional<db::DataPacket>();
    });
    // The authorisation box: whether a user's password is the one typed.
    // The stored hash stays on the server; the answer is one yes or no.
    registry.addProcedure(QStringLiteral("lark_CheckPassword"), [](ProcContext &cx, const std::vector<db::Variant> &a) {
        expectArgs(a, 2, "lark_CheckPassword");
        const db::DataPacket found =
            cx.account.selectNative(QStringLiteral("SELECT PassWord FROM main.UserInfo WHERE UserID = ?"), {arg(a, 0)});
        // Exactly one row must match, so an unknown user gets the same 0 as a wrong password and
        // not an error.
        const bool passed = found.rows.size() == 1
                            && found.rows[0][0].toString().compare(passwordHash(arg(a, 1)), Qt::CaseInsensitive) == 0;
        return std::optional<db::DataPacket>(
            cx.account.selectNative(QStringLiteral("SELECT CAST(? AS bit) AS Passed"), {db::Variant(passed ? 1 : 0)}));
    });
    // The password dialog's old password: the typed one, or anything while
    // no password is stored.
    registry.addProcedure(QStringLiteral("lark_CheckOldPassword"), [](ProcContext &cx, const std::vector<db::Variant> &a) {
        expectArgs(a, 2, "lark_CheckOldPassword");
        const db::DataPacket found =
            cx.account.selectNative(QStringLiteral("SELECT PassWord FROM main.UserInfo WHERE UserID = ?"), {arg(a, 0)});
        const QString stored = found.rows.size() == 1 ? found.rows[0][0].toString() : QString();
        // The row count is tested again because stored is empty both for an unknown user and for
        // one without a password, and only the second may pass.
        const bool passed = found.rows.size() == 1
                            && (stored.isEmpty() || stored.compare(passwordHash(arg(a, 1)), Qt::CaseInsensitive) == 0);
        return std::optional<db::DataPacket>(
            cx.account.selectNative(QStringLiteral("SELECT CAST(? AS bit) AS Passed"), {db::Variant(passed ? 1 : 0)}));
    });
    registry.addFunction(QStringLiteral("ObjectExists"), 2, QStringLiteral("bit"),
                         [](AccountSet &acc, const std::vector<db::Variant> &a) {
                             // The second argument is bound twice, once to test for empty, which
                             // accepts objects of any type, and once in upper case to compare with
                             // Type.
                             const db::DataPacket p = acc.selectNative(
                                 QStringLiteral("SELECT 1 FROM SysObjects WHERE Name = ? AND (? = '' OR Type = ?)"),
                                 {arg(a, 0), arg(a, 1).trimmed(), arg(a, 1).trimmed().toUpper()});
                             return db::Variant(p.rows.empty() ? 0 : 1);
                         });
    // The account set's date range: the first and the last balance date, the
    // empty date 1900-01-01 when nothing has been closed yet.
    registry.addFunction(QStringLiteral("GetAccountDateMax"), 0, QStringLiteral("datetime"),
                         [](AccountSet &acc, const std::vector<db::Variant> &) {
                             // An aggregate without GROUP BY yields one row even over an empty
                             // table, so rows[0][0] exists.
                             return acc.selectNative(QStringLiteral(
                                 "SELECT coalesce(max(NDate), '1900-01-01 00:00:00') FROM QmBalance")).rows[0][0];
                         });
    registry.addFunction(QStringLiteral("GetAccountDateMin"), 0, QStringLiteral("datetime"),
                         [](AccountSet &acc, const std::vector<db::Variant> &) {
                             return acc.selectNative(QStringLiteral(
                                 "SELECT coalesce(min(NDate), '1900-01-01 00:00:00') FROM QmBalance")).rows[0][0];
                         });
}

// Hooks run in the order they were added. The first one that throws ends the loop, and its
// exception goes on to the caller, which must still have its savepoint open to undo the work.
void AccountSet::runCommitHooks(const SqlSession &session)
{
    ProcContext cx{*this, session};
    const StatementCache::KnownSchema known(statements());
    for (const CommitHook &hook : m_procedures.commitHooks())
        hook(cx);
}

const ProcedureRegistry &standardProcedures()
{
    // A function-local static is built once, on the first call, even when several threads arrive
    // together. As a later registration replaces an earlier one of the same name, the order of
    // these calls decides which one stands.
    static const ProcedureRegistry registry = [] {
        ProcedureRegistry r;
        registerFrameworkProcedures(r);
        registerCatalogueProcedures(r);
        registerSubsystemRules(r);
        return r;
    }();
    return registry;
}

}  // namespace sql
