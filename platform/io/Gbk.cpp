#include "platform/io/Gbk.h"

#include <QList>
#include <QStringDecoder>
#include <cerrno>
#include <iconv.h>

namespace io {

namespace {

class Iconv
{
public:
    Iconv(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (ok())
            iconv_close(m_cd);
    }
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;
    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts the whole input; on an invalid sequence the replacement is
    // written and `skip(input)` input bytes are stepped over.
    template<typename Skip>
    QByteArray run(const QByteArray &input, const QByteArray &replacement, Skip skip)
    {
        QByteArray out;
        if (!ok())
            return out;
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char *in = const_cast<char *>(input.constData());
        size_t inLeft = static_cast<size_t>(input.size());
        char buf[4096];
        while (inLeft > 0) {
            char *o = buf;
            size_t oLeft = sizeof buf;
            const size_t rc = iconv(m_cd, &in, &inLeft, &o, &oLeft);
            out.append(buf, static_cast<qsizetype>(o - buf));
            if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
                out.append(replacement);
                const size_t n = std::min(inLeft, skip(in, inLeft));
                in += n;
                inLeft -= n;
                iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
            }
        }
        return out;
    }

private:
    iconv_t m_cd;
};

} // namespace

QByteArray toGbk(const QString &text)
{
    // Opening a conversion costs more than converting a name: the search
    // codes of a large import ask for one per row.
    thread_local Iconv cd("GBK", "UTF-32LE");
    const QList<uint> ucs4 = text.toUcs4();
    const QByteArray utf32(reinterpret_cast<const char *>(ucs4.constData()), ucs4.size() * 4);
    return cd.run(utf32, QByteArrayLiteral("?"), [](const char *, size_t) { return size_t(4); });
}

QString fromGbk(const QByteArray &bytes)
{
    Iconv cd("UTF-8", "GBK");
    // A lead byte with a bad trail byte drops only the lead byte, so an ASCII
    // character after it survives.
    const QByteArray utf8 =
        cd.run(bytes, QByteArrayLiteral("\xEF\xBF\xBD"), [](const char *, size_t) { return size_t(1); });
    return QString::fromUtf8(utf8);
}

} // namespace io

namespace io {

QByteArray toGb18030(const QString &text)
{
    // A till converts a receipt after every sale.
    thread_local Iconv cd("GB18030", "UTF-8");
    return cd.run(text.toUtf8(), QByteArrayLiteral("?"), [](const char *, size_t) { return size_t(1); });
}

QString decodeText(const QByteArray &bytes, bool *known)
{
    if (known)
        *known = true;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE"))
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    if (bytes.startsWith("\xFE\xFF")) {
        QByteArray swapped = bytes.mid(2);
        for (qsizetype i = 0; i + 1 < swapped.size(); i += 2)
            std::swap(swapped[i], swapped[i + 1]);
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(swapped.constData()), swapped.size() / 2);
    }
    // A NUL byte never stands in text of either encoding.
    if (!bytes.contains('\0')) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8.decode(bytes);
        if (!utf8.hasError())
            return text;
        bool bad = false;
        Iconv cd("UTF-8", "GB18030");
        const QByteArray out = cd.run(bytes, QByteArray(), [&bad](const char *, size_t) {
            bad = true;
            return size_t(1);
        });
        if (!bad)
            return QString::fromUtf8(out);
    }
    if (known)
        *known = false;
    return {};
}

} // namespace io
