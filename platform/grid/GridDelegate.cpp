/*
 * Draws a grid's cells and runs the life of their in-place editors. Painting gathers what a cell
 * shows into a TextCell, offers it to the cached text painter, lets the style draw what that
 * declines, and then puts the buttons on top. Editors are made from the column's field and found
 * again from their widget through fieldEditorOf. Typed values go to the field through the grid's
 * writeEditor, not through the model, and the grid is told when an editor comes and goes.
 */
#include "platform/grid/GridDelegate.h"

#include "platform/db/Field.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/FieldEditor.h"
#include "platform/grid/GridCellPainter.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridRoles.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionButton>

namespace grid {

GridDelegate::GridDelegate(DataGrid *grid)
    : QStyledItemDelegate(grid), m_grid(grid), m_cells(std::make_unique<TextCellPainter>())
{
}

// Defined here because the header only forward-declares TextCellPainter, and unique_ptr needs the
// complete type to delete it.
GridDelegate::~GridDelegate() = default;

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The grid's model gives a cell's text, alignment, check box and image;
    // its font and colours come from the cell-colour slot, so the model is
    // not asked for the font and colour roles the style would ask for.
    QModelRoleData roles[] = {QModelRoleData(Qt::DisplayRole), QModelRoleData(Qt::TextAlignmentRole),
                              QModelRoleData(Qt::CheckStateRole), QModelRoleData(Qt::DecorationRole),
                              QModelRoleData(MarkedRole)};
    // One call fills the whole array. The code below reads it by position, so a new role belongs
    // at the end or the indexes must change with it.
    index.multiData(roles);
    // A check state of 0 (unchecked) still counts as given, so its box is drawn; a missing one
    // leaves cell.check at -1, meaning no box.
    const auto given = [](const QModelRoleData &r) { return r.data().isValid() && !r.data().isNull(); };
    TextCell cell;
    if (given(roles[0]))
        cell.text = displayText(roles[0].data(), option.locale);
    cell.alignment = given(roles[1]) ? Qt::Alignment(roles[1].data().toInt()) : option.displayAlignment;
    cell.font = option.font;
    if (m_grid->onGetCellParams) {
        const CellParams p = m_grid->cellParams(index);
        cell.font = p.font;
        const QPalette &own = m_grid->palette();
        cell.textColor = p.fontColor;
        // Text in the palette's ordinary colour switches to the highlighted colour on a selected
        // cell, while a colour of its own, say red, stays red there too.
        cell.highlightedTextColor = p.fontColor == own.color(QPalette::Text) ? own.color(QPalette::HighlightedText) : p.fontColor;
        if (p.background.isValid())
            cell.background = p.background;
    }
    // Comes after the cell parameters so that a mark's tint replaces their background.
    if (roles[4].data().toBool())
        cell.background = option.palette.color(QPalette::Inactive, QPalette::Highlight).lighter(130);
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    if (given(roles[2])) {
        cell.check = roles[2].data().toInt();
        // Under a cell lies the viewport's own fill, unless rows alternate.
        const QWidget *port = m_grid->viewport();
        // If this fails, below stays Qt::NoBrush, and an unselected check box without a background
        // of its own is left to the style, since its corners have no known colour to blend with.
        if (painter->device() == port && !m_grid->alternatingRowColors() && port->autoFillBackground())
            cell.below = port->palette().brush(port->backgroundRole());
    }
    // The view hands itself in as the option's widget; the frozen columns'
    // view shares this delegate and draws no buttons of its own. The cell's
    // text stands left of its buttons, which cover the rest of the cell.
    const std::vector<QRect> rects = widget == m_grid ? m_grid->buttonRects(index) : std::vector<QRect>{};
    QStyleOptionViewItem shown = option;
    // The last rect is taken as the leftmost button: if it starts at x = 180, the text's area ends
    // at 179.
    if (!rects.empty())
        shown.rect.setRight(rects.back().left() - 1);
    // A false return has painted nothing, so the style can draw the whole cell without doubling
    // anything. Cells with an image skip the text painter.
    if (given(roles[3]) || !m_cells->paint(painter, shown, cell)) {
        QStyleOptionViewItem opt = shown;
        // This fills in the model's own font and colours, so the cell's values have to be set
        // after it or they would be lost.
        initStyleOption(&opt, index);
        opt.font = cell.font;
        applyTextColors(opt.palette, cell);
        if (cell.background.style() != Qt::NoBrush)
            opt.backgroundBrush = cell.background;
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    }
    if (rects.empty())
        return;
    QStyleOption arrow;
    arrow.state = QStyle::State_Enabled;
    arrow.palette = option.palette;
    applyTextColors(arrow.palette, cell);
    for (size_t i = 0; i < rects.size(); ++i) {
        QStyleOptionButton b;
        b.rect = rects[i];
        b.state = QStyle::State_Enabled | QStyle::State_Raised;
        style->drawControl(QStyle::CE_PushButtonBevel, &b, painter, widget);
        const GridColumn &col = m_grid->column(index.column());
        const bool own = i == 0 && col.effectiveButtonStyle() != ButtonStyle::None;
        const ButtonStyle bs = own ? col.effectiveButtonStyle() : col.editButtons[i - (own ? 1 : 0)].style;
        // The inset keeps the arrow clear of the bevel: a button 17 pixels wide leaves it 11.
        arrow.rect = rects[i].adjusted(3, 3, -3, -3);
        if (bs == ButtonStyle::DropDown)
            style->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, widget);
        else if (bs == ButtonStyle::UpDown)
            style->drawPrimitive(QStyle::PE_IndicatorSpinUp, &arrow, painter, widget);
        else
            painter->drawText(rects[i], Qt::AlignCenter, QStringLiteral("…"));
    }
}

