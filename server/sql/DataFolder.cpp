/*
 * Builds and upgrades the server's data folder: a master database that lists the account sets, and
 * one SQLite file per set. initDataFolder looks for the master; without it, it builds the master
 * and then a set for each name in AccountInfo, and with it, it upgrades the master and the listed
 * files that exist. Both ways run the schema scripts, add the identity triggers, load seed files
 * and post seeded bills, in that order and in one transaction per file. A build works on a
 * temporary file, an upgrade in place. Errors travel up as exceptions, which initDataFolder turns
 * into false and a message.
 */
#include "server/sql/AccountSet.h"
#include "platform/io/TabText.h"
#include "server/sql/BillPosting.h"
#include "server/sql/SqlError.h"
#include "server/sql/SqlFunctions.h"
#include "server/sql/SqlValues.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>

namespace sql {

namespace {

const QString kData = QStringLiteral(":/larksrv");

QString readResource(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw SqlError(QStringLiteral("Missing server data file %1").arg(path));
    return QString::fromUtf8(f.readAll());
}

// Lists the files directly in dir, not those in its subfolders. QDirIterator promises no order, so
// the sort makes the path decide which script or seed file comes first; one that depends on
// another must sort after it.
QStringList resourceFiles(const QString &dir, const QString &suffix)
{
    QStringList out;
    QDirIterator it(dir, QDir::Files);
    while (it.hasNext()) {
        const QString p = it.next();
        if (p.endsWith(suffix))
            out << p;
    }
    std::sort(out.begin(), out.end());
    return out;
}

void exec(sqlite3 *db, const QString &sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        // The message belongs to SQLite, so it is copied before sqlite3_free releases it. The
        // statement is cut to 200 characters to keep the error readable.
        const QString msg = QString::fromUtf8(err);
        sqlite3_free(err);
        throw SqlError(msg + QStringLiteral(" in: ") + sql.left(200));
    }
}

// Text columns compare without case and trailing blanks, as under the
// server's collation, and
// date columns compare '2024-01-31' equal to midnight of that day; SQLite keeps
// the declared type, so the packet still sees nvarchar(n) and datetime.
QString withCollation(const QString &createTable)
{
    // Matches from the start of a line, so a column gets its collation only if its definition
    // begins one. A second column on the same line would be passed over.
    static const QRegularExpression columnType(
        QStringLiteral("^\\s*\\S+\\s+(n?varchar|n?char|n?text|uniqueidentifier|datetime|smalldatetime|date)\\b"
                       "(\\s*\\(\\s*(\\d+|max)\\s*\\))?"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    QString out;
    qsizetype last = 0;
    auto it = columnType.globalMatch(createTable);
    while (it.hasNext()) {
        const auto m = it.next();
        const bool date = m.captured(1).contains(QLatin1String("date"), Qt::CaseInsensitive);
        // Copies the text up to the end of the type and puts the collation right behind it: "Name
        // nvarchar(20) NOT NULL" becomes "Name nvarchar(20) COLLATE LARKTEXT NOT NULL". datetime,
        // smalldatetime and date get LARKDATE.
        out += createTable.mid(last, m.capturedEnd() - last)
            + (date ? QStringLiteral(" COLLATE LARKDATE") : QStringLiteral(" COLLATE LARKTEXT"));
        last = m.capturedEnd();
    }
    return out + createTable.mid(last);
}

bool objectExists(sqlite3 *db, const QString &name)
{
    // A trigger switched off by DISABLE TRIGGER is set aside, not missing: an
    // upgrade must not bring it back.
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT 1 FROM sqlite_master WHERE name = ?1 COLLATE NOCASE "
                           "UNION ALL SELECT 1 FROM lark_disabled_triggers WHERE Name = ?1",
                           -1, &st, nullptr)
        != SQLITE_OK) {
        // Preparing fails while lark_disabled_triggers does not exist, as in a database whose
        // scripts have not created it yet. The search then falls back to sqlite_master alone.
        sqlite3_finalize(st);
        st = nullptr;
        sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE name = ? COLLATE NOCASE", -1, &st, nullptr);
    }
    bindVariant(st, 1, db::Variant(name));
    const bool found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    return found;
}

// Runs a script statement by statement (triggers keep their inner ';'). With
// onlyMissing, objects that exist already are left alone; returns the tables
// created.
QStringList runScript(sqlite3 *db, const QString &script, bool onlyMissing = false)
{
    static const QRegularExpression createObject(
        QStringLiteral("^\\s*CREATE\\s+(?:UNIQUE\\s+)?(TABLE|VIEW|TRIGGER|INDEX)\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?[\"\\[]?(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList created;
    QString current;
    for (const QString &line : script.split(u'\n')) {
        // Comment lines between statements are dropped so that the text collected starts with
        // CREATE, where the pattern is anchored. Those inside a statement stay.
        if (line.trimmed().startsWith(QLatin1String("--")) && current.trimmed().isEmpty())
            continue;
        current += line + u'\n';
        // sqlite3_complete holds back until a semicolon ends the statement, and inside CREATE
        // TRIGGER until the END. It is asked once per line, so two statements on one line would
        // run together and only the first would be checked for existence.
        if (sqlite3_complete(current.toUtf8().constData())) {
            const auto m = createObject.match(current);
            const bool table = m.hasMatch() && m.captured(1).compare(QLatin1String("table"), Qt::CaseInsensitive) == 0;
            // Only CREATE statements can be skipped. Anything else in a script, an INSERT for
            // instance, runs again at each upgrade and must bear being repeated.
            if (!(onlyMissing && m.hasMatch() && objectExists(db, m.captured(2)))) {
                exec(db, table ? withCollation(current) : current);
                if (table)
                    created << m.captured(2);
            }
            current.clear();
        }
    }
    // Text left over means a missing semicolon or END; without this check the last statement would
    // be dropped silently.
    if (!current.trimmed().isEmpty())
        throw SqlError(QStringLiteral("Unterminated statement in schema: %1").arg(current.left(200)));
    return created;
}

// An identity column fills from the table's highest value, never reusing one
// while a higher row exists; the client's temporary values never reach it.
void addIdentityTriggers(sqlite3 *db)
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT m.name, c.name FROM sqlite_master m, pragma_table_info(m.name) c "
                       "WHERE m.type = 'table' AND c.type LIKE '%identity%'",
                       -1, &st, nullptr);
    QList<QPair<QString, QString>> found;
    // The names are gathered and the query finalized before anything is created, because the
    // statements below change the very sqlite_master it reads.
    while (sqlite3_step(st) == SQLITE_ROW)
        found << qMakePair(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))),
                           QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1))));
    sqlite3_finalize(st);
    for (const auto &[table, column] : found) {
        // SQLite lets a unique index hold several NULLs, so a row can go in without a number
        // before the trigger gives it one. IF NOT EXISTS lets upgrades repeat both statements.
        exec(db, QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS \"%1_%2\" ON \"%1\" (\"%2\")").arg(table, column));
        // max() skips the new row's own NULL: with 41 as the highest value the row gets 42, and in
        // an empty table coalesce gives 0 + 1 = 1. A value supplied by the insert is kept as it
        // is. The table must have a rowid, by which the new row is found.
        exec(db, QStringLiteral("CREATE TRIGGER IF NOT EXISTS \"%1_%2_identity\" AFTER INSERT ON \"%1\" WHEN new.\"%2\" IS NULL "
                                "BEGIN UPDATE \"%1\" SET \"%2\" = (SELECT coalesce(max(\"%2\"), 0) + 1 FROM \"%1\") "
                                "WHERE rowid = new.rowid; END")
                     .arg(table, column));
    }
}

