#pragma once

#include "documents/BillTables.h"
#include "documents/QmBillAssemblyFx.h"

class TQmBtn;

// "拆分单": one article (header) leaves the out-warehouse and its parts
// (lines) enter the in-warehouse, each part in proportion to the quantity
// split, with a piece pay per part line.
class TBillCf : public TQmBillAssembly
{
    Q_OBJECT
public:
    explicit TBillCf(QWidget *owner = nullptr);

    TQmBtn *QmBtnLoadBOM = nullptr;
    TDBEditQm *DBEditHpUnitName = nullptr;
    TDBEditQm *DBEditScpc = nullptr;
    TDBEditQm *DBEditQmScpc2 = nullptr;

    // The split's header (its article) and lines (its parts), bound when
    // their data sets open.
    billtables::CF Head;
    billtables::CFMx Lines;

    void FormCreate(QObject *Sender) override;
    void SqlMasterNewRecord(db::DataSet &DataSet) override;
    void SqlMasterAfterOpen(db::DataSet &DataSet) override;
    void SqlMasterFieldChange(db::Field &Sender) override;
    void SqlDetailAfterOpen(db::DataSet &DataSet) override;
    void SqlDetailAfterScroll(db::DataSet &DataSet) override;
    void SqlDetailFieldChange(db::Field &Sender) override;
    void QmSelectBoxDetailSetText(db::Field &Sender, const QString &Text) override;
    void BillEventBillGetPrice(QObject *Sender) override;
    void QmSelectBoxMasterSetTextAfter(db::Field *Sender, const QString &Text) override;
    void QmBtnSaveClick(QObject *Sender) override;
    virtual void QmBtnLoadBOMClick(QObject *Sender);
    virtual void DBEditHpUnitNameEditButtons0Click(QObject *Sender);
    virtual void DBEditScpcEditButtons0Click(QObject *Sender);
    virtual void DBEditQmScpc2EditButtons0Click(QObject *Sender);

protected:
    void SetupUi() override;
};

// The piece pay of a part line: the rate per area where the line has one,
// else per base quantity.
double SplitPiecePay(double rate, double area, double baseQty);
