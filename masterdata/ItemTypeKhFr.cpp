/*
 * Adds two price-warning switches to the TItemType tree editor. PageControl1Change loads them from
 * SQLType when the edit page opens on a node, and QmTreeQmonDoedit copies them into the dataset
 * being written. Both match a box to its column by field name and pass over a column that the
 * dataset lacks.
 */
#include "masterdata/ItemTypeKhFr.h"

#include "components/views/QmTreeView.h"
#include "core/QmDataSetFx.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QTabWidget>

TItemTypeKh::TItemTypeKh(QWidget *owner) : TItemType(owner) {}

void TItemTypeKh::SetupUi()
{
    TItemType::SetupUi();
    DBCheckBoxPriceWarnLowest = new QCheckBox(QStringLiteral("销价低于最低销价不提示"), TabSheet2);
    DBCheckBoxPriceWarnLowest->setObjectName(QStringLiteral("DBCheckBoxPriceWarnLowest"));
    DBCheckBoxPriceWarnCost = new QCheckBox(QStringLiteral("销价低于成本价不提示"), TabSheet2);
    DBCheckBoxPriceWarnCost->setObjectName(QStringLiteral("DBCheckBoxPriceWarnCost"));
    EditLayout->addRow(QString(), DBCheckBoxPriceWarnLowest);
    EditLayout->addRow(QString(), DBCheckBoxPriceWarnCost);
}

void TItemTypeKh::PageControl1Change(QObject *Sender)
{
    TItemType::PageControl1Change(Sender);
    if (PageControl1->currentWidget() != TabSheet2 || !QmTree->currentItem())
        return;
    // Both boxes are cleared before the stored check, so a new node starts unchecked and does not
    // inherit the switches of the node shown before it.
    DBCheckBoxPriceWarnLowest->setChecked(false);
    DBCheckBoxPriceWarnCost->setChecked(false);
    if (!NodeIsStored())
        return;
    if (const db::Field *f = SQLType->FindField(QStringLiteral("PriceWarnLowest")))
        DBCheckBoxPriceWarnLowest->setChecked(f->asBoolean());
    if (const db::Field *f = SQLType->FindField(QStringLiteral("PriceWarnCost")))
        DBCheckBoxPriceWarnCost->setChecked(f->asBoolean());
}

void TItemTypeKh::QmTreeQmonDoedit(db::DataSet &ds)
{
    TItemType::QmTreeQmonDoedit(ds);
    const std::pair<const char *, QCheckBox *> boxes[] = {{"PriceWarnLowest", DBCheckBoxPriceWarnLowest},
                                                          {"PriceWarnCost", DBCheckBoxPriceWarnCost}};
    // A null field is assigned even when its box is unchecked, so it becomes false. A field
    // already false with an unchecked box is left alone, which avoids a needless change to the
    // record.
    for (const auto &[name, box] : boxes)
        if (db::Field *f = ds.FindField(QLatin1String(name)); f && (f->isNull() || f->asBoolean() != box->isChecked()))
            f->setValue(db::Variant(box->isChecked()));
}
