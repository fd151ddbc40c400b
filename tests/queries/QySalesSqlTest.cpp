// The SQL the sales and money windows write before a run, without a window:
// period columns, type and category columns, the balances' cut-off and view
// option, and the share and return-rate texts.

#include "queries/QySalesSql.h"

#include <gtest/gtest.h>

namespace {

// Takes yyyy-mm-dd; other text gives an invalid QDate, not an error.
QDate day(const char *iso)
{
    return QDate::fromString(QLatin1String(iso), Qt::ISODate);
}

}  // namespace

TEST(PeriodColumns, RangesAndPeriodKinds)
{
    // endExclusive is the first day no longer counted, while firstPeriod and lastPeriod are "first
    // day=last day" pairs with both days included. The step is 1 for days, 7 for weeks and 31 for
    // months. A case with periods 0 is one that must be refused with the error text.
    struct Case {
        const char *name;
        const char *start, *endExclusive;
        int step, view;
        int periods;
        const char *firstPeriod, *lastPeriod, *error;
    };
    // Weeks end on Sunday: from Wednesday 2026-12-02 the first period is 12-02 to 12-06, then come
    // three full weeks, and the fifth runs from 12-28 to 2027-01-03, past the end asked for. Too
    // many days are refused, whereas too many weeks or months are cut to the first 31. Equal start
    // and exclusive end make an empty range, which is refused as well.
    const Case cases[] = {
        {"a week from a Wednesday starts short", "2026-12-02", "2026-12-31", 7, 0, 5, "2026-12-02=2026-12-06",
         "2026-12-28=2027-01-03", ""},
        {"31 days by day are taken", "2026-12-01", "2027-01-01", 1, 0, 31, "2026-12-01=2026-12-01", "2026-12-31=2026-12-31", ""},
        {"32 days by day are refused", "2026-12-01", "2027-01-02", 1, 0, 0, "", "", "按天统计,最大只能31天!"},
        {"a start after the end is refused", "2026-12-05", "2026-12-05", 1, 0, 0, "", "", "开始时间不能大于结束时间!"},
        {"more than 31 months give 31", "2020-01-01", "2026-01-01", 31, 0, 31, "2020-01-01=2020-01-31",
         "2022-07-01=2022-07-31", ""},
        {"more than 31 weeks give 31", "2026-01-05", "2027-01-01", 7, 1, 31, "2026-01-05=2026-01-11",
         "2026-08-03=2026-08-09", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TPeriodColumns p = PeriodColumns(day(c.start), day(c.endExclusive), c.step, c.view);
        EXPECT_EQ(p.error, QString::fromUtf8(c.error));
        ASSERT_EQ(p.dates.size(), c.periods);
        // A refusal leaves no column text, and first() and last() below need a list that is not
        // empty.
        if (c.periods == 0) {
            EXPECT_TRUE(p.text.isEmpty());
            continue;
        }
        EXPECT_EQ(p.dates.first(), QLatin1String(c.firstPeriod));
        EXPECT_EQ(p.dates.last(), QLatin1String(c.lastPeriod));
        // Every number 01 to 31 is defined exactly once.
        for (int n = 1; n <= 31; ++n) {
            // The equals sign ties the match to the column's definition. Numbers beyond the
            // periods found must be defined too, whatever the length of the range.
            const QString name = QStringLiteral("S_SL%1=").arg(n, 2, 10, QLatin1Char('0'));
            EXPECT_EQ(p.text.count(name), 1) << name.toStdString();
            // View 1 writes the quantity columns alone, so no J_JEHS column may appear.
            EXPECT_EQ(p.text.count(QStringLiteral("J_JEHS%1=").arg(n, 2, 10, QLatin1Char('0'))), c.view == 1 ? 0 : 1);
        }
    }
}

TEST(PeriodColumns, ColumnTextAndUnusedNumbers)
{
    // Two days, 12-30 and 12-31, fill numbers 01 and 02; 03 to 31 are left over.
    const TPeriodColumns p = PeriodColumns(day("2026-12-30"), day("2027-01-01"), 1, 0);
    // The text starts with a comma because it continues a select list. Each period is tested as >=
    // its first day and < the day after its last, so a bill with a time on 12-30 still falls into
    // 01.
    EXPECT_TRUE(p.text.startsWith(QStringLiteral(",\r\n\tS_SL01=SUM(CASE When NDate>='2026-12-30' and NDate<'2026-12-31' then S_SL "
                                                 "ELSE 0 End), \r\n\tJ_JEHS01=SUM(CASE When NDate>='2026-12-30' and "
                                                 "NDate<'2026-12-31' then J_JEHS ELSE 0 End)")));
    EXPECT_TRUE(p.text.contains(QStringLiteral(", \r\n\tS_SL03=Null, J_JEHS03=Null")));
    EXPECT_TRUE(p.text.endsWith(QStringLiteral("S_SL31=Null, J_JEHS31=Null")));
}

// 0 means that the name is not a numbered column of that kind, as for S_SL without digits or
// S_SLXS. Letter case does not matter, and leading zeros are dropped: S_KCSL0002 gives 2.
TEST(GeneratedColumns, NumbersOfTheirNames)
{
    EXPECT_EQ(PeriodColumnNumber(QStringLiteral("S_SL07")), 7);
    EXPECT_EQ(PeriodColumnNumber(QStringLiteral("j_jehs31")), 31);
    EXPECT_EQ(PeriodColumnNumber(QStringLiteral("S_SL")), 0);
    EXPECT_EQ(PeriodColumnNumber(QStringLiteral("S_SLXS")), 0);
    EXPECT_EQ(SaleTypeColumnNumber(QStringLiteral("S_SL3")), 3);
    EXPECT_EQ(SaleTypeColumnNumber(QStringLiteral("J_JE3")), 0);
    EXPECT_EQ(WarehouseColumnNumber(QStringLiteral("S_KCSL0002")), 2);
    EXPECT_EQ(WarehouseColumnNumber(QStringLiteral("S_KCSL")), 0);
}

TEST(TypeColumns, PaddedToTenAndFirstTenOnly)
{
    // Twelve keys, 01 to 12, are two more than there are columns, so 11 and 12 must not turn up.
    QStringList keys;
    for (int i = 1; i <= 12; ++i)
        keys << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    const QString many = SaleTypeColumns(keys);
    EXPECT_TRUE(many.contains(QStringLiteral("SaleType ='10' THEN S_SL ELSE 0 END)  as S_SL10")));
    EXPECT_FALSE(many.contains(QStringLiteral("'11'")));
    // An empty key is a type of its own and gets column 2, matching rows whose SaleType is empty.
    // Only numbers 3 to 10 are filled with a constant 0.
    const QString few = SaleTypeColumns({QStringLiteral("01"), QString()});
    EXPECT_TRUE(few.contains(QStringLiteral(",SUM(CASE When SaleType ='' THEN J_Jehs ELSE 0 END)  as J_JE2\r\n")));
    EXPECT_TRUE(few.contains(QStringLiteral(" ,0 as S_SL3 ,0 as J_JE3")));
    EXPECT_TRUE(few.endsWith(QStringLiteral(" ,0 as S_SL10 ,0 as J_JE10")));

    // The length given to left() is that of the key, 3 for 01- and 5 for 0201-, so a category also
    // takes in everything whose code begins with it.
    const QString categories = CategoryColumns({QStringLiteral("01-"), QStringLiteral("0201-")});
    EXPECT_TRUE(categories.startsWith(QStringLiteral(",S_Sl1=sum(case when left( hpdan.lbtype_Hp,3)='01-' then s_sl else 0 end ),\r"
                                                     "J_Je1=sum(case when left( hpdan.lbtype_Hp,3)='01-' then J_jehs else 0 end )\r")));
    EXPECT_TRUE(categories.contains(QStringLiteral("left( hpdan.lbtype_Hp,5)='0201-'")));
    EXPECT_TRUE(categories.endsWith(QStringLiteral(",S_Sl10=0,j_je10=0")));
    // A quote in a key stays inside its literal.
    EXPECT_TRUE(CategoryColumns({QStringLiteral("a'b-")}).contains(QStringLiteral("='a''b-'")));
    EXPECT_TRUE(AdjustmentTypeColumns({}).startsWith(QStringLiteral(",J_JeAdjSUM1=0")));

    // Warehouse numbers have four digits, and a row of another warehouse adds null rather than 0.
    // The last argument decides whether the J_KCJE amounts are written beside the quantities.
    const QString warehouses = WarehouseColumns({QStringLiteral("CK01"), QStringLiteral("CK02")}, QStringLiteral("vInvenMx.S_KCSL"), 1);
    EXPECT_TRUE(warehouses.startsWith(QStringLiteral(",\r\n\tS_KCSL0001=SUM(CASE When vInvenMx.Ckbh ='CK01' then vInvenMx.S_KCSL "
                                                     "else null End),\tJ_KCJE0001=SUM(CASE When vInvenMx.Ckbh ='CK01' then "
                                                     "vInvenMx.J_KCJE else null End)")));
    EXPECT_FALSE(WarehouseColumns({QStringLiteral("CK01")}, QStringLiteral("q"), 0).contains(QStringLiteral("J_KCJE")));
}

TEST(CategoryAnalysis, SecondLevelAndProcessingPay)
{
    // The grouping up to the first dash is replaced by one up to the second. For 01- the first
    // dash is also the last character, so the code stays whole; 01-02-03- is cut to 01-02-.
    EXPECT_EQ(SecondLevelGrouping(QStringLiteral("GROUP BY left(HpdanMx.LbType_HP, charindex('-', HpdanMx.LbType_HP))")),
              QStringLiteral("GROUP BY CASE When CHARINDEX('-', HpdanMx.LbType_HP)=LEN(HpdanMx.LbType_HP) Then HpdanMx.LbType_HP "
                             "ELSE LEFT(HpdanMx.LbType_HP, CHARINDEX('-',HpdanMx.LbType_HP, CHARINDEX('-', HpdanMx.LbType_HP)+1)) End"));
    // Without a category the line that sets @lb is left out altogether.
    EXPECT_FALSE(CfPayByCategory(QString()).contains(QStringLiteral("  Select @lb =")));
    EXPECT_TRUE(CfPayByCategory(QStringLiteral("01-")).contains(QStringLiteral("\r\n  Select @lb ='01-'\r\n")));
    // like '02-%' matches 02- itself too, so the second half is needed to keep only what lies
    // below it.
    EXPECT_EQ(BelowCategoryCondition(QStringLiteral("Khdan.LbType_Kh"), QStringLiteral("02-")),
              QStringLiteral("Khdan.LbType_Kh like '02-%' and Khdan.LbType_Kh <>'02-'"));
}

TEST(Balances, CutOffViewOptionAndShares)
{
    // Each getdate() is replaced whatever its letter case, and the moment is put in as a quoted
    // literal.
    EXPECT_EQ(BalanceCutOff(QStringLiteral("a>=getdate() and b<GetDate()"), QStringLiteral("2027-01-01 00:00:00")),
              QStringLiteral("a>='2027-01-01 00:00:00' and b<'2027-01-01 00:00:00'"));
    EXPECT_EQ(BalanceViewCondition(QStringLiteral("1"), true),
              QStringLiteral("(IsNull(F1.J_jeAdd, 0) + IsNull(F1.j_jedec, 0) + IsNull(F1.j_fklos, 0) <> 0)"));
    EXPECT_TRUE(BalanceViewCondition(QStringLiteral("3"), false).contains(QStringLiteral("GysdanEx.J_DueSUM")));
    // Option 0 adds no condition, which is an empty text here and not 1=1.
    EXPECT_EQ(BalanceViewCondition(QStringLiteral("0"), true), QString());
    EXPECT_EQ(AgeingShareText(25, 100), QStringLiteral("25.00%"));
    // A share is shown only for an amount other than zero against a positive total; the other
    // cases here give an empty text instead of 0.00%.
    EXPECT_EQ(AgeingShareText(25, -100), QString());
    EXPECT_EQ(AgeingShareText(0, 100), QString());
}

TEST(CategoryAnalysis, ReturnRatesAndShares)
{
    // With nothing to divide by, the rate is 100 if something was returned and 0 if not. 1 of 3 is
    // rounded to two decimals, since the comparison with 33.33 is exact.
    EXPECT_EQ(ReturnRate(5, 0), 100);
    EXPECT_EQ(ReturnRate(0, 0), 0);
    EXPECT_EQ(ReturnRate(1, 3), 33.33);
    EXPECT_EQ(ShareText(1, 3, QString()), QStringLiteral("33.33"));
    // Unlike the return rate, a share of a zero total is left blank.
    EXPECT_EQ(ShareText(1, 0, QString()), QString());
}
