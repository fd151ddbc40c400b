#pragma once

#include <QApplication>
#include <QKeyEvent>

// Small choice dialogs keep the typing in their entry line while the arrow
// and page keys move the grid under it. True when the key went to the grid.
inline bool ForwardGridMoveKey(const QKeyEvent *key, QWidget *grid)
{
    switch (key->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers());
        QApplication::sendEvent(grid, &copy);
        return true;
    }
    default:
        return false;
    }
}
