#pragma once

#include "documents/BillTables.h"
#include "production/MaterialBillFx.h"

class QAction;
class QMenu;
class TDBComboBoxQm;
class TDBEditQm;
class TDataSourceQm;
class TQmSelectBox;

// The production receipt: finished goods a work group hands into a
// warehouse, taken from unfinished production-task lines or from sales-order
// lines not yet produced. The database counts them as finished on the task,
// the order and the plan behind it. Its price type is remembered per form.
class TBillPdMachStock : public TMaterialBill
{
    Q_OBJECT
public:
    explicit TBillPdMachStock(QWidget *owner = nullptr);

    TDBEditQm *DBEditWorkGroupBh = nullptr;
    TQmSelectBox *QmSelectWorkGroup = nullptr;
    TDBComboBoxQm *DBComboBoxPriceType = nullptr;
    // The receipt's kind and the fields one customer asked for, kept but
    // hidden.
    TDBComboBoxQm *DbComboBoxQm1 = nullptr;
    TDBEditQm *DbEditHpType = nullptr;
    TQmBtn *QmBtnLinkBill = nullptr;
    TQmBtn *QmBtnLinkOrder = nullptr;
    QMenu *PopupMenuBillOperation = nullptr;
    QAction *N1 = nullptr;
    QAction *N2 = nullptr;
    // Staff whose job names them as receivers, for a template or a later
    // pick; the window itself never opens it.
    TDataSetQm *SqlSales = nullptr;
    TDataSourceQm *DataSourceQmSales = nullptr;

    // The receipt's tables, bound when their data sets open.
    billtables::PDMachStock Head;
    billtables::PDMachStockMx Lines;
    billtables::PDMachStockRag Rag;

    void FormCreate(QObject *Sender) override;
    void FormClose(QObject *Sender, TCloseAction &Action) override;
    void QmEventUpdateState(QObject *Sender) override;
    void BillEventBillMasterSum(QObject *Sender) override;
    void SqlMasterAfterOpen(db::DataSet &DataSet) override;
    void SqlDetailAfterOpen(db::DataSet &DataSet) override;
    void SqlRagAfterOpen(db::DataSet &DataSet) override;
    void SqlDetailNewRecord(db::DataSet &DataSet) override;
    void SqlDetailFieldChange(db::Field &Sender) override;
    void SqlDetailAfterScroll(db::DataSet &DataSet) override;
    void SqlRagNewRecord(db::DataSet &DataSet) override;
    void SqlRagBeforePost(db::DataSet &DataSet) override;
    void QmBtnSaveClick(QObject *Sender) override;
    QString QmSelectBoxMasterGetWhereEx(QObject *Sender) override;
    virtual void QmBtnLinkBillClick(QObject *Sender);
    virtual void QmBtnLinkOrderClick(QObject *Sender);
    virtual void DBEditQm1EditButtons0Click(QObject *Sender);
    // The goods category picked for the header (the OK path of its tree):
    // the current line's article is cleared.
    void SetGoodsCategory(const QString &key);
    // Copies of production-plan lines and of requisition lines.
    virtual void N1Click(QObject *Sender);
    virtual void N2Click(QObject *Sender);
    void TakeRequisitionLines(TDataSetQm &rows, const Chosen &chosen);

    // Unfinished task lines: what each still has to make.
    void TakeTaskLines(TDataSetQm &rows, const Chosen &chosen);
    // Sales-order lines: what each still has to have made.
    void TakeOrderLines(TDataSetQm &rows, const Chosen &chosen);

protected:
    void SetupUi() override;

private:
    QString priceTypeSection() const;
};
