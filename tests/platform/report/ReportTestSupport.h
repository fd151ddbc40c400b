/*
 * Gives the report tests their common ground: an application object, shorthands for bands and
 * memos, a small bill as data, and the template that prints it. A test makes the data for a number
 * of lines, links it to an engine, sets the template as the engine's report and prepares it. The
 * template finds its data by the link names SqlMaster and SqlDetail, so those names and the field
 * names in both parts have to change together. The links are handed over by address, and the data
 * must therefore outlive the engine's use of it.
 */
#pragma once

#include "../db/DbFixture.h"
#include "platform/report/ReportEngine.h"
#include "platform/ui/Application.h"

#include <QApplication>

namespace rpttest {

// Creates the application on the first call and does nothing when one exists, so each fixture may
// call it. The object stays until the process ends.
inline void ensureApp()
{
    // The application keeps referring to argc and argv for as long as it lives, so they are static
    // and not locals of the call.
    static int argc = 1;
    static char name[] = "test_platform";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new ui::Application(argc, argv);
}

inline report::ReportObject memo(const QString &name, QRectF rect, const QString &text, const QString &format = {},
                                 int align = Qt::AlignLeft | Qt::AlignVCenter)
{
    return report::memoObject(name, rect, text, format, align);
}
using report::makeBand;
inline report::Band band(report::BandKind kind, const QString &name, double height, const QString &dataSet = {})
{
    return makeBand(kind, name, height, dataSet);
}

// A bill header row and n lines of goods, quantity i and price 10 + i.
struct BillData {
    // The data sets are declared before the links that point at them. The links hold addresses of
    // this object's own members, so a copy would still point into the original.
    db::ClientDataSet master, detail;
    report::ReportDataLink masterLink{QStringLiteral("RMDBMaster"), QStringLiteral("SqlMaster"), &master};
    report::ReportDataLink detailLink{QStringLiteral("RMDbDetail"), QStringLiteral("SqlDetail"), &detail};

