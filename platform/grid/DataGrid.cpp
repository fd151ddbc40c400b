#include "platform/grid/DataGrid.h"

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/grid/FieldEditor.h"
#include "platform/grid/GridDelegate.h"
#include "platform/grid/GridHeader.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridStrips.h"
#include "platform/ui/MessageBox.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QWindow>

namespace grid {

namespace {

bool isEditing(const db::DataSet &ds)
{
    return ds.State() == db::DataSetState::Edit || ds.State() == db::DataSetState::Insert;
}

QString quoted(QString text)
{
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// The row indicator. Its width is the widest row number's, and rows that
// come or go have Qt measure the numbers again, shaping each text: a window
// shown again for every receipt measures "1" and "*" each time. A number in
// the same font and style measures the same, so each is measured once until
// one of those changes.
class RowHeader : public QHeaderView
{
public:
    explicit RowHeader(QWidget *parent) : QHeaderView(Qt::Vertical, parent)
    {
        // As the table's own indicator.
        setSectionsClickable(true);
        setHighlightSections(true);
    }

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override
    {
        const QAbstractItemModel *rows = model();
        // A model that gives a size, a font or an icon of its own is asked each time.
        if (!rows || rows->headerData(logicalIndex, orientation(), Qt::SizeHintRole).isValid()
            || rows->headerData(logicalIndex, orientation(), Qt::FontRole).isValid()
            || rows->headerData(logicalIndex, orientation(), Qt::DecorationRole).isValid())
            return QHeaderView::sectionSizeFromContents(logicalIndex);
        const Key key{rows->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString(), isSortIndicatorShown()};
        if (const auto known = m_measured.constFind(key); known != m_measured.cend())
            return *known;
        // A grid of many rows sees many numbers: the oldest go rather than
        // the memory growing with every row count it has had.
        if (m_measured.size() >= kMeasuredMax)
            m_measured.clear();
        const QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
        m_measured.insert(key, size);
        return size;
    }

    bool event(QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::LayoutDirectionChange:
        case QEvent::ScreenChangeInternal:
        case QEvent::Polish:
            m_measured.clear();
            break;
        default:
            break;
        }
        return QHeaderView::event(event);
    }

private:
    struct Key
    {
        QString text;
        bool sortIndicator = false;
        friend bool operator==(const Key &, const Key &) = default;
        friend size_t qHash(const Key &key, size_t seed = 0) { return qHashMulti(seed, key.text, key.sortIndicator); }
    };
    static constexpr qsizetype kMeasuredMax = 1024;
    mutable QHash<Key, QSize> m_measured;
};

}  // namespace

DataGrid::DataGrid(QWidget *parent)
    : QTableView(parent), m_model(new GridModel(this)), m_header(new GridHeader(this)), m_delegate(new GridDelegate(this))
{
    setHorizontalHeader(m_header);
    setVerticalHeader(new RowHeader(this));
    setModel(m_model);
    setItemDelegate(m_delegate);
    setSelectionMode(SingleSelection);
    setEditTriggers(DoubleClicked | EditKeyPressed | AnyKeyPressed | SelectedClicked);
    setWordWrap(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_footer = new GridFooter(this);
    m_footer->hide();
    connect(m_model, &GridModel::currentMoved, this, &DataGrid::syncCurrent);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyColumnGeometry();
        syncCurrent();
    });
    connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] {
        syncCurrent();
        // Rows that arrived later change the totals.
        m_footer->update();
    });
    connect(m_model, &GridModel::editFailed, this, &DataGrid::showEditFailure);
    connect(m_header, &QHeaderView::sectionClicked, this, &DataGrid::titleClicked);
    connect(m_header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (logical >= 0 && logical < columnCountEx())
            m_model->column(logical).width = size;
        layoutStrips();
        updateFrozenView();
    });
    // Rows come and go at the default height: one of another height, or
    // moved, changes what the scroll bars span beyond the header's length.
    const auto rowsResized = [this] { ++m_rowSizesRevision; };
    connect(verticalHeader(), &QHeaderView::sectionResized, this, rowsResized);
    connect(verticalHeader(), &QHeaderView::sectionMoved, this, rowsResized);
}

DataGrid::~DataGrid() = default;

db::DataSource *DataGrid::dataSource() const
{
    return m_model->dataSource();
}

void DataGrid::setDataSource(db::DataSource *source)
{
    m_model->setDataSource(source);
}

db::DataSet *DataGrid::dataSet() const
{
    return m_model->dataSet();
}

// ---- columns ----------------------------------------------------------------

