#pragma once

#include "documents/BillTables.h"
#include "documents/QmBillOrderFx.h"

class QLabel;
class TDBCheckBoxQm;
class TDBDateTimeEditQm;
class TDBLookupComboboxQm;
class TDBNumberEditQm;

// The sales quotation: what a customer is offered before he orders. Orders
// take its lines in; what they ordered of a line stands beside what is not
// yet ordered, and a line ordered from keeps its goods.
class TBillXsQuote : public TQmBillOrder
{
    Q_OBJECT
public:
    explicit TBillXsQuote(QWidget *owner = nullptr);
    ~TBillXsQuote() override;

    QLabel *QmLabelEnddate = nullptr;
    TDBDateTimeEditQm *DBDATETimeEditEndDate = nullptr;
    QLabel *QmLabelzk = nullptr;
    TDBNumberEditQm *DBNUmberEditQmzk = nullptr;
    TDBEditQm *DBEditDue = nullptr;
    TDBEditQm *DBEditNotecode = nullptr;
    TDBLookupComboboxQm *DBLookupComboboxFkfs = nullptr;
    TDBComboBoxQm *DBComboBoxSaleType = nullptr;
    TDBCheckBoxQm *DBCheckBoxRunCancel = nullptr;
    TDBComboBoxQm *DBComboBoxQySaleType = nullptr;
    TDataSetQm *SqlFkfs;
    std::unique_ptr<TDataSourceQm> DataSourceFkfs;

    // The quotation's tables, bound when their data sets open.
    billtables::XSQuote Head;
    billtables::XSQuoteMx Lines;

    void FormCreate(QObject *Sender) override;
    void SqlMasterAfterOpen(db::DataSet &DataSet) override;
    void SqlDetailAfterOpen(db::DataSet &DataSet) override;
    void SqlMasterNewRecord(db::DataSet &DataSet) override;
    void SqlMasterFieldChange(db::Field &Sender) override;
    void SqlDetailNewRecord(db::DataSet &DataSet) override;
    void SqlDetailAfterScroll(db::DataSet &DataSet) override;
    void SqlDetailFieldChange(db::Field &Sender) override;
    void QmSelectBoxMasterSetTextAfter(db::Field *Sender, const QString &Text) override;
    void QmEventUpdateState(QObject *Sender) override;
    void DBGridQm1GetCellParams(int Column, db::Field *Field, grid::CellParams &Params) override;
    QString QmQueryExpGetWhereEx(QObject *Sender) override;
    virtual void QmLabelEnddateClick(QObject *Sender);
    virtual void QmLabelzkClick(QObject *Sender);
    virtual void DBNUmberEditQmzkUpdateData(QObject *Sender);

    int PIBillXSOrderEndDate = 0;

protected:
    void SetupUi() override;
};
