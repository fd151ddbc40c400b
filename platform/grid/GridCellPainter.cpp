#include "platform/grid/GridCellPainter.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionViewItem>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace grid {

namespace {

// The styles whose item drawing is the common one, measured against this.
bool commonItemDrawing(const QStyle *style)
{
    // The answer is kept for the last style asked: a name per cell costs.
    static QPointer<const QStyle> known;
    static bool common = false;
    if (known == style)
        return common;
    const QString name = style->name();
    common = name.compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("windows"), Qt::CaseInsensitive) == 0;
    known = style;
    return common;
}

// The style picks the background's colour group by the widget and the
// text's by the item's state.
QPalette::ColorGroup backgroundGroup(const QStyleOptionViewItem &o)
{
    const bool enabled = o.widget ? o.widget->isEnabled() : bool(o.state & QStyle::State_Enabled);
    if (!enabled)
        return QPalette::Disabled;
    return o.state & QStyle::State_Active ? QPalette::Normal : QPalette::Inactive;
}

QPalette::ColorGroup textGroup(const QStyleOptionViewItem &o)
{
    if (!(o.state & QStyle::State_Enabled))
        return QPalette::Disabled;
    return o.state & QStyle::State_Active ? QPalette::Normal : QPalette::Inactive;
}

// Setting a colour the palette holds already would still copy the palette.
void setEveryGroup(QPalette &palette, QPalette::ColorRole role, const QColor &color)
{
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        if (palette.color(g, role) != color) {
            palette.setColor(role, color);
            return;
        }
}

struct ShapeKey {
    QString text;
    QFont font;
    int width = 0;
    int alignment = 0;
    friend bool operator==(const ShapeKey &, const ShapeKey &) = default;
};

size_t qHash(const ShapeKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.text, k.font, k.width, k.alignment);
}

// A line of text laid out in a width, with its glyphs, and what decides
// whether the direct path may draw it.
struct Shaped {
    QTextLayout layout;
    bool fits = false;  // one line, not wider than its width
    qreal lineHeight = 0;
    int fontHeight = 0;
};

struct CheckKey {
    QSize size;
    int state = 0;
    qint64 palette = 0;
    int group = 0;
    QRgb text = 0;
    QRgb highlightedText = 0;
    QRgb below = 0;
    friend bool operator==(const CheckKey &, const CheckKey &) = default;
};

size_t qHash(const CheckKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.size.width(), k.size.height(), k.state, k.palette, k.group, k.text, k.highlightedText, k.below);
}

// A check box drawn once by the style onto the solid colour that lies
// below it in the cell: its rounded corners blend with that colour, so the
// picture holds the very pixels the style gives there.
struct CheckPicture {
    QImage image;
};

// The solid colour a brush paints, invalid for any other brush.
QColor solid(const QBrush &brush)
{
    return brush.style() == Qt::SolidPattern && brush.color().alpha() == 255 ? brush.color() : QColor();
}

// The painter draws as the style's would on a plain device: whole pixels,
// no scale, no opacity, no other composition.
bool plainPainter(const QPainter *painter)
{
    const QTransform &t = painter->deviceTransform();
    return t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy())
        && painter->opacity() == 1 && painter->compositionMode() == QPainter::CompositionMode_SourceOver
        && painter->device() && painter->device()->devicePixelRatio() == 1;
}

}  // namespace

struct TextCellPainter::Shapes {
    explicit Shapes(int keep) : cache(std::max(keep, 1)), checks(64) {}
    QCache<ShapeKey, Shaped> cache;
    QCache<CheckKey, CheckPicture> checks;
    // Where the style puts a check box in a cell of a size.
    QHash<QSize, QRect> checkRects;
    QPointer<const QStyle> checkStyle;

