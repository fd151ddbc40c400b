/*
 * Builds the demo firm's print templates in memory and writes them out as rows of seed text.
 * Tables in buildAll describe each bill or list by its field names, captions and column widths.
 * The builder functions turn each description into a one-page template, appending its bands in
 * order from top to bottom. Bracketed texts such as [SqlMaster."BillNo"] are stored as they stand,
 * since no data is read here. seedText then takes the finished rows, saves and packs each
 * template, and puts it in hex at the end of a tab-separated line.
 */
#include "DemoTemplates.h"

#include "platform/io/ZStream.h"

#include <algorithm>

namespace demotemplates {

namespace {

using namespace report;

// The column widths of every table below add up to this figure, so the framed rows run the full
// width. For the goods bill that is 28+52+30+14+20+22+24 = 190. A column made wider has to be paid
// for by another.
constexpr double kWidth = 190;  // A4 less the margins

// Puts the alignment before the format, the reverse of memoObject, because most callers set only
// the alignment. Keep the two orders apart when changing a call.
ReportObject memo(const QString &name, QRectF rect, const QString &text, int align = Qt::AlignLeft | Qt::AlignVCenter,
                  const QString &format = {}, quint8 frame = 0)
{
    return memoObject(name, rect, text, format, align, frame);
}

// One column of a line table. The field name does double duty: it goes into the data expression
// and into the object names, so a field may stand only once in a table.
struct Column {
    const char *field;
    const char *caption;
    double width;
    // True aligns the cell right, formats it as #,##0.00 and, in the bills, keeps it from
    // wrapping. False gives plain text aligned left.
    bool number;
};

// What sets one goods bill apart from another; goodsBill supplies the rest of the layout.
struct BillKind {
    const char *type;
    const char *title;
    // Must be an empty string and not null, as goodsBill reads its first character to decide.
    const char *partnerCaption;  // empty: no partner on the bill
    // Fields of SqlDetail for the unit price and the line amount. The sales bills name D_DJZK and
    // J_JEZK, the purchase bills D_DJ and J_JE. The amount field also feeds the total, the
    // capitals and the page footer, so all of them follow this one entry.
    const char *price;
    const char *amount;
    // A till's receipt often has no salesperson: its line shows only with one.
    bool sellerOptional = false;
};

// The firm's name and the bill's title, once on the first page.
Band titleBand(const QString &caption)
{
    Band title = makeBand(BandKind::Title, QStringLiteral("BandTitle"), 16);
    title.objects.push_back(memo(QStringLiteral("MemoCorp"), {0, 0, kWidth, 8}, QStringLiteral("[公司名称]"), Qt::AlignCenter));
    // back() is the memo just added, so the font lines must directly follow their own push_back.
    title.objects.back().font.pointSize = 14;
    title.objects.back().font.bold = true;
    title.objects.push_back(memo(QStringLiteral("MemoTitle"), {0, 8, kWidth, 8}, caption, Qt::AlignCenter));
    title.objects.back().font.pointSize = 12;
    return title;
}

// The line titles on every page and one framed row per line.
void addLineBands(ReportPage &p, const std::vector<Column> &cols)
{
    Band titles = makeBand(BandKind::DetailHeader, QStringLiteral("BandLineTitles"), 7);
    titles.reprintOnNewPage = true;
    Band lines = makeBand(BandKind::DetailData, QStringLiteral("BandLines"), 7, QStringLiteral("SqlDetail"));
    lines.stretch = true;
    // Running left edge, shared by the title and the cell of each column, which keeps the two
    // bands aligned. With widths 28, 52 and 30 the columns start at 0, 28 and 80.
    double x = 0;
    for (const Column &c : cols) {
        const QString field = QString::fromUtf8(c.field);
        titles.objects.push_back(memo(QStringLiteral("Title") + field, {x, 0, c.width, 7}, QString::fromUtf8(c.caption), Qt::AlignCenter, {}, FrameAll));
        titles.objects.back().font.bold = true;
        ReportObject cell = memo(QStringLiteral("Line") + field, {x, 0, c.width, 7}, QStringLiteral("[SqlDetail.\"%1\"]").arg(field),
                                 c.number ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignLeft | Qt::AlignVCenter),
                                 c.number ? QStringLiteral("#,##0.00") : QString(), FrameAll);
        // Long text may wrap and make its row taller, which is why both the band and the cell are
        // set to stretch. A number is kept on one line so that its digits are not split.
        cell.wordWrap = !c.number;
        cell.stretch = true;
        lines.objects.push_back(cell);
        x += c.width;
    }
    p.bands.push_back(titles);
    p.bands.push_back(lines);
}

// The bill's header, starting with its number and date.
Band headerBand()
{
    // Two rows of 7. The number and the date take the first 130 of the upper row; the callers fill
    // the place from 130 to 190 and the whole lower row. They must do so before adding the band to
    // the page, because push_back stores a copy.
    Band head = makeBand(BandKind::MasterData, QStringLiteral("BandMaster"), 14, QStringLiteral("SqlMaster"));
    head.objects.push_back(memo(QStringLiteral("MemoBillNo"), {0, 0, 70, 7}, QStringLiteral("单号:[SqlMaster.\"BillNo\"]")));
    head.objects.push_back(memo(QStringLiteral("MemoNDate"), {70, 0, 60, 7}, QStringLiteral("日期:[FORMATDATETIME('yyyy-mm-dd',SqlMaster.\"NDate\")]")));
    return head;
}

// The maker, the page's amount and the page number.
Band billFooter(const QString &amount)
{
    Band foot = makeBand(BandKind::PageFooter, QStringLiteral("BandPageFooter"), 8);
    foot.objects.push_back(memo(QStringLiteral("MemoMaker"), {0, 0, 60, 8}, QStringLiteral("制单:[SqlMaster.\"zdrmc\"]")));
    // The argument is the bare field name, put between the quotes: J_JE gives
    // [SUM(SqlDetail."J_JE")]. The goods bill's total uses the same expression in its DetailFooter
    // band.
    foot.objects.push_back(memo(QStringLiteral("MemoPageAmount"), {60, 0, 70, 8},
                                QStringLiteral("本页金额:[SUM(SqlDetail.\"%1\")]").arg(amount), Qt::AlignLeft | Qt::AlignVCenter,
                                QStringLiteral("#,##0.00")));
    foot.objects.push_back(memo(QStringLiteral("MemoPageNo"), {130, 0, 60, 8}, QStringLiteral("[页码]"), Qt::AlignRight | Qt::AlignVCenter));
    return foot;
}

// The goods bills: header, line titles on every page, lines, totals in
// figures and capitals, the page's amount and the page number.
ReportTemplate goodsBill(const BillKind &k)
{
    ReportTemplate t;
    t.title = QString::fromUtf8(k.title);
    ReportPage p;
    p.bands.push_back(titleBand(t.title));

    Band head = headerBand();
    head.objects.push_back(memo(QStringLiteral("MemoCk"), {130, 0, 60, 7}, QStringLiteral("仓库:[SqlMaster.\"Ckmc\"]")));
    // A transfer between warehouses has no partner, so its lower row starts empty and only the
    // salesperson stands at 130.
    if (*k.partnerCaption)
        head.objects.push_back(memo(QStringLiteral("MemoItem"), {0, 7, 130, 7},
                                    QString::fromUtf8(k.partnerCaption) + QStringLiteral(":[SqlMaster.\"ItemBh\"] [SqlMaster.\"Itemmc\"]")));
    // With sellerOptional the caption is inside the expression, so a blank or all-space name
    // prints neither caption nor name. Otherwise the caption is fixed text and prints even when
    // the name is empty.
    head.objects.push_back(memo(QStringLiteral("MemoYw"), {130, 7, 60, 7},
                                k.sellerOptional ? QStringLiteral("[IIF(TRIM(SqlMaster.\"YwName\")<>'','业务员:'+TRIM(SqlMaster.\"YwName\"),'')]")
                                                 : QStringLiteral("业务员:[SqlMaster.\"YwName\"]")));
    p.bands.push_back(head);

    const std::vector<Column> cols = {{"Hpbh", "商品编号", 28, false}, {"Hpmc", "商品名称", 52, false}, {"Ggxh", "规格型号", 30, false},
                           {"HpUnitName", "单位", 14, false}, {"S_SLUnit", "数量", 20, true}, {k.price, "单价", 22, true},
                           {k.amount, "金额", 24, true}};
    addLineBands(p, cols);

    Band totals = makeBand(BandKind::DetailFooter, QStringLiteral("BandTotals"), 14);
    // The widths of the four columns before the quantity, 124 in all, repeated by hand from cols.
    // The totals row depends on them and on the 20, 22 and 24 that follow: quantity at 124, blank
    // at 144, amount at 166, ending at 190. A width changed in cols must be changed here too.
    const double qtyLeft = 28 + 52 + 30 + 14;
    totals.objects.push_back(memo(QStringLiteral("MemoTotalCaption"), {0, 0, qtyLeft, 7}, QStringLiteral("合计"), Qt::AlignCenter, {}, FrameAll));
    // The quantity comes from a name of its own, BillQtySUM, and not from a SUM over SqlDetail as
    // the amount does.
    totals.objects.push_back(memo(QStringLiteral("MemoTotalQty"), {qtyLeft, 0, 20, 7}, QStringLiteral("[BillQtySUM]"),
                                  Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("#,##0.00"), FrameAll));
    // Unit prices are not added up; this empty framed cell keeps the row closed under their
    // column.
    totals.objects.push_back(memo(QStringLiteral("MemoTotalBlank"), {qtyLeft + 20, 0, 22, 7}, QString(), Qt::AlignCenter, {}, FrameAll));
    totals.objects.push_back(memo(QStringLiteral("MemoTotalAmount"), {qtyLeft + 42, 0, 24, 7},
                                  QStringLiteral("[SUM(SqlDetail.\"%1\")]").arg(QString::fromUtf8(k.amount)), Qt::AlignRight | Qt::AlignVCenter,
                                  QStringLiteral("#,##0.00"), FrameAll));
    totals.objects.push_back(memo(QStringLiteral("MemoCapitalsCaption"), {0, 7, 30, 7}, QStringLiteral("金额大写:")));
    // Built by hand because memo() makes plain text objects. The kind ChineseMoney turns the same
    // sum as the total above into capitals.
    ReportObject capitals;
    capitals.kind = ObjectKind::ChineseMoney;
    capitals.name = QStringLiteral("MemoCapitals");
    capitals.rect = {30, 7, 160, 7};
    capitals.text = QStringLiteral("[SUM(SqlDetail.\"%1\")]").arg(QString::fromUtf8(k.amount));
    totals.objects.push_back(capitals);
    p.bands.push_back(totals);

    p.bands.push_back(billFooter(QString::fromUtf8(k.amount)));
    t.pages.push_back(p);
    return t;
}

// The bills of people (process reports, wage sheets, rewards): the header's
// own fields, one line per worker, each summed column totalled under itself.
struct StaffBill {
    const char *type;
    const char *title;
    // Placed in this order in the four free places of the header; a fifth entry would be left out
    // without notice.
    std::vector<std::pair<const char *, const char *>> head;  // caption, header field
    std::vector<Column> cols;
    // Each name must match a field in cols exactly. One that matches none is passed over and gets
    // no total.
    std::vector<const char *> totals;  // the columns summed
    const char *amount;                // the page's amount
};

// Differs from goodsBill in working out the totals row from the columns, so new columns need no
// positions set by hand.
ReportTemplate staffBill(const StaffBill &k)
{
    ReportTemplate t;
    t.title = QString::fromUtf8(k.title);
    ReportPage p;
    p.bands.push_back(titleBand(t.title));
    Band head = headerBand();
    // Beside the number and the date, then a row of three: at most four.
    const QRectF places[] = {{130, 0, 60, 7}, {0, 7, 70, 7}, {70, 7, 60, 7}, {130, 7, 60, 7}};
    // Stops at whichever ends first, the fields or the places. The wage sheet's two fields land
    // beside the date and at the left of the lower row; the reward bill has none and keeps only
    // number and date.
    for (size_t i = 0; i < k.head.size() && i < std::size(places); ++i) {
        const auto &[caption, field] = k.head[i];
        head.objects.push_back(memo(QStringLiteral("Memo") + QString::fromUtf8(field), places[i],
                                    QString::fromUtf8(caption) + QStringLiteral(":[SqlMaster.\"%1\"]").arg(QString::fromUtf8(field))));
    }
    p.bands.push_back(head);
    addLineBands(p, k.cols);
    Band totals = makeBand(BandKind::DetailFooter, QStringLiteral("BandTotals"), 7);
    double x = 0;
    bool captioned = false;
    for (const Column &c : k.cols) {
        // Compares the text and not the pointers, since equal literals need not share one address.
        const bool summed = std::find_if(k.totals.begin(), k.totals.end(), [&](const char *f) { return qstrcmp(f, c.field) == 0; })
                            != k.totals.end();
        if (summed) {
            // The caption fills all the space left of the first summed column and is written once.
            // On the wage sheet that is 22+26+26+18 = 92. If the very first column were summed
            // there would be no room, and the caption is dropped.
            if (!captioned && x > 0)
                totals.objects.push_back(memo(QStringLiteral("MemoTotalCaption"), {0, 0, x, 7}, QStringLiteral("合计"), Qt::AlignCenter, {}, FrameAll));
            captioned = true;
            totals.objects.push_back(memo(QStringLiteral("MemoTotal") + QString::fromUtf8(c.field), {x, 0, c.width, 7},
                                          QStringLiteral("[SUM(SqlDetail.\"%1\")]").arg(QString::fromUtf8(c.field)),
                                          Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("#,##0.00"), FrameAll));
        }
        // Moves on for columns without a total as well, otherwise later totals would slip left. In
        // the process report the first total ends at 66 and the next starts at 114, with the loss
        // and reject columns open between them.
        x += c.width;
    }
    p.bands.push_back(totals);
    p.bands.push_back(billFooter(QString::fromUtf8(k.amount)));
    t.pages.push_back(p);
    return t;
}

// A list: its title, the column titles on every page, one line per row, the count.
// Its rows are the list window's own, which it prints as "SqlItem".
ReportTemplate list(const QString &title, const std::vector<Column> &cols)
{
    ReportTemplate t;
    t.title = title;
    ReportPage p;
    // A PageHeader band in place of the bills' Title band, with firm and list name together in one
    // line.
    Band head = makeBand(BandKind::PageHeader, QStringLiteral("BandPageHeader"), 10);
    head.objects.push_back(memo(QStringLiteral("MemoTitle"), {0, 0, kWidth, 10}, QStringLiteral("[公司名称] ") + title, Qt::AlignCenter));
    head.objects.back().font.pointSize = 12;
    p.bands.push_back(head);
    Band titles = makeBand(BandKind::DetailHeader, QStringLiteral("BandTitles"), 7);
    titles.reprintOnNewPage = true;
    Band rows = makeBand(BandKind::DetailData, QStringLiteral("BandRows"), 6, QStringLiteral("SqlItem"));
    // The same running edge as in addLineBands, but the rows here are 6 high and neither stretch
    // nor have their wrapping set.
    double x = 0;
    for (const Column &c : cols) {
        const QString field = QString::fromUtf8(c.field);
        titles.objects.push_back(memo(QStringLiteral("Title") + field, {x, 0, c.width, 7}, QString::fromUtf8(c.caption), Qt::AlignCenter, {}, FrameAll));
        rows.objects.push_back(memo(QStringLiteral("Row") + field, {x, 0, c.width, 6}, QStringLiteral("[SqlItem.\"%1\"]").arg(field),
                                    c.number ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignLeft | Qt::AlignVCenter),
                                    c.number ? QStringLiteral("#,##0.00") : QString(), FrameAll));
        x += c.width;
    }
    p.bands.push_back(titles);
    p.bands.push_back(rows);
    Band sum = makeBand(BandKind::Summary, QStringLiteral("BandSummary"), 7);
    sum.objects.push_back(memo(QStringLiteral("MemoCount"), {0, 0, 80, 7}, QStringLiteral("共 [COUNT()] 条")));
    p.bands.push_back(sum);
    Band foot = makeBand(BandKind::PageFooter, QStringLiteral("BandPageFooter"), 8);
    foot.objects.push_back(memo(QStringLiteral("MemoPrinted"), {0, 0, 100, 8}, QStringLiteral("[打印时间]")));
    foot.objects.push_back(memo(QStringLiteral("MemoPageNo"), {100, 0, 90, 8}, QStringLiteral("[页码]"), Qt::AlignRight | Qt::AlignVCenter));
    p.bands.push_back(foot);
    t.pages.push_back(p);
    return t;
}

