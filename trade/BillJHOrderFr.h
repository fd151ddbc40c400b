#pragma once

#include "documents/BillTables.h"
#include "documents/QmBillStockFr.h"

class QLabel;
class TDBCheckBoxQm;
class TDBDateTimeEditQm;
class TDBNumberEditQm;
class TBillSettlement;

// The purchase order: what is ordered from a supplier, received later by
// receipts that link its lines. Each line keeps what was received and what
// is still open; the order is paused by hand and executed once no open line
// is left.
class TBillJHOrder : public TQmBillStock
{
    Q_OBJECT
public:
    explicit TBillJHOrder(QWidget *owner = nullptr);
    ~TBillJHOrder() override;

    // The deposit's settlement lines and the payment methods.
    std::unique_ptr<TBillSettlement> Settlement;

    QLabel *QmLabelJHType = nullptr;
    TDBComboBoxQm *DBComboBoxJHType = nullptr;
    TDBDateTimeEditQm *DBDateTimeEditEndDate = nullptr;
    TDBEditQm *DBEditTel = nullptr;
    QLabel *QmLabelzk = nullptr;
    TDBNumberEditQm *DBNUmberEditQmzk = nullptr;
    TDBEditQm *DBEditNotecode = nullptr;
    TDBEditQm *DBEditDue = nullptr;
    TDBEditQm *DBEditLinkXSOrderNo = nullptr;
    TDBEditQm *DBEditKhItemmc = nullptr;
    TDBCheckBoxQm *DBCheckBoxRunCancel = nullptr;
    TDBEditQm *DBEditJEFK = nullptr;
    QLabel *LabelEditGysEx = nullptr;
    QLabel *QmLabelStateEx = nullptr;
    TQmBtn *QmBtnLoadOrder = nullptr;
    TQmBtn *QmBtnLinkCut = nullptr;
    TQmBtn *QmBtnLinkBOM = nullptr;
    TQmBtn *QmBtnCash = nullptr;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void SqlMasterAfterOpen(db::DataSet &DataSet) override;
    void SqlMasterNewRecord(db::DataSet &DataSet) override;
    void SqlMasterFieldChange(db::Field &Sender) override;
    void SqlDetailNewRecord(db::DataSet &DataSet) override;
    void SqlDetailAfterOpen(db::DataSet &DataSet) override;
    void SqlRagAfterOpen(db::DataSet &DataSet) override;
    void SqlDetailFieldChange(db::Field &Sender) override;
    void SqlDetailAfterScroll(db::DataSet &DataSet) override;
    virtual void SqlDetailBeforePost(db::DataSet &DataSet);
    void BillEventBillMasterSum(QObject *Sender) override;
    void BillEventBillSaveBefore(QObject *Sender) override;
    void BillEventBillSaveAfter(QObject *Sender) override;
    void BillEventBillGetPrice(QObject *Sender) override;
    void QmBtnDeleteClick(QObject *Sender) override;
    void QmBtnSaveClick(QObject *Sender) override;
    void QmEventUpdateState(QObject *Sender) override;
    void QmEventReportLoadAfter(QObject *Sender) override;
    QString QmQueryExpGetWhereEx(QObject *Sender) override;
    void DBGridQm1GetCellParams(int Column, db::Field *Field, grid::CellParams &Params) override;
    void DBGridQm1QmSetColumnEvent(QObject *Sender) override;
    void DBGridQm2GetCellParams(int Column, db::Field *Field, grid::CellParams &Params) override;

    virtual void QmBtnLinkCutClick(QObject *Sender);
    virtual void QmBtnLinkBOMClick(QObject *Sender);
    // The materials of a bill of materials for Qty products: a line per
    // material not on the order yet; each material's base quantity becomes
    // Qty times its quantity per product, replacing what the line had.
    void ImportBomLines(const QString &bomGuid, double qty);
    virtual void QmBtnLoadOrderClick(QObject *Sender);
    // Lines of the supplier's inquiries, as the button takes them from the
    // dialog's rows; an inquiry line is taken once.
    int LoadInquiryLines(db::DataSet &rows, const std::vector<db::Bookmark> &chosen);
    QString InquiryCondition() const;
    // The cutting bills' rows into the lines: one line per cutting bill and
    // goods, its colour/size rows summing the rows' quantities (a second
    // import adds them again). Returns the texts of rows whose colour or size
    // the goods do not know; those rows add nothing.
    QStringList ImportCutRows(db::DataSet &rows);

    billtables::JHOrder Head;
    billtables::JHOrderMx Lines;
    billtables::JHOrderRag Rag;

    bool PiBillJHLinkCkbh = false;
    bool QmBillJhPriceZero = false;
    QString FLabelEditGysEx;

protected:
    void SetupUi() override;
};
