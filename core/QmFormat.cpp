/*
 * Expands the percent specifiers of a message text with values from a variant list. FormatStr
 * scans the text once from left to right and parses each specifier; formatOne checks that the
 * argument fits the type and turns it into text, which FormatStr pads to the width. When formatOne
 * answers false, the specifier is copied through as it stands and the scan goes on.
 */
#include "core/QmFormat.h"

#include <QLocale>

namespace {

// Bool is not listed here nor in isText, so a bool argument fits no specifier at all.
bool isInteger(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool isFloat(const QVariant &v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float || isInteger(v);
}

bool isText(const QVariant &v)
{
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray
           || v.typeId() == QMetaType::QChar || v.typeId() == QMetaType::Char;
}

// Works back from the decimal point, so a comma put in does not shift the places still to come.
// The start after the minus sign keeps a comma from following it: -123456.00 becomes -123,456.00.
QString withThousands(const QString &fixed)
{
    qsizetype dot = fixed.indexOf(u'.');
    if (dot < 0)
        dot = fixed.size();
    const qsizetype start = fixed.startsWith(u'-') ? 1 : 0;
    QString out = fixed;
    for (qsizetype i = dot - 3; i > start; i -= 3)
        out.insert(i, u',');
    return out;
}

// Formats one argument; false when it does not fit the type.
bool formatOne(QChar type, int precision, const QVariant &arg, QString &out)
{
    switch (type.toLower().unicode()) {
    case 's':
        if (!isText(arg))
            return false;
        out = arg.toString();
        if (precision >= 0)
            out.truncate(precision);
        return true;
    case 'd':
    case 'u':
    case 'x': {
        if (!isInteger(arg))
            return false;
        const qlonglong n = arg.toLongLong();
        // For u and x a negative number is read as unsigned 64 bits, so %x with -1 gives sixteen F
        // digits.
        if (type.toLower() == u'd')
            out = QString::number(n < 0 ? -n : n);
        else if (type.toLower() == u'u')
            out = QString::number(static_cast<qulonglong>(n));
        else
            out = QString::number(static_cast<qulonglong>(n), 16).toUpper();
        // The sign waits until the zeros are in: %.5d with -42 gives 00042, then -00042.
        if (precision > out.size())
            out = QString(precision - out.size(), u'0') + out;
        if (type.toLower() == u'd' && n < 0)
            out.prepend(u'-');
        return true;
    }
    case 'f':
    case 'n': {
        if (!isFloat(arg))
            return false;
        const int digits = precision < 0 ? 2 : std::min(precision, 18);
        out = QString::number(arg.toDouble(), 'f', digits);
        if (type.toLower() == u'n')
            out = withThousands(out);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

QString FormatStr(const QString &fmt, const QVariantList &args)
{
    QString result;
    result.reserve(fmt.size() + 16);
    qsizetype next = 0;
    const qsizetype n = fmt.size();
    qsizetype i = 0;
    // Returns -1 when no digit stands at p, which tells a missing number from a zero. The cap at
    // each digit keeps a long run from overflowing.
    auto readNumber = [&](qsizetype &p) {
        qint64 v = -1;
        while (p < n && fmt[p].isDigit() && fmt[p].unicode() < 128) {
            v = (v < 0 ? 0 : v) * 10 + (fmt[p].unicode() - '0');
            v = std::min<qint64>(v, 100000);
            ++p;
        }
        return static_cast<int>(v);
    };
    while (i < n) {
        const QChar c = fmt[i];
        if (c != u'%') {
            result += c;
            ++i;
            continue;
        }
        if (i + 1 < n && fmt[i + 1] == u'%') {
            result += u'%';
            i += 2;
            continue;
        }
        const qsizetype start = i;
        qsizetype p = i + 1;
        int index = -1;
        bool left = false;
        // This number may be an index or a width; only a colon after it decides. In %1:8s the 1
        // becomes the index and the 8 is read below as the width.
        int width = readNumber(p);
        if (p < n && fmt[p] == u':' && width >= 0) {
            index = width;
            width = -1;
            ++p;
        }
        if (p < n && fmt[p] == u'-') {
            left = true;
            ++p;
        }
        if (width < 0)
            width = readNumber(p);
        int precision = -1;
        if (p < n && fmt[p] == u'.') {
            ++p;
            precision = std::max(readNumber(p), 0);
        }
        QString piece;
        bool ok = false;
        if (p < n) {
            const qsizetype argNo = index >= 0 ? index : next;
            if (argNo < args.size() && formatOne(fmt[p], precision, args[argNo], piece)) {
                ok = true;
                // An explicit index moves the running position too: after %1:s a plain %s takes
                // args[2].
                next = argNo + 1;
            }
            ++p;
        }
        if (!ok) {
            // Here next has not moved, so the following specifier is offered the argument that
            // this one refused.
            result += fmt.mid(start, p - start);
            i = p;
            continue;
        }
        if (width > piece.size()) {
            const QString pad(width - piece.size(), u' ');
            piece = left ? piece + pad : pad + piece;
        }
        result += piece;
        i = p;
    }
    return result;
}
