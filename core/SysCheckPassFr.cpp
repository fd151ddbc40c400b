#include "core/SysCheckPassFr.h"

#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmEncryUtils.h"
#include "core/QmMessages.h"
#include "core/QmVCLUtils.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/MessageBox.h"

#include <QLabel>
#include <QLineEdit>

TSysCheckPass::TSysCheckPass(QWidget *owner) : TQmDialogForm(owner)
{
    setWindowTitle(QStringLiteral("授权"));
    resize(300, 170);
}

void TSysCheckPass::SetupUi()
{
    TQmDialogForm::SetupUi();
    LabelUser = new QLabel(QStringLiteral("用户名"), this);
    LabelUser->setObjectName(QStringLiteral("LabelUser"));
    LabelUser->setGeometry(20, 24, 60, 22);
    EditUser = new QLineEdit(this);
    EditUser->setObjectName(QStringLiteral("EditUser"));
    EditUser->setGeometry(90, 24, 180, 22);
    LabelPass = new QLabel(QStringLiteral("密码"), this);
    LabelPass->setObjectName(QStringLiteral("LabelPass"));
    LabelPass->setGeometry(20, 60, 60, 22);
    EditPass = new QLineEdit(this);
    EditPass->setObjectName(QStringLiteral("EditPass"));
    EditPass->setEchoMode(QLineEdit::Password);
    EditPass->setGeometry(90, 60, 180, 22);
}

bool TSysCheckPass::PasswordMatches(const QString &UserID, const QString &Password)
{
    if (UserID.trimmed().isEmpty())
        return false;
    TDataSetQm &ds = *SQLDataSets[0];
    if (OpenSQL(QStringLiteral("SELECT PassWord FROM UserInfo WHERE UserID=:P1"), TVarArray{UserID.trimmed()}, &ds) < 1)
        return false;
    ds.First();
    return ds.GetFieldValue(QStringLiteral("PassWord")).toString().compare(PasswordHash(Password), Qt::CaseInsensitive) == 0;
}

// A wrong password keeps the box open, so the supervisor can type again.
void TSysCheckPass::done(int r)
{
    if (r == ui::mrOk && !PasswordMatches(EditUser->text(), EditPass->text())) {
        MsgBox(QStringLiteral("用户名或密码错误，请重新输入！"), ui::MB_ICONERROR);
        EditPass->clear();
        EditPass->setFocus();
        return;
    }
    TQmDialogForm::done(r);
}

bool SysCheckPassExecute(const QString &Caption, const QString &ModuleKey, const QString &PowerID, const QString &,
                         const QString &UserID)
{
    TSysCheckPass *box = CreateForm(new TSysCheckPass(ApplicationMainForm()));
    const auto free = [box] { box->Free(); };
    QString user;
    try {
        if (!Caption.isEmpty())
            box->SetCaption(Caption);
        box->EditUser->setText(UserID);
        if (box->ShowModal() != ui::mrOk) {
            free();
            return false;
        }
        user = box->EditUser->text().trimmed();
    } catch (...) {
        free();
        throw;
    }
    free();
    return QmApplication
           && QmApplication->CheckUserPower(ModuleKey, PowerID.isEmpty() ? QStringLiteral("acopen") : PowerID, true, user);
}
