#pragma once

#include <QByteArray>
#include <QString>

namespace io {

// Text in the GBK code page (Windows code page 936), the byte form that the
// pinyin tables and older Chinese files use. Characters that GBK cannot hold
// become "?", and undecodable bytes U+FFFD, as the Windows conversions do.
QByteArray toGbk(const QString &text);
QString fromGbk(const QByteArray &bytes);

} // namespace io

namespace io {

// GB18030, the superset of GBK that holds every character: what Chinese
// Windows programs read as the "ANSI" text of files and printers.
QByteArray toGb18030(const QString &text);

// The text of a file whose encoding is not declared: a byte-order mark
// (UTF-8, UTF-16) decides; else UTF-8 when the bytes are valid UTF-8, else
// GBK (read as GB18030) when they are valid there. Sets *known to false (and
// returns '') for bytes that are neither, such as a binary file or UTF-16
// without its mark.
QString decodeText(const QByteArray &bytes, bool *known = nullptr);

} // namespace io
