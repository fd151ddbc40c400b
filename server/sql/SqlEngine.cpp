/*
 * Lends out database connections by account set name and answers the catalogue, user and login
 * queries through them. Pools are found by lower-case name under m_mutex, while a pool's own mutex
 * guards its idle connections; the two are not held together. A call to account() takes an idle
 * connection or opens one, and the returned pointer's deleter puts it back or closes it. The
 * provider methods check the provider's name and pass the work to the AccountSet they were given.
 */
#include "server/sql/SqlEngine.h"

#include "server/sql/SqlError.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace sql {

// The registry is kept by reference and must outlive the engine.
SqlEngine::SqlEngine(QString dataDir, const ProcedureRegistry &procedures)
    : m_dataDir(std::move(dataDir)), m_procedures(procedures)
{
}

namespace {
// Connections kept open per account set between calls: as many as the
// server's workers run calls at once (32). Opening one costs far more than a
// save (the catalogue attached, the functions and checks installed, the
// schema read), and with fewer kept a busy server closed and opened
// connections on every round of calls.
constexpr size_t kIdleConnections = 32;
}  // namespace

// Held by shared_ptr because lent connections keep their pool alive through their deleters, even
// after forget() has taken it from the table.
struct SqlEngine::Pool {
    // The name as first asked for, which opens the file; the table's key is its lower-case form.
    QString name;
    std::shared_ptr<WriteLock> writeLock = std::make_shared<WriteLock>();
    std::mutex mutex;
    std::vector<std::unique_ptr<AccountSet>> idle;
    bool forgotten = false;  // the file went: no connection is kept
};

// Makes the pool if there is none yet, without opening the file, so that connections opened later
// through this pool share the very lock handed out here.
std::shared_ptr<WriteLock> SqlEngine::writeLock(const QString &name)
{
    const QString key = name.toLower();
    std::lock_guard lock(m_mutex);
    std::shared_ptr<Pool> &pool = m_pools[key];
    if (!pool) {
        pool = std::make_shared<Pool>();
        pool->name = name;
    }
    return pool->writeLock;
}

// Takes the pool out of the table first, then marks it, so that connections still lent out find
// the mark when they return. An unknown name changes nothing.
void SqlEngine::forget(const QString &name)
{
    std::shared_ptr<Pool> pool;
    {
        std::lock_guard lock(m_mutex);
        pool = m_pools.take(name.toLower());
    }
    if (!pool)
        return;
    // Declared outside the block below, so the connections close after the pool's mutex is
    // released and a returning call need not wait for that.
    std::vector<std::unique_ptr<AccountSet>> closing;
    {
        std::lock_guard lock(pool->mutex);
        pool->forgotten = true;
        closing.swap(pool->idle);
    }
}

QStringList SqlEngine::accountSetNames() const
{
    QStringList names;
    // Reads the folder anew on each call. AccMaster is left out because it is the catalogue, not
    // an account set.
    for (const QFileInfo &f : QDir(m_dataDir).entryInfoList({QStringLiteral("*.db")}, QDir::Files))
        if (f.completeBaseName().compare(QLatin1String("AccMaster"), Qt::CaseInsensitive) != 0
            && isAccountSetName(f.completeBaseName()))
            names << f.completeBaseName();
    return names;
}

WritesHeld::WritesHeld(SqlEngine &engine, QStringList names)
{
    // Sorting ignores case as the pools' keys do; otherwise "b" and "B" could be placed
    // differently by two callers and break the common order.
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (const QString &n : std::as_const(names)) {
        std::shared_ptr<WriteLock> lock = engine.writeLock(n);
        lock->lock();
        // Sharing ownership keeps the lock alive until the destructor, even if forget() drops the
        // pool in between.
        m_held.push_back(std::move(lock));
    }
}

WritesHeld::~WritesHeld()
{
    for (auto it = m_held.rbegin(); it != m_held.rend(); ++it)
        (*it)->unlock();
}

std::shared_ptr<AccountSet> SqlEngine::account(const QString &name, bool forSave)
{
    const QString key = name.toLower();
    std::shared_ptr<Pool> pool;
    {
        std::lock_guard lock(m_mutex);
        // value() does not insert, so asking for an unknown name leaves the table as it was.
        pool = m_pools.value(key);
    }
    std::unique_ptr<AccountSet> acc;
    if (pool) {
        std::lock_guard lock(pool->mutex);
        // The connection returned last is lent first.
        if (!pool->idle.empty()) {
            acc = std::move(pool->idle.back());
            pool->idle.pop_back();
        }
    } else {
        auto fresh = std::make_shared<Pool>();
        fresh->name = name;
        std::lock_guard lock(m_mutex);
        // Looked up again because another thread may have listed a pool since the first look; that
        // one is preferred to the fresh one.
        pool = m_pools.value(key);
        if (!pool)
            pool = fresh;
    }
    // Opening happens with neither mutex held, so a slow open does not hold up other calls. If it
    // throws, the name is not listed.
    if (!acc)
        acc = AccountSet::open(m_dataDir, pool->name, m_procedures, pool->writeLock, true);
    {
        // Listed once a connection opened: a name that opens nothing is no account set.
        std::lock_guard lock(m_mutex);
        if (!m_pools.contains(key))
            m_pools.insert(key, pool);
    }
    // Done while `acc` still owns the connection: should beginCall throw, the connection is closed
    // and not returned to the pool.
    acc->beginCall(statementTimeLimit(), forSave);
    return std::shared_ptr<AccountSet>(acc.release(), [pool](AccountSet *a) {
        a->endCall();
        // Declared before the lock, so a connection that is not kept closes after the mutex is
        // released. With 32 idle already, the 33rd to return closes here.
        std::unique_ptr<AccountSet> back(a);
        std::lock_guard lock(pool->mutex);
        if (!pool->forgotten && pool->idle.size() < kIdleConnections)
            pool->idle.push_back(std::move(back));
    });
}

