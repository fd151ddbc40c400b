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

    DataPacket p;
    p.fields = {textField("A")};
    p.rows.push_back({Variant()});
    QByteArray bytes = encodePacket(p);
    bytes.chop(1);
    EXPECT_THROW(decodePacket(bytes + QByteArray("\x09\x05", 2)), PacketError);  // a text never sent
    EXPECT_THROW(decodePacket(bytes + QByteArray("\x06\xff\xff\xff\xff\x7f", 6)), PacketError);  // length overflow
    EXPECT_THROW(decodePacket(bytes + QByteArray("\x06\x05" "ab", 4)), PacketError);  // truncated text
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
