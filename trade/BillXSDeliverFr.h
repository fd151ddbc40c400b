#pragma once

#include "documents/BillTables.h"
#include "documents/QmBillStockFr.h"

class QLabel;
class TDBComboBoxQm;
class TDBEditQm;
class TQmBtn;
class TQmSelectBox;

// "送货派工单": who delivers or installs which goods, with each line's
// freight and installation fee, and the transport type and company of the
// trip. The partner and tax editors of the stock bill stand unused.
class TBillXSDeliver : public TQmBillStock
{
    Q_OBJECT
public:
    explicit TBillXSDeliver(QWidget *owner = nullptr);
    ~TBillXSDeliver() override;

    QLabel *QmLabelTransportType = nullptr;
    TDBComboBoxQm *DBComboBoxTransportType = nullptr;
    QLabel *QmLabelTransportItembh = nullptr;
    TDBEditQm *DBEditTransportItembh = nullptr;
    TDBEditQm *DBEditFreightSum = nullptr;
    TDBEditQm *DBEditFeeSum = nullptr;
    TQmBtn *QmBtnLinkPos = nullptr;
    QWidget *QmPanelLoad = nullptr;
    TQmSelectBox *QmSelectBoxTransportItembh = nullptr;
    TQmSelectBox *QmSelectBoxWorkerBh = nullptr;

    // The delivery order's tables, bound when their data sets open.
    billtables::XSDeliver Head;
    billtables::XSDeliverMx Lines;

    void FormShow(QObject *Sender) override;
    void BillEventBillMasterSum(QObject *Sender) override;
    void SqlMasterAfterOpen(db::DataSet &DataSet) override;
    void SqlDetailAfterOpen(db::DataSet &DataSet) override;

protected:
    void SetupUi() override;
};
