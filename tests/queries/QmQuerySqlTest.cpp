// The SQL the query windows build without a window: pivot columns, the
// commission markers, the date bounds of a grouped query, and the upgrade of
// an older template.

#include "platform/report/ReportModel.h"
#include "platform/db/ClientDataSet.h"
#include "queries/QmQuerySql.h"
#include "queries/SysChartFr.h"

#include <gtest/gtest.h>

namespace {

// Builds a pivot request with codes C1 to Cn titled 类1 to 类n. The captions pair with the summed
// fields by position, so with a single field the second caption stays unused. Table prefix and
// where text are left at their defaults for a test to set.
TGroupCaseRequest request(int categories, const QString &sum)
{
    TGroupCaseRequest r;
    for (int i = 1; i <= categories; ++i)
        r.categories.push_back({QStringLiteral("C%1").arg(i), QStringLiteral("类%1").arg(i)});
    r.groupTitle = QStringLiteral("结算方式");
    r.fieldName = QStringLiteral("XSAll.Fkfs");
    r.fieldWhen = QStringLiteral("XSAll.Fkfs");
    r.fieldSum = sum;
    r.captions = {QStringLiteral("数量"), QStringLiteral("金额")};
    return r;
}

}  // namespace

// Each summed field gets 20 columns whatever the number of categories. Three categories and two
// fields give (3 + 1 other) * 2 = 8 CASE columns and 16 * 2 = 32 placeholders. With 19 categories
// the rest group takes the last slot; with 20 or more there is no room for it, and categories past
// the twentieth get no column.
TEST(GroupCaseText, TwentyGroupsPerFieldWithTheRestAndPlaceholders)
{
    const struct
    {
        int categories;
        QString sum;
        int cases;         // CASE columns
        int placeholders;  // "=0" columns
        bool other;        // a "其他" group with an empty code
    } cases[] = {
        {3, QStringLiteral("SUM:XSAllMx.S_SL;XSAllMx.J_JEHS"), 8, 32, true},
        {19, QStringLiteral("SUM:XSAllMx.S_SL"), 20, 0, true},
        {20, QStringLiteral("XSAllMx.S_SL"), 20, 0, false},
        {25, QStringLiteral("XSAllMx.S_SL"), 20, 0, false},
        {0, QStringLiteral("XSAllMx.S_SL"), 1, 19, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.categories);
        TNameValues ext, title;
        const QString sql = GroupCaseText(request(c.categories, c.sum), ext, title);
        // The bracket belongs to the pattern so that it matches the summed form and the plain one
        // alike.
        EXPECT_EQ(sql.count(QStringLiteral("(CASE When ")), c.cases);
        EXPECT_EQ(sql.count(QStringLiteral("]=0")), c.placeholders);
        // Placeholders are listed in ext too, so three categories and two fields make 40 entries.
        EXPECT_EQ(ext.size(), c.cases + c.placeholders);
        EXPECT_EQ(sql.contains(QStringLiteral("XSAll.Fkfs='' Then")), c.other);
        // The key drops the table name of the summed field, XSAllMx.S_SL becoming S_SL. Without
        // categories the rest group moves up to slot 01.
        EXPECT_EQ(title.value(QStringLiteral("XSAll.Fkfs.S_SL01")), c.categories ? QStringLiteral("类1") : QStringLiteral("其他"));
        EXPECT_EQ(sql.startsWith(QStringLiteral("SUM(CASE")), c.sum.startsWith(QLatin1String("SUM:")));
    }
}

