/*
 * Converts, compares and frees the values of a Variant. Numbers, booleans and dates sit in the
 * variant itself, while texts and bytes lie in boxes of their own that detail::destroy gives back.
 * A date is a double counting days from 30 December 1899, and the helpers at the top, which
 * translate between that count and Qt's dates, serve the date and text conversions further down.
 * Conversions with an ok pointer return zero or false on failure and clear *ok if it was passed.
 * compare builds on these conversions when the two types differ.
 */
#include "platform/db/Variant.h"

#include <QLocale>
#include <QTimeZone>

#include <cmath>
#include <cstdio>

namespace db {

namespace {

const QDate kEpoch(1899, 12, 30);

// The C locale makes the decimal sign a point whatever the system's settings are. Blanks around
// the number are allowed, but an empty text is not a number.
bool parseNumber(const QString &s, double *out)
{
    bool ok = false;
    const QString t = s.trimmed();
    *out = QLocale::c().toDouble(t, &ok);
    return ok;
}

}  // namespace

// An invalid date gives 0, which is also 30 December 1899. Callers that must tell the two apart
// check first, as fromDate does.
double dateToDays(QDate d)
{
    return d.isValid() ? double(kEpoch.daysTo(d)) : 0.0;
}

double dateTimeToDays(const QDateTime &dt)
{
    if (!dt.isValid())
        return 0.0;
    return dateAndTimeToDays(dt.date(), dt.time());
}

qint64 datetimeTicksMs(qint64 ms)
{
    // The last digit of the milliseconds: 0 and 1 go down to 0, 2 to 4 to 3,
    // 5 to 8 to 7 and 9 up to the next 0, as SQL Server rounds them.
    static const int shift[10] = {0, -1, 1, 0, -1, 2, 1, 0, -1, 1};
    // For a negative ms the remainder is negative and would index before the table: -4 % 10 is -4,
    // which this turns into 6.
    const qint64 last = ((ms % 10) + 10) % 10;
    return ms + shift[last];
}

double datetimeTicks(double days)
{
    if (days < 0)
        return days;
    // A time ending in .994 seconds has the last digit 4 and goes to .993. A value already on a
    // tick is returned as it came, so that another division cannot change its last bits.
    const qint64 ms = qint64(std::llround(days * 86400000.0));
    const qint64 ticks = datetimeTicksMs(ms);
    return ticks == ms ? days : double(ticks) / 86400000.0;
}

double dateAndTimeToDays(QDate d, QTime t)
{
    if (!d.isValid())
        return 0.0;
    const double days = double(kEpoch.daysTo(d));
    const double frac = (t.isValid() ? t.msecsSinceStartOfDay() : 0) / 86400000.0;
    // Before the epoch the fraction counts away from zero, as in the stored format.
    return days >= 0 ? days + frac : days - frac;
}

std::pair<QDate, QTime> daysToDateAndTime(double days)
{
    // The fraction is a time of day whatever the sign: -1.25 is 06:00 on 29 December 1899, the day
    // before the epoch, just as dateAndTimeToDays made it.
    const double whole = std::trunc(days);
    double frac = std::fabs(days - whole);
    qint64 ms = std::llround(frac * 86400000.0);
    QDate d = kEpoch.addDays(qint64(whole));
    // Rounding can reach a full day: the fraction of 1.9999999999 is 86399999.99 ms, which rounds
    // to 86400000. QTime has no such time, so it becomes midnight of the next day.
    if (ms >= 86400000) {
        d = d.addDays(1);
        ms -= 86400000;
    }
    return {d, QTime::fromMSecsSinceStartOfDay(int(ms))};
}

QDateTime daysToDateTime(double days)
{
    const auto [d, t] = daysToDateAndTime(days);
    return QDateTime(d, t);
}

QString formatNumber(double v)
{
    if (std::isnan(v) || std::isinf(v))
        return QStringLiteral("0");
    if (v == 0)
        return QStringLiteral("0");
    // Fifteen digits hide the binary remainder: 0.1 + 0.2 shows as 0.3.
    QString s = QString::number(v, 'g', 15);
    if (s.contains(QLatin1Char('e'))) {
        const double a = std::fabs(v);
        // The g format turns to an exponent below 0.0001, giving 1.234e-05 for 0.00001234. Such a
        // number is written again with 15 decimals and loses its trailing zeros. Outside this
        // range the exponent stays, as in 1e+20.
        if (a >= 1e-5 && a < 1e15) {
            s = QString::number(v, 'f', 15);
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(QLatin1Char('.')))
                s.chop(1);
        }
    }
    return s;
}

// ---- shared texts and bytes ----------------------------------------------

namespace detail {

void destroyArena(Shared *arena);

// Meant only for String and Bytes, as other types hold no pointer, and only once nothing uses the
// value any more. An arena text is not deleted alone: its whole arena goes. The last cast relies
// on the text lying at the very start of OwnText.
void destroy(const Variant &v)
{
    if (v.m_type == VarType::Bytes)
        delete v.m_u.box;
    else if (v.m_arena)
        destroyArena(arenaOwner(v.m_u.text));
    else
        delete reinterpret_cast<const OwnText *>(v.m_u.text);
}

}  // namespace detail

