/*
 * Runs a frameless drop-down window under a host control and reports whether it was accepted.
 * Execute presets Cancel and waits in ui::ExecutePopup. ClosePopup, called by the buttons and by
 * the Enter filter, stores a result and hides the window, which ends the wait. Losing the
 * activation merely hides it, so the preset Cancel stands.
 */
#include "core/QmPopupFormFx.h"

#include "platform/ui/FormUtils.h"
#include "platform/ui/Popup.h"

#include <QBoxLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QRegion>

TQmPopupForm::TQmPopupForm(QWidget *owner) : TQmForm(owner)
{
    FormStyle = fsStayOnTop;
    BorderStyle = bsNone;
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    resize(273, 204);
}

bool TQmPopupForm::Execute(QWidget *Host, int)
{
    HostControl = Host;
    // Must come before the window is shown: the form is reused, and an OK left from the last run
    // would otherwise turn a click elsewhere into an acceptance.
    setResult(ui::mrCancel);
    ui::ExecutePopup(this, Host);
    return result() == ui::mrOk;
}

void TQmPopupForm::FormCreate(QObject *Sender)
{
    TQmForm::FormCreate(Sender);
    FormResize(this);
}

void TQmPopupForm::FormShow(QObject *Sender)
{
    FormResize(this);
    TQmForm::FormShow(Sender);
}

void TQmPopupForm::FormActivate(QObject *Sender)
{
    TQmForm::FormActivate(Sender);
    FormResize(this);
}

// The one-pixel frame is cut off.
void TQmPopupForm::FormResize(QObject *)
{
    // At 273 by 204 the visible part is 271 by 202, starting at (1, 1). The mask depends on the
    // size, so it is set again on each resize; sizes that would leave nothing visible are skipped.
    if (width() > 2 && height() > 2)
        setMask(QRegion(1, 1, width() - 2, height() - 2));
}

void TQmPopupForm::resizeEvent(QResizeEvent *event)
{
    TQmForm::resizeEvent(event);
    FormResize(this);
}

// Clicking elsewhere closes the pop-up.
void TQmPopupForm::changeEvent(QEvent *event)
{
    TQmForm::changeEvent(event);
    // The visibility test keeps a window that is already hidden, as after ClosePopup, from being
    // hidden again.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        hide();
}

void ClosePopup(TQmPopupForm *form, int result)
{
    // The result is set before hiding, because Execute reads it as soon as the wait ends.
    form->SetModalResult(result);
    form->hide();
}

void AddPopupButtons(TQmPopupForm *form, QBoxLayout *row, QPushButton *&ok, QPushButton *&cancel, const QString &okCaption,
                     const QString &cancelCaption)
{
    ok = NewQmBtn(form, QStringLiteral("QmBtnOk"), okCaption, 0);
    cancel = NewQmBtn(form, QStringLiteral("QmBtnCancel"), cancelCaption, 0);
    row->addWidget(ok);
    row->addWidget(cancel);
    // The form is the context of both connections, so they end with it.
    QObject::connect(ok, &QPushButton::clicked, form, [form] { ClosePopup(form, ui::mrOk); });
    QObject::connect(cancel, &QPushButton::clicked, form, [form] { ClosePopup(form, ui::mrCancel); });
}

namespace {

class PopupEnterFilter : public QObject
{
public:
    PopupEnterFilter(TQmPopupForm *form, std::function<void()> first)
        : QObject(form), m_form(form), m_first(std::move(first))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Shift+Enter and the numeric pad's Enter count as well; with Alt or Ctrl the key goes
            // on to the list.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                && !(key->modifiers() & (Qt::AltModifier | Qt::ControlModifier))) {
                if (m_first)
                    m_first();
                ClosePopup(m_form, ui::mrOk);
                // The key is consumed, so the list does not act on the same Enter a second time.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TQmPopupForm *m_form;
    std::function<void()> m_first;
};

}  // namespace

void AcceptPopupOnEnter(TQmPopupForm *form, QWidget *list, std::function<void()> first)
{
    // The filter is a child of the form and is deleted with it; the list does not own it.
    list->installEventFilter(new PopupEnterFilter(form, std::move(first)));
}
