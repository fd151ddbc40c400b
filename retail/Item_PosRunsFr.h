#pragma once

#include "documents/QmItemDataFx.h"

// "班次资料": the cashiers' shifts, one PosRuns row each, edited in the list.
class TItem_PosRuns : public TQmItemData
{
    Q_OBJECT
public:
    explicit TItem_PosRuns(QWidget *owner = nullptr);

protected:
    void SetupUi() override;
};
