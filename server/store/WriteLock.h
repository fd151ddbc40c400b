#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

namespace sql {

// The lock every write transaction of an account set holds. Writers are
// served in the order they came: with an ordinary mutex a thread that has to
// sleep for the lock can be passed again and again by threads that happen to
// be running, and on a machine whose cores are all busy a clerk's save then
// waits until the client gives up on it. The thread that holds the lock may
// take it again (a procedure that writes inside a save).
// Each waiter sleeps on a signal of its own and is woken only when its turn
// comes: with twenty clerks saving, waking every waiter at each unlock so
// that nineteen of them find it is not their turn kept the cores busy with
// nothing, and the server's thread that answers the light calls waited for
// a core behind them.
class WriteLock
{
public:
    void lock()
    {
        std::unique_lock guard(m_mutex);
        const std::thread::id self = std::this_thread::get_id();
        if (m_depth > 0 && m_owner == self) {
            ++m_depth;
            return;
        }
        if (m_depth == 0 && m_waiters.empty()) {
            m_owner = self;
            m_depth = 1;
            return;
        }
        Waiter me;
        m_waiters.push_back(&me);
        // unlock() makes this thread the owner before it signals.
        me.turn.wait(guard, [&] { return me.served; });
    }

    bool try_lock()
    {
        const std::lock_guard guard(m_mutex);
        const std::thread::id self = std::this_thread::get_id();
        if (m_depth > 0 && m_owner == self) {
            ++m_depth;
            return true;
        }
        if (m_depth > 0 || !m_waiters.empty())
            return false;
        m_owner = self;
        m_depth = 1;
        return true;
    }

    void unlock()
    {
        const std::lock_guard guard(m_mutex);
        if (--m_depth > 0)
            return;
        m_owner = {};
        if (m_waiters.empty())
            return;
        // The lock passes to the first in line: no thread that comes
        // meanwhile can take it first.
        Waiter *next = m_waiters.front();
        m_waiters.pop_front();
        m_owner = next->id;
        m_depth = 1;
        next->served = true;
        // Signalled under the mutex: the waiter, and its signal with it,
        // lives until it has seen `served`, which it reads under the mutex.
        next->turn.notify_one();
    }

    // The writers waiting for their turn.
    int waiting()
    {
        const std::lock_guard guard(m_mutex);
        return int(m_waiters.size());
    }

private:
    struct Waiter
    {
        std::condition_variable turn;
        std::thread::id id = std::this_thread::get_id();
        bool served = false;
    };

    std::mutex m_mutex;
    std::deque<Waiter *> m_waiters;
    std::thread::id m_owner;
    int m_depth = 0;
};

}  // namespace sql
