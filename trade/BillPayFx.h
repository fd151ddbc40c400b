#pragma once

#include "documents/QmBillStockFr.h"
#include "platform/db/FieldHandle.h"
#include "trade/MoneyLists.h"

#include <QHash>

#include <vector>

#include <memory>

class QLabel;
class TQmLabel;
class TDBComboBoxQm;
class TDBLookupComboboxQm;
class TQmBtn;

// The receipt and the payment: money exchanged with a partner settles the
// partner's open items (deliveries or receipts, openings, returns,
// adjustments), each line one item and how much of it this bill settles; or,
// for the advance types, money ahead against orders. The lines come from the
// open items by automatic loading, the total spread over them oldest first;
// the server settles the items when the bill is posted. The customer receipt
// and the supplier payment differ only in what their Side says and in their
// save checks.
// The columns the receipt's and the payment's tables have alike (XSSK and
// JHFK, their lines XSSKMx and JHFKMx), which the rules of both name.
struct TPayHead
{
    fields::Date NDate{"NDate"};
    fields::Text ItemBh{"ItemBh"};
    fields::Text Fkfs{"Fkfs"};
    fields::Text AccName{"AccName"};
    fields::Int NoType{"NoType"};
    fields::Num J_Advance{"J_Advance"};
    // The goods category the bill is limited to, and its name joined to it.
    fields::Text BillHPType{"BillHPType"};
    fields::Text BillHPTypeText{"BillHPTypeText"};

