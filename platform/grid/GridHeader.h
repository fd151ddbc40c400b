#pragma once

#include <QHeaderView>

namespace grid {

class DataGrid;

// The title row of a data grid: a caption with "|" spreads over several
// levels, neighbouring columns with the same upper levels share one cell,
// and the sort markers show their direction and, with several, their order.
class GridHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit GridHeader(DataGrid *grid);

    bool multiTitle() const { return m_multiTitle; }
    void setMultiTitle(bool on);
    // 1 without multi titles, else 1 + the most "|" in any caption.
    int levelCount() const;
    int levelHeight() const;
    QSize sizeHint() const override;
    // The keys held at the last click on a title (Ctrl adds a sort marker).
    Qt::KeyboardModifiers clickModifiers() const { return m_clickModifiers; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    QStringList levelsOf(int logicalIndex) const;
    // The visual span of the columns sharing the first levels+1 captions with logicalIndex.
    std::pair<int, int> groupSpan(int logicalIndex, int level) const;

    DataGrid *m_grid;
    bool m_multiTitle = false;
    Qt::KeyboardModifiers m_clickModifiers;
};

}  // namespace grid
