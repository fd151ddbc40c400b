// The settlement window's own payment channels: the member's stored-value
// card (password and/or a code sent by SMS) and scan-to-pay, each on a small
// pop-up over the window, both ending as ordinary settlement lines.
#include "documents/BillCheckoutFr.h"

#include "documents/QmBillBaseFx.h"

#include "components/buttons/QmBtn.h"
#include "components/grid/DBGridQm.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmEncryUtils.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsNum.h"
#include "core/QmSMSApi.h"
#include "core/QmSPayApi.h"
#include "core/QmVCLUtils.h"
#include "documents/ScanPayPanel.h"
#include "platform/db/FieldValues.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/FormUtils.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using fields::num;

namespace {

// The pop-up of a panel: the panel is lent for the showing and given back.
class TPanelPopup : public QDialog
{
public:
    // The panel's parent is remembered in the initialiser list, before the body moves the panel
    // into the dialog; read any later, it would be the dialog itself and the panel could not go
    // home.
    TPanelPopup(QWidget *owner, QWidget *panel, const QString &title) : QDialog(owner), m_panel(panel), m_home(panel->parentWidget())
    {
        setWindowTitle(title);
        setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        panel->setParent(this);
        layout->addWidget(panel);
        // Reparenting a widget hides it, and the panel is kept hidden between showings, so it has
        // to be shown explicitly.
        panel->show();
    }
    // The panel must leave before the QDialog base is destroyed, because a dialog deletes its
    // children and the window keeps pointers to the panel and its edits. This holds for exits by
    // exception too, as the pop-ups live on the stack.
    ~TPanelPopup() override
    {
        m_panel->hide();
        m_panel->setParent(m_home);
    }
    // Optional veto on closing: returning false keeps the dialog open, and an unset guard lets it
    // close. It covers the title-bar button and reject(), but accept() does not ask it.
    std::function<bool()> CloseGuard;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (CloseGuard && !CloseGuard()) {
            event->ignore();
            return;
        }
        QDialog::closeEvent(event);
    }
    // Escape and the Cancel handlers come straight here without a close event, so the guard is
    // needed here as well. A title-bar close passes both places, since QDialog::closeEvent calls
    // reject() itself; a guard may therefore be asked twice and should have no side effects.
    void reject() override
    {
        if (CloseGuard && !CloseGuard())
            return;
        QDialog::reject();
    }

private:
    QWidget *m_panel;
    QWidget *m_home;
};

// Only a data set in Browse is switched to Edit; one already being inserted or edited keeps its
// state and its pending values.
void editing(db::DataSet *ds)
{
    if (ds->State() == db::DataSetState::Browse)
        ds->Edit();
}

} // namespace