db::DataPacket SqlEngine::accountInfo()
{
    // Every account set has the catalogue attached; any open one reads it.
    QString any;
    {
        std::lock_guard lock(m_mutex);
        if (!m_pools.isEmpty())
            any = (*m_pools.begin())->name;
    }
    if (any.isEmpty()) {
        QDir dir(m_dataDir);
        for (const QString &f : dir.entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name)) {
            // Cuts off the three characters of ".db".
            const QString n = f.chopped(3);
            if (n.compare(QLatin1String("AccMaster"), Qt::CaseInsensitive) != 0) {
                any = n;
                break;
            }
        }
    }
    if (any.isEmpty())
        throw SqlError(QStringLiteral("The data folder has no account set"));
    // The borrowed connection lasts to the end of this statement, so it returns to the pool once
    // the rows are read.
    return account(any)->selectNative(QStringLiteral(
        "SELECT DataName, AcName, Acremark, UserCheck, AcServer, VerName, Company, BuildTime, SyncMyShop "
        "FROM AccMaster.AccountInfo ORDER BY IdenCol"));
}

db::DataPacket SqlEngine::userInfo(const QString &accountName)
{
    return account(accountName)->selectNative(
        QStringLiteral("SELECT UserID, UserName, IsStop FROM main.UserInfo ORDER BY UserID"));
}

bool SqlEngine::checkLogin(const QString &accountName, const QString &userId, const QString &password)
{
    // The user's id goes in as a parameter, not as part of the SQL text.
    const db::DataPacket p = account(accountName)->selectNative(
        QStringLiteral("SELECT PassWord, IsStop FROM main.UserInfo WHERE UserID = ?"), {userId});
    // An unknown user gives no row and a stopped one has IsStop set; both get the same plain
    // false, with no hint of which it was.
    if (p.rows.size() != 1 || p.rows[0][1].toBool())
        return false;
    // The hash is hexadecimal text, so case carries no meaning.
    return p.rows[0][0].toString().compare(passwordHash(password), Qt::CaseInsensitive) == 0;
}

QString passwordHash(const QString &password)
{
    const QByteArray b64 = password.toUtf8().toBase64();
    QByteArray lines;
    // A line of exactly 76 characters gets CR LF even when it is the last; a shorter one gets
    // none. A password of 57 bytes makes 76 characters and one CR LF; 60 bytes make 80, thus 76,
    // CR LF and 4 more. Stored hashes depend on these bytes, so the layout must not change.
    for (qsizetype i = 0; i < b64.size(); i += 76) {
        const QByteArray line = b64.mid(i, 76);
        lines += line;
        if (line.size() == 76)
            lines += "\r\n";
    }
    return QString::fromLatin1(QCryptographicHash::hash(lines, QCryptographicHash::Md5).toHex().toUpper());
}

const QString &SqlProvider::providerName()
{
    static const QString name = QStringLiteral("DSPDBSrv");
    return name;
}

// Called first by the operations that take a provider name, so a wrong name throws before the
// account set is touched. Case is ignored.
void SqlProvider::check(const QString &provider) const
{
    if (provider.compare(providerName(), Qt::CaseInsensitive) != 0)
        throw SqlError(QStringLiteral("Provider not found: %1").arg(provider));
}

db::DataPacket SqlProvider::AS_GetRecords(const QString &provider, const QString &commandText,
                                          const std::vector<db::Variant> &params, int maxRecords)
{
    check(provider);
    return m_account.getRecords(commandText, params, maxRecords, m_session);
}

QByteArray SqlProvider::AS_GetRecordsEncoded(const QString &provider, const QString &commandText,
                                             const std::vector<db::Variant> &params, int maxRecords, int *rows,
                                             const PartSink &parts)
{
    check(provider);
    return m_account.getRecordsEncoded(commandText, params, maxRecords, m_session, rows, parts);
}

int SqlProvider::AS_Execute(const QString &provider, const QString &commandText, const std::vector<db::Variant> &params)
{
    check(provider);
    return m_account.execute(commandText, params, m_session);
}

db::DataPacket SqlProvider::AS_RowRequest(const QString &provider, const QString &commandText,
                                          const std::vector<db::Variant> &params)
{
    check(provider);
    // The limit of 1 caps the answer at one row, however many the SELECT would match.
    return m_account.getRecords(commandText, params, 1, m_session);
}

db::Variant SqlProvider::AS_DataRequest(const QString &provider, const db::Variant &)
{
    // The name is checked even though the answer is fixed, so a wrong provider fails here as in
    // the other operations.
    check(provider);
    return {};
}

std::vector<db::Variant> SqlProvider::AS_GetParams(const QString &provider) const
{
    check(provider);
    return {};
}

void SqlProvider::AS_ApplyUpdates(const QString &provider, const DeltaToApply &delta)
{
    check(provider);
    // applyUpdates takes a list of deltas; this passes a list of one.
    m_account.applyUpdates({delta}, m_session);
}

db::DataPacket SqlProvider::QueryMetaData(const QString &commandText)
{
    return m_account.queryMetaData(commandText);
}

}  // namespace sql
