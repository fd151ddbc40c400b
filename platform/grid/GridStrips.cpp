/*
 * Draws the two strips that line up with a grid's columns: a footer of aggregates and a row of
 * filter edits. Model signals drop the footer's cached texts and queue one check, which compares
 * fresh texts with those last painted and repaints on a difference. Painting and checking share
 * one lazy cache, so aggregates are not summed again until it is cleared. The filter row keeps its
 * edits by logical column index and takes their positions from the grid's horizontal header.
 */
#include "platform/grid/GridStrips.h"

#include "platform/db/Field.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOption>

#include <cmath>

namespace grid {

GridFooter::GridFooter(DataGrid *grid) : QWidget(grid), m_grid(grid)
{
    setObjectName(QStringLiteral("GridFooter"));
    GridModel *model = grid->gridModel();
    connect(model, &QAbstractItemModel::modelReset, this, &GridFooter::recheck);
    connect(model, &QAbstractItemModel::layoutChanged, this, &GridFooter::recheck);
    connect(model, &QAbstractItemModel::dataChanged, this, &GridFooter::recheck);
    connect(model, &QAbstractItemModel::rowsInserted, this, &GridFooter::recheck);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &GridFooter::recheck);
    // The totals read fields the grid may not show.
    connect(model, &GridModel::valuesChanged, this, &GridFooter::recheck);
    // RecordNo and FieldValue footers follow the current record, so moving it changes texts
    // although no row changed.
    connect(model, &GridModel::currentMoved, this, &GridFooter::recheck);
}

void GridFooter::invalidate()
{
    // Clears the flags but keeps the size; the old strings stay in m_cache and are not returned
    // until text() has computed them again.
    m_cached.assign(m_cached.size(), 0);
    if (isVisible())
        update();
}

void GridFooter::recheck()
{
    // Done even while hidden, so that the first paint after showing computes fresh texts.
    m_cached.assign(m_cached.size(), 0);
    // A save sets field after field: the texts are compared once, after the last.
    if (!isVisible() || m_checkPending)
        return;
    m_checkPending = true;
    QMetaObject::invokeMethod(this, &GridFooter::repaintIfChanged, Qt::QueuedConnection);
}

void GridFooter::repaintIfChanged()
{
    // Reset before the visibility test: left set, it would make recheck() return early from then
    // on and the footer would stop following the rows.
    m_checkPending = false;
    if (!isVisible())
        return;
    const int n = m_grid->columnCountEx();
    // Before the first paint m_painted is empty, so a grid with columns gets a repaint. The loop
    // stops at the first difference and leaves the other columns for the paint to compute.
    bool same = m_painted.size() == size_t(n) && m_paintedSelected == m_grid->selectedColumn();
    for (int c = 0; c < n && same; ++c)
        same = m_grid->horizontalHeader()->isSectionHidden(c) || text(c) == m_painted[size_t(c)];
    if (!same)
        update();
}

QSize GridFooter::sizeHint() const
{
    return {100, fontMetrics().height() + 8};
}

QString GridFooter::text(int column) const
{
    const int n = m_grid->columnCountEx();
    if (column < 0 || column >= n)
        return {};
    // A changed column count drops the whole cache. A column whose settings change while the count
    // stays needs invalidate() or recheck() to be noticed.
    if (m_cache.size() != size_t(n)) {
        m_cache.assign(size_t(n), QString());
        m_cached.assign(size_t(n), 0);
    }
    if (!m_cached[size_t(column)]) {
        QString text = compute(column);
        if (m_grid->onFooterText)
            m_grid->onFooterText(*m_grid, column, text);
        m_cache[size_t(column)] = text;
        m_cached[size_t(column)] = 1;
    }
    return m_cache[size_t(column)];
}

