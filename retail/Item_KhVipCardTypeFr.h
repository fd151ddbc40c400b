#pragma once

#include "documents/QmItemDataFx.h"

// "会员类型": the member card types (table KhVipCardType), read in the grid
// and edited one at a time in TItem_KhVipCardTypeEdit.
class TItem_KhVipCardType : public TQmItemData
{
    Q_OBJECT
public:
    explicit TItem_KhVipCardType(QWidget *owner = nullptr);

protected:
    void SetupUi() override;
};
