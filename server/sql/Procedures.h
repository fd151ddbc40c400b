#pragma once

#include "platform/db/DataPacket.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace sql {

class AccountSet;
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

// Procedures and functions by name (case-insensitive). Each subsystem adds its
// own through a register function listed in standardProcedures().
class ProcedureRegistry {
public:
    void addProcedure(const QString &name, Procedure procedure);
    void addFunction(const QString &name, int argCount, const QString &resultType, ScalarFunction function);

    const Procedure *procedure(const QString &name) const;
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

private:
    QHash<QString, Procedure> m_procedures;
    QHash<QString, Function> m_functions;
    std::vector<CommitHook> m_commitHooks;
};

void registerFrameworkProcedures(ProcedureRegistry &registry);
// Stock, held stock and bill procedures, and the posting of bills.
void registerStockProcedures(ProcedureRegistry &registry);

// The registry every account set uses.
const ProcedureRegistry &standardProcedures();

}  // namespace sql
