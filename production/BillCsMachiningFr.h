#pragma once

#include "production/MaterialBillFx.h"

class QAction;
class TDataSourceQm;
class TDBGridQm;
class TPageControlQm;

// The outsourcing order: products ordered from an outside processor, each
// product line with its planned materials (a third, nested dataset saved in
// the same apply), filled from the product's default bill of materials when
// the product is entered and rescaled with the product's quantity. Receipts
// count the products back, requisitions draw the materials.
class TBillCsMachining : public TMaterialBill
{
    Q_OBJECT
public:
    explicit TBillCsMachining(QWidget *owner = nullptr);

    TDataSetQm *SqlDetailMx = nullptr;
    TDataSourceQm *DataSourceDetailMx = nullptr;
    TPageControlQm *PageControl2 = nullptr;
    QWidget *TabSheet3 = nullptr;
    QWidget *TabSheet4 = nullptr;
    TDBGridQm *DBGridMx2 = nullptr;
    TQmBtn *QmBtnLinkOrder = nullptr;
    QLabel *QmLabelStateEx = nullptr;

    void SqlMasterNewRecord(db::DataSet &DataSet) override;
    void SqlDetailNewRecord(db::DataSet &DataSet) override;
    void SqlDetailFieldChange(db::Field &Sender) override;
    void SqlRagNewRecord(db::DataSet &DataSet) override;
    void SqlRagBeforePost(db::DataSet &DataSet) override;
    void SqlRagCrossQmRagEditGetColorSize(const QString &ColorGroup, const QString &SizeGroup) override;
    void BillEventBillGetPrice(QObject *Sender) override;
    void QmSelectBoxDetailSetTextAfter(db::Field &Sender, const QString &Text) override;
    void QmEventUpdateState(QObject *Sender) override;
    void QmBtnDeleteClick(QObject *Sender) override;
    void DBGridQm1GetCellParams(int Column, db::Field *Field, grid::CellParams &Params) override;
    virtual void SqlDetailBeforePost(db::DataSet &DataSet);
    virtual void SqlDetailMxNewRecord(db::DataSet &DataSet);
    virtual void SqlDetailMxFieldChange(db::Field &Sender);
    virtual void QmBtnLinkOrderClick(QObject *Sender);

    // Plan lines with what is neither outsourced, in production nor assembled.
    void TakePlanLines(TDataSetQm &rows, const Chosen &chosen);
    // The current product line's materials from its product's default bill.
    void LoadMaterials();

protected:
    void SetupUi() override;

private:
    void keepOpenQuantities();
    void rescaleMaterials();
    bool m_materialChanging = false;
};
