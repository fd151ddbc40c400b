#include "server/AccountAdmin.h"

#include "server/LarkServer.h"
#include "platform/remote/LarkSrvTypes.h"
#include "server/sql/SqlEngine.h"
#include "server/sql/SqlError.h"
#include "server/store/AccountSet.h"
#include "server/store/NativeSql.h"
#include "server/sql/SqlFunctions.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>

#include <sqlite3.h>

namespace larksrv {

using remote::Access;
using remote::CallContext;
using remote::Error;
using remote::ErrorKind;
using remote::JobContext;
using remote::Value;

namespace {

const QString kDA = QStringLiteral("QmDASrv");

// A SQLite connection closed on every path.
struct Connection
{
    sqlite3 *db = nullptr;
    ~Connection() { sqlite3_close_v2(db); }
    QString open(const QString &path, int flags)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr) != SQLITE_OK)
            return QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_busy_timeout(db, 10000);
        // The account set's columns carry the engine's collations.
        sql::registerTsqlFunctions(db);
        return {};
    }
};

QString copyDatabase(sqlite3 *from, sqlite3 *to)
{
    sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup)
        return QString::fromUtf8(sqlite3_errmsg(to));
    // All pages in one step, in one read of the source: in the log's mode a
    // reader keeps no writer waiting, and a copy made in small steps started
    // over at every save another connection committed between two of them,
    // so that a busy account set's backup never ended.
    int rc = SQLITE_OK;
    while ((rc = sqlite3_backup_step(backup, -1)) == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        sqlite3_sleep(5);
    sqlite3_backup_finish(backup);
    return rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errstr(rc));
}

bool hasUserTable(sqlite3 *db)
{
    try {
        sql::NativeSql native(db);
        return native.row(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name='UserInfo' COLLATE NOCASE"))
            .has_value();
    } catch (const sql::SqlError &) {
        return false;
    }
}

QString accountFile(const QDir &dataDir, const QString &name)
{
    return dataDir.filePath(name + QStringLiteral(".db"));
}

// The manager right: an administrator, or "acOpen" of the user manager.
bool hasManagerRight(const QString &file, const QString &userId)
{
    Connection c;
    if (const QString error = c.open(file, SQLITE_OPEN_READONLY); !error.isEmpty())
        throw Error(ErrorKind::Server, error);
    try {
        sql::NativeSql native(c.db);
        return native
            .row(QStringLiteral("SELECT 1 FROM UserInfo WHERE UserID=?1 COLLATE NOCASE AND IsAdmin<>0 AND IsStop=0 "
                                "UNION ALL SELECT 1 FROM UserPower WHERE UserID=?1 COLLATE NOCASE AND PowerID='acOpen' "
                                "AND tsql_patindex('%-[0-9][0-9][0-9][A-Z]SysUserManger-', '-' || ModuleKey_) > 0 "
                                "AND IsChecked<>0"),
                 {db::Variant(userId)})
            .has_value();
    } catch (const sql::SqlError &) {
        throw Error(ErrorKind::Server, QString::fromUtf8(sqlite3_errmsg(c.db)));
    }
}

// The account set a call may administer: a valid, existing one, the one the
// session is logged in to, whose user holds the manager right.
QString checkedAccount(const QDir &dataDir, const remote::Session &session, const QString &name)
{
    if (!LarkServer::isValidAccountName(name) || !QFileInfo::exists(accountFile(dataDir, name)))
        throw Error(ErrorKind::Server, QStringLiteral("Account set %1 does not exist").arg(name));
    if (session.accountSet.compare(name, Qt::CaseInsensitive) != 0)
        throw Error(ErrorKind::Server, QStringLiteral("Log in to account set %1 to administer it").arg(name));
    if (!hasManagerRight(accountFile(dataDir, name), session.userId))
        throw Error(ErrorKind::Server, QStringLiteral("No right to administer account set %1").arg(name));
    return accountFile(dataDir, name);
}

// Only the name part of a client's path is used, so no file outside the
// backup folder is ever read or written.
QString backupPath(const QDir &dataDir, const QString &clientPath)
{
    QString name = clientPath;
    name.replace(u'\\', u'/');
    name = QFileInfo(name).fileName().trimmed();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        throw Error(ErrorKind::Server, QStringLiteral("No backup file name given"));
    return QDir(backupFolder(dataDir.path())).filePath(name);
}

// The catalogue's account sets as "DataName<tab>AcName".
QStringList catalogueNames(const QDir &dataDir)
{
    Connection master;
    if (const QString error = master.open(dataDir.filePath(QStringLiteral("AccMaster.db")), SQLITE_OPEN_READONLY);
        !error.isEmpty())
        throw Error(ErrorKind::Server, error);
    QStringList out;
    try {
        for (const sql::NativeRow &r : sql::NativeSql(master.db).rows(QStringLiteral("SELECT DataName, AcName FROM AccountInfo")))
            out << r.text("DataName") + u'\t' + r.text("AcName");
    } catch (const sql::SqlError &e) {
        throw Error(ErrorKind::Server, e.message());
    }
    return out;
}

} // namespace

