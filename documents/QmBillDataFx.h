#pragma once

#include "documents/QmBillBaseFx.h"
#include "documents/QmBillState.h"

#include <QPointer>

class QHBoxLayout;
namespace kit {
struct Place;
struct Places;
struct Pair;
}

#include <functional>

class QFrame;
class QLabel;
class QAction;
class QMenu;
class QWidget;
class TDBComboBoxQm;
class TDBDateTimeEditQm;
class TDBEditQm;
class TDBGridQm;
class TDBLookupComboboxQm;
class TQmBtn;
class TQmSPBtnDate;
class TQtyPanel;
class TQmSpButton;
class TQmQueryExp;
class TQmSelectBox;
class TPageControlQm;

namespace report {
struct ReportTemplate;
}
namespace grid {
struct GridColumn;
struct CellParams;
}

// The bill window: one bill on the edit page, the bills of a date range on
// the browse page, over the same header dataset. It owns the life of a bill
// on the client -- new, save, cancel, moving between bills and the question
// before leaving a changed one -- and the state label and buttons. Every
// document form derives from it through TQmBillStock and overrides the
// handlers below by name, calling the inherited one first.
//
// One class over several files, one per concern: QmBillDataFx.cpp (widgets,
// creation, pages and moves), QmBillDataState.cpp (state, buttons,
// read-only, operations menu), QmBillDataSave.cpp, QmBillDataBrowse.cpp,
// QmBillDataLines.cpp (line grid) and QmBillDataHeader.cpp (header editors).
class TQmBillData : public TQmBillBase
{
    Q_OBJECT
public:
    explicit TQmBillData(QWidget *owner = nullptr);
    ~TQmBillData() override;

    // Days of the recent-sales column of the lines; 0 when it is off.
    int FLatelySale = 0;
    // Audit requires the barcode quantity check (set by derived forms).
    bool PiQmBillCheckBarcode = false;

    // ---- components, by their names ----
    QFrame *QmPanel6 = nullptr;
    QLabel *LabelTitle1 = nullptr;
    QLabel *QmLabelState = nullptr;
    TQmBtn *QmBtnAuditing = nullptr;
    TQmBtn *QmBtnOperation = nullptr;
    TQmBtn *QmBtnTabSwitch = nullptr;
    TQmBtn *QmBtnPrint = nullptr;
    TQmBtn *QmBtnPrior = nullptr;
    TQmBtn *QmBtnNext = nullptr;
    TPageControlQm *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr;
    QWidget *TabSheet2 = nullptr;
    QFrame *QmPanel13 = nullptr;
    QLabel *QmLabelYwbh = nullptr;
    TDBEditQm *DBEditYwbh = nullptr;
    QLabel *QmLabelDept = nullptr;
    TDBEditQm *DBEditDept = nullptr;
    QLabel *QmLabelBz = nullptr;
    TDBComboBoxQm *DBEditQmBz = nullptr;
    QFrame *QmPanelNDate = nullptr;
    TDBDateTimeEditQm *DBDateTimeEditNDate = nullptr;
    QFrame *QmPanelUseNo = nullptr;
    TDBEditQm *DBEditQmUseNo = nullptr;
    QFrame *QmPanelBillNo = nullptr;
    TDBEditQm *DBEditQmBillNo = nullptr;
    QFrame *QmPanelBillEdit = nullptr;
    TDBGridQm *DBGridQm1 = nullptr;
    QFrame *QmPanelBillEx = nullptr;
    QLabel *QmLabelZdrmc = nullptr;
    TDBEditQm *DBEditQmZdrmc = nullptr;
    QLabel *QmLabelAssessorBh = nullptr;
    TDBEditQm *DBEditQmAssessorBh = nullptr;
    QLabel *QmLabelAssessorBh2 = nullptr;
    TDBEditQm *DBEditQmAssessorBh2 = nullptr;
    QFrame *QmPanel11 = nullptr;
    TQmBtn *QmBtnDelete = nullptr;
    TQmBtn *QmBtnAddNew = nullptr;
    TQmBtn *QmBtnNewBill = nullptr;
    TQmBtn *QmBtnSave = nullptr;
    TQmBtn *QmBtnCancel = nullptr;
    TQmBtn *QmBtnExit = nullptr;
    QFrame *QmPanel7 = nullptr;
    QLabel *QmLabelSearch = nullptr;
    TDBEditQm *DBEditQryBillNo = nullptr;
    TQmSPBtnDate *QmSPBtnDate = nullptr;
    TDBDateTimeEditQm *DBDateTimeEditBegin = nullptr;
    TDBDateTimeEditQm *DBDATETimeEditEnd = nullptr;
    QLabel *QmLabelAuditing = nullptr;
    TDBComboBoxQm *DBComboBoxAuditing = nullptr;
    QLabel *QmLabelQryZdrbh = nullptr;
    TDBLookupComboboxQm *DBLookupComboboxQryZdrbh = nullptr;
    TQmBtn *QmBtnSearch = nullptr;
    TQmBtn *QmBtnAdvSearch = nullptr;
    TQmBtn *QmBtnAuditAll = nullptr;
    TDBGridQm *DBGridQm2 = nullptr;
    // The browse page's query over the header's condition rows.
    TQmQueryExp *QmQueryExp = nullptr;
    // The lookups of the partner filter, a line's warehouse, the staff member
    // and the department.
    TQmSelectBox *QmSelectBoxQryItembh = nullptr;
    TQmSelectBox *QmSelectBoxDetailCkbh = nullptr;
    TQmSelectBox *QmSelectBoxYwbh = nullptr;
    TQmSelectBox *QmSelectBoxDept = nullptr;
    // The operations menu of the bill windows (shared in spirit: one per window here).
    QMenu *PopupOperation = nullptr;
    std::unique_ptr<TDataSourceQm> DataSourceUsers;

