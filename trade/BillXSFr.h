#pragma once

#include "documents/BillTables.h"
#include "documents/QmBillStockFr.h"
#include "core/SharedLists.h"

#include <QPointer>

class QCheckBox;
class QLabel;
class QMenu;
class QAction;
class QPlainTextEdit;
class TBillSettlement;
class TDBCheckBoxQm;
class TDBDateTimeEditQm;
class TDBLookupComboboxQm;
class TDBNumberEditQm;
class TQmSelectBox;

// The sales delivery bill and its consignment variants, told apart by the
// form name (BillXS, BillXSDepute, BillXSDepure, BillXSDepay, BillPSDepute,
// BillPSDepure, BillPSDepay). It stands on the stock bill and adds the
// customer's settlement: the save checks of the sale, the points a member
// earns, and the settlement window that may open at save and is applied in
// the same call as the bill.
class TBillXS : public TQmBillStock
{
    Q_OBJECT
public:
    explicit TBillXS(QWidget *owner = nullptr);
    ~TBillXS() override;

    // The delivery's tables, bound when their data sets open.
    billtables::XS Head;
    billtables::XSMx Lines;
    billtables::XSRag Rag;
    // Columns the dictionary's data sets join to the tables: the goods' lowest
    // and purchase prices beside a line, and the customer's warning switches.
    fields::Num LineLowestPrice{"D_SJDN"}, LinePurchasePrice{"D_JH"};
    fields::Flag NoLowestWarning{"PriceWarnLowest"}, NoCostWarning{"PriceWarnCost"};
    fields::Text LineGoodsCategory{"LbType_Hp"}, LineGoodsPhrases{"BZ_Hpdan"};
    fields::Text RagColorName{"ColorName"}, RagSizeName{"SizeName"};
    // The returns inside the delivery, and a line's serial, where the account keeps them.
    fields::Num ReturnedQty{"S_Resl"}, ReturnedAmount{"J_Reje"};
    fields::Text LineSerial{"BZ_XSMX10"};

    // The account's sale types, salesmen, warehouses and settlement methods.
    TSharedLists SharedLists;

    // ---- own datasets ----
    TDataSetQm *SqlAccount;
    // The settlement lines "SQLAcc", the payment methods "SqlFkfs" and the
    // settlement window, as every bill paid at once keeps them.
    std::unique_ptr<TBillSettlement> Settlement;
    TDataSetQm *SQLCXA;
    TDataSetQm *SQLVIP;
    std::unique_ptr<TDataSourceQm> DataAccount, DataSourceFkfs;

