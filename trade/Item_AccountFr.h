#pragma once

#include "documents/QmItemDataFx.h"
#include "platform/db/FieldHandle.h"

// The columns of an account (Item_Account) its rules name.
struct TAccountRow
{
    fields::Text AccType{"AccType"};
    fields::Date AccCreateTime{"AccCreateTime"};
    fields::Text Merchant_No{"Merchant_No"};
    fields::Text Access_token{"Access_token"};
    fields::Num J_QCJE{"J_QCJE"};
    fields::Num J_JE{"J_JE"};
    fields::Num J_JESUM{"J_JESUM"};

    auto all() { return std::tie(AccType, AccCreateTime, Merchant_No, Access_token, J_QCJE, J_JE, J_JESUM); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// "结算帐户": the cash, bank and payment-service accounts money bills post
// to. A payment-service account (type 8) carries the service's access
// token, entered through an input box and kept only scrambled with the
// merchant number; it is never shown.
class TItem_Account : public TQmItemData
{
    Q_OBJECT
public:
    explicit TItem_Account(QWidget *owner = nullptr);

    TAccountRow Account;

    void SqlItemNewRecord(TDataSetQm &DataSet) override;
    void SqlItemAfterOpen(TDataSetQm &DataSet) override;
    void SqlItemFieldChange(db::Field &Sender) override;
    void SqlItemBeforePost(TDataSetQm &DataSet) override;
    void DBGridQm1QmSetColumnEvent(QObject *Sender) override;
    void DBGridQm1DblClick(QObject *Sender) override;
    void QmBtnAddNewClick(QObject *Sender) override;
    QString QmQueryExpGetWhereEx(QObject *Sender) override;
    void FormClose(QObject *Sender, TCloseAction &Action) override;

    // What the token cell shows: "双击设置" or "已经设置" on a type-8 row, nothing on others.
    static QString AccessTokenText(const QString &accType, const QString &token);
    // The token as stored: scrambled, keyed with the trimmed merchant number.
    static QString StoredToken(const QString &token, const QString &merchantNo);
    // The condition of the accounts a user sees: money and service accounts
    // only (type below 10), and of those his own when he is kept to some.
    static QString AccountCondition(const QString &userAccounts);
    // Sets the token of the current row, asking for it; false when cancelled.
    bool SetAccessToken();

protected:
    void SetupUi() override;
};