static const QString *ownText(QString &&v)
{
    return &(new detail::OwnText{std::move(v)})->text;
}

// A null or empty QString still makes a String, not a NULL.
Variant::Variant(const QString &v) : m_type(VarType::String)
{
    m_u.text = ownText(QString(v));
}

Variant::Variant(QString &&v) : m_type(VarType::String)
{
    m_u.text = ownText(std::move(v));
}

Variant::Variant(const char *utf8) : m_type(VarType::String)
{
    m_u.text = ownText(QString::fromUtf8(utf8));
}

Variant::Variant(const QByteArray &v) : m_type(VarType::Bytes)
{
    m_u.box = new detail::BytesBox;
    m_u.box->bytes = v;
}

// Type and content must both agree: Int 1 and Int64 1 differ here, though compare finds them
// equal. Two NULLs are equal, and case counts in texts.
bool operator==(const Variant &a, const Variant &b)
{
    if (a.m_type != b.m_type)
        return false;
    switch (a.m_type) {
    case VarType::Null: return true;
    case VarType::Bool: return a.m_u.b == b.m_u.b;
    case VarType::Int: return a.m_u.i == b.m_u.i;
    case VarType::Int64:
    case VarType::Currency: return a.m_u.l == b.m_u.l;
    case VarType::Double:
    case VarType::DateTime: return a.m_u.d == b.m_u.d;
    case VarType::String: return a.m_u.text == b.m_u.text || a.str() == b.str();
    case VarType::Bytes: return a.m_u.box == b.m_u.box || a.bytes() == b.bytes();
    }
    return false;
}

Variant Variant::fromCurrency(double v)
{
    // Kept as a whole number of ten-thousandths: 1.23456 becomes 12346, which reads as 1.2346.
    return Variant(Currency{std::llround(v * 10000.0)});
}

Variant Variant::fromDate(QDate d)
{
    if (!d.isValid())
        return {};
    return Variant(DateTime{dateToDays(d)});
}

Variant Variant::fromDateTime(const QDateTime &dt)
{
    if (!dt.isValid())
        return {};
    return Variant(DateTime{dateTimeToDays(dt)});
}

bool Variant::isNumeric() const
{
    switch (type()) {
    case VarType::Int:
    case VarType::Int64:
    case VarType::Double:
    case VarType::Currency:
        return true;
    default:
        return false;
    }
}

// True counts as -1, as in COM variants. NULL, Bytes and a text that is no number give 0 and a
// cleared *ok.
double Variant::toDouble(bool *ok) const
{
    bool good = true;
    double r = 0;
    switch (type()) {
    case VarType::Null: good = false; break;
    case VarType::Bool: r = m_u.b ? -1 : 0; break;
    case VarType::Int: r = m_u.i; break;
    case VarType::Int64: r = double(m_u.l); break;
    case VarType::Double: r = m_u.d; break;
    case VarType::Currency: r = double(m_u.l) / 10000.0; break;
    case VarType::DateTime: r = m_u.d; break;
    case VarType::String: good = parseNumber(str(), &r); if (!good) r = 0; break;
    case VarType::Bytes: good = false; break;
    }
    if (ok)
        *ok = good;
    return r;
}

qint64 Variant::toInt64(bool *ok) const
{
    switch (type()) {
    case VarType::Int:
        if (ok) *ok = true;
        return m_u.i;
    case VarType::Int64:
        if (ok) *ok = true;
        return m_u.l;
    case VarType::String: {
        bool good = false;
        const QString t = str().trimmed();
        // Tried as an integer first, because a double loses digits beyond 2^53. A text such as
        // 12.7 takes the second way and becomes 13.
        qint64 r = t.toLongLong(&good);
        if (!good) {
            double d = 0;
            good = parseNumber(t, &d);
            r = good ? std::llround(d) : 0;
        }
        if (ok) *ok = good;
        return r;
    }
    default: {
        bool good = false;
        const double d = toDouble(&good);
        if (ok) *ok = good;
        // Banker's rounding is what a variant-to-integer conversion does.
        return good ? qint64(std::nearbyint(d)) : 0;
    }
    }
}

int Variant::toInt(bool *ok) const
{
    return int(toInt64(ok));
}

bool Variant::toBool(bool *ok) const
{
    bool good = true;
    bool r = false;
    switch (type()) {
    case VarType::Null: good = false; break;
    case VarType::Bool: r = m_u.b; break;
    case VarType::String: {
        const QString t = str().trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            r = true;
        else if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            r = false;
        else {
            double d = 0;
            good = parseNumber(t, &d);
            r = good && d != 0;
        }
        break;
    }
    case VarType::Bytes: good = false; break;
    default: r = toDouble() != 0; break;
    }
    if (ok)
        *ok = good;
    return r;
}

