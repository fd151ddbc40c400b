/*
 * Supplies the supplier side to the shared opening-items form, as a static record because Side
 * returns a reference.
 */
#include "trade/Item_GysdanQcFr.h"

#include "core/QmDataSetFx.h"

TItem_GysdanQc::TItem_GysdanQc(QWidget *owner) : TItem_PartnerQcFx(owner)
{
    setWindowTitle(QStringLiteral("供应商期初应付款"));
}

const TItem_PartnerQcFx::TQcSide &TItem_GysdanQc::Side() const
{
    static const TQcSide side{"GysdanQcPartner", "GYSDANQc", "Gysdanqc", "期初应付", true, false};
    return side;
}
