#pragma once

#include "platform/db/Variant.h"
#include "server/store/StatementCache.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sql {

// A statement prepared for one use and finalized with it: SQL whose text
// changes from call to call (a client's query, a dataset's apply).
class NativeStatement {
public:
    NativeStatement() = default;
    ~NativeStatement();
    NativeStatement(const NativeStatement &) = delete;
    NativeStatement &operator=(const NativeStatement &) = delete;

    // Prepares the text and binds the values by position; throws SqlError.
    void prepare(sqlite3 *db, const QString &sql, const std::vector<db::Variant> &values = {});
    sqlite3_stmt *s = nullptr;
};

// The columns of a result, looked up by name once per name: a walk over many
// rows asks for the same few names on every row.
class NativeColumns {
public:
    explicit NativeColumns(sqlite3_stmt *s);
    // Whether the statement's result has these columns, by name and place;
    // `s` is the statement they were read from.
    bool sameAs(sqlite3_stmt *s) const;
    int index(const char *name) const;

private:
    QList<QByteArray> m_stored;  // as the statement names them
    QStringList m_names;         // lower case
    mutable QHash<const char *, int> m_byName;
    // How often SQLite had compiled the statement when its names were
    // last compared.
    mutable int m_prepared = 0;
};

// One row read by name.
struct NativeRow {
    std::shared_ptr<const NativeColumns> columns;
    std::vector<db::Variant> values;
    bool has(const char *name) const { return columns->index(name) >= 0; }
    db::Variant value(const char *name) const
    {
        const int i = columns->index(name);
        return i < 0 ? db::Variant() : values[size_t(i)];
    }
    QString text(const char *name) const { return value(name).toString().trimmed(); }
    double number(const char *name) const { return value(name).toDouble(); }
    int integer(const char *name) const { return value(name).toInt(); }
};

// A table or column name as SQLite reads it whatever it holds.
inline QString quotedName(const QString &name)
{
    return u'"' + QString(name).replace(u'"', QLatin1String("\"\"")) + u'"';
}

// SQLite's own SQL on one connection, its statements prepared once and kept by
// their text (the connection's cache, or one of its own), values bound by
// position. Every statement it handed out is reset when the helper goes, so
// none keeps a read open past the work; those of other helpers on the same
// cache are theirs to reset: a helper that ends inside another's walk over
// rows leaves the walk where it was. A text whose kept statement another
// helper is still stepping through gets a statement of its own.
class NativeSql {
public:
    explicit NativeSql(StatementCache &cache);
    explicit NativeSql(sqlite3 *db);
    ~NativeSql();
    NativeSql(const NativeSql &) = delete;
    NativeSql &operator=(const NativeSql &) = delete;

    sqlite3 *db() const { return m_db; }
    // The kept statement of the text, reset, with the values bound.
    sqlite3_stmt *prepare(const QString &sql, const std::vector<db::Variant> &values = {});
    // Runs the text; rows it may answer are passed over.
    void exec(const QString &sql, const std::vector<db::Variant> &values = {});
    // Steps a statement that returns no row, then resets it.
    void step(sqlite3_stmt *s);
    // The next row of a statement; false (and reset) past the last.
    bool next(sqlite3_stmt *s);
    std::vector<NativeRow> rows(const QString &sql, const std::vector<db::Variant> &values = {});
    std::optional<NativeRow> row(const QString &sql, const std::vector<db::Variant> &values = {});

private:
    void handedOut(sqlite3_stmt *s);
    bool isMine(sqlite3_stmt *s) const;

    std::unique_ptr<StatementCache> m_own;
    StatementCache &m_cache;
    sqlite3 *m_db;
    // The kept statements this helper handed out (one may stand more than once).
    std::vector<sqlite3_stmt *> m_handed;
    size_t m_tidyAt = 16;
    // Its own statements for texts another helper was stepping through.
    QHash<QString, sqlite3_stmt *> m_private;
};

}  // namespace sql
