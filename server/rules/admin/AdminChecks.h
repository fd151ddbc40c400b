#pragma once

struct sqlite3;

namespace sql {

// The checks of the options dialog's writes on this connection: an
// account-wide option of a choice takes one of its keys, and a bill kind's
// serial is never made narrower than the numbers it has given.
void installAdminChecks(sqlite3 *db);

}  // namespace sql
