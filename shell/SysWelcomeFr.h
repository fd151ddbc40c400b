#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QTimer;

// The splash window of the start: the picture "image/QmSplash.jpg" of the
// program folder, on top of the login, for 1.5 seconds; a click closes it at
// once. Closing frees it.
class TSysWelcome : public QWidget
{
    Q_OBJECT
public:
    explicit TSysWelcome(const QPixmap &picture);

    QLabel *Image1 = nullptr;
    QTimer *Timer1 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The open splash window; empty once it closed.
extern QPointer<TSysWelcome> SysWelcome;

// Shows the splash when its picture exists; without it there is none.
TSysWelcome *ShowSysWelcome();
