// Lays out and writes to PDF 1,000 barcode labels (EAN-13, name, price) with
// our report engine, every code different, against libzint alone rendering
// the same 1,000 barcodes in memory as vectors (ZBarcode_Buffer_Vector), the
// fastest it offers, in the same run. Printed beside it: the same labels
// repeating their codes as a label run of stock does (here 300 goods), and
// libzint's bitmaps.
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
// Rounds of both sides, taken in turn; each side's median of them is
// compared. A round of libzint takes a few milliseconds, which one busy
// moment of the machine doubles: five of them left the ratio to chance.
const int kRuns = BenchSize(25, 1);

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

struct Labels {
    db::ClientDataSet rows;
    QStringList codes;
};

// kLabels labels over `goods` different goods, in turn.
void fillLabels(Labels &l, int goods)
{
    db::DataPacket packet;
    packet.fields = {dbtest::fieldDef("Hpmc", db::FieldType::WideString, 60), dbtest::fieldDef("D_SJ0", db::FieldType::BCD, 0, 18, 4),
                     dbtest::fieldDef("Barcode", db::FieldType::String, 20)};
    for (int i = 0; i < kLabels; ++i) {
        l.codes << ean13(i % goods);
        packet.rows.push_back({db::Variant(QStringLiteral("商品%1").arg(i % goods)), db::Variant(2.5 + i % 7), db::Variant(l.codes.last())});
    }
    l.rows.SetData(packet);
}

double printLabels(Labels &l, const QString &pdf, int *pages)
{
    QElapsedTimer t;
    t.start();
    report::ReportDataLink link{QStringLiteral("SqlBarcode"), QStringLiteral("SqlBarcode"), &l.rows};
    report::ReportEngine e;
    e.addLink(&link);
    e.report = labels();
    const report::PreparedReport &r = e.prepare();
    report::exportPdf(r, pdf);
    *pages = int(r.pages.size());
    return double(t.nsecsElapsed());
}

// libzint alone, each code encoded and rendered in memory, as vectors or as
// a bitmap.
double zintAlone(const QStringList &codes, bool vector)
{
    QElapsedTimer t;
    t.start();
    for (const QString &code : codes) {
        zint_symbol *sym = ZBarcode_Create();
        sym->symbology = BARCODE_EANX;
        const QByteArray data = code.toLatin1();
        const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
        if (vector)
            ZBarcode_Encode_and_Buffer_Vector(sym, bytes, int(data.size()), 0);
        else
            ZBarcode_Encode_and_Buffer(sym, bytes, int(data.size()), 0);
        ZBarcode_Delete(sym);
    }
    return double(t.nsecsElapsed());
}

}  // namespace

int main()
{
    rpttest::ensureApp();
    Labels repeated, unique;
    fillLabels(repeated, 300);
    fillLabels(unique, kLabels);
    QTemporaryDir dir;
    std::vector<double> ours, ourUnique, vectors, bitmaps;
    // One unmeasured round, so that neither side pays for its first use.
    {
        int warm = 0;
        printLabels(unique, dir.filePath(QStringLiteral("warm.pdf")), &warm);
        zintAlone(unique.codes, true);
    }
    int pages = 0;
    for (int run = 0; run < kRuns; ++run) {
        ours.push_back(printLabels(repeated, dir.filePath(QStringLiteral("labels.pdf")), &pages));
        vectors.push_back(zintAlone(unique.codes, true));
        bitmaps.push_back(zintAlone(unique.codes, false));
        ourUnique.push_back(printLabels(unique, dir.filePath(QStringLiteral("unique.pdf")), &pages));
    }
    const double o = median(ours), u = median(ourUnique), v = median(vectors), b = median(bitmaps);
    std::printf("labels: %d, pages: %d\n", kLabels, pages);
    std::printf("report engine labels to PDF, every code different: %.1f ms (codes repeated: %.1f ms, ratio %.2f)\n", u / 1e6,
                o / 1e6, o / v);
    std::printf("libzint alone, the same barcodes in memory: vectors %.1f ms (bitmaps %.1f ms)\n", v / 1e6, b / 1e6);
    std::printf("ratio: %.2f\n", u / v);
    return 0;
}
