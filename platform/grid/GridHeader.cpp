/*
 * Splits column captions into levels at each "|" and paints them as stacked cells. The number of
 * levels times levelHeight gives the header's height through sizeHint. For each section
 * paintSection draws the upper cells first, asking groupSpan how far each one reaches over
 * neighbouring sections, and then the leaf cell with the sort marker taken from the grid. Levels
 * are worked out from the model's header text on every call, so nothing has to be kept in step
 * when a caption or the column order changes.
 */
#include "platform/grid/GridHeader.h"

#include "platform/grid/DataGrid.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>

namespace grid {

GridHeader::GridHeader(DataGrid *grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
}

void GridHeader::setMultiTitle(bool on)
{
    m_multiTitle = on;
    // The size hint depends on the number of levels, so the layout has to ask for it again; the
    // repaint alone would keep the old height.
    updateGeometry();
    viewport()->update();
}

QStringList GridHeader::levelsOf(int logicalIndex) const
{
    const QString title = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
    // With multi titles off, a "|" stays part of the single caption. Splitting an empty caption
    // still gives one empty level, so callers can rely on a last level.
    return m_multiTitle ? title.split(QLatin1Char('|')) : QStringList{title};
}

void GridHeader::mousePressEvent(QMouseEvent *event)
{
    // Noted before the base class handles the press, so a slot run from its signals already reads
    // this press's keys.
    m_clickModifiers = event->modifiers();
    QHeaderView::mousePressEvent(event);
}

int GridHeader::levelCount() const
{
    if (!m_multiTitle || !model())
        return 1;
    int most = 0;
    for (int i = 0; i < count(); ++i)
        most = std::max(most, int(model()->headerData(i, Qt::Horizontal).toString().count(QLatin1Char('|'))));
    return 1 + most;
}

int GridHeader::levelHeight() const
{
    return fontMetrics().height() + 8;
}

QSize GridHeader::sizeHint() const
{
    // The view asks for the height alone, and the titles' height is the
    // font's: measuring every caption for a width nobody reads is skipped.
    return QSize(defaultSectionSize(), levelHeight() * levelCount());
}

std::pair<int, int> GridHeader::groupSpan(int logical, int level) const
{
    const QStringList mine = levelsOf(logical);
    // A neighbour belongs to the group when it shares the captions down to
    // this level and has a level below it.
    const auto sameGroup = [&](int visual) {
        const QStringList other = levelsOf(this->logicalIndex(visual));
        // A caption that ends at this level is a leaf and stays apart: at level 0 "A" does not
        // join "A|x". The test also keeps other.at(l) below within range.
        if (other.size() <= level + 1)
            return false;
        for (int l = 0; l <= level; ++l)
            if (other.at(l) != mine.at(l))
                return false;
        return true;
    };
    const auto hidden = [&](int visual) { return isSectionHidden(this->logicalIndex(visual)); };
    const int v = visualIndex(logical);
    int first = v, last = v;
    // The walk goes by visual position, so moved columns group by where they now stand. A hidden
    // section is stepped over without ending the group or becoming its edge.
    for (int i = v - 1; i >= 0 && (hidden(i) || sameGroup(i)); --i)
        if (!hidden(i))
            first = i;
    for (int i = v + 1; i < count() && (hidden(i) || sameGroup(i)); ++i)
        if (!hidden(i))
            last = i;
    return {first, last};
}

void GridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    const QStringList levels = levelsOf(logicalIndex);
    const int lh = levelHeight();
    painter->save();
    // Each section draws the whole group cell, which can be wider than the section. The clip keeps
    // its own part, so the parts join into one cell with the text centred once.
    painter->setClipRect(rect);
    const auto drawCell = [&](const QRect &cell, const QString &text, int marker, int order) {
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = cell;
        opt.section = logicalIndex;
        opt.text = text;
        opt.textAlignment = Qt::AlignCenter;
        opt.position = QStyleOptionHeader::Middle;
        opt.sortIndicator = marker == 0 ? QStyleOptionHeader::None
                            : marker > 0 ? QStyleOptionHeader::SortDown
                                         : QStyleOptionHeader::SortUp;
        style()->drawControl(QStyle::CE_Header, &opt, painter, this);
        if (order > 0) {
            // The smaller font stays set on the painter after this call. That harms no other cell,
            // since only the leaf has an order and it is drawn last, before restore().
            QFont f = painter->font();
            f.setPointSizeF(std::max(5.0, f.pointSizeF() * 0.7));
            painter->setFont(f);
            painter->drawText(cell.adjusted(0, 1, -2, 0), Qt::AlignRight | Qt::AlignTop, QString::number(order));
        }
    };
    // Upper levels: one cell across the group, each section painting its part.
    for (int l = 0; l + 1 < levels.size(); ++l) {
        const auto [first, last] = groupSpan(logicalIndex, l);
        // The span's ends are visual positions while the section calls take logical indexes, hence
        // the conversion.
        const int left = sectionViewportPosition(this->logicalIndex(first));
        const int right = sectionViewportPosition(this->logicalIndex(last)) + sectionSize(this->logicalIndex(last));
        drawCell(QRect(left, rect.top() + l * lh, right - left, lh), levels.at(l), 0, 0);
    }
    // The leaf takes all the height left under its upper levels: with levels of 24 in a header of
    // 72, "A|B" has its leaf at 24 with a height of 48.
    const int top = rect.top() + int(levels.size() - 1) * lh;
    const int leafHeight = std::max(lh, rect.bottom() + 1 - top);
    int marker = 0, order = 0;
    const auto &markers = m_grid->sortMarkers();
    for (size_t i = 0; i < markers.size(); ++i)
        if (markers[i].column == logicalIndex) {
            marker = markers[i].descending ? -1 : 1;
            // The order counts from 1 and stays 0, so undrawn, when there is a single marker.
            order = markers.size() > 1 ? int(i) + 1 : 0;
        }
    drawCell(QRect(rect.left(), top, rect.width(), leafHeight), levels.last(), marker, order);
    painter->restore();
}

}  // namespace grid
