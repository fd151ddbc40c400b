// The assembly bill: the product's quantity is batches × quantity per batch,
// its unit cost the materials' cost over its base quantity; the materials
// are valued at cost and can come from the product's assembly recipe.

#include "production/BillZZFr.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBEditQm.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/SysPublicFx.h"
#include "documents/QmBillEngine.h"
#include "documents/WindowKit.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/MessageBox.h"
#include "production/GoodsRows.h"

#include <QLabel>

namespace {

using X = TBillZZ;
using kit::into;
using kit::plain;

// The rows marked 3 rely on the extra header row that SetupUi appends before building. The
// quantity, base quantity and amount are display only because SqlMasterFieldChange works them out
// from the batches, the quantity per batch, the unit rate and the price.
const kit::FieldRow<X> kHeader[] = {
    {"LabelEdit4", "单位", plain<QLabel>, "DBEditQm6", into<&X::DBEditQm6>, "HpUnitName", 2, 60, kit::Display},
    {"QmLabelZZSL", "组装批数", plain<QLabel>, "DBEditZZSL", plain<TDBEditQm>, "S_ZZSL", 2, 70},
    {"QmLabelZZSing", "每批数量", plain<QLabel>, "DBEditZZSing", plain<TDBEditQm>, "S_ZZSing", 2, 70},
    {"QmLabelRateOut", "产出率%", plain<QLabel>, "DBEditRateOut", plain<TDBEditQm>, "RateOut", 2, 60},
    {"QmLabelSL", "数量", plain<QLabel>, "DBEditQm7", plain<TDBEditQm>, "S_SLUnit", 2, 70, kit::Display},
    {"QmLabelSLBase", "基本数量", plain<QLabel>, "DBEditQm9", plain<TDBEditQm>, "S_SL", 2, 70, kit::Display},
    {"QmLabelDJ", "成本单价", plain<QLabel>, "DBEditQm10", plain<TDBEditQm>, "D_DJ", 2, 80},
    {"QmLabelJE", "金额", plain<QLabel>, "DBEditQm8", plain<TDBEditQm>, "J_JE", 2, 90, kit::Display},
    {"QmLabelScpc", "批次", plain<QLabel>, "DBEditQmScpc", into<&X::DBEditQmScpc>, "Scpc", 3, 90},
    {"QmLabelScpc2", "批次2", plain<QLabel>, "DBEditQmScpc2", into<&X::DBEditQmScpc2>, "Scpc2", 3, 90, kit::Hidden},
    {"QmLabelBom", "BOM", plain<QLabel>, "DBEditLinkBomBillNo", into<&X::DBEditLinkBomBillNo>, "LinkBomBillNo", 3, 120, kit::Display},
    {"QmLabelPie", "卷数", plain<QLabel>, "DBEditPie", plain<TDBEditQm>, "S_Pie", 3, 60},
    {"QmLabelBZ", "备注", plain<QLabel>, "DBEditBZ", plain<TDBEditQm>, "BZ_ZZ", 3, 0, kit::Stretch},
};

const kit::ButtonRow<X> kButtons[] = {
    {"QmBtnLoadBOM", "&L调入BOM", into<&X::QmBtnLoadBOM>},
};

}  // namespace

// A product quantity of zero gives a cost of 0 instead of a division by zero. Materials worth 300
// for 20 base units give 15.
double AssemblyUnitCost(double materialCost, double productBaseQty)
{
    return productBaseQty == 0 ? 0 : materialCost / productBaseQty;
}

// The rate is a percentage: 50 of materials per batch at a rate of 90 give 45 of product. A rate
// of 0 would give 0, so the callers test for it first and keep the quantity per batch as it
// stands.
double AssemblyPerBatch(double materialsPerBatch, double rateOut)
{
    return materialsPerBatch * rateOut / 100;
}

TBillZZ::TBillZZ(QWidget *owner) : TQmBillAssembly(owner)
{
    setObjectName(QStringLiteral("BillZZ"));
    setWindowTitle(QStringLiteral("组装单"));
    UseBillTables(QStringLiteral("ZZ"), Partner::Supplier, false);
}