    // ---- public operations ----
    // The gate of every move away from the current bill: 0 nothing to ask,
    // else the answer (6 Yes, 7 No, 2 Cancel; callers stop on 2).
    int QmAskSave(QObject *Sender);
    bool EditPageActive() const;
    bool HeaderIsNewRow() const;
    // The state the label and the audit button show for the current header.
    BillStateView StateView() const;
    // Re-reads the current bill and its lines from the server.
    void RereadBill();

    // ---- published handlers ----
    void FormCreate(QObject *Sender) override;
    virtual void FormCloseQuery(QObject *Sender, bool &CanClose);
    virtual void QmBtnTabSwitchClick(QObject *Sender);
    virtual void DBGridQm2DblClick(QObject *Sender);
    virtual void QmBtnNewBillClick(QObject *Sender);
    virtual void QmBtnCancelClick(QObject *Sender);
    virtual void QmBtnExitClick(QObject *Sender);
    virtual void QmBtnPriorClick(QObject *Sender);
    virtual void QmBtnNextClick(QObject *Sender);
    void BillEventBillGoto(const QString &vBillNo) override;
    virtual void QmEventUpdateState(QObject *Sender);
    void SqlMasterAfterOpen(db::DataSet &DataSet) override;
    virtual void SqlMasterAfterScroll(db::DataSet &DataSet);
    virtual void QmBtnOperationClick(QObject *Sender);
    virtual void QmBtnSaveClick(QObject *Sender);
    // The header's partner editor (DBEditItembh) the save checks, if the
    // window has one.
    virtual TDBEditQm *PartnerEditor();
    void SqlMasterBeforePost(db::DataSet &DataSet) override;
    virtual void BillEventBillSaveAfter(QObject *Sender);
    // Whether the save reads the saved bill back from the server. Its answer
    // gives the new rows their identities and a new bill its number; a window
    // that shows nothing else the save can change (no balance of a partner
    // read with the header) needs no more.
    virtual bool QmBillSaveReadsBack() { return true; }
    virtual void QmBtnAuditingClick(QObject *Sender);
    virtual void QmBtnPrintClick(QObject *Sender);
    // The print button's work. From a button (Sender) it shows the print
    // menu; from code it prints to the printer when Direct or when the
    // session prints so, else to the preview.
    void QmBillPrint(QObject *Sender, bool Direct);
    // browse page
    virtual void QmBtnSearchClick(QObject *Sender);
    virtual void QmBtnAdvSearchClick(QObject *Sender);
    void QmBtnSearchMouseDown(QObject *Sender);
    virtual void QmSPBtnDateExecute(QObject *Sender);
    // The browse conditions: condition rows written, the extra WHERE text returned.
    QString QmQueryExpGetWhereEx(QObject *Sender) override;
    virtual void DBGridQm2GetCellParams(int Column, db::Field *Field, grid::CellParams &Params);
    virtual void DBGridQm2QmSetColumnEvent(QObject *Sender);
    // line grid
    void SqlDetailAfterOpen(db::DataSet &DataSet) override;
    void SqlDetailAfterScroll(db::DataSet &DataSet) override;
    virtual void DBGridQm1QmSetColumnEvent(QObject *Sender);
    void QmSelectBoxDetailSetTextAfter(db::Field &Sender, const QString &Text) override;
    virtual void DBGridQm1GetCellParams(int Column, db::Field *Field, grid::CellParams &Params);
    virtual void DBGridQm1DblClick(QObject *Sender);
    virtual void DBGridQm1ContextPopup(QObject *Sender, bool &Handled);
    virtual void QmBtnAddNewClick(QObject *Sender);
    virtual void QmBtnDeleteClick(QObject *Sender);
    virtual void QmBillCalcLatelySale();
    // header editors
    virtual QString QmSelectBoxYwbhGetWhereEx(QObject *Sender);
    virtual void QmSelectBoxYwbhSetTextAfter(QObject *Sender);
    virtual void QmLabelYwbhClick(QObject *Sender);
    virtual void QmSelectBoxDeptSetTextAfter(QObject *Sender);
    virtual QString QmSelectBoxDetailCkbhGetWhereEx(QObject *Sender);
    QString QmSelectBoxMasterGetWhereEx(QObject *Sender) override;
    virtual void QmLabelBzClick(QObject *Sender);
    virtual void DBDateTimeEditNDateButtonDown(QObject *Sender);
    virtual void QmPanelNDateDblClick(QObject *Sender);
    virtual void QmPanel13Resize(QObject *Sender);

