#pragma once

#include "masterdata/QmItemGoodsPriceFx.h"

// The sale price and other goods attributes per customer category (alias
// "HPKhType"): the category is chosen with the search bar's category
// filter, then goods are added to it.
class TItem_KhTypeHP : public TQmItemGoodsPrice
{
    Q_OBJECT
public:
    explicit TItem_KhTypeHP(QWidget *owner = nullptr);

    void SqlItemNewRecord(TDataSetQm &DataSet) override;
    void SqlItemFieldChange(db::Field &Sender) override;

protected:
    void SetupUi() override;
    void GoodsPicked(TDataSetQm &Goods) override;
    QString UnitPickListSQL(TVarArray &Params) const override;

private:
    // The retail price of the row's goods unit.
    void unitPrice();
};
