/*
 * Writes a message to chosen operators and stores it for their inboxes. Recipients are gathered in
 * fUserList, with their names shown in Memo1, and the text is typed or taken from a stored phrase.
 * Sending first saves one message row, then one Item_msgMx row per recipient tied to it by a new
 * guid, and only then tries to notify those who are logged in. After a successful send the dialog
 * is emptied for the next message.
 */
#include "retail/Item_MsgSendFr.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBEditQm.h"
#include "components/pickers/PopSelectItemTypeFr.h"
#include "components/pickers/SelectFormFr.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/QmServerClock.h"
#include "core/QmSession.h"
#include "core/SysDataFx.h"
#include "documents/WindowKit.h"
#include "platform/db/Variant.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"
#include "retail/NumberRun.h"
#include "retail/RetailTables.h"
#include "platform/ui/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>

namespace {

using Form = TItem_MsgSend;
using kit::plain;
template<auto M> constexpr kit::Make<Form> into = kit::into<M, Form>;

const kit::FieldRow<Form> kFields[] = {
    {"Label1", "收信人:", plain<QLabel>, "Memo1", into<&Form::Memo1>, nullptr, 0, 0, kit::ReadOnly, 0},
    {"Label2", "收信部门:", plain<QLabel>, "DBEditQm1", into<&Form::DBEditQm1>, nullptr, 1, 0, kit::ReadOnly, 0},
    {"Label3", "常用短信:", plain<QLabel>, "DBComboBoxQm1", into<&Form::DBComboBoxQm1>, nullptr, 2, 0, 0, 0},
    {"Label4", "内容:", plain<QLabel>, "MemoMsg", into<&Form::MemoMsg>, nullptr, 3, 0, 0, 0},
    {nullptr, "广播群发到所有人", nullptr, "DBCheckBoxQm1", into<&Form::DBCheckBoxQm1>, nullptr, 4, 0, 0, 0},
};

const kit::ButtonRow<Form> kButtons[] = {
    {"QmBtn1", "选择收信人", kit::into<&Form::QmBtn1>, kit::NotDefault},
    {"QmBtnClea", "重设收信人", kit::into<&Form::QmBtnClea>, kit::NotDefault},
};

// Never offered as recipients: the developer's and the till's own logins.
const char *const kNoRecipients = "'SYSDEV','POSCASH'";

// A recipient logged in now hears of the message at once; one who is not
// finds it in the inbox, so a failure here is no failure of the send.
void notifyRecipient(const QString &userId, const QString &text)
{
    // Without a chat connection there is nobody to tell, and the stored message has to do.
    if (!ChatSrvProxy)
        return;
    try {
        ChatSrvProxy->Talk(userId, text);
    } catch (const std::exception &) {
    }
}

}  // namespace

TItem_MsgSend::TItem_MsgSend(QWidget *owner) : TQmDialogForm(owner)
{
    setWindowTitle(QStringLiteral("发送短信"));
    resize(520, 420);
}

void TItem_MsgSend::SetupUi()
{
    TQmDialogForm::SetupUi();
    // The fields must be made before the code below uses them, and the grid rows match kFields:
    // row 3, the message text, is the one that stretches. The two recipient buttons sit in column
    // 2 beside Memo1.
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(12, 12, 12, 52);
    kit::Fields(*this, kFields, kit::Cells{this, grid}, nullptr);
    auto *bar = new QHBoxLayout;
    grid->addLayout(bar, 0, 2);
    kit::Place buttons{this, bar};
    kit::Buttons(*this, kButtons, buttons);
    grid->setRowStretch(3, 1);
    Memo1->setMaximumHeight(60);
    DBEditQm1->addEditButton(TEditButtonStyle::ebsEllipsisEh);
    DBEditQm1->EditButtons[0].OnClick = [this](QObject *) { DBEditQm1EditButtons0Click(); };
    QmBtnCancel->setText(QStringLiteral("&C返回"));
    SqlMsg = new TDataSetQm(this, QStringLiteral("SqlMsg"));
    SqlMsg->ProviderName = QStringLiteral("DSPDBSrv");
    SqlMsg->setQmAlias(QStringLiteral("Item_Msg"));
    QmBtn1->OnClick = [this](QObject *) { QmBtn1Click(); };
    QmBtnClea->OnClick = [this](QObject *) { QmBtnCleaClick(); };
    // The activated signal comes only from a choice by the user, so filling or resetting the box
    // in FormShow leaves the message text alone. It also comes when the same phrase is chosen
    // again, which puts that phrase back.
    connect(DBComboBoxQm1, &QComboBox::activated, this, [this] { DBComboBoxQm1Change(); });
    RouteOkTo([this] { ShownIfRefused([this] { QmBtnOkClick(); }); });
}

void TItem_MsgSend::FormShow(QObject *Sender)
{
    TQmDialogForm::FormShow(Sender);
    // The phrases are read anew at each showing, into a dataset that lives only for this method.
    TDataSetQm phrases(nullptr, QStringLiteral("SqlPhrases"));
    DBComboBoxQm1->clear();
    if (OpenSQL(QStringLiteral("Select * from Item_MsgTemplet"), &phrases) > 0) {
        fields::Text phrase{"Itembh"};
        phrase.bind(phrases);
        for (phrases.First(); !phrases.Eof(); phrases.Next())
            DBComboBoxQm1->addItem(ValueOrZero(phrase).toString());
    }
    // Adding the first item to an empty combo box selects it, so the selection is cleared after
    // the loop.
    DBComboBoxQm1->setCurrentIndex(-1);
}