// The counterpart of memo() for barcodes: the text is the expression whose value is encoded, and
// type picks the symbology.
ReportObject barcode(const QString &name, QRectF rect, const QString &expression, BarcodeType type)
{
    ReportObject o;
    o.kind = ObjectKind::Barcode;
    o.name = name;
    o.rect = rect;
    o.text = expression;
    o.barcode = type;
    return o;
}

// Barcode labels, nine to an A4 sheet: one per label row the print makes of
// the bill (SqlBarcode), with the goods' EAN-13 barcode.
ReportTemplate barcodeLabels()
{
    ReportTemplate t;
    t.title = QStringLiteral("条码标签");
    ReportPage p;
    // The height sets the number of labels: nine bands of 30 take 270 of A4's 297, and a tenth
    // would not fit. The barcode ends at 29, just inside the band.
    Band label = makeBand(BandKind::MasterData, QStringLiteral("MasterData1"), 30, QStringLiteral("SqlBarcode"));
    label.objects.push_back(memo(QStringLiteral("MemoHpmc"), {0, 1, 90, 6}, QStringLiteral("[SqlBarcode.\"Hpmc\"]")));
    label.objects.push_back(memo(QStringLiteral("MemoGgxh"), {0, 7, 45, 5}, QStringLiteral("[SqlBarcode.\"Ggxh\"] [SqlBarcode.\"HpUnitName\"]")));
    label.objects.push_back(memo(QStringLiteral("MemoPrice"), {45, 7, 45, 5}, QStringLiteral("零售价:[SqlBarcode.\"D_SJ0\"]"),
                                 Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("0.00")));
    label.objects.push_back(barcode(QStringLiteral("Barcode1"), {5, 13, 60, 16}, QStringLiteral("[SqlBarcode.\"Barcode\"]"), BarcodeType::Ean13));
    p.bands.push_back(label);
    t.pages.push_back(p);
    return t;
}

