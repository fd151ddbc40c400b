#pragma once

#include <QString>

namespace io {

// Simplified <-> traditional Chinese by character mapping (OpenCC's character
// tables, no phrase rules). One code point always maps to one, so lengths and
// positions in the text are kept; without OpenCC the text comes back unchanged.
QString toTraditional(const QString &text);
QString toSimplified(const QString &text);
bool chineseConversionAvailable();

} // namespace io
