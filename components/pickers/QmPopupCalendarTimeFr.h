#pragma once

#include "core/QmPopupFormFx.h"

#include <QDateTime>

class QCalendarWidget;
class QPushButton;
class QTimeEdit;

// A month calendar with a time, dropped down under a date edit; a day on or
// after the last closing date confirms at once.
class TQmPopupCalendarTime : public TQmPopupForm
{
    Q_OBJECT
public:
    explicit TQmPopupCalendarTime(QWidget *owner = nullptr);

    QCalendarWidget *CalendarView = nullptr;
    QTimeEdit *DBTimeEdit = nullptr;
    QPushButton *QmBtnOK = nullptr;
    QPushButton *QmBtnToday = nullptr;
    QPointer<QWidget> FocusControl;

    // The calendar's day with the time edit's time.
    QDateTime DateTime() const;
    void QmBtnOKClick();
    void QmBtnTodayClick();
    void FormShow(QObject *Sender) override;

protected:
    void SetupUi() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// True when confirmed and Edit may be written; the value is then
// PopupCalendarTimeForm()->DateTime().
bool PopupCalendarTimeExecute(QWidget *Edit, const QDateTime &Value);
TQmPopupCalendarTime *PopupCalendarTimeForm();
