#pragma once

#include "core/QmDialogFormFx.h"

#include <QDate>

#include <functional>

class QDateEdit;
class QLabel;
class QPushButton;

// "期末结帐": closes the current period at a month end (one QmBalance row,
// the first day of the next period) or reverses the latest closing. Once
// closed, the server takes no change of a bill dated before the new period.
class TQmAccountClosing : public TQmDialogForm
{
    Q_OBJECT
public:
    explicit TQmAccountClosing(QWidget *owner = nullptr);

    QLabel *QmLabelBegin = nullptr;
    QLabel *QmLabelEnd = nullptr;
    QLabel *QmLabel9 = nullptr;
    QDateEdit *DateTimePicker1 = nullptr;
    QPushButton *QmBtnRever = nullptr;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    // "&O开始结帐": the dialog stays open and shows the new period.
    void QmBtnOkClick(QObject *Sender);
    // "反结帐": the latest closing goes.
    void QmBtnReverClick(QObject *Sender);

    // The closing proposed for the period that starts on PeriodStart: the end
    // of its month; with no period yet (1900-01-01) the end of last month.
    static QDate ProposedClosing(QDate periodStart, QDate today);
    static bool IsMonthEnd(QDate day) { return day.isValid() && day.day() == day.daysInMonth(); }

protected:
    void SetupUi() override;

private:
    void showPeriod();
    void guarded(const std::function<void()> &action);
    QString m_beginCaption;
};
