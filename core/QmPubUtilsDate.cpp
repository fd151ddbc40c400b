/*
 * Reads and writes dates as text and turns a numbered period, such as the current week or the
 * previous month, into a begin and an end date. Both text parsers end in one regular expression;
 * the one that takes a format first rearranges the text into year-month-day order. Periods are
 * worked out from MyLocale.LoginDate and can be written as a "begin=end" text. The two range
 * parsers read such a text back and turn its end into the first moment after the range.
 */
#include "core/QmPubUtilsDate.h"

#include "core/QmPubUtils.h"
#include "platform/ui/Exceptions.h"

#include <QRegularExpression>

namespace {

QDateTime atMidnight(const QDate &d)
{
    return QDateTime(d, QTime(0, 0));
}

QDate weekStart(const QDate &d)
{
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Wednesday goes back 2 days and a
    // Sunday 6.
    return d.addDays(1 - d.dayOfWeek());
}

QDate monthStart(const QDate &d)
{
    return QDate(d.year(), d.month(), 1);
}

QDate monthEnd(const QDate &d)
{
    return QDate(d.year(), d.month(), d.daysInMonth());
}

// The day steps of the working date keep its time of day.
QDateTime addDays(const QDateTime &w, int days)
{
    return QDateTime(w.date().addDays(days), w.time());
}

} // namespace

QDateTime StrToDateTimeStd(const QString &text)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\d{1,4})[-/](\d{1,2})[-/](\d{1,2})(?:[ T]+(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.(\d{1,3}))?)?)?\s*$)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return {};
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    QTime t(0, 0);
    // Seconds and milliseconds left out are captured as empty text and read as 0. The fraction is
    // padded on the right, so ".5" means 500 ms and not 5.
    if (m.hasCaptured(4))
        t = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(),
                  m.captured(7).leftJustified(3, u'0').toInt());
    // The pattern checks only the number of digits; 2024-02-30 or 25:00 gets through it and is
    // turned down here.
    if (!d.isValid() || !t.isValid())
        return {};
    return QDateTime(d, t);
}

QDateTime StrToDateFmt(const QString &text, const QString &format)
{
    QString t = text;
    if (!format.isEmpty()) {
        const QChar sep = format.contains(u'-') ? u'-' : (format.contains(u'/') ? u'/' : QChar());
        const QString order = QString(format).remove(u'-').remove(u'/').toLower();
        if (!sep.isNull() && !order.startsWith(u'y')) {
            // Day or month first: bring the parts into year-month-day order.
            const QStringList parts = text.trimmed().split(sep);
            if (parts.size() == 3) {
                // With "dd/mm/yyyy", "05/03/2024" has its day at 0 and its month at 1 and becomes
                // "2024-03-05"; a month-first format swaps the two.
                const qsizetype dayAt = order.startsWith(u'd') ? 0 : 1;
                const qsizetype monthAt = 1 - dayAt;
                t = parts[2] + u'-' + parts[monthAt] + u'-' + parts[dayAt];
            }
        } else if (sep.isNull() && text.trimmed().size() == 8) {
            const QString s = text.trimmed();
            // Eight characters without separators are cut 4-2-2: "20240305" becomes "2024-03-05".
            t = s.left(4) + u'-' + s.mid(4, 2) + u'-' + s.mid(6, 2);
        }
    }
    const QDateTime d = StrToDateTimeStd(t);
    if (!d.isValid())
        throw ui::EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
    return d;
}

QString DateToStrStd(const QDateTime &date)
{
    return date.date().toString(QStringLiteral("yyyy-MM-dd"));
}

