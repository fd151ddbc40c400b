#pragma once

namespace remote {

// Marks the calling thread as one that runs briefly and then waits again (a
// server's socket thread, a client's calling thread): on a Linux scheduler
// that takes a thread's own time slice, a short slice lets it in at once
// when it wakes on a CPU where a long-running thread (a report, a bulk write)
// holds the rest of a slice of several milliseconds. Its share of the CPU
// stays what it was. Does nothing where the kernel does not know slices.
void preferShortSlices();

// Marks the calling thread as one that does a call's work (SQL, posting,
// encoding a large answer): it stands back a little for the threads that
// read and answer the sockets and for the clients beside it, so a quick
// call is answered while the work goes on, at most a few percent slower.
// Once a thread; a thread made nicer than that by its owner stays so.
void workBehindQuickThreads();

// A safe point of a call's long work (a statement's steps, a save's rows):
// on a thread marked above, lets a thread that waits for this CPU -- a
// socket thread woken by a request, a client woken by its answer -- run
// before the rest of the work. The work keeps its share of the CPU; it only
// takes it later. Does something at most every 50 microseconds of a thread,
// and nothing on other threads.
void giveWay();

}  // namespace remote