void TItem_MsgSend::DBComboBoxQm1Change()
{
    // The phrase replaces the whole message text; it is not inserted into it.
    if (DBComboBoxQm1->currentIndex() >= 0)
        MemoMsg->setPlainText(DBComboBoxQm1->currentText());
}

// Keeps fUserList and Memo1 in step: an id already chosen changes neither. Adding names A and then
// B leaves "A;B" in the memo.
void TItem_MsgSend::AddRecipient(const QString &UserID, const QString &UserName)
{
    for (const QString &id : std::as_const(fUserList))
        if (SameText(id, UserID))
            return;
    fUserList << UserID;
    QString names = Memo1->toPlainText();
    Memo1->setPlainText(names.isEmpty() ? UserName : names + u';' + UserName);
}

void TItem_MsgSend::QmBtn1Click()
{
    TSelectForm *dialog = SelectFormExecute(nullptr, QStringLiteral("UserInfo"), QString(), true,
                                            QStringLiteral("UserID not in (%1)").arg(QLatin1String(kNoRecipients)));
    if (!dialog || dialog->ModalResult() != ui::mrOk)
        return;
    // The two lists are matched by position. Where the names run short, the id is shown in place
    // of the name.
    const QStringList ids = dialog->MarkedValues(QStringLiteral("UserID"));
    const QStringList names = dialog->MarkedValues(QStringLiteral("UserName"));
    for (qsizetype i = 0; i < ids.size(); ++i)
        AddRecipient(ids[i], i < names.size() ? names[i] : ids[i]);
}

void TItem_MsgSend::DBEditQm1EditButtons0Click()
{
    if (!PopSelectItemTypeExecute(DBEditQm1, QStringLiteral("RYTYPE"), QString()))
        return;
    DBEditQm1->setText(DBEditQm1->text() + PopSelectItemTypeGetText(QStringLiteral("RYTYPE")) + u';');
    fGroupList << PopSelectItemTypeGetKey(QStringLiteral("RYTYPE"));
}

// The shown texts and the lists behind them are cleared together, or the dialog would send to
// recipients it no longer shows. The message text stays.
void TItem_MsgSend::QmBtnCleaClick()
{
    Memo1->clear();
    DBEditQm1->clear();
    fUserList.clear();
    fGroupList.clear();
}

bool TItem_MsgSend::QmBtnOkClick()
{
    const QString text = MemoMsg->toPlainText().trimmed();
    if (text.isEmpty()) {
        MsgBox(QStringLiteral("Item_MsgSend1"), ui::MB_OK | ui::MB_ICONERROR);
        return false;
    }
    // This check also guards the statement below, whose Where clause is built from the ids alone.
    if (fUserList.isEmpty()) {
        MsgBox(QStringLiteral("Item_MsgSend2"), ui::MB_OK | ui::MB_ICONERROR);
        QmBtn1->setFocus();
        return false;
    }
    const QString guid = NewGuid();
    QStringList who;
    // For ids u1 and u2 the joined condition reads UserId='u1' Or UserId='u2'.
    for (const QString &id : std::as_const(fUserList))
        who << QStringLiteral(" UserId=") + SQLQuote(id);
    try {
        // Fetches the columns without any row, so the appended record is the only one to be saved,
        // also on a second send from the same dialog.
        SqlMsg->SQLGet(QStringLiteral("Select top 0 * From Item_Msg"));
        SqlMsg->Append();
        SqlMsg->SetFieldValue(QStringLiteral("MsgContext"), text);
        SqlMsg->SetFieldValue(QStringLiteral("UserId"), Session().Locale.LoginUserID);
        SqlMsg->SetFieldValue(QStringLiteral("MsgDate"), db::Variant::fromDateTime(ServerTime(Session())));
        SqlMsg->SetFieldValue(QStringLiteral("IdenGuid"), guid);
        SqlMsg->Post();
        SqlMsg->ApplyUpdatesEx();
        // The recipients' rows are selected from userinfo, so an id that is no longer there gets
        // no row. Each copy starts unread.
        ExecSQL(QStringLiteral("Insert into Item_msgMx (MsgGuid,UserId,IsRead) Select MsgGuid=") + SQLQuote(guid)
                + QStringLiteral(", UserId,IsRead=0 from userinfo  Where ") + who.join(QStringLiteral(" Or  ")));
    } catch (const std::exception &) {
        // The dialog keeps what was written; the recipients get nothing
        // half-sent (the message row alone shows in no inbox).
        return false;
    }
    // Recipients logged in now hear of it at once.
    for (const QString &id : std::as_const(fUserList))
        notifyRecipient(id, text);
    // Must follow the notifications, since it empties the fUserList they run through.
    QmBtnCleaClick();
    MemoMsg->clear();
    MsgBox(QStringLiteral("Item_MsgSend3"), ui::MB_OK | ui::MB_ICONINFORMATION);
    return true;
}
