/*
 * Checks the goods rules as plain functions, with no form, dataset or server behind them. Most
 * tests walk a table of inputs and expected results, and the tests share no state, so they can run
 * in any order. Several rules build on each other: a category key is cut to its levels, reduced to
 * its digits and then numbered on. Refusals come back as text, where an empty string means the
 * value is accepted.
 */
#include "masterdata/Item_HpdanRules.h"

#include <gtest/gtest.h>

// Three functions work in a chain. With 2 levels, 001-002-003- is cut to 001-002-, the dashes go
// and leave 001002, and the serial behind that prefix in 0010020041 is raised from 0041 to 0042.
TEST(Item_HpdanRules, CodesNumberOnWithinTheCategory)
{
    struct Case {
        const char *key;
        int levels;
        const char *maximum;  // the highest code of the category
        int width;
        const char *code;
    };
    // The width is a minimum: 9999 goes on to 10000 with five digits. It also decides the padding,
    // not the length of the old serial, so 007 at width 2 becomes 08. A highest code equal to the
    // bare prefix counts as no serial yet and gives 0001.
    const Case cases[] = {
        {"001-002-003-", 2, "0010020041", 4, "0010020042"},
        {"001-002-003-", 2, "", 4, "0010020001"},
        {"001-002-003-", 2, "001002ABCD", 4, ""},      // not a number: no code
        {"001-002-003-", 2, "0010029999", 4, "00100210000"},
        {"001-002-003-", 3, "001002003", 4, "0010020030001"},
        {"001-", 2, "", 4, "0001"},                    // fewer levels: no prefix
        {"", 1, "", 4, "0001"},
        {"01-", 1, "01007", 2, "0108"},
        {"01-", 1, "0199", 1, "01100"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.maximum);
        const QString digits = GoodsDigitsPrefix(GoodsCategoryPrefix(QLatin1String(c.key), c.levels));
        EXPECT_EQ(GoodsNextCodeInCategory(digits, QLatin1String(c.maximum), c.width), QLatin1String(c.code));
    }
    EXPECT_EQ(GoodsCategoryPrefix(QStringLiteral("001-002-003-"), 2), QStringLiteral("001-002-"));
    // A key with too few levels gives an empty prefix, not a shorter one.
    EXPECT_EQ(GoodsCategoryPrefix(QStringLiteral("001-"), 2), QString());
    EXPECT_EQ(GoodsMaxCodeInCategorySQL(), QStringLiteral("SELECT Max(Hpbh) as Hpbh From Hpdan  WHERE LbType_Hp like :P1 "
                                                          "and Hpbh like :P2 and Hpbh<> '.'"));
}

TEST(Item_HpdanRules, AreaAndWeightFollowTheUnit)
{
    // The sizes are in millimetres: 2000 * 1500 = 3000000, divided by 1000000 for ㎡ and by 10000
    // for C㎡. Other units get the bare product.
    EXPECT_DOUBLE_EQ(GoodsArea(2000, 1500, QStringLiteral("㎡")), 3);
    EXPECT_DOUBLE_EQ(GoodsArea(2000, 1500, QStringLiteral("C㎡")), 300);
    EXPECT_DOUBLE_EQ(GoodsArea(2000, 1500, QStringLiteral("个")), 3000000);
    // 2 m by 1 m by 1 mm of steel (7.85).
    EXPECT_NEAR(GoodsWeight(2, 1000, 1, 7.85), 0.0157, 1e-12);
}

