// Lays out and writes to PDF 1,000 barcode labels (EAN-13, name, price) with
// our report engine, against libzint alone writing the same 1,000 barcodes as
// vector files (its own output nearest to a PDF) in the same run. The time
// libzint takes to render them to bitmaps in memory is printed beside it.
#include "../BenchQuick.h"
#include "platform/report/ReportRenderer.h"
#include "platform/report/ReportTestSupport.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <zint.h>

#include <algorithm>
#include <cstdio>

namespace {

const int kLabels = BenchSize(1000, 30);
const int kRuns = BenchSize(5, 1);

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

QString ean13(int n)
{
    QString digits = QStringLiteral("692345%1").arg(n, 6, 10, QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += digits.at(i).digitValue() * (i % 2 ? 3 : 1);
    return digits + QString::number((10 - sum % 10) % 10);
}

report::ReportTemplate labels()
{
    using namespace report;
    ReportTemplate t;
    ReportPage p;
    Band b = makeBand(BandKind::MasterData, QStringLiteral("Label"), 30, QStringLiteral("SqlBarcode"));
    b.objects.push_back(memoObject(QStringLiteral("MemoHpmc"), {0, 1, 90, 6}, QStringLiteral("[SqlBarcode.\"Hpmc\"]")));
    b.objects.push_back(memoObject(QStringLiteral("MemoPrice"), {45, 7, 45, 5}, QStringLiteral("零售价:[SqlBarcode.\"D_SJ0\"]"), QStringLiteral("0.00")));
    ReportObject code;
    code.kind = ObjectKind::Barcode;
    code.name = QStringLiteral("Barcode1");
    code.rect = QRectF(5, 13, 60, 16);
    code.text = QStringLiteral("[SqlBarcode.\"Barcode\"]");
    code.barcode = BarcodeType::Ean13;
    b.objects.push_back(code);
    p.bands.push_back(b);
    t.pages.push_back(p);
    return t;
}

}  // namespace

int main()
{
    rpttest::ensureApp();
    db::ClientDataSet rows;
    db::DataPacket packet;
    packet.fields = {dbtest::fieldDef("Hpmc", db::FieldType::WideString, 60), dbtest::fieldDef("D_SJ0", db::FieldType::BCD, 0, 18, 4),
                     dbtest::fieldDef("Barcode", db::FieldType::String, 20)};
    QStringList codes;
    for (int i = 0; i < kLabels; ++i) {
        codes << ean13(i % 300);
        packet.rows.push_back({db::Variant(QStringLiteral("商品%1").arg(i % 300)), db::Variant(2.5 + i % 7), db::Variant(codes.last())});
    }
    rows.SetData(packet);
    report::ReportDataLink link{QStringLiteral("SqlBarcode"), QStringLiteral("SqlBarcode"), &rows};
    QTemporaryDir dir;
    std::vector<double> ours, baseline, bitmaps;
    int pages = 0;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        report::ReportEngine e;
        e.addLink(&link);
        e.report = labels();
        const report::PreparedReport &r = e.prepare();
        report::exportPdf(r, dir.filePath(QStringLiteral("labels.pdf")));
        ours.push_back(double(t.nsecsElapsed()));
        pages = int(r.pages.size());

        t.restart();
        for (int i = 0; i < kLabels; ++i) {
            zint_symbol *sym = ZBarcode_Create();
            sym->symbology = BARCODE_EANX;
            const QByteArray out = dir.filePath(QStringLiteral("z%1.svg").arg(i % 50)).toLocal8Bit();
            qstrncpy(sym->outfile, out.constData(), sizeof sym->outfile);
            const QByteArray data = codes[i].toLatin1();
            ZBarcode_Encode_and_Print(sym, reinterpret_cast<const unsigned char *>(data.constData()), int(data.size()), 0);
            ZBarcode_Delete(sym);
        }
        baseline.push_back(double(t.nsecsElapsed()));

        t.restart();
        for (int i = 0; i < kLabels; ++i) {
            zint_symbol *sym = ZBarcode_Create();
            sym->symbology = BARCODE_EANX;
            const QByteArray data = codes[i].toLatin1();
            ZBarcode_Encode_and_Buffer(sym, reinterpret_cast<const unsigned char *>(data.constData()), int(data.size()), 0);
            ZBarcode_Delete(sym);
        }
        bitmaps.push_back(double(t.nsecsElapsed()));
    }
    const double o = median(ours), b = median(baseline);
    std::printf("labels: %d, pages: %d\n", kLabels, pages);
    std::printf("report engine labels to PDF: %.1f ms\n", o / 1e6);
    std::printf("libzint alone, the same barcodes to SVG files: %.1f ms\n", b / 1e6);
    std::printf("libzint alone, the same barcodes to bitmaps in memory: %.1f ms (ratio to it %.2f)\n", median(bitmaps) / 1e6,
                o / median(bitmaps));
    std::printf("ratio: %.2f\n", o / b);
    return 0;
}