QString DateToStrStd(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString DateTimeToStrStd(const QDateTime &dateTime)
{
    const QString d = DateToStrStd(dateTime);
    const QTime t = dateTime.time();
    // Exact midnight is written as a bare date, which StrToDateTimeStd reads back as 00:00.
    if (t.hour() == 0 && t.minute() == 0 && t.second() == 0 && t.msec() == 0)
        return d;
    return d + u' ' + t.toString(QStringLiteral("HH:mm:ss"));
}

qint64 DateTimeToMSecs(const QDateTime &dateTime)
{
    // Days counted from 0001-01-01 as day 1, the platform's time-stamp scale.
    const qint64 day = dateTime.date().toJulianDay() - QDate(1, 1, 1).toJulianDay() + 1;
    // Built from the calendar and clock fields, so each day counts 86400000 ms even when daylight
    // saving makes it shorter or longer.
    return day * 86400000LL + dateTime.time().msecsSinceStartOfDay();
}

qint64 DaysDiff(const QDateTime &a, const QDateTime &b)
{
    // Counts full 24-hour spans from a to b and drops the rest toward zero: 18:00 to 17:00 the
    // next day is 0. The result is negative when b lies a day or more before a.
    return (DateTimeToMSecs(b) - DateTimeToMSecs(a)) / 86400000LL;
}

QDateTime ParseRangeBegin(const QString &rangeText)
{
    // Without a "=" section returns the whole text, so a single date also serves as the begin.
    const QDateTime d = StrToDateTimeStd(rangeText.section(u'=', 0, 0));
    return d.isValid() ? d : EmptyDate();
}

QDateTime ParseRangeEnd(const QString &rangeText)
{
    const qsizetype eq = rangeText.indexOf(u'=');
    // Without a "=" the end comes from the login date, not from the text; if that does not convert
    // either, today is used.
    const QString text = eq >= 0 ? rangeText.mid(eq + 1, 30) : DateToStrStd(MyLocale.LoginDate);
    QDateTime d = StrToDateTimeStd(text);
    if (!d.isValid())
        d = atMidnight(QDate::currentDate());
    // "2024-03-05 23:59:59" and the bare "2024-03-05" both give 2024-03-06 00:00, so the two
    // endOfDay forms of GetDateRangeText lead to the same bound.
    if (d.time() != QTime(0, 0))
        return d.addSecs(1);
    return atMidnight(d.date().addDays(1));
}

void GetDateRange(int kind, QDateTime &beginDate, QDateTime &endDate, bool endOfDay)
{
    const QDateTime w = MyLocale.LoginDate.isValid() ? MyLocale.LoginDate : QDateTime::currentDateTime();
    const QDate wd = w.date();
    switch (kind) {
    case 1:
        beginDate = atMidnight(wd);
        endDate = w;
        break;
    case 2:
        beginDate = endDate = addDays(w, -1);
        break;
    case 3:
        beginDate = atMidnight(weekStart(wd));
        endDate = atMidnight(weekStart(wd).addDays(6));
        break;
    case 4:
        beginDate = atMidnight(weekStart(wd).addDays(-7));
        endDate = atMidnight(weekStart(wd).addDays(-1));
        break;
    case 5:
        beginDate = addDays(w, -1);
        endDate = w;
        break;
    case 6:
        beginDate = addDays(w, -2);
        endDate = w;
        break;
    case 7:
        beginDate = atMidnight(monthStart(wd));
        endDate = atMidnight(monthEnd(wd));
        break;
    case 8: {
        // The step starts from the first of the month, so the result is a first day too and
        // January leads to December of the year before.
        const QDate prev = monthStart(wd).addMonths(-1);
        beginDate = atMidnight(prev);
        endDate = atMidnight(monthEnd(prev));
        break;
    }
    case 9:
        beginDate = atMidnight(QDate(wd.year(), 1, 1));
        endDate = atMidnight(QDate(wd.year(), 12, 31));
        break;
    case 10:
        beginDate = AccountDateMax.isValid() ? AccountDateMax : EmptyDate();
        endDate = atMidnight(monthEnd(wd));
        break;
    case 11:
        beginDate = atMidnight(QDate(wd.year() - 1, 1, 1));
        endDate = atMidnight(QDate(wd.year() - 1, 12, 31));
        break;
    case 12:
        beginDate = atMidnight(weekStart(wd).addDays(7));
        endDate = atMidnight(weekStart(wd).addDays(13));
        break;
    case 13: {
        const QDate next = monthStart(wd).addMonths(1);
        beginDate = atMidnight(next);
        endDate = atMidnight(monthEnd(next));
        break;
    }
    case 21:
        beginDate = endDate = addDays(w, 1);
        break;
    default:
        break;
    }
    // An unknown kind leaves the caller's dates in place; an invalid end must not go on to the
    // time-of-day step.
    if (!endDate.isValid())
        return;
    // Whatever time the cases above gave the end is replaced here; beginDate keeps its own.
    endDate = endOfDay ? QDateTime(endDate.date(), QTime(23, 59, 59, 999)) : atMidnight(endDate.date());
}

QString GetDateRangeText(int kind, bool endOfDay)
{
    QDateTime b, e;
    GetDateRange(kind, b, e, endOfDay);
    return DateTimeToStrStd(b) + u'=' + DateTimeToStrStd(e);
}
