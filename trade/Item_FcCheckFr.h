#pragma once

#include "documents/QmItemDataFx.h"

// "支票管理": the cheques received from customers and given to suppliers.
class TItem_FcCheck : public TQmItemData
{
    Q_OBJECT
public:
    explicit TItem_FcCheck(QWidget *owner = nullptr);

    void SqlItemNewRecord(TDataSetQm &DataSet) override;
    void DBGridQm1QmSetColumnEvent(QObject *Sender) override;
    // The partner or the staff member of the current cheque, picked.
    virtual void DBGridQm1ColumnsGYSMASTEREditButtonClick(QObject *Sender, const QString &FieldName);

protected:
    void SetupUi() override;
};
