/*
 * Sets up the remote-call server with its limits and handlers, and ties it to the SQL engine over
 * the data folder. The constructor registers the handlers; start then prepares the folder, creates
 * the engine and opens the TCP and HTTP ports, in that order. Login runs the authenticator and
 * fills the session with account set, user and manager right. Chat, the client list and the
 * release of held stock read those session fields, so Logout clears them last. A dropped session
 * gets the same release and announcement as a logout.
 */
#include "server/LarkServer.h"

#include "server/AccountAdmin.h"
#include "server/FileStore.h"

#include "platform/db/DataPacket.h"
#include "platform/remote/LarkSrvTypes.h"
#include "server/sql/SqlEngine.h"
#include "server/sql/SqlFlow.h"
#include "server/sql/SqlError.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <malloc.h>

namespace larksrv {

using remote::Access;
using remote::CallContext;
using remote::Error;
using remote::ErrorKind;
using remote::Value;

namespace {

const QString kLogin = QStringLiteral("QmLoginSrv");
const QString kDB = QStringLiteral("QmDBSrv");
const QString kChat = QStringLiteral("QmChatSrv");
const QString kAppEvent = QStringLiteral("AppEvent");

// Operations of the login screen and the account-set manager, which run
// before a user has logged in; the handlers of later issues keep this access.
const char *const kLoginScreenOps[][2] = {
    {"QmLoginSrv", "AccountCreate"}, {"QmLoginSrv", "AccountCreateEx"}, {"QmLoginSrv", "DataBaseInit"},
    {"QmLoginSrv", "LoginCheck"}, {"QmLoginSrv", "LoginEx"}, {"QmLoginSrv", "GetAccountInfo"},
    {"QmLoginSrv", "GetAccountVer"}, {"QmLoginSrv", "GetUserinfo"}, {"QmLoginSrv", "GetDataBaseFileName"},
    {"QmLoginSrv", "TestSQLConnection"}, {"QmDASrv", "AccountUpdate"}, {"QmDASrv", "AccountSync"},
    {"QmDASrv", "DatabaseRestore"}, {"QmDASrv", "DatabaseBackup"}, {"QmDASrv", "DatabaseDrop"},
    {"QmDASrv", "DatabaseDetach"}, {"QmDASrv", "DatabaseAttach"},
};

double now()
{
    return remote::toDays(QDateTime::currentDateTime());
}

} // namespace

void keepFreedMemory()
{
    // Each thread keeps its own arena, as the C library gives it: with one
    // arena for all, every allocation of the server's thread, which reads and
    // answers every connection, waited for the lock of the arena behind the
    // allocations of the workers running saves and reports, and a call that
    // takes microseconds waited milliseconds. The thresholds below apply to
    // the threads' arenas as well.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    // Up to 512 MB of free memory at the top of the heap stays with the process instead of going
    // back to the system, where the next large request would have to fetch it again.
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    // Each growth of the heap asks for 64 MB more than needed, so many small growths become one
    // system call.
    mallopt(M_TOP_PAD, 64 * 1024 * 1024);
}

bool initDataFolder(const QString &dir, QString *error)
{
    return sql::initDataFolder(dir, error);
}

// The handlers are in place before start opens a port, so no call can arrive ahead of its handler.
// The engine does not exist yet at this point; handlers reach it through engine() when they run.
LarkServer::LarkServer(const Options &options) : m_options(options), m_dataDir(options.dataDir)
{
    m_rpc.setSessionTimeout(options.sessionTimeoutMs);
    m_rpc.setMaxConnections(options.maxConnections);
    m_rpc.setMaxConnectionsPerPeer(options.maxConnectionsPerPeer);
    m_rpc.setIdleTimeout(options.idleTimeoutMs);
    sql::setStatementTimeLimit(options.statementTimeLimitMs);
    sql::setLoopLimit(options.loopLimit);
    // The default check, against the users the engine knows. Login goes through m_authenticator,
    // which has the same form as what fileAuthenticator returns.
    m_authenticator = [this](const LoginInput &in) { checkLogin(in); };
    registerHandlers();
    registerSqlHandlers();
}

LarkServer::~LarkServer() = default;

bool LarkServer::start()
{
    // The reason lands in m_error first and is then wrapped with the folder's path, so the caller
    // finds one full message there.
    if (!initDataFolder(m_dataDir.absolutePath(), &m_error)) {
        m_error = QStringLiteral("Data folder %1: %2").arg(m_dataDir.absolutePath(), m_error);
        return false;
    }
    // Created before the ports open, since a client may call as soon as one is listening.
    m_engine = std::make_unique<sql::SqlEngine>(m_dataDir.absolutePath());
    if (!m_rpc.listenTcp(m_options.bind, m_options.tcpPort)) {
        m_error = QStringLiteral("TCP port %1: %2").arg(m_options.tcpPort).arg(m_rpc.listenError());
        return false;
    }
    if (!m_rpc.listenHttp(m_options.bind, m_options.httpPort)) {
        m_error = QStringLiteral("HTTP port %1: %2").arg(m_options.httpPort).arg(m_rpc.listenError());
        return false;
    }
    return true;
}

// Throws a remote error instead of handing out a null engine, so a handler that runs before start
// has succeeded fails with a message the client can show.
sql::SqlEngine &LarkServer::engine()
{
    if (!m_engine)
        throw Error(ErrorKind::Server, QStringLiteral("The server has no data folder open"));
    return *m_engine;
}

// Returns normally when the login is accepted and throws otherwise. The name is checked before the
// engine sees it, because it comes straight from the client.
void LarkServer::checkLogin(const LoginInput &in)
{
    if (!isValidAccountName(in.database))
        throw Error(ErrorKind::Server, QStringLiteral("Account set \"%1\" does not exist").arg(in.database));
    bool ok = false;
    try {
        ok = engine().checkLogin(in.database, in.userId, in.password);
    } catch (const sql::SqlError &e) {
        // Turned into the remote error type, as the other refusals of a login are.
        throw Error(ErrorKind::Server, e.message());
    }
    // One message for both cases, so the answer does not tell whether the user exists.
    if (!ok)
        throw Error(ErrorKind::Server, QStringLiteral("Wrong user or password"));
}

// Takes 1 to 64 characters: the first from the narrower class, then up to 63 more that may include
// a hyphen. "A-1" passes; "", "-A1" and "A.1" fail.
bool LarkServer::isValidAccountName(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_\\-]{0,63}$"));
    return re.match(name).hasMatch();
}

