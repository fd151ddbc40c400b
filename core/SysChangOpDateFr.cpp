#include "core/SysChangOpDateFr.h"

#include "core/QmApplicationFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/MessageBox.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kMaxForwardDays = 32;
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
    DBDateTimeEditEh1->setDateTime(MyLocale.LoginDate.isValid() ? MyLocale.LoginDate : QDateTime::currentDateTime());
    layout->addWidget(DBDateTimeEditEh1);
    auto *buttons = new QHBoxLayout;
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
    if (MyLocale.LoginDate.isValid() && MyLocale.LoginDate.date().daysTo(day) > kMaxForwardDays) {
        MsgBox(QStringLiteral("调整日期的间隔不能太大,如果确实需要,请您校准电脑的系统时间!"), ui::MB_ICONERROR);
        return false;
    }
    const QDateTime start(day, QTime(0, 0));
    MyLocale.LoginDate = AccountDateMax.isValid() && start < AccountDateMax ? AccountDateMax : start;
    if (QmApplication)
        QmApplication->RenewSession();
    MsgBox(QStringLiteral("设置工作日期完成,以后默认以此做为单据日期"), ui::MB_ICONINFORMATION);
    return true;
}

void TSysChangOpDate::QmBtnOkClick()
{
    if (ApplyWorkDate(DBDateTimeEditEh1->dateTime()))
        SetModalResult(ui::IDOK);
}
