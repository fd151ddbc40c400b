#pragma once

#include "documents/QmItemDataFx.h"

// "POS机管理": the registers, one POSPC row each; the row of every register's
// defaults is edited in the POS settings, not here.
class Titem_PosPc : public TQmItemData
{
    Q_OBJECT
public:
    explicit Titem_PosPc(QWidget *owner = nullptr);

protected:
    void SetupUi() override;
};
