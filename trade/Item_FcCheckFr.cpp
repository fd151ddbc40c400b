/*
 * Keeps the cheque list and lets the partner and staff codes be picked instead of typed. The
 * column set-up puts an ellipsis button on the two code columns, and both buttons lead to one
 * handler that is told the column's field. That handler chooses the selection list from the field
 * and the cheque's type, then writes the chosen code back into the current row without posting it.
 */
#include "trade/Item_FcCheckFr.h"

#include "components/grid/DBGridQm.h"
#include "components/pickers/SelectFormFr.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "platform/db/Field.h"
#include "platform/db/FieldHandle.h"
#include "platform/grid/GridColumn.h"
#include "platform/ui/FormUtils.h"

TItem_FcCheck::TItem_FcCheck(QWidget *owner) : TQmItemData(owner)
{
    setWindowTitle(QStringLiteral("支票管理"));
}

void TItem_FcCheck::SetupUi()
{
    TQmItemData::SetupUi();
    SqlItem->setQmAlias(QStringLiteral("Item_FcCheck"));
    SqlItem->setCommandSQL(QStringLiteral("Select * From Item_FcCheck"));
}

void TItem_FcCheck::SqlItemNewRecord(TDataSetQm &DataSet)
{
    TQmItemData::SqlItemNewRecord(DataSet);
    // The check's date and the user who entered it.
    fields::Date day{"NDate"};
    fields::Text maker{"zdrbh"};
    day.bind(*SqlItem);
    maker.bind(*SqlItem);
    // With no valid login date the day is left as the inherited handler made it; otherwise it is
    // that date at midnight.
    if (Session().Locale.LoginDate.isValid())
        day.set(QDateTime(Session().Locale.LoginDate.date(), QTime()));
    maker.set(Session().Locale.LoginUserID);
}

void TItem_FcCheck::DBGridQm1QmSetColumnEvent(QObject *Sender)
{
    TQmItemData::DBGridQm1QmSetColumnEvent(Sender);
    for (const char *name : {"ItemBh", "Ywbh"}) {
        grid::GridColumn *c = DBGridQm1->FindColumnByField(QLatin1String(name));
        // A layout may lack either column; the other one still gets its button.
        if (!c)
            continue;
        c->buttonStyle = grid::ButtonStyle::Ellipsis;
        const QString field = c->fieldName;
        // The field name is captured by value because the click comes long after this loop has
        // ended.
        c->onButtonClick = [this, field](grid::GridColumn &) { DBGridQm1ColumnsGYSMASTEREditButtonClick(DBGridQm1, field); };
        DBGridQm1->columnChanged(DBGridQm1->columnOfField(field));
    }
}

// The staff list for the handler, else the customers or, for a cheque to a
// supplier, the suppliers.
void TItem_FcCheck::DBGridQm1ColumnsGYSMASTEREditButtonClick(QObject *, const QString &FieldName)
{
    if (DBGridQm1->readOnly())
        return;
    const bool staff = FieldName.compare(QLatin1String("YWBH"), Qt::CaseInsensitive) == 0;
    // A missing or zero fcType means the customers, any other value the suppliers. The staff
    // column does not depend on it.
    const db::Field *kind = SqlItem->FindField(QStringLiteral("fcType"));
    const QString alias = staff ? QStringLiteral("RYDAN")
                                : (kind && kind->asInteger() != 0 ? QStringLiteral("GysdanSelect") : QStringLiteral("KhdanSelect"));
    TSelectForm *dialog = SelectFormExecute(DBGridQm1, alias, QString(), false, QString());
    if (!dialog || dialog->ModalResult() != ui::mrOk)
        return;
    // The staff list names its code RYBH while the cheque keeps it in YWBH; a partner's code is
    // ItemBh on both sides.
    const QString chosen = dialog->SqlItem->FieldByName(staff ? QStringLiteral("RYBH") : QStringLiteral("ItemBh")).asString();
    // A row already being edited or inserted keeps its state, so what was typed in it before the
    // pick is not disturbed.
    if (SqlItem->State() == db::DataSetState::Browse)
        SqlItem->Edit();
    SqlItem->FieldByName(staff ? QStringLiteral("YWBH") : QStringLiteral("ItemBh")).setValue(db::Variant(chosen));
}
