/*
 * Runs one scan payment as a modal dialog around a scan-pay panel. ShowUniPay hands over the bill
 * header, the account line and the amount before ShowModal, because FormShow reads them to load
 * the payment account and open the panel. The panel answers through two callbacks: paid() stores
 * the amount and ends with mrOk, escape ends with mrCancel. The caller gets true only for mrOk.
 */
#include "retail/QmUniPayFr.h"

#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmPubUtils.h"
#include "core/QmSPayApi.h"
#include "core/QmSession.h"
#include "core/QmVCLUtils.h"
#include "documents/ScanPayPanel.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/MessageBox.h"
#include "retail/RetailTables.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QLabel>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

TQmUniPay::TQmUniPay(QWidget *owner) : TQmForm(owner)
{
    setObjectName(QStringLiteral("QmUniPay"));
    setWindowTitle(QStringLiteral("移动支付"));
    FormStyle = fsNormal;
    BorderStyle = bsDialog;
    Position = poScreenCenter;
    resize(420, 260);
}

void TQmUniPay::SetupUi()
{
    auto *root = new QVBoxLayout(this);
    QmPanelSPay = new TScanPayPanel(this);
    root->addWidget(QmPanelSPay);
    QmPanelSPay->OnPaid = [this](double amount) { paid(amount); };
    QmPanelSPay->OnEscape = [this] { SetModalResult(ui::mrCancel); };
}

void TQmUniPay::FormShow(QObject *Sender)
{
    TQmForm::FormShow(Sender);
    SettleOpenPaymentsOnce(Session());
    // The bill's warehouse and maker where its header has them.
    fields::Text ckbhOfBill{"Ckbh"}, makerOfBill{"zdrbh"};
    fields::Guid account{"IdenGuid"};
    if (SQLMaster) {
        ckbhOfBill.bind(*SQLMaster);
        makerOfBill.bind(*SQLMaster);
    }
    if (SQLAcc)
        account.bind(*SQLAcc);
    // No header, or a header without the column, leaves the warehouse code empty; the maker then
    // falls back to the logged-in user.
    const QString ckbh = ckbhOfBill ? ValueOrZero(ckbhOfBill).toString() : QString();
    LoadSPayAccount(*QmSPayClient, ckbh, Session());
    QmPanelSPay->Ckbh = ckbh;
    QmPanelSPay->Zdrbh = makerOfBill ? ValueOrZero(makerOfBill).toString() : Session().Locale.LoginUserID;
    QmPanelSPay->Open(SQLAcc ? ValueOrZero(account).toString() : QString(), JAmt);
    QmPanelSPay->DBEditPaycode->setFocus();
}

void TQmUniPay::paid(double amount)
{
    // The amount is stored only when header and account line both have J_Gat; otherwise the dialog
    // still ends with mrOk and the line stays untouched.
    if (SQLMaster && SQLMaster->FindField(QStringLiteral("J_Gat")) && SQLAcc && SQLAcc->FindField(QStringLiteral("J_Gat"))) {
        // Edit is called only from Browse, so a line already being edited or inserted keeps its
        // pending values, and Post saves them together with the amount.
        if (SQLAcc->State() == db::DataSetState::Browse)
            SQLAcc->Edit();
        SQLAcc->SetFieldValue(QStringLiteral("J_Gat"), amount);
        SQLAcc->Post();
    }
    ShowToolTips(QString(), QmPanelSPay->QmLabelPayState->text(), 4000);
    SetModalResult(ui::mrOk);
}

// A payment under way keeps the dialog open.
void TQmUniPay::closeEvent(QCloseEvent *event)
{
    // The running timer marks the payment under way. mrOk is let through because paid() may close
    // the dialog while the timer is still active.
    if (QmPanelSPay && QmPanelSPay->SPayTimer->isActive() && ModalResult() != ui::mrOk) {
        event->ignore();
        return;
    }
    TQmForm::closeEvent(event);
}

bool ShowUniPay(TDataSetQm *SQLMaster, TDataSetQm *SQLAcc, double JAmt)
{
    auto *dialog = CreateForm(new TQmUniPay(QApplication::activeWindow()));
    // The guard runs after the return value has been computed, so the modal result is read before
    // the dialog is freed.
    const auto free = qScopeGuard([dialog] { dialog->Free(); });
    dialog->SQLMaster = SQLMaster;
    dialog->SQLAcc = SQLAcc;
    dialog->JAmt = JAmt;
    return dialog->ShowModal() == ui::mrOk;
}
