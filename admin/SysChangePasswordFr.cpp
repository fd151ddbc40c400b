/*
 * Sets a new password for an operator or a member card, or collects the entries for a new
 * operator. SetupUi starts the dialog in the new-operator state; SetExisting turns it into a
 * password change by locking the code and name and choosing the table and columns that the later
 * SQL is built from. FormShow calls SetExisting for the logged-in operator when neither an opener
 * nor NewOperator has settled the mode, so both must be set before the dialog is shown. OK runs
 * QmBtnOkClick, which checks everything, writes only for an existing user and then closes the
 * dialog.
 */
#include "admin/SysChangePasswordFr.h"

#include "core/QmAccountOption.h"
#include "core/QmDataSetFx.h"
#include "core/QmEncryUtils.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmVCLUtils.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/MessageBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TSysChangePassword::TSysChangePassword(QWidget *owner) : TQmDialogForm(owner)
{
    setWindowTitle(QStringLiteral("用户密码"));
    resize(320, 250);
    setWindowModality(Qt::ApplicationModal);
}

void TSysChangePassword::SetupUi()
{
    TQmDialogForm::SetupUi();
    auto *panel = ui::CreateNamed<QWidget>(this, "QmPanel1");
    panel->setGeometry(8, 8, 304, 190);
    ui::GridBuilder b(panel);
    QmLabelUserBh = b.label(QStringLiteral("用户编号:"), {0, 0});
    DBEditUserBh = b.add<QLineEdit>("DBEditUserBh", {0, 1});
    QmLabelUserName = b.label(QStringLiteral("用户名称:"), {1, 0});
    DBEditUserName = b.add<QLineEdit>("DBEditUserName", {1, 1});
    QmLabelOld = b.label(QStringLiteral("旧的密码:"), {2, 0});
    DBEditQmOld = b.add<QLineEdit>("DBEditQmOld", {2, 1});
    DBEditQmNew1 = b.labelled<QLineEdit>(QStringLiteral("新的密码:"), "DBEditQmNew1", {3, 0});
    DBEditQmNew2 = b.labelled<QLineEdit>(QStringLiteral("确认密码:"), "DBEditQmNew2", {4, 0});
    for (QLineEdit *e : {DBEditQmOld, DBEditQmNew1, DBEditQmNew2})
        e->setEchoMode(QLineEdit::Password);
    // A new operator until an opener says otherwise.
    QmLabelOld->setVisible(false);
    DBEditQmOld->setVisible(false);
    // These defaults name the operator table, so QmBtnOkClick can look for a code already in use
    // even when SetExisting was not called.
    FUserTable = QStringLiteral("UserInfo");
    FUserID = QStringLiteral("UserID");
    FUserKey = QStringLiteral("PassWord");
}

void TSysChangePassword::SetExisting(const QString &Code, const QString &Name, bool AskOld, bool Vip)
{
    // FormShow and QmBtnOkClick both branch on this flag, so SetExisting has to run before
    // ShowModal; otherwise FormShow would load the logged-in operator instead.
    m_existing = true;
    for (QLineEdit *e : {DBEditUserBh, DBEditUserName}) {
        e->setReadOnly(true);
        e->setBackgroundRole(QPalette::Button);
        e->setAutoFillBackground(true);
    }
    DBEditUserBh->setText(Code);
    DBEditUserName->setText(Name);
    QmLabelUserName->setVisible(!Name.isEmpty());
    QmLabelOld->setVisible(AskOld);
    DBEditQmOld->setVisible(AskOld);
    // The three names must change together, because the queries combine them: a card is searched
    // in Khdan by ItemBh and its password written to VIPKeys, an operator in UserInfo by UserID
    // and PassWord.
    FUserTable = Vip ? QStringLiteral("Khdan") : QStringLiteral("UserInfo");
    FUserID = Vip ? QStringLiteral("ItemBh") : QStringLiteral("UserID");
    FUserKey = Vip ? QStringLiteral("VIPKeys") : QStringLiteral("PassWord");
}

void TSysChangePassword::FormCreate(QObject *Sender)
{
    TQmDialogForm::FormCreate(Sender);
    // The modal result is set at the end of QmBtnOkClick, so a failed check leaves the dialog open
    // with what was typed.
    RouteOkTo([this] { QmBtnOkClick(QmBtnOk); });
}

