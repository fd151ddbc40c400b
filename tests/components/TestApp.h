#pragma once

#include <QApplication>
#include <QEnterEvent>
#include <QTest>

// One widget application per test process, made by the first test that needs it.
inline void ensureApp()
{
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "test_components";
        static char *argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
}

inline void sendEnter(QWidget *w)
{
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(w, &enter);
}

inline void sendLeave(QWidget *w)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w, &leave);
}

// Waits, handling events, until Done() holds or Ms milliseconds have passed.
template<class F> bool waitFor(F done, int ms = 3000)
{
    for (int waited = 0; !done() && waited < ms; waited += 10)
        QTest::qWait(10);
    return done();
}

// A base for fixtures whose widget members need the application first.
struct AppFirst {
    AppFirst() { ensureApp(); }
};

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <QKeyEvent>
#include <QTimer>
#include <functional>

// Runs `step` on the next window of class T once it is on screen and
// `ready` says its showing is over (a dialog that queries while it is shown
// runs nested event loops: a step that closed it there would leave its modal
// loop to start on a hidden window).
// A window that never gets ready within a minute is closed, so that the test
// fails on its expectations instead of waiting in the modal loop for ever.
template<class T> void whenShown(std::function<void(T &)> step, std::function<bool(T &)> ready = {})
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    auto *clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, step, ready] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *form = qobject_cast<T *>(w); form && form->isVisible()) {
                const bool late = clock->elapsed() > 60000;
                if (ready && !ready(*form) && !late)
                    continue;
                timer->stop();
                timer->deleteLater();
                delete clock;
                if (late) {
                    ADD_FAILURE() << "the window did not get ready within a minute";
                    form->close();
                } else {
                    step(*form);
                }
                return;
            }
    });
    timer->start();
}
