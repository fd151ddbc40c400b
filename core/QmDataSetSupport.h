#pragma once

// Small routines the client dataset needs until the shared public utilities
// offer them; kept private to the data layer so they can be swapped in one place.

#include "platform/db/Variant.h"

#include <QStringList>

#include <vector>

namespace qmdata {

// A new GUID in braces, upper case: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
QString NewGuid();
// A text as an SQL literal: quotes doubled, enclosed in single quotes.
QString SQLQuote(const QString &s);
// The ":name" parameter markers of an SQL text in order of appearance; string
// literals, quoted names and "::" are skipped.
QStringList ParamMarkers(const QString &sql);
// The platform's Format: %s %d %u %x %f %g %n %m %e with flags, width and
// precision, and %%; a missing or mismatched argument raises DataSetError.
QString Format(const QString &format, const std::vector<db::Variant> &args);

} // namespace qmdata
