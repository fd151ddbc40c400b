#pragma once

#include "documents/QmItemDataFx.h"

// "操作日志": the operation log as a list. Its delete button clears every
// entry the list shows under its present conditions at once, and the
// clearing itself is logged.
class TItem_SysLog : public TQmItemData
{
    Q_OBJECT
public:
    explicit TItem_SysLog(QWidget *owner = nullptr);

    void FormCreate(QObject *Sender) override;
    void SqlItemAfterScroll(TDataSetQm &DataSet) override;
    void QmEventUpdateState(QObject *Sender) override;
    void QmBtnDeleteClick(QObject *Sender) override;

protected:
    void SetupUi() override;
};
