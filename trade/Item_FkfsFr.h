#pragma once

#include "documents/QmItemDataFx.h"

// "结算方式": how a bill is paid, each method with the account it brings.
class TItem_Fkfs : public TQmItemData
{
    Q_OBJECT
public:
    explicit TItem_Fkfs(QWidget *owner = nullptr);

    // The accounts shared by every branch, a method's default among them.
    TDataSetQm *SqlAccount;

    void FormShow(QObject *Sender) override;
    void DBGridQm1QmSetColumnEvent(QObject *Sender) override;

protected:
    void SetupUi() override;
};
