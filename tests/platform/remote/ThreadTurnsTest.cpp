// A thread that asks for short slices keeps its policy and niceness, and on a
// kernel that knows custom slices shows the short one in its scheduler
// figures; a work thread stands back by its own niceness only.

#include "platform/remote/ThreadTurns.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

namespace {

// The thread's own slice in nanoseconds, or -1 where the kernel shows none.
qint64 sliceOf(long tid)
{
    QFile f(QStringLiteral("/proc/self/task/%1/sched").arg(tid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral(R"(se\.slice\s*:\s*(\d+))")).match(QString::fromLatin1(f.readAll()));
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

TEST(ThreadTurns, TheThreadKeepsItsNicenessAndPolicyAndTakesTheShortSlice)
{
    std::thread([] {
        const long tid = syscall(SYS_gettid);
        // A niceness of its own, as a background thread might have.
        ASSERT_EQ(setpriority(PRIO_PROCESS, id_t(tid), 5), 0);
        const qint64 before = sliceOf(tid);
        remote::preferShortSlices();
        remote::preferShortSlices();
        EXPECT_EQ(getpriority(PRIO_PROCESS, id_t(tid)), 5);
        EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
        const qint64 after = sliceOf(tid);
        if (before < 0 || after == before)
            GTEST_SKIP() << "this kernel keeps no slice of a thread's own";
        EXPECT_EQ(after, 100000);
    }).join();
}

TEST(ThreadTurns, AWorkThreadStandsBackAloneAndANicerOneStaysAsItIs)
{
    const auto niceOf = [] { return getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid))); };
    const int mine = niceOf();
    int worked = 0, nicer = 0;
    std::thread([&] {
        remote::workBehindQuickThreads();
        worked = niceOf();
    }).join();
    std::thread([&] {
        ASSERT_EQ(setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 12), 0);
        remote::workBehindQuickThreads();
        nicer = niceOf();
    }).join();
    EXPECT_EQ(worked, std::max(mine, 5));
    EXPECT_EQ(nicer, 12);
    // The thread that made them, and so the process, is as it was.
    EXPECT_EQ(niceOf(), mine);
}

}  // namespace
