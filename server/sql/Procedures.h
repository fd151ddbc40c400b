#pragma once

#include "platform/db/DataPacket.h"
#include "server/store/StoreHooks.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace sql {

class AccountSet;
class NativeSql;
struct SqlSession;

struct ProcContext {
    AccountSet &account;
    const SqlSession &session;
};

// A stored procedure: "Exec Name args" with the arguments in order; it may
// answer a result set.
using Procedure = std::function<std::optional<db::DataPacket>(ProcContext &, const std::vector<db::Variant> &)>;
// Runs at the end of every transaction that changed rows (an apply, a batch),
// before it commits; an exception rolls the whole transaction back.
using CommitHook = std::function<void(ProcContext &)>;
// A scalar function: "dbo.Name(args)" inside any statement.
using ScalarFunction = std::function<db::Variant(AccountSet &, const std::vector<db::Variant> &)>;

// A procedure that only reads: one SQLite statement over its arguments, which
// it takes by position (?1 the first) as trimmed texts, '' for NULL.
struct QueryProcedure {
    const char *name;
    std::vector<const char *> arguments;  // their names, in order; the call gives exactly these
    const char *sql;
};

// Procedures and functions by name (case-insensitive). Each subsystem adds its
// own in its folder under server/rules (register<Folder>Rules, called for
// every folder by standardProcedures()).
class ProcedureRegistry {
public:
    void addProcedure(const QString &name, Procedure procedure);
    void addQueries(const std::vector<QueryProcedure> &queries);
    void addFunction(const QString &name, int argCount, const QString &resultType, ScalarFunction function);
    // A server job "Execute QmExecute 'Name', args": the job gets the
    // arguments after its name.
    void addJob(const QString &name, Procedure job);
    const Procedure *job(const QString &name) const;

    const Procedure *procedure(const QString &name) const;
    // The argument names of a query procedure; null for any other.
    const std::vector<const char *> *queryArguments(const QString &name) const;
    // The arguments of a call in the procedure's order: those given by
    // position first, then those given by name (lower case, without '@') in
    // their places; an argument not given is NULL.
    std::vector<db::Variant> argumentsInOrder(const QString &name, std::vector<db::Variant> byPosition,
                                              const std::vector<std::pair<QString, db::Variant>> &byName) const;
    struct Function {
        QString name;
        int argCount;
        QString resultType;  // declared type, for the packet
        ScalarFunction function;
    };
    const QHash<QString, Function> &functions() const { return m_functions; }
    QStringList procedureNames() const;
    void addCommitHook(CommitHook hook) { m_commitHooks.push_back(std::move(hook)); }
    const std::vector<CommitHook> &commitHooks() const { return m_commitHooks; }
    // What the store asks of the rules beyond procedures (connection checks,
    // refused deletes, posting the server's own rows).
    StoreHooks &storeHooks() { return m_storeHooks; }
    const StoreHooks &storeHooks() const { return m_storeHooks; }

private:
    QHash<QString, Procedure> m_procedures;
    QHash<QString, std::vector<const char *>> m_queryArguments;
    QHash<QString, Function> m_functions;
    QHash<QString, Procedure> m_jobs;
    std::vector<CommitHook> m_commitHooks;
    StoreHooks m_storeHooks;
};

// The argument at i as trimmed text; '' when it is absent or NULL.
QString textArg(const std::vector<db::Variant> &args, size_t i);
// The argument at i as a number; 0 when it is absent or NULL.
double numberArg(const std::vector<db::Variant> &args, size_t i);
// Throws the server's message unless from to to arguments were given.
void expectArgs(const std::vector<db::Variant> &args, size_t from, size_t to, const char *name);
// The text of a message key in Chinese (Fallback without a row), its "%s"
// filled with Args in order: a refusal in the system's own words.
QString messageText(AccountSet &acc, const QString &key, const QString &fallback, const QStringList &args = {});
// The same, read through a posting's statements.
QString messageText(NativeSql &sql, const QString &key, const QString &fallback, const QStringList &args = {});

void registerFrameworkProcedures(ProcedureRegistry &registry);
// The system procedures of the dictionary's catalogue (column help, table list).
void registerCatalogueProcedures(ProcedureRegistry &registry);
// Every subsystem's register<Folder>Rules, one call per folder of server/rules
// (the list is written by the build).
void registerSubsystemRules(ProcedureRegistry &registry);

// The registry every account set uses.
const ProcedureRegistry &standardProcedures();

}  // namespace sql