    // ---- own components ----
    QLabel *QmLabelFkDay = nullptr;
    TDBDateTimeEditQm *DBDateTimeEditFkDay = nullptr;
    QLabel *QmLabelzk = nullptr;
    TDBNumberEditQm *DBNUmberEditQmzk = nullptr;
    QLabel *QmLabelNoteCode = nullptr;
    TDBEditQm *DBEditNoteCode = nullptr;
    QLabel *QmLabelNoteCode2 = nullptr;
    TDBEditQm *DBEditNoteCode2 = nullptr;
    QLabel *QmLabelSaleType = nullptr;
    TDBComboBoxQm *DBComboBoxSaleType = nullptr;
    QLabel *QmLabelTransportType = nullptr;
    TDBComboBoxQm *DBComboBoxTransportType = nullptr;
    QLabel *QmLabelTransportItembh = nullptr;
    TDBEditQm *DBEditTransportItembh = nullptr;
    TDBEditQm *DBEditLinkServiceBillNo = nullptr;
    QLabel *QmLabelAddress = nullptr;
    TDBEditQm *DBEditAddress = nullptr;
    QLabel *QmLabelLxr = nullptr;
    TDBEditQm *DBEditLxr = nullptr;
    QLabel *QmLabelTel = nullptr;
    TDBEditQm *DBEditTel = nullptr;
    QLabel *QmLabelFax = nullptr;
    TDBEditQm *DBEditFax = nullptr;
    QLabel *QmLabelSj = nullptr;
    TDBEditQm *DBEditSj = nullptr;
    QLabel *QmLabelDuesum = nullptr;
    TDBEditQm *DBEditDuesum = nullptr;
    QLabel *QmLabelDeliverMan = nullptr;
    TDBEditQm *DBEditDeliverMan = nullptr;
    QLabel *QmLabelDeliverTime = nullptr;
    TDBDateTimeEditQm *DBDateTimeEditDeliverTime = nullptr;
    QLabel *QmLabelFkfs = nullptr;
    TDBLookupComboboxQm *DBLookupComboboxFkfs = nullptr;
    // footer
    TDBEditQm *DBEditJEHSSUM = nullptr;
    TDBEditQm *DBEditJEFK = nullptr;
    TDBEditQm *DBEditJELosSUM = nullptr;
    TDBEditQm *DBEditJEWF = nullptr;
    TDBEditQm *DBEditFkAdvance = nullptr;
    TDBEditQm *DBEditFkAdvanceDec = nullptr;
    TDBComboBoxQm *DBComboBoxBillState = nullptr;
    TDBCheckBoxQm *DBCheckBoxShipped = nullptr;
    QLabel *QmLabelStateEx = nullptr;
    // buttons
    TQmBtn *QmBtnLinkOrder = nullptr;
    TQmBtn *QmBtnLinkXSPick = nullptr;
    TQmBtn *QmBtnLinkXSBill = nullptr;
    TQmBtn *QmBtnCash = nullptr;
    TQmBtn *QmBtnCare = nullptr;
    TQmBtn *QmBtnCheckPad = nullptr;
    TQmBtn *QmBtnImportInven = nullptr;
    QMenu *PopupMenuBillOperation = nullptr;
    QAction *NBillShip = nullptr;
    QAction *NUseLastCkbh = nullptr;
    QAction *NUseLastYwbh = nullptr;
    // browse page
    TDBComboBoxQm *DBComboBoxQrySaleType = nullptr;
    TDBComboBoxQm *DBComboBoxQryTransportType = nullptr;
    TDBLookupComboboxQm *DBLookupComboboxQryYwbh = nullptr;
    TDBEditQm *DBEditQryBz = nullptr;
    TDBComboBoxQm *DBComboBoxQryFkfs = nullptr;
    TDBEditQm *DBEditQryNoteCode = nullptr;
    TDBEditQm *DBEditQryTransportItembh = nullptr;
    TDBComboBoxQm *DBComboBoxQryTaxType = nullptr;
    // lookups
    TQmSelectBox *QmSelectBoxTransportItembh = nullptr;
    TQmSelectBox *QmSelectBoxQryTransport = nullptr;
    TQmSelectBox *QmSelectBoxYwbh2 = nullptr;
    TQmSelectBox *QmSelectBoxDeliverMan = nullptr;
    TQmSelectBox *QmSelectBoxNoteCode1 = nullptr;
    TQmSelectBox *QmSelectBoxNoteCode2 = nullptr;
    TQmSelectBox *QmSelectBoxNoteCodeQry = nullptr;

    // ---- published handlers ----
    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormClose(QObject *Sender, TCloseAction &Action) override;
    void QmBtnSaveClick(QObject *Sender) override;
    void BillEventBillCheckDetail(QObject *Sender) override;
    void BillEventBillSaveBefore(QObject *Sender) override;
    void BillEventBillSaveAfter(QObject *Sender) override;
    void BillEventBillMasterSum(QObject *Sender) override;
    virtual void QmBtnCashClick(QObject *Sender);
    virtual void QmLabelzkClick(QObject *Sender);
    virtual void DBNUmberEditQmzkUpdateData(QObject *Sender);
    virtual void DBNUmberEditQmzkDblClick(QObject *Sender);
    virtual void DBNUmberEditQmzkExit(QObject *Sender);
    void SqlMasterNewRecord(db::DataSet &DataSet) override;
    void SqlMasterAfterOpen(db::DataSet &DataSet) override;
    void SqlMasterFieldChange(db::Field &Sender) override;
    void SqlDetailNewRecord(db::DataSet &DataSet) override;
    void SqlDetailAfterOpen(db::DataSet &DataSet) override;
    void SqlRagAfterOpen(db::DataSet &DataSet) override;
    void DBGridQm1QmSetColumnEvent(QObject *Sender) override;
    void DBGridQm2QmSetColumnEvent(QObject *Sender) override;
    void QmEventUpdateState(QObject *Sender) override;
    void QmEventCheckReadOnly(QObject *Sender, bool &vReadOnly) override;
    void QmBtnTabSwitchClick(QObject *Sender) override;
    QString QmQueryExpGetWhereEx(QObject *Sender) override;
    virtual void QmSelectBoxTransportItembhSetTextAfter(db::Field *Sender, const QString &Text);
    virtual void DBEditNoteCodeEditButtons0Click(QObject *Sender);

