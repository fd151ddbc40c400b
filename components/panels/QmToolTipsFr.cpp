/*
 * Shows a small frameless notification with a title, a text and an optional link, and does the
 * work of a window frame itself. SetTips fills in the content, and showing the window runs
 * FormShow, which decides whether the link button appears. Four labels along the edges act as
 * handles: eventFilter passes their mouse events to frameMouse, which asks HitTest what was
 * grabbed and then moves or resizes the window. A resize leads to LayOut, which renews the
 * window's mask and the places of the children, and paintEvent draws the background from two
 * pictures kept in hidden labels.
 */
#include "components/panels/QmToolTipsFr.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include "components/buttons/QmBtn.h"

namespace {

constexpr int kTitleHeight = 24;
const QColor kFormColor(157, 186, 244);
const QColor kBodyFrame(85, 127, 201);
const QColor kRegionFrame(107, 121, 190);

// One tile as high as the title bar; the gradient runs downwards, so copies placed side by side
// join without a seam.
QPixmap titleTile()
{
    QPixmap tile(8, kTitleHeight);
    QPainter p(&tile);
    QLinearGradient g(0, 0, 0, kTitleHeight);
    g.setColorAt(0, QColor(226, 236, 252));
    g.setColorAt(1, kFormColor);
    p.fillRect(tile.rect(), g);
    return tile;
}

QPixmap bodyPicture()
{
    QPixmap body(64, 64);
    QPainter p(&body);
    QLinearGradient g(0, 0, 0, 64);
    g.setColorAt(0, QColor(255, 255, 255));
    g.setColorAt(1, QColor(228, 237, 252));
    p.fillRect(body.rect(), g);
    return body;
}

QPainterPath outlinePath(const QRectF &r)
{
    // Rounded top corners over a square bottom.
    QPainterPath top;
    top.addRoundedRect(QRectF(r.left(), r.top(), r.width(), qMin(r.height(), 22.0)), 2, 2);
    QPainterPath bottom;
    // The rectangle starts 11 pixels down, below the 2-pixel rounding at the top, and covers the
    // rounded lower corners of the first shape. The union is therefore rounded at the top only.
    bottom.addRect(QRectF(r.left(), r.top() + 11, r.width(), r.height() - 11));
    return top.united(bottom);
}

Qt::CursorShape cursorFor(const TQmToolTips::FrameHit &hit)
{
    if (hit.move)
        return Qt::ArrowCursor;
    const Qt::Edges e = hit.edges;
    // Corners are tested before single edges, since a corner also contains a left or right edge
    // and would otherwise get the horizontal cursor.
    if (e == (Qt::TopEdge | Qt::LeftEdge) || e == (Qt::BottomEdge | Qt::RightEdge))
        return Qt::SizeFDiagCursor;
    if (e == (Qt::TopEdge | Qt::RightEdge) || e == (Qt::BottomEdge | Qt::LeftEdge))
        return Qt::SizeBDiagCursor;
    if (e & (Qt::LeftEdge | Qt::RightEdge))
        return Qt::SizeHorCursor;
    return Qt::SizeVerCursor;
}

}  // namespace

TQmToolTips::TQmToolTips(QWidget *owner)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    // A window of its own (no parent window), so it does not minimize with the
    // main window; it goes with its owner. Of the window kinds only the tool
    // tip is never activated by any window system, and it stays on top
    // without a window manager deciding otherwise; the same reason makes the
    // window move and size itself by its handles instead of asking the
    // window manager.
    if (owner)
        connect(owner, &QObject::destroyed, this, &QObject::deleteLater);
    setObjectName(QStringLiteral("QmToolTips"));
    setWindowTitle(QStringLiteral("快捷键提示"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setAcceptDrops(true);
    QFont f = QApplication::font();
    // Just the family comes from the main form; the size stays that of the application font.
    if (QWidget *main = ApplicationMainForm())
        f.setFamily(main->font().family());
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kFormColor);
    setPalette(pal);
    setAutoFillBackground(true);
    // The children must exist before any resize event, because LayOut places them without checking
    // for null.
    setupUi();
    resize(300, 128);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->geometry().width() : 1024;
    // On a screen 1920 wide the left edge is 1920 - 300 - 120 = 1500, which leaves 120 pixels free
    // on the right.
    move(screenWidth - width() - 120, 300);
}

