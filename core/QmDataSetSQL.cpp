#include "core/QmDataSetFx.h"

#include "core/QmAnswersAhead.h"
#include "core/QmDataSetRemote.h"
#include "core/QmDataSetSupport.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsData.h"
#include "core/SysDataFx.h"
#include "platform/remote/Channel.h"
#include "platform/remote/DbValue.h"
#include "platform/remote/PartedRead.h"

#include <QElapsedTimer>
#include <QPointer>

using db::Variant;

// ---- globals ----------------------------------------------------------------

TRODataSnapConnection *DefaultRemoteServer = nullptr;
QString DefaultProviderName;
TDataSetQm *SQLStruField = nullptr;
TDataSetQm *SQLStruFilter = nullptr;
TDataSetQm *GlobalSQLHP = nullptr;
TDataSetQm *GlobalSqlSelect = nullptr;
TDataSetQmNotify DataSetFieldInitEvent;
TApplyUpdatesRemoteEvent ApplyUpdatesRemoteEvent;

#include <algorithm>

namespace {

// Variants of the getRecords options: the field definitions always travel.
constexpr int kMetaData = 1;

bool isScratch(const TDataSetQm &ds)
{
    return &ds == SQLStruField || &ds == SQLStruFilter;
}

void bindDefaults(TDataSetQm &ds)
{
    // A scratch dataset serves whichever server is the default now.
    if (isScratch(ds)) {
        ds.RemoteServer = DefaultRemoteServer;
        ds.ProviderName = DefaultProviderName;
        return;
    }
    // A form's dataset named for the provider (a record dialog's) but given
    // no server is served by the default one.
    if (!ds.RemoteServer)
        ds.RemoteServer = DefaultRemoteServer;
    if (ds.ProviderName.isEmpty())
        ds.ProviderName = DefaultProviderName;
}

TRODataSnapConnection &serverOf(const TDataSetQm &ds)
{
    if (!ds.RemoteServer)
        throw db::DataSetError(QStringLiteral("%1: Missing remote server").arg(ds.Name()));
    return *ds.RemoteServer;
}

// The encoded packet as the server sent it.
QByteArray fetch(TRODataSnapConnection &server, const QString &provider, const QString &commandText,
                 const std::vector<db::Param> &params)
{
    const qsizetype count = qmdata::markerCount(commandText, qsizetype(params.size()));
    if (TQmAnswersAhead::Holding()) {
        std::vector<Variant> values;
        for (qsizetype i = 0; i < count; ++i)
            values.push_back(params[size_t(i)].value);
        if (std::optional<QByteArray> ahead = TQmAnswersAhead::Take(commandText, values))
            return std::move(*ahead);
    }
    int recsOut = 0;
    remote::Value packed = qmdata::packParams(params, count);
    remote::Value ownerData;
    const remote::Value r =
        server.AppServer()->AS_GetRecords(provider, -1, recsOut, kMetaData, commandText, packed, ownerData);
    return r.toBinary();
}

// The same read with its rows in blocks as the server makes them. A read
// that fails before its first rows is left to the ordinary call, which
// logs in again, fails over and words the server's errors as every call does.
std::unique_ptr<remote::PartedRead> openRows(TRODataSnapConnection &server, const QString &provider,
                                             const QString &commandText, const std::vector<db::Param> &params,
                                             bool raise = false)
{
    const std::shared_ptr<IQmDBSrv> proxy = server.AppServer();
    if (!proxy->channel())
        return nullptr;
    remote::Request request;
    request.service = proxy->serviceName();
    request.operation = QStringLiteral("AS_GetRecords");
    const remote::Value packed = qmdata::packParams(params, qmdata::markerCount(commandText, qsizetype(params.size())));
    request.params = {{QStringLiteral("ProviderName"), remote::Value::string(provider)},
                      {QStringLiteral("Count"), remote::Value::integer(-1)},
                      {QStringLiteral("Options"), remote::Value::integer(kMetaData)},
                      {QStringLiteral("CommandText"), remote::Value::string(commandText)},
                      {QStringLiteral("Params"), remote::Value::variant(packed)},
                      {QStringLiteral("OwnerData"), remote::Value::variant(remote::Value())}};
    try {
        return remote::PartedRead::open(*proxy->channel(), std::move(request));
    } catch (const remote::Error &e) {
        if (raise || e.kind() == remote::ErrorKind::Timeout)
            throw;
        return nullptr;
    }
}

// Every row of a read in blocks, for an open that waits for them all: the
// blocks are decoded as they come while the server still reads the rest. A
// read that never ran on the server (no session, no connection) is left to
// the ordinary call, which logs in again and fails over; a read the server
// ran and refused is worded, and asked again, as every call's failure is.
std::optional<std::vector<db::PacketRows>> readBlocks(TRODataSnapConnection &server, const QString &provider,
                                                      const QString &commandText, const std::vector<db::Param> &params)
{
    if (TQmAnswersAhead::Holding())
        return std::nullopt;
    const std::shared_ptr<IQmDBSrv> proxy = server.AppServer();
    remote::ClientChannel *channel = proxy->channel();
    if (!channel)
        return std::nullopt;
    std::unique_ptr<remote::PartedRead> read;
    try {
        read = ::openRows(server, provider, commandText, params, true);
        if (!read)
            return std::nullopt;
        return read->takeAll();
    } catch (remote::Error &e) {
        switch (e.kind()) {
        case remote::ErrorKind::SessionNotFound:
        case remote::ErrorKind::Connection:
            if (!read)
                return std::nullopt;
            throw;
        case remote::ErrorKind::Timeout:
            throw;
        default:
            break;
        }
        bool retry = false;
        if (channel->onException)
            channel->onException(*channel, e, retry);
        if (!retry)
            throw;
        return std::nullopt;
    }
}

// A plain client dataset bound to the data layer's server by OpenSQL.
class FixedProvider : public db::DataProvider
{
public:
    FixedProvider(TRODataSnapConnection *server, QString provider) : m_server(server), m_provider(std::move(provider)) {}
    db::DataPacket getRecords(const QString &commandText, const std::vector<db::Param> &params) override
    {
        return db::decodePacket(*getRecordsEncoded(commandText, params));
    }
    std::optional<QByteArray> getRecordsEncoded(const QString &commandText, const std::vector<db::Param> &params) override
    {
        if (!m_server)
            throw db::DataSetError(QStringLiteral("Missing remote server"));
        return fetch(*m_server, m_provider, commandText, params);
    }
    std::unique_ptr<db::RowStream> openRows(const QString &commandText, const std::vector<db::Param> &params) override
    {
        return m_server ? ::openRows(*m_server, m_provider, commandText, params) : nullptr;
    }
    std::optional<std::vector<db::PacketRows>> readBlocks(const QString &commandText, const std::vector<db::Param> &params) override
    {
        return m_server ? ::readBlocks(*m_server, m_provider, commandText, params) : std::nullopt;
    }

private:
    TRODataSnapConnection *m_server;
    QString m_provider;
};

} // namespace

