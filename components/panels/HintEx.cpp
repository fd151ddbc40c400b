/*
 * Replaces the platform's tool tips with one application-wide hint window. InstallIconHintX
 * creates the window and puts a filter on the application object, so the filter sees a widget's
 * events before the widget does. On a tool tip event the filter has the window measure the text,
 * fits the rectangle to the screen and shows it. Leaving a widget, a key, a mouse press, the wheel
 * or the window's own timer hides it again. The filter and the window meet through g_hintWindow,
 * which turns null if the window is destroyed.
 */
#include "components/panels/HintEx.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace {

const QColor kOrange(0xFF, 0x80, 0x00);
// Hints stay as long as the platform's default hint pause.
constexpr int kHintHidePause = 2500;

QPointer<TIconHintX> g_hintWindow;

// Replaces the platform's tool tip by the hint window and hides it on the
// events that end a hint.
class HintFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ToolTip: {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (!widget || !g_hintWindow)
                break;
            const QString text = widget->toolTip();
            if (text.isEmpty()) {
                g_hintWindow->hide();
                return true;
            }
            const QPoint at = static_cast<QHelpEvent *>(event)->globalPos() + QPoint(0, 20);
            QRect rect = g_hintWindow->CalcHintRect(400, text);
            rect.moveTopLeft(at);
            if (QScreen *screen = QGuiApplication::screenAt(at)) {
                const QRect room = screen->availableGeometry();
                if (rect.right() > room.right())
                    rect.moveRight(room.right());
                // The hint would run off the bottom, so it flips above the cursor. With the cursor
                // at y 1000, at.y() is 1020 and the bottom edge lands on 996, clear of the
                // pointer.
                if (rect.bottom() > room.bottom())
                    rect.moveBottom(at.y() - 24);
            }
            g_hintWindow->ActivateHint(rect, text);
            return true;
        }
        case QEvent::Leave:
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::Wheel:
            if (g_hintWindow && g_hintWindow->isVisible() && watched != g_hintWindow)
                g_hintWindow->hide();
            break;
        default:
            break;
        }
        // The base filter returns false, so the events that hide the hint still reach their
        // widget.
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

TIconHintX::TIconHintX(QWidget *parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
    , m_hideTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("IconHintX"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_hideTimer->setSingleShot(true);
    m_hideTimer->setInterval(kHintHidePause);
    connect(m_hideTimer, &QTimer::timeout, this, &QWidget::hide);
}

QRect TIconHintX::CalcHintRect(int maxWidth, const QString &hint) const
{
    QRect rect = fontMetrics().boundingRect(QRect(0, 0, maxWidth, 0), Qt::AlignLeft | Qt::TextWordWrap, hint);
    rect.moveTopLeft(QPoint(0, 0));
    // A text measured at 100 by 15 becomes 106 by 17 here and 136 by 22 after the next step.
    // paintEvent starts the text at x 16, which leaves 120 pixels, so it wraps as measured.
    rect.adjust(0, 0, 6, 2);
    rect.adjust(0, 0, 30, 5);
    return rect;
}

void TIconHintX::ActivateHint(const QRect &rect, const QString &hint)
{
    m_hint = hint;
    setGeometry(rect);
    show();
    raise();
    update();
    // Starting a running timer restarts it, so a new hint gets the full pause.
    m_hideTimer->start();
}

void TIconHintX::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::ToolTipBase));
    p.fillRect(QRect(0, 0, 12, height()), kOrange);
    p.setPen(palette().color(QPalette::ToolTipText));
    p.drawText(QRect(16, 5, width() - 16, height() - 5), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_hint);
    // The border that the platform draws around a hint window.
    p.setPen(palette().color(QPalette::Shadow));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void InstallIconHintX()
{
    if (g_hintWindow)
        return;
    g_hintWindow = new TIconHintX;
    // The filter is a child of the window and goes with it.
    qApp->installEventFilter(new HintFilter(g_hintWindow));
}

TIconHintX *IconHintWindow()
{
    return g_hintWindow;
}
