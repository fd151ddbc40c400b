/*
 * The internal loan bill is a money bill with its own tables: the constructor names them, and
 * Side() hands the base class fixed captions and switches.
 */
#include "trade/BillAcBorrowPayFr.h"

#include "core/QmDataSetFx.h"

TBillAcBorrowPay::TBillAcBorrowPay(QWidget *owner) : TBillMoneyFx(owner)
{
    setObjectName(QStringLiteral("BillAcBorrowPay"));
    setWindowTitle(QStringLiteral("内部借款单"));
    SqlMaster->setQmAlias(QStringLiteral("AcBorrowPay"));
    SqlDetail->setQmAlias(QStringLiteral("AcBorrowPayMx"));
}

const TBillMoneyFx::TMoneySide &TBillAcBorrowPay::Side() const
{
    static const TMoneySide side{"收款方式", "借出帐户", nullptr, true, "分支机构&R", false, nullptr, nullptr, false};
    return side;
}
