// Lays out and renders to PDF a 1,000-line bill with our report engine, against
// QTextDocument printing the same rows as an HTML table to PDF in the same run.
#include "../BenchQuick.h"
#include "platform/report/ReportRenderer.h"
#include "platform/report/ReportTestSupport.h"

#include <QElapsedTimer>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>

namespace {

// Times two ways of turning one set of bill rows into a PDF and prints the median of each with
// their ratio. The rows are built once in main and shared by both sides: in a run the engine goes
// first, then htmlOf walks the same detail set to feed the text document. Both timings run from
// preparing the input to the written file, and the files go into a temporary directory that is
// removed when main ends.
const int kLines = BenchSize(1000, 50);
const int kRuns = BenchSize(5, 1);

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // The middle of the sorted copy: index 2 of five runs, index 0 of a single one, the upper of
    // the two middle values for an even count. An empty vector has no such element, so at least
    // one run is needed.
    return v[v.size() / 2];
}

QString htmlOf(db::DataSet &master, db::DataSet &detail)
{
    QString html = QStringLiteral("<html><body><h2 align=center>销售出货单</h2><p>单号:%1 客户:%2</p>"
                                  "<table border=1 cellspacing=0 width=100%><thead><tr><th>编号</th><th>名称</th>"
                                  "<th>数量</th><th>单价</th><th>金额</th></tr></thead>")
                       .arg(master.FieldByName(QStringLiteral("BillNo")).asString(), master.FieldByName(QStringLiteral("KhName")).asString());
    double total = 0;
    // Rewinds first, because the set is shared with the engine and with earlier runs, so its
    // cursor may stand anywhere.
    for (detail.First(); !detail.Eof(); detail.Next()) {
        const double amount = detail.FieldByName(QStringLiteral("J_JE")).asFloat();
        total += amount;
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td align=right>%3</td><td align=right>%4</td><td align=right>%5</td></tr>")
                    .arg(detail.FieldByName(QStringLiteral("Hpbh")).asString(), detail.FieldByName(QStringLiteral("Hpmc")).asString(),
                         db::formatFloat(QStringLiteral("#,##0.00"), detail.FieldByName(QStringLiteral("S_SL")).asFloat()),
                         db::formatFloat(QStringLiteral("#,##0.00"), detail.FieldByName(QStringLiteral("D_SJ")).asFloat()),
                         db::formatFloat(QStringLiteral("#,##0.00"), amount));
    }
    html += QStringLiteral("</table><p>合计:%1 %2</p></body></html>")
                .arg(db::formatFloat(QStringLiteral("#,##0.00"), total), report::chineseMoney(total));
    return html;
}

}  // namespace

int main()
{
    rpttest::ensureApp();
    rpttest::BillData data(kLines);
    QTemporaryDir dir;
    std::vector<double> ours, baseline;
    int pages = 0;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        report::ReportEngine e;
        data.link(e);
        e.report = rpttest::billTemplate();
        e.report.pages[0].paperSize = QSizeF(210, 297);
        const report::PreparedReport &r = e.prepare();
        report::exportPdf(r, dir.filePath(QStringLiteral("ours.pdf")));
        ours.push_back(double(t.nsecsElapsed()));
        pages = int(r.pages.size());

        // Restarted before the HTML is built, so the string work in htmlOf counts toward the
        // baseline.
        t.restart();
        QTextDocument doc;
        doc.setHtml(htmlOf(data.master, data.detail));
        QPdfWriter writer(dir.filePath(QStringLiteral("html.pdf")));
        // A4 is 210 by 297 mm, the paper size given to the engine above, so both sides lay out on
        // the same sheet.
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        doc.print(&writer);
        baseline.push_back(double(t.nsecsElapsed()));
    }
    const double o = median(ours), b = median(baseline);
    std::printf("lines: %d, pages: %d\n", kLines, pages);
    std::printf("report engine layout + PDF: %.1f ms\n", o / 1e6);
    std::printf("QTextDocument HTML table to PDF: %.1f ms\n", b / 1e6);
    std::printf("ratio: %.2f\n", o / b);
    return 0;
}
