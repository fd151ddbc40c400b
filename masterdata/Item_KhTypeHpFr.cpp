/*
 * Sets goods prices per customer category. A new row is refused until a category is chosen, then
 * takes the category from the search bar; picked goods fill in the base unit and price, and a
 * later unit change reads the price again.
 */
#include "masterdata/Item_KhTypeHpFr.h"

#include "components/edits/DBEditQm.h"
#include "core/QmDataSetFx.h"
#include "core/QmFieldSetup.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsText.h"
#include "platform/db/FieldValues.h"

TItem_KhTypeHP::TItem_KhTypeHP(QWidget *owner) : TQmItemGoodsPrice(owner)
{
    setWindowTitle(QStringLiteral("货品属性设置(按客户类别)"));
    // The units are those of the goods picked last, not of the current row.
    UnitsFollowScroll = false;
}

void TItem_KhTypeHP::SetupUi()
{
    TQmItemGoodsPrice::SetupUi();
    SqlItem->setQmAlias(QStringLiteral("HPKhType"));
}

void TItem_KhTypeHP::SqlItemNewRecord(TDataSetQm &DataSet)
{
    // 1
    if (DBEditLbType->text().trimmed().isEmpty() || STypeValue.isEmpty())
        RaiseMsg(QStringLiteral("@请先选择要设置的客户类别!"));
    // 2
    TQmItemGoodsPrice::SqlItemNewRecord(DataSet);
    Price.LbType_Kh.set(STypeValue);
    Price.LbType_KhText.set(DBEditLbType->text());
}

void TItem_KhTypeHP::GoodsPicked(TDataSetQm &Goods)
{
    // 1
    goodsfields::GoodsByUnit picked;
    picked.Bind(Goods);
    Price.HpUnitName.setValue(picked.HpUnit.value());
    Price.D_SJ.setValue(picked.D_SJ0.value());
    // 2
    FieldLinkValue(*SqlItem, QStringLiteral("Hpbh"), QString(), &Goods, QString());
    // A typed code finds the goods' common packing unit: the price is that of the base unit the row names.
    if (!SameText(fields::text(Goods, "UnitName"), fields::text(Goods, "HpUnit")))
        unitPrice();
}

QString TItem_KhTypeHP::UnitPickListSQL(TVarArray &Params) const
{
    Params = {fields::text(*SqlItem, "Hpbh")};
    return QStringLiteral("SELECT Hpbh,UnitName From HpdanEx Where hpbh=:P1");
}

void TItem_KhTypeHP::SqlItemFieldChange(db::Field &Sender)
{
    TQmItemGoodsPrice::SqlItemFieldChange(Sender);
    if (SameText(Sender.fieldName(), QStringLiteral("HpUnitName")))
        unitPrice();
}

void TItem_KhTypeHP::unitPrice()
{
    TDataSetQm unit(nullptr, QStringLiteral("SQLGoodsUnit"));
    // An unknown unit leaves the current price in place. The data set is local and ends with the
    // call.
    if (ReadGoodsUnit(QStringLiteral("SELECT Hpbh, D_SJ0 From HpdanEx Where hpbh =:P1 and UnitName=:P2"), &unit)) {
        goodsfields::GoodsByUnit prices;
        prices.Bind(unit);
        Price.D_SJ.setValue(prices.D_SJ0.value());
    }
}
