/*
 * Moves values between SQLite and the program's db::Variant, converts dates between day counts and
 * text, and turns a declared column type into a field description. Dates meet in one form, a
 * signed count of milliseconds from 1899-12-30 00:00. Text is parsed into that count, which is
 * then split into a whole day and a time of day to give either a day number or the stored text
 * again. Binding a date goes the other way, from day number to stored text, with the last result
 * kept per thread. Reading a value back looks only at SQLite's own storage class, so a bound date
 * returns as text and a bound currency value as a number.
 */
#include "server/sql/SqlValues.h"

#include <QDateTime>
#include <QRegularExpression>

#include <sqlite3.h>

#include <cmath>
#include <limits>

namespace sql {

namespace {

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    // Years are counted from March, which puts the leap day last; January and February therefore
    // belong to the year before.
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // Days since 1 March: April gives (153 * 1 + 2) / 5 = 31 and May (153 * 2 + 2) / 5 = 61, each
    // plus d - 1. Nothing checks d against the month, so 30 February simply lands on a day in
    // March.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 the year becomes 1969, so era is 4, yoe 369, doy 306 and doe 135080; 4 *
    // 146097 + 135080 - 719468 is 0.
    return era * 146097 + qint64(doe) - 719468;
}

// This is -25569; subtracting it makes 1899-12-30 day 0 and 1900-01-01 day 2.
const qint64 kEpochOffset = daysFromCivil(1899, 12, 30);

// Reads exactly the given number of digits and moves p past them. On failure *out is untouched but
// p may already have moved, so the caller has to give up rather than try another reading from p.
bool readInt(const char *&p, const char *end, int digits, int *out)
{
    int v = 0;
    for (int i = 0; i < digits; ++i) {
        if (p >= end || *p < '0' || *p > '9')
            return false;
        v = v * 10 + (*p++ - '0');
    }
    *out = v;
    return true;
}

// The stored form, fixed-width "yyyy-MM-dd HH:mm:ss" or with ".zzz", read by
// position into year, month, day, hours, minutes, seconds and milliseconds,
// each in the range dateTextToMs accepts (the day 1 to 31 in any month).
bool readStoredForm(const char *t, int length, int part[7])
{
    // The length test comes first because it is what allows the fixed positions after it to be
    // read.
    if (!t || (length != 19 && length != 23) || t[4] != '-' || t[7] != '-' || t[10] != ' ' || t[13] != ':'
        || t[16] != ':' || (length == 23 && t[19] != '.'))
        return false;
    // The subtraction is unsigned, so a character below '0' wraps to a huge number and the single
    // test against 9 refuses characters on both sides of the digits.
    auto digit = [t](int at) { return unsigned(t[at] - '0'); };
    auto two = [&](int at, int *out) {
        const unsigned hi = digit(at), lo = digit(at + 1);
        *out = int(hi * 10 + lo);
        return hi <= 9 && lo <= 9;
    };
    const unsigned y0 = digit(0), y1 = digit(1), y2 = digit(2), y3 = digit(3);
    if (y0 > 9 || y1 > 9 || y2 > 9 || y3 > 9)
        return false;
    part[0] = int(y0 * 1000 + y1 * 100 + y2 * 10 + y3);
    part[6] = 0;
    if (length == 23) {
        const unsigned a = digit(20), b = digit(21), c = digit(22);
        if (a > 9 || b > 9 || c > 9)
            return false;
        part[6] = int(a * 100 + b * 10 + c);
    }
    // two() stores its result even when a character is no digit, so part means something only when
    // the whole function returns true.
    return two(5, &part[1]) && two(8, &part[2]) && two(11, &part[3]) && two(14, &part[4]) && two(17, &part[5])
        && part[1] >= 1 && part[1] <= 12 && part[2] >= 1 && part[2] <= 31 && part[3] <= 23 && part[4] <= 59
        && part[5] <= 59;
}

qint64 civilToMs(int y, int mo, int d, int h, int mi, int s, int milli)
{
    const qint64 dayNumber = daysFromCivil(y, unsigned(mo), unsigned(d)) - kEpochOffset;
    return dayNumber * 86400000 + h * 3600000LL + mi * 60000LL + s * 1000LL + milli;
}

// A wall-clock date and time in the stored form. Written by hand: a stored
// date is no instant, and asking the time zone (as a local QDateTime does)
// costs a look at the zone file for every date a save writes; nor is it
// formatted through printf, which a large save would pay for on every row.
QString storedText(const QDate &d, const QTime &t)
{
    char16_t out[24];
    char16_t *p = out;
    // Fills the field from its last digit back to its first, padding with zeros. Digits beyond the
    // width would be lost and a negative value would give wrong characters, hence the check of
    // year and time before the first call.
    const auto put = [&p](int value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10)
            p[i] = char16_t(u'0' + value % 10);
        p += width;
    };
    const int year = d.year();
    if (year < 0 || year > 9999 || !t.isValid())  // as printf writes them
        return t.msec() != 0 ? QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d.%03d", year, d.month(), d.day(), t.hour(),
                                                 t.minute(), t.second(), t.msec())
                             : QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", year, d.month(), d.day(), t.hour(),
                                                 t.minute(), t.second());
    put(year, 4);
    *p++ = u'-';
    put(d.month(), 2);
    *p++ = u'-';
    put(d.day(), 2);
    *p++ = u' ';
    put(t.hour(), 2);
    *p++ = u':';
    put(t.minute(), 2);
    *p++ = u':';
    put(t.second(), 2);
    if (t.msec() != 0) {
        *p++ = u'.';
        put(t.msec(), 3);
    }
    return QString(reinterpret_cast<const QChar *>(out), qsizetype(p - out));
}

}  // namespace

