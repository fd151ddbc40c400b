/*
 * Feeds small templates and data sets to ReportEngine and checks the laid-out pages that prepare()
 * returns, mostly by asking a page for the texts of a named object. A test links its data sets to
 * the engine, sets the report and its hooks, and then calls prepare(); texts, primitives and page
 * counts are compared with figures worked out by hand or added up from the printed lines. Number
 * formats and barcodes are tested without the engine, against db::formatFloat and libzint. The
 * last test exports a prepared report to PDF, JPEG and XLSX and looks at the files.
 */
#include "ReportTestSupport.h"

#include "platform/db/Field.h"
#include "platform/report/BarcodeEncoder.h"
#include "platform/report/ReportExpression.h"
#include "platform/report/ReportRenderer.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <limits>
#include <memory>

#include <zint.h>

using namespace report;
using rpttest::band;
using rpttest::memo;

namespace {

// The application object must exist before a test body runs, so the fixture's constructor makes
// sure of it.
struct ReportEngineTest : ::testing::Test {
    ReportEngineTest() { rpttest::ensureApp(); }
};

double amountOf(const QString &text)
{
    return QString(text).remove(u',').toDouble();
}

TEST_F(ReportEngineTest, TemplateSurvivesItsStoredForm)
{
    // The bill gets a variable with Chinese names and a barcode object with an angle and raw
    // bytes, so that the round trip has to carry these as well.
    ReportTemplate t = rpttest::billTemplate();
    t.setVariable(QStringLiteral("公司"), QStringLiteral("公司名称"), QStringLiteral("[QmCorpName]"));
    ReportObject pic;
    pic.kind = ObjectKind::Barcode;
    pic.name = QStringLiteral("Code");
    pic.barcode = BarcodeType::QrCode;
    // The length is passed along, so exactly these four bytes are stored; the first lies above 127
    // and would not survive being treated as ASCII text.
    pic.picture = QByteArray("\x89PNG", 4);
    pic.angle = 30;
    t.pages[0].bands[1].objects.push_back(pic);
    const ReportTemplate back = ReportTemplate::load(t.save());
    EXPECT_TRUE(back == t);

    // Empty input, a foreign beginning and a form cut off after 40 bytes must each throw, so that
    // a caller never gets a half-read template.
    for (const QByteArray &bad : {QByteArray(), QByteArray("RMF0 old engine"), t.save().left(40)})
        EXPECT_THROW(ReportTemplate::load(bad), ReportError) << bad.toHex().toStdString();
}

TEST_F(ReportEngineTest, AmountsInChineseCapitals)
{
    // The cases cover the rules for zeros and endings. A skipped place inside the number reads as
    // one 零, as in 105.5 and 10005, and so do missing tenths before hundredths, as in 1000.07. 整
    // closes an amount that has no hundredths: 0.3 has it, 123456789.12 does not.
    const struct {
        double amount;
        const char *text;
    } cases[] = {
        {0, "零元整"},
        {1, "壹元整"},
        {10, "壹拾元整"},
        {105.5, "壹佰零伍元伍角整"},
        {1000.07, "壹仟元零柒分"},
        {10005, "壹万零伍元整"},
        {100000, "壹拾万元整"},
        {123456789.12, "壹亿贰仟叁佰肆拾伍万陆仟柒佰捌拾玖元壹角贰分"},
        {0.3, "叁角整"},
        {-12, "负壹拾贰元整"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(chineseMoney(c.amount), QString::fromUtf8(c.text)) << c.amount;
}

// A number in a format of fixed places comes out as the general number
// formatter writes it, halves rounded up on its shortest figures, signs and
// carries included.
TEST_F(ReportEngineTest, FixedPlacesReadAsTheGeneralFormatWritesThem)
{
    // The halves are the hard cases: 1.005 is held in binary slightly below its half, yet its
    // shortest figures round to 1.01. 9.995 carries into a new digit and gives 10.00, and -0.004
    // rounds to zero from below.
    std::vector<double> values = {0, -0.0, 2.5, -2.5, 0.005, 0.015, 1.005, 2.675, 9.995, 99.995, -0.004, -0.005, 0.5, 1e-7,
                                  123456789.125, 999999999.995, 999999999.9999999, 1e9, -1e12, 12.3456789, 0.1 + 0.2,
                                  std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
    // Every magnitude a price or a quantity takes, cents and their halves.
    unsigned seed = 12345;
    // The seed is fixed, so each run tests the same 8000 numbers, and a failure can be repeated.
    for (int i = 0; i < 4000; ++i) {
        // Unsigned arithmetic wraps round by definition, so the overflow in this step is intended.
        seed = seed * 1103515245 + 12345;
        // The remainder runs from 0 to 12, so the scale runs from 1e-4 to 1e8.
        const double scale = std::pow(10.0, int(seed >> 8) % 13 - 4);
        // The whole number lies between -1000000 and 1000000; after the division by 1000 the value
        // is at most 1000 times the scale in size.
        values.push_back((int(seed >> 4) % 2000001 - 1000000) * scale / 1000);
        // Moves the value to the nearest multiple of 0.005, where rounding to two places is
        // decided: 12.3456 becomes 2469.12, then 2469, then 12.345.
        values.push_back(std::round(values.back() * 200) / 200);
    }
    const QStringList formats = {QStringLiteral("0"), QStringLiteral("0.0"), QStringLiteral("0.00"), QStringLiteral("0.000"),
                                 QStringLiteral("0.000000"), QStringLiteral("0.0000000"), QStringLiteral("#,##0.00"), QStringLiteral("0.#")};
    // Texts are compared, not numbers, so NaN and the sign of a zero can be checked too. A failure
    // prints 17 digits, which is enough to restore the exact double.
    for (const QString &format : formats)
        for (double v : values)
            ASSERT_EQ(formatValue(db::Variant(v), format).toStdString(), db::formatFloat(format, v).toStdString())
                << format.toStdString() << " " << std::setprecision(17) << v;
}

TEST_F(ReportEngineTest, ShortBillIsOnePage)
{
    rpttest::BillData data(3);
    ReportEngine e;
    data.link(e);
    e.report = rpttest::billTemplate();
    const PreparedReport &r = e.prepare();
    ASSERT_EQ(r.pages.size(), 1u);
    const LaidPage &p = r.pages[0];
    EXPECT_EQ(p.textsOf(QStringLiteral("Hpbh")), (QStringList{QStringLiteral("H001"), QStringLiteral("H002"), QStringLiteral("H003")}));
    // The three amounts add up to 11 + 24 + 39 = 74, the figure that the total and its capitals
    // must show below.
    EXPECT_EQ(p.textsOf(QStringLiteral("Amount")), (QStringList{QStringLiteral("11.00"), QStringLiteral("24.00"), QStringLiteral("39.00")}));
    EXPECT_EQ(p.textsOf(QStringLiteral("TotalAmount")), QStringList{QStringLiteral("74.00")});
    EXPECT_EQ(p.textsOf(QStringLiteral("Capitals")), QStringList{QStringLiteral("柒拾肆元整")});
    EXPECT_EQ(p.textsOf(QStringLiteral("BillNo")), QStringList{QStringLiteral("单号:XS-20261214-001")});
    EXPECT_EQ(p.textsOf(QStringLiteral("Date")), QStringList{QStringLiteral("2026-12-14")});
    EXPECT_EQ(p.textsOf(QStringLiteral("PageNo")), QStringList{QStringLiteral("第1页 共1页")});
    EXPECT_TRUE(p.plainText().startsWith(QStringLiteral("销售出货单\n单号:XS-20261214-001\t客户:北京百货\t2026-12-14\n编号\t名称")));
    // The frame of every line cell is four lines.
    int lines = 0;
    for (const Primitive &it : p.items)
        lines += it.kind == Primitive::Line && it.object == u"Hpbh";
    // Three rows with four frame lines each.
    EXPECT_EQ(lines, 12);
    EXPECT_EQ(data.detail.RecNo(), 3) << "the run walks the live dataset";
}

TEST_F(ReportEngineTest, LongBillBreaksPagesWithPageTotals)
{
    // Enough rows that the bill cannot fit on one page, so page totals and the grand total differ.
    rpttest::BillData data(35);
    ReportEngine e;
    data.link(e);
    e.report = rpttest::billTemplate();
    const PreparedReport &r = e.prepare();
    ASSERT_GE(r.pages.size(), 2u);
    const int n = int(r.pages.size());
    int lines = 0;
    double grand = 0;
    for (int i = 0; i < n; ++i) {
        const LaidPage &p = r.pages[size_t(i)];
        // Each page must already show the final count n, which is not known while the first page
        // is being laid out.
        EXPECT_EQ(p.textsOf(QStringLiteral("PageNo")), QStringList{QStringLiteral("第%1页 共%2页").arg(i + 1).arg(n)});
        EXPECT_EQ(p.textsOf(QStringLiteral("Title0")).size(), 1) << "the line titles stand on every page " << i;
        EXPECT_EQ(p.textsOf(QStringLiteral("Caption")).size(), i == 0 ? 1 : 0) << "the title only on the first page";
        // Adds up the amounts as printed on this page, to be compared with the page's own total
        // and carried into the grand total.
        double pageSum = 0;
        for (const QString &a : p.textsOf(QStringLiteral("Amount")))
            pageSum += amountOf(a);
        const QStringList pageAmount = p.textsOf(QStringLiteral("PageAmount"));
        ASSERT_EQ(pageAmount.size(), 1);
        // The first five characters are skipped so that amountOf gets the bare figure; with text
        // in front the conversion would fail and give 0.
        EXPECT_DOUBLE_EQ(amountOf(pageAmount[0].mid(5)), pageSum) << "page " << i + 1;
        grand += pageSum;
        lines += int(p.textsOf(QStringLiteral("Hpbh")).size());
        // Nothing runs into the page footer.
        double footerTop = 1e9, bodyBottom = 0;
        // Finds the top edge of the highest footer text and the bottom edge of the lowest text
        // outside the footer. The start values lie beyond the page, so the first text found
        // replaces them.
        for (const Primitive &it : p.items) {
            if (it.kind != Primitive::Text)
                continue;
            if (it.band == u"Foot")
                footerTop = std::min(footerTop, it.rect.top());
            else
                bodyBottom = std::max(bodyBottom, it.rect.bottom());
        }
        // The small allowance lets a body that ends exactly at the footer pass despite rounding in
        // the coordinates.
        EXPECT_LE(bodyBottom, footerTop + 1e-6) << "page " << i + 1;
    }
    // No row may be lost or printed twice at a page break.
    EXPECT_EQ(lines, 35);
    const QStringList total = r.pages.back().textsOf(QStringLiteral("TotalAmount"));
    ASSERT_EQ(total.size(), 1);
    // The total on the last page must equal the sum over all pages, not just that of the last one.
    EXPECT_DOUBLE_EQ(amountOf(total[0]), grand);
    EXPECT_EQ(r.pages.back().textsOf(QStringLiteral("Capitals")), QStringList{chineseMoney(grand)});
}

// A report is laid out a second time only to show its page count; the count
// is right however the template asks for it.
TEST_F(ReportEngineTest, ThePageCountIsRightWhereverTheTemplateAsksForIt)
{
    struct Case {
        const char *name;
        QString text;
        QString variable;
    };
    // The count is asked for directly, through a variable whose own expression holds it under
    // another name, and in lower case inside a function call. A search of the cell's text for one
    // fixed spelling would miss the second and the third.
    const Case cases[] = {
        {"in the text", QStringLiteral("共[TotalPages]页"), {}},
        {"through a variable", QStringLiteral("共[Pages]页"), QStringLiteral("[_RM_TOTALPAGES]")},
        {"in a function's argument", QStringLiteral("共[STR(totalpages)]页"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rpttest::BillData data(35);
        ReportEngine e;
        data.link(e);
        e.report = rpttest::billTemplate();
        // Only the cell's text is replaced; its place in the template stays, so the layout is that
        // of the ordinary bill.
        e.report.findObject(QStringLiteral("PageNo"))->text = c.text;
        if (!c.variable.isEmpty())
            e.report.setVariable(QStringLiteral("Pages"), QStringLiteral("Pages"), c.variable);
        const PreparedReport &r = e.prepare();
        ASSERT_GE(r.pages.size(), 2u);
        for (const LaidPage &p : r.pages)
            EXPECT_EQ(p.textsOf(QStringLiteral("PageNo")), QStringList{QStringLiteral("共%1页").arg(r.pages.size())});
    }
}

TEST_F(ReportEngineTest, EventsFireInOrderAndTheHookMasksValues)
{
    rpttest::BillData data(2);
    ReportEngine e;
    data.link(e);
    e.report = rpttest::billTemplate();
    // Index 3 has to be the band printed once per row: the two added cells are expected twice
    // each, for the two rows of data.
    e.report.pages[0].bands[3].objects.push_back(memo(QStringLiteral("Cost"), {0, 0, 10, 6}, QStringLiteral("[SqlDetail.\"D_JH\"]")));
    e.report.pages[0].bands[3].objects.push_back(memo(QStringLiteral("Gys"), {10, 0, 10, 6}, QStringLiteral("[GysMaster]")));
    QStringList log;
    e.onBeginDoc = [&](ReportEngine &, bool final) { log << QStringLiteral("begin %1").arg(final); };
    e.onEndDoc = [&](ReportEngine &, bool final) { log << QStringLiteral("end %1").arg(final); };
    // The report is run twice, and both runs would report their bands; logging the final one alone
    // keeps each printed band in the list once.
    e.onBeforePrintBand = [&](ReportEngine &eng, const Band &b) {
        if (eng.finalPass())
            log << b.name;
    };
    QStringList requests;
    e.onGetValue = [&](const QString &request, db::Variant &v) {
        requests << request;
        // Takes the field name between the quotes, so SqlDetail."D_JH" gives D_JH. A request
        // without quotes, such as GysMaster, gives an empty section and is used whole.
        const QString name = request.section(u'"', 1, 1).isEmpty() ? request : request.section(u'"', 1, 1);
        // Setting v replaces what the cell prints; for other names v is left untouched.
        if (name.compare(u"D_JH", Qt::CaseInsensitive) == 0)
            v = db::Variant(0);
        if (name.compare(u"GysMaster", Qt::CaseInsensitive) == 0)
            v = db::Variant(QString());
    };
    const PreparedReport &r = e.prepare();
    // The first run shows up as begin 0 and end 0 with no bands between them. In the final run the
    // line band comes twice, once per row, and the page footer after the totals.
    EXPECT_EQ(log, QStringList({QStringLiteral("begin 0"), QStringLiteral("end 0"), QStringLiteral("begin 1"), QStringLiteral("Title"),
                                QStringLiteral("Head"), QStringLiteral("Cols"), QStringLiteral("Lines"), QStringLiteral("Lines"),
                                QStringLiteral("Totals"), QStringLiteral("Foot"), QStringLiteral("end 1")}));
    EXPECT_EQ(r.pages[0].textsOf(QStringLiteral("Cost")), (QStringList{QStringLiteral("0"), QStringLiteral("0")}));
    // A value masked with an empty string still leaves its cell on the page, so the list holds two
    // empty texts and is not itself empty.
    EXPECT_EQ(r.pages[0].textsOf(QStringLiteral("Gys")), (QStringList{QString(), QString()}));
    EXPECT_TRUE(requests.contains(QStringLiteral("SqlDetail.\"D_JH\"")));
}

TEST_F(ReportEngineTest, VariablesFunctionsAndGroups)
{
    rpttest::BillData data(25);  // Hpbh H001..H025: groups by the first three characters
    ReportEngine e;
    data.link(e);
    ReportTemplate t;
    ReportPage p;
    p.bands.push_back(band(BandKind::PageHeader, QStringLiteral("Head"), 6));
    // The first name is a template variable that leads on to the global QmCorpName. The second is
    // a global set below as USERNAME, so names must match whatever their case.
    p.bands.back().objects.push_back(memo(QStringLiteral("Corp"), {0, 0, 100, 6}, QStringLiteral("[公司名称] [UserName]")));
    p.bands.back().objects.push_back(memo(QStringLiteral("Fn"), {100, 0, 80, 6},
                                          QStringLiteral("[TWICE(21)]/[IIF(1>2,'a','b')]/[COPY('ABCDE',2,3)]/[FORMATDATETIME('yyyy',NoSuchField)]")));
    Band g = band(BandKind::GroupHeader, QStringLiteral("GH"), 6);
    // A new group starts when this value changes. The rows come in order of their codes, so each
    // of H00, H01 and H02 forms a single run.
    g.groupCondition = QStringLiteral("[COPY(SqlDetail.\"Hpbh\",1,3)]");
    g.objects.push_back(memo(QStringLiteral("Group"), {0, 0, 50, 6}, QStringLiteral("[COPY(SqlDetail.\"Hpbh\",1,3)]")));
    p.bands.push_back(g);
    Band d = band(BandKind::DetailData, QStringLiteral("Rows"), 5, QStringLiteral("RMDbDetail"));
    d.objects.push_back(memo(QStringLiteral("Line"), {0, 0, 20, 5}, QStringLiteral("[LINE#]")));
    p.bands.push_back(d);
    Band gf = band(BandKind::GroupFooter, QStringLiteral("GF"), 6);
    // In a group footer the sum and the count cover that group's rows; the same SUM in the summary
    // band below covers the whole report.
    gf.objects.push_back(memo(QStringLiteral("GroupQty"), {0, 0, 50, 6}, QStringLiteral("[SUM(S_SL)]/[COUNT()]")));
    p.bands.push_back(gf);
    Band s = band(BandKind::Summary, QStringLiteral("Sum"), 6);
    s.objects.push_back(memo(QStringLiteral("AllQty"), {0, 0, 50, 6}, QStringLiteral("[SUM(S_SL)]")));
    p.bands.push_back(s);
    t.pages.push_back(p);
    t.setVariable(QStringLiteral("系统变量"), QStringLiteral("公司名称"), QStringLiteral("[QmCorpName]"));
    e.report = t;
    e.setGlobal(QStringLiteral("QmCorpName"), db::Variant("百灵贸易"));
    e.setGlobal(QStringLiteral("USERNAME"), db::Variant("SYSTEM"));
    // The result false means that the function does not know the name; the engine then has to
    // settle it otherwise, and NOSUCH further down ends in an error.
    e.addFunction([](const QString &name, const std::vector<db::Variant> &args, db::Variant &out) {
        if (name != u"TWICE")
            return false;
        out = db::Variant(args.at(0).toDouble() * 2);
        return true;
    });
    const PreparedReport &r = e.prepare();
    ASSERT_EQ(r.pages.size(), 1u);
    EXPECT_EQ(r.pages[0].textsOf(QStringLiteral("Corp")), QStringList{QStringLiteral("百灵贸易 SYSTEM")});
    // TWICE(21) gives 42, 1>2 is false and picks 'b', and COPY takes three characters from the
    // second on, counting from 1. The unknown field prints as nothing and raises no error.
    EXPECT_EQ(r.pages[0].textsOf(QStringLiteral("Fn")), QStringList{QStringLiteral("42/b/BCD/")});
    EXPECT_EQ(r.pages[0].textsOf(QStringLiteral("Group")), (QStringList{QStringLiteral("H00"), QStringLiteral("H01"), QStringLiteral("H02")}));
    // H001..H009 sum 45, H010..H019 sum 145, H020..H025 sum 135.
    EXPECT_EQ(r.pages[0].textsOf(QStringLiteral("GroupQty")), (QStringList{QStringLiteral("45/9"), QStringLiteral("145/10"), QStringLiteral("135/6")}));
    // 45 + 145 + 135 = 325, so the group footers have not reset the report's own sum.
    EXPECT_EQ(r.pages[0].textsOf(QStringLiteral("AllQty")), QStringList{QStringLiteral("325")});
    // The line number runs on through the groups; restarting in the last one would give 6.
    EXPECT_EQ(r.pages[0].textsOf(QStringLiteral("Line")).last(), QStringLiteral("25"));

    // The engine is used again with the group header's cell changed in its own copy of the
    // template. Unlike an unknown field, an unknown function or an unfinished expression must stop
    // the run.
    e.report.pages[0].bands[1].objects[0].text = QStringLiteral("[NOSUCH(1)]");
    EXPECT_THROW(e.prepare(), ReportError);
    e.report.pages[0].bands[1].objects[0].text = QStringLiteral("[1 +]");
    EXPECT_THROW(e.prepare(), ReportError);
}

TEST_F(ReportEngineTest, EmptySubsetBandsAndLabels)
{
    db::ClientDataSet labels, matrix;
    using dbtest::fieldDef;
    db::DataPacket lp;
    lp.fields = {fieldDef("Barcode", db::FieldType::String, 20), fieldDef("Hpmc", db::FieldType::WideString, 40), fieldDef("Ok", db::FieldType::Boolean)};
    lp.rows = {{db::Variant("6901234567892"), db::Variant("衬衫"), db::Variant(true)},
               {db::Variant("6901234567892"), db::Variant("衬衫"), db::Variant(false)},
               {db::Variant("ABC"), db::Variant("帽子"), db::Variant(true)}};
    labels.SetData(lp);
    db::DataPacket mp;
    mp.fields = {fieldDef("ColorName", db::FieldType::WideString, 20)};
    // Gives the set its field but no rows, which is what the two bands bound to it below need.
    matrix.SetData(mp);
    ReportDataLink barcodeLink{QStringLiteral("SqlBarcode"), QStringLiteral("SqlBarcode"), &labels};
    ReportDataLink ragLink{QStringLiteral("SqlRagCross"), QStringLiteral("SqlRagCross"), &matrix};
    // The engine is given the addresses of the links, so it is declared after them and goes away
    // first.
    ReportEngine e;
    e.addLink(&barcodeLink);
    e.addLink(&ragLink);
    ReportTemplate t;
    ReportPage p;
    p.paperSize = QSizeF(60, 40);
    // A page 40 high with margins of 2 leaves 36, exactly the height of the label band. One label
    // therefore fills a page even though newPageAfter is off.
    p.marginLeft = p.marginTop = p.marginRight = p.marginBottom = 2;
    Band label = band(BandKind::MasterData, QStringLiteral("Label"), 36, QStringLiteral("SqlBarcode"));
    label.newPageAfter = false;
    ReportObject ean;
    ean.kind = ObjectKind::Barcode;
    ean.name = QStringLiteral("Ean");
    ean.barcode = BarcodeType::Ean13;
    ean.rect = {0, 8, 50, 20};
    // A barcode's text may name a field without brackets; the check below expects the field's
    // value, not the word itself.
    ean.text = QStringLiteral("Barcode");
    label.objects.push_back(memo(QStringLiteral("Name"), {0, 0, 50, 8}, QStringLiteral("[Hpmc]")));
    label.objects.push_back(ean);
    ReportObject box;
    box.kind = ObjectKind::CheckBox;
    box.name = QStringLiteral("Ok");
    box.rect = {50, 0, 5, 5};
    box.text = QStringLiteral("[Ok]");
    label.objects.push_back(box);
    p.bands.push_back(label);
    Band empty = band(BandKind::MasterData, QStringLiteral("Empty"), 4, QStringLiteral("SqlRagCross"));
    // This band prints once although its data set has no rows. The band after it reads the same
    // set without the flag and must not print.
    empty.printIfSubsetEmpty = true;
    empty.objects.push_back(memo(QStringLiteral("Colour"), {0, 0, 40, 4}, QStringLiteral("色:[ColorName]")));
    p.bands.push_back(empty);
    Band skipped = band(BandKind::MasterData, QStringLiteral("Skipped"), 4, QStringLiteral("SqlRagCross"));
    skipped.objects.push_back(memo(QStringLiteral("Never"), {0, 0, 40, 4}, QStringLiteral("x")));
    p.bands.push_back(skipped);
    t.pages.push_back(p);
    e.report = t;
    const PreparedReport &r = e.prepare();
    ASSERT_EQ(r.pages.size(), 4u) << "three labels of a page each, then the empty subset's band";
    for (int i = 0; i < 3; ++i) {
        // The pointers refer to items inside r, so r must stay unchanged while they are used.
        const Primitive *code = nullptr;
        const Primitive *check = nullptr;
        int ticks = 0;
        for (const Primitive &it : r.pages[size_t(i)].items) {
            if (it.object == u"Ean")
                code = &it;
            if (it.object == u"Ok" && it.kind == Primitive::Rect)
                check = &it;
            // A ticked box is a rectangle with two lines across it; the second row holds false and
            // must have the rectangle alone.
            ticks += it.object == u"Ok" && it.kind == Primitive::Line;
        }
        // The barcode item must be there for the letters too: it keeps its text and has no bars.
        ASSERT_TRUE(code && check) << i;
        EXPECT_EQ(code->text, i < 2 ? QStringLiteral("6901234567892") : QStringLiteral("ABC"));
        // One form of the symbol only: its shared image, or bars without one.
        EXPECT_TRUE(code->bars.empty() || code->modules.isNull()) << i;
        const std::vector<QRectF> bars = barcodeBars(code->bars, code->modules, code->modulesRect);
        EXPECT_EQ(bars.empty(), i == 2) << "an EAN-13 of letters cannot be encoded";
        if (i < 2) {
            // An EAN-13 has 30 dark bars: two for each of the twelve digits drawn and six in the
            // guards.
            EXPECT_GT(bars.size(), 25u);
            for (const QRectF &bar : bars)
                EXPECT_TRUE(code->rect.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(bar)) << i;
        }
        EXPECT_EQ(ticks, i == 1 ? 0 : 2);
    }
    EXPECT_EQ(r.pages[3].textsOf(QStringLiteral("Colour")), QStringList{QStringLiteral("色:")});
    for (const LaidPage &page : r.pages)
        EXPECT_TRUE(page.textsOf(QStringLiteral("Never")).isEmpty());
}

// The image a PDF places for a barcode is its symbol, module for module, as
// libzint encodes it; the bars drawn from that image cover exactly its dark
// pixels; a symbol placed again shares the image.
TEST_F(ReportEngineTest, ABarcodesImageIsItsSymbol)
{
    const struct {
        BarcodeType type;
        int symbology;
        QString data;
        QRectF area;
    } cases[] = {{BarcodeType::Ean13, BARCODE_EANX, QStringLiteral("6901234567892"), {5, 13, 60, 16}},
                 {BarcodeType::Code128, BARCODE_CODE128, QStringLiteral("HP001-24"), {0, 0, 47.3, 9.1}},
                 {BarcodeType::QrCode, BARCODE_QRCODE, QStringLiteral("https://example.com/货品/HP001"), {10, 20, 30, 22}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.data.toStdString());
        const PlacedBarcode placed = encodeBarcode(c.type, c.data, c.area, true);
        ASSERT_FALSE(placed.modules.isNull());
        EXPECT_TRUE(placed.bars.empty()) << "the image alone carries the symbol";
        const QImage &img = placed.modules;

        // The symbol's own modules: the last row of a linear code, every row
        // of a 2-D one, from its first dark module to its last.
        std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> sym(ZBarcode_Create(), &ZBarcode_Delete);
        sym->symbology = c.symbology;
        sym->input_mode = UNICODE_MODE;
        const QByteArray utf8 = c.data.toUtf8();
        // Results below ZINT_ERROR are success or mere warnings, and both leave a usable symbol.
        ASSERT_LT(ZBarcode_Encode(sym.get(), reinterpret_cast<const unsigned char *>(utf8.constData()), int(utf8.size())), ZINT_ERROR);
        const bool twoD = c.type == BarcodeType::QrCode;
        const int firstRow = twoD ? 0 : sym->rows - 1;
        // Modules are packed eight to a byte, lowest bit first: column 10 is bit 2 of byte 1.
        auto dark = [&sym](int row, int col) { return ((sym->encoded_data[row][col >> 3] >> (col & 7)) & 1) != 0; };
        // Start values outside the symbol, so that the first dark module sets both ends.
        int left = sym->width, right = -1;
        for (int row = firstRow; row < sym->rows; ++row)
            for (int col = 0; col < sym->width; ++col)
                if (dark(row, col)) {
                    left = std::min(left, col);
                    right = std::max(right, col);
                }
        // Both ends count, hence the 1: dark modules from column 0 to 94 make 95 pixels. Light
        // columns outside them are not part of the image.
        ASSERT_EQ(img.width(), right - left + 1);
        ASSERT_EQ(img.height(), sym->rows - firstRow);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                ASSERT_EQ(qGray(img.pixel(x, y)) < 128, dark(firstRow + y, left + x)) << "at " << x << "," << y;

        const std::vector<QRectF> bars = barcodeBars(placed.bars, img, placed.modulesRect);
        const QRectF &at = placed.modulesRect;
        const double pw = at.width() / img.width(), ph = at.height() / img.height();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                // Samples the middle of a pixel, away from edges where rounding could decide. With
                // a left edge of 10, a width of 30 and 25 pixels, pw is 1.2 and column 2 is
                // sampled at 13.
                const QPointF mid(at.left() + (x + 0.5) * pw, at.top() + (y + 0.5) * ph);
                const bool inBar = std::any_of(bars.begin(), bars.end(), [&mid](const QRectF &b) { return b.contains(mid); });
                ASSERT_EQ(qGray(img.pixel(x, y)) < 128, inBar) << "at " << x << "," << y;
            }
        for (const QRectF &b : bars)
            EXPECT_TRUE(at.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(b));
        EXPECT_TRUE(c.area.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(at));
        // The same code placed again shares its image, which a PDF then keeps once.
        EXPECT_EQ(encodeBarcode(c.type, c.data, c.area.translated(0, 30), true).modules.cacheKey(), img.cacheKey());
    }
}

// A data set opened again while printing, its fields now in another order,
// still gives each reference its own field.
TEST_F(ReportEngineTest, AReopenedDataSetIsReadByFieldName)
{
    using dbtest::fieldDef;
    db::ClientDataSet rows, units;
    db::DataPacket rp;
    rp.fields = {fieldDef("N", db::FieldType::Integer)};
    rp.rows = {{db::Variant(1)}, {db::Variant(2)}, {db::Variant(3)}};
    rows.SetData(rp);
    // Odd numbers store the fields as A, B and even ones as B, A. Both fields are text, so reading
    // by a remembered position would go unnoticed except by value: for 2 it would print a2 instead
    // of b2.
    auto unitsFor = [&units](int n) {
        db::DataPacket up;
        const QString a = QStringLiteral("a%1").arg(n), b = QStringLiteral("b%1").arg(n);
        if (n % 2) {
            up.fields = {fieldDef("A", db::FieldType::WideString, 10), fieldDef("B", db::FieldType::WideString, 10)};
            up.rows = {{db::Variant(a), db::Variant(b)}};
        } else {
            up.fields = {fieldDef("B", db::FieldType::WideString, 10), fieldDef("A", db::FieldType::WideString, 10)};
            up.rows = {{db::Variant(b), db::Variant(a)}};
        }
        units.SetData(up);
    };
    // The set is opened before the run starts, with A first, so that there is an earlier order for
    // the second row to upset.
    unitsFor(1);
    ReportDataLink links[] = {{QStringLiteral("Rows"), QStringLiteral("Rows"), &rows}, {QStringLiteral("Units"), QStringLiteral("Units"), &units}};
    ReportEngine e;
    for (ReportDataLink &link : links)
        e.addLink(&link);
    ReportPage p;
    Band b = band(BandKind::MasterData, QStringLiteral("Rows"), 6, QStringLiteral("Rows"));
    b.objects.push_back(memo(QStringLiteral("B"), {0, 0, 40, 6}, QStringLiteral("[Units.\"B\"]")));
    p.bands.push_back(b);
    e.report.pages.push_back(p);
    // Reopens the units before the row's cells are read. The number comes from the current row,
    // not from a count of calls, so the result does not depend on how often the hook runs.
    e.onBeforePrintBand = [&](ReportEngine &, const Band &) { unitsFor(rows.FieldByName(QStringLiteral("N")).asInteger()); };
    const PreparedReport &r = e.prepare();
    EXPECT_EQ(r.pages[0].textsOf(QStringLiteral("B")), (QStringList{QStringLiteral("b1"), QStringLiteral("b2"), QStringLiteral("b3")}));
}

TEST_F(ReportEngineTest, BillRendersToPdfJpegAndXlsx)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // A missing tool fails the test instead of skipping it.
    ASSERT_FALSE(pdftotext.isEmpty()) << "poppler-utils is one of the packages";
    rpttest::BillData data(35);
    ReportEngine e;
    data.link(e);
    e.report = rpttest::billTemplate();
    const PreparedReport &r = e.prepare();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("bill.pdf"));
    exportPdf(r, pdf);
    QProcess proc;
    // The final "-" sends the text to standard output, where it is read once the process has
    // ended.
    proc.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(proc.waitForFinished(30000));
    const QString text = QString::fromUtf8(proc.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("销售出货单"))) << text.left(400).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("北京百货")));
    EXPECT_TRUE(text.contains(QStringLiteral("H035")));
    // One arg() call fills both places with the page count, so this looks for the last page's
    // number line.
    EXPECT_TRUE(text.contains(QStringLiteral("第%1页 共%1页").arg(r.pages.size())));
    // pdftotext ends each page with a form feed, so their number is the number of pages.
    EXPECT_EQ(text.count(u'\f'), int(r.pages.size()));

    const QStringList jpegs = exportJpeg(r, dir.filePath(QStringLiteral("bill.jpg")), 72);
    ASSERT_EQ(jpegs.size(), int(r.pages.size()));
    const QImage first(jpegs[0]);
    // A width of 210 mm at 72 dots per inch is 595.3 pixels, rounded up to 596.
    EXPECT_EQ(first.width(), int(std::ceil(210 / 25.4 * 72)));

    const QString xlsx = dir.filePath(QStringLiteral("bill.xlsx"));
    exportXlsx(r, xlsx);
    QFile f(xlsx);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // An XLSX file is a zip archive, which begins with these two letters; the sheet's contents are
    // not looked at here.
    EXPECT_TRUE(f.read(2) == "PK");
}

}  // namespace
