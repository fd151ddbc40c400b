/*
 * Lists the member card types in a read-only grid and names the editor class that changes them.
 */
#include "retail/Item_KhVipCardTypeFr.h"

#include "components/grid/DBGridQm.h"
#include "core/QmDataSetFx.h"
#include "core/QmFormClasses.h"
#include "retail/Item_KhVipCardTypeEditFr.h"

TItem_KhVipCardType::TItem_KhVipCardType(QWidget *owner) : TQmItemData(owner)
{
    setWindowTitle(QStringLiteral("会员类型"));
    // Static because FItemEditClass keeps a pointer to it, which must stay valid after the
    // constructor.
    static const TFormClass edit = FormClassOf<TItem_KhVipCardTypeEdit>();
    FItemEditClass = &edit;
}

void TItem_KhVipCardType::SetupUi()
{
    TQmItemData::SetupUi();
    SqlItem->setQmAlias(QStringLiteral("KhVipCardType"));
    SqlItem->setCommandSQL(QStringLiteral("Select * From KhVipCardType"));
    DBGridQm1->setReadOnlyDe(true);
}
