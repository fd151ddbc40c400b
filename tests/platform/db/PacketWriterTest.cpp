#include <gtest/gtest.h>

#include "platform/db/DataPacket.h"

#include <QtEndian>

#include <cstring>
#include <limits>

using namespace db;

namespace {

FieldDef textField(const char *name)
{
    FieldDef f;
    f.name = QString::fromLatin1(name);
    f.type = FieldType::WideString;
    f.size = 50;
    return f;
}

// A packet as the first version of the format wrote it: every text with a
// 4-byte length, no references.
QByteArray versionOnePacket(const QStringList &texts)
{
    QByteArray b("LKDP");
    b.append(char(1));
    auto u32 = [&](quint32 v) {
        char c[4];
        qToLittleEndian(v, c);
        b.append(c, 4);
    };
    auto str = [&](const QString &s) {
        const QByteArray u = s.toUtf8();
        u32(quint32(u.size()));
        b.append(u);
    };
    u32(1);
    str(QStringLiteral("Name"));
    b.append(char(FieldType::WideString));
    u32(50);
    u32(0);
    u32(0);
    b.append(char(0));
    str({});
    str({});
    u32(quint32(texts.size()));
    for (const QString &t : texts) {
        b.append(char(VarType::String));
        str(t);
    }
    return b;
}

QByteArray u32(quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    return QByteArray(c, 4);
}

// A packet of one text column: a block of `rows` rows holding `values`, the
// column sharing texts in it or not.
QByteArray oneColumnPacket(const QByteArray &values, bool shared, quint32 rows = 1, quint32 blockRows = 1,
                           qsizetype blockBytes = -1)
{
    DataPacket p;
    p.fields = {textField("A")};
    QByteArray b = encodePacket(p);  // no rows: the header ends with the count
    b.chop(4);
    return b + u32(rows) + u32(quint32(blockBytes < 0 ? values.size() : blockBytes)) + u32(blockRows) +
           QByteArray(1, shared ? '\x01' : '\x00') + values;
}

}  // namespace

TEST(PacketWriter, RepeatedTextsTravelOnceAndReadBackEqual)
{
    DataPacket p;
    p.fields = {textField("Unit"), textField("Name"), textField("Memo")};
    const QString longText = QString(300, QChar(u'货'));  // a length prefix of two bytes
    const QString astral = QStringLiteral("𠀀 ok");       // a surrogate pair
    for (int i = 0; i < 2000; ++i)
        p.rows.push_back({Variant(i % 3 ? QStringLiteral("个") : QStringLiteral("箱")),
                          Variant(QStringLiteral("商品 %1").arg(i)),
                          i % 5 == 0 ? Variant() : Variant(i % 2 ? longText : (i % 7 ? astral : QString()))});
    const QByteArray bytes = encodePacket(p);
    const DataPacket q = decodePacket(bytes);
    ASSERT_EQ(q.rows.size(), p.rows.size());
    for (size_t r = 0; r < p.rows.size(); ++r)
        ASSERT_EQ(q.rows[r], p.rows[r]) << "row " << r;
    // Each repeated text costs two bytes after its first appearance.
    EXPECT_LT(bytes.size(), 2000 * (2 + 12 + 2) + 4000);
    EXPECT_TRUE(q.rows[1][2].isString() && q.rows[1][2].stringPtr()->size() == 300);
    EXPECT_TRUE(q.rows[0][2].isNull());

    // The streaming writer and the packet encoder write the same bytes.
    PacketWriter w(p.fields);
    for (const auto &row : p.rows) {
        for (const Variant &v : row)
            v.isString() ? w.text(v.stringPtr()->toUtf8().constData(), v.stringPtr()->toUtf8().size()) : w.value(v);
        w.endRow();
    }
    EXPECT_EQ(w.rowCount(), 2000u);
    EXPECT_EQ(w.finish(), bytes);
}

