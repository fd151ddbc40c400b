// The write lock of an account set: writers get it in the order they asked,
// the holder may take it again, and no one slips in ahead of a writer in line.
#include "server/store/WriteLock.h"

#include <gtest/gtest.h>

#include <QTest>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

TEST(WriteLock, WritersAreServedInTheOrderTheyCame)
{
    sql::WriteLock lock;
    std::mutex orderMutex;
    std::vector<int> order;
    std::vector<std::thread> writers;
    lock.lock();
    constexpr int kWriters = 8;
    for (int i = 0; i < kWriters; ++i) {
        writers.emplace_back([&, i] {
            const std::lock_guard writing(lock);
            const std::lock_guard guard(orderMutex);
            order.push_back(i);
        });
        // The next writer asks only once this one is in line.
        ASSERT_TRUE(QTest::qWaitFor([&] { return lock.waiting() == i + 1; }, 60000));
    }
    // Nobody else passes the line.
    std::thread([&] { EXPECT_FALSE(lock.try_lock()); }).join();
    lock.unlock();
    for (std::thread &t : writers)
        t.join();
    std::vector<int> expected(kWriters);
    for (int i = 0; i < kWriters; ++i)
        expected[size_t(i)] = i;
    EXPECT_EQ(order, expected);
    EXPECT_EQ(lock.waiting(), 0);
    EXPECT_TRUE(lock.try_lock());
    lock.unlock();
}

TEST(WriteLock, TheHolderTakesItAgainAndOthersWaitUntilItsLastRelease)
{
    sql::WriteLock lock;
    lock.lock();
    lock.lock();
    EXPECT_TRUE(lock.try_lock());
    std::atomic<bool> got{false};
    std::thread other([&] {
        EXPECT_FALSE(lock.try_lock());
        lock.lock();
        got = true;
        lock.unlock();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return lock.waiting() == 1; }, 60000));
    lock.unlock();
    lock.unlock();
    EXPECT_FALSE(got.load());
    EXPECT_EQ(lock.waiting(), 1);
    lock.unlock();
    other.join();
    EXPECT_TRUE(got.load());
}

}  // namespace
