#pragma once

#include <QString>

// Frees every shared pop-up picker (category trees, batches, units, memo,
// calendar, check list): the change of operator and the end of a session,
// after which their datasets would read through a connection that is gone.
void FreePopupPickers();

class QBoxLayout;
class QPushButton;
class TQmPopupForm;

// Ends a pop-up's run with Result (it is hidden, never freed).
void ClosePopup(TQmPopupForm *form, int result);
// Appends OK and Cancel (named QmBtnOk and QmBtnCancel) to Row: OK ends the
// run with mrOk, Cancel with mrCancel.
void AddPopupButtons(TQmPopupForm *form, QBoxLayout *row, QPushButton *&ok, QPushButton *&cancel, const QString &okCaption,
                     const QString &cancelCaption);
