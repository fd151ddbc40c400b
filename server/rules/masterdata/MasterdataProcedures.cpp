// The master data's own server side beyond its schema: the customer pages,
// the category prices and the price adjustment's effect on the goods are rows
// and triggers of this folder's scripts; what is registered here is the
// refusal to delete a record that other rows still use.
#include "server/rules/masterdata/InUseChecks.h"
#include "server/sql/Procedures.h"

namespace sql {

void registerMasterdataRules(ProcedureRegistry &registry)
{
    registry.storeHooks().beforeDelete.push_back(RefuseDeleteInUse);
}

}  // namespace sql