void DataGrid::setColumns(std::vector<GridColumn> columns)
{
    hideEditor();
    m_sortMarkers.clear();
    // The header keeps the sizes of its old sections through the reset and
    // reports them back; the new columns' own widths win.
    std::vector<int> widths;
    widths.reserve(columns.size());
    for (const GridColumn &c : columns)
        widths.push_back(c.width);
    m_model->setColumns(std::move(columns));
    for (size_t c = 0; c < widths.size() && int(c) < columnCountEx(); ++c)
        m_model->column(int(c)).width = widths[c];
    applyColumnGeometry();
}

int DataGrid::columnCountEx() const
{
    return m_model->columnCount();
}

GridColumn &DataGrid::column(int c)
{
    return m_model->column(c);
}

const GridColumn &DataGrid::column(int c) const
{
    return m_model->column(c);
}

void DataGrid::applyColumnGeometry()
{
    for (int c = 0; c < columnCountEx(); ++c) {
        const GridColumn &col = m_model->column(c);
        setColumnHidden(c, !col.visible);
        if (col.width > 0 && columnWidth(c) != col.width)
            setColumnWidth(c, col.width);
    }
    m_titleLevels = m_header->levelCount();
    m_header->updateGeometry();
    updateGeometries();
    updateFrozenView();
    if (m_footer)
        m_footer->invalidate();
    if (m_filterRow)
        m_filterRow->rebuild();
}

void DataGrid::columnChanged(int c)
{
    if (c < 0 || c >= columnCountEx())
        return;
    const GridColumn &col = m_model->column(c);
    // A flag of the column (read-only, say) leaves its place and size alone:
    // windows flip those per row, and a geometry pass each time is felt.
    const bool resized = isColumnHidden(c) == col.visible || (col.width > 0 && columnWidth(c) != col.width);
    setColumnHidden(c, !col.visible);
    if (col.width > 0)
        setColumnWidth(c, col.width);
    m_model->columnChanged(c);
    if (resized || m_header->levelCount() != m_titleLevels) {
        m_titleLevels = m_header->levelCount();
        m_header->updateGeometry();
        updateGeometries();
    }
    if (m_footer)
        m_footer->invalidate();
}

int DataGrid::columnOfField(const QString &fieldName) const
{
    return m_model->columnOfField(fieldName);
}

void DataGrid::setColumnVisible(int c, bool visible)
{
    if (c < 0 || c >= columnCountEx())
        return;
    m_model->column(c).visible = visible;
    setColumnHidden(c, !visible);
    updateFrozenView();
    layoutStrips();
}

int DataGrid::fullyVisibleColumnCount() const
{
    int n = 0;
    const int width = viewport()->width();
    for (int v = 0; v < m_header->count(); ++v) {
        const int logical = m_header->logicalIndex(v);
        if (isColumnHidden(logical))
            continue;
        const int x = columnViewportPosition(logical);
        if (x >= 0 && x + columnWidth(logical) <= width)
            ++n;
    }
    return n;
}

int DataGrid::visibleRowCount() const
{
    const int h = rowHeight();
    return h > 0 ? viewport()->height() / h : 0;
}

// ---- the current cell ---------------------------------------------------------

int DataGrid::selectedColumn() const
{
    return currentIndex().isValid() ? currentIndex().column() : -1;
}

void DataGrid::setSelectedColumn(int c)
{
    if (c < 0 || c >= columnCountEx())
        return;
    int row = m_model->currentRow();
    if (row < 0)
        row = currentIndex().row();
    if (row < 0)
        return;
    setCurrentIndex(m_model->index(row, c));
}

db::Field *DataGrid::selectedField() const
{
    return m_model->fieldAt(selectedColumn());
}

void DataGrid::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    m_model->setReadOnly(readOnly);
    if (readOnly)
        hideEditor();
}

bool DataGrid::gotoRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return false;
    const int c = std::max(0, selectedColumn());
    setCurrentIndex(m_model->index(row, c));
    return m_model->currentRow() == row;
}

void DataGrid::syncCurrent()
{
    if (m_syncing)
        return;
    const int row = m_model->currentRow();
    const QModelIndex cur = currentIndex();
    if (row < 0 || (cur.isValid() && cur.row() == row))
        return;
    int c = cur.isValid() ? cur.column() : -1;
    if (c < 0)
        for (int i = 0; i < columnCountEx() && c < 0; ++i)
            if (!isColumnHidden(i))
                c = i;
    if (c < 0)
        return;
    m_syncing = true;
    const QItemSelectionModel::SelectionFlags flags = rowSelect()
        ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
        : QItemSelectionModel::ClearAndSelect;
    selectionModel()->setCurrentIndex(m_model->index(row, c), flags);
    m_syncing = false;
    // The row left and the row entered; the rest of the grid looks the same.
    const int last = columnCountEx() - 1;
    if (cur.isValid())
        updateCells(cur.row(), 0, cur.row(), last);
    updateCells(row, 0, row, last);
    verticalHeader()->viewport()->update();
}