bool hasManagerRight(const QDir &dataDir, const QString &accountSet, const QString &userId)
{
    if (!LarkServer::isValidAccountName(accountSet) || !QFileInfo::exists(accountFile(dataDir, accountSet)))
        return false;
    try {
        return hasManagerRight(accountFile(dataDir, accountSet), userId);
    } catch (const Error &) {
        // An account set without the rights tables grants nobody the right.
        return false;
    }
}

QString backupFolder(const QString &dataDir)
{
    return QDir(dataDir).filePath(QStringLiteral("Backup"));
}

QString backupAccountFile(const QString &source, const QString &target)
{
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return QStringLiteral("Cannot create the folder of %1").arg(target);
    // Written beside the target first, so a failed copy never spoils an older backup.
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    QString error;
    {
        Connection from;
        Connection to;
        error = from.open(source, SQLITE_OPEN_READONLY);
        if (error.isEmpty())
            error = to.open(partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (error.isEmpty())
            error = copyDatabase(from.db, to.db);
    }
    if (error.isEmpty()) {
        QFile::remove(target);
        if (!QFile::rename(partial, target))
            error = QStringLiteral("Cannot write %1").arg(target);
    }
    QFile::remove(partial);
    return error;
}

QString restoreAccountFile(const QString &backup, const QString &live)
{
    if (!QFileInfo::exists(backup))
        return QStringLiteral("Backup file %1 not found").arg(QFileInfo(backup).fileName());
    Connection from;
    QString error = from.open(backup, SQLITE_OPEN_READONLY);
    if (!error.isEmpty())
        return error;
    if (!hasUserTable(from.db))
        return QStringLiteral("%1 is not an account-set backup").arg(QFileInfo(backup).fileName());
    Connection to;
    error = to.open(live, SQLITE_OPEN_READWRITE);
    if (error.isEmpty())
        error = copyDatabase(from.db, to.db);
    return error;
}

void registerAccountAdmin(LarkServer &server)
{
    const QDir dataDir = server.dataDir();
    LarkServer *srv = &server;

    server.rpc().registerJob(kDA, QStringLiteral("DatabaseBackup"), [dataDir](JobContext &job) {
        const QString live = checkedAccount(dataDir, job.session, job.param(QStringLiteral("vDBName")).toString());
        const QString target = backupPath(dataDir, job.param(QStringLiteral("vFileName")).toString());
        job.progress(QFileInfo(target).fileName());
        job.setResult(Value::string(backupAccountFile(live, target)));
    });

    server.rpc().registerJob(kDA, QStringLiteral("DatabaseRestore"), [dataDir, srv](JobContext &job) {
        const QString name = job.param(QStringLiteral("vDBName")).toString();
        const QString live = checkedAccount(dataDir, job.session, name);
        const QString source = backupPath(dataDir, job.param(QStringLiteral("vFileName")).toString());
        job.progress(QFileInfo(source).fileName());
        const sql::WritesHeld held(srv->engine(), {name});
        job.setResult(Value::string(restoreAccountFile(source, live)));
    });

    // The upgrade brings the account set's tables, views and triggers to the
    // server's schema; a backup first when asked, the indexes rebuilt after.
    server.rpc().registerJob(kDA, QStringLiteral("AccountUpdate"), [dataDir, srv](JobContext &job) {
        const QString name = job.param(QStringLiteral("vDBName")).toString();
        const QString live = checkedAccount(dataDir, job.session, name);
        if (job.param(QStringLiteral("vBackUp")).toBool()) {
            const QString target = QDir(backupFolder(dataDir.path()))
                                       .filePath(name + QStringLiteral("-before-upgrade-")
                                                 + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"))
                                                 + QStringLiteral(".db"));
            job.progress(QStringLiteral("Backup %1").arg(QFileInfo(target).fileName()));
            if (const QString error = backupAccountFile(live, target); !error.isEmpty())
                throw Error(ErrorKind::Server, error);
        }
        job.progress(QStringLiteral("Upgrade %1").arg(name));
        const sql::WritesHeld held(srv->engine(), srv->engine().accountSetNames());
        try {
            sql::upgradeDataFolder(dataDir.path());
        } catch (const Error &) {
            throw;
        } catch (const std::exception &e) {
            throw Error(ErrorKind::Server, QString::fromUtf8(e.what()));
        }
        if (job.param(QStringLiteral("vReIndex")).toBool()) {
            job.progress(QStringLiteral("Reindex %1").arg(name));
            Connection c;
            if (const QString error = c.open(live, SQLITE_OPEN_READWRITE); !error.isEmpty())
                throw Error(ErrorKind::Server, error);
            char *message = nullptr;
            if (sqlite3_exec(c.db, "REINDEX; ANALYZE;", nullptr, nullptr, &message) != SQLITE_OK) {
                const QString error = QString::fromUtf8(message);
                sqlite3_free(message);
                throw Error(ErrorKind::Server, error);
            }
        }
        job.setResult(Value::boolean(true));
    });

    // A dropped account set is kept in the backup folder rather than deleted.
    // Where an account set's file lives on this server, for the manager on
    // the server machine (its backup folder is next to it); "" when unknown.
    server.rpc().registerHandler(QStringLiteral("QmLoginSrv"), QStringLiteral("GetDataBaseFileName"), [dataDir](CallContext &c) {
        const QString name = c.string(QStringLiteral("vDBName"));
        const QString file = LarkServer::isValidAccountName(name) ? accountFile(dataDir, name) : QString();
        c.setResult(Value::string(QFileInfo::exists(file) ? QFileInfo(file).absoluteFilePath() : QString()));
    });

    // A new account set for a firm: the schema and the common seed, no demo
    // rows. A manager of an account set of this server may create one; on a
    // server that has none yet, whoever sits at the server machine.
    server.rpc().registerHandler(QStringLiteral("QmLoginSrv"), QStringLiteral("AccountCreateEx"), [dataDir](CallContext &c) {
        const QStringList listed = catalogueNames(dataDir);
        const bool allowed = c.session.loggedIn ? c.session.manager
                                                : listed.isEmpty() && QHostAddress(c.session.peerAddress).isLoopback();
        if (!allowed)
            throw Error(ErrorKind::Server, QStringLiteral("No right to create an account set"));
        sql::NewAccountSet a;
        a.dataName = c.string(QStringLiteral("SDBName")).trimmed();
        a.accountName = c.string(QStringLiteral("SAccName")).trimmed();
        a.company = c.string(QStringLiteral("SCompany")).trimmed();
        a.verName = c.string(QStringLiteral("SVerName"));
        a.companyId = c.string(QStringLiteral("SCompanyID"));
        a.startDate = remote::fromDays(c.get<remote::t::DateTime>(QStringLiteral("StartDate")));
        if (!sql::isAccountSetName(a.dataName) || !a.dataName.front().isLetter())
            throw Error(ErrorKind::Server, QStringLiteral("'%1' is no database name").arg(a.dataName));
        if (a.accountName.isEmpty())
            throw Error(ErrorKind::Server, QStringLiteral("The account set has no name"));
        for (const QString &row : listed) {
            const QStringList names = row.split(u'\t');
            if (names.value(0).compare(a.dataName, Qt::CaseInsensitive) == 0)
                throw Error(ErrorKind::Server, QStringLiteral("Database %1 exists already").arg(a.dataName));
            if (names.value(1) == a.accountName)
                throw Error(ErrorKind::Server, QStringLiteral("Account set %1 exists already").arg(a.accountName));
        }
        try {
            sql::createEmptyAccountSet(dataDir.path(), a);
        } catch (const std::exception &e) {
            throw Error(ErrorKind::Server, QString::fromUtf8(e.what()));
        }
    }, Access::BeforeLogin);

    server.rpc().registerHandler(kDA, QStringLiteral("DatabaseDrop"), [dataDir, srv](CallContext &c) {
        const QString name = c.string(QStringLiteral("vDBName"));
        const QString live = checkedAccount(dataDir, c.session, name);
        const sql::WritesHeld held(srv->engine(), {name});
        for (remote::Session *s : srv->rpc().sessions())
            if (s != &c.session && s->loggedIn && s->accountSet.compare(name, Qt::CaseInsensitive) == 0)
                throw Error(ErrorKind::Server, QStringLiteral("Account set %1 is in use").arg(name));
        const QString kept = QDir(backupFolder(dataDir.path()))
                                 .filePath(name + QStringLiteral("-dropped-")
                                           + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"))
                                           + QStringLiteral(".db"));
        const QString error = backupAccountFile(live, kept);
        if (!error.isEmpty())
            throw Error(ErrorKind::Server, error);
        Connection master;
        const QString openError = master.open(dataDir.filePath(QStringLiteral("AccMaster.db")), SQLITE_OPEN_READWRITE);
        if (!openError.isEmpty())
            throw Error(ErrorKind::Server, openError);
        sql::NativeSql native(master.db);
        for (const char *text : {"DELETE FROM AccountInfo WHERE DataName=?1 COLLATE NOCASE",
                                 "DELETE FROM SysDataBases WHERE Name=?1 COLLATE NOCASE"}) {
            // A master without the table has no row of the set to drop.
            try {
                native.exec(QLatin1String(text), {db::Variant(name)});
            } catch (const sql::SqlError &) {
            }
        }
        c.session.loggedIn = false;
        c.session.accountSet.clear();
        // No connection of the server may go on writing the file, nor a log
        // of it be found by a new account set of the same name.
        srv->engine().forget(name);
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(live + QLatin1String(suffix));
    });
}

} // namespace larksrv
