// The Alt keys of every window the menus open, as the clerk meets the window
// (each of its pages in turn): no two of its controls answer one Alt key, or
// the second is never reached. A key of the main menu bar's is the window's
// own control's while the window has the keyboard (MnemonicWalk presses one).

#include "WalkSupport.h"

#include "documents/BillKeys.h"
#include "shell/InfoMainCommands.h"

#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>

using namespace walk;

namespace {

QString who(const QWidget *w, const QString &text)
{
    return w->objectName() + QStringLiteral(" \"") + text + u'"';
}

// Every live Alt key of the window as it shows now: the key and who answers it.
QMultiMap<QString, QString> liveKeys(QWidget *window)
{
    QMultiMap<QString, QString> keys;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window) || !w->isEnabled())
            continue;
        if (auto *tabs = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i) && tabs->isTabEnabled(i))
                    if (const QKeySequence k = QKeySequence::mnemonic(tabs->tabText(i)); !k.isEmpty())
                        keys.insert(k.toString(), who(w, tabs->tabText(i)));
            continue;
        }
        const QKeySequence k = billkeys::KeyOf(w);
        if (k.isEmpty())
            continue;
        QString text;
        if (auto *l = qobject_cast<QLabel *>(w))
            text = l->text();
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            text = b->text();
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            text = g->title();
        keys.insert(k.toString(), who(w, text));
    }
    return keys;
}

class AltKeysWalk : public ProgramSuite, public ::testing::WithParamInterface<const char *>
{
protected:
    // What the window shows now that breaks the rule, as texts.
    void check(QWidget *window, const QString &where)
    {
        const QMultiMap<QString, QString> keys = liveKeys(window);
        for (const QString &key : keys.uniqueKeys()) {
            const QStringList holders = keys.values(key);
            if (holders.size() > 1)
                problem(where + QStringLiteral(": ") + key + QStringLiteral(" on ") + holders.join(QStringLiteral(", ")));
        }
    }

    // The window and each page of its page controls in turn.
    void checkPages(QWidget *window)
    {
        const QString name = QLatin1String(window->metaObject()->className()) + u' ' + window->objectName();
        check(window, name);
        for (QTabWidget *pages : window->findChildren<QTabWidget *>()) {
            if (!pages->isVisibleTo(window))
                continue;
            const int shown = pages->currentIndex();
            for (int i = 0; i < pages->count(); ++i) {
                if (i == shown || !pages->isTabEnabled(i) || !pages->isTabVisible(i))
                    continue;
                try {
                    pages->setCurrentIndex(i);
                } catch (...) {
                    App()->handleException(std::current_exception());
                }
                WaitForServer();
                check(window, name + QStringLiteral(" page ") + QString::number(i + 1));
            }
            try {
                pages->setCurrentIndex(shown);
            } catch (...) {
                App()->handleException(std::current_exception());
            }
        }
    }

    // The items of a menu that open a window, its sub-menus' too.
    static void windowItems(QMenu *menu, QStringList &out)
    {
        for (QAction *a : menu->actions()) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            if (QMenu *sub = a->menu()) {
                windowItems(sub, out);
                continue;
            }
            const TMainCommand *c = FindMainCommand(a->objectName());
            const bool opens = c ? c->Kind == TOpenerKind::Form || c->Kind == TOpenerKind::Item || c->Kind == TOpenerKind::Query
                                 : a->objectName().startsWith(u'M') && a->objectName().size() > 1;  // a report of the modules
            if (opens && !out.contains(a->objectName()))
                out << a->objectName();
        }
    }

    void walkMenu(const QString &menuName)
    {
        QMenu *menu = main->Menu(menuName);
        ASSERT_NE(menu, nullptr) << menuName.toStdString();
        QStringList items;
        windowItems(menu, items);
        EXPECT_FALSE(items.isEmpty());
        QSet<QString> seen;
        for (const QString &item : items) {
            SCOPED_TRACE(item.toStdString());
            // A window shown modally is looked at while it is up, then closed.
            shown->expected = [this, &seen](QWidget *w) {
                if (!seen.contains(QLatin1String(w->metaObject()->className()) + w->objectName())) {
                    seen.insert(QLatin1String(w->metaObject()->className()) + w->objectName());
                    checkPages(w);
                }
                w->close();
                return true;
            };
            command(item);
            WaitForServer();
            shown->expected = {};
            if (QWidget *w = front(); w && w != main->SysPath.data()
                                      && !seen.contains(QLatin1String(w->metaObject()->className()) + w->objectName())) {
                seen.insert(QLatin1String(w->metaObject()->className()) + w->objectName());
                checkPages(w);
            }
            shown->boxes.clear();
            closeWindows();
        }
    }
};

TEST_P(AltKeysWalk, NoTwoControlsOfAWindowShareAnAltKey)
{
    walkMenu(QLatin1String(GetParam()));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QStringLiteral("\n  ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Walk, AltKeysWalk,
                         ::testing::Values("NMenuSystem", "NMenuBase", "NMenuJXC", "NMenuFinance", "NMenuWage", "NMenuProduce",
                                           "NMenuPos", "NReport"));

}  // namespace
