/*
 * Checks the copying of rows and numbered columns between datasets, along with small helpers for
 * field values, field lookup and query parameters. The copy tests share a source holding H1 and H2
 * and a destination holding just H2, so one key leads to an update and the other to an append. A
 * copy works from the source's current row or from all its rows, and must leave the destination
 * posted, with its event handlers silent during the copy and in place after it.
 */
#include "core/QmPubUtilsData.h"

#include "platform/db/ClientDataSet.h"
#include "platform/db/Field.h"

#include <gtest/gtest.h>

namespace {

db::FieldDef def(const char *name, db::FieldType type = db::FieldType::String, bool readOnly = false)
{
    db::FieldDef f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.size = 40;
    f.readOnly = readOnly;
    return f;
}

// Source lines and a destination with an extra column, both keyed on Hpbh.
class CopyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db::DataPacket s;
        // Calc is read-only here but writable in the destination, so a copy that skips it does so
        // because of the source's flag.
        s.fields = {def("IdenCol", db::FieldType::Integer), def("Hpbh"), def("Hpmc"), def("Price", db::FieldType::Float),
                    def("Calc", db::FieldType::String, true), def("Memo")};
        s.rows = {{db::Variant(1), db::Variant("H1"), db::Variant("衬衫"), db::Variant(10.5), db::Variant("c"), db::Variant("m1")},
                  {db::Variant(2), db::Variant("H2"), db::Variant("帽子"), db::Variant(3.0), db::Variant("c"), db::Variant("m2")}};
        source.SetData(s);
        source.Open();

        db::DataPacket d;
        d.fields = {def("IdenCol", db::FieldType::Integer), def("Hpbh"), def("Hpmc"), def("Price", db::FieldType::Float),
                    def("Calc"), def("Memo"), def("Only")};
        // IdenCol is 7 here and 2 in the source row with the same key, which shows whether a copy
        // overwrites it.
        d.rows = {{db::Variant(7), db::Variant("H2"), db::Variant("旧"), db::Variant(1.0), db::Variant(), db::Variant("old"), db::Variant("x")}};
        dest.SetData(d);
        dest.Open();
    }

    db::ClientDataSet source, dest;
};

} // namespace

TEST_F(CopyTest, OneRowByKeyUpdatesOrAppendsWithoutEvents)
{
    int changes = 0;
    dest.FieldByName(QStringLiteral("Hpmc")).OnChange = [&changes](db::Field &) { ++changes; };
    source.Last(); // H2 exists in dest
    // The three texts name the key, the fields never to copy and the fields to fill in new rows
    // alone. H2 is found by its key, so Hpmc changes from 旧 to 帽子 while Price and Memo keep their
    // old values.
    CopyDataSetRecord(source, dest, QStringLiteral("Hpbh"), QStringLiteral("Price"), QStringLiteral("Memo"));
    EXPECT_EQ(dest.RecordCount(), 1);
    EXPECT_EQ(dest.FieldByName(QStringLiteral("Hpmc")).asString(), QStringLiteral("帽子"));
    EXPECT_EQ(dest.FieldByName(QStringLiteral("Price")).asFloat(), 1.0);          // excepted
    EXPECT_EQ(dest.FieldByName(QStringLiteral("Memo")).asString(), QStringLiteral("old")); // new rows only
    EXPECT_TRUE(dest.FieldByName(QStringLiteral("Calc")).isNull());                // read-only in source
    EXPECT_EQ(dest.FieldByName(QStringLiteral("IdenCol")).asInteger(), 7);
    EXPECT_EQ(changes, 0);
    // The handler was silent during the copy, but must still be attached for later edits.
    EXPECT_TRUE(static_cast<bool>(dest.FieldByName(QStringLiteral("Hpmc")).OnChange));
    EXPECT_EQ(dest.State(), db::DataSetState::Browse);

    source.First(); // H1 is new
    // H1 is not in the destination and is appended, so Memo is now filled with m1, and Price is
    // copied because nothing is excepted. The new row is current afterwards, which the field
    // checks below depend on.
    CopyDataSetRecord(source, dest, QStringLiteral("Hpbh"), {}, QStringLiteral("Memo"));
    EXPECT_EQ(dest.RecordCount(), 2);
    EXPECT_EQ(dest.FieldByName(QStringLiteral("Hpbh")).asString(), QStringLiteral("H1"));
    EXPECT_EQ(dest.FieldByName(QStringLiteral("Memo")).asString(), QStringLiteral("m1"));
    EXPECT_EQ(dest.FieldByName(QStringLiteral("Price")).asFloat(), 10.5);
}

