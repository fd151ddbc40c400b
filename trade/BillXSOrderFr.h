#pragma once

#include "documents/BillTables.h"
#include "documents/QmBillOrderFx.h"

#include <QPointer>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class TBillSettlement;
class TDBCheckBoxQm;
class TDBDateTimeEditQm;
class TDBLookupComboboxQm;
class TDBNumberEditQm;

// The sales order: goods a customer ordered, delivered later by sales
// deliveries and prepared by picking bills, which execute its lines. It
// takes a deposit through the settlement window, brings lines in from the
// customer's quotations and hands its lines to purchasing. The distribution
// requisition order derives from it.
class TBillXSOrder : public TQmBillOrder
{
    Q_OBJECT
public:
    explicit TBillXSOrder(QWidget *owner = nullptr);
    ~TBillXSOrder() override;

    // ---- own datasets ----
    // The deposit's settlement lines and the payment methods.
    std::unique_ptr<TBillSettlement> Settlement;
    std::unique_ptr<TDataSourceQm> DataSourceFkfs;

    // ---- own components ----
    QLabel *QmLabelSaleType = nullptr;
    TDBComboBoxQm *DBComboBoxSaleType = nullptr;
    QLabel *QmLabelEndDate = nullptr;
    TDBDateTimeEditQm *DBDATETimeEditEndDate = nullptr;
    QLabel *QmLabelzk = nullptr;
    TDBNumberEditQm *DBNUmberEditQmzk = nullptr;
    QLabel *QmLabelNotecode = nullptr;
    TDBEditQm *DBEditNotecode = nullptr;
    TDBEditQm *DBEditDue = nullptr;
    QLabel *QmLabelFkfs = nullptr;
    TDBLookupComboboxQm *DBLookupComboboxFkfs = nullptr;
    QLabel *QmLabelBz02 = nullptr;
    TDBEditQm *DBEditBz02 = nullptr;
    QLabel *QmLabelBz03 = nullptr;
    TDBEditQm *DBEditBz03 = nullptr;
    TDBEditQm *DBEditAddr = nullptr;
    TDBComboBoxQm *DBComboBoxAddrBh = nullptr;
    TDBEditQm *DBEditLxr = nullptr;
    TDBEditQm *DBEditSj = nullptr;
    TDBEditQm *DBEditTel = nullptr;
    TDBEditQm *DBEditFax = nullptr;
    TDBEditQm *DBEditQm6 = nullptr;
    TDBCheckBoxQm *DBCheckBoxRunCancel = nullptr;
    TQmBtn *QmBtnLinkBill = nullptr;
    TQmBtn *QmBtnCheckPad = nullptr;
    TQmBtn *QmBtnLoadBill = nullptr;
    TQmBtn *QmBtnCash = nullptr;
    TDBComboBoxQm *DBComboBoxQySaleType = nullptr;
    TQmBtn *QmBtnFix = nullptr;
    TQmBtn *QmBtnExp2 = nullptr;
    TQmBtn *QmBtnExp1 = nullptr;
    TQmBtn *QmBtnGen1 = nullptr;
    QMenu *PopupMenuBillOperation = nullptr;
    QAction *N1 = nullptr;

    // The sales order's tables, bound when their data sets open.
    billtables::XSOrder Head;
    billtables::XSOrderMx Lines;

    // ---- published handlers ----
    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void SqlMasterAfterOpen(db::DataSet &DataSet) override;
    void SqlDetailAfterOpen(db::DataSet &DataSet) override;
    void SqlMasterNewRecord(db::DataSet &DataSet) override;
    void SqlMasterFieldChange(db::Field &Sender) override;
    void QmSelectBoxMasterSetTextAfter(db::Field *Sender, const QString &Text) override;
    virtual void DBComboBoxAddrBhChange(QObject *Sender);
    void SqlDetailNewRecord(db::DataSet &DataSet) override;
    void SqlDetailAfterScroll(db::DataSet &DataSet) override;
    virtual void SqlDetailBeforePost(db::DataSet &DataSet);
    void SqlDetailFieldChange(db::Field &Sender) override;
    virtual void SqlRagBeforePost(db::DataSet &DataSet);
    void BillEventBillGetPrice(QObject *Sender) override;
    void BillEventBillMasterSum(QObject *Sender) override;
    void BillEventBillSaveBefore(QObject *Sender) override;
    void BillEventBillSaveAfter(QObject *Sender) override;
    virtual void QmLabelzkClick(QObject *Sender);
    virtual void DBNUmberEditQmzkUpdateData(QObject *Sender);
    virtual void QmLabelEndDateClick(QObject *Sender);
    void QmEventUpdateState(QObject *Sender) override;
    void QmEventReportLoadAfter(QObject *Sender) override;
    void DBGridQm1GetCellParams(int Column, db::Field *Field, grid::CellParams &Params) override;
    QString QmQueryExpGetWhereEx(QObject *Sender) override;
    void QmBtnSaveClick(QObject *Sender) override;
    virtual void QmBtnCashClick(QObject *Sender);
    virtual void QmBtnCheckPadClick(QObject *Sender);
    virtual void N1Click(QObject *Sender);
    // Links, exports and purchase orders (BillXSOrderLinks.cpp).
    virtual void QmBtnLinkBillClick(QObject *Sender);
    virtual void QmBtnLoadBillClick(QObject *Sender);
    virtual void QmBtnExp1Click(QObject *Sender);
    virtual void QmBtnExp2Click(QObject *Sender);
    virtual void QmBtnGen1Click(QObject *Sender);
    virtual void QmBtnFixClick(QObject *Sender);

    // The quotation lines the link offers, and those the copy offers.
    QString QuoteLinkCondition() const;
    QString QuoteCopyCondition() const;
    // The dialog's chosen quotation rows into lines: linked (the line keeps
    // the quotation line's key, so the order executes it) or copied.
    int TakeQuoteLines(db::DataSet &rows, const std::vector<db::Bookmark> &chosen, bool link, bool noQuantity);
    // One purchase order per main supplier of the lines, saved in Target (a
    // purchase order window on a new empty bill); the numbers saved, one a
    // line. Refused when purchase orders of this order exist already.
    QString GeneratePurchaseOrders(TQmBillStock &target);
    // The minimum-order questions of the save; false on a No.
    bool CheckMinOrder();
    // The address numbers of the current customer into their combo.
    void LoadAddressList();

    QString SItembhDefault;
    bool FUseMinOrderSl = false, FUseMinOrderJe = false, AcAllowOrderMin = false;
    int PIBillXSOrderEndDate = 0;
    bool PiBillXSLinkCkbh = false, BillXsNeedSaleType = false, PiBillXSNeedFkfs = false;
    bool PIBillXSOrderFkDayLimit = false, PiBillXSOrderRunendByUser = false;

protected:
    void SetupUi() override;
    // The default customer of the plain sales order; the requisition has none.
    virtual bool UsesDefaultCustomer() const { return true; }
    // The end date for a bill date.
    db::Variant EndDateFor(const QDate &date) const;
};