    // ---- pricing and price warnings (BillXSPricing.cpp) ----
    void BillEventBillGetPrice(QObject *Sender) override;
    void SqlDetailFieldChange(db::Field &Sender) override;
    void QmSelectBoxDetailSetHpbh(db::Field &Sender, const QString &Hpbh, const QString &HpUnitName) override;
    void QmSelectBoxDetailSetTextBefore(db::Field &Sender, const QString &Text) override;
    void DBGridQm1GetCellParams(int Column, db::Field *Field, grid::CellParams &Params) override;
    // ---- a typed code's reads in one call (BillXSLineAhead.cpp) ----
    void QmBillLineAhead(const QString &Code, const QString &Ckbh) override;
    // The header's sale type and date rules (after the stock bill's).
    void SalesTermsFieldChange(db::Field &Sender);

    // ---- customer choice, addresses and due date (BillXSCustomer.cpp) ----
    TDBComboBoxQm *DBComboBoxAddrBh = nullptr;
    virtual void QmSelectBoxMasterSetTextBefore(db::Field *Sender, const QString &Text);
    void QmSelectBoxMasterSetTextAfter(db::Field *Sender, const QString &Text) override;
    void CalcDueDate();
    virtual void DBComboBoxAddrBhChange(QObject *Sender);
    virtual void QmLabelAddrClick(QObject *Sender);
    virtual void DBEditDeliverTimeButtonDown(QObject *Sender);
    virtual void NUseLastCkbhClick(QObject *Sender);
    virtual void NUseLastYwbhClick(QObject *Sender);
    // The customer's delivery addresses in the address combo.
    void LoadAddressList();

    // ---- shipping, express labels and marketplace dispatch (BillXSShipping.cpp) ----
    TDBEditQm *DBEditExpNo = nullptr;
    TDBEditQm *DBEditIgBillNo = nullptr;
    QPlainTextEdit *MemoIgList = nullptr;
    TQmBtn *QmBtnPrintBatch = nullptr;
    TQmBtn *QmBtnPPShip = nullptr;
    virtual void NBillShipClick(QObject *Sender);
    virtual void QmBtnPrintBatchClick(QObject *Sender);
    virtual void QmBtnPPShipClick(QObject *Sender);
    void DBGridQm2DblClick(QObject *Sender) override;
    // Adds a bill number to the ignore list of the express labels once.
    void AddIgnoredBill(const QString &billNo);

    // ---- auxiliary commands and report variables (BillXSCommands.cpp) ----
    TQmBtn *QmBtnExpJH = nullptr;
    TQmBtn *QmBtnIMPUser1 = nullptr;
    virtual void QmBtnExpJHClick(QObject *Sender);
    virtual void QmBtnImportInvenClick(QObject *Sender);
    virtual void QmBtnCheckPadClick(QObject *Sender);
    virtual void QmBtnIMPUser1Click(QObject *Sender);
    virtual void QmBtnCareClick(QObject *Sender);
    void DBGridQm1DblClick(QObject *Sender) override;
    void SqlDetailAfterScroll(db::DataSet &DataSet) override;
    void QmEventReportLoadAfter(QObject *Sender) override;

    // The POS promotion's discount for the bill's quantity and amount.
    double CalcPosPromotionDiscount();

