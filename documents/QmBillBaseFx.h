#pragma once

#include "core/QmFormFx.h"
#include "core/QmJet.h"
#include "documents/QmBillEngine.h"
#include "documents/BoundColumns.h"
#include "documents/QmBillEvent.h"
#include "platform/db/FieldHandle.h"

#include <QHash>
#include <QPointer>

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
class TDBComboBoxQm;
class QFrame;
class QMenu;
class QAction;
class QLabel;
class TQmBtn;

// The rows of an import that made no line or more than one, in a modal grid
// titled Caption.
void ShowImportErrorRows(db::ClientDataSet &errors, const QString &caption);

// The header columns the framework reads on every bill family, bound when
// the header opens; a family without one of them leaves its handle unbound.
struct TBillHeadCols
{
    fields::Text BillNo{"BillNo"};
    fields::Guid IdenGuid{"IdenGuid"};
    fields::Date NDate{"NDate"};
    fields::Text ItemBh{"ItemBh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Int BillState{"BillState"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Handle IdenCol{"IdenCol"};
    fields::Flag StopProm{"StopProm"};

    auto all() { return std::tie(BillNo, IdenGuid, NDate, ItemBh, Ckbh, BillState, TimeUpdate, IdenCol, StopProm); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// The line columns the framework reads on every bill family, bound when the
// lines open.
struct TBillLineCols
{
    fields::Guid IdenGuid{"IdenGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Text HpUnit{"HpUnit"};
    fields::Num HpUnitRate{"HpUnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text Ywbh{"Ywbh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Text Scpc{"Scpc"};
    fields::Text Scpc2{"Scpc2"};
    fields::Date SCDate{"SCDate"};
    fields::Date BZDate{"BZDate"};
    fields::Num S_SL{"S_SL"};
    fields::Num S_Pie{"S_Pie"};
    fields::Num S_SLUnit{"S_SLUnit"};
    fields::Num D_DJ{"D_DJ"};
    fields::Text UnitPack{"UnitPack"};
    fields::Flag ISSil{"ISSil"};
    fields::Date TimeUpdate{"TimeUpdate"};
    fields::Text LinkFileName{"LinkFileName"};

    auto all()
    {
        return std::tie(IdenGuid, Hpbh, HpUnitName, HpUnit, HpUnitRate, Ckbh, Ywbh, ItemBh, Scpc, Scpc2, SCDate, BZDate, S_SL,
                        S_Pie, S_SLUnit, D_DJ, UnitPack, ISSil, TimeUpdate, LinkFileName);
    }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// The stock batch row the batch picker chose.
struct TPickedBatch
{
    fields::Text Scpc{"Scpc"};
    fields::Text Scpc2{"Scpc2"};
    fields::Date SCDate{"SCDate"};
    fields::Date BZDate{"BZDate"};
    fields::Num S_KCSL{"S_KCSL"};
    fields::Num s_kcpie{"s_kcpie"};

    explicit TPickedBatch(const db::DataSet &ds) { fields::bindAll(ds, std::tie(Scpc, Scpc2, SCDate, BZDate, S_KCSL, s_kcpie)); }
};

// The unit row the unit picker chose.
struct TPickedUnit
{
    fields::Text UnitName{"UnitName"};
    fields::Num UnitRate{"UnitRate"};

    explicit TPickedUnit(const db::DataSet &ds) { fields::bindAll(ds, std::tie(UnitName, UnitRate)); }
};

// A row of a table's column settings (the data set's StruField).
struct TColumnSetting
{
    fields::Text Col_Name{"Col_Name"};
    fields::Text Col_Text{"Col_Text"};
    fields::Text Col_Value{"Col_Value"};
    fields::Text Col_TableName{"Col_TableName"};
    fields::Flag Col_VisibleInGrid{"Col_VisibleInGrid"};

    explicit TColumnSetting(const db::DataSet &ds)
    {
        fields::bindAll(ds, std::tie(Col_Name, Col_Text, Col_Value, Col_TableName, Col_VisibleInGrid));
    }
};

// A column's value as GetFieldValue gives it: NULL as its type's zero where
// the type has one.
db::Variant ValueOrZero(const fields::Handle &h);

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
    // The common columns of the header and of the lines, bound again
    // whenever their data set built its fields anew.
    const TBillHeadCols &MasterCols() const;
    const TBillLineCols &DetailCols() const;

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
    // The header's sums again after a change of the header alone (a payment):
    // the lines' totals stand as they were added up last.
    void MasterSumHeaderOnly();

    bool QmBillCheckChang();

    // The price-type combo "DBComboBoxPriceType" of a form that has one, set
    // up when the header first opens; a right click on it prices all lines.
    TDBComboBoxQm *PriceTypeCombo() const;
    void PriceTypeComboRightClick(TDBComboBoxQm *combo);
    // A form's own price types in place of the alias's: the combo and the
    // price the lines take show the same key (Value when it is one of Keys).
    void PriceTypeComboUse(const QStringList &items, const QStringList &keys, const QString &value);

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
    // The command of that write, as a lookup that writes it ahead names it.
    static QString HeldStockCommand();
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
    // The warehouse the stock panel shows for a line of that warehouse.
    QString StockPanelWarehouse(const QString &lineCkbh);
    virtual void SQLInvAfterOpen(db::DataSet &DataSet);
    virtual void SqlDetailAfterScroll(db::DataSet &DataSet);
    virtual void NInvenColorCurrClick(QObject *Sender);
    virtual void NInvenStockCurrClick(QObject *Sender);
    virtual void QmEventQmSaveFace(QObject *Sender);
    // The two check marks of the stock panel's title menu (per-user options).
    bool NInvenColorCurrChecked = false;
    bool NInvenStockCurrChecked = false;
    // The stock grid's title menu: "当前颜色" (until the grid is built),
    // "当前仓库" and "仓库设置".
    QMenu *PopupMenuInv;
    QPointer<QAction> NInvenColorCurr;
    QAction *NInvenStockCurr;
    QAction *NInvenStockOther;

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
    // Asks ahead, as a scan begins, for what the scan of Code will read
    // (TQmAnswersAhead); a bill that scans all day answers it in one call.
    virtual void QmBillScanAhead(const QString &Code, const QString &UnitName);
    // The same for a code typed into the goods cell of a line of warehouse
    // Ckbh: a bill whose clerks type barcode after barcode answers it in one call.
    virtual void QmBillLineAhead(const QString &Code, const QString &Ckbh);
    // A sound of the program's Resource folder; silent without a player.
    virtual void QmBillPlaySound(const QString &fileName);

    // ---- package lines (QmBillModule.cpp) ----
    // Appends the member lines of the package HPGuid under LastGuid (RootGuid
    // when empty), from DataSet's content rows or, when it is null, from the
    // package's stored content; nested packages bring their own members.
    void QmBillHpModuleInit(TDataSetQm *DataSet, const QString &RootGuid, const QString &LastGuid,
                            const QString &HPGuid);
    // Members of the package root RootGuid follow vQty packages; cost rolls up.
    void QmBillHpModuleQty(const QString &RootGuid, double vQty);
    // Cost, amount and discount amount of the members roll up into their package lines.
    void QmBillHpModuleCost(const QString &RootGuid);

    // ---- side panel and article picture (QmBillSidePanel.cpp) ----
    // Where the bill window keeps its lines; the side panel goes beside them.
    QWidget *QmPanelBottomParent = nullptr;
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
    // Whether the current colour/size row is one of the current line's.
    bool RagRowOfLine() const;
    // The one colour/size row that Sql finds with Key (:P1) and the colour
    // (:P2) and size (:P3) of the current row of Rows (the bill's colour/size
    // rows when not given), left in Found; false when there is none or there
    // are several, so that a row links to its source only where the source
    // leaves no doubt.
    bool FindOneRag(const QString &Sql, const db::Variant &Key, TDataSetQm &Found, const db::DataSet *Rows = nullptr) const;
    void QmBillQtyInit(TDataSetQm &DataSet);
    void QmBillDeleZero();
    void QmBillSetPrice();

    // ---- serial numbers (QmBillSil.cpp) ----
    // The serial panel at the top of the side panel: one edit per serial part,
    // the serial rows of the current line, delete and the two file imports.
    QFrame *QmPanelSil = nullptr;
    TDBGridQm *DBGridSil = nullptr;
    QWidget *DBGridSilSpli = nullptr;
    QLabel *QmLabelSil1 = nullptr, *QmLabelSil2 = nullptr, *QmLabelSil3 = nullptr;
    TDBEditQm *DBEditSil1 = nullptr, *DBEditSil2 = nullptr, *DBEditSil3 = nullptr;
    TQmBtn *QmBtnSilDel = nullptr, *QmBtnSilIMP1 = nullptr, *QmBtnSilIMP2 = nullptr;
    // Sets the serial rows up under the lines (when they have an alias) and
    // builds the panel in Panel's side panel (none without a Panel).
    void QmBillSilPanelInit(QWidget *Panel);
    virtual void SqlSilAfterOpen(db::DataSet &DataSet);
    virtual void SqlSilAfterPost(db::DataSet &DataSet);
    virtual void SqlSilAfterScroll(db::DataSet &DataSet);
    virtual void SqlSilNewRecord(db::DataSet &DataSet);
    virtual void DBGridSilSetColumnEvent(QObject *Sender);
    virtual void DBGridSilExitEvent(QObject *Sender);
    virtual void DBGridSilColumnsBZEditButtonClick(QObject *Sender, bool &Handled);
    // Key is the typed character ('\r' for Enter), set to 0 when swallowed.
    void QmBillSilEditKeyPress(QObject *Sender, QChar &Key);
    void QmBillSilDelete();
    // SSourceFile empty: the file is asked for.
    void QmBillSilImport(const QString &SSourceFile = {});
    void QmBillSilImportQty(const QString &SSourceFile = {});
    // Binds this bill's datasets, its events and Grid to the shared report.
    void QmBillReportInit(TDBGridQm *Grid);

    // ---- direct print, export and import of lines (QmBillImport.cpp, QmBillExport.cpp) ----
    // A raw receipt of the bill in the layout of a paper type (the default
    // register's when empty).
    void QmBillDirectPrint(const QString &paperType = QString());
    // The quantity and amount of the bill for the operation log.
    QString QmBillLogText();
    void QmBillExport();
    // SourceData nullptr: the file SSourceFile is read, asked for when empty.
    void QmBillImportADO(const QString &SSourceFile, db::ClientDataSet *SourceData = nullptr);
    QString QmBillImportInit(TQmFileConnection &ADOConnection, TQmFileDataSet &ADODataSet, const QString &SSourceFile,
                             bool ColNameHeader);
    void QmBillImportSil(const QString &SSourceFile);
    // The rows of the last import that made no line or more than one ("NRows<>1").
    std::function<void(db::ClientDataSet &errors, const QString &caption)> ShowImportErrors = ShowImportErrorRows;
    // Where the import and export files are chosen.
    TQmFileChoice FileChoice;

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

    // The line fields the clerk sees; a line without its pick field is left
    // out of a save only while none of them holds more than the line was
    // started with.
    virtual QStringList QmBillLineShownFields() const;
    bool QmBillLineIsBlank() const;

private:
    mutable TBoundCols<TBillHeadCols> m_masterCols;
    mutable TBoundCols<TBillLineCols> m_detailCols;
    void partnerBalancesFollow(const db::Field &partner);
    void bindDataSetEvents();
    void PriceTypeComboSetup();
    bool FindPriceTypeCombo();
    QPointer<TDBComboBoxQm> FDBComboBoxPriceType;
    void bindSilEvents();
    void releaseReport();
    void createEditBar();
    // The steps of an entry in the bar (QmBillEditBar.cpp), in their order.
    struct ScanText;
    void cleanScannerText(ScanText &scan) const;
    void takeSerialSuffix(ScanText &scan) const;
    void readScaleLabel(ScanText &scan) const;
    void takeCoupon(ScanText &scan);
    void takeStockBatch(ScanText &scan);
    void findScannedGoods(ScanText &scan);
    void checkPackageHoldsOnce(const ScanText &scan);
    void takeScanQuantity(ScanText &scan);
    // True when the scan adds to an existing line, which is then current.
    bool moveToLineOfScan(const ScanText &scan);
    void appendScannedLine(const ScanText &scan);
    void addScanToLine(ScanText &scan);
    void soundScannedArticle(const ScanText &scan);
    void addScannedSerial(const ScanText &scan);
    // The steps of an import of lines (QmBillImport.cpp).
    struct ImportRun;
    // The file read (the one asked for when File is empty); nullptr when none was chosen.
    db::ClientDataSet *openImportFile(const QString &File, std::unique_ptr<TQmFileConnection> &connection,
                                      std::unique_ptr<TQmFileDataSet> &own);
    void mapImportColumns(ImportRun &run);
    void readImportRules(ImportRun &run);
    void importSourceRow(ImportRun &run);
    // False when the row names no article that is found: the row stops there.
    bool placeImportedArticle(ImportRun &run, const db::Variant &value);
    std::unique_ptr<TQmBillEngine> m_engine;
    bool m_lineTotalsKept = false;
    // A line the entry bar or an import fills gets its quantity from there,
    // not the initial one an article typed into the line takes.
    bool m_noInitialQty = false;
    // What each new line held when it was started, by its IdenGuid.
    QHash<QString, QHash<QString, db::Variant>> m_lineStarts;
};

// A lookup of partners (DataField "ItemBh") or goods ("Hpbh") as the bill
// windows use it, where the form left its sources open.
void QmSelectBoxDefaults(TQmSelectBox &box, const QString &dataField);
