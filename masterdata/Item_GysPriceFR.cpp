/*
 * Sets up the shared partner price form for suppliers: its title, its dataset alias, its texts and
 * queries through Side, and how the unit is filled. Picking goods copies the unit into the price
 * row, and since UnitTyping is Never the unit is not meant to be typed.
 */
#include "masterdata/Item_GysPriceFR.h"

#include "core/QmDataSetFx.h"
#include "core/QmFieldSetup.h"
#include "core/QmPubUtilsText.h"
#include "platform/db/FieldValues.h"

TItem_GysPrice::TItem_GysPrice(QWidget *owner) : TQmItemPartnerPrice(owner)
{
    setWindowTitle(QStringLiteral("采购价格跟踪"));
    UnitTyping = TUnitTyping::Never;
}

void TItem_GysPrice::SetupUi()
{
    TQmItemPartnerPrice::SetupUi();
    SqlItem->setQmAlias(QStringLiteral("Price_Gys"));
}

const TQmItemPartnerPrice::TPartnerSide &TItem_GysPrice::Side() const
{
    // Built once on first use and kept until the program ends, so the returned reference stays
    // valid for each caller.
    static const TPartnerSide side{"请先选择要设置价格的供应商", "请先选择要设置价格资料的供应商！", "GysdanEx",
                                   "GysdanSelect", "Select * From GysdanEx Where Itembh=:P1",
                                   "GysdanEx.*;GysdanEx.*", true, false};
    return side;
}

void TItem_GysPrice::GoodsPicked(TDataSetQm &Goods)
{
    goodsfields::GoodsByUnit picked;
    picked.Bind(Goods);
    // The unit is read from the picked goods row through the binding above and set before the
    // goods number is linked.
    Price.HpUnitName.setValue(picked.HpUnit.value());
    FieldLinkValue(*SqlItem, QStringLiteral("Hpbh"), QString(), &Goods, QString());
}

QString TItem_GysPrice::UnitPickListSQL(TVarArray &) const
{
    // The Hpbh of the current row goes into the text as a quoted literal, which is why the
    // parameter array is left untouched.
    return QStringLiteral("Select hpbh,UnitName From HpdanEx  Where hpbh=") + SQLQuote(fields::text(*SqlItem, "Hpbh"));
}
