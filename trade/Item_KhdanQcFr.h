#pragma once

#include "trade/Item_PartnerQcFx.h"

// "客户期初应收款": the customers' opening receivables, advances and deposits.
class TItem_KhdanQc : public TItem_PartnerQcFx
{
    Q_OBJECT
public:
    explicit TItem_KhdanQc(QWidget *owner = nullptr);

    void QmBtnRefreshClick(QObject *Sender) override;
    QString QmQueryExpGetWhereEx(QObject *Sender) override;

protected:
    const TQcSide &Side() const override;
};