// The file name without its last suffix is the table, and the fields read from the file are its
// columns. One prepared INSERT serves all rows; a file without fields is passed over.
void loadSeedFile(sqlite3 *db, const QString &path)
{
    const QString table = QFileInfo(path).completeBaseName();
    db::DataPacket seed;
    try {
        seed = io::readTabText(readResource(path));
    } catch (const io::TabTextError &e) {
        throw SqlError(QStringLiteral("%1 %2").arg(path, QString::fromStdString(e.what())));
    }
    if (seed.fields.isEmpty())
        return;
    QStringList quoted, marks;
    for (const db::FieldDef &f : seed.fields) {
        quoted << u'"' + f.name + u'"';
        marks << QStringLiteral("?");
    }
    const QString sql = QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)").arg(table, quoted.join(u','), marks.join(u','));
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        throw SqlError(QStringLiteral("%1: %2").arg(path, QString::fromUtf8(sqlite3_errmsg(db))));
    for (size_t r = 0; r < seed.rows.size(); ++r) {
        for (size_t i = 0; i < seed.rows[r].size(); ++i)
            bindVariant(st, int(i) + 1, seed.rows[r][i]);
        // The message is copied before the statement is finalized, as later calls may overwrite
        // it. Rows are numbered from 1 in the error.
        if (sqlite3_step(st) != SQLITE_DONE) {
            const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_finalize(st);
            throw SqlError(QStringLiteral("%1 row %2: %3").arg(path).arg(r + 1).arg(msg));
        }
        // Reset makes the statement ready to run again but keeps its bindings; the next row's
        // values overwrite them.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
}

