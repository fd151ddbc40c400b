#include "platform/ui/Popup.h"

#include "platform/ui/FormUtils.h"

#include <QEvent>
#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace ui {

namespace {

// Ends the local loop of ExecutePopup once the pop-up is hidden or gone.
class HideWatcher : public QObject
{
public:
    HideWatcher(QWidget *popup, QEventLoop *loop) : m_loop(loop) { popup->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide || event->type() == QEvent::Destroy)
            m_loop->quit();
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop *m_loop;
};

}  // namespace

QRect PopupPlacement(QPoint hostTopLeft, int hostHeight, bool hostIsGridEditor, QSize size, const QRect &workArea)
{
    const int waLeft = workArea.left();
    const int waTop = workArea.top();
    const int waRight = workArea.left() + workArea.width();
    const int waBottom = workArea.top() + workArea.height();
    int width = size.width();
    int height = size.height();
    int left = hostTopLeft.x() - 2;
    int top = hostTopLeft.y() + hostHeight - (hostIsGridEditor ? 1 : 4);

    if (workArea.width() < width)
        width = workArea.width();
    if (left + width > waRight)
        left = waRight - width;
    if (left < waLeft)
        left = waLeft;

    const int roomBelow = waBottom - hostTopLeft.y() - hostHeight;
    const int roomAbove = hostTopLeft.y() - waTop;
    if (top + height > waBottom && roomBelow < roomAbove)
        top = hostTopLeft.y() - height;

    if (top < waTop) {
        height -= waTop - top;
        top = waTop;
    }
    if (top + height > waBottom)
        height = waBottom - top;
    return QRect(left, top, width, height);
}

void ExecutePopup(QWidget *popup, QWidget *host)
{
    if (!popup)
        return;
    QPointer<QWidget> hostGuard(host);
    if (host) {
        const QPoint corner = host->mapToGlobal(QPoint(0, 0));
        QScreen *screen = host->screen() ? host->screen() : QGuiApplication::primaryScreen();
        const QRect workArea = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        const bool gridEditor = ClassNameOf(host).toUpper() == QLatin1String("TDBGRIDINPLACEEDIT");
        popup->setGeometry(PopupPlacement(corner, host->height(), gridEditor, popup->size(), workArea));
    }
    QPointer<QWidget> guard(popup);
    QEventLoop loop;
    HideWatcher watcher(popup, &loop);
    popup->show();
    popup->raise();
    popup->activateWindow();
    if (popup->focusPolicy() != Qt::NoFocus)
        popup->setFocus();
    if (guard && guard->isVisible())
        loop.exec();
    // The window under the pop-up takes the keyboard back: without that no
    // window would be active once the pop-up is gone.
    // Only when nothing has it: an activation asked for while another window
    // is active arrives late and would close the next pop-up as it opens.
    if (hostGuard) {
        if (!QApplication::activeWindow())
            hostGuard->activateWindow();
        hostGuard->setFocus();
    }
}

}  // namespace ui
