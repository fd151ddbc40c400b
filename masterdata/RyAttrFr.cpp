/*
 * Edits the staff attributes one kind at a time, with the combo box above the grid as the only
 * state that selects the kind. FormCreate fills the box from the dictionary, each shown name
 * standing at the same position as its key. ItemType() turns the selection into a key, which both
 * restricts the query and is written into new rows. Changing the selection refreshes the list.
 */
#include "masterdata/RyAttrFr.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBComboBoxQm.h"
#include "components/grid/DBGridQm.h"
#include "core/QmDataSetFx.h"
#include "core/QmPubUtilsText.h"
#include "documents/QmBillStockFr.h"
#include "documents/WindowKit.h"
#include "platform/ui/FormBuilder.h"
#include "platform/db/FieldHandle.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

const kit::FieldRow<TRyAttr> kKinds[] = {
    {"QmLabelItemType", "属性类型", kit::plain<QLabel>, "DBComboBoxItemType", kit::into<&TRyAttr::DBComboBoxItemType>, nullptr},
};

}  // namespace

TRyAttr::TRyAttr(QWidget *owner) : TQmItemData(owner)
{
    setWindowTitle(QStringLiteral("员工属性"));
}

void TRyAttr::SetupUi()
{
    TQmItemData::SetupUi();
    SqlItem->setQmAlias(QStringLiteral("RyAttr"));
    kit::Fields(*this, kKinds, kit::Place{QmPanelSearch, QmPanelSearchLayout, 0}, nullptr);
}

void TRyAttr::FormCreate(QObject *Sender)
{
    // The kinds and their names come from the dictionary's column ItemType.
    TDataSetQm stru(nullptr, QStringLiteral("RyAttrKinds"));
    OpenSQL(QStringLiteral("SELECT Col_PickList, Col_KeyList FROM QmDBSetStru WHERE DBName=:P1 and Col_Name=:P2"),
            {QStringLiteral("RyAttr"), QStringLiteral("ItemType")}, &stru);
    fields::Text pickList{"Col_PickList"}, keyList{"Col_KeyList"};
    fields::bindAll(stru, std::tie(pickList, keyList));
    // Names and keys are paired by position after empty parts are dropped, so both columns must
    // list the same kinds in the same order. An empty entry in just one of them would shift the
    // pairs behind it.
    const QStringList names = pickList.text().split(u';', Qt::SkipEmptyParts);
    const QStringList keys = keyList.text().split(u';', Qt::SkipEmptyParts);
    {
        const QSignalBlocker quiet(DBComboBoxItemType);
        DBComboBoxItemType->clear();
        DBComboBoxItemType->addItems(names);
        DBComboBoxItemType->KeyItems = keys;
        // When the key "01-" is absent, indexOf gives -1 and nothing is selected. ItemType() is
        // then empty and the list shows all kinds.
        DBComboBoxItemType->setCurrentIndex(int(keys.indexOf(QStringLiteral("01-"))));
    }
    // Connected only after the box is filled, so the initial selection does not start a refresh.
    // The selection is already there when the base FormCreate runs.
    connect(DBComboBoxItemType, &QComboBox::currentIndexChanged, this, [this] { DBComboBoxItemTypeChange(DBComboBoxItemType); });
    TQmItemData::FormCreate(Sender);
    DBGridQm1->setFocus();
}

QString TRyAttr::ItemType() const
{
    // The bounds check covers both no selection and a name without a key: with five names and four
    // keys, index 4 gives an empty kind.
    const int i = DBComboBoxItemType->currentIndex();
    return i >= 0 && i < DBComboBoxItemType->KeyItems.size() ? DBComboBoxItemType->KeyItems.at(i) : QString();
}

void TRyAttr::DBComboBoxItemTypeChange(QObject *)
{
    QmBtnRefreshClick(QmBtnRefresh);
}

QString TRyAttr::QmQueryExpGetWhereEx(QObject *Sender)
{
    const QString where = TQmItemData::QmQueryExpGetWhereEx(Sender);
    const QString kind = ItemType();
    // The kind narrows whatever condition the base returns and does not replace it. The column
    // carries its table name, so it stays unambiguous in a joined query.
    return kind.isEmpty() ? where : JoinConditions(where, QStringLiteral("RyAttr.ItemType=") + SQLQuote(kind));
}

void TRyAttr::SqlItemNewRecord(TDataSetQm &DataSet)
{
    TQmItemData::SqlItemNewRecord(DataSet);
    // With no kind selected the field keeps what the base handler gave it, and the user has to
    // enter the kind.
    if (!ItemType().isEmpty()) {
        fields::Text kind{"ItemType"};
        kind.bind(*SqlItem);
        kind->setValue(ItemType());
    }
}

// The new row has the kind the list shows: the cursor goes to its name, as
// typed into the kind it would be lost.
void TRyAttr::QmBtnAddNewClick(QObject *Sender)
{
    TQmItemData::QmBtnAddNewClick(Sender);
    // The cursor moves only if a row is really being inserted and the grid can be edited. Without
    // a preset kind it stays where the base put it.
    if (ItemType().isEmpty() || SqlItem->State() != db::DataSetState::Insert || DBGridQm1->ReadOnlyDe())
        return;
    if (const int c = DBGridQm1->columnOfField(QStringLiteral("ItemBh")); c >= 0 && DBGridQm1->columnVisible(c))
        DBGridQm1->setCurrentIndex(DBGridQm1->model()->index(DBGridQm1->currentIndex().row(), c));
}

void TRyAttr::DBGridQm1QmSetColumnEvent(QObject *Sender)
{
    TQmItemData::DBGridQm1QmSetColumnEvent(Sender);
    // Done after the base has set up the columns, so that its settings do not show these two
    // again. A column missing from the grid is skipped.
    for (const char *f : {"FD1", "FD2"})
        if (const int c = DBGridQm1->columnOfField(QLatin1String(f)); c >= 0)
            DBGridQm1->setColumnVisible(c, false);
}
