#include "server/sql/SqlFunctions.h"

#include "server/sql/SqlError.h"
#include "server/sql/SqlValues.h"
#include "server/store/NativeSql.h"

#include "platform/db/RowGuid.h"
#include "platform/io/TextScrambler.h"
#include "platform/io/ZStream.h"
#include "platform/report/ReportModel.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QLocale>
#include <QRegularExpression>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <cmath>
#include <utility>
#include <cstring>

namespace sql {

namespace {

QString textOf(sqlite3_value *v)
{
    const auto *t = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return t ? QString::fromUtf8(t, sqlite3_value_bytes(v)) : QString();
}

void resultText(sqlite3_context *ctx, const QString &s)
{
    const QByteArray u = s.toUtf8();
    sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

void resultError(sqlite3_context *ctx, const QString &s)
{
    const QByteArray u = s.toUtf8();
    sqlite3_result_error(ctx, u.constData(), int(u.size()));
}

bool valueDays(sqlite3_value *v, double *days)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_TEXT: return dateTextToDays(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v), days);
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        // A number as a datetime counts days from 1900-01-01, as on SQL Server.
        *days = sqlite3_value_double(v) + 2;
        return true;
    default: return false;
    }
}

QDateTime valueDateTime(sqlite3_value *v, bool *ok)
{
    double d = 0;
    *ok = valueDays(v, &d);
    return *ok ? db::daysToDateTime(d) : QDateTime();
}

// v to `scale` decimals (left of the point when negative), half away from
// zero or cut off, worked on the decimal digits v reads as (its 15
// significant ones), not on its binary value: 1.005 is 1.01 as it is on SQL
// Server, though the double nearest 1.005 lies below it.
double decimalRound(double v, int scale, bool cut)
{
    if (!std::isfinite(v) || v == 0)
        return v;
    const QString text = QString::number(std::abs(v), 'e', 14);  // d.dddddddddddddde+XX
    const qsizetype e = text.indexOf(u'e');
    QString digits = text.left(e);
    digits.remove(1, 1);
    int exponent = text.mid(e + 1).toInt();
    const int keep = exponent + scale + 1;  // the digits left of the place rounded to
    if (keep >= int(digits.size()))
        return v < 0 ? -text.toDouble() : text.toDouble();
    QString kept = keep > 0 ? digits.left(keep) : QString();
    const bool up = !cut && keep >= 0 && digits[keep] >= u'5';
    if (up) {
        qsizetype i = kept.size() - 1;
        while (i >= 0 && kept[i] == u'9')
            kept[i--] = u'0';
        if (i >= 0)
            kept[i] = QChar(kept[i].unicode() + 1);
        else
            kept.prepend(u'1');
    }
    if (kept.isEmpty())
        return 0.0;
    const double r = (kept + u'e' + QString::number(-scale)).toDouble();
    return v < 0 ? -r : r;
}

double roundTo(double v, int scale) { return decimalRound(v, scale, false); }

bool parseNumber(const QString &s, double *out)
{
    bool ok = false;
    const double v = s.trimmed().toDouble(&ok);
    if (ok)
        *out = v;
    return ok;
}

QString canonicalPart(QString p)
{
    p = p.toLower();
    static const QHash<QString, QString> alias = {
        {"yy", "year"},     {"yyyy", "year"},     {"qq", "quarter"}, {"q", "quarter"}, {"mm", "month"},
        {"m", "month"},     {"dd", "day"},        {"d", "day"},      {"wk", "week"},   {"ww", "week"},
        {"hh", "hour"},     {"mi", "minute"},     {"n", "minute"},   {"ss", "second"}, {"s", "second"},
        {"dy", "dayofyear"}, {"y", "dayofyear"},  {"dw", "weekday"}, {"ms", "millisecond"},
        {"isowk", "iso_week"}, {"isoww", "iso_week"}, {"mcs", "microsecond"}, {"ns", "nanosecond"}};
    return alias.value(p, p);
}

// ------------------------------------------------------------ functions

void invalidLength(sqlite3_context *ctx, const char *function)
{
    resultError(ctx, QStringLiteral("Invalid length parameter passed to the %1 function.").arg(QLatin1String(function)));
}

