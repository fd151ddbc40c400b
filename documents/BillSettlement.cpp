#include "documents/BillSettlement.h"

#include "core/QmDataSetFx.h"
#include "documents/BillCheckoutFr.h"
#include "documents/QmBillStockFr.h"
#include "platform/ui/FormUtils.h"

TBillSettlement::TBillSettlement(TQmBillStock &bill)
    : SQLAcc(new TDataSetQm(&bill, QStringLiteral("SQLAcc"))),
      SqlFkfs(new TDataSetQm(&bill, QStringLiteral("SqlFkfs"))),
      m_bill(bill)
{
    SqlFkfs->SetCommandText(QStringLiteral("select * from item_fkfs"));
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

bool TBillSettlement::Settle()
{
    Window = ShowBillCheckout(&m_bill);
    return Window && Window->ModalResult() != ui::mrCancel;
}

bool TBillSettlement::WindowSaves(QObject *sender) const
{
    auto *w = qobject_cast<QWidget *>(sender);
    return w && m_bill.isAncestorOf(w) && Window && Window->isVisible();
}

void TBillSettlement::PaidByKind(double &cash, double &other) const
{
    cash = other = 0;
    if (!SQLAcc->Active())
        return;
    TDataSetQm lines(nullptr, QStringLiteral("PaidByKind"));
    lines.CloneCursor(*SQLAcc);
    for (lines.First(); !lines.Eof(); lines.Next()) {
        const int type = lines.FieldByName(QStringLiteral("AccType")).asInteger();
        if (type >= 10)
            continue;
        (type == 0 ? cash : other) += lines.FieldByName(QStringLiteral("J_Pay")).asFloat();
    }
}
