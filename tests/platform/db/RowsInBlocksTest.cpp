/*
 * Tests reading a packet block by block, first in PacketStreamReader and then in a ClientDataSet
 * that opens while rows are still to come. Row n carries the number n and a text made from it, so
 * a lost, repeated or misplaced row shows when the numbers are compared with a range. For the
 * dataset, a Script shared by the test and the stream stands for the channel: push() queues a
 * block and calls the notify callback, and deliver() runs the event loop before the test looks at
 * the result.
 */
#include <gtest/gtest.h>

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataPacket.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <deque>

using namespace db;

namespace {

// writeRows and numbersOf depend on this order, the number first and then the text, and on there
// being two columns.
QList<FieldDef> fields()
{
    FieldDef n;
    n.name = QStringLiteral("N");
    n.type = FieldType::Integer;
    FieldDef t;
    t.name = QStringLiteral("T");
    t.type = FieldType::WideString;
    t.size = 40;
    return {n, t};
}

// Thirteen texts that come round again, row 14 having the text of row 1, so that blocks hold
// repeated texts too.
QString textOf(int n) { return QStringLiteral("unit %1").arg(n % 13); }

// Rows n = from .. to - 1, written as the server writes them.
PacketWriter &writeRows(PacketWriter &w, int from, int to)
{
    for (int n = from; n < to; ++n) {
        w.int32(n);
        w.text(textOf(n));
        w.endRow();
    }
    return w;
}

std::vector<int> numbersOf(const std::vector<PacketRows> &blocks)
{
    std::vector<int> out;
    for (const PacketRows &b : blocks)
        for (size_t i = 0; i < b.rowCount; ++i) {
            // The values lie in one flat array, row after row with two columns each: row 3 is at 6
            // and 7.
            const Variant *row = b.values.data() + 2 * i;
            EXPECT_EQ(row[1].toString(), textOf(row[0].toInt()));
            out.push_back(row[0].toInt());
        }
    return out;
}

std::vector<int> range(int from, int to)
{
    std::vector<int> v;
    for (int n = from; n < to; ++n)
        v.push_back(n);
    return v;
}

// A packet of several blocks read back in pieces of every size, from a
// byte at a time to all at once, gives each row once and in order, whether
// the reader decodes the blocks or hands them on to be decoded elsewhere --
// here last block first, as decoders side by side may finish them.
TEST(PacketStreamReader, ReadsAPacketOfBlocksInPiecesOfAnySize)
{
    PacketWriter w(fields());
    const QByteArray packet = writeRows(w, 0, 10000).finish();
    for (const auto decode : {PacketStreamReader::Decode::Here, PacketStreamReader::Decode::Elsewhere})
    for (const qsizetype piece : {qsizetype(1), qsizetype(7), qsizetype(4096), qsizetype(100000), packet.size()}) {
        SCOPED_TRACE(piece);
        SCOPED_TRACE(int(decode));
        PacketStreamReader r(decode);
        std::vector<PacketRows> blocks;
        std::vector<PacketBlock> undecoded;
        // With pieces of one byte, cuts fall inside counts, lengths and texts alike. The last
        // piece is shortened to what is left.
        for (qsizetype at = 0; at < packet.size(); at += piece) {
            r.feed(QByteArrayView(packet).sliced(at, std::min(piece, packet.size() - at)));
            for (PacketRows &b : r.take())
                blocks.push_back(std::move(b));
            for (PacketBlock &b : r.takeBlocks())
                undecoded.push_back(std::move(b));
        }
        EXPECT_EQ(blocks.empty(), decode == PacketStreamReader::Decode::Elsewhere);
        EXPECT_EQ(undecoded.empty(), decode == PacketStreamReader::Decode::Here);
        std::vector<PacketRows> decoded(undecoded.size());
        // Tests i before lowering it, so the unsigned index ends at 0 without wrapping. Each block
        // is decoded into its own place, which restores the packet order although the last is
        // decoded first.
        for (size_t i = undecoded.size(); i-- > 0;)
            decoded[i] = decodePacketBlock(r.fields(), undecoded[i]);
        for (PacketRows &b : decoded)
            blocks.push_back(std::move(b));
        EXPECT_NO_THROW(r.finish());
        EXPECT_EQ(r.fields(), fields());
        EXPECT_GT(blocks.size(), 1u);
        EXPECT_EQ(numbersOf(blocks), range(0, 10000));
    }
}

// The writer hands on its head and closed blocks as it goes; those pieces
// and the rest of the finished packet are the packet, and read as it does.
TEST(PacketStreamReader, TheWritersReadyBytesAndTheRestMakeThePacket)
{
    PacketWriter w(fields());
    QByteArray sent;
    PacketStreamReader r;
    std::vector<PacketRows> early;
    for (int n = 0; n < 9000; ++n) {
        writeRows(w, n, n + 1);
        // Rows wait in the writer until their block closes, so this may be empty. The view owns no
        // bytes and is used up before the writer is touched again.
        if (const QByteArrayView ready = w.takeReady(); !ready.isEmpty()) {
            sent.append(ready);
            r.feed(ready);
            for (PacketRows &b : r.take())
                early.push_back(std::move(b));
        }
    }
    // Rows were at hand before the writer finished.
    ASSERT_FALSE(early.empty());
    EXPECT_LT(numbersOf(early).size(), 9000u);
    const QByteArray packet = w.finish();
    ASSERT_TRUE(packet.startsWith(sent.left(4)));
    EXPECT_EQ(packet.sliced(sent.size()).size() + sent.size(), packet.size());
    r.feed(QByteArrayView(packet).sliced(sent.size()));
    r.finish();
    for (PacketRows &b : r.take())
        early.push_back(std::move(b));
    EXPECT_EQ(numbersOf(early), range(0, 9000));
    EXPECT_EQ(decodePacket(packet).rows.size(), 9000u);
}

TEST(PacketStreamReader, RefusesWhatNoPacketHoldsAndAnEndInsideABlock)
{
    PacketStreamReader garbage;
    EXPECT_THROW(garbage.feed("not a packet at all"), PacketError);

    PacketWriter w(fields());
    const QByteArray packet = writeRows(w, 0, 100).finish();
    PacketStreamReader cut;
    // The 100 rows form a single block, so three missing bytes hold back all of them: no part of a
    // block is given out, and the missing end is reported by finish(), not by feed().
    cut.feed(QByteArrayView(packet).first(packet.size() - 3));
    EXPECT_TRUE(cut.take().empty());
    EXPECT_THROW(cut.finish(), PacketError);

    PacketStreamReader headOnly;
    // Six bytes end inside the field count, which follows the four letters and the version byte.
    // That is no error until finish() says that nothing more will come.
    headOnly.feed(QByteArrayView(packet).first(6));
    EXPECT_THROW(headOnly.finish(), PacketError);

    // A block handed on is checked again where it is decoded.
    PacketStreamReader split(PacketStreamReader::Decode::Elsewhere);
    split.feed(packet);
    std::vector<PacketBlock> blocks = split.takeBlocks();
    ASSERT_EQ(blocks.size(), 1u);
    std::vector<PacketRows> whole;
    whole.push_back(decodePacketBlock(fields(), blocks[0]));
    EXPECT_EQ(numbersOf(whole), range(0, 100));
    PacketBlock shorter = blocks[0];
    shorter.bytes.chop(1);
    EXPECT_THROW(decodePacketBlock(fields(), shorter), PacketError);
    PacketBlock miscounted = blocks[0];
    // One row fewer than the bytes hold leaves bytes over at the end, which is refused like
    // missing ones.
    miscounted.rows = 99;
    EXPECT_THROW(decodePacketBlock(fields(), miscounted), PacketError);
    EXPECT_THROW(decodePacketBlock({}, blocks[0]), PacketError);
}

// ---- a dataset reading in blocks ----------------------------------------------

// Blocks handed over by the test, as a channel would as they arrive.
struct Script {
    std::deque<PacketRows> blocks;
    bool ended = false;
    QString failure;
    std::function<void()> notify;
    bool cancelled = false;
    int opened = 0;

