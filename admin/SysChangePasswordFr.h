#pragma once

#include "core/QmDialogFormFx.h"

class QLabel;
class QLineEdit;

// "用户密码": sets the password of an operator or of a member card, and takes
// the code, name and password of a new operator for the users editor (which
// stores that row itself). Opened without a user, it is the logged-in
// operator's own password, asked with the old one.
class TSysChangePassword : public TQmDialogForm
{
    Q_OBJECT
public:
    explicit TSysChangePassword(QWidget *owner = nullptr);

    // The table, its key column and its password column.
    QString FUserTable;
    QString FUserID;
    QString FUserKey;
    // Set by the users editor: the code and name are typed, nothing is written.
    bool NewOperator = false;

    QLabel *QmLabelUserBh = nullptr;
    QLabel *QmLabelUserName = nullptr;
    QLabel *QmLabelOld = nullptr;
    QLineEdit *DBEditUserBh = nullptr;
    QLineEdit *DBEditUserName = nullptr;
    QLineEdit *DBEditQmOld = nullptr;
    QLineEdit *DBEditQmNew1 = nullptr;
    QLineEdit *DBEditQmNew2 = nullptr;

    // Shows the code and name read-only, for an existing operator (Vip:
    // member card); the old password is asked when AskOld.
    void SetExisting(const QString &Code, const QString &Name, bool AskOld, bool Vip = false);

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    virtual void QmBtnOkClick(QObject *Sender);

protected:
    void SetupUi() override;

private:
    bool oldPasswordMatches(const QString &code, const QString &old) const;
    bool m_existing = false;
};

// The password dialog, modal, for an operator or a member card; true when it
// closed with OK.
bool ChangeUserPassword(const QString &UserID, const QString &UserName, bool AskOld);
bool ChangeVipPassword(const QString &CardNo, const QString &MemberName, bool AskOld);
