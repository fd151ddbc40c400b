#pragma once

// What core needs from the layers above it, in one place: each is handed in
// once, in start-up order (main: the button factory and the notification
// window with the components; the main window: its tab strip), and each has
// a default that keeps core usable on its own (tools, tests).

#include <QString>

#include <functional>

class QObject;
class QPushButton;
class QTimer;
class QWidget;

using TNotifyEvent = std::function<void(QObject *Sender)>;

// The main window's tab strip lives with the components; the shell hands its
// three entry points in once the strip exists (and clears them with it).
struct TMDITabsLink
{
    std::function<void(QWidget *form)> MDIChildCreated;
    std::function<void(QWidget *form)> MDIChildDestroyed;
    std::function<void()> MDIChildActivated;
    explicit operator bool() const { return bool(MDIChildCreated); }
};
void SetMDITabsLink(TMDITabsLink link);
const TMDITabsLink &MDITabsLink();

// The button factory of the base dialogs: the components hand in their push
// button, which ends a modal run with ModalResult when clicked (0: none);
// unset, a plain QPushButton that does the same serves.
using TQmBtnFactory = std::function<QPushButton *(QWidget *parent, int modalResult)>;
void SetQmBtnFactory(TQmBtnFactory factory);

// The single notification window. Its class lives with the components, above
// this library, so it hands its factory in at start-up (InstallQmToolTips).
class TQmToolTipsHost
{
public:
    virtual ~TQmToolTipsHost() = default;
    virtual QWidget *Window() = 0;
    virtual QTimer *Timer() = 0;
    virtual void SetTips(const QString &title, const QString &text, TNotifyEvent linkEvent) = 0;
    // The window's resize handler: region and layout after it was shown.
    virtual void LayOut() = 0;
};
using TQmToolTipsFactory = std::function<TQmToolTipsHost *(QWidget *owner)>;
void SetQmToolTipsFactory(TQmToolTipsFactory factory);