void fnLeft(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL || sqlite3_value_type(a[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    if (sqlite3_value_int64(a[1]) < 0)
        return invalidLength(ctx, "left");
    resultText(ctx, textOf(a[0]).left(sqlite3_value_int(a[1])));
}

void fnRight(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL || sqlite3_value_type(a[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    if (sqlite3_value_int64(a[1]) < 0)
        return invalidLength(ctx, "right");
    resultText(ctx, textOf(a[0]).right(sqlite3_value_int(a[1])));
}

// SUBSTRING counts a start before the first character as positions too:
// SUBSTRING('abc', -1, 3) is "a"; SQLite's substr would count from the end.
void fnSubstring(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL || sqlite3_value_type(a[1]) == SQLITE_NULL || sqlite3_value_type(a[2]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const qint64 start = sqlite3_value_int64(a[1]);
    const qint64 length = sqlite3_value_int64(a[2]);
    if (length < 0)
        return invalidLength(ctx, "substring");
    const QString s = textOf(a[0]);
    const qint64 from = qMax<qint64>(start, 1);
    const qint64 to = qMin<qint64>(start + length, qint64(s.size()) + 1);  // one past the last
    resultText(ctx, to > from ? s.mid(from - 1, to - from) : QString());
}

void fnLen(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    QString s = textOf(a[0]);
    int n = int(s.size());
    while (n > 0 && s[n - 1] == u' ')
        --n;
    sqlite3_result_int(ctx, n);
}

void fnCharIndex(sqlite3_context *ctx, int argc, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL || sqlite3_value_type(a[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const int start = argc > 2 ? qMax(1, sqlite3_value_int(a[2])) : 1;
    // An empty text is found nowhere.
    if (sqlite3_value_bytes(a[0]) == 0)
        return sqlite3_result_int(ctx, 0);
    sqlite3_result_int(ctx, int(textOf(a[1]).indexOf(textOf(a[0]), start - 1, Qt::CaseInsensitive)) + 1);
}

QString likeToRegex(const QString &pattern)
{
    QString rx;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'%') {
            rx += QStringLiteral(".*");
        } else if (c == u'_') {
            rx += u'.';
        } else if (c == u'[') {
            const int end = int(pattern.indexOf(u']', i + 1));
            if (end < 0) {
                rx += QStringLiteral("\\[");
                continue;
            }
            QString set = pattern.mid(i + 1, end - i - 1);
            if (set.startsWith(u'^'))
                set = u'^' + QRegularExpression::escape(set.mid(1)).replace(QStringLiteral("\\-"), QStringLiteral("-"));
            else
                set = QRegularExpression::escape(set).replace(QStringLiteral("\\-"), QStringLiteral("-"));
            rx += u'[' + set + u']';
            i = end;
        } else {
            rx += QRegularExpression::escape(QString(c));
        }
    }
    return rx;
}

// The compiled pattern is kept with the statement while the pattern stays the
// same: a rights check scans every row of the rights table with one pattern.
void fnPatIndex(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL || sqlite3_value_type(a[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    if (auto *cached = static_cast<QRegularExpression *>(sqlite3_get_auxdata(ctx, 0))) {
        const auto m = cached->match(textOf(a[1]));
        return sqlite3_result_int(ctx, m.hasMatch() ? int(m.capturedStart()) + 1 : 0);
    }
    QString pattern = textOf(a[0]);
    // PATINDEX('%x%', s): the leading % means "anywhere"; a missing one anchors.
    const bool anchoredStart = !pattern.startsWith(u'%');
    const bool anchoredEnd = !pattern.endsWith(u'%');
    if (!anchoredStart)
        pattern.remove(0, 1);
    if (!anchoredEnd && !pattern.isEmpty())
        pattern.chop(1);
    QRegularExpression rx((anchoredStart ? QStringLiteral("^") : QString()) + likeToRegex(pattern)
                              + (anchoredEnd ? QStringLiteral("$") : QString()),
                          QRegularExpression::CaseInsensitiveOption);
    const auto m = rx.match(textOf(a[1]));
    sqlite3_result_int(ctx, m.hasMatch() ? int(m.capturedStart()) + 1 : 0);
    sqlite3_set_auxdata(ctx, 0, new QRegularExpression(rx), [](void *p) { delete static_cast<QRegularExpression *>(p); });
}

// LIKE with T-SQL's pattern language, without case; the compiled pattern is
// kept with the statement while the pattern stays the same.
void fnLike(sqlite3_context *ctx, int argc, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL || sqlite3_value_type(a[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // SQL Server lets the value's trailing blanks go once the pattern is
    // matched ('abc ' LIKE 'abc', 'ab  ' LIKE 'ab_'), though a blank of the
    // pattern must find one ('abc' LIKE 'abc ' does not hold): the pattern
    // may be followed by blanks.
    auto value = [&] { return textOf(a[0]); };
    if (auto *cached = static_cast<QRegularExpression *>(sqlite3_get_auxdata(ctx, 1)))
        return sqlite3_result_int(ctx, cached->match(value()).hasMatch() ? 1 : 0);
    QString pattern = textOf(a[1]);
    if (argc > 2 && sqlite3_value_type(a[2]) != SQLITE_NULL) {
        // An escaped character stands for itself: turn "!x" into "[x]".
        const QString esc = textOf(a[2]);
        if (esc.size() != 1)
            return resultError(ctx, QStringLiteral("The ESCAPE of LIKE must be one character"));
        QString out;
        for (int i = 0; i < pattern.size(); ++i) {
            if (pattern[i] == esc[0] && i + 1 < pattern.size())
                out += u'[' + QString(pattern[++i]) + u']';
            else
                out += pattern[i];
        }
        pattern = out;
    }
    const QRegularExpression rx(QStringLiteral("^") + likeToRegex(pattern) + QStringLiteral(" *$"),
                                QRegularExpression::CaseInsensitiveOption
                                    | QRegularExpression::DotMatchesEverythingOption);
    sqlite3_result_int(ctx, rx.match(value()).hasMatch() ? 1 : 0);
    sqlite3_set_auxdata(ctx, 1, new QRegularExpression(rx), [](void *p) { delete static_cast<QRegularExpression *>(p); });
}

void fnIsNumeric(sqlite3_context *ctx, int, sqlite3_value **a)
{
    switch (sqlite3_value_type(a[0])) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: sqlite3_result_int(ctx, 1); return;
    case SQLITE_TEXT: {
        // A text SQL Server converts to int, numeric, money or float: money
        // reads a currency sign, a sign alone, thousands' commas and a point
        // alone ('$', '-', '1,000', '.'); float an exponent by e or d.
        static const QRegularExpression money(QStringLiteral("^\\s*(?:[-+]?\\s*\\$?|\\$\\s*[-+]?)\\s*[\\d,]*\\.?\\d*\\s*$"));
        static const QRegularExpression real(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)([eEdD][-+]?\\d+)?\\s*$"));
        const QString text = textOf(a[0]);
        const bool number = !text.trimmed().isEmpty() && (money.match(text).hasMatch() || real.match(text).hasMatch());
        sqlite3_result_int(ctx, number ? 1 : 0);
        return;
    }
    default: sqlite3_result_int(ctx, 0);
    }
}

// The text of the current second, made once a second: a saved row asks for
// it for each of its stamp columns.
void fnGetDate(sqlite3_context *ctx, int, sqlite3_value **)
{
    thread_local qint64 second = -1;
    thread_local QByteArray text;
    const qint64 now = QDateTime::currentMSecsSinceEpoch() / 1000;
    if (now != second) {
        text = QDateTime::fromSecsSinceEpoch(now).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        second = now;
    }
    sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// The stored form of a date column's value, a datetime's 1/300 s; what is no
// date text stays as it is.
void fnStoredDate(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_TEXT) {
        if (isStoredDateText(reinterpret_cast<const char *>(sqlite3_value_text(a[0])), sqlite3_value_bytes(a[0]), true))
            return sqlite3_result_value(ctx, a[0]);
        const QString text = canonicalDateText(reinterpret_cast<const char *>(sqlite3_value_text(a[0])),
                                               sqlite3_value_bytes(a[0]), true);
        if (!text.isEmpty())
            return resultText(ctx, text);
    }
    sqlite3_result_value(ctx, a[0]);
}

// Made for every row a statement of many rows inserts: written in its
// ASCII form at once, without a text of UTF-16 between. A text's NEWID() is
// random, as `ORDER BY NEWID()` takes a random sample by it.
void fnNewId(sqlite3_context *ctx, int, sqlite3_value **)
{
    char text[38];
    std::memcpy(text, QUuid::createUuid().toByteArray(QUuid::WithBraces).constData(), sizeof text);
    for (char &c : text)
        if (c >= 'a' && c <= 'f')
            c = char(c - 'a' + 'A');
    sqlite3_result_text(ctx, text, int(sizeof text), SQLITE_TRANSIENT);
}

// The tables' own defaults and the rules' statements number a new row's GUID
// in the order rows are made, so that it goes in at the end of its indexes.
void fnRowGuid(sqlite3_context *ctx, int, sqlite3_value **)
{
    char text[38];
    db::writeRowGuid(text);
    sqlite3_result_text(ctx, text, int(sizeof text), SQLITE_TRANSIENT);
}

void fnReplace(sqlite3_context *ctx, int, sqlite3_value **a)
{
    for (int i = 0; i < 3; ++i)
        if (sqlite3_value_type(a[i]) == SQLITE_NULL)
            return sqlite3_result_null(ctx);
    QString s = textOf(a[0]);
    const QString from = textOf(a[1]);
    if (from.isEmpty())
        return resultText(ctx, s);
    resultText(ctx, s.replace(from, textOf(a[2]), Qt::CaseInsensitive));
}

// The day of the week of d counted from `first` (1 Monday ... 7 Sunday, SET
// DATEFIRST's numbers): 1 for the first day.
int weekdayFrom(const QDate &d, int first)
{
    return (d.dayOfWeek() - first + 7) % 7 + 1;
}

void fnDatePart(sqlite3_context *ctx, const QString &part, sqlite3_value *v, int dateFirst = 7)
{
    bool ok = false;
    const QDateTime dt = valueDateTime(v, &ok);
    if (!ok)
        return sqlite3_result_null(ctx);
    const QDate d = dt.date();
    const QTime t = dt.time();
    int r = 0;
    if (part == u"year") r = d.year();
    else if (part == u"quarter") r = (d.month() - 1) / 3 + 1;
    else if (part == u"month") r = d.month();
    else if (part == u"day") r = d.day();
    else if (part == u"dayofyear") r = d.dayOfYear();
    else if (part == u"weekday") r = weekdayFrom(d, dateFirst);
    // Week 1 holds January 1st; each later one begins on the first day of the week.
    else if (part == u"week") r = (d.dayOfYear() - 1 + weekdayFrom(QDate(d.year(), 1, 1), dateFirst) - 1) / 7 + 1;
    else if (part == u"hour") r = t.hour();
    else if (part == u"minute") r = t.minute();
    else if (part == u"second") r = t.second();
    else if (part == u"millisecond") r = t.msec();
    // ISO 8601's week: it begins on Monday, and week 1 holds the year's first Thursday.
    else if (part == u"iso_week") r = d.weekNumber();
    else if (part == u"microsecond") r = t.msec() * 1000;
    else if (part == u"nanosecond") r = t.msec() * 1000000;
    else return resultError(ctx, QStringLiteral("unknown date part '%1'").arg(part));
    sqlite3_result_int(ctx, r);
}

void fnYear(sqlite3_context *ctx, int, sqlite3_value **a) { fnDatePart(ctx, QStringLiteral("year"), a[0]); }
void fnMonth(sqlite3_context *ctx, int, sqlite3_value **a) { fnDatePart(ctx, QStringLiteral("month"), a[0]); }
void fnDay(sqlite3_context *ctx, int, sqlite3_value **a) { fnDatePart(ctx, QStringLiteral("day"), a[0]); }
// The batch's first day of the week, where the call passes it.
int dateFirstOf(int n, sqlite3_value **a)
{
    return n > 2 && sqlite3_value_type(a[2]) != SQLITE_NULL ? sqlite3_value_int(a[2]) : 7;
}

void fnDatePartF(sqlite3_context *ctx, int n, sqlite3_value **a)
{
    fnDatePart(ctx, canonicalPart(textOf(a[0])), a[1], dateFirstOf(n, a));
}

// SET DATEFIRST's value, which must name a day of the week.
void fnDateFirst(sqlite3_context *ctx, int, sqlite3_value **a)
{
    const int type = sqlite3_value_numeric_type(a[0]);
    const double v = sqlite3_value_double(a[0]);
    if ((type != SQLITE_INTEGER && type != SQLITE_FLOAT) || v < 1 || v > 7 || v != double(qint64(v)))
        return resultError(ctx, QStringLiteral("SET DATEFIRST %1: the first day of the week is 1 (Monday) through 7 (Sunday)")
                                    .arg(textOf(a[0])));
    sqlite3_result_int(ctx, int(v));
}

void fnDateName(sqlite3_context *ctx, int n, sqlite3_value **a)
{
    bool ok = false;
    const QDateTime dt = valueDateTime(a[1], &ok);
    if (!ok)
        return sqlite3_result_null(ctx);
    const QString part = canonicalPart(textOf(a[0]));
    if (part == u"month")
        return resultText(ctx, QLocale(QLocale::English).monthName(dt.date().month()));
    if (part == u"weekday")
        return resultText(ctx, QLocale(QLocale::English).dayName(dt.date().dayOfWeek()));
    fnDatePart(ctx, part, a[1], dateFirstOf(n, a));
}

const char kBigCount = 0;

void fnDateDiff(sqlite3_context *ctx, int, sqlite3_value **a)
{
    bool ok1 = false, ok2 = false;
    const QDateTime x = valueDateTime(a[1], &ok1);
    const QDateTime y = valueDateTime(a[2], &ok2);
    if (!ok1 || !ok2)
        return sqlite3_result_null(ctx);
    const QString part = canonicalPart(textOf(a[0]));
    const QDate dx = x.date(), dy = y.date();
    // DATEDIFF counts boundaries crossed, not elapsed whole units.
    qint64 r = 0;
    const qint64 daysX = dx.toJulianDay();
    const qint64 daysY = dy.toJulianDay();
    const qint64 secX = daysX * 86400 + x.time().msecsSinceStartOfDay() / 1000;
    const qint64 secY = daysY * 86400 + y.time().msecsSinceStartOfDay() / 1000;
    if (part == u"year") r = dy.year() - dx.year();
    else if (part == u"quarter") r = (dy.year() - dx.year()) * 4 + (dy.month() - 1) / 3 - (dx.month() - 1) / 3;
    else if (part == u"month") r = (dy.year() - dx.year()) * 12 + dy.month() - dx.month();
    else if (part == u"day" || part == u"dayofyear" || part == u"weekday") r = daysY - daysX;
    // Weeks begin on Sunday (DATEFIRST 7); Julian day 0 is a Monday.
    else if (part == u"week") r = (daysY + 1) / 7 - (daysX + 1) / 7;
    else if (part == u"hour") r = secY / 3600 - secX / 3600;
    else if (part == u"minute") r = secY / 60 - secX / 60;
    else if (part == u"second") r = secY - secX;
    else if (part == u"millisecond")
        r = (daysY - daysX) * 86400000 + y.time().msecsSinceStartOfDay() - x.time().msecsSinceStartOfDay();
    else return resultError(ctx, QStringLiteral("unknown date part '%1'").arg(part));
    // The count is an int on SQL Server: milliseconds overflow it past 24
    // days. DATEDIFF_BIG's is a bigint.
    if ((r > 2147483647 || r < -2147483648LL) && sqlite3_user_data(ctx) != &kBigCount)
        return resultError(ctx, QStringLiteral("The datediff function resulted in an overflow. The number of dateparts separating "
                                               "two date/time instances is too large. Try to use datediff with a less precise datepart."));
    sqlite3_result_int64(ctx, r);
}

void fnDateAdd(sqlite3_context *ctx, int, sqlite3_value **a)
{
    bool ok = false;
    if (sqlite3_value_type(a[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const QDateTime d = valueDateTime(a[2], &ok);
    if (!ok)
        return sqlite3_result_null(ctx);
    const QString part = canonicalPart(textOf(a[0]));
    const double n = sqlite3_value_double(a[1]);
    if (!(std::abs(n) < 1e9))
        return resultError(ctx, QStringLiteral("Adding a value to a 'datetime' column caused an overflow."));
    const qint64 whole = qint64(n);
    QDateTime r;
    if (part == u"year") r = d.addYears(int(whole));
    else if (part == u"quarter") r = d.addMonths(int(whole) * 3);
    else if (part == u"month") r = d.addMonths(int(whole));
    else if (part == u"day fraction")
        return resultText(ctx, daysToDateText(db::dateTimeToDays(d) + n));
    // DATEADD cuts a fraction of its number off, whatever the part.
    else if (part == u"day" || part == u"dayofyear" || part == u"weekday")
        return resultText(ctx, daysToDateText(db::dateTimeToDays(d) + double(whole)));
    else if (part == u"week") r = d.addDays(whole * 7);
    else if (part == u"hour") r = d.addSecs(whole * 3600);
    else if (part == u"minute") r = d.addSecs(whole * 60);
    else if (part == u"second") r = d.addSecs(whole);
    else if (part == u"millisecond") r = d.addMSecs(whole);
    else return resultError(ctx, QStringLiteral("unknown date part '%1'").arg(part));
    resultText(ctx, daysToDateText(db::dateTimeToDays(r)));
}

// The right operand of / and %: itself, or SQL Server's error for a zero.
void fnDivisor(sqlite3_context *ctx, int, sqlite3_value **a)
{
    const int t = sqlite3_value_type(a[0]);
    if ((t == SQLITE_INTEGER && sqlite3_value_int64(a[0]) == 0) || (t == SQLITE_FLOAT && sqlite3_value_double(a[0]) == 0))
        return resultError(ctx, QStringLiteral("Divide by zero error encountered."));
    if (t == SQLITE_TEXT) {
        double v = 0;
        if (parseNumber(textOf(a[0]), &v) && v == 0)
            return resultError(ctx, QStringLiteral("Divide by zero error encountered."));
    }
    sqlite3_result_value(ctx, a[0]);
}

// An operation of ints (tsql_int) or of bigints (tsql_bigint) whose result
// leaves the type's range fails as SQL Server's does; SQLite has gone on in
// 64 bits, and past those in a double.
template <bool Big>
void fnWholeNumberRange(sqlite3_context *ctx, int, sqlite3_value **a)
{
    bool out = false;
    switch (sqlite3_value_type(a[0])) {
    case SQLITE_INTEGER:
        if constexpr (!Big) {
            const sqlite3_int64 v = sqlite3_value_int64(a[0]);
            out = v < -2147483648LL || v > 2147483647LL;
        }
        break;
    case SQLITE_FLOAT: {
        const double v = sqlite3_value_double(a[0]);
        out = Big ? !(v >= -9223372036854775808.0 && v < 9223372036854775808.0) : !(v >= -2147483648.0 && v <= 2147483647.0);
        break;
    }
    default: break;
    }
    if (out)
        return resultError(ctx, Big ? QStringLiteral("Arithmetic overflow error converting expression to data type bigint.")
                                    : QStringLiteral("Arithmetic overflow error converting expression to data type int."));
    sqlite3_result_value(ctx, a[0]);
}

// The level of a row of a recursive common table, past its limit an error.
void fnRecursionLevel(sqlite3_context *ctx, int, sqlite3_value **a)
{
    const qint64 level = sqlite3_value_int64(a[0]), limit = sqlite3_value_int64(a[1]);
    if (limit > 0 && level > limit)
        return resultError(ctx, QStringLiteral("The statement terminated. The maximum recursion %1 has been exhausted "
                                               "before statement completion.").arg(limit));
    sqlite3_result_int64(ctx, level);
}

void fnCeiling(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    sqlite3_result_double(ctx, std::ceil(sqlite3_value_double(a[0])));
}

void fnFloor(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    sqlite3_result_double(ctx, std::floor(sqlite3_value_double(a[0])));
}

void fnRound(sqlite3_context *ctx, int argc, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const int scale = qBound(-20, sqlite3_value_int(a[1]), 20);
    const double v = sqlite3_value_double(a[0]);
    if (argc > 2 && sqlite3_value_int(a[2]) != 0)
        return sqlite3_result_double(ctx, decimalRound(v, scale, true));
    if (sqlite3_value_type(a[0]) == SQLITE_INTEGER && scale >= 0)
        return sqlite3_result_int64(ctx, sqlite3_value_int64(a[0]));
    sqlite3_result_double(ctx, roundTo(v, scale));
}

// Commas between the thousands of the digits before `point`.
void groupThousands(QString &digits, qsizetype point)
{
    for (qsizetype at = point - 3; at > 0; at -= 3)
        digits.insert(at, u',');
}

// A number with its thousands grouped by commas and the decimals given.
QString groupedNumber(double v, int decimals)
{
    QString s = QString::number(std::abs(v), 'f', decimals);
    groupThousands(s, decimals > 0 ? s.indexOf(u'.') : s.size());
    return v < 0 && s.contains(QRegularExpression(QStringLiteral("[1-9]"))) ? u'-' + s : s;
}

// QUOTENAME(text [, quote]): the text as a delimited name, its closing quote
// doubled; NULL past 128 characters or for a quote it does not know.
void fnQuoteName(sqlite3_context *ctx, int argc, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const QString name = textOf(a[0]);
    const QString quote = argc > 1 ? textOf(a[1]) : QStringLiteral("[");
    QChar open, close;
    if (quote == u"[" || quote == u"]")
        open = u'[', close = u']';
    else if (quote == u"\"" || quote == u"'" || quote == u"`")
        open = close = quote[0];
    else if (quote == u"(" || quote == u")")
        open = u'(', close = u')';
    else if (quote == u"<" || quote == u">")
        open = u'<', close = u'>';
    else if (quote == u"{" || quote == u"}")
        open = u'{', close = u'}';
    if (open.isNull() || name.size() > 128)
        return sqlite3_result_null(ctx);
    QString out = name;
    out.replace(close, QString(2, close));
    resultText(ctx, open + out + close);
}

// FORMAT(value, format): a number by the standard formats N, F, D, P and X
// with their digits, or by a custom pattern of 0, #, "," and "."; a date by a
// custom pattern of yyyy, MM, dd, HH, mm, ss and their kin. NULL where the
// format is not understood, as SQL Server answers an invalid one.
QString customNumber(double v, const QString &pattern)
{
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < pattern.size(); ++i)
        if (pattern[i] == u'0' || pattern[i] == u'#' || pattern[i] == u',' || pattern[i] == u'.') {
            if (first < 0)
                first = i;
            last = i;
        }
    if (first < 0)
        return pattern;
    const QString body = pattern.mid(first, last - first + 1);
    QString prefix = pattern.left(first), suffix = pattern.mid(last + 1);
    if (suffix.contains(u'%') || prefix.contains(u'%'))
        v *= 100;
    const qsizetype point = body.indexOf(u'.');
    const QString whole = point < 0 ? body : body.left(point);
    const QString fraction = point < 0 ? QString() : body.mid(point + 1);
    const int minDecimals = int(fraction.count(u'0'));
    const int maxDecimals = int(fraction.count(u'0') + fraction.count(u'#'));
    const bool grouped = whole.contains(u',');
    const int minWhole = int(whole.count(u'0'));
    QString digits = QString::number(std::abs(roundTo(v, maxDecimals)), 'f', maxDecimals);
    QString intPart = digits.section(u'.', 0, 0), decPart = digits.section(u'.', 1);
    while (decPart.size() > minDecimals && decPart.endsWith(u'0'))
        decPart.chop(1);
    if (intPart == u"0" && minWhole == 0)
        intPart.clear();
    intPart = intPart.rightJustified(minWhole, u'0');
    if (grouped)
        groupThousands(intPart, intPart.size());
    QString out = intPart + (decPart.isEmpty() ? QString() : u'.' + decPart);
    const bool negative = v < 0 && out.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return (negative ? QStringLiteral("-") : QString()) + prefix + out + suffix;
}

void fnFormat(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL || sqlite3_value_type(a[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const QString format = textOf(a[1]);
    const int type = sqlite3_value_type(a[0]);
    if (type == SQLITE_TEXT) {
        double days = 0;
        if (!valueDays(a[0], &days) || format.isEmpty())
            return sqlite3_result_null(ctx);
        QString qt = format;
        qt.replace(QLatin1String("tt"), QLatin1String("AP")).replace(QLatin1String("fff"), QLatin1String("zzz"));
        return resultText(ctx, db::daysToDateTime(days).toString(qt));
    }
    const double v = sqlite3_value_double(a[0]);
    static const QRegularExpression standard(QStringLiteral("^([NnFfDdPpXx])(\\d{0,2})$"));
    const auto m = standard.match(format);
    if (!m.hasMatch()) {
        // One letter is a standard format, and one not known is invalid.
        const QString custom = format.size() == 1 && format[0].isLetter() ? QString() : customNumber(v, format);
        return custom.isNull() ? sqlite3_result_null(ctx) : resultText(ctx, custom);
    }
    const QChar kind = m.captured(1)[0].toUpper();
    const bool given = !m.captured(2).isEmpty();
    const int digits = m.captured(2).toInt();
    switch (kind.unicode()) {
    case 'N': return resultText(ctx, groupedNumber(roundTo(v, given ? digits : 2), given ? digits : 2));
    case 'F': return resultText(ctx, QString::number(roundTo(v, given ? digits : 2), 'f', given ? digits : 2));
    case 'P': return resultText(ctx, groupedNumber(roundTo(v * 100, given ? digits : 2), given ? digits : 2) + u'%');
    case 'D':
    case 'X': {
        if (type != SQLITE_INTEGER)
            return sqlite3_result_null(ctx);
        const qint64 n = sqlite3_value_int64(a[0]);
        QString out = kind == u'D' ? QString::number(std::abs(n)) : QString::number(quint64(n), 16);
        if (m.captured(1)[0] == u'X')
            out = out.toUpper();
        out = out.rightJustified(digits, u'0');
        return resultText(ctx, kind == u'D' && n < 0 ? u'-' + out : out);
    }
    }
    sqlite3_result_null(ctx);
}

void fnStr(sqlite3_context *ctx, int argc, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const int length = argc > 1 ? qBound(1, sqlite3_value_int(a[1]), 8000) : 10;
    const int decimals = argc > 2 ? qBound(0, sqlite3_value_int(a[2]), 16) : 0;
    // Decimals that do not fit the length give way, rounded to those that
    // do (STR(12.5, 4, 2) is "12.5"); a whole part that does not fit is stars.
    const double v = sqlite3_value_double(a[0]);
    for (int d = decimals; d >= 0; --d) {
        const QString s = QString::number(roundTo(v, d), 'f', d);
        if (s.size() <= length)
            return resultText(ctx, s.rightJustified(length));
    }
    resultText(ctx, QString(length, u'*'));
}

void fnSpace(sqlite3_context *ctx, int, sqlite3_value **a)
{
    // Like SQL Server's non-max texts, results stop at 8000 characters; a
    // count below zero gives NULL.
    if (sqlite3_value_type(a[0]) == SQLITE_NULL || sqlite3_value_int64(a[0]) < 0)
        return sqlite3_result_null(ctx);
    resultText(ctx, QString(qMin(sqlite3_value_int(a[0]), 8000), u' '));
}

void fnReplicate(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL || sqlite3_value_type(a[1]) == SQLITE_NULL || sqlite3_value_int64(a[1]) < 0)
        return sqlite3_result_null(ctx);
    const QString unit = textOf(a[0]);
    const int times = unit.isEmpty() ? 0 : qBound(0, sqlite3_value_int(a[1]), int(8000 / unit.size()) + 1);
    resultText(ctx, unit.repeated(times).left(8000));
}

// DATALENGTH(value [, width or 'varchar']): the width of a value's type
// where the translator knows it, a varchar's bytes in the server's code page.
void fnDataLength(sqlite3_context *ctx, int argc, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    if (argc > 1 && sqlite3_value_type(a[1]) == SQLITE_INTEGER)
        return sqlite3_result_int(ctx, sqlite3_value_int(a[1]));
    if (argc > 1) {
        int bytes = 0;
        for (const QChar ch : textOf(a[0]))
            bytes += ch.unicode() > 0x7f ? 2 : 1;
        return sqlite3_result_int(ctx, bytes);
    }
    if (sqlite3_value_type(a[0]) == SQLITE_TEXT)
        return sqlite3_result_int(ctx, int(textOf(a[0]).size()) * 2);
    sqlite3_result_int(ctx, sqlite3_value_bytes(a[0]));
}

// The IDs OBJECT_ID gives the session's temporary tables: below every ID
// SysObjects lists.
constexpr qint64 kTemporaryObjectBase = -2000000000;

// The last part of an object's name as scripts write it: "[dbo].[Bills]",
// "LarkData.dbo.Bills", "tempdb..#work", each part maybe in brackets or
// double quotes; `database` gets the first of three parts.
QString objectNamePart(const QString &written, QString *database)
{
    QStringList parts;
    QString cur;
    QChar close;
    for (const QChar c : written.trimmed()) {
        if (!close.isNull()) {
            if (c == close)
                close = QChar();
            else
                cur += c;
        } else if (c == u'[') {
            close = u']';
        } else if (c == u'"') {
            close = u'"';
        } else if (c == u'.') {
            parts << cur.trimmed();
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts << cur.trimmed();
    if (database)
        *database = parts.size() >= 3 ? parts.first() : QString();
    return parts.last();
}

// The ID and SysObjects type of the object named, if there is one: the
// account set's tables, views, triggers and routines as SysObjects lists
// them, a temporary table (#name) of the session by its own numbers.
std::optional<std::pair<qint64, QString>> findObject(sqlite3 *db, const QString &written)
{
    QString database;
    const QString name = objectNamePart(written, &database);
    try {
        NativeSql native(db);
        if (name.startsWith(u'#')) {
            if (const auto row = native.row(QStringLiteral("SELECT rowid AS id FROM temp.sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                                            {db::Variant(name)}))
                return std::make_pair(kTemporaryObjectBase - row->value("id").toInt64(), QStringLiteral("U"));
            return std::nullopt;
        }
        if (database.compare(QLatin1String("tempdb"), Qt::CaseInsensitive) == 0)
            return std::nullopt;
        if (const auto row = native.row(QStringLiteral("SELECT ID AS id, rtrim(Type) AS type FROM temp.SysObjects WHERE Name = ? ORDER BY ID DESC"),
                                        {db::Variant(name)}))
            return std::make_pair(row->value("id").toInt64(), row->value("type").toString());
    } catch (const SqlError &) {
    }
    return std::nullopt;
}

// The object's type by its ID, as SysObjects gives it; empty for none.
QString objectType(sqlite3 *db, qint64 id)
{
    try {
        NativeSql native(db);
        if (id <= kTemporaryObjectBase)
            return native.row(QStringLiteral("SELECT 1 FROM temp.sqlite_master WHERE type = 'table' AND rowid = ?"),
                              {db::Variant(kTemporaryObjectBase - id)})
                       ? QStringLiteral("U")
                       : QString();
        if (const auto row = native.row(QStringLiteral("SELECT rtrim(Type) AS type FROM temp.SysObjects WHERE ID = ?"), {db::Variant(id)}))
            return row->value("type").toString();
    } catch (const SqlError &) {
    }
    return {};
}

// What upgrade scripts ask of an object: its kind (IsUserTable, IsView,
// IsProcedure, IsTrigger, IsScalarFunction, IsTable) and whether a trigger is
// disabled, which it is while DISABLE TRIGGER keeps it aside (SysObjects lists
// it with its ID there). Other properties and unknown IDs are NULL.
void fnObjectProperty(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const QString prop = textOf(a[1]).toLower();
    const sqlite3_int64 id = sqlite3_value_int64(a[0]);
    sqlite3 *db = sqlite3_context_db_handle(ctx);
    static const QHash<QString, QStringList> kinds = {
        {"isusertable", {"U"}}, {"istable", {"U"}},  {"isview", {"V"}},          {"isprocedure", {"P"}},
        {"istrigger", {"TR"}},  {"isscalarfunction", {"FN"}}, {"isexecuted", {"P", "FN", "TR"}}};
    if (const auto kind = kinds.constFind(prop); kind != kinds.constEnd()) {
        const QString type = objectType(db, id);
        if (type.isEmpty())
            return sqlite3_result_null(ctx);
        return sqlite3_result_int(ctx, kind->contains(type) ? 1 : 0);
    }
    if (prop != u"execistriggerdisabled")
        return sqlite3_result_null(ctx);
    int disabled = 0;
    if (id <= -1000000 && id > kTemporaryObjectBase) {
        // An account set that never disabled a trigger has no table of them.
        try {
            NativeSql native(db);
            disabled = native.row(QStringLiteral("SELECT 1 FROM main.lark_disabled_triggers WHERE rowid = ?"),
                                  {db::Variant(qint64(-id - 1000000))})
                           ? 1
                           : 0;
        } catch (const SqlError &) {
        }
    }
    sqlite3_result_int(ctx, disabled);
}

// OBJECT_ID(name [, type]): NULL when there is no such object, or none of
// the type asked for ('U', 'V', 'P', 'FN', 'TR').
void fnObjectId(sqlite3_context *ctx, int argc, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const auto found = findObject(sqlite3_context_db_handle(ctx), textOf(a[0]));
    if (!found)
        return sqlite3_result_null(ctx);
    if (argc > 1 && sqlite3_value_type(a[1]) != SQLITE_NULL) {
        const QString wanted = textOf(a[1]).trimmed().toUpper();
        if (wanted != found->second)
            return sqlite3_result_null(ctx);
    }
    sqlite3_result_int64(ctx, found->first);
}

// `+` whose operand kinds were unknown when translated: numbers add, texts
// join, a date moves by days; a text that is no number added to a number is
// the conversion error SQL Server raises.
void fnAdd(sqlite3_context *ctx, int, sqlite3_value **a)
{
    const int ta = sqlite3_value_type(a[0]);
    const int tb = sqlite3_value_type(a[1]);
    if (ta == SQLITE_NULL || tb == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const bool na = ta == SQLITE_INTEGER || ta == SQLITE_FLOAT;
    const bool nb = tb == SQLITE_INTEGER || tb == SQLITE_FLOAT;
    if (na && nb) {
        if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER)
            return sqlite3_result_int64(ctx, sqlite3_value_int64(a[0]) + sqlite3_value_int64(a[1]));
        return sqlite3_result_double(ctx, sqlite3_value_double(a[0]) + sqlite3_value_double(a[1]));
    }
    if (!na && !nb)
        return resultText(ctx, textOf(a[0]) + textOf(a[1]));
    sqlite3_value *text = na ? a[1] : a[0];
    sqlite3_value *num = na ? a[0] : a[1];
    double days = 0;
    if (dateTextToDays(reinterpret_cast<const char *>(sqlite3_value_text(text)), sqlite3_value_bytes(text), &days))
        return resultText(ctx, daysToDateText(days + sqlite3_value_double(num)));
    double v = 0;
    if (!parseNumber(textOf(text), &v))
        return resultError(ctx, QStringLiteral("Conversion failed when converting the nvarchar value '%1' to a number.")
                                    .arg(textOf(text)));
    sqlite3_result_double(ctx, v + sqlite3_value_double(num));
}

// a - b where a's kind is not known when translating: a date loses b days.
void fnSubtract(sqlite3_context *ctx, int, sqlite3_value **a)
{
    const int ta = sqlite3_value_type(a[0]);
    if (ta == SQLITE_NULL || sqlite3_value_type(a[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    double days = 0;
    if (ta == SQLITE_TEXT
        && dateTextToDays(reinterpret_cast<const char *>(sqlite3_value_text(a[0])), sqlite3_value_bytes(a[0]), &days))
        return resultText(ctx, daysToDateText(days - sqlite3_value_double(a[1])));
    if (ta == SQLITE_INTEGER && sqlite3_value_type(a[1]) == SQLITE_INTEGER)
        return sqlite3_result_int64(ctx, sqlite3_value_int64(a[0]) - sqlite3_value_int64(a[1]));
    double x = 0, y = 0;
    if ((ta != SQLITE_TEXT || parseNumber(textOf(a[0]), &x)) && (sqlite3_value_type(a[1]) != SQLITE_TEXT || parseNumber(textOf(a[1]), &y))) {
        if (ta != SQLITE_TEXT)
            x = sqlite3_value_double(a[0]);
        if (sqlite3_value_type(a[1]) != SQLITE_TEXT)
            y = sqlite3_value_double(a[1]);
        return sqlite3_result_double(ctx, x - y);
    }
    resultError(ctx, QStringLiteral("Conversion failed when converting the nvarchar value '%1' to a number.")
                         .arg(textOf(parseNumber(textOf(a[0]), &x) ? a[1] : a[0])));
}

const QRegularExpression &sourceScaleRx()
{
    static const QRegularExpression rx(QStringLiteral("^(?:numeric|decimal)\\s*\\(\\s*\\d+\\s*,\\s*(\\d+)\\s*\\)"));
    return rx;
}

// A date as CONVERT writes it in a style; a null string for a style that is
// no date style. Styles below 100 give the year in two digits where the
// style has a four-digit counterpart.
QString dateInStyle(const QDateTime &dt, int style)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    const bool century = style >= 100 || style == 0 || style == 9 || style == 13 || style == 20 || style == 21
                         || style == 23 || style == 25;
    const QString y = century ? QString::number(d.year()).rightJustified(4, u'0')
                              : QString::number(d.year() % 100).rightJustified(2, u'0');
    const QString mm = QString::number(d.month()).rightJustified(2, u'0');
    const QString dd = QString::number(d.day()).rightJustified(2, u'0');
    const QString mon = QLocale(QLocale::English).monthName(d.month(), QLocale::ShortFormat);
    auto hm12 = [&](bool seconds) {
        const int h = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
        QString s = QString::number(h).rightJustified(2, u' ') + u':' + QString::number(t.minute()).rightJustified(2, u'0');
        if (seconds)
            s += u':' + QString::number(t.second()).rightJustified(2, u'0') + u':'
                 + QString::number(t.msec()).rightJustified(3, u'0');
        return s + (t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
    };
    switch (style % 100 == 0 && style ? 0 : (style > 100 ? style - 100 : style)) {
    case 0: return mon + u' ' + QString::number(d.day()).rightJustified(2, u' ') + u' ' + y + u' ' + hm12(false);
    case 1: return mm + u'/' + dd + u'/' + y;
    case 2: return y + u'.' + mm + u'.' + dd;
    case 3: return dd + u'/' + mm + u'/' + y;
    case 4: return dd + u'.' + mm + u'.' + y;
    case 5: return dd + u'-' + mm + u'-' + y;
    case 6: return dd + u' ' + mon + u' ' + y;
    case 7: return mon + u' ' + dd + QStringLiteral(", ") + y;
    case 8:
    case 24: return t.toString(QStringLiteral("HH:mm:ss"));
    case 9: return mon + u' ' + QString::number(d.day()).rightJustified(2, u' ') + u' ' + y + u' ' + hm12(true);
    case 10: return mm + u'-' + dd + u'-' + y;
    case 11: return y + u'/' + mm + u'/' + dd;
    case 12: return y + mm + dd;
    case 13: return dd + u' ' + mon + u' ' + y + u' ' + t.toString(QStringLiteral("HH:mm:ss:zzz"));
    case 14: return t.toString(QStringLiteral("HH:mm:ss:zzz"));
    case 20: return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case 21:
    case 25: return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    case 23: return dt.toString(QStringLiteral("yyyy-MM-dd"));
    case 26:
    case 27: return dt.toString(t.msec() ? QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz") : QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    default: return {};
    }
}

// A type named by a CAST/CONVERT, read once a statement: the type is a
// text of the statement, the same for each of its rows.
struct CastType {
    QString text;  // lower case, as written
    QString base;  // empty when the text names no type
    int size = 0;  // 0 for max, or none written
    int scale = 0;
    bool sized = false;  // a size or max was written
};

// The declared type of the value cast, where the statement tells it.
struct CastSource {
    bool national = false;  // an nvarchar, nchar or ntext
    bool date = false;
    bool dayOnly = false;   // a date, without a time of day
    bool datetime2 = false;
    bool money = false;
    bool floating = false;
    int scale = -1;
};

// A float as CAST and CONVERT write it: six significant digits at most, in
// scientific notation with a three-digit exponent where it has more whole
// digits or starts past four zeros (1234567 is "1.23457e+006"); style 1
// always eight digits and style 2 sixteen, in scientific notation.
QString floatText(double v, int style)
{
    QString out = style == 1 ? QString::asprintf("%.7e", v)
                  : style == 2 ? QString::asprintf("%.15e", v)
                               : QString::asprintf("%.6g", v);
    static const QRegularExpression exponent(QStringLiteral("e([+-])(\\d+)$"));
    const auto m = exponent.match(out);
    if (m.hasMatch())
        out = out.left(m.capturedStart()) + u'e' + m.captured(1) + m.captured(2).rightJustified(3, u'0');
    return out;
}

// What the function's argument n means, kept with the statement (SQLite's
// auxiliary data) from its first row on.
template <typename T, typename Read>
T keptPerStatement(sqlite3_context *ctx, int n, Read read)
{
    if (const auto *kept = static_cast<const T *>(sqlite3_get_auxdata(ctx, n)))
        return *kept;
    const T value = read();
    sqlite3_set_auxdata(ctx, n, new T(value), [](void *p) { delete static_cast<T *>(p); });
    return value;
}

CastType castType(sqlite3_context *ctx, sqlite3_value *v)
{
    return keptPerStatement<CastType>(ctx, 1, [&] {
        CastType c;
        c.text = textOf(v).toLower().simplified();
        static const QRegularExpression rx(QStringLiteral("^([a-z_ ]+?)\\s*(?:\\(\\s*(\\d+|max)\\s*(?:,\\s*(\\d+)\\s*)?\\))?$"));
        const auto m = rx.match(c.text);
        if (m.hasMatch()) {
            c.base = m.captured(1).trimmed();
            c.size = m.captured(2) == u"max" ? 0 : m.captured(2).toInt();
            c.sized = !m.captured(2).isEmpty();
            c.scale = m.captured(3).toInt();
        }
        return c;
    });
}

CastSource castSource(sqlite3_context *ctx, sqlite3_value *v)
{
    return keptPerStatement<CastSource>(ctx, 3, [&] {
        CastSource c;
        const QString source = textOf(v).toLower();
        c.national = source.startsWith(u'n') && !source.startsWith(QLatin1String("numeric"));
        c.date = source.contains(QLatin1String("date")) || source.contains(QLatin1String("time"));
        c.dayOnly = source.trimmed() == u"date";
        c.datetime2 = source.startsWith(QLatin1String("datetime2"));
        c.money = source.contains(QLatin1String("money"));
        c.floating = source.startsWith(QLatin1String("float")) || source.startsWith(QLatin1String("real"));
        if (c.money)
            c.scale = 2;
        else if (const auto sm = sourceScaleRx().match(source); sm.hasMatch())
            c.scale = sm.captured(1).toInt();
        return c;
    });
}

// Whether the day of a text that starts year, month, day is one of its month.
bool dayExists(const QString &text)
{
    static const QRegularExpression ymd(QStringLiteral("^\\s*(\\d{4})[-/.]?(\\d{1,2})[-/.]?(\\d{1,2})"));
    const auto m = ymd.match(text);
    return !m.hasMatch() || QDate::isValid(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

// A date text in the forms SQL Server reads besides the ISO ones: "12/25/2024"
// (month first, as us_english reads it and styles 1, 101, 10 and 110 say),
// "25/12/2024" under styles 3, 103, 4, 104, 5 and 105, "Dec 25 2024 10:20AM",
// "25 Dec 2024", each with a time of day or without; a two-digit year is
// 2000-2049 below 50, else 19xx. 1 read, 0 no such form, -1 no such day.
int styledDateToDays(const QString &text, int style, double *days)
{
    static const QString time = QStringLiteral("(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:[.:](\\d{1,3}))?)?\\s*([AaPp][Mm])?)?\\s*$");
    static const QRegularExpression numeric(QStringLiteral("^\\s*(\\d{1,2})([/.-])(\\d{1,2})\\2(\\d{4}|\\d{2})") + time);
    static const QRegularExpression monthFirst(QStringLiteral("^\\s*([A-Za-z]{3})[A-Za-z]*\\.?\\s+(\\d{1,2}),?\\s+(\\d{4})") + time);
    static const QRegularExpression dayFirst(QStringLiteral("^\\s*(\\d{1,2})\\s+([A-Za-z]{3})[A-Za-z]*\\.?,?\\s+(\\d{4})") + time);
    static const QStringList months = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    int year = 0, month = 0, day = 0;
    int at = 4;  // the first capture of the time of day
    QRegularExpressionMatch m;
    if ((m = numeric.match(text)).hasMatch()) {
        at = 5;
        const int s = style % 100;
        const bool dayMonth = s == 3 || s == 4 || s == 5;
        month = m.captured(dayMonth ? 3 : 1).toInt();
        day = m.captured(dayMonth ? 1 : 3).toInt();
        year = m.captured(4).toInt();
        if (m.captured(4).size() == 2)
            year += year < 50 ? 2000 : 1900;
    } else if ((m = monthFirst.match(text)).hasMatch()) {
        month = int(months.indexOf(m.captured(1).toLower())) + 1;
        day = m.captured(2).toInt();
        year = m.captured(3).toInt();
    } else if ((m = dayFirst.match(text)).hasMatch()) {
        month = int(months.indexOf(m.captured(2).toLower())) + 1;
        day = m.captured(1).toInt();
        year = m.captured(3).toInt();
    } else {
        return 0;
    }
    if (month <= 0)
        return 0;
    int hour = m.captured(at).toInt();
    const int minute = m.captured(at + 1).toInt(), second = m.captured(at + 2).toInt();
    const int msec = m.captured(at + 3).leftJustified(3, u'0').toInt();
    const QString half = m.captured(at + 4).toLower();
    if (half == u"pm" && hour < 12)
        hour += 12;
    else if (half == u"am" && hour == 12)
        hour = 0;
    const QDate date(year, month, day);
    const QTime clock(hour, minute, second, msec);
    if (!date.isValid() || !clock.isValid())
        return -1;
    *days = db::dateTimeToDays(QDateTime(date, clock));
    return 1;
}

// The mark of the TRY_ variants of tsql_cast.
const char kAttempt = 0;

// A smalldatetime keeps minutes: 29.998 seconds or less go down, 29.999 or
// more up to the next minute.
double toMinute(double days)
{
    const qint64 ms = qint64(std::llround(days * 86400000.0));
    qint64 minutes = ms / 60000;
    if (ms % 60000 >= 29999)
        ++minutes;
    return double(minutes) * 60000.0 / 86400000.0;
}

void fnCast(sqlite3_context *ctx, int argc, sqlite3_value **a)
{
    const int t = sqlite3_value_type(a[0]);
    if (t == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const CastType target = castType(ctx, a[1]);
    const QString &type = target.text;
    if (target.base.isEmpty())
        return resultError(ctx, QStringLiteral("unknown type '%1' in CAST/CONVERT").arg(type));
    const QString &base = target.base;
    const int size = target.size;
    const int scale = target.scale;
    const int style = argc > 2 && sqlite3_value_type(a[2]) != SQLITE_NULL ? sqlite3_value_int(a[2]) : -1;
    const CastSource source = argc > 3 ? castSource(ctx, a[3]) : CastSource();
    const bool sourceIsDate = source.date;
    const int sourceScale = source.scale;
    // TRY_CAST and TRY_CONVERT answer NULL where CAST and CONVERT fail.
    const bool attempt = sqlite3_user_data(ctx) == &kAttempt;
    // A text that is no value of the type fails in SQL Server's words for
    // the type.
    auto conversionError = [&](const QString &to) {
        if (attempt)
            return sqlite3_result_null(ctx);
        const QString kind = source.national ? QStringLiteral("nvarchar") : QStringLiteral("varchar");
        if (to.contains(QLatin1String("date")) || to == u"time")
            return resultError(ctx, QStringLiteral("Conversion failed when converting date and/or time from character string."));
        if (to == u"numeric" || to == u"decimal" || to == u"dec")
            return resultError(ctx, QStringLiteral("Error converting data type %1 to numeric.").arg(kind));
        if (to == u"float" || to == u"real")
            return resultError(ctx, QStringLiteral("Error converting data type %1 to float.").arg(kind));
        if (to == u"money" || to == u"smallmoney")
            return resultError(ctx, QStringLiteral("Cannot convert a char value to money. The char value has incorrect syntax."));
        if (to == u"uniqueidentifier")
            return resultError(ctx, QStringLiteral("Conversion failed when converting from a character string to uniqueidentifier."));
        resultError(ctx, QStringLiteral("Conversion failed when converting the %1 value '%2' to data type %3.")
                             .arg(kind, textOf(a[0]), to));
    };
    if (base.contains(QLatin1String("char")) || base.contains(QLatin1String("text"))) {
        QString out;
        double days = 0;
        if (t == SQLITE_TEXT) {
            out = textOf(a[0]);
            const QByteArray raw(reinterpret_cast<const char *>(sqlite3_value_text(a[0])), sqlite3_value_bytes(a[0]));
            // A date's text takes the style asked for, and a date column's
            // without a style the server's default one.
            const int dateStyle = style >= 0 ? style : (sourceIsDate ? 0 : -1);
            // A date and a datetime2 without a style are written as ISO
            // writes them: "2024-05-05", "2024-05-05 10:00:00.0000000".
            if (style < 0 && (source.dayOnly || source.datetime2) && dateTextToDays(raw.constData(), int(raw.size()), &days)) {
                const QDateTime at = db::daysToDateTime(days);
                out = source.dayOnly ? at.toString(QStringLiteral("yyyy-MM-dd"))
                                     : at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral("0000");
            } else if (dateStyle >= 0 && dateTextToDays(raw.constData(), int(raw.size()), &days)) {
                const QString styled = dateInStyle(db::daysToDateTime(days), dateStyle);
                if (!styled.isNull())
                    out = styled;
            }
        } else if (t == SQLITE_INTEGER && sourceScale <= 0 && !source.floating) {
            out = QString::number(sqlite3_value_int64(a[0]));
        } else if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) {
            // A decimal or money value shows its scale: numeric(18,4) 360 is "360.0000".
            const double v = sqlite3_value_double(a[0]);
            // Money's styles: 1 groups the thousands, 2 shows all four decimals.
            if (source.floating)
                out = floatText(v, style);
            else if (source.money && style == 1)
                out = groupedNumber(roundTo(v, 2), 2);
            else if (source.money && style == 2)
                out = QString::number(roundTo(v, 4), 'f', 4);
            else
                out = sourceScale > 0 ? QString::number(roundTo(v, sourceScale), 'f', sourceScale) : db::formatNumber(v);
        } else {
            out = QString::fromUtf8(static_cast<const char *>(sqlite3_value_blob(a[0])), sqlite3_value_bytes(a[0]));
        }
        // CAST and CONVERT to a text type without a length give 30
        // characters; a fixed-length one fills its length with blanks.
        const int length = target.sized ? size : (base.contains(QLatin1String("text")) ? 0 : 30);
        if (length > 0 && out.size() > length && (t == SQLITE_INTEGER || t == SQLITE_FLOAT)) {
            // A number does not fit: a whole number is "*" in a varchar or
            // char, the others fail as SQL Server's do.
            const bool whole = t == SQLITE_INTEGER && sourceScale <= 0 && !source.floating && !source.money;
            if (whole && !base.startsWith(u'n'))
                return resultText(ctx, QStringLiteral("*"));
            if (attempt)
                return sqlite3_result_null(ctx);
            return resultError(ctx, QStringLiteral("Arithmetic overflow error converting %1 to data type %2.")
                                        .arg(whole ? QStringLiteral("expression")
                                             : source.floating ? QStringLiteral("float")
                                             : source.money    ? QStringLiteral("money")
                                                               : QStringLiteral("numeric"),
                                             base));
        }
        if (length > 0 && out.size() > length)
            out.truncate(length);
        if (length > 0 && (base == u"char" || base == u"nchar" || base == u"character") && out.size() < length)
            out = out.leftJustified(length, u' ');
        return resultText(ctx, out);
    }
    if (base == u"uniqueidentifier")
        return resultText(ctx, textOf(a[0]));
    // An empty text (or blanks) is the zero of SQL Server's whole numbers,
    // floats and money and its first day, 1900-01-01; a decimal refuses it.
    const bool blank = t == SQLITE_TEXT && textOf(a[0]).trimmed().isEmpty();
    if (blank && (base == u"numeric" || base == u"decimal")) {
        if (attempt)
            return sqlite3_result_null(ctx);
        return resultError(ctx, QStringLiteral("Error converting data type varchar to numeric."));
    }
    if (base == u"time") {
        // A time of day, as SQL Server's time(7) writes it: "10:11:12.0000000".
        QTime at(0, 0);
        static const QRegularExpression clock(
            QStringLiteral("^\\s*(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,7}))?)?\\s*([AaPp][Mm])?\\s*$"));
        double days = 0;
        if (blank) {
        } else if (const auto m = t == SQLITE_TEXT ? clock.match(textOf(a[0])) : QRegularExpressionMatch(); m.hasMatch()) {
            int hour = m.captured(1).toInt();
            const QString half = m.captured(5).toLower();
            if (half == u"pm" && hour < 12)
                hour += 12;
            else if (half == u"am" && hour == 12)
                hour = 0;
            at = QTime(hour, m.captured(2).toInt(), m.captured(3).toInt(), (m.captured(4) + QStringLiteral("000")).left(3).toInt());
            if (!at.isValid())
                return conversionError(base);
        } else if (valueDays(a[0], &days) || (t == SQLITE_TEXT && styledDateToDays(textOf(a[0]), style, &days) == 1)) {
            at = db::daysToDateTime(days).time();
        } else {
            return conversionError(base);
        }
        return resultText(ctx, at.toString(QStringLiteral("HH:mm:ss.zzz")) + QStringLiteral("0000"));
    }
    if (blank && (base.contains(QLatin1String("date")) || base.contains(QLatin1String("time"))))
        return resultText(ctx, QStringLiteral("1900-01-01 00:00:00"));
    if (blank && (base.contains(QLatin1String("int")) || base == u"bit"))
        return sqlite3_result_int(ctx, 0);
    if (blank && (base.contains(QLatin1String("money")) || base == u"float" || base == u"real"))
        return sqlite3_result_double(ctx, 0);
    if (base.contains(QLatin1String("date")) || base.contains(QLatin1String("time"))) {
        double days = 0;
        if (!valueDays(a[0], &days)) {
            const int read = t == SQLITE_TEXT ? styledDateToDays(textOf(a[0]), style, &days) : 0;
            if (read < 0) {
                if (attempt)
                    return sqlite3_result_null(ctx);
                return resultError(ctx, QStringLiteral("The conversion of a varchar data type to a %1 data type resulted in an out-of-range value.")
                                            .arg(base));
            }
            if (read == 0)
                return conversionError(base);
            if (base == u"date")
                days = std::floor(days);
            if (base == u"smalldatetime")
                days = toMinute(days);
            if (base == u"datetime")
                days = db::datetimeTicks(days);
            return resultText(ctx, daysToDateText(days));
        }
        // A day the month does not have ('2026-02-30') is no date, though
        // the reading of the text would carry it into the next month.
        if (t == SQLITE_TEXT && !dayExists(textOf(a[0]))) {
            if (attempt)
                return sqlite3_result_null(ctx);
            return resultError(ctx, QStringLiteral("The conversion of a varchar data type to a %1 data type resulted in an out-of-range value.")
                                        .arg(base));
        }
        if (base == u"date")
            days = std::floor(days);
        if (base == u"smalldatetime")
            days = toMinute(days);
        if (base == u"datetime")
            days = db::datetimeTicks(days);
        return resultText(ctx, daysToDateText(days));
    }
    double v = 0;
    double days = 0;
    const bool fromDate = t == SQLITE_TEXT && sourceIsDate
        && dateTextToDays(reinterpret_cast<const char *>(sqlite3_value_text(a[0])), sqlite3_value_bytes(a[0]), &days);
    if (fromDate) {
        // A date as a number counts days from 1900-01-01, its time of day
        // the fraction; a whole number is the nearest day.
        v = days - 2;
        if (base.contains(QLatin1String("int")) || base == u"bit")
            v = std::floor(v + 0.5);
    } else if (t == SQLITE_TEXT) {
        QString text = textOf(a[0]);
        // Money reads a currency sign before its digits and commas between them.
        if (base.contains(QLatin1String("money"))) {
            text = text.trimmed();
            const qsizetype sign = text.startsWith(u'-') || text.startsWith(u'+') ? 1 : 0;
            if (text.size() > sign && QStringView(u"$¥£€").contains(text[sign]))
                text.remove(sign, 1);
            text.remove(u',');
        }
        // A bit reads TRUE and FALSE too.
        if (base == u"bit" && (text.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
                               || text.trimmed().compare(QLatin1String("false"), Qt::CaseInsensitive) == 0))
            return sqlite3_result_int(ctx, text.trimmed().size() == 4 ? 1 : 0);
        if (!parseNumber(text, &v))
            return conversionError(base);
    } else {
        v = sqlite3_value_double(a[0]);
    }
    if (base == u"bit")
        return sqlite3_result_int(ctx, v != 0 ? 1 : 0);
    if (base.contains(QLatin1String("int"))) {
        if (t == SQLITE_TEXT && !fromDate && textOf(a[0]).contains(u'.'))
            return conversionError(base);
        // Each whole-number type holds its own range: 3000000000 is no int.
        const double low = base == u"tinyint" ? 0 : base == u"smallint" ? -32768.0 : base == u"int" ? -2147483648.0 : -9.2e18;
        const double high = base == u"tinyint" ? 255 : base == u"smallint" ? 32767.0 : base == u"int" ? 2147483647.0 : 9.2e18;
        const double whole = t == SQLITE_INTEGER ? double(sqlite3_value_int64(a[0])) : std::trunc(v);
        if (!(whole >= low && whole <= high)) {
            if (attempt)
                return sqlite3_result_null(ctx);
            if (t == SQLITE_TEXT)
                return resultError(ctx, QStringLiteral("The conversion of the varchar value '%1' overflowed an %2 column.")
                                            .arg(textOf(a[0]), base));
            return resultError(ctx, QStringLiteral("Arithmetic overflow error converting expression to data type %1.").arg(base));
        }
        if (t == SQLITE_INTEGER)
            return sqlite3_result_int64(ctx, sqlite3_value_int64(a[0]));
        return sqlite3_result_int64(ctx, qint64(whole));
    }
    if (base == u"numeric" || base == u"decimal") {
        // decimal(p,s) holds p - s whole digits.
        const double rounded = roundTo(v, scale);
        const int precision = target.sized ? size : 18;
        if (precision > 0 && precision >= scale && precision - scale < 38 && std::abs(rounded) >= std::pow(10.0, precision - scale)) {
            if (attempt)
                return sqlite3_result_null(ctx);
            return resultError(ctx, QStringLiteral("Arithmetic overflow error converting %1 to data type numeric.")
                                        .arg(t == SQLITE_TEXT ? QStringLiteral("varchar")
                                             : t == SQLITE_INTEGER && sourceScale <= 0 ? QStringLiteral("int")
                                                                                       : QStringLiteral("numeric")));
        }
        return sqlite3_result_double(ctx, rounded);
    }
    if (base.contains(QLatin1String("money")))
        return sqlite3_result_double(ctx, roundTo(v, 4));
    if (base == u"float" || base == u"real" || base == u"double precision")
        return sqlite3_result_double(ctx, v);
    resultError(ctx, QStringLiteral("unknown type '%1' in CAST/CONVERT").arg(type));
}

// SELECT @s = @s + Name FROM t: every row reads the value the row before it
// left. The running values of the statement being stepped on this thread:
// lark_fold_get(slot, value before the first row), lark_fold_set(slot, value).
struct Folds {
    std::vector<sqlite3_value *> values;
    ~Folds() { clear(); }
    void clear()
    {
        for (sqlite3_value *v : values)
            sqlite3_value_free(v);
        values.clear();
    }
};
thread_local Folds t_folds;
constexpr int kMaxFolds = 1024;

void fnFoldGet(sqlite3_context *ctx, int, sqlite3_value **a)
{
    const int slot = sqlite3_value_int(a[0]);
    if (slot >= 0 && slot < int(t_folds.values.size()) && t_folds.values[size_t(slot)])
        return sqlite3_result_value(ctx, t_folds.values[size_t(slot)]);
    sqlite3_result_value(ctx, a[1]);
}

void fnFoldSet(sqlite3_context *ctx, int, sqlite3_value **a)
{
    const int slot = sqlite3_value_int(a[0]);
    if (slot < 0 || slot >= kMaxFolds)
        return resultError(ctx, QStringLiteral("lark_fold_set: no such slot"));
    if (slot >= int(t_folds.values.size()))
        t_folds.values.resize(size_t(slot) + 1, nullptr);
    sqlite3_value_free(t_folds.values[size_t(slot)]);
    t_folds.values[size_t(slot)] = sqlite3_value_dup(a[1]);
    sqlite3_result_value(ctx, a[1]);
}


bool anyNull(int argc, sqlite3_value **a)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(a[i]) == SQLITE_NULL)
            return true;
    return false;
}

void fnStuff(sqlite3_context *ctx, int argc, sqlite3_value **a)
{
    if (anyNull(argc - 1, a))
        return sqlite3_result_null(ctx);
    const QString s = textOf(a[0]);
    const int start = sqlite3_value_int(a[1]);
    const int length = sqlite3_value_int(a[2]);
    // As on SQL Server: a start outside the text or a negative length gives NULL.
    if (start < 1 || start > s.size() || length < 0)
        return sqlite3_result_null(ctx);
    resultText(ctx, s.left(start - 1) + textOf(a[3]) + s.mid(start - 1 + length));
}

void fnUpper(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    resultText(ctx, textOf(a[0]).toUpper());
}

void fnLower(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    resultText(ctx, textOf(a[0]).toLower());
}

void fnReverse(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    QList<uint> chars = textOf(a[0]).toUcs4();
    std::reverse(chars.begin(), chars.end());
    resultText(ctx, QString::fromUcs4(reinterpret_cast<const char32_t *>(chars.constData()), chars.size()));
}

// CHAR(n) is a character of the single-byte code page (NULL outside 0..255),
// NCHAR(n) a Unicode one.
void fnChar(sqlite3_context *ctx, int, sqlite3_value **a)
{
    const int n = sqlite3_value_int(a[0]);
    if (sqlite3_value_type(a[0]) == SQLITE_NULL || n < 0 || n > 255)
        return sqlite3_result_null(ctx);
    resultText(ctx, QString(QChar(n)));
}

void fnNChar(sqlite3_context *ctx, int, sqlite3_value **a)
{
    const qint64 n = sqlite3_value_int64(a[0]);
    if (sqlite3_value_type(a[0]) == SQLITE_NULL || n < 0 || n > 0x10FFFF)
        return sqlite3_result_null(ctx);
    const char32_t c = char32_t(n);
    resultText(ctx, QString::fromUcs4(&c, 1));
}

void fnUnicode(sqlite3_context *ctx, int, sqlite3_value **a)
{
    const QList<uint> chars = textOf(a[0]).toUcs4();
    if (sqlite3_value_type(a[0]) == SQLITE_NULL || chars.isEmpty())
        return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, chars.first());
}

// The number of a power, a root, a logarithm, or NULL where SQL Server
// refuses the argument with a domain error.
void resultNumber(sqlite3_context *ctx, double v, bool integral)
{
    if (!std::isfinite(v))
        return resultError(ctx, QStringLiteral("An invalid floating point operation occurred."));
    if (integral && std::abs(v) < 9.2e18 && v == std::trunc(v))
        return sqlite3_result_int64(ctx, qint64(v));
    sqlite3_result_double(ctx, v);
}

void fnPower(sqlite3_context *ctx, int argc, sqlite3_value **a)
{
    if (anyNull(argc, a))
        return sqlite3_result_null(ctx);
    // The result has the type of the base: POWER(2, 10) is the int 1024.
    resultNumber(ctx, std::pow(sqlite3_value_double(a[0]), sqlite3_value_double(a[1])),
                 sqlite3_value_type(a[0]) == SQLITE_INTEGER);
}

void fnSquare(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const double v = sqlite3_value_double(a[0]);
    resultNumber(ctx, v * v, false);
}

void fnSqrt(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    resultNumber(ctx, std::sqrt(sqlite3_value_double(a[0])), false);
}

void fnExp(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    resultNumber(ctx, std::exp(sqlite3_value_double(a[0])), false);
}

void fnLog(sqlite3_context *ctx, int argc, sqlite3_value **a)
{
    if (anyNull(argc, a))
        return sqlite3_result_null(ctx);
    const double v = sqlite3_value_double(a[0]);
    if (v <= 0)
        return resultError(ctx, QStringLiteral("An invalid floating point operation occurred."));
    resultNumber(ctx, argc > 1 ? std::log(v) / std::log(sqlite3_value_double(a[1])) : std::log(v), false);
}

void fnLog10(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const double v = sqlite3_value_double(a[0]);
    if (v <= 0)
        return resultError(ctx, QStringLiteral("An invalid floating point operation occurred."));
    resultNumber(ctx, std::log10(v), false);
}

void fnPi(sqlite3_context *ctx, int, sqlite3_value **) { sqlite3_result_double(ctx, M_PI); }

// A date text whose day does not exist ('2026-02-30') is no date.
void fnIsDate(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) != SQLITE_TEXT)
        return sqlite3_result_int(ctx, 0);
    double days = 0;
    const QByteArray raw(reinterpret_cast<const char *>(sqlite3_value_text(a[0])), sqlite3_value_bytes(a[0]));
    const QString text = QString::fromUtf8(raw);
    // What CAST reads as a datetime: the ISO forms, month first
    // ('12/31/2026'), a month's name, a year alone ('2026' is its first
    // day), from 1753 on.
    static const QRegularExpression year(QStringLiteral("^\\s*(\\d{4})\\s*$"));
    bool read = false;
    if (const auto y = year.match(text); y.hasMatch())
        read = y.captured(1).toInt() >= 1753;
    else if (dayExists(text) && dateTextToDays(raw.constData(), int(raw.size()), &days))
        read = true;
    else
        read = styledDateToDays(text, 0, &days) == 1;
    static const double first = db::dateTimeToDays(QDateTime(QDate(1753, 1, 1), QTime(0, 0)));
    sqlite3_result_int(ctx, read && days >= first ? 1 : 0);
}

// CONCAT joins its arguments as texts; a NULL is an empty text.
void fnConcat(sqlite3_context *ctx, int argc, sqlite3_value **a)
{
    QString out;
    for (int i = 0; i < argc; ++i)
        out += textOf(a[i]);
    resultText(ctx, out);
}

// CONCAT_WS joins the values that are there with the separator between
// them; NULLs are left out, and nothing at all is an empty text.
void fnConcatWs(sqlite3_context *ctx, int argc, sqlite3_value **a)
{
    const QString separator = textOf(a[0]);
    QString out;
    bool first = true;
    for (int i = 1; i < argc; ++i) {
        if (sqlite3_value_type(a[i]) == SQLITE_NULL)
            continue;
        if (!first)
            out += separator;
        out += textOf(a[i]);
        first = false;
    }
    resultText(ctx, out);
}

// CHOOSE(i, a, b, ...): the i-th value, NULL for an index outside the list.
void fnChoose(sqlite3_context *ctx, int argc, sqlite3_value **a)
{
    const int t = sqlite3_value_numeric_type(a[0]);
    if (t != SQLITE_INTEGER && t != SQLITE_FLOAT) {
        if (sqlite3_value_type(a[0]) == SQLITE_NULL)
            return sqlite3_result_null(ctx);
        return resultError(ctx, QStringLiteral("Conversion failed when converting the varchar value '%1' to data type int.")
                                    .arg(textOf(a[0])));
    }
    const double index = std::trunc(sqlite3_value_double(a[0]));
    if (index < 1 || index >= argc)
        return sqlite3_result_null(ctx);
    sqlite3_result_value(ctx, a[int(index)]);
}

// The whole numbers of a ...FROMPARTS call; false where one is NULL.
bool partsOf(sqlite3_context *ctx, int argc, sqlite3_value **a, int *out)
{
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(a[i]) == SQLITE_NULL)
            return false;
        const double v = sqlite3_value_double(a[i]);
        out[i] = std::abs(v) < 1e9 ? int(v) : -1;
    }
    (void)ctx;
    return true;
}

// DATEFROMPARTS(year, month, day) and DATETIMEFROMPARTS(year, month, day,
// hour, minute, second, milliseconds): NULL where a part is NULL, SQL
// Server's error for a day or time there is not.
void fnFromParts(sqlite3_context *ctx, int argc, sqlite3_value **a)
{
    int p[7] = {0, 0, 0, 0, 0, 0, 0};
    if (!partsOf(ctx, argc, a, p))
        return sqlite3_result_null(ctx);
    const QDate d(p[0], p[1], p[2]);
    const QTime t(p[3], p[4], p[5], p[6]);
    const bool timeOk = argc == 3 || (p[3] >= 0 && p[4] >= 0 && p[5] >= 0 && p[6] >= 0 && t.isValid());
    const int firstYear = argc == 3 ? 1 : 1753;
    if (!d.isValid() || p[0] < firstYear || p[0] > 9999 || !timeOk)
        return resultError(ctx, QStringLiteral("Cannot construct data type %1, some of the arguments have values which are not valid.")
                                    .arg(argc == 3 ? QStringLiteral("date") : QStringLiteral("datetime")));
    resultText(ctx, daysToDateText(db::dateTimeToDays(QDateTime(d, argc == 3 ? QTime(0, 0) : t))));
}

// EOMONTH(date [, months]): the last day of the date's month, or of the
// month so many months on, at midnight.
void fnEndOfMonth(sqlite3_context *ctx, int argc, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL || (argc > 1 && sqlite3_value_type(a[1]) == SQLITE_NULL))
        return sqlite3_result_null(ctx);
    bool ok = false;
    const QDateTime dt = valueDateTime(a[0], &ok);
    if (!ok)
        return resultError(ctx, QStringLiteral("Conversion failed when converting date and/or time from character string."));
    const int months = argc > 1 ? int(sqlite3_value_double(a[1])) : 0;
    const QDate first = QDate(dt.date().year(), dt.date().month(), 1).addMonths(months);
    if (!first.isValid() || first.year() > 9999 || first.year() < 1)
        return resultError(ctx, QStringLiteral("Adding a value to a 'date' column caused an overflow."));
    resultText(ctx, daysToDateText(db::dateTimeToDays(QDateTime(first.addDays(first.daysInMonth() - 1), QTime(0, 0)))));
}

// RAND([seed]): a float from 0 up to 1. SQL Server's own sequence of a seed
// is its own; a seed here starts a sequence of this thread's.
void fnRand(sqlite3_context *ctx, int argc, sqlite3_value **a)
{
    thread_local QRandomGenerator generator(QRandomGenerator::global()->generate());
    if (argc > 0 && sqlite3_value_type(a[0]) != SQLITE_NULL)
        generator.seed(quint32(sqlite3_value_int64(a[0])));
    sqlite3_result_double(ctx, generator.generateDouble());
}

// TRANSLATE(text, from, to): each character of `from` becomes the one of
// `to` at its place.
void fnTranslate(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (anyNull(3, a))
        return sqlite3_result_null(ctx);
    const QString from = textOf(a[1]), to = textOf(a[2]);
    if (from.size() != to.size())
        return resultError(ctx, QStringLiteral("The second and third arguments of the TRANSLATE built-in function must contain an "
                                               "equal number of characters."));
    QString out = textOf(a[0]);
    for (QChar &c : out)
        if (const qsizetype at = from.indexOf(c); at >= 0)
            c = to[at];
    resultText(ctx, out);
}

// tsql_split_json(text, separator): STRING_SPLIT's parts as a JSON array
// of texts, for json_each; a separator of other than one character fails
// as SQL Server's does.
void fnSplitJson(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return resultText(ctx, QStringLiteral("[]"));
    const QString separator = textOf(a[1]);
    if (separator.size() != 1)
        return resultError(ctx, QStringLiteral("Procedure expects parameter 'separator' of type 'nchar(1)/nvarchar(1)'."));
    QString out = QStringLiteral("[\"");
    for (const QChar c : textOf(a[0])) {
        if (c == separator[0])
            out += QStringLiteral("\",\"");
        else if (c == u'"' || c == u'\\')
            out += u'\\' + QString(c);
        else if (c.unicode() < 0x20)
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    out += QStringLiteral("\"]");
    resultText(ctx, out);
}

// The time of the world's clock, GETUTCDATE's.
void fnUtcDate(sqlite3_context *ctx, int, sqlite3_value **)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    resultText(ctx, daysToDateText(db::dateTimeToDays(QDateTime(now.date(), now.time()))));
}

struct FunctionDef {
    const char *name;
    int args;
    void (*fn)(sqlite3_context *, int, sqlite3_value **);
    bool deterministic;
};

// lark_scramble(text, key): the text as the program's reversible scrambler
// stores a secret (a random start value, so not deterministic).
void fnScramble(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString key = textOf(a[1]);
    if (key.isEmpty()) {
        resultError(ctx, QStringLiteral("lark_scramble needs a key"));
        return;
    }
    resultText(ctx, io::scrambleText(textOf(a[0]), key, int(QRandomGenerator::global()->bounded(256))));
}

// A stored print template rewritten by `change` (true when it changed
// something); anything that is no template of ours, or that `change` leaves
// alone, comes back as it was.
template<class Change> void rewriteTemplate(sqlite3_context *ctx, sqlite3_value *stored, Change change)
{
    sqlite3_result_value(ctx, stored);
    if (sqlite3_value_type(stored) != SQLITE_BLOB)
        return;
    const QByteArray bytes(static_cast<const char *>(sqlite3_value_blob(stored)), sqlite3_value_bytes(stored));
    try {
        report::ReportTemplate t = report::ReportTemplate::load(io::decompressSized(bytes));
        if (!change(t))
            return;
        const QByteArray packed = io::compressSized(t.save());
        sqlite3_result_blob(ctx, packed.constData(), int(packed.size()), SQLITE_TRANSIENT);
    } catch (const std::exception &) {
        // Not ours to read: kept.
    }
}

// lark_bill_qty_total(template): a stored print template whose quantity
// total added the lines' quantities whatever their units (boxes and bottles
// in one figure), rewritten to print the bill's own total, which stays empty
// while the lines are in more than one unit.
void fnBillQtyTotal(sqlite3_context *ctx, int, sqlite3_value **a)
{
    static const QRegularExpression addedUp(QStringLiteral("\\[\\s*SUM\\(\\s*SqlDetail\\.\"S_SLUnit\"\\s*\\)\\s*\\]"),
                                            QRegularExpression::CaseInsensitiveOption);
    rewriteTemplate(ctx, a[0], [](report::ReportTemplate &t) {
        bool changed = false;
        for (report::ReportPage &page : t.pages)
            for (report::Band &band : page.bands)
                for (report::ReportObject &o : band.objects)
                    if (o.kind == report::ObjectKind::Memo && o.text.contains(addedUp)) {
                        o.text.replace(addedUp, QStringLiteral("[BillQtySUM]"));
                        changed = true;
                    }
        return changed;
    });
}

// lark_list_rows(template): a list window's template that took its rows from
// "SqlDetail", which a list window does not give (it prints its rows as
// "SqlItem"), so that its preview stopped on an unknown data set: its bands
// and fields rewritten to the list's rows.
void fnListRows(sqlite3_context *ctx, int, sqlite3_value **a)
{
    static const QRegularExpression field(QStringLiteral("\\[\\s*SqlDetail\\."), QRegularExpression::CaseInsensitiveOption);
    rewriteTemplate(ctx, a[0], [](report::ReportTemplate &t) {
        bool changed = false;
        for (report::ReportPage &page : t.pages)
            for (report::Band &band : page.bands) {
                if (band.dataSet.compare(QLatin1String("SqlDetail"), Qt::CaseInsensitive) == 0) {
                    band.dataSet = QStringLiteral("SqlItem");
                    changed = true;
                }
                for (report::ReportObject &o : band.objects)
                    if (o.kind == report::ObjectKind::Memo && o.text.contains(field)) {
                        o.text.replace(field, QStringLiteral("[SqlItem."));
                        changed = true;
                    }
            }
        return changed;
    });
}

const FunctionDef kFunctions[] = {
    {"tsql_left", 2, fnLeft, true},
    {"tsql_right", 2, fnRight, true},
    {"tsql_len", 1, fnLen, true},
    {"tsql_substring", 3, fnSubstring, true},
    {"tsql_charindex", 2, fnCharIndex, true},
    {"tsql_charindex", 3, fnCharIndex, true},
    {"tsql_patindex", 2, fnPatIndex, true},
    {"tsql_like", 2, fnLike, true},
    {"tsql_like", 3, fnLike, true},
    {"tsql_isnumeric", 1, fnIsNumeric, true},
    {"tsql_getdate", 0, fnGetDate, false},
    {"getdate", 0, fnGetDate, false},
    {"tsql_newid", 0, fnNewId, false},
    {"lark_datetime", 1, fnStoredDate, true},
    {"lark_scramble", 2, fnScramble, false},
    {"lark_bill_qty_total", 1, fnBillQtyTotal, true},
    {"lark_list_rows", 1, fnListRows, true},
    {"newid", 0, fnRowGuid, false},
    {"tsql_replace", 3, fnReplace, true},
    {"tsql_year", 1, fnYear, true},
    {"tsql_month", 1, fnMonth, true},
    {"tsql_day", 1, fnDay, true},
    {"tsql_datepart", 2, fnDatePartF, true},
    {"tsql_datepart", 3, fnDatePartF, true},
    {"tsql_datename", 2, fnDateName, true},
    {"tsql_datename", 3, fnDateName, true},
    {"tsql_datefirst", 1, fnDateFirst, true},
    {"tsql_datediff", 3, fnDateDiff, true},
    {"tsql_dateadd", 3, fnDateAdd, true},
    {"tsql_ceiling", 1, fnCeiling, true},
    {"tsql_divisor", 1, fnDivisor, true},
    {"tsql_int", 1, fnWholeNumberRange<false>, true},
    {"tsql_bigint", 1, fnWholeNumberRange<true>, true},
    {"tsql_recursion_level", 2, fnRecursionLevel, true},
    {"tsql_floor", 1, fnFloor, true},
    {"tsql_round", 2, fnRound, true},
    {"tsql_round", 3, fnRound, true},
    {"tsql_str", 1, fnStr, true},
    {"tsql_str", 2, fnStr, true},
    {"tsql_str", 3, fnStr, true},
    {"tsql_space", 1, fnSpace, true},
    {"tsql_replicate", 2, fnReplicate, true},
    {"tsql_datalength", 1, fnDataLength, true},
    {"tsql_datalength", 2, fnDataLength, true},
    {"tsql_objectproperty", 2, fnObjectProperty, true},
    {"tsql_object_id", 1, fnObjectId, false},
    {"tsql_object_id", 2, fnObjectId, false},
    {"tsql_add", 2, fnAdd, true},
    {"tsql_subtract", 2, fnSubtract, true},
    {"tsql_cast", 2, fnCast, true},
    {"tsql_cast", 3, fnCast, true},
    {"tsql_cast", 4, fnCast, true},
    {"lark_fold_get", 2, fnFoldGet, false},
    {"lark_fold_set", 2, fnFoldSet, false},
    {"tsql_stuff", 4, fnStuff, true},
    {"tsql_reverse", 1, fnReverse, true},
    {"tsql_upper", 1, fnUpper, true},
    {"tsql_lower", 1, fnLower, true},
    {"tsql_char", 1, fnChar, true},
    {"tsql_nchar", 1, fnNChar, true},
    {"tsql_ascii", 1, fnUnicode, true},
    {"tsql_unicode", 1, fnUnicode, true},
    {"tsql_power", 2, fnPower, true},
    {"tsql_square", 1, fnSquare, true},
    {"tsql_sqrt", 1, fnSqrt, true},
    {"tsql_exp", 1, fnExp, true},
    {"tsql_log", 1, fnLog, true},
    {"tsql_log", 2, fnLog, true},
    {"tsql_log10", 1, fnLog10, true},
    {"tsql_pi", 0, fnPi, true},
    {"tsql_isdate", 1, fnIsDate, true},
    {"tsql_concat", -1, fnConcat, true},
    {"tsql_quotename", 1, fnQuoteName, true},
    {"tsql_quotename", 2, fnQuoteName, true},
    {"tsql_format", 2, fnFormat, true},
    {"tsql_format", 3, fnFormat, true},
    {"tsql_concat_ws", -1, fnConcatWs, true},
    {"tsql_choose", -1, fnChoose, true},
    {"tsql_datefromparts", 3, fnFromParts, true},
    {"tsql_datetimefromparts", 7, fnFromParts, true},
    {"tsql_eomonth", 1, fnEndOfMonth, true},
    {"tsql_eomonth", 2, fnEndOfMonth, true},
    {"tsql_getutcdate", 0, fnUtcDate, false},
    {"tsql_translate", 3, fnTranslate, true},
    {"tsql_split_json", 2, fnSplitJson, true},
    {"tsql_rand", 0, fnRand, false},
    {"tsql_rand", 1, fnRand, false},
};

// lark_table_rows(name): the rows of a table of the account set, for
// sysindexes' rows and rowcnt.
void fnTableRows(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    QString name = textOf(a[0]);
    name.replace(u'"', QStringLiteral("\"\""));
    sqlite3_stmt *st = nullptr;
    const QByteArray sql = QStringLiteral("SELECT COUNT(*) FROM main.\"%1\"").arg(name).toUtf8();
    if (sqlite3_prepare_v2(sqlite3_context_db_handle(ctx), sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return sqlite3_result_null(ctx);
    }
    if (sqlite3_step(st) == SQLITE_ROW)
        sqlite3_result_int64(ctx, sqlite3_column_int64(st, 0));
    else
        sqlite3_result_null(ctx);
    sqlite3_finalize(st);
}

// STRING_AGG(value, separator) [WITHIN GROUP (ORDER BY keys)]:
// tsql_string_agg(value, separator, directions, key...), directions one
// letter a key, 'A' or 'D'. The values that are there joined in the keys'
// order (the rows' own without keys), NULL where there is none.
struct StringAgg {
    struct Row {
        QString text;
        std::vector<sqlite3_value *> keys;
    };
    std::vector<Row> rows;
    QString separator;
    QString directions;
    ~StringAgg()
    {
        for (Row &r : rows)
            for (sqlite3_value *v : r.keys)
                sqlite3_value_free(v);
    }
};

// Keys compare as the server's columns: NULL first, numbers by value before
// texts, texts without case and trailing blanks.
int compareKeys(sqlite3_value *x, sqlite3_value *y)
{
    const int tx = sqlite3_value_type(x), ty = sqlite3_value_type(y);
    auto rank = [](int t) { return t == SQLITE_NULL ? 0 : (t == SQLITE_INTEGER || t == SQLITE_FLOAT) ? 1 : 2; };
    if (rank(tx) != rank(ty))
        return rank(tx) - rank(ty);
    if (rank(tx) == 0)
        return 0;
    if (rank(tx) == 1) {
        const double a = sqlite3_value_double(x), b = sqlite3_value_double(y);
        return a < b ? -1 : a > b ? 1 : 0;
    }
    QString a = textOf(x), b = textOf(y);
    while (a.endsWith(u' '))
        a.chop(1);
    while (b.endsWith(u' '))
        b.chop(1);
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        ushort ca = a[i].unicode(), cb = b[i].unicode();
        if (ca >= 'A' && ca <= 'Z')
            ca += 'a' - 'A';
        if (cb >= 'A' && cb <= 'Z')
            cb += 'a' - 'A';
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

void stringAggStep(sqlite3_context *ctx, int argc, sqlite3_value **a)
{
    auto **state = static_cast<StringAgg **>(sqlite3_aggregate_context(ctx, sizeof(StringAgg *)));
    if (!state)
        return sqlite3_result_error_nomem(ctx);
    if (!*state) {
        *state = new StringAgg;
        (*state)->separator = textOf(a[1]);
        (*state)->directions = argc > 2 ? textOf(a[2]) : QString();
    }
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return;
    StringAgg::Row row{textOf(a[0]), {}};
    for (int k = 3; k < argc; ++k)
        row.keys.push_back(sqlite3_value_dup(a[k]));
    (*state)->rows.push_back(std::move(row));
}

void stringAggFinal(sqlite3_context *ctx)
{
    auto **state = static_cast<StringAgg **>(sqlite3_aggregate_context(ctx, 0));
    if (!state || !*state)
        return sqlite3_result_null(ctx);
    std::unique_ptr<StringAgg> agg(std::exchange(*state, nullptr));
    if (agg->rows.empty())
        return sqlite3_result_null(ctx);
    std::stable_sort(agg->rows.begin(), agg->rows.end(), [&](const StringAgg::Row &x, const StringAgg::Row &y) {
        for (size_t k = 0; k < x.keys.size(); ++k) {
            const int c = compareKeys(x.keys[k], y.keys[k]);
            if (c != 0)
                return agg->directions.mid(qsizetype(k), 1) == u"D" ? c > 0 : c < 0;
        }
        return false;
    });
    QString out;
    for (size_t r = 0; r < agg->rows.size(); ++r) {
        if (r)
            out += agg->separator;
        out += agg->rows[r].text;
    }
    resultText(ctx, out);
}

// STDEV, STDEVP, VAR and VARP of the values that are there (Welford's
// running mean and sum of squares); NULL for too few values, as SQL Server's.
struct Spread {
    qint64 n = 0;
    double mean = 0;
    double squares = 0;
};

void spreadStep(sqlite3_context *ctx, int, sqlite3_value **a)
{
    auto *s = static_cast<Spread *>(sqlite3_aggregate_context(ctx, sizeof(Spread)));
    if (!s)
        return sqlite3_result_error_nomem(ctx);
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return;
    double x = 0;
    if (sqlite3_value_type(a[0]) == SQLITE_TEXT && !parseNumber(textOf(a[0]), &x))
        return resultError(ctx, QStringLiteral("Operand data type varchar is invalid for the aggregate."));
    if (sqlite3_value_type(a[0]) != SQLITE_TEXT)
        x = sqlite3_value_double(a[0]);
    ++s->n;
    const double delta = x - s->mean;
    s->mean += delta / double(s->n);
    s->squares += delta * (x - s->mean);
}

void spreadFinal(sqlite3_context *ctx)
{
    const auto *s = static_cast<Spread *>(sqlite3_aggregate_context(ctx, 0));
    const char *kind = static_cast<const char *>(sqlite3_user_data(ctx));
    const bool population = kind[std::strlen(kind) - 1] == 'p';
    const qint64 n = s ? s->n : 0;
    if (n == 0 || (!population && n < 2))
        return sqlite3_result_null(ctx);
    const double variance = s->squares / double(population ? n : n - 1);
    sqlite3_result_double(ctx, kind[0] == 's' ? std::sqrt(variance) : variance);
}

// tsql_all_of(comparison) and tsql_any_of(comparison): a comparison with ALL
// or ANY of a subquery's rows, from the comparison with each row. The
// context holds what was seen: 1 a true, 2 a false, 4 an unknown.
void quantifiedStep(sqlite3_context *ctx, int, sqlite3_value **a)
{
    auto *seen = static_cast<int *>(sqlite3_aggregate_context(ctx, sizeof(int)));
    if (!seen)
        return sqlite3_result_error_nomem(ctx);
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        *seen |= 4;
    else
        *seen |= sqlite3_value_double(a[0]) != 0 ? 1 : 2;
}

void allFinal(sqlite3_context *ctx)
{
    const auto *seen = static_cast<int *>(sqlite3_aggregate_context(ctx, 0));
    const int s = seen ? *seen : 0;
    if (s & 2)
        return sqlite3_result_int(ctx, 0);
    if (s & 4)
        return sqlite3_result_null(ctx);
    sqlite3_result_int(ctx, 1);
}

void anyFinal(sqlite3_context *ctx)
{
    const auto *seen = static_cast<int *>(sqlite3_aggregate_context(ctx, 0));
    const int s = seen ? *seen : 0;
    if (s & 1)
        return sqlite3_result_int(ctx, 1);
    if (s & 4)
        return sqlite3_result_null(ctx);
    sqlite3_result_int(ctx, 0);
}

// lark_single(v): the one value of a subquery used as a value; NULL for no
// row, SQL Server's error for a second.
void singleStep(sqlite3_context *ctx, int, sqlite3_value **a)
{
    auto **kept = static_cast<sqlite3_value **>(sqlite3_aggregate_context(ctx, sizeof(sqlite3_value *) + sizeof(int)));
    if (!kept)
        return sqlite3_result_error_nomem(ctx);
    int *count = reinterpret_cast<int *>(kept + 1);
    if (++*count > 1) {
        sqlite3_value_free(std::exchange(*kept, nullptr));
        return resultError(ctx, QStringLiteral("Subquery returned more than 1 value. This is not permitted when the subquery "
                                               "follows =, !=, <, <= , >, >= or when the subquery is used as an expression."));
    }
    *kept = sqlite3_value_dup(a[0]);
}

void singleFinal(sqlite3_context *ctx)
{
    auto **kept = static_cast<sqlite3_value **>(sqlite3_aggregate_context(ctx, 0));
    if (!kept || !*kept)
        return sqlite3_result_null(ctx);
    sqlite3_result_value(ctx, *kept);
    sqlite3_value_free(std::exchange(*kept, nullptr));
}

}  // namespace

void resetFolds() { t_folds.clear(); }

void registerTsqlFunctions(sqlite3 *db)
{
    registerLarkCollations(db);
    for (const FunctionDef &f : kFunctions) {
        int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS;
        if (f.deterministic)
            flags |= SQLITE_DETERMINISTIC;
        sqlite3_create_function_v2(db, f.name, f.args, flags, nullptr, f.fn, nullptr, nullptr, nullptr);
    }
    sqlite3_create_function_v2(db, "lark_table_rows", 1, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr, fnTableRows, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "lark_single", 1, SQLITE_UTF8 | SQLITE_INNOCUOUS | SQLITE_DETERMINISTIC, nullptr, nullptr,
                               singleStep, singleFinal, nullptr);
    sqlite3_create_function_v2(db, "tsql_string_agg", -1, SQLITE_UTF8 | SQLITE_INNOCUOUS | SQLITE_DETERMINISTIC, nullptr, nullptr,
                               stringAggStep, stringAggFinal, nullptr);
    static const char *const spreads[] = {"stdev", "stdevp", "var", "varp"};
    for (const char *kind : spreads)
        sqlite3_create_function_v2(db, QByteArray("tsql_").append(kind).constData(), 1, SQLITE_UTF8 | SQLITE_INNOCUOUS | SQLITE_DETERMINISTIC,
                                   const_cast<char *>(kind), nullptr, spreadStep, spreadFinal, nullptr);
    sqlite3_create_function_v2(db, "tsql_datediff_big", 3, SQLITE_UTF8 | SQLITE_INNOCUOUS | SQLITE_DETERMINISTIC,
                               const_cast<char *>(&kBigCount), fnDateDiff, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "tsql_all_of", 1, SQLITE_UTF8 | SQLITE_INNOCUOUS | SQLITE_DETERMINISTIC, nullptr, nullptr,
                               quantifiedStep, allFinal, nullptr);
    sqlite3_create_function_v2(db, "tsql_any_of", 1, SQLITE_UTF8 | SQLITE_INNOCUOUS | SQLITE_DETERMINISTIC, nullptr, nullptr,
                               quantifiedStep, anyFinal, nullptr);
    for (int args = 2; args <= 4; ++args)
        sqlite3_create_function_v2(db, "tsql_try_cast", args, SQLITE_UTF8 | SQLITE_INNOCUOUS | SQLITE_DETERMINISTIC,
                                   const_cast<char *>(&kAttempt), fnCast, nullptr, nullptr, nullptr);
}

}  // namespace sql
