/*
 * Makes a caption lead the control it labels: when the label is moved, resized, shown, hidden,
 * enabled or disabled, the control follows. Nothing goes the other way, so a control that changes
 * size by itself is placed again only at the next AdjustFocusControl.
 */
#include "components/edits/QmLabel.h"

#include <QEvent>
#include <QMouseEvent>

TQmLabel::TQmLabel(QWidget *parent) : QLabel(parent) {}

void TQmLabel::setFocusControl(QWidget *control)
{
    m_focusControl = control;
    // The buddy takes the focus on the label's accelerator.
    setBuddy(control);
    setAlignment((control ? Qt::AlignRight : Qt::AlignLeft) | (alignment() & Qt::AlignVertical_Mask));
    AdjustFocusControl();
}

void TQmLabel::AdjustFocusControl()
{
    QWidget *control = m_focusControl;
    if (!control)
        return;
    // A label at (10, 50) of 80 by 20 puts a control 30 high at top 50 - 5 = 45 and left 94.
    const int top = y() - (control->height() - height()) / 2;
    const int left = x() + width() + 4;
    if (control->pos() != QPoint(left, top))
        control->move(left, top);
}

void TQmLabel::setVisible(bool visible)
{
    QLabel::setVisible(visible);
    if (m_focusControl) {
        m_focusControl->setVisible(visible);
        AdjustFocusControl();
    }
}

void TQmLabel::moveEvent(QMoveEvent *event)
{
    AdjustFocusControl();
    QLabel::moveEvent(event);
}

void TQmLabel::resizeEvent(QResizeEvent *event)
{
    AdjustFocusControl();
    QLabel::resizeEvent(event);
}

void TQmLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange && m_focusControl)
        m_focusControl->setEnabled(isEnabled());
    QLabel::changeEvent(event);
}

void TQmLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // Releasing the button outside the label cancels the click.
    if (OnClick && isEnabled() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        OnClick(this);
}
