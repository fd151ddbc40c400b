#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace sql {

// The lock every write transaction of an account set holds. Writers are
// served in the order they came: with an ordinary mutex a thread that has to
// sleep for the lock can be passed again and again by threads that happen to
// be running, and on a machine whose cores are all busy a clerk's save then
// waits until the client gives up on it. The thread that holds the lock may
// take it again (a procedure that writes inside a save).
class WriteLock
{
public:
    void lock()
    {
        std::unique_lock guard(m_mutex);
        if (m_depth > 0 && m_owner == std::this_thread::get_id()) {
            ++m_depth;
            return;
        }
        const std::uint64_t ticket = m_next++;
        m_turn.wait(guard, [&] { return m_serving == ticket; });
        m_owner = std::this_thread::get_id();
        m_depth = 1;
    }

    bool try_lock()
    {
        const std::lock_guard guard(m_mutex);
        if (m_depth > 0 && m_owner == std::this_thread::get_id()) {
            ++m_depth;
            return true;
        }
        if (m_depth > 0 || m_next != m_serving)
            return false;
        ++m_next;
        m_owner = std::this_thread::get_id();
        m_depth = 1;
        return true;
    }

    void unlock()
    {
        {
            const std::lock_guard guard(m_mutex);
            if (--m_depth > 0)
                return;
            m_owner = {};
            ++m_serving;
        }
        m_turn.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_turn;
    std::uint64_t m_next = 0, m_serving = 0;
    std::thread::id m_owner;
    int m_depth = 0;
};

}  // namespace sql
