#include "platform/report/BarcodeEncoder.h"

#include <QHash>

#include <zint.h>

#include <cmath>
#include <memory>

namespace report {

namespace {

// A symbol as libzint draws it, in its own units.
struct Symbol {
    double width = 0, height = 0;
    std::vector<QRectF> modules;  // the dark ones
    QImage grid;                  // the modules a pixel each, when they lie on a grid
    QRectF gridSpan;              // what of the symbol that image covers
};

// The symbol's dark modules as a 1-bit image, one pixel a module, over the
// rectangle they span: libzint places every bar and square on whole
// multiples of its module size, which the narrowest of them gives. A linear
// code needs one row only, its bars running the full height anyway. Null
// when anything falls off the grid.
void makeGrid(Symbol &s, bool twoD)
{
    double unit = 0;
    QRectF span;
    for (const QRectF &r : s.modules) {
        unit = unit == 0 ? r.width() : std::min(unit, r.width());
        span = span.isNull() ? r : span.united(r);
    }
    if (unit <= 0)
        return;
    auto cells = [unit](double v, int *n) {
        const double c = v / unit;
        *n = int(std::lround(c));
        return std::abs(c - *n) < 1e-6;
    };
    if (!twoD)
        span = QRectF(span.x(), 0, span.width(), unit);
    int x0 = 0, y0 = 0, cols = 0, rows = 0;
    if (!cells(span.x(), &x0) || !cells(span.y(), &y0) || !cells(span.width(), &cols) || !cells(span.height(), &rows) || cols <= 0 || rows <= 0)
        return;
    QImage img(cols, rows, QImage::Format_Mono);
    // Black first: the colour table the PDF writer keeps as a 1-bit image.
    img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    img.fill(1);
    for (const QRectF &r : s.modules) {
        int x = 0, w = 0, y = y0, h = 1;
        if (!cells(r.x(), &x) || !cells(r.width(), &w) || (twoD && (!cells(r.y(), &y) || !cells(r.height(), &h))))
            return;
        for (int row = y - y0; row < y - y0 + h; ++row)
            for (int col = x - x0; col < x - x0 + w; ++col)
                img.setPixel(col, row, 0);
    }
    s.grid = img;
    s.gridSpan = twoD ? span : QRectF(span.x(), 0, span.width(), s.height);
}

// Labels print the same code many times over (one label per unit in stock),
// so a symbol is encoded once and then only scaled to its place.
constexpr qsizetype kCachedSymbols = 4096;

std::shared_ptr<const Symbol> encode(BarcodeType type, const QString &data)
{
    thread_local QHash<std::pair<int, QString>, std::shared_ptr<const Symbol>> cache;
    const std::pair<int, QString> key(int(type), data);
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
        makeGrid(*out, type == BarcodeType::QrCode);
    }
    if (cache.size() >= kCachedSymbols)
        cache.clear();
    cache.insert(key, out);
    return out;
}

}  // namespace

PlacedBarcode encodeBarcode(BarcodeType type, const QString &data, const QRectF &area, bool roomForText)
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
    PlacedBarcode out;
    if (!sym->grid.isNull()) {
        out.modules = sym->grid;
        const QRectF &g = sym->gridSpan;
        out.modulesRect = twoD ? QRectF(ox + g.x() * sx, oy + g.y() * sy, g.width() * sx, g.height() * sy)
                               : QRectF(ox + g.x() * sx, target.top(), g.width() * sx, target.height());
        return out;
    }
    out.bars.reserve(sym->modules.size());
    for (const QRectF &r : sym->modules) {
        // A linear code's bars run the full height of the area kept for them.
        const double top = twoD ? oy + r.y() * sy : target.top();
        const double h = twoD ? r.height() * sy : target.height();
        out.bars.emplace_back(ox + r.x() * sx, top, r.width() * sx, h);
    }
    return out;
}

std::vector<QRectF> barcodeBars(const std::vector<QRectF> &bars, const QImage &modules, const QRectF &modulesRect)
{
    if (modules.isNull())
        return bars;
    std::vector<QRectF> out;
    const double w = modulesRect.width() / modules.width(), h = modulesRect.height() / modules.height();
    for (int y = 0; y < modules.height(); ++y) {
        for (int x = 0; x < modules.width();) {
            if (qGray(modules.pixel(x, y)) >= 128) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < modules.width() && qGray(modules.pixel(x, y)) < 128)
                ++x;
            out.emplace_back(modulesRect.left() + start * w, modulesRect.top() + y * h, (x - start) * w, h);
        }
    }
    return out;
}

}  // namespace report
