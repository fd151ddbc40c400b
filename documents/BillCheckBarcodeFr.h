#pragma once

#include "core/QmDialogFormFx.h"

#include <QColor>

#include <memory>

class QLabel;
class TDataSetQm;
class TDataSourceQm;
class TDBEditQm;
class TDBGridQm;
class TQmBillData;
class TQmBtn;

namespace db {
class DataSet;
class Field;
}
namespace grid {
struct CellParams;
}

// The colour of a checked line: scanned as billed green, more red, part blue,
// nothing scanned the grid's own (invalid).
QColor CheckBarcodeLineColour(double billedQty, double checkedQty);

// "条码核对数量": a clerk scans the goods of a saved bill; every scan adds to
// the scanned quantity of its line. The window works on the bill's own lines
// and can copy the scanned quantities into the bill, drop the lines nobody
// scanned, save, undo, start again and confirm the shipment of a sales bill.
class TBillCheckBarcode : public TQmDialogForm
{
    Q_OBJECT
public:
    explicit TBillCheckBarcode(QWidget *owner = nullptr);
    ~TBillCheckBarcode() override;

    QLabel *Label1 = nullptr;
    TDBEditQm *EditBar = nullptr;
    TDBGridQm *DBGridQm1 = nullptr;
    TDBGridQm *DBGridQm2 = nullptr;
    TQmBtn *QmBtnRecheck = nullptr;
    TQmBtn *QmBtnRest = nullptr;
    TQmBtn *QmBtnScpc = nullptr;
    TQmBtn *QmBtnDelete = nullptr;
    TQmBtn *QmBtnApply = nullptr;
    TQmBtn *QmBtnSave = nullptr;
    TDataSetQm *SQLBillMx = nullptr;
    TDataSetQm *SQLBillRag = nullptr;
    TDataSetQm *SQLBarcode = nullptr;
    std::unique_ptr<TDataSourceQm> DataSourceItem, DataSourceRag;

    // Confirming checks the scanned quantities against the billed ones.
    bool PiBillCheckQtyLarger = false;
    // A scan beyond the allowed quantity is refused (else it only sounds).
    bool FCheckOver = false;
    TQmBillData *BillForm = nullptr;
    TDataSetQm *SQLDetail = nullptr;

    // ---- published handlers ----
    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    virtual void FormCloseQuery(QObject *Sender, bool &CanClose);
    virtual void EditBarKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    virtual void EditBarKeyPress(QObject *Sender, QChar &Key);
    virtual void DBGridQm1GetCellParams(TDBGridQm &Grid, db::Field *Field, grid::CellParams &Params);
    virtual void DBGridQm1QmSetColumnEvent(QObject *Sender);
    virtual void QmBtnRecheckClick(QObject *Sender);
    virtual void QmBtnRestClick(QObject *Sender);
    virtual void QmBtnScpcClick(QObject *Sender);
    virtual void QmBtnDeleteClick(QObject *Sender);
    virtual void QmBtnApplyClick(QObject *Sender);
    virtual void QmBtnOkClick(QObject *Sender);
    virtual void QmBtnSaveClick(QObject *Sender);

    // One scan of the edit's text; a refused scan shows its message and
    // ends silently (ui::EAbort).
    void QmCheckScan(const QString &text);
    // A sound of the program's Resource folder; silent without a player.
    virtual void QmCheckPlaySound(const QString &fileName);

    void done(int r) override;

protected:
    void SetupUi() override;

private:
    void setUpColumns(TDBGridQm *grid);
    bool askContinue(const QString &caption);
};

// The window over the lines of a bill that the bill window's check command
// accepted (saved, unchanged, read again where asked), owned by the bill
// window; the bill window shows it through BillCheckBarcodeExecute.
TBillCheckBarcode *BillCheckBarcodeCreate(TQmBillData &bill);
// Creates, shows and frees the window; true when the shipment was confirmed.
bool BillCheckBarcodeExecute(TQmBillData &bill);