// A label for every unit of each line's goods, with the unit's own barcode
// (Code 128): the bill's lines, and under each the units of its goods.
ReportTemplate unitLabels()
{
    ReportTemplate t;
    t.title = QStringLiteral("多单位条码");
    ReportPage p;
    Band line = makeBand(BandKind::MasterData, QStringLiteral("MasterData1"), 7, QStringLiteral("SqlDetail"));
    line.objects.push_back(memo(QStringLiteral("MemoHpmc"), {0, 0, 120, 7}, QStringLiteral("[SqlDetail.\"Hpbh\"] [SqlDetail.\"Hpmc\"]")));
    p.bands.push_back(line);
    // The DetailData band follows its MasterData band, which puts the units under their line. The
    // barcode ends at 22 of the 24, leaving a small gap before the next label.
    Band unit = makeBand(BandKind::DetailData, QStringLiteral("DetailData1"), 24, QStringLiteral("SQLUnit"));
    unit.objects.push_back(memo(QStringLiteral("MemoUnit"), {0, 0, 40, 6}, QStringLiteral("[SQLUnit.\"UnitName\"]")));
    unit.objects.push_back(barcode(QStringLiteral("BarcodeUnit"), {0, 6, 60, 16}, QStringLiteral("[SQLUnit.\"UnitBarcode\"]"), BarcodeType::Code128));
    p.bands.push_back(unit);
    t.pages.push_back(p);
    return t;
}

}  // namespace