// The fraction is written only when the milliseconds are not 0, so the text is 19 or 23 characters
// long for years 0 to 9999.
QString daysToDateText(double days)
{
    const auto [d, t] = db::daysToDateAndTime(days);
    return storedText(d, t);
}

// Takes the stored form first, then looser ones: "2024-03-05", "2024/03/05" or "20240305",
// optionally followed by a space or 'T' and a time whose seconds and fraction may be missing. *ms
// is written only on success.
bool dateTextToMs(const char *text, int length, qint64 *ms)
{
    // Stored dates nearly all come in their stored form: read by position.
    if (int part[7]; readStoredForm(text, length, part)) {
        *ms = civilToMs(part[0], part[1], part[2], part[3], part[4], part[5], part[6]);
        return true;
    }
    if (!text || length < 8)
        return false;
    const char *p = text;
    const char *end = text + length;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, milli = 0;
    if (!readInt(p, end, 4, &y))
        return false;
    // The first separator decides: with one, a second must follow the month; without one, the
    // digits must run on.
    const bool separated = p < end && (*p == '-' || *p == '/');
    if (separated)
        ++p;
    if (!readInt(p, end, 2, &mo))
        return false;
    if (separated) {
        if (p >= end || (*p != '-' && *p != '/'))
            return false;
        ++p;
    }
    if (!readInt(p, end, 2, &d))
        return false;
    if (p < end && (*p == ' ' || *p == 'T')) {
        ++p;
        if (!readInt(p, end, 2, &h) || p >= end || *p++ != ':' || !readInt(p, end, 2, &mi))
            return false;
        if (p < end && *p == ':') {
            ++p;
            if (!readInt(p, end, 2, &s))
                return false;
            if (p < end && *p == '.') {
                ++p;
                int digits = 0;
                // Digits after the third are read but dropped, not rounded: ".1239" gives 123.
                while (p < end && *p >= '0' && *p <= '9') {
                    if (digits < 3) {
                        milli = milli * 10 + (*p - '0');
                        ++digits;
                    }
                    ++p;
                }
                // A short fraction is scaled up to milliseconds: ".5" becomes 500.
                while (digits > 0 && digits < 3) {
                    milli *= 10;
                    ++digits;
                }
            }
        }
    }
    // Text left over after the last part, such as a zone letter, makes the whole date unreadable.
    // The day is checked only against 31, so 2023-02-30 passes and counts as 2023-03-02.
    if (p != end || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59)
        return false;
    *ms = civilToMs(y, mo, d, h, mi, s, milli);
    return true;
}

bool dateTextToDays(const char *text, int length, double *days)
{
    qint64 ms = 0;
    if (!dateTextToMs(text, length, &ms))
        return false;
    // Before 1899-12-30 the day counts down while the time of day still counts
    // up: 1899-12-29 06:00 is -1.25.
    const qint64 day = ms >= 0 ? ms / 86400000 : -((-ms + 86399999) / 86400000);
    // The day above is rounded down, so this fraction is never negative. For 1899-12-29 06:00, ms
    // is -64800000, day is -1 and the remaining 21600000 ms give 0.25.
    const double frac = double(ms - day * 86400000) / 86400000.0;
    *days = day >= 0 ? double(day) + frac : double(day) - frac;
    return true;
}

