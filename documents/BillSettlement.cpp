/*
 * Handles the payment side of a bill: its account lines and payment methods, the checkout window,
 * and the paid and open amounts in the header. The lines follow the bill's master dataset through
 * BillGuid. Settle and the deposit click share one checkout window, kept in Window and deleted
 * with this object. A deposit on a new or changed bill is routed through the bill's save first.
 */
#include "documents/BillSettlement.h"

#include "core/QmDataSetFx.h"
#include "documents/BillCheckoutFr.h"
#include "documents/QmBillStockFr.h"
#include "components/buttons/QmBtn.h"
#include "core/QmAccountOption.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsNum.h"
#include "core/QmFormEvent.h"
#include "core/SharedLists.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/FormUtils.h"

#include <QCheckBox>

#include <algorithm>

// Keeps a reference to the bill, which must outlive this object and must already have its
// SqlMaster.
TBillSettlement::TBillSettlement(TQmBillStock &bill)
    : SQLAcc(new TDataSetQm(&bill, QStringLiteral("SQLAcc"))),
      SqlFkfs(new TDataSetQm(&bill, QStringLiteral("SqlFkfs"))),
      m_bill(bill)
{
    SqlFkfs->SetCommandText(QStringLiteral("select * from item_fkfs"));
    // The inner join supplies AccType for PaidByKind; a line whose AccName has no match in
    // Item_Account is not returned.
    SQLAcc->SetCommandText(QStringLiteral("SELECT BillAcc.*, Item_Account.AccType FROM BillAcc INNER JOIN Item_Account ON "
                                          "BillAcc.AccName=Item_Account.ItemName Where BillAcc.BillGuid=:IdenGuid"));
    SQLAcc->setQmAlias(QStringLiteral("BillAcc"));
    SQLAcc->setQmMasterKeyField(QStringLiteral("BillGuid"));
    SQLAcc->setQmParentDataSet(bill.SqlMaster);
    SQLAcc->AfterOpen = [this](db::DataSet &) {
        if (SQLAcc->FindField(QStringLiteral("IdenCol")))
            SQLAcc->setIndexFieldNames(QStringLiteral("IdenCol"));
    };
    // A line is posted with its bill.
    SQLAcc->OnNewRecord = [this](db::DataSet &) {
        if (db::Field *f = SQLAcc->FindField(QStringLiteral("PayType")))
            f->setValue(0);
        if (db::Field *ok = m_bill.SqlMaster->FindField(QStringLiteral("ISOK")))
            if (db::Field *f = SQLAcc->FindField(QStringLiteral("ISOK")))
                f->setValue(ok->value());
    };
}

TBillSettlement::~TBillSettlement()
{
    if (Window) {
        Window->Release(&m_bill);
        delete Window.data();
    }
}

void TBillSettlement::OpenMethods()
{
    // Takes over the rows of the shared list when it is loaded and queries the table only
    // otherwise.
    if (const TDataSetQm *shared = TSharedLists().PaymentMethods(); shared && shared->Active())
        SqlFkfs->SetData(shared->Data());
    else
        SqlFkfs->Open();
}

bool TBillSettlement::Settle()
{
    Window = ShowBillCheckout(&m_bill, Window, &Window);
    return Window && Window->ModalResult() != ui::mrCancel;
}

bool TBillSettlement::WindowSaves(QObject *sender) const
{
    auto *w = qobject_cast<QWidget *>(sender);
    // isAncestorOf is false for the bill itself and for widgets in another top-level window, so
    // only a sender inside the bill's own window counts.
    return w && m_bill.isAncestorOf(w) && Window && Window->isVisible();
}

void TBillSettlement::PaidByKind(double &cash, double &other) const
{
    cash = other = 0;
    if (!SQLAcc->Active())
        return;
    // The stored lines, read where they lie: the cursor is the window's.
    const AccCols &A = m_acc.of(*SQLAcc);
    const int type = A.AccType->index();
    const int pay = A.J_Pay->index();
    for (int pos = 0; pos < SQLAcc->RecordCount(); ++pos) {
        const db::Bookmark line = SQLAcc->BookmarkAt(pos);
        // Kind 0 is cash, 10 and above are left out, the rest is other: lines of 50 (kind 0), 30
        // (kind 2) and 20 (kind 10) give cash 50 and other 30.
        const int kind = SQLAcc->valueAt(line, type).toInt();
        if (kind >= 10)
            continue;
        (kind == 0 ? cash : other) += SQLAcc->valueAt(line, pay).toDouble();
    }
}

void TBillSettlement::ReadShowOnSave()
{
    ShowOnSave = m_bill.Session().OptionBool(m_bill.Name() + QStringLiteral("_ShowPosCheckOut"), m_bill.Session().Locale.LoginUserID);
}

void TBillSettlement::DepositClick(QObject *sender, TQmBtn *button)
{
    // Passes the deposit button on as the save's sender, which lets DepositBeforeSave recognise
    // it.
    if (sender == button && (m_bill.HeaderIsNewRow() || m_bill.QmBillCheckChang())) {
        m_bill.QmBtnSaveClick(button);
        return;
    }
    if (!m_bill.QmBtnSave->isEnabled())
        return;
    Window = ShowBillCheckout(&m_bill, Window, &Window);
    if (Window)
        ShowOnSave = Window->DBCheckBoxPosCash->isChecked();
    if (sender == button)
        m_bill.QmEvent->UpdateState(button);
}

void TBillSettlement::DepositBeforeSave(QObject *sender, TQmBtn *button)
{
    if (!button || (!ShowOnSave && sender != button))
        return;
    // Sends the save button as sender, so DepositClick goes straight to the window instead of
    // starting another save.
    DepositClick(m_bill.QmBtnSave, button);
    if (Window && Window->ModalResult() == ui::mrCancel)
        throw ui::EAbort();
}

void TBillSettlement::SumDeposit()
{
    TDataSetQm &M = *m_bill.SqlMaster;
    const DepositCols &H = m_deposit.of(M);
    db::Field &paid = *H.J_JEFK;
    const db::Field &pay = *H.J_FkJEPay;
    double a = pay.asFloat();
    // Swaps this bill's stored payment for the new one, working from old values so repeated calls
    // do not add up: paid 100 with payment 30 changed to 50 gives 120.
    if (!m_bill.HeaderIsNewRow())
        a += paid.oldValue().toDouble() - pay.oldValue().toDouble();
    // An overpaid bill has 0 open, never a negative amount.
    const double open = std::max(0.0, RoundDec(ValueOrZero(H.J_JEHSSUM).toDouble() - a, 2));
    // Leaves before Edit, so an unchanged header is not put into edit state.
    if (paid.asFloat() == a && ValueOrZero(H.J_JEWF).toDouble() == open)
        return;
    if (M.State() == db::DataSetState::Browse)
        M.Edit();
    if (paid.asFloat() != a)
        paid.setValue(a);
    if (ValueOrZero(H.J_JEWF).toDouble() != open)
        H.J_JEWF.set(open);
}