void DataGrid::updateCells(int top, int left, int bottom, int right)
{
    bottom = std::min(bottom, m_model->rowCount() - 1);
    right = std::min(right, columnCountEx() - 1);
    if (!isVisible() || top > bottom || left > right || top < 0 || left < 0)
        return;
    const QRect area = viewport()->rect();
    // Rows stand in their model order; only the visible ones are measured.
    const int first = std::max(top, std::max(0, rowAt(0)));
    const int lastVisible = rowAt(area.bottom());
    const int lastRow = lastVisible < 0 ? bottom : std::min(bottom, lastVisible);
    if (first > lastRow)
        return;
    const int y0 = rowViewportPosition(first);
    const int y1 = rowViewportPosition(lastRow) + QTableView::rowHeight(lastRow);
    // Whole rows, the common case, need no column measured.
    const bool wholeRows = left == 0 && right == columnCountEx() - 1;
    int x0 = wholeRows ? area.left() : area.right() + 1;
    int x1 = wholeRows ? area.right() + 1 : area.left();
    for (int c = left; c <= right && !wholeRows; ++c) {
        if (isColumnHidden(c))
            continue;
        const int x = columnViewportPosition(c);
        x0 = std::min(x0, x);
        x1 = std::max(x1, x + columnWidth(c));
    }
    const QRect rect = QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1)) & area;
    if (!rect.isEmpty())
        viewport()->update(rect);
}

void DataGrid::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    // A single cell is already cheap; a block repaints its own cells, not the
    // whole viewport as the view would.
    if (topLeft == bottomRight || !topLeft.isValid() || !bottomRight.isValid()) {
        QTableView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    if (m_editor && m_editorIndex.isValid() && m_editorIndex.row() >= topLeft.row() && m_editorIndex.row() <= bottomRight.row()
        && m_editorIndex.column() >= topLeft.column() && m_editorIndex.column() <= bottomRight.column())
        m_delegate->setEditorData(m_editor, m_editorIndex);
    updateCells(topLeft.row(), topLeft.column(), bottomRight.row(), bottomRight.column());
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::DataChanged);
        event.setFirstRow(topLeft.row());
        event.setFirstColumn(topLeft.column());
        event.setLastRow(bottomRight.row());
        event.setLastColumn(bottomRight.column());
        QAccessible::updateAccessibility(&event);
    }
}

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (m_syncing || m_model->following()) {
        QTableView::currentChanged(current, previous);
        if (m_footer)
            m_footer->recheck();
        return;
    }
    // A typed value goes into its field before the cell is left; a refusal keeps
    // the cell and the typing.
    if (m_editor && !writeEditor()) {
        m_syncing = true;
        selectionModel()->setCurrentIndex(previous, QItemSelectionModel::NoUpdate);
        m_syncing = false;
        return;
    }
    QTableView::currentChanged(current, previous);
    if (current.isValid() && current.row() != previous.row() && !m_model->moveTo(current.row())) {
        m_syncing = true;
        const int row = m_model->currentRow();
        selectionModel()->setCurrentIndex(row >= 0 ? m_model->index(row, current.column()) : previous,
                                          QItemSelectionModel::ClearAndSelect);
        m_syncing = false;
    }
    if (current.column() != previous.column())
        emit columnEntered(current.column());
    if (m_footer)
        m_footer->recheck();
    verticalHeader()->viewport()->update();
}

// ---- titles, footer, frozen columns, indicator --------------------------------

bool DataGrid::multiTitle() const
{
    return m_header->multiTitle();
}

void DataGrid::setMultiTitle(bool on)
{
    m_header->setMultiTitle(on);
    updateGeometries();
}

int DataGrid::titleRowCount() const
{
    return m_header->levelCount();
}

int DataGrid::titleHeight() const
{
    return m_header->isHidden() ? 0 : m_header->sizeHint().height();
}

void DataGrid::setFooterRowCount(int rows)
{
    m_footerRows = std::max(0, rows);
    m_footer->setVisible(m_footerRows > 0);
    updateGeometries();
}

QString DataGrid::footerText(int c) const
{
    return m_footer->text(c);
}

void DataGrid::invalidateFooter()
{
    m_footer->invalidate();
}

void DataGrid::setFrozenColumns(int count)
{
    m_frozen = std::clamp(count, 0, 8);
    updateFrozenView();
}

bool DataGrid::indicator() const
{
    return !verticalHeader()->isHidden();
}

void DataGrid::setIndicator(bool on)
{
    verticalHeader()->setVisible(on);
}

int DataGrid::indicatorWidth() const
{
    return indicator() ? verticalHeader()->width() : 0;
}

void DataGrid::setRowHeight(int height)
{
    verticalHeader()->setMinimumSectionSize(std::min(height, verticalHeader()->minimumSectionSize()));
    verticalHeader()->setDefaultSectionSize(height);
}

int DataGrid::rowHeight() const
{
    return verticalHeader()->defaultSectionSize();
}