    explicit BillData(int lines)
    {
        using dbtest::fieldDef;
        using db::FieldType;
        using db::Variant;
        db::DataPacket m;
        m.fields = {fieldDef("BillNo", FieldType::String, 20), fieldDef("KhName", FieldType::WideString, 60),
                    fieldDef("BillDate", FieldType::DateTime), fieldDef("J_JE", FieldType::Currency)};
        db::DataPacket d;
        d.fields = {fieldDef("Hpbh", FieldType::String, 20), fieldDef("Hpmc", FieldType::WideString, 60),
                    fieldDef("S_SL", FieldType::BCD, 0, 18, 4), fieldDef("D_SJ", FieldType::BCD, 0, 18, 4),
                    fieldDef("J_JE", FieldType::Currency), fieldDef("D_JH", FieldType::BCD, 0, 18, 4),
                    fieldDef("GysMaster", FieldType::WideString, 40)};
        double total = 0;
        for (int i = 1; i <= lines; ++i) {
            const double amount = i * (10.0 + i);
            total += amount;
            // The values follow the order of the fields above. The goods number is padded to three
            // digits, H001, H002 and so on.
            d.rows.push_back({Variant(QStringLiteral("H%1").arg(i, 3, 10, QLatin1Char('0'))), Variant(QStringLiteral("商品%1").arg(i)),
                              Variant(double(i)), Variant(10.0 + i), Variant::fromCurrency(amount), Variant(8.0), Variant("供应商甲")});
        }
        // Added after the loop, because the header carries the total of the lines.
        m.rows.push_back({Variant("XS-20261214-001"), Variant("北京百货"), Variant::fromDate(QDate(2026, 12, 14)), Variant::fromCurrency(total)});
        master.SetData(m);
        detail.SetData(d);
    }
    // The engine stores nothing but what it is given here: both links, and the detail link as its
    // main data link.
    void link(report::ReportEngine &e)
    {
        e.addLink(&masterLink);
        e.addLink(&detailLink);
        e.dataLink = &detailLink;
    }
};

// A bill: the header band on the master, the line titles again on every page,
// the lines, their totals in figures and capitals, a page footer with the
// page's amount and "page n of m".
inline report::ReportTemplate billTemplate()
{
    using namespace report;
    // Objects are placed relative to their band, which is why y starts again at 0 in each one.
    ReportTemplate t;
    t.title = QStringLiteral("销售出货单");
    ReportPage p;
    p.paperSize = QSizeF(210, 140);
    Band title = band(BandKind::Title, QStringLiteral("Title"), 10);
    title.objects.push_back(memo(QStringLiteral("Caption"), {0, 0, 190, 10}, QStringLiteral("销售出货单"), {}, Qt::AlignCenter));
    title.objects.back().font.pointSize = 16;
    p.bands.push_back(title);
    Band head = band(BandKind::MasterData, QStringLiteral("Head"), 8, QStringLiteral("SqlMaster"));
    head.objects.push_back(memo(QStringLiteral("BillNo"), {0, 0, 80, 8}, QStringLiteral("单号:[SqlMaster.\"BillNo\"]")));
    head.objects.push_back(memo(QStringLiteral("Kh"), {80, 0, 70, 8}, QStringLiteral("客户:[SqlMaster.\"KhName\"]")));
    head.objects.push_back(memo(QStringLiteral("Date"), {150, 0, 40, 8}, QStringLiteral("[SqlMaster.\"BillDate\"]"), QStringLiteral("yyyy-mm-dd")));
    p.bands.push_back(head);
    Band cols = band(BandKind::DetailHeader, QStringLiteral("Cols"), 6);
    cols.reprintOnNewPage = true;
    const QStringList titles{QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("金额")};
    // Each column starts where the one before it ends, 160 + 30 = 190 closing the row. Titles and
    // lines share these numbers, so their frames meet.
    const double xs[] = {0, 30, 100, 130, 160};
    const double ws[] = {30, 70, 30, 30, 30};
    for (int i = 0; i < 5; ++i) {
        cols.objects.push_back(memo(QStringLiteral("Title%1").arg(i), {xs[i], 0, ws[i], 6}, titles[i], {}, Qt::AlignCenter));
        cols.objects.back().frame = FrameAll;
    }
    p.bands.push_back(cols);
    Band line = band(BandKind::DetailData, QStringLiteral("Lines"), 6, QStringLiteral("SqlDetail"));
    const QStringList fields{QStringLiteral("[SqlDetail.\"Hpbh\"]"), QStringLiteral("[SqlDetail.\"Hpmc\"]"),
                             QStringLiteral("[SqlDetail.\"S_SL\"]"), QStringLiteral("[SqlDetail.\"D_SJ\"]"),
                             QStringLiteral("[SqlDetail.\"J_JE\"]")};
    const QStringList names{QStringLiteral("Hpbh"), QStringLiteral("Hpmc"), QStringLiteral("Qty"), QStringLiteral("Price"), QStringLiteral("Amount")};
    for (int i = 0; i < 5; ++i) {
        // The first two columns are text and get no format; quantity, price and amount do.
        line.objects.push_back(memo(names[i], {xs[i], 0, ws[i], 6}, fields[i], i >= 2 ? QStringLiteral("#,##0.00") : QString()));
        line.objects.back().frame = FrameAll;
    }
    p.bands.push_back(line);
    Band sum = band(BandKind::DetailFooter, QStringLiteral("Totals"), 12);
    // Both sums stand at the x of their columns, 100 and 160.
    sum.objects.push_back(memo(QStringLiteral("TotalQty"), {100, 0, 30, 6}, QStringLiteral("[SUM([SqlDetail.\"S_SL\"])]"), QStringLiteral("#,##0.00")));
    sum.objects.push_back(memo(QStringLiteral("TotalAmount"), {160, 0, 30, 6}, QStringLiteral("[SUM([SqlDetail.\"J_JE\"])]"), QStringLiteral("#,##0.00")));
    // This object's text is a bare expression, without the brackets a memo needs around a field.
    // It reads the header's total, which BillData makes equal to the sum of the lines, and takes
    // the lower half of the 12 mm band.
    ReportObject capitals;
    capitals.kind = ObjectKind::ChineseMoney;
    capitals.name = QStringLiteral("Capitals");
    capitals.rect = {0, 6, 190, 6};
    capitals.text = QStringLiteral("SqlMaster.\"J_JE\"");
    sum.objects.push_back(capitals);
    p.bands.push_back(sum);
    Band foot = band(BandKind::PageFooter, QStringLiteral("Foot"), 8);
    foot.objects.push_back(memo(QStringLiteral("PageAmount"), {0, 0, 90, 8}, QStringLiteral("本页金额:[SUM([SqlDetail.\"J_JE\"])]"), QStringLiteral("0.00")));
    foot.objects.push_back(memo(QStringLiteral("PageNo"), {100, 0, 90, 8}, QStringLiteral("第[PAGE#]页 共[TOTALPAGES]页"), {}, Qt::AlignRight | Qt::AlignVCenter));
    p.bands.push_back(foot);
    t.pages.push_back(p);
    return t;
}

}  // namespace rpttest
