/*
 * Runs a modal box that asks for a user id and a password and lets the caller's action go on only
 * after OK. SysCheckPassExecute creates the box, hands it the wanted right and the user, and shows
 * it. OK leads to QmBtnOkClick, which has the server test the password, then compares the user's
 * right with PowerValue, and only then stores LastAuthoriser and closes. LastAuthoriser links one
 * run to the next, as it fills the user edit when no fixed user is given.
 */
#include "core/SysCheckPassFr.h"

#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmVCLUtils.h"
#include "platform/ui/FormUtils.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QString LastAuthoriser;

TSysCheckPassBox::TSysCheckPassBox(QWidget *owner) : TQmDialogForm(owner)
{
    setWindowTitle(QStringLiteral("授权"));
    resize(320, 190);
}

void TSysCheckPassBox::SetupUi()
{
    TQmDialogForm::SetupUi();
    QmLabelCaption = new QLabel(this);
    QmLabelCaption->setObjectName(QStringLiteral("QmLabelCaption"));
    QmLabelCaption->setWordWrap(true);
    QmLabelCaption->setGeometry(16, 10, 288, 44);
    QmLabel1 = new QLabel(QStringLiteral("用户:"), this);
    QmLabel1->setObjectName(QStringLiteral("QmLabel1"));
    QmLabel1->setGeometry(16, 64, 60, 22);
    DBEditUserID = new QLineEdit(this);
    DBEditUserID->setObjectName(QStringLiteral("DBEditUserID"));
    DBEditUserID->setGeometry(80, 64, 180, 22);
    QmLabel2 = new QLabel(QStringLiteral("密码:"), this);
    QmLabel2->setObjectName(QStringLiteral("QmLabel2"));
    QmLabel2->setGeometry(16, 98, 60, 22);
    DBEditPassword = new QLineEdit(this);
    DBEditPassword->setObjectName(QStringLiteral("DBEditPassword"));
    DBEditPassword->setEchoMode(QLineEdit::Password);
    DBEditPassword->setGeometry(80, 98, 180, 22);
    // Enter walks from the user to the password to OK instead of ending the box.
    DBEditUserID->installEventFilter(this);
    DBEditPassword->installEventFilter(this);
}

void TSysCheckPassBox::FormCreate(QObject *Sender)
{
    TQmDialogForm::FormCreate(Sender);
    // The buttons line up with the user edit.
    QmBtnCancel->move(DBEditUserID->geometry().right() - QmBtnCancel->width() + 1, QmBtnCancel->y());
    QmBtnOk->move(QmBtnCancel->x() - QmBtnOk->width() - 8, QmBtnOk->y());
    RouteOkTo([this] { QmBtnOkClick(QmBtnOk); });
}

void TSysCheckPassBox::FormShow(QObject *Sender)
{
    TQmDialogForm::FormShow(Sender);
    if (DBEditUserID->isEnabled() && DBEditUserID->text().isEmpty())
        DBEditUserID->setFocus();
    else
        DBEditPassword->setFocus();
}

bool TSysCheckPassBox::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == DBEditUserID)
                DBEditPassword->setFocus();
            else if (watched == DBEditPassword)
                QmBtnOk->setFocus();
            // Swallowing the key keeps the dialog's default button from taking Enter; other keys
            // go on to the base class.
            return true;
        }
    }
    return TQmDialogForm::eventFilter(watched, event);
}

void TSysCheckPassBox::SetFixedUser(const QString &UserID)
{
    m_fixedUser = true;
    DBEditUserID->setText(UserID);
    DBEditUserID->setEnabled(false);
    // Qt hides a visible window when its flags change, so this must come before the box is shown,
    // as in SysCheckPassExecute. Without the close-button hint there is no close box; done()
    // blocks the other ways out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

bool TSysCheckPassBox::PasswordMatches(const QString &UserID, const QString &Password)
{
    if (UserID.isEmpty())
        return false;
    TDataSetQm ds(nullptr, QStringLiteral("SQLCheckPassword"));
    // Both values travel as parameters, not as part of the SQL text. A result of no row or of
    // several rows counts as a failed check.
    if (OpenSQL(QStringLiteral("Execute lark_CheckPassword :P1, :P2"), TVarArray{UserID, Password}, &ds) != 1)
        return false;
    ds.First();
    return ds.FieldByName(QStringLiteral("Passed")).asInteger() == 1;
}

void TSysCheckPassBox::QmBtnOkClick(QObject *)
{
    const QString user = DBEditUserID->text().trimmed();
    if (!PasswordMatches(user, DBEditPassword->text())) {
        if (!DBEditUserID->isEnabled() || !DBEditUserID->text().isEmpty())
            DBEditPassword->setFocus();
        else
            DBEditUserID->setFocus();
        // This call has to leave the method: nothing below tests the password again.
        RaiseMsg(QStringLiteral("#SysCheckPassBox2"));
    }
    // The right is looked up for the user typed in, not for the one logged in. With PowerValue
    // false the test turns round, and only a user without the right passes.
    if (!ModuleKey.isEmpty()
        && QmApplication->CheckUserPower(ModuleKey, PowerId, false, user) != PowerValue)
        RaiseMsg(QStringLiteral("你没有权限使用此功能，请与系统管理员联系！"));
    LastAuthoriser = user;
    SetModalResult(ui::mrOk);
}

void TSysCheckPassBox::done(int r)
{
    // Escape reaches a dialog as done() with a rejecting code, so here it is ignored and the box
    // stays open.
    if (m_fixedUser && r != ui::mrOk)
        return;
    TQmDialogForm::done(r);
}

namespace {

bool powerValueOf(const QString &text)
{
    const QString t = text.trimmed();
    // Empty text, " 1 " and "TRUE" give true; "0", "False" and an unknown word such as "yes" give
    // false.
    return t.isEmpty() || t == QLatin1String("1") || t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

}  // namespace

bool SysCheckPassExecute(const QString &Caption, const QString &ModuleKey, const QString &PowerID,
                         const QString &PowerValue, const QString &FixedUserID)
{
    TSysCheckPassBox *box = CreateForm(new TSysCheckPassBox(ApplicationMainForm()));
    bool ok = false;
    try {
        box->ModuleKey = ModuleKey;
        box->PowerId = PowerID.isEmpty() ? QStringLiteral("acopen") : PowerID;
        box->PowerValue = powerValueOf(PowerValue);
        box->QmLabelCaption->setText(Caption);
        if (!FixedUserID.isEmpty())
            box->SetFixedUser(FixedUserID);
        else
            box->DBEditUserID->setText(LastAuthoriser);
        ok = box->ShowModal() == ui::mrOk;
    } catch (...) {
        // The box is freed on this way out too, and the error still reaches the caller.
        box->Free();
        throw;
    }
    box->Free();
    return ok;
}
