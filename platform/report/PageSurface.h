#pragma once

#include "platform/report/ReportPages.h"

namespace report {

// What a laid-out page is drawn onto: a painter (screen, printer, image) or
// a PDF written directly. Coordinates are layout units from the page's
// top-left corner; the page walk settles where texts go in their objects.
class PageSurface
{
public:
    virtual ~PageSurface() = default;
    virtual void text(const QString &text, const FontStyle &font, const QColor &color, const QRectF &box, int flags) = 0;
    // Centred on `box`, turned `angle` degrees counter-clockwise.
    virtual void angledText(const QString &text, const FontStyle &font, const QColor &color, const QRectF &box, double angle) = 0;
    virtual void line(const QLineF &line, const QColor &color, double width) = 0;
    virtual void frame(const QRectF &rect, const QColor &color, double width) = 0;
    virtual void image(const QImage &image, const QRectF &rect) = 0;
    // A barcode's dark modules, the `modules` image over `modulesRect` when
    // it has one, else `bars` (in millimetres).
    virtual void bars(const Primitive &barcode) = 0;
};

void drawPage(const LaidPage &page, PageSurface &surface);

// The report through Qt's PDF writer, for the fonts ours cannot embed.
void exportPdfByPainter(const PreparedReport &report, const QString &fileName);

inline QRectF toLayout(const QRectF &mm)
{
    return QRectF(mmToLayout(mm.left()), mmToLayout(mm.top()), mmToLayout(mm.width()), mmToLayout(mm.height()));
}

}  // namespace report
