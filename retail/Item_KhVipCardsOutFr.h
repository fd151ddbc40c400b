#pragma once

#include "documents/QmItemDataFx.h"
#include "documents/QmItemEditFx.h"
#include "retail/RetailTables.h"

class QLabel;
class TDBComboBoxQm;
class TDBDateTimeEditQm;
class TDBEditQm;
class TDBLookupComboboxQm;
class TDBNumberEditQm;
class TDataSetQm;
class TDataSourceQm;
class TQmBtn;
namespace db {
class Field;
}

// "会员资料": the counter window of member cards. It finds a member by card
// or mobile number, issues a card on its first look-up, takes new members,
// and writes top-ups and points changes as KHVIPSave rows, whose posting on
// the server moves the balance; the window only reads it back.
class TItem_KhVipCardsOut : public TQmItemEdit
{
    Q_OBJECT
public:
    enum TMode { MemberData, Refill, Points };

    explicit TItem_KhVipCardsOut(QWidget *owner = nullptr);

    QLabel *LabelCardNo = nullptr, *LabelVIPType = nullptr, *LabelDiscountType = nullptr, *LabelDisCount = nullptr,
           *LabelItemmc = nullptr, *LabelVIPEnd = nullptr, *LabelBirthday = nullptr, *LabelHeight = nullptr,
           *LabelWeight = nullptr, *LabelJob = nullptr, *LabelIdenCard = nullptr, *LabelAddress = nullptr,
           *LabelTel = nullptr, *LabelVIPOut = nullptr, *LabelVIPBegin = nullptr, *LabelCkmc = nullptr,
           *LabelGender = nullptr, *LabelLoves = nullptr, *LabelChatID = nullptr, *LabelLoveStyle = nullptr,
           *LabelLoveColor = nullptr, *LabelLoveSize = nullptr, *LabelBZ = nullptr, *LabelSJ = nullptr,
           *LabelJ_VIPJE = nullptr, *LabelJFSUM = nullptr, *LabelJ_JESave = nullptr, *LabelJ_Gift = nullptr,
           *LabelAccName = nullptr, *LabelJFAdj = nullptr, *LabelRemark = nullptr;
    TDBEditQm *DBEditCardNo = nullptr, *DBEditItemmc = nullptr, *DBEditHeight = nullptr, *DBEditWeight = nullptr,
              *DBEditJob = nullptr, *DBEditIdenCard = nullptr, *DBEditAddress = nullptr, *DBEditTel = nullptr,
              *DBEditCkmc = nullptr, *DBEditLoves = nullptr, *DBEditChatID = nullptr, *DBEditLoveStyle = nullptr,
              *DBEditLoveColor = nullptr, *DBEditLoveSize = nullptr, *DBEditBZ = nullptr, *DBEditSJ = nullptr,
              *DBEditRemark = nullptr;
    TDBComboBoxQm *DBComboBoxVIPType = nullptr, *DBComboBoxDiscountType = nullptr, *DBComboBoxGender = nullptr;
    TDBNumberEditQm *DBEditDisCount = nullptr, *DBEditJ_VIPJE = nullptr, *DBEditJFSUM = nullptr,
                    *DBEditJ_JESave = nullptr, *DBEditJ_Gift = nullptr, *DBEditJFAdj = nullptr;
    TDBDateTimeEditQm *DBEditVIPEnd = nullptr, *DBEditBirthday = nullptr, *DBEditVIPOut = nullptr,
                      *DBEditVIPBegin = nullptr;
    TDBLookupComboboxQm *DBLookupAccName = nullptr;
    TQmBtn *QmBtnKey = nullptr, *QmBtnRefill = nullptr, *QmBtnSPay = nullptr, *QmBtnJFAdj = nullptr,
           *QmBtnPrintSave = nullptr;
    TDataSetQm *SQLAccount = nullptr;
    TDataSourceQm *DataSourceAccount = nullptr;
    TDataSetQm *SQLSave = nullptr;

    // The member being shown (SQLEdit) and the name of his shop joined to
    // it; the top-up or points row being written (SQLSave).
    retailtables::Member Member;
    fields::Text Ckmc{"Ckmc"};
    retailtables::CardSave Save;

    TMode Mode = MemberData;
    bool acVIPAdd = false, acVIPOut = false, acVIPKey = false, acVIPReset = false, acVIPJFAdd = false,
         acVIPJFDec = false;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void QmBtnOkClick(QObject *Sender) override;
    void QmBtnAddnewClick(QObject *Sender) override;
    virtual void DBEditCardNoExit();
    virtual void DBEditJ_JESaveExit();
    virtual void QmBtnRefillClick(QObject *Sender);
    virtual void QmBtnJFAdjClick(QObject *Sender);
    virtual void QmBtnPrintSaveClick(QObject *Sender);
    virtual void QmBtnKeyClick(QObject *Sender);
    virtual void DBEditCkmcButtonClick(QObject *Sender);
    virtual void SQLEditNewRecord(TDataSetQm &DataSet);
    virtual void SQLEditAfterOpen(TDataSetQm &DataSet);
    virtual void QmEventUpdateState(QObject *Sender);
    // Removes the controls the mode does not use.
    void SetMode(TMode mode);

protected:
    void SetupUi() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void openMember(const QString &where, const QString &value);
    void findMember(const QString &text);
    void rereadMember();
    void copyCardType();
    bool cardExists();
    void checkPointsRight(double change);
    // The KHVIPSave row of one transaction: begun, then completed and applied.
    void appendSave(const QString &accName);
    void applySave(double amount, double gift, double points);
    void sendReceipt(const QString &text);
    void validateSJ(db::Field &field);
    void validateVIPType(db::Field &field);
    QString m_memberSQL;
};

// The three entry points of the main menu: member data, top-up, points.
void ShowKhVipCardsOut();
void ShowKhVipRefill();
void ShowKhVipJFAdj();
