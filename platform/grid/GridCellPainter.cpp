#include "platform/grid/GridCellPainter.h"

#include <QCache>
#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionViewItem>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>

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

}  // namespace

struct TextCellPainter::Shapes {
    explicit Shapes(int keep) : cache(std::max(keep, 1)) {}
    QCache<ShapeKey, Shaped> cache;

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

bool TextCellPainter::paint(QPainter *painter, const QStyleOptionViewItem &option)
{
    return paint(painter, option, TextCell{option.text, option.font, option.displayAlignment, option.backgroundBrush, {}, {}});
}

bool TextCellPainter::paint(QPainter *painter, const QStyleOptionViewItem &o, const TextCell &cell)
{
    constexpr QStyleOptionViewItem::ViewItemFeatures others =
        QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::WrapText;
    if ((o.features & others) || (o.state & QStyle::State_Editing) || o.direction != Qt::LeftToRight || !o.showDecorationSelected)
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
    const bool selected = o.state & QStyle::State_Selected;
    painter->save();
    painter->setClipRect(o.rect);
    if (selected) {
        painter->fillRect(o.rect, o.palette.brush(backgroundGroup(o), QPalette::Highlight));
    } else if (cell.background.style() != Qt::NoBrush) {
        painter->setBrushOrigin(o.rect.topLeft());
        painter->fillRect(o.rect, cell.background);
    }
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
