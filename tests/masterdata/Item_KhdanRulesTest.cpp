/*
 * Checks the customer rules that work on plain values: the prefix of a code, protected rows, the
 * default price tracing, contact text and the filter for visits. The tests share no state and may
 * run in any order. Nearly all of them walk a table of inputs with the expected result and print
 * the failing row's input.
 */
#include "masterdata/Item_KhdanRules.h"

#include <gtest/gtest.h>

TEST(KhdanRules, CodePrefixOfTheUsersWarehouse)
{
    // Types 5 and 8 take the identifier and a dash, type 11 does not. A prefix already there is
    // recognised in either case and left as typed, so "a-0001" stays. An empty identifier adds no
    // dash.
    const struct {
        const char *typed;
        int itemType;
        const char *billNoType;
        const char *stored;
    } cases[] = {
        {"0001", 5, "A", "A-0001"},   {"A-0001", 5, "A", "A-0001"}, {"a-0001", 5, "A", "a-0001"},
        {"0001", 11, "A", "0001"},    {"0001", 5, "", "0001"},      {"0001", 8, "7", "7-0001"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KhdanPrefixedCode(QString::fromUtf8(c.typed), c.itemType, QString::fromUtf8(c.billNoType)),
                  QString::fromUtf8(c.stored))
            << c.typed << " " << c.itemType << " " << c.billNoType;
}

TEST(KhdanRules, WalkInCustomerAndSpecialRowsAreProtected)
{
    // The walk-in code is matched without regard to case and for either type; other codes are
    // protected by type 11 alone.
    const struct {
        const char *code;
        int itemType;
        bool protectedRow;
    } cases[] = {{"Pos8866", 5, true}, {"POS8866", 11, true}, {"K001", 11, true}, {"K001", 10, false}, {"K001", 5, false}, {"V001", 8, false}};
    for (const auto &c : cases)
        EXPECT_EQ(KhdanProtected(QString::fromUtf8(c.code), c.itemType), c.protectedRow) << c.code << " " << c.itemType;
}

TEST(KhdanRules, DefaultPriceTracing)
{
    // A tracing of 0 counts as not chosen and takes the form's default; 205 is kept.
    EXPECT_EQ(KhdanDefaultPriceTrace(QStringLiteral("KHDAN"), 0), 201);
    EXPECT_EQ(KhdanDefaultPriceTrace(QStringLiteral("KhVIPInfo"), 0), 200);
    EXPECT_EQ(KhdanDefaultPriceTrace(QStringLiteral("KHDAN"), 205), 205);
}

TEST(KhdanRules, ContactDataFromTheClipboard)
{
    // Chinese and ASCII commas both separate. With two parts the first becomes Lxr, even if it is
    // a number, and the last the address; text without a separator is not parsed.
    const struct {
        const char *text;
        bool parsed;
        const char *lxr, *sj, *tel, *address;
        bool hasSj, hasTel;
    } cases[] = {
        {"收货人：甲乙，13800000000，021-0000000，某路1号", true, "乙", "13800000000", "021-0000000", "某路1号", true, true},
        {"13800000000，某路1号", true, "13800000000", "", "", "某路1号", false, false},
        {"张三,13900000000,某街2号", true, "张三", "13900000000", "", "某街2号", true, false},
        {"没有分隔的文字", false, "", "", "", "", false, false},
        {"   ", false, "", "", "", "", false, false},
    };
    for (const auto &c : cases) {
        const TKhdanContact r = KhdanParseContact(QString::fromUtf8(c.text));
        EXPECT_EQ(r.Parsed, c.parsed) << c.text;
        if (!c.parsed)
            continue;
        EXPECT_EQ(r.Lxr, QString::fromUtf8(c.lxr)) << c.text;
        EXPECT_EQ(r.HasSJ, c.hasSj) << c.text;
        EXPECT_EQ(r.SJ, QString::fromUtf8(c.sj)) << c.text;
        EXPECT_EQ(r.HasTel, c.hasTel) << c.text;
        EXPECT_EQ(r.Tel, QString::fromUtf8(c.tel)) << c.text;
        EXPECT_EQ(r.Address, QString::fromUtf8(c.address)) << c.text;
    }
}

TEST(KhdanRules, FollowUpVisitsByDateTitleAndContent)
{
    TKhdanCareRow visit;
    visit.CareTime = QDateTime(QDate(2026, 12, 5), QTime(0, 0));
    visit.CareTitle = QStringLiteral("电话回访");
    visit.Contents[3] = QStringLiteral("需要送样品");
    TKhdanCareRow before = visit;
    // One minute before the visit's day, to show that the from date includes its own midnight.
    before.CareTime = QDateTime(QDate(2026, 12, 4), QTime(23, 59));
    // A null date or an empty text sets no condition, and the conditions given must hold together.
    // The title is trimmed before the search, and "样品" has to be found in Contents[3].
    const struct {
        const TKhdanCareRow *row;
        QDate from;
        const char *title, *content;
        bool shown;
    } cases[] = {
        {&visit, QDate(2026, 12, 5), "", "", true},       {&before, QDate(2026, 12, 5), "", "", false},
        {&visit, QDate(), "电话", "", true},              {&visit, QDate(), "上门", "", false},
        {&visit, QDate(), "", "样品", true},              {&visit, QDate(), "", "合同", false},
        {&before, QDate(), "", "", true},                 {&visit, QDate(2026, 12, 1), " 回访 ", "送样", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KhdanCareShown(*c.row, c.from, QString::fromUtf8(c.title), QString::fromUtf8(c.content)), c.shown)
            << c.title << "/" << c.content << " " << c.from.toString().toStdString();
}
