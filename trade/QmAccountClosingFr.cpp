/*
 * Closes an accounting period by inserting a QmBalance row dated the day after the chosen one, and
 * reopens the latest period by deleting that row. The server's GetAccountDateMax gives the start
 * of the current period; showPeriod reads it for the label, the earliest date and the proposal,
 * and runs again after each change. Both buttons go through guarded, so a refusal ends the action
 * and the dialog stays open. The closing makes all its checks and asks its questions before the
 * single insert, so stopping earlier writes nothing.
 */
#include "trade/QmAccountClosingFr.h"

#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/MessageBox.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

namespace {

const QDate kNoPeriod(1900, 1, 1);

// A date the server gives as text ("yyyy-MM-dd hh:mm:ss") or as a date.
QDate serverDate(const db::Variant &v)
{
    // Cutting to 10 characters drops the time, so "2024-04-01 00:00:00" parses; a value whose text
    // has another form goes through the date conversion instead.
    const QDate d = QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d : v.toQDateTime().date();
}

QDate accountDate(const char *function)
{
    // The function name becomes part of the SQL text, so callers must pass fixed names, as those
    // here do.
    return serverDate(GetSQLValue(QStringLiteral("SELECT dbo.%1()").arg(QLatin1String(function))));
}

}  // namespace

TQmAccountClosing::TQmAccountClosing(QWidget *owner) : TQmDialogForm(owner)
{
    setObjectName(QStringLiteral("QmAccountClosing"));
    setWindowTitle(QStringLiteral("期末结帐"));
    resize(360, 200);
    setWindowModality(Qt::ApplicationModal);
}

void TQmAccountClosing::SetupUi()
{
    TQmDialogForm::SetupUi();
    auto *panel = ui::CreateNamed<QWidget>(this, "QmPanel1");
    panel->setGeometry(8, 8, 344, 140);
    ui::GridBuilder b(panel);
    QmLabelBegin = b.label(QStringLiteral("本期开始日期:"), {0, 0});
    QmLabelBegin->setObjectName(QStringLiteral("QmLabelBegin"));
    QmLabelEnd = b.label(QStringLiteral("本期结帐日期:"), {1, 0});
    QmLabelEnd->setObjectName(QStringLiteral("QmLabelEnd"));
    DateTimePicker1 = b.add<QDateEdit>("DateTimePicker1", {1, 1});
    DateTimePicker1->setCalendarPopup(true);
    QmLabel9 = b.label(QStringLiteral("结帐后不能再修改之前的单据！"), {2, 0});
    QmLabel9->setObjectName(QStringLiteral("QmLabel9"));
    QmBtnRever = b.add<QPushButton>("QmBtnRever", {3, 0});
    QmBtnRever->setText(QStringLiteral("反结帐"));
    m_beginCaption = QmLabelBegin->text();
    QmBtnOk->setText(QStringLiteral("&O开始结帐"));
    connect(QmBtnRever, &QPushButton::clicked, this, [this] { guarded([this] { QmBtnReverClick(QmBtnRever); }); });
}

void TQmAccountClosing::FormCreate(QObject *Sender)
{
    TQmDialogForm::FormCreate(Sender);
    // The closing keeps the dialog open: OK sets no result.
    RouteOkTo([this] { guarded([this] { QmBtnOkClick(QmBtnOk); }); });
}

// A refusal shows as the program shows errors; the dialog stays as it was.
void TQmAccountClosing::guarded(const std::function<void()> &action)
{
    // Exceptions must not leave a Qt slot, so both button handlers run in here; their RaiseMsg
    // refusals end in the catch below.
    try {
        action();
    } catch (...) {
        ShowApplicationException(std::current_exception());
    }
}

QDate TQmAccountClosing::ProposedClosing(QDate periodStart, QDate today)
{
    // A period from 2024-02-01 proposes 2024-02-29; with no period and today 2024-03-15 the
    // proposal is 2024-02-29 too.
    const QDate month = periodStart <= kNoPeriod ? today.addMonths(-1) : periodStart;
    return QDate(month.year(), month.month(), month.daysInMonth());
}

void TQmAccountClosing::FormShow(QObject *Sender)
{
    TQmDialogForm::FormShow(Sender);
    showPeriod();
    // The closing date is the one entry: the keyboard starts there, not on
    // the button that closes the period.
    DateTimePicker1->setFocus();
}

