/*
 * Supplies the customer side of the account adjustment: the base form asks Side() for its
 * settings, and the partner picker's filter gains the session's customer condition.
 */
#include "trade/BillXSAdjFr.h"

#include "core/QmDataSetFx.h"
#include "trade/MoneyLists.h"

TBillXsAdj::TBillXsAdj(QWidget *owner) : TBillAccAdjFx(owner)
{
    setObjectName(QStringLiteral("BillXSAdj"));
    setWindowTitle(QStringLiteral("应收款调整"));
}

const TBillAccAdjFx::TAdjSide &TBillXsAdj::Side() const
{
    // Static because the caller receives a reference that must outlive the call.
    static const TAdjSide side{"XSAdj", Partner::Customer, "客户&G", "0,3"};
    return side;
}

QString TBillXsAdj::QmSelectBoxMasterGetWhereEx(QObject *Sender)
{
    return JoinConditions(TBillAccAdjFx::QmSelectBoxMasterGetWhereEx(Sender), CustomerPartnerCondition(Session()));
}
