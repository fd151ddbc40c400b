/*
 * Shows the operator's messages as a list that cannot be edited, with unread rows in bold and
 * sorted to the top. A double click flips the read flag by a direct update on the server, then
 * reloads the list and returns to the same message.
 */
#include "retail/Item_MsgFr.h"

#include "components/buttons/QmBtn.h"
#include "components/grid/DBGridQm.h"
#include "core/QmDataSetFx.h"
#include "platform/db/Variant.h"
#include "platform/grid/DataGrid.h"

#include <QCheckBox>

TItem_Msg::TItem_Msg(QWidget *owner) : TQmItemData(owner)
{
    setWindowTitle(QStringLiteral("短信中心"));
}

void TItem_Msg::SetupUi()
{
    TQmItemData::SetupUi();
    SqlItem->setQmAlias(QStringLiteral("item_msg"));
    DBGridQm1->OnGetCellParams = [this](TDBGridQm &, int, db::Field *f, grid::CellParams &p) { DBGridQm1GetCellParams(f, p); };
}

void TItem_Msg::FormCreate(QObject *Sender)
{
    TQmItemData::FormCreate(Sender);
    // The inbox opens ready for marking messages read.
    DBCheckBoxEditState->setChecked(true);
    // Run again because the check box was set after the base had created the form.
    QmEventUpdateState(this);
}

void TItem_Msg::QmEventUpdateState(QObject *Sender)
{
    // The base goes first, so that the states set below are the ones that last.
    TQmItemData::QmEventUpdateState(Sender);
    // Messages are written by the send dialog and belong to every recipient:
    // the inbox only marks them.
    QmBtnAddNew->setEnabled(false);
    QmBtnCopy->setEnabled(false);
    QmBtnDelete->setEnabled(false);
    DBGridQm1->setReadOnly(true);
}

void TItem_Msg::SqlItemAfterOpen(TDataSetQm &DataSet)
{
    Row.Bind(*SqlItem);
    TQmItemData::SqlItemAfterOpen(DataSet);
    SqlItem->setSort(QStringLiteral("isread,msgdate DESC"));
}

void TItem_Msg::DBGridQm1GetCellParams(db::Field *, grid::CellParams &Params)
{
    if (SqlItem->Active() && !SqlItem->IsEmpty() && !Row.isread.flag())
        Params.font.setBold(true);
}

void TItem_Msg::DBGridQm1DblClick(QObject *Sender)
{
    TQmItemData::DBGridQm1DblClick(Sender);
    if (!SqlItem->Active() || SqlItem->IsEmpty())
        return;
    // Key and flag are taken before the refresh. The changed flag also moves the row in the sort
    // order, so Locate has to find it again by key.
    const db::Variant row = ValueOrZero(Row.idencol);
    const bool read = Row.isread.flag();
    // Only the operator's own copy, whatever the list shows.
    ExecSQL(QStringLiteral("Update Item_msgMx Set IsRead=:P1 Where IdenCol=:P2 and UserId=dbo.hsopuser()"),
            TVarArray{db::Variant(read ? 0 : 1), row});
    SqlItem->RefreshEx(true);
    SqlItem->Locate(QString(Row.idencol.name()), {row});
}
