/*
 * Turns raw Qt events into handler calls. Each watch is a child of the widget it filters, so it is
 * destroyed with that widget and the two helpers need not keep the pointer they create.
 */
#include "trade/EventWatch.h"

#include "core/QmApplicationFx.h"

#include <QEvent>
#include <QKeyEvent>

TEventWatch::TEventWatch(QObject *watched, std::function<bool(QEvent *)> act) : QObject(watched), m_act(std::move(act))
{
    watched->installEventFilter(this);
}

bool TEventWatch::eventFilter(QObject *, QEvent *event)
{
    try {
        return m_act(event);
    } catch (...) {
        // An exception must not escape into Qt's event loop. After an error the event counts as
        // taken, so the widget does not act on it as well.
        ShowApplicationException(std::current_exception());
        return true;
    }
}

void OnClickOf(QObject *watched, std::function<void()> click)
{
    new TEventWatch(watched, [click = std::move(click)](QEvent *e) {
        if (e->type() != QEvent::MouseButtonRelease)
            return false;
        click();
        return true;
    });
}

void OnEnterOf(QObject *watched, std::function<void()> enter)
{
    new TEventWatch(watched, [enter = std::move(enter)](QEvent *e) {
        if (e->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        enter();
        return true;
    });
}
