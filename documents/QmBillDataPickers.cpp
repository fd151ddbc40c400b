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

QWidget *TQmBillData::CellEditor(TDBGridQm &grid)
{
    if (!grid.editorMode())
        grid.showEditor();
    return grid.inplaceEditor() ? grid.inplaceEditor() : static_cast<QWidget *>(&grid);
}

void TQmBillData::PickLineWarehouse()
{
    db::Field *field = DBGridQm1->selectedField();
    const int col = DBGridQm1->selectedColumn();
    if (DBGridQm1->readOnly() || !field || col < 0 || DBGridQm1->column(col).readOnly)
        return;
    if (!PopSelectItemTypeExecute(LineCellEditor(), QStringLiteral("ckType"), field->asString()))
        return;
    DBGridQm1->hideEditor();
    editRow(*SqlDetail);
    field->setValue(PopSelectItemTypeGetKey(QStringLiteral("ckType")));
}

void TQmBillData::PickLineBatch()
{
    TDataSetQm *D = SqlDetail;
    // 1.
    const int scpcCol = DBGridQm1->columnOfField(QStringLiteral("Scpc"));
    if (DBGridQm1->readOnly() || (scpcCol >= 0 && DBGridQm1->column(scpcCol).readOnly) || !D->FindField(QStringLiteral("Ckbh"))
        || D->GetFieldValue(QStringLiteral("Hpbh")).toString().isEmpty())
        return;
    db::Field *selected = DBGridQm1->selectedField();
    if (!selected)
        return;
    TPopSelectScpc *picker = PopSelectScpcForm();
    // 2.
    if (same(selected->fieldName(), "Scpc2")) {
        if (picker->SqlScpc->Active() && !picker->SqlScpc->IsEmpty()) {
            editRow(*D);
            selected->setValue(picker->SqlScpc->GetFieldValue(QStringLiteral("Scpc2")));
        }
        return;
    }
    // 3.
    auto text = [D](const char *f) { return D->GetFieldValue(QLatin1String(f)).toString(); };
    if (!PopSelectScpcExecute(DBGridQm1, text("Ckbh"), text("Hpbh"), text("Scpc"), D->FindField(QStringLiteral("Scpc2")) ? text("Scpc2") : QString()))
        return;
    TDataSetQm *rows = picker->SqlScpc;
    if (rows->IsEmpty())
        return;
    DBGridQm1->hideEditor();
    editRow(*D);
    const db::Variant scpc = rows->GetFieldValue(QStringLiteral("Scpc"));
    if (D->FieldByName(QStringLiteral("Scpc")).asString() != scpc.toString())
        D->FieldByName(QStringLiteral("Scpc")).setValue(scpc);
    if (db::Field *scpc2 = D->FindField(QStringLiteral("Scpc2")); scpc2 && rows->FindField(QStringLiteral("Scpc2"))
                                                                   && !rows->GetFieldValue(QStringLiteral("Scpc2")).toString().isEmpty())
        scpc2->setValue(rows->GetFieldValue(QStringLiteral("Scpc2")));
    if (db::Field *bz = D->FindField(QStringLiteral("BZDate"))) {
        if (db::Field *sc = D->FindField(QStringLiteral("SCDate")); sc && rows->FindField(QStringLiteral("SCDate")))
            sc->setValue(rows->FieldByName(QStringLiteral("SCDate")).value());
        if (rows->FindField(QStringLiteral("BZDate")) && bz->value().toString() != rows->FieldByName(QStringLiteral("BZDate")).value().toString())
            bz->setValue(rows->FieldByName(QStringLiteral("BZDate")).value());
    }
    // 4.
    const QString alias = SqlMaster->QmAlias();
    if (Session().OptionBool(QStringLiteral("UseScpcSetQty1"), QString(), false) && (same(alias, "XS") || same(alias, "DrawHp"))) {
        if (db::Field *sl = D->FindField(QStringLiteral("S_SL")))
            sl->setValue(rows->GetFieldValue(QStringLiteral("S_KCSL")));
        if (db::Field *pie = D->FindField(QStringLiteral("S_Pie")))
            pie->setValue(rows->GetFieldValue(QStringLiteral("s_kcpie")));
    }
}

