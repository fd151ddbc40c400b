#pragma once

#include "core/QmFormFx.h"

#include <functional>

class QPushButton;

// The OK/Cancel dialog: "&O确定" ends with OK, "&C取消" with Cancel, both at
// the bottom right.
class TQmDialogForm : public TQmForm
{
    Q_OBJECT
public:
    explicit TQmDialogForm(QWidget *owner = nullptr);

    QPushButton *QmBtnOk = nullptr;
    QPushButton *QmBtnCancel = nullptr;

    void FormCreate(QObject *Sender) override;

protected:
    void SetupUi() override;
    // OK ends the dialog only through OnOk, which checks and sets the result.
    void RouteOkTo(std::function<void()> OnOk);
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeButtons();
};
