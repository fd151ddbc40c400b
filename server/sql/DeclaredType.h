#pragma once

#include "platform/db/Variant.h"

#include <QString>

namespace sql {

// A column's declared type as SQL Server describes it: nvarchar(50) has
// length 50, numeric(18,4) precision 18 and scale 4, int precision 10; texts
// have no precision or scale (NULL).
struct DeclaredType
{
    QString name;
    db::Variant length, precision, scale;
};

DeclaredType describeDeclaredType(const QString &declared);

}  // namespace sql