// Builds a check against a text file with one user per line: the name, one space and the SHA-256
// of the password in hex. The file is read anew at each login, so an edit takes effect without a
// restart.
Authenticator LarkServer::fileAuthenticator(const QString &usersFile, const QDir &dataDir)
{
    return [usersFile, dataDir](const LoginInput &in) {
        if (!isValidAccountName(in.database) || !QFile::exists(dataDir.filePath(in.database + QStringLiteral(".db"))))
            throw Error(ErrorKind::Server, QStringLiteral("Account set \"%1\" does not exist").arg(in.database));
        QFile f(usersFile);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            throw Error(ErrorKind::Server, QStringLiteral("Cannot read the user file"));
        const QByteArray hash = QCryptographicHash::hash(in.password.toUtf8(), QCryptographicHash::Sha256).toHex();
        while (!f.atEnd()) {
            const QList<QByteArray> parts = f.readLine().trimmed().split(' ');
            // Lines that do not split into exactly two parts are skipped, so a name cannot hold a
            // space, and two spaces between name and hash make three parts. A wrong hash does not
            // end the search: with two lines for one user, either password is accepted.
            if (parts.size() == 2 && QString::fromUtf8(parts[0]).compare(in.userId, Qt::CaseInsensitive) == 0
                && parts[1].toLower() == hash)
                return;
        }
        throw Error(ErrorKind::Server, QStringLiteral("Wrong user or password"));
    };
}

// Reaches the logged-in sessions of every account set, not just the user's own; except is the
// session the event is about.
void LarkServer::announce(const QUuid &except, const QString &operation, const QString &userId)
{
    for (remote::Session *s : m_rpc.sessions())
        if (s->loggedIn && s->clientId != except)
            m_rpc.postEvent(s->clientId, kAppEvent, operation, {{QStringLiteral("vUserID"), Value::string(userId)}});
}

// Stock held by the bills a client was editing ends with its session, so a
// client that crashed or lost its line leaves nothing held.
void LarkServer::releaseHeldStock(const remote::Session &s)
{
    // Tests m_engine itself because engine() would throw, and the release also runs for sessions
    // that drop without ever having logged in.
    if (!s.loggedIn || s.accountSet.isEmpty() || !m_engine)
        return;
    try {
        // Two statements in one batch, each with its own parameter, hence the same client id
        // twice. The rows are found by session id, so the user's other sessions keep their stock.
        m_engine->account(s.accountSet)->execute(QStringLiteral("DELETE FROM InventoryCur WHERE ClientID = :P1\n"
                                                                "DELETE FROM InventoryCurRag WHERE ClientID = :P2"),
                                                 {s.clientId.toString(), s.clientId.toString()});
    } catch (const std::exception &e) {
        // Logged and not passed on, so that a failed release does not keep Logout or the drop
        // callback from their remaining steps.
        qWarning("larksrv: held stock of %s not released: %s", qPrintable(s.clientId.toString()), e.what());
    }
}

