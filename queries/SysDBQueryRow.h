#pragma once

// What the condition dialog reads of the current condition row.

#include "core/QmDataSetFx.h"
#include "core/QmPubUtils.h"
#include "core/QmSession.h"
#include "platform/db/FieldValues.h"

namespace sysdbquery {

// The row's text of Column; '' when the rows lack the column.
inline QString cell(const TDataSetQm *ds, const char *column)
{
    return fields::text(ds, column);
}

// A bit column set on the row.
inline bool flag(const TDataSetQm *ds, const char *column)
{
    return fields::textFlag(ds, column);
}

// The developer account may change what ordinary users may not.
inline bool isDeveloper(const TQmSession &session)
{
    return session.Locale.LoginUserID.compare(QLatin1String("SYSDEV"), Qt::CaseInsensitive) == 0;
}

}  // namespace sysdbquery