void DataGrid::updateFrozenView()
{
    if (m_frozen <= 0) {
        delete m_frozenView;
        m_frozenView = nullptr;
        return;
    }
    if (!m_frozenView) {
        // The frozen columns are a second view over the same rows, laid over
        // the left edge and scrolled vertically with the grid.
        m_frozenView = new QTableView(this);
        m_frozenView->setObjectName(QStringLiteral("FrozenColumns"));
        m_frozenView->setModel(m_model);
        m_frozenView->setSelectionModel(selectionModel());
        m_frozenView->setItemDelegate(m_delegate);
        m_frozenView->setFocusPolicy(Qt::NoFocus);
        m_frozenView->verticalHeader()->hide();
        auto *header = new GridHeader(this);
        m_frozenView->setHorizontalHeader(header);
        header->setMultiTitle(m_header->multiTitle());
        header->setSectionResizeMode(QHeaderView::Fixed);
        m_frozenView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_frozenView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_frozenView->verticalHeader()->setDefaultSectionSize(rowHeight());
        m_frozenView->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
        connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozenView->verticalScrollBar(),
                &QAbstractSlider::setValue);
        connect(m_frozenView->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
                &QAbstractSlider::setValue);
        connect(m_header, &QHeaderView::sectionClicked, header, [header] { header->viewport()->update(); });
        m_frozenView->show();
    }
    int width = 0;
    int shown = 0;
    for (int c = 0; c < columnCountEx(); ++c) {
        const bool frozen = !isColumnHidden(c) && shown < m_frozen;
        if (frozen) {
            ++shown;
            m_frozenView->setColumnWidth(c, columnWidth(c));
            width += columnWidth(c);
        }
        m_frozenView->setColumnHidden(c, !frozen);
    }
    static_cast<GridHeader *>(m_frozenView->horizontalHeader())->setMultiTitle(m_header->multiTitle());
    m_frozenView->horizontalHeader()->setFixedHeight(m_header->height());
    m_frozenView->setGeometry(frameWidth() + indicatorWidth(), frameWidth(), width,
                              m_header->height() + viewport()->height());
    m_frozenView->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

// ---- sort markers ---------------------------------------------------------------

void DataGrid::setSortMarkers(std::vector<SortMarker> markers)
{
    m_sortMarkers = std::move(markers);
    m_header->viewport()->update();
    if (m_frozenView)
        m_frozenView->horizontalHeader()->viewport()->update();
}

void DataGrid::titleClicked(int c)
{
    if (onTitleClick)
        onTitleClick(*this, c);
    if (!autoSortMarking || c < 0 || c >= columnCountEx())
        return;
    std::vector<SortMarker> markers = m_sortMarkers;
    const auto it = std::find_if(markers.begin(), markers.end(), [c](const SortMarker &m) { return m.column == c; });
    const bool adding = multiSortMarking && (m_header->clickModifiers() & Qt::ControlModifier);
    if (adding) {
        // Ascending, descending, then off again.
        if (it == markers.end())
            markers.push_back({c, false});
        else if (!it->descending)
            it->descending = true;
        else
            markers.erase(it);
    } else if (it != markers.end() && markers.size() == 1) {
        it->descending = !it->descending;
    } else {
        markers = {{c, false}};
    }
    setSortMarkers(std::move(markers));
    if (onSortMarkingChanged)
        onSortMarkingChanged(*this);
}

// ---- filter row ------------------------------------------------------------------

void DataGrid::setFilterRowVisible(bool on)
{
    if (on && !m_filterRow)
        m_filterRow = new GridFilterRow(this);
    m_filterRowVisible = on;
    if (m_filterRow) {
        m_filterRow->setVisible(on);
        m_filterRow->rebuild();
    }
    updateGeometries();
}

QString DataGrid::filterText(int c) const
{
    return m_filterRow ? m_filterRow->text(c) : QString();
}

void DataGrid::setFilterText(int c, const QString &text)
{
    if (!m_filterRow)
        setFilterRowVisible(true);
    m_filterRow->setText(c, text);
}

QString DataGrid::filterExpression() const
{
    QStringList conditions;
    static const char *const operators[] = {">=", "<=", "<>", ">", "<", "="};
    for (int c = 0; c < columnCountEx(); ++c) {
        const QString text = filterText(c).trimmed();
        db::Field *field = m_model->fieldAt(c);
        if (text.isEmpty() || !field)
            continue;
        const QString name = field->fieldName();
        QString op;
        for (const char *o : operators)
            if (text.startsWith(QLatin1String(o))) {
                op = QLatin1String(o);
                break;
            }
        const QString value = text.mid(op.size()).trimmed();
        const bool number = field->isNumeric() || field->dataType() == db::FieldType::Boolean;
        if (op.isEmpty() && !number)
            conditions << QStringLiteral("%1 LIKE %2").arg(name, quoted(QLatin1Char('%') + value + QLatin1Char('%')));
        else
            conditions << QStringLiteral("%1 %2 %3").arg(name, op.isEmpty() ? QStringLiteral("=") : op,
                                                         number ? value : quoted(value));
    }
    return conditions.join(QStringLiteral(" AND "));
}

