#include "platform/report/BarcodeEncoder.h"

#include <zint.h>

#include <memory>

namespace report {

std::vector<QRectF> encodeBarcode(BarcodeType type, const QString &data, const QRectF &area, bool roomForText)
{
    std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> sym(ZBarcode_Create(), &ZBarcode_Delete);
    if (!sym)
        return {};
    switch (type) {
    case BarcodeType::Code128:
        sym->symbology = BARCODE_CODE128;
        break;
    case BarcodeType::Ean13:
        sym->symbology = BARCODE_EANX;
        break;
    case BarcodeType::QrCode:
        sym->symbology = BARCODE_QRCODE;
        break;
    }
    sym->input_mode = UNICODE_MODE;
    sym->show_hrt = 0;
    const QByteArray utf8 = data.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(sym.get(), reinterpret_cast<const unsigned char *>(utf8.constData()), int(utf8.size()), 0);
    if (rc >= ZINT_ERROR || !sym->vector || sym->vector->width <= 0 || sym->vector->height <= 0)
        return {};
    const bool twoD = type == BarcodeType::QrCode;
    QRectF target = area;
    if (roomForText && !twoD)
        target.setHeight(area.height() * 0.8);
    double sx = target.width() / sym->vector->width;
    double sy = target.height() / sym->vector->height;
    double ox = target.left(), oy = target.top();
    if (twoD) {
        sx = sy = std::min(sx, sy);
        ox += (target.width() - sym->vector->width * sx) / 2;
        oy += (target.height() - sym->vector->height * sy) / 2;
    }
    std::vector<QRectF> bars;
    for (const zint_vector_rect *r = sym->vector->rectangles; r; r = r->next) {
        if (r->colour > 0 && r->colour != 7)  // only the foreground (or black) modules
            continue;
        // A linear code's bars run the full height of the area kept for them.
        const double top = twoD ? oy + r->y * sy : target.top();
        const double h = twoD ? r->height * sy : target.height();
        bars.emplace_back(ox + r->x * sx, top, r->width * sx, h);
    }
    return bars;
}

}  // namespace report
