#pragma once

#include "../db/DbFixture.h"
#include "platform/ui/Application.h"

#include <QApplication>

namespace gridtest {

inline void ensureApp()
{
    static int argc = 1;
    static char name[] = "test_platform";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new ui::Application(argc, argv);
}

// A base that makes the application before any widget member exists.
struct AppFirst {
    AppFirst() { ensureApp(); }
};

// Rows numbered 1..n: an integer Id, a text Code ("C00001"...), an amount
// that is negative on every third row, and a group key of ten rows each.
inline db::DataPacket numberedPacket(int rows)
{
    using dbtest::fieldDef;
    db::DataPacket p;
    p.fields = {fieldDef("Id", db::FieldType::Integer), fieldDef("Code", db::FieldType::String, 20),
                fieldDef("Amount", db::FieldType::Float), fieldDef("Grp", db::FieldType::String, 10)};
    p.rows.reserve(size_t(rows));
    for (int i = 1; i <= rows; ++i)
        p.rows.push_back({db::Variant(i), db::Variant(QStringLiteral("C%1").arg(i, 5, 10, QLatin1Char('0'))),
                          db::Variant(i % 3 == 0 ? -double(i) : double(i)),
                          db::Variant(QStringLiteral("G%1").arg((i - 1) / 10))});
    return p;
}

}  // namespace gridtest
