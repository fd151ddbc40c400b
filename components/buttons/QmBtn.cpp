/*
 * Implements the two buttons, which share the glyph and caption painter but differ in behaviour.
 * In both, Qt's clicked() is connected to the virtual Click(), so mouse, keyboard and programmatic
 * clicks take the same path to OnClick. The push button then closes its dialog and drops its menu,
 * while the speed button first settles which button of its group is down. Setters store a value
 * and call update(); paintEvent works out the look from the stored state each time.
 */
#include "components/buttons/QmBtn.h"

#include "core/QmFormFx.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionFocusRect>
#include <qdrawutil.h>

namespace {

const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kLightGrey(0xC8, 0xC8, 0xC8);
const QColor kShadow(0x80, 0x80, 0x80);
const QColor kSilver(0xC0, 0xC0, 0xC0);

// A one-pixel frame: Light on the top and left edges, Dark on the others.
void frame3D(QPainter &p, const QRect &r, const QColor &light, const QColor &dark)
{
    // The dark lines come second and so own the bottom left and top right corners.
    p.setPen(light);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(dark);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

// The height of one item of Menu as the platform lays it out.
int menuItemHeight(QMenu *menu)
{
    // Separators are passed over because their height differs from an item's. When no item has a
    // usable height, the font decides: a font 16 high gives 24.
    for (QAction *action : menu->actions())
        if (!action->isSeparator()) {
            const int height = menu->actionGeometry(action).height();
            if (height > 0)
                return height;
        }
    return menu->fontMetrics().height() + 8;
}

}  // namespace

TQmBtn::TQmBtn(QWidget *owner)
    : QPushButton(owner)
{
    resize(80, 25);
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, [this] { Click(); });
}

TQmBtn::~TQmBtn() = default;

QString TQmBtn::CaptionText(const QString &caption)
{
    // Everything up to the accelerator letter is dropped, and a bracket closing right after it
    // too: "(&S)保存" has its ampersand at 1, leaves ")保存" from position 3 and ends as "保存".
    const qsizetype amp = caption.indexOf(QLatin1Char('&'));
    if (amp < 0)
        return caption;
    QString text = caption.mid(amp + 2);
    if (text.startsWith(QLatin1Char(')')))
        text.remove(0, 1);
    return text;
}

QMenu *TQmBtn::QmPopupMenu() const
{
    return m_popupMenu;
}

void TQmBtn::SetQmPopupMenu(QMenu *menu)
{
    // Held in a QPointer: once the menu is destroyed the pointer reads null, and Click() drops
    // nothing down.
    m_popupMenu = menu;
}

void TQmBtn::SetStyleEx(TQmBtnStyle style)
{
    if (style == m_styleEx)
        return;
    m_styleEx = style;
    update();
}

void TQmBtn::GlyphChanged()
{
    syncIcon();
    update();
}

void TQmBtn::SetWordWrap(bool wrap)
{
    m_wordWrap = wrap;
    update();
}

// The platform's drawing shows the glyph as the button's icon.
void TQmBtn::syncIcon()
{
    const QPixmap up = m_glyph.GlyphImage(bsUp);
    // A null glyph clears the icon, so the platform's look keeps no old picture.
    setIcon(up.isNull() ? QIcon() : QIcon(up));
    if (!up.isNull())
        setIconSize(up.size());
}

void TQmBtn::Click()
{
    if (OnClick)
        OnClick(this);
    // Works only inside a QDialog; in another kind of window the result is ignored.
    if (ModalResult != 0)
        if (auto *dialog = qobject_cast<QDialog *>(window()))
            dialog->done(ModalResult);
    // Tested after OnClick, so a handler that disables the button also keeps the menu closed.
    if (m_popupMenu && isEnabled())
        m_popupMenu->popup(DropDownPoint());
}

