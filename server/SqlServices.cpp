// The operations of the data service (QmDBSrv with its provider "DSPDBSrv")
// and of the login screen that the SQL engine answers.
//
// Provider parameters travel as a Variant holding an array of values, one per
// ":Pn" marker in order (NULL or an empty array for none); an item may also be a
// struct with a "Value" field. Data packets travel as binary (db::encodePacket)
// inside the Variant results, deltas as binary (db::encodeDelta).

#include "server/LarkServer.h"

#include "platform/db/DataPacket.h"
#include "platform/remote/DbValue.h"
#include "server/sql/SqlEngine.h"
#include "server/sql/SqlError.h"

#include <QHostAddress>

#include <optional>

namespace larksrv {

using remote::Access;
using remote::CallContext;
using remote::Error;
using remote::ErrorKind;
using remote::Type;
using remote::Value;

namespace {

const QString kLogin = QStringLiteral("QmLoginSrv");
const QString kDB = QStringLiteral("QmDBSrv");

Value packetValue(const db::DataPacket &p)
{
    return Value::binary(db::encodePacket(p));
}

sql::DeltaToApply toSql(const remote::DeltaToApply &d)
{
    sql::DeltaToApply out;
    out.providerName = d.ProviderName;
    out.dataName = d.DataName;
    out.dataAlias = d.DataAlias;
    out.commandText = d.CommandText;
    out.keyField = d.KeyField;
    out.updateField = d.UpdateField;
    out.joinField = d.JoinField;
    try {
        out.delta = db::decodeDelta(d.DataDelta);
    } catch (const db::PacketError &e) {
        throw Error(ErrorKind::Server, QStringLiteral("The changes of %1 cannot be read: %2")
                                           .arg(d.DataName, QString::fromUtf8(e.what())));
    }
    return out;
}

std::vector<sql::DeltaToApply> deltasOf(const CallContext &c)
{
    const remote::DeltaArray array = c.get<remote::t::DeltaArrayType>(QStringLiteral("vDeltaArray"));
    std::vector<sql::DeltaToApply> out;
    out.reserve(size_t(array.Count()));
    for (int i = 0; i < array.Count(); ++i) {
        const remote::DeltaToApply &d = array.Items(i);
        if (!d.ProviderName.isEmpty() && d.ProviderName.compare(sql::SqlProvider::providerName(), Qt::CaseInsensitive) != 0)
            throw Error(ErrorKind::Sql, QStringLiteral("Provider not found: %1").arg(d.ProviderName));
        // A dataset whose delta stream was never written has nothing to apply.
        if (d.DataDelta.isEmpty())
            continue;
        out.push_back(toSql(d));
    }
    return out;
}

// A handler whose SQL errors reach the client with the text it parses.
remote::Handler sqlHandler(std::function<void(CallContext &)> body)
{
    return [body = std::move(body)](CallContext &c) {
        try {
            body(c);
        } catch (const sql::SqlError &e) {
            // The client's channel puts "SQL Error Code: <code>" ahead of the
            // text itself; a business message that carries it already would
            // reach the user with the code twice.
            QString text = e.message();
            const QString code = QStringLiteral("SQL Error Code: %1 ").arg(int(e.code()));
            if (text.startsWith(code))
                text.remove(0, code.size());
            throw Error(ErrorKind::Sql, text, int(e.code()));
        }
    };
}

} // namespace

sql::SqlSession LarkServer::sqlSession(const remote::Session &s) const
{
    sql::SqlSession out{s.userId, s.hostName, s.clientId.toString(), s.manager};
    const QMutexLocker lock(&m_rosterLock);
    for (auto it = m_roster.cbegin(); it != m_roster.cend(); ++it)
        if (it.key() != s.clientId && it.value().compare(s.accountSet, Qt::CaseInsensitive) == 0)
            ++out.otherSessions;
    return out;
}

void LarkServer::noteLogin(const remote::Session &s)
{
    const QMutexLocker lock(&m_rosterLock);
    m_roster.insert(s.clientId, s.accountSet);
}

void LarkServer::noteLogout(const remote::Session &s)
{
    const QMutexLocker lock(&m_rosterLock);
    m_roster.remove(s.clientId);
}

std::shared_ptr<sql::AccountSet> LarkServer::accountOf(const remote::Session &session)
{
    if (session.accountSet.isEmpty())
        throw Error(ErrorKind::Server, QStringLiteral("No account set is open in this session"));
    return engine().account(session.accountSet);
}

void LarkServer::registerSqlHandlers()
{
    const auto provider = [this](CallContext &c) {
        return std::make_pair(accountOf(c.session), sqlSession(c.session));
    };
    // A logged-in session's SQL runs on a worker, beside the other sessions'
    // calls; the login screen's few calls stay on the server's thread.
    const auto reg = [this](const QString &service, const char *operation, std::function<void(CallContext &)> body,
                            Access access = Access::AfterLogin) {
        m_rpc.registerHandler(service, QString::fromLatin1(operation), sqlHandler(std::move(body)), access,
                              access == Access::AfterLogin ? remote::Runs::OnWorker : remote::Runs::OnServerThread);
    };

    // A save's connection reads the schema's version in the save's own
    // transaction.
    const auto saving = [this](const remote::Session &session) {
        if (session.accountSet.isEmpty())
            return accountOf(session);  // the refusal
        return engine().account(session.accountSet, true);
    };
    // A save of a few lines on an idle server is answered from its own thread.
    const auto save = [this](const char *operation, std::function<void(CallContext &)> body) {
        m_rpc.registerHandler(kDB, QString::fromLatin1(operation), sqlHandler(std::move(body)), Access::AfterLogin,
                              remote::Runs::OnWorkerUnlessIdle);
    };

    // --- The provider "DSPDBSrv" ---------------------------------------------
    reg(kDB, "AS_GetRecords", [provider](CallContext &c) {
        auto [account, session] = provider(c);
        int rows = 0;
        const QByteArray packet = sql::SqlProvider(*account, session)
                                      .AS_GetRecordsEncoded(c.string(QStringLiteral("ProviderName")),
                                                            c.string(QStringLiteral("CommandText")),
                                                            remote::fromWireParams(c.param(QStringLiteral("Params"))),
                                                            c.param(QStringLiteral("Count")).toInt(), &rows,
                                                            c.takesParts() ? sql::PartSink([&c](QByteArrayView b) { return c.sendPart(b); })
                                                                           : sql::PartSink());
        c.setOut(QStringLiteral("RecsOut"), Value::integer(rows));
        c.setResult(Value::variant(Value::binary(packet)));
    });
    reg(kDB, "AS_Execute", [provider](CallContext &c) {
        auto [account, session] = provider(c);
        sql::SqlProvider(*account, session)
            .AS_Execute(c.string(QStringLiteral("ProviderName")), c.string(QStringLiteral("CommandText")),
                        remote::fromWireParams(c.param(QStringLiteral("Params"))));
    });
    // The row to fetch comes as the SELECT text, or as an array of the text
    // followed by its parameters.
    reg(kDB, "AS_RowRequest", [provider](CallContext &c) {
        auto [account, session] = provider(c);
        const Value &row = c.param(QStringLiteral("Row")).inner();
        QString text;
        std::vector<db::Variant> params;
        if (row.type() == Type::String) {
            text = row.toString();
        } else if (row.type() == Type::Array && !row.toArray().items.isEmpty()) {
            const QList<Value> &items = row.toArray().items;
            text = items.first().inner().toString();
            for (qsizetype i = 1; i < items.size(); ++i)
                params.push_back(remote::fromWire(items[i]));
        } else {
            throw Error(ErrorKind::Server, QStringLiteral("AS_RowRequest expects the SELECT text of the row"));
        }
        const db::DataPacket packet =
            sql::SqlProvider(*account, session).AS_RowRequest(c.string(QStringLiteral("ProviderName")), text, params);
        c.setResult(Value::variant(packetValue(packet)));
    });
    reg(kDB, "AS_DataRequest", [provider](CallContext &c) {
        auto [account, session] = provider(c);
        const db::Variant answer = sql::SqlProvider(*account, session)
                                       .AS_DataRequest(c.string(QStringLiteral("ProviderName")),
                                                       remote::fromWire(c.param(QStringLiteral("Data"))));
        c.setResult(Value::variant(remote::toWire(answer)));
    });
    reg(kDB, "AS_GetProviderNames", [provider](CallContext &c) {
        auto [account, session] = provider(c);
        QList<Value> names;
        for (const QString &n : sql::SqlProvider(*account, session).AS_GetProviderNames())
            names.append(Value::string(n));
        c.setResult(Value::variant(Value::array(QStringLiteral("String"), names)));
    });
    reg(kDB, "AS_GetParams", [provider](CallContext &c) {
        auto [account, session] = provider(c);
        QList<Value> params;
        for (const db::Variant &v : sql::SqlProvider(*account, session).AS_GetParams(c.string(QStringLiteral("ProviderName"))))
            params.append(Value::variant(remote::toWire(v)));
        c.setResult(Value::variant(Value::array(QStringLiteral("Variant"), params)));
    });
    // One dataset's delta; the table comes from the command text in OwnerData
    // when given, else from the fields' origin.
    reg(kDB, "AS_ApplyUpdates", [provider](CallContext &c) {
        auto [account, session] = provider(c);
        remote::DeltaToApply d;
        d.ProviderName = c.string(QStringLiteral("ProviderName"));
        const Value &delta = c.param(QStringLiteral("Delta")).inner();
        if (delta.type() != Type::Binary)
            throw Error(ErrorKind::Server, QStringLiteral("AS_ApplyUpdates expects the delta as binary"));
        d.DataDelta = delta.toBinary();
        const Value &owner = c.param(QStringLiteral("OwnerData")).inner();
        if (owner.type() == Type::String)
            d.CommandText = owner.toString();
        sql::DeltaToApply sd = toSql(d);
        if (sd.commandText.isEmpty())
            for (const db::FieldDef &f : sd.delta.fields)
                if (!f.originTable.isEmpty()) {
                    sd.dataAlias = f.originTable.section(u'.', -1);
                    break;
                }
        std::lock_guard writing(account->writeLock());
        sql::SqlProvider(*account, session).AS_ApplyUpdates(d.ProviderName, sd);
        c.setOut(QStringLiteral("ErrorCount"), Value::integer(0));
        c.setResult(Value::variant(Value::null()));
    });

    // --- The data service ----------------------------------------------------
    reg(kDB, "QueryMetaData", [this](CallContext &c) {
        c.setResult(packetValue(accountOf(c.session)->queryMetaData(c.string(QStringLiteral("vCommandText")))));
    });
    // A save's reads and writes run under the account set's write lock, so
    // that no other save commits between them.
    // The answer names the identities the new rows were numbered with.
    // ApplyUpdatesExec also names a procedure that writes in the same transaction.
    for (const bool withProcedure : {false, true})
        save(withProcedure ? "ApplyUpdatesExec" : "ApplyUpdates", [this, saving, withProcedure](CallContext &c) {
            const auto account = saving(c.session);
            std::lock_guard writing(account->writeLock());
            std::vector<db::AppliedValue> applied;
            account->applyUpdates(deltasOf(c), sqlSession(c.session), &applied,
                                  withProcedure ? c.string(QStringLiteral("vProcName")) : QString());
            c.setResult(Value::binary(db::encodeAppliedValues(applied)));
        });
    // The bill's header comes first: a "NEW" number is replaced by the next one
    // of its kind, and the save is logged under the bill's title.
    save("ApplyUpdatesEx", [this, saving](CallContext &c) {
        sql::BillApply bill{c.string(QStringLiteral("vBillName")), c.string(QStringLiteral("vBillGuid")),
                            c.string(QStringLiteral("vBillNo")),   c.string(QStringLiteral("vItemBh")),
                            c.string(QStringLiteral("vCkbh")),     c.string(QStringLiteral("vBillTitle")),
                            c.string(QStringLiteral("vRecheck"))};
        const auto account = saving(c.session);
        std::lock_guard writing(account->writeLock());
        std::vector<db::AppliedValue> applied;
        account->applyUpdatesEx(deltasOf(c), bill, sqlSession(c.session), &applied);
        c.setResult(Value::binary(db::encodeAppliedValues(applied)));
    });
    reg(kDB, "GetBillNo", [this](CallContext &c) {
        c.setResult(Value::string(accountOf(c.session)->nextBillNo(
            c.string(QStringLiteral("BillName")), c.string(QStringLiteral("BillTable")),
            c.get<remote::t::DateTime>(QStringLiteral("NDate")), c.string(QStringLiteral("ItemBh")),
            c.string(QStringLiteral("Ckbh")), c.get<remote::t::Integer>(QStringLiteral("TaxType")))));
    });
    // A number given out before its bill is saved (a batch of imported bills
    // shown before the save) is kept at once: a bill saved meanwhile takes
    // the one after it.
    reg(kDB, "TakeBillNo", [this, saving](CallContext &c) {
        const auto account = saving(c.session);
        std::lock_guard writing(account->writeLock());
        c.setResult(Value::string(account->nextBillNo(
            c.string(QStringLiteral("BillName")), c.string(QStringLiteral("BillTable")),
            c.get<remote::t::DateTime>(QStringLiteral("NDate")), c.string(QStringLiteral("ItemBh")),
            c.string(QStringLiteral("Ckbh")), c.get<remote::t::Integer>(QStringLiteral("TaxType")), true)));
    });
    // The browse page's audit of one bill by the server (the procedure checks
    // its state; the posting follows in the same transaction).
    reg(kDB, "QmBillAuditing", [this](CallContext &c) {
        const auto account = accountOf(c.session);
        std::lock_guard writing(account->writeLock());
        account->execute(QStringLiteral("Execute QmBillAuditing :P1, :P2, :P3"),
                         {c.string(QStringLiteral("vBillGuid")), c.string(QStringLiteral("vTableList")),
                          c.string(QStringLiteral("vFormCaption"))},
                         sqlSession(c.session));
    });
    reg(kDB, "Log", [this](CallContext &c) {
        accountOf(c.session)->writeLog(c.string(QStringLiteral("vLogDesc")), c.string(QStringLiteral("vLogType")),
                                       c.string(QStringLiteral("vLogModule")), c.string(QStringLiteral("vBillNo")),
                                       c.string(QStringLiteral("vLinkGuid")), QString(), sqlSession(c.session));
    });
    reg(kDB, "TaskLog", [this](CallContext &c) {
        accountOf(c.session)->writeLog(c.string(QStringLiteral("vLogDesc")), c.string(QStringLiteral("vLogType")),
                                       c.string(QStringLiteral("vLogModule")), c.string(QStringLiteral("vBillNo")),
                                       c.string(QStringLiteral("vLinkGuid")), c.string(QStringLiteral("vActionTask")),
                                       sqlSession(c.session));
    });
    reg(kDB, "GetOptionValue", [this](CallContext &c) {
        const db::DataPacket p = accountOf(c.session)->selectNative(
            QStringLiteral("SELECT OptionValue FROM QmAccountOption WHERE OptionName = ? AND zdrbh = ?"),
            {c.string(QStringLiteral("vOptionName")), c.string(QStringLiteral("vUserID"))});
        c.setResult(Value::string(p.rows.empty() ? QString() : p.rows[0][0].toString()));
    });
    // The data dictionary's columns and query conditions of a data set.
    reg(kDB, "QueryStruField", [this](CallContext &c) {
        c.setResult(packetValue(accountOf(c.session)->getRecords(
            QStringLiteral("Execute GetStruField :P1, :P2, :P3"),
            {c.string(QStringLiteral("vAlias")), c.string(QStringLiteral("vVerName")),
             c.get<remote::t::Integer>(QStringLiteral("vLangId"))},
            -1, sqlSession(c.session))));
    });
    reg(kDB, "QueryStruFilter", [this](CallContext &c) {
        c.setResult(packetValue(accountOf(c.session)->getRecords(
            QStringLiteral("Execute GetStruFilter :P1, :P2, :P3"),
            {c.string(QStringLiteral("vAlias")), c.string(QStringLiteral("vVerName")),
             c.get<remote::t::Integer>(QStringLiteral("vLangId"))},
            -1, sqlSession(c.session))));
    });

    // Further reads that are the query procedure of the same name, their
    // parameters named as its arguments: a goods code's units, the stock panel
    // of a bill (per warehouse and batch) and the stock panel by colour and size.
    for (const char *name : {"GetHpdanUnit", "GetBillInven", "GetBillInvenRag"}) {
        const std::vector<const char *> *params = sql::standardProcedures().queryArguments(QLatin1String(name));
        if (!params)
            continue;
        reg(kDB, name, [this, name, params](CallContext &c) {
            QStringList markers;
            std::vector<db::Variant> args;
            for (const char *p : *params) {
                markers << QStringLiteral(":P%1").arg(markers.size() + 1);
                args.emplace_back(c.string(QString::fromLatin1(p)));
            }
            c.setResult(packetValue(accountOf(c.session)->getRecords(
                QStringLiteral("Execute %1 %2").arg(QLatin1String(name), markers.join(u',')), args, -1,
                sqlSession(c.session))));
        });
    }

    // --- The login screen ----------------------------------------------------
    reg(kLogin, "GetAccountInfo", [this](CallContext &c) { c.setResult(packetValue(engine().accountInfo())); },
        Access::BeforeLogin);
    // Before login this names the users only: no password hashes, no rights.
    reg(kLogin, "GetUserinfo", [this](CallContext &c) {
        const QString name = c.string(QStringLiteral("vDBName"));
        if (!isValidAccountName(name))
            throw Error(ErrorKind::Server, QStringLiteral("Account set \"%1\" does not exist").arg(name));
        c.setResult(packetValue(engine().userInfo(name)));
    }, Access::BeforeLogin);
    // The login page's server initialisation: this server keeps its databases
    // in its own data folder, so that folder is prepared (created, or brought
    // up to the current schema); the client's folder names nothing here. Only
    // the server machine itself may ask. The answer is the message, empty for
    // success.
    reg(kLogin, "DataBaseInit", [this](CallContext &c) {
        if (!QHostAddress(c.session.peerAddress).isLoopback())
            throw Error(ErrorKind::Server,
                        QStringLiteral("The server's data folder can only be initialised on the server machine"));
        QString error;
        bool done = false;
        {
            // The account sets are brought up to the schema beside the
            // sessions' saves, which wait for it.
            std::optional<sql::WritesHeld> held;
            if (m_engine)
                held.emplace(*m_engine, m_engine->accountSetNames());
            done = initDataFolder(m_dataDir.absolutePath(), &error);
        }
        c.setResult(Value::string(done ? QString() : error));
    }, Access::Manager);
}

} // namespace larksrv
