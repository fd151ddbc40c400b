#pragma once

#include "core/QmPopupFormFx.h"

class QPlainTextEdit;
class QPushButton;

// A long text of an edit or a grid cell, edited in a square drop-down.
class TQmPopupMemo : public TQmPopupForm
{
    Q_OBJECT
public:
    explicit TQmPopupMemo(QWidget *owner = nullptr);

    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *QmBtnOk = nullptr;
    QPushButton *QmBtnCancel = nullptr;

protected:
    void SetupUi() override;
};

// Edit is a data-aware edit or a grid's cell editor; on OK a changed text
// goes into its field (never into a calculated one). True on OK.
bool PopupMemoExecute(QWidget *Edit);
TQmPopupMemo *PopupMemoForm();
