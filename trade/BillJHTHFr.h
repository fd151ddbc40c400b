#pragma once

#include "documents/BillTables.h"
#include "documents/QmBillStockFr.h"
#include "documents/WindowKit.h"

#include <memory>

class BillRefund;
class QLabel;
class TDBLookupComboboxQm;
class TDBNumberEditQm;
class TQmSelectBox;

// The purchase return: goods sent back to a supplier out of a warehouse,
// usually taken from the supplier's receipts, and how the supplier settles
// the returned value (the refund type).
class TBillJHTH : public TQmBillStock
{
    Q_OBJECT
public:
    explicit TBillJHTH(QWidget *owner = nullptr);
    ~TBillJHTH() override;

    QLabel *QmLabelNoType = nullptr;
    TDBComboBoxQm *DBComboBoxNoType = nullptr;
    QLabel *QmLabelFkfs = nullptr;
    TDBLookupComboboxQm *DBLookupBoxFkfs = nullptr;
    QLabel *QmLabelAccName = nullptr;
    TDBLookupComboboxQm *DBLookupBoxAccname = nullptr;
    QLabel *QmLabelTransportType = nullptr;
    TDBComboBoxQm *DBComboBoxTransportType = nullptr;
    QLabel *QmLabelTransportItembh = nullptr;
    TDBEditQm *DBEditQmTransportItembh = nullptr;
    TDBEditQm *DBEditQmNoteCode = nullptr;
    QLabel *QmLabelzk = nullptr;
    TDBNumberEditQm *DBNUmberEditQmzk = nullptr;
    TDBEditQm *DBEditDue = nullptr;
    TDBEditQm *DBEditJEHSSUM = nullptr;
    TDBEditQm *DBEditJEFK = nullptr;
    TDBEditQm *DBEditJEWF = nullptr;
    QLabel *QmLabelStateEx = nullptr;
    TQmBtn *QmBtnLinkBill = nullptr;
    TQmSelectBox *QmSelectBoxTransportItembh = nullptr;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void SqlMasterNewRecord(db::DataSet &DataSet) override;
    void SqlDetailNewRecord(db::DataSet &DataSet) override;
    void SqlDetailAfterScroll(db::DataSet &DataSet) override;
    virtual void DBComboBoxNoTypeChange(QObject *Sender);
    virtual void DBLookupBoxFkfsChange(QObject *Sender);
    void BillEventBillMasterSum(QObject *Sender) override;
    void BillEventBillGetPrice(QObject *Sender) override;
    void QmBtnSaveClick(QObject *Sender) override;
    void QmEventCheckReadOnly(QObject *Sender, bool &vReadOnly) override;
    void QmEventUpdateState(QObject *Sender) override;
    void QmEventReportLoadAfter(QObject *Sender) override;
    QString QmSelectBoxMasterGetWhereEx(QObject *Sender) override;
    void DBGridQm1QmSetColumnEvent(QObject *Sender) override;
    void SqlRagNewRecord(db::DataSet &DataSet) override;
    virtual void SqlRagBeforePost(db::DataSet &DataSet);
    virtual void QmBtnLinkBillClick(QObject *Sender);

    // Lines of the supplier's receipts, as the link button takes them from
    // the dialog's rows (NoQuantity: the dialog's "不导入数量").
    int LinkReceiptLines(db::DataSet &rows, const std::vector<db::Bookmark> &chosen, bool noQuantity);

    int PiDeThType = 0;
    bool PiBillJhOrderLinkThsl = false;
    bool PiQmBillUseTransport = false;
    bool QmBillJhPriceZero = false;

    // The return's header and lines, bound when their data sets open.
    billtables::JHTH Head;
    billtables::JHTHMx Lines;
    void SqlMasterAfterOpen(db::DataSet &DataSet) override;
    void SqlDetailAfterOpen(db::DataSet &DataSet) override;

protected:
    void SetupUi() override;

private:
    std::unique_ptr<BillRefund> m_refund;
    std::vector<kit::Pair> m_amounts;
};
