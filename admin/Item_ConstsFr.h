#pragma once

#include "documents/QmItemDataFx.h"

// "字符信息资源管理": the message table, one text per language for every
// message and caption key. The traditional text follows the simplified one.
class TItem_Consts : public TQmItemData
{
    Q_OBJECT
public:
    explicit TItem_Consts(QWidget *owner = nullptr);

    void SqlItemAfterOpen(TDataSetQm &DataSet) override;
    void SqlItemFieldChange(db::Field &Sender) override;
    void SqlItemAfterPost(TDataSetQm &DataSet) override;

protected:
    void SetupUi() override;
};
