/*
 * Gives typed and textual access to one column of a dataset, and holds the number and date
 * formatting behind it. A Field keeps no value itself: reads and writes go to the dataset, and the
 * as-methods convert what comes back. Text for display or editing comes from OnGetText when it is
 * set, else from formatted(), which picks formatFloat or formatDateTime by field type. Number
 * formats are parsed once and kept per thread, and decimals are rounded by roundToScale, which
 * coerce uses too.
 */
#include "platform/db/Field.h"

#include "platform/db/DataSet.h"

#include <QHash>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace db {

Field::Field(DataSet &dataSet, int index, const FieldDef &def)
    : m_dataSet(dataSet), m_index(index), m_def(def), m_readOnly(def.readOnly), m_required(def.required)
{
}

int Field::size() const
{
    // For the two BCD types the size is the number of decimals, not a length.
    if (m_def.type == FieldType::BCD || m_def.type == FieldType::FMTBcd)
        return m_def.scale;
    return m_def.size;
}

bool Field::isNumeric() const
{
    switch (m_def.type) {
    case FieldType::Smallint:
    case FieldType::Integer:
    case FieldType::Largeint:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
    case FieldType::FMTBcd:
    case FieldType::AutoInc:
        return true;
    default:
        return false;
    }
}

bool Field::isText() const
{
    switch (m_def.type) {
    case FieldType::String:
    case FieldType::WideString:
    case FieldType::Guid:
    case FieldType::Memo:
    case FieldType::WideMemo:
        return true;
    default:
        return false;
    }
}

bool Field::isDateTime() const
{
    return m_def.type == FieldType::Date || m_def.type == FieldType::Time || m_def.type == FieldType::DateTime;
}

const Variant &Field::value() const
{
    return m_dataSet.fieldValue(m_index);
}

void Field::setValue(const Variant &v)
{
    m_dataSet.setFieldValue(*this, v);
}

Variant Field::oldValue() const
{
    return m_dataSet.fieldOldValue(m_index);
}

// Null passes through for every type. Anything else comes back in the field type's own kind, or a
// DataSetError naming the value and the field is thrown.
Variant Field::coerce(const Variant &v) const
{
    if (v.isNull())
        return v;
    // The read lambdas below set this by reference, so convert must call read() before it looks at
    // ok.
    bool ok = true;
    auto refuse = [&](const char *what) {
        return DataSetError(QStringLiteral("'%1' is not a valid %2 value for field '%3'")
                                .arg(v.toString(), QLatin1String(what), m_def.name));
    };
    // The value read as the field's kind: as it stands when it is of that
    // kind already, else converted, and refused when it does not convert or
    // fails the kind's check.
    auto convert = [&](VarType kind, auto read, const char *what, auto valid) -> Variant {
        // The valid check is for converted values; one already of the right kind skips it.
        if (v.type() == kind)
            return v;
        const auto x = read();
        if (!ok || !valid(x))
            throw refuse(what);
        return Variant(x);
    };
    const auto any = [](auto) { return true; };
    const auto finite = [](double d) { return std::isfinite(d); };
    switch (m_def.type) {
    case FieldType::String:
    case FieldType::WideString:
    case FieldType::Guid:
    case FieldType::Memo:
    case FieldType::WideMemo:
        return v.isString() ? v : Variant(v.toString());
    case FieldType::Smallint:
    case FieldType::Integer:
    case FieldType::AutoInc: {
        // Read as 64 bits first so that the range check sees the whole number: 3000000000 is
        // refused instead of wrapping to a negative int.
        const Variant i = convert(VarType::Int, [&] { return v.toInt64(&ok); }, "integer",
                                  [](qint64 i) { return i >= INT32_MIN && i <= INT32_MAX; });
        // A converted value arrives here as a 64-bit integer and is narrowed; the check above has
        // made sure that it fits.
        return i.type() == VarType::Int ? i : Variant(int(i.toInt64()));
    }
    case FieldType::Largeint:
        return convert(VarType::Int64, [&] { return v.toInt64(&ok); }, "integer", any);
    case FieldType::Boolean:
        return convert(VarType::Bool, [&] { return v.toBool(&ok); }, "boolean", any);
    case FieldType::Float:
        return convert(VarType::Double, [&] { return v.toDouble(&ok); }, "floating point", any);
    case FieldType::Currency: {
        // The amount is stored as a 64-bit count of ten-thousandths, so 12.34565 is rounded to
        // 12.3457 and kept as 123457. The limit of 9.2e14 becomes 9.2e18 after scaling, just under
        // the largest qint64.
        const Variant d = convert(VarType::Currency, [&] { return v.toDouble(&ok); }, "currency",
                                  [&](double d) { return finite(d) && std::fabs(d) <= 9.2e14; });
        return d.type() == VarType::Currency ? d : Variant(Currency{std::llround(roundToScale(d.toDouble(), 4) * 10000.0)});
    }
    case FieldType::BCD:
    case FieldType::FMTBcd: {
        // Always read again: the value takes the field's scale.
        const double d = v.toDouble(&ok);
        if (!ok || !finite(d))
            throw refuse("BCD");
        // With precision and scale both 0 the number is kept unrounded. A precision of 10 with
        // scale 0 does round, turning 2.5 into 3.
        return Variant(m_def.precision > 0 || m_def.scale > 0 ? roundToScale(d, m_def.scale) : d);
    }
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime: {
        const DateTime dt = v.toDateTime(&ok);
        if (!ok)
            throw refuse("date and time");
        // The day count holds the date in its whole part and the time in its fraction: 45000.75
        // gives 45000 for a Date and 0.75 for a Time. A Time drops the sign as well, so -1.25
        // becomes 0.25.
        if (m_def.type == FieldType::Date)
            return Variant(DateTime{std::trunc(dt.days)});
        if (m_def.type == FieldType::Time)
            return Variant(DateTime{std::fabs(dt.days - std::trunc(dt.days))});
        return Variant(dt);
    }
    case FieldType::Blob:
        return v.type() == VarType::Bytes ? v : Variant(v.toBytes());
    case FieldType::Unknown:
        break;
    }
    return v;
}

