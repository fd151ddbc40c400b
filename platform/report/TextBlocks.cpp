#include "platform/report/TextBlocks.h"

#include "platform/report/ReportPages.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace report {

namespace {

// Distinct texts kept; a run of every label different starts over past it.
constexpr qsizetype kKeptBlocks = 8192;

TextBlock layOut(const QFont &font, double leading, const QString &text, const QSizeF &box, int flags)
{
    QString s = text;
    s.replace(u'\n', QChar::LineSeparator);
    const bool wrap = flags & Qt::TextWordWrap;
    QTextOption option;
    option.setAlignment(Qt::AlignLeft);
    option.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::ManualWrap);
    if (!wrap)
        option.setFlags(QTextOption::IncludeTrailingSpaces);
    QTextLayout layout(s, font);
    layout.setTextOption(option);
    const double lineWidth = wrap ? std::max(0.0, box.width()) : 1e7;
    double height = -leading, width = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lineWidth);
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.height();
        width = std::max(width, line.naturalTextWidth());
    }
    layout.endLayout();

    double yoff = 0, xoff = 0;
    if (flags & Qt::AlignBottom)
        yoff = box.height() - height;
    else if (flags & Qt::AlignVCenter)
        yoff = (box.height() - height) / 2;
    if (flags & Qt::AlignRight)
        xoff = box.width() - width;
    else if (flags & Qt::AlignHCenter)
        xoff = (box.width() - width) / 2;
    TextBlock block;
    block.overflows = !QRectF(QPointF(0, 0), box).contains(QRectF(xoff, yoff, width, height));
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        double x = 0;
        if (flags & Qt::AlignRight)
            x = box.width() - line.horizontalAdvance();
        else if (flags & Qt::AlignHCenter)
            x = (box.width() - line.horizontalAdvance()) / 2;
        for (const QGlyphRun &run : line.glyphRuns())
            block.runs.emplace_back(QPointF(x, yoff), run);
    }
    return block;
}

}  // namespace

TextBlock layOutText(const QFont &font, const QString &text, const QSizeF &box, int flags)
{
    return layOut(font, QFontMetricsF(font).leading(), text, box, flags);
}

const TextBlock &TextBlocks::block(const FontStyle &style, const QString &text, const QSizeF &box, int flags)
{
    Key key{text, style, box, flags};
    auto it = m_blocks.constFind(key);
    if (it == m_blocks.constEnd()) {
        if (m_blocks.size() >= kKeptBlocks)
            m_blocks.clear();
        if (!m_fontKnown || !(style == m_fontStyle)) {
            m_font = layoutFont(style);
            m_leading = QFontMetricsF(m_font).leading();
            m_fontStyle = style;
            m_fontKnown = true;
        }
        it = m_blocks.insert(std::move(key), layOut(m_font, m_leading, text, box, flags));
    }
    return *it;
}

void TextBlocks::draw(QPainter &p, const FontStyle &style, const QString &text, const QRectF &box, int flags)
{
    const TextBlock &it = block(style, text, box.size(), flags);
    if (it.overflows) {
        p.save();
        p.setClipRect(box, Qt::IntersectClip);
    }
    for (const auto &[at, run] : it.runs)
        p.drawGlyphRun(box.topLeft() + at, run);
    if (it.overflows)
        p.restore();
}

}  // namespace report
