#pragma once

namespace remote {

// Marks the calling thread as one that runs briefly and then waits again (a
// server's socket thread, a client's calling thread): on a Linux scheduler
// that takes a thread's own time slice, a short slice lets it in at once
// when it wakes on a CPU where a long-running thread (a report, a bulk write)
// holds the rest of a slice of several milliseconds. Its share of the CPU
// stays what it was. Does nothing where the kernel does not know slices.
void preferShortSlices();

}  // namespace remote
