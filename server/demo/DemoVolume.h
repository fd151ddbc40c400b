#pragma once

#include <QString>

namespace sql {

// Adds `bills` posted bills of five lines each to an account set of the data
// folder, with goods (a tenth of the bills, 100 to 5,000) with opening stock,
// customers (a hundredth, 20 to 2,000) and suppliers (a thousandth, 10 to
// 200), dated over the five years up to yesterday; throws SqlError.
void addDemoVolume(const QString &dataDir, const QString &accountName, int bills);

}  // namespace sql
