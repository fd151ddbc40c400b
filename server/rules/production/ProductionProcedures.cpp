// The production rules stand in the schema (server/rules/production/*.sql):
// what plans and tasks take of orders, the cycle check of bills of
// materials and the views of material needs. No procedure of their own yet.
#include "server/sql/Procedures.h"

namespace sql {

// The stock counts and opening stock share the folder (StockCountProcedures.cpp).
void registerStockCountRules(ProcedureRegistry &registry);

void registerProductionRules(ProcedureRegistry &registry)
{
    registerStockCountRules(registry);
}

}  // namespace sql
