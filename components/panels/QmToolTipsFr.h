#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

#include "core/QmVCLUtils.h"

class QLabel;
class QTimer;
class TQmSpButton;

// The notification window ("快捷键提示") in the lower right of the screen: a
// title, a message that may link to an action, and a timer that closes it.
// It stays on top and never takes the activation from the window the user
// works in. One window serves the whole run (ShowToolTips).
class TQmToolTips : public QWidget, public TQmToolTipsHost
{
    Q_OBJECT
public:
    explicit TQmToolTips(QWidget *owner = nullptr);
    ~TQmToolTips() override;

    // The handles by which the frameless window is moved and sized.
    enum THandle { hTitleBar, hBottom, hLeft, hRight };
    struct FrameHit {
        bool move = false;
        Qt::Edges edges;
    };
    // What a press at Pos on Handle does in a window Width pixels wide.
    static FrameHit HitTest(THandle handle, const QPoint &pos, int width);
    // The window's outline: only the top corners are rounded.
    static QRegion WindowRegion(int width, int height);

    QWidget *Window() override { return this; }
    QTimer *Timer() override { return Timer1; }
    void SetTips(const QString &title, const QString &text, TNotifyEvent linkEvent) override;
    void LayOut() override;

    int Tag = 0;

    QLabel *imgTitleBar = nullptr;
    QLabel *imgTitleBarBG = nullptr;
    QLabel *imgShapeBG = nullptr;
    TQmSpButton *SpeedButton1 = nullptr;
    QLabel *LabelTitle = nullptr;
    QLabel *Label11 = nullptr;
    QLabel *Label12 = nullptr;
    QLabel *Label13 = nullptr;
    QLabel *LabelMemo = nullptr;
    QLabel *Image1 = nullptr;
    TQmSpButton *QmBtnLink = nullptr;
    QTimer *Timer1 = nullptr;

    TNotifyEvent FLinkEvent;

    void FormShow();
    void SpeedButton1Click();
    void Timer1Timer();
    void LinkClick();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupUi();
    void placeControls();
    void setLinkLook(bool hot);
    bool frameMouse(THandle handle, QWidget *source, QEvent *event);

    // A move or size by one of the handles, under way.
    FrameHit m_drag;
    bool m_dragging = false;
    QPoint m_dragStart;
    QRect m_startGeometry;
};

// Makes TQmToolTips the window that ShowToolTips uses. Call once at start-up.
void InstallQmToolTips();