void TBillZZ::SetupUi()
{
    TQmBillAssembly::SetupUi();
    QmLabelCkmc->setText(QStringLiteral("材料仓库&O"));
    SetupProduct(QStringLiteral("产品编号&G"), QStringLiteral("成品仓库&R"), QStringLiteral("CKTYPE0"));
    // This is a local copy, so the row added below affects only the fields built here.
    kit::Places places = BillPlaces();
    // A third header row for the batch, the recipe and the remark.
    places.header.push_back(places.header.back());
    // Build has to come before the handlers below: it fills the member pointers named in the
    // tables, which are null until then.
    kit::Build(*this, places, {.header = kHeader, .footer = {}, .buttons = kButtons, .menuName = nullptr, .menu = nullptr,
                               .menuItems = {}, .lookups = {}});
    QmBtnLoadBOM->OnClick = [this](QObject *s) { QmBtnLoadBOMClick(s); };
    DBEditQm6->addEditButton(TEditButtonStyle::ebsEllipsisEh, [this](QObject *s) { DBEditQm6EditButtons0Click(s); });
    DBEditQmScpc->addEditButton(TEditButtonStyle::ebsEllipsisEh, [this](QObject *s) { DBEditQmScpcEditButtons0Click(s); });
    DBEditQmScpc2->addEditButton(TEditButtonStyle::ebsEllipsisEh, [this](QObject *s) { DBEditQmScpc2EditButtons0Click(s); });
}

// A material is counted per batch, as its lines are: the product's
// quantity per batch has no part in it.
double TBillZZ::PerUnitBase() const
{
    return Head.S_ZZSL.num();
}

void TBillZZ::DBEditQm6EditButtons0Click(QObject *)
{
    PickProductUnit(DBEditQm6, false);
}

void TBillZZ::DBEditQmScpcEditButtons0Click(QObject *)
{
    PickProductBatch(DBEditQmScpc, false);
}

void TBillZZ::DBEditQmScpc2EditButtons0Click(QObject *)
{
    PickProductBatch(DBEditQmScpc2, true);
}

void TBillZZ::SqlMasterNewRecord(db::DataSet &DataSet)
{
    TQmBillAssembly::SqlMasterNewRecord(DataSet);
    // Both factors are set with their change events held back. Otherwise setting the first would
    // multiply it by the second while that is still blank. The suspension ends with each pass of
    // the loop.
    for (const fields::Num *f : {&Head.S_ZZSing, &Head.S_ZZSL}) {
        const db::FieldEventSuspend quiet(**f);
        f->set(1);
    }
    // The product of the two factors, 1 × 1, is set with events on, so the base quantity and the
    // amount follow from this one change.
    Head.S_SLUnit.set(1);
}

void TBillZZ::SqlMasterAfterOpen(db::DataSet &DataSet)
{
    // Head is bound before the base handler runs, so a rule triggered from there already finds its
    // handles bound.
    Head.Bind(*SqlMaster);
    TQmBillAssembly::SqlMasterAfterOpen(DataSet);
    // The unit is chosen with the product, never typed.
    Head.HpUnitName->OnSetText = [](db::Field &, const QString &) {};
    const auto &H = Head;
    // Apart from Ckbhto, these are the inputs of the rules in SqlMasterFieldChange. The columns it
    // only computes, S_SL and J_JE, are left out.
    for (const fields::Handle *f :
         std::initializer_list<const fields::Handle *>{&H.Ckbhto, &H.UnitRate, &H.S_ZZSL, &H.S_ZZSing, &H.S_SLUnit, &H.D_DJ, &H.RateOut})
        SqlMaster->SetFieldDefaultEvent(f->name(), false);
}

