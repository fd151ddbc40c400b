#pragma once

#include <QString>
#include <optional>
#include <QStringConverter>

// The stored form of a password: MD5 of the line-wrapped Base64 of its UTF-8 bytes.
QString PasswordHash(const QString &password);
// MD5 as 32 upper-case hex digits; without an encoding the text is read as
// 7-bit ASCII with "?" for every other character.
QString MD5Hex(const QString &text, std::optional<QStringConverter::Encoding> encoding = std::nullopt);
QString Base64EncodeW(const QString &text);
QString Base64DecodeW(const QString &text);

// The reversible scrambler of server file names and stored tokens (not a
// cipher). An empty key means the shared default key, which is a setting:
// the server unscrambles with the same one.
QString EncryStr(const QString &text, const QString &key = {});
// Raises ui::EConvertError when the text is not hexadecimal.
QString DecryStr(const QString &text, const QString &key = {});
QString EncryDefaultKey();
void SetEncryDefaultKey(const QString &key);
inline const QString BuiltInEncryKey = QStringLiteral("LarkQ");

// Eight decimal digits computed from the text, the same for the same text.
QString CheckCode8(const QString &text);

// The scrambler with its start value given, so its output can be checked.
QString EncryStrWithStart(const QString &text, const QString &key, int startValue);