void TSysChangePassword::FormShow(QObject *Sender)
{
    TQmDialogForm::FormShow(Sender);
    // The main window's command opens the dialog by class: the own password.
    if (!m_existing && !NewOperator)
        SetExisting(MyLocale.LoginUserID, MyLocale.LoginUserName, true);
    // Focus goes to the first field the user has to fill in. isHidden tells whether the field
    // itself was hidden by SetExisting; isVisible would also be false while a parent is not shown
    // yet.
    if (!m_existing)
        DBEditUserBh->setFocus();
    else if (!DBEditQmOld->isHidden())
        DBEditQmOld->setFocus();
    else
        DBEditQmNew1->setFocus();
}

// An operator's stored hash is the server's to compare: only managers read
// that column. A member card's password is compared as the card table holds it.
bool TSysChangePassword::oldPasswordMatches(const QString &code, const QString &old) const
{
    // The procedure gets the code and the typed password, and only a single returned row with
    // Passed equal to 1 counts as a match.
    if (FUserTable.compare(QLatin1String("UserInfo"), Qt::CaseInsensitive) == 0) {
        TDataSetQm checked;
        return OpenSQL(QStringLiteral("Execute lark_CheckOldPassword :P1, :P2"), TVarArray{code, old}, &checked) == 1
               && checked.GetFieldValue(QStringLiteral("Passed")).toInt() == 1;
    }
    return OpenSQL(QStringLiteral("SELECT IdenGuid From %1 Password Where %2=:P1 and (%3=:P2 or %3='')")
                       .arg(FUserTable, FUserID, FUserKey),
                   TVarArray{code, PasswordHash(old)})
           == 1;
}

// Nothing is written before every check passed.
void TSysChangePassword::QmBtnOkClick(QObject *)
{
    const QString code = DBEditUserBh->text();
    const bool existing = m_existing;
    // Table and column names cannot be bound as SQL parameters, so they are put into the text from
    // the form's fields, while the typed code goes in as :P1. The row count then decides both
    // checks below.
    const int found = OpenSQL(QStringLiteral("Select IdenGuid From %1 Where %2=:P1").arg(FUserTable, FUserID),
                              TVarArray{code});
    // A new operator needs an unused code, an existing one a code that is still there; the row may
    // have gone since the dialog was opened.
    if (found > 0 && !existing)
        RaiseMsgFmt(QStringLiteral("#SysChangePassword5"), {code});
    if (found < 1 && existing)
        RaiseMsg(QStringLiteral("#Syslogin_ValidUser"));
    if (DBEditQmNew1->text().isEmpty())
        RaiseMsg(QStringLiteral("#SysChangePassword1"));
    if (DBEditQmNew1->text() != DBEditQmNew2->text()) {
        // The focus is moved before the message is raised, since raising it leaves the method.
        DBEditQmNew1->setFocus();
        RaiseMsg(QStringLiteral("SysChangePassword2"));
    }
    if (!DBEditQmOld->isHidden() && !oldPasswordMatches(code, DBEditQmOld->text())) {
        DBEditQmOld->setFocus();
        RaiseMsg(QStringLiteral("#SysLogin_ValidPassword"));
    }
    if (existing) {
        // The column receives the result of PasswordHash, so a comparison with it has to hash the
        // typed text in the same way.
        ExecSQL(QStringLiteral("Update %1 SET %2=:P1  Where %3=:P2").arg(FUserTable, FUserKey, FUserID),
                TVarArray{PasswordHash(DBEditQmNew1->text()), code});
        const bool user = FUserTable.compare(QLatin1String("UserInfo"), Qt::CaseInsensitive) == 0;
        WriteSysLog((user ? QStringLiteral("修改用户密码:") : QStringLiteral("修改会员密码:")) + code, QStringLiteral("SYS"));
        MsgBox(GetLangText(QStringLiteral("SysChangePassword4")), ui::MB_ICONINFORMATION);
    }
    SetModalResult(ui::mrOk);
}

namespace {

bool runPasswordDialog(const QString &code, const QString &name, bool askOld, bool vip)
{
    // The dialog is freed on both paths: after a normal close, and in the catch block before the
    // exception is passed on to the caller.
    TSysChangePassword *dialog = CreateForm(new TSysChangePassword(ApplicationMainForm()));
    bool ok = false;
    try {
        dialog->SetExisting(code, name, askOld, vip);
        ok = dialog->ShowModal() == ui::mrOk;
    } catch (...) {
        dialog->Free();
        throw;
    }
    dialog->Free();
    return ok;
}

}  // namespace

bool ChangeUserPassword(const QString &UserID, const QString &UserName, bool AskOld)
{
    return runPasswordDialog(UserID, UserName, AskOld, false);
}

bool ChangeVipPassword(const QString &CardNo, const QString &MemberName, bool AskOld)
{
    return runPasswordDialog(CardNo, MemberName, AskOld, true);
}
