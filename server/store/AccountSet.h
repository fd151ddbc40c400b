#pragma once

#include "platform/db/DataPacket.h"
#include "server/sql/SqlTranslator.h"
#include "server/store/WriteLock.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sql {

class ProcedureRegistry;
class StatementCache;

// Takes a large result's leading bytes as they are ready; false stops the read.
using PartSink = std::function<bool(QByteArrayView)>;

// Who runs a call: the operation log and the procedures read it.
struct SqlSession {
    QString userId;
    QString hostName;
    QString clientId;
    // The catalogue (AccMaster: the account-set list) is shared by every
    // account set; only a manager's session may change it through SQL.
    bool catalogueWritable = true;
    // The other sessions logged in to the same account set when the call came.
    int otherSessions = 0;
};

// One dataset's changes of an apply call, as the client fills its DeltaToApply.
struct DeltaToApply {
    QString providerName;
    QString dataName;
    QString dataAlias;
    QString commandText;
    QString keyField;     // "a,b," or "a;b;"
    QString updateField;  // when not empty, the only columns an update writes
    QString joinField;
    db::DataDelta delta;
};

// The bill arguments of ApplyUpdatesEx.
struct BillApply {
    QString billName;
    QString billGuid;
    QString billNo;
    QString itemBh;
    QString ckbh;
    QString billTitle;
    // The checks the bill's window passed without asking, for the rules to
    // hold again (StoreHooks::billRechecks); empty: none.
    QString recheck;
};

// One connection to an account set: its SQLite file with the catalogue
// attached as AccMaster. Every operation takes the connection's lock, so one
// AccountSet may serve several sessions; the server keeps several per account
// set (SqlEngine) so that reads run side by side, and they share one write
// lock so that writes run one at a time. A path that writes takes the write
// lock first and the connection's lock after it, never the other way: a
// thread holding the connection while it waited for the write lock would
// wait for ever on a writer that still has the connection to take.
class AccountSet {
public:
    // Throws SqlError when the account set does not exist or cannot be opened.
    // Connections of one account set share `writeLock`; a connection of the
    // server's pool, used by one thread at a time, opens without SQLite's own
    // per-call mutex (`pooled`).
    static std::unique_ptr<AccountSet> open(const QString &dataDir, const QString &name,
                                            const ProcedureRegistry &procedures,
                                            std::shared_ptr<WriteLock> writeLock = {},
                                            bool pooled = false);
    ~AccountSet();
    AccountSet(const AccountSet &) = delete;
    AccountSet &operator=(const AccountSet &) = delete;

    const QString &name() const { return m_name; }

    // AS_GetRecords: the first result set of the batch (an empty packet when
    // there is none). maxRows < 0 reads all rows.
    db::DataPacket getRecords(const QString &tsql, const std::vector<db::Variant> &params, int maxRows = -1,
                              const SqlSession &session = {});
    // getRecords as it travels: the packet encoded (db::encodePacket) straight
    // from the statement, without the rows in memory; `rows` (may be null) gets
    // their count. `parts`, when given, is handed the packet's leading bytes
    // as its blocks close; when it returns false the read stops with an error.
    QByteArray getRecordsEncoded(const QString &tsql, const std::vector<db::Variant> &params, int maxRows,
                                 const SqlSession &session, int *rows, const PartSink &parts = {});
    // AS_Execute: runs the batch in one transaction; returns the rows changed.
    int execute(const QString &tsql, const std::vector<db::Variant> &params, const SqlSession &session = {});
    // QueryMetaData: the fields of the first result set, without rows.
    db::DataPacket queryMetaData(const QString &tsql);

    // ApplyUpdates: every delta in one transaction, in array order. The
    // identities the new rows were numbered with go to `applied` (may be null).
    // `procedure` (ApplyUpdatesExec), when given, runs after the deltas in
    // the same transaction, before the commit hooks; an unknown name fails
    // the whole save.
    void applyUpdates(std::vector<DeltaToApply> deltas, const SqlSession &session = {},
                      std::vector<db::AppliedValue> *applied = nullptr, const QString &procedure = {});
    // ApplyUpdatesEx: as applyUpdates, numbering a header whose BillNo is "NEW"
    // and writing the operation log; returns the bill number saved.
    QString applyUpdatesEx(std::vector<DeltaToApply> deltas, const BillApply &bill, const SqlSession &session = {},
                           std::vector<db::AppliedValue> *applied = nullptr);