QString Field::asString() const
{
    const Variant &v = value();
    if (v.isNull())
        return {};
    if (m_def.type == FieldType::Time)
        return formatDateTime(QStringLiteral("hh:nn:ss"), v.toDateTime().days);
    return v.toString();
}

void Field::setAsString(const QString &v)
{
    // An empty text clears a field that is not a text.
    if (v.isEmpty() && !isText() && m_def.type != FieldType::Blob)
        setValue(Variant());
    else
        setValue(Variant(v));
}

int Field::asInteger() const
{
    return value().toInt();
}

qint64 Field::asLargeInt() const
{
    return value().toInt64();
}

double Field::asFloat() const
{
    return value().toDouble();
}

bool Field::asBoolean() const
{
    return value().toBool();
}

double Field::asDateTime() const
{
    return value().toDateTime().days;
}

double Field::asCurrency() const
{
    return value().toDouble();
}

QString Field::formatted(const QString &format) const
{
    const Variant &v = value();
    if (v.isNull())
        return {};
    // A format has an effect on numeric and date fields only; other types fall through to their
    // plain text.
    if (!format.isEmpty()) {
        if (isNumeric())
            return formatFloat(format, v.toDouble());
        if (isDateTime())
            return formatDateTime(format, v.toDateTime().days);
    }
    return asString();
}

QString Field::origin() const
{
    // An origin that was set wins even when it is empty, which is why a flag is tested and not the
    // string.
    if (m_originSet)
        return m_origin;
    if (m_def.originTable.isEmpty())
        return m_def.originColumn;
    return m_def.originTable + QLatin1Char('.') + m_def.originColumn;
}

QString Field::displayText() const
{
    // A handler replaces the formatting altogether, so m_displayFormat is not applied. The last
    // argument tells it what the text is for: true here for display, false in text() for editing.
    if (OnGetText) {
        QString t;
        OnGetText(const_cast<Field &>(*this), t, true);
        return t;
    }
    return formatted(m_displayFormat);
}

QString Field::text() const
{
    if (OnGetText) {
        QString t;
        OnGetText(const_cast<Field &>(*this), t, false);
        return t;
    }
    return formatted(m_editFormat);
}

void Field::setText(const QString &text)
{
    if (OnSetText)
        OnSetText(*this, text);
    else
        setAsString(text);
}

