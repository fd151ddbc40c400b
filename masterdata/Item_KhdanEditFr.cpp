/*
 * Builds the record dialog around one field panel bound to the dialog's item data source, and
 * leaves list-specific work to the list that opened it. FormCreate installs a hook through which
 * the list prepares the panel and the category buttons are added. FormShow then refreshes the
 * panel and runs the list's column set-up against it.
 */
#include "masterdata/Item_KhdanEditFr.h"

#include "components/edits/DBEditQm.h"
#include "documents/QmItemDataPanel.h"
#include "masterdata/Item_KhdanFr.h"

#include <QVBoxLayout>

TItem_KhdanEdit::TItem_KhdanEdit(QWidget *owner) : TQmItemEdit(owner)
{
    setWindowTitle(QStringLiteral("Item_KhdanEdit"));
    resize(640, 520);
}

void TItem_KhdanEdit::SetupUi()
{
    TQmItemEdit::SetupUi();
    auto *client = new QVBoxLayout(QmPanelClient);
    client->setContentsMargins(0, 0, 0, 0);
    DBPanelEdit1 = NewItemDataPanel(QmPanelClient);
    DBPanelEdit1->setObjectName(QStringLiteral("DBPanelEdit1"));
    client->addWidget(DBPanelEdit1);
}

void TItem_KhdanEdit::FormCreate(QObject *Sender)
{
    TQmItemEdit::FormCreate(Sender);
    DBPanelEdit1->setFont(font());
    SetItemDataPanelSource(DBPanelEdit1, DataSourceItem);
    // The hook keeps its own copy of ParentForm and tests it on each run, as the list may be gone
    // by then.
    if (ParentForm)
        SetItemDataPanelHook(DBPanelEdit1, [this, list = ParentForm](QWidget *panel) {
            if (!list)
                return;
            list->QmSetItemDbPanelEdit(panel);
            AddCategoryButtons();
        });
    RefreshItemDataPanel(DBPanelEdit1, font());
}

void TItem_KhdanEdit::FormShow(QObject *Sender)
{
    TQmItemEdit::FormShow(Sender);
    RefreshItemDataPanel(DBPanelEdit1, font());
    // The list's column set-up fills this panel's pick lists.
    if (auto *list = qobject_cast<TItem_Khdan *>(ParentForm.data())) {
        // ColumnPanel steers the set-up to this dialog's panel. Setting it back to null makes
        // later runs fill the list's own panel again.
        list->ColumnPanel = DBPanelEdit1;
        list->DBGridQm1QmSetColumnEvent(DBPanelEdit1);
        list->ColumnPanel = nullptr;
    }
}

// Category and area are typed as keys; their button offers the list's tree.
void TItem_KhdanEdit::AddCategoryButtons()
{
    for (const QString &field : {QStringLiteral("LbType_Kh"), QStringLiteral("AreaTypeKey")}) {
        auto *edit = qobject_cast<TDBEditQm *>(ItemDataPanelControl(DBPanelEdit1, field));
        if (!edit)
            continue;
        edit->addEditButton(TEditButtonStyle::ebsDropDownEh, [this, edit, field](QObject *) {
            // Tested at click time, because the read-only state can change after the button is
            // added.
            if (ParentForm && !edit->isReadOnly() && !edit->ReadOnlyDe())
                ParentForm->PickCategoryInto(edit, field);
        });
    }
}