QPoint TQmBtn::DropDownPoint() const
{
    QPoint point = mapToGlobal(QPoint(0, height()));
    if (!m_popupMenu)
        return point;
    // A right-to-left menu is anchored at the button's right edge.
    if (m_popupMenu->layoutDirection() == Qt::RightToLeft)
        point.rx() += width();
    // No screen is found for a point outside all of them; the button's own screen serves then.
    QScreen *monitor = QGuiApplication::screenAt(point);
    if (!monitor)
        monitor = screen();
    // An estimate that counts separators as full items. Ten items of 24 at y 900 need 1140; on a
    // monitor 1080 high the point moves up by the button's height, from 900 to 875 for a button 25
    // high.
    const int needed = menuItemHeight(m_popupMenu) * int(m_popupMenu->actions().size()) + point.y();
    if (monitor && monitor->geometry().height() < needed)
        point.ry() -= height();
    return point;
}

void TQmBtn::setMouseInControl(bool inside)
{
    // Repaints only on a real change of the hover state.
    if (FMouseInControl == inside)
        return;
    FMouseInControl = inside;
    update();
}

void TQmBtn::enterEvent(QEnterEvent *event)
{
    setMouseInControl(true);
    QPushButton::enterEvent(event);
}

void TQmBtn::leaveEvent(QEvent *event)
{
    setMouseInControl(false);
    QPushButton::leaveEvent(event);
}

