/*
 * Passes key presses to the stored handler and keeps exceptions inside the filter; other events go
 * on to the widget.
 */
#include "documents/EditKeyFilter.h"

#include "platform/ui/Application.h"
#include "platform/ui/Exceptions.h"

#include <QKeyEvent>

TEditKeyFilter::TEditKeyFilter(Handler handler, QObject *parent) : QObject(parent), m_handler(std::move(handler)) {}

bool TEditKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    try {
        return m_handler(watched, *static_cast<QKeyEvent *>(event));
    } catch (const ui::EAbort &) {
    } catch (...) {
        if (ui::Application *app = ui::Application::instance())
            app->handleException(std::current_exception());
        else
            ui::showExceptionBox(std::current_exception());
    }
    // Reached only after an exception: the key is swallowed, so the edit does not act on it.
    return true;
}
