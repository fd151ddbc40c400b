#include "server/store/WalCheckpoints.h"

#include <sqlite3.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace sql {

namespace {

// SQLite's own default for wal_autocheckpoint.
constexpr int kLogPages = 1000;

class Checkpointer {
public:
    static Checkpointer &instance()
    {
        static Checkpointer c;
        return c;
    }

    void request(const char *path)
    {
        {
            std::lock_guard lock(m_mutex);
            m_due.insert(path);
            if (!m_thread.joinable())
                m_thread = std::thread([this] { run(); });
        }
        m_wake.notify_one();
    }

    // The copy of a log that one large save filled is the thread's, as long
    // as the thread has no other copy to make: a save of many rows answers
    // before its pages are copied again, and a second one that comes while
    // the copy is still under way makes the copy itself, so that no run of
    // large saves outgrows the thread.
    bool handOver(const char *path)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_busy || !m_due.empty())
                return false;
            m_due.insert(path);
            if (!m_thread.joinable())
                m_thread = std::thread([this] { run(); });
        }
        m_wake.notify_one();
        return true;
    }

    // The save's own copy of a log grown too long: it waits for the
    // thread's copy under way, which would make it find the log busy and
    // copy nothing, and the log would grow on.
    void checkpointNow(sqlite3 *db, const char *schema)
    {
        std::lock_guard copying(m_copying);
        sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }

private:
    ~Checkpointer()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }

    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || !m_due.empty(); });
            if (m_stop)
                return;
            const std::string path = *m_due.begin();
            m_due.erase(m_due.begin());
            m_busy = true;
            lock.unlock();
            {
                std::lock_guard copying(m_copying);
                checkpoint(path);
            }
            lock.lock();
            m_busy = false;
        }
    }

    // A connection of its own for each checkpoint, never one kept across a
    // file that a restore may have replaced since. A PASSIVE checkpoint
    // copies what no reader still needs and waits for no one, as the
    // automatic one does. A connection that has read nothing yet has not
    // opened the log and would checkpoint nothing: it reads the schema's
    // version first, which opens the log without reading the schema.
    static void checkpoint(const std::string &path)
    {
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
            && sqlite3_exec(db, "PRAGMA main.schema_version", nullptr, nullptr, nullptr) == SQLITE_OK)
            sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        sqlite3_close_v2(db);
    }

    std::mutex m_mutex;
    std::mutex m_copying;  // held while a checkpoint copies
    std::condition_variable m_wake;
    std::set<std::string> m_due;
    bool m_busy = false;  // the thread is copying a log
    bool m_stop = false;
    std::thread m_thread;
};

int onCommit(void *largeWrite, sqlite3 *db, const char *schema, int pages)
{
    // Under a steady run of saves the thread's checkpoint never finds the log
    // quiet, and a log is only started again from its beginning once all of
    // it was copied: at twice the size the save finishes the copy itself
    // (what is left of it), as the automatic checkpoint would, so that the
    // log cannot grow without end. Only a save of many rows that found the
    // log short leaves even that copy to an idle thread; the next save that
    // finds the log still long (the thread has not copied it yet, or that
    // save began before the copy was done and the log could not start
    // again) copies it, so the log holds no more than two saves past the
    // usual size.
    const char *path = sqlite3_db_filename(db, schema);
    // The pages this connection wrote since its last commit: this save's.
    int written = 0, highest = 0;
    sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_WRITE, &written, &highest, 1);
    if (pages >= 2 * kLogPages) {
        if (largeWrite && *static_cast<const bool *>(largeWrite) && pages - written < 2 * kLogPages && path && *path
            && Checkpointer::instance().handOver(path))
            return SQLITE_OK;
        Checkpointer::instance().checkpointNow(db, schema);
        return SQLITE_OK;
    }
    if (pages >= kLogPages && path && *path)
        Checkpointer::instance().request(path);
    return SQLITE_OK;
}

}  // namespace

void checkpointInBackground(sqlite3 *db, const bool *largeWrite)
{
    // Replaces the automatic checkpoint, which is SQLite's own hook.
    sqlite3_wal_hook(db, onCommit, const_cast<bool *>(largeWrite));
}

}  // namespace sql
