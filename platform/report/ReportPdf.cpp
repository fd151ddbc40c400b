/*
 * Draws a prepared report into a PDF held in memory and then writes it to disk in one go.
 * exportPdf opens a page, drawPage calls the surface for its items, and the surface turns them
 * into PDF operators. Text goes either as a single shaped line or as a laid-out block, and both
 * end in m_pdf.glyphs. Colours, line width and clip are state shared along the content, so each q
 * needs its Q and a forgetState after it. A font that PdfFile cannot take sends the whole report
 * to the painter export.
 */
#include "platform/report/PageSurface.h"
#include "platform/report/PdfFile.h"
#include "platform/report/ReportRenderer.h"
#include "platform/report/TextBlocks.h"

#include <QGlyphRun>
#include <QFile>

#include <cmath>

namespace report {

namespace {

// Boxes and lines are written in the units they arrive in; only bars converts, from the
// millimetres of Primitive.
class PdfSurface : public PageSurface
{
public:
    explicit PdfSurface(PdfFile &pdf)
        : m_pdf(pdf)
    {
    }

    void text(const QString &text, const FontStyle &font, const QColor &color, const QRectF &box, int flags) override
    {
        // A line shaped straight from the font is written as it comes: most
        // texts of a label run are new, and keeping them costs more than
        // shaping the few that recur.
        LineShaper &shaper = m_blocks.shaper(font);
        if (shaper.shape(text, box.size(), flags)) {
            line(shaper, text, font, color, box, flags);
            return;
        }
        const TextBlock &block = m_blocks.block(font, text, box.size(), flags);
        if (block.runs.empty())
            return;
        PdfContent &c = m_pdf.content();
        // Only a block larger than its box pays for a clip. Q also takes back colours set since q,
        // hence forgetState.
        if (block.overflows) {
            c.op("q").rect(box);
            c.op("W n");
        }
        runs(block, box.topLeft(), text, font, color);
        if (block.overflows) {
            c.op("Q");
            c.forgetState();
        }
    }

    void angledText(const QString &text, const FontStyle &font, const QColor &color, const QRectF &box, double angle) override
    {
        const TextBlock &block = m_blocks.block(font, text, box.size(), Qt::AlignCenter);
        // The angle counts counter-clockwise while y grows downwards, hence the minus: 90 degrees
        // gives the matrix 0 -1 1 0, which sends a step to the right upwards.
        const double a = -angle * M_PI / 180;
        PdfContent &c = m_pdf.content();
        c.op("q").num(std::cos(a)).num(std::sin(a)).num(-std::sin(a)).num(std::cos(a)).num(box.center().x()).num(box.center().y()).op("cm");
        // The origin now lies at the centre of the box, so a box of 40 by 10 starts at -20, -5. No
        // clip is set here: long text runs past the box.
        runs(block, QPointF(-box.width() / 2, -box.height() / 2), text, font, color);
        c.op("Q");
        c.forgetState();
    }

    void line(const QLineF &line, const QColor &color, double width) override
    {
        PdfContent &c = m_pdf.content();
        c.stroke(color);
        c.num(width).op("w").num(line.x1()).num(line.y1()).op("m").num(line.x2()).num(line.y2()).op("l S");
    }

    void frame(const QRectF &rect, const QColor &color, double width) override
    {
        PdfContent &c = m_pdf.content();
        c.stroke(color);
        // The stroke is centred on the edge, so half the width falls outside the rectangle.
        c.num(width).op("w").rect(rect);
        c.op("S");
    }

    void image(const QImage &image, const QRectF &rect) override { m_pdf.image(image, rect); }

    // A label run's copies of a code share one 1-bit image, placed again for
    // each; its gaps are white, as a scanner needs them anyway.
    void bars(const Primitive &it) override
    {
        if (!it.modules.isNull()) {
            m_pdf.image(it.modules, toLayout(it.modulesRect));
            return;
        }
        if (it.bars.empty())
            return;
        PdfContent &c = m_pdf.content();
        // Black whatever the item's colour. The modules are gathered into one path and filled by a
        // single f.
        c.fill(Qt::black);
        for (const QRectF &bar : it.bars)
            c.rect(toLayout(bar));
        c.op("f");
    }

private:
    // Draws what text() has just shaped and the shaper still holds, so no other text may be shaped
    // with it in between.
    void line(const LineShaper &shaper, const QString &text, const FontStyle &font, const QColor &color, const QRectF &box, int flags)
    {
        const LineShaper::Line &line = shaper.line();
        bool overflows = false;
        const QPointF origin = box.topLeft() + shaper.lineAt(box.size(), flags, &overflows);
        PdfContent &c = m_pdf.content();
        if (overflows) {
            c.op("q").rect(box);
            c.op("W n");
        }
        c.fill(color);
        if (font.bold)
            c.stroke(color);
        const std::span<const quint32> glyphs(line.glyphs.constData(), size_t(line.glyphs.size()));
        m_pdf.glyphs(shaper.rawFont(), glyphs, line.positions.constData(), origin, text, font.bold, font.italic);
        const QFont &f = shaper.font();
        if (f.underline() || f.strikeOut())
            rule(shaper.rawFont(), glyphs, line.positions.constData(), f.underline(), f.strikeOut(), origin);
        if (overflows) {
            c.op("Q");
            c.forgetState();
        }
    }

