// The routing: steps numbered without gaps, moved up and down, renumbered
// after a delete; every step needs its work centre; one default routing per
// product; a step given to a supplier is done outside.

#include "production/BillHpWorkLineFr.h"
#include "production/ProductBillFx.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/pickers/QmSelectBox.h"
#include "core/QmDataSetFx.h"
#include "core/QmFieldSetup.h"
#include "core/QmMessages.h"
#include "documents/WindowKit.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/MessageBox.h"

#include <QLabel>

namespace {

using X = TBillHpWorkLine;
using kit::into;
using kit::plain;

// The unit is read-only because it is not typed here: QmSelectBoxMasterSetTextAfter fills
// HpUnitName from the goods that were picked. Rows with a plain factory have no member to reach
// them by, while into<> stores the built control in the named member.
const kit::FieldRow<X> kHeader[] = {
    {"QmLabelWorkLineName", "工艺路线名称", plain<QLabel>, "DBEditWorkLineName", into<&X::DBEditWorkLineName>, "WorkLineName", 1, 160},
    {"QmLabelUnit", "单位", plain<QLabel>, "DBEditUnit", into<&X::DBEditUnit>, "HpUnitName", 1, 60, kit::ReadOnly},
    {"QmLabelGgxh", "规格型号", plain<QLabel>, "DBEditGgxh", plain<TDBEditQm>, "ggxh", 1, 100, kit::Display},
    {nullptr, "默认工艺路线", nullptr, "DBCheckBoxDefaId", plain<TDBCheckBoxQm>, "DefaId", 1},
};

const kit::ButtonRow<X> kButtons[] = {
    {"QmBtnMoveUp", "上移", into<&X::QmBtnMoveUp>},
    {"QmBtnMoveDown", "下移", into<&X::QmBtnMoveDown>},
};

// Each row ties a picker to the table it searches, that table's code and name columns, and lastly
// the step's column that takes the code. The worker picker, for instance, searches RydanMx by Rybh
// and Rymc and fills WorkerBh.
const kit::LookupRow<X> kLookups[] = {
    {"QmSelectWorkProc", &X::QmSelectWorkProc, "Item_WorkProc", "ItemBh", "ItemName", "Item_WorkProc", "WorkProcBh"},
    {"QmSelectWorkCenter", &X::QmSelectWorkCenter, "Item_WorkCenter", "ItemBh", "ItemName", "Item_WorkCenter", "WorkCenterBh"},
    {"QmSelectWorkGroup", &X::QmSelectWorkGroup, "Item_WorkGroup", "ItemBh", "ItemName", "Item_WorkGroup", "WorkGroupBh"},
    {"QmSelectBoxOutSupplier", &X::QmSelectBoxOutSupplier, "Gysdan", "ItemBh", "Itemmc", "GysdanSelect", "OutSupplier"},
    {"QmSelectBoxWorkerBh", &X::QmSelectBoxWorkerBh, "RydanMx", "Rybh", "Rymc", "RydanSelect", "WorkerBh"},
};

// The count doubles as the highest step number, which holds only while IdCol runs 1 … n without
// gaps. The delete handler keeps it so.
int steps(const TDataSetQm &lines)
{
    return lines.RecordCount();
}

}  // namespace

TBillHpWorkLine::TBillHpWorkLine(QWidget *owner) : TQmBillStock(owner)
{
    setObjectName(QStringLiteral("BillHpWorkLine"));
    setWindowTitle(QStringLiteral("工艺路线"));
    UseBillTables(QStringLiteral("HpWorkLine"), Partner::Supplier, false);
    // No colour/size rows.
    SqlRag->setQmAlias(QString());
}

// The base builds the window first, then kit::Build creates the controls named in the tables. The
// handlers can be attached only after that, since the button and picker members are null until
// then.
void TBillHpWorkLine::SetupUi()
{
    TQmBillStock::SetupUi();
    UseProductLookup(*this, "hpmc");
    kit::Build(*this, BillPlaces(), {.header = kHeader, .footer = {}, .buttons = kButtons, .menuName = nullptr, .menu = nullptr,
                                     .menuItems = {}, .lookups = kLookups});
    QmBtnMoveUp->OnClick = [this](QObject *s) { QmBtnMoveUpClick(s); };
    QmBtnMoveDown->OnClick = [this](QObject *s) { QmBtnMoveDownClick(s); };
    QmSelectWorkProc->OnSetTextAfter = [this](db::Field *f, const QString &t) { QmSelectWorkProcSetTextAfter(f, t); };
    QmSelectBoxOutSupplier->OnSetTextAfter = [this](db::Field *f, const QString &t) { QmSelectBoxOutSupplierSetTextAfter(f, t); };
    QmSelectBoxWorkerBh->OnSetTextAfter = [this](db::Field *f, const QString &t) { QmSelectBoxWorkerBhSetTextAfter(f, t); };
    // Work centre and group bring nothing but a name, so the generic link is enough for them. The
    // process, supplier and worker pickers carry further columns and have handlers of their own.
    LinkNameOnChoice(*QmSelectWorkCenter, QStringLiteral("Item_WorkCenter"), QStringLiteral("WorkCenterName"));
    LinkNameOnChoice(*QmSelectWorkGroup, QStringLiteral("Item_WorkGroup"), QStringLiteral("WorkGroupName"));
    SqlDetail->AfterDelete = [this](db::DataSet &ds) { SqlDetailAfterDelete(ds); };
}

