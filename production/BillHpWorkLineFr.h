#pragma once

#include "documents/BillTables.h"
#include "documents/QmBillStockFr.h"

// The routing of a product: its processes in order (IdCol 1 … n), each with
// its work centre, group, rates and, for a step done outside, the supplier.
class TBillHpWorkLine : public TQmBillStock
{
    Q_OBJECT
public:
    explicit TBillHpWorkLine(QWidget *owner = nullptr);

    TDBEditQm *DBEditWorkLineName = nullptr;
    TDBEditQm *DBEditUnit = nullptr;
    TQmBtn *QmBtnMoveUp = nullptr;
    TQmBtn *QmBtnMoveDown = nullptr;
    TQmSelectBox *QmSelectWorkProc = nullptr;
    TQmSelectBox *QmSelectWorkCenter = nullptr;
    TQmSelectBox *QmSelectWorkGroup = nullptr;
    TQmSelectBox *QmSelectBoxOutSupplier = nullptr;
    // The worker of a step (alias RydanSelect), bringing his name and department.
    TQmSelectBox *QmSelectBoxWorkerBh = nullptr;

    billtables::HpWorkLine Head;
    billtables::HpWorkLineMx Lines;

    void FormCreate(QObject *Sender) override;
    void SqlMasterAfterOpen(db::DataSet &DataSet) override;
    void SqlDetailNewRecord(db::DataSet &DataSet) override;
    void SqlDetailAfterOpen(db::DataSet &DataSet) override;
    void SqlDetailFieldChange(db::Field &Sender) override;
    virtual void SqlDetailAfterDelete(db::DataSet &DataSet);
    void QmBtnSaveClick(QObject *Sender) override;
    void QmSelectBoxMasterSetTextAfter(db::Field *Sender, const QString &Text) override;
    virtual void QmBtnMoveUpClick(QObject *Sender);
    virtual void QmBtnMoveDownClick(QObject *Sender);
    virtual void QmSelectWorkProcSetTextAfter(db::Field *Sender, const QString &Text);
    virtual void QmSelectBoxOutSupplierSetTextAfter(db::Field *Sender, const QString &Text);
    virtual void QmSelectBoxWorkerBhSetTextAfter(db::Field *Sender, const QString &Text);

protected:
    void SetupUi() override;
};
