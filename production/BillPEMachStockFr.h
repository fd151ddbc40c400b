#pragma once

#include "documents/BillTables.h"
#include "production/MaterialBillFx.h"


// The process outsourcing receipt: the pieces passed and rejected that a
// processor returns against the open lines of process outsourcing orders.
class TBillPEMachStock : public TMaterialBill
{
    Q_OBJECT
public:
    explicit TBillPEMachStock(QWidget *owner = nullptr);

    TQmBtn *QmBtnLinkPEMach = nullptr;

    // The receipt's tables, bound when their data sets open.
    billtables::PEMachStock Head;
    billtables::PEMachStockMx Lines;

    void SqlMasterNewRecord(db::DataSet &DataSet) override;
    void SqlMasterAfterOpen(db::DataSet &DataSet) override;
    void SqlDetailAfterOpen(db::DataSet &DataSet) override;
    void SqlDetailAfterScroll(db::DataSet &DataSet) override;
    void SqlDetailFieldChange(db::Field &Sender) override;
    virtual void QmBtnLinkPEMachClick(QObject *Sender);

    // Open order lines: all their unfinished pieces proposed as passed.
    void TakeOrderLines(TDataSetQm &rows, const Chosen &chosen);

protected:
    void SetupUi() override;
};
