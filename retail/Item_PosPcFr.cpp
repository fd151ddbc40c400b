/*
 * Lists the Pospc rows in the inherited item form, leaving out the one whose Psname is
 * ALLMACHINESET.
 */
#include "retail/Item_PosPcFr.h"

#include "core/QmDataSetFx.h"

Titem_PosPc::Titem_PosPc(QWidget *owner) : TQmItemData(owner)
{
    setWindowTitle(QStringLiteral("POS机管理"));
}

void Titem_PosPc::SetupUi()
{
    TQmItemData::SetupUi();
    SqlItem->setQmAlias(QStringLiteral("PosPc"));
    SqlItem->setCommandSQL(QStringLiteral("select * from Pospc WHERE Psname<> 'ALLMACHINESET'"));
}