// A null result, for a column without a field or an editor, means the view opens no editor there.
QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    GridModel *model = m_grid->gridModel();
    db::Field *field = model->fieldAt(index.column());
    if (!field)
        return nullptr;
    FieldEditor *fe = createFieldEditor(parent, *field, &model->column(index.column()));
    if (!fe)
        return nullptr;
    QWidget *w = fe->widget();
    // Without its own fill the editor could let the cell's painted text show through.
    w->setAutoFillBackground(true);
    m_grid->onEditorCreated(w, index);
    return w;
}

void GridDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    // The grid hears of it first, while the pointer is still valid; the base class then disposes
    // of the widget.
    m_grid->onEditorDestroyed(editor);
    QStyledItemDelegate::destroyEditor(editor, index);
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    FieldEditor *fe = fieldEditorOf(editor);
    db::Field *field = m_grid->gridModel()->fieldAt(index.column());
    // Typing is never overwritten by a repaint of the row.
    if (!fe || !field || fe->modified())
        return;
    GridModel *model = m_grid->gridModel();
    // For these rows the field is read directly; any other row has to be peeked at through its
    // bookmark.
    if (model->isNewRow(index.row()) || index.row() == model->currentRow()) {
        fe->display(*field);
        return;
    }
    const db::Bookmark bm = model->bookmarkAt(index.row());
    if (bm.isNull())
        return;
    // A named local, so that the peek lasts until display has read the field; a temporary would
    // end with its own statement.
    const db::DataSet::RowPeek peek(field->dataSet(), bm);
    fe->display(*field);
}

// Leaves the model argument unused. An unmodified editor, or one that is not the grid's current
// in-place editor, writes nothing.
void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &) const
{
    FieldEditor *fe = fieldEditorOf(editor);
    if (fe && fe->modified() && editor == m_grid->inplaceEditor())
        m_grid->writeEditor();
}

void GridDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QRect r = option.rect;
    // Each button can only pull the right edge further left, so their order does not matter: from
    // 199, buttons starting at 183 and 166 give 182, then 165.
    for (const QRect &b : m_grid->buttonRects(index))
        r.setRight(std::min(r.right(), b.left() - 1));
    editor->setGeometry(r);
}

// Takes over only some key presses of the grid's in-place editor. Everything else, focus-out
// included, gets the base class's handling, which may commit through setModelData. Returning true
// keeps the key from the editor; when writeEditor fails, that leaves the editor open with its
// typing.
bool GridDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto *editor = qobject_cast<QWidget *>(object);
    if (editor && event->type() == QEvent::KeyPress && editor == m_grid->inplaceEditor()) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Backtab: {
            // The grid's own key rules decide where Enter and Tab go, after
            // the typed value is in its field.
            if (!m_grid->writeEditor())
                return true;
            // The grid gets a copy carrying the same key, modifiers and text. It can live on the
            // stack because sendEvent delivers at once and takes no ownership.
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text());
            m_grid->setFocus();
            m_grid->hideEditor();
            QApplication::sendEvent(m_grid, &copy);
            return true;
        }
        case Qt::Key_Escape:
            // Hidden before the focus moves: taking the focus first would send a focus-out to the
            // base filter with the editor still in place, and its commit could write the typing
            // that Escape is meant to drop.
            m_grid->hideEditor();
            m_grid->setFocus();
            return true;
        default:
            break;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

}  // namespace grid
