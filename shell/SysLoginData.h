#pragma once

#include "platform/db/DataPacket.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

// The login's SQL on the data service (provider "DSPDBSrv") of the current
// connection, before the form datasets exist.

// The rows of Sql, parameters bound to :P1, :P2 ... in order.
db::DataPacket LoginOpenSQL(const QString &sql, const QVariantList &params = {});
void LoginExecSQL(const QString &sql, const QVariantList &params = {});
// Opens a shared dataset of the data module again (SqlAccountOption,
// SqlCkType), for the account set just logged in to.
void ReloadSysDataSet(const QString &name);
// An account-wide option of the logged-in account set ("" when unset).
QString LoginOptionStr(const QString &name);
int LoginOptionInt(const QString &name, int defaultValue);

// Column access on a packet row, case-insensitive; a missing column gives an
// invalid QVariant.
bool PacketHasField(const db::DataPacket &packet, const QString &name);
QVariant PacketValue(const db::DataPacket &packet, size_t row, const QString &name);
db::DataPacket DecodeLoginPacket(const QByteArray &bytes);
