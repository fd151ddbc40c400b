/*
 * Changes its own font and palette as the mouse enters and leaves; the base class paints with
 * both.
 */
#include "components/buttons/ImageBtn.h"

TImageBtn::TImageBtn(QWidget *owner)
    : TQmSpButton(owner)
{
}

void TImageBtn::enterEvent(QEnterEvent *event)
{
    if (HotTrack) {
        QFont hot = font();
        hot.setUnderline(true);
        setFont(hot);
        QPalette blue = palette();
        // The caption is drawn in ButtonText, so that role is what turns it blue.
        blue.setColor(QPalette::ButtonText, Qt::blue);
        blue.setColor(QPalette::WindowText, Qt::blue);
        setPalette(blue);
    }
    TQmSpButton::enterEvent(event);
}

void TImageBtn::leaveEvent(QEvent *event)
{
    if (HotTrack) {
        // Unset font and palette take the parent's again, colour included.
        setFont(QFont());
        setPalette(QPalette());
    }
    TQmSpButton::leaveEvent(event);
}
