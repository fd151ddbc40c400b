// The money subsystem calls no procedure of its own yet: what a bill moves on
// the settlement accounts is posted with the bill (AccountPosting).
#include "server/sql/Procedures.h"

namespace sql {

void registerMoneyRules(ProcedureRegistry &)
{
}

}  // namespace sql
