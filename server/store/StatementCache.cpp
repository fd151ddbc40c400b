#include "server/store/StatementCache.h"

#include "server/store/AccountSet.h"

#include <sqlite3.h>

namespace sql {

StatementCache::~StatementCache()
{
    for (sqlite3_stmt *s : std::as_const(m_cache))
        sqlite3_finalize(s);
}

sqlite3_stmt *StatementCache::get(const QString &sql)
{
    sqlite3_stmt *s = nullptr;
    if (m_last && m_lastText.constData() == sql.constData() && m_lastText.size() == sql.size()) {
        s = m_last;
    } else {
        sqlite3_stmt *&held = m_cache[sql];
        if (!held) {
            const QByteArray u = sql.toUtf8();
            if (sqlite3_prepare_v2(m_db, u.constData(), int(u.size()), &held, nullptr) != SQLITE_OK) {
                m_cache.remove(sql);
                throwSqlite(m_db, sql.left(120));
            }
        }
        s = held;
        m_last = s;
        m_lastText = sql;
    }
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return s;
}

sqlite3_stmt *StatementCache::idle(const QString &sql)
{
    auto it = m_cache.find(sql);
    if (it == m_cache.end()) {
        if (m_cache.size() >= kIdleLimit)
            dropIdle();
        const QByteArray u = sql.toUtf8();
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(m_db, u.constData(), int(u.size()), &s, nullptr) != SQLITE_OK) {
            sqlite3_finalize(s);
            throwSqlite(m_db, QString());
        }
        it = m_cache.insert(sql, s);
    } else if (sqlite3_stmt_busy(*it)) {
        return nullptr;
    }
    sqlite3_reset(*it);
    sqlite3_clear_bindings(*it);
    return *it;
}

void StatementCache::dropIdle()
{
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        if (sqlite3_stmt_busy(*it)) {
            ++it;
            continue;
        }
        if (*it == m_last) {
            m_last = nullptr;
            m_lastText.clear();
        }
        sqlite3_finalize(*it);
        it = m_cache.erase(it);
    }
}

void StatementCache::resetAll()
{
    for (sqlite3_stmt *s : std::as_const(m_cache))
        sqlite3_reset(s);
}

}  // namespace sql
