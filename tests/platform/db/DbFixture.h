/*
 * Supplies fixed in-memory data packets for the data set tests and a helper that reads one field
 * down a view as a list of strings. A test hands a packet to SetData, changes the filter, index or
 * rows, then compares what column returns with the codes it expects. Expected results elsewhere
 * are worked out from these literal rows, so changing a value, a row or the row order here shifts
 * them.
 */
#pragma once

#include "platform/db/ClientDataSet.h"

#include <QStringList>

#include <ostream>

// Stays in the global namespace beside QString, where googletest's argument-dependent lookup finds
// it; inside dbtest it would be passed over and failed comparisons would not print as quoted text.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace dbtest {

// Size, precision and scale default to 0, so a plain type needs two arguments. For a BCD column
// the size is passed as 0 to reach the other two: 0, 18, 4 means precision 18 and scale 4.
inline db::FieldDef fieldDef(const char *name, db::FieldType type, int size = 0, int precision = 0, int scale = 0)
{
    db::FieldDef f;
    f.name = QString::fromUtf8(name);
    f.type = type;
    f.size = size;
    f.precision = precision;
    f.scale = scale;
    return f;
}

// Six goods lines: mixed case codes, Chinese names, a NULL-only row.
inline db::DataPacket goodsPacket()
{
    using namespace db;
    DataPacket p;
    FieldDef iden = fieldDef("IdenCol", FieldType::AutoInc);
    iden.readOnly = iden.autoIncrement = true;
    // The values in each row below follow this order by position, so a field added or moved here
    // needs the same change in all six rows.
    p.fields = {fieldDef("Hpbh", FieldType::String, 20), fieldDef("HpName", FieldType::WideString, 60),
                fieldDef("S_SL", FieldType::BCD, 0, 18, 4), fieldDef("J_JE", FieldType::Currency),
                fieldDef("BillDate", FieldType::DateTime), fieldDef("StopUse", FieldType::Boolean),
                fieldDef("Key_", FieldType::String, 30), iden};
    auto day = [](int y, int m, int d) { return Variant::fromDate(QDate(y, m, d)); };
    // IdenCol numbers the rows 1 to 6 in packet order. h003 has a NULL Key_ but a real 0 in S_SL,
    // while X100 has NULL in both, which lets tests tell NULL from zero. X100 still carries its
    // Hpbh and IdenCol.
    p.rows = {
        {Variant("H001"), Variant("红色衬衫"), Variant(10.0), Variant::fromCurrency(100), day(2026, 1, 5), Variant(false), Variant("A01"), Variant(1)},
        {Variant("H002"), Variant("Blue shirt"), Variant(5.0), Variant::fromCurrency(50.5), day(2026, 1, 6), Variant(true), Variant("A01001"), Variant(2)},
        {Variant("h003"), Variant("blue Jeans"), Variant(0.0), Variant::fromCurrency(0), day(2026, 2, 1), Variant(false), Variant(), Variant(3)},
        {Variant("H004"), Variant("O'Brien coat"), Variant(2.5), Variant::fromCurrency(30), day(2026, 2, 2), Variant(false), Variant("B02"), Variant(4)},
        {Variant("H010"), Variant("绿色_帽子"), Variant(7.0), Variant::fromCurrency(70), day(2026, 3, 1), Variant(false), Variant("%x"), Variant(5)},
        {Variant("X100"), Variant(), Variant(), Variant(), Variant(), Variant(), Variant(), Variant(6)},
    };
    return p;
}

// One row with a value of every field type (Chinese text, binary, dates,
// extremes), and one row of NULLs.
inline db::DataPacket everyTypePacket()
{
    using namespace db;
    DataPacket p;
    using dbtest::fieldDef;
    p.fields = {fieldDef("S", FieldType::String, 20), fieldDef("W", FieldType::WideString, 40), fieldDef("I16", FieldType::Smallint),
                fieldDef("I32", FieldType::Integer), fieldDef("I64", FieldType::Largeint), fieldDef("B", FieldType::Boolean),
                fieldDef("F", FieldType::Float), fieldDef("C", FieldType::Currency), fieldDef("N", FieldType::BCD, 0, 18, 2),
                fieldDef("FN", FieldType::FMTBcd, 0, 24, 6), fieldDef("D", FieldType::Date), fieldDef("T", FieldType::Time),
                fieldDef("DT", FieldType::DateTime), fieldDef("G", FieldType::Guid, 38), fieldDef("M", FieldType::Memo),
                fieldDef("WM", FieldType::WideMemo), fieldDef("BL", FieldType::Blob), fieldDef("ID", FieldType::AutoInc)};
    p.fields[0].originTable = QStringLiteral("Hpdan");
    p.fields[0].originColumn = QStringLiteral("Hpbh");
    p.fields[0].required = p.fields[0].inKey = true;
    // Index 17 is the last field, ID; a column inserted before it would move these flags to the
    // wrong field.
    p.fields[17].readOnly = p.fields[17].autoIncrement = true;
    // The 18 values match the 18 fields by position. The shift is done on a qint64 because 1 << 40
    // does not fit in 32 bits, and the byte array is given its length of 3 because its first byte
    // is zero and would otherwise end it at once.
    p.rows.push_back({Variant("H001"), Variant("红色衬衫"), Variant(-7), Variant(123456), Variant(qint64(1) << 40), Variant(true),
                      Variant(0.1), Variant::fromCurrency(12.3456), Variant(9.99), Variant(1.234567), Variant::fromDate(QDate(1900, 1, 1)),
                      Variant(DateTime{0.5}), Variant::fromDateTime(QDateTime(QDate(2026, 12, 14), QTime(7, 15))),
                      Variant("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"), Variant(QStringLiteral("备注\n第二行")), Variant("wide"),
                      Variant(QByteArray("\x00\xff\x10", 3)), Variant(1)});
    p.rows.push_back(std::vector<Variant>(size_t(p.fields.size())));
    return p;
}

// The values of one field down the current view, from the first row on.
inline QStringList column(db::DataSet &ds, const char *field = "Hpbh")
{
    QStringList out;
    // The walk below moves the cursor, so the place is kept and restored, letting a test call this
    // between steps without losing its current row. With no valid bookmark the cursor stays where
    // the loop left it, at the end.
    const db::Bookmark bm = ds.GetBookmark();
    ds.DisableControls();
    for (ds.First(); !ds.Eof(); ds.Next())
        out << ds.FieldByName(QString::fromUtf8(field)).asString();
    if (ds.BookmarkValid(bm))
        ds.GotoBookmark(bm);
    ds.EnableControls();
    return out;
}

}  // namespace dbtest
