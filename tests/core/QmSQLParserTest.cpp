/*
 * Feeds SQL text to TQmSQLParser and checks how it is cut into select, where, group by, having and
 * order by parts, and how the text is put together again. One test runs a table of statements, one
 * edits single parts and reads the whole text afterwards, one replaces the text of a parser that
 * is already filled. Parts keep the spelling and inner line breaks of their source, while a
 * rebuild joins them with CR LF.
 */
#include <gtest/gtest.h>

#include "core/QmSQLParser.h"

namespace {

struct ParseCase {
    const char *sql;
    const char *select, *where, *groupBy, *having, *orderBy, *table;
};

}  // namespace

TEST(QmSQLParser, SplitsIntoParts)
{
    // A part the statement lacks is expected as an empty string. The table name is the word after
    // the outer From, so the last row expects "(Select", bracket included.
    const ParseCase cases[] = {
        {"Select a, b From Hpdan h Where a=1 Order By b", "Select a, b From Hpdan h", "Where a=1", "", "", "Order By b", "Hpdan"},
        {"select a\r\nfrom Hpdan\r\nwhere a=1\r\norder by b desc", "select a\r\nfrom Hpdan", "where a=1", "", "", "order by b desc", "Hpdan"},
        {"Select Hpbh,Sum(S_SL) From KcCur Group By Hpbh Having Sum(S_SL)>0 Order By Hpbh",
         "Select Hpbh,Sum(S_SL) From KcCur", "", "Group By Hpbh", "Having Sum(S_SL)>0", "Order By Hpbh", "KcCur"},
        // A sub-query keeps its own WHERE inside the outer WHERE part.
        {"Select * From Khdan Where ItemBh in (Select ItemBh From BillXS Where BillDate>'2026-01-01') and StopUse=0",
         "Select * From Khdan", "Where ItemBh in (Select ItemBh From BillXS Where BillDate>'2026-01-01') and StopUse=0", "", "", "",
         "Khdan"},
        // Keywords on their own lines or after a tab are still keywords.
        {"Select *\tFrom Ckdan\tWhere\tStopUse=0\n\tOrder\tBy Ckbh", "Select *\tFrom Ckdan", "Where\tStopUse=0", "", "",
         "Order\tBy Ckbh", "Ckdan"},
        {"Select Count(*) From (Select a From t Where b=1) x", "Select Count(*) From (Select a From t Where b=1) x", "", "", "", "",
         "(Select"},
    };
    for (const ParseCase &c : cases) {
        TQmSQLParser p(QString::fromUtf8(c.sql));
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(p.SQLSelect(), QString::fromUtf8(c.select));
        EXPECT_EQ(p.SQLWhere(), QString::fromUtf8(c.where));
        EXPECT_EQ(p.SQLGroupBy(), QString::fromUtf8(c.groupBy));
        EXPECT_EQ(p.SQLHaving(), QString::fromUtf8(c.having));
        EXPECT_EQ(p.SQLOrderBy(), QString::fromUtf8(c.orderBy));
        EXPECT_EQ(p.FromTableName, QString::fromUtf8(c.table));
    }
}

TEST(QmSQLParser, RebuildsAfterEachPartWithCrLf)
{
    TQmSQLParser p(QStringLiteral("Select a From Hpdan Order By a"));
    // There is no WHERE part yet, so the add supplies the keyword; the second add finds one and
    // joins its condition with " and ".
    p.SQLWhereAdd(QStringLiteral("StopUse=0"));
    EXPECT_EQ(p.SQLWhere(), QStringLiteral("WHERE StopUse=0"));
    EXPECT_EQ(p.SQLText(), QStringLiteral("Select a From Hpdan\r\nWHERE StopUse=0\r\nOrder By a"));
    p.SQLWhereAdd(QStringLiteral("Hpbh like 'A%'"));
    EXPECT_EQ(p.SQLWhere(), QStringLiteral("WHERE StopUse=0 and Hpbh like 'A%'"));
    p.setSQLWhere(QStringLiteral("  where x=1 "));
    EXPECT_EQ(p.SQLWhere(), QStringLiteral("where x=1"));
    // An empty Order By drops out of the rebuilt text without leaving a blank line.
    p.setSQLOrderBy(QString());
    p.setSQLGroupBy(QStringLiteral("Group By a"));
    p.setSQLHaving(QStringLiteral("Having Count(*)>1"));
    EXPECT_EQ(p.SQLText(), QStringLiteral("Select a From Hpdan\r\nwhere x=1\r\nGroup By a\r\nHaving Count(*)>1"));
    // The rebuilt text parses back into the same parts.
    TQmSQLParser q(p.SQLText());
    EXPECT_EQ(q.SQLWhere(), p.SQLWhere());
    EXPECT_EQ(q.SQLHaving(), p.SQLHaving());
}

TEST(QmSQLParser, NonSelectKeepsPartsAndTableNameSticks)
{
    TQmSQLParser p(QStringLiteral("Select * From Hpdan Where a=1"));
    p.setSQLText(QStringLiteral("Execute GetStruField 'x'"));
    EXPECT_EQ(p.SQLWhere(), QStringLiteral("Where a=1"));
    // A new Select replaces the parts, so the old Where goes, but FromTableName keeps the first
    // table, Hpdan, though the text now reads Khdan.
    p.setSQLText(QStringLiteral("   Select * From Khdan"));
    EXPECT_EQ(p.SQLText(), QStringLiteral("Select * From Khdan"));
    EXPECT_EQ(p.SQLWhere(), QString());
    EXPECT_EQ(p.FromTableName, QStringLiteral("Hpdan"));
}
