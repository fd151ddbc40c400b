#pragma once

// Runs `step` on the next window of class T once it is on screen and
// `ready` says its showing is over (a dialog that queries while it is shown
// runs nested event loops: a step that closed it there would leave its modal
// loop to start on a hidden window).
// A window that never gets ready within a minute is closed, so that the test
// fails on its expectations instead of waiting in the modal loop for ever;
// when no such window shows at all within a minute, the watch ends (nothing
// waits for it then, and the test's own expectations say what was missed).

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace larktest {

template<class T> void whenShown(std::function<void(T &)> step, std::function<bool(T &)> ready = {})
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, step, ready] {
        const bool late = clock->elapsed() > 60000;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *form = qobject_cast<T *>(w); form && form->isVisible()) {
                if (ready && !ready(*form) && !late)
                    continue;
                timer->stop();
                timer->deleteLater();
                if (late) {
                    ADD_FAILURE() << "the window did not get ready within a minute";
                    form->close();
                } else {
                    step(*form);
                }
                return;
            }
        if (late) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

} // namespace larktest
