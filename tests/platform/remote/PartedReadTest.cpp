#include "platform/db/DataPacket.h"
#include "platform/remote/Channel.h"
#include "platform/remote/PartedRead.h"
#include "platform/remote/RemoteTestSupport.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>

using namespace remote;

namespace {

constexpr int kRows = 30000;

using remotetest::request;

Request read(int rows)
{
    return request(QStringLiteral("QmDBSrv"), QStringLiteral("AS_GetRecords"),
                   {{QStringLiteral("ProviderName"), Value::string(QStringLiteral("DSPDBSrv"))},
                    {QStringLiteral("Count"), Value::integer(rows)},
                    {QStringLiteral("Options"), Value::integer(1)},
                    {QStringLiteral("CommandText"), Value::string(QStringLiteral("rows"))},
                    {QStringLiteral("Params"), Value::variant(Value())},
                    {QStringLiteral("OwnerData"), Value::variant(Value())}});
}

QList<db::FieldDef> fields()
{
    db::FieldDef n;
    n.name = QStringLiteral("N");
    n.type = db::FieldType::Integer;
    db::FieldDef t;
    t.name = QStringLiteral("T");
    t.type = db::FieldType::WideString;
    t.size = 60;
    return {n, t};
}

QString textOf(int n) { return QStringLiteral("row %1 ").arg(n) + QString(40, QChar(u'a' + n % 26)); }

class PartedReads : public ::testing::Test
{
protected:
    void SetUp() override
    {
        remotetest::ensureApp();
        Server &s = *srv.server;
        s.registerHandler(QStringLiteral("QmLoginSrv"), QStringLiteral("Login"), [](CallContext &c) {
            c.session.loggedIn = true;
            c.setResult(Value::string(QStringLiteral("admin")));
        }, Access::BeforeLogin);
        // Rows as a slow statement gives them: a block now and then, each
        // passed on as it closes where the client takes parts.
        s.registerHandler(QStringLiteral("QmDBSrv"), QStringLiteral("AS_GetRecords"), [this](CallContext &c) {
            const int rows = c.param(QStringLiteral("Count")).toInt();
            db::PacketWriter w(fields());
            for (int n = 0; n < rows; ++n) {
                w.int32(n);
                w.text(textOf(n));
                w.endRow();
                if (const QByteArrayView ready = w.takeReady(); !ready.isEmpty()) {
                    if (c.takesParts() && !c.sendPart(ready)) {
                        cancelled = true;
                        throw Error(ErrorKind::Server, QStringLiteral("cancelled"));
                    }
                    QThread::msleep(20);
                }
            }
            c.setOut(QStringLiteral("RecsOut"), Value::integer(rows));
            c.setResult(Value::variant(Value::binary(w.finish())));
        }, Access::AfterLogin, Runs::OnWorker);
        srv.start();
    }

    void login(ClientChannel &ch)
    {
        ch.call(request(QStringLiteral("QmLoginSrv"), QStringLiteral("Login"), remotetest::anyLogin()));
    }

    // Everything the read gives until it ends, in order.
    static std::vector<int> readAll(PartedRead &r, std::vector<int> numbers = {})
    {
        bool ended = false;
        remotetest::waitUntil([&] {
            for (const db::PacketRows &b : r.take(&ended))
                for (size_t i = 0; i < b.rowCount; ++i) {
                    const db::Variant *row = b.values.data() + 2 * i;
                    EXPECT_EQ(row[1].toString(), textOf(row[0].toInt()));
                    numbers.push_back(row[0].toInt());
                }
            return ended;
        }, 20000);
        EXPECT_TRUE(ended);
        return numbers;
    }