    // GetBillNo: the next number of a bill kind (No_BillID) for its table;
    // `take` keeps it as given, in the caller's transaction.
    QString nextBillNo(const QString &billName, const QString &billTable, double date, const QString &itemBh,
                       const QString &ckbh, int taxType, bool take = false);

    // Log and TaskLog: one row of the operation log (QmSysLog).
    void writeLog(const QString &desc, const QString &type, const QString &module, const QString &billNo,
                  const QString &linkGuid, const QString &actionTask, const SqlSession &session);

    // For procedures written in C++: SQLite SQL as written, with bound values.
    db::DataPacket selectNative(const QString &sqliteSql, const std::vector<db::Variant> &params = {});
    int execNative(const QString &sqliteSql, const std::vector<db::Variant> &params = {});

    // A procedure's answer as a call of "Execute Name args" gets it.
    QByteArray procedureEncoded(const QString &name, const std::vector<db::Variant> &args, const SqlSession &session);

    // Held around a write of many rows: the connection keeps the pages the
    // write touches in memory until it commits instead of spilling them to
    // the log half-written, and goes back to its usual cache after.
    class LargeWrite {
    public:
        explicit LargeWrite(AccountSet &account, bool large = true);
        ~LargeWrite();
        LargeWrite(const LargeWrite &) = delete;
        LargeWrite &operator=(const LargeWrite &) = delete;

    private:
        AccountSet *m_account = nullptr;
    };
    // Rows from which on a save counts as a large write.
    static constexpr size_t kLargeWriteRows = 10000;

    // The commit hooks of the procedures (posting), inside the open transaction.
    void runCommitHooks(const SqlSession &session);

    const ProcedureRegistry &procedures() const { return m_procedures; }
    const SchemaInfo &schema();
    bool tableExists(const QString &table);
    sqlite3 *handle() const { return m_db; }
    // Statements the connection keeps from one call to the next (posting's).
    StatementCache &statements();
    std::recursive_mutex &mutex() { return m_mutex; }
    // Held around every write transaction of the account set; taken before
    // mutex(), never while holding it.
    WriteLock &writeLock() { return *m_writeLock; }

    // A call of the server begins on this connection: the schema others
    // changed meanwhile is read again, and its statements are stopped once
    // they run longer than `timeLimitMs` (0: no limit) in all. A save's call
    // (`schemaInSave`) reads the schema's version in the save's own
    // transaction instead, where the read takes no lock of its own: such a
    // call goes straight to applyUpdates or applyUpdatesEx.
    void beginCall(int timeLimitMs, bool schemaInSave = false);
    void endCall() { m_deadline = 0; }
    qint64 deadline() const { return m_deadline; }
    const QString &sessionUser() const { return m_sessionUser; }
    const QString &sessionHost() const { return m_sessionHost; }
    bool mayManage() const { return m_catalogueWritable; }

private:
    struct RunResult {
        std::optional<db::DataPacket> packet;
        std::optional<QByteArray> encoded;
        int encodedRows = 0;
        int changes = 0;
    };
    enum class Rows { None, Packet, Encoded };
    // A procedure's statement: the one kept from an earlier call of the same
    // text, or one of its own while that one is still stepping further out.
    // Reset on every way out, so that no read stays open past the call.
    class ProcedureStatement {
    public:
        ProcedureStatement(AccountSet &acc, const QString &sql);
        ~ProcedureStatement();
        ProcedureStatement(const ProcedureStatement &) = delete;
        ProcedureStatement &operator=(const ProcedureStatement &) = delete;
        sqlite3_stmt *s = nullptr;

