#pragma once

#include <QString>

class TDataSetQm;

// The data module's shared lookup datasets by name (SqlAccountOption,
// SqlBillID, SqlColor ...): created on first use from the data module's
// table of names and SQL texts, bound to the default remote server, never
// opened here. nullptr for a name the table does not hold.
TDataSetQm *SysDataSet(const QString &name);

// Frees them all (program end, tests).
void FreeSysDataSets();