void DataGrid::applyFilter()
{
    if (onApplyFilter) {
        onApplyFilter(*this);
        return;
    }
    if (auto *cds = dynamic_cast<db::ClientDataSet *>(dataSet())) {
        const QString expr = filterExpression();
        cds->setFilter(expr);
        cds->setFiltered(!expr.isEmpty());
    }
}

// ---- find, marks, colours ------------------------------------------------------------

bool DataGrid::findText(int c, const QString &text, const FindOptions &options)
{
    db::Field *field = m_model->fieldAt(c);
    db::DataSet *ds = dataSet();
    const int rows = m_model->rowCount();
    if (!field || !ds || rows == 0 || text.isEmpty())
        return false;
    const Qt::CaseSensitivity cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const int step = options.forward ? 1 : -1;
    int row = options.fromCurrent ? m_model->currentRow() + step : (options.forward ? 0 : rows - 1);
    const GridColumn &col = m_model->column(c);
    for (; row >= 0 && row < rows; row += step) {
        const db::Bookmark bm = m_model->bookmarkAt(row);
        if (bm.isNull())
            continue;
        QString cell;
        {
            const db::DataSet::RowPeek peek(*ds, bm);
            cell = m_model->cellText(col, *field);
        }
        if (options.matchAnywhere ? cell.contains(text, cs) : cell.startsWith(text, cs)) {
            gotoRow(row);
            return m_model->currentRow() == row;
        }
    }
    return false;
}

QString DataGrid::hideDuplicateKeyField() const
{
    return m_model->hideDuplicateKeyField();
}

void DataGrid::setHideDuplicateKeyField(const QString &field)
{
    m_model->setHideDuplicateKeyField(field);
}

std::vector<db::Bookmark> DataGrid::marks() const
{
    std::vector<db::Bookmark> out;
    db::DataSet *ds = dataSet();
    for (const db::Bookmark &bm : m_model->marks())
        if (ds && ds->BookmarkValid(bm))
            out.push_back(bm);
    return out;
}

void DataGrid::setMarked(int row, bool marked)
{
    m_model->setMarked(m_model->bookmarkAt(row), marked);
}

CellParams DataGrid::cellParams(const QModelIndex &index) const
{
    CellParams p;
    p.font = font();
    p.fontColor = palette().color(QPalette::Text);
    if (!onGetCellParams || !index.isValid())
        return p;
    db::Field *field = m_model->fieldAt(index.column());
    db::DataSet *ds = dataSet();
    const db::Bookmark bm = m_model->bookmarkAt(index.row());
    if (!ds) {
        onGetCellParams(const_cast<DataGrid &>(*this), index.column(), nullptr, p);
        return p;
    }
    // What the slot reads of the rows decides the colours as much as the cell's own field.
    const db::DataSet::ReadTrace trace = m_model->traceShown(*ds);
    if (!field) {
        onGetCellParams(const_cast<DataGrid &>(*this), index.column(), nullptr, p);
        return p;
    }
    if (m_model->isNewRow(index.row())) {
        onGetCellParams(const_cast<DataGrid &>(*this), index.column(), field, p);
        return p;
    }
    if (bm.isNull())
        return p;
    const db::DataSet::RowPeek peek(*ds, bm);
    onGetCellParams(const_cast<DataGrid &>(*this), index.column(), field, p);
    return p;
}

// ---- the in-place editor ----------------------------------------------------------------

bool DataGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (!index.isValid() || m_readOnly || !(m_model->flags(index) & Qt::ItemIsEditable))
        return QTableView::edit(index, trigger, event);
    if (m_editor && m_editorIndex == index)
        return QTableView::edit(index, trigger, event);
    if (trigger != NoEditTriggers && trigger != CurrentChanged && onUpdateEdit) {
        bool update = true;
        onUpdateEdit(*this, index.column(), update);
        if (!update)
            return false;
    }
    if (trigger != NoEditTriggers && trigger != CurrentChanged && index.row() != m_model->currentRow()
        && !m_model->moveTo(index.row()))
        return false;
    return QTableView::edit(index, trigger, event);
}

void DataGrid::showEditor()
{
    const QModelIndex index = currentIndex();
    if (index.isValid() && !m_editor)
        edit(index, EditKeyPressed, nullptr);
}

void DataGrid::onEditorCreated(QWidget *editor, const QModelIndex &index)
{
    m_editor = editor;
    m_editorIndex = index;
}

void DataGrid::onEditorDestroyed(QWidget *editor)
{
    if (m_editor == editor) {
        m_editor = nullptr;
        m_editorIndex = QPersistentModelIndex();
    }
}

