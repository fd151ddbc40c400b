/*
 * Edits the message table and keeps two other places in step with it: a new ObjC2052 text is
 * converted into ObjC1028, and each posted row is carried over into MessageDataSet, which the
 * running program reads.
 */
#include "admin/Item_ConstsFr.h"

#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsText.h"
#include "platform/db/FieldValues.h"

#include <algorithm>

TItem_Consts::TItem_Consts(QWidget *owner) : TQmItemData(owner)
{
    setWindowTitle(QStringLiteral("字符信息资源管理"));
}

void TItem_Consts::SetupUi()
{
    TQmItemData::SetupUi();
    SqlItem->setQmAlias(QStringLiteral("QmMessages"));
}

void TItem_Consts::SqlItemAfterOpen(TDataSetQm &DataSet)
{
    TQmItemData::SqlItemAfterOpen(DataSet);
    SqlItem->SetFieldDefaultEvent(QStringLiteral("ObjC2052"), false);
}

void TItem_Consts::SqlItemFieldChange(db::Field &Sender)
{
    TQmItemData::SqlItemFieldChange(Sender);
    // A hand-made traditional text gives way to the mapping of the new one.
    if (SameText(Sender.fieldName(), QStringLiteral("ObjC2052")))
        SqlItem->FieldByName(QStringLiteral("ObjC1028")).setAsString(ToTraditional(Sender.asString()));
}

void TItem_Consts::SqlItemAfterPost(TDataSetQm &DataSet)
{
    TQmItemData::SqlItemAfterPost(DataSet);
    // The program shows the edited text at once, not after the next login.
    const QString key = fields::text(*SqlItem, "ObjID");
    if (key.isEmpty() || !MessageDataSet.Active())
        return;
    // This is a copy: the row is changed in it, or added with empty texts when the key is new, and
    // Open below puts the whole list back.
    QList<TMessageRow> rows = MessageDataSet.Rows();
    auto row = std::find_if(rows.begin(), rows.end(), [&](const TMessageRow &r) { return r.ObjID == key; });
    if (row == rows.end())
        row = rows.insert(rows.end(), TMessageRow{key, {}, {}, {}, {}});
    row->ObjC2052 = fields::text(*SqlItem, "ObjC2052");
    row->ObjC1028 = fields::text(*SqlItem, "ObjC1028");
    row->ObjC1033 = fields::text(*SqlItem, "ObjC1033");
    // Both column flags are taken from the set itself, so the reopening keeps them as they were.
    MessageDataSet.Open(std::move(rows), MessageDataSet.HasColumn(1033), MessageDataSet.HasColumn(1036));
    if (key.startsWith(u'#'))
        LoadMessageList();
}
