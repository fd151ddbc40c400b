/*
 * Checks which rows of an in-memory data set a filter lets through, in what order an index shows
 * them, and where the cursor ends up after either changes. Most tests load the goods packet, set a
 * filter or index, and compare the Hpbh codes from column with a comma-separated list. Filter text
 * takes effect only while filtering is switched on, and an index must be added before it is
 * selected by name. Failed settings are expected to throw and leave the former filter or order in
 * force.
 */
#include <gtest/gtest.h>

#include "DbFixture.h"

using namespace db;
using dbtest::column;

namespace {

// Empty parts are skipped so that an empty string gives an empty list, not a list holding one
// empty code.
QStringList list(const char *csv)
{
    return QString::fromUtf8(csv).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

struct FilterCase {
    const char *filter;
    const char *expected;  // Hpbh of the rows that pass, in order
};

}  // namespace

// One data set serves all the cases with filtering left on, so each setFilter must rebuild the
// view from all six rows, not narrow the previous one.
TEST(ClientDataSetFilter, ExpressionsSelectTheExpectedRows)
{
    // NULL matches only a test against null: X100 fails S_SL = 0, Key_ <> 'A01*', not like 'b%'
    // and even S_SL = J_JE, where both sides are NULL. A trailing star compares the beginning, so
    // 'A01*' takes A01 and A01001. In a like pattern an underscore stands for one character, so
    // '_x' finds the stored %x. A doubled quote is one quote, and a blank filter passes
    // everything. The date range excludes its upper end, dropping H004 on 2026-02-02.
    const FilterCase cases[] = {
        {"Hpbh = 'H001'", "H001"},
        {"hpbh='h001'", "H001"},
        {"S_SL > 4", "H001,H002,H010"},
        {"S_SL >= 5 and StopUse = false", "H001,H010"},
        {"StopUse = true or S_SL = 0", "H002,h003"},
        {"not (S_SL > 4) and S_SL <> null", "h003,H004"},
        {"Key_ = null", "h003,X100"},
        {"Key_ is null", "h003,X100"},
        {"Key_ <> null", "H001,H002,H004,H010"},
        {"Key_ = 'A01*'", "H001,H002"},
        {"Key_ <> 'A01*'", "H004,H010"},
        {"HpName like '%SHIRT%'", "H002"},
        {"HpName like 'blue%'", "H002,h003"},
        {"HpName like '__衬衫'", "H001"},
        {"Key_ like '_x'", "H010"},
        {"HpName not like 'b%'", "H001,H004,H010"},
        {"HpName = 'O''Brien coat'", "H004"},
        {"HpName = '绿色_帽子'", "H010"},
        {"J_JE >= 50.5", "H001,H002,H010"},
        {"BillDate >= '2026-01-06' and BillDate < '2026-02-02'", "H002,h003"},
        {"S_SL = J_JE", "h003"},
        {"(Hpbh = 'H001' or Hpbh = 'H002') and StopUse = true", "H002"},
        {"Hpbh > 'H002'", "h003,H004,H010,X100"},
        {"IdenCol <= 2 or IdenCol = -1", "H001,H002"},
        {"30 = J_JE", "H004"},
        {"  ", "H001,H002,h003,H004,H010,X100"},
    };
    ClientDataSet ds;
    ds.SetData(dbtest::goodsPacket());
    ds.setFiltered(true);
    for (const FilterCase &c : cases) {
        ds.setFilter(QString::fromUtf8(c.filter));
        EXPECT_EQ(column(ds), list(c.expected)) << c.filter;
        EXPECT_EQ(ds.RecordCount(), list(c.expected).size()) << c.filter;
    }
}

// The 20000 terms Z0 to Z19999 match nothing, so H004 passes only if the last term is reached.
// Length must not be taken for depth: this flat chain is accepted, while 5000 nested parentheses
// are refused in the bad filter test.
TEST(ClientDataSetFilter, LongChainsOfConditions)
{
    ClientDataSet ds;
    ds.SetData(dbtest::goodsPacket());
    QStringList terms;
    for (int i = 0; i < 20000; ++i)
        terms << QStringLiteral("Hpbh = 'Z%1'").arg(i);
    terms << QStringLiteral("Hpbh = 'H004'");
    ds.setFilter(terms.join(QStringLiteral(" or ")));
    ds.setFiltered(true);
    EXPECT_EQ(column(ds), list("H004"));
}

TEST(ClientDataSetFilter, PartialCompareCanBeSwitchedOff)
{
    ClientDataSet ds;
    ds.SetData(dbtest::goodsPacket());
    // With partial compare off the star is an ordinary character, and no Key_ is literally A01*.
    ds.setFilterOptions({true, true});
    ds.setFilter(QStringLiteral("Key_ = 'A01*'"));
    ds.setFiltered(true);
    EXPECT_EQ(ds.RecordCount(), 0);
    // Options are changed on a live filter. Now h001 no longer equals the stored H001, so the
    // count is 0 again, this time because of case.
    ds.setFilterOptions({false, false});
    ds.setFilter(QStringLiteral("hpbh = 'h001'"));
    EXPECT_EQ(ds.RecordCount(), 0) << "case-sensitive";
}

TEST(ClientDataSetFilter, BadFilterIsRefusedAndKeepsTheOldOne)
{
    ClientDataSet ds;
    ds.SetData(dbtest::goodsPacket());
    ds.setFilter(QStringLiteral("StopUse = true"));
    ds.setFiltered(true);
    // Both texts are well formed and name a real field; it is the nesting, 5000 levels each, that
    // must end in a DataSetError.
    const QString deep = QString(5000, QLatin1Char('(')) + QStringLiteral("Hpbh = 'a'") + QString(5000, QLatin1Char(')'));
    const QString notNot = QStringLiteral("not ").repeated(5000) + QStringLiteral("Hpbh = 'a'");
    // Covers a missing operand, an unknown field, an unclosed quote, an unclosed parenthesis, a
    // dangling and, an unknown operator and a missing one, then the two deep texts. After each,
    // both the filter text and the visible row must be unchanged, which shows that a refused
    // filter leaves nothing half applied.
    for (const QString &bad : {QStringLiteral("Hpbh ="), QStringLiteral("Nope = 1"), QStringLiteral("Hpbh = 'abc"), QStringLiteral("(Hpbh = 'a'"),
                               QStringLiteral("Hpbh = 'a' and"), QStringLiteral("Hpbh # 1"), QStringLiteral("Hpbh 'a'"), deep, notNot}) {
        EXPECT_THROW(ds.setFilter(bad), DataSetError) << bad.left(40).toStdString();
        EXPECT_EQ(ds.Filter(), QStringLiteral("StopUse = true"));
        EXPECT_EQ(column(ds), list("H002")) << bad.left(40).toStdString();
    }
}

TEST(ClientDataSetFilter, FilterAndPositionAfterSwitching)
{
    ClientDataSet ds;
    ds.SetData(dbtest::goodsPacket());
    // H010 has S_SL 7, so it passes the first filter and stays current. It fails the second,
    // StopUse = true, and the cursor goes to H002, the one row left.
    ds.Locate(QStringLiteral("Hpbh"), Variant("H010"));
    ds.setFilter(QStringLiteral("S_SL > 4"));
    ds.setFiltered(true);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Hpbh")).asString(), QStringLiteral("H010")) << "the current row stays when it passes";
    ds.setFilter(QStringLiteral("StopUse = true"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Hpbh")).asString(), QStringLiteral("H002"));
    // Switching filtering off keeps the text, so switching it on again below hides all but H002
    // without another setFilter.
    ds.setFiltered(false);
    EXPECT_EQ(ds.RecordCount(), 6);
    // An edit that takes the row out of the filter hides it on post.
    ds.setFiltered(true);
    // The current row is H002, the only one in view; clearing its flag leaves nothing that passes,
    // so the view becomes empty on Post.
    ds.Edit();
    ds.FieldByName(QStringLiteral("StopUse")).setAsBoolean(false);
    ds.Post();
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_TRUE(ds.IsEmpty());
}

// An index to add and select, with the Hpbh codes in the order the view must then show.
struct SortCase {
    IndexDef index;
    const char *expected;
};

TEST(ClientDataSetSort, IndexesOrderTheView)
{
    // NULL sorts lowest: X100 comes first ascending and last descending. Mixed sorts StopUse
    // upwards and S_SL downwards, giving 10, 7, 2.5, 0 among the false rows before H002; its s_sl
    // shows that the descending list ignores case. Stable has ties on StopUse, which keep packet
    // order. ByCode and ByCodeCi expect the same result, with h003 between H002 and H004; a plain
    // code point order would put it after X100.
    const SortCase cases[] = {
        {{QStringLiteral("ByCode"), QStringLiteral("Hpbh"), {}, false, false}, "H001,H002,h003,H004,H010,X100"},
        {{QStringLiteral("ByCodeCi"), QStringLiteral("Hpbh"), {}, true, false}, "H001,H002,h003,H004,H010,X100"},
        {{QStringLiteral("Mixed"), QStringLiteral("StopUse;S_SL"), QStringLiteral("s_sl"), true, false}, "X100,H001,H010,H004,h003,H002"},
        {{QStringLiteral("Stable"), QStringLiteral("StopUse"), {}, true, false}, "X100,H001,h003,H004,H010,H002"},
        {{QStringLiteral("AllDesc"), QStringLiteral("J_JE"), {}, true, true}, "H001,H010,H002,H004,h003,X100"},
        {{QStringLiteral("Date"), QStringLiteral("BillDate;Hpbh"), QStringLiteral("BillDate"), true, false}, "H010,H004,h003,H002,H001,X100"},
    };
    ClientDataSet ds;
    ds.SetData(dbtest::goodsPacket());
    for (const SortCase &c : cases) {
        ds.AddIndex(c.index);
        ds.setIndexName(c.index.name);
        EXPECT_EQ(column(ds), list(c.expected)) << c.index.name.toStdString();
    }
    // Sorting by field names replaces the named index, so IndexName becomes empty. The two leading
    // empty strings are the NULL keys of h003 and X100.
    ds.setIndexFieldNames(QStringLiteral("Key_;Hpbh"));
    EXPECT_TRUE(ds.IndexName().isEmpty());
    EXPECT_EQ(column(ds, "Key_"), QStringList({QString(), QString(), QStringLiteral("%x"), QStringLiteral("A01"), QStringLiteral("A01001"), QStringLiteral("B02")}));
    // An unknown field throws, and the earlier field list stays in place.
    EXPECT_THROW(ds.setIndexFieldNames(QStringLiteral("Nope")), DataSetError);
    EXPECT_EQ(ds.IndexFieldNames(), QStringLiteral("Key_;Hpbh"));
}

// The expected order follows the readings a, hong, lan, li, wang, zhang. By code point 张三 would
// come first and 阿明 last, so the test fails if texts are compared by character value.
TEST(ClientDataSetSort, ChineseTextsSortByPinyin)
{
    ClientDataSet ds;
    DataPacket p;
    p.fields = {dbtest::fieldDef("ItemName", FieldType::WideString, 40)};
    for (const char *n : {"张三", "李四", "王五", "阿明", "红色衬衫", "蓝色"})
        p.rows.push_back({Variant(n)});
    ds.SetData(p);
    ds.AddIndex({QStringLiteral("ByName"), QStringLiteral("ItemName"), {}, true, false});
    ds.setIndexName(QStringLiteral("ByName"));
    EXPECT_EQ(column(ds, "ItemName"), QString::fromUtf8("阿明,红色衬衫,蓝色,李四,王五,张三").split(QLatin1Char(',')));
}

TEST(ClientDataSetSort, PostedRowsTakeTheirPlaceAndBookmarksSurvive)
{
    ClientDataSet ds;
    ds.SetData(dbtest::goodsPacket());
    ds.AddIndex({QStringLiteral("BySL"), QStringLiteral("S_SL"), QStringLiteral("S_SL"), true, false});
    ds.setIndexName(QStringLiteral("BySL"));
    EXPECT_EQ(column(ds), list("H001,H010,H002,H004,h003,X100"));
    ds.Locate(QStringLiteral("Hpbh"), Variant("h003"));
    // Taken while h003 is fifth in the view. It must still find that row after the row moves,
    // another is added and the index is dropped, so a bookmark has to name the row and not its
    // position.
    const Bookmark bm = ds.GetBookmark();
    ds.Edit();
    // The new value 8 falls between 10 and 7 in the descending order, which makes the row second.
    ds.FieldByName(QStringLiteral("S_SL")).setAsFloat(8);
    ds.Post();
    EXPECT_EQ(ds.RecNo(), 2) << "the cursor follows the row to its place";
    EXPECT_EQ(column(ds), list("H001,h003,H010,H002,H004,X100"));
    ds.Append();
    ds.FieldByName(QStringLiteral("Hpbh")).setAsString(QStringLiteral("N1"));
    // With 10, 8 and 7 ahead of it, 6 puts the new row fourth, although Append was used.
    ds.FieldByName(QStringLiteral("S_SL")).setAsFloat(6);
    ds.Post();
    EXPECT_EQ(ds.RecNo(), 4);
    // An empty name removes the sort: the rows return to packet order, with the appended N1 last.
    ds.setIndexName(QString());
    EXPECT_EQ(column(ds), list("H001,H002,h003,H004,H010,X100,N1"));
    ds.GotoBookmark(bm);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Hpbh")).asString(), QStringLiteral("h003"));
}
