#pragma once

#include <QString>
#include <QVariantList>

// The program's Format for message texts: "%" [index ":"] ["-"] [width]
// ["." precision] type, with the types s, d, u, x, f and n, and "%%".
// Message texts come from the database, so nothing here may fail: a
// specifier without a matching argument, of the wrong kind or of an unknown
// type stays in the result as written, and the rest is still formatted.
QString FormatStr(const QString &fmt, const QVariantList &args);
