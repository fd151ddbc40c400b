/*
 * Opens each *.db file of a folder read-only, runs SQLite's integrity check on it and writes the
 * findings to a text stream. checkFile returns the problems of one file as text, a failed open
 * among them, so checkDataFolder goes on to the next file after a bad one.
 */
#include "server/DataCheck.h"

#include "server/sql/SqlError.h"
#include "server/sql/SqlFunctions.h"
#include "server/store/NativeSql.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <sqlite3.h>

namespace larksrv {

namespace {

// What the integrity check says of one database file; empty when it is sound.
QStringList checkFile(const QString &path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const QString error = QString::fromUtf8(sqlite3_errmsg(db));
        // SQLite usually hands back a handle even when the open fails, so it is closed here too,
        // after its message has been copied.
        sqlite3_close_v2(db);
        return {QStringLiteral("cannot open: %1").arg(error)};
    }
    sqlite3_busy_timeout(db, 10000);
    sql::registerTsqlFunctions(db);
    QStringList problems;
    {
        // The inner block ends the life of native before the connection it works on is closed.
        sql::NativeSql native(db);
        try {
            sqlite3_stmt *st = native.prepare(QStringLiteral("PRAGMA integrity_check"));
            while (native.next(st)) {
                const QString line = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
                if (line != QLatin1String("ok"))
                    problems << line;
            }
        } catch (const sql::SqlError &) {
            problems << QString::fromUtf8(sqlite3_errmsg(db));
        }
    }
    sqlite3_close_v2(db);
    return problems;
}

} // namespace

int checkDataFolder(const QString &dir, QTextStream &out)
{
    const QDir folder(dir);
    const QStringList files = folder.entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        return -1;
    int bad = 0;
    for (const QString &file : files) {
        const QStringList problems = checkFile(folder.filePath(file));
        if (problems.isEmpty()) {
            out << file << ": ok\n";
            continue;
        }
        // Counts files, not findings: three problem lines for one file raise bad by 1.
        ++bad;
        for (const QString &p : problems)
            out << file << ": " << p << '\n';
    }
    return bad;
}

} // namespace larksrv
