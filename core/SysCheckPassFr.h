#pragma once

#include "core/QmDialogFormFx.h"

class QLineEdit;
class QLabel;

// The authorisation box: a second person lets an action go on with his user
// id and password, or the clerk confirms one with his own password. The
// password is checked on the server, which never hands out the stored hash.
class TSysCheckPassBox : public TQmDialogForm
{
    Q_OBJECT
public:
    explicit TSysCheckPassBox(QWidget *owner = nullptr);

    // The right that the second user must have (ModuleKey empty: none).
    QString ModuleKey;
    QString PowerId;
    bool PowerValue = true;

    QLabel *QmLabelCaption = nullptr;
    QLabel *QmLabel1 = nullptr;
    QLabel *QmLabel2 = nullptr;
    QLineEdit *DBEditUserID = nullptr;
    QLineEdit *DBEditPassword = nullptr;

    // Whether the password is that user's, asked of the server.
    static bool PasswordMatches(const QString &UserID, const QString &Password);

    // A box for a fixed user has no close box and ends only with OK.
    void SetFixedUser(const QString &UserID);
    bool FixedUser() const { return m_fixedUser; }

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    virtual void QmBtnOkClick(QObject *Sender);
    void done(int r) override;

protected:
    void SetupUi() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_fixedUser = false;
};

// The user id of the last successful authorisation, proposed by the next box.
extern QString LastAuthoriser;

// Shows the box with Caption as the reason; true exactly when it closes with
// OK: the password was right and the user's right (ModuleKey, PowerID,
// "acopen" when empty) equals PowerValue ("1"/"True" or "0"/"False", empty
// meaning true). A FixedUserID cannot be changed and the box cannot be
// cancelled.
bool SysCheckPassExecute(const QString &Caption, const QString &ModuleKey, const QString &PowerID = {},
                         const QString &PowerValue = {}, const QString &FixedUserID = {});
