#pragma once

#include "platform/report/ReportModel.h"

#include <QImage>
#include <QLineF>

// The laid-out report: pages of positioned primitives, in millimetres from the
// page's top-left corner. Renderers and exports read only this.
namespace report {

struct Primitive {
    enum Kind : quint8 { Text, Line, Rect, Image, Barcode };
    Kind kind = Text;
    QRectF rect;                // Text, Rect, Image, Barcode
    QLineF line;                // Line
    QString text;               // Text; Barcode: the encoded data
    FontStyle font;
    QColor color = Qt::black;
    int alignment = 0;
    bool wordWrap = false;
    double angle = 0;
    double penWidth = 0.2;
    QImage image;
    QImage modules;             // Barcode: the symbol, a pixel a module, shared by its copies
    QRectF modulesRect;         // Barcode: where that image lands
    std::vector<QRectF> bars;   // Barcode without that image: the dark modules
    QString object;             // the template object it came from
    QString band;               // the band it came from
};

struct LaidPage {
    QSizeF size;
    std::vector<Primitive> items;
    // The texts of the page from top to bottom, left to right, one line per
    // row of texts, cells separated by a tab: what a reader of the page sees.
    QString plainText() const;
    // Texts that came from one template object, in page order.
    QStringList textsOf(const QString &objectName) const;
};

struct PreparedReport {
    QString title;
    std::vector<LaidPage> pages;
};

// Font size in points to our layout units and back: text is laid out at
// kLayoutDpi so the measures are the same on every device.
constexpr double kLayoutDpi = 720.0;
inline double mmToLayout(double mm) { return mm / 25.4 * kLayoutDpi; }
inline double layoutToMm(double units) { return units / kLayoutDpi * 25.4; }
QFont layoutFont(const FontStyle &style);

}  // namespace report
