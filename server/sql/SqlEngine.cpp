#include "server/sql/SqlEngine.h"

#include "server/sql/SqlError.h"

#include <QCryptographicHash>
#include <QDir>

namespace sql {

SqlEngine::SqlEngine(QString dataDir, const ProcedureRegistry &procedures)
    : m_dataDir(std::move(dataDir)), m_procedures(procedures)
{
}

std::shared_ptr<AccountSet> SqlEngine::account(const QString &name)
{
    std::lock_guard lock(m_mutex);
    const QString key = name.toLower();
    auto it = m_accounts.find(key);
    if (it != m_accounts.end())
        return *it;
    std::shared_ptr<AccountSet> acc = AccountSet::open(m_dataDir, name, m_procedures);
    m_accounts.insert(key, acc);
    return acc;
}

db::DataPacket SqlEngine::accountInfo()
{
    // Every account set has the catalogue attached; any open one reads it.
    std::shared_ptr<AccountSet> any;
    {
        std::lock_guard lock(m_mutex);
        if (!m_accounts.isEmpty())
            any = *m_accounts.begin();
    }
    if (!any) {
        QDir dir(m_dataDir);
        for (const QString &f : dir.entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name)) {
            const QString n = f.chopped(3);
            if (n.compare(QLatin1String("AccMaster"), Qt::CaseInsensitive) != 0) {
                any = account(n);
                break;
            }
        }
    }
    if (!any)
        throw SqlError(QStringLiteral("The data folder has no account set"));
    return any->selectNative(QStringLiteral(
        "SELECT DataName, AcName, Acremark, UserCheck, AcServer, VerName, Company, BuildTime, SyncMyShop "
        "FROM AccMaster.AccountInfo ORDER BY IdenCol"));
}

db::DataPacket SqlEngine::userInfo(const QString &accountName)
{
    return account(accountName)->selectNative(
        QStringLiteral("SELECT UserID, UserName, IsStop FROM UserInfo ORDER BY UserID"));
}

bool SqlEngine::checkLogin(const QString &accountName, const QString &userId, const QString &password)
{
    const db::DataPacket p = account(accountName)->selectNative(
        QStringLiteral("SELECT PassWord, IsStop FROM UserInfo WHERE UserID = ?"), {userId});
    if (p.rows.size() != 1 || p.rows[0][1].toBool())
        return false;
    return p.rows[0][0].toString().compare(passwordHash(password), Qt::CaseInsensitive) == 0;
}

QString passwordHash(const QString &password)
{
    const QByteArray b64 = password.toUtf8().toBase64();
    QByteArray lines;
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
                                             const std::vector<db::Variant> &params, int maxRecords, int *rows)
{
    check(provider);
    return m_account.getRecordsEncoded(commandText, params, maxRecords, m_session, rows);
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
    return m_account.getRecords(commandText, params, 1, m_session);
}

db::Variant SqlProvider::AS_DataRequest(const QString &provider, const db::Variant &)
{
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
    m_account.applyUpdates({delta}, m_session);
}

db::DataPacket SqlProvider::QueryMetaData(const QString &commandText)
{
    return m_account.queryMetaData(commandText);
}

}  // namespace sql
