#pragma once

#include <QString>

struct sqlite3;

namespace sql {

class StatementCache;

struct SqlSession;

// The posting rules: what a bill does to stock, to the quantities of the
// lines it executes and to the open items of its partner while it is posted.
// Every change of a bill's rows (the *_touch_* triggers note the bill) is
// followed, in the same transaction, by un-posting what the bill posted
// before (as lark_posting recorded it) and posting it again from its current
// rows when its state posts. Rules and states: server/schema/README.md.
struct PostingOptions {
    // Stock may go below zero (account option "AllowMinusStock", or the
    // session's user is an administrator or has the right "QmMinusStock").
    bool allowNegativeStock = true;
    // Transfers reach their receiving warehouse only once received (account
    // option "QmBillZCUseReceive"); until then their goods are in transit.
    bool transferOnReceipt = false;
};

// How a touched bill is posted again. Incremental: its steps are taken on
// rows read once and held, and only the rows and journal steps that end up
// different are written. Full: every step is written as it is taken, and the
// journal is written again whole. Both leave the same rows; Full is the rules
// at their plainest, kept to check Incremental against.
enum class RepostMode { Incremental, Full };

// Posts every bill noted in lark_touched_bills for the user of the session
// (empty: the server itself); throws SqlError (a business message naming the
// line) and leaves the rollback to the caller.
void postTouchedBills(sqlite3 *db, const QString &userId, RepostMode mode);
// The same in the process's mode: Incremental, unless a check of it has set
// Full for its own process.
void postTouchedBills(sqlite3 *db, const QString &userId);
// The same with the statements a connection keeps from one change to the next.
void postTouchedBills(StatementCache &statements, const QString &userId, RepostMode mode);
void postTouchedBills(StatementCache &statements, const QString &userId);
void setDefaultRepostMode(RepostMode mode);
// How many changes this process posted by their changed lines alone, for
// the checks that compare that with posting the whole bill.
int linePostings();

// The notes of touched bills and lines live only for the transaction that
// posts them: on this connection they go to tables of its own, in memory,
// instead of the account set's file, whose pages every save would otherwise
// write out at its commit. The account set's triggers still write the notes;
// the connection takes them over before they reach the file.
void keepTouchedNotesInMemory(sqlite3 *db);

// Posts the bills the server's own writes noted (a new account set's initial
// rows, an upgrade's); an upgrade posts each bill on its own and leaves one
// that cannot post as it was rather than stop.
void postSeededBills(sqlite3 *db, bool upgrading);

// The options for the user of a session, read from the account set.
PostingOptions postingOptionsFor(sqlite3 *db, const QString &userId);

}  // namespace sql
