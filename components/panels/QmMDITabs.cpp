/*
 * Keeps a tab strip and an MDI area in step in both directions. A tab change by the user runs
 * Change, which brings the form forward and fires OnChange; a window activated in the area selects
 * its tab through MDIChildActivated. The m_quiet flag separates the two: while it is set,
 * currentChanged is ignored, so selections made by code don't drive the windows. Forms are found
 * by the object pointer stored as tab data, so a tab's index may change freely.
 */
#include "components/panels/QmMDITabs.h"

#include "platform/ui/FormUtils.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTimer>

QPointer<TQmMDITabs> MDITabs;

namespace {

QMdiSubWindow *subWindowOf(QWidget *form)
{
    return form ? qobject_cast<QMdiSubWindow *>(form->parentWidget()) : nullptr;
}

}  // namespace

TQmMDITabs::TQmMDITabs(QWidget *owner)
    : QTabBar(owner)
{
    m_area = owner ? owner->findChild<QMdiArea *>() : nullptr;
    // The strip can't work without an area, so construction fails with an exception instead of
    // leaving a strip with a null m_area.
    if (!m_area)
        throw EComponentError("FormStyle 必须为 fsMDIForm");
    setObjectName(QStringLiteral("QmMDITabs"));
    setMovable(false);
    setExpanding(false);
    setUsesScrollButtons(true);
    setSelectionBehaviorOnRemove(QTabBar::SelectLeftTab);
    connect(this, &QTabBar::currentChanged, this, [this] {
        if (!m_quiet)
            Change();
    });
    connect(m_area, &QMdiArea::subWindowActivated, this, [this] { MDIChildActivated(); });
}

TQmMDITabs::~TQmMDITabs() = default;

QMdiArea *TQmMDITabs::MdiArea() const
{
    return m_area;
}

QWidget *TQmMDITabs::TabForm(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return qobject_cast<QWidget *>(tabData(index).value<QObject *>());
}

int TQmMDITabs::IndexOfForm(const QWidget *form) const
{
    if (!form)
        return -1;
    for (int i = 0; i < count(); ++i)
        if (tabData(i).value<QObject *>() == form)
            return i;
    return -1;
}

void TQmMDITabs::selectQuietly(int index)
{
    // The earlier value is restored rather than cleared, so a call made inside an already quiet
    // section doesn't end that section early.
    const bool wasQuiet = m_quiet;
    m_quiet = true;
    setCurrentIndex(index);
    m_quiet = wasQuiet;
}

QWidget *TQmMDITabs::activeChild() const
{
    if (!m_area)
        return nullptr;
    QMdiSubWindow *sub = m_area->activeSubWindow();
    return sub ? sub->widget() : nullptr;
}

void TQmMDITabs::MDIChildCreated(QWidget *vForm)
{
    if (!vForm)
        return;
    const QString caption = vForm->windowTitle().isEmpty() ? QStringLiteral("...") : vForm->windowTitle();
    // The first tab added to an empty strip becomes current and emits currentChanged. That must
    // not run Change, least of all before the tab has its form as data.
    m_quiet = true;
    const int index = addTab(caption);
    setTabData(index, QVariant::fromValue(static_cast<QObject *>(vForm)));
    m_quiet = false;
    // A window that goes without telling the strip must not leave a tab
    // pointing at freed memory.
    connect(vForm, &QObject::destroyed, this, [this, vForm] { MDIChildDestroyed(vForm); });
    selectQuietly(count() - 1);
}

// May be called directly or through the form's destroyed signal. In the second case the form is
// already partly destroyed, so the pointer is just compared, and a second call finds no tab and
// returns.
void TQmMDITabs::MDIChildDestroyed(QWidget *vForm)
{
    if (count() == 0)
        return;
    const int index = IndexOfForm(vForm);
    if (index < 0)
        return;
    disconnect(vForm, &QObject::destroyed, this, nullptr);
    m_quiet = true;
    removeTab(index);
    m_quiet = false;
    // The left neighbour takes over: closing tab 2 selects tab 1. Removing the first tab brings no
    // window forward.
    if (index > 0) {
        selectQuietly(index - 1);
        // The closing window is being torn down right now and the MDI area
        // must not re-arrange it: the next window comes forward once it is gone.
        QPointer<QWidget> next = TabForm(index - 1);
        QTimer::singleShot(0, this, [this, next] {
            if (next)
                bringForward(next);
        });
    }
}

// Also runs as an echo of bringForward, when the area reports the window just activated. The tab
// is then already current and the early return ends the round trip.
void TQmMDITabs::MDIChildActivated()
{
    QWidget *active = activeChild();
    if (!active || TabForm(currentIndex()) == active)
        return;
    const int index = IndexOfForm(active);
    if (index >= 0)
        selectQuietly(index);
}

// Selects the sender's tab even when the caption is empty; an empty caption just leaves the old
// text.
void TQmMDITabs::RefreshCaption(QObject *Sender, const QString &vCaption)
{
    for (int i = count() - 1; i >= 0; --i) {
        if (tabData(i).value<QObject *>() != Sender)
            continue;
        if (!vCaption.isEmpty())
            setTabText(i, vCaption);
        selectQuietly(i);
    }
}

// A form inside an MDI subwindow is activated through the area; any other form is handled as a
// window of its own. Focus is set last, after the activation has settled which window is in front.
void TQmMDITabs::bringForward(QWidget *form)
{
    if (!form)
        return;
    const ui::PaintingSuspended suspended(m_area);
    if (QMdiSubWindow *sub = subWindowOf(form)) {
        if (sub->isMinimized())
            sub->showNormal();
        m_area->setActiveSubWindow(sub);
        sub->raise();
    } else {
        if (form->isMinimized())
            form->showNormal();
        form->raise();
        form->activateWindow();
    }
    form->setFocus();
}

void TQmMDITabs::Change()
{
    bringForward(TabForm(currentIndex()));
    if (OnChange)
        OnChange(this);
}

void TQmMDITabs::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTabBar::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const int index = currentIndex();
    // The first tab is excluded, and so is a double click on the empty part of the strip, where
    // tabAt gives -1.
    if (index <= 0 || tabAt(event->position().toPoint()) != index)
        return;
    // The form's own close logic decides; its destruction removes the tab.
    if (QWidget *form = TabForm(index)) {
        if (QMdiSubWindow *sub = subWindowOf(form))
            sub->close();
        else
            form->close();
    }
}

void TQmMDITabs::mouseMoveEvent(QMouseEvent *event)
{
    QTabBar::mouseMoveEvent(event);
    if (!(event->buttons() & Qt::LeftButton))
        return;
    int target = tabAt(event->position().toPoint());
    // Past the last tab tabAt gives -1, which counts as the last place: with five tabs the target
    // is 4.
    if (target < 0)
        target = count() - 1;
    const int selected = currentIndex();
    // The navigation desktop keeps the first place.
    if (selected <= 0 || target <= 0 || target == selected)
        return;
    setCursor(Qt::DragMoveCursor);
    m_dragCursor = true;
    // Moving a tab can change the current index; the dragged form is already in front, so no
    // Change is wanted.
    m_quiet = true;
    moveTab(selected, target);
    setCurrentIndex(target);
    m_quiet = false;
}

void TQmMDITabs::mouseReleaseEvent(QMouseEvent *event)
{
    QTabBar::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && m_dragCursor) {
        unsetCursor();
        m_dragCursor = false;
    }
}
