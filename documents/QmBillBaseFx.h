#pragma once

#include "core/QmFormFx.h"
#include "documents/QmBillEngine.h"
#include "documents/QmBillEvent.h"

#include <functional>
#include <memory>

class QWidget;
class TDataSetQm;
class TDataSourceQm;
class TDBEditQm;
class TQmFileConnection;
class TQmFileDataSet;
namespace db {
class ClientDataSet;
}
class TQmModulePower;
class TQmSelectBox;
class TRagCross;
class TDBGridQm;
class TImageQm;
class QFrame;


// The base form of every business document: the datasets of one bill, the
// event component through which derived bills hook in, the form's rights and
// the price-type choice. The rules live in the engine; the published handlers
// below are the seams derived forms override (calling the inherited one first).
class TQmBillBase : public TQmForm
{
    Q_OBJECT
public:
    explicit TQmBillBase(QWidget *owner = nullptr);
    ~TQmBillBase() override;

    TDataSetQm *SqlMaster;
    TDataSetQm *SqlDetail;
    TDataSetQm *SqlRag;
    TDataSetQm *SqlSil;
    TDataSetQm *SQLInv;
    TDataSetQm *SclDetail;
    // The colour/size matrix of the current line over SqlRag.
    TRagCross *SqlRagCross;
    std::unique_ptr<TDataSourceQm> DataSourceQm1, DataSourceQm2, DataSourceQm3, DataSourceRag, DataSourceSil,
        DataSourceInv;
    TQmBillEvent *BillEvent;
    TQmModulePower *FPower;

    // Number of the bill kind in No_BillID.
    qint16 BillNaID = 0;
    bool QmBillSaveRefresh = false;
    // The server's time the save in progress stamps its lines with (days; 0
    // outside a save): the header posted by the same save takes it too.
    double QmBillSaveStamp = 0;

    TQmBillEngine &Engine() { return *m_engine; }
    BillFeatures &Features() { return m_engine->Features; }

    // ---- virtual operations ----
    virtual void QmBillLoadPower();
    virtual void QmBillDeleLine();
    virtual void QmBillDeleAll();

    // ---- published handlers ----
    void FormCreate(QObject *Sender) override;
    virtual void SqlMasterAfterOpen(db::DataSet &DataSet);
    virtual void SqlMasterBeforePost(db::DataSet &DataSet);
    virtual void SqlMasterNewRecord(db::DataSet &DataSet);
    virtual void SqlMasterFieldChange(db::Field &Sender);
    virtual void SqlDetailAfterOpen(db::DataSet &DataSet);
    virtual void SqlDetailAfterOpenEx(TDataSetQm &DataSet);
    virtual void SqlDetailAfterPost(db::DataSet &DataSet);
    virtual void SqlDetailBeforeClose(db::DataSet &DataSet);
    virtual void SqlDetailBeforeDelete(db::DataSet &DataSet);
    virtual void SqlDetailBeforeScroll(db::DataSet &DataSet);
    virtual void SqlDetailNewRecord(db::DataSet &DataSet);
    virtual void SqlDetailHpUnitNameSetText(db::Field &Sender, const QString &Text);
    virtual void SqlDetailFieldChange(db::Field &Sender);
    virtual void SqlDetailFieldValidate(db::Field &Sender);
    virtual void SqlDetailFieldGetText(db::Field &Sender, QString &Text, bool DisplayText);
    virtual void BillEventBillGoto(const QString &vBillNo);
    virtual void BillEventBillMasterSum(QObject *Sender);
    virtual void BillEventBillGetPrice(QObject *Sender);

    bool QmBillCheckChang();

    // ---- save checks, held and scratch stock (QmBillCheck.cpp) ----
    // Base handlers of BillEvent.OnBillSaveBefore and OnBillCheckDetail: the
    // bill window fires them from its save button; an error or a silent
    // abort (ui::EAbort) refuses the save and leaves every line in place,
    // the offending line current.
    virtual void BillEventBillSaveBefore(QObject *Sender);
    virtual void BillEventBillCheckDetail(QObject *Sender);
    // Held stock of the current line after a change of vFieldName (only with
    // BillEvent->QmCalcInvenCur); the line calculation calls it.
    void QmUpdateKcCur(const QString &vFieldName);
    // Writes the current line's quantities into the session's scratch stock;
    // vRag: walk its colour/size rows. The save checks and the bill window's
    // audit call it for every line.
    void QmBillUpdateKcTmp(bool vRag);
    // The shortage check over the scratch rows (vAuditing from the audit);
    // false when the operator did not confirm: the caller stops silently.
    bool QmBillCheckKcWar(bool vAuditing);
    // Sends header first, then every changed dataset of the tree, in one call.
    void QmBillApplyUpdates(bool FUpdateTime = false, bool vCancelUpdates = false);
    // Removes the held stock of this session and bill kind (after save or cancel).
    void QmBillClearKcCur();
    // The id that keys this session's held and scratch stock on the server.
    static QString QmClientID();

    // ---- rights, read-only rules and stock panel (QmBillPower.cpp) ----
    // The form event component's OnCheckReadOnly; also sets QmEvent->QmReadOnly.
    virtual void QmEventCheckReadOnly(QObject *Sender, bool &vReadOnly);
    void RefreshBillInven();
    virtual void SQLInvAfterOpen(db::DataSet &DataSet);
    virtual void SqlDetailAfterScroll(db::DataSet &DataSet);
    virtual void NInvenColorCurrClick(QObject *Sender);
    virtual void NInvenStockCurrClick(QObject *Sender);
    virtual void QmEventQmSaveFace(QObject *Sender);
    // The two check marks of the stock panel's title menu (per-user options).
    bool NInvenColorCurrChecked = false;
    bool NInvenStockCurrChecked = false;

