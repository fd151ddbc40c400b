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

void StatementCache::resetAll()
{
    for (sqlite3_stmt *s : std::as_const(m_cache))
        sqlite3_reset(s);
}

}  // namespace sql
