#pragma once

#include <QObject>

class QMdiArea;
class QMenuBar;

// Alt+letter while the focus is in an MDI child reaches the child's own
// mnemonic (a label's buddy, a button, a group box, a tab) before the main
// menu's: the menu bar sits in the same window, so Qt would otherwise count
// both shortcuts as one ambiguous key, hand the first press to whichever
// registered first and never click a button. The menu bar answers only keys
// the active child does not use. Lives as long as the menu bar.
class TMdiMnemonics : public QObject
{
public:
    TMdiMnemonics(QMenuBar *bar, QMdiArea *area);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void restoreMenuBar();

    QMenuBar *m_bar;
    QMdiArea *m_area;
    bool m_menuBarHeld = false;
};
