#include "shell/SysLoginData.h"

#include "core/QmAccountOption.h"
#include "core/QmDataSetFx.h"
#include "core/SysDataFx.h"
#include "core/SysDataSets.h"
#include "platform/ui/Exceptions.h"

namespace {

const QString kProvider = QStringLiteral("DSPDBSrv");

IQmDBSrv &dataService()
{
    if (!DBSrvProxy)
        throw ui::Exception(QStringLiteral("No connection to the application server"));
    return *DBSrvProxy;
}

remote::Value toRemote(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool: return remote::Value::boolean(v.toBool());
    case QMetaType::Int: return remote::Value::integer(v.toInt());
    case QMetaType::LongLong: return remote::Value::int64(v.toLongLong());
    case QMetaType::Double: return remote::Value::real(v.toDouble());
    default: break;
    }
    if (v.isNull())
        return remote::Value::null();
    return remote::Value::string(v.toString());
}

remote::Value paramArray(const QVariantList &params)
{
    QList<remote::Value> items;
    for (const QVariant &p : params)
        items.append(remote::Value::variant(toRemote(p)));
    return remote::Value::variant(remote::Value::array(QStringLiteral("Variant"), items));
}

QVariant toQVariant(const db::Variant &v)
{
    switch (v.type()) {
    case db::VarType::Null: return {};
    case db::VarType::Bool: return v.toBool();
    case db::VarType::Int: return v.toInt();
    case db::VarType::Int64: return qlonglong(v.toInt64());
    case db::VarType::Double:
    case db::VarType::Currency: return v.toDouble();
    case db::VarType::DateTime: return v.toQDateTime();
    case db::VarType::String: return v.toString();
    case db::VarType::Bytes: return v.toBytes();
    }
    return {};
}

} // namespace

db::DataPacket DecodeLoginPacket(const QByteArray &bytes)
{
    try {
        return db::decodePacket(bytes);
    } catch (const db::PacketError &e) {
        throw ui::Exception(QStringLiteral("The server's answer cannot be read: %1").arg(QString::fromUtf8(e.what())));
    }
}

db::DataPacket LoginOpenSQL(const QString &sql, const QVariantList &params)
{
    int recsOut = 0;
    remote::Value p = paramArray(params);
    remote::Value owner;
    const remote::Value result = dataService().AS_GetRecords(kProvider, -1, recsOut, 0, sql, p, owner);
    return DecodeLoginPacket(result.inner().toBinary());
}

void LoginExecSQL(const QString &sql, const QVariantList &params)
{
    remote::Value p = paramArray(params);
    remote::Value owner;
    dataService().AS_Execute(kProvider, sql, p, owner);
}

void ReloadSysDataSet(const QString &name)
{
    TDataSetQm *ds = SysDataSet(name);
    if (!ds)
        throw ui::Exception(QStringLiteral("The shared dataset %1 does not exist").arg(name));
    ds->Close();
    ds->Open();
}

QString LoginOptionStr(const QString &name)
{
    return GetOptionStr(name);
}

int LoginOptionInt(const QString &name, int defaultValue)
{
    return GetOptionInt(name, QString(), defaultValue);
}

bool PacketHasField(const db::DataPacket &packet, const QString &name)
{
    return packet.fieldIndex(name) >= 0;
}

QVariant PacketValue(const db::DataPacket &packet, size_t row, const QString &name)
{
    const int i = packet.fieldIndex(name);
    if (i < 0 || row >= packet.rows.size())
        return {};
    return toQVariant(packet.rows[row][size_t(i)]);
}