TEST_F(CopyTest, AllRowsAndHelpers)
{
    int afterPosts = 0;
    dest.AfterPost = [&afterPosts](db::DataSet &) { ++afterPosts; };
    CopyDataSetRecords(source, dest, QStringLiteral("Hpbh"), {}, {});
    EXPECT_EQ(afterPosts, 0);
    EXPECT_TRUE(static_cast<bool>(dest.AfterPost));
    EXPECT_EQ(dest.RecordCount(), 2);
    // The cursor is on the first row after the copy, not on the appended H1.
    EXPECT_EQ(dest.RecNo(), 1);
    // Values are joined in the destination's row order, H2 before H1, the reverse of the source.
    EXPECT_EQ(JoinFieldValues(dest.FieldByName(QStringLiteral("Hpmc")), QStringLiteral(";")), QStringLiteral("帽子;衬衫"));

    QStringList codes, names;
    // Both lists are filled in one pass order, so equal indexes belong to the same source row.
    DataSetToStrings(source, &codes, QStringLiteral("Hpbh"), &names, QStringLiteral("Hpmc"));
    EXPECT_EQ(codes, (QStringList{QStringLiteral("H1"), QStringLiteral("H2")}));
    EXPECT_EQ(names, (QStringList{QStringLiteral("衬衫"), QStringLiteral("帽子")}));

    // Names are tried in turn, with blanks trimmed and case ignored, so the missing Nope is passed
    // over and " only " finds Only.
    EXPECT_EQ(FindFirstField(dest, {QStringLiteral("Nope"), QStringLiteral(" only ")}), dest.FindField(QStringLiteral("Only")));
    EXPECT_EQ(FindFirstField(dest, {QStringLiteral("Nope")}), nullptr);

    db::ClientDataSet empty;
    empty.FieldDefs = {def("Hpbh")};
    empty.CreateDataSet();
    // An empty source has no current row to copy, so both calls must leave the destination's two
    // rows alone.
    CopyDataSetRecords(empty, dest, QStringLiteral("Hpbh"), {}, {});
    CopyDataSetRecord(empty, dest, QStringLiteral("Hpbh"), {}, {});
    EXPECT_EQ(dest.RecordCount(), 2);
}

TEST(CopyNumbered, SuffixesAndLeadingZeros)
{
    db::ClientDataSet s, d;
    // Suffixes are compared as numbers: Memo2 goes to Bz02 and Memo03 to Bz3, while the bare Memo
    // pairs with the bare Bz.
    s.FieldDefs = {def("Memo"), def("Memo2"), def("Memo03"), def("Memo10")};
    s.CreateDataSet();
    s.Append();
    s.FieldByName(QStringLiteral("Memo")).setAsString(QStringLiteral("a"));
    s.FieldByName(QStringLiteral("Memo2")).setAsString(QStringLiteral("b"));
    s.FieldByName(QStringLiteral("Memo03")).setAsString(QStringLiteral("c"));
    s.FieldByName(QStringLiteral("Memo10")).setAsString(QStringLiteral("j"));
    s.Post();
    d.FieldDefs = {def("Bz"), def("Bz02"), def("Bz3"), def("Bz10"), def("Bz4")};
    d.CreateDataSet();
    d.Append();
    // The values go into the record being appended, so the call belongs between Append() and
    // Post().
    CopyNumberedFields(s, QStringLiteral("Memo"), d, QStringLiteral("Bz"));
    d.Post();
    EXPECT_EQ(d.FieldByName(QStringLiteral("Bz")).asString(), QStringLiteral("a"));
    EXPECT_EQ(d.FieldByName(QStringLiteral("Bz02")).asString(), QStringLiteral("b"));
    EXPECT_EQ(d.FieldByName(QStringLiteral("Bz3")).asString(), QStringLiteral("c"));
    EXPECT_EQ(d.FieldByName(QStringLiteral("Bz10")).asString(), QStringLiteral("j"));
    // There is no Memo4, so Bz4 stays null.
    EXPECT_TRUE(d.FieldByName(QStringLiteral("Bz4")).isNull());
}

TEST(VarToParams, FillsInOrderAndRefusesTooFewParams)
{
    std::vector<db::Param> params(3);
    VarToParams({db::Variant(1), db::Variant("x")}, params);
    EXPECT_EQ(params[0].value, db::Variant(1));
    EXPECT_EQ(params[1].value, db::Variant("x"));
    // Fewer values than parameters is allowed, and the third one stays null.
    EXPECT_TRUE(params[2].value.isNull());
    std::vector<db::Param> one(1);
    // Two values for one parameter are refused with an exception.
    EXPECT_THROW(VarToParams({db::Variant(1), db::Variant(2)}, one), db::DataSetError);
}
