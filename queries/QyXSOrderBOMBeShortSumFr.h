#pragma once

#include "queries/QmQueryFx.h"

// The shortages of the open sales orders summed per material and issuing
// warehouse; they become purchase orders, or go one by one into the open one.
class TQyXSOrderBOMBeShortSum : public TQmQuery
{
    Q_OBJECT
public:
    explicit TQyXSOrderBOMBeShortSum(QWidget *owner = nullptr);

    TQmBtn *QmBtnJHOrderGen = nullptr;
    TQmBtn *QmBtn1 = nullptr;

    void DBGridQm1DblClick(QObject *Sender) override;
    virtual void QmBtnJHOrderGenClick(QObject *Sender);
    virtual void QmBtn1Click(QObject *Sender);

protected:
    void SetupUi() override;
};
