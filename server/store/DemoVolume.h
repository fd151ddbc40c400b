#pragma once

#include <QString>

namespace sql {

// Adds `goods` goods with opening stock and as many posted bills of ten lines
// each to an account set of the data folder; throws SqlError.
void addDemoVolume(const QString &dataDir, const QString &accountName, int goods);

}  // namespace sql
