/*
 * A dialog that changes the session's working date, the default date of new bills. SetupUi builds
 * the date editor, a hint about the machine's clock and the two buttons; OK passes the chosen day
 * to ApplyWorkDate, and the dialog closes only if that accepts it. ApplyWorkDate limits the jump
 * forward, keeps the date from falling below AccountDateMax, stores it in the shared
 * MyLocale.LoginDate and then renews the session. The hint becomes a link only on desktops where
 * DatePanel finds a settings program.
 */
#include "core/SysChangOpDateFr.h"

#include "core/QmApplicationFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/MessageBox.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {
// Counted from the current working date: 32 days ahead is still accepted, 33 is refused.
constexpr int kMaxForwardDays = 32;

// The date and time panels of the desktops, in the order they are tried.
struct DatePanelProgram
{
    const char *program;
    const char *argument;
};
const DatePanelProgram kDatePanels[] = {
    {"gnome-control-center", "datetime"},
    {"kcmshell6", "kcm_clock"},
    {"kcmshell5", "clock"},
    {"cinnamon-settings", "calendar"},
    {"mate-time-admin", nullptr},
    {"time-admin", nullptr},
};
}  // namespace

// Returns the full path of the first installed program followed by its argument, if it has one; an
// empty list means that none was found.
QStringList TSysChangOpDate::DatePanel()
{
    for (const DatePanelProgram &p : kDatePanels) {
        const QString path = QStandardPaths::findExecutable(QLatin1String(p.program));
        if (path.isEmpty())
            continue;
        QStringList command{path};
        if (p.argument)
            command << QLatin1String(p.argument);
        return command;
    }
    return {};
}

TSysChangOpDate::TSysChangOpDate(QWidget *owner) : TQmForm(owner)
{
    FormStyle = fsNormal;
    BorderStyle = bsDialog;
    Position = poMainFormCenter;
}

void TSysChangOpDate::SetupUi()
{
    auto *layout = new QVBoxLayout(this);
    DBDateTimeEditEh1 = ui::CreateNamed<QDateTimeEdit>(this, "DBDateTimeEditEh1");
    DBDateTimeEditEh1->setCalendarPopup(true);
    DBDateTimeEditEh1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // The editor starts from the current working date, or from the machine's clock while none is
    // set.
    DBDateTimeEditEh1->setDateTime(MyLocale.LoginDate.isValid() ? MyLocale.LoginDate : QDateTime::currentDateTime());
    layout->addWidget(DBDateTimeEditEh1);
    // A wrong working date usually comes from a wrong machine clock: the
    // second label opens the desktop's date settings where it has them.
    auto *hint = new QHBoxLayout;
    QmLabel1 = ui::CreateNamed<QLabel>(this, "QmLabel1", QStringLiteral("如果是电脑系统日期异常，"));
    QmLabel2 = ui::CreateNamed<QLabel>(this, "QmLabel2", QStringLiteral("调整电脑系统日期"));
    if (const QStringList panel = DatePanel(); !panel.isEmpty()) {
        // The link target is only a marker: the handler below ignores it and starts the panel
        // found here.
        QmLabel2->setText(QStringLiteral("<a href=\"datetime\">调整电脑系统日期</a>"));
        QmLabel2->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        // Has to follow setTextInteractionFlags, which sets a focus policy of its own. With
        // TabFocus the link can be reached by keyboard, while a click on it does not take the
        // focus.
        QmLabel2->setFocusPolicy(Qt::TabFocus);
        // The command is captured by value because the click comes after SetupUi has returned.
        // Started detached, the settings program does not block the dialog and can outlive it.
        connect(QmLabel2, &QLabel::linkActivated, this, [panel] { QProcess::startDetached(panel.first(), panel.mid(1)); });
    }
    hint->addWidget(QmLabel1);
    hint->addWidget(QmLabel2);
    hint->addStretch();
    layout->addLayout(hint);
    auto *buttons = new QHBoxLayout;
    // OK carries 0 where Cancel carries IDCANCEL: closing is left to QmBtnOkClick, as the date may
    // still be refused.
    QmBtnOk = NewQmBtn(this, QStringLiteral("QmBtnOk"), QStringLiteral("确定"), 0);
    buttons->addStretch();
    buttons->addWidget(QmBtnOk);
    buttons->addWidget(NewQmBtn(this, QStringLiteral("QmBtnCancel"), QStringLiteral("取消"), ui::IDCANCEL));
    layout->addLayout(buttons);
    connect(QmBtnOk, &QPushButton::clicked, this, [this] { QmBtnOkClick(); });
}

bool TSysChangOpDate::ApplyWorkDate(const QDateTime &NewDate)
{
    const QDate day = NewDate.date();
    // Only jumps forward are limited; for an earlier day daysTo is negative and passes. Without a
    // valid working date there is nothing to measure from and the check is skipped.
    if (MyLocale.LoginDate.isValid() && MyLocale.LoginDate.date().daysTo(day) > kMaxForwardDays) {
        MsgBox(QStringLiteral("调整日期的间隔不能太大,如果确实需要,请您校准电脑的系统时间!"), ui::MB_ICONERROR);
        return false;
    }
    const QDateTime start(day, QTime(0, 0));
    // The time of day is dropped, so the working date starts at midnight. A day before
    // AccountDateMax is not refused but raised to that value.
    MyLocale.LoginDate = AccountDateMax.isValid() && start < AccountDateMax ? AccountDateMax : start;
    // Comes after the assignment, so the new date is already in place when the session is renewed.
    if (QmApplication)
        QmApplication->RenewSession();
    MsgBox(QStringLiteral("设置工作日期完成,以后默认以此做为单据日期"), ui::MB_ICONINFORMATION);
    return true;
}

void TSysChangOpDate::QmBtnOkClick()
{
    // After a refusal no modal result is set, so the dialog stays open for another choice.
    if (ApplyWorkDate(DBDateTimeEditEh1->dateTime()))
        SetModalResult(ui::IDOK);
}
