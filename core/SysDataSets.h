#pragma once

#include <QString>

class TDataSetQm;

// The data module's shared lookup datasets by name (SqlAccountOption,
// SqlBillID, SqlColor ...), never opened here; nullptr for a name the data
// module does not hold. Without a data module (tools, tests) they are
// created on first use from its table of names and SQL texts.
TDataSetQm *SysDataSet(const QString &name);

// Frees them all (program end, tests).
void FreeSysDataSets();
