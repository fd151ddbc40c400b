/*
 * Puts up a borderless picture while the program starts. ShowSysWelcome creates the window only if
 * the image loads; after that a single-shot timer or a mouse press on the picture closes it, and
 * closing deletes it, which also empties the SysWelcome pointer.
 */
#include "shell/SysWelcomeFr.h"

#include "core/QmPubUtils.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

QPointer<TSysWelcome> SysWelcome;

TSysWelcome::TSysWelcome(const QPixmap &picture)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("SysWelcome"));
    setAttribute(Qt::WA_DeleteOnClose);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(picture);
    Image1->resize(picture.size());
    Image1->installEventFilter(this);
    resize(picture.size());
    // On a 1920x1080 screen at the origin, a 600x400 picture moves to (959,539) - (299,199) =
    // (660,340).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &QWidget::close);
    Timer1->start(1500);
}

bool TSysWelcome::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Image1 && event->type() == QEvent::MouseButtonPress) {
        close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

TSysWelcome *ShowSysWelcome()
{
    // A file that is absent or unreadable leaves the pixmap null.
    const QPixmap picture(QDir(MyLocale.AppPath).filePath(QStringLiteral("image/QmSplash.jpg")));
    if (picture.isNull())
        return nullptr;
    SysWelcome = new TSysWelcome(picture);
    SysWelcome->show();
    SysWelcome->raise();
    return SysWelcome;
}