TQmToolTips::~TQmToolTips() = default;

void TQmToolTips::setupUi()
{
    imgTitleBarBG = new QLabel(this);
    imgTitleBarBG->setObjectName(QStringLiteral("imgTitleBarBG"));
    imgTitleBarBG->setPixmap(titleTile());
    // Hidden for good: this label and imgShapeBG just hold the pictures that paintEvent draws.
    imgTitleBarBG->hide();
    imgShapeBG = new QLabel(this);
    imgShapeBG->setObjectName(QStringLiteral("imgShapeBG"));
    imgShapeBG->setPixmap(bodyPicture());
    imgShapeBG->hide();

    imgTitleBar = new QLabel(this);
    imgTitleBar->setObjectName(QStringLiteral("imgTitleBar"));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
    LabelTitle = new QLabel(this);
    LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
    LabelTitle->setTextFormat(Qt::PlainText);
    SpeedButton1 = new TQmSpButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->SetCaption(QStringLiteral("×"));
    SpeedButton1->SetFlat(true);
    SpeedButton1->SetTransparent(true);
    SpeedButton1->OnClick = [this](QObject *) { SpeedButton1Click(); };

    LabelMemo = new QLabel(this);
    LabelMemo->setObjectName(QStringLiteral("LabelMemo"));
    LabelMemo->setTextFormat(Qt::PlainText);
    LabelMemo->setWordWrap(true);
    LabelMemo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QmBtnLink = new TQmSpButton(this);
    QmBtnLink->setObjectName(QStringLiteral("QmBtnLink"));
    QmBtnLink->SetCaption(QStringLiteral("查看"));
    QmBtnLink->SetFlat(true);
    QmBtnLink->SetTransparent(true);
    QmBtnLink->OnClick = [this](QObject *) { LinkClick(); };

    Label11 = new QLabel(this);
    Label11->setObjectName(QStringLiteral("Label11"));
    Label12 = new QLabel(this);
    Label12->setObjectName(QStringLiteral("Label12"));
    Label13 = new QLabel(this);
    Label13->setObjectName(QStringLiteral("Label13"));
    for (QLabel *handle : {imgTitleBar, Label11, Label12, Label13}) {
        // Without tracking, moves would arrive only while a button is down, and the resize cursors
        // would not show on hovering.
        handle->setMouseTracking(true);
        handle->installEventFilter(this);
    }
    LabelMemo->installEventFilter(this);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The timer is set up but left stopped, so the window closes by itself only once the timer has
    // been started.
    Timer1->setInterval(2000);
    connect(Timer1, &QTimer::timeout, this, &TQmToolTips::Timer1Timer);
    placeControls();
}

void TQmToolTips::placeControls()
{
    const int w = width(), h = height();
    imgTitleBar->setGeometry(0, 0, w, kTitleHeight);
    Image1->setGeometry(6, 4, 16, 16);
    LabelTitle->setGeometry(26, 3, w - 54, 18);
    SpeedButton1->setGeometry(w - 22, 3, 18, 18);
    // At the initial 300 by 128 the text gets 268 by 62 pixels from (16, 34), and the link button
    // below it starts at (236, 98).
    LabelMemo->setGeometry(16, kTitleHeight + 10, w - 32, h - kTitleHeight - 42);
    QmBtnLink->setGeometry(w - 64, h - 30, 52, 22);
    Label11->setGeometry(0, h - 4, w, 4);
    // The side handles stop 4 pixels above the bottom, so the lower corners belong to Label11,
    // whose hit test knows the diagonal directions.
    Label12->setGeometry(0, kTitleHeight, 4, h - kTitleHeight - 4);
    Label13->setGeometry(w - 4, kTitleHeight, 4, h - kTitleHeight - 4);
    // The handles lie over the picture but under the buttons.
    imgTitleBar->lower();
    SpeedButton1->raise();
}

