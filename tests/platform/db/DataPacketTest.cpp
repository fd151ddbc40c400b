/*
 * Checks that the binary forms of a packet and of a delta come back from encode and decode
 * unchanged, and that damaged bytes raise PacketError instead of giving a partial result.
 * samplePacket supplies the rows for both the packet and the delta checks, so a change to its
 * columns reaches each of them. The last test needs no packet: it pins how a Variant turns dates,
 * decimals and broken numbers into text or values, and how two of them compare.
 */
#include <gtest/gtest.h>

#include "platform/db/DataPacket.h"

using namespace db;

namespace {

// Column order here fixes the meaning of each row below and of the indexes the tests use: column 1
// is HpName, the one set to null in the delta test.
DataPacket samplePacket()
{
    DataPacket p;
    auto def = [](const char *name, FieldType type, int size = 0, int precision = 0, int scale = 0) {
        FieldDef f;
        f.name = QString::fromUtf8(name);
        f.type = type;
        f.size = size;
        f.precision = precision;
        f.scale = scale;
        return f;
    };
    FieldDef guid = def("IdenGuid", FieldType::Guid, 38);
    guid.required = guid.inKey = true;
    guid.originTable = QStringLiteral("Hpdan");
    guid.originColumn = QStringLiteral("IdenGuid");
    FieldDef iden = def("IdenCol", FieldType::AutoInc);
    iden.readOnly = iden.autoIncrement = true;
    p.fields = {guid, def("HpName", FieldType::WideString, 60), def("S_SL", FieldType::BCD, 0, 18, 4),
                def("J_JE", FieldType::Currency, 0, 19, 4), def("BillDate", FieldType::DateTime),
                def("StopUse", FieldType::Boolean), iden, def("Pic", FieldType::Blob)};
    // The blob is given its length of 3 because its first byte is zero, which would end a plain C
    // string at once.
    p.rows.push_back({Variant("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"), Variant(QStringLiteral("红色衬衫 L 号")), Variant(12.5),
                      Variant(Currency{1234500}), Variant::fromDate(QDate(2026, 2, 28)), Variant(true), Variant(7),
                      Variant(QByteArray("\x00\x01\xff", 3))});
    // The only value in this row is 2^40, too large for 32 bits, so an integer cut to 32 bits on
    // the way would show up as a difference.
    p.rows.push_back({Variant(), Variant(), Variant(), Variant(), Variant(), Variant(), Variant(qint64(1) << 40), Variant()});
    return p;
}

}  // namespace

TEST(DataPacket, RoundTripKeepsTypesNullsAndChineseText)
{
    const DataPacket p = samplePacket();
    const DataPacket q = decodePacket(encodePacket(p));
    EXPECT_EQ(q.fields, p.fields);
    // This has to stop the test on a mismatch, since the loop indexes q.rows by the size of
    // p.rows.
    ASSERT_EQ(q.rows.size(), p.rows.size());
    for (size_t r = 0; r < p.rows.size(); ++r)
        EXPECT_EQ(q.rows[r], p.rows[r]) << "row " << r;
    EXPECT_TRUE(q.rows[1][1].isNull());
    EXPECT_EQ(q.fieldIndex(QStringLiteral("hpname")), 1);
}

TEST(DataPacket, TruncatedOrCorruptInputIsRefused)
{
    const QByteArray good = encodePacket(samplePacket());
    // The cuts run from nothing at all to a single missing byte, and the view passes the shortened
    // length without copying the bytes.
    for (qsizetype cut : {qsizetype(0), qsizetype(3), qsizetype(5), good.size() / 2, good.size() - 1})
        EXPECT_THROW(decodePacket(QByteArrayView(good.constData(), cut)), PacketError) << "cut at " << cut;
    QByteArray bad = good;
    bad[0] = 'X';
    EXPECT_THROW(decodePacket(bad), PacketError);
    // Bytes left over after a complete packet are an error too, not ignored.
    EXPECT_THROW(decodePacket(good + QByteArray("junk")), PacketError);
}