    // ---- article, partner and bill-query events (QmBillArticle.cpp) ----
    // The partner (or header article) lookup and the lines' article lookup;
    // the form binds them to its editors and grid.
    TQmSelectBox *QmSelectBoxMaster;
    TQmSelectBox *QmSelectBoxDetail;
    virtual db::Variant QmSelectBoxDetailGetParamValue(const QString &vParam);
    virtual QString QmSelectBoxDetailGetWhereEx(QObject *Sender);
    virtual void QmSelectBoxDetailSetTextBefore(db::Field &Sender, const QString &Text);
    virtual void QmSelectBoxDetailSetTextAfter(db::Field &Sender, const QString &Text);
    virtual void QmSelectBoxDetailSetText(db::Field &Sender, const QString &Text);
    virtual void QmSelectBoxDetailSetHpbh(db::Field &Sender, const QString &Hpbh, const QString &HpUnitName);
    virtual QString QmSelectBoxMasterGetWhereEx(QObject *Sender);
    virtual void QmSelectBoxMasterSetTextAfter(db::Field *Sender, const QString &Text);
    virtual QString QmQueryExpGetWhereEx(QObject *Sender);
    // The goods choice among several matching unit rows of GlobalSQLHP;
    // true when a row was chosen (it is then current).
    virtual bool QmBillChooseGoods();
    void QmBillQtyCalc(TDataSetQm &DataSet, const QString &vFieldName);
    // ---- barcode entry bar (QmBillEditBar.cpp) ----
    // One line, bound to no field, through which an operator types or scans
    // what goes into the bill; hidden until the bill window places it.
    TDBEditQm *EditBar;
    // Key is a Qt key code, set to 0 when the bar swallowed it.
    virtual void EditBarKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    // Key is the typed character ('\r' for Enter), set to 0 when swallowed.
    virtual void EditBarKeyPress(QObject *Sender, QChar &Key);
    // The short commands; Handled: the text was one and the entry stops.
    virtual void EditBarButtonClick(QObject *Sender, bool &Handled);
    void QmBillEditBarInit(QWidget *Panel);
    // What Enter in the bar runs: a command or an article; errors leave the
    // bar empty and the lines as they were before the scan's own line.
    void QmBillEditBarEnter();
    // A sound of the program's Resource folder; silent without a player.
    virtual void QmBillPlaySound(const QString &fileName);

    // ---- side panel and article picture (QmBillSidePanel.cpp) ----
    QFrame *QmPanelRag = nullptr;
    TDBGridQm *DBGridInv = nullptr;
    TImageQm *ImageLive = nullptr;
    void QmBillRagPanelInit(QWidget *Parent);
    void QmBillInvGridInit();
    void QmBillImageLiveInit(QWidget *Parent);
    virtual void QmPanelRagResize(QObject *Sender);
    virtual void ImageLiveClick(QObject *Sender);

    // ---- colour/size rows (QmBillRag.cpp) ----
    virtual void SqlRagNewRecord(db::DataSet &DataSet);
    virtual void SqlRagAfterOpen(db::DataSet &DataSet);
    virtual void SqlRagFieldChange(db::Field &Sender);
    virtual void SqlRagAfterPost(db::DataSet &DataSet);
    virtual void SqlRagCrossAfterScroll(db::DataSet &DataSet);
    void QmBillQtyInit(TDataSetQm &DataSet);
    void QmBillDeleZero();
    void QmBillSetPrice();

    // ---- direct print, export and import of lines (QmBillImport.cpp, QmBillExport.cpp) ----
    void QmBillDirectPrint();
    // The quantity and amount of the bill for the operation log.
    QString QmBillLogText();
    void QmBillExport();
    // SourceData nullptr: the file SSourceFile is read, asked for when empty.
    void QmBillImportADO(const QString &SSourceFile, db::ClientDataSet *SourceData = nullptr);
    QString QmBillImportInit(TQmFileConnection &ADOConnection, TQmFileDataSet &ADODataSet, const QString &SSourceFile,
                             bool ColNameHeader);
    void QmBillImportSil(const QString &SSourceFile);
    // The rows of the last import that made no line or more than one ("NRows<>1").
    static std::function<void(db::ClientDataSet &errors, const QString &caption)> ShowImportErrors;

protected:
    int PiBillJeSUMLosType() const { return m_engine->Options.PiBillJeSUMLosType; }

    int FCalcScpcType = 0;
    int FReturnType = 0;
    QString SCurrentRootGuid;
    QString SCurrentLastGuid;
    int FCurrentLastIden = 0;
    double FCurrentQty = 0;
    int PiBillIsOkLevel = 0;
    QString QmDeltailPickField;
    QString SLastHpbh, SLastColorbh, SLastSizeBh;

    // The customer's own article code or barcode on a sales bill, after the
    // goods lookup found nothing: the unit rows of the articles it names are
    // opened on the current goods (their count; n when it does not apply).
    int QmBillLookupCustomerCode(const QString &code, const QString &warehouse, int n);

private:
    void bindDataSetEvents();
    void createEditBar();
    std::unique_ptr<TQmBillEngine> m_engine;
};
