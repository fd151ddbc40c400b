#pragma once

#include "platform/report/ReportModel.h"

#include <QImage>
#include <QRectF>
#include <vector>

namespace report {

// A barcode placed in its area, in the area's units: one of two forms, so a
// label run keeps each symbol once however many labels carry it.
struct PlacedBarcode {
    // The symbol as a 1-bit image of one pixel a module (one row for a linear
    // code), black on white, shared by every placing of the same code, and the
    // rectangle it covers; null when the symbol's modules do not lie on a grid.
    QImage modules;
    QRectF modulesRect;
    // Only without that image: the dark modules, a 2-D code keeping its
    // square shape.
    std::vector<QRectF> bars;
};

// A barcode (libzint) scaled into `area`. With `roomForText` the bars leave
// the bottom fifth of the area to the human-readable text. Empty when the
// data cannot be encoded in that symbology (an EAN-13 with letters).
PlacedBarcode encodeBarcode(BarcodeType type, const QString &data, const QRectF &area, bool roomForText);

// The dark modules of a placed symbol as rectangles, for whoever draws them
// one by one: its bars, or the image's runs of dark pixels, each row's run
// one rectangle, over the image's rectangle.
std::vector<QRectF> barcodeBars(const std::vector<QRectF> &bars, const QImage &modules, const QRectF &modulesRect);

}  // namespace report
