/*
 * The payables side of the account adjustment: Side() picks the supplier table and kinds 1 and 3,
 * and the supplier condition is joined to the base's own.
 */
#include "trade/BillJHAdjFr.h"

#include "core/QmDataSetFx.h"
#include "trade/MoneyLists.h"

TBillJHAdj::TBillJHAdj(QWidget *owner) : TBillAccAdjFx(owner)
{
    setObjectName(QStringLiteral("BillJHAdj"));
    setWindowTitle(QStringLiteral("应付款调整"));
}

const TBillAccAdjFx::TAdjSide &TBillJHAdj::Side() const
{
    static const TAdjSide side{"JHAdj", Partner::Supplier, nullptr, "1,3"};
    return side;
}

QString TBillJHAdj::QmSelectBoxMasterGetWhereEx(QObject *Sender)
{
    return JoinConditions(QStringLiteral("GysdanEx.ItemType<=1"), TBillAccAdjFx::QmSelectBoxMasterGetWhereEx(Sender));
}
