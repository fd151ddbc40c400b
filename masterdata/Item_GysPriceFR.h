#pragma once

#include "masterdata/QmItemGoodsPriceFx.h"

// The agreed purchase prices of a supplier (table Price_Gys); the unit comes
// only from the goods picked.
class TItem_GysPrice : public TQmItemPartnerPrice
{
    Q_OBJECT
public:
    explicit TItem_GysPrice(QWidget *owner = nullptr);

protected:
    void SetupUi() override;
    void GoodsPicked(TDataSetQm &Goods) override;
    QString UnitPickListSQL(TVarArray &Params) const override;
    const TPartnerSide &Side() const override;
};
