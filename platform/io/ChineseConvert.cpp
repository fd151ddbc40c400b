/*
 * Maps Chinese text between simplified and traditional one code point at a time through OpenCC, or
 * hands it back unchanged when built without OpenCC's header. Both directions go through run(),
 * which keeps a converter for each and uses them under one mutex. Results are cached per
 * character, so repeated characters do not reach the library again.
 */
#include "platform/io/ChineseConvert.h"

#include <QHash>
#include <QMutex>

#if __has_include(<opencc/opencc.h>)
#include <opencc/opencc.h>
#define LARK_WITH_OPENCC 1
#endif

namespace io {

namespace {

#ifdef LARK_WITH_OPENCC
class Converter
{
public:
    explicit Converter(const char *config) : m_handle(opencc_open(config)) {}
    ~Converter()
    {
        if (ok())
            opencc_close(m_handle);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;
    // opencc_open() reports failure as -1 cast to the handle type, not as null.
    bool ok() const { return m_handle != reinterpret_cast<opencc_t>(-1); }

    // Character by character, never by phrase: the result must not depend on
    // the neighbouring characters, and each code point maps to exactly one.
    QString convert(const QString &text)
    {
        QString out;
        out.reserve(text.size());
        for (uint cp : text.toUcs4()) {
            if (cp < 0x80) {
                out += QChar(static_cast<char16_t>(cp));
                continue;
            }
            const char32_t c = static_cast<char32_t>(cp);
            out += single(QString::fromUcs4(&c, 1));
        }
        return out;
    }

private:
    QString raw(const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        char *out = opencc_convert_utf8(m_handle, utf8.constData(), static_cast<size_t>(utf8.size()));
        if (!out)
            return text;
        QString result = QString::fromUtf8(out);
        opencc_convert_utf8_free(out);
        return result;
    }

    QString single(const QString &ch)
    {
        auto it = m_cache.constFind(ch);
        if (it != m_cache.constEnd())
            return *it;
        QString mapped = raw(ch);
        // A mapping to none or several code points is dropped for the original, which keeps the
        // text's count of code points.
        if (mapped.toUcs4().size() != 1)
            mapped = ch;
        m_cache.insert(ch, mapped);
        return mapped;
    }

    opencc_t m_handle;
    QHash<QString, QString> m_cache;
};

QMutex mutex;

QString run(const char *config, const QString &text)
{
    // Both converters are opened on the first call that gets here and stay open; only the first
    // letter of config chooses between them.
    static Converter s2t("s2t.json");
    static Converter t2s("t2s.json");
    Converter &c = (config[0] == 's') ? s2t : t2s;
    if (text.isEmpty() || !c.ok())
        return text;
    // The cache is written during conversion, so calls must not overlap.
    QMutexLocker lock(&mutex);
    return c.convert(text);
}
#endif

} // namespace

QString toTraditional(const QString &text)
{
#ifdef LARK_WITH_OPENCC
    return run("s", text);
#else
    return text;
#endif
}

QString toSimplified(const QString &text)
{
#ifdef LARK_WITH_OPENCC
    return run("t", text);
#else
    return text;
#endif
}

bool chineseConversionAvailable()
{
#ifdef LARK_WITH_OPENCC
    // Also false when the tables failed to load, as the text then comes back unchanged.
    return toTraditional(QStringLiteral("国")) != QStringLiteral("国");
#else
    return false;
#endif
}

} // namespace io