// ---- the wire ---------------------------------------------------------------

namespace qmdata {

remote::Value packParams(const std::vector<db::Param> &params, qsizetype count)
{
    std::vector<Variant> values;
    for (qsizetype i = 0; i < count && size_t(i) < params.size(); ++i)
        values.push_back(params[size_t(i)].value);
    return remote::toWireParams(values);
}

qsizetype markerCount(const QString &commandText, qsizetype available)
{
    return std::min(available, ParamMarkers(commandText).size());
}

} // namespace qmdata

db::DataPacket TQmRemoteProvider::getRecords(const QString &commandText, const std::vector<db::Param> &params)
{
    return db::decodePacket(*getRecordsEncoded(commandText, params));
}

std::optional<QByteArray> TQmRemoteProvider::getRecordsEncoded(const QString &commandText, const std::vector<db::Param> &params)
{
    return fetch(serverOf(m_dataSet), m_dataSet.ProviderName, commandText, params);
}

std::unique_ptr<db::RowStream> TQmRemoteProvider::openRows(const QString &commandText, const std::vector<db::Param> &params)
{
    return ::openRows(serverOf(m_dataSet), m_dataSet.ProviderName, commandText, params);
}

std::optional<std::vector<db::PacketRows>> TQmRemoteProvider::readBlocks(const QString &commandText,
                                                                        const std::vector<db::Param> &params)
{
    return ::readBlocks(serverOf(m_dataSet), m_dataSet.ProviderName, commandText, params);
}

