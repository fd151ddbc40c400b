/*
 * Points the inherited item form at the PosRuns table and loads its rows without a filter.
 */
#include "retail/Item_PosRunsFr.h"

#include "core/QmDataSetFx.h"

TItem_PosRuns::TItem_PosRuns(QWidget *owner) : TQmItemData(owner)
{
    setWindowTitle(QStringLiteral("班次资料"));
}

void TItem_PosRuns::SetupUi()
{
    TQmItemData::SetupUi();
    SqlItem->setQmAlias(QStringLiteral("PosRuns"));
    SqlItem->setCommandSQL(QStringLiteral("SELECT * FROM PosRuns"));
}