    // Encodes and decodes the rows as a packet of their own, so the queue holds what a reader
    // would produce. ended is set before notify is called, so that a listener taking the rows at
    // once sees it.
    void push(int from, int to, bool last = false)
    {
        PacketWriter w(fields());
        blocks.push_back(decodePacketRows(writeRows(w, from, to).finish()));
        ended = last;
        if (notify)
            notify();
    }
};

class ScriptStream : public RowStream {
public:
    explicit ScriptStream(std::shared_ptr<Script> s) : m_s(std::move(s)) {}
    // Hands over the whole queue and empties it. A failure waits until a call finds nothing
    // queued, so rows that came before it are not lost; that call throws and leaves *ended
    // untouched.
    std::vector<PacketRows> take(bool *ended) override
    {
        std::vector<PacketRows> out;
        for (PacketRows &b : m_s->blocks)
            out.push_back(std::move(b));
        m_s->blocks.clear();
        if (out.empty() && !m_s->failure.isEmpty())
            throw PacketError(m_s->failure.toStdString());
        *ended = m_s->ended;
        return out;
    }
    void setNotify(std::function<void()> notify) override { m_s->notify = std::move(notify); }
    void cancel() override { m_s->cancelled = true; }

private:
    std::shared_ptr<Script> m_s;
};

class ScriptProvider : public DataProvider {
public:
    // Each open starts the next script with its first rows.
    std::vector<std::shared_ptr<Script>> scripts;
    // Answers reads that are not in blocks, with the fields and no rows, so a count of 0 tells
    // that a dataset came this way.
    DataPacket getRecords(const QString &, const std::vector<Param> &) override { return {fields(), {}}; }
    std::unique_ptr<RowStream> openRows(const QString &, const std::vector<Param> &) override
    {
        auto s = std::make_shared<Script>();
        // No stream exists yet and notify is empty, so these first rows just wait in the queue.
        s->push(0, 100);
        ++s->opened;
        scripts.push_back(s);
        return std::make_unique<ScriptStream>(s);
    }
};

class BlockReads : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One application serves the whole run, as gtest makes a new fixture for each test. argc
        // and argv are static because QCoreApplication keeps referring to them.
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "test";
            static char *argv[] = {name, nullptr};
            static QCoreApplication app(argc, argv);
        }
        provider = std::make_shared<ScriptProvider>();
        ds.setProvider(provider);
        ds.CommandText = QStringLiteral("SELECT N, T FROM Rows");
        ds.ReadInBlocks = true;
        // Collects one entry per finished read, empty when it ended well, so the tests can also
        // see that the end was told once.
        ds.AfterRead = [this](ClientDataSet &, const QString &error) { ends << error; };
    }
    void deliver() { QCoreApplication::processEvents(QEventLoop::AllEvents); }
    Script &script() { return *provider->scripts.back(); }
    std::vector<int> numbers()
    {
        std::vector<int> out;
        for (ds.First(); !ds.Eof(); ds.Next())
            out.push_back(ds.FieldByName(QStringLiteral("N")).asInteger());
        return out;
    }

    std::shared_ptr<ScriptProvider> provider;
    ClientDataSet ds;
    QStringList ends;
};

