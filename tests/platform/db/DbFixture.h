#pragma once

#include "platform/db/ClientDataSet.h"

#include <QStringList>

#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace dbtest {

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
    p.fields = {fieldDef("Hpbh", FieldType::String, 20), fieldDef("HpName", FieldType::WideString, 60),
                fieldDef("S_SL", FieldType::BCD, 0, 18, 4), fieldDef("J_JE", FieldType::Currency),
                fieldDef("BillDate", FieldType::DateTime), fieldDef("StopUse", FieldType::Boolean),
                fieldDef("Key_", FieldType::String, 30), iden};
    auto day = [](int y, int m, int d) { return Variant::fromDate(QDate(y, m, d)); };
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

// The values of one field down the current view, from the first row on.
inline QStringList column(db::DataSet &ds, const char *field = "Hpbh")
{
    QStringList out;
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
