#include <gtest/gtest.h>

#include "core/QmAnswersAhead.h"

namespace {

const QString kUnits = QStringLiteral("Execute GetHpdanUnit :P1, :P2, :P3");

}  // namespace

// An answer serves the read of its command and values once, inside its
// scope; outside any scope, or for other values, the read goes to the server.
TEST(QmAnswersAhead, AnAnswerServesItsOwnReadOnceWithinItsScope)
{
    TQmAnswersAhead::Add(kUnits, {QString(), QStringLiteral("690")}, "kept nowhere");
    EXPECT_FALSE(TQmAnswersAhead::Take(kUnits, {QString(), QStringLiteral("690")}));
    {
        const TQmAnswersAhead scan;
        TQmAnswersAhead::Add(kUnits, {QString(), QStringLiteral("690"), QString()}, "units");
        TQmAnswersAhead::Add(QStringLiteral("GetBillInven"), {QStringLiteral("CK01"), QStringLiteral("HP1")}, "panel");
        EXPECT_FALSE(TQmAnswersAhead::Take(kUnits, {QString(), QStringLiteral("691"), QString()}));
        EXPECT_FALSE(TQmAnswersAhead::Take(kUnits, {QString(), QStringLiteral("690")}));
        {
            // A scope inside holds its own answers only.
            const TQmAnswersAhead inner;
            EXPECT_FALSE(TQmAnswersAhead::Take(kUnits, {QString(), QStringLiteral("690"), QString()}));
        }
        EXPECT_EQ(TQmAnswersAhead::Take(kUnits, {QString(), QStringLiteral("690"), QString()}), QByteArray("units"));
        EXPECT_FALSE(TQmAnswersAhead::Take(kUnits, {QString(), QStringLiteral("690"), QString()}));
    }
    // What the step did not ask for went with its scope.
    const TQmAnswersAhead next;
    EXPECT_FALSE(TQmAnswersAhead::Take(QStringLiteral("GetBillInven"), {QStringLiteral("CK01"), QStringLiteral("HP1")}));
}
