#include "components/panels/PageControlQm.h"

#include <QMouseEvent>
#include <QTabBar>

TPageControlQm::TPageControlQm(QWidget *owner)
    : QTabWidget(owner)
{
    setDocumentMode(true);
    tabBar()->installEventFilter(this);
    installEventFilter(this);
}

TPageControlQm::~TPageControlQm() = default;

bool TPageControlQm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != this && watched != tabBar())
        return QTabWidget::eventFilter(watched, event);
    // With its tabs hidden the control has nothing to take the keyboard (its
    // focus goes to the tab bar): Tab passes it by, as it passes a panel, and
    // does not stop on the control before it.
    if (watched == tabBar() && (event->type() == QEvent::HideToParent || event->type() == QEvent::ShowToParent)) {
        setFocusPolicy(event->type() == QEvent::HideToParent ? Qt::NoFocus : Qt::TabFocus);
        return QTabWidget::eventFilter(watched, event);
    }
    const bool mouse = event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::MouseButtonRelease;
    if (!mouse)
        return QTabWidget::eventFilter(watched, event);
    // Clicks that a page lets through belong to the page, not to the control.
    if (watched == this) {
        const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
        if (QWidget *page = currentWidget(); page && QRect(page->mapTo(this, QPoint()), page->size()).contains(pos))
            return QTabWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseButtonDblClick
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // The double click replaces the tab bar's own handling.
        if (OnDbClick)
            OnDbClick(this);
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // The tab bar still sees the release: it ends its pressed state there.
        if (OnClick)
            OnClick(this);
    }
    return QTabWidget::eventFilter(watched, event);
}
