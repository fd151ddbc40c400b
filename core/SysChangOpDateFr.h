#pragma once

#include "core/QmFormFx.h"

#include <QDateTime>

class QDateTimeEdit;
class QLabel;

// The working-date dialog: the date that new bills take. A date more than
// 32 days after the current working date is refused (a wrong machine clock
// is the usual cause); a date before the last closing date becomes that date.
class TSysChangOpDate : public TQmForm
{
    Q_OBJECT
public:
    explicit TSysChangOpDate(QWidget *owner = nullptr);

    QDateTimeEdit *DBDateTimeEditEh1 = nullptr;
    QPushButton *QmBtnOk = nullptr;
    QLabel *QmLabel1 = nullptr;
    QLabel *QmLabel2 = nullptr;

    // The desktop's own date and time settings: the program and its
    // arguments, the first of the known panels found on the path; an empty
    // program where this desktop has none.
    static QStringList DatePanel();

    // Sets MyLocale.LoginDate from NewDate and confirms it; false, with the
    // refusal shown, when the step is too large.
    static bool ApplyWorkDate(const QDateTime &NewDate);

    void QmBtnOkClick();

protected:
    void SetupUi() override;
};
