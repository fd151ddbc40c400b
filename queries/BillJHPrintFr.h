#pragma once

#include "documents/BillTables.h"
#include "documents/QmBillStockFr.h"
#include "platform/report/ReportEngine.h"

class QFrame;
class QLabel;
class TDBCheckBoxQm;

// "条码打印": goods and quantities whose barcode labels are printed through a
// template; the lines may take the stock quantity as their label count, and
// a template with a band over "SQLUnit" prints a label per unit of measure.
class TBillJHPrint : public TQmBillStock
{
    Q_OBJECT
public:
    explicit TBillJHPrint(QWidget *owner = nullptr);
    ~TBillJHPrint() override;

    TDBCheckBoxQm *DBCheckBoxInven = nullptr;
    QLabel *LabelEdit10 = nullptr;
    TDBEditQm *DBEditQryHpbh = nullptr;
    QFrame *QMPanel1 = nullptr;
    TQmBtn *QmBtnExpBillXS = nullptr;
    TQmBtn *QmBtnExpBillPSRein = nullptr;
    TDataSetQm *SQLUnit = nullptr;
    // The units' link of the shared report, there while this window's
    // template is loaded and the window is active.
    report::ReportDataLink RMDBSQLUnit;
    bool SQLUnitPrint = false;
    billtables::JHPrintMx Lines;

    void FormCreate(QObject *Sender) override;
    virtual void FormDeactivate(QObject *Sender);
    void QmEventReportLoadAfter(QObject *Sender) override;
    void SqlDetailAfterOpen(db::DataSet &DataSet) override;
    void SqlDetailAfterScroll(db::DataSet &DataSet) override;
    void SqlDetailNewRecord(db::DataSet &DataSet) override;
    void QmPanel13Resize(QObject *Sender) override;
    QString QmQueryExpGetWhereEx(QObject *Sender) override;
    QString QmQueryExpGetRowExp(TDataSetQm *StruFilter);
    void QmSelectBoxDetailSetTextAfter(db::Field &Sender, const QString &Text) override;

protected:
    void SetupUi() override;
    void showEvent(QShowEvent *event) override;

private:
    void showUnitLink(bool visible);
    bool m_watching = false;
};
