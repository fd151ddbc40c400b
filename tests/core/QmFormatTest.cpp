/*
 * Pins down the text FormatStr builds from a printf-like pattern and a list of variants. One table
 * holds patterns that are filled in, the other holds patterns with parts that must come out as
 * written or have no argument to take. Each row is run on its own and a failure prints its
 * pattern.
 */
#include "core/QmFormat.h"

#include <gtest/gtest.h>

TEST(FormatStr, FormatsTheSupportedSpecifiers)
{
    struct Case
    {
        const char *fmt;
        QVariantList args;
        const char *expected;
    };
    // An explicit index also moves the position: after %0:s the next plain %s takes argument 1,
    // hence "b a b". 2.5 with no decimals rounds away from zero to 3, and %n groups thousands.
    const Case cases[] = {
        {"%s have %d rows", {QStringLiteral("We"), 3}, "We have 3 rows"},
        {"%.2f|%f|%.0f", {1.005, 2.5, 2.5}, "1.00|2.50|3"},
        {"[%5s][%-5s][%3d][%-3d]", {QStringLiteral("ab"), QStringLiteral("ab"), 7, 7}, "[   ab][ab   ][  7][7  ]"},
        {"100%% %s", {QStringLiteral("done")}, "100% done"},
        {"%1:s %0:s %s", {QStringLiteral("a"), QStringLiteral("b")}, "b a b"},
        {"%.3d %x %u %n", {5, 255, 9, 1234567.891}, "005 FF 9 1,234,567.89"},
        {"%.3s", {QStringLiteral("abcdef")}, "abc"},
        {"%d", {-42}, "-42"},
        {"%f", {3}, "3.00"},
        {"no specifiers", {1, 2}, "no specifiers"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatStr(QString::fromUtf8(c.fmt), c.args), QString::fromUtf8(c.expected)) << c.fmt;
}

TEST(FormatStr, BadSpecifiersStayVisibleAndNeverReadPastTheArguments)
{
    struct Case
    {
        const char *fmt;
        QVariantList args;
        const char *expected;
    };
    const Case cases[] = {
        {"%s and %s", {QStringLiteral("one")}, "one and %s"},
        {"%d rows", {QStringLiteral("x")}, "%d rows"},
        {"%s rows", {5}, "%s rows"},
        {"rate 50%", {QStringLiteral("x")}, "rate 50%"},
        {"50% off %s", {QStringLiteral("now")}, "50% off now"},
        {"%z%s", {QStringLiteral("a")}, "%za"},
        {"%*d", {3, 4}, "%*d"},
        {"%9:s", {QStringLiteral("a")}, "%9:s"},
        {"%", {}, "%"},
        {"%.", {1}, "%."},
        {"%99999999999d", {1}, ""},
    };
    for (const Case &c : cases) {
        const QString r = FormatStr(QString::fromUtf8(c.fmt), c.args);
        // An empty expected text marks the huge-width row, where only a 1 with whitespace around
        // it is required.
        if (QByteArray(c.expected).isEmpty())
            EXPECT_TRUE(r.trimmed() == QStringLiteral("1")) << c.fmt;
        else
            EXPECT_EQ(r, QString::fromUtf8(c.expected)) << c.fmt;
    }
}
