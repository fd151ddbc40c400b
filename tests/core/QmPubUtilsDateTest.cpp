/*
 * Checks how a numbered kind and the working date become a date range, and how range texts, day
 * differences and date texts are converted. The range functions read the globals
 * MyLocale.LoginDate and AccountDateMax, so the fixture saves both before a test and restores them
 * after it. A range is written as begin=end, with the time left out at midnight.
 */
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsDate.h"
#include "platform/ui/Exceptions.h"

#include <gtest/gtest.h>

namespace {

QDateTime dt(const char *text)
{
    return StrToDateTimeStd(QString::fromLatin1(text));
}

class DateRangeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = MyLocale.LoginDate;
        savedMax = AccountDateMax;
    }
    void TearDown() override
    {
        // TearDown runs after a failed assertion too, so a changed working date does not leak into
        // other tests.
        MyLocale.LoginDate = saved;
        AccountDateMax = savedMax;
    }
    QDateTime saved, savedMax;
};

} // namespace

TEST_F(DateRangeTest, EveryKindAtMonthAndYearEndsAndLeapDays)
{
    // Kind 10 starts at this date and ends with the working month, 2024-02-29 for 2024-02-10.
    AccountDateMax = dt("2023-11-30");
    struct Case
    {
        const char *working;
        int kind;
        const char *range;
    };
    // Weeks run from Monday to Sunday: for kind 3, Sunday 2024-03-03 still belongs to the week of
    // 02-26, and the next day starts a new one. Kinds 2, 5, 6 and 21 keep the working time in the
    // begin but not in the end. Kind 8 on 2024-03-31 gives all of February, so the day 31 must not
    // spill over into March.
    const Case cases[] = {
        {"2024-02-29 10:30:00", 1, "2024-02-29=2024-02-29"},
        {"2024-03-01 10:30:00", 2, "2024-02-29 10:30:00=2024-02-29"},
        {"2024-03-03 10:30:00", 3, "2024-02-26=2024-03-03"},
        {"2024-03-04 10:30:00", 3, "2024-03-04=2024-03-10"},
        {"2024-01-03", 4, "2023-12-25=2023-12-31"},
        {"2024-03-01 08:00:00", 5, "2024-02-29 08:00:00=2024-03-01"},
        {"2024-03-01 08:00:00", 6, "2024-02-28 08:00:00=2024-03-01"},
        {"2024-02-10", 7, "2024-02-01=2024-02-29"},
        {"2023-02-10", 7, "2023-02-01=2023-02-28"},
        {"2024-03-31", 8, "2024-02-01=2024-02-29"},
        {"2024-01-15", 8, "2023-12-01=2023-12-31"},
        {"2024-12-31", 9, "2024-01-01=2024-12-31"},
        {"2024-02-10", 10, "2023-11-30=2024-02-29"},
        {"2024-01-01", 11, "2023-01-01=2023-12-31"},
        {"2024-12-31", 12, "2025-01-06=2025-01-12"},
        {"2024-12-31", 13, "2025-01-01=2025-01-31"},
        {"2024-01-31", 13, "2024-02-01=2024-02-29"},
        {"2024-02-28 23:00:00", 21, "2024-02-29 23:00:00=2024-02-29"},
        {"2024-12-31 09:00:00", 21, "2025-01-01 09:00:00=2025-01-01"},
    };
    for (const Case &c : cases) {
        MyLocale.LoginDate = dt(c.working);
        EXPECT_EQ(GetDateRangeText(c.kind, false), QString::fromLatin1(c.range)) << c.working << " kind " << c.kind;
    }

    MyLocale.LoginDate = dt("2024-02-29 10:30:00");
    QDateTime b = dt("2000-01-01"), e = dt("2000-01-02");
    // An unknown kind leaves the begin as the caller set it.
    GetDateRange(99, b, e, false);
    EXPECT_EQ(b, dt("2000-01-01"));
    GetDateRange(7, b, e, true);
    // With true the end is the last millisecond of its day, while the text form stops at seconds.
    EXPECT_EQ(e, QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999)));
    EXPECT_EQ(GetDateRangeText(1, true), QStringLiteral("2024-02-29=2024-02-29 23:59:59"));
}

TEST_F(DateRangeTest, RangeTextsAndDayDifferences)
{
    MyLocale.LoginDate = dt("2024-02-28 15:00:00");
    EXPECT_EQ(ParseRangeBegin(QStringLiteral("2024-01-05=2024-01-09")), dt("2024-01-05"));
    EXPECT_EQ(ParseRangeBegin(QStringLiteral("garbage")), EmptyDate());
    // The parsed end is exclusive: a plain date moves to the next midnight, and an end with a time
    // moves on by one second, so 23:59:59 also becomes midnight.
    EXPECT_EQ(ParseRangeEnd(QStringLiteral("2024-01-05=2024-01-09")), dt("2024-01-10"));
    EXPECT_EQ(ParseRangeEnd(QStringLiteral("2024-01-05=2024-01-09 23:59:59")), dt("2024-01-10"));
    EXPECT_EQ(ParseRangeEnd(QStringLiteral("2024-01-05=2024-02-29 12:00:00")), dt("2024-02-29 12:00:01"));
    // Without an end part the working date is used, 02-28, and so the following midnight. An
    // unreadable end falls back to the system date instead.
    EXPECT_EQ(ParseRangeEnd(QStringLiteral("2024-01-05")), dt("2024-02-29"));
    EXPECT_EQ(ParseRangeEnd(QStringLiteral("x=bad")), QDateTime(QDate::currentDate().addDays(1), QTime(0, 0)));

    // Full 24-hour spans are counted, not midnights passed, so two hours across midnight give 0.
    // Going back 36 hours gives -1, cut toward zero.
    EXPECT_EQ(DaysDiff(dt("2020-01-01 23:00:00"), dt("2020-01-02 01:00:00")), 0);
    EXPECT_EQ(DaysDiff(dt("2020-02-28"), dt("2020-03-01")), 2);
    EXPECT_EQ(DaysDiff(dt("2020-03-01"), dt("2020-02-28 12:00:00")), -1);
    // Day 1 of the count is 0001-01-01, so its midnight is one full day of milliseconds, not 0.
    EXPECT_EQ(DateTimeToMSecs(dt("0001-01-01")), 86400000LL);
    EXPECT_EQ(DateTimeToMSecs(dt("1899-12-30 00:00:01")), 693594LL * 86400000LL + 1000);

    EXPECT_EQ(DateTimeToStrStd(dt("2024-02-29")), QStringLiteral("2024-02-29"));
    EXPECT_EQ(DateTimeToStrStd(dt("2024-02-29 07:05:09")), QStringLiteral("2024-02-29 07:05:09"));
    EXPECT_EQ(StrToDateFmt(QStringLiteral("2024-2-9")), dt("2024-02-09"));
    EXPECT_EQ(StrToDateFmt(QStringLiteral("09/02/2024"), QStringLiteral("dd/MM/yyyy")), dt("2024-02-09"));
    EXPECT_EQ(StrToDateFmt(QStringLiteral("20240209"), QStringLiteral("yyyyMMdd")), dt("2024-02-09"));
    // 2023 has no 29 February, and the date is refused rather than moved to 1 March.
    EXPECT_THROW(StrToDateFmt(QStringLiteral("2023-02-29")), ui::EConvertError);
    EXPECT_THROW(StrToDateFmt(QStringLiteral("tomorrow")), ui::EConvertError);
}
