/*
 * Supplies independent helpers for building SQL and filling rows: a scanner that finds named
 * parameters, a strict formatter and a table of blank values by field type. ParamMarkers and
 * Format each walk their text once from left to right with an index that the inner steps move
 * forward. They keep no state between calls, and the only shared object is the constant empty text
 * of ZeroOfType. Format reports every failure through one helper that throws, so no partial text
 * is returned.
 */
#include "core/QmDataSetSupport.h"

#include "platform/db/DataSet.h"

namespace qmdata {

db::Variant ZeroOfType(db::FieldType type)
{
    // One empty text shared by every blank field: a new row of a wide table
    // fills dozens of them, and a text of its own is an allocation each.
    static const db::Variant emptyText{QString()};
    switch (type) {
    case db::FieldType::String:
    case db::FieldType::WideString: return emptyText;
    case db::FieldType::Smallint:
    case db::FieldType::Integer:
    case db::FieldType::Float:
    case db::FieldType::Currency:
    case db::FieldType::BCD:
    case db::FieldType::Largeint:
    case db::FieldType::FMTBcd: return 0;
    case db::FieldType::Boolean: return false;
    default: return {};
    }
}

// A name used twice is listed twice, so the result matches the markers by position: "a=:x or b=:x"
// gives x, x.
QStringList ParamMarkers(const QString &sql)
{
    QStringList out;
    const qsizetype n = sql.size();
    auto isIdent = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            ++i;
            // Stops on the closing character, which the loop then steps over. A doubled quote
            // inside a literal closes it and at once opens a new one, so 'it''s :x' is still
            // skipped whole. An unclosed literal runs to the end of the text.
            while (i < n && sql[i] != close)
                ++i;
            continue;
        }
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n')
                ++i;
            continue;
        }
        if (c != u':')
            continue;
        if (i + 1 < n && sql[i + 1] == u':') {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && isIdent(sql[j]))
            ++j;
        // A colon directly after a letter, digit or underscore starts no marker, so "a:b" yields
        // nothing; neither does a colon with no name behind it.
        if (j > i + 1 && (i == 0 || !isIdent(sql[i - 1])))
            out << sql.mid(i + 1, j - i - 1);
        // The loop's own increment then lands on the first character after the name.
        i = j - 1;
    }
    return out;
}

// Arguments are taken in order, one for each specifier other than %%; surplus arguments are
// ignored.
QString Format(const QString &format, const std::vector<db::Variant> &args)
{
    QString out;
    size_t next = 0;
    const qsizetype n = format.size();
    auto fail = [&] {
        throw db::DataSetError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = format[i];
        if (c != u'%') {
            out += c;
            continue;
        }
        if (++i >= n)
            fail();
        if (format[i] == u'%') {
            out += u'%';
            continue;
        }
        bool left = false;
        if (format[i] == u'-') {
            left = true;
            ++i;
        }
        int width = 0;
        while (i < n && format[i].isDigit())
            width = width * 10 + format[i++].digitValue();
        // -1 means that no precision was given, while "%.f" means zero decimals.
        int precision = -1;
        if (i < n && format[i] == u'.') {
            precision = 0;
            ++i;
            while (i < n && format[i].isDigit())
                precision = precision * 10 + format[i++].digitValue();
        }
        if (i >= n || next >= args.size())
            fail();
        const db::Variant &a = args[next++];
        QString text;
        bool ok = true;
        switch (format[i].toLower().unicode()) {
        case u's':
            text = a.toString();
            // For text the precision is a maximum length: "%.3s" with "abcdef" gives "abc".
            if (precision >= 0)
                text.truncate(precision);
            break;
        case u'd':
        case u'u':
            // A fraction or a text is refused here instead of being rounded or converted
            // unnoticed.
            if (a.type() == db::VarType::Double || a.isString())
                fail();
            text = QString::number(a.toInt64(&ok));
            // For whole numbers the precision is a minimum digit count: "%.5d" with 42 gives
            // "00042".
            if (precision > 0 && text.size() < precision)
                text = text.rightJustified(precision, u'0');
            break;
        case u'x':
            text = QString::number(a.toInt64(&ok), 16).toUpper();
            break;
        case u'f':
        case u'n':
        case u'm':
            if (a.isString())
                fail();
            // QString::number ignores the locale, so the decimal separator is a point, as SQL
            // needs. Two decimals are the default.
            text = QString::number(a.toDouble(&ok), 'f', precision < 0 ? 2 : precision);
            break;
        case u'e':
            text = QString::number(a.toDouble(&ok), 'E', precision < 0 ? 15 : precision);
            break;
        case u'g':
            text = db::formatNumber(a.toDouble(&ok));
            break;
        default:
            fail();
        }
        if (!ok)
            fail();
        // Width only pads, with blanks; a longer text is kept whole.
        if (text.size() < width)
            text = left ? text.leftJustified(width) : text.rightJustified(width);
        out += text;
    }
    return out;
}

} // namespace qmdata
