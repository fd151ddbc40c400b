#include "shell/MdiMnemonics.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTabBar>
#include <QTimer>

#include <algorithm>

namespace {

// Whether Qt holds a shortcut of the widget for that mnemonic key that is
// live now: the same conditions under which each of these widgets grabs one
// and the shortcut map counts it.
bool ownsMnemonic(const QWidget *w, const QKeySequence &key)
{
    if (!w->isVisible() || !w->isEnabled())
        return false;
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return label->buddy() && QKeySequence::mnemonic(label->text()) == key;
    if (const auto *button = qobject_cast<const QAbstractButton *>(w))
        return QKeySequence::mnemonic(button->text()) == key;
    if (const auto *box = qobject_cast<const QGroupBox *>(w))
        return QKeySequence::mnemonic(box->title()) == key;
    if (const auto *tabs = qobject_cast<const QTabBar *>(w)) {
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabEnabled(i) && tabs->isTabVisible(i) && QKeySequence::mnemonic(tabs->tabText(i)) == key)
                return true;
    }
    return false;
}

}  // namespace

TMdiMnemonics::TMdiMnemonics(QMenuBar *bar, QMdiArea *area) : QObject(bar), m_bar(bar), m_area(area)
{
    qApp->installEventFilter(this);
}

bool TMdiMnemonics::eventFilter(QObject *watched, QEvent *event)
{
    // The child's shortcut has been chosen: the menu bar is whole again
    // before the shortcut does its work (which may open a modal window).
    if (event->type() == QEvent::Shortcut) {
        restoreMenuBar();
        return QObject::eventFilter(watched, event);
    }
    if (event->type() != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() != Qt::AltModifier || m_menuBarHeld || !m_bar->isEnabled())
        return false;
    QMdiSubWindow *child = m_area->activeSubWindow();
    const QWidget *focus = QApplication::focusWidget();
    if (!child || !focus || !child->isAncestorOf(focus))
        return false;
    const QKeySequence mnemonic(key->keyCombination());
    const QList<QWidget *> widgets = child->findChildren<QWidget *>();
    if (std::none_of(widgets.begin(), widgets.end(), [&](const QWidget *w) { return ownsMnemonic(w, mnemonic); }))
        return false;
    // The shortcut map looks for the key's owners right after this event and
    // passes over a disabled widget's shortcuts: the child's stand alone.
    m_menuBarHeld = true;
    m_bar->setEnabled(false);
    QTimer::singleShot(0, this, [this] { restoreMenuBar(); });
    return false;
}

void TMdiMnemonics::restoreMenuBar()
{
    if (!m_menuBarHeld)
        return;
    m_menuBarHeld = false;
    m_bar->setEnabled(true);
}
