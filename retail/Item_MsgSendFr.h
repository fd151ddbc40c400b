#pragma once

#include "core/QmDialogFormFx.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class TDBEditQm;
class TDataSetQm;
class TQmBtn;

// "发送短信": a message to other operators of the account set, kept in the
// database (one row, one row per recipient) for their inboxes.
class TItem_MsgSend : public TQmDialogForm
{
    Q_OBJECT
public:
    explicit TItem_MsgSend(QWidget *owner = nullptr);

    QPlainTextEdit *Memo1 = nullptr;
    TQmBtn *QmBtn1 = nullptr;
    TQmBtn *QmBtnClea = nullptr;
    TDBEditQm *DBEditQm1 = nullptr;
    QComboBox *DBComboBoxQm1 = nullptr;
    QPlainTextEdit *MemoMsg = nullptr;
    QCheckBox *DBCheckBoxQm1 = nullptr;
    TDataSetQm *SqlMsg = nullptr;

    // The chosen recipients' ids, in the order Memo1 lists their names, and
    // the chosen staff categories.
    QStringList fUserList;
    QStringList fGroupList;

    void FormShow(QObject *Sender) override;
    virtual void DBComboBoxQm1Change();
    virtual void QmBtn1Click();
    virtual void DBEditQm1EditButtons0Click();
    virtual void QmBtnCleaClick();
    // Sends; true when the message went out (the dialog is emptied).
    virtual bool QmBtnOkClick();

    // Adds one recipient unless chosen already.
    void AddRecipient(const QString &UserID, const QString &UserName);

protected:
    void SetupUi() override;
};