    remotetest::ThreadServer srv;
    std::atomic<bool> cancelled{false};
};

std::vector<int> upTo(int n)
{
    std::vector<int> v(size_t(n), 0);
    for (int i = 0; i < n; ++i)
        v[size_t(i)] = i;
    return v;
}

// Over the socket the first rows are at hand while the server still makes
// the rest; over HTTP the answer comes whole. Either way every row comes
// once, and the channel serves the next call.
TEST_F(PartedReads, TheFirstRowsComeWhileTheRestIsMadeAndEveryRowComesOnce)
{
    remotetest::BothChannels channels(srv);
    for (ClientChannel *ch : channels.both()) {
        SCOPED_TRACE(ch->objectName().toStdString());
        login(*ch);
        std::unique_ptr<PartedRead> r = PartedRead::open(*ch, read(kRows));
        bool ended = false;
        std::vector<int> first;
        for (const db::PacketRows &b : r->take(&ended))
            for (size_t i = 0; i < b.rowCount; ++i)
                first.push_back(b.values.data()[2 * i].toInt());
        ASSERT_FALSE(first.empty());
        if (ch == &channels.tcp) {
            EXPECT_FALSE(ended);
            EXPECT_LT(first.size(), size_t(kRows));
        }
        EXPECT_EQ(ended ? first : readAll(*r, first), upTo(kRows));
        // An empty result names its fields all the same.
        std::unique_ptr<PartedRead> none = PartedRead::open(*ch, read(0));
        const std::vector<db::PacketRows> empty = none->take(&ended);
        EXPECT_TRUE(ended);
        ASSERT_EQ(empty.size(), 1u);
        EXPECT_EQ(empty[0].fields, fields());
        EXPECT_EQ(empty[0].rowCount, 0u);
    }
}

// A read taken whole waits for its end; its blocks, decoded side by side as
// they come, are handed on in the order they were sent.
TEST_F(PartedReads, TakenWholeEveryRowComesOnceAndInOrder)
{
    remotetest::BothChannels channels(srv);
    for (ClientChannel *ch : channels.both()) {
        SCOPED_TRACE(ch->objectName().toStdString());
        login(*ch);
        std::unique_ptr<PartedRead> r = PartedRead::open(*ch, read(kRows));
        const std::vector<db::PacketRows> blocks = r->takeAll();
        std::vector<int> numbers;
        for (const db::PacketRows &b : blocks) {
            EXPECT_EQ(b.fields, fields());
            for (size_t i = 0; i < b.rowCount; ++i) {
                const db::Variant *row = b.values.data() + 2 * i;
                EXPECT_EQ(row[1].toString(), textOf(row[0].toInt()));
                numbers.push_back(row[0].toInt());
            }
        }
        EXPECT_EQ(numbers, upTo(kRows));
        if (ch == &channels.tcp)
            EXPECT_GT(blocks.size(), 2u);
        bool ended = false;
        EXPECT_TRUE(r->take(&ended).empty());
        EXPECT_TRUE(ended);
    }
}

TEST_F(PartedReads, ACancelledReadStopsOnTheServerAndTheChannelGoesOn)
{
    TcpChannel tcp(QStringLiteral("tcp"));
    tcp.setTarget(QStringLiteral("127.0.0.1"), srv.tcpPort());
    login(tcp);
    // A read long enough that a client kept waiting by a busy machine still
    // cancels it before the server is through.
    std::unique_ptr<PartedRead> r = PartedRead::open(tcp, read(kRows * 200));
    bool ended = false;
    EXPECT_FALSE(r->take(&ended).empty());
    r->cancel();
    EXPECT_TRUE(remotetest::waitUntil([this] { return bool(cancelled); }, 60000));
    // Nothing of the read comes afterwards, and the next read is whole.
    EXPECT_TRUE(r->take(&ended).empty());
    EXPECT_FALSE(ended);
    std::unique_ptr<PartedRead> next = PartedRead::open(tcp, read(100));
    EXPECT_EQ(readAll(*next), upTo(100));
}

TEST_F(PartedReads, AFailureBeforeTheFirstRowsIsRaised)
{
    TcpChannel tcp(QStringLiteral("tcp"));
    tcp.setTarget(QStringLiteral("127.0.0.1"), srv.tcpPort());
    // Not logged in.
    try {
        PartedRead::open(tcp, read(10));
        ADD_FAILURE() << "no error";
    } catch (const Error &e) {
        EXPECT_EQ(e.kind(), ErrorKind::SessionNotFound);
    }
}

} // namespace
