// The pickers of the bill window: the line's warehouse, batch, unit and
// price, remark and phrase list, the quantity in pack units, and the
// header's remark and date.

#include "documents/QmBillDataFx.h"

#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "components/grid/Item_MemoFr.h"
#include "components/pickers/PopSelectItemTypeFr.h"
#include "components/pickers/PopSelectScpcFr.h"
#include "components/pickers/PopSelectUnitFr.h"
#include "components/pickers/QmPopupCalendarTimeFr.h"
#include "components/pickers/QmPopupMemoFr.h"
#include "components/edits/QtyPanel.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmFieldSetup.h"
#include "core/QmPubUtils.h"
#include "documents/QmBillEvent.h"
#include "platform/db/Field.h"
#include "platform/db/FieldValues.h"

#include <QApplication>

using fields::same;

namespace {

// A row already in Edit or Insert keeps its state, so a line still being inserted is not put into
// a second edit. The pickers call this just before their first write, after the user has chosen,
// so a cancelled picker leaves the row as it was.
void editRow(db::DataSet &ds)
{
    if (ds.State() != db::DataSetState::Edit && ds.State() != db::DataSetState::Insert)
        ds.Edit();
}

}  // namespace

QWidget *TQmBillData::LineCellEditor()
{
    return CellEditor(*DBGridQm1);
}

// Opens the cell editor if it is shut and returns it, or the grid itself when no editor came up,
// so a picker is handed a widget in either case.
QWidget *TQmBillData::CellEditor(TDBGridQm &grid)
{
    if (!grid.editorMode())
        grid.showEditor();
    return grid.inplaceEditor() ? grid.inplaceEditor() : static_cast<QWidget *>(&grid);
}

// The key goes into whichever field is selected, not into a fixed warehouse field, so the caller
// must have the right column current.
void TQmBillData::PickLineWarehouse()
{
    db::Field *field = DBGridQm1->selectedField();
    const int col = DBGridQm1->selectedColumn();
    if (DBGridQm1->readOnly() || !field || col < 0 || DBGridQm1->column(col).readOnly)
        return;
    if (!PopSelectItemTypeExecute(LineCellEditor(), QStringLiteral("ckType"), field->asString()))
        return;
    // The editor is closed before the field is written, so that it does not stay open over the
    // cell with the old text.
    DBGridQm1->hideEditor();
    editRow(*SqlDetail);
    field->setValue(PopSelectItemTypeGetKey(QStringLiteral("ckType")));
}

// Works in two ways. On the Scpc2 column it only copies that value from the picker's present row;
// on other columns it runs the picker and fills the batch, its dates and, if the option asks for
// it, the quantities.
void TQmBillData::PickLineBatch()
{
    TDataSetQm *D = SqlDetail;
    const TBillLineCols &L = DetailCols();
    // 1.
    const int scpcCol = DBGridQm1->columnOfField(QStringLiteral("Scpc"));
    // A grid without a Scpc column (index -1) does not stop the picking; only a column that is
    // there and read-only does.
    if (DBGridQm1->readOnly() || (scpcCol >= 0 && DBGridQm1->column(scpcCol).readOnly) || !L.Ckbh
        || L.Hpbh.text().isEmpty())
        return;
    db::Field *selected = DBGridQm1->selectedField();
    if (!selected)
        return;
    TPopSelectScpc *picker = PopSelectScpcForm();
    // 2.
    if (same(selected->fieldName(), "Scpc2")) {
        // The picker is not run here, so the value comes from the row its dataset already stands
        // on. Closed or empty, it leaves the line unchanged.
        if (picker->SqlScpc->Active() && !picker->SqlScpc->IsEmpty()) {
            editRow(*D);
            selected->setValue(ValueOrZero(TPickedBatch(*picker->SqlScpc).Scpc2));
        }
        return;
    }
    // 3.
    if (!PopSelectScpcExecute(DBGridQm1, L.Ckbh.text(), L.Hpbh.text(), L.Scpc.text(), L.Scpc2 ? L.Scpc2.text() : QString()))
        return;
    TDataSetQm *rows = picker->SqlScpc;
    if (rows->IsEmpty())
        return;
    DBGridQm1->hideEditor();
    editRow(*D);
    const TPickedBatch picked(*rows);
    const db::Variant scpc = ValueOrZero(picked.Scpc);
    // Picking the batch the line already has does not set the field again.
    if (L.Scpc.text() != scpc.toString())
        L.Scpc.setValue(scpc);
    // An empty Scpc2 in the picked row keeps the one the line has.
    if (L.Scpc2 && picked.Scpc2 && !picked.Scpc2.text().isEmpty())
        L.Scpc2.setValue(ValueOrZero(picked.Scpc2));
    if (L.BZDate) {
        if (L.SCDate && picked.SCDate)
            L.SCDate.setValue(picked.SCDate.value());
        // BZDate is compared after SCDate has been written, so if that write changed it, the
        // picked date still wins.
        if (picked.BZDate && L.BZDate.value().toString() != picked.BZDate.value().toString())
            L.BZDate.setValue(picked.BZDate.value());
    }
    // 4.
    const QString alias = SqlMaster->QmAlias();
    // Off unless the option is set, and then only for the two aliases named here.
    if (Session().OptionBool(QStringLiteral("UseScpcSetQty1"), QString(), false) && (same(alias, "XS") || same(alias, "DrawHp"))) {
        if (L.S_SL)
            L.S_SL.setValue(ValueOrZero(picked.S_KCSL));
        if (L.S_Pie)
            L.S_Pie.setValue(ValueOrZero(picked.s_kcpie));
    }
}

