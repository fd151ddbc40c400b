#pragma once

#include "documents/QmItemDataFx.h"

// "结算帐户": the cash, bank and payment-service accounts money bills post
// to. A payment-service account (type 8) carries the service's access
// token, entered through an input box and kept only scrambled with the
// merchant number; it is never shown.
class TItem_Account : public TQmItemData
{
    Q_OBJECT
public:
    explicit TItem_Account(QWidget *owner = nullptr);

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