bool DataGrid::editorModified() const
{
    FieldEditor *fe = m_editor ? fieldEditorOf(m_editor) : nullptr;
    return fe && fe->modified();
}

QString DataGrid::editorText() const
{
    if (auto *line = qobject_cast<QLineEdit *>(m_editor.data()))
        return line->text();
    if (auto *combo = qobject_cast<QComboBox *>(m_editor.data()))
        return combo->currentText();
    return {};
}

bool DataGrid::writeEditor()
{
    FieldEditor *fe = m_editor ? fieldEditorOf(m_editor) : nullptr;
    // Once while it writes: a handler of the field that moves the focus away
    // makes the editor commit again, and the same typing would be validated a
    // second time against what its first writing left.
    if (!fe || !fe->modified() || !m_editorIndex.isValid() || m_writingEditor)
        return true;
    db::Field *field = m_model->fieldAt(m_editorIndex.column());
    if (!field)
        return true;
    db::DataSet &ds = field->dataSet();
    const QScopedValueRollback<bool> writing(m_writingEditor, true);
    // A handler of the field may show a message box or run a picker: while it waits, the
    // editor loses the focus and the view closes and deletes it. The value is
    // in the field by then; only the editor must not be touched any more.
    const QPointer<QWidget> editor = m_editor;
    try {
        if (!m_model->moveTo(m_editorIndex.row())) {
            m_commitFailed = true;
            return false;
        }
        if (!isEditing(ds))
            ds.Edit();
        fe->commit(*field);
    } catch (const std::exception &e) {
        m_commitFailed = editor != nullptr;
        showEditFailure(QString::fromUtf8(e.what()));
        return false;
    }
    if (!editor)
        return true;
    fe->setModified(false);
    m_commitFailed = false;
    return true;
}

void DataGrid::hideEditor()
{
    if (QWidget *editor = m_editor) {
        FieldEditor *fe = fieldEditorOf(editor);
        if (fe)
            fe->setModified(false);
        m_commitFailed = false;
        QTableView::closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    }
}

void DataGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (m_commitFailed && editor == m_editor) {
        // The field refused the value: the cell stays in edit with the typing.
        m_commitFailed = false;
        editor->setFocus();
        return;
    }
    QTableView::closeEditor(editor, hint);
}

void DataGrid::showEditFailure(const QString &message)
{
    static bool showing = false;
    if (showing)
        return;
    showing = true;
    emit editFailed(message);
    if (receivers(SIGNAL(editFailed(QString))) == 0)
        ui::messageBox({message, window()->windowTitle(), ui::MB_OK | ui::MB_ICONERROR, {}});
    showing = false;
}

// ---- edit buttons --------------------------------------------------------------------------

bool DataGrid::showsButtons(const QModelIndex &index) const
{
    if (!index.isValid() || index.column() >= columnCountEx())
        return false;
    const GridColumn &col = m_model->column(index.column());
    const bool any = col.effectiveButtonStyle() != ButtonStyle::None || !col.editButtons.empty();
    if (!any || m_readOnly)
        return false;
    return col.alwaysShowEditButton || index == currentIndex();
}

std::vector<QRect> DataGrid::buttonRects(const QModelIndex &index) const
{
    std::vector<QRect> out;
    if (!showsButtons(index))
        return out;
    const GridColumn &col = m_model->column(index.column());
    QRect cell = visualRect(index);
    int right = cell.right() + 1;
    const auto add = [&](int width) {
        const int w = width > 0 ? width : 16;
        out.emplace_back(right - w, cell.top(), w, cell.height());
        right -= w;
    };
    if (col.effectiveButtonStyle() != ButtonStyle::None)
        add(0);
    for (const EditButton &b : col.editButtons)
        if (b.visible)
            add(b.width);
    return out;
}

void DataGrid::clickEditButton(int c, int button)
{
    if (c < 0 || c >= columnCountEx())
        return;
    GridColumn &col = m_model->column(c);
    if (button >= 0 && size_t(button) < col.editButtons.size()) {
        EditButton &b = col.editButtons[size_t(button)];
        if (b.onClick)
            b.onClick(col, b);
        return;
    }
    if (col.onButtonClick)
        col.onButtonClick(col);
    else if (col.hasList())
        dropDownList();
}

void DataGrid::dropDownList()
{
    showEditor();
    if (FieldEditor *fe = m_editor ? fieldEditorOf(m_editor) : nullptr)
        fe->dropDown();
}