void TQmBillData::PickLineUnit()
{
    PickUnit(*DBGridQm1, *SqlDetail);
}

void TQmBillData::PickUnit(TDBGridQm &grid, TDataSetQm &lines)
{
    TDataSetQm *D = &lines;
    // A nested material list has lines of its own, bound here.
    TBillLineCols nested;
    if (D != SqlDetail)
        nested.Bind(*D);
    // Both choices are references, so the nested binding is declared outside the test above to
    // live until the method ends.
    const TBillLineCols &L = D == SqlDetail ? DetailCols() : nested;
    if (grid.readOnly() || !D->Active() || D->IsEmpty() || L.Hpbh.text().isEmpty())
        return;
    const QString partner = fields::text(MasterCols().ItemBh);
    if (!PopSelectUnitExecute(CellEditor(grid), D->QmAlias(), L.Hpbh.text(), partner))
        return;
    TPopSelectUnit *picker = PopSelectUnitForm();
    TDataSetQm *unit = picker->SQLUnit;
    grid.hideEditor();
    // 1.
    const int unitCol = grid.columnOfField(QStringLiteral("HpUnitName"));
    // A missing or read-only unit column skips only this step: the line keeps its unit, while the
    // steps below still run.
    if (unitCol >= 0 && !grid.column(unitCol).readOnly) {
        editRow(*D);
        FieldLinkValue(*D, QStringLiteral("Hpbh"), QString(), unit, QString());
        const TPickedUnit picked(*unit);
        L.HpUnitName.setValue(ValueOrZero(picked.UnitName));
        // Lines beside the main ones (a nested material list) always carry their rate.
        if (D != SqlDetail || Features().FCalcUnitRate)
            if (L.HpUnitRate)
                L.HpUnitRate.setValue(ValueOrZero(picked.UnitRate));
    }
    // The goods rows and the price lookup belong to the main lines only.
    if (D == SqlDetail) {
        // 2. The current goods rows become the unit list, on the chosen unit.
        if (TDataSetQm *goods = Engine().CurrentGoods; goods && goods != unit && unit->Active()) {
            // The row number is read before the data is copied and set again afterwards, as
            // loading rows does not carry the position over.
            const int row = unit->RecNo();
            goods->SetData(unit->Data());
            if (row > 0)
                goods->setRecNo(row);
        }
        // 3.
        if (picker->QmSelectPrice == 0) {
            // A picker price of 0 means none was chosen, and the bill's own price event is fired.
            // Another price is taken only if the line ended up on the unit it belongs to: with 12
            // picked for "box" and the line kept on "piece" by a read-only column, D_DJ is not
            // written here.
            TQmBillEvent::Fire(BillEvent->OnBillGetPrice, D);
        } else if (L.HpUnitName.text() == picker->QmSelectUnitName) {
            editRow(*D);
            L.D_DJ.set(picker->QmSelectPrice);
        }
    }
    // 4.
    if (D->State() != db::DataSetState::Browse)
        D->Post();
}