// Bills among the seed rows are posted like saved ones.
void postSeededBills(sqlite3 *db)
{
    // The builder also serves the master database, so the table is looked for before any posting
    // is tried.
    if (objectExists(db, QStringLiteral("lark_touched_bills")))
        postTouchedBills(db, QString());
}

// Builds one database file from scripts and seed files, in a temporary file
// renamed into place at the end, so that a failure leaves no half-made file.
void buildDatabase(const QString &target, const QStringList &scripts, const QString &seedDir)
{
    const QString temp = target + QStringLiteral(".new");
    // A file left by an interrupted build would otherwise be opened and built upon.
    QFile::remove(temp);
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(temp).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        // SQLite may hand out a connection even when opening fails, so it has to be closed here
        // too.
        sqlite3_close_v2(db);
        throw SqlError(QStringLiteral("Cannot create %1").arg(temp));
    }
    try {
        // Comes before the scripts, since SQLite refuses a CREATE TABLE that names a collation the
        // connection does not know.
        registerTsqlFunctions(db);
        exec(db, QStringLiteral("BEGIN"));
        for (const QString &s : scripts)
            runScript(db, readResource(s));
        // The triggers must be in place before the seed files load, so that seed rows without a
        // number get one.
        addIdentityTriggers(db);
        for (const QString &f : resourceFiles(seedDir, QStringLiteral(".txt")))
            loadSeedFile(db, f);
        postSeededBills(db);
        exec(db, QStringLiteral("COMMIT"));
    } catch (...) {
        // Closing the connection rolls the open transaction back, and the temporary file is then
        // removed.
        sqlite3_close_v2(db);
        QFile::remove(temp);
        throw;
    }
    sqlite3_close_v2(db);
    // QFile::rename does not overwrite, so an existing target is removed first. The connection is
    // closed by then, which Windows needs before the file can be moved.
    QFile::remove(target);
    if (!QFile::rename(temp, target))
        throw SqlError(QStringLiteral("Cannot create %1").arg(target));
}

QStringList accountScripts()
{
    QStringList out;
    // The scripts share one folder; the master's own is left out here and passed by name where the
    // master is built or upgraded.
    for (const QString &s : resourceFiles(kData + QStringLiteral("/schema"), QStringLiteral(".sql")))
        if (!s.endsWith(QLatin1String("/AccMaster.sql")))
            out << s;
    return out;
}

// Brings an existing database up to the scripts: objects it lacks are created
// and the new tables get their seed rows. Tables it has are left as they are.
void upgradeDatabase(const QString &path, const QStringList &scripts, const QString &seedDir)
{
    sqlite3 *db = nullptr;
    // Opened without SQLITE_OPEN_CREATE, so a missing file is an error and not a new, empty
    // database.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        throw SqlError(QStringLiteral("Cannot open %1").arg(path));
    }
    try {
        registerTsqlFunctions(db);
        exec(db, QStringLiteral("BEGIN"));
        QStringList created;
        for (const QString &s : scripts)
            created += runScript(db, readResource(s), true);
        addIdentityTriggers(db);
        // Seeds are loaded only for tables created in this run. Loading the others again would
        // repeat rows or bring back ones that users have deleted.
        for (const QString &f : resourceFiles(seedDir, QStringLiteral(".txt")))
            if (created.contains(QFileInfo(f).completeBaseName(), Qt::CaseInsensitive))
                loadSeedFile(db, f);
        postSeededBills(db);
        exec(db, QStringLiteral("COMMIT"));
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
    sqlite3_close_v2(db);
}

}  // namespace

