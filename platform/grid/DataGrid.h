#pragma once

#include "platform/db/DataSet.h"
#include "platform/grid/GridColumn.h"

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QPointer>
#include <QTableView>

#include <functional>
#include <optional>

namespace db {
class DataSource;
}

namespace grid {

class FieldEditor;
class GridDelegate;
class GridFooter;
class GridFilterRow;
class GridHeader;
class GridModel;

struct SortMarker {
    int column = -1;
    bool descending = false;
    friend bool operator==(const SortMarker &, const SortMarker &) = default;
};

// Colours and font of one cell, as the cell-colour slot may change them.
struct CellParams {
    QColor fontColor;
    QColor background;
    QFont font;
};

struct FindOptions {
    bool forward = true;
    bool fromCurrent = true;     // start behind the current row (else at the first or last)
    bool matchAnywhere = true;   // else the text must begin with it
    bool caseInsensitive = true;
};

// The data grid: a table view over a dataset, with multi-level titles, a
// footer strip, frozen columns, sort markers, a filter row, find, in-cell
// edit buttons, pick and key lists, cell colours, hide-duplicates and marks.
// The grid's current row is the dataset's current row. The in-place editor
// writes a typed value back before anything else happens to it: leaving the
// cell or row, a click elsewhere, another window taking the focus.
class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    GridModel *gridModel() const { return m_model; }
    GridHeader *gridHeader() const { return m_header; }
    db::DataSource *dataSource() const;
    void setDataSource(db::DataSource *source);
    db::DataSet *dataSet() const;

    // ---- columns ----
    void setColumns(std::vector<GridColumn> columns);
    int columnCountEx() const;
    GridColumn &column(int c);
    const GridColumn &column(int c) const;
    // After a column was changed in place: width, visibility and texts follow.
    void columnChanged(int c);
    int columnOfField(const QString &fieldName) const;
    void setColumnVisible(int c, bool visible);
    bool columnVisible(int c) const { return !isColumnHidden(c); }
    // The number of columns wholly inside the view.
    int fullyVisibleColumnCount() const;
    int visibleRowCount() const;

    // ---- the current cell ----
    int selectedColumn() const;
    void setSelectedColumn(int c);
    db::Field *selectedField() const;
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    bool allowAppend() const { return m_allowAppend; }
    void setAllowAppend(bool v) { m_allowAppend = v; }
    bool rowSelect() const { return selectionBehavior() == SelectRows; }
    void setRowSelect(bool v) { setSelectionBehavior(v ? SelectRows : SelectItems); }

    // ---- titles, footer, frozen columns, indicator ----
    bool multiTitle() const;
    void setMultiTitle(bool on);
    int titleRowCount() const;
    int titleHeight() const;
    int footerRowCount() const { return m_footerRows; }
    void setFooterRowCount(int rows);
    GridFooter *footer() const { return m_footer; }
    // The footer text of a column, as the footer shows it.
    QString footerText(int c) const;
    // Asked for every footer cell with the text the column's footer kind
    // gives; may replace it. The footer is worked out again when rows change.
    std::function<void(DataGrid &, int column, QString &text)> onFooterText;
    void invalidateFooter();
    int frozenColumns() const { return m_frozen; }
    void setFrozenColumns(int count);  // 0 to 8
    bool indicator() const;
    void setIndicator(bool on);
    int indicatorWidth() const;
    void setRowHeight(int height);
    int rowHeight() const;

    // ---- sort markers ----
    const std::vector<SortMarker> &sortMarkers() const { return m_sortMarkers; }
    void setSortMarkers(std::vector<SortMarker> markers);
    // A title click cycles the column's marker (Ctrl adds to the others when
    // multi-marking is on) and then calls onSortMarkingChanged.
    bool autoSortMarking = false;
    bool multiSortMarking = false;
    std::function<void(DataGrid &)> onSortMarkingChanged;
    std::function<void(DataGrid &, int column)> onTitleClick;

    // ---- filter row ----
    bool filterRowVisible() const { return m_filterRow != nullptr && m_filterRowVisible; }
    void setFilterRowVisible(bool on);
    QString filterText(int c) const;
    void setFilterText(int c, const QString &text);
    // The conditions of the filter row joined with " AND " (in the filter
    // grammar of the datasets); '' when the row is empty.
    QString filterExpression() const;
    // Runs onApplyFilter, or without one sets the dataset's filter.
    void applyFilter();
    std::function<void(DataGrid &)> onApplyFilter;

