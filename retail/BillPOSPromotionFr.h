#pragma once

#include "documents/BillTables.h"
#include "documents/QmBillStockFr.h"
#include "retail/RetailTables.h"

#include <memory>

class QCheckBox;
class TDataSourceQm;
class TDBCheckBoxQm;
class TDBComboBoxQm;
class TDBDateTimeEditQm;
class TDBGridQm;
class TQmBtn;
class TQmSelectBox;

// "促销－时段促销单": goods with promotion prices or discount rates that hold
// between two dates, inside a daily time window, on chosen weekdays, for
// chosen warehouses or shops (the child grid of PsPromotionCk), for the
// tills, the sales deliveries or both. The tills and the deliveries read it
// when they price a line (GetActiveSpecial); this window only writes it.
class TBillPosPromotion : public TQmBillStock
{
    Q_OBJECT
public:
    explicit TBillPosPromotion(QWidget *owner = nullptr);
    ~TBillPosPromotion() override;

    TDataSetQm *SQLCkbh;
    std::unique_ptr<TDataSourceQm> DataSourceCkbh;
    TDBDateTimeEditQm *DBDateBegin = nullptr;
    TDBDateTimeEditQm *DBDateEnd = nullptr;
    TDBDateTimeEditQm *DBTimeBegin = nullptr;
    TDBDateTimeEditQm *DBTimeEnd = nullptr;
    TDBCheckBoxQm *DBCheckBoxIsActive = nullptr;
    TDBComboBoxQm *DBComboBoxFRange = nullptr;
    TDBGridQm *DBGridCkbh = nullptr;
    TQmBtn *QmBtnDeleCk = nullptr;
    TQmSelectBox *QmSelectBoxDetailCkbh = nullptr;
    billtables::PSPromotion Head;
    billtables::PSPromotionMx Lines;
    retailtables::PromotionShop Shops;

    void FormCreate(QObject *Sender) override;
    void SqlMasterNewRecord(db::DataSet &DataSet) override;
    void SqlMasterAfterOpen(db::DataSet &DataSet) override;
    void SqlDetailFieldChange(db::Field &Sender) override;
    void SqlDetailAfterOpen(db::DataSet &DataSet) override;
    void BillEventBillGetPrice(QObject *Sender) override;
    virtual void BillEventBillNewAfter(QObject *Sender);
    void QmBtnSaveClick(QObject *Sender) override;
    void DBGridQm1QmSetColumnEvent(QObject *Sender) override;
    virtual QString QmQueryExpGetRowExp(TDataSetQm *StruFilter);
    virtual void SQLCkbhAfterOpen(db::DataSet &DataSet);
    virtual void QmSelectBoxDetailCkbhSetTextAfter(db::Field &Sender);
    virtual void QmBtnDeleCkClick(QObject *Sender);

    // Appends a warehouse to the promotion's list (its name from the shared
    // warehouses); a code already listed or empty is left out.
    void AddWarehouse(const QString &ckbh);
    // F11: from the lines to the promotion's warehouses and back.
    void SwitchWarehouseFocus();

protected:
    void SetupUi() override;
};