// Rounds halves away from zero on the shortest decimal text of the number, not on its binary
// value. So 1.005 at scale 2 gives 1.01, although the double lies slightly below 1.005.
double roundToScale(double v, int scale)
{
    // A whole number has no decimals to round (its fixed text has no point):
    // the zeros a new row of a wide table fills in take no text.
    if (!std::isfinite(v) || scale < 0 || scale > 15 || v == std::trunc(v))
        return v;
    // Large enough for any finite double with decimals: the smallest ones need about 327
    // characters in fixed notation.
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (res.ec != std::errc())
        return v;
    std::string s(buf, res.ptr);
    // The sign is taken off so that the digits are rounded by magnitude: -1.005 becomes -1.01.
    const bool neg = !s.empty() && s[0] == '-';
    if (neg)
        s.erase(0, 1);
    const size_t dot = s.find('.');
    // With no surplus decimals the original double is returned, untouched by the trip through
    // text.
    if (dot == std::string::npos || s.size() - dot - 1 <= size_t(scale))
        return v;
    // The first dropped digit alone decides; the ones after it cannot change the result.
    const bool up = s[dot + 1 + size_t(scale)] >= '5';
    // The kept digits without the point, so that a carry can run from the decimals into the whole
    // part. For 9.996 at scale 2 they are 999; rounding up turns them into 000, and the 1 put in
    // front makes 1000.
    std::string digits = s.substr(0, dot) + s.substr(dot + 1, size_t(scale));
    if (up) {
        int i = int(digits.size()) - 1;
        while (i >= 0 && digits[size_t(i)] == '9')
            digits[size_t(i--)] = '0';
        if (i < 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[size_t(i)];
    }
    // The point goes back in counted from the right, since a carry may have added a digit on the
    // left: 1000 is split into 10 and 00.
    std::string out = digits.substr(0, digits.size() - size_t(scale));
    if (scale > 0)
        out += '.' + digits.substr(digits.size() - size_t(scale));
    double r = std::strtod(out.c_str(), nullptr);
    // A result of zero loses its sign, so -0.004 at scale 2 gives 0 and not -0.
    return neg && r != 0 ? -r : r;
}

namespace {

// Splits at semicolons outside quotes. The quotes stay in the pieces because parseSection still
// needs them to tell literal text from places. At least one section is returned, even for an empty
// format, and formatFloat relies on that.
QStringList splitSections(const QString &format)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    out << cur;
    return out;
}

// A quote of the other kind inside a quoted run is ordinary text and is kept.
QString unquote(const QString &s)
{
    QString out;
    QChar quote;
    for (QChar c : s) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else {
            out += c;
        }
    }
    return out;
}

// A section of a number format taken apart once: a report formats every
// row's amount with the same few formats.
struct NumberSection {
    // Not the same as having no places: an empty section makes formatFloat fall back to the first
    // one, while a section of literal text alone is used as it stands.
    bool empty = true;
    bool hasPlaces = false;
    QString prefix, suffix;  // unquoted; the whole section when it has no places
    bool thousands = false;
    // Zeros are digits that must appear, # marks optional ones. #,##0.0# gives intMin 1, fracMin 1
    // and fracMax 2.
    int intMin = 0, fracMin = 0, fracMax = 0;
};

NumberSection parseSection(const QString &section)
{
    NumberSection out;
    out.empty = section.isEmpty();
    auto isPlace = [](QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('#'); };
    // These bracket the number part, from the first place to the last. What lies outside becomes
    // prefix and suffix; literal text between two places is not output.
    qsizetype first = -1, last = -1;
    QChar quote;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            continue;
        }
        // A comma or point belongs to the number only once a place has been seen; before that a
        // comma is part of the prefix.
        if (isPlace(c) || ((c == QLatin1Char('.') || c == QLatin1Char(',')) && first >= 0)) {
            if (first < 0)
                first = i;
            last = i;
        } else if (c == QLatin1Char('.') && i + 1 < section.size() && isPlace(section[i + 1]) && first < 0) {
            // A point directly before a place opens the number, so .00 has no whole places and
            // shows 0.5 as .50.
            first = last = i;
        }
    }
    if (first < 0) {
        out.prefix = unquote(section);
        return out;
    }
    out.hasPlaces = true;
    out.prefix = unquote(section.left(first));
    out.suffix = unquote(section.mid(last + 1));
    const QString body = section.mid(first, last - first + 1);
    const qsizetype dot = body.indexOf(QLatin1Char('.'));
    const QString intPart = dot < 0 ? body : body.left(dot);
    const QString fracPart = dot < 0 ? QString() : body.mid(dot + 1);
    out.thousands = intPart.contains(QLatin1Char(','));
    out.intMin = int(intPart.count(QLatin1Char('0')));
    out.fracMin = int(fracPart.count(QLatin1Char('0')));
    out.fracMax = int(fracPart.count(QLatin1Char('0')) + fracPart.count(QLatin1Char('#')));
    return out;
}

// Expects a magnitude; the sign is the caller's business. With #,##0.0# the value 1234.5 is first
// written as 1234.50, then loses the optional zero and gains the separator: 1,234.5.
QString formatSection(const NumberSection &f, double a)
{
    if (!f.hasPlaces)
        return f.prefix;
    // Rounded beforehand because the 'f' conversion works from the binary value and would show
    // 1.005 as 1.00 with two decimals.
    QString digits = QString::number(roundToScale(a, f.fracMax), 'f', f.fracMax);
    QString ip = digits, fp;
    if (f.fracMax > 0) {
        const qsizetype dot = digits.indexOf(QLatin1Char('.'));
        ip = digits.left(dot);
        fp = dot < 0 ? QString() : digits.mid(dot + 1);
        while (fp.size() > f.fracMin && fp.endsWith(QLatin1Char('0')))
            fp.chop(1);
    }
    if (ip == QLatin1String("0") && f.intMin == 0)
        ip.clear();
    // Padding comes before the separators so that the added zeros are grouped too: 0,000 shows 12
    // as 0,012.
    while (ip.size() < f.intMin)
        ip.prepend(QLatin1Char('0'));
    // Going from right to left keeps the positions still to come valid after each insertion.
    if (f.thousands)
        for (qsizetype i = ip.size() - 3; i > 0; i -= 3)
            ip.insert(i, QLatin1Char(','));
    QString out = f.prefix + ip;
    if (!fp.isEmpty())
        out += QLatin1Char('.') + fp;
    return out + f.suffix;
}

