#pragma once

#include <QByteArray>
#include <QString>

// Flags of GetPinyinCode.
inline constexpr int PinyinWholeSyllables = 1; // whole syllables instead of initials
inline constexpr int PinyinMarkUnknown = 2;    // "?" for a Chinese character without a reading
inline constexpr int PinyinKeepAll = 4;        // keep every single-byte and full-width character

// Pinyin initials (or syllables) of a text in GBK bytes, cut to MaxLen characters.
QString GetPinyinCode(const QByteArray &gbkText, int flags, int maxLen);
// The search code of the "py" columns: GetPinyinCode(Text, 2, 100).
QString GetPinyinShort(const QByteArray &gbkText);
// The same for a text, converted to GBK first.
QString GetPinyinShortOf(const QString &text);
