// Member cards and coupons. Top-ups and points changes move a member's
// balance through the triggers of KHVIPSave; what a sales bill spends and
// earns on a card is posted with the bill (MemberPosting).
#include "server/sql/Procedures.h"

namespace sql {

void registerRetailRules(ProcedureRegistry &)
{
}

}  // namespace sql