    private:
        sqlite3_stmt *m_own = nullptr;
    };
    AccountSet(sqlite3 *db, QString name, const ProcedureRegistry &procedures);
    RunResult runBatch(const QString &tsql, const std::vector<db::Variant> &params, Rows wantRows, int maxRows,
                       const SqlSession &session, const PartSink &parts = {});
    struct ApplyPlan;
    std::shared_ptr<ApplyPlan> applyPlan(const DeltaToApply &d, bool returnIdentities);
    void applyDelta(DeltaToApply &d, int index, std::vector<db::AppliedValue> *applied);
    // Begins a transaction that holds SQLite's write lock on the account
    // set's file from its start; the caller holds the account set's write lock.
    void beginWrite();
    // Runs work whole or not at all; a failure takes the identities it
    // added to `applied` out again.
    void wholeOrNothing(const char *savepoint, std::vector<db::AppliedValue> *applied,
                        const std::function<void()> &work);
    // The deltas written and posted, in the open transaction.
    void writeChanges(std::vector<DeltaToApply> &deltas, const SqlSession &session,
                      std::vector<db::AppliedValue> *applied, const QString &procedure = {});
    QString numberBill(std::vector<DeltaToApply> &deltas, const BillApply &bill,
                       std::vector<db::AppliedValue> *applied = nullptr);
    std::optional<db::DataPacket> runProcedure(const QString &name, const std::vector<db::Variant> &args,
                                               const SqlSession &session);
    void invalidateSchema();
    // Reads the schema's version; what was read of an older one is forgotten.
    // True when it had changed.
    bool readSchemaVersion();
    void markKeys(QList<db::FieldDef> &fields);
    void refreshSysObjects();
    void schemaChanged();

    sqlite3 *m_db = nullptr;
    QString m_name;
    const ProcedureRegistry &m_procedures;
    std::optional<SchemaInfo> m_schema;
    QHash<QString, QSet<QString>> m_primaryKeys;
    std::recursive_mutex m_mutex;
    std::shared_ptr<WriteLock> m_writeLock;
    // The session's manager right: it may change the catalogue and the users
    // and rights; m_sessionUser may change his own password without it.
    bool m_catalogueWritable = true;
    QString m_sessionUser;
    QString m_sessionHost;
    // While the client's own SQL text is compiled: no attaching, pragma
    // changes, triggers or writes to the server's own tables.
    bool m_clientSql = false;
    // A batch made a table of its own (#name, @name) to drop when it ends.
    bool m_batchTables = false;
    qint64 m_deadline = 0;
    qint64 m_schemaVersion = -1;
    // Differs from every version read, and is not the first read either.
    static constexpr qint64 kSchemaToRead = -2;
    // beginCall left the schema's version to the save's transaction.
    bool m_schemaDue = false;
    // A LargeWrite holds the large cache: one inside it (a procedure of a
    // large save) leaves it to the outer one.
    bool m_largeWrite = false;
    std::unique_ptr<StatementCache> m_statements;
    // The procedures' own statements (selectNative, execNative), kept from
    // one call to the next; none is held past the call that ran it.
    std::unique_ptr<StatementCache> m_procStatements;
    // How each dataset's changes are written, by its names and fields.
    QHash<size_t, std::shared_ptr<ApplyPlan>> m_applyPlans;
    friend class CatalogueAccess;
    friend void installGuards(AccountSet &);
    friend int statementAuthorizer(void *, int, const char *, const char *, const char *, const char *);
};

// Reads every row of a prepared statement into a packet. A column's field type
// follows its declared type (through views and subqueries too); an expression
// column takes the type its text gives (hints: CAST/CONVERT, typed functions
// such as GETDATE() or COUNT(), MIN/MAX/SUM/ISNULL of a column, a literal);
// failing that, its values decide: whole numbers Integer (Largeint beyond 32
// bits), fractions Float, texts a WideString as wide as the longest, bytes a
// Blob, only NULLs a WideString of size 1.
db::DataPacket readPacket(sqlite3_stmt *stmt, const QStringList &hints, int maxRows, const QString &context = {});
// readPacket written straight into the encoded packet; `prepareFields` may
// amend the field definitions before they are written.
QByteArray readPacketEncoded(sqlite3_stmt *stmt, const QStringList &hints, int maxRows, const QString &context,
                             const std::function<void(QList<db::FieldDef> &)> &prepareFields, int *rowCount,
                             const PartSink &parts = {});

