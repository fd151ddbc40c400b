#pragma once

#include "documents/BillTables.h"
#include "documents/QmBillStockFr.h"

#include <memory>

class QCheckBox;
class QLabel;
class TDataSetQm;
class TQmBtn;

// "库存盘点单": what the warehouse staff counted during a running stock count
// of one warehouse. Each line compares the counted quantity with the book
// stock recorded when the count was started and keeps the gain or loss; the
// bill moves no stock itself: ending the count in the console applies it.
class TBillPDBill : public TQmBillStock
{
    Q_OBJECT
public:
    explicit TBillPDBill(QWidget *owner = nullptr);
    ~TBillPDBill() override;

    TDBEditQm *DBEditQm4 = nullptr;
    QCheckBox *DBCheckBoxZero = nullptr;
    QCheckBox *DBCheckBoxScpc = nullptr;
    TQmBtn *QmBtnCheckPad = nullptr;
    TQmBtn *QmBtn1 = nullptr;
    // Which count the bill belongs to and when that count began.
    QLabel *QmLabelPDCount = nullptr;
    // The batches of an article in the count's record, while they are appended.
    TDataSetQm *SQLScpc = nullptr;

    // The count bill's tables, bound when their data sets open.
    billtables::PDBill Head;
    billtables::PDBillMx Lines;
    billtables::PDBillRag Rag;

    bool PiQmUseCheckPad = false;
    QString SBillPdBill_Hint1;
    QString SBillPdBill_Hint2;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void QmBtnNewBillClick(QObject *Sender) override;
    void QmBtnTabSwitchClick(QObject *Sender) override;
    void SqlMasterNewRecord(db::DataSet &DataSet) override;
    void SqlMasterAfterScroll(db::DataSet &DataSet) override;
    void DBEditCkbhEditButtons0Click(QObject *Sender) override;
    void QmBtnSaveClick(QObject *Sender) override;
    void BillEventBillMasterSum(QObject *Sender) override;
    void SqlMasterAfterOpen(db::DataSet &DataSet) override;
    void SqlDetailAfterOpen(db::DataSet &DataSet) override;
    void SqlRagAfterOpen(db::DataSet &DataSet) override;
    void SqlDetailNewRecord(db::DataSet &DataSet) override;
    void SqlDetailFieldChange(db::Field &Sender) override;
    virtual void SqlRagBeforePost(db::DataSet &DataSet);
    void QmSelectBoxDetailSetTextAfter(db::Field &Sender, const QString &Text) override;
    virtual void QmBtn1Click(QObject *Sender);
    virtual void QmBtnCheckPadClick(QObject *Sender);

    // Whether a count is open (for a user kept to warehouses: in the first of
    // them); with RaiseIfNone, none is an error.
    bool PDCountExists(bool RaiseIfNone);
    // The header follows the open count of its warehouse: its count and time,
    // none when the warehouse has no open count.
    void PDCountLink();

protected:
    void SetupUi() override;

private:
    // The line takes its book figures from the count's record.
    void readBookStock();
    // Gain or loss of the line in quantity, pieces and cost.
    void calcLoss();
    // Whether the article stands on another count bill of the count (then
    // the clerk is told where) or on another line of this bill.
    bool alreadyCounted(const QString &hpbh);
    void appendBatches();
    // The header's word on the bill's count: its warehouse and start.
    void showCount();
    // The record is the stock when the count began: goods that moved since
    // would count their moves as gains or losses, and the clerk is told.
    void warnMovedSinceStart();
};
