#pragma once

class QPainter;
class QStyleOptionViewItem;

namespace grid {

// Paints a cell that shows one line of text and nothing else, with the pixels
// the style's item drawing gives it (background, selection, text colour,
// alignment), laying the text out once where the style lays it out several
// times. False, and nothing painted, for a cell this does not cover: a check
// box, an icon, the focus frame, an editor, text to elide or wrap, a style it
// does not know.
bool paintTextCell(QPainter *painter, const QStyleOptionViewItem &option);

}  // namespace grid