void TQmBillData::PickLineUnit()
{
    PickUnit(*DBGridQm1, *SqlDetail);
}

void TQmBillData::PickUnit(TDBGridQm &grid, TDataSetQm &lines)
{
    TDataSetQm *D = &lines;
    if (grid.readOnly() || !D->Active() || D->IsEmpty() || D->GetFieldValue(QStringLiteral("Hpbh")).toString().isEmpty())
        return;
    const QString partner = SqlMaster->FindField(QStringLiteral("ItemBh")) ? SqlMaster->GetFieldValue(QStringLiteral("ItemBh")).toString() : QString();
    if (!PopSelectUnitExecute(CellEditor(grid), D->QmAlias(), D->GetFieldValue(QStringLiteral("Hpbh")).toString(), partner))
        return;
    TPopSelectUnit *picker = PopSelectUnitForm();
    TDataSetQm *unit = picker->SQLUnit;
    grid.hideEditor();
    // 1.
    const int unitCol = grid.columnOfField(QStringLiteral("HpUnitName"));
    if (unitCol >= 0 && !grid.column(unitCol).readOnly) {
        editRow(*D);
        FieldLinkValue(*D, QStringLiteral("Hpbh"), QString(), unit, QString());
        D->FieldByName(QStringLiteral("HpUnitName")).setValue(unit->GetFieldValue(QStringLiteral("UnitName")));
        // Lines beside the main ones (a nested material list) always carry their rate.
        if (D != SqlDetail || Features().FCalcUnitRate)
            if (db::Field *rate = D->FindField(QStringLiteral("HpUnitRate")))
                rate->setValue(unit->GetFieldValue(QStringLiteral("UnitRate")));
    }
    // The goods rows and the price lookup belong to the main lines only.
    if (D == SqlDetail) {
        // 2. The current goods rows become the unit list, on the chosen unit.
        if (TDataSetQm *goods = Engine().CurrentGoods; goods && goods != unit && unit->Active()) {
            const int row = unit->RecNo();
            goods->SetData(unit->Data());
            if (row > 0)
                goods->setRecNo(row);
        }
        // 3.
        if (picker->QmSelectPrice == 0) {
            TQmBillEvent::Fire(BillEvent->OnBillGetPrice, D);
        } else if (D->GetFieldValue(QStringLiteral("HpUnitName")).toString() == picker->QmSelectUnitName) {
            editRow(*D);
            D->FieldByName(QStringLiteral("D_DJ")).setValue(picker->QmSelectPrice);
        }
    }
    // 4.
    if (D->State() != db::DataSetState::Browse)
        D->Post();
}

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
    db::Field &date = SqlMaster->FieldByName(QStringLiteral("NDate"));
    const QDateTime start = date.isNull() ? AccountDateMax : date.value().toQDateTime();
    if (!PopupCalendarTimeExecute(edit, start))
        return;
    editRow(*SqlMaster);
    date.setValue(db::Variant::fromDateTime(PopupCalendarTimeForm()->DateTime()));
    edit->display(date);
}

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
    connect(DBGridQm1, &grid::DataGrid::columnEntered, FQtyPanel, [this](int column) {
        const QString field = column >= 0 && column < DBGridQm1->columnCountEx() ? DBGridQm1->column(column).fieldName : QString();
        if (same(field, "S_SLUnit") && !SqlDetail->GetFieldValue(QStringLiteral("UnitPack")).toString().isEmpty()) {
            FQtyPanel->setReadOnly(DBGridQm1->readOnly() || DBGridQm1->column(column).readOnly);
            FQtyPanel->UpdateEdit();
        } else if (FQtyPanel->isVisible()) {
            FQtyPanel->hide();
            DBGridQm1->setFocus();
        }
    });
    // The grid keeps its cell editor shut while the panel is typed in.
    auto previous = DBGridQm1->OnUpdateEditEvent;
    DBGridQm1->OnUpdateEditEvent = [this, previous](grid::GridColumn *column, bool &update) {
        if (previous)
            previous(column, update);
        QWidget *focus = QApplication::focusWidget();
        if (FQtyPanel && FQtyPanel->isVisible() && focus && FQtyPanel->isAncestorOf(focus))
            update = false;
    };
}
