/*
 * Edits the payment methods and offers account names for the AccName column. The accounts live in
 * a second dataset, opened when the form is shown, and the column set-up copies their names into
 * the choice list.
 */
#include "trade/Item_FkfsFr.h"

#include "components/grid/DBGridQm.h"
#include "core/QmDataSetFx.h"
#include "platform/db/FieldHandle.h"
#include "platform/grid/GridColumn.h"

TItem_Fkfs::TItem_Fkfs(QWidget *owner) : TQmItemData(owner), SqlAccount(new TDataSetQm(this, QStringLiteral("SqlAccount")))
{
    setWindowTitle(QStringLiteral("结算方式"));
    SqlAccount->SetCommandText(QStringLiteral("SELECT * FROM ITEM_ACCOUNT Where Ckbh =''"));
}

void TItem_Fkfs::SetupUi()
{
    TQmItemData::SetupUi();
    SqlItem->setQmAlias(QStringLiteral("item_fkfs"));
    SqlItem->setCommandSQL(QStringLiteral("select * from item_fkfs"));
}

void TItem_Fkfs::FormShow(QObject *Sender)
{
    // The column set-up leaves the choice list alone while the accounts are closed, so they are
    // opened before the inherited show.
    if (!SqlAccount->Active())
        SqlAccount->Open();
    TQmItemData::FormShow(Sender);
}

// A method may bring no account: the empty choice comes first.
void TItem_Fkfs::DBGridQm1QmSetColumnEvent(QObject *Sender)
{
    TQmItemData::DBGridQm1QmSetColumnEvent(Sender);
    grid::GridColumn *account = DBGridQm1->FindColumnByField(QStringLiteral("AccName"));
    if (!account || !SqlAccount->Active())
        return;
    QStringList names{QString()};
    // An account's name.
    fields::Text accountName{"ItemName"};
    accountName.bind(*SqlAccount);
    for (SqlAccount->First(); !SqlAccount->Eof(); SqlAccount->Next())
        names << accountName.text();
    // Keys and captions are the same list, so the method stores the account's name itself, just as
    // it is shown.
    account->pickList = names;
    account->keyList = names;
    DBGridQm1->columnChanged(DBGridQm1->columnOfField(QStringLiteral("AccName")));
}
