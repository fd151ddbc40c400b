#include "platform/remote/ThreadTurns.h"

#ifdef __linux__
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#endif

#include <chrono>

namespace remote {

#ifdef __linux__
namespace {

// Whether this thread does a call's work, and when it last gave way.
thread_local bool t_work = false;
thread_local std::chrono::steady_clock::time_point t_gaveWay;

}  // namespace
#endif

void preferShortSlices()
{
#ifdef __linux__
    // The kernel's own layout of the call's argument; glibc has no wrapper.
    struct Attr
    {
        std::uint32_t size;
        std::uint32_t policy;
        std::uint64_t flags;
        std::int32_t nice;
        std::uint32_t priority;
        std::uint64_t runtime;
        std::uint64_t deadline;
        std::uint64_t period;
    };
    thread_local bool done = false;
    if (done)
        return;
    done = true;
    const long tid = syscall(SYS_gettid);
    // Only a thread of the normal policy has slices of this kind.
    if (sched_getscheduler(0) != SCHED_OTHER)
        return;
    Attr attr{};
    attr.size = sizeof attr;
    attr.policy = SCHED_OTHER;
    // The niceness the thread has stays.
    attr.nice = getpriority(PRIO_PROCESS, id_t(tid));
    // The kernel's shortest: 0.1 ms.
    attr.runtime = 100'000;
    // An older kernel answers EINVAL or E2BIG and the thread stays as it was.
    (void)syscall(SYS_sched_setattr, tid, &attr, 0u);
#endif
}

void workBehindQuickThreads()
{
#ifdef __linux__
    if (t_work)
        return;
    t_work = true;
    // Five steps: a third of the weight of a thread at 0, so a woken socket
    // thread is let in first, while work threads still share among
    // themselves as before. A thread can always be made nicer; only its
    // own niceness moves, not the process's.
    constexpr int kBehind = 5;
    const id_t tid = id_t(syscall(SYS_gettid));
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, tid);
    if (errno == 0 && nice < kBehind)
        (void)setpriority(PRIO_PROCESS, tid, kBehind);
#endif
}

void giveWay()
{
#ifdef __linux__
    if (!t_work)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now - t_gaveWay < std::chrono::microseconds(50))
        return;
    t_gaveWay = now;
    // The scheduler moves this thread's turn back by one of its slices: a
    // thread that waits for the CPU and whose turn then comes first runs now,
    // where it would otherwise wait until this one blocks or its slice ends.
    // Alone on the CPU the thread goes on at once.
    sched_yield();
#endif
}

}  // namespace remote
