#pragma once

#include "core/QmDialogFormFx.h"

class QLineEdit;
class QLabel;

// The authorisation box: a supervisor types his user name and password so
// that an operator may go on with something his own rights do not allow.
class TSysCheckPass : public TQmDialogForm
{
    Q_OBJECT
public:
    explicit TSysCheckPass(QWidget *owner = nullptr);

    QLabel *LabelUser = nullptr;
    QLabel *LabelPass = nullptr;
    QLineEdit *EditUser = nullptr;
    QLineEdit *EditPass = nullptr;

    // Whether the password matches the user's stored hash (no such user: no).
    static bool PasswordMatches(const QString &UserID, const QString &Password);

    void done(int r) override;

protected:
    void SetupUi() override;
};

// Asks for a user and his password and checks that this user holds the
// right PowerID ("acopen" when empty) of the module ModuleKey; true when the
// box ends with OK and the right is granted. PowerValue is carried for the
// callers that pass it; UserID presets the user name.
bool SysCheckPassExecute(const QString &Caption, const QString &ModuleKey, const QString &PowerID = {},
                         const QString &PowerValue = {}, const QString &UserID = {});
