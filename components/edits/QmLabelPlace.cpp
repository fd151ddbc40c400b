#include "components/edits/QmLabelPlace.h"

#include <QEvent>
#include <QLabel>

TQmLabelPlace::TQmLabelPlace(QLabel *label, QWidget *parent) : QWidget(parent), m_label(label)
{
    label->setParent(this);
    setSizePolicy(label->sizePolicy());
    m_hint = label->sizeHint();
}

void TQmLabelPlace::setKeepsWidest(bool keeps)
{
    m_keepsWidest = keeps;
    if (m_label)
        m_hint = m_label->sizeHint();
    updateGeometry();
}

QSize TQmLabelPlace::sizeHint() const
{
    if (m_keepsWidest)
        return m_hint;
    return m_label ? m_label->sizeHint() : QSize();
}

QSize TQmLabelPlace::minimumSizeHint() const
{
    return m_label ? m_label->minimumSizeHint() : QSize();
}

bool TQmLabelPlace::event(QEvent *event)
{
    // The label asks for a new layout as it is shown, hidden, or changes its
    // text or font: only a new size is the layout's business.
    if (event->type() == QEvent::LayoutRequest && m_label) {
        const QSize hint = m_label->sizeHint();
        const QSize room = m_keepsWidest ? m_hint.expandedTo(hint) : hint;
        if (room != m_hint) {
            m_hint = room;
            setSizePolicy(m_label->sizePolicy());
            updateGeometry();
        }
    }
    return QWidget::event(event);
}

void TQmLabelPlace::resizeEvent(QResizeEvent *event)
{
    if (m_label)
        m_label->setGeometry(rect());
    QWidget::resizeEvent(event);
}