    // The style's check box of a cell: where it goes in the cell, and its
    // picture (null when it is not to be drawn from one).
    const QImage &check(const QStyleOptionViewItem &o, const TextCell &cell, const QColor &below, QStyle *style, QRect &where)
    {
        if (checkStyle != style) {
            checkRects.clear();
            checks.clear();
            checkStyle = style;
        }
        QStyleOptionViewItem box = o;
        box.rect = QRect(QPoint(0, 0), o.rect.size());
        box.features = QStyleOptionViewItem::HasCheckIndicator;
        box.text.clear();
        box.checkState = Qt::CheckState(cell.check);
        auto at = checkRects.constFind(box.rect.size());
        if (at == checkRects.constEnd()) {
            if (checkRects.size() > 256)
                checkRects.clear();
            at = checkRects.insert(box.rect.size(), style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &box, o.widget));
        }
        where = at->translated(o.rect.topLeft());
        // The style's own item drawing sets these on the box it draws.
        box.rect = QRect(QPoint(0, 0), at->size());
        box.state &= ~QStyle::State_HasFocus;
        box.state |= cell.check == Qt::Checked ? QStyle::State_On
            : cell.check == Qt::PartiallyChecked ? QStyle::State_NoChange : QStyle::State_Off;
        CheckKey key{box.rect.size(), int(box.state), o.palette.cacheKey(), int(o.palette.currentColorGroup()),
                     cell.textColor.isValid() ? cell.textColor.rgba() : 0,
                     cell.highlightedTextColor.isValid() ? cell.highlightedTextColor.rgba() : 0, below.rgba()};
        if (const CheckPicture *p = checks.object(key))
            return p->image;
        auto picture = std::make_unique<CheckPicture>();
        if (!box.rect.isEmpty()) {
            applyTextColors(box.palette, cell);
            QImage image(box.rect.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(below);
            QPainter p(&image);
            style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, &p, o.widget);
            p.end();
            picture->image = std::move(image);
        }
        CheckPicture *kept = picture.release();
        checks.insert(key, kept);
        return kept->image;
    }

    const Shaped &shaped(const QString &text, const QFont &font, int width, Qt::Alignment alignment)
    {
        ShapeKey key{text, font, width, int(alignment)};
        if (const Shaped *s = cache.object(key))
            return *s;
        auto s = std::make_unique<Shaped>();
        s->fontHeight = QFontMetrics(font).height();
        if (!text.contains(QChar::LineSeparator) && !text.contains(QLatin1Char('\n'))) {
            QTextOption option;
            option.setWrapMode(QTextOption::ManualWrap);
            option.setAlignment(alignment);
            s->layout.setText(text);
            s->layout.setFont(font);
            s->layout.setTextOption(option);
            // The glyphs stay with the layout, so that drawing does not shape again.
            s->layout.setCacheEnabled(true);
            s->layout.beginLayout();
            QTextLine line = s->layout.createLine();
            line.setLineWidth(width);
            line.setPosition(QPointF(0, 0));
            s->layout.endLayout();
            s->lineHeight = line.height();
            s->fits = line.naturalTextWidth() <= width;
        }
        // Each costs one, and the cache is never smaller than one: the one
        // kept now stays until the next is kept.
        Shaped *kept = s.release();
        cache.insert(std::move(key), kept);
        return *kept;
    }
};

void applyTextColors(QPalette &palette, const TextCell &cell)
{
    if (cell.textColor.isValid())
        setEveryGroup(palette, QPalette::Text, cell.textColor);
    if (cell.highlightedTextColor.isValid())
        setEveryGroup(palette, QPalette::HighlightedText, cell.highlightedTextColor);
}

TextCellPainter::TextCellPainter(int keep) : m_shapes(std::make_unique<Shapes>(keep)) {}

TextCellPainter::~TextCellPainter() = default;

bool TextCellPainter::paint(QPainter *painter, const QStyleOptionViewItem &o, const TextCell &cell)
{
    constexpr QStyleOptionViewItem::ViewItemFeatures others = QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::WrapText;
    if ((o.features & others) || (cell.check >= 0 && !cell.text.isEmpty()) || (o.state & QStyle::State_Editing) || o.direction != Qt::LeftToRight || !o.showDecorationSelected)
        return false;
    const QWidget *widget = o.widget;
    QStyle *style = widget ? widget->style() : nullptr;
    if (!style || !commonItemDrawing(style))
        return false;
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = o.rect.adjusted(margin, 0, -margin, 0);
    const Shaped *text = nullptr;
    if (!cell.text.isEmpty()) {
        text = &m_shapes->shaped(cell.text, cell.font, textRect.width(), QStyle::visualAlignment(o.direction, cell.alignment));
        // The style centres a line of the font's own height, though a
        // fallback font (Chinese in a Latin font) makes the laid-out line
        // taller. Text to elide, or taller than the row, goes the style's way.
        if (!text->fits || std::max(text->lineHeight, qreal(text->fontHeight)) > textRect.height())
            return false;
    }
    QRect checkRect;
    const QImage *checkBox = nullptr;
    const bool selected = o.state & QStyle::State_Selected;
    if (cell.check >= 0) {
        const QColor below = selected ? solid(o.palette.brush(backgroundGroup(o), QPalette::Highlight))
            : cell.background.style() != Qt::NoBrush ? solid(cell.background)
                                                       : solid(cell.below);
        if (!below.isValid() || !plainPainter(painter) || (o.state & QStyle::State_HasFocus))
            return false;
        checkBox = &m_shapes->check(o, cell, below, style, checkRect);
    }
    painter->save();
    painter->setClipRect(o.rect);
    if (selected) {
        painter->fillRect(o.rect, o.palette.brush(backgroundGroup(o), QPalette::Highlight));
    } else if (cell.background.style() != Qt::NoBrush) {
        painter->setBrushOrigin(o.rect.topLeft());
        painter->fillRect(o.rect, cell.background);
    }
    if (checkBox && !checkBox->isNull())
        painter->drawImage(checkRect.topLeft(), *checkBox);
    if (text) {
        const QColor &own = selected ? cell.highlightedTextColor : cell.textColor;
        painter->setPen(own.isValid() ? own : o.palette.color(textGroup(o), selected ? QPalette::HighlightedText : QPalette::Text));
        text->layout.draw(painter, QPointF(textRect.x(), textRect.y() + (textRect.height() - text->fontHeight) / 2));
    }
    if (o.state & QStyle::State_HasFocus) {
        // Without a check box or an icon the frame takes the whole cell.
        QStyleOptionFocusRect frame;
        frame.QStyleOption::operator=(o);
        applyTextColors(frame.palette, cell);
        frame.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        const QPalette::ColorGroup cg = o.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        frame.backgroundColor = o.palette.color(cg, selected ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, painter, widget);
    }
    painter->restore();
    return true;
}

}  // namespace grid
