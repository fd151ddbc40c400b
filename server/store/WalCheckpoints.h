#pragma once

struct sqlite3;

namespace sql {

// The server's connections leave the write-ahead log's checkpoints to a
// thread of their own: a save commits and answers, and the copy of the log
// into the database (a thousand pages written and synced) no longer falls
// on whichever clerk's save filled the log. The log is checkpointed as
// soon as it passes the size SQLite would checkpoint it at itself.
void checkpointInBackground(sqlite3 *db);

}  // namespace sql