QString GridFooter::compute(int c) const
{
    const GridColumn &col = m_grid->column(c);
    db::DataSet *ds = m_grid->dataSet();
    if (col.footerKind == FooterKind::None)
        return {};
    if (col.footerKind == FooterKind::Value)
        return col.footerValue;
    if (!ds || !ds->Active())
        return {};
    const int count = ds->RecordCount();
    // RecNo is held at 0 or above: with 12 records, -1 shows as "0/12" and 3 as "3/12".
    if (col.footerKind == FooterKind::RecordNo)
        return QStringLiteral("%1/%2").arg(std::max(0, ds->RecNo())).arg(count);
    if (col.footerKind == FooterKind::Count)
        return QString::number(count);
    db::Field *field = ds->FindField(col.footerField.isEmpty() ? col.fieldName : col.footerField);
    if (!field)
        return {};
    if (col.footerKind == FooterKind::FieldValue)
        return field->displayText();
    double sum = 0, low = 0, high = 0;
    int seen = 0;
    // Rows are read by position through their bookmarks. Nulls are left out of the count as well
    // as the sum: 10, null, 20 averages 30 / 2 = 15.
    for (int pos = 0; pos < count; ++pos) {
        const db::Variant &v = ds->valueAt(ds->BookmarkAt(pos), field->index());
        if (v.isNull())
            continue;
        const double d = v.toDouble();
        sum += d;
        // The first value seeds both bounds; starting from 0 would give a minimum of 0 for 5 and
        // 8.
        low = seen == 0 ? d : std::min(low, d);
        high = seen == 0 ? d : std::max(high, d);
        ++seen;
    }
    double value = 0;
    switch (col.footerKind) {
    // With no values a sum is 0, while average, minimum and maximum stay blank.
    case FooterKind::Sum:
        value = sum;
        break;
    case FooterKind::Avg:
        if (seen == 0)
            return {};
        value = sum / seen;
        break;
    case FooterKind::Min:
        if (seen == 0)
            return {};
        value = low;
        break;
    case FooterKind::Max:
        if (seen == 0)
            return {};
        value = high;
        break;
    default:
        return {};
    }
    // A sum reads like the figures above it: the column's format, else the
    // field's own (its thousands separators included).
    QString format = !col.footerFormat.isEmpty() ? col.footerFormat : col.displayFormat;
    if (format.isEmpty() && field->isNumeric())
        format = field->displayFormat();
    if (!format.isEmpty())
        return db::formatFloat(format, value);
    // Without a format, 12.5 shows as "12.50" for a field of scale 2 or a Float field with no
    // scale; other types without a scale round to whole numbers.
    const int scale = field->scale() > 0 ? field->scale() : (field->dataType() == db::FieldType::Float ? 2 : 0);
    return QString::number(db::roundToScale(value, scale), 'f', scale);
}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    const QHeaderView *header = m_grid->horizontalHeader();
    const int selected = m_grid->selectedColumn();
    m_painted.assign(size_t(m_grid->columnCountEx()), QString());
    m_paintedSelected = selected;
    for (int c = 0; c < m_grid->columnCountEx(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        // Recorded before the off-screen test: a column scrolled out of view would otherwise be
        // held as empty and differ at the next check.
        m_painted[size_t(c)] = text(c);
        const QRect cell(header->sectionViewportPosition(c), 0, header->sectionSize(c), height());
        if (cell.right() < 0 || cell.left() > width())
            continue;
        // The footer marks the selected column.
        if (c == selected)
            p.fillRect(cell, palette().color(QPalette::Midlight));
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(cell.adjusted(0, 0, -1, -1));
        p.setPen(palette().color(QPalette::ButtonText));
        const GridColumn &col = m_grid->column(c);
        const db::Field *f = m_grid->gridModel()->fieldAt(c);
        Qt::Alignment align = col.footerAlignment & Qt::AlignHorizontal_Mask;
        if (!align)
            align = f && f->isNumeric() ? Qt::AlignRight : Qt::AlignLeft;
        QFont font = this->font();
        font.setBold(col.footerBold);
        p.setFont(font);
        p.drawText(cell.adjusted(3, 0, -3, 0), int(align | Qt::AlignVCenter), m_painted[size_t(c)]);
    }
}

GridFilterRow::GridFilterRow(DataGrid *grid) : QWidget(grid), m_grid(grid)
{
    setObjectName(QStringLiteral("GridFilterRow"));
}

QSize GridFilterRow::sizeHint() const
{
    return {100, fontMetrics().height() + 8};
}

QString GridFilterRow::text(int column) const
{
    return column >= 0 && size_t(column) < m_edits.size() ? m_edits[size_t(column)]->text() : QString();
}

void GridFilterRow::setText(int column, const QString &text)
{
    if (size_t(m_grid->columnCountEx()) != m_edits.size())
        rebuild();
    if (column >= 0 && size_t(column) < m_edits.size())
        m_edits[size_t(column)]->setText(text);
}

void GridFilterRow::rebuild()
{
    const size_t n = size_t(std::max(0, m_grid->columnCountEx()));
    // Edits come and go at the end, so the texts stay with their index: going from 5 columns to 3
    // deletes edits 4 and 3.
    while (m_edits.size() > n) {
        delete m_edits.back();
        m_edits.pop_back();
    }
    while (m_edits.size() < n) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("FilterEdit%1").arg(m_edits.size()));
        edit->setFrame(false);
        connect(edit, &QLineEdit::returnPressed, m_grid, &DataGrid::applyFilter);
        edit->show();
        m_edits.push_back(edit);
    }
    place();
}

void GridFilterRow::place()
{
    const QHeaderView *header = m_grid->horizontalHeader();
    for (size_t c = 0; c < m_edits.size(); ++c) {
        QLineEdit *edit = m_edits[c];
        const int logical = int(c);
        // A hidden column's edit is hidden, not deleted, so text() still returns what it holds.
        if (header->isSectionHidden(logical)) {
            edit->hide();
            continue;
        }
        edit->setGeometry(header->sectionViewportPosition(logical), 0, header->sectionSize(logical) - 1, height());
        edit->show();
    }
}

}  // namespace grid