Currency Variant::toCurrency(bool *ok) const
{
    // Passed on as the stored integer, since a double could lose digits of a large amount.
    if (type() == VarType::Currency) {
        if (ok) *ok = true;
        return Currency{m_u.l};
    }
    bool good = false;
    const double d = toDouble(&good);
    if (ok) *ok = good;
    return Currency{good ? std::llround(d * 10000.0) : 0};
}

DateTime Variant::toDateTime(bool *ok) const
{
    if (type() == VarType::DateTime) {
        if (ok) *ok = true;
        return DateTime{m_u.d};
    }
    if (type() == VarType::String) {
        const QString t = str().trimmed();
        // A format must match the whole text, so 2024-03-05 fails the four with a time before the
        // fifth takes it as midnight. A text holding a plain number is no date, while a numeric
        // variant is taken as days.
        for (const char *fmt : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd", "yyyy/MM/dd HH:mm:ss", "yyyy/MM/dd"}) {
            const QDateTime dt = QDateTime::fromString(t, QLatin1String(fmt));
            if (dt.isValid()) {
                if (ok) *ok = true;
                return DateTime{dateTimeToDays(dt)};
            }
        }
        if (ok) *ok = false;
        return {};
    }
    bool good = false;
    const double d = toDouble(&good);
    if (ok) *ok = good;
    return DateTime{d};
}

QDateTime Variant::toQDateTime() const
{
    bool ok = false;
    const DateTime d = toDateTime(&ok);
    // Without this test a NULL would come out as 30 December 1899.
    return ok ? daysToDateTime(d.days) : QDateTime();
}

QDate Variant::toQDate() const
{
    return toQDateTime().date();
}

QString Variant::toString() const
{
    switch (type()) {
    case VarType::Null: return {};
    case VarType::Bool: return m_u.b ? QStringLiteral("True") : QStringLiteral("False");
    case VarType::Int: return QString::number(m_u.i);
    case VarType::Int64: return QString::number(m_u.l);
    case VarType::Double: return formatNumber(m_u.d);
    case VarType::Currency: return formatNumber(double(m_u.l) / 10000.0);
    case VarType::String: return str();
    case VarType::DateTime: {
        // The stored wall-clock reading as it is: no time zone comes into
        // it, and a form shows a few of these after every post.
        const auto [d, t] = daysToDateAndTime(m_u.d);
        if (!d.isValid())
            return {};
        const int y = d.year();
        if (y < 1 || y > 9999)
            return QDateTime(d, t).toString(t.msecsSinceStartOfDay() == 0 ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        char buf[24];
        // Midnight shows the date alone, while 0.25 gives 1899-12-30 06:00:00. With the year held
        // to four digits, the longest text is 19 characters and fits buf.
        const int n = t.msecsSinceStartOfDay() == 0
                          ? std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, d.month(), d.day())
                          : std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, d.month(), d.day(), t.hour(),
                                          t.minute(), t.second());
        return QString::fromLatin1(buf, n);
    }
    case VarType::Bytes: return QString::fromUtf8(bytes());
    }
    return {};
}

QByteArray Variant::toBytes() const
{
    if (type() == VarType::Bytes)
        return bytes();
    return toString().toUtf8();
}

int Variant::compare(const Variant &a, const Variant &b, bool caseInsensitive)
{
    // NULL sorts before every value and equals another NULL: NULL against 5 is 0 - 1 = -1.
    if (a.isNull() || b.isNull())
        return int(!a.isNull()) - int(!b.isNull());
    const VarType ta = a.type(), tb = b.type();
    if (ta == VarType::String && tb == VarType::String) {
        const int c = a.str().compare(b.str(),
                                                        caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // True sorts after False here; as numbers, -1 and 0, they would come the other way round.
    if (ta == VarType::Bool && tb == VarType::Bool)
        return int(a.m_u.b) - int(b.m_u.b);
    if (ta == VarType::Bytes || tb == VarType::Bytes) {
        const QByteArray x = a.toBytes(), y = b.toBytes();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    // Compared as integers, because 9007199254740993 and 9007199254740992 become the same double.
    if ((ta == VarType::Int || ta == VarType::Int64) && (tb == VarType::Int || tb == VarType::Int64)) {
        const qint64 x = a.toInt64(), y = b.toInt64();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (ta == VarType::Currency && tb == VarType::Currency) {
        const qint64 x = a.m_u.l, y = b.m_u.l;
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // A text against a number or a date compares by meaning when it reads as
    // one, else as text.
    if (ta == VarType::DateTime || tb == VarType::DateTime) {
        bool oka = false, okb = false;
        const double x = a.toDateTime(&oka).days, y = b.toDateTime(&okb).days;
        if (oka && okb)
            return x < y ? -1 : (x > y ? 1 : 0);
    } else {
        // The text 10 is greater than the Int 9 here, where text order would put it first. If one
        // side is no number, such as abc, both are compared as text below.
        bool oka = false, okb = false;
        const double x = a.toDouble(&oka), y = b.toDouble(&okb);
        if (oka && okb)
            return x < y ? -1 : (x > y ? 1 : 0);
    }
    const int c = a.toString().compare(b.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace db
