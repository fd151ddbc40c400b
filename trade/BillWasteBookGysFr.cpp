/*
 * Sets the running account up for suppliers: its tables, its title, and no tax type column behind
 * the combo box.
 */
#include "trade/BillWasteBookGysFr.h"

#include "components/edits/DBComboBoxQm.h"
#include "core/QmDataSetFx.h"

TBillWasteBookGys::TBillWasteBookGys(QWidget *owner) : TBillWasteBookFx(owner)
{
    setObjectName(QStringLiteral("BillWasteBookGys"));
    setWindowTitle(QStringLiteral("供应商流水帐"));
    UseBillTables(QStringLiteral("WasteBookGys"), Partner::Supplier, false);
    SqlRag->setQmAlias(QString());
}

void TBillWasteBookGys::SetupUi()
{
    TBillWasteBookFx::SetupUi();
    if (DBComboBoxTaxType)
        DBComboBoxTaxType->setDataField(QString());
}

// Any line is kept, whatever it holds.
void TBillWasteBookGys::FormCreate(QObject *Sender)
{
    // Cleared before the base method runs, so the form is created with no required line column.
    QmDeltailPickField.clear();
    TBillWasteBookFx::FormCreate(Sender);
}
