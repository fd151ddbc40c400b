#pragma once
// A click on a window's button by its component name, whose refusal is
// shown the way the program shows it.

#include "platform/ui/Application.h"

#include <QAbstractButton>
#include <QWidget>

namespace larktest {

inline void press(QWidget *w, const char *button)
{
    try {
        w->findChild<QAbstractButton *>(QLatin1String(button))->click();
    } catch (...) {
        ui::Application::instance()->handleException(std::current_exception());
    }
}

}  // namespace larktest
