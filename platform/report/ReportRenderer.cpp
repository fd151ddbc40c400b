#include "platform/report/ReportRenderer.h"

#include "platform/report/TextBlocks.h"

#include <QFileInfo>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

namespace report {

namespace {

QPageSize pageSizeOf(const LaidPage &page)
{
    return QPageSize(page.size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

// The painter's font follows the texts; fonts repeat from one text to the
// next, and resolving one again costs more than drawing the text. Texts
// themselves repeat from one page to the next.
class TextPainter
{
public:
    void use(QPainter &p, const FontStyle &style)
    {
        if (m_known && style == m_style && p.font() == m_font)
            return;
        m_style = style;
        m_font = layoutFont(style);
        m_known = true;
        p.setFont(m_font);
    }
    void draw(QPainter &p, const QString &text, const QRectF &box, int flags) { m_blocks.draw(p, m_font, m_style, text, box, flags); }

private:
    bool m_known = false;
    FontStyle m_style;
    QFont m_font;
    TextBlocks m_blocks;
};

QRectF toLayout(const QRectF &mm)
{
    return QRectF(mmToLayout(mm.left()), mmToLayout(mm.top()), mmToLayout(mm.width()), mmToLayout(mm.height()));
}

void paintText(QPainter &p, TextPainter &texts, const QString &text, const FontStyle &font, const QColor &color, const QRectF &mm,
               int flags, double angle = 0)
{
    texts.use(p, font);
    p.setPen(color);
    const QRectF r = toLayout(mm);
    if (angle == 0) {
        // Text keeps half a millimetre from the object's frame, clipped to it
        // when it would cross it, and only then.
        const double pad = std::min(mmToLayout(0.5), r.width() / 4);
        texts.draw(p, text, r.adjusted(pad, 0, -pad, 0), flags);
        return;
    }
    p.save();
    p.translate(r.center());
    p.rotate(-angle);
    const QRectF around(-r.width() / 2, -r.height() / 2, r.width(), r.height());
    const double big = std::max(r.width(), r.height());
    p.drawText(QRectF(-big / 2, -big / 2, big, big).united(around), Qt::AlignCenter, text);
    p.restore();
}

// A PDF keeps an image once and places it again wherever the same one is
// drawn, so a label run's copies of a code cost a reference each, and a 1-bit
// image scaled without smoothing has edges as sharp as the bars'. The image
// spans the bars only, whose gaps must be white for a scanner anyway.
// Bitmaps would blur a scaled image: they get the bars themselves.
void paintBars(QPainter &p, const Primitive &it)
{
    if (!it.modules.isNull() && p.paintEngine() && p.paintEngine()->type() == QPaintEngine::Pdf) {
        p.drawImage(toLayout(it.modulesRect), it.modules);
        return;
    }
    std::vector<QRectF> bars;
    bars.reserve(it.bars.size());
    for (const QRectF &bar : it.bars)
        bars.push_back(toLayout(bar));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRects(bars.data(), int(bars.size()));
    p.setBrush(Qt::NoBrush);
}

void paintPage(QPainter &p, const LaidPage &page, double pxPerMm, TextPainter &texts)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const double s = pxPerMm / mmToLayout(1.0);
    if (std::abs(s - 1) > 1e-9)
        p.scale(s, s);
    for (const Primitive &it : page.items) {
        switch (it.kind) {
        case Primitive::Text:
            paintText(p, texts, it.text, it.font, it.color, it.rect, it.alignment | (it.wordWrap ? Qt::TextWordWrap : 0), it.angle);
            break;
        case Primitive::Line:
            p.setPen(QPen(it.color, mmToLayout(it.penWidth), Qt::SolidLine, Qt::FlatCap));
            p.drawLine(QLineF(mmToLayout(it.line.x1()), mmToLayout(it.line.y1()), mmToLayout(it.line.x2()), mmToLayout(it.line.y2())));
            break;
        case Primitive::Rect:
            p.setPen(QPen(it.color, mmToLayout(it.penWidth)));
            p.setBrush(Qt::NoBrush);
            p.drawRect(toLayout(it.rect));
            break;
        case Primitive::Image:
            p.drawImage(toLayout(it.rect), it.image);
            break;
        case Primitive::Barcode:
            paintBars(p, it);
            // The code in figures: under the bars, or in their place when it cannot be encoded.
            if (it.alignment || it.bars.empty()) {
                const QRectF &r = it.rect;
                paintText(p, texts, it.text, it.font, it.color,
                          it.bars.empty() ? r : QRectF(r.left(), r.top() + r.height() * 0.8, r.width(), r.height() * 0.2), Qt::AlignCenter);
            }
            break;
        }
    }
    p.restore();
}

}  // namespace

void paintPage(QPainter &p, const LaidPage &page, double pxPerMm)
{
    TextPainter texts;
    paintPage(p, page, pxPerMm, texts);
}

namespace {

// Pages first..last (1-based) on a painter begun on Device, which is on the
// first of them; the painter ends with the last.
void paintPages(QPainter &painter, QPagedPaintDevice &device, int dpi, const PreparedReport &report, int first, int last)
{
    TextPainter texts;
    for (int n = first; n <= last; ++n) {
        const LaidPage &page = report.pages[size_t(n - 1)];
        if (n > first) {
            if (page.size != report.pages[size_t(n - 2)].size)
                device.setPageSize(pageSizeOf(page));
            device.newPage();
        }
        paintPage(painter, page, dpi / 25.4, texts);
    }
    painter.end();
}

}  // namespace

void exportPdf(const PreparedReport &report, const QString &fileName)
{
    QPdfWriter writer(fileName);
    // At the layout's own resolution the painter needs no scale, and the PDF
    // writer then sets no matrix before each text and picture; its
    // coordinates are fractional points either way.
    writer.setResolution(int(kLayoutDpi));
    writer.setTitle(report.title);
    writer.setCreator(QStringLiteral("Lark"));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    if (!report.pages.empty())
        writer.setPageSize(pageSizeOf(report.pages.front()));
    QPainter painter;
    if (!painter.begin(&writer))
        throw ReportError(QStringLiteral("Cannot write the file %1").arg(fileName));
    paintPages(painter, writer, writer.resolution(), report, 1, int(report.pages.size()));
}

QStringList exportJpeg(const PreparedReport &report, const QString &fileName, int dpi)
{
    QStringList files;
    const QFileInfo fi(fileName);
    const QString base = fi.path() + u'/' + fi.completeBaseName();
    const double pxPerMm = dpi / 25.4;
    for (size_t i = 0; i < report.pages.size(); ++i) {
        const LaidPage &page = report.pages[i];
        QImage img(int(std::ceil(page.size.width() * pxPerMm)), int(std::ceil(page.size.height() * pxPerMm)), QImage::Format_RGB32);
        img.setDotsPerMeterX(int(dpi / 0.0254));
        img.setDotsPerMeterY(int(dpi / 0.0254));
        img.fill(Qt::white);
        QPainter painter(&img);
        paintPage(painter, page, pxPerMm);
        painter.end();
        const QString name = report.pages.size() == 1 ? base + QStringLiteral(".jpg") : QStringLiteral("%1_%2.jpg").arg(base).arg(i + 1);
        if (!img.save(name, "JPEG", 90))
            throw ReportError(QStringLiteral("Cannot write the file %1").arg(name));
        files << name;
    }
    return files;
}

void printReport(const PreparedReport &report, QPrinter &printer, int fromPage, int toPage, int copies)
{
    if (report.pages.empty())
        return;
    const int first = fromPage > 0 ? fromPage : 1;
    const int last = toPage > 0 ? std::min<int>(toPage, int(report.pages.size())) : int(report.pages.size());
    printer.setCopyCount(copies);
    printer.setCollateCopies(true);
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    printer.setPageSize(pageSizeOf(report.pages[size_t(first - 1)]));
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError(QStringLiteral("The printer %1 cannot print").arg(printer.printerName()));
    paintPages(painter, printer, printer.resolution(), report, first, last);
}

QStringList printerNames()
{
    return QPrinterInfo::availablePrinterNames();
}

QString defaultPrinterName()
{
    return QPrinterInfo::defaultPrinterName();
}

}  // namespace report