// True when the text already has the form storedText writes for a real calendar date, and, with
// ticks, when datetimeTicksMs leaves its milliseconds as they are. Unlike dateTextToMs it refuses
// 30 February.
bool isStoredDateText(const char *t, int length, bool ticks)
{
    int part[7];
    // Milliseconds of 0 are written without a fraction.
    return readStoredForm(t, length, part) && (length == 19 || part[6] != 0)
           && (!ticks || datetimeTicksMs(part[6]) == part[6]) && QDate::isValid(part[0], part[1], part[2]);
}

// Rewrites any date text dateTextToMs can read into the stored form; unreadable text gives a null
// QString.
QString canonicalDateText(const char *text, int length, bool ticks)
{
    qint64 ms = 0;
    if (!dateTextToMs(text, length, &ms))
        return {};
    // Applied to the whole count before the day is split off, so a change that crosses midnight
    // moves the date as well.
    if (ticks)
        ms = datetimeTicksMs(ms);
    const qint64 day = ms >= 0 ? ms / 86400000 : -((-ms + 86399999) / 86400000);
    const int time = int(ms - day * 86400000);
    return storedText(QDate(1899, 12, 30).addDays(day), QTime::fromMSecsSinceStartOfDay(time));
}

db::FieldDef fieldForDeclaredType(const QString &declared)
{
    db::FieldDef f;
    const QString decl = declared.toLower().simplified();
    // Finds a length, "max", or a precision with an optional scale: "numeric(18, 4)" gives n = 18
    // and s = 4. Without parentheses both stay 0 and the branches below put in their defaults.
    static const QRegularExpression args(QStringLiteral("\\(\\s*(\\d+|max)\\s*(?:,\\s*(\\d+)\\s*)?\\)"));
    const auto m = args.match(decl);
    const bool max = m.hasMatch() && m.captured(1) == u"max";
    const int n = m.hasMatch() && !max ? m.captured(1).toInt() : 0;
    const int s = m.hasMatch() ? m.captured(2).toInt() : 0;
    QString base = decl.left(m.hasMatch() ? m.capturedStart() : decl.size()).trimmed();
    // Has to come before the base type is looked at: "int identity(1,1)" would otherwise give its
    // seed as n and match no integer branch.
    if (decl.contains(QLatin1String("identity"))) {
        f.type = db::FieldType::AutoInc;
        f.autoIncrement = true;
        f.readOnly = true;
        return f;
    }
    // Character types match by their beginning; one declared without a length gets size 1, and
    // "max" turns it into a memo with size 0.
    if (base.startsWith(QLatin1String("nvarchar")) || base.startsWith(QLatin1String("nchar"))) {
        f.type = max ? db::FieldType::WideMemo : db::FieldType::WideString;
        f.size = max ? 0 : (n > 0 ? n : 1);
    } else if (base.startsWith(QLatin1String("varchar")) || base.startsWith(QLatin1String("char"))) {
        f.type = max ? db::FieldType::Memo : db::FieldType::String;
        f.size = max ? 0 : (n > 0 ? n : 1);
    } else if (base == u"ntext") {
        f.type = db::FieldType::WideMemo;
    } else if (base == u"text") {
        f.type = db::FieldType::Memo;
    } else if (base == u"uniqueidentifier") {
        f.type = db::FieldType::Guid;
        f.size = 38;
    } else if (base == u"bigint") {
        f.type = db::FieldType::Largeint;
    } else if (base == u"smallint" || base == u"tinyint") {
        f.type = db::FieldType::Smallint;
    } else if (base == u"int" || base == u"integer") {
        f.type = db::FieldType::Integer;
    } else if (base == u"bit") {
        f.type = db::FieldType::Boolean;
    } else if (base == u"money" || base == u"smallmoney") {
        // Four decimals agree with bindVariant, which divides a currency's scaled integer by
        // 10000.
        f.type = db::FieldType::Currency;
        f.precision = 19;
        f.scale = 4;
    } else if (base == u"numeric" || base == u"decimal") {
        f.type = db::FieldType::BCD;
        f.precision = n > 0 ? n : 18;
        f.scale = s;
    } else if (base == u"float" || base == u"real" || base == u"double") {
        f.type = db::FieldType::Float;
    } else if (base == u"time") {
        // A time of day travels as SQL Server's text of it, "10:11:12.0000000".
        f.type = db::FieldType::WideString;
        // Plain "time" must be tested before the next branch, whose search for "time" anywhere in
        // the name would make it a DateTime.
        f.size = 16;
    } else if (base.contains(QLatin1String("date")) || base.contains(QLatin1String("time"))) {
        f.type = db::FieldType::DateTime;
    } else if (base == u"image" || base.contains(QLatin1String("binary")) || base == u"blob") {
        f.type = db::FieldType::Blob;
    } else {
        f.type = db::FieldType::Unknown;
    }
    return f;
}

