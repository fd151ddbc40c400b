#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QString>

#include <memory>

class QPainter;
class QPalette;
class QStyleOptionViewItem;

namespace grid {

// What one cell shows on top of the view's option (rect, state, palette).
struct TextCell {
    QString text;
    QFont font;
    Qt::Alignment alignment;
    QBrush background;  // Qt::NoBrush: none of its own
    // The text's colour in every colour group, plain and selected; an
    // invalid colour leaves it to the palette.
    QColor textColor;
    QColor highlightedTextColor;
    // A check box's state (Qt::CheckState), -1 for a cell without one.
    int check = -1;
    // What the view laid under the cell; Qt::NoBrush when not known.
    QBrush below;
};

// The cell's text colours put into a palette, as the style reads them.
void applyTextColors(QPalette &palette, const TextCell &cell);

// Paints a cell that shows one line of text and nothing else, with the pixels
// the style's item drawing gives it (background, selection, text colour,
// alignment, the focus frame, a check box alone in its cell). A text is
// shaped once and kept for the paints after, a bounded number of them, for a
// grid repaints the same texts over and over; so is a check box as the style
// draws it on the solid colour below it. False, and nothing painted, for a
// cell this does not cover: an icon, an editor, text to elide or wrap, a
// check box beside text or on what it does not know, a style it does not know.
class TextCellPainter {
public:
    explicit TextCellPainter(int keep = 1024);
    ~TextCellPainter();
    TextCellPainter(const TextCellPainter &) = delete;
    TextCellPainter &operator=(const TextCellPainter &) = delete;

    bool paint(QPainter *painter, const QStyleOptionViewItem &view, const TextCell &cell);

private:
    struct Shapes;
    std::unique_ptr<Shapes> m_shapes;
};

}  // namespace grid
