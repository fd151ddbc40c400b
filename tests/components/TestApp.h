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

#include "support/WhenShown.h"
using larktest::whenShown;
