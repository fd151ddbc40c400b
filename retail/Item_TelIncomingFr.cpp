/*
 * Shows the registered incoming calls as an editable list, one class serving both the customers'
 * and the suppliers' form. The form name decides which of the two it is, and that choice sets the
 * title, the partner source of the select box, the where clause and the ItemType of new rows. Call
 * is bound to the fields each time SqlItem opens, and the new-record, field-change and cell-colour
 * handlers work through it. Picking a partner fills the row from the picked record, while typing a
 * name by hand cuts that link.
 */
#include "retail/Item_TelIncomingFr.h"
#include "retail/Item_TelAngelFr.h"

#include "components/grid/DBGridQm.h"
#include "components/pickers/QmSelectBox.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmFieldSetup.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/QmServerClock.h"
#include "core/QmSession.h"
#include "platform/db/Field.h"
#include "platform/db/Variant.h"
#include "platform/grid/DataGrid.h"


namespace {

// ItemType of a registered call.
constexpr int kCustomerCall = 5;
constexpr int kSupplierCall = 0;

}  // namespace

TItem_TelIncoming::TItem_TelIncoming(QWidget *owner) : TQmItemData(owner)
{
    setWindowTitle(QStringLiteral("来电管理(客户)"));
}

bool TItem_TelIncoming::ForSuppliers() const
{
    // The comparison ignores case; a form with another name than this counts as the customers'
    // list.
    return SameText(Name(), QStringLiteral("Item_TelIncoming2"));
}

void TItem_TelIncoming::SetupUi()
{
    TQmItemData::SetupUi();
    // Both forms use this one alias, so it is the where clause of QmQueryExpGetWhereEx that keeps
    // their rows apart.
    SqlItem->setQmAlias(QStringLiteral("Item_TelIncoming"));
    QmSelectBoxGyskhdanEx = new TQmSelectBox(this);
    QmSelectBoxGyskhdanEx->setObjectName(QStringLiteral("QmSelectBoxGyskhdanEx"));
    QmSelectBoxGyskhdanEx->SourceKeys = QStringLiteral("ItemBh");
    QmSelectBoxGyskhdanEx->SourceKeys2 = QStringLiteral("Itemmc");
    QmSelectBoxGyskhdanEx->KeyField = QStringLiteral("Itembh");
    QmSelectBoxGyskhdanEx->OnSetTextAfter = [this](db::Field *f, const QString &t) { QmSelectBoxGyskhdanExSetTextAfter(f, t); };
    DBGridQm1->OnGetCellParams = [this](TDBGridQm &, int, db::Field *f, grid::CellParams &p) { DBGridQm1GetCellParams(f, p); };
}

void TItem_TelIncoming::DBGridQm1QmSetColumnEvent(QObject *Sender)
{
    TQmItemData::DBGridQm1QmSetColumnEvent(Sender);
    if (ForSuppliers()) {
        setWindowTitle(QStringLiteral("来电管理(供应商)"));
        QmSelectBoxGyskhdanEx->SourceDb = QStringLiteral("Gysdan");
        QmSelectBoxGyskhdanEx->QmAlias = QStringLiteral("GysdanSelect");
    } else {
        QmSelectBoxGyskhdanEx->SourceDb = QStringLiteral("Khdan");
        QmSelectBoxGyskhdanEx->QmAlias = QStringLiteral("KhdanSelect");
    }
    QmSelectBoxGyskhdanEx->setFocusControl(DBGridQm1);
    DBGridQm1->HideColumn(QStringLiteral("ItemType"));
    const QStringList names = CallTypeNames(true);
    // With no call types, value(0) yields an empty string and new calls start with an empty type.
    fDefType = names.value(0);
    if (grid::GridColumn *c = DBGridQm1->FindColumnByField(QStringLiteral("fType")))
        SetColumnPickList(c, names.join(u';'), names.join(u';'));
}

QString TItem_TelIncoming::QmQueryExpGetWhereEx(QObject *Sender)
{
    // The inherited condition is kept and narrowed. A call with ItemType 5 or 9 passes "<>0" and
    // lands in the customers' list; one with 0 lands in the suppliers'.
    const QString base = TQmItemData::QmQueryExpGetWhereEx(Sender);
    // Calls of nobody known stay with the customers' list, where most come from.
    const QString own = ForSuppliers() ? QStringLiteral("Item_TelIncoming.ItemType=0")
                                       : QStringLiteral("Item_TelIncoming.ItemType<>0");
    return base.isEmpty() ? own : base + QStringLiteral(" and ") + own;
}

void TItem_TelIncoming::SqlItemAfterOpen(TDataSetQm &DataSet)
{
    // Bound before the inherited handler, so whatever that sets off already finds the fields of
    // the newly opened data set.
    Call.Bind(*SqlItem);
    TQmItemData::SqlItemAfterOpen(DataSet);
}

void TItem_TelIncoming::SqlItemNewRecord(TDataSetQm &DataSet)
{
    // The inherited defaults come first, so the values set below win where both touch a field.
    TQmItemData::SqlItemNewRecord(DataSet);
    Call.ItemType.set(ForSuppliers() ? kSupplierCall : kCustomerCall);
    Call.fType.set(fDefType);
    Call.NDate.set(ServerTime(Session()));
    Call.zdrbh.set(Session().Locale.LoginUserID);
}

void TItem_TelIncoming::SqlItemFieldChange(db::Field &Sender)
{
    // Where the first column shows Itembh itself, the test on Sender keeps a code just entered
    // from being wiped.
    TQmItemData::SqlItemFieldChange(Sender);
    // A name typed over the first column is nobody from the masters.
    if (DBGridQm1->columnCountEx() > 0 && SameText(Sender.fieldName(), DBGridQm1->column(0).fieldName)
        && !Call.Itembh.is(Sender) && Call.Itembh)
        Call.Itembh->setAsString(QString());
}

void TItem_TelIncoming::DBGridQm1GetCellParams(db::Field *Field, grid::CellParams &Params)
{
    if (!Field || !Call.fType.is(*Field) || !SqlItem->Active() || SqlItem->IsEmpty())
        return;
    if (Call.ItemType.integer() == kCustomerCall) {
        Params.font.setBold(true);
        Params.fontColor = Qt::darkGreen;
    }
}

void TItem_TelIncoming::QmSelectBoxGyskhdanExSetTextAfter(db::Field *, const QString &Text)
{
    // Clearing the text, or having no open pick list, leaves the row's partner fields as they are.
    TDataSetQm *picked = QmSelectBoxGyskhdanEx->SQLDataSet;
    if (Text.isEmpty() || !picked || !picked->Active())
        return;
    FieldLinkValue(*SqlItem, QStringLiteral("ItemBh"), QStringLiteral("GysdanEx.*;KhdanEx.*"), picked, QStringLiteral("ItemBh"));
}