TEST(Item_HpdanRules, KindOfANewRecordByListAndRestriction)
{
    struct Case {
        const char *list;
        int restriction;  // the user's kind, -1 none
        const char *kind;
    };
    // A digit at the end of the list's name wins over the user's kind, whatever the case of the
    // name. Item_Hpdan has no digit and takes the user's kind, or 0 when that is -1.
    const Case cases[] = {
        {"Item_Hpdan", -1, "0"},     {"Item_Hpdan", 0, "0"},     {"Item_Hpdan", 6, "6"},
        {"HpdanItemEdit5", 6, "5"},  {"HpdanItemEdit3", -1, "3"}, {"hpdanitemedit7", 0, "7"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GoodsNewRecordKind(QLatin1String(c.list), c.restriction), QLatin1String(c.kind)) << c.list;
}

TEST(Item_HpdanRules, StateColoursShopSyncAndListing)
{
    // An invalid colour means the state has no colour of its own.
    EXPECT_FALSE(GoodsStopUseColour(0).isValid());
    EXPECT_EQ(GoodsStopUseColour(1), QColor(Qt::green));
    EXPECT_EQ(GoodsStopUseColour(2), QColor(Qt::blue));
    EXPECT_EQ(GoodsStopUseColour(5), QColor(0x80, 0, 0));
    EXPECT_EQ(GoodsStopUseColour(6), QColor(0x80, 0, 0));
    EXPECT_EQ(GoodsStopUseColour(9), QColor(Qt::red));
    EXPECT_FALSE(GoodsStopUseColour(3).isValid());

    EXPECT_TRUE(GoodsNeedsShopSync(2, 1));
    EXPECT_TRUE(GoodsNeedsShopSync(0, 2));
    EXPECT_FALSE(GoodsNeedsShopSync(0, 1));

    // The bound itself does not count as listed; half a day later does.
    EXPECT_FALSE(GoodsWasListedInShop(2.0));  // 1900-01-01
    EXPECT_TRUE(GoodsWasListedInShop(2.5));
    EXPECT_TRUE(GoodsWasListedInShop(46000));
}

TEST(Item_HpdanRules, PriceInformationText)
{
    TGoodsLastPurchase last{true, QStringLiteral("G001"), QStringLiteral("华东饮料"), QStringLiteral("2026-11-02"),
                            QStringLiteral("1.18")};
    EXPECT_EQ(GoodsPriceInfoText(last, QStringLiteral("1.2")),
              QStringLiteral("G001 华东饮料\r 最后进价:2026-11-02   1.18\r 成本均价:1.2"));
    // Without a last purchase the text keeps its leading break and still shows the average cost.
    EXPECT_EQ(GoodsPriceInfoText({}, QStringLiteral("0")), QStringLiteral("\r 成本均价:0"));
}

TEST(Item_HpdanRules, PackSizesFitTheirPackUnits)
{
    const QString help = QStringLiteral("同时设置规格型号与包装规格，能够实现件散数转换功能！");
    struct Case {
        const char *sizes, *pack, *error;  // the beginning of the refusal; '' passes
    };
    // The rules apply only when a pack unit is given, so any size passes without one. Sizes and
    // units must have the same number of asterisks, at most two. A part may be a fraction such as
    // 0.5, but not 0.
    const Case cases[] = {
        {"1*12", "件*瓶", ""},
        {"1*12*2", "件*盒*瓶", ""},
        {"1*0.5", "件*瓶", ""},
        {"anything", "", ""},
        {"1*12*2*3", "件*盒*袋*瓶", "使用包装规格时,实现件散数转换，最多少只能是3级!"},
        {"12*6", "件*瓶", "使用包装规格时,规格型号必须要以1*开始!"},
        {"1*12", "件", "包装规格的格式有误！"},
        {"1*12", "件*盒*瓶", "使用包装规格时,规格型号和包装规格*号个数（级别）必须是一致!"},
        {"1**12", "件*瓶", "同时设置规格型号与包装规格"},
        {"1*12 ", "件*瓶", "同时设置规格型号与包装规格"},
        {"1*0", "件*瓶", "使用包装规格时,规格型号中只能有数字和*"},
        {"1*x", "件*瓶", "使用包装规格时,规格型号中只能有数字和*"},
    };
    for (const Case &c : cases) {
        const QString error = GoodsPackSizesError(QString::fromUtf8(c.sizes), QString::fromUtf8(c.pack));
        // Every string starts with the empty one, so an accepted case needs its own check;
        // otherwise a refusal would pass unnoticed.
        if (!*c.error)
            EXPECT_TRUE(error.isEmpty()) << c.sizes << " " << error.toStdString();
        else
            EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.error))) << c.sizes << " " << error.toStdString();
    }
    EXPECT_EQ(GoodsPackSizesError(QStringLiteral("1**12"), QStringLiteral("件*瓶")).split(u'\r').size(), 3);
    EXPECT_TRUE(GoodsPackSizesError(QStringLiteral("1**12"), QStringLiteral("件*瓶")).startsWith(help));
}