// Both settings are made before the base FormCreate runs, so that it finds them in place.
void TBillHpWorkLine::FormCreate(QObject *Sender)
{
    QmDeltailPickField = QStringLiteral("WorkProcBh");
    SqlMaster->inKeepField = QStringLiteral("hpmc;ggxh");
    TQmBillStock::FormCreate(Sender);
}

// The columns are bound before the base handler, so that whatever it sets off can already read and
// write through Head.
void TBillHpWorkLine::SqlMasterAfterOpen(db::DataSet &DataSet)
{
    Head.Bind(*SqlMaster);
    TQmBillStock::SqlMasterAfterOpen(DataSet);
}

void TBillHpWorkLine::SqlDetailNewRecord(db::DataSet &DataSet)
{
    TQmBillStock::SqlDetailNewRecord(DataSet);
    // Set after the base has prepared the row, so this number is the one that stays. With steps 1,
    // 2 and 3 present the new one becomes 4 and goes to the end of the routing.
    Lines.IdCol.set(steps(*SqlDetail) + 1);
}

void TBillHpWorkLine::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    Lines.Bind(*SqlDetail);
    TQmBillStock::SqlDetailAfterOpen(DataSet);
    // The rows are kept in step order, which the renumbering after a delete relies on when it
    // walks forward from the cursor.
    SqlDetail->setSort(Lines.IdCol.name());
    for (TQmSelectBox *box : {QmSelectWorkProc, QmSelectWorkCenter, QmSelectWorkGroup, QmSelectBoxOutSupplier, QmSelectBoxWorkerBh})
        box->setFocusControl(DBGridQm1);
}

void TBillHpWorkLine::SqlDetailFieldChange(db::Field &)
{
    // Steps carry no quantities or amounts: the line calculation does not run for them.
}

// Works from the row the cursor rests on after the delete down to the end, taking one off each
// number. Deleting step 2 of 1, 2, 3, 4 leaves the cursor on 3, so 3 becomes 2 and 4 becomes 3,
// and step 1 is not touched.
void TBillHpWorkLine::SqlDetailAfterDelete(db::DataSet &)
{
    // Every step after the deleted one moves up a place.
    if (SqlDetail->IsEmpty())
        return;
    const db::ControlsDisabler frozen(*SqlDetail);
    // The walk runs to the end of the data, so the place is remembered to bring the user back to
    // the row that followed the deleted one.
    const db::Bookmark here = SqlDetail->GetBookmark();
    for (; !SqlDetail->Eof(); SqlDetail->Next()) {
        SqlDetail->Edit();
        Lines.IdCol.set(Lines.IdCol.integer() - 1);
        SqlDetail->Post();
    }
    SqlDetail->GotoBookmark(here);
}

void TBillHpWorkLine::QmBtnMoveUpClick(QObject *)
{
    // The sign is the direction: -1 goes towards step 1, and the 1 passed by QmBtnMoveDownClick
    // goes towards the last step.
    MoveNumberedRow(*SqlDetail, -1);
}

void TBillHpWorkLine::QmBtnMoveDownClick(QObject *)
{
    MoveNumberedRow(*SqlDetail, 1);
}

// The checks run in order and each can stop the save by an exception, so the base class stores the
// bill only when all have passed. Pending edits are posted first, so that the checks see what was
// just typed.
void TBillHpWorkLine::QmBtnSaveClick(QObject *Sender)
{
    // 1.
    PostPendingEdits();
    // 2. the work centre of every step
    billtables::HpWorkLineMx step;
    // The scan reads through a binding of its own on SclDetail, leaving Lines bound to SqlDetail.
    // A line without a process is not counted as a step and may lack its work centre.
    step.Bind(*SclDetail);
    if (AnyLine([&step](const db::DataSet &) { return !step.WorkProcBh.isEmpty() && step.WorkCenterBh.isEmpty(); }))
        RaiseMsg(QStringLiteral("#BillHpWorkLine3"));
    // 3. one default routing per product
    const QString product = Head.Hpbh.text();
    // A routing that is not the default, or has no product yet, cannot clash and skips the query.
    // The bill's own IdenGuid is excluded, so saving the same default routing again does not ask
    // about itself.
    if (Head.DefaId.flag() && !product.isEmpty()) {
        TDataSetQm other(nullptr, QStringLiteral("OtherDefault"));
        OpenSQL(QStringLiteral("Select BillNo from HpWorkLine  Where DefaId =1 and hpbh=:P1 and IdenGuid<>:P2"),
                {product, Head.IdenGuid.text()}, &other);
        billtables::HpWorkLine found;
        found.Bind(other);
        // The user is asked only when another default exists, and No is the preselected button.
        // Any answer but Yes raises EAbort, which leaves the save before the base class is
        // reached.
        if (!other.IsEmpty()
            && MsgBoxFmt(QStringLiteral("BillHpWorkLine0"), {found.BillNo.text()},
                         ui::MB_YESNO | ui::MB_DEFBUTTON2) != ui::IDYES)
            throw ui::EAbort();
    }
    // 4.
    TQmBillStock::QmBtnSaveClick(Sender);
}

