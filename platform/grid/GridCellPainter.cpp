#include "platform/grid/GridCellPainter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>

namespace grid {

namespace {

// The styles whose item drawing is the common one, measured against this.
bool commonItemDrawing(const QStyle *style)
{
    const QString name = style->name();
    return name.compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("windows"), Qt::CaseInsensitive) == 0;
}

QPalette::ColorGroup colorGroup(const QStyleOptionViewItem &o)
{
    const bool enabled = o.widget ? o.widget->isEnabled() : bool(o.state & QStyle::State_Enabled);
    if (!enabled)
        return QPalette::Disabled;
    return o.state & QStyle::State_Active ? QPalette::Normal : QPalette::Inactive;
}

}  // namespace

bool paintTextCell(QPainter *painter, const QStyleOptionViewItem &o)
{
    constexpr QStyleOptionViewItem::ViewItemFeatures others =
        QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::WrapText;
    if ((o.features & others) || (o.state & (QStyle::State_HasFocus | QStyle::State_Editing))
        || o.direction != Qt::LeftToRight || !o.showDecorationSelected)
        return false;
    const QWidget *widget = o.widget;
    const QStyle *style = widget ? widget->style() : nullptr;
    if (!style || !commonItemDrawing(style))
        return false;
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = o.rect.adjusted(margin, 0, -margin, 0);
    QTextLayout layout;
    QTextLine line;
    // The style centres a line of the font's own height, though a fallback
    // font (Chinese in a Latin font) makes the laid-out line taller.
    int lineHeight = 0;
    if (!o.text.isEmpty()) {
        if (o.text.contains(QChar::LineSeparator) || o.text.contains(QLatin1Char('\n')))
            return false;
        QTextOption textOption;
        textOption.setWrapMode(QTextOption::ManualWrap);
        textOption.setTextDirection(o.direction);
        textOption.setAlignment(QStyle::visualAlignment(o.direction, o.displayAlignment));
        layout.setText(o.text);
        layout.setFont(o.font);
        layout.setTextOption(textOption);
        layout.beginLayout();
        line = layout.createLine();
        line.setLineWidth(textRect.width());
        line.setPosition(QPointF(0, 0));
        layout.endLayout();
        lineHeight = QFontMetrics(o.font).height();
        // Text to elide, or taller than the row, goes the style's way.
        if (line.naturalTextWidth() > textRect.width() || std::max(line.height(), qreal(lineHeight)) > textRect.height())
            return false;
    }
    const QPalette::ColorGroup cg = colorGroup(o);
    painter->save();
    painter->setClipRect(o.rect);
    if (o.state & QStyle::State_Selected) {
        painter->fillRect(o.rect, o.palette.brush(cg, QPalette::Highlight));
    } else if (o.backgroundBrush.style() != Qt::NoBrush) {
        painter->setBrushOrigin(o.rect.topLeft());
        painter->fillRect(o.rect, o.backgroundBrush);
    }
    if (line.isValid()) {
        painter->setPen(o.palette.color(cg, o.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        layout.draw(painter, QPointF(textRect.x(), textRect.y() + (textRect.height() - lineHeight) / 2));
    }
    painter->restore();
    return true;
}

}  // namespace grid