void DataGrid::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // With multi-select, Ctrl+click marks or unmarks a row (the marks keep their order).
    if (m_multiSelect && index.isValid() && event->button() == Qt::LeftButton
        && (event->modifiers() & Qt::ControlModifier) && !m_model->isNewRow(index.row())) {
        const db::Bookmark bm = m_model->bookmarkAt(index.row());
        m_model->setMarked(bm, !m_model->isMarked(bm));
    }
    if (event->button() == Qt::LeftButton && index.isValid() && index == currentIndex()) {
        const std::vector<QRect> rects = buttonRects(index);
        const GridColumn &col = m_model->column(index.column());
        const bool own = col.effectiveButtonStyle() != ButtonStyle::None;
        for (size_t i = 0; i < rects.size(); ++i)
            if (rects[i].contains(event->position().toPoint())) {
                if (own && i == 0)
                    clickEditButton(index.column(), -1);
                else
                    clickEditButton(index.column(), int(i) - (own ? 1 : 0));
                event->accept();
                return;
            }
    }
    QTableView::mousePressEvent(event);
}

// ---- geometry ------------------------------------------------------------------------------

DataGrid::LayoutInputs DataGrid::layoutInputs() const
{
    // The header sizes as QTableView bounds them.
    const auto bounded = [](int hint, int low, int high) { return std::min(std::max(low, hint), high); };
    const QHeaderView *rows = verticalHeader();
    const QHeaderView *titles = horizontalHeader();
    LayoutInputs in;
    in.size = size();
    in.verticalHeaderWidth =
        rows->isHidden() ? -1 : bounded(rows->sizeHint().width(), rows->minimumWidth(), rows->maximumWidth());
    in.horizontalHeaderHeight = titles->isHidden()
        ? -1
        : bounded(titles->sizeHint().height(), titles->minimumHeight(), titles->maximumHeight());
    in.filterHeight = filterRowVisible() ? m_filterRow->sizeHint().height() : 0;
    in.footerHeight = m_footerRows > 0 ? m_footer->sizeHint().height() * m_footerRows : 0;
    in.horizontalLength = titles->length();
    in.verticalLength = rows->length();
    in.columns = titles->count();
    in.rows = rows->count();
    in.hiddenRows = rows->hiddenSectionCount();
    in.rowSizesRevision = m_rowSizesRevision;
    // The columns' sizes in their order: the same widths given again after a
    // reset lay the grid out as before.
    quint64 signature = 1469598103934665603ULL;
    for (int v = 0; v < in.columns; ++v) {
        const int logical = titles->logicalIndex(v);
        for (const int part : {logical, titles->isSectionHidden(logical) ? -1 : titles->sectionSize(logical)})
            signature = (signature ^ quint64(quint32(part))) * 1099511628211ULL;
    }
    in.columnSizes = signature;
    in.modes = int(horizontalScrollMode()) | int(verticalScrollMode()) << 1 | int(horizontalScrollBarPolicy()) << 2
        | int(verticalScrollBarPolicy()) << 4 | int(isRightToLeft()) << 6 | frameWidth() << 7;
    return in;
}

std::optional<QMargins> DataGrid::stripMargins(const LayoutInputs &in) const
{
    if (in.filterHeight == 0 && in.footerHeight == 0)
        return std::nullopt;
    return QMargins(std::max(0, in.verticalHeaderWidth), std::max(0, in.horizontalHeaderHeight) + in.filterHeight, 0,
                    in.footerHeight);
}

void DataGrid::applyStripMargins(const LayoutInputs &in)
{
    const std::optional<QMargins> margins = stripMargins(in);
    if (margins && viewportMargins() != *margins)
        setViewportMargins(*margins);
}

bool DataGrid::canHoldViewport(const LayoutInputs &in) const
{
    // Only rows or sections changed since the last pass, under a footer.
    if (!m_laidOut || in.filterHeight != 0 || in.footerHeight == 0 || viewport()->geometry() != m_laidViewport)
        return false;
    const LayoutInputs &was = *m_laidOut;
    if (was.size != in.size || was.verticalHeaderWidth != in.verticalHeaderWidth
        || was.horizontalHeaderHeight != in.horizontalHeaderHeight || was.filterHeight != in.filterHeight
        || was.footerHeight != in.footerHeight || was.modes != in.modes || viewportMargins() != stripMargins(in))
        return false;
    // QTableView asks whether everything fits without scroll bars by its own
    // margins, which count the footer's room in: the answer has to be the one
    // the footer's margin gives, and with everything fitting it spans the
    // rows by that room unless it scrolls by rows.
    const QSize room = maximumViewportSize();
    const bool fits = room.width() >= in.horizontalLength && room.height() >= in.verticalLength;
    const bool fitsWithFooterRoom = room.width() >= in.horizontalLength
        && room.height() + in.footerHeight >= in.verticalLength;
    return fits == fitsWithFooterRoom && (!fits || verticalScrollMode() == ScrollPerItem);
}

