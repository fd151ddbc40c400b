#pragma once

#include "platform/db/DataPacket.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

// What the login reads besides the data layer's SQL: the packets of the
// login service's own answers and the shared datasets it reloads.

// Opens a shared dataset of the data module again (SqlAccountOption,
// SqlCkType), for the account set just logged in to.
void ReloadSysDataSet(const QString &name);

// Column access on a packet row, case-insensitive; a missing column gives an
// invalid QVariant.
bool PacketHasField(const db::DataPacket &packet, const QString &name);
QVariant PacketValue(const db::DataPacket &packet, size_t row, const QString &name);
db::DataPacket DecodeLoginPacket(const QByteArray &bytes);