// An open editor is shut first, so the memo gets a newly opened one.
void TQmBillData::PickLineMemo()
{
    if (DBGridQm1->editorMode())
        DBGridQm1->hideEditor();
    QWidget *editor = LineCellEditor();
    PopupMemoExecute(editor);
}

void TQmBillData::PickLinePhrases()
{
    const int col = DBGridQm1->selectedColumn();
    // The column was read before the dialog ran, so the list rebuilt is that of the column the
    // dialog was opened for.
    if (ItemMemoExecute(DBGridQm1, col))
        GridEx().InitGridColumnMemoList(DBGridQm1, col);
}

void TQmBillData::PickHeaderMemo()
{
    if (!DBEditQmBz->isEnabled() || !DBEditQmBz->isVisible())
        return;
    DBEditQmBz->setFocus();
    PopupMemoExecute(DBEditQmBz);
}

void TQmBillData::PickHeaderDate()
{
    TDBDateTimeEditQm *edit = DBDateTimeEditNDate;
    if (edit->isReadOnly() || !edit->isEnabled() || !SqlMaster->Active())
        return;
    db::Field &date = *MasterCols().NDate;
    // An empty date starts the calendar at AccountDateMax, the closing date that the save checks
    // bill dates against.
    const QDateTime start = date.isNull() ? AccountDateMax : date.value().toQDateTime();
    if (!PopupCalendarTimeExecute(edit, start))
        return;
    editRow(*SqlMaster);
    date.setValue(db::Variant::fromDateTime(PopupCalendarTimeForm()->DateTime()));
    edit->display(date);
}

// Does its work once: a second call finds the panel and returns, which also keeps the grid handler
// below from being chained onto itself.
void TQmBillData::CreateQtyPanel()
{
    if (FQtyPanel || !SqlDetail->CalcUnitPack)
        return;
    FQtyPanel = new TQtyPanel(DBGridQm1);
    FQtyPanel->setGeometry(10, 30, 100, FQtyPanel->height());
    FQtyPanel->setDataField(QStringLiteral("S_SLUnit"));
    FQtyPanel->setDataSource(DBGridQm1->dataSource());
    FQtyPanel->hide();
    FQtyPanel->raise();
    Engine().hooks.QtyPanelRefresh = [this] {
        if (FQtyPanel)
            FQtyPanel->UpdateEdit();
    };
    // The panel is the connection's context, so the handler goes when the panel does. A column out
    // of range gives an empty field name and so takes the hiding branch.
    connect(DBGridQm1, &grid::DataGrid::columnEntered, FQtyPanel, [this](int column) {
        const QString field = column >= 0 && column < DBGridQm1->columnCountEx() ? DBGridQm1->column(column).fieldName : QString();
        if (same(field, "S_SLUnit") && !DetailCols().UnitPack.text().isEmpty()) {
            FQtyPanel->setReadOnly(DBGridQm1->readOnly() || DBGridQm1->column(column).readOnly);
            FQtyPanel->UpdateEdit();
        } else if (FQtyPanel->isVisible()) {
            FQtyPanel->hide();
            DBGridQm1->setFocus();
        }
    });
    // The grid keeps its cell editor shut while the panel is typed in.
    auto previous = DBGridQm1->OnUpdateEditEvent;
    // The earlier handler runs first, and this one can only turn the update off, so a refusal made
    // there stands.
    DBGridQm1->OnUpdateEditEvent = [this, previous](grid::GridColumn *column, bool &update) {
        if (previous)
            previous(column, update);
        QWidget *focus = QApplication::focusWidget();
        if (FQtyPanel && FQtyPanel->isVisible() && focus && FQtyPanel->isAncestorOf(focus))
            update = false;
    };
}
