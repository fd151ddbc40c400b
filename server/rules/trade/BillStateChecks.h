#pragma once

struct sqlite3;

namespace sql {

// The state rule every change of a bill's header must keep, checked by the
// database itself on this connection: a void bill is never audited. A
// refused change stops its statement with the account's message
// (QmBillData_AuditBill02), so the apply or batch it belongs to rolls back
// whole.
void installBillStateChecks(sqlite3 *db);

}  // namespace sql