// Returns the rows in the order seedText writes them: goods bills, staff bills, lists, labels. The
// type and title in each table entry become the row's type and name, and the title is also printed
// on the bill.
std::vector<TemplateRow> buildAll()
{
    const BillKind bills[] = {
        {"BillXS", "销售出货单", "客户", "D_DJZK", "J_JEZK"},     {"BillXSTH", "销售退货单", "客户", "D_DJZK", "J_JEZK"},
        {"BillXSOrder", "销售订单", "客户", "D_DJZK", "J_JEZK"},  {"BillXsQuote", "销售报价单", "客户", "D_DJZK", "J_JEZK"},
        {"BillXSPick", "销售备货单", "客户", "D_DJZK", "J_JEZK"}, {"BillJH", "采购入库单", "供应商", "D_DJ", "J_JE"},
        {"BillJHTH", "采购退货单", "供应商", "D_DJ", "J_JE"},     {"BillJHOrder", "采购订单", "供应商", "D_DJ", "J_JE"},
        {"BillJHQuote", "采购询价单", "供应商", "D_DJ", "J_JE"},  {"BillZC", "仓库调拨单", "", "D_DJ", "J_JE"},
        {"BillPOSPS", "POS小票", "会员", "D_DJZK", "J_JEZK", true},
    };
    std::vector<TemplateRow> rows;
    for (const BillKind &k : bills)
        rows.push_back({QString::fromUtf8(k.type), QString::fromUtf8(k.title), goodsBill(k)});
    const StaffBill staff[] = {
        {"BillPePieceRate", "工序汇报单",
         {{"生产任务单", "LinkPDMachBillNo"}, {"加工产品", "hpmc"}, {"工序", "WorkProcName"}, {"工作中心", "WorkCenterName"}},
         {{"WorkerBh", "员工编号", 22, false}, {"WorkerName", "员工姓名", 26, false}, {"S_SLPass", "合格", 18, true},
          {"S_SLLose", "损耗", 16, true}, {"S_SLReject1", "次品1", 16, true}, {"S_SLReject2", "次品2", 16, true},
          {"S_SLUnit", "实做", 18, true}, {"J_JEPiece", "计件工资", 20, true}, {"J_JETime", "计时工资", 18, true},
          {"J_JEPay", "合计工资", 20, true}},
         {"S_SLPass", "S_SLUnit", "J_JEPiece", "J_JETime", "J_JEPay"}, "J_JEPay"},
        {"BillPeWage", "工资数据录入单", {{"部门", "DeptText"}, {"本月应出勤天数", "FOnDuty"}},
         {{"Rybh", "员工编号", 22, false}, {"Rymc", "员工姓名", 26, false}, {"RyDeptText", "部门", 26, false},
          {"OnDuty", "出勤天数", 18, true}, {"addBasicWage", "基本工资", 24, true}, {"YfPaySum", "应发工资", 24, true},
          {"DeductSum", "应扣工资", 24, true}, {"SfPaySum", "实发工资", 26, true}},
         {"addBasicWage", "YfPaySum", "DeductSum", "SfPaySum"}, "SfPaySum"},
        {"BillPeReward", "奖罚数据录入单", {},
         {{"Rybh", "员工编号", 30, false}, {"Rymc", "员工姓名", 40, false}, {"RewardType", "奖罚项目", 40, false},
          {"J_JE", "金额", 30, true}, {"BZ_PeRewardMx", "备注", 50, false}},
         {"J_JE"}, "J_JE"},
    };
    for (const StaffBill &k : staff)
        rows.push_back({QString::fromUtf8(k.type), QString::fromUtf8(k.title), staffBill(k)});
    rows.push_back({QStringLiteral("Item_Hpdan"), QStringLiteral("商品资料"),
                    list(QStringLiteral("商品资料"), {{"Hpbh", "商品编号", 30, false}, {"Hpmc", "商品名称", 60, false}, {"Ggxh", "规格型号", 40, false},
                                                  {"HpUnit", "单位", 20, false}, {"D_SJ0", "零售价", 40, true}})});
    rows.push_back({QStringLiteral("Item_Khdan"), QStringLiteral("客户资料"),
                    list(QStringLiteral("客户资料"), {{"ItemBh", "客户编号", 30, false}, {"Itemmc", "客户名称", 70, false},
                                                  {"ItemTel", "电话", 45, false}, {"ItemAddr", "地址", 45, false}})});
    rows.push_back({QStringLiteral("BillJHPrint"), QStringLiteral("条码标签"), barcodeLabels()});
    // A second template for the same type as the row before. The false marks it as not the
    // default, which seedText writes as 0 in RptDefa.
    rows.push_back({QStringLiteral("BillJHPrint"), QStringLiteral("多单位条码"), unitLabels(), false});
    return rows;
}

