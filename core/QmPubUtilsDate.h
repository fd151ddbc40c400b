#pragma once

#include <QDateTime>
#include <QString>

// Dates are written and read as "yyyy-MM-dd" and times as "HH:mm:ss",
// whatever the regional settings.

// Raises ui::EConvertError when Text is not a date (with an optional time).
QDateTime StrToDateFmt(const QString &text, const QString &format = {});
// Reads "yyyy-MM-dd[ HH:mm[:ss[.zzz]]]"; an invalid QDateTime when it does not convert.
QDateTime StrToDateTimeStd(const QString &text);
QString DateToStrStd(const QDateTime &date);
QString DateToStrStd(const QDate &date);
QString DateTimeToStrStd(const QDateTime &dateTime);
qint64 DateTimeToMSecs(const QDateTime &dateTime);
qint64 DaysDiff(const QDateTime &a, const QDateTime &b);
QDateTime ParseRangeBegin(const QString &rangeText);
QDateTime ParseRangeEnd(const QString &rangeText);
void GetDateRange(int kind, QDateTime &beginDate, QDateTime &endDate, bool endOfDay);
QString GetDateRangeText(int kind, bool endOfDay);
