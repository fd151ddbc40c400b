// The field readers the rule files share: absent fields, absent datasets and
// NULL read 0, '' and False; names and texts compare without case.

#include <gtest/gtest.h>

#include "DbFixture.h"
#include "platform/db/FieldValues.h"

namespace {

// One column name and what each of the four readers must return for it on the edited first row.
struct Read
{
    const char *field;
    double num;
    const char *text;
    const char *trimmed;
    bool flag;
};

// Runs the readers over one edited row, then over a row of NULLs, then over a null data set
// pointer, expecting no exception in any of the three.
TEST(FieldValues, ReadByNameWithNullAndAbsentFieldsAsEmpty)
{
    db::ClientDataSet ds;
    ds.SetData(dbtest::goodsPacket());
    // H001 is altered to hold texts the packet lacks: Key_ gets outer spaces, so text and trimmed
    // differ, and HpName becomes 1, so a text column can be read as a number and as a flag.
    ds.Edit();
    ds.FieldByName(QStringLiteral("Key_")).setAsString(QStringLiteral("  A01 "));
    ds.FieldByName(QStringLiteral("HpName")).setAsString(QStringLiteral("1"));
    // Text that is no number reads as 0, so Key_ gives 0 and a false flag, while HpName holding 1
    // gives 1 and true. A Boolean false has the text False, unlike a NULL or absent field, whose
    // text is empty.
    const Read cases[] = {
        {"S_SL", 10, "10", "10", true},
        {"s_sl", 10, "10", "10", true},  // a name in any case
        {"Key_", 0, "  A01 ", "A01", false},
        {"HpName", 1, "1", "1", true},
        {"StopUse", 0, "False", "False", false},
        {"NoSuchField", 0, "", "", false},
    };
    for (const Read &c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(fields::num(ds, c.field), c.num);
        EXPECT_EQ(fields::text(ds, c.field), QString::fromUtf8(c.text));
        EXPECT_EQ(fields::trimmed(ds, c.field), QString::fromUtf8(c.trimmed));
        EXPECT_EQ(fields::flag(ds, c.field), c.flag);
        // The same through a pointer and a QString name.
        EXPECT_EQ(fields::text(&ds, QString::fromLatin1(c.field)), QString::fromUtf8(c.text));
    }
    ds.Last();  // the row of NULLs
    for (const char *name : {"HpName", "S_SL", "J_JE", "StopUse"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(fields::num(ds, name), 0);
        EXPECT_EQ(fields::text(ds, name), QString());
        EXPECT_FALSE(fields::flag(ds, name));
    }
    // The pointer is typed so that the calls resolve to the readers taking a data set pointer; the
    // result is the same as for an absent field.
    const db::DataSet *none = nullptr;
    EXPECT_EQ(fields::num(none, "S_SL"), 0);
    EXPECT_EQ(fields::text(none, "Hpbh"), QString());
    EXPECT_FALSE(fields::flag(none, "StopUse"));
}

// Before an edit the old text equals the current one. During the edit text() shows H099 while
// oldText still gives H002, and oldFlag stays true though StopUse was set to false.
TEST(FieldValues, OldValuesAreTheRowsAsRead)
{
    db::ClientDataSet ds;
    ds.SetData(dbtest::goodsPacket());
    ds.Next();  // H002, StopUse set
    EXPECT_EQ(fields::oldText(ds, "Hpbh"), QStringLiteral("H002"));
    ds.Edit();
    ds.FieldByName(QStringLiteral("Hpbh")).setAsString(QStringLiteral("H099"));
    ds.FieldByName(QStringLiteral("StopUse")).setAsBoolean(false);
    EXPECT_EQ(fields::text(ds, "Hpbh"), QStringLiteral("H099"));
    EXPECT_EQ(fields::oldText(ds, "Hpbh"), QStringLiteral("H002"));
    EXPECT_TRUE(fields::oldFlag(ds, "StopUse"));
    EXPECT_EQ(fields::oldText(ds, "NoSuchField"), QString());
}

// textFlag reads a switch stored in a text column. Blank text, 0 and false in any case are off; 1
// and yes are on, even with spaces around them.
TEST(FieldValues, BitsKeptAsText)
{
    db::ClientDataSet ds;
    ds.SetData(dbtest::goodsPacket());
    ds.Edit();
    const std::pair<const char *, bool> cases[] = {{"1", true}, {" yes ", true}, {"0", false},   {"false", false},
                                                   {"FALSE", false}, {" ", false},   {"", false}};
    for (const auto &[text, on] : cases) {
        SCOPED_TRACE(text);
        ds.FieldByName(QStringLiteral("Key_")).setAsString(QString::fromUtf8(text));
        EXPECT_EQ(fields::textFlag(ds, "Key_"), on);
    }
    // The third argument is the answer for a column that does not exist. A column that exists but
    // holds NULL is off even when that argument is true.
    ds.FieldByName(QStringLiteral("Key_")).setValue(db::Variant());
    EXPECT_FALSE(fields::textFlag(ds, "Key_", true));
    EXPECT_TRUE(fields::textFlag(ds, "NoSuchField", true));
    EXPECT_FALSE(fields::textFlag(ds, "NoSuchField"));
}

// The second argument may be a C string or a QString. same compares whole texts, so PDBill does
// not equal PDBillMx although it is its beginning; startsWith is the test for that.
TEST(FieldValues, TextComparisonsIgnoreCase)
{
    EXPECT_TRUE(fields::same(QStringLiteral("ItemBh"), "ITEMBH"));
    EXPECT_TRUE(fields::same(QStringLiteral("pdbill"), QStringLiteral("PDBill")));
    EXPECT_FALSE(fields::same(QStringLiteral("PDBill"), "PDBillMx"));
    EXPECT_TRUE(fields::startsWith(QStringLiteral("xsmx"), "XS"));
    EXPECT_FALSE(fields::startsWith(QStringLiteral("JHOrder"), "XS"));
}

}  // namespace
