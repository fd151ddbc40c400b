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
            lock.unlock();
            {
                std::lock_guard copying(m_copying);
                checkpoint(path);
            }
            lock.lock();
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
    bool m_stop = false;
    std::thread m_thread;
};

int onCommit(void *, sqlite3 *db, const char *schema, int pages)
{
    // Under a steady run of saves the thread's checkpoint never finds the log
    // quiet, and a log is only started again from its beginning once all of
    // it was copied: at twice the size the save finishes the copy itself
    // (what is left of it), as the automatic checkpoint would, so that the
    // log cannot grow without end.
    if (pages >= 2 * kLogPages) {
        Checkpointer::instance().checkpointNow(db, schema);
        return SQLITE_OK;
    }
    if (pages >= kLogPages)
        if (const char *path = sqlite3_db_filename(db, schema); path && *path)
            Checkpointer::instance().request(path);
    return SQLITE_OK;
}

}  // namespace

void checkpointInBackground(sqlite3 *db)
{
    // Replaces the automatic checkpoint, which is SQLite's own hook.
    sqlite3_wal_hook(db, onCommit, nullptr);
}

}  // namespace sql
