/*
 * Shows the goods by unit without editing them in place. A double-click, the new button and the
 * browse button all lead to editInGoodsWindow, which borrows the goods window's dialog, then reads
 * this list again and returns to the goods the dialog ended on.
 */
#include "masterdata/Item_HpdanExFr.h"

#include "components/buttons/QmBtn.h"
#include "components/grid/DBGridQm.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmFormClasses.h"
#include "masterdata/Item_HpdanFr.h"

#include <QCheckBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

TItem_HpdanEx::TItem_HpdanEx(QWidget *owner) : TQmItemData(owner)
{
    setWindowTitle(QStringLiteral("货品列表"));
}

void TItem_HpdanEx::FormCreate(QObject *Sender)
{
    // Its rows are edited in the goods window's dialog, never in the grid.
    FItemEditClass = FindFormClass(QStringLiteral("TItem_HpdanEdit2"));
    TQmItemData::FormCreate(Sender);
    DBGridQm1->setReadOnlyDe(true);
    DBGridQm1->setReadOnly(true);
}

void TItem_HpdanEx::SqlItemAfterOpen(TDataSetQm &DataSet)
{
    // Bound before the base handler runs, so that Row can be used from there on.
    Row.Bind(*SqlItem);
    TQmItemData::SqlItemAfterOpen(DataSet);
}

void TItem_HpdanEx::DBGridQm1DblClick(QObject *)
{
    if (SqlItem->Active() && !SqlItem->IsEmpty())
        editInGoodsWindow(Row.Hpbh.text());
}

void TItem_HpdanEx::QmBtnAddNewClick(QObject *)
{
    if (QmBtnAddNew->isEnabled())
        editInGoodsWindow(QString());
}

void TItem_HpdanEx::QmBtnBrowClick(QObject *)
{
    if (SqlItem->Active() && !SqlItem->IsEmpty())
        editInGoodsWindow(Row.Hpbh.text());
}

void TItem_HpdanEx::editInGoodsWindow(const QString &code)
{
    const TFormClass *cls = FindFormClass(QStringLiteral("TItem_Hpdan"));
    if (!cls)
        return;
    // A goods window the clerk had open stays; one opened for the dialog goes with it.
    const bool wasOpen = FindAppForm(cls, QString()) != nullptr;
    // Guarded, because the window may be destroyed while its modal dialog runs.
    QPointer<TItem_Hpdan> goods = qobject_cast<TItem_Hpdan *>(OpenAppForm(*cls, QString(), 6, true));
    if (!goods)
        return;
    const QString left = goods->EditInDialog(code, DBCheckBoxEditState->isChecked());
    if (goods && !wasOpen)
        goods->close();
    if (QMdiSubWindow *sub = MdiSubWindow(); sub && sub->mdiArea())
        sub->mdiArea()->setActiveSubWindow(sub);
    activateWindow();
    // The view shows what the goods window stored.
    SqlItem->CancelUpdatesEx(true);
    if (SqlItem->Active())
        SqlItem->RefreshEx(true);
    else
        runQuickSearch();
    // An empty code means no goods to stand on, and the cursor is left alone.
    if (!left.isEmpty() && SqlItem->Active())
        SqlItem->Locate(QString(Row.Hpbh.name()), db::Variant(left));
    DBGridQm1->setFocus();
}