// ---- SQLGet and the helpers ---------------------------------------------------

int TDataSetQm::SQLGet(const QString &SCommandText, const TVarArray &FParams, const TVarArray &FFormat)
{
    Close();
    bindDefaults(*this);
    SetCommandText(QString());
    SetCommandText(FFormat.empty() ? SCommandText : qmdata::Format(SCommandText, FFormat));
    VarToParams(FParams, Params);
    Open();
    return RecordCount();
}

int OpenSQL(const QString &SQL, const TVarArray &Params, const TVarArray &FormatArgs, db::DataSet *DataSet)
{
    // A caller that gives no data set wants the count alone: the rows go
    // with a data set of the call's own, never into one another caller reads.
    if (!DataSet) {
        TDataSetQm rows;
        return rows.SQLGet(SQL, Params, FormatArgs);
    }
    if (auto *qm = dynamic_cast<TDataSetQm *>(DataSet))
        return qm->SQLGet(SQL, Params, FormatArgs);
    if (auto *cds = dynamic_cast<db::ClientDataSet *>(DataSet)) {
        cds->Close();
        if (!cds->provider())
            cds->setProvider(std::make_shared<FixedProvider>(DefaultRemoteServer, DefaultProviderName));
        cds->Params.clear();
        cds->CommandText = FormatArgs.empty() ? SQL : qmdata::Format(SQL, FormatArgs);
        for (const QString &name : qmdata::ParamMarkers(cds->CommandText))
            cds->Params.push_back(db::Param{name, Variant()});
        VarToParams(Params, cds->Params);
        cds->Open();
        return cds->RecordCount();
    }
    DataSet->Close();
    DataSet->Open();
    return DataSet->RecordCount();
}

int OpenSQL(const QString &SQL, const TVarArray &Params, db::DataSet *DataSet)
{
    return OpenSQL(SQL, Params, {}, DataSet);
}

int OpenSQL(const QString &SQL, db::DataSet *DataSet)
{
    return OpenSQL(SQL, {}, {}, DataSet);
}

int OpenSQLFmt(const QString &SQL, const TVarArray &FormatArgs, db::DataSet *DataSet)
{
    return OpenSQL(SQL, {}, FormatArgs, DataSet);
}

void ExecSQL(const QString &SQL, const TVarArray &Params, const TVarArray &FormatArgs, TDataSetQm *DataSet)
{
    // A statement returns no rows: without a data set of the caller's it
    // runs on one of its own.
    TDataSetQm own(nullptr, QStringLiteral("SQLExec"));
    if (!DataSet)
        DataSet = &own;
    bindDefaults(*DataSet);
    DataSet->SetCommandText(QString());
    DataSet->SetCommandText(FormatArgs.empty() ? SQL : qmdata::Format(SQL, FormatArgs));
    VarToParams(Params, DataSet->Params);
    remote::Value packed = qmdata::packParams(DataSet->Params, qsizetype(DataSet->Params.size()));
    remote::Value ownerData;
    serverOf(*DataSet).AppServer()->AS_Execute(DataSet->ProviderName, DataSet->CommandText, packed, ownerData);
}

void ExecSQL(const QString &SQL, const TVarArray &Params)
{
    ExecSQL(SQL, Params, {}, nullptr);
}

void ExecSQL(const QString &SQL)
{
    ExecSQL(SQL, {}, {}, nullptr);
}