// Gives the visible shape of the window: rounded top corners, and full width from y 11 down. The
// rounded part is made one pixel wider than the window, and the final intersection trims that
// column.
QRegion TQmToolTips::WindowRegion(int width, int height)
{
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(0, 0, width + 1, height), 2, 2);
    QRegion region(rounded.toFillPolygon().toPolygon());
    return region.united(QRegion(0, 11, width, height - 11)).intersected(QRegion(0, 0, width, height));
}

// Expects x in window coordinates and y relative to the handle. With a width of 300, x 0 to 4 is
// the left corner zone and x 296 to 299 the right one. Between them the title bar resizes at y 0
// to 2 and moves the window further down. The side handles ignore the position.
TQmToolTips::FrameHit TQmToolTips::HitTest(THandle handle, const QPoint &pos, int width)
{
    FrameHit hit;
    const bool leftCorner = pos.x() <= 4;
    const bool rightCorner = pos.x() > width - 5;
    switch (handle) {
    case hTitleBar:
        if (leftCorner)
            hit.edges = Qt::TopEdge | Qt::LeftEdge;
        else if (rightCorner)
            hit.edges = Qt::TopEdge | Qt::RightEdge;
        else if (pos.y() > 2)
            hit.move = true;
        else
            hit.edges = Qt::TopEdge;
        break;
    case hBottom:
        if (leftCorner)
            hit.edges = Qt::BottomEdge | Qt::LeftEdge;
        else if (rightCorner)
            hit.edges = Qt::BottomEdge | Qt::RightEdge;
        else
            hit.edges = Qt::BottomEdge;
        break;
    case hLeft:
        hit.edges = Qt::LeftEdge;
        break;
    case hRight:
        hit.edges = Qt::RightEdge;
        break;
    }
    return hit;
}

void TQmToolTips::SetTips(const QString &title, const QString &text, TNotifyEvent linkEvent)
{
    LabelTitle->setText(title);
    LabelMemo->setText(text);
    FLinkEvent = std::move(linkEvent);
    // A window already showing takes the new link at once, not at its next show.
    if (isVisible())
        QmBtnLink->setVisible(bool(FLinkEvent));
    // Clears the underline and colour that a pointer over the previous text may have left behind.
    setLinkLook(false);
}

void TQmToolTips::LayOut()
{
    // A nonzero Tag leaves the mask and the children as they are; paintEvent follows the same
    // switch and stops after the title tiles.
    if (Tag != 0)
        return;
    setMask(WindowRegion(width(), height()));
    placeControls();
    update();
}

void TQmToolTips::FormShow()
{
    QFont bold = LabelTitle->font();
    bold.setBold(true);
    LabelTitle->setFont(bold);
    QmBtnLink->setVisible(bool(FLinkEvent));
}

void TQmToolTips::SpeedButton1Click()
{
    hide();
    close();
}

void TQmToolTips::Timer1Timer()
{
    // The timer repeats, so it is stopped first; one start leads to one close.
    Timer1->stop();
    close();
}

// Shared by the link button and a left click on the text. Without a link it does nothing and the
// window stays open; the handler gets nullptr as its sender.
void TQmToolTips::LinkClick()
{
    if (!FLinkEvent)
        return;
    // The handler may show the next notification; it gets its own copy.
    const TNotifyEvent link = FLinkEvent;
    link(nullptr);
    close();
}

