#pragma once

#include "platform/report/ReportModel.h"

#include <QRectF>
#include <vector>

namespace report {

// The dark modules of a barcode (libzint) scaled into `area`, in the area's
// units; a 2-D code keeps its square shape. With `roomForText` the bars leave
// the bottom fifth of the area to the human-readable text. Empty when the
// data cannot be encoded in that symbology (an EAN-13 with letters).
std::vector<QRectF> encodeBarcode(BarcodeType type, const QString &data, const QRectF &area, bool roomForText);

}  // namespace report
