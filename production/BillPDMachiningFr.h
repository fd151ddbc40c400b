#pragma once

#include "documents/BillTables.h"
#include "production/ProductBillFx.h"

#include <array>
#include <functional>

class QDialog;
class TDBGridQm;
class TDBNumberEditQm;

// The production task: one product in a quantity between two dates, its
// demand from a sales order or a plan, its material lines from the product's
// default bill of materials and its process rows from the default routing.
// The process rows (page "工序跟踪") track dispatch, reports and transfers.
class TBillPDMachining : public TProductBill
{
    Q_OBJECT
public:
    explicit TBillPDMachining(QWidget *owner = nullptr);

    TDBEditQm *DBEditUnit = nullptr;
    TDBNumberEditQm *DBEditQty = nullptr;
    TDBEditQm *DBEditCustomer = nullptr;
    TDBEditQm *DBEditWorkGroup = nullptr;
    TDBEditQm *DBEditBom = nullptr;
    TDBEditQm *DBEditWorkLine = nullptr;
    QLabel *QmLabelFinished = nullptr;
    QLabel *QmLabelOrderUseNo = nullptr;
    QLabel *QmLabelKhOrder = nullptr;
    TQmBtn *QmBtnXSOrder = nullptr;
    TQmBtn *QmBtnMachProject = nullptr;
    TQmBtn *QmBtnProcUp = nullptr;
    TQmBtn *QmBtnProcDown = nullptr;
    TQmBtn *QmBtnProcTrans = nullptr;
    TQmBtn *QmBtnProcStart = nullptr;
    TQmSelectBox *QmSelectBoxItembh = nullptr;
    TQmSelectBox *QmSelectBoxHpListStru = nullptr;
    TQmSelectBox *QmSelectBoxWorkLine = nullptr;
    TQmSelectBox *QmSelectWorkGroup = nullptr;
    TDataSetQm *SqlProc = nullptr;
    // The colour/size rows of the task's product, under the header: what a
    // production receipt of the task finds its rows against.
    TDataSetQm *SqlRag2 = nullptr;
    TDataSourceQm *DataSourceProc = nullptr;
    TDBGridQm *DBGridWorkLine = nullptr;
    QWidget *TabSheetProc = nullptr;
    // The process reports filed against the current process (page "工序汇报").
    TDataSetQm *SQLPEPieceRateMx = nullptr;
    TDBGridQm *DBGridReport = nullptr;
    QWidget *TabSheetReport = nullptr;

    bool acBillEditMater = true;

    // The task's tables, bound when their data sets open: the header, the
    // material lines, the product's colour/size rows (SqlRag2) and the
    // process rows.
    billtables::PDMachining Head;
    billtables::PDMachiningMx Lines;
    billtables::PDMachiningRag Rows;
    billtables::PDMachiningProc Proc;
    // The process's name, which the process rows bring from the processes.
    fields::Text ProcName{"WorkProcName"};

    void FormCreate(QObject *Sender) override;
    void SqlMasterNewRecord(db::DataSet &DataSet) override;
    void SqlMasterAfterOpen(db::DataSet &DataSet) override;
    void SqlMasterFieldChange(db::Field &Sender) override;
    void SqlDetailNewRecord(db::DataSet &DataSet) override;
    void SqlDetailAfterOpen(db::DataSet &DataSet) override;
    void SqlDetailFieldChange(db::Field &Sender) override;
    void BillEventBillGetPrice(QObject *Sender) override;
    void BillEventBillMasterSum(QObject *Sender) override;
    void QmBtnSaveClick(QObject *Sender) override;
    void QmBtnAddNewClick(QObject *Sender) override;
    void QmBtnDeleteClick(QObject *Sender) override;
    void QmEventUpdateState(QObject *Sender) override;
    void DBGridQm1QmSetColumnEvent(QObject *Sender) override;
    QString QmSelectBoxMasterGetWhereEx(QObject *Sender) override;
    QString QmQueryExpGetWhereEx(QObject *Sender) override;
    void QmSelectBoxMasterSetTextAfter(db::Field *Sender, const QString &Text) override;
    void QmSelectBoxDetailSetTextAfter(db::Field &Sender, const QString &Text) override;
    virtual void QmBtnXSOrderClick(QObject *Sender);
    virtual void QmBtnMachProjectClick(QObject *Sender);
    virtual void QmBtnProcTransClick(QObject *Sender);
    virtual void QmBtnProcStartClick(QObject *Sender);
    // The dispatch dialog over the current process row; Run shows it modally
    // (tests answer it themselves) and gives true for OK.
    std::function<bool(QDialog &dialog)> RunDispatchDialog;
    // The transfer dialog ("移交到工序", "移交的数量"), shown the same way.
    std::function<bool(QDialog &dialog)> RunTransferDialog;
    virtual void SqlRag2NewRecord(db::DataSet &DataSet);
    virtual void SqlRag2BeforePost(db::DataSet &DataSet);
    virtual void SqlRag2AfterPost(db::DataSet &DataSet);
    void LockProduct();
    QString ProcessPicturesKey() const override;
    virtual void SqlProcNewRecord(db::DataSet &DataSet);
    virtual void SqlProcFieldChange(db::Field &Sender);
    virtual void SqlProcAfterScroll(db::DataSet &DataSet);

    // The header's demand from the current row of an order or plan selection.
    void TakeOrderLine(db::DataSet &row);
    void TakePlanLine(db::DataSet &row);
    // The product's default bill and routing, as when it is chosen.
    void LoadProductDefaults();
    // The lines of the BOM (one level) and the processes of the routing.
    void LoadBomDetail();
    // The BOM chosen by its number in the BOM lookup ('' clears it).
    void QmSelectBoxHpListStruSetTextAfter(const QString &Text);
    // The task follows the bill BillNo (key Guid): its key, its process
    // requirements and its lines.
    void ChooseBom(const QString &billNo, const db::Variant &guid, const std::array<db::Variant, 3> &requirements);
    void LoadWorkLineProc();
    // Transfers Qty of the current process's good quantity to the process
    // ProcBh and applies the process rows at once; the error of a refused
    // transfer is raised.
    void TransferTo(const QString &procBh, double qty);
    // The process order: the current row swaps with its neighbour.
    void MoveProc(int offset);

protected:
    void SetupUi() override;
    bool onProcPage() const;
};
