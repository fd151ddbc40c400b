#pragma once

#include "documents/BillTables.h"
#include "documents/QmBillStockFr.h"

class QCheckBox;
class TDBCheckBoxQm;
class TQmBtn;

// "仓库调拨单": goods move from one warehouse (Ckbh) to another (Ckbhto),
// goods kept in colours and sizes by the cells of their matrix. With option
// "QmBillZCUseReceive" the receiving side confirms the receipt in a second
// step; until then the goods are in transit.
class TBillZc : public TQmBillStock
{
    Q_OBJECT
public:
    explicit TBillZc(QWidget *owner = nullptr);

    QLabel *QmLabelCkbhTo = nullptr;
    TDBEditQm *DBEditCkbhTo = nullptr;
    TDBCheckBoxQm *DBCheckBoxIsReceive = nullptr;
    QCheckBox *DBCheckBoxQty = nullptr;
    TQmBtn *QmBtnReceive = nullptr;
    TQmBtn *QmBtnReload = nullptr;
    TQmBtn *QmBtnLinkOrder = nullptr;
    TQmBtn *QmBtnXSPick = nullptr;
    TQmBtn *QmBtnBillXS = nullptr;
    bool PiQmBillZCUseReceive = false;
    bool QmHideJeZc = false;

    // The transfer's tables, bound when their data sets open.
    billtables::ZC Head;
    billtables::ZCMx Lines;
    billtables::ZCRag Rag;
    billtables::ZCSil Sil;
    // The receiving warehouse's name, joined beside the bill's columns.
    fields::Text CkmcTo{"CkmcTo"};

    void FormCreate(QObject *Sender) override;
    void FormClose(QObject *Sender, TCloseAction &Action) override;
    void SqlMasterNewRecord(db::DataSet &DataSet) override;
    void SqlMasterAfterOpen(db::DataSet &DataSet) override;
    void SqlDetailNewRecord(db::DataSet &DataSet) override;
    void SqlDetailFieldChange(db::Field &Sender) override;
    void SqlDetailAfterOpen(db::DataSet &DataSet) override;
    void SqlRagAfterOpen(db::DataSet &DataSet) override;
    void SqlSilAfterOpen(db::DataSet &DataSet) override;
    void SqlRagNewRecord(db::DataSet &DataSet) override;
    void SqlSilNewRecord(db::DataSet &DataSet) override;
    void QmSelectBoxDetailSetTextAfter(db::Field &Sender, const QString &Text) override;
    void BillEventBillCheckDetail(QObject *Sender) override;
    void QmBtnSaveClick(QObject *Sender) override;
    void QmEventUpdateState(QObject *Sender) override;
    void DBGridQm1QmSetColumnEvent(QObject *Sender) override;
    void DBGridQm2QmSetColumnEvent(QObject *Sender) override;
    virtual void DBEditCkbhTOEditButtons0Click(QObject *Sender);
    virtual void BillEventBillCheckRag(QObject *Sender);
    virtual void QmBtnReloadClick(QObject *Sender);
    virtual void QmBtnReceiveClick(QObject *Sender);
    virtual void QmBtnLinkOrderClick(QObject *Sender);
    virtual void QmBtnXSPickClick(QObject *Sender);
    virtual void QmBtnBillXSClick(QObject *Sender);

protected:
    void SetupUi() override;

private:
    void requireReceivingWarehouse();
    void typedReceivingWarehouse(const QString &text);
    void takeReceivingWarehouse(const QString &key);
    // With "默认调出库存" checked, the line's quantity is the whole stock of
    // its batch in the sending warehouse, when exactly one stock row has it.
    void presetFromStock();
    void linkLines(QObject *button, bool fromOrders);
    // IsReceive of the header into every line, colour/size and serial row.
    void spreadReceipt();
};