    void runs(const TextBlock &block, const QPointF &at, const QString &text, const FontStyle &font, const QColor &color)
    {
        PdfContent &c = m_pdf.content();
        c.fill(color);
        if (font.bold)
            c.stroke(color);  // a face without bold strokes its outlines
        // One slot per run, kept with the block; sized before the loop because the address of a
        // slot is passed on.
        block.written.resize(block.runs.size());
        for (size_t i = 0; i < block.runs.size(); ++i) {
            const auto &[from, run] = block.runs[i];
            const QPointF origin = at + from;
            m_pdf.glyphs(run, origin, text, font.bold, font.italic, &block.written[i]);
            if (run.underline() || run.strikeOut()) {
                const QList<quint32> ids = run.glyphIndexes();
                // Hides the parameter of the same name, whose offset is already in origin. The
                // smaller of both counts is used so that rule never reads past the positions.
                const QList<QPointF> at = run.positions();
                rule(run.rawFont(), {ids.constData(), size_t(std::min(ids.size(), at.size()))}, at.constData(), run.underline(), run.strikeOut(),
                     origin);
            }
        }
    }

    // Spans from the first glyph to the last one's position plus its advance: origin 100,
    // positions 0 and 50 and an advance of 12 give 100 to 162. It fills with the current colour,
    // which the caller must have set.
    void rule(const QRawFont &font, std::span<const quint32> ids, const QPointF *at, bool underline, bool strikeOut, const QPointF &origin)
    {
        if (ids.empty())
            return;
        const QPointF &first = at[0], &last = at[ids.size() - 1];
        const QList<QPointF> advances = font.advancesForGlyphIndexes(QList<quint32>{ids.back()});
        const double x0 = origin.x() + first.x(), x1 = origin.x() + last.x() + (advances.isEmpty() ? 0 : advances[0].x());
        // At least one layout unit, about 0.035 mm, so that a thin face still gets a visible rule.
        const double thick = std::max(1.0, font.lineThickness());
        PdfContent &c = m_pdf.content();
        // Centred on the underline position: baseline 200, position 8 and thickness 4 give 206 to
        // 210.
        if (underline)
            c.rect(QRectF(x0, origin.y() + first.y() + font.underlinePosition() - thick / 2, x1 - x0, thick));
        if (strikeOut)
            c.rect(QRectF(x0, origin.y() + first.y() - font.xHeight() / 2 - thick / 2, x1 - x0, thick));
        c.op("f");
    }

    // Held by reference, so the PdfFile must outlive the surface.
    PdfFile &m_pdf;
    TextBlocks m_blocks;
};

}  // namespace

void exportPdf(const PreparedReport &report, const QString &fileName)
{
    QByteArray bytes;
    try {
        PdfFile pdf;
        PdfSurface surface(pdf);
        for (const LaidPage &page : report.pages) {
            pdf.beginPage(page.size);
            drawPage(page, surface);
            pdf.endPage();
        }
        // An empty report still gets one blank A4 page.
        if (report.pages.empty()) {
            pdf.beginPage(QSizeF(210, 297));
            pdf.endPage();
        }
        bytes = pdf.finish(report.title);
    } catch (const PdfFile::UnsupportedFont &) {
        // No file has been touched yet, so the painter starts afresh and the pages drawn so far
        // are dropped.
        exportPdfByPainter(report, fileName);
        return;
    }
    // Not through QSaveFile: it waits for the disk, longer than the writing.
    // A file that is there already is written over and then cut to length:
    // emptied first, it has the file system give its blocks back and take
    // new ones, which takes longer than the writing too.
    QFile file(fileName);
    // ReadWrite keeps the old content; WriteOnly, for a file that may not be read, empties it.
    const bool opened = file.open(QIODevice::ReadWrite) || file.open(QIODevice::WriteOnly);
    // The length is cut last: 3000 new bytes over 5000 old ones leave 2000 to drop.
    if (!opened || file.write(bytes) != bytes.size() || !file.flush() || !file.resize(bytes.size())) {
        // A half-written file is removed, older content included; one that could not be opened is
        // left alone.
        if (file.isOpen())
            file.remove();
        throw ReportError(QStringLiteral("Cannot write the file %1").arg(fileName));
    }
}

}  // namespace report
