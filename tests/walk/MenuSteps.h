#pragma once

// The main menu as a new user reaches it: Alt and the letter its title
// shows, then the arrows to an item (Right into a sub-menu), Enter; and the
// modal windows such an item brings up, driven by keys while they are up.

#include "BillSteps.h"

#include <QMenuBar>
#include <QWindow>

namespace walk {

class MenuSteps : public BillSteps
{
protected:
    // A key to the open pop-up menu when one is up, else where the focus is.
    static void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            QTest::keyClick(popup, Qt::Key(key), modifiers);
            return;
        }
        Press(key, modifiers);
    }

    // The menus from the bar down to the item's own.
    static QList<QMenu *> menusOf(QAction *item)
    {
        QList<QMenu *> chain;
        QAction *a = item;
        for (int depth = 0; depth < 5; ++depth) {
            QMenu *owner = nullptr;
            for (QObject *o : a->associatedObjects())
                if (auto *m = qobject_cast<QMenu *>(o); m && m->actions().contains(a))
                    owner = m;
            if (!owner)
                break;
            chain.prepend(owner);
            if (main->MainMenu1->actions().contains(owner->menuAction()))
                return chain;
            a = owner->menuAction();
        }
        return {};
    }

    // The item by keys: Alt and the letter of its menu's title (or Alt
    // alone and the arrows to the menu), Down until the item is lit (Right
    // into each sub-menu on the way), Enter. What failed, or an empty text.
    QString menuItem(const QString &name, bool altAlone = false)
    {
        QAction *item = main->Item(name);
        if (!item)
            return QStringLiteral("no item ") + name;
        const QList<QMenu *> chain = menusOf(item);
        if (chain.isEmpty())
            return name + QStringLiteral(" is in no menu of the bar");
        // Alt alone reaches the menu bar, the arrows its menu: for a menu
        // without a letter, or where the window in front has a control of
        // that letter, which takes it. A list the control dropped is closed
        // first.
        auto byBar = [&]() -> QString {
            for (int i = 0; i < 3 && QApplication::activePopupWidget(); ++i)
                Key(Qt::Key_Escape);
            WaitUntil([] { return !QApplication::activePopupWidget(); }, 2000);
            Press(Qt::Key_Alt);
            QMenuBar *bar = main->MainMenu1;
            for (int i = 0; i < 30 && bar->activeAction() != chain.first()->menuAction(); ++i)
                QTest::keyClick(bar, Qt::Key_Right);
            if (bar->activeAction() != chain.first()->menuAction())
                return QStringLiteral("Alt and the arrows never lit %1 (focus %2)").arg(chain.first()->title(), Describe(QApplication::focusWidget()));
            QTest::keyClick(bar, Qt::Key_Down);
            return {};
        };
        const QKeySequence letter = QKeySequence::mnemonic(chain.first()->title());
        if (letter.isEmpty() || altAlone) {
            if (const QString failed = byBar(); !failed.isEmpty())
                return failed;
        } else {
            QWidget *before = QApplication::focusWidget();
            Press(letter[0].key(), letter[0].keyboardModifiers());
            WaitUntil([&] { return QApplication::activePopupWidget() == chain.first() || QApplication::focusWidget() != before; }, 5000);
            if (QApplication::activePopupWidget() != chain.first())
                if (const QString failed = byBar(); !failed.isEmpty())
                    return failed;
        }
        for (int level = 0; level < chain.size(); ++level) {
            QMenu *menu = chain[level];
            if (!WaitUntil([menu] { return QApplication::activePopupWidget() == menu; }, 5000))
                return QStringLiteral("%1 did not open (popup %2)").arg(menu->title(), Describe(QApplication::activePopupWidget()));
            QAction *wanted = level + 1 < chain.size() ? chain[level + 1]->menuAction() : item;
            for (int i = 0; i < 80 && menu->activeAction() != wanted; ++i)
                Key(Qt::Key_Down);
            if (menu->activeAction() != wanted)
                return QStringLiteral("Down never lit %1 in %2").arg(wanted->text(), menu->title());
            if (level + 1 < chain.size())
                Key(Qt::Key_Right);
        }
        Key(Qt::Key_Return);
        handBackFromMenus();
        // Reached by Alt alone, the bar hands the keyboard back to where it
        // was once its menu closed.
        WaitUntil([] { return !qobject_cast<QMenuBar *>(QApplication::focusWidget()); }, 5000);
        return {};
    }

    // The offscreen platform leaves its window focus on a closed menu and
    // hands it on only at some later event, which then takes the keyboard
    // from whatever is being typed (a window manager hands it on at once):
    // the main window gets it back now.
    static void handBackFromMenus()
    {
        auto onMenu = [] {
            QWindow *focus = QGuiApplication::focusWindow();
            for (QWidget *w : QApplication::topLevelWidgets())
                if (qobject_cast<QMenu *>(w) && !w->isVisible()
                    && ((focus && w->windowHandle() == focus) || QApplication::activeWindow() == w))
                    return true;
            return false;
        };
        if (!onMenu() || QApplication::activeModalWidget())
            return;
        main->windowHandle()->requestActivate();
        QApplication::setActiveWindow(main);
        WaitUntil([&] { return !onMenu(); }, 5000);
    }

    // Steps run on the modal window of class T that `press` brings up, as
    // long as it is up; each modal of another class on the way is left to
    // the suite's watch. False when no such window came.
    template<class T> bool onModal(const std::function<void()> &press, const std::function<void(T *)> &steps,
                                   int ms = 30000)
    {
        bool came = false;
        QTimer watch;
        watch.setInterval(30);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto *w = qobject_cast<T *>(QApplication::activeModalWidget());
            if (!w || came || !w->isVisible())
                return;
            came = true;
            watch.stop();
            if (!WaitUntil([this, w] { return QApplication::activeWindow() == w && inside(w); }, 5000))
                problem(QStringLiteral("%1 came without the keyboard (on %2)").arg(Describe(w), Describe(QApplication::focusWidget())));
            const QPointer<T> window = w;
            steps(w);
            if (window && window->isVisible()) {
                problem(Describe(window) + QStringLiteral(" was left open"));
                window->close();
            }
        });
        const auto before = shown->expected;
        shown->expected = [before](QWidget *w) { return qobject_cast<T *>(w) != nullptr || (before && before(w)); };
        watch.start();
        press();
        WaitUntil([&] { return came && !qobject_cast<T *>(QApplication::activeModalWidget()); }, ms);
        watch.stop();
        shown->expected = before;
        if (QWidget *active = QApplication::activeWindow(); active && !active->isVisible())
            QApplication::setActiveWindow(main);
        // A modal window under the closed one gets the activation back, as
        // the window manager gives it; the offscreen platform does not.
        if (QWidget *under = QApplication::activeModalWidget(); under && !QApplication::activeWindow()) {
            under->activateWindow();
            QApplication::setActiveWindow(under);
        }
        Reactivate(main);
        return came;
    }

    // The window closes on its own after the step that ends it.
    static bool closes(QWidget *w, int ms = 15000)
    {
        const QPointer<QWidget> p = w;
        return WaitUntil([p] { return !p || !p->isVisible(); }, ms);
    }

    // A step's fault, when it had one.
    void fault(const QString &text)
    {
        if (!text.isEmpty())
            problem(text);
    }

    // The box texts shown since `from`.
    static QStringList boxesSince(int from) { return shown->boxes.mid(from); }
};

}  // namespace walk
