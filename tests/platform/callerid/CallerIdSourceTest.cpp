// Incoming calls arrive as lines on a local socket; what the phone box would
// report decides what opens.
#include "platform/callerid/CallerIdSource.h"
#include "platform/remote/RemoteTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// One row of the parsing table: the input line, whether it should parse, and the code and
// remaining text expected from it.
struct Line
{
    const char *text;
    bool ok;
    // Compared only when ok is true, as is rest; the empty line's 0 and "" are just fillers.
    int code;
    const char *rest;
};

TEST(CallerIdLine, ACodeIsReadOnlyWhereTheBoxWouldSendOne)
{
    // A line with no event code counts as code 21 with its whole text kept, so "13912345678" gives
    // 21 and "13912345678".
    const Line cases[] = {
        {"21 013912345678", true, 21, "013912345678"},
        {"3 device fault", true, 3, "device fault"},
        {"24 lost", true, 24, "lost"},
        {"13912345678", true, 21, "13912345678"},
        {"010 6655 8899", true, 21, "010 6655 8899"},  // no event code: a Beijing number
        {"", false, 0, ""},
    };
    for (const Line &c : cases) {
        SCOPED_TRACE(c.text);
        int code = 0;
        QString text;
        EXPECT_EQ(callerid::parseLine(QString::fromUtf8(c.text), code, text), c.ok);
        if (c.ok) {
            EXPECT_EQ(code, c.code);
            EXPECT_EQ(text, QString::fromUtf8(c.rest));
        }
    }
}

TEST(CallerIdLine, AMobileNumberLosesTheTrunkZeroButBeijingKeepsIt)
{
    // The leading 0 goes only before the mobile number; the 010 and 0571 numbers keep theirs, as
    // it belongs to the area code.
    EXPECT_EQ(callerid::numberOfCall(QStringLiteral("013912345678")), QStringLiteral("13912345678"));
    EXPECT_EQ(callerid::numberOfCall(QStringLiteral("01066558899")), QStringLiteral("01066558899"));
    EXPECT_EQ(callerid::numberOfCall(QStringLiteral("057187012345")), QStringLiteral("057187012345"));
}

TEST(CallerIdSocket, EachLineAWriterSendsIsOneEventAndOverlongLinesAreDropped)
{
    remotetest::ensureApp();
    callerid::LocalSocketSource source;
    // A fresh UUID keeps test runs side by side from meeting on one socket name.
    const QString name = QStringLiteral("lark-callerid-test-") + QUuid::createUuid().toString(QUuid::Id128);
    ASSERT_TRUE(source.listen(name)) << source.errorText().toStdString();
    QList<QPair<int, QString>> events;
    QObject::connect(&source, &callerid::Source::event, [&](int code, const QString &text) { events << qMakePair(code, text); });

    QLocalSocket writer;
    writer.connectToServer(name);
    ASSERT_TRUE(writer.waitForConnected(2000));
    // The 500 nines must yield no event, yet the line after them must still be read. The last
    // number has no newline until the next write completes it as 057187012345.
    writer.write("21 013912345678\n" + QByteArray(500, '9') + "\n3 fault\n05718701");
    writer.write("2345\n");
    writer.flush();
    remotetest::waitUntil([&] { return events.size() >= 3; });
    // Comparing the whole list also checks order, and an event from the overlong line would show
    // up second.
    EXPECT_EQ(events, (QList<QPair<int, QString>>{{21, QStringLiteral("013912345678")},
                                                   {3, QStringLiteral("fault")},
                                                   {21, QStringLiteral("057187012345")}}));
}

}  // namespace