// The cache is per thread, so it needs no lock. The reference returned holds only until the next
// call on the same thread, which may insert into the table or, at 256 formats, empty it.
const std::vector<NumberSection> &numberFormat(const QString &format)
{
    thread_local QHash<QString, std::vector<NumberSection>> known;
    if (auto it = known.constFind(format); it != known.constEnd())
        return *it;
    if (known.size() >= 256)
        known.clear();
    std::vector<NumberSection> sections;
    for (const QString &section : splitSections(format))
        sections.push_back(parseSection(section));
    return *known.insert(format, std::move(sections));
}

}  // namespace

QString formatFloat(const QString &format, double v)
{
    if (format.isEmpty())
        return formatNumber(v);
    const std::vector<NumberSection> &sections = numberFormat(format);
    // Chosen by the value before rounding: 0.001 still goes through the first section, even if it
    // then shows as 0.00.
    if (v == 0 && sections.size() > 2 && !sections[2].empty)
        return formatSection(sections[2], 0);
    // The section gets the magnitude and must show the sign itself: 0.00;(0.00) turns -5 into
    // (5.00).
    if (v < 0 && sections.size() > 1 && !sections[1].empty)
        return formatSection(sections[1], -v);
    const QString s = formatSection(sections[0], std::fabs(v));
    // The first section has no sign of its own, so a minus goes in front of its prefix too. It is
    // left out when no digit but 0 is shown: -0.004 in 0.00 reads 0.00.
    if (v < 0) {
        bool nonZero = false;
        for (QChar c : s)
            if (c.isDigit() && c != QLatin1Char('0'))
                nonZero = true;
        if (nonZero)
            return QLatin1Char('-') + s;
    }
    return s;
}

// The letter m is not tested, since formatDateTime may read it as minutes. Quoted letters count
// like the others.
bool isTimeOfDayFormat(const QString &format)
{
    return !format.isEmpty() && !format.contains(u'y', Qt::CaseInsensitive) && !format.contains(u'd', Qt::CaseInsensitive);
}

QString formatDateTime(const QString &format, double days)
{
    const QDateTime dt = daysToDateTime(days);
    const QDate d = dt.date();
    const QTime t = dt.time();
    QString out;
    // True while the last letter run was the hour, which makes a following m mean minutes.
    // Separators and quoted text leave it alone: the m in hh:mm is minutes, the one in dd.mm the
    // month.
    bool afterHour = false;
    auto pad = [](int v, int w) { return QString::number(v).rightJustified(w, QLatin1Char('0')); };
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // Quoted text is copied without its quotes; an unclosed quote takes the rest of the
            // format.
            const qsizetype end = format.indexOf(c, i + 1);
            out += format.mid(i + 1, (end < 0 ? format.size() : end) - i - 1);
            i = end < 0 ? format.size() : end + 1;
            continue;
        }
        const QChar lc = c.toLower();
        // The length of a run of one letter, in either case, selects the form: d gives 5, dd gives
        // 05. Three or more y give the four-digit year.
        qsizetype n = 1;
        while (i + n < format.size() && format[i + n].toLower() == lc)
            ++n;
        switch (lc.unicode()) {
        case 'y': out += n <= 2 ? pad(d.year() % 100, 2) : pad(d.year(), 4); break;
        case 'm':
            if (afterHour)
                out += n >= 2 ? pad(t.minute(), 2) : QString::number(t.minute());
            else
                out += n >= 2 ? pad(d.month(), 2) : QString::number(d.month());
            break;
        case 'd': out += n >= 2 ? pad(d.day(), 2) : QString::number(d.day()); break;
        case 'h': out += n >= 2 ? pad(t.hour(), 2) : QString::number(t.hour()); break;
        case 'n': out += n >= 2 ? pad(t.minute(), 2) : QString::number(t.minute()); break;
        case 's': out += n >= 2 ? pad(t.second(), 2) : QString::number(t.second()); break;
        case 'z': out += pad(t.msec(), 3); break;
        default: out += format.mid(i, n); break;
        }
        if (lc.isLetter())
            afterHour = lc == QLatin1Char('h');
        i += n;
    }
    return out;
}

}  // namespace db
