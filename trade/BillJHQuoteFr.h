/*
 * Declares the purchase inquiry form built on TQmBillOrder. The widget pointers start out null and
 * are filled by SetupUi, and Head is bound to the master dataset in SqlMasterAfterOpen; later
 * handlers rely on both, so neither can be used before its step has run.
 */
#pragma once

#include "documents/BillTables.h"
#include "documents/QmBillOrderFx.h"

class QLabel;
class TDBCheckBoxQm;
class TDBDateTimeEditQm;
class TDBNumberEditQm;

// The purchase inquiry: prices asked of a supplier before an order. Purchase
// orders take its lines in whatever its state.
class TBillJHQuote : public TQmBillOrder
{
    Q_OBJECT
public:
    explicit TBillJHQuote(QWidget *owner = nullptr);

    QLabel *LabelEditEnddate = nullptr;
    TDBDateTimeEditQm *DBDATETimeEditEndDate = nullptr;
    QLabel *QmLabelzk = nullptr;
    TDBNumberEditQm *DBNUmberEditQmzk = nullptr;
    TDBEditQm *DBEditDue = nullptr;
    TDBComboBoxQm *DBComboBoxPriceType = nullptr;
    TDBCheckBoxQm *DBCheckBoxRunCancel = nullptr;

    billtables::JhQuote Head;

    void FormShow(QObject *Sender) override;
    void SqlMasterAfterOpen(db::DataSet &DataSet) override;
    void SqlMasterNewRecord(db::DataSet &DataSet) override;
    void SqlDetailNewRecord(db::DataSet &DataSet) override;
    void QmEventUpdateState(QObject *Sender) override;
    // SetupUi calls this on a left click on the date's label.
    virtual void LabelEditEnddateClick(QObject *Sender);

protected:
    void SetupUi() override;
};
