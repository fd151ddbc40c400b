#pragma once

#include <QString>

#include <optional>

// The reversible scrambler of server file names and stored tokens, shared
// by the client and the server (it hides names in transit; it is no cipher).
// The text travels as the Base64 of its UTF-16LE code units, every step one
// byte written as two hexadecimal digits, the start value last.
namespace io {

// Base64 of the UTF-16LE code units, in lines of 76 characters.
// Base64 broken into lines of 76 characters with CR LF, as MIME writes it.
QByteArray wrap76(const QByteArray &b64);
QString base64OfUtf16(const QString &text);
QString utf16OfBase64(const QString &text);

// Key: ASCII, not empty.
QString scrambleText(const QString &text, const QString &key, int startValue);
// Nothing when Text is not a scrambled text.
std::optional<QString> unscrambleText(const QString &text, const QString &key);

}  // namespace io
