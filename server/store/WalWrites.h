#pragma once

namespace sql {

// The name of a file layer over SQLite's own that writes a commit's log
// frames to the write-ahead log in one write instead of two per page: a
// save's commit writes some forty pages, and each write is a system call.
// What reaches the log, and when a commit is seen by others, stay as they
// are: the frames are written out before the commit frame's write returns,
// and before anything else is done with the log or its index.
const char *walWritesVfs();

}  // namespace sql
