#pragma once

#include "documents/BillTables.h"
#include "production/MaterialBillFx.h"

// The outsourcing receipt: the products of an outsourcing order received into
// a warehouse, or sent back for rework as negative quantities; the stock
// value of each line and what is owed to the processor.
class TBillCsMachStock : public TMaterialBill
{
    Q_OBJECT
public:
    explicit TBillCsMachStock(QWidget *owner = nullptr);

    TQmBtn *QmBtnLinkCSMach = nullptr;
    TQmBtn *QmBtnLinkCSMachRe = nullptr;

    // The receipt's tables, bound when their data sets open.
    billtables::CsMachStock Head;
    billtables::CsMachStockMx Lines;
    billtables::CsMachStockRag Rag;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void BillEventBillGetPrice(QObject *Sender) override;
    void BillEventBillMasterSum(QObject *Sender) override;
    void SqlMasterAfterOpen(db::DataSet &DataSet) override;
    void SqlDetailAfterOpen(db::DataSet &DataSet) override;
    void SqlRagAfterOpen(db::DataSet &DataSet) override;
    void SqlDetailFieldChange(db::Field &Sender) override;
    void SqlDetailAfterScroll(db::DataSet &DataSet) override;
    void DBGridQm1QmSetColumnEvent(QObject *Sender) override;
    void SqlRagNewRecord(db::DataSet &DataSet) override;
    void SqlRagBeforePost(db::DataSet &DataSet) override;
    void SqlRagCrossQmRagEditGetColorSize(const QString &ColorGroup, const QString &SizeGroup) override;
    void QmBtnSaveClick(QObject *Sender) override;
    void QmEventUpdateState(QObject *Sender) override;
    virtual void QmBtnLinkCSMachClick(QObject *Sender);
    // A line taken from an order keeps the order's goods and unit: entering
    // those cells says so instead of offering a picker.
    virtual void DBGridQm1ColEnter(int Column);

    // Order lines as receipt lines (their open quantity) or, with Rework,
    // as rework lines (all they received, negative).
    void TakeOrderLines(TDataSetQm &rows, const Chosen &chosen, bool rework);

protected:
    void SetupUi() override;

private:
    bool m_valueChanging = false;
};