    // ---- find, marks, colours ----
    bool findText(int column, const QString &text, const FindOptions &options = {});
    QString hideDuplicateKeyField() const;
    void setHideDuplicateKeyField(const QString &field);
    std::vector<db::Bookmark> marks() const;
    void setMarked(int row, bool marked);
    bool multiSelect() const { return m_multiSelect; }
    void setMultiSelect(bool on) { m_multiSelect = on; }
    // Called for every painted cell with the fields on the cell's row.
    std::function<void(DataGrid &, int column, db::Field *field, CellParams &params)> onGetCellParams;
    CellParams cellParams(const QModelIndex &index) const;

    // ---- the in-place editor ----
    // Asked before the editor is shown or moved; clearing the flag keeps it closed.
    std::function<void(DataGrid &, int column, bool &update)> onUpdateEdit;
    bool editorMode() const { return m_editor != nullptr; }
    void showEditor();
    // Writes a modified editor into the field; false (and the editor kept
    // with its text) when the field refused the value.
    bool writeEditor();
    void hideEditor();
    QWidget *inplaceEditor() const { return m_editor; }
    bool editorModified() const;
    QString editorText() const;

    // ---- edit buttons ----
    // The cell's button rectangles, right to left: the column's own button
    // first, then its edit buttons.
    std::vector<QRect> buttonRects(const QModelIndex &index) const;
    bool showsButtons(const QModelIndex &index) const;
    // Presses a column's first edit button, or its own button.
    void clickEditButton(int column, int button = 0);
    void dropDownList();

    // Moves the grid and the dataset to a model row.
    bool gotoRow(int row);
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

signals:
    void editFailed(const QString &message);
    void columnEntered(int column);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles = {}) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    // Lays the grid out once for every change of what its layout reads.
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class GridDelegate;
    void syncCurrent();
    // Repaints the visible part of a block of cells, and nothing else.
    void updateCells(int top, int left, int bottom, int right);
    void onEditorCreated(QWidget *editor, const QModelIndex &index);
    void onEditorDestroyed(QWidget *editor);
    void titleClicked(int column);
    void applyColumnGeometry();
    // What a layout pass reads: the same again lays the grid out the same.
    struct LayoutInputs {
        QSize size;
        // The titles' and the indicator's room as Qt works it out (-1 hidden).
        int verticalHeaderWidth = 0;
        int horizontalHeaderHeight = 0;
        int filterHeight = 0;
        int footerHeight = 0;
        int horizontalLength = 0;
        int verticalLength = 0;
        int columns = 0;
        int rows = 0;
        int hiddenRows = 0;
        int rowSizesRevision = 0;
        quint64 columnSizes = 0;
        int modes = 0;
        friend bool operator==(const LayoutInputs &, const LayoutInputs &) = default;
    };
    LayoutInputs layoutInputs() const;
    // Gives the viewport the filter row's and the footer's room besides the
    // titles' and the indicator's.
    void applyStripMargins(const LayoutInputs &inputs);
    std::optional<QMargins> stripMargins(const LayoutInputs &inputs) const;
    bool canHoldViewport(const LayoutInputs &inputs) const;
    bool headersFollowViewport(const LayoutInputs &inputs) const;
    bool windowComingUp() const;
    // Leaves the layout to the show, or to whatever reads it first.
    void holdLayout();
    void releaseLayout();
    void layoutStrips();
    void updateFrozenView();
    void showEditFailure(const QString &message);

    GridModel *m_model;
    GridHeader *m_header;
    GridDelegate *m_delegate;
    GridFooter *m_footer = nullptr;
    GridFilterRow *m_filterRow = nullptr;
    QTableView *m_frozenView = nullptr;
    bool m_filterRowVisible = false;
    int m_footerRows = 0;
    int m_frozen = 0;
    bool m_readOnly = false;
    bool m_allowAppend = true;
    bool m_multiSelect = false;
    bool m_syncing = false;
    bool m_commitFailed = false;
    bool m_writingEditor = false;
    bool m_laying = false;
    int m_rowSizesRevision = 0;
    bool m_layoutHeld = false;
    bool m_releasing = false;
    QPointer<QWidget> m_watchedWindow;
    LayoutInputs m_layingInputs;
    std::optional<LayoutInputs> m_laidOut;
    QRect m_laidViewport;
    int m_titleLevels = 1;
    std::vector<SortMarker> m_sortMarkers;
    QPointer<QWidget> m_editor;
    QPersistentModelIndex m_editorIndex;
};

}  // namespace grid