// A SQLite failure as the client expects to read it.
[[noreturn]] void throwSqlite(sqlite3 *db, const QString &context);

// Creates the catalogue and the demo account set in dir when it has none yet;
// an existing folder is upgraded (upgradeDataFolder).
bool initDataFolder(const QString &dir, QString *error);
// initDataFolder from other schema files and seed tables (folders laid out as
// server/schema and server/seed).
bool initDataFolderFrom(const QString &dir, const QString &schemaDir, const QString &seedDir, QString *error);
// Brings the account sets of dir up to the schema files: missing tables (with
// their initial rows), columns, indexes and triggers are added and the views
// are made again; throws SqlError.
void upgradeDataFolder(const QString &dir);
// Which stored rows addDateTriggers brings to the stored form besides making
// the triggers: none; those of the tables not checked since their triggers
// last changed (each checked table is remembered with its triggers, so a
// start costs the same at any size); or every table's, for rows written with
// the triggers off.
enum class DateRows { Leave, Unchecked, All };
// Gives every table of the database with date columns the triggers that keep
// their values in the stored form (SqlValues.h), and brings the stored rows
// that `rows` names to it too.
void addDateTriggers(sqlite3 *db, DateRows rows);
// Numbers the identity columns of every table that has none numbered yet.
void addIdentityTriggers(sqlite3 *db);
// The number an identity column gives the next row of its table (names
// quoted): IDENTITY(start, step) gives the start to the first row, then the
// highest (the lowest, counting down) plus the step.
QString nextIdentity(const QString &quotedTable, const QString &quotedColumn, qint64 start = 1, qint64 step = 1);
// Creates one more account set from the schema and seed files, the demo
// firm's rows included.
void createAccountSet(const QString &dir, const QString &name);
// Whether a name may name an account set's file in the data folder.
bool isAccountSetName(const QString &name);
// A firm's new account set: the schema and the common seed without the
// demo firm, its company and start date, listed in the catalogue. Throws
// SqlError for a name that is not a plain account-set name or whose file exists.
struct NewAccountSet
{
    QString dataName;
    QString accountName;
    QString company;
    QString companyId;
    QString verName;
    QDateTime startDate;
};
void createEmptyAccountSet(const QString &dir, const NewAccountSet &account);

// Narrows the catalogue right of an account set to the session's for the
// duration of one call.
class CatalogueAccess {
public:
    CatalogueAccess(AccountSet &acc, const SqlSession &session)
        : m_acc(acc), m_before(acc.m_catalogueWritable), m_user(acc.m_sessionUser), m_host(acc.m_sessionHost)
    {
        m_acc.m_catalogueWritable = m_before && session.catalogueWritable;
        if (!session.userId.isEmpty())
            m_acc.m_sessionUser = session.userId;
        if (!session.hostName.isEmpty())
            m_acc.m_sessionHost = session.hostName;
    }
    ~CatalogueAccess()
    {
        m_acc.m_catalogueWritable = m_before;
        m_acc.m_sessionUser = m_user;
        m_acc.m_sessionHost = m_host;
    }
    CatalogueAccess(const CatalogueAccess &) = delete;
    CatalogueAccess &operator=(const CatalogueAccess &) = delete;

private:
    AccountSet &m_acc;
    bool m_before;
    QString m_user;
    QString m_host;
};

// The authorizer, the time limit and the users' own-password rule of a
// connection, installed once the server's own databases are attached.
void installGuards(AccountSet &acc);
// Why the authorizer refused this thread's last statement (then forgotten).
QString takeRefusal();

// The time limit of a call's statements in milliseconds (0: none); the
// server's setting, read by every call's beginCall.
void setStatementTimeLimit(int ms);
int statementTimeLimit();

}  // namespace sql
