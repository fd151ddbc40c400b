#pragma once

#include "platform/report/ReportEngine.h"
#include "documents/BillTables.h"
#include "production/MaterialBillFx.h"

class QAction;
class QLabel;
class TDBCheckBoxQm;
class TDBDateTimeEditQm;
class TDBEditQm;
class TDataSourceQm;
class TDBGridQm;
class TPageControlQm;
class TQmSelectBox;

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
    ~TBillCsMachining() override;

    TDataSetQm *SqlDetailMx = nullptr;
    billtables::CsMachining Head;
    billtables::CsMachiningMx Lines;
    // Whether the line's goods are kept by serial number, joined from the goods.
    fields::Flag LineIsSerial{"ISSil"};
    // The planned materials' columns, bound when they open.
    billtables::CsMachiningMx2 Materials;
    TDataSourceQm *DataSourceDetailMx = nullptr;
    TPageControlQm *PageControl2 = nullptr;
    QWidget *TabSheet3 = nullptr;
    QWidget *TabSheet4 = nullptr;
    TDBGridQm *DBGridMx2 = nullptr;
    TQmBtn *QmBtnLinkOrder = nullptr;
    TQmBtn *QmBtnLinkPDMach = nullptr;
    QLabel *QmLabelStateEx = nullptr;
    QLabel *LabelEdit6 = nullptr;
    TDBDateTimeEditQm *DBDATETimeEditQm3 = nullptr;
    TDBEditQm *DBEditQm1 = nullptr;
    TDBCheckBoxQm *DBCheckBoxIsSendOut = nullptr;
    TQmSelectBox *QmSelectBoxHpbh = nullptr;

    void SqlMasterAfterOpen(db::DataSet &DataSet) override;
    void SqlMasterNewRecord(db::DataSet &DataSet) override;
    void SqlDetailAfterOpen(db::DataSet &DataSet) override;
    void SqlDetailNewRecord(db::DataSet &DataSet) override;
    void SqlDetailFieldChange(db::Field &Sender) override;
    void SqlRagNewRecord(db::DataSet &DataSet) override;
    void SqlRagBeforePost(db::DataSet &DataSet) override;
    void SqlRagCrossQmRagEditGetColorSize(const QString &ColorGroup, const QString &SizeGroup) override;
    void BillEventBillGetPrice(QObject *Sender) override;
    void QmSelectBoxDetailSetTextAfter(db::Field &Sender, const QString &Text) override;
    void QmEventUpdateState(QObject *Sender) override;
    void QmBtnDeleteClick(QObject *Sender) override;
    void QmEventReportLoadAfter(QObject *Sender) override;
    void DBGridQm1GetCellParams(int Column, db::Field *Field, grid::CellParams &Params) override;
    virtual void SqlDetailBeforePost(db::DataSet &DataSet);
    virtual void SqlDetailMxNewRecord(db::DataSet &DataSet);
    virtual void SqlDetailMxFieldChange(db::Field &Sender);
    virtual void QmBtnLinkOrderClick(QObject *Sender);
    virtual void QmBtnLinkPDMachClick(QObject *Sender);
    // The header's delivery date to every product line.
    virtual void LabelEdit6Click(QObject *Sender);
    // The issuing warehouse from the warehouse tree.
    virtual void DBEditQm1EditButtons0Click(QObject *Sender);
    // The OK path of that tree: the header's issuing warehouse and every
    // material line's warehouse with it; an empty key changes nothing.
    void SetIssuingWarehouse(const QString &key);
    // A material's article typed or picked: its unit, cost and goods columns.
    virtual void QmSelectBoxHpbhSetTextAfter(db::Field *Sender, const QString &Text);
    void TakeMaterialGoods(const db::DataSet &goods);
    // Unfinished task lines as product lines.
    void TakeTaskLines(TDataSetQm &rows, const Chosen &chosen);

    // Plan lines with what is neither outsourced, in production nor assembled.
    void TakePlanLines(TDataSetQm &rows, const Chosen &chosen);
    // The current product line's materials from its product's default bill.
    void LoadMaterials();

protected:
    void SetupUi() override;

private:
    void keepOpenQuantities();
    void rescaleMaterials();
    void showSendOut();
    bool m_materialChanging = false;
    // The materials as the print templates know them.
    report::ReportDataLink m_materialsForReport;
};
