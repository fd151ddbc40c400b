#pragma once

#include "platform/db/Variant.h"

#include <QString>

#include <functional>
#include <vector>

struct sqlite3;

namespace sql {

class AccountSet;
struct BillApply;

// What the storage layer asks of the business rules. The store knows no bill,
// state or master record: the rules fill these in when they register
// (server/rules, through ProcedureRegistry::storeHooks()). Without them the
// store keeps rows as they are written, checks only what the schema itself
// checks, and posts nothing.
struct StoreHooks {
    // Every new connection of an account set, once its own databases are
    // attached and before the guards close the server's objects to it: the
    // checks and the tables the rules keep for the connection alone.
    std::vector<std::function<void(sqlite3 *db)>> connectionSetup;

    // A row of `table` that a client's apply deletes; oldValue gives the
    // deleted row's value of a column (NULL when the row has none). Throws
    // SqlError to refuse the delete, which rolls the whole apply back.
    using OldValue = std::function<db::Variant(const QString &column)>;
    std::vector<std::function<void(sqlite3 *db, const QString &table, const OldValue &oldValue)>> beforeDelete;

    // What the server's own writes to a database file leave to be done, in
    // their open transaction: the initial rows of a new file (`upgrading`
    // false) and the rows an upgrade adds. Throws to undo the build or the
    // upgrade of the file whole.
    std::vector<std::function<void(sqlite3 *db, bool upgrading)>> afterSeeding;

    // A bill's save whose window names the checks it passed without asking
    // (BillApply::recheck, empty for every other save): each runs in the
    // save's transaction, before its changes, on the figures as they stand
    // under the write lock. Throws SqlError to refuse the save whole.
    std::vector<std::function<void(AccountSet &account, const BillApply &bill)>> billRechecks;
};

}  // namespace sql