    // ---- links to orders, picking bills and consignment deliveries (BillXSLinks.cpp) ----
    virtual void QmBtnLinkOrderClick(QObject *Sender);
    virtual void QmBtnLinkXSPickClick(QObject *Sender);
    virtual void QmBtnLinkXSBillClick(QObject *Sender);
    void SqlRagNewRecord(db::DataSet &DataSet) override;
    virtual void SqlRagBeforePost(db::DataSet &DataSet);
    virtual void SqlRagCrossQmRagEditGetColorSize(const QString &ColorGroup, const QString &SizeGroup);
    // A line taken from an order, a picking bill or returned keeps what it took.
    void LockLinkedLineColumns();
    void QmBtnDeleteClick(QObject *Sender) override;
    // The source lines each link offers, and the chosen ones into lines
    // (NoQuantity: the dialog's "不导入数量"); the lines appended.
    QString OrderLinkCondition() const;
    QString PickLinkCondition() const;
    QString XSBillLinkCondition() const;
    int LinkOrderLines(db::DataSet &rows, const std::vector<db::Bookmark> &chosen, bool noQuantity);
    int LinkPickLines(db::DataSet &rows, const std::vector<db::Bookmark> &chosen, bool noQuantity);
    int LinkXSBillLines(db::DataSet &rows, const std::vector<db::Bookmark> &chosen, bool noQuantity);
    // The sizes and the colours of the order line a line was taken from, as
    // the colour/size editor asks for them.
    TDataSetQm *SourceSizes;
    TDataSetQm *SourceColours;

    bool BillShowPosCheckOut = false;
    bool QmBillXSLowPrice = false;
    QString SItembhDefault;

protected:
    void SetupUi() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void bindLinkCommands();
    void setUpBrowseFilters();
    void bindNoteCodePickers();
    void autoPrint();
    void readOptions();
    void applyVariant();
    void applyZkToLines(bool ask);
    // The daily cap and the credit limit of the save, asking when the bill
    // passes them. False when the cap was not let pass (the save ends
    // silently); a credit limit not let pass aborts. `recheck` gets what
    // passed without asking, for the server to hold again; `asked` whether
    // a question was put.
    bool checkDayAndCredit(QString &recheck, bool &asked);
    // The framework's apply of the bill, its refusal for those checks
    // answered by asking them again.
    void applyRechecked(QObject *Sender);
    QString DefaultFkfs() const;
    bool lineWasInserted() const;
    // The customer's price level, when the price-type choice has it.
    void followCustomerPriceLevel();

    // The footer's amounts, which a right hides.
    std::vector<kit::Pair> m_amounts;

    // Wiring of the rule files above, called once from SetupUi and FormShow.
    void setUpSalesTerms();
    void setUpShipping();
    void setUpCommands();
    void showSalesTerms();
    // Consignment bookkeeping of a line or colour/size row as it is posted.
    void keepUnsettled(db::DataSet &rows, bool line);
    bool m_priceByD_SJ1 = false, m_khPriceOnly = false, m_bzAsKhdan = false;
    // The line rules' own writes and the program's pricing raise no warnings.
    bool m_inLineRules = false, m_pricing = false;
    bool m_addressChanging = false;

    // Options read at creation and show.
    QString m_deFkfs;
    bool m_linkCkbh = false, m_fkDayLimit = false, m_serialNo = false, m_cashIsOk = false, m_useCare = false;
    // The settlement window of this save applied the bill and read it back.
    bool m_windowSaved = false;
    bool m_useBillState = false, m_priceWarn = false, m_priceWarnCost = false, m_needSaleType = false;
    bool m_needFkfs = false, m_useTransport = false, m_noteCodeSelectYwbh = false;
    int m_dayQtyMax = 0, m_linkOrderCheck = 0, m_linkPickCheck = 0;
    QString m_lastCkbh, m_lastYwbh;

    // Per save.
    int vJFAmt = 0;
    QString PiBillXSLinkXSOrderCheckHpbh, PiBillXSLinkXSPickCheckHpbh;
    bool m_zkTyped = false;
    bool vHasXsmx2 = false;
};
