// A table's columns as handles: found once when bound, read and written by
// type, compared to a change's field by pointer; a column the data set lacks
// throws on use as FieldByName does, and reads as empty through the tolerant
// readers.

#include <gtest/gtest.h>

#include "DbFixture.h"
#include "platform/db/FieldHandle.h"

#include <tuple>

namespace {

// Handles for five columns of the goods packet plus one, Missing, that the packet does not have,
// so bound and unbound behaviour can be checked side by side. The strings are the column names
// looked up by Bind.
struct Goods
{
    fields::Text Hpbh{"Hpbh"};
    fields::Num S_SL{"S_SL"};
    fields::Flag StopUse{"StopUse"};
    fields::Date BillDate{"BillDate"};
    fields::Int IdenCol{"IdenCol"};
    fields::Text Missing{"Missing"};

    // std::tie gives references, so bindAll works on the members themselves and not on copies. A
    // handle left out of this list would be neither bound by Bind nor reported by fields::missing,
    // whose result follows the order given here.
    auto all() { return std::tie(Hpbh, S_SL, StopUse, BillDate, IdenCol, Missing); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// Walks one set of handles through three rows, H001, H002 and X100, binding a single time at the
// start.
TEST(FieldHandle, BoundOnceReadsAndWritesTheCurrentRowByType)
{
    db::ClientDataSet ds;
    ds.setName(QStringLiteral("Goods"));
    ds.SetData(dbtest::goodsPacket());
    Goods g;
    // The expected list stands in parentheses because the macro would otherwise split it at its
    // commas.
    EXPECT_EQ(fields::missing(g.all()), (QStringList{"Hpbh", "S_SL", "StopUse", "BillDate", "IdenCol", "Missing"}))
        << "nothing is found before the handles are bound";
    g.Bind(ds);
    EXPECT_EQ(fields::missing(g.all()), QStringList{QStringLiteral("Missing")});
    // Looking up the name in another case gives the same Field object, not merely an equal one.
    EXPECT_EQ(g.Hpbh.field(), ds.FindField(QStringLiteral("hpbh")));

    EXPECT_EQ(g.Hpbh.text(), QStringLiteral("H001"));
    EXPECT_DOUBLE_EQ(g.S_SL.num(), 10);
    EXPECT_FALSE(g.StopUse.flag());
    EXPECT_EQ(g.BillDate.date(), QDate(2026, 1, 5));
    ds.Next();
    EXPECT_EQ(g.Hpbh.text(), QStringLiteral("H002")) << "the handle follows the cursor";
    EXPECT_TRUE(g.StopUse.flag());

    // The writes fall between Edit and Post and land on H002, the current row. They are read back
    // through FieldByName, so the check does not depend on the handles that did the writing.
    ds.Edit();
    g.S_SL.set(2.5);
    g.Hpbh.set(QStringLiteral("H002B"));
    g.BillDate.set(QDate(2026, 12, 16));
    ds.Post();
    EXPECT_DOUBLE_EQ(ds.FieldByName(QStringLiteral("S_SL")).asFloat(), 2.5);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Hpbh")).asString(), QStringLiteral("H002B"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("BillDate")).value().toQDate(), QDate(2026, 12, 16));

    ds.Last();  // the row of NULLs
    // isNull is what separates this row from h003, whose quantity is a stored 0; num gives 0 for
    // both.
    EXPECT_TRUE(g.S_SL.isNull());
    EXPECT_DOUBLE_EQ(g.S_SL.num(), 0);
    EXPECT_EQ(g.Hpbh.text(), QStringLiteral("X100"));
    EXPECT_FALSE(g.StopUse.flag());
}

TEST(FieldHandle, ComparesAFieldByIdentityAndAnAbsentColumnThrowsOnUse)
{
    db::ClientDataSet ds;
    ds.setName(QStringLiteral("Goods"));
    ds.SetData(dbtest::goodsPacket());
    // Loaded from the same packet, so names, types and values agree and only the identity of the
    // Field objects differs.
    db::ClientDataSet other;
    other.SetData(dbtest::goodsPacket());
    Goods g;
    g.Bind(ds);
    const db::Field &qty = ds.FieldByName(QStringLiteral("s_sl"));
    EXPECT_TRUE(g.S_SL.is(qty));
    EXPECT_FALSE(g.Hpbh.is(qty));
    EXPECT_FALSE(g.S_SL.is(other.FieldByName(QStringLiteral("S_SL")))) << "the same name in another data set";
    EXPECT_TRUE(fields::isAny(qty, {&g.Hpbh, &g.S_SL}));
    EXPECT_FALSE(fields::isAny(qty, {&g.Hpbh, &g.StopUse}));

    EXPECT_FALSE(g.Missing);
    // After a bind that found no column the handle tests false and holds a null pointer, so code
    // can ask before using it.
    EXPECT_EQ(g.Missing.field(), nullptr);
    // A try block is used instead of EXPECT_THROW because the message is checked too: it must
    // carry the data set's name, set above as Goods, and the name of the column.
    try {
        (void)g.Missing.text();
        ADD_FAILURE() << "an absent column was read";
    } catch (const db::DataSetError &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Goods: Field 'Missing' not found"));
    }
    EXPECT_THROW(g.Missing.set(QStringLiteral("x")), db::DataSetError);
    // The free functions take the same unbound handle whose own text() threw just above; for a
    // bound one, such as Hpbh, they return the stored value.
    EXPECT_EQ(fields::text(g.Missing), QString()) << "the tolerant readers read it as empty";
    EXPECT_EQ(fields::num(g.Missing), 0);
    EXPECT_FALSE(fields::flag(g.Missing));
    EXPECT_EQ(fields::text(g.Hpbh), QStringLiteral("H001"));
}

}  // namespace