TEST(DataPacket, DeltaKeepsStatusOldNewAndChangedFlags)
{
    DataDelta d;
    d.fields = samplePacket().fields;
    const auto row = samplePacket().rows[0];
    // An insert has no old values and a delete has no new ones; only the modified record carries
    // both rows, plus one flag per column.
    DeltaRecord ins{UpdateStatus::Inserted, {}, row, {}};
    DeltaRecord del{UpdateStatus::Deleted, row, {}, {}};
    auto changedRow = row;
    changedRow[1] = Variant();
    std::vector<bool> changed(row.size(), false);
    changed[1] = true;
    DeltaRecord mod{UpdateStatus::Modified, row, changedRow, changed};
    d.records = {ins, del, mod};
    const DataDelta e = decodeDelta(encodeDelta(d));
    ASSERT_EQ(e.records.size(), 3u);
    EXPECT_EQ(e.records[0].status, UpdateStatus::Inserted);
    EXPECT_EQ(e.records[0].newValues, row);
    EXPECT_TRUE(e.records[0].oldValues.empty());
    EXPECT_EQ(e.records[1].oldValues, row);
    EXPECT_EQ(e.records[2].changed, changed);
    EXPECT_TRUE(e.records[2].newValues[1].isNull());
    // Bytes of a plain packet must not pass as a delta, even though both carry fields and rows.
    EXPECT_THROW(decodeDelta(encodePacket(samplePacket())), PacketError);
}

TEST(Variant, DateNumbersAndTexts)
{
    EXPECT_EQ(Variant::fromDate(QDate(1900, 1, 1)).toDateTime().days, kEmptyDate);
    EXPECT_EQ(Variant::fromDate(QDate(2026, 3, 1)).toString(), QStringLiteral("2026-03-01"));
    EXPECT_EQ(Variant::fromDateTime(QDateTime(QDate(2026, 3, 1), QTime(13, 5, 9))).toString(), QStringLiteral("2026-03-01 13:05:09"));
    // The stored reading to the second, before the epoch and at its edges too.
    const std::pair<QDateTime, const char *> texts[] = {
        {QDateTime(QDate(2026, 3, 1), QTime(13, 5, 9, 870)), "2026-03-01 13:05:09"},
        {QDateTime(QDate(1899, 12, 30), QTime(6, 0)), "1899-12-30 06:00:00"},
        {QDateTime(QDate(1800, 5, 6), QTime(23, 59, 59, 999)), "1800-05-06 23:59:59"},
        {QDateTime(QDate(9999, 12, 31), QTime(0, 0)), "9999-12-31"},
        {QDateTime(QDate(1, 1, 1), QTime(0, 0, 1)), "0001-01-01 00:00:01"},
    };
    // Fractions of a second are dropped, not rounded: 23:59:59.999 stays on 1800-05-06 instead of
    // becoming the next midnight. A time of exactly midnight prints the date alone.
    for (const auto &[dt, text] : texts)
        EXPECT_EQ(Variant::fromDateTime(dt).toString(), QLatin1String(text)) << text;
    EXPECT_EQ(Variant(DateTime{kEmptyDate}).toString(), QStringLiteral("1900-01-01"));
    // The sum is 0.30000000000000004 as a double, and the text must not show that tail.
    EXPECT_EQ(Variant(0.1 + 0.2).toString(), QStringLiteral("0.3"));
    // Currency counts ten-thousandths, so 12345 reads as 1.2345.
    EXPECT_EQ(Variant(Currency{12345}).toString(), QStringLiteral("1.2345"));
    bool ok = true;
    // Zero is also a valid number, so only the flag tells a failed conversion from a real 0.
    EXPECT_EQ(Variant("12ab").toInt(&ok), 0);
    EXPECT_FALSE(ok);
    // Null sorts below 0 and is not equal to it; the third argument further down makes the
    // comparison ignore case.
    EXPECT_LT(Variant::compare(Variant(), Variant(0)), 0);
    EXPECT_EQ(Variant::compare(Variant("abc"), Variant("ABC"), true), 0);
    EXPECT_EQ(Variant::compare(Variant(2), Variant(2.0)), 0);
}