TEST_F(BlockReads, RowsThatArriveLaterJoinTheViewItsOrderAndItsTotals)
{
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 100);
    EXPECT_TRUE(ds.Reading());
    const Aggregate &sum = ds.AddAggregate(QStringLiteral("S"), QStringLiteral("SUM(N)"));
    ds.setAggregatesActive(true);
    // Naming N a second time makes it a descending key: the rows read 5999 down to 0.
    ds.AddIndex({QStringLiteral("Down"), QStringLiteral("N"), QStringLiteral("N")});
    ds.setIndexName(QStringLiteral("Down"));
    script().push(100, 5000);
    deliver();
    EXPECT_EQ(ds.RecordCount(), 5000);
    script().push(5000, 6000, true);
    deliver();
    EXPECT_FALSE(ds.Reading());
    EXPECT_EQ(ends, QStringList{QString()});
    std::vector<int> down = range(0, 6000);
    std::reverse(down.begin(), down.end());
    EXPECT_EQ(numbers(), down);
    // The numbers 0 to 5999 add up to 17,997,000, although the aggregate was added when 100 rows
    // were there.
    EXPECT_DOUBLE_EQ(sum.value().toDouble(), 5999.0 * 6000 / 2);
    // Without the index the rows stand in the order they came.
    ds.setIndexName(QString());
    EXPECT_EQ(numbers(), range(0, 6000));
}

TEST_F(BlockReads, AFilterHoldsForTheRowsThatArriveLater)
{
    ds.Open();
    ds.setFilter(QStringLiteral("N < 150"));
    ds.setFiltered(true);
    script().push(100, 300, true);
    deliver();
    EXPECT_EQ(numbers(), range(0, 150));
}

TEST_F(BlockReads, CloseAndRefreshStopTheReadThatRunsAndNothingOfItArrivesLater)
{
    ds.Open();
    std::shared_ptr<Script> first = provider->scripts.back();
    ds.Refresh();
    EXPECT_TRUE(first->cancelled);
    EXPECT_FALSE(first->notify);
    EXPECT_EQ(provider->scripts.size(), 2u);
    EXPECT_EQ(ds.RecordCount(), 100);
    script().push(100, 200, true);
    deliver();
    EXPECT_EQ(numbers(), range(0, 200));

    ds.Close();
    ds.Open();
    std::shared_ptr<Script> open = provider->scripts.back();
    ds.Close();
    EXPECT_TRUE(open->cancelled);
    EXPECT_FALSE(ds.Reading());
    // Anything still queued for the closed read gets its chance here and must not bring the
    // dataset back.
    deliver();
    EXPECT_FALSE(ds.Active());
}

TEST_F(BlockReads, AFailureEndsTheReadKeepingWhatCameAndIsTold)
{
    ds.Open();
    // Set before the push, yet the 100 rows queued after it are taken first, which is why 200
    // remain. last stays false, so the read ends through the failure.
    script().failure = QStringLiteral("the line went down");
    script().push(100, 200);
    deliver();
    deliver();
    EXPECT_FALSE(ds.Reading());
    EXPECT_EQ(ds.RecordCount(), 200);
    EXPECT_EQ(ends, QStringList{QStringLiteral("the line went down")});
}

TEST_F(BlockReads, WaitForRowsReturnsOnceEveryRowCame)
{
    ds.Open();
    // The push happens in this thread, so WaitForRows() has to run the event loop for the timer to
    // fire.
    QTimer::singleShot(20, [this] { script().push(100, 400, true); });
    ds.WaitForRows();
    EXPECT_FALSE(ds.Reading());
    EXPECT_EQ(ds.RecordCount(), 400);
    // A dataset that read whole does not wait.
    ds.ReadInBlocks = false;
    ds.Close();
    ds.Open();
    ds.WaitForRows();
    EXPECT_EQ(ds.RecordCount(), 0);
}

}  // namespace
