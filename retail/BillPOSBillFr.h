#pragma once

#include "documents/BillTables.h"
#include "documents/QmBillStockFr.h"

#include <memory>

class QLabel;
class TBillSettlement;
class TDBEditQm;
class TQmBtn;
class TQmSession;

// "POS小票": a till's receipt (header PS, lines PSMX). Goods are scanned into
// the entry bar at the register's warehouse, priced with the promotions of
// the hour, paid through the settlement window and printed as a raw receipt
// in the register's layout; the back office opens uploaded receipts here to
// correct them. The partner is the member, when there is one: the receipt
// spends his stored value and earns him points as it posts.
class TBillPosBill : public TQmBillStock
{
    Q_OBJECT
public:
    explicit TBillPosBill(QWidget *owner = nullptr);
    ~TBillPosBill() override;

    TDBEditQm *DBEditVipCard = nullptr;
    TDBEditQm *DBEditNoteCode = nullptr;
    TDBEditQm *DBNUmberEditQmzk = nullptr;
    TDBEditQm *DBEditJEHSSUM = nullptr;
    TDBEditQm *DBEditJEZKESUM = nullptr;
    TDBEditQm *DBEditJELosSUM = nullptr;
    TDBEditQm *DBEditCash = nullptr;
    TDBEditQm *DBEditCard = nullptr;
    TDBEditQm *DBEditBankCard = nullptr;
    TDBEditQm *DBEditJEFK = nullptr;
    TDBEditQm *DBEditFreightSum = nullptr;
    TDBEditQm *DBEditFeeSum = nullptr;
    TQmBtn *QmBtnCash = nullptr;
    QLabel *QmLabelPayOk = nullptr;
    std::unique_ptr<TBillSettlement> Settlement;
    billtables::PS Head;
    billtables::PSMx Lines;
    // The salesperson's name the lines show beside his code, where the
    // dictionary joins it.
    fields::Text LineSellerName{"ywmc"};

    void FormCreate(QObject *Sender) override;
    void QmBtnSaveClick(QObject *Sender) override;
    void QmEventUpdateState(QObject *Sender) override;
    void SqlMasterAfterOpen(db::DataSet &DataSet) override;
    void SqlMasterNewRecord(db::DataSet &DataSet) override;
    void SqlMasterFieldChange(db::Field &Sender) override;
    void SqlMasterAfterScroll(db::DataSet &DataSet) override;
    void SqlDetailAfterOpen(db::DataSet &DataSet) override;
    void SqlDetailNewRecord(db::DataSet &DataSet) override;
    void DBGridQm1QmSetColumnEvent(QObject *Sender) override;
    void BillEventBillGetPrice(QObject *Sender) override;
    void BillEventBillMasterSum(QObject *Sender) override;
    void BillEventBillSaveBefore(QObject *Sender) override;
    void BillEventBillSaveAfter(QObject *Sender) override;
    bool QmBillSaveReadsBack() override;
    void QmBillScanAhead(const QString &Code, const QString &UnitName) override;
    virtual void QmBtnCashClick(QObject *Sender);

    // The register this computer is (its POSPC row, the default row when it
    // has none of its own): its name, warehouse, receipt paper and copies.
    struct Register {
        QString name;
        QString ckbh;
        QString paperType;
        int printCount = 1;
        bool printOnSave = true;
        QString payMethod;
        // Only cards handed out to their members may be used.
        bool issuedCardsOnly = false;
    };
    static Register ThisRegister(const TQmSession &session);
    // The receipt to the receipt printer in the register's layout.
    void PrintReceipt();

    // The member's card typed into 会员: found by card or mobile number, or
    // refused (unknown, stopped, or not yet issued where the registers take
    // issued cards only); the card's type then prices the receipt (its member price or
    // its discount on the lines that no promotion prices).
    virtual void MemberCardValidate(db::Field &Sender);
    void MemberCardApply();
    void MemberCardBind();
    // The button of 会员: a member chosen from the list.
    virtual void MemberCardPick();
    // A new receipt is a walk-in's until a card is typed.
    void MemberCardReset();
    // The member's price and discount on the line just priced.
    void MemberLinePrice();
    // The price levels the till offers; retail unless a card says otherwise.
    void PriceTypeComboFill();
    static const QString kRetailPrice;
    static const QString kMemberPrice;

protected:
    void SetupUi() override;

private:
    Register m_register;
    // The settlement window of this save applied the receipt.
    bool m_windowSaved = false;
    // The member row the card typed named (KHVIPEx with its card type's
    // rates), held from the check of the card to its use on the receipt.
    std::unique_ptr<TDataSetQm> m_member;
    bool m_memberApplying = false;
    double DueWay() const;
    // Prices and discounts every line again as the card's type says.
    void MemberRepriceLines(double discount);
};
