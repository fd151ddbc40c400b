/*
 * Sets up the transfer between two accounts: its table alias, its title and a Side with both
 * accounts, an amount and no lines.
 */
#include "trade/BillMoveMoneyFr.h"

#include "core/QmDataSetFx.h"

TBillMoveMoney::TBillMoveMoney(QWidget *owner) : TBillMoneyFx(owner)
{
    setObjectName(QStringLiteral("BillMoveMoney"));
    setWindowTitle(QStringLiteral("银行存取款"));
    SqlMaster->setQmAlias(QStringLiteral("MoveMoney"));
}

const TBillMoneyFx::TMoneySide &TBillMoveMoney::Side() const
{
    static const TMoneySide side{nullptr, "转出帐户", "转入帐户", true, "分支机构&R", false, nullptr, nullptr, false};
    return side;
}
