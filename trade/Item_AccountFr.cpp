#include "trade/Item_AccountFr.h"

#include "components/grid/DBGridQm.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmEncryUtils.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsText.h"
#include "core/QmVCLUtils.h"
#include "core/SysDataSets.h"
#include "platform/db/Field.h"
#include "platform/grid/GridColumn.h"

#include <QCoreApplication>

namespace {

bool isField(const db::Field *f, const char *name)
{
    return f && f->fieldName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

}  // namespace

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
    if (db::Field *opened = SqlItem->FindField(QStringLiteral("AccCreateTime")); opened && MyLocale.LoginDate.isValid())
        opened->setValue(db::Variant::fromDateTime(QDateTime(MyLocale.LoginDate.date(), QTime())));
    SqlItem->FieldByName(QStringLiteral("AccType")).setValue(db::Variant(QStringLiteral("0")));
}

void TItem_Account::SqlItemAfterOpen(TDataSetQm &DataSet)
{
    TQmItemData::SqlItemAfterOpen(DataSet);
    SqlItem->SetFieldDefaultEvent(QStringLiteral("Merchant_No"), false);
    if (db::Field *token = SqlItem->FindField(QStringLiteral("Access_token")))
        token->OnGetText = [this](db::Field &f, QString &text, bool) {
            const db::Field *type = SqlItem->FindField(QStringLiteral("AccType"));
            text = AccessTokenText(type ? type->asString() : QString(), f.asString());
        };
}

// A token belongs to the merchant number it was issued for.
void TItem_Account::SqlItemFieldChange(db::Field &Sender)
{
    TQmItemData::SqlItemFieldChange(Sender);
    if (isField(&Sender, "Merchant_No"))
        SqlItem->FieldByName(QStringLiteral("Access_token")).setValue(db::Variant(QString()));
}

void TItem_Account::SqlItemBeforePost(TDataSetQm &DataSet)
{
    TQmItemData::SqlItemBeforePost(DataSet);
    auto amount = [this](const char *f) {
        const db::Field *field = SqlItem->FindField(QLatin1String(f));
        return field && !field->isNull() ? field->asFloat() : 0.0;
    };
    if (db::Field *balance = SqlItem->FindField(QStringLiteral("J_JESUM")))
        balance->setAsFloat(SqlItem->RoundField(QStringLiteral("J_JESUM"), amount("J_QCJE") + amount("J_JE")));
}

// Type 9 needs the payment service's signing address.
void TItem_Account::DBGridQm1QmSetColumnEvent(QObject *Sender)
{
    TQmItemData::DBGridQm1QmSetColumnEvent(Sender);
    if (!GetOptionStr(QStringLiteral("acpsdk.SingURL")).isEmpty())
        return;
    grid::GridColumn *type = DBGridQm1->FindColumnByField(QStringLiteral("AccType"));
    if (!type)
        return;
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
    if (!DBGridQm1->readOnly() && isField(DBGridQm1->selectedField(), "Access_token"))
        SetAccessToken();
}

bool TItem_Account::SetAccessToken()
{
    const QString merchant = SqlItem->FieldByName(QStringLiteral("Merchant_No")).asString().trimmed();
    if (merchant.isEmpty())
        RaiseMsgFmt(QStringLiteral("QmApp_InputFirst"), {SqlItem->FieldByName(QStringLiteral("Merchant_No")).displayLabel()});
    QString token;
    if (!InputQueryEx(QCoreApplication::applicationName(), QStringLiteral("请输入授权码(Access_token):"), token))
        return false;
    if (SqlItem->State() == db::DataSetState::Browse)
        SqlItem->Edit();
    SqlItem->FieldByName(QStringLiteral("Access_token")).setValue(db::Variant(StoredToken(token, merchant)));
    SqlItem->Post();
    return true;
}

// A new row never starts in the token column.
void TItem_Account::QmBtnAddNewClick(QObject *Sender)
{
    if (isField(DBGridQm1->selectedField(), "Access_token"))
        DBGridQm1->setCurrentIndex(DBGridQm1->model()->index(DBGridQm1->currentIndex().row(), 0));
    TQmItemData::QmBtnAddNewClick(Sender);
}

QString TItem_Account::QmQueryExpGetWhereEx(QObject *Sender)
{
    const QString inherited = TQmItemData::QmQueryExpGetWhereEx(Sender);
    const QString own = AccountCondition(QmApplication ? QmApplication->RgAccName : QString());
    return inherited.isEmpty() ? own : inherited + QStringLiteral(" and ") + own;
}

// Bills opened later see the accounts as edited here.
void TItem_Account::FormClose(QObject *Sender, TCloseAction &Action)
{
    if (TDataSetQm *shared = SysDataSet(QStringLiteral("SqlAccount")); shared && shared->Active()) {
        shared->CancelUpdates();
        shared->Close();
        shared->Open();
    }
    TQmItemData::FormClose(Sender, Action);
}
