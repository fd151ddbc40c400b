#pragma once

#include "documents/BillTables.h"
#include "trade/BillXSOrderFr.h"

// The distribution requisition order: a sales order to a branch of the
// distribution network, whose code is also the warehouse that receives the
// goods; it can fill itself from the branch's stock limits.
class TBillPSRequisition : public TBillXSOrder
{
    Q_OBJECT
public:
    explicit TBillPSRequisition(QWidget *owner = nullptr);

    TQmBtn *QmBtnAuto = nullptr;

    // The requisition's own columns of its sales-order tables.
    billtables::XSOrder Order;
    billtables::XSOrderMx OrderLines;
    billtables::XSOrderRag OrderRag;

    void FormCreate(QObject *Sender) override;
    void SqlMasterAfterOpen(db::DataSet &DataSet) override;
    void SqlDetailAfterOpen(db::DataSet &DataSet) override;
    void SqlRagAfterOpen(db::DataSet &DataSet) override;
    bool PartnersAreBranches() const override { return true; }
    void SqlMasterNewRecord(db::DataSet &DataSet) override;
    void QmSelectBoxMasterSetTextAfter(db::Field *Sender, const QString &Text) override;
    void SqlDetailNewRecord(db::DataSet &DataSet) override;
    void SqlRagNewRecord(db::DataSet &DataSet) override;
    QString QmSelectBoxMasterGetWhereEx(QObject *Sender) override;
    QString QmQueryExpGetWhereEx(QObject *Sender) override;
    virtual void QmBtnAutoClick(QObject *Sender);

    // Lines for the goods of the branch below their lower stock limit, up to
    // the upper limit; with WithoutStock also for goods the shipping
    // warehouse lacks, else never more than it holds. Goods already on the
    // bill stay as they are. Returns the lines added.
    int Replenish(bool withoutStock);

protected:
    void SetupUi() override;
    bool UsesDefaultCustomer() const override { return false; }
};