// The rules form a chain in which setting one column raises the change that runs the next: output
// rate, quantity per batch, quantity, base quantity, then the lines. With 10 batches of 4.5 the
// quantity becomes 45, and at a unit rate of 12 the base quantity becomes 540.
void TBillZZ::SqlMasterFieldChange(db::Field &Sender)
{
    TQmBillAssembly::SqlMasterFieldChange(Sender);
    TDataSetQm &M = *SqlMaster;
    const auto &H = Head;
    // The quantity per batch is derived from the lines only when a rate is given; with a rate of 0
    // the entered figure stays.
    if (H.RateOut.is(Sender)) {
        if (H.RateOut.num() != 0)
            H.S_ZZSing.set(M.RoundField(H.S_ZZSing.name(), AssemblyPerBatch(LinesSum(Lines.S_SLSing.name()), H.RateOut.num())));
    } else if (fields::isAny(Sender, {&H.S_ZZSL, &H.S_ZZSing})) {
        // Only the quantity is set here; its own change then brings the base quantity and the
        // lines up to date.
        H.S_SLUnit.set(H.S_ZZSL.num() * H.S_ZZSing.num());
    } else if (fields::isAny(Sender, {&H.UnitRate, &H.S_SLUnit})) {
        H.S_SL.set(M.RoundField(H.S_SL.name(), H.S_SLUnit.num() * H.UnitRate.num()));
        RescaleLines();
    }
    // The amount's own change is excluded, or setting it would call this handler again. The output
    // rate is excluded because it acts through the quantity per batch.
    if (!fields::isAny(Sender, {&H.J_JE, &H.RateOut}))
        H.J_JE.set(M.RoundField(H.J_JE.name(), H.S_SLUnit.num() * H.D_DJ.num()));
}

void TBillZZ::BillEventBillMasterSum(QObject *Sender)
{
    TQmBillAssembly::BillEventBillMasterSum(Sender);
    TDataSetQm &M = *SqlMaster;
    // Without a header row there is nothing to write the totals to.
    if (!M.Active() || M.IsEmpty())
        return;
    const auto &H = Head;
    if (M.State() == db::DataSetState::Browse)
        M.Edit();
    // A call with a null Sender leaves the quantity per batch alone. This step goes before the
    // cost because it can change S_SL, the divisor used below.
    if (Sender && H.RateOut.num() != 0)
        H.S_ZZSing.set(M.RoundField(H.S_ZZSing.name(), AssemblyPerBatch(LinesSum(Lines.S_SLSing.name()), H.RateOut.num())));
    // With no product quantity the present unit cost is kept, not overwritten with 0.
    if (H.S_SL.num() != 0)
        H.D_DJ.set(M.RoundField(H.D_DJ.name(), AssemblyUnitCost(LinesSum(Lines.J_JECost.name()), H.S_SL.num())));
}

void TBillZZ::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    Lines.Bind(*SqlDetail);
    TQmBillAssembly::SqlDetailAfterOpen(DataSet);
    // The quantity per batch gets this setup only when PiDeZZUseSing is on, the same flag
    // SqlDetailFieldChange tests before it lets a line follow that column.
    if (PiDeZZUseSing)
        SqlDetail->SetFieldDefaultEvent(Lines.S_SLSing.name(), false);
    SqlDetail->SetFieldDefaultEvent(Lines.Ckbhto.name(), false);
}

void TBillZZ::SqlDetailFieldChange(db::Field &Sender)
{
    // FollowPerUnit goes before the base rules, so that they see whatever it has set on the line.
    // A column without a change handler is passed over.
    if (PiDeZZUseSing && Lines.S_SLSing->OnChange)
        FollowPerUnit(Sender);
    TQmBillAssembly::SqlDetailFieldChange(Sender);
}

// The base class prices the line first and the cost then replaces that price. When no goods row is
// current, the base price stands.
void TBillZZ::BillEventBillGetPrice(QObject *Sender)
{
    TQmBillAssembly::BillEventBillGetPrice(Sender);
    const TDataSetQm *goods = Engine().CurrentGoods;
    if (!goods || !goods->Active() || goods->IsEmpty())
        return;
    // Materials are valued at cost.
    const double rate = Lines.UnitRate.num();
    // The cost is multiplied by the rate of the line's unit: 2.5 at a rate of 12 gives 30. A rate
    // of 0, as on a line with no unit yet, counts as 1, so the price does not drop to 0.
    Lines.D_DJ.set(goodsrows::bound<goodsrows::Goods>(*goods).Cost_Price.num() * (rate == 0 ? 1 : rate));
}

