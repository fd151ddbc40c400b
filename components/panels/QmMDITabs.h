#pragma once

#include <QPointer>
#include <QTabBar>
#include <functional>
#include <stdexcept>

class QMdiArea;
class QMdiSubWindow;

// A component placed where it cannot work, such as the tab strip on a window
// without an MDI area.
class EComponentError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The tab strip of the MDI main window: one tab per MDI child, the form as
// the tab's object. Clicking a tab brings its window forward, double-clicking
// closes it and dragging reorders, except that the first tab (the navigation
// desktop) stays where it is and cannot be closed from here.
//
// Only a change the user makes (a click, a key) brings a window forward; the
// selections made by the MDIChild... calls do not, as they follow the window
// state instead of driving it.
class TQmMDITabs : public QTabBar
{
    Q_OBJECT

public:
    // Owner is the MDI main window: a window that holds a QMdiArea. The strip
    // may be moved into a tool bar of that window afterwards.
    explicit TQmMDITabs(QWidget *owner);
    ~TQmMDITabs() override;

    QMdiArea *MdiArea() const;
    // The form that tab Index holds, nullptr when none.
    QWidget *TabForm(int index) const;
    int IndexOfForm(const QWidget *form) const;

    void MDIChildCreated(QWidget *vForm);
    void MDIChildDestroyed(QWidget *vForm);
    void MDIChildActivated();
    void RefreshCaption(QObject *Sender, const QString &vCaption);

    std::function<void(QObject *Sender)> OnChange;

protected:
    // The tab-change step: brings the selected tab's form to the front, then
    // fires OnChange.
    virtual void Change();

    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void bringForward(QWidget *form);
    void selectQuietly(int index);
    QWidget *activeChild() const;

    QPointer<QMdiArea> m_area;
    bool m_quiet = false;
    bool m_dragCursor = false;
};

// The main window's tab strip; nullptr until the main window has made it.
extern QPointer<TQmMDITabs> MDITabs;
