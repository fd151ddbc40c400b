/*
 * Turns texts into hashes, Base64, scrambled forms and check codes. The scrambling functions share
 * one process-wide default key, which applies when a call passes an empty key, so a text must be
 * unscrambled under the default in force when it was scrambled.
 */
#include "core/QmEncryUtils.h"

#include "platform/io/TextScrambler.h"
#include "platform/ui/Exceptions.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <zlib.h>

namespace {

QString &defaultKey()
{
    static QString key = BuiltInEncryKey;
    return key;
}

QString keyOrDefault(const QString &key)
{
    return key.isEmpty() ? EncryDefaultKey() : key;
}

} // namespace

QString MD5Hex(const QString &text, std::optional<QStringConverter::Encoding> encoding)
{
    QByteArray bytes;
    if (encoding) {
        QStringEncoder enc(*encoding);
        bytes = enc(text);
    } else {
        bytes.reserve(text.size());
        // Counts UTF-16 units, so a character outside the basic plane becomes two question marks.
        for (QChar c : text)
            bytes += c.unicode() < 128 ? static_cast<char>(c.unicode()) : '?';
    }
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

QString PasswordHash(const QString &password)
{
    // Base64 is plain ASCII, so MD5Hex loses nothing without an encoding. The line wrapping enters
    // the hash and must stay as it is.
    return MD5Hex(QString::fromLatin1(io::wrap76(password.toUtf8().toBase64())));
}

QString Base64EncodeW(const QString &text)
{
    return io::base64OfUtf16(text);
}

QString Base64DecodeW(const QString &text)
{
    return io::utf16OfBase64(text);
}

QString EncryDefaultKey()
{
    return defaultKey();
}

void SetEncryDefaultKey(const QString &key)
{
    // Accepts codes 33 to 126; a key with a blank or any other character falls back to the
    // built-in one without an error.
    const bool ascii = std::all_of(key.begin(), key.end(), [](QChar c) { return c.unicode() > 32 && c.unicode() < 127; });
    defaultKey() = (key.isEmpty() || !ascii) ? BuiltInEncryKey : key;
}

QString EncryStrWithStart(const QString &text, const QString &key, int startValue)
{
    return io::scrambleText(text, keyOrDefault(key), startValue);
}

QString EncryStr(const QString &text, const QString &key)
{
    // The start value is drawn from 0 to 255, so the same text can come out differently on each
    // call.
    return EncryStrWithStart(text, key, static_cast<int>(QRandomGenerator::global()->bounded(256)));
}

QString DecryStr(const QString &text, const QString &key)
{
    const std::optional<QString> plain = io::unscrambleText(text, keyOrDefault(key));
    if (!plain)
        throw ui::EConvertError(QStringLiteral("'%1' is not a valid scrambled text").arg(text));
    return *plain;
}

QString CheckCode8(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef *>(utf8.constData()), static_cast<uInt>(utf8.size()));
    // Keeps the remainder below 100000000 and pads it: 1234 becomes "00001234".
    return QString::number(static_cast<qulonglong>(crc % 100000000UL)).rightJustified(8, u'0');
}