void LarkServer::registerHandlers()
{
    for (const auto &op : kLoginScreenOps)
        m_rpc.allowBeforeLogin(QString::fromLatin1(op[0]), QString::fromLatin1(op[1]));

    m_rpc.registerHandler(QStringLiteral("QmRemoteDataModule"), QStringLiteral("Hello"), [](CallContext &) {},
                          Access::BeforeLogin);
    const auto echo = [](CallContext &c) { c.setResult(Value::string(c.string(QStringLiteral("vMsg")))); };
    // The test operations and the server's own paths are for a manager.
    m_rpc.registerHandler(kLogin, QStringLiteral("TestDelay"), echo, Access::Manager);
    m_rpc.registerHandler(kDB, QStringLiteral("TestDelay"), echo, Access::Manager);
    // The long-job smoke test: runs on a pool thread and reports its steps as AsyncEvent messages.
    m_rpc.registerJob(kLogin, QStringLiteral("TestDelay2"), [](remote::JobContext &job) {
        const QString msg = job.param(QStringLiteral("vMsg")).toString();
        // For the message "x" the steps read "x 1/3", "x 2/3" and "x 3/3", with 20 ms before each,
        // and the result is "x" again.
        for (int step = 1; step <= 3; ++step) {
            QThread::msleep(20);
            job.progress(QStringLiteral("%1 %2/3").arg(msg).arg(step));
        }
        job.setResult(Value::string(msg));
    }, Access::Manager);
    m_rpc.registerHandler(kLogin, QStringLiteral("TestSession"), [](CallContext &c) {
        c.setResult(Value::variant(Value::string(c.session.clientId.toString())));
    }, Access::BeforeLogin);
    m_rpc.registerHandler(kLogin, QStringLiteral("GetDate"), [](CallContext &c) { c.setResult(Value::dateTime(now())); },
                          Access::BeforeLogin);
    m_rpc.registerHandler(kDB, QStringLiteral("GetServerTime"), [](CallContext &c) { c.setResult(Value::dateTime(now())); });
    m_rpc.registerHandler(kLogin, QStringLiteral("GetServiceFileName"), [](CallContext &c) {
        c.setResult(Value::string(QCoreApplication::applicationFilePath()));
    }, Access::Manager);
    m_rpc.registerHandler(kLogin, QStringLiteral("LoginInit"), [](CallContext &c) {
        // The client runs on the server machine when it comes over loopback.
        c.session.hostName = c.string(QStringLiteral("vHostName"));
        c.setResult(Value::boolean(QHostAddress(c.session.peerAddress).isLoopback()));
    }, Access::BeforeLogin);

    // Open before login, and may also be called again on a session that is already logged in; the
    // new account set, user and right then replace the old ones.
    m_rpc.registerHandler(kLogin, QStringLiteral("Login"), [this](CallContext &c) {
        LoginInput in{c.string(QStringLiteral("vDatabase")), c.string(QStringLiteral("vUserId")),
                      c.string(QStringLiteral("vPassWord")), c.string(QStringLiteral("vCompany")),
                      c.string(QStringLiteral("vVerName")), c.string(QStringLiteral("vHostName")),
                      c.string(QStringLiteral("vHostID"))};
        // Throws when the login is refused. Nothing of the session has changed by then, so a
        // failed attempt leaves an earlier login as it was.
        m_authenticator(in);
        // Whoever let the user in, the session works on this account set from now on.
        try {
            // Opens the account set while the session is still untouched, so one that cannot be
            // opened fails the login and not some later call.
            engine().account(in.database);
        } catch (const sql::SqlError &e) {
            throw Error(ErrorKind::Server, e.message());
        }
        // Read before the flag is set below: a repeated login on the same session is not announced
        // a second time.
        const bool wasLoggedIn = c.session.loggedIn;
        c.session.loggedIn = true;
        c.session.accountSet = in.database;
        c.session.userId = in.userId;
        c.session.hostName = in.hostName;
        c.session.data.insert(QStringLiteral("LoginTime"), QDateTime::currentDateTime());
        // Worked out afresh at each login for this user in this account set, so a right held in
        // the previous account set does not carry over.
        c.session.manager = hasManagerRight(m_dataDir, in.database, in.userId);
        noteLogin(c.session);
        if (!wasLoggedIn)
            announce(c.session.clientId, QStringLiteral("UserLogin"), in.userId);
        c.setResult(Value::string(in.userId));
    }, Access::BeforeLogin);
    m_rpc.registerHandler(kLogin, QStringLiteral("Logout"), [this](CallContext &c) {
        // The order matters: the release needs loggedIn and accountSet, and the announcement needs
        // userId, so the fields are cleared only after these calls. The session itself stays and
        // can log in again.
        releaseHeldStock(c.session);
        announce(c.session.clientId, QStringLiteral("UserLogout"), c.session.userId);
        noteLogout(c.session);
        c.session.loggedIn = false;
        c.session.manager = false;
        c.session.userId.clear();
        c.session.accountSet.clear();
    });
    // After a proper Logout, loggedIn is false here, so the release returns at once and UserLogout
    // is not sent twice.
    m_rpc.onSessionDropped = [this](remote::Session &s) {
        releaseHeldStock(s);
        noteLogout(s);
        if (s.loggedIn)
            announce(s.clientId, QStringLiteral("UserLogout"), s.userId);
    };

    // The receiver is chosen by the form of vUserTo: empty means everyone, a session id means that
    // one session, and any other text is taken as a user id.
    m_rpc.registerHandler(kChat, QStringLiteral("Talk"), [this](CallContext &c) {
        const QString to = c.string(QStringLiteral("vUserTo")).trimmed();
        // Built once per call, so all receivers of one message get the same vIdenGuid.
        const remote::ParamList params{{QStringLiteral("vUserFrom"), Value::string(c.session.userId)},
                                       {QStringLiteral("vMsg"), c.param(QStringLiteral("vMsg"))},
                                       {QStringLiteral("vIdenGuid"), Value::string(QUuid::createUuid().toString())}};
        if (to.isEmpty()) {
            // Goes to all logged-in sessions whatever their account set, the sender's own
            // included.
            for (remote::Session *s : m_rpc.sessions())
                if (s->loggedIn)
                    m_rpc.postEvent(s->clientId, kAppEvent, QStringLiteral("ServerMessage"), params);
            return;
        }
        // QUuid is null for text that is not a GUID, which is how a user id such as "anna" is told
        // from a session id.
        const QUuid target(to);
        if (target.isNull()) {
            // An operator of the sender's account set, on each session he is
            // logged in with; one who is not logged in reads his inbox later.
            for (remote::Session *s : m_rpc.sessions())
                if (s->loggedIn && s->userId.compare(to, Qt::CaseInsensitive) == 0
                    && s->accountSet.compare(c.session.accountSet, Qt::CaseInsensitive) == 0)
                    m_rpc.postEvent(s->clientId, kAppEvent, QStringLiteral("ServerMessage"), params);
            return;
        }
        // Unlike an absent user, an absent session is an error, and so is one that is connected
        // but not logged in.
        remote::Session *s = m_rpc.findSession(target);
        if (!s || !s->loggedIn)
            throw Error(ErrorKind::Server, QStringLiteral("No connected session %1").arg(to));
        m_rpc.postEvent(s->clientId, kAppEvent, QStringLiteral("ServerMessage"), params);
    });

    // The connected sessions, one row each; the server serves one company,
    // so the caller's company value selects nothing.
    m_rpc.registerHandler(kDB, QStringLiteral("GetUserClient"), [this](CallContext &c) {
        // Maps data name to display name. Keys are stored in lower case and looked up the same
        // way, so a login typed as "DEMO" finds the entry "Demo".
        QHash<QString, QString> accountNames;
        const db::DataPacket accounts = engine().accountInfo();
        const int dataName = accounts.fieldIndex(QStringLiteral("DataName"));
        const int acName = accounts.fieldIndex(QStringLiteral("AcName"));
        // If either column is missing its index is negative and the map stays empty; the sessions
        // are still listed, with an empty AccName.
        for (const auto &row : accounts.rows)
            if (dataName >= 0 && acName >= 0)
                accountNames.insert(row[size_t(dataName)].toString().toLower(), row[size_t(acName)].toString());
        db::DataPacket out;
        auto text = [](const char *name, int size) { return db::FieldDef{QLatin1String(name), db::FieldType::WideString, size}; };
        auto time = [](const char *name) { return db::FieldDef{QLatin1String(name), db::FieldType::DateTime}; };
        out.fields = {text("ClientAddress", 50), text("HostName", 100), text("AccName", 100), text("DataName", 50),
                      text("UserID", 20),        time("LoginTime"),    time("LastAccessed"),  text("ClientID", 38)};
        for (const remote::Session *s : m_rpc.sessions()) {
            if (!s->loggedIn)
                continue;
            // Falls back to the time the session was created when no login time was noted.
            const QDateTime login = s->data.value(QStringLiteral("LoginTime"), s->created).toDateTime();
            // The values must follow the order of out.fields above, as nothing but the position
            // ties a value to its column.
            out.rows.push_back({db::Variant(s->peerAddress), db::Variant(s->hostName),
                                db::Variant(accountNames.value(s->accountSet.toLower())), db::Variant(s->accountSet),
                                db::Variant(s->userId), db::Variant::fromDateTime(login),
                                db::Variant::fromDateTime(s->lastAccess), db::Variant(s->clientId.toString())});
        }
        c.setResult(Value::binary(db::encodePacket(out)));
    });

    registerAccountAdmin(*this);
    registerFileStore(*this, m_options.scrambleKey);
}

} // namespace larksrv
