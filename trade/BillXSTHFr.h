#pragma once

#include "documents/BillTables.h"
#include "documents/QmBillStockFr.h"
#include "core/SharedLists.h"

#include <memory>

class BillRefund;
class QCheckBox;
class QLabel;
class TDBCheckBoxQm;
class TDBDateTimeEditQm;
class TDBLookupComboboxQm;
class TDBNumberEditQm;
class TQmSelectBox;

// The sales return: goods taken back from a customer into a warehouse, with
// the refund type, the sale type and the date the goods re-enter stock. The
// customer's return limit is asked at every save, and goods sold too long
// ago come back only with the right or a holder's authorisation. The same
// class serves the consignment returns under their own form names.
class TBillXSTH : public TQmBillStock
{
    Q_OBJECT
public:
    explicit TBillXSTH(QWidget *owner = nullptr);
    ~TBillXSTH() override;

    QLabel *QmLabelNoType = nullptr;
    TDBComboBoxQm *DBComboBoxNoType = nullptr;
    QLabel *QmLabelFkfs = nullptr;
    TDBLookupComboboxQm *DBLookupBoxFkfs = nullptr;
    QLabel *QmLabelAccName = nullptr;
    TDBLookupComboboxQm *DBLookupBoxAccName = nullptr;
    QLabel *QmLabelzk = nullptr;
    TDBNumberEditQm *DBNUmberEditQmzk = nullptr;
    TDBEditQm *DBEditNoteCode = nullptr;
    TDBDateTimeEditQm *DBDATETimeEditNDateInv = nullptr;
    TDBEditQm *DBEditDue = nullptr;
    QLabel *QmLabelSaleType = nullptr;
    TDBComboBoxQm *DBComboBoxSaleType = nullptr;
    TDBCheckBoxQm *DBCheckBoxIsWaster = nullptr;
    QLabel *QmLabelTransportType = nullptr;
    TDBComboBoxQm *DBComboBoxTransportType = nullptr;
    QLabel *QmLabelTransportItembh = nullptr;
    TDBEditQm *DBEditQmTransportItembh = nullptr;
    TDBEditQm *DBEditAddr = nullptr;
    TDBComboBoxQm *DBComboBoxAddrBh = nullptr;
    TDBEditQm *DBEditLxr = nullptr;
    TDBEditQm *DBEditSJ = nullptr;
    TDBEditQm *DBEditTel = nullptr;
    TDBEditQm *DBEditFax = nullptr;
    TDBEditQm *DBEditJEHSSUM = nullptr;
    QLabel *QmLabelStateEx = nullptr;
    TQmBtn *QmBtnLinkBill = nullptr;
    TDBComboBoxQm *DBComboBoxQySaleType = nullptr;
    TDBComboBoxQm *DBComboBoxQryTransportType = nullptr;
    TDBEditQm *DBEditQryTransport = nullptr;
    TDBLookupComboboxQm *DBLookupComboboxQryYwbh = nullptr;
    TQmSelectBox *QmSelectBoxTransport = nullptr;
    TQmSelectBox *QmSelectBoxQryTransport = nullptr;

    // The account's sale types and bill kinds.
    TSharedLists SharedLists;

    // The sales return's tables, bound when their data sets open.
    billtables::XSTH Head;
    billtables::XSTHMx Lines;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void SqlMasterAfterOpen(db::DataSet &DataSet) override;
    void SqlDetailAfterOpen(db::DataSet &DataSet) override;
    void SqlMasterNewRecord(db::DataSet &DataSet) override;
    void SqlMasterFieldChange(db::Field &Sender) override;
    void SqlDetailNewRecord(db::DataSet &DataSet) override;
    void SqlDetailAfterScroll(db::DataSet &DataSet) override;
    void SqlDetailFieldChange(db::Field &Sender) override;
    void BillEventBillCheckDetail(QObject *Sender) override;
    void BillEventBillMasterSum(QObject *Sender) override;
    void BillEventBillGetPrice(QObject *Sender) override;
    virtual void DBComboBoxNoTypeChange(QObject *Sender);
    virtual void DBLookupBoxFkfsChange(QObject *Sender);
    void QmBtnSaveClick(QObject *Sender) override;
    void QmEventCheckReadOnly(QObject *Sender, bool &vReadOnly) override;
    void QmEventUpdateState(QObject *Sender) override;
    void QmEventReportLoadAfter(QObject *Sender) override;
    QString QmQueryExpGetWhereEx(QObject *Sender) override;
    void QmSelectBoxDetailSetTextBefore(db::Field &Sender, const QString &Text) override;
    QString QmSelectBoxMasterGetWhereEx(QObject *Sender) override;
    void QmSelectBoxMasterSetTextAfter(db::Field *Sender, const QString &Text) override;
    void DBGridQm1QmSetColumnEvent(QObject *Sender) override;
    void SqlRagNewRecord(db::DataSet &DataSet) override;
    virtual void SqlRagBeforePost(db::DataSet &DataSet);
    virtual void QmBtnLinkBillClick(QObject *Sender);

    // The customer's return limit and what he returned, this bill counted
    // when CountCurrent; '' when he has no limit.
    QString GetReturnLimitText(bool CountCurrent);
    // Lines of the customer's sales bills, as the link button takes them.
    int LinkSalesLines(db::DataSet &rows, const std::vector<db::Bookmark> &chosen, bool noQuantity);
    // The condition of the sales lines offered, by the form name.
    QString SalesLinkCondition() const;

    QString QmDeXsCashfs;
    int PiDeThType = 0;
    bool DeThUseLoad = false;
    bool PiBillXsOrderLinkThsl = false;
    bool PiBillXSPriceByD_SJ1 = false;
    bool BillXsNeedSaleType = false;
    bool acBackDateLimit = false;

protected:
    void SetupUi() override;

private:
    // The last-sale and back-date check of goods entered on a line; false
    // when the entry is refused.
    bool checkBackDate(const QString &code);

    std::unique_ptr<BillRefund> m_refund;
};
