/*
 * Supplies the sales forms with sale types, settlement methods and the customer's discount, mostly
 * from lists the program shares. Missing data is no error: without sale types the combos stay as
 * they are, and the lookups give an empty text or 0, as they also do without their DefaID or ZK
 * column.
 */
#include "trade/SalesForms.h"

#include "components/edits/DBComboBoxQm.h"
#include "core/QmDataSetFx.h"
#include "core/SharedLists.h"
#include "components/pickers/SelectDataFr.h"
#include "components/pickers/SelectFormFr.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/QmSession.h"

#include <QDir>
#include <QFileInfo>

namespace {

TDataSetQm *saleTypes()
{
    // An account set without sale types offers none.
    const TSharedLists lists;
    return lists.ReadSaleTypes() ? lists.SaleTypes() : nullptr;
}

}  // namespace

void LoadSaleTypes(TDBComboBoxQm *edit, TDBComboBoxQm *browse)
{
    TDataSetQm *types = saleTypes();
    if (!types)
        return;
    for (TDBComboBoxQm *combo : {edit, browse})
        if (combo)
            combo->LoadItemsFromDataSet(types, QStringLiteral("ItemBh"), QStringLiteral("ItemBh"));
    if (browse)
        browse->setCurrentIndex(-1);
}

QString DefaultSaleType()
{
    TDataSetQm *types = saleTypes();
    if (!types || !types->FindField(QStringLiteral("DefaID")))
        return {};
    const db::Variant def = types->Lookup(QStringLiteral("DefaID"), db::Variant(1), QStringLiteral("ItemBh"));
    return def.isNull() ? QString() : def.toString();
}

double SaleTypeDiscount(const QString &code)
{
    TDataSetQm *types = saleTypes();
    if (!types || code.isEmpty() || !types->FindField(QStringLiteral("ZK")))
        return 0;
    const db::Variant zk = types->Lookup(QStringLiteral("ItemBh"), db::Variant(code), QStringLiteral("ZK"));
    return zk.isNull() ? 0 : zk.toDouble();
}

void BindSettlementMethods(TDataSetQm *list, TDataSourceQm *source, TDBLookupComboboxQm *lookup)
{
    // The shared list has to be open to lend its data; otherwise list runs its own query.
    if (TDataSetQm *shared = TSharedLists().PaymentMethods(); shared && shared->Active())
        list->SetData(shared->Data());
    else
        list->Open();
    source->setDataSet(list);
    // Key and shown text are the same field, so the bound value is the method's name itself.
    lookup->KeyField = QStringLiteral("ItemName");
    lookup->ListField = QStringLiteral("ItemName");
    lookup->setListSource(source);
}

void TakeCustomerDiscount(TDataSetQm &header)
{
    const TDataSetQm *picked = GlobalSqlSelect;
    db::Field *zk = header.FindField(QStringLiteral("ZK"));
    if (!picked || !picked->Active() || !zk)
        return;
    const db::Field *def = picked->FindField(QStringLiteral("DefaZK"));
    // A header discount other than 0 wins: 5 stays 5, while null or 0 takes the customer's value.
    // A customer value of 0 changes nothing.
    if (!def || def->asFloat() == 0 || (!zk->isNull() && zk->asFloat() != 0))
        return;
    // A field takes a value only in edit or insert state. The header is not posted here; that
    // stays with the caller.
    if (header.State() == db::DataSetState::Browse)
        header.Edit();
    zk->setValue(def->value());
}

void ShowOrderExecution(QObject *owner, const QString &billNo)
{
    // The list is only shown, so whatever comes back is freed at once. The number goes into the
    // condition text and therefore needs SQLQuote.
    delete SelectDataExecute(owner, QStringLiteral("XSOrderState"), QStringLiteral("XSMX.JHOrderNo=") + SQLQuote(billNo), false);
}

void RunCheckPad(const TQmSession &session)
{
    if (!QFileInfo::exists(QDir(session.Locale.AppPath).filePath(QStringLiteral("casiodt900recv.exe"))))
        RaiseMsg(QStringLiteral("@盘点机组件不存在!"));
    RaiseMsg(QStringLiteral("@获取数据失败,"));
}