void createAccountSet(const QString &dir, const QString &name)
{
    // The name becomes a file name, so separators and dots are refused. AccMaster is refused in
    // any case of letters, as its file would take the master's place.
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    if (!valid.match(name).hasMatch() || name.compare(QLatin1String("AccMaster"), Qt::CaseInsensitive) == 0)
        throw SqlError(QStringLiteral("'%1' is no account set name").arg(name));
    const QString file = name + QStringLiteral(".db");
    // The file is built before it is registered, so a failed build leaves no entry in
    // SysDataBases. An existing file of that name is replaced.
    buildDatabase(QDir(dir).filePath(file), accountScripts(), kData + QStringLiteral("/seed/account"));
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(QDir(dir).filePath(QStringLiteral("AccMaster.db"))).constData(), &db,
                    SQLITE_OPEN_READWRITE, nullptr);
    registerTsqlFunctions(db);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO SysDataBases (Name, FileName) VALUES (?, ?)", -1, &st, nullptr);
    bindVariant(st, 1, db::Variant(name));
    bindVariant(st, 2, db::Variant(file));
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    // The message must be read before the connection closes.
    const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_close_v2(db);
    if (rc != SQLITE_DONE)
        throw SqlError(QStringLiteral("Cannot register %1: %2").arg(name, msg));
}

void upgradeDataFolder(const QString &dir)
{
    QDir d(dir);
    const QString master = d.filePath(QStringLiteral("AccMaster.db"));
    // The master goes first, because the list of files is read from it.
    upgradeDatabase(master, {kData + QStringLiteral("/schema/AccMaster.sql")}, kData + QStringLiteral("/seed/AccMaster"));
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(master).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    registerTsqlFunctions(db);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT FileName FROM SysDataBases", -1, &st, nullptr);
    QStringList files;
    // The list is read to its end and the master closed before any set is upgraded.
    while (sqlite3_step(st) == SQLITE_ROW)
        files << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
    for (const QString &f : files) {
        // Only files of the data folder itself, whatever the catalogue says.
        const QString name = QFileInfo(f).fileName();
        // A listed set whose file is gone is passed over, so it does not keep the others from
        // being upgraded.
        if (QFileInfo::exists(d.filePath(name)))
            upgradeDatabase(d.filePath(name), accountScripts(), kData + QStringLiteral("/seed/account"));
    }
}

bool initDataFolder(const QString &dir, QString *error)
{
    QDir d(dir);
    const QString master = d.filePath(QStringLiteral("AccMaster.db"));
    QStringList created;
    try {
        if (!d.mkpath(QStringLiteral(".")))
            throw SqlError(QStringLiteral("Cannot create the data folder %1").arg(dir));
        // An existing master marks the folder as set up. If the upgrade throws, created is still
        // empty, so the cleanup below deletes none of the existing files.
        if (QFileInfo::exists(master)) {
            upgradeDataFolder(dir);
            return true;
        }
        buildDatabase(master, {kData + QStringLiteral("/schema/AccMaster.sql")}, kData + QStringLiteral("/seed/AccMaster"));
        created << master;
        sqlite3 *db = nullptr;
        sqlite3_open_v2(QFile::encodeName(master).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    registerTsqlFunctions(db);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "SELECT DataName FROM AccountInfo ORDER BY IdenCol", -1, &st, nullptr);
        QStringList names;
        // The names are collected and the master closed first, because createAccountSet opens it
        // again for writing.
        while (sqlite3_step(st) == SQLITE_ROW)
            names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        sqlite3_close_v2(db);
        for (const QString &n : names) {
            createAccountSet(dir, n);
            created << d.filePath(n + QStringLiteral(".db"));
        }
        return true;
    } catch (const std::exception &e) {
        // A half-made folder would pass for a finished one on the next start.
        for (const QString &f : created)
            QFile::remove(f);
        // The caller may pass null if the message is not wanted.
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
}

}  // namespace sql
