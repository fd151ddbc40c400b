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