void TQmAccountClosing::showPeriod()
{
    const QDate start = accountDate("GetAccountDateMax");
    AccountDateMax = start.startOfDay();
    DateTimePicker1->setDisplayFormat(Session().Locale.FormatSettings.ShortDateFormat.isEmpty()
                                          ? QStringLiteral("yyyy-MM-dd")
                                          : Session().Locale.FormatSettings.ShortDateFormat);
    // After a reversal the start lies earlier; the minimum has to move before the date is set, or
    // the editor would hold the date at the old bound.
    DateTimePicker1->setMinimumDate(start);
    DateTimePicker1->setDate(ProposedClosing(start, QDate::currentDate()));
    // Built from the caption saved in SetupUi, so a repeated call replaces the date instead of
    // adding another.
    QmLabelBegin->setText(m_beginCaption.left(m_beginCaption.indexOf(u':') + 1) + start.toString(QStringLiteral("yyyy-MM-dd")));
}

void TQmAccountClosing::QmBtnOkClick(QObject *)
{
    // Closing on 2024-03-31 makes next 2024-04-01 00:00:00; the queries compare with < next and so
    // take in the whole closing day.
    const QDate chosen = DateTimePicker1->date();
    // 1. the first day of the next period
    const QString next = chosen.addDays(1).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    // 2. a stock count still numbered NEW (an account set without stock
    // counts has none)
    if (GetSQLValue(QStringLiteral("SELECT dbo.ObjectExists('PD', '')")).toInt() != 0
        && OpenSQL(QStringLiteral("SELECT TOP 1 * FROM PD Where PD.NDate<:P1 and BillNo='NEW'"), {next}) > 0)
        RaiseMsg(QStringLiteral("#DataAdv9"));
    // 3. drafts before the closing date
    if (OpenSQL(QStringLiteral("SELECT BillNo FROM StockFlow Where StockFlow.NDate<:P1 and ISOK=0"), {next}) > 0
        && MsgBoxFmt(QStringLiteral("QmApp_AskContinue"), {QStringLiteral("结帐日期之前还有未审核的草稿单据")},
                     ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2)
               != ui::IDYES)
        return;
    // 4., 5. a closing leaves no bill of the current period behind it
    const QDate start = accountDate("GetAccountDateMax");
    // With a start of 2024-04-01 and the latest bill on 2024-03-28 the closing is refused: the
    // current period has no bill yet.
    const QDate latest = serverDate(GetSQLValue(QStringLiteral("Execute QmGetBillMaxNDate "), QStringLiteral("NDate")));
    if (latest < start)
        RaiseMsg(QStringLiteral("#DataAdv10"));
    // 6.
    if (!IsMonthEnd(chosen))
        RaiseMsg(QStringLiteral("本期结帐日期只能为月末！"));
    // 7.
    if (MsgBoxFmt(QStringLiteral("QmApp_AskContinue"),
                  {QmLabelEnd->text() + chosen.toString(QStringLiteral("yyyy-MM-dd")) + u'\n' + QmLabel9->text()},
                  ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2)
        != ui::IDYES)
        return;
    // 8.
    ExecSQL(QStringLiteral("Insert Into QmBalance(NDate, IdenGuid) Values(:P1,NewID())"), {next});
    MsgBox(QStringLiteral("DataAdv18"), ui::MB_ICONINFORMATION);
    showPeriod();
}

void TQmAccountClosing::QmBtnReverClick(QObject *)
{
    const QDate first = accountDate("GetAccountDateMin");
    const QDate start = accountDate("GetAccountDateMax");
    // Equal dates mean that no closing has moved the period on from the first one, so there is no
    // row to take back.
    if (first == start)
        RaiseMsg(QStringLiteral("没有结帐记录！"));
    if (MsgBoxFmt(QStringLiteral("QmApp_AskContinue"), {QmBtnRever->text()},
                  ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2)
        != ui::IDYES)
        return;
    // The row to delete is the one whose date began the current period, so the text has the same
    // form as in the insert, midnight included.
    ExecSQL(QStringLiteral("DELETE FROM QmBalance Where NDate=:P1"),
            {start.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00")});
    showPeriod();
}
