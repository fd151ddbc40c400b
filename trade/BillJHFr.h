#pragma once

#include "documents/BillTables.h"
#include "documents/QmBillStockFr.h"
#include "documents/WindowKit.h"

class QLabel;
class TDBDateTimeEditQm;
class TDBLookupComboboxQm;
class TDBNumberEditQm;
class TQmSelectBox;

// The purchase receipt: goods received from a supplier into a warehouse,
// with the payable amount it creates. Its lines are typed or taken from the
// supplier's open purchase orders and from a bill of materials; new lines
// without an order link may be refused or questioned at save.
class TBillJH : public TQmBillStock
{
    Q_OBJECT
public:
    explicit TBillJH(QWidget *owner = nullptr);

    // ---- own components ----
    QLabel *QmLabelJHType = nullptr;
    TDBComboBoxQm *DBComboBoxJHType = nullptr;
    TDBDateTimeEditQm *DBDATETimeEditFkDay = nullptr;
    TDBEditQm *DBEditQm6 = nullptr;
    QLabel *QmLabelzk = nullptr;
    TDBNumberEditQm *DBNUmberEditQmzk = nullptr;
    TDBEditQm *DBEditDue = nullptr;
    TDBEditQm *DBEditJ_JEHSSUM = nullptr;
    TDBEditQm *DBEditJ_JEWF = nullptr;
    TDBEditQm *DBEditJ_JEFK = nullptr;
    TDBEditQm *DBEditJ_JELosSUM = nullptr;
    QLabel *QmLabelPayState = nullptr;
    TQmBtn *QmBtnLinkBill = nullptr;
    TQmBtn *QmBtnLinkBOM = nullptr;
    TQmBtn *QmBtnExpBillXS = nullptr;
    TQmBtn *QmBtnExpBillPSRein = nullptr;
    TDBComboBoxQm *DBComboBoxQyJHType = nullptr;
    TDBLookupComboboxQm *DBLookupComboboxQryYwbh = nullptr;
    TQmSelectBox *QmSelectBoxJHOrder = nullptr;

    // ---- published handlers ----
    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void SqlMasterNewRecord(db::DataSet &DataSet) override;
    void SqlMasterAfterOpen(db::DataSet &DataSet) override;
    void SqlMasterFieldChange(db::Field &Sender) override;
    void SqlDetailNewRecord(db::DataSet &DataSet) override;
    void SqlDetailAfterOpen(db::DataSet &DataSet) override;
    void SqlDetailAfterScroll(db::DataSet &DataSet) override;
    void SqlDetailFieldValidate(db::Field &Sender) override;
    void SqlRagNewRecord(db::DataSet &DataSet) override;
    virtual void SqlRagBeforePost(db::DataSet &DataSet);
    void BillEventBillMasterSum(QObject *Sender) override;
    void BillEventBillCheckDetail(QObject *Sender) override;
    void BillEventBillSaveBefore(QObject *Sender) override;
    void BillEventBillGetPrice(QObject *Sender) override;
    void DBGridQm1QmSetColumnEvent(QObject *Sender) override;
    void QmBtnSaveClick(QObject *Sender) override;
    void QmBtnTabSwitchClick(QObject *Sender) override;
    void QmEventUpdateState(QObject *Sender) override;
    void QmEventReportLoadAfter(QObject *Sender) override;
    QString QmQueryExpGetWhereEx(QObject *Sender) override;
    virtual db::Variant QmSelectBoxJHOrderGetParamValue(const QString &vParam);
    virtual void QmBtnLinkBillClick(QObject *Sender);
    virtual void QmBtnLinkBOMClick(QObject *Sender);
    // The members of the bill of materials BomGuid for Qty products: a line
    // per member goods (an existing line of the goods has its quantity
    // replaced), S_SL = Qty × the member's quantity per unit.
    void ImportBomLines(const QString &bomGuid, double qty);
    virtual void QmBtnExpBillXSClick(QObject *Sender);

    // The due date from the supplier's settlement terms.
    void CalcDueDate();
    // The display text of the header's tax rate.
    QString TaxRateGetText(const db::Field &field) const;
    // Lines of the supplier's open orders, as the link button takes them
    // from the dialog's rows (NoQuantity: the dialog's "不导入数量").
    int LinkOrderLines(db::DataSet &rows, const std::vector<db::Bookmark> &chosen, bool noQuantity);
    // The condition of the order lines offered.
    QString OrderLinkCondition() const;

    bool PiBillJHLinkCkbh = false;
    bool PiQmBillJHLinkOrderPrice = false;
    bool PiQmBillJHPriceWarn = false;
    QString QmDefaItembh;
    qint16 PiBillJHLinkJHOrderCheck = 0;
    QString PiBillJHLinkJHOrderCheckHpbh;
    bool QmBillJhPriceZero = false;

    // The receipt's header and lines, bound when their data sets open.
    billtables::JH Head;
    billtables::JHMx Lines;

protected:
    void SetupUi() override;

private:
    std::vector<kit::Pair> m_amounts;
};
