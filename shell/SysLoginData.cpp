/*
 * Reads the login service's answers and reopens shared datasets for the login form.
 * DecodeLoginPacket turns the bytes into a packet, which the two column functions then query by
 * name. A damaged answer raises ui::Exception, while a missing column only gives an invalid value.
 */
#include "shell/SysLoginData.h"

#include "core/QmAccountOption.h"
#include "core/QmDataSetFx.h"
#include "core/SysDataFx.h"
#include "core/SysDataSets.h"
#include "platform/ui/Exceptions.h"

namespace {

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

void ReloadSysDataSet(const QString &name)
{
    TDataSetQm *ds = SysDataSet(name);
    if (!ds)
        throw ui::Exception(QStringLiteral("The shared dataset %1 does not exist").arg(name));
    // Closing first makes Open fetch the rows again, this time for the current account set.
    ds->Close();
    ds->Open();
}

bool PacketHasField(const db::DataPacket &packet, const QString &name)
{
    return packet.fieldIndex(name) >= 0;
}

QVariant PacketValue(const db::DataPacket &packet, size_t row, const QString &name)
{
    const int i = packet.fieldIndex(name);
    // A row past the end gives an invalid value too; both checks must precede the indexing below.
    if (i < 0 || row >= packet.rows.size())
        return {};
    return toQVariant(packet.rows[row][size_t(i)]);
}
