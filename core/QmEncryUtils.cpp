#include "core/QmEncryUtils.h"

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

QByteArray wrap76(const QByteArray &b64)
{
    QByteArray out;
    for (qsizetype i = 0; i < b64.size(); i += 76) {
        const QByteArray line = b64.mid(i, 76);
        out += line;
        if (line.size() == 76)
            out += "\r\n";
    }
    return out;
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
        for (QChar c : text)
            bytes += c.unicode() < 128 ? static_cast<char>(c.unicode()) : '?';
    }
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

QString PasswordHash(const QString &password)
{
    return MD5Hex(QString::fromLatin1(wrap76(password.toUtf8().toBase64())));
}

QString Base64EncodeW(const QString &text)
{
    QByteArray utf16le;
    utf16le.reserve(text.size() * 2);
    for (QChar c : text) {
        utf16le += static_cast<char>(c.unicode() & 0xFF);
        utf16le += static_cast<char>(c.unicode() >> 8);
    }
    return QString::fromLatin1(wrap76(utf16le.toBase64()));
}

QString Base64DecodeW(const QString &text)
{
    QByteArray b64 = text.toLatin1();
    b64.replace("\r", "").replace("\n", "");
    const QByteArray bytes = QByteArray::fromBase64(b64);
    QString out;
    out.reserve(bytes.size() / 2);
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        out += QChar(static_cast<char16_t>(static_cast<uchar>(bytes[i]) | (static_cast<uchar>(bytes[i + 1]) << 8)));
    return out;
}

QString EncryDefaultKey()
{
    return defaultKey();
}

void SetEncryDefaultKey(const QString &key)
{
    const bool ascii = std::all_of(key.begin(), key.end(), [](QChar c) { return c.unicode() > 32 && c.unicode() < 127; });
    defaultKey() = (key.isEmpty() || !ascii) ? BuiltInEncryKey : key;
}

QString EncryStrWithStart(const QString &text, const QString &key, int startValue)
{
    const QString s = Base64EncodeW(text);
    const QString k = keyOrDefault(key);
    const qsizetype l = k.size();
    int c = startValue & 0xFF;
    QString out;
    out.reserve(s.size() * 2 + 2);
    for (qsizetype i = 0; i < s.size(); ++i) {
        // Keys are ASCII; the mask keeps every step in one byte (two digits) whatever a caller passes.
        c = ((c + s[i].unicode()) % 255) ^ (k[i % l].unicode() & 0xFF);
        out += QString::number(c, 16).toUpper().rightJustified(2, u'0');
    }
    out += QString::number(startValue & 0xFF, 16).toUpper().rightJustified(2, u'0');
    return out;
}

QString EncryStr(const QString &text, const QString &key)
{
    return EncryStrWithStart(text, key, static_cast<int>(QRandomGenerator::global()->bounded(256)));
}

QString DecryStr(const QString &text, const QString &key)
{
    if (text.isEmpty())
        return {};
    const QString k = keyOrDefault(key);
    const qsizetype l = k.size();
    auto hexAt = [&](qsizetype at) {
        bool ok = false;
        const int v = text.mid(at, 2).toInt(&ok, 16);
        if (!ok || text.mid(at, 2).size() != 2)
            throw ui::EConvertError(QStringLiteral("'%1' is not a valid scrambled text").arg(text));
        return v;
    };
    if (text.size() < 2)
        throw ui::EConvertError(QStringLiteral("'%1' is not a valid scrambled text").arg(text));
    int b = hexAt(text.size() - 2);
    QString collected;
    for (qsizetype at = 0, j = 0; at < text.size() - 2; at += 2, ++j) {
        const int c = hexAt(at);
        const int d = c ^ (k[j % l].unicode() & 0xFF);
        collected += QChar(static_cast<char16_t>(b < d ? d - b : d - b + 255));
        b = c;
    }
    return Base64DecodeW(collected);
}

QString CheckCode8(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef *>(utf8.constData()), static_cast<uInt>(utf8.size()));
    return QString::number(static_cast<qulonglong>(crc % 100000000UL)).rightJustified(8, u'0');
}
