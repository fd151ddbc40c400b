#pragma once

#include "server/store/AccountSet.h"
#include "server/sql/Procedures.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <vector>

namespace sql {

// The data folder of the server: the catalogue and the account sets it lists.
// Each account set has a pool of connections; a call borrows one for its
// duration, so that calls of different sessions read side by side.
class SqlEngine {
public:
    explicit SqlEngine(QString dataDir, const ProcedureRegistry &procedures = standardProcedures());

    const QString &dataDir() const { return m_dataDir; }

    // A connection of the account set for one call, back in the pool when the
    // last copy goes; use it on one thread at a time. Its statements stop at
    // the time limit (statementTimeLimit) counted from here. Throws SqlError
    // when the account set does not exist.
    // A save's connection leaves reading the schema to the save's transaction
    // (AccountSet::beginCall).
    std::shared_ptr<AccountSet> account(const QString &name, bool forSave = false);

    // The write lock the connections of an account set share, for work on
    // its file that goes around them (restore, upgrade, drop): held, no
    // write of the server's runs on the file, and the writes that come
    // meanwhile wait for their turn instead of for SQLite's lock.
    std::shared_ptr<WriteLock> writeLock(const QString &name);
    // The account set's file goes: its kept connections are closed, and
    // those lent out close as they come back.
    void forget(const QString &name);
    // The account sets whose files lie in the data folder.
    QStringList accountSetNames() const;

    // GetAccountInfo: the catalogue's account sets (DataName, AcName,
    // Acremark, UserCheck, BuildTime, SyncMyShop, ...).
    db::DataPacket accountInfo();
    // GetUserinfo: the users of an account set (UserID, UserName, IsStop),
    // without their password hashes.
    db::DataPacket userInfo(const QString &accountName);
    // Login: whether the user exists, is not stopped and the password's hash
    // equals the stored one.
    bool checkLogin(const QString &accountName, const QString &userId, const QString &password);

private:
    struct Pool;

    QString m_dataDir;
    const ProcedureRegistry &m_procedures;
    std::mutex m_mutex;
    QHash<QString, std::shared_ptr<Pool>> m_pools;
};

// Held while work writes account sets' files on connections of its own
// (restore, upgrade, drop): the server's writes of those account sets wait
// for it in their line, as they wait for each other, where SQLite's lock would
// have them give up after its busy wait with "Lock request time out period
// exceeded."; a save under way ends before the work begins. The account sets
// are taken in the order of their names, so that two such works never wait
// for each other crosswise.
class WritesHeld {
public:
    WritesHeld(SqlEngine &engine, QStringList names);
    ~WritesHeld();
    WritesHeld(const WritesHeld &) = delete;
    WritesHeld &operator=(const WritesHeld &) = delete;

private:
    std::vector<std::shared_ptr<WriteLock>> m_held;
};

// The stored form of a password: MD5 (upper-case hex) of the Base64 text of its
// UTF-8 bytes, written in lines of 76 characters each ended by CR LF.
QString passwordHash(const QString &password);

// The provider operations of QmDBSrv (IAppServer) for the provider "DSPDBSrv".
class SqlProvider {
public:
    static const QString &providerName();

    explicit SqlProvider(AccountSet &account, SqlSession session = {})
        : m_account(account), m_session(std::move(session)) {}

    QStringList AS_GetProviderNames() const { return {providerName()}; }
    // SQL text and parameters in, a data packet with field definitions out;
    // maxRecords < 0 reads all rows, 0 only the fields.
    db::DataPacket AS_GetRecords(const QString &provider, const QString &commandText,
                                 const std::vector<db::Variant> &params, int maxRecords = -1);
    // AS_GetRecords as it travels (AccountSet::getRecordsEncoded).
    QByteArray AS_GetRecordsEncoded(const QString &provider, const QString &commandText,
                                    const std::vector<db::Variant> &params, int maxRecords, int *rows,
                                    const PartSink &parts = {});
    // Commands and batches; returns the rows changed.
    int AS_Execute(const QString &provider, const QString &commandText, const std::vector<db::Variant> &params);
    // One row, by the SELECT the client sends.
    db::DataPacket AS_RowRequest(const QString &provider, const QString &commandText,
                                 const std::vector<db::Variant> &params);
    // The provider has no custom data requests: the answer is NULL.
    db::Variant AS_DataRequest(const QString &provider, const db::Variant &data);
    // Parameters are positional and typed by their values: none to describe.
    std::vector<db::Variant> AS_GetParams(const QString &provider) const;
    // One dataset's delta, in its own transaction.
    void AS_ApplyUpdates(const QString &provider, const DeltaToApply &delta);
    db::DataPacket QueryMetaData(const QString &commandText);

private:
    void check(const QString &provider) const;

    AccountSet &m_account;
    SqlSession m_session;
};

}  // namespace sql
