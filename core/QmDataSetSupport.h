#pragma once

// The SQL-text routines of the data layer: parameter markers, and the Format
// of SQL texts, which unlike the message Format refuses a bad specifier
// rather than sending a half-formatted statement to the server.

#include "platform/db/DataPacket.h"
#include "platform/db/Variant.h"

#include <QStringList>

#include <vector>

namespace qmdata {

// The ":name" parameter markers of an SQL text in order of appearance; string
// literals, quoted names and "::" are skipped.
QStringList ParamMarkers(const QString &sql);
// The platform's Format: %s %d %u %x %f %g %n %m %e with flags, width and
// precision, and %%; a missing or mismatched argument raises DataSetError.
QString Format(const QString &format, const std::vector<db::Variant> &args);
// What a NULL of the type stands for where a value is needed: an empty text,
// zero or false; NULL for every other type.
db::Variant ZeroOfType(db::FieldType type);

} // namespace qmdata
