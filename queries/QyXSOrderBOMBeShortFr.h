#pragma once

#include "queries/QmQueryFx.h"

// The materials each open sales-order line lacks by its product's bill of
// materials, with the stock of the current material per warehouse below;
// the shortages become purchase orders, one per main supplier and warehouse.
class TQyXSOrderBOMBeShort : public TQmQuery
{
    Q_OBJECT
public:
    explicit TQyXSOrderBOMBeShort(QWidget *owner = nullptr);

    TQmBtn *QmBtnJHOrderGen = nullptr;
    QCheckBox *DBCheckBoxRound = nullptr;
    TDataSetQm *SqlInv = nullptr;
    TDBGridQm *DBGridInv = nullptr;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void SqlQmQueryAfterScroll(TDataSetQm &DataSet) override;
    virtual void QmBtnJHOrderGenClick(QObject *Sender);

protected:
    void SetupUi() override;
};
