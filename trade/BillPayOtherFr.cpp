/*
 * Configures the TBillMoneyFx bill as 其它支出 through two table aliases and Side().
 */
#include "trade/BillPayOtherFr.h"

#include "core/QmDataSetFx.h"

TBillPayOther::TBillPayOther(QWidget *owner) : TBillMoneyFx(owner)
{
    setObjectName(QStringLiteral("BillPayOther"));
    setWindowTitle(QStringLiteral("其它支出"));
    SqlMaster->setQmAlias(QStringLiteral("PayOther"));
    SqlDetail->setQmAlias(QStringLiteral("PayOtherMx"));
}

const TBillMoneyFx::TMoneySide &TBillPayOther::Side() const
{
    // Static, because the reference handed out must outlive this call.
    static const TMoneySide side{"付款方式", "付款帐户", nullptr, false, "支出分店&R", true, "支出类", "DePayOtherFkfs", true};
    return side;
}
