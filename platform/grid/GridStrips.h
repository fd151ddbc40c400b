#pragma once

#include <QStringList>
#include <QWidget>

#include <vector>

class QLineEdit;

namespace grid {

class DataGrid;

// The footer under a grid's rows: one cell per column, as wide as the column
// and scrolled with it. Aggregates are worked out once per change of the rows.
class GridFooter : public QWidget {
    Q_OBJECT
public:
    explicit GridFooter(DataGrid *grid);
    QString text(int column) const;
    // The texts are worked out anew and the footer repaints.
    void invalidate();
    // The rows or the current cell changed: the texts are worked out anew,
    // and the footer repaints once the events at hand are through, if what
    // it shows changed.
    void recheck();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString compute(int column) const;
    void repaintIfChanged();

    DataGrid *m_grid;
    mutable std::vector<QString> m_cache;
    mutable std::vector<char> m_cached;
    // What the last paint showed: the texts and the marked column.
    std::vector<QString> m_painted;
    int m_paintedSelected = -1;
    bool m_checkPending = false;
};

// The filter row between the titles and the rows: one line edit per column;
// Enter in any of them applies the filter.
class GridFilterRow : public QWidget {
    Q_OBJECT
public:
    explicit GridFilterRow(DataGrid *grid);
    QString text(int column) const;
    void setText(int column, const QString &text);
    // Makes one edit per column, keeping the texts of columns that stay.
    void rebuild();
    // Puts the edits under their columns.
    void place();
    QSize sizeHint() const override;

private:
    DataGrid *m_grid;
    std::vector<QLineEdit *> m_edits;
};

}  // namespace grid
