#pragma once

#include "documents/BillTables.h"
#include "documents/QmBillStockFr.h"

class QLabel;

// "借进单": goods borrowed in from a supplier into a warehouse, to be
// returned by a date; each line keeps what has gone back and what has not.
class TBillIvBorrowIn : public TQmBillStock
{
    Q_OBJECT
public:
    explicit TBillIvBorrowIn(QWidget *owner = nullptr);

    TDBDateTimeEditQm *DBDateTimeEditEnddate = nullptr;
    QLabel *LabelEditEnddate = nullptr;
    QLabel *LabelEditGysEx = nullptr;
    TDBComboBoxQm *DBComboBoxQm2 = nullptr;
    // The format of the main-supplier line (message "BillJHOrder1").
    QString FLabelEditGysEx;

    // The borrowing's tables, bound when their data sets open.
    billtables::IvBorrowIn Head;
    billtables::IvBorrowInMx Lines;
    billtables::IvBorrowInRag Rag;

    void FormShow(QObject *Sender) override;
    void SqlMasterAfterOpen(db::DataSet &DataSet) override;
    void SqlDetailAfterOpen(db::DataSet &DataSet) override;
    void SqlRagAfterOpen(db::DataSet &DataSet) override;
    void SqlMasterNewRecord(db::DataSet &DataSet) override;
    void SqlDetailNewRecord(db::DataSet &DataSet) override;
    void SqlDetailFieldChange(db::Field &Sender) override;
    void DBGridQm1GetCellParams(int Column, db::Field *Field, grid::CellParams &Params) override;
    void QmBtnDeleteClick(QObject *Sender) override;
    virtual void LabelEditEnddateClick(QObject *Sender);
    virtual void SqlRagBeforePost(db::DataSet &DataSet);

protected:
    void SetupUi() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showMainSupplier();
};

// What of a borrowed quantity has not gone back yet (never below 0).
double NotReturned(double borrowed, double returned);
