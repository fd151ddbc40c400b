/*
 * Runs a calendar with a time field as one reusable pop-up. PopupCalendarTimeExecute fetches or
 * creates the form, loads the start value, runs it and reports whether the host edit may take the
 * result; the value itself is read from the form through DateTime(). Picking a day, Enter on the
 * calendar and the OK button all end in QmBtnOKClick, the one place where the closing date is
 * checked.
 */
#include "components/QmPopupCalendarTimeFr.h"

#include "core/QmPubUtils.h"
#include "core/QmVCLUtils.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/FormUtils.h"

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

void TQmPopupCalendarTime::SetupUi()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(3, 3, 3, 3);
    CalendarView = ui::CreateNamed<QCalendarWidget>(this, "CalendarView");
    CalendarView->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    outer->addWidget(CalendarView, 1);
    auto *bottom = new QHBoxLayout;
    DBTimeEdit = ui::CreateNamed<QTimeEdit>(this, "DBTimeEdit");
    DBTimeEdit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    QmBtnOK = NewQmBtn(this, QStringLiteral("QmBtnOK"), QStringLiteral("&O确定"), 0);
    QmBtnToday = NewQmBtn(this, QStringLiteral("QmBtnToday"), QStringLiteral("今天"), 0);
    // Focus by click only keeps this button out of the Tab order.
    QmBtnToday->setFocusPolicy(Qt::ClickFocus);
    for (QPushButton *b : {QmBtnOK, QmBtnToday})
        b->setFixedHeight(DBTimeEdit->sizeHint().height());
    bottom->addWidget(DBTimeEdit, 1);
    bottom->addWidget(QmBtnOK);
    bottom->addWidget(QmBtnToday);
    outer->addLayout(bottom);
    // Picking a day confirms it.
    connect(CalendarView, &QCalendarWidget::clicked, this, [this] { QmBtnOKClick(); });
    // Covers the keyboard: Enter on the selected day confirms like a click.
    connect(CalendarView, &QCalendarWidget::activated, this, [this] { QmBtnOKClick(); });
    connect(QmBtnOK, &QPushButton::clicked, this, [this] { QmBtnOKClick(); });
    connect(QmBtnToday, &QPushButton::clicked, this, [this] { QmBtnTodayClick(); });
    // Routes the time field's key presses through eventFilter, which treats Enter specially.
    DBTimeEdit->installEventFilter(this);
}

QDateTime TQmPopupCalendarTime::DateTime() const
{
    return QDateTime(CalendarView->selectedDate(), DBTimeEdit->time());
}

// A day before the last closing date cannot be confirmed.
void TQmPopupCalendarTime::QmBtnOKClick()
{
    // Only the dates are compared, so the closing day itself passes: with a closing date on the
    // 31st, the 30th is refused and the pop-up stays open. An invalid AccountDateMax sets no
    // limit.
    if (AccountDateMax.isValid() && CalendarView->selectedDate() < AccountDateMax.date())
        return;
    // The form is hidden, not freed, so DateTime() still gives the chosen value afterwards.
    SetModalResult(ui::mrOk);
    hide();
}

void TQmPopupCalendarTime::QmBtnTodayClick()
{
    // The first click only moves the selection to today; a click with today already selected
    // confirms it.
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
    QFont days = font();
    days.setPointSize(15);
    CalendarView->setFont(days);
    // The weekday header gets its own format, as it would otherwise grow with the 15-point font of
    // the days.
    QTextCharFormat header;
    QFont headerFont = font();
    headerFont.setPointSize(10);
    header.setFont(headerFont);
    CalendarView->setHeaderTextFormat(header);
}

bool TQmPopupCalendarTime::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBTimeEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter in the time field moves on to OK instead of confirming at once; returning true
            // keeps the key from the field.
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
    // Without a valid start value the pop-up offers today at 00:00:00.
    const QDate day = Value.isValid() ? Value.date() : QDate::currentDate();
    form->CalendarView->setSelectedDate(day);
    form->CalendarView->setCurrentPage(day.year(), day.month());
    form->DBTimeEdit->setTime(Value.isValid() ? Value.time() : QTime(0, 0));
    form->FocusControl = Edit;
    // The edit can be destroyed while the pop-up runs; the guarded pointer then turns null and the
    // result is dropped. A disabled or read-only edit refuses it as well.
    const QPointer<QWidget> edit(Edit);
    const bool ok = form->Execute(Edit);
    if (!ok || !edit || !edit->isEnabled())
        return false;
    if (auto *line = qobject_cast<QLineEdit *>(edit.data()); line && line->isReadOnly())
        return false;
    return true;
}
