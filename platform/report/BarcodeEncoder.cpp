#include "platform/report/BarcodeEncoder.h"

#include <QHash>

#include <zint.h>

#include <memory>

namespace report {

namespace {

// A symbol as libzint draws it, in its own units.
struct Symbol {
    double width = 0, height = 0;
    std::vector<QRectF> modules;  // the dark ones
};

// Labels print the same code many times over (one label per unit in stock),
// so a symbol is encoded once and then only scaled to its place.
constexpr qsizetype kCachedSymbols = 4096;

std::shared_ptr<const Symbol> encode(BarcodeType type, const QString &data)
{
    thread_local QHash<QString, std::shared_ptr<const Symbol>> cache;
    const QString key = QString::number(int(type)) + u'\x1f' + data;
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;

    std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> sym(ZBarcode_Create(), &ZBarcode_Delete);
    if (!sym)
        return nullptr;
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
    std::shared_ptr<Symbol> out;
    if (rc < ZINT_ERROR && sym->vector && sym->vector->width > 0 && sym->vector->height > 0) {
        out = std::make_shared<Symbol>();
        out->width = sym->vector->width;
        out->height = sym->vector->height;
        for (const zint_vector_rect *r = sym->vector->rectangles; r; r = r->next)
            if (r->colour <= 0 || r->colour == 7)  // only the foreground (or black) modules
                out->modules.emplace_back(r->x, r->y, r->width, r->height);
    }
    if (cache.size() >= kCachedSymbols)
        cache.clear();
    cache.insert(key, out);
    return out;
}

}  // namespace

std::vector<QRectF> encodeBarcode(BarcodeType type, const QString &data, const QRectF &area, bool roomForText)
{
    const std::shared_ptr<const Symbol> sym = encode(type, data);
    if (!sym)
        return {};
    const bool twoD = type == BarcodeType::QrCode;
    QRectF target = area;
    if (roomForText && !twoD)
        target.setHeight(area.height() * 0.8);
    double sx = target.width() / sym->width;
    double sy = target.height() / sym->height;
    double ox = target.left(), oy = target.top();
    if (twoD) {
        sx = sy = std::min(sx, sy);
        ox += (target.width() - sym->width * sx) / 2;
        oy += (target.height() - sym->height * sy) / 2;
    }
    std::vector<QRectF> bars;
    bars.reserve(sym->modules.size());
    for (const QRectF &r : sym->modules) {
        // A linear code's bars run the full height of the area kept for them.
        const double top = twoD ? oy + r.y() * sy : target.top();
        const double h = twoD ? r.height() * sy : target.height();
        bars.emplace_back(ox + r.x() * sx, top, r.width() * sx, h);
    }
    return bars;
}

}  // namespace report