TEST(Item_HpdanRules, BarcodesAreNormalisedAndCompletedWithTheirCheckDigit)
{
    // Weights 3 and 1 alternate from the right, which lets one rule serve 7, 11 and 12 digits. For
    // 690123456789 the sum is 128, and 2 brings it to 130.
    EXPECT_EQ(AppendEANCheckDigit(QStringLiteral("690123456789")), QStringLiteral("6901234567892"));
    EXPECT_EQ(AppendEANCheckDigit(QStringLiteral("400638133393")), QStringLiteral("4006381333931"));
    EXPECT_EQ(AppendEANCheckDigit(QStringLiteral("9638507")), QStringLiteral("96385074"));  // EAN-8
    EXPECT_EQ(AppendEANCheckDigit(QStringLiteral("03600029145")), QStringLiteral("036000291452"));  // UPC-A
    struct Case {
        const char *typed;
        bool unit, checkSum;
        const char *stored;
    };
    // Only twelve plain digits are completed, counted after trimming. The entries with a point or
    // a sign are also twelve characters long, so the length alone does not decide. In unit
    // barcodes both kinds of comma become semicolons and a leading separator is dropped.
    const Case cases[] = {
        {" 690123456789 ", true, true, "6901234567892"},
        {"690123456789", true, false, "690123456789"},     // option off: as typed
        {"6901234567892", true, true, "6901234567892"},    // 13 digits: as typed
        {"69012345678", true, true, "69012345678"},        // 11 digits: as typed
        {"12345678901.", true, true, "12345678901."},      // a point: no check digit
        {"-12345678901", true, true, "-12345678901"},      // a sign: no check digit
        {"；123，456", true, false, "123;456"},
        {",123,456", true, false, "123;456"},
        {"123，456", false, false, "123，456"},            // other fields keep their commas
        {"690123456789", false, true, "6901234567892"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(GoodsBarcodeText(QString::fromUtf8(c.typed), c.unit, c.checkSum), QString::fromUtf8(c.stored));
    }
}

TEST(Item_HpdanRules, TheNextFreeBarcodeFollowsTheHighestNumericOne)
{
    struct Case {
        const char *units, *further, *next;
    };
    // The higher of the two barcodes is raised by one as a plain number; its check digit is not
    // worked out again, so ...899 is followed by ...900.
    const Case cases[] = {
        {"6901234567892", "6901234567899", "6901234567900"},
        {"6901234567899", "", "6901234567900"},
        {"", "123", "124"},
        {"0012", "", "0013"},      // leading zeros stay
        {"0099", "", "00100"},
        {"99", "", ""},            // fewer than 3 characters
        {"", "", ""},
        {"0", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.units) + "/" + c.further);
        EXPECT_EQ(GoodsNextBarcode(QLatin1String(c.units), QLatin1String(c.further)), QLatin1String(c.next));
    }
}

TEST(Item_HpdanRules, TheBarcodeConditionAlsoFindsFurtherBarcodes)
{
    // Four characters are too few for the wider search and give an empty result; the five of
    // 12345, trimmed, are enough.
    EXPECT_EQ(GoodsBarcodeRowExp(QStringLiteral("(Hpdan.UnitBarcode like '%1234%')"), QStringLiteral("1234")), QString());
    EXPECT_EQ(GoodsBarcodeRowExp(QStringLiteral("(X)"), QStringLiteral(" 12345 ")),
              QStringLiteral("((X) or Exists(SELECT IdenCol FROM HpdanBarcode F1 Where F1.HpIdenGuid=Hpdan.IdenGuid and "
                             "(F1.Barcode='12345' or F1.Barcode like '%12345')))"));
    // Typed quotes stay text.
    EXPECT_TRUE(GoodsBarcodeRowExp(QStringLiteral("(X)"), QStringLiteral("1' or '1'='1")).contains(QStringLiteral("'1'' or ''1''=''1'")));
}

TEST(Item_HpdanRules, PriceStepsAndRecipeGroups)
{
    // The third argument is the price and the second the operand, so minus gives 3 - 5 = -2, which
    // is not raised to 0. Division by 0 and an unknown sign both give 0.
    EXPECT_DOUBLE_EQ(GoodsAdjustPriceValue(QStringLiteral("*"), 1.5, 10.333), 15.4995);
    EXPECT_DOUBLE_EQ(GoodsAdjustPriceValue(QStringLiteral("+"), 2, 3), 5);
    EXPECT_DOUBLE_EQ(GoodsAdjustPriceValue(QStringLiteral("-"), 5, 3), -2);
    EXPECT_DOUBLE_EQ(GoodsAdjustPriceValue(QStringLiteral("/"), 4, 10), 2.5);
    EXPECT_DOUBLE_EQ(GoodsAdjustPriceValue(QStringLiteral("/"), 0, 10), 0);
    EXPECT_DOUBLE_EQ(GoodsAdjustPriceValue(QStringLiteral("%"), 4, 10), 0);
    for (const char *ok : {"", "01", "01A", "12饮料"})
        EXPECT_EQ(GoodsModuleGroupError(QString::fromUtf8(ok)), QString()) << ok;
    for (const char *bad : {"1A", "A1", "饮料"})
        EXPECT_EQ(GoodsModuleGroupError(QString::fromUtf8(bad)), QStringLiteral("分组名称前两位必须是数字!")) << bad;
    // The result is the index of the first row whose quantity differs from an earlier row of its
    // group, or -1. Row 2 says 3 where row 0 said 2. Rows with an empty name form a group as well.
    EXPECT_EQ(GoodsModuleGroupMismatch({{"01", 2}, {"02", 1}, {"01", 3}}), 2);
    EXPECT_EQ(GoodsModuleGroupMismatch({{"", 0}, {"", 0}, {"01", 2}, {"01", 2}}), -1);
    EXPECT_EQ(GoodsModuleGroupMismatch({{"", 0}, {"", 1}}), 1);
    EXPECT_EQ(GoodsModuleGroupMismatch({{"01", 2}, {"01A", 3}}), -1);  // the exact text names the group
}
