/*
 * Checks that field values come back unchanged from the packet format, down to the bits of
 * floating-point numbers. A table of columns makes each value from its row number, so a test can
 * build a packet, encode it and compare what decodePacket or a ClientDataSet cursor returns with
 * what went in. Other tests feed hand-made bytes: counts larger than the data behind them, and
 * texts in broken UTF-8. The last one opens a dataset on a provider that answers with encoded
 * bytes, then edits, deletes, undoes and refreshes.
 */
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

// With distinct set, the row number padded to eight digits takes the place of the first eight
// characters, so the length stays 4000: row 5 begins with 00000005. Otherwise each row gets an
// equal text.
QString longText(int row, bool distinct)
{
    QString s(4000, QChar(u'料'));
    if (distinct)
        s.replace(0, 8, QStringLiteral("%1").arg(row, 8, 10, QLatin1Char('0')));
    return s;
}

// The order counts: one test reads column 0 as Code and column 3 as Long by position. The
// remainders mix nulls, repeats and fresh values; Long gives rows 0 and 2 the same text, row 1 its
// own and row 3 a null, while Small gives -2 at row 302 and 0 at each multiple of 7.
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
    // ASSERT leaves this function only, so the caller goes on to the next value; here it keeps the
    // accessors below from being used on two different types.
    ASSERT_EQ(built.type(), read.type()) << "row " << row << " column " << col;
    if (built.type() == VarType::Double || built.type() == VarType::DateTime) {
        const double x = built.type() == VarType::Double ? built.toDouble() : built.toDateTime().days;
        const double y = read.type() == VarType::Double ? read.toDouble() : read.toDateTime().days;
        // Comparing with == would reject a NaN that came back intact and accept 0.0 in place of
        // -0.0.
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
    // The cursor sets the pace and r just counts along, so a row skipped or repeated shows as a
    // mismatch, and an early Eof in the check of r after the loop.
    for (ds.First(); !ds.Eof(); ds.Next(), ++r)
        for (int c = 0; c < ds.FieldCount(); ++c)
            expectSame(built.rows[size_t(r)][size_t(c)], ds.fieldAt(c).value(), r, c);
    EXPECT_EQ(r, kRows);

    // Values taken out of the dataset outlive it.
    ds.First();
    // Taken before Close() and checked after it: the values must not point into memory the dataset
    // gives up. Row 0 of Long has the text without a row number.
    const Variant code = ds.fieldAt(0).value();
    const QString text = ds.fieldAt(3).value().toString();
    ds.Close();
    EXPECT_EQ(code.toString(), QStringLiteral("HP0"));
    EXPECT_EQ(text, longText(0, false));
}

TEST(PacketValues, CountsAreBoundedByTheBytesLeft)
{
    auto header = [](quint32 fields) {
        // Four letters, the version byte 2 and the field count in little-endian order: nine bytes,
        // to which the row count adds four.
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
    // Without rows the packet ends with its four-byte row count, which is cut off so that another
    // can be put there.
    QByteArray bytes = encodePacket(one);
    bytes.chop(4);
    bytes[4] = 2;  // rows follow the count without blocks
    // A zero byte is one complete value in this layout, so 1000 rows of one column need 1000
    // bytes: 999 are refused and 1000 are read. The bound must not turn away a packet that just
    // fits.
    EXPECT_THROW(decodePacket(bytes + u32(1000) + QByteArray(999, '\0')), PacketError);
    EXPECT_EQ(decodePacket(bytes + u32(1000) + QByteArray(1000, '\0')).rows.size(), 1000u);
    // An empty packet still reads.
    EXPECT_TRUE(decodePacket(encodePacket({})).rows.empty());
}

// The cases include a byte order mark, overlong forms (C0 AF), an encoded surrogate (ED A0 80), a
// code point past U+10FFFF (F4 90 80 80), sequences cut short and a zero byte inside a text.
TEST(PacketValues, TextsReadAsQtReadsTheirBytes)
{
    // Well-formed and broken UTF-8 as a server may store it: each text reads
    // back as QString::fromUtf8 reads the same bytes.
    const QList<QByteArray> cases = {
        QByteArray(""), QByteArray("plain"), QByteArray("\xEF\xBB\xBF" "bom"), QByteArray("\xC3\xA9t\xC3\xA9"),
        QByteArray("\xE8\xB4\xA7\xE5\x93\x81"), QByteArray("\xF0\xA0\x80\x80!"), QByteArray("\xEF\xBF\xBF\xEF\xBF\xBE"),
        QByteArray("\xC0\xAF"), QByteArray("\xE0\x80\xAF"), QByteArray("\xED\xA0\x80"), QByteArray("\xF4\x90\x80\x80"),
        QByteArray("\xF8\x88\x80\x80\x80"), QByteArray("ab\xE8\xB4"), QByteArray("\x80x"), QByteArray("\xFF"),
        QByteArray("a\0b", 3),
    };
    FieldDef f;
    f.name = QStringLiteral("T");
    PacketWriter w({f});
    for (const QByteArray &c : cases) {
        // The raw bytes go in through the writer, because a QString could not carry broken UTF-8
        // to the encoder. The explicit size keeps the text with a zero byte at three bytes.
        w.text(c.constData(), c.size());
        w.endRow();
    }
    const DataPacket p = decodePacket(w.finish());
    ASSERT_EQ(p.rows.size(), size_t(cases.size()));
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const QString expected = QString::fromUtf8(cases[i]);
        const QString *read = p.rows[size_t(i)][0].stringPtr();
        ASSERT_TRUE(read) << "case " << i;
        EXPECT_EQ(*read, expected) << "case " << i;
        // Qt's == takes a null QString and an empty one as equal, so the null state needs its own
        // check.
        EXPECT_EQ(read->isNull(), expected.isNull()) << "case " << i;
        // The zero behind the last character matters to callers that pass utf16() on as a
        // terminated string; the comparison above does not look at it.
        EXPECT_EQ(read->utf16()[read->size()], 0) << "case " << i;
    }
}

