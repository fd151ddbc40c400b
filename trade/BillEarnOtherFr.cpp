/*
 * The other income bill is a money bill with its own tables: the constructor names them, and
 * Side() gives the base class its captions, category and switches.
 */
#include "trade/BillEarnOtherFr.h"

#include "core/QmDataSetFx.h"

TBillEarnOther::TBillEarnOther(QWidget *owner) : TBillMoneyFx(owner)
{
    setObjectName(QStringLiteral("BillEarnOther"));
    setWindowTitle(QStringLiteral("其它收入"));
    SqlMaster->setQmAlias(QStringLiteral("EarnOther"));
    SqlDetail->setQmAlias(QStringLiteral("EarnOtherMx"));
}

const TBillMoneyFx::TMoneySide &TBillEarnOther::Side() const
{
    static const TMoneySide side{"收款方式", "收款帐户", nullptr, false, "收入分店&R", true, "收入类", "DeEarnOtherFkfs", true};
    return side;
}
