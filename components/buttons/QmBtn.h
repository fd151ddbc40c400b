#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QPushButton>
#include <functional>

#include "components/buttons/QmBtnGlyph.h"

class QMenu;

enum TQmBtnStyle { stDefault, stFlatBtn, stFlat };

// The push button of the forms ("&S保存", "  &O操作"): drawn by the program
// with a hover gradient unless the default style leaves it to the platform,
// and optionally dropping a menu down after each click.
//
// Forms bind their click handler through OnClick: it runs before the menu
// drops and before a modal result closes the dialog. Qt's clicked() starts
// the whole sequence, so click() from command forwarding behaves the same.
class TQmBtn : public QPushButton, public TQmGlyphProps<TQmBtn>
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)

public:
    explicit TQmBtn(QWidget *owner = nullptr);
    ~TQmBtn() override;

    QMenu *QmPopupMenu() const;
    // Only the reference is kept; the menu belongs to its form.
    void SetQmPopupMenu(QMenu *menu);
    TQmBtnStyle StyleEx() const { return m_styleEx; }
    void SetStyleEx(TQmBtnStyle style);

    QString Caption() const { return text(); }
    void SetCaption(const QString &caption) { setText(caption); }
    // The caption without its accelerator: "&S保存" gives "保存".
    QString CaptionText() const { return CaptionText(text()); }
    static QString CaptionText(const QString &caption);

    // A new glyph: repaint (and show it as the icon on the platform's look).
    void GlyphChanged();
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool wrap);
    // A dialog ends with this result after the click handler (0: none).
    int ModalResult = 0;

    bool MouseInControl() const { return FMouseInControl; }

    std::function<void(QObject *Sender)> OnClick;
    // The click: OnClick, the modal result, then the drop-down menu.
    virtual void Click();
    // Where the drop-down menu opens: under the button, or from its top edge
    // when the menu would run off the bottom of the monitor.
    QPoint DropDownPoint() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setMouseInControl(bool inside);
    void syncIcon();

    QPointer<QMenu> m_popupMenu;
    TQmBtnStyle m_styleEx = stDefault;
    bool FMouseInControl = false;
    bool m_wordWrap = false;
};

// A speed button painted in the classic way whatever the style: flat or
// framed, grouped by GroupIndex so that one of a group stays down.
class TQmSpButton : public QAbstractButton, public TQmGlyphProps<TQmSpButton>
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)

public:
    explicit TQmSpButton(QWidget *owner = nullptr);
    ~TQmSpButton() override;

    QString Caption() const { return text(); }
    void SetCaption(const QString &caption) { setText(caption); }
    void GlyphChanged() { update(); }

    bool Flat() const { return m_flat; }
    void SetFlat(bool flat);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool transparent);
    // The face colour of a flat button; the palette's button colour when unset.
    QColor Color() const;
    void SetColor(const QColor &color);
    int GroupIndex() const { return m_groupIndex; }
    void SetGroupIndex(int index);
    bool AllowAllUp() const { return m_allowAllUp; }
    void SetAllowAllUp(bool allow) { m_allowAllUp = allow; }
    bool Down() const { return m_down; }
    void SetDown(bool down);

    bool MouseInControl() const { return FMouseInControl; }
    // The state the next paint shows.
    TButtonState State() const;

    std::function<void(QObject *Sender)> OnClick;
    virtual void Click();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool FMouseInControl = false;

private:
    bool m_flat = false;
    bool m_transparent = false;
    QColor m_color;
    int m_groupIndex = 0;
    bool m_allowAllUp = false;
    bool m_down = false;
};

// Makes the buttons that base forms create for themselves (the dialog's OK and
// Cancel) TQmBtns, so every form has the same look and modal-result handling.
void InstallQmBtnFactory();