// Builds both panels hidden under TabSheetPanel, the home that TPanelPopup returns them to. Their
// buttons reach the dialog of the moment through m_popup, which is null between showings, so the
// handlers that close it test the cast first.
void TBillCheckout::setupPaymentPanels()
{
    QmPanelCardSave = ui::CreateNamed<QWidget>(TabSheetPanel, "QmPanelCardSave");
    auto *grid = new QGridLayout(QmPanelCardSave);
    auto row = [&](int r, const char *name, const QString &caption) {
        grid->addWidget(new QLabel(caption, QmPanelCardSave), r, 0);
        auto *e = ui::CreateNamed<QLineEdit>(QmPanelCardSave, name);
        grid->addWidget(e, r, 1);
        return e;
    };
    DBEditVIPJE = row(0, "DBEditVIPJE", QStringLiteral("储值余额"));
    DBEditVIPJE->setReadOnly(true);
    DBNumEditJ_FkVIP = row(1, "DBNumEditJ_FkVIP", QStringLiteral("支付金额"));
    EditVIPKeys = row(2, "EditVIPKeys", QStringLiteral("会员密码"));
    EditVIPKeys->setEchoMode(QLineEdit::Password);
    EditSMSCode = row(3, "EditSMSCode", QStringLiteral("短信验证码"));
    QmBtnSMSCode = ui::CreateNamed<TQmBtn>(QmPanelCardSave, "QmBtnSMSCode", QStringLiteral("发送短信验证码"));
    grid->addWidget(QmBtnSMSCode, 3, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QmBtnCardOk = ui::CreateNamed<TQmBtn>(QmPanelCardSave, "QmBtnCardOk", QStringLiteral("确定"));
    QmBtnCardCancel = ui::CreateNamed<TQmBtn>(QmPanelCardSave, "QmBtnCardCancel", QStringLiteral("取消"));
    buttons->addWidget(QmBtnCardOk);
    buttons->addWidget(QmBtnCardCancel);
    grid->addLayout(buttons, 4, 0, 1, 3);
    QmPanelCardSave->hide();
    QmBtnSMSCode->OnClick = [this](QObject *s) { QmBtnSMSCodeClick(s); };
    QmBtnCardOk->OnClick = [this](QObject *s) { QmBtnCardOkClick(s); };
    QmBtnCardCancel->OnClick = [this](QObject *) {
        if (auto *popup = qobject_cast<QDialog *>(m_popup))
            popup->reject();
    };
    // The amount check reports a bad amount by raising, and an exception must not travel through
    // Qt's signal delivery. It is caught here and shown, or dropped when the application is no
    // longer running.
    auto amountExit = [this] {
        try {
            DBNumEditJ_FkVIPExit(DBNumEditJ_FkVIP);
        } catch (...) {
            if (AppRunning())
                ShowApplicationException(std::current_exception());
        }
    };
    connect(DBNumEditJ_FkVIP, &QLineEdit::returnPressed, this, amountExit);

    QmPanelSPay = new TScanPayPanel(TabSheetPanel);
    QmPanelSPay->hide();
    QmPanelSPay->OnPaid = [this](double amount) { scanPaid(amount); };
    QmPanelSPay->OnEscape = [this] {
        if (auto *popup = qobject_cast<QDialog *>(m_popup))
            popup->reject();
    };
}

// ---- stored-value card ------------------------------------------------------

void TBillCheckout::QmBtnVIPPayClick(QObject *)
{
    TDataSetQm *M = SQLMaster;
    if (!M || !SQLAcc)
        return;
    // 1.
    const double balance = GetSQLValue(QStringLiteral("SELECT ItemBh, J_VIPJE FROM KHVIPEx Where ItemBh=:P1"),
                                       {ValueOrZero(head().ItemBh)}, QStringLiteral("J_VIPJE"))
                               .toDouble();
    if (balance <= 0)
        RaiseMsg(QStringLiteral("PosCheckOut05"));
    // 2.
    if (headerHas("J_VIPJE")) {
        editing(M);
        M->SetFieldValue(QStringLiteral("J_VIPJE"), balance);
    }
    // Posting also closes an edit that was already pending on the header, so the pop-up starts
    // from a header in Browse.
    if (M->State() != db::DataSetState::Browse)
        M->Post();
    // 3.
    if (PIVIPValidType > 0)
        QmBtnSMSCodeClick(QmBtnVIPPay);
    // 4.
    TPanelPopup popup(this, QmPanelCardSave, QmBtnVIPPay->text());
    m_popup = &popup;
    // Declared after the pop-up, so it runs before the pop-up is destroyed, also when something
    // raises. The edits belong to the panel and outlive the dialog; without clearing, the password
    // and code typed now would still be there at the next showing.
    const auto back = qScopeGuard([this] {
        // 6.
        EditVIPKeys->clear();
        EditSMSCode->clear();
        DBNumEditJ_FkVIP->setText(QStringLiteral("0"));
        m_popup = nullptr;
    });
    // 5.
    DBEditVIPJE->setText(FloatToStr(headerHas("J_VIPJE") ? num(M, "J_VIPJE") : balance));
    // Starts from what the bill already assigns to the card, so reopening the pop-up shows the
    // present amount instead of zero.
    DBNumEditJ_FkVIP->setText(FloatToStr(num(M, "J_FkVIP")));
    // PIVIPValidType picks the proofs asked for: 0 takes the password alone, 1 the password and
    // the SMS code, 2 the code alone. QmBtnCardOkClick uses the same two comparisons, so both
    // places must change together.
    EditVIPKeys->setEnabled(PIVIPValidType < 2);
    EditSMSCode->setEnabled(PIVIPValidType > 0);
    QmBtnSMSCode->setEnabled(PIVIPValidType > 0);
    DBNumEditJ_FkVIP->setFocus();
    popup.exec();
}

void TBillCheckout::QmBtnSMSCodeClick(QObject *)
{
    const QString mobile = SQLMaster ? head().SJ.trimmed() : QString();
    if (mobile.isEmpty() || !QmSMSClient || QmSMSClient->UserName.isEmpty())
        return;
    // The upper bound is exclusive, giving 100000 to 999999, so the code has six digits without
    // padding. Each send replaces RandomCode, and only the latest code matches in
    // QmBtnCardOkClick.
    RandomCode = QString::number(QRandomGenerator::system()->bounded(100000, 1000000));
    QmSMSClient->SendSMS(mobile, head().ItemBh.text()
                                     + QStringLiteral("您正在使用会员卡支付,验证码") + RandomCode);
}

void TBillCheckout::DBNumEditJ_FkVIPExit(QObject *)
{
    // Runs on Return in the amount edit and again from the OK button. It returns normally only
    // when the amount passes both limits; otherwise it raises, which also stops the OK handler
    // before it touches a settlement line.
    TDataSetQm *M = SQLMaster;
    // 1. What this bill already took from the card may be taken again.
    const double stored = GetSQLValue(QStringLiteral("SELECT ItemBh, J_VIPJE FROM Khdan Where ItemBh=:P1"),
                                      {ValueOrZero(head().ItemBh)}, QStringLiteral("J_VIPJE"))
                              .toDouble();
    double balance = stored;
    // A header not yet saved has taken nothing from the card. For a saved one the old field value
    // is added back: with 80 left on the card and 50 taken by this bill earlier, up to 130 may be
    // entered.
    if (M->UpdateStatus() != db::UpdateStatus::Inserted)
        balance += head().J_FkVIP->oldValue().toDouble();
    // 2.
    const double amount = DBNumEditJ_FkVIP->text().trimmed().toDouble();
    if (amount > balance) {
        DBNumEditJ_FkVIP->setFocus();
        RaiseMsg(QStringLiteral("PosCheckOut07"));
    }
    // 3.
    if (headerHas("J_VIPJE")) {
        editing(M);
        M->SetFieldValue(QStringLiteral("J_VIPJE"), stored);
    }
    if (M->State() != db::DataSetState::Browse)
        M->Post();
    // 4.
    if (num(M, "J_JEWF") + num(M, "J_FkVIP") < amount) {
        // The open amount is already reduced by the card's present share, so that share is added
        // back before comparing. With 30 open and 50 on the card, 80 is accepted and 81 is
        // refused.
        DBNumEditJ_FkVIP->setFocus();
        RaiseMsg(QStringLiteral("PosCheckOut08"));
    }
}

void TBillCheckout::QmBtnCardOkClick(QObject *)
{
    // The order matters: proofs first, then the limits, then the settlement line, and the pop-up
    // closes last. A check that raises leaves the line unwritten and the pop-up open with its
    // entries, ready to be corrected. An amount of 0 skips the proofs, and blank or non-numeric
    // text also converts to 0.
    const double amount = DBNumEditJ_FkVIP->text().trimmed().toDouble();
    // 1.
    if (amount != 0) {
        if (PIVIPValidType > 0) {
            const QString code = EditSMSCode->text().trimmed();
            if (code.isEmpty())
                RaiseMsg(QStringLiteral("@请输入正确的短信验证码!"));
            if (RandomCode.isEmpty() || code != RandomCode)
                RaiseMsg(QStringLiteral("@短信验证码不正确，请重新输入！"));
        }
        if (PIVIPValidType < 2) {
            TDataSetQm check(nullptr, QStringLiteral("VIPKeys"));
            check.SQLGet(QStringLiteral("SELECT IdenCol FROM Khdan Where ItemBh=:P1 and (VIPKeys=:P2 or VIPKeys='')"),
                         {ValueOrZero(head().ItemBh), PasswordHash(EditVIPKeys->text())});
            // Card number and password are tested in one query, so an unknown card and a wrong
            // password end in the same message.
            if (check.RecordCount() != 1) {
                EditVIPKeys->setFocus();
                RaiseMsg(QStringLiteral("PosCheckOut06"));
            }
        }
    }
    // 2.
    DBNumEditJ_FkVIPExit(QmBtnCardOk);
    // 3. The card's line carries the amount; the window's line rules mirror it.
    if (!SQLAcc->Locate(QStringLiteral("AccType"), db::Variant(23))) {
        // The account is looked up, and its name read, before Append, so a missing account leaves
        // no half-started line behind.
        if (!SQLAccount->Locate(QStringLiteral("AccType"), db::Variant(23)))
            RaiseMsg(QStringLiteral("@储值卡结算帐户不存在！"));
        const QString name = account().ItemName.text();
        SQLAcc->Append();
        acc().AccName.set(name);
    } else {
        editing(SQLAcc);
    }
    // The amount replaces the line's former one and is not added to it. As an existing card line
    // is reused, confirming 50 and later 70 leaves one line of 70.
    acc().J_Gat.set(amount);
    SQLAcc->Post();
    RefreshPaidDisplay(false);
    // 4.
    if (auto *popup = qobject_cast<QDialog *>(m_popup))
        popup->accept();
}

// ---- scan-to-pay ------------------------------------------------------------

void TBillCheckout::prepareScanPay()
{
    const QString ckbh = SQLMaster && headerHas("Ckbh") ? head().Ckbh.text() : QString();
    // The loaded payment account is kept while Ckbh stays the same. An empty AccName forces
    // another load, so an account that was not found is looked for again at the next click.
    if (QmSPayClient->Ckbh != ckbh || QmSPayClient->AccName.isEmpty())
        LoadSPayAccount(*QmSPayClient, ckbh, Session());
}

void TBillCheckout::QmBtnSPayFormClick(QObject *)
{
    if (!SQLMaster || !SQLAcc || DBGridAcc->readOnly())
        return;
    // 1.
    if (headerHas("ISOK") && !head().ISOK.flag())
        RaiseMsg(QStringLiteral("@草稿单据不能使用移动支付！"));
    prepareScanPay();
    // 2.
    if (SQLAcc->State() != db::DataSetState::Browse)
        SQLAcc->Post();
    // 3. Ctrl resumes or refunds the line under the cursor.
    if (!(QApplication::keyboardModifiers() & Qt::ControlModifier) && !QmSPayClient->AccName.isEmpty()) {
        // A line left without an amount by an earlier attempt is taken again, so repeated clicks
        // do not pile up empty lines.
        if (hasEmptyMobileLine()) {
            SQLAcc->Locate(QStringLiteral("AccType;J_Gat"), {db::Variant(8), db::Variant(0.0)});
        } else {
            SQLAcc->Append();
            acc().AccName.set(QmSPayClient->AccName);
            SQLAcc->Post();
        }
    }
    // 4.
    const int type = acc().AccType.integer();
    // With Ctrl held, or without a loaded account, the cursor has not been moved and may stand on
    // a line of another type; then nothing opens.
    if (type != 8 && type != 9)
        return;
    ShowScanPayPopup();
    // Reached once the modal pop-up has closed. The line is dropped only if it has neither a
    // payment record nor an amount; one with a record stays, so that Ctrl can resume it later.
    QmPanelSPay->SQLPayment->SQLGet(QStringLiteral("SELECT * FROM QmPayment Where LinkGuid=:P1"),
                                    {ValueOrZero(acc().IdenGuid)});
    if (QmPanelSPay->SQLPayment->IsEmpty() && num(SQLAcc, "J_Gat") == 0) {
        SQLAcc->Delete();
        BuildAccountPickList();
    }
    RefreshPaidDisplay(false);
}

void TBillCheckout::ShowScanPayPopup()
{
    SettleOpenPaymentsOnce(Session());
    TScanPayPanel &panel = *QmPanelSPay;
    panel.Ckbh = QmSPayClient->Ckbh;
    panel.Zdrbh = headerHas("zdrbh") ? head().zdrbh.text() : Session().Locale.LoginUserID;
    TPanelPopup popup(this, &panel, QmBtnSPayForm->text());
    popup.setFont(TabSheetPay->font());
    // The pop-up stays while a query may still come or a payment is open.
    popup.CloseGuard = [&panel, &popup] { return popup.result() == QDialog::Accepted || !panel.Busy(); };
    m_popup = &popup;
    const auto back = qScopeGuard([this] { m_popup = nullptr; });
    // The line's IdenGuid ties the payment to it: QmBtnSPayFormClick searches QmPayment by the
    // same value afterwards. The amount offered is the header's open amount, so earlier settlement
    // lines are already deducted.
    panel.Open(acc().IdenGuid.text(), num(SQLMaster, "J_JEWF"));
    panel.DBEditPaycode->setFocus();
    popup.exec();
}

void TBillCheckout::scanPaid(double amount)
{
    // 5. The line takes the amount (the settlement's rules apply), and the
    // settlement is saved at once.
    editing(SQLAcc);
    acc().J_Gat.set(amount);
    SQLAcc->Post();
    RefreshPaidDisplay(false);
    if (auto *popup = qobject_cast<QDialog *>(m_popup)) {
        // Set before accept() so that CloseGuard already sees an accepted pop-up and lets it go
        // even if the panel still reports itself busy.
        popup->setResult(QDialog::Accepted);
        popup->accept();
    }
    ShowToolTips(QString(), QmPanelSPay->QmLabelPayState->text(), 4000);
    // The click is queued so that the save starts from the event loop and not inside the panel's
    // OnPaid callback, with the pop-up's exec() still on the stack. With the button as context
    // object, the call is dropped if the button is destroyed first.
    QTimer::singleShot(0, QmBtnOK, [this] { QmBtnOK->click(); });
}
