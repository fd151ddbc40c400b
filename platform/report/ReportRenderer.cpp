#include "platform/report/ReportRenderer.h"

#include "platform/report/BarcodeEncoder.h"
#include "platform/report/PageSurface.h"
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

// A painter as a page's surface. The painter's font follows the texts;
// fonts repeat from one text to the next, and resolving one again costs more
// than drawing the text. Texts themselves repeat from one page to the next.
class PainterSurface : public PageSurface
{
public:
    explicit PainterSurface(QPainter &p)
        : m_p(p)
    {
    }

    void text(const QString &text, const FontStyle &font, const QColor &color, const QRectF &box, int flags) override
    {
        m_p.setPen(color);
        m_blocks.draw(m_p, font, text, box, flags);
    }

    void angledText(const QString &text, const FontStyle &font, const QColor &color, const QRectF &box, double angle) override
    {
        if (!m_fontKnown || !(font == m_style) || m_p.font() != m_font) {
            m_style = font;
            m_font = layoutFont(font);
            m_fontKnown = true;
            m_p.setFont(m_font);
        }
        m_p.setPen(color);
        m_p.save();
        m_p.translate(box.center());
        m_p.rotate(-angle);
        m_p.drawText(box.translated(-box.center()), Qt::AlignCenter, text);
        m_p.restore();
    }

    void line(const QLineF &line, const QColor &color, double width) override
    {
        m_p.setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap));
        m_p.drawLine(line);
    }

    void frame(const QRectF &rect, const QColor &color, double width) override
    {
        m_p.setPen(QPen(color, width));
        m_p.setBrush(Qt::NoBrush);
        m_p.drawRect(rect);
    }

    void image(const QImage &image, const QRectF &rect) override { m_p.drawImage(rect, image); }

    // A PDF keeps an image once and places it again wherever the same one is
    // drawn, and a 1-bit image scaled without smoothing has edges as sharp as
    // the bars'. Bitmaps would blur a scaled image: they get the bars themselves.
    void bars(const Primitive &it) override
    {
        if (!it.modules.isNull() && m_p.paintEngine() && m_p.paintEngine()->type() == QPaintEngine::Pdf) {
            m_p.drawImage(toLayout(it.modulesRect), it.modules);
            return;
        }
        std::vector<QRectF> bars = barcodeBars(it.bars, it.modules, it.modulesRect);
        for (QRectF &bar : bars)
            bar = toLayout(bar);
        m_p.setPen(Qt::NoPen);
        m_p.setBrush(Qt::black);
        m_p.drawRects(bars.data(), int(bars.size()));
        m_p.setBrush(Qt::NoBrush);
    }

    void paint(const LaidPage &page, double pxPerMm)
    {
        m_p.save();
        m_p.setRenderHint(QPainter::Antialiasing, true);
        m_p.setRenderHint(QPainter::TextAntialiasing, true);
        m_p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        const double s = pxPerMm / mmToLayout(1.0);
        if (std::abs(s - 1) > 1e-9)
            m_p.scale(s, s);
        drawPage(page, *this);
        m_p.restore();
    }

private:
    QPainter &m_p;
    bool m_fontKnown = false;
    FontStyle m_style;
    QFont m_font;
    TextBlocks m_blocks;
};

}  // namespace

void drawPage(const LaidPage &page, PageSurface &surface)
{
    auto text = [&](const QString &text, const FontStyle &font, const QColor &color, const QRectF &mm, int flags) {
        // Text keeps half a millimetre from the object's frame, clipped to it
        // when it would cross it, and only then.
        const QRectF r = toLayout(mm);
        const double pad = std::min(mmToLayout(0.5), r.width() / 4);
        surface.text(text, font, color, r.adjusted(pad, 0, -pad, 0), flags);
    };
    for (const Primitive &it : page.items) {
        switch (it.kind) {
        case Primitive::Text:
            if (it.angle == 0) {
                text(it.text, it.font, it.color, it.rect, it.alignment | (it.wordWrap ? Qt::TextWordWrap : 0));
            } else {
                const QRectF r = toLayout(it.rect);
                const double big = std::max(r.width(), r.height());
                surface.angledText(it.text, it.font, it.color, QRectF(r.center().x() - big / 2, r.center().y() - big / 2, big, big).united(r),
                                   it.angle);
            }
            break;
        case Primitive::Line:
            surface.line(QLineF(mmToLayout(it.line.x1()), mmToLayout(it.line.y1()), mmToLayout(it.line.x2()), mmToLayout(it.line.y2())),
                         it.color, mmToLayout(it.penWidth));
            break;
        case Primitive::Rect:
            surface.frame(toLayout(it.rect), it.color, mmToLayout(it.penWidth));
            break;
        case Primitive::Image:
            surface.image(it.image, toLayout(it.rect));
            break;
        case Primitive::Barcode:
        {
            surface.bars(it);
            // The code in figures: under the bars, or in their place when it cannot be encoded.
            const bool encoded = !it.bars.empty() || !it.modules.isNull();
            if (it.alignment || !encoded) {
                const QRectF &r = it.rect;
                text(it.text, it.font, it.color, encoded ? QRectF(r.left(), r.top() + r.height() * 0.8, r.width(), r.height() * 0.2) : r,
                     Qt::AlignCenter);
            }
            break;
        }
        }
    }
}

void paintPage(QPainter &p, const LaidPage &page, double pxPerMm)
{
    PainterSurface(p).paint(page, pxPerMm);
}

namespace {

// Pages first..last (1-based) on a painter begun on Device, which is on the
// first of them; the painter ends with the last.
void paintPages(QPainter &painter, QPagedPaintDevice &device, int dpi, const PreparedReport &report, int first, int last)
{
    PainterSurface surface(painter);
    for (int n = first; n <= last; ++n) {
        const LaidPage &page = report.pages[size_t(n - 1)];
        if (n > first) {
            if (page.size != report.pages[size_t(n - 2)].size)
                device.setPageSize(pageSizeOf(page));
            device.newPage();
        }
        surface.paint(page, dpi / 25.4);
    }
    painter.end();
}

}  // namespace

void exportPdfByPainter(const PreparedReport &report, const QString &fileName)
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