void TQmToolTips::setLinkLook(bool hot)
{
    QFont f = LabelMemo->font();
    f.setUnderline(hot);
    LabelMemo->setFont(f);
    QPalette pal = LabelMemo->palette();
    pal.setColor(QPalette::WindowText, hot ? QColor(Qt::blue) : QColor(Qt::black));
    LabelMemo->setPalette(pal);
    LabelMemo->setCursor(hot ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TQmToolTips::showEvent(QShowEvent *event)
{
    FormShow();
    QWidget::showEvent(event);
}

void TQmToolTips::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LayOut();
}

void TQmToolTips::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QPixmap tile = imgTitleBarBG->pixmap();
    if (!tile.isNull())
        for (int i = 0; i <= width() / tile.width(); ++i)
            p.drawPixmap(i * tile.width(), 0, tile);
    if (Tag != 0)
        return;
    const QRect body(QPoint(5, 15), QPoint(width() - 6, height() - 6));
    // The 64-pixel picture is stretched to the body. At 300 by 128 the body is 290 by 108 and
    // covers the title tiles from y 15 down.
    p.drawPixmap(body, imgShapeBG->pixmap());
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(kBodyFrame);
    // The half-pixel inset puts the one-pixel line on pixel centres, so antialiasing doesn't smear
    // it over two rows. The 2-pixel outline below is inset by 1 for a similar reason: its outer
    // half stays inside the window.
    p.drawRoundedRect(QRectF(body).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    p.setPen(QPen(kRegionFrame, 2));
    p.drawPath(outlinePath(QRectF(rect()).adjusted(1, 1, -1, -1)));
}

bool TQmToolTips::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == LabelMemo) {
        switch (event->type()) {
        case QEvent::Enter:
            // The text looks and acts like a link only while a link handler is set.
            if (FLinkEvent)
                setLinkLook(true);
            break;
        case QEvent::Leave:
            if (FLinkEvent)
                setLinkLook(false);
            break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && FLinkEvent) {
                LinkClick();
                return true;
            }
            break;
        default:
            break;
        }
        return QWidget::eventFilter(watched, event);
    }
    if (watched == imgTitleBar)
        return frameMouse(hTitleBar, imgTitleBar, event) || QWidget::eventFilter(watched, event);
    if (watched == Label11)
        return frameMouse(hBottom, Label11, event) || QWidget::eventFilter(watched, event);
    if (watched == Label12)
        return frameMouse(hLeft, Label12, event) || QWidget::eventFilter(watched, event);
    if (watched == Label13)
        return frameMouse(hRight, Label13, event) || QWidget::eventFilter(watched, event);
    return QWidget::eventFilter(watched, event);
}

// Runs one drag from press to release and returns true for the events it used up. m_drag keeps
// what was grabbed at the press, so crossing into another zone during the drag doesn't change the
// action.
bool TQmToolTips::frameMouse(THandle handle, QWidget *source, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseMove
        && event->type() != QEvent::MouseButtonRelease)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint pos = mouse->position().toPoint();
    const QPoint global = mouse->globalPosition().toPoint();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        if (mouse->button() != Qt::LeftButton)
            return false;
        // Adding the handle's own x turns the position into window coordinates, as HitTest
        // expects.
        m_drag = HitTest(handle, QPoint(source->x() + pos.x(), pos.y()), width());
        m_dragging = true;
        // Global coordinates are needed because the handle travels with the window, which would
        // distort positions measured inside it.
        m_dragStart = global;
        m_startGeometry = geometry();
        return true;
    }
    case QEvent::MouseMove:
        if (!m_dragging) {
            source->setCursor(cursorFor(HitTest(handle, QPoint(source->x() + pos.x(), pos.y()), width())));
            return false;
        } else {
            const QPoint delta = global - m_dragStart;
            // Every move starts again from the geometry at the press, so rounding and limits don't
            // add up over a long drag.
            QRect g = m_startGeometry;
            if (m_drag.move) {
                g.translate(delta);
            } else {
                if (m_drag.edges & Qt::LeftEdge)
                    g.setLeft(qMin(g.left() + delta.x(), g.right() - 100));
                if (m_drag.edges & Qt::RightEdge)
                    g.setRight(qMax(g.right() + delta.x(), g.left() + 100));
                if (m_drag.edges & Qt::TopEdge)
                    g.setTop(qMin(g.top() + delta.y(), g.bottom() - 60));
                if (m_drag.edges & Qt::BottomEdge)
                    g.setBottom(qMax(g.bottom() + delta.y(), g.top() + 60));
            }
            setGeometry(g);
            return true;
        }
    case QEvent::MouseButtonRelease:
        if (mouse->button() == Qt::LeftButton && m_dragging) {
            m_dragging = false;
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Registers a factory that makes a new window for the given owner; through the constructor's
// connection that window is deleted when its owner is destroyed.
void InstallQmToolTips()
{
    SetQmToolTipsFactory([](QWidget *owner) -> TQmToolTipsHost * { return new TQmToolTips(owner); });
}