// Type and name are written without escaping, so neither may contain a tab or a line break.
QString seedText(const std::vector<TemplateRow> &rows)
{
    QString out = QStringLiteral(
        "# Report templates of the demo: written by tools/report_templates (GenReportTemplates), not by hand.\n"
        "# RptMemo2 is the template packed as the program packs streams, in hex after \"0x\".\n"
        "RptType\tRptName\tRptOrder\tRptDefa\tRptLangId\tRptVerName\tRptBuildName\tRptBuildTime\tRptEditName\tRptEditTime\tRptMemo2\n");
    // Eleven fields in the order of the heading line, with RptOrder and RptVerName left empty; a
    // column added to one must be added to the other. The four values go through a single arg()
    // call, so a percent sign followed by a digit in a name is not taken for a placeholder. The
    // times are fixed text, so they do not differ from run to run.
    for (const TemplateRow &r : rows)
        out += QStringLiteral("%1\t%2\t\t%3\t0\t\tSYSTEM\t2026-12-14 00:00:00\tSYSTEM\t2026-12-14 00:00:00\t0x%4\n")
                   .arg(r.type, r.name, r.isDefault ? QStringLiteral("1") : QStringLiteral("0"),
                        QString::fromLatin1(io::compressSized(r.report.save()).toHex().toUpper()));
    return out;
}

}  // namespace demotemplates