TEST(GroupCaseText, ColumnsTitlesAndFieldLists)
{
    TNameValues ext, title;
    // These fields carry no table name, so the SQL has to take it from tablePrefix, while the
    // column names stay without it.
    TGroupCaseRequest r = request(3, QStringLiteral("SUM:S_SL;J_JEHS"));
    r.tablePrefix = QStringLiteral("XSAllMx.");
    r.where = QStringLiteral("XSAll.ISOK=1");
    const QString sql = GroupCaseText(r, ext, title);
    // Columns run group by group, with all fields of group 01 before group 02. The where text goes
    // inside each CASE, ahead of the comparison with the code.
    EXPECT_TRUE(sql.startsWith(QStringLiteral(
        "SUM(CASE When XSAll.ISOK=1 and XSAll.Fkfs='C1' Then XSAllMx.S_SL ELSE 0 END) AS [XSAll.Fkfs.S_SL01],\r\n"
        "SUM(CASE When XSAll.ISOK=1 and XSAll.Fkfs='C1' Then XSAllMx.J_JEHS ELSE 0 END) AS [XSAll.Fkfs.J_JEHS01]")))
        << sql.toStdString();
    EXPECT_TRUE(sql.endsWith(QStringLiteral(",[XSAll.Fkfs.S_SL20]=0,[XSAll.Fkfs.J_JEHS20]=0")));
    // The text in ext is group title, category and caption joined by bars, whereas title holds the
    // category alone.
    EXPECT_EQ(ext.value(QStringLiteral("XSAll.Fkfs.J_JEHS02")), QStringLiteral("结算方式|类2|金额"));
    EXPECT_EQ(ext.value(QStringLiteral("XSAll.Fkfs.S_SL04")), QStringLiteral("结算方式|其他|数量"));
    // With three categories slot 04 is the rest group, so 05 is the first placeholder: it has a
    // column but an empty text.
    EXPECT_EQ(ext.value(QStringLiteral("XSAll.Fkfs.S_SL05")), QString());
    // A code with a quote stays a literal.
    TNameValues e2, t2;
    TGroupCaseRequest quoted = request(0, QStringLiteral("S_SL"));
    quoted.categories.push_back({QStringLiteral("O'Brien"), QStringLiteral("O'Brien")});
    EXPECT_TRUE(GroupCaseText(quoted, e2, t2).contains(QStringLiteral("XSAll.Fkfs='O''Brien' Then")));
    // A name with its summed field selects that field's 20 columns, placeholders included; the
    // bare group name selects those of both fields, in SELECT order rather than alphabetical.
    EXPECT_EQ(GroupCaseField(ext, QStringLiteral("XSAll.Fkfs.S_SL")).count(u'['), 20);
    EXPECT_TRUE(GroupCaseField(ext, QStringLiteral("XSAll.Fkfs")).startsWith(
        QStringLiteral("[XSAll.Fkfs.S_SL01],[XSAll.Fkfs.J_JEHS01],[XSAll.Fkfs.S_SL02]")));
    EXPECT_EQ(GroupCaseField(ext, QStringLiteral("XSAll.SaleType")), QString());
    // A SUM: prefix with no field behind it yields no SQL at all. The call is handed ext and title
    // again, so checks on their earlier content belong above it.
    EXPECT_TRUE(GroupCaseText(request(3, QStringLiteral("SUM:")), ext, title).isEmpty());
}