    void QmBillDeleAll() override;

    // ---- audit levels (QmBillDataAudit.cpp) ----
    // Audit (mode 0), second audit (1) or un-audit (5, the menu's item) of the
    // current bill, the mode taken from the starting control.
    virtual void QmBillAuditAction(QObject *Sender);
    // The browse page's audit or second audit of every bill of the list.
    virtual void QmBillAuditAll(QObject *Sender);
    // The stock check before an audit posts the bill, then the posting flag
    // on every row; false when the operator stopped at the shortage window.
    bool QmBillPostStock();
    // The shortage check an audit runs over the current bill's lines; false
    // when the operator stopped at the shortage window.
    bool QmBillAuditStockCheck();
    // The barcode quantity check of the lines; true when it was accepted.
    // Its dialog is the services' CheckBarcodeDialog, shown modally over
    // this bill; while it is unset the check answers false (not available)
    // and an audit that requires it stops.
    virtual bool QmCheckBarcode(bool NeedRefresh);
    // " Quantity: n Amount: m" of the header's totals for the operation log.
    QString QmBillLogSummary(const char *qtyField = "S_SLSUM", const char *amountField = "J_JEHSSUM") const;

    // ---- void and draft (QmBillDataVoid.cpp) ----
    // The menu's void item voids, any other item takes the posting back.
    virtual void QmBillVoidOrDraft(QAction *Item);
    void QmBillVoidClick(QObject *Sender);

    // ---- copy (QmBillDataCopy.cpp) ----
    virtual void QmBillCopy(QObject *Sender);

    // ---- operations menu: default import, volume, list export (QmBillDataCommands.cpp) ----
    // The line import from the file the account names for it.
    void QmBillImportDefaultFile();
    // The total volume (and weight) of the lines' measures, told to the clerk.
    void QmBillCalcVolume();
    // The browse page's list written to a workbook, then opened.
    void QmBillListExport();

    // ---- printing (QmBillDataPrint.cpp) ----
    virtual void QmEventReportLoadAfter(QObject *Sender);
    virtual void QmEventReportPrintEvent(QObject *Sender);

