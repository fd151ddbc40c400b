#pragma once

#include "documents/QmItemDataFx.h"

// "优惠券": the coupons (table QmCoupon), made in numbered runs and changed
// all at once through the batch dialog.
class TQmCoupon : public TQmItemData
{
    Q_OBJECT
public:
    explicit TQmCoupon(QWidget *owner = nullptr);

    TQmBtn *QmBtnGen = nullptr;
    TQmBtn *QmBtnBat = nullptr;

protected:
    void SetupUi() override;
};