// Tier n runs from fZk n up to, but not including, fZK n+1, and an upper bound of 0 means no
// limit. Twenty bounds therefore give 19 tiers. With bounds 80 and 90, a discount of 85 falls in
// the tier and 90 in the next one.
TEST(CommissionMarkers, TiersAndDeductionDates)
{
    const QString tiers = CommissionTierText(true);
    EXPECT_EQ(tiers.count(QChar(13)), 19);
    EXPECT_TRUE(tiers.startsWith(QStringLiteral(
        " \tWhen xssk.NDate <=dbo.QmGetFkDay(vXstcRateMx.nType, xsall.nDate,xsall.fkDay)  and (xsallmx.zk>=vXstcRateMx.fZk1"
        " and (xsallmx.zk<vXstcRateMx.fZK2 or vXstcRateMx.fZK2=0 ))  then vXstcRateMx.fRatea1\r")));
    // The late text differs from the on-time one in two places: the payment date is compared with
    // > instead of <=, and the rate comes from fRateB instead of fRatea.
    EXPECT_TRUE(CommissionTierText(false).contains(
        QStringLiteral("When xssk.NDate >dbo.QmGetFkDay(") + QStringLiteral("vXstcRateMx.nType, xsall.nDate,xsall.fkDay)  and "
                                                              "(xsallmx.zk>=vXstcRateMx.fZk19 and (xsallmx.zk<vXstcRateMx.fZK20 or "
                                                              "vXstcRateMx.fZK20=0 ))  then vXstcRateMx.fRateB19")));
    const QString tpl = QStringLiteral("SELECT CASE --CommandText1 END, CASE --CommandText2 END --CommandText3 FROM x");
    // The alias, matched without regard to case, decides which markers are filled. Rate queries
    // fill the first two and leave the third; the deduction query fills all three, but needs a
    // date range and otherwise returns the template as it was. Another alias changes nothing, even
    // with a range.
    const struct
    {
        const char *alias;
        QString range;
        QString expected;
    } cases[] = {
        {"QYXSTCRateMx", {}, QStringLiteral("SELECT CASE ") + CommissionTierText(true) + QStringLiteral(" END, CASE ")
                                 + CommissionTierText(false) + QStringLiteral(" END --CommandText3 FROM x")},
        {"qyxstcratesum1", {}, QStringLiteral("SELECT CASE ") + CommissionTierText(true) + QStringLiteral(" END, CASE ")
                                   + CommissionTierText(false) + QStringLiteral(" END --CommandText3 FROM x")},
        {"QYXSTCDecSUM", {}, tpl},
        {"QYXSTCDecSUM", QStringLiteral("2026-11-01=2026-11-30"),
         QStringLiteral("SELECT CASE  Where xsall.j_jewf>0 and (xssk.nDate < '2026-11-01' or  (xssk.ndate<xsall.fkday)) END, "
                        "CASE   and xssk.ndate>xsall.fkday and nDate >= '2026-11-01' END and  xsall.ndate<'2026-12-01' and "
                        "xsall.fkday <'2026-12-01' FROM x")},
        {"QyXSMX", QStringLiteral("2026-11-01=2026-11-30"), tpl},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.alias);
        EXPECT_EQ(FillCommissionMarkers(QLatin1String(c.alias), tpl, c.range), c.expected);
    }
}

// A range names its last day inclusively, but the SQL bound is "before the next day", so
// 2026-11-30 becomes < '2026-12-01' and a bill at 11:00 on the 30th still counts.
TEST(GroupedQuery, DateBoundsOfTheConditionLines)
{
    const QString range = QStringLiteral("2026-11-01=2026-11-30");
    EXPECT_EQ(NDateBoundCondition(QStringLiteral("XSAll.NDate"), range, QStringLiteral("--#XSAll.NDate.Begin")),
              QStringLiteral("XSAll.NDate>='2026-11-01'"));
    EXPECT_EQ(NDateBoundCondition(QStringLiteral("XSAll.NDate"), range, QStringLiteral("--#xsall.ndate.end")),
              QStringLiteral("XSAll.NDate<'2026-12-01'"));
    // A marker that ends in neither Begin nor End gives no condition, nor does one that names
    // another field than the condition line.
    EXPECT_EQ(NDateBoundCondition(QStringLiteral("XSAll.NDate"), range, QStringLiteral("--#XSAll.NDate")), QString());
    EXPECT_EQ(NDateBoundCondition(QStringLiteral("XSAll.ItemBh"), range, QStringLiteral("--#XSAll.NDate.Begin")), QString());
}