void TQmBtn::paintEvent(QPaintEvent *event)
{
    // The platform draws only the default style, and only while themes are on. Otherwise the steps
    // below paint in layers: face, frame, glyph with caption, focus rectangle.
    if (m_styleEx == stDefault && QmThemesEnabled()) {
        QPushButton::paintEvent(event);
        return;
    }
    QPainter p(this);
    p.setFont(font());
    const QRect client = rect();
    const bool pressed = isDown();
    // Disabled wins over pressed, so a disabled button never shows the down image.
    const TButtonState state = !isEnabled() ? bsDisabled : pressed ? bsDown : bsUp;

    if (FMouseInControl) {
        QLinearGradient gradient(client.topLeft(), client.bottomLeft());
        gradient.setColorAt(0, kWhite);
        gradient.setColorAt(1, kLightGrey);
        p.fillRect(client, gradient);
    } else {
        p.fillRect(client, palette().color(QPalette::Button));
    }

    // Pressing covers the hover gradient and swaps the frame colours, which makes the button look
    // sunken. A stFlat button at rest gets no frame.
    if (pressed) {
        p.fillRect(client, kSilver);
        frame3D(p, client, kShadow, kWhite);
    } else if (m_styleEx != stFlat || FMouseInControl) {
        frame3D(p, client, kWhite, kShadow);
    }

    // Glyph and caption move one pixel down and right together while pressed.
    const QPoint offset = pressed ? QPoint(1, 1) : QPoint(0, 0);
    m_glyph.Draw(p, client, offset, text(), m_layout, m_margin, m_spacing, state, palette(), m_wordWrap,
                 layoutDirection() == Qt::RightToLeft);

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = client.adjusted(4, 4, -4, -4);
        focus.backgroundColor = palette().color(QPalette::Button);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

TQmSpButton::TQmSpButton(QWidget *owner)
    : QAbstractButton(owner)
{
    resize(23, 22);
    // A click leaves the keyboard focus where it was, for instance in the edit being filled in.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, [this] { Click(); });
}

TQmSpButton::~TQmSpButton() = default;

void TQmSpButton::SetFlat(bool flat)
{
    m_flat = flat;
    update();
}

void TQmSpButton::SetTransparent(bool transparent)
{
    m_transparent = transparent;
    update();
}

QColor TQmSpButton::Color() const
{
    return m_color.isValid() ? m_color : palette().color(QPalette::Button);
}

void TQmSpButton::SetColor(const QColor &color)
{
    m_color = color;
    update();
}

void TQmSpButton::SetGroupIndex(int index)
{
    m_groupIndex = index;
    // Group 0 means ungrouped, and an ungrouped button cannot stay down.
    if (index == 0)
        m_down = false;
    update();
}

void TQmSpButton::SetDown(bool down)
{
    if (m_groupIndex == 0)
        down = false;
    if (down == m_down)
        return;
    // One button of a group without AllowAllUp always stays down.
    if (m_down && !m_allowAllUp)
        return;
    m_down = down;
    // The rest of the group is the sibling buttons under the same parent with the same index.
    // Their field is cleared directly, because SetDown(false) on them would be refused without
    // AllowAllUp. With A down in group 1, SetDown(true) on B leaves B down and A up.
    if (down && parentWidget())
        for (TQmSpButton *other : parentWidget()->findChildren<TQmSpButton *>(Qt::FindDirectChildrenOnly))
            if (other != this && other->m_groupIndex == m_groupIndex && other->m_down) {
                other->m_down = false;
                other->update();
            }
    update();
}

TButtonState TQmSpButton::State() const
{
    // The order ranks the states: disabled hides everything, and a press in progress hides the
    // lasting down state.
    if (!isEnabled())
        return bsDisabled;
    if (isDown())
        return bsDown;
    if (m_down && m_groupIndex != 0)
        return bsExclusive;
    return bsUp;
}

void TQmSpButton::Click()
{
    // The group is settled before OnClick, so the handler already reads the new Down(). Clicking a
    // button that is down releases it only with AllowAllUp; otherwise SetDown(true) changes
    // nothing.
    if (m_groupIndex != 0) {
        if (m_down && m_allowAllUp) {
            m_down = false;
            update();
        } else {
            SetDown(true);
        }
    }
    if (OnClick)
        OnClick(this);
}

QSize TQmSpButton::sizeHint() const
{
    // The hint is the current size, so a layout asks for what was set last, 23 by 22 at first.
    return size();
}

void TQmSpButton::enterEvent(QEnterEvent *event)
{
    if (!FMouseInControl) {
        FMouseInControl = true;
        update();
    }
    QAbstractButton::enterEvent(event);
}

void TQmSpButton::leaveEvent(QEvent *event)
{
    if (FMouseInControl) {
        FMouseInControl = false;
        update();
    }
    QAbstractButton::leaveEvent(event);
}

void TQmSpButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(font());
    const TButtonState state = State();
    const bool downOrExclusive = state == bsDown || state == bsExclusive;
    QRect paintRect = rect();

    if (m_flat) {
        // A flat button fills its face only at rest and when not transparent; in the other cases
        // what lies behind shows through.
        if (!downOrExclusive && !(FMouseInControl && state != bsDisabled) && !m_transparent)
            p.fillRect(paintRect, Color());
        paintRect.adjust(1, 1, -1, -1);
    } else {
        const QBrush face(Color());
        qDrawWinButton(&p, paintRect, palette(), downOrExclusive, &face);
        paintRect.adjust(2, 2, -2, -2);
    }

    QPoint offset(0, 0);
    if (downOrExclusive) {
        // The dotted pattern tells a button held down from one being pressed. A flat button drops
        // it under the mouse.
        if (state == bsExclusive && (!m_flat || !FMouseInControl)) {
            p.fillRect(paintRect, palette().color(QPalette::Button));
            p.fillRect(paintRect, QBrush(palette().color(QPalette::Light), Qt::Dense4Pattern));
        }
        offset = QPoint(1, 1);
    }
    m_glyph.Draw(p, paintRect, offset, text(), m_layout, m_margin, m_spacing, state, palette(), false,
                 layoutDirection() == Qt::RightToLeft);
}

void InstallQmBtnFactory()
{
    SetQmBtnFactory([](QWidget *parent, int modalResult) -> QPushButton * {
        auto *button = new TQmBtn(parent);
        // Hands over the dialog result, so Click() closes the dialog without a handler.
        button->ModalResult = modalResult;
        return button;
    });
}