// Parameter numbers start at 1, as SQLite counts them. Texts and blobs are bound with
// SQLITE_TRANSIENT, so SQLite takes its own copy and the local buffers may change or vanish
// afterwards.
void bindVariant(sqlite3_stmt *stmt, int i, const db::Variant &v)
{
    switch (v.type()) {
    case db::VarType::Null: sqlite3_bind_null(stmt, i); break;
    case db::VarType::Bool: sqlite3_bind_int(stmt, i, v.toBool() ? 1 : 0); break;
    case db::VarType::Int:
    case db::VarType::Int64: sqlite3_bind_int64(stmt, i, v.toInt64()); break;
    case db::VarType::Double: sqlite3_bind_double(stmt, i, v.toDouble()); break;
    // A scaled value of 123400 is bound as 12.34.
    case db::VarType::Currency: sqlite3_bind_double(stmt, i, double(v.toCurrency().scaled) / 10000.0); break;
    case db::VarType::DateTime: {
        // The rows of a save carry the same few dates over and over (the
        // day of the save, the empty date): the last one's text is kept.
        thread_local double lastDays = std::numeric_limits<double>::quiet_NaN();
        thread_local QByteArray lastText;
        const double days = v.toDateTime().days;
        // The initial NaN equals nothing, so the first date is always converted. The sign is
        // compared too because -0.0 == 0.0 would otherwise let the two share one text.
        if (!(days == lastDays && std::signbit(days) == std::signbit(lastDays))) {
            lastText = daysToDateText(days).toUtf8();
            lastDays = days;
        }
        sqlite3_bind_text(stmt, i, lastText.constData(), int(lastText.size()), SQLITE_TRANSIENT);
        break;
    }
    case db::VarType::String: {
        // Codes, barcodes and GUIDs are ASCII: bound as the database holds
        // texts, they are not copied as UTF-16 to be translated there.
        const QString *s = v.stringPtr();
        const qsizetype n = s->size();
        char ascii[128];
        qsizetype k = 0;
        // A text of exactly 128 characters still fits, as the length is passed and no terminator
        // is needed. The copy stops at the first non-ASCII character, leaving k short of n, and
        // the whole text is then bound as UTF-16.
        if (n <= qsizetype(sizeof ascii))
            for (const QChar *c = s->constData(); k < n && c[k].unicode() < 0x80; ++k)
                ascii[k] = char(c[k].unicode());
        if (k == n && n <= qsizetype(sizeof ascii))
            sqlite3_bind_text(stmt, i, ascii, int(n), SQLITE_TRANSIENT);
        else
            sqlite3_bind_text16(stmt, i, s->utf16(), int(n * 2), SQLITE_TRANSIENT);
        break;
    }
    case db::VarType::Bytes: {
        const QByteArray b = v.toBytes();
        sqlite3_bind_blob(stmt, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

db::Variant valueVariant(sqlite3_value *value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: {
        const qint64 v = sqlite3_value_int64(value);
        // Integers that fit 32 bits are handed on as int, larger ones such as 2147483648 as
        // 64-bit.
        if (v >= INT32_MIN && v <= INT32_MAX)
            return db::Variant(int(v));
        return db::Variant(v);
    }
    case SQLITE_FLOAT: return db::Variant(sqlite3_value_double(value));
    case SQLITE_TEXT:
        return db::Variant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(value)),
                                             sqlite3_value_bytes(value)));
    case SQLITE_BLOB:
        return db::Variant(QByteArray(static_cast<const char *>(sqlite3_value_blob(value)), sqlite3_value_bytes(value)));
    // SQL NULL comes out as a default-constructed Variant.
    default: return {};
    }
}

// Result columns count from 0, whereas the parameters of bindVariant count from 1.
db::Variant columnVariant(sqlite3_stmt *stmt, int column)
{
    return valueVariant(sqlite3_column_value(stmt, column));
}

}  // namespace sql
