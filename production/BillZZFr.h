#pragma once

#include "documents/BillTables.h"
#include "documents/QmBillAssemblyFx.h"

class TQmBtn;

// "组装单": materials (lines) leave the material warehouse and one product
// (header) enters the product warehouse: batches × quantity per batch of
// it, at the cost of its materials per base unit. A material's quantity, and
// each of its colour/size cells, is batches × its quantity per batch.
class TBillZZ : public TQmBillAssembly
{
    Q_OBJECT
public:
    explicit TBillZZ(QWidget *owner = nullptr);

    TQmBtn *QmBtnLoadBOM = nullptr;
    TDBEditQm *DBEditLinkBomBillNo = nullptr;
    TDBEditQm *DBEditQm6 = nullptr;
    TDBEditQm *DBEditQmScpc = nullptr;
    TDBEditQm *DBEditQmScpc2 = nullptr;

    // The assembly's tables, bound when their data sets open.
    billtables::ZZ Head;
    billtables::ZZMx Lines;

    void FormShow(QObject *Sender) override;
    void SqlMasterNewRecord(db::DataSet &DataSet) override;
    void SqlMasterAfterOpen(db::DataSet &DataSet) override;
    void SqlMasterFieldChange(db::Field &Sender) override;
    void BillEventBillMasterSum(QObject *Sender) override;
    void SqlDetailAfterOpen(db::DataSet &DataSet) override;
    void SqlDetailFieldChange(db::Field &Sender) override;
    void BillEventBillGetPrice(QObject *Sender) override;
    void QmSelectBoxMasterSetTextAfter(db::Field *Sender, const QString &Text) override;
    void QmBtnSaveClick(QObject *Sender) override;
    virtual void QmBtnLoadBOMClick(QObject *Sender);
    virtual void DBEditQm6EditButtons0Click(QObject *Sender);
    virtual void DBEditQmScpcEditButtons0Click(QObject *Sender);
    virtual void DBEditQmScpc2EditButtons0Click(QObject *Sender);

protected:
    void SetupUi() override;
    double PerUnitBase() const override;
};

// The product's unit cost: the materials' cost over its base quantity.
double AssemblyUnitCost(double materialCost, double productBaseQty);
// The product quantity per batch from the materials per batch and the
// output rate in percent.
double AssemblyPerBatch(double materialsPerBatch, double rateOut);
