#pragma once

struct sqlite3;

namespace sql {

// The server's connections leave the write-ahead log's checkpoints to a
// thread of their own: a save commits and answers, and the copy of the log
// into the database (a thousand pages written and synced) no longer falls
// on whichever clerk's save filled the log. The log is checkpointed as
// soon as it passes the size SQLite would checkpoint it at itself.
// `largeWrite` (may be null) is true while the connection makes a save of
// many rows: its commit leaves even a long log to the thread when the
// thread is idle.
void checkpointInBackground(sqlite3 *db, const bool *largeWrite = nullptr);

}  // namespace sql