    auto all() { return std::tie(NDate, ItemBh, Fkfs, AccName, NoType, J_Advance, BillHPType, BillHPTypeText); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

struct TPayLines
{
    fields::Text JHNO{"JHNO"};
    fields::Text JHNOID{"JHNOID"};
    fields::Date LinkNDate{"LinkNDate"};
    fields::Num J_FKJE{"J_FKJE"};
    fields::Num J_FkLos{"J_FkLos"};
    fields::Num J_JEFK{"J_JEFK"};
    fields::Num J_JEWF{"J_JEWF"};
    fields::Num J_JETH{"J_JETH"};
    fields::Num J_FkAdvanceDec{"J_FkAdvanceDec"};
    fields::Int NoType{"NoType"};

    auto all() { return std::tie(JHNO, JHNOID, LinkNDate, J_FKJE, J_FkLos, J_JEFK, J_JEWF, J_JETH, J_FkAdvanceDec, NoType); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// A row of the open items or orders a line is taken from.
struct TPayItemRow
{
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Guid IdenGuid{"IdenGuid"};

    auto all() { return std::tie(BillNo, NDate, IdenGuid); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

class TBillPayFx : public TQmBillStock
{
    Q_OBJECT
public:
    explicit TBillPayFx(QWidget *owner = nullptr);
    ~TBillPayFx() override;

    // What tells the two bills apart.
    struct TPaySide
    {
        const char *partnerCaption;  // nullptr: the base's
        const char *warehouseCaption;  // nullptr: the base's
        const char *partnerSource;   // the partners' view
        const char *partnerAlias;    // its selection dialog
        const char *types;           // the type combo's captions
        const char *typeKeys;        // and the keys they store
        const char *items;           // the open items' table
        const char *excludedKinds;   // item kinds never loaded (BillType)
        const char *itemMemo;        // the items' remark column
        const char *lineMemo;        // the line's remark column
        const char *returnPrefix;    // number prefix of a return, whose returned amount the line does not repeat
        bool advanceTerm;            // the item's advance offset reduces what is open
        const char *overSettledKey;  // a line settling more than its item
        const char *methodOption;    // the default settlement method
        const char *verb;            // "收" or "付" in the captions
        const char *typeTwoRefusal;  // the text that refuses the retired type 2
        // Linking by hand: the selections of open items and of orders, each
        // with its condition ("%1" the first period's start, "%2" the partner).
        const char *itemsAlias;
        const char *itemsCondition;
        const char *ordersAlias;
        const char *ordersCondition;
        const char *orderMemo;       // the orders' remark column
        const char *categoryOption;  // the bill is limited to a goods category
        const char *linkCaptions[2]; // message keys of the link button: orders, open items
        const char *numberTitles[2]; // and of the number column's title
        const char *advanceHidden;   // line columns an advance type does without
        const char *typeResets;      // header figures a type other than 0 clears
        const char *partnerHint;     // message key: lines fix the partner
        bool buttonsFollowReadOnly;  // loading and settling too, not only linking
    };

    TMoneyLists Lists;

    TDBComboBoxQm *DBComboBoxNoType = nullptr;
    TDBLookupComboboxQm *DBLookupComboboxFkfs = nullptr;
    TDBLookupComboboxQm *DBLookupComboboxAccName = nullptr;
    TDBEditQm *DBEditNoteCode = nullptr;
    TDBEditQm *DBEditAdvance = nullptr;
    TDBEditQm *DBEditDueSUM = nullptr;
    TDBEditQm *DBEditFkJEPay = nullptr;
    TDBEditQm *DBEditFkAdvance = nullptr;
    TDBEditQm *DBEditFkJEPaySum = nullptr;
    TDBEditQm *DBEditFkAdvanceDec = nullptr;
    TDBEditQm *DBEditFkLosSum = nullptr;
    TDBEditQm *DBEditFkJEPaySum2 = nullptr;
    TDBEditQm *DBEditHPType = nullptr;
    TQmLabel *QmLabelHPType = nullptr;
    TQmLabel *QmLabelFkfs = nullptr;
    TQmLabel *QmLabelAccName = nullptr;
    TQmLabel *QmLabelFkJEPay = nullptr;
    TQmLabel *QmLabelFkAdvance = nullptr;
    TQmLabel *QmLabelFkJEPaySum = nullptr;
    TQmLabel *QmLabelFkAdvanceDec = nullptr;
    TQmLabel *QmLabelFkLosSum = nullptr;
    TQmLabel *QmLabelFkJEPaySum2 = nullptr;
    // The receipt's deposit offset ("冲减预收订金"); the payment has none.
    TQmLabel *QmLabelFkSubDec = nullptr;
    TQmBtn *QmBtnLinkBill = nullptr;
    TQmBtn *QmBtnAutoLoad = nullptr;
    TQmBtn *QmBtnAutoCheck = nullptr;

    TPayHead Head;
    TPayLines Lines;

    void FormCreate(QObject *Sender) override;
    void SqlMasterAfterOpen(db::DataSet &DataSet) override;
    void SqlDetailAfterOpen(db::DataSet &DataSet) override;
    void SqlMasterNewRecord(db::DataSet &DataSet) override;
    void SqlMasterFieldChange(db::Field &Sender) override;
    void SqlDetailNewRecord(db::DataSet &DataSet) override;
    void SqlDetailFieldValidate(db::Field &Sender) override;
    void SqlMasterAfterScroll(db::DataSet &DataSet) override;
    void SqlDetailAfterScroll(db::DataSet &DataSet) override;
    void DBGridQm1ColEnter(int column);
    // The partner chosen brings what he owes and what he has paid ahead.
    void QmSelectBoxMasterSetTextAfter(db::Field *Sender, const QString &Text) override;
    void BillEventBillMasterSum(QObject *Sender) override;
    void QmBtnSaveClick(QObject *Sender) override;
    void QmEventUpdateState(QObject *Sender) override;
    void DBGridQm1QmSetColumnEvent(QObject *Sender) override;
    // A double-click in "本次结算" settles the whole item; in "本次优惠" it
    // writes off what the line leaves open.
    void DBGridQm1DblClick(QObject *Sender) override;

    // The receipt type chosen (Sender the combo) or shown: captions, enabled
    // parts and columns follow the type; a type the user chooses also resets
    // what it does without and re-types or drops the lines.
    void DBComboBoxNoTypeChange(QObject *Sender);
    // "关联单据": open items (orders for the advance types) chosen by hand.
    void QmBtnLinkBillClick(QObject *Sender);
    // The selection and condition the link button offers for the current type.
    QString LinkAlias() const;
    QString LinkCondition() const;
    // A line for each chosen row of Rows not yet on a line; the lines added.
    int LinkRows(db::DataSet &rows, const std::vector<db::Bookmark> &chosen);

    // "自动调入": the partner's open items as lines, the total to settle
    // ("合计结算") spread over them oldest first.
    void QmBtnAutoLoadClick(QObject *Sender);
    // "&U自动收款": every line settles the whole of its item.
    void QmBtnAutoCheckClick(QObject *Sender);
    // "本次收款金额": the cash part from the lines and the offsets.
    void PaymentRule();
    // The caption "本次收款金额" clicked: the line in edit posted and the
    // totals summed again before the payment rule.
    void QmLabelFkJEPayClick(QObject *Sender);
    // "本次冲减预收款": earlier advances offset against the lines.
    virtual void AdvanceOffset() = 0;
    // The goods category the bill is limited to, from the category pop-up.
    void DBEditHPTypeEditButtons0Click(QObject *Sender);

protected:
    void SetupUi() override;
    virtual const TPaySide &Side() const = 0;
    // The types whose lines are orders (money received or paid ahead).
    virtual bool IsAdvanceType(int type) const = 0;
    // The bill's own checks before the framework's save, the totals summed.
    virtual void SaveChecks(int type) = 0;

    // The header's figures may change (the bill is open for editing).
    bool editable() const;
    int noType() const;
    double header(const char *field) const;
    void setHeader(const char *field, double value);

private:
    void sumLines();
    void showType(int type);
    // A line for an open item or order (a row of its selection), unsettled.
    void appendLine(const db::DataSet &row, bool order);
    // The current line settles Amount more of its item.
    void settleMore(double amount);
    QString categoryCondition() const;

    // Settled amount and discount of every item linked while editing, as
    // they stood when it was loaded (the base a new line settles from).
    struct Loaded { double settled = 0; double discounts = 0; };
    QHash<QString, Loaded> m_loaded;
    bool m_changing = false;
    bool m_linkOff = false;
};
