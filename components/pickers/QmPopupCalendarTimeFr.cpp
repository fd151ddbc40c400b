/*
 * Lets the user pick a day and a time for a date edit in a drop-down. PopupCalendarTimeExecute
 * takes the form, loads it from the caller's value and runs it; a picked day, the OK button or the
 * today button on an already selected today all end in QmBtnOKClick, which refuses the day or
 * closes with mrOk. Nothing here writes into the edit: after a true result the caller reads
 * DateTime() from the form that PopupCalendarTimeForm hands out.
 */
#include "components/pickers/QmPopupCalendarTimeFr.h"

#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmVCLUtils.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/MessageBox.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTimeEdit>
#include <QVBoxLayout>

TQmPopupCalendarTime::TQmPopupCalendarTime(QWidget *owner) : TQmPopupForm(owner)
{
    resize(332, 369);
}

// The widget pointers are null until this has run, and DateTime() and the click handlers use them
// unchecked.
void TQmPopupCalendarTime::SetupUi()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(3, 3, 3, 3);
    CalendarView = ui::CreateNamed<QCalendarWidget>(this, "CalendarView");
    CalendarView->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Days a bill can carry: the calendar never pages to a year no date field holds.
    CalendarView->setDateRange(QDate(1900, 1, 1), QDate(9999, 12, 31));
    outer->addWidget(CalendarView, 1);
    auto *bottom = new QHBoxLayout;
    DBTimeEdit = ui::CreateNamed<QTimeEdit>(this, "DBTimeEdit");
    DBTimeEdit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    QmBtnOK = NewQmBtn(this, QStringLiteral("QmBtnOK"), QStringLiteral("&O确定"), 0);
    QmBtnToday = NewQmBtn(this, QStringLiteral("QmBtnToday"), QStringLiteral("今天"), 0);
    // Keeps the button out of the Tab order, while a mouse click can still focus it.
    QmBtnToday->setFocusPolicy(Qt::ClickFocus);
    for (QPushButton *b : {QmBtnOK, QmBtnToday})
        b->setFixedHeight(DBTimeEdit->sizeHint().height());
    bottom->addWidget(DBTimeEdit, 1);
    bottom->addWidget(QmBtnOK);
    bottom->addWidget(QmBtnToday);
    outer->addLayout(bottom);
    // Picking a day confirms it.
    connect(CalendarView, &QCalendarWidget::clicked, this, [this] { QmBtnOKClick(); });
    // activated also covers Enter on the selected day, which clicked does not report.
    connect(CalendarView, &QCalendarWidget::activated, this, [this] { QmBtnOKClick(); });
    connect(QmBtnOK, &QPushButton::clicked, this, [this] { QmBtnOKClick(); });
    connect(QmBtnToday, &QPushButton::clicked, this, [this] { QmBtnTodayClick(); });
    DBTimeEdit->installEventFilter(this);
}

QDateTime TQmPopupCalendarTime::DateTime() const
{
    return QDateTime(CalendarView->selectedDate(), DBTimeEdit->time());
}

// A day before the last closing date cannot be confirmed: the bill's own
// refusal is said at once, and the calendar stays for another day.
void TQmPopupCalendarTime::QmBtnOKClick()
{
    // Only the days are compared: with a closing date of the 15th at 18:00, the 15th passes and
    // the 14th is refused. An invalid AccountDateMax switches the check off.
    if (AccountDateMax.isValid() && CalendarView->selectedDate() < AccountDateMax.date()) {
        // Said here, not raised: the click may come from inside the calendar's own handlers.
        MsgBox(GetLangTextFmt(QStringLiteral("QmBillData_ValidDate3"),
                              {AccountDateMax.date().toString(MyLocale.FormatSettings.ShortDateFormat)}),
               ui::MB_ICONERROR);
        return;
    }
    ClosePopup(this, ui::mrOk);
}

// The first click only moves the selection, as setSelectedDate does not emit clicked; a click with
// today already selected confirms. The time is left as it is.
void TQmPopupCalendarTime::QmBtnTodayClick()
{
    const QDate today = QDate::currentDate();
    if (CalendarView->selectedDate() != today)
        CalendarView->setSelectedDate(today);
    else
        QmBtnOKClick();
}

void TQmPopupCalendarTime::FormShow(QObject *Sender)
{
    TQmPopupForm::FormShow(Sender);
    CalendarView->setFocus();
    // Days 15, the month header 18, the days of the week 10, in the window's font.
    QFont days = font();
    days.setPointSize(15);
    CalendarView->setFont(days);
    // The bar is looked up by Qt's internal object name, so it may be missing; the header then
    // simply keeps the font it has.
    if (auto *bar = CalendarView->findChild<QWidget *>(QStringLiteral("qt_calendar_navigationbar"))) {
        QFont header = font();
        header.setPointSize(18);
        bar->setFont(header);
    }
    QTextCharFormat weekDays;
    QFont weekFont = font();
    weekFont.setPointSize(10);
    weekDays.setFont(weekFont);
    CalendarView->setHeaderTextFormat(weekDays);
}

bool TQmPopupCalendarTime::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBTimeEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter in the time edit moves on to OK without confirming; returning true keeps the key
        // from the time edit.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            QmBtnOK->setFocus();
            return true;
        }
    }
    return TQmPopupForm::eventFilter(watched, event);
}

TQmPopupCalendarTime *PopupCalendarTimeForm()
{
    if (auto *open = FindOpenForm<TQmPopupCalendarTime>())
        return open;
    PendingFormName = QStringLiteral("QmPopupCalendarTime");
    return CreateForm(new TQmPopupCalendarTime(nullptr));
}

bool PopupCalendarTimeExecute(QWidget *Edit, const QDateTime &Value)
{
    TQmPopupCalendarTime *form = PopupCalendarTimeForm();
    // No date, the empty date or one outside the calendar's range opens on today.
    const bool dated = Value.isValid() && Value.date() > QDate(1900, 1, 1) && Value.date() <= form->CalendarView->maximumDate();
    // 1 January 1900 itself counts as empty because the test above is strict: it opens on today at
    // 00:00:00, while 2 January 1900 14:30 keeps its day and time.
    const QDate day = dated ? Value.date() : QDate::currentDate();
    form->CalendarView->setSelectedDate(day);
    // A reused form may have been paged to another month with the same day still selected, so the
    // page is set explicitly.
    form->CalendarView->setCurrentPage(day.year(), day.month());
    form->DBTimeEdit->setTime(dated ? Value.time() : QTime(0, 0));
    form->FocusControl = Edit;
    const QPointer<QWidget> edit(Edit);
    const bool ok = form->Execute(Edit);
    // False can also follow a confirmed pick: the edit may have been destroyed or disabled while
    // the form was open.
    if (!ok || !edit || !edit->isEnabled())
        return false;
    if (auto *line = qobject_cast<QLineEdit *>(edit.data()); line && line->isReadOnly())
        return false;
    return true;
}
