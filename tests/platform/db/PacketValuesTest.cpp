#include <gtest/gtest.h>

#include "platform/db/ClientDataSet.h"

#include <QElapsedTimer>
#include <functional>
#include <QtEndian>

#include <cstring>

using namespace db;

namespace {

// One column of every field type, with the values a server sends for it.
struct Column {
    const char *name;
    FieldType type;
    std::function<Variant(int row)> value;
};

QString longText(int row, bool distinct)
{
    QString s(4000, QChar(u'料'));
    if (distinct)
        s.replace(0, 8, QStringLiteral("%1").arg(row, 8, 10, QLatin1Char('0')));
    return s;
}

const std::vector<Column> &columns()
{
    static const std::vector<Column> cs = {
        {"Code", FieldType::String, [](int r) { return Variant(QStringLiteral("HP%1").arg(r)); }},
        {"Unit", FieldType::WideString, [](int r) { return Variant(r % 2 ? QStringLiteral("个") : QStringLiteral("箱")); }},
        {"Empty", FieldType::WideString, [](int r) { return r % 3 ? Variant(QString()) : Variant(); }},
        {"Long", FieldType::WideMemo, [](int r) { return r % 4 == 3 ? Variant() : Variant(longText(r, r % 2)); }},
        {"Memo", FieldType::Memo, [](int r) { return Variant(QStringLiteral("备注 𠀀 %1").arg(r % 5)); }},
        {"Guid", FieldType::Guid, [](int r) { return Variant(QStringLiteral("{%1-0000-0000-0000-000000000000}").arg(r, 8, 10, QLatin1Char('0'))); }},
        {"Small", FieldType::Smallint, [](int r) { return Variant(r % 7 == 0 ? 0 : -r % 300); }},
        {"Int", FieldType::Integer, [](int r) { return r % 6 == 5 ? Variant() : Variant(r * 1000003); }},
        {"Big", FieldType::Largeint, [](int r) { return Variant((qint64(1) << 40) * r - 7); }},
        {"Flag", FieldType::Boolean, [](int r) { return r % 5 == 4 ? Variant() : Variant(r % 2 == 0); }},
        {"Float", FieldType::Float, [](int r) { return Variant(r / 3.0 - 1e6); }},
        {"Money", FieldType::Currency, [](int r) { return Variant(Currency{qint64(r) * 12345 - 99}); }},
        {"Qty", FieldType::BCD, [](int r) { return Variant(r * 0.25); }},
        {"Price", FieldType::FMTBcd, [](int r) { return r % 8 == 0 ? Variant() : Variant(12.3456 + r); }},
        {"Day", FieldType::Date, [](int r) { return Variant(DateTime{45000.0 + r}); }},
        {"Clock", FieldType::Time, [](int r) { return Variant(DateTime{(r % 86400) / 86400.0}); }},
        {"Stamp", FieldType::DateTime, [](int r) { return Variant(DateTime{45000.0 + r + 0.123456789}); }},
        {"Pic", FieldType::Blob, [](int r) { return r % 2 ? Variant() : Variant(QByteArray(r % 9, char(r))); }},
        {"Iden", FieldType::AutoInc, [](int r) { return Variant(r + 1); }},
        {"Other", FieldType::Unknown, [](int r) { return r % 2 ? Variant(QStringLiteral("x")) : Variant(r); }},
    };
    return cs;
}

constexpr int kRows = 600;

DataPacket everyType()
{
    DataPacket p;
    for (const Column &c : columns()) {
        FieldDef f;
        f.name = QString::fromLatin1(c.name);
        f.type = c.type;
        p.fields.append(f);
    }
    for (int r = 0; r < kRows; ++r) {
        std::vector<Variant> row;
        for (const Column &c : columns())
            row.push_back(c.value(r));
        p.rows.push_back(std::move(row));
    }
    return p;
}

// Exactly the value it was built from: type and bits (NaN and -0.0 included).
void expectSame(const Variant &built, const Variant &read, int row, int col)
{
    ASSERT_EQ(built.type(), read.type()) << "row " << row << " column " << col;
    if (built.type() == VarType::Double || built.type() == VarType::DateTime) {
        const double x = built.type() == VarType::Double ? built.toDouble() : built.toDateTime().days;
        const double y = read.type() == VarType::Double ? read.toDouble() : read.toDateTime().days;
        EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0) << "row " << row << " column " << col;
    } else {
        EXPECT_EQ(built, read) << "row " << row << " column " << col;
    }
}

}  // namespace

TEST(PacketValues, EveryTypeReadsBackValueByValue)
{
    const DataPacket built = everyType();
    const QByteArray bytes = encodePacket(built);

    const DataPacket decoded = decodePacket(bytes);
    EXPECT_EQ(decoded.fields, built.fields);
    ASSERT_EQ(decoded.rows.size(), built.rows.size());
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < int(built.fields.size()); ++c)
            expectSame(built.rows[size_t(r)][size_t(c)], decoded.rows[size_t(r)][size_t(c)], r, c);

    // The dataset reads its rows from the same bytes: every value again,
    // through the cursor as a form reads it.
    ClientDataSet ds;
    ds.LoadFromBytes(bytes);
    ASSERT_EQ(ds.RecordCount(), kRows);
    int r = 0;
    for (ds.First(); !ds.Eof(); ds.Next(), ++r)
        for (int c = 0; c < ds.FieldCount(); ++c)
            expectSame(built.rows[size_t(r)][size_t(c)], ds.fieldAt(c).value(), r, c);
    EXPECT_EQ(r, kRows);

    // Values taken out of the dataset outlive it.
    ds.First();
    const Variant code = ds.fieldAt(0).value();
    const QString text = ds.fieldAt(3).value().toString();
    ds.Close();
    EXPECT_EQ(code.toString(), QStringLiteral("HP0"));
    EXPECT_EQ(text, longText(0, false));
}

TEST(PacketValues, CountsAreBoundedByTheBytesLeft)
{
    auto header = [](quint32 fields) {
        QByteArray b("LKDP\x02", 5);
        char c[4];
        qToLittleEndian(fields, c);
        b.append(c, 4);
        return b;
    };
    auto u32 = [](quint32 v) {
        char c[4];
        qToLittleEndian(v, c);
        return QByteArray(c, 4);
    };
    QElapsedTimer t;
    t.start();
    // No fields and half a billion rows: thirteen bytes.
    EXPECT_THROW(decodePacket(header(0) + u32(0x1FFFFFFF)), PacketError);
    EXPECT_THROW(decodePacket(header(0) + u32(0xFFFFFFFF)), PacketError);
    // More fields than the bytes could describe.
    EXPECT_THROW(decodePacket(header(0x00FFFFFF) + QByteArray(64, '\0')), PacketError);
    // One field, more rows than bytes.
    DataPacket one;
    FieldDef f;
    f.name = QStringLiteral("A");
    one.fields = {f};
    QByteArray bytes = encodePacket(one);
    bytes.chop(4);
    EXPECT_THROW(decodePacket(bytes + u32(1000) + QByteArray(999, '\0')), PacketError);
    EXPECT_EQ(decodePacket(bytes + u32(1000) + QByteArray(1000, '\0')).rows.size(), 1000u);
    EXPECT_LT(t.elapsed(), 1000);
    // An empty packet still reads.
    EXPECT_TRUE(decodePacket(encodePacket({})).rows.empty());
}
