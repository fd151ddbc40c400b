/*
 * Scrambles text in a chain and undoes it. scrambleText takes the Base64 form of the text and
 * mixes each character with the previous output byte and a key character; unscrambleText walks the
 * hex pairs with the same key, starting from the start value stored at the end.
 */
#include "platform/io/TextScrambler.h"

namespace io {

QByteArray wrap76(const QByteArray &b64)
{
    QByteArray out;
    for (qsizetype i = 0; i < b64.size(); i += 76) {
        const QByteArray line = b64.mid(i, 76);
        out += line;
        // A full last line gets its line break too: 76 characters become 78, while 100 become 102.
        if (line.size() == 76)
            out += "\r\n";
    }
    return out;
}

QString base64OfUtf16(const QString &text)
{
    QByteArray utf16le;
    utf16le.reserve(text.size() * 2);
    for (QChar c : text) {
        utf16le += static_cast<char>(c.unicode() & 0xFF);
        utf16le += static_cast<char>(c.unicode() >> 8);
    }
    return QString::fromLatin1(wrap76(utf16le.toBase64()));
}

QString utf16OfBase64(const QString &text)
{
    QByteArray b64 = text.toLatin1();
    b64.replace("\r", "").replace("\n", "");
    const QByteArray bytes = QByteArray::fromBase64(b64);
    QString out;
    out.reserve(bytes.size() / 2);
    // An odd byte left at the end is dropped.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        out += QChar(static_cast<char16_t>(static_cast<uchar>(bytes[i]) | (static_cast<uchar>(bytes[i + 1]) << 8)));
    return out;
}

QString scrambleText(const QString &text, const QString &key, int startValue)
{
    const QString s = base64OfUtf16(text);
    const qsizetype l = key.size();
    int c = startValue & 0xFF;
    QString out;
    out.reserve(s.size() * 2 + 2);
    // With start value 1, key "A" (65) and first character "Q" (81), (1 + 81) % 255 is 82, and 82
    // xor 65 is 19, written "13". That 19 then takes the place of the start value for the next
    // character.
    for (qsizetype i = 0; i < s.size(); ++i) {
        // Keys are ASCII; the mask keeps every step in one byte (two digits) whatever a caller passes.
        c = ((c + s[i].unicode()) % 255) ^ (key[i % l].unicode() & 0xFF);
        out += QString::number(c, 16).toUpper().rightJustified(2, u'0');
    }
    out += QString::number(startValue & 0xFF, 16).toUpper().rightJustified(2, u'0');
    return out;
}

std::optional<QString> unscrambleText(const QString &text, const QString &key)
{
    if (text.isEmpty())
        return QString();
    if (text.size() < 2 || text.size() % 2 != 0 || key.isEmpty())
        return std::nullopt;
    const qsizetype l = key.size();
    bool ok = true;
    auto hexAt = [&](qsizetype at) {
        bool good = false;
        const int v = text.mid(at, 2).toInt(&good, 16);
        ok = ok && good;
        return v;
    };
    int b = hexAt(text.size() - 2);
    QString collected;
    for (qsizetype at = 0, j = 0; ok && at < text.size() - 2; at += 2, ++j) {
        const int c = hexAt(at);
        const int d = c ^ (key[j % l].unicode() & 0xFF);
        // Undoes the sum modulo 255. With b = 200 and d = 25 the sum had wrapped, and 25 - 200 +
        // 255 gives back 80.
        collected += QChar(static_cast<char16_t>(b < d ? d - b : d - b + 255));
        b = c;
    }
    if (!ok)
        return std::nullopt;
    return utf16OfBase64(collected);
}

}  // namespace io
