#include "platform/db/RowGuid.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <thread>
#include <vector>

// Each new row's GUID sorts after the one made before it, as the indexes
// compare texts, and reads back as a version 7 UUID of the RFC's variant.
TEST(RowGuid, GrowsInTheOrderRowsAreMadeAndReadsAsAUuid)
{
    static const QRegularExpression form(QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-7[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}$"));
    QString previous = db::newRowGuid();
    // Far more than the counter holds in one millisecond.
    for (int i = 0; i < 20000; ++i) {
        const QString guid = db::newRowGuid();
        ASSERT_TRUE(form.match(guid).hasMatch()) << qPrintable(guid);
        ASSERT_LT(previous, guid);
        previous = guid;
    }
    // The version nibble is read by the pattern above (this Qt names none
    // past 5); the variant by Qt.
    const QUuid uuid(previous);
    EXPECT_FALSE(uuid.isNull());
    EXPECT_EQ(uuid.variant(), QUuid::DCE);
    // Its first 48 bits are the milliseconds it was made at (or, with many
    // made in one millisecond, a little after).
    const qint64 ms = qint64(previous.mid(1, 8).append(previous.mid(10, 4)).toULongLong(nullptr, 16));
    EXPECT_NEAR(double(ms), double(QDateTime::currentMSecsSinceEpoch()), 60000.0);
}

TEST(RowGuid, ThreadsMakingRowsAtOnceNeverShareOne)
{
    constexpr int kThreads = 4, kEach = 5000;
    std::vector<std::vector<QString>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&made, t] {
            for (int i = 0; i < kEach; ++i)
                made[size_t(t)].push_back(db::newRowGuid());
        });
    for (auto &t : threads)
        t.join();
    QSet<QString> all;
    for (const auto &one : made) {
        for (size_t i = 1; i < one.size(); ++i)
            ASSERT_LT(one[i - 1], one[i]);
        for (const QString &g : one)
            all.insert(g);
    }
    EXPECT_EQ(all.size(), kThreads * kEach);
}