TEST(QueryTemplate, OldFormatDatesAndOneDigitColumnsAreUpgraded)
{
    report::ReportTemplate t;
    report::ReportPage page;
    report::Band band;
    // The second reference lacks its opening part, yet its digit before the closing quote is
    // padded as well.
    band.objects.push_back(report::memoObject(QStringLiteral("m1"), {}, QStringLiteral("[SqlQmQuery.\"S_Rs1\"] [x_Rs2\"]")));
    band.objects.push_back(report::memoObject(QStringLiteral("m2"), {}, QStringLiteral("[SqlRagCross.\"S_Col3\"]")));
    // Two digits must stay as they are; padding them again would give S_Col012, which names no
    // column of the two-digit scheme.
    band.objects.push_back(report::memoObject(QStringLiteral("m3"), {}, QStringLiteral("[SqlRagCross.\"S_Col12\"]")));
    page.bands.push_back(band);
    t.pages.push_back(page);
    t.copyright = QStringLiteral("2017-01-01");
    EXPECT_TRUE(UpgradeQueryTemplate(t));
    EXPECT_EQ(t.copyright, QStringLiteral("2019-12-10"));
    const auto &objects = t.pages[0].bands[0].objects;
    EXPECT_EQ(objects[0].text, QStringLiteral("[SqlQmQuery.\"S_Rs01\"] [x_Rs02\"]"));
    EXPECT_EQ(objects[1].text, QStringLiteral("[SqlRagCross.\"S_Col03\"]"));
    EXPECT_EQ(objects[2].text, QStringLiteral("[SqlRagCross.\"S_Col12\"]"));
    // A template of 2018-09-08 or later keeps its date; its memos are still read.
    t.copyright = QStringLiteral("2018-09-08");
    // This date is the limit itself, so it counts as new enough. The memos already hold two-digit
    // names from the first call, leaving nothing in them to change.
    EXPECT_FALSE(UpgradeQueryTemplate(t));
    EXPECT_EQ(t.copyright, QStringLiteral("2018-09-08"));
}

// The quantities 1 to 25 add up to 325, less 5 for the row without a quantity, so 320. The first
// ten rows hold 50 of that, which leaves 270 for the extra point. When n covers all 25 rows no
// extra point is added.
TEST(ChartSeries, TheFirstRowsAndTheRestOfTheTotal)
{
    db::ClientDataSet rows;
    rows.FieldDefs = {db::FieldDef{QStringLiteral("Name"), db::FieldType::WideString, 20},
                      db::FieldDef{QStringLiteral("Qty"), db::FieldType::Float, 0}};
    rows.CreateDataSet();
    for (int i = 1; i <= 25; ++i) {
        rows.Append();
        // Row 3 has no name and row 5 no quantity: the first must still give a point, the second
        // must count as zero.
        rows.fieldAt(0).setValue(i == 3 ? db::Variant() : db::Variant(QStringLiteral("R%1").arg(i)));
        rows.fieldAt(1).setValue(i == 5 ? db::Variant() : db::Variant(double(i)));
        rows.Post();
    }
    const struct
    {
        int n;
        size_t points;
        // Zero stands for "no rest point expected" and skips the checks on the last point.
        double rest;
    } cases[] = {{10, 11, 325 - 5 - 50}, {25, 25, 0}, {30, 25, 0}, {1, 2, 325 - 5 - 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.n);
        const auto series = ChartSeriesOfRows(rows, QStringLiteral("Name"), {{QStringLiteral("Qty"), QStringLiteral("数量")}},
                                              c.n, QStringLiteral("其他"));
        // These two stop the test on failure, because the lines below index into the series and
        // its points.
        ASSERT_EQ(series.size(), 1u);
        ASSERT_EQ(series[0].points.size(), c.points);
        if (c.rest != 0) {
            EXPECT_EQ(series[0].points.back().label, QStringLiteral("其他"));
            EXPECT_DOUBLE_EQ(series[0].points.back().value, c.rest);
        }
        // With n = 1 there are just two points, so the third may be read from n = 3 on.
        if (c.n >= 3)
            EXPECT_EQ(series[0].points[2].label, QString()) << "a NULL label is empty";
        EXPECT_EQ(rows.RecNo(), 1) << "back on the first row";
    }
    // Without a value column there is nothing to draw, so no series comes back, not even an empty
    // one.
    EXPECT_TRUE(ChartSeriesOfRows(rows, QStringLiteral("Name"), {}, 10, QStringLiteral("其他")).empty());
}
