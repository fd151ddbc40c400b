#include "trade/BillWasteBookFr.h"

#include "components/grid/DBGridQm.h"
#include "core/QmDataSetFx.h"
#include "platform/db/Field.h"
#include "platform/grid/GridColumn.h"

#include <QLabel>

TBillWasteBook::TBillWasteBook(QWidget *owner) : TBillWasteBookFx(owner)
{
    setObjectName(QStringLiteral("BillWasteBook"));
    setWindowTitle(QStringLiteral("客户流水帐"));
    UseBillTables(QStringLiteral("WasteBook"), Partner::Customer, false);
    SqlRag->setQmAlias(QString());
    QmDeltailPickField = QStringLiteral("Hpbh");
}

void TBillWasteBook::SetupUi()
{
    TBillWasteBookFx::SetupUi();
    QmLabelItembh->setText(QStringLiteral("客户&K"));
}

// The unit's drop-down follows the current line: gone while it has a
// purchase quantity.
void TBillWasteBook::SqlDetailAfterScroll(db::DataSet &DataSet)
{
    TBillWasteBookFx::SqlDetailAfterScroll(DataSet);
    grid::GridColumn *unit = LineColumn(QStringLiteral("HpUnitName"));
    const db::Field *purchased = SqlDetail->FindField(QStringLiteral("S_jHSL"));
    if (!unit || !purchased)
        return;
    const bool locked = !purchased->isNull() && purchased->asFloat() != 0;
    const grid::ButtonStyle style = locked ? grid::ButtonStyle::None : grid::ButtonStyle::Auto;
    if (unit->buttonStyle == style)
        return;
    unit->buttonStyle = style;
    DBGridQm1->columnChanged(DBGridQm1->columnOfField(QStringLiteral("HpUnitName")));
    if (locked)
        ShowStatusText(QStringLiteral("有进货数量不允许改变单位!"));
}