void TBillHpWorkLine::QmSelectBoxMasterSetTextAfter(db::Field *Sender, const QString &Text)
{
    TQmBillStock::QmSelectBoxMasterSetTextAfter(Sender, Text);
    if (TDataSetQm *row = QmSelectBoxMaster->SQLDataSet; row && row->Active() && !row->IsEmpty()) {
        // A field can be written only in an edit or insert state, so a header that is merely being
        // browsed is switched to edit first.
        if (SqlMaster->State() == db::DataSetState::Browse)
            SqlMaster->Edit();
        // The goods' base unit, as the goods list names it.
        fields::Text unit{"HpUnit"};
        unit.bind(*row);
        Head.HpUnitName.set(unit.text());
    }
}

// Copies the outside flag, cost price and piece and time values of the chosen process into the
// step, then its name. Without a lookup row it returns early and the step keeps the values it had.
void TBillHpWorkLine::QmSelectWorkProcSetTextAfter(db::Field *Sender, const QString &)
{
    TDataSetQm *row = QmSelectWorkProc->SQLDataSet;
    if (!Sender || !row || !row->Active() || row->IsEmpty())
        return;
    for (const char *f : {"IsOutProc", "CostPrice", "D_WorkPiece", "D_WorkTime"})
        SqlDetail->FieldByName(QLatin1String(f)).setValue(row->GetFieldValue(QLatin1String(f)));
    FieldLinkValue(*Sender, QStringLiteral("Item_WorkProc"), QStringLiteral("WorkProcName"));
}

void TBillHpWorkLine::QmSelectBoxOutSupplierSetTextAfter(db::Field *Sender, const QString &)
{
    TDataSetQm &D = *SqlDetail;
    // The step's own supplier column decides, not the text passed in: filled means done outside,
    // empty means done in the house. This replaces the flag that the chosen process brought along.
    const bool outside = !Lines.OutSupplier.isEmpty();
    Lines.IsOutProc.set(outside ? 1 : 0);
    TDataSetQm *row = QmSelectBoxOutSupplier->SQLDataSet;
    if (Lines.OutSuppName) {
        // The supplier's name in the supplier list's row.
        fields::Text supplierName{"Itemmc"};
        // The name is taken only from a real row of the lookup. If the supplier was cleared or no
        // row was found, the name is emptied, so that an earlier supplier's name does not stay
        // beside a different code.
        const bool found = outside && row && row->Active() && !row->IsEmpty();
        if (found)
            supplierName.bind(*row);
        Lines.OutSuppName.set(found ? supplierName.text() : QString());
    }
    if (outside && Sender)
        FieldLinkValue(*Sender, QStringLiteral("Gysdan"), QStringLiteral("OutSuppName;OutSuppTel;OutSuppSJ;OutSuppFax;GysdanEx.*;Gysdan.*"));
}

// The worker's name and department come from the staff row the lookup
// found: the shared list of salespeople does not hold the workshop's
// workers, whose names would otherwise be emptied.
void TBillHpWorkLine::QmSelectBoxWorkerBhSetTextAfter(db::Field *Sender, const QString &Text)
{
    if (!Sender)
        return;
    TDataSetQm &D = *SqlDetail;
    TDataSetQm *row = QmSelectBoxWorkerBh->SQLDataSet;
    // An empty text counts as not found even if the lookup still has a row open, so clearing the
    // worker also clears his name and department.
    const bool found = !Text.isEmpty() && row && row->Active() && !row->IsEmpty();
    if (D.State() == db::DataSetState::Browse)
        D.Edit();
    // Columns the step does not have are skipped, and one that the staff row lacks is written as
    // an empty string, so no value of the previous worker remains.
    for (auto [to, from] : {std::pair{"WorkerName", "Rymc"}, {"RyDept", "RyDept"}, {"RyDeptText", "RyDeptText"}})
        if (db::Field *f = D.FindField(QLatin1String(to)))
            f->setValue(found && row->FindField(QLatin1String(from)) ? row->GetFieldValue(QLatin1String(from)) : db::Variant(QString()));
}
