#include "server/store/NativeSql.h"

#include "server/store/AccountSet.h"
#include "server/sql/SqlError.h"
#include "server/sql/SqlValues.h"

#include <sqlite3.h>

#include <algorithm>

namespace sql {

NativeStatement::~NativeStatement()
{
    sqlite3_finalize(s);
}

void NativeStatement::prepare(sqlite3 *db, const QString &sql, const std::vector<db::Variant> &values)
{
    sqlite3_finalize(s);
    s = nullptr;
    const QByteArray u = sql.toUtf8();
    if (sqlite3_prepare_v2(db, u.constData(), int(u.size()), &s, nullptr) != SQLITE_OK)
        throwSqlite(db, QString());
    for (size_t i = 0; i < values.size(); ++i)
        bindVariant(s, int(i) + 1, values[i]);
}

NativeColumns::NativeColumns(sqlite3_stmt *s) : m_prepared(sqlite3_stmt_status(s, SQLITE_STMTSTATUS_REPREPARE, 0))
{
    const int n = sqlite3_column_count(s);
    m_stored.reserve(n);
    m_names.reserve(n);
    for (int i = 0; i < n; ++i) {
        m_stored << QByteArray(sqlite3_column_name(s, i));
        m_names << QString::fromUtf8(m_stored.back()).toLower();
    }
}

bool NativeColumns::sameAs(sqlite3_stmt *s) const
{
    // A statement names other columns only once SQLite compiled it again.
    const int prepared = sqlite3_stmt_status(s, SQLITE_STMTSTATUS_REPREPARE, 0);
    if (prepared == m_prepared)
        return true;
    m_prepared = prepared;
    if (sqlite3_column_count(s) != m_stored.size())
        return false;
    for (int i = 0; i < m_stored.size(); ++i)
        if (qstrcmp(sqlite3_column_name(s, i), m_stored[i].constData()) != 0)
            return false;
    return true;
}

int NativeColumns::index(const char *name) const
{
    auto it = m_byName.constFind(name);
    if (it == m_byName.cend())
        it = m_byName.insert(name, int(m_names.indexOf(QString::fromLatin1(name).toLower())));
    return *it;
}

NativeSql::NativeSql(StatementCache &cache) : m_cache(cache), m_db(cache.db()) {}

NativeSql::NativeSql(sqlite3 *db)
    : m_own(std::make_unique<StatementCache>(db)), m_cache(*m_own), m_db(db)
{
}

NativeSql::~NativeSql()
{
    for (sqlite3_stmt *s : m_handed)
        sqlite3_reset(s);
    for (sqlite3_stmt *s : std::as_const(m_private))
        sqlite3_finalize(s);
}

void NativeSql::handedOut(sqlite3_stmt *s)
{
    if (!m_handed.empty() && m_handed.back() == s)
        return;
    // A long run of work asks the same few statements again and again: they
    // stand once.
    if (m_handed.size() >= m_tidyAt) {
        std::sort(m_handed.begin(), m_handed.end());
        m_handed.erase(std::unique(m_handed.begin(), m_handed.end()), m_handed.end());
        m_tidyAt = m_handed.size() * 2 + 16;
    }
    m_handed.push_back(s);
}

bool NativeSql::isMine(sqlite3_stmt *s) const
{
    return std::find(m_handed.begin(), m_handed.end(), s) != m_handed.end()
           || std::find(m_private.cbegin(), m_private.cend(), s) != m_private.cend();
}

sqlite3_stmt *NativeSql::prepare(const QString &sql, const std::vector<db::Variant> &values)
{
    sqlite3_stmt *s = m_cache.kept(sql);
    // Stepping for an enclosing helper: resetting it would start that walk
    // over again.
    if (sqlite3_stmt_busy(s) && !isMine(s)) {
        sqlite3_stmt *&own = m_private[sql];
        if (!own) {
            const QByteArray u = sql.toUtf8();
            if (sqlite3_prepare_v2(m_db, u.constData(), int(u.size()), &own, nullptr) != SQLITE_OK) {
                sqlite3_finalize(own);
                m_private.remove(sql);
                throwSqlite(m_db, sql.left(120));
            }
        }
        s = own;
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    } else {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        handedOut(s);
    }
    for (size_t i = 0; i < values.size(); ++i)
        bindVariant(s, int(i) + 1, values[i]);
    return s;
}

void NativeSql::exec(const QString &sql, const std::vector<db::Variant> &values)
{
    sqlite3_stmt *s = prepare(sql, values);
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        throwSqlite(m_db, sql.left(120));
}

void NativeSql::step(sqlite3_stmt *s)
{
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        throwSqlite(m_db, QString::fromUtf8(sqlite3_sql(s)).left(120));
}

bool NativeSql::next(sqlite3_stmt *s)
{
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW)
        return true;
    sqlite3_reset(s);
    if (rc != SQLITE_DONE)
        throwSqlite(m_db, QString::fromUtf8(sqlite3_sql(s)).left(120));
    return false;
}

std::vector<NativeRow> NativeSql::rows(const QString &sql, const std::vector<db::Variant> &values)
{
    sqlite3_stmt *s = prepare(sql, values);
    std::vector<NativeRow> out;
    // The columns are named once the statement ran: a kept statement is
    // compiled again at its first step after a change of the schema (this
    // connection's or another's), and may then name other columns, in
    // another order. Their names are made once and kept with the statement,
    // as posting reads the same rows by name on every save.
    int rc = sqlite3_step(s);
    // What is kept by a statement's address must not outlive the statement.
    std::shared_ptr<const NativeColumns> once;
    std::shared_ptr<const NativeColumns> &kept =
        m_private.value(sql) == s ? once : m_cache.resultColumns(s);
    if (!kept || !kept->sameAs(s))
        kept = std::make_shared<const NativeColumns>(s);
    const std::shared_ptr<const NativeColumns> columns = kept;
    const int n = sqlite3_column_count(s);
    for (; rc == SQLITE_ROW; rc = sqlite3_step(s)) {
        NativeRow r{columns, {}};
        r.values.reserve(size_t(n));
        for (int i = 0; i < n; ++i)
            r.values.push_back(columnVariant(s, i));
        out.push_back(std::move(r));
    }
    sqlite3_reset(s);
    if (rc != SQLITE_DONE)
        throwSqlite(m_db, sql.left(120));
    return out;
}

std::optional<NativeRow> NativeSql::row(const QString &sql, const std::vector<db::Variant> &values)
{
    std::vector<NativeRow> r = rows(sql, values);
    if (r.empty())
        return std::nullopt;
    return std::move(r.front());
}

}  // namespace sql
