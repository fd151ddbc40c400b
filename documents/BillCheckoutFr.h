#pragma once

#include "core/QmFormFx.h"
#include "documents/CheckoutColumns.h"

#include <QPointer>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class TDataSetQm;
class TDataSourceQm;
class TDBEditQm;
class TDBGridQm;
class TDBLookupComboboxQm;
class TQmBillStock;
class TQmBtn;
class TScanPayPanel;

namespace db {
class DataSet;
class Field;
}

// The settlement window of a saved (or about to be saved) bill: it splits
// the unsettled amount over settlement accounts, works out change and
// over-payment, and saves the settlement together with the bill. The bill
// form owns the data (its header and its settlement lines "SQLAcc"); the
// window only edits them and hands the save back to the bill's save event,
// so the bill and its settlement go to the server in one apply.
class TBillCheckout : public TQmForm
{
    Q_OBJECT
public:
    explicit TBillCheckout(QWidget *owner = nullptr);
    ~TBillCheckout() override;

    QPointer<TQmBillStock> BillForm;
    TDataSetQm *SQLMaster = nullptr;
    TDataSetQm *SQLAcc = nullptr;
    TDataSetQm *SQLAccount;
    TDataSetQm *SqlFkfs;
    std::unique_ptr<TDataSourceQm> DataSourceAcc, DataSourceMaster, DataSourceFkfs;
    QString SPayField = QStringLiteral("J_Pay");
    int BillXSPayEditDays = 0;
    int PIVIPValidType = 0;

    // ---- components ----
    QStackedWidget *PageControl1 = nullptr;
    QWidget *TabSheetPay = nullptr;
    QWidget *TabSheetCfg = nullptr;
    QWidget *TabSheetPanel = nullptr;
    QLineEdit *DBEditJehs = nullptr;
    QLabel *QmLabelGat = nullptr;
    QLineEdit *DBEditGat = nullptr;
    QLabel *QmLabelGatback = nullptr;
    QLineEdit *DBEditGatback = nullptr;
    TDBEditQm *DBEditJEWF = nullptr;
    QLabel *QmLabelFkAdvance = nullptr;
    TDBEditQm *DBEditFkAdvance = nullptr;
    QLabel *QmLabelAdvance = nullptr;
    QLineEdit *DBEditAdvance = nullptr;
    QLabel *QmLabelJF = nullptr;
    QLineEdit *DBEditJF = nullptr;
    QLabel *QmLabelJFAdd = nullptr;
    TDBEditQm *DBEditJFAdd = nullptr;
    TDBLookupComboboxQm *DBLookupBoxFkfs = nullptr;
    TDBGridQm *DBGridAcc = nullptr;
    TQmBtn *QmBtnOK = nullptr;
    TQmBtn *QmBtnPrint = nullptr;
    TQmBtn *QmBtnCancel = nullptr;
    TQmBtn *QmBtnCfg = nullptr;
    TQmBtn *QmBtnVIPPay = nullptr;
    TQmBtn *QmBtnSPayForm = nullptr;
    TQmBtn *QmBtnCoupon = nullptr;
    TQmBtn *QmBtnVipJF5 = nullptr;
    QCheckBox *DBCheckBoxPosCash = nullptr;
    QCheckBox *DBCheckBoxIsAuto = nullptr;
    QCheckBox *DBCheckBoxUseAutoLosAsk = nullptr;
    QLineEdit *DBNumEditAutoLosMoney = nullptr;
    QLineEdit *DBNumEditAutoAdvancePay = nullptr;
    QLineEdit *DBNumEditAutoAdvanceDec = nullptr;
    TQmBtn *QmBtnSaveCfg = nullptr;
    TQmBtn *QmBtnExit = nullptr;
    // The stored-value card panel and the scan-to-pay panel, each placed on a
    // pop-up built when it is needed and given back afterwards.
    QWidget *QmPanelCardSave = nullptr;
    QLineEdit *DBEditVIPJE = nullptr;
    QLineEdit *DBNumEditJ_FkVIP = nullptr;
    QLineEdit *EditVIPKeys = nullptr;
    QLineEdit *EditSMSCode = nullptr;
    TQmBtn *QmBtnSMSCode = nullptr;
    TQmBtn *QmBtnCardOk = nullptr;
    TQmBtn *QmBtnCardCancel = nullptr;
    TScanPayPanel *QmPanelSPay = nullptr;
    QString RandomCode;

