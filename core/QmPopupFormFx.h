#pragma once

#include "core/QmFormFx.h"

#include <functional>

class QBoxLayout;
class QPushButton;

// The caption-less drop-down window, shown under a host control by Execute
// and closed when it loses the activation.
class TQmPopupForm : public TQmForm
{
    Q_OBJECT
public:
    explicit TQmPopupForm(QWidget *owner = nullptr);

    // The control the pop-up was last opened under (for descendants).
    QPointer<QWidget> HostControl;

    // Shows the pop-up under Host and waits until it is hidden; true when it
    // was closed with OK. PopStyle has no effect.
    bool Execute(QWidget *Host, int PopStyle = 0);

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormActivate(QObject *Sender) override;
    virtual void FormResize(QObject *Sender);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
};

// Ends a pop-up's run with Result (it is hidden, never freed).
void ClosePopup(TQmPopupForm *form, int result);
// Appends OK and Cancel (named QmBtnOk and QmBtnCancel) to Row: OK ends the
// run with mrOk, Cancel with mrCancel.
void AddPopupButtons(TQmPopupForm *form, QBoxLayout *row, QPushButton *&ok, QPushButton *&cancel, const QString &okCaption,
                     const QString &cancelCaption);
// Enter on List ends the run with mrOk, as a double click on it does; First
// runs before (a row's cell may choose more than the row).
void AcceptPopupOnEnter(TQmPopupForm *form, QWidget *list, std::function<void()> first = {});
