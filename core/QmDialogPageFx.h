#pragma once

#include "core/QmFormFx.h"

class QPushButton;
class QTabWidget;

// The tabbed dialog: a page control above OK and Cancel.
class TQmDialogPage : public TQmForm
{
    Q_OBJECT
public:
    explicit TQmDialogPage(QWidget *owner = nullptr);

    QTabWidget *PageControl1 = nullptr;
    QPushButton *QmBtnOk = nullptr;
    QPushButton *QmBtnCancel = nullptr;

protected:
    void SetupUi() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeControls();
};
