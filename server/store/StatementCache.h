#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sql {

class NativeColumns;

// A column of a table as its schema declares it.
struct TableColumn {
    QString name;    // as stored
    QString quoted;  // the name as SQL text names it
    bool identity = false;  // numbered by the table (IDENTITY)
};

// The columns of one table, found by name without regard to case.
struct TableColumns {
    QList<TableColumn> list;
    QHash<QString, int> byName, byLowerName;
    // The column's place in list, or -1. A client names a column as it is
    // stored nearly always: that spelling is found without lower-casing.
    int find(const QString &name) const
    {
        const auto it = byName.constFind(name);
        return it != byName.constEnd() ? *it : byLowerName.value(name.toLower(), -1);
    }
    bool has(const QString &name) const { return find(name) >= 0; }
};

// Prepared statements of one connection, kept by their text: posting runs the
// same few dozen at the end of every change, and preparing them against the
// account set's wide schema costs more than running them.
class StatementCache {
public:
    explicit StatementCache(sqlite3 *db) : m_db(db) {}
    ~StatementCache();
    StatementCache(const StatementCache &) = delete;
    StatementCache &operator=(const StatementCache &) = delete;

    // The statement of the text, reset and without bindings; throws SqlError
    // when it does not compile. Whoever takes it resets it when done, so that
    // no read stays open past the work (NativeSql does).
    sqlite3_stmt *get(const QString &sql);
    // get without the reset: the statement as it stands, which may be
    // stepping for whoever took it last.
    sqlite3_stmt *kept(const QString &sql);
    // For a text that a call may run again while it runs: the kept statement,
    // reset and without bindings, or null while that one is still stepping
    // (the caller prepares one of its own then). A failure to compile throws
    // as a statement prepared for one use would. Its statements must not be
    // held past the call that took them: dropIdle may finalize them.
    sqlite3_stmt *idle(const QString &sql);
    // Finalizes every statement not stepping now: the schema changed, or the
    // cache grew past its bound. For the caches of idle() only: a NativeSql
    // resets the statements it took as it ends.
    void dropIdle();
    sqlite3 *db() const { return m_db; }
    // What NativeSql made of the result columns of one of its statements.
    std::shared_ptr<const NativeColumns> &resultColumns(sqlite3_stmt *s) { return m_resultColumns[s]; }
    // The columns of a table of the main database (none when there is no
    // such table). Kept from call to call: every save asks the same few
    // tables, and reading their columns costs more than the rows it writes.
    // Read again once the schema changed, on this connection or another.
    std::shared_ptr<const TableColumns> columns(const QString &table);
    // This connection changed the schema: the columns kept are read again.
    void schemaChanged();

    // While one lives, the schema's version is the one read as it began: a
    // save asks the columns of several tables, and its transaction already
    // keeps out another connection's change of the schema.
    class KnownSchema {
    public:
        explicit KnownSchema(StatementCache &cache);
        ~KnownSchema();
        KnownSchema(const KnownSchema &) = delete;
        KnownSchema &operator=(const KnownSchema &) = delete;

    private:
        StatementCache &m_cache;
        qint64 m_before;
        int m_changes;
    };

private:
    sqlite3 *m_db;
    // A procedure may build its text from its arguments: past this many texts
    // the idle ones go, so that such texts cannot fill the memory.
    static constexpr int kIdleLimit = 256;
    QHash<QString, sqlite3_stmt *> m_cache;
    // The last one asked for is found again without hashing its text.
    sqlite3_stmt *m_last = nullptr;
    QString m_lastText;
    QHash<QString, std::shared_ptr<const TableColumns>> m_columns;  // by lower-case table name
    QHash<sqlite3_stmt *, std::shared_ptr<const NativeColumns>> m_resultColumns;
    sqlite3_stmt *m_schemaVersion = nullptr;
    qint64 m_columnsVersion = -1;
    qint64 m_knownVersion = -1;  // a KnownSchema's, or -1: read it each time
    int m_schemaChanges = 0;
    qint64 schemaVersion();
};

}  // namespace sql
