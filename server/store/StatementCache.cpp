/*
 * Turns SQL text into prepared statements held in one hash, and answers which columns a table has
 * from a second hash that is good for a single schema version. The column lookup runs its own
 * query through the statement hash, so both parts share one connection and its errors. A shortcut
 * to the last statement sits beside the hash, and code that finalizes statements must keep the two
 * in step. A schema change drops the columns and the known version together.
 */
#include "server/store/StatementCache.h"

#include "server/store/AccountSet.h"
#include "server/store/NativeSql.h"

#include <sqlite3.h>

#include <algorithm>

namespace sql {

StatementCache::~StatementCache()
{
    sqlite3_finalize(m_schemaVersion);
    for (sqlite3_stmt *s : std::as_const(m_cache))
        sqlite3_finalize(s);
}

sqlite3_stmt *StatementCache::get(const QString &sql)
{
    sqlite3_stmt *s = kept(sql);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return s;
}

sqlite3_stmt *StatementCache::kept(const QString &sql)
{
    sqlite3_stmt *s = nullptr;
    // Compares the buffer's address, not its characters: an equal text in another buffer just
    // takes the hash lookup below. m_lastText shares the buffer, which keeps it from being freed
    // and reused for another text.
    if (m_last && m_lastText.constData() == sql.constData() && m_lastText.size() == sql.size()) {
        s = m_last;
    } else {
        // The lookup inserts a null entry that the prepare fills in place, so a failed compile has
        // to remove it again.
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
    return s;
}

sqlite3_stmt *StatementCache::idle(const QString &sql)
{
    auto it = m_cache.find(sql);
    if (it == m_cache.end()) {
        // With 256 texts held and 3 of them stepping, a new text leaves those 3 and becomes the
        // fourth. If all are stepping, the hash grows past the limit.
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
    // Those still stepping stay.
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        if (sqlite3_stmt_busy(*it)) {
            ++it;
            continue;
        }
        // Otherwise kept() would hand out the finalized statement by its shortcut.
        if (*it == m_last) {
            m_last = nullptr;
            m_lastText.clear();
        }
        // Keyed by address, which a later statement may get again; it would then find the columns
        // of this one.
        m_resultColumns.remove(*it);
        sqlite3_finalize(*it);
        it = m_cache.erase(it);
    }
}

qint64 StatementCache::schemaVersion()
{
    // Held outside m_cache, so dropIdle never finalizes it.
    if (!m_schemaVersion && sqlite3_prepare_v2(m_db, "PRAGMA main.schema_version", -1, &m_schemaVersion, nullptr) != SQLITE_OK) {
        sqlite3_finalize(m_schemaVersion);
        m_schemaVersion = nullptr;
        throwSqlite(m_db, QString());
    }
    qint64 version = -1;
    if (sqlite3_step(m_schemaVersion) == SQLITE_ROW)
        version = sqlite3_column_int64(m_schemaVersion, 0);
    sqlite3_reset(m_schemaVersion);
    return version;
}

void StatementCache::schemaChanged()
{
    m_columns.clear();
    m_columnsVersion = -1;
    m_knownVersion = -1;
    ++m_schemaChanges;
}

StatementCache::KnownSchema::KnownSchema(StatementCache &cache)
    : m_cache(cache), m_before(cache.m_knownVersion), m_changes(cache.m_schemaChanges)
{
    // A nested one takes over the outer's version, say 12, and puts 12 back as it ends; the
    // outermost puts back -1.
    if (m_before < 0)
        m_cache.m_knownVersion = m_cache.schemaVersion();
}

StatementCache::KnownSchema::~KnownSchema()
{
    // A change of the schema meanwhile leaves the version to be read again.
    if (m_cache.m_schemaChanges == m_changes)
        m_cache.m_knownVersion = m_before;
}

std::shared_ptr<const TableColumns> StatementCache::columns(const QString &table)
{
    // Outside a KnownSchema the schema's version is read each time: a column
    // another connection added is seen by the next save, with nothing to
    // tell this one.
    const qint64 version = m_knownVersion >= 0 ? m_knownVersion : schemaVersion();
    // A failed read gives -1, which would match the initial m_columnsVersion, so negative versions
    // never count as a match.
    if (version != m_columnsVersion || version < 0) {
        m_columns.clear();
        m_columnsVersion = version;
    }
    const QString key = table.toLower();
    auto it = m_columns.find(key);
    if (it != m_columns.end())
        return *it;
    auto found = std::make_shared<TableColumns>();
    sqlite3_stmt *s = get(QStringLiteral("SELECT name, type FROM pragma_table_info(?, 'main')"));
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(s, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        TableColumn c;
        c.name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)), sqlite3_column_bytes(s, 0));
        const QString type = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 1)), sqlite3_column_bytes(s, 1));
        c.identity = type.contains(QLatin1String("identity"), Qt::CaseInsensitive);
        // A name a"b becomes "a""b".
        c.quoted = u'"' + QString(c.name).replace(u'"', QLatin1String("\"\"")) + u'"';
        // The size before the push is the place the column is about to get.
        found->byName.insert(c.name, int(found->list.size()));
        found->byLowerName.insert(c.name.toLower(), int(found->list.size()));
        found->list.push_back(std::move(c));
    }
    // Reset before rc is judged, so a failed read leaves no statement open either.
    sqlite3_reset(s);
    if (rc != SQLITE_DONE)
        throwSqlite(m_db, QString());
    m_columns.insert(key, found);
    return found;
}

}  // namespace sql