Variant GetSQLValue(const QString &SQL, const TVarArray &Params, const TVarArray &FormatArgs, const QString &FieldName)
{
    TDataSetQm value(nullptr, QStringLiteral("SQLValue"));
    if (OpenSQL(SQL, Params, FormatArgs, &value) == 0)
        return QString();
    if (value.FieldCount() == 0)
        return QString();
    return value.GetFieldValue(FieldName.isEmpty() ? value.fieldAt(0).fieldName() : FieldName);
}

Variant GetSQLValue(const QString &SQL, const TVarArray &Params, const QString &FieldName)
{
    return GetSQLValue(SQL, Params, {}, FieldName);
}

Variant GetSQLValue(const QString &SQL, const QString &FieldName)
{
    return GetSQLValue(SQL, {}, {}, FieldName);
}

void CloneStructure(TDataSetQm *Source, TDataSetQm *Dest)
{
    Dest->Close();
    Dest->FieldDefs.clear();
    if (Source->Active() || Source->FieldCount() > 0)
        for (int i = 0; i < Source->FieldCount(); ++i)
            Dest->FieldDefs.append(Source->fieldAt(i).def());
    else
        Dest->FieldDefs = Source->FieldDefs;
    Dest->CreateDataSet();
}

void StampUserTime(db::DataSet *DataSet, double Time)
{
    auto *cds = dynamic_cast<db::ClientDataSet *>(DataSet);
    const bool inserted = DataSet->State() == db::DataSetState::Insert
                          || (cds && cds->UpdateStatus() == db::UpdateStatus::Inserted);
    // Named once: an import stamps every row it stages.
    static const QString userInsert = QStringLiteral("UserInsert"), userUpdate = QStringLiteral("UserUpdate"),
                         timeInsert = QStringLiteral("TimeInsert"), timeUpdate = QStringLiteral("TimeUpdate");
    if (DataSet->State() != db::DataSetState::Edit && DataSet->State() != db::DataSetState::Insert)
        DataSet->Edit();
    if (db::Field *user = DataSet->FindField(inserted ? userInsert : userUpdate))
        user->setAsString(MyLocale.LoginUserID);
    if (db::Field *time = DataSet->FindField(inserted ? timeInsert : timeUpdate)) {
        time->setAsDateTime(Time);
        if (inserted)
            if (db::Field *update = DataSet->FindField(timeUpdate))
                update->setAsDateTime(Time);
    }
}

namespace {

// The server's clock as last read: a till stamps every receipt with it, and a
// round trip for each would cost more than the stamp is worth. The reading is
// carried forward by the monotonic clock, so that a change of this computer's
// clock moves nothing; it is read again through another connection or
// server, and after a while, as the server's own clock may be set meanwhile.
struct ServerClock
{
    QPointer<remote::ClientChannel> channel;
    QString host;
    int port = 0;
    double days = 0;
    QElapsedTimer since;
};

ServerClock serverClock;
constexpr qint64 kServerClockTrustMs = 10 * 60 * 1000;
constexpr double kNsPerDay = 86400.0 * 1e9;

} // namespace

double QmServerTime()
{
    if (!DefaultRemoteServer)
        throw db::DataSetError(QStringLiteral("Missing remote server"));
    remote::ClientChannel *channel = DefaultRemoteServer->Channel();
    ServerClock &c = serverClock;
    if (channel && c.channel == channel && c.since.isValid() && c.since.elapsed() < kServerClockTrustMs
        && c.host == channel->targetHost() && c.port == channel->targetPort())
        return db::datetimeTicks(c.days + double(c.since.nsecsElapsed()) / kNsPerDay);
    const double days = db::datetimeTicks(DefaultRemoteServer->AppServer()->GetServerTime());
    c.channel = channel;
    c.host = channel ? channel->targetHost() : QString();
    c.port = channel ? channel->targetPort() : 0;
    c.days = days;
    c.since.start();
    return days;
}