// The clerk starts with the product the bill assembles.
void TBillZZ::FormShow(QObject *Sender)
{
    TQmBillAssembly::FormShow(Sender);
    // The focus moves only to a field that can be typed in; on another page or a read-only bill it
    // stays where it is.
    if (EditPageActive() && DBEditItembh->isVisible() && !DBEditItembh->isReadOnly())
        DBEditItembh->setFocus();
}

void TBillZZ::QmSelectBoxMasterSetTextAfter(db::Field *Sender, const QString &Text)
{
    TQmBillAssembly::QmSelectBoxMasterSetTextAfter(Sender, Text);
    // The header rules again from the batches.
    db::Field &batches = *Head.S_ZZSL;
    // The value stays the same. Passing the batches field to the handler selects its batches
    // branch, so the quantity is worked out again after a choice that may have changed the unit or
    // its rate.
    batches.setValue(batches.value());
    SqlMasterFieldChange(batches);
}

// Loads the assembly recipe of the header's product: header values first, then the lines. It needs
// a product and a recipe row with IsZZBom set, and stops with a message if either is missing.
void TBillZZ::QmBtnLoadBOMClick(QObject *)
{
    const QString product = Head.Hpbh.text();
    if (product.isEmpty())
        RaiseMsg(QStringLiteral("BillZZ1"));
    TDataSetQm bom(nullptr, QStringLiteral("AssemblyRecipe"));
    if (OpenSQL(QStringLiteral("SELECT * FROM HpListStru  Where IsZZBom=1 and  hpbh=:P1"), {product}, &bom) < 1)
        RaiseMsg(QStringLiteral("BillZZ2"));
    // The header must be in edit before the recipe's values are written to it; a row already being
    // edited or inserted is left in that state.
    if (SqlMaster->State() == db::DataSetState::Browse)
        SqlMaster->Edit();
    billtables::HpListStru B;
    B.Bind(bom);
    const auto &H = Head;
    H.HpUnitName.setValue(B.HpUnitName.value());
    H.S_ZZSing.setValue(B.S_SLUnit.value());
    H.RateOut.setValue(B.RateOut.value());
    H.Ckbh.setValue(B.Ckbh.value());
    H.LinkBomBillNo.setValue(B.BillNo.value());
    H.LinkBomGuid.setValue(B.IdenGuid.value());
    // Only lines newly appended take the recipe's quantity per batch; for the others the callback
    // changes nothing.
    LoadBomLines(B.IdenGuid.value(), [this](const db::DataSet &line, bool appended) {
        if (!appended)
            return;
        billtables::HpListStruMx member;
        member.Bind(line);
        Lines.S_SLSing.setValue(member.S_SLSing.value());
    });
}

void TBillZZ::QmBtnSaveClick(QObject *Sender)
{
    // Values still in the editors are posted first, so the checks below judge what will be saved.
    PostPendingEdits();
    if (Head.Hpbh.isEmpty())
        RaiseMsg(QStringLiteral("@组装成品货品编号不能为空！"));
    // A product made from materials worth nothing is allowed, but only after the user confirms.
    // Any answer but yes ends the save through EAbort, before the base class has saved anything.
    if (Head.S_SL.num() != 0 && LinesSum(Lines.J_JE.name()) == 0
        && MsgBox(QStringLiteral("组装材料金额不能为零,是否继续?"), ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
        throw ui::EAbort();
    // The reverse case is refused outright: materials may not be used up while no product comes
    // in. A bill with both quantities at zero passes this check.
    if (Head.S_SL.num() == 0 && LinesSum(Lines.S_SL.name()) != 0)
        RaiseMsg(QStringLiteral("@因为已经有组装用料明细，组装成品不能为零！"));
    TQmBillAssembly::QmBtnSaveClick(Sender);
}
