/*
 * Edits the settlement accounts and guards their access tokens. Opening the list binds the Account
 * handles, which the new-row, field-change, posting and token methods then work through. A double
 * click on the token cell leads to SetAccessToken, which scrambles the typed text with the row's
 * merchant number and posts the row, while the cell itself shows only a status text. The list is
 * limited by AccountCondition, and closing the form reloads the shared account list.
 */
#include "trade/Item_AccountFr.h"

#include "components/grid/DBGridQm.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmEncryUtils.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsText.h"
#include "core/QmVCLUtils.h"
#include "core/SharedLists.h"
#include "platform/db/Field.h"
#include "platform/grid/GridColumn.h"

#include <QCoreApplication>

TItem_Account::TItem_Account(QWidget *owner) : TQmItemData(owner)
{
    setWindowTitle(QStringLiteral("结算帐户"));
}

void TItem_Account::SetupUi()
{
    TQmItemData::SetupUi();
    SqlItem->setQmAlias(QStringLiteral("ITEM_ACCOUNT"));
    SqlItem->setCommandSQL(QStringLiteral("SELECT * FROM ITEM_ACCOUNT"));
}

QString TItem_Account::AccessTokenText(const QString &accType, const QString &token)
{
    if (accType.trimmed().toInt() != 8)
        return QString();
    return token.isEmpty() ? QStringLiteral("双击设置") : QStringLiteral("已经设置");
}

QString TItem_Account::StoredToken(const QString &token, const QString &merchantNo)
{
    return EncryStr(token.trimmed(), merchantNo.trimmed());
}

QString TItem_Account::AccountCondition(const QString &userAccounts)
{
    // The names are bracketed as one or-list so that the type limit and conditions joined later
    // apply to all of them. "A;B" gives AccType<10 and (ItemName = A or ItemName = B); an empty
    // list leaves the type limit alone.
    QString where = QStringLiteral("Item_Account.AccType<10");
    QStringList terms;
    for (const QString &name : userAccounts.split(u';', Qt::SkipEmptyParts))
        terms << QStringLiteral("Item_Account.ItemName") + u'=' + SQLQuote(name.trimmed());
    if (!terms.isEmpty())
        where += QStringLiteral(" and (") + terms.join(QStringLiteral(" or ")) + u')';
    return where;
}

void TItem_Account::SqlItemNewRecord(TDataSetQm &DataSet)
{
    TQmItemData::SqlItemNewRecord(DataSet);
    // An invalid QTime beside a valid date counts as midnight, so the account is created at the
    // start of the login day.
    if (Account.AccCreateTime && Session().Locale.LoginDate.isValid())
        Account.AccCreateTime.set(QDateTime(Session().Locale.LoginDate.date(), QTime()));
    Account.AccType.set(QStringLiteral("0"));
}

void TItem_Account::SqlItemAfterOpen(TDataSetQm &DataSet)
{
    // Bound first, so the handles are ready for whatever the inherited handler sets off and for
    // the token text below.
    Account.Bind(*SqlItem);
    TQmItemData::SqlItemAfterOpen(DataSet);
    SqlItem->SetFieldDefaultEvent(Account.Merchant_No.name(), false);
    if (db::Field *token = Account.Access_token.field())
        token->OnGetText = [this](db::Field &f, QString &text, bool) {
            text = AccessTokenText(fields::text(Account.AccType), f.asString());
        };
}

// A token belongs to the merchant number it was issued for.
void TItem_Account::SqlItemFieldChange(db::Field &Sender)
{
    TQmItemData::SqlItemFieldChange(Sender);
    // The stored token is keyed with the old merchant number, so it cannot stay beside a new one.
    // The number therefore has to be entered before the token.
    if (Account.Merchant_No.is(Sender))
        Account.Access_token.set(QString());
}

void TItem_Account::SqlItemBeforePost(TDataSetQm &DataSet)
{
    TQmItemData::SqlItemBeforePost(DataSet);
    // The total is derived anew at each post: 100 in J_QCJE and 20 in J_JE give 120, rounded by
    // the field's own rule.
    if (Account.J_JESUM)
        Account.J_JESUM.set(SqlItem->RoundField(Account.J_JESUM.name(), fields::num(Account.J_QCJE) + fields::num(Account.J_JE)));
}

// Type 9 needs the payment service's signing address.
void TItem_Account::DBGridQm1QmSetColumnEvent(QObject *Sender)
{
    TQmItemData::DBGridQm1QmSetColumnEvent(Sender);
    if (!Session().OptionText(QStringLiteral("acpsdk.SingURL")).isEmpty())
        return;
    grid::GridColumn *type = DBGridQm1->FindColumnByField(QStringLiteral("AccType"));
    if (!type)
        return;
    // Keys and captions pair up by position, so both entries go at the same index. The caption
    // list may be the shorter one, hence the bound check.
    if (const qsizetype at = type->keyList.indexOf(QStringLiteral("9")); at >= 0) {
        type->keyList.removeAt(at);
        if (at < type->pickList.size())
            type->pickList.removeAt(at);
        DBGridQm1->columnChanged(DBGridQm1->columnOfField(QStringLiteral("AccType")));
    }
}

void TItem_Account::DBGridQm1DblClick(QObject *Sender)
{
    TQmItemData::DBGridQm1DblClick(Sender);
    if (const db::Field *cell = DBGridQm1->selectedField(); !DBGridQm1->readOnly() && cell && Account.Access_token.is(*cell))
        SetAccessToken();
}

bool TItem_Account::SetAccessToken()
{
    // The merchant number is the scrambling key, so the token is not even asked for without it.
    const QString merchant = Account.Merchant_No.trimmed();
    if (merchant.isEmpty())
        RaiseMsgFmt(QStringLiteral("QmApp_InputFirst"), {Account.Merchant_No->displayLabel()});
    QString token;
    if (!InputQueryEx(QCoreApplication::applicationName(), QStringLiteral("请输入授权码(Access_token):"), token))
        return false;
    // Only a browsing row needs Edit; one already being inserted or edited goes on as it is. The
    // Post below saves everything typed in the row, not just the token.
    if (SqlItem->State() == db::DataSetState::Browse)
        SqlItem->Edit();
    Account.Access_token.set(StoredToken(token, merchant));
    SqlItem->Post();
    return true;
}

// A new row never starts in the token column.
void TItem_Account::QmBtnAddNewClick(QObject *Sender)
{
    if (const db::Field *cell = DBGridQm1->selectedField(); cell && Account.Access_token.is(*cell))
        DBGridQm1->setCurrentIndex(DBGridQm1->model()->index(DBGridQm1->currentIndex().row(), 0));
    TQmItemData::QmBtnAddNewClick(Sender);
}

QString TItem_Account::QmQueryExpGetWhereEx(QObject *Sender)
{
    const QString inherited = TQmItemData::QmQueryExpGetWhereEx(Sender);
    const QString own = AccountCondition(Session().App.RgAccName);
    return inherited.isEmpty() ? own : inherited + QStringLiteral(" and ") + own;
}

// Bills opened later see the accounts as edited here.
void TItem_Account::FormClose(QObject *Sender, TCloseAction &Action)
{
    // Only a list that is already open is read again. Its pending changes are dropped first, and
    // the reopening brings the saved rows.
    if (TDataSetQm *shared = TSharedLists().Accounts(); shared && shared->Active()) {
        shared->CancelUpdates();
        shared->Close();
        shared->Open();
    }
    TQmItemData::FormClose(Sender, Action);
}
