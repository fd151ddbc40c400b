/*
 * Pins the text helpers to literal inputs and results in three groups that share no state:
 * delimited lists, string scanning, and SQL literals. Empty, out-of-range and null inputs stand
 * beside the normal ones, so a change to such an edge shows up as a failed line. Only the
 * class-name checks need a Qt application, because they build a widget.
 */
#include "core/QmPubUtilsText.h"
#include "core/TestApp.h"

#include <QWidget>
#include <gtest/gtest.h>

TEST(PubUtilsText, SemicolonLists)
{
    // A word may match just the end of an item: b is found because ab ends with it, while c fails
    // because d follows it.
    EXPECT_TRUE(InSemicolonList(QStringLiteral("ab;cd"), QStringLiteral("b")));
    EXPECT_TRUE(InSemicolonList(QStringLiteral("ab;CD"), QStringLiteral("cd")));
    EXPECT_FALSE(InSemicolonList(QStringLiteral("ab;cd"), QStringLiteral("c")));
    EXPECT_FALSE(InSemicolonList(QString(), QString()));
    EXPECT_TRUE(InSemicolonListAny(QStringLiteral("Kh;Gys"), {QStringLiteral("x"), QStringLiteral("GYS")}));
    EXPECT_FALSE(InSemicolonListAny(QString(), {QString()}));

    // Every value must begin with one of the prefixes. In the third case 0101 fits 01, but 1
    // begins with neither 01 nor 0, so the whole list fails.
    EXPECT_TRUE(MatchPrefixList(QStringLiteral("01;02"), QStringLiteral("0101; 0203")));
    EXPECT_FALSE(MatchPrefixList(QStringLiteral("01"), QStringLiteral("0101;0201")));
    EXPECT_FALSE(MatchPrefixList(QStringLiteral("01;0"), QStringLiteral("0101;1")));
    EXPECT_FALSE(MatchPrefixList(QString(), QStringLiteral("0101")));

    // Indexes start at 0 and empty items keep their place, which makes d item 3.
    EXPECT_EQ(GetListItem(QStringLiteral("a;b;;d"), 2), QString());
    EXPECT_EQ(GetListItem(QStringLiteral("a;b;;d"), 3), QStringLiteral("d"));
    EXPECT_EQ(GetListItem(QStringLiteral("a;b"), 2), QString());
    EXPECT_EQ(GetListItem(QStringLiteral("a;b"), -1), QString());
    // A negative index counts from the end here, whereas GetListItem answers it with an empty
    // string.
    EXPECT_EQ(GetDelimitedItem(QStringLiteral("a,b,c"), -1, u','), QStringLiteral("c"));
    EXPECT_EQ(GetDelimitedItem(QStringLiteral("a,b,c"), 5, u','), QString());
    EXPECT_EQ(GetDelimitedItem(QStringLiteral("a,b,c"), -5, u','), QString());
    EXPECT_TRUE(CreateListFromText(QString(), u';').isEmpty());

    QStringList pieces;
    // The separator matches in either case, and the one at the end adds no empty piece.
    SplitByText(QStringLiteral("a AND b and c and "), QStringLiteral(" and "), &pieces);
    EXPECT_EQ(pieces, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    // pieces still holds three entries, so this proves that old content is dropped, not appended
    // to.
    SplitByText(QString(), QStringLiteral(","), &pieces);
    EXPECT_TRUE(pieces.isEmpty());
    SplitByText(QStringLiteral("x"), QStringLiteral(","), nullptr);
}

TEST(PubUtilsText, StringHelpers)
{
    EXPECT_EQ(AddWithSep(QString(), QStringLiteral("A"), QStringLiteral(";")), QStringLiteral("A"));
    EXPECT_EQ(AddWithSep(QStringLiteral("X"), QString(), QStringLiteral(";")), QStringLiteral("X"));
    EXPECT_EQ(AddWithSep(QStringLiteral("X"), QStringLiteral("A"), QStringLiteral(" and ")), QStringLiteral("X and A"));
    EXPECT_EQ(JoinNonEmpty({QString(), QStringLiteral("a"), QString(), QStringLiteral("b")}, QStringLiteral(",")),
              QStringLiteral("a,b"));
    EXPECT_EQ(CountOccurrences(QStringLiteral("ab"), QStringLiteral("xabyABz")), 2);
    // Occurrences do not overlap.
    EXPECT_EQ(CountOccurrences(QStringLiteral("aa"), QStringLiteral("aaaa")), 2);
    // After the first match only ba is left, so the overlapping aba does not count.
    EXPECT_EQ(CountOccurrences(QStringLiteral("aba"), QStringLiteral("ababa")), 1);
    EXPECT_EQ(CountOccurrences(QStringLiteral("x"), QString()), 0);
    // Positions start at 1: the letter a stands at 2, 4 and 6.
    EXPECT_EQ(PosNth(QStringLiteral("a"), QStringLiteral("banana"), 2), 4);
    EXPECT_EQ(PosNth(QStringLiteral("a"), QStringLiteral("banana"), 4), 6);
    EXPECT_EQ(PosNth(QStringLiteral("aa"), QStringLiteral("aaaa"), 2), 3);
    EXPECT_EQ(PosNth(QStringLiteral("aa"), QStringLiteral("aaaa"), 3), 0);
    EXPECT_EQ(StrBeforeDot(QStringLiteral("Hpdan.Hpmc")), QStringLiteral("Hpdan"));
    EXPECT_EQ(StrBeforeDot(QStringLiteral(".x")), QStringLiteral(".x"));
    EXPECT_EQ(StrAfterDot(QStringLiteral("a.b.c")), QStringLiteral("b.c"));
    EXPECT_EQ(StrAfterDot(QStringLiteral("abc")), QStringLiteral("abc"));
    // The ideographic space U+3000 is trimmed like a blank; the blank between the letters stays.
    EXPECT_EQ(TrimAll(QStringLiteral("\u3000 a b\u3000 ")), QStringLiteral("a b"));
    EXPECT_EQ(RemoveSpaces(QStringLiteral(" a\u3000b c ")), QStringLiteral("abc"));
    // Only ASCII letters are raised.
    EXPECT_EQ(UpperStr(QStringLiteral("abcä")), QStringLiteral("ABCä"));
    EXPECT_EQ(StripFileNameChars(QStringLiteral("a\"*/:<>?\\|b")), QStringLiteral("ab"));
    EXPECT_TRUE(HasWideChar(QStringLiteral("a中")));
    EXPECT_FALSE(HasWideChar(QStringLiteral("abc")));

    // NextToken moves pos past the token it returns, so the calls must share the variable. A run
    // of separators such as a comma and a blank gives no empty token.
    int pos = 1;
    const QString text = QStringLiteral("  Hpdan, Hpmc\r\nSl");
    EXPECT_EQ(NextToken(text, pos), QStringLiteral("Hpdan"));
    EXPECT_EQ(NextToken(text, pos), QStringLiteral("Hpmc"));
    EXPECT_EQ(NextToken(text, pos), QStringLiteral("Sl"));
    EXPECT_EQ(NextToken(text, pos), QString());

    const QString g1 = NewGuid();
    // 36 characters of hyphenated GUID plus the two braces.
    EXPECT_EQ(g1.size(), 38);
    EXPECT_TRUE(g1.startsWith(u'{') && g1.endsWith(u'}'));
    EXPECT_NE(NewGuid(), g1);

    // Qt aborts when a QWidget is built before the application object exists.
    ensureTestApp();
    QWidget w;
    EXPECT_TRUE(InheritsFromName(&w, QStringLiteral("qwidget")));
    EXPECT_TRUE(InheritsFromName(&w, QStringLiteral("QObject")));
    EXPECT_FALSE(InheritsFromName(&w, QStringLiteral("QDialog")));
    EXPECT_FALSE(InheritsFromName(nullptr, QStringLiteral("QObject")));
}

TEST(PubUtilsText, SqlLiterals)
{
    EXPECT_EQ(SQLQuote(QStringLiteral("O'Brien")), QStringLiteral("'O''Brien'"));
    // Two quotes double to four, and the enclosing pair makes six.
    EXPECT_EQ(SQLQuote(QStringLiteral("''")), QStringLiteral("''''''"));
    EXPECT_EQ(SQLQuote(QString()), QStringLiteral("''"));
    EXPECT_EQ(QuoteStrWith(QStringLiteral("a'b"), u'\''), QStringLiteral("'a''b'"));
    EXPECT_EQ(QuoteStrWith(QStringLiteral("Table"), u'['), QStringLiteral("[Table]"));
    EXPECT_EQ(QuoteStrWith(QStringLiteral("a\"b"), u'"'), QStringLiteral("\"a\"\"b\""));
    EXPECT_EQ(Parenthesize(QString()), QString());

    struct Case
    {
        const char *values, *op, *expected;
    };
    // A list gives one comparison per item, joined by or in parentheses; a single value stays
    // bare, and an empty operator means equals.
    const Case cases[] = {
        {"01;02", "LikeLeft", "(Ckbh Like '01%' or Ckbh Like '02%')"},
        {"01", "like", "Ckbh Like '%01%'"},
        {"O'B", "", "Ckbh='O''B'"},
        {"5;6", ">=", "(Ckbh>='5' or Ckbh>='6')"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BuildLikeFilter(QStringLiteral("Ckbh"), QString::fromUtf8(c.values), QString::fromUtf8(c.op)),
                  QString::fromUtf8(c.expected));
}