    // ---- published handlers ----
    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormClose(QObject *Sender, TCloseAction &Action) override;
    virtual void QmBtnOKClick(QObject *Sender);
    virtual void QmBtnCfgClick(QObject *Sender);
    virtual void QmBtnSaveCfgClick(QObject *Sender);
    virtual void QmBtnSPayFormClick(QObject *Sender);
    virtual void QmBtnVIPPayClick(QObject *Sender);
    virtual void QmBtnSMSCodeClick(QObject *Sender);
    virtual void DBNumEditJ_FkVIPExit(QObject *Sender);
    virtual void QmBtnCardOkClick(QObject *Sender);
    // The scan pop-up over the current settlement line.
    void ShowScanPayPopup();
    virtual void DBLookupBoxFkfsChange(bool userChange);
    virtual void SQLAccAccNameChange(db::Field &Sender);
    virtual void SQLAccJ_GatValidate(db::Field &Sender);
    virtual void SQLAccJ_GatChange(db::Field &Sender);
    virtual void SQLAccBeforeInsert(db::DataSet &DataSet);
    virtual void SQLAccAfterScroll(db::DataSet &DataSet);
    virtual void DBGridAccQmSetColumnEvent(QObject *Sender);

    // Binds the window to a bill form (again when another instance asks).
    void Bind(TQmBillStock *bill);
    // The bill form is going away: the window lets go of its data.
    void Release(TQmBillStock *bill);
    void RefreshPaidDisplay(bool recalc);
    void BuildAccountPickList();
    double AmountDue() const { return m_amountDue; }
    // Shown and its showing done: the server calls of the showing run local
    // event loops while the window is already on screen.
    bool Ready() const { return m_ready && isVisible(); }
    double AvailableAdvance() const { return m_advance; }

protected:
    void SetupUi() override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The columns of the bill's data sets and of the window's own lists.
    const checkout::Head &head();
    const checkout::AccLine &acc();
    const checkout::Account &account();
    const checkout::Method &method();
    TBoundCols<checkout::Head> m_head;
    TBoundCols<checkout::AccLine> m_acc;
    TBoundCols<checkout::Account> m_account;
    TBoundCols<checkout::Method> m_method;

    void hook();
    void unhook();
    void loadOptions();
    void appendLine(const QString &accName);
    bool headerHas(const char *name) const;
    bool hasLine(const char *name, const QString &value) const;
    bool hasLineOfType(int type) const;
    // A mobile payment's line still without its amount.
    bool hasEmptyMobileLine() const;
    bool isJH() const;
    bool isOrder() const;
    void focusAmount();
    void applyAmountReadOnly();
    void applyLineColumns();
    // Empty lines dropped, then the bill's save with its settlement.
    void settle(QObject *Sender, const QString &current);
    void setupPaymentPanels();
    void prepareScanPay();
    void scanPaid(double amount);
    QWidget *m_popup = nullptr;

    struct StoredOptions
    {
        bool showOnSave, isAuto, losAsk;
        QString losMoney, advancePay, advanceDec;
    };
    std::optional<StoredOptions> m_options;
    // The accounts the bill's kind offers, in their order.
    std::optional<QStringList> m_offered;
    double m_amountDue = 0;
    double m_advance = 0;
    int m_masterSavePoint = 0;
    int m_accSavePoint = 0;
    bool m_hooked = false;
    bool m_inChange = false;
    bool m_appending = false;
    bool m_ready = false;
};

// Opens (or reuses) the settlement window of a bill form and shows it
// modally; the caller reads its modal result. Shown, the window the bill
// showed before, is taken again without a search while it is bound to it.
// Holder, when given, holds the window before it shows: the save its OK
// starts may have to end the run it is in (a consent refused there), and
// finds it there the first time too.
//
// The hand-off between a sales bill and its settlement, in order (the window
// writes into the bill's own datasets; nothing is copied either way):
//   bill  QmBtnSaveClick -> the header checks -> OnBillSaveBefore
//         (TBillXS::BillEventBillSaveBefore, its step 3) -> QmBtnCashClick
//   this  ShowBillCheckout: OpenForm reuses the window of "<bill>Checkout";
//         Bind the first time for this bill (SqlMaster, its SQLAcc lines,
//         the payment methods); ShowModal
//   this  FormShow: save points of the header and of SQLAcc taken, the
//         amount due from the header's stored values, the advance offered
//   user  pays lines into SQLAcc; each change writes the header's paid and
//         open amounts (J_JEWF ...) at once
//   OK    empty lines go -> fires the bill's OnBillSaveAfter with the
//         window's button as sender: TBillXS::BillEventBillSaveAfter runs the
//         one apply of header, lines and SQLAcc -> modal result mrOk (mrYes
//         from the print button)
//   else  FormClose puts both save points back (a mobile payment made keeps
//         the window open instead); the bill sees mrCancel and aborts its save
//   bill  back in QmBillSave: its own OnBillSaveAfter (the save button as
//         sender) applies what is still pending; a save sent from within the
//         bill while the window is up leaves the apply to the window. A bill
//         that goes releases the window (Release), which then holds nothing
//         of it.
//   新单  the next bill is a new header in the same datasets: its default
//         customer is written into its own lines only, so the saved bill's
//         lines, unchanged, are read away when the header moves; the window
//         stays bound and is shown again at the next save.
TBillCheckout *ShowBillCheckout(TQmBillStock *BillForm, TBillCheckout *Shown = nullptr,
                                QPointer<TBillCheckout> *Holder = nullptr);
