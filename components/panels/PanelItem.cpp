/*
 * Builds a framed panel with a fixed title label on top of a vertical layout that takes further
 * content. Double clicks on the title and on the panel itself both end in OnDblClick, the former
 * through an event filter. The title follows the panel's font family but keeps its own size.
 */
#include "components/panels/PanelItem.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

TPanelItem::TPanelItem(QWidget *parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    resize(width(), 38);
    m_body = new QVBoxLayout(this);
    m_body->setContentsMargins(1, 1, 1, 1);
    m_body->setSpacing(1);
    QmTitle = new QLabel(this);
    QmTitle->setObjectName(QStringLiteral("QmTitle"));
    QmTitle->setFixedHeight(16);
    QmTitle->setAlignment(Qt::AlignCenter);
    QmTitle->setAutoFillBackground(true);
    QPalette p = QmTitle->palette();
    // The stored colour is blue-green-red.
    const int c = kTitleColor;
    // The low byte is red: 10841658 is 0xA56E3A, which gives red 58, green 110 and blue 165.
    p.setColor(QPalette::Window, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    p.setColor(QPalette::WindowText, Qt::white);
    QmTitle->setPalette(p);
    QFont f = font();
    f.setPointSize(10);
    QmTitle->setFont(f);
    QmTitle->installEventFilter(this);
    m_body->addWidget(QmTitle);
}

void TPanelItem::setCaption(const QString &caption)
{
    m_caption = caption;
    if (QmTitle->text() != caption)
        QmTitle->setText(caption);
}

bool TPanelItem::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == QmTitle && event->type() == QEvent::MouseButtonDblClick && OnDblClick) {
        OnDblClick(this);
        // Ending the event here keeps it from passing on to the panel, whose mouseDoubleClickEvent
        // would call OnDblClick a second time.
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void TPanelItem::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (OnDblClick)
        OnDblClick(this);
    QFrame::mouseDoubleClickEvent(event);
}

void TPanelItem::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::FontChange && QmTitle) {
        QFont f = QmTitle->font();
        f.setFamily(font().family());
        // The size stays at 10 points whatever the panel's font, because the title's height is
        // fixed at 16 pixels.
        f.setPointSize(10);
        QmTitle->setFont(f);
    }
}