TEST(PacketWriter, LoneSurrogateShortRowsAndTooWideRows)
{
    DataPacket p;
    p.fields = {textField("A"), textField("B")};
    p.rows.push_back({Variant(QString(QChar(0xD800)) + QStringLiteral("x"))});
    const DataPacket q = decodePacket(encodePacket(p));
    ASSERT_EQ(q.rows.size(), 1u);
    EXPECT_EQ(q.rows[0][0].toString(), QString(QChar(0xFFFD)) + QStringLiteral("x"));
    EXPECT_TRUE(q.rows[0][1].isNull());

    PacketWriter w(p.fields);
    w.int32(1);
    w.int32(2);
    EXPECT_THROW(w.int32(3), PacketError);
}

TEST(PacketWriter, FirstVersionStillReadsAndBadReferencesAreRefused)
{
    const QStringList texts{QStringLiteral("红"), QStringLiteral("红"), QString(), QStringLiteral("蓝")};
    const DataPacket old = decodePacket(versionOnePacket(texts));
    ASSERT_EQ(old.rows.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(old.rows[size_t(i)][0].toString(), texts[i]);

    EXPECT_EQ(decodePacket(oneColumnPacket(QByteArray("\x06\x02" "ab", 4), false)).rows[0][0].toString(),
              QStringLiteral("ab"));
    // A packet of the second version is a block's rows without the block:
    // texts and references to them read back as they were.
    DataPacket second;
    second.fields = {textField("A"), textField("B")};
    for (int i = 0; i < 50; ++i)
        second.rows.push_back({Variant(i % 2 ? QStringLiteral("红") : QStringLiteral("蓝")), Variant(QString::number(i))});
    QByteArray v2 = encodePacket(second);
    const qsizetype head = encodePacket(DataPacket{second.fields, {}}).size();
    v2.remove(head, 4 + 4 + 1);
    v2[4] = 2;
    EXPECT_EQ(decodePacket(v2).rows, second.rows);
    EXPECT_LT(v2.size(), head + 50 * 2 + 50 * 4 + 8);  // the colours went as references

    // The second "ab" refers to the first; with the column's sharing bit
    // cleared the reference is refused.
    DataPacket two;
    two.fields = {textField("A")};
    two.rows = {{Variant(QStringLiteral("ab"))}, {Variant(QStringLiteral("ab"))}};
    QByteArray unshared = encodePacket(two);
    const qsizetype bits = encodePacket(DataPacket{two.fields, {}}).size() + 8;
    ASSERT_EQ(unshared[bits], '\x01');
    EXPECT_EQ(decodePacket(unshared).rows[1][0].toString(), QStringLiteral("ab"));
    // The second row's reference names another slot than the one text sent.
    QByteArray otherSlot = encodePacket(two);
    ASSERT_EQ(otherSlot[otherSlot.size() - 2], '\x09');
    otherSlot[otherSlot.size() - 1] = char(quint8(otherSlot[otherSlot.size() - 1]) ^ 1);
    unshared[bits] = '\0';
    struct Bad {
        const char *why;
        QByteArray bytes;
    };
    const Bad cases[] = {
        {"a text never sent", oneColumnPacket(QByteArray("\x09\x05", 2), true)},
        {"a reference where the column shares nothing", unshared},
        {"a reference to a slot no text was sent to", otherSlot},
        {"a length overflow", oneColumnPacket(QByteArray("\x06\xff\xff\xff\xff\x7f", 6), true)},
        {"a truncated text", oneColumnPacket(QByteArray("\x06\x05" "ab", 4), true)},
        {"a block longer than the packet", oneColumnPacket(QByteArray(1, '\0'), true, 1, 1, 9)},
        {"a block with bytes after its rows", oneColumnPacket(QByteArray(2, '\0'), true)},
        {"a block of no rows", oneColumnPacket(QByteArray(1, '\0'), true, 1, 0)},
        {"a block of more rows than announced", oneColumnPacket(QByteArray(2, '\0'), true, 1, 2)},
        {"fewer rows than announced", oneColumnPacket(QByteArray(1, '\0'), true, 2, 1)},
    };
    for (const Bad &c : cases) {
        EXPECT_THROW(decodePacket(c.bytes), PacketError) << c.why;
        EXPECT_THROW(decodePacketRows(c.bytes), PacketError) << c.why;
    }
}

TEST(PacketWriter, ALargePacketReadsInBlocksAsItWasWritten)
{
    // Codes that never repeat, units that always do, a text that is new on
    // every row for a while and then the same on every row, and a long text
    // that makes the packet large enough to be read on several threads.
    DataPacket p;
    p.fields = {textField("Code"), textField("Unit"), textField("Phase"), textField("Long")};
    constexpr int kRows = 40000;
    for (int i = 0; i < kRows; ++i)
        p.rows.push_back({Variant(QStringLiteral("HP%1").arg(i, 6, 10, QLatin1Char('0'))),
                          Variant(i % 3 ? QStringLiteral("个") : QStringLiteral("箱")),
                          Variant(i < kRows / 4 ? QStringLiteral("新%1").arg(i) : QStringLiteral("同")),
                          i % 11 == 0 ? Variant() : Variant(QStringLiteral("%1").arg(i, 60, 10, QLatin1Char('x')))});
    const QByteArray bytes = encodePacket(p);
    ASSERT_GT(bytes.size(), 2 << 20);

    const DataPacket q = decodePacket(bytes);
    ASSERT_EQ(q.rows.size(), p.rows.size());
    for (size_t r = 0; r < p.rows.size(); ++r)
        ASSERT_EQ(q.rows[r], p.rows[r]) << "row " << r;
    const PacketRows rows = decodePacketRows(bytes);
    ASSERT_EQ(rows.rowCount, p.rows.size());
    for (size_t r = 0; r < p.rows.size(); ++r)
        for (size_t c = 0; c < 4; ++c)
            ASSERT_EQ(rows.values.data()[r * 4 + c], p.rows[r][c]) << "row " << r << " column " << c;

    // Repeats cost about two bytes each, also in a column that began with
    // texts that never repeat.
    DataPacket shared;
    shared.fields = {textField("Phase")};
    for (const auto &row : p.rows)
        shared.rows.push_back({row[2]});
    const qsizetype literal = 5;  // tag, length and the three bytes of "同"
    EXPECT_LT(encodePacket(shared).size(), qsizetype(kRows / 4) * 9 + qsizetype(kRows * 3 / 4) * (2 + literal) / 2);

    // A fault in the last block, read by another thread than the first.
    QByteArray broken = bytes;
    const qsizetype lastText = broken.size() - (1 + 1 + 60);
    ASSERT_EQ(broken[lastText], char(VarType::String));
    broken[lastText] = '\x7f';
    EXPECT_THROW(decodePacketRows(broken), PacketError);
    EXPECT_THROW(decodePacket(broken), PacketError);
}

TEST(PacketWriter, NumbersReadBackBitForBit)
{
    FieldDef num = textField("N");
    num.type = FieldType::Float;
    DataPacket p;
    p.fields = {num};
    const double doubles[] = {0.0, -0.0, 0.1, 1.0 / 3, -12.5, 123456.7891, 0.00005, 1e15, 9007199254740993.0, -1e300,
                              std::numeric_limits<double>::infinity(), std::numeric_limits<double>::denorm_min()};
    for (double d : doubles)
        p.rows.push_back({Variant(d)});
    p.rows.push_back({Variant(std::numeric_limits<double>::quiet_NaN())});
    for (qint64 c : {qint64(0), qint64(-1), std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()})
        p.rows.push_back({Variant(Currency{c})});
    for (int i : {0, -1, 127, 128, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()})
        p.rows.push_back({Variant(i)});
    const double dates[] = {kEmptyDate, 45418.424444444444, 45418.0 + 1.0 / 86400 / 1000, -693593.5, 2958465.999988426};
    for (double d : dates)
        p.rows.push_back({Variant(DateTime{d})});
    const DataPacket q = decodePacket(encodePacket(p));
    ASSERT_EQ(q.rows.size(), p.rows.size());
    for (size_t r = 0; r < p.rows.size(); ++r) {
        const Variant &a = p.rows[r][0], &b = q.rows[r][0];
        ASSERT_EQ(a.type(), b.type()) << "row " << r;
        if (a.type() == VarType::Double || a.type() == VarType::DateTime) {
            const double x = a.type() == VarType::Double ? a.toDouble() : a.toDateTime().days;
            const double y = b.type() == VarType::Double ? b.toDouble() : b.toDateTime().days;
            EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0) << "row " << r << ": " << x << " read as " << y;
        } else {
            EXPECT_EQ(a, b) << "row " << r;
        }
    }
}
