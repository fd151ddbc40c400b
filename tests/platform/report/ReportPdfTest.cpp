/*
 * Exports small hand-built reports to PDF and judges the files through command line PDF tools
 * instead of the writer's own account. A test fills primitives, puts them on pages and exports
 * them into its fixture's temporary folder, then reads the text back, rasterises the first page,
 * lists the fonts or searches the raw bytes. A tool that fails yields an error text or an empty
 * image, not an exception, so the checks after it have to notice. Lengths are in millimetres, and
 * the tools count pages from 1.
 */
#include "ReportTestSupport.h"

#include "platform/report/BarcodeEncoder.h"
#include "platform/report/PageSurface.h"
#include "platform/report/ReportRenderer.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace report;

namespace {

// The application must exist before fonts and painting are used, so the constructor sees to it for
// each test. The folder is removed with its contents when the fixture goes, so nothing passes from
// one test to the next.
struct ReportPdfTest : ::testing::Test {
    ReportPdfTest() { rpttest::ensureApp(); }
    QTemporaryDir dir;
    QString file(const QString &name) const { return dir.filePath(name); }
};

// A failure comes back as a text in angle brackets, which no expected text equals, so the failing
// comparison prints the reason. `errors` is written only when the tool succeeds; after a failure
// it keeps its old value.
QString output(const QString &program, const QStringList &args, QString *errors = nullptr)
{
    QProcess p;
    p.start(program, args);
    // The wait also fails when the program cannot be started, so a tool that is not installed
    // takes this way too. The limit is 30 seconds.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromUtf8(p.readAllStandardError()));
    // A tool can exit with 0 and still complain, which is why its error stream is offered apart
    // from the result.
    if (errors)
        *errors = QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of page n as a reader takes it, runs of blanks as one space.
QString pageText(const QString &pdf, int page)
{
    // First and last page are the same number, so one page is read; the closing "-" sends the text
    // to standard output. simplified() also removes the line ends and the form feed after the
    // page.
    const QString n = QString::number(page);
    return output(QStringLiteral("pdftotext"), {QStringLiteral("-f"), n, QStringLiteral("-l"), n, pdf, QStringLiteral("-")}).simplified();
}

// The first page as a reader draws it; what it could not draw in `errors`
// (a font it could not load it replaces with one of its own).
QImage firstPage(const QString &pdf, int dpi, QString *errors = nullptr)
{
    // pdftoppm appends ".png" itself and, with -singlefile, no page number, so x.pdf gives
    // x.pdf.page.png. If the tool fails there is no file and the image returned is null.
    const QString out = pdf + QStringLiteral(".page");
    output(QStringLiteral("pdftoppm"),
           {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
            QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf, out},
           errors);
    return QImage(out + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
}

// Counts the pixels darker than mid-grey. It reads one byte per pixel, so the image has to be
// Grayscale8; a null image has no rows and gives 0.
int inked(const QImage &grey)
{
    int n = 0;
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            n += grey.constScanLine(y)[x] < 128;
    return n;
}

// A third of the resolution, each pixel the mean of nine: two writers give
// the same outlines at the same places, rasterised alike but not to the last
// pixel's edge.
QImage coarse(const QImage &img)
{
    // The division drops up to two columns and rows at the right and bottom, so the block of nine
    // never reaches past the source.
    QImage out(img.width() / 3, img.height() / 3, QImage::Format_Grayscale8);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            // Nine white pixels add up to 2295, too much for a byte; the mean is back within 0 to
            // 255.
            int sum = 0;
            for (int dy = 0; dy < 3; ++dy)
                for (int dx = 0; dx < 3; ++dx)
                    sum += img.constScanLine(y * 3 + dy)[x * 3 + dx];
            out.scanLine(y)[x] = uchar(sum / 9);
        }
    return out;
}

// An empty family leaves the primitive's default font family in place. The size is 12 points,
// about 4.2 mm, which matters for boxes lower than that.
Primitive text(const QRectF &mm, const QString &s, const QString &family = {}, bool bold = false, bool italic = false, double angle = 0)
{
    Primitive p;
    p.kind = Primitive::Text;
    p.rect = mm;
    p.text = s;
    if (!family.isEmpty())
        p.font.family = family;
    p.font.pointSize = 12;
    p.font.bold = bold;
    p.font.italic = italic;
    p.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    p.angle = angle;
    return p;
}

LaidPage page(std::vector<Primitive> items, QSizeF size = {120, 60})
{
    LaidPage p;
    p.size = size;
    p.items = std::move(items);
    return p;
}

TEST_F(ReportPdfTest, TextsReadBackInEveryFontAndStyleWithTheirFontsEmbeddedAsSubsets)
{
    struct Case {
        const char *what;
        Primitive item;
        QString expected;
    };
    Primitive underlined = text({5, 5, 110, 10}, QStringLiteral("合计 Total 1,234.50"), {}, false, true);
    underlined.font.underline = true;
    Primitive wrapped = text({5, 5, 40, 40}, QStringLiteral("北京百货 上海商场 广州批发"));
    wrapped.wordWrap = true;
    // Each case gets a page of its own, so a failure names one case. The wrapped text is expected
    // on one line because pageText folds line ends into spaces, and the clipped one must still
    // read in full although its box is 1 mm high.
    const Case cases[] = {
        {"a Chinese title in bold, which the face lacks", text({5, 5, 110, 10}, QStringLiteral("销售出货单"), {}, true), QStringLiteral("销售出货单")},
        {"Latin ligatures, Chinese from the fallback face", text({5, 5, 110, 10}, QStringLiteral("office fish flow 商品"), QStringLiteral("DejaVu Sans")),
         QStringLiteral("office fish flow 商品")},
        {"slanted and underlined", underlined, QStringLiteral("合计 Total 1,234.50")},
        {"turned a quarter", text({5, 5, 110, 50}, QStringLiteral("竖排"), {}, false, false, 90), QStringLiteral("竖排")},
        {"wrapped over lines", wrapped, QStringLiteral("北京百货 上海商场 广州批发")},
        {"clipped by its box", text({5, 5, 110, 1}, QStringLiteral("零售价:2.50")), QStringLiteral("零售价:2.50")},
    };
    PreparedReport r;
    for (const Case &c : cases)
        r.pages.push_back(page({c.item}));
    const QString pdf = file(QStringLiteral("texts.pdf"));
    exportPdf(r, pdf);
    // Case i stands on page i + 1.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(pageText(pdf, int(i + 1)), cases[i].expected) << cases[i].what;
    // If the rasteriser itself fails, `errors` stays empty, and it is the ink count that catches
    // it.
    QString errors;
    EXPECT_GT(inked(firstPage(pdf, 100, &errors)), 200);
    EXPECT_EQ(errors, QString()) << "the embedded fonts load";

    // pdffonts prints two heading lines first, which mid(2) skips. Two fonts for six pages mean
    // that bold, slant and repeated use add no further entries.
    const QStringList fonts = output(QStringLiteral("pdffonts"), {pdf}).split(u'\n', Qt::SkipEmptyParts).mid(2);
    EXPECT_EQ(fonts.size(), 2) << fonts.join(u'\n').toStdString();
    // The three "yes" stand for embedded, subset and with a Unicode map; without the map the texts
    // could not be relied on to read back.
    for (const QString &f : fonts)
        EXPECT_TRUE(f.contains(QRegularExpression(QStringLiteral("CID TrueType +Identity-H +yes yes yes")))) << f.toStdString();
}

// Our writer against Qt's, page images side by side: the same glyphs at the
// same places, the same frames, bars and pictures.
TEST_F(ReportPdfTest, PagesLookAsQtsWriterDrawsThem)
{
    // The right half stays transparent, so the comparison covers the alpha channel as well as the
    // colour.
    QImage picture(40, 20, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    {
        // The painter has its own block so that it has finished with the picture before the
        // picture is handed on.
        QPainter p(&picture);
        p.fillRect(0, 0, 20, 20, Qt::darkBlue);
    }
    Primitive pic;
    pic.kind = Primitive::Image;
    pic.rect = QRectF(70, 30, 40, 20);
    pic.image = picture;
    Primitive frame;
    frame.kind = Primitive::Rect;
    frame.rect = QRectF(2, 2, 116, 56);
    frame.penWidth = 0.5;
    Primitive rule;
    rule.kind = Primitive::Line;
    rule.line = QLineF(5, 28, 115, 28);
    rule.color = Qt::red;
    Primitive code;
    code.kind = Primitive::Barcode;
    code.rect = QRectF(5, 30, 50, 20);
    code.text = QStringLiteral("6923450000007");
    code.alignment = Qt::AlignCenter;
    PlacedBarcode bars = encodeBarcode(BarcodeType::Ean13, code.text, code.rect, true);
    code.modules = bars.modules;
    code.modulesRect = bars.modulesRect;
    ASSERT_FALSE(code.modules.isNull());
    // The same barcode in its other form: a list of bars in place of a module image. Clearing the
    // image leaves the bars as the one source to draw from.
    Primitive sharpBars = code;
    sharpBars.bars = barcodeBars(bars.bars, bars.modules, bars.modulesRect);
    sharpBars.modules = QImage();  // drawn bar by bar
    PreparedReport r;
    r.pages.push_back(page({frame, rule, text({5, 5, 110, 10}, QStringLiteral("销售出货单 Delivery"), {}, true),
                            text({5, 14, 110, 8}, QStringLiteral("office 商品 2.50"), QStringLiteral("DejaVu Serif"), false, true),
                            text({5, 21, 110, 7}, QStringLiteral("AVAWAY. TAVAYA, WAVY"), QStringLiteral("DejaVu Sans")), code, pic}));
    r.pages.push_back(page({sharpBars}));
    // The pages are exported one by one because firstPage draws nothing but page 1.
    for (int n : {0, 1}) {
        PreparedReport one;
        one.pages.push_back(r.pages[size_t(n)]);
        const QString ours = file(QStringLiteral("ours%1.pdf").arg(n)), qts = file(QStringLiteral("qt%1.pdf").arg(n));
        exportPdf(one, ours);
        exportPdfByPainter(one, qts);
        // 120 by 60 mm at 150 dpi is about 709 by 354 pixels, which coarse() brings down to 236 by
        // 118.
        const QImage a = coarse(firstPage(ours, 150)), b = coarse(firstPage(qts, 150));
        // The loop reads both images with the first one's coordinates, so equal sizes have to be
        // certain before it.
        ASSERT_EQ(a.size(), b.size());
        ASSERT_FALSE(a.isNull());
        // `ink` counts pixels dark in either image, so something drawn by one writer alone still
        // counts; `differ` counts those more than 96 grey levels apart.
        int ink = 0, differ = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const int pa = a.constScanLine(y)[x], pb = b.constScanLine(y)[x];
                ink += pa < 128 || pb < 128;
                differ += std::abs(pa - pb) > 96;
            }
        // More than 500 inked pixels also keep the bound below from shrinking to nothing: with
        // 5000 inked, fewer than 50 may differ.
        EXPECT_GT(ink, 500) << "page " << n;
        EXPECT_LT(differ, ink / 100) << "page " << n << ": " << differ << " of " << ink << " inked pixels differ";
    }
}

// A face that fontconfig does not know (a font loaded from memory) is put
// together again from its tables before it is cut down.
TEST_F(ReportPdfTest, AFontKnownOnlyToQtIsEmbeddedFromItsTables)
{
    QFile ttf(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"));
    ASSERT_TRUE(ttf.open(QIODevice::ReadOnly));
    // Font numbers are big-endian: the bytes 01 02 read as 258. The cast to quint8 keeps a byte
    // above 127 from turning negative.
    QByteArray font = ttf.readAll();
    // Renamed in place, in both encodings of its name table.
    const auto u16 = [&](qsizetype at) { return int(quint8(font[at])) << 8 | quint8(font[at + 1]); };
    const auto u32 = [&](qsizetype at) { return qsizetype(u16(at)) << 16 | u16(at + 2); };
    // The table directory starts at byte 12 with records of 16 bytes: the tag, then the table's
    // offset at 8 and its length at 12. The number of tables stands at byte 4.
    qsizetype nameAt = 0, nameSize = 0;
    for (int i = 0; i < u16(4); ++i)
        if (font.mid(12 + 16 * i, 4) == "name") {
            nameAt = u32(12 + 16 * i + 8);
            nameSize = u32(12 + 16 * i + 12);
        }
    ASSERT_GT(nameSize, 0);
    QByteArray names = font.mid(nameAt, nameSize);
    // Old and new name are equally long, so the table offsets stay valid.
    names.replace("Sans Mono", "Sans Memo");
    // The UTF-16 form needs its length given, as it holds zero bytes. It starts at the low byte of
    // the S, hence 17 bytes for nine characters.
    names.replace(QByteArray("S\0a\0n\0s\0 \0M\0o\0n\0o", 17), QByteArray("S\0a\0n\0s\0 \0M\0e\0m\0o", 17));
    font.replace(nameAt, nameSize, names);
    // The call returns -1 for data it cannot load.
    ASSERT_GE(QFontDatabase::addApplicationFontFromData(font), 0);

    PreparedReport r;
    r.pages.push_back(page({text({5, 5, 110, 10}, QStringLiteral("Memo 0123 office"), QStringLiteral("DejaVu Sans Memo"))}));
    const QString pdf = file(QStringLiteral("memo.pdf"));
    exportPdf(r, pdf);
    EXPECT_EQ(pageText(pdf, 1), QStringLiteral("Memo 0123 office"));
    QString errors;
    EXPECT_GT(inked(firstPage(pdf, 100, &errors)), 200);
    EXPECT_EQ(errors, QString()) << "the embedded fonts load";
    const QString fonts = output(QStringLiteral("pdffonts"), {pdf});
    // The renamed font has to appear by name, which shows that no fallback face was taken in its
    // place.
    EXPECT_TRUE(fonts.contains(QRegularExpression(QStringLiteral("\\+DejaVuSansMemo +CID TrueType +Identity-H +yes yes yes")))) << fonts.toStdString();
}

TEST_F(ReportPdfTest, ImagesAreKeptOnceHoweverOftenTheyAreDrawn)
{
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    std::vector<Primitive> items;
    for (int i = 0; i < 30; ++i) {
        Primitive p;
        p.kind = Primitive::Image;
        p.rect = QRectF(5 + i * 3, 5, 3, 3);
        p.image = img;
        items.push_back(p);
    }
    PreparedReport r;
    r.pages.push_back(page(items));
    r.pages.push_back(page(items));
    const QString pdf = file(QStringLiteral("images.pdf"));
    exportPdf(r, pdf);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Sixty draws over two pages share one QImage, and a stream's dictionary is plain text in the
    // file, so counting the entry counts the images stored.
    EXPECT_EQ(f.readAll().count("/Subtype /Image"), 1);
    // 6.5 mm at 50 dpi is pixel 12, inside the first square, which runs from 5 to 8 mm both across
    // and down. Dark green comes out well below 140, blank paper well above.
    const int at = int(6.5 / 25.4 * 50);
    EXPECT_LT(firstPage(pdf, 50).constScanLine(at)[at], 140);
}

TEST_F(ReportPdfTest, FontsWithoutTrueTypeOutlinesAndEmptyReportsStillMakeAFile)
{
    PreparedReport cff;
    cff.pages.push_back(page({text({5, 5, 110, 10}, QStringLiteral("Nimbus 价格 12.50"), QStringLiteral("Nimbus Sans"))}));
    const QString pdf = file(QStringLiteral("cff.pdf"));
    exportPdf(cff, pdf);
    EXPECT_EQ(pageText(pdf, 1), QStringLiteral("Nimbus 价格 12.50"));

    // Chinese in a Latin font is drawn by a fallback font between two runs of
    // the first: each run reads as its own characters, none twice.
    PreparedReport mixed;
    mixed.pages.push_back(page({text({5, 5, 110, 10}, QStringLiteral("Dejavu 价格 12.50"), QStringLiteral("DejaVu Sans"))}));
    const QString mixedPdf = file(QStringLiteral("mixed.pdf"));
    exportPdf(mixed, mixedPdf);
    EXPECT_EQ(pageText(mixedPdf, 1), QStringLiteral("Dejavu 价格 12.50"));

    const QString empty = file(QStringLiteral("empty.pdf"));
    exportPdf(PreparedReport(), empty);
    // The line end in the pattern keeps 10 or 12 pages from passing as 1; a report without pages
    // still gives one.
    EXPECT_TRUE(output(QStringLiteral("pdfinfo"), {empty}).contains(QRegularExpression(QStringLiteral("Pages: +1\\n"))));

    // The folder does not exist, and the caller must learn of it by an exception.
    EXPECT_THROW(exportPdf(cff, file(QStringLiteral("no/such/folder/x.pdf"))), ReportError);
}

// A document written where a longer one was is that document alone: the
// file is written over, then cut to its length.
TEST_F(ReportPdfTest, AShorterDocumentWrittenOverALongerOneIsWholeAndAlone)
{
    PreparedReport longer, shorter;
    for (int i = 0; i < 40; ++i)
        longer.pages.push_back(page({text({5, 5, 110, 10}, QStringLiteral("第%1页 long page").arg(i + 1))}));
    shorter.pages.push_back(page({text({5, 5, 110, 10}, QStringLiteral("短"))}));
    const QString pdf = file(QStringLiteral("again.pdf")), fresh = file(QStringLiteral("fresh.pdf"));
    exportPdf(longer, pdf);
    // Taken now, since the next export overwrites this file.
    const qint64 longSize = QFileInfo(pdf).size();
    exportPdf(shorter, pdf);
    exportPdf(shorter, fresh);
    EXPECT_LT(QFileInfo(pdf).size(), longSize);
    // The same document written to a new path gives the length to expect; a larger file would
    // still hold the tail of the long one.
    EXPECT_EQ(QFileInfo(pdf).size(), QFileInfo(fresh).size());
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().endsWith("%%EOF\n"));
    EXPECT_TRUE(output(QStringLiteral("pdfinfo"), {pdf}).contains(QRegularExpression(QStringLiteral("Pages: +1\\n"))));
    EXPECT_EQ(pageText(pdf, 1), QStringLiteral("短"));
}

}  // namespace