namespace {

// Rows that come as the encoded packet, as the server's answers do.
struct EncodedRows : DataProvider {
    QByteArray bytes;
    int asked = 0;
    DataPacket getRecords(const QString &, const std::vector<Param> &) override
    {
        ADD_FAILURE() << "the encoded form was there";
        return decodePacket(bytes);
    }
    std::optional<QByteArray> getRecordsEncoded(const QString &, const std::vector<Param> &) override
    {
        ++asked;
        return bytes;
    }
};

}  // namespace

TEST(PacketValues, LargeResultSetKeepsItsValuesThroughEditsAndUndo)
{
    // Wide enough that its rows take a block of large pages (past 4 MiB of values).
    constexpr int rows = 16000;
    DataPacket built;
    std::vector<size_t> kept;
    // Long is left out, as 12,000 of the 16,000 rows would each hold 4000 characters. kept holds
    // the indexes into columns() that remain (0, 1, 2, 4 and so on), so column 3 is Memo here.
    for (size_t c = 0; c < columns().size(); ++c) {
        if (columns()[c].type == FieldType::WideMemo)
            continue;
        FieldDef f;
        f.name = QString::fromLatin1(columns()[c].name);
        f.type = columns()[c].type;
        built.fields.append(f);
        kept.push_back(c);
    }
    for (int r = 0; r < rows; ++r) {
        std::vector<Variant> row;
        for (size_t c : kept)
            row.push_back(columns()[c].value(r));
        built.rows.push_back(std::move(row));
    }
    auto provider = std::make_shared<EncodedRows>();
    provider->bytes = encodePacket(built);

    ClientDataSet ds;
    ds.setProvider(provider);
    ds.CommandText = QStringLiteral("select * from Goods");
    ds.Open();
    ASSERT_EQ(ds.RecordCount(), rows);
    const int width = ds.FieldCount();
    auto expectRows = [&](const char *when) {
        SCOPED_TRACE(when);
        int r = 0;
        for (ds.First(); !ds.Eof(); ds.Next(), ++r)
            for (int c = 0; c < width; ++c)
                expectSame(built.rows[size_t(r)][size_t(c)], ds.fieldAt(c).value(), r, c);
        EXPECT_EQ(r, rows);
    };
    expectRows("as read");

    // Every row edited, the last one deleted: the change log holds the values as read.
    Field &code = ds.FieldByName(QStringLiteral("Code"));
    for (ds.First(); !ds.Eof(); ds.Next()) {
        ds.Edit();
        code.setAsString(code.asString() + QStringLiteral("-x"));
        ds.Post();
    }
    ds.Last();
    ds.Delete();
    // The last row was edited and then deleted yet counts as one change, which gives 16,000
    // records rather than 16,001. Its old values are those read from the packet, not the edited
    // Code.
    const DataDelta delta = ds.Delta();
    ASSERT_EQ(delta.records.size(), size_t(rows));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < width; ++c)
            expectSame(built.rows[size_t(r)][size_t(c)], delta.records[size_t(r)].oldValues[size_t(c)], r, c);
    EXPECT_EQ(delta.records.back().status, UpdateStatus::Deleted);
    EXPECT_EQ(delta.records.front().newValues[0].toString(), QStringLiteral("HP0-x"));

    // Undoing has to bring back the deleted row as well as the old codes, as expectRows counts the
    // rows.
    ds.CancelUpdates();
    expectRows("after the changes were undone");

    ds.Refresh();
    // One request for Open() and one for Refresh(): editing and undoing did not ask the provider
    // again.
    EXPECT_EQ(provider->asked, 2);
    expectRows("read again");
}