    // Re-reads the header list from the browse conditions (the search button's run).
    void QmBrowseExecute(QObject *Sender);

protected:
    void SetupUi() override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The panel where derived bills put their header editors.
    QFrame *HeaderPanel() const { return QmPanel13; }
    // Where a derived bill's tables go: header rows 1 and 2, the footer strip
    // beside the maker and auditors, the edit page's buttons left of "new
    // bill"; the editors bind to the header.
    kit::Places BillPlaces() const;
    // The browse page's second row of filters.
    kit::Place BrowsePlace() const;
    // A header row beyond the window's two, below them.
    kit::Place AddHeaderRow(const char *name);
    QHBoxLayout *HeaderRow1 = nullptr;
    QHBoxLayout *HeaderRow2 = nullptr;
    QHBoxLayout *BrowseRow2 = nullptr;
    // The applied the state display of the update state and the after-scroll.
    void ShowState();
    void SetEditPage(bool edit);
    // Moves along the list with the header re-reading the bill it lands on.
    void MoveAndReread(const std::function<void()> &move);
    // Appends a new header and announces it (new bill, page switch).
    void AppendNewBill(QObject *Sender);
    // Writes the pending typing of the focused editor into its field.
    void PostActiveEditor();
    void FocusFirstEditor();
    // Reads the lines of the current header again (unless they hold changes).
    void RereadLines();
    // The line grid's column for a field, nullptr when it has none.
    grid::GridColumn *LineColumn(const QString &field) const;
    void SetLineColumnReadOnly(const QString &field, bool readOnly);
    void SetLineColumnVisible(const QString &field, bool visible);
    // The fields of the line grid's visible columns.
    QStringList QmBillLineShownFields() const override;
    void PickLineWarehouse();
    void PickLineBatch();
    void PickLineUnit();
    // The unit picker over any line grid of the window: the line's unit and
    // rate from the chosen unit of its article (the main lines also take the
    // picked price or look theirs up).
    void PickUnit(TDBGridQm &grid, TDataSetQm &lines);
    // The pickers of the remark cell (the text, Ctrl: the phrase list), the
    // header's remark and date, and the pack-unit quantity over the grid.
    void PickLineMemo();
    void PickLinePhrases();
    void PickHeaderMemo();
    void PickHeaderDate();
    void CreateQtyPanel();
    // The grid's cell editor, opened when it is not (the grid without one).
    QWidget *LineCellEditor();
    static QWidget *CellEditor(TDBGridQm &grid);
    TQtyPanel *FQtyPanel = nullptr;

    // A save is talking to the server; a close asked for meanwhile waits for
    // it (FCloseAfterSave) and is asked again once the save has ended.
    bool FSaving = false;
    bool FCloseAfterSave = false;
    class SaveInFlight
    {
    public:
        explicit SaveInFlight(TQmBillData &form);
        ~SaveInFlight();
        SaveInFlight(const SaveInFlight &) = delete;
        SaveInFlight &operator=(const SaveInFlight &) = delete;

    private:
        TQmBillData &m_form;
        bool m_outer;
    };
    // The bill the report shows from the edit page: the current header row
    // alone, so that a print gives this bill and not the whole list.
    TDataSetQm *FPrintBill = nullptr;

    // Binds the menu's audit, void, draft and copy items for the page shown.
    void BindBillOperations(bool editPage);

private:
    void bindEvents();
    void layoutHeader();
    // The line fields the cell colours read, looked up again only when the
    // lines are opened with other columns: a grid asks for every cell it paints.
    struct CellFields {
        quint64 generation = 0;
        db::Field *idenGuid = nullptr;
        db::Field *lastGuid = nullptr;
        db::Field *calcType = nullptr;
        db::Field *rootGuid = nullptr;
    };
    CellFields FCellFields;
    // The control that started the browse query (the search button or the quick-search label).
    QObject *FQuerySender = nullptr;
    // The number search names one whole number (a bill opened by its
    // number), found through the numbers' index rather than as a part.
    bool FExactBillNo = false;
};

// Brings a bill template of before 2018-09-08 up to date (date, renamed
// report functions, two-digit size columns) when the account set is of that
// version or later; true when it changed the template.
bool QmBillTemplateUpgrade(report::ReportTemplate &t, const QString &accountVersion);

// A bill number cut to the text the window shows in its question.
QString BillAskText(const QString &caption, const QString &billNo);