bool DataGrid::headersFollowViewport(const LayoutInputs &in) const
{
    const QRect vg = viewport()->geometry();
    // A hidden header is placed too, with no room.
    const int w = std::max(0, in.verticalHeaderWidth);
    const int h = std::max(0, in.horizontalHeaderHeight);
    const int x = isRightToLeft() ? vg.right() + 1 : vg.left() - w;
    return verticalHeader()->geometry() == QRect(x, vg.top(), w, vg.height())
        && horizontalHeader()->geometry() == QRect(vg.left(), vg.top() - h, vg.width(), h);
}

void DataGrid::updateGeometries()
{
    if (m_laying) {
        // QTableView has just set margins of its own, with no room for the
        // strips, and the viewport's resize led back here: the room goes back
        // before it measures the viewport for the scroll bars, and nothing
        // else is laid out twice.
        applyStripMargins(m_layingInputs);
        return;
    }
    if (m_laidOut && !m_releasing && (!viewport()->isVisible() || windowComingUp())) {
        // A grid shown before waits until it is shown again; in a window
        // coming up, until the window's own show handler (which may well
        // give the rows it had) is through, and nothing is painted before.
        holdLayout();
        return;
    }
    m_layoutHeld = false;
    const LayoutInputs inputs = layoutInputs();
    if (m_laidOut == inputs && viewport()->geometry() == m_laidViewport) {
        // The same inputs lay the grid out the same again.
        if (m_editor)
            updateEditorGeometries();
        return;
    }
    // A hidden viewport is resized without an event: nothing leads back here
    // while it measures, and a pass after the show is the one that counts.
    const bool shown = viewport()->isVisible();
    {
        const QScopedValueRollback laying(m_laying, true);
        m_layingInputs = inputs;
        // QTableView sets margins without the footer's room and measures the
        // viewport they give. Where that room is all they change, the viewport
        // is held at its size instead of growing and shrinking back.
        bool held = shown && canHoldViewport(inputs);
        if (held) {
            const int maximum = viewport()->maximumHeight();
            viewport()->setMaximumHeight(viewport()->height());
            QTableView::updateGeometries();
            viewport()->setMaximumHeight(maximum);
        } else {
            QTableView::updateGeometries();
        }
        // It places the titles and the indicator against the viewport as it
        // finds it. Where its margins moved the viewport without resizing it,
        // nothing led back here before that, and it lays out once more.
        // The scroll bars its ranges call for show with a layout of the
        // margins (else only once the events at hand are through), and that
        // may resize the viewport again.
        for (int again = 0; again < 2; ++again) {
            const std::optional<QMargins> margins = stripMargins(inputs);
            if (!margins)
                break;
            const QRect was = viewport()->geometry();
            const bool restored = viewportMargins() != *margins;
            setViewportMargins(*margins);
            const bool measured = viewport()->geometry() == was && (held || !restored);
            if (!shown || (measured && headersFollowViewport(inputs)))
                break;
            held = false;
            QTableView::updateGeometries();
        }
    }
    if (shown) {
        m_laidOut = inputs;
        m_laidViewport = viewport()->geometry();
    } else {
        m_laidOut.reset();
    }
    layoutStrips();
}

void DataGrid::layoutStrips()
{
    const QRect vg = viewport()->geometry();
    if (filterRowVisible()) {
        const int h = m_filterRow->sizeHint().height();
        m_filterRow->setGeometry(vg.left(), vg.top() - h, vg.width(), h);
        m_filterRow->place();
    }
    if (m_footerRows > 0) {
        const int h = m_footer->sizeHint().height() * m_footerRows;
        m_footer->setGeometry(vg.left(), vg.bottom() + 1, vg.width(), h);
        if (m_footer)
            m_footer->update();
    }
    if (m_frozenView)
        m_frozenView->setGeometry(frameWidth() + indicatorWidth(), frameWidth(), m_frozenView->width(),
                                  m_header->height() + viewport()->height());
}

void DataGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (dx != 0) {
        if (m_footer)
            m_footer->update();
        if (filterRowVisible())
            m_filterRow->place();
    }
}

bool DataGrid::windowComingUp() const
{
    const QWidget *top = window();
    return top != this && (!top->windowHandle() || !top->windowHandle()->isVisible());
}

void DataGrid::holdLayout()
{
    m_layoutHeld = true;
    scheduleDelayedItemsLayout();
    QWidget *top = window();
    if (top != this && m_watchedWindow != top) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = top;
        top->installEventFilter(this);
    }
}

void DataGrid::releaseLayout()
{
    if (!m_layoutHeld)
        return;
    const QScopedValueRollback releasing(m_releasing, true);
    executeDelayedItemsLayout();
}

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::ShowToParent)
        releaseLayout();
    return QTableView::eventFilter(watched, event);
}

void DataGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    // Scrolling reads the ranges a layout sets.
    releaseLayout();
    QTableView::scrollTo(index, hint);
}

void DataGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    if (!m_laying)
        layoutStrips();
}

}  // namespace grid
