// The master data's own server side beyond its schema: nothing to register
// yet; the customer pages, the category prices and the price adjustment's
// effect on the goods are rows and triggers of this folder's scripts.
#include "server/sql/Procedures.h"

namespace sql {

void registerMasterdataRules(ProcedureRegistry &)
{
}

}  // namespace sql
