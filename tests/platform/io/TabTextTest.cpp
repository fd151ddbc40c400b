/*
 * Checks the parser for tab-separated text: the header row, comment and blank lines, escapes,
 * nulls, and the error for a row of the wrong length.
 */
#include <gtest/gtest.h>

#include "platform/io/TabText.h"

TEST(TabText, ColumnsRowsEscapesAndNulls)
{
    const db::DataPacket p = io::readTabText(QStringLiteral("# comment\r\nObjID\tObjC2052\r\n"
                                                            "A\t第一行#13第二行\r\n"
                                                            "B\t\\N\r\n"
                                                            "\n"
                                                            "C\ttab\\there\\\\ and\\nline\r\n"
                                                            "D\t\r\n"));
    ASSERT_EQ(p.fields.size(), 2);
    EXPECT_EQ(p.fields[1].name, QStringLiteral("ObjC2052"));
    EXPECT_EQ(p.fields[1].type, db::FieldType::WideString);
    ASSERT_EQ(p.rows.size(), 4u);
    // "#13" is no escape and stays as typed.
    EXPECT_EQ(p.rows[0][1].toString(), QStringLiteral("第一行#13第二行"));
    EXPECT_TRUE(p.rows[1][1].isNull());
    EXPECT_EQ(p.rows[2][1].toString(), QStringLiteral("tab\there\\ and\nline"));
    // An empty cell is an empty string; only \N gives NULL.
    EXPECT_FALSE(p.rows[3][1].isNull());
    EXPECT_EQ(p.rows[3][1].toString(), QString());
    // The size is that of the longest text after unescaping: 18 characters here, against 9 in the
    // first row.
    EXPECT_EQ(p.fields[1].size, int(QStringLiteral("tab\there\\ and\nline").size()));
}

TEST(TabText, WrongCellCountNamesTheLine)
{
    try {
        io::readTabText(QStringLiteral("a\tb\n1\t2\n3\n"));
        FAIL() << "a short row was accepted";
    } catch (const io::TabTextError &e) {
        EXPECT_STREQ(e.what(), "line 3: 1 values for 2 columns");
    }
}
