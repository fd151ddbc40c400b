#include "server/store/NativeSql.h"

#include "server/store/AccountSet.h"
#include "server/sql/SqlError.h"
#include "server/sql/SqlValues.h"

#include <sqlite3.h>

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
    m_cache.resetAll();
}

sqlite3_stmt *NativeSql::prepare(const QString &sql, const std::vector<db::Variant> &values)
{
    sqlite3_stmt *s = m_cache.get(sql);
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
    const int n = sqlite3_column_count(s);
    QStringList names;
    for (int i = 0; i < n; ++i)
        names << QString::fromUtf8(sqlite3_column_name(s, i)).toLower();
    const auto columns = std::make_shared<const NativeColumns>(std::move(names));
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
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
