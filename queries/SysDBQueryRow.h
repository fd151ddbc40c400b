#pragma once

// What the condition dialog reads of the current condition row.

#include "core/QmDataSetFx.h"
#include "core/QmPubUtils.h"

namespace sysdbquery {

// The row's text of Column; '' when the rows lack the column.
inline QString cell(const TDataSetQm *ds, const char *column)
{
    const QString name = QLatin1String(column);
    return ds && ds->FindField(name) ? ds->GetFieldValue(name).toString() : QString();
}

// A bit column set on the row.
inline bool flag(const TDataSetQm *ds, const char *column)
{
    const QString t = cell(ds, column).trimmed();
    return !(t.isEmpty() || t == QLatin1String("0") || t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0);
}

// The developer account may change what ordinary users may not.
inline bool isDeveloper()
{
    return MyLocale.LoginUserID.compare(QLatin1String("SYSDEV"), Qt::CaseInsensitive) == 0;
}

}  // namespace sysdbquery
