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

#include <QLabel>

namespace {

using X = TBillZZ;
using kit::into;
using kit::plain;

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

bool is(const db::Field &f, const char *name)
{
    return f.fieldName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

double num(const TDataSetQm &ds, const char *field)
{
    return ds.FieldByName(QLatin1String(field)).asFloat();
}

}  // namespace

double AssemblyUnitCost(double materialCost, double productBaseQty)
{
    return productBaseQty == 0 ? 0 : materialCost / productBaseQty;
}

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
    kit::Places places = BillPlaces();
    // A third header row for the batch, the recipe and the remark.
    places.header.push_back(places.header.back());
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
    return num(*SqlMaster, "S_ZZSL");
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
    for (const char *f : {"S_ZZSing", "S_ZZSL"}) {
        db::Field &field = DataSet.FieldByName(QLatin1String(f));
        const db::FieldEventSuspend quiet(field);
        field.setValue(1);
    }
    DataSet.FieldByName(QStringLiteral("S_SLUnit")).setValue(1);
}

void TBillZZ::SqlMasterAfterOpen(db::DataSet &DataSet)
{
    TQmBillAssembly::SqlMasterAfterOpen(DataSet);
    // The unit is chosen with the product, never typed.
    SqlMaster->FieldByName(QStringLiteral("HpUnitName")).OnSetText = [](db::Field &, const QString &) {};
    for (const char *f : {"Ckbhto", "UnitRate", "S_ZZSL", "S_ZZSing", "S_SLUnit", "D_DJ", "RateOut"})
        SqlMaster->SetFieldDefaultEvent(QLatin1String(f), false);
}

void TBillZZ::SqlMasterFieldChange(db::Field &Sender)
{
    TQmBillAssembly::SqlMasterFieldChange(Sender);
    TDataSetQm &M = *SqlMaster;
    if (is(Sender, "RateOut")) {
        if (num(M, "RateOut") != 0)
            M.FieldByName(QStringLiteral("S_ZZSing"))
                .setValue(M.RoundField(QStringLiteral("S_ZZSing"), AssemblyPerBatch(LinesSum(QStringLiteral("S_SLSing")), num(M, "RateOut"))));
    } else if (is(Sender, "S_ZZSL") || is(Sender, "S_ZZSing")) {
        M.FieldByName(QStringLiteral("S_SLUnit")).setValue(num(M, "S_ZZSL") * num(M, "S_ZZSing"));
    } else if (is(Sender, "UnitRate") || is(Sender, "S_SLUnit")) {
        M.FieldByName(QStringLiteral("S_SL")).setValue(M.RoundField(QStringLiteral("S_SL"), num(M, "S_SLUnit") * num(M, "UnitRate")));
        RescaleLines();
    }
    if (!is(Sender, "J_JE") && !is(Sender, "RateOut"))
        M.FieldByName(QStringLiteral("J_JE")).setValue(M.RoundField(QStringLiteral("J_JE"), num(M, "S_SLUnit") * num(M, "D_DJ")));
}

void TBillZZ::BillEventBillMasterSum(QObject *Sender)
{
    TQmBillAssembly::BillEventBillMasterSum(Sender);
    TDataSetQm &M = *SqlMaster;
    if (!M.Active() || M.IsEmpty())
        return;
    if (M.State() == db::DataSetState::Browse)
        M.Edit();
    if (Sender && num(M, "RateOut") != 0)
        M.FieldByName(QStringLiteral("S_ZZSing"))
            .setValue(M.RoundField(QStringLiteral("S_ZZSing"), AssemblyPerBatch(LinesSum(QStringLiteral("S_SLSing")), num(M, "RateOut"))));
    if (num(M, "S_SL") != 0)
        M.FieldByName(QStringLiteral("D_DJ"))
            .setValue(M.RoundField(QStringLiteral("D_DJ"), AssemblyUnitCost(LinesSum(QStringLiteral("J_JECost")), num(M, "S_SL"))));
}

void TBillZZ::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    TQmBillAssembly::SqlDetailAfterOpen(DataSet);
    if (PiDeZZUseSing)
        SqlDetail->SetFieldDefaultEvent(QStringLiteral("S_SLSing"), false);
    SqlDetail->SetFieldDefaultEvent(QStringLiteral("Ckbhto"), false);
}

void TBillZZ::SqlDetailFieldChange(db::Field &Sender)
{
    if (PiDeZZUseSing && SqlDetail->FieldByName(QStringLiteral("S_SLSing")).OnChange)
        FollowPerUnit(Sender);
    TQmBillAssembly::SqlDetailFieldChange(Sender);
}

void TBillZZ::BillEventBillGetPrice(QObject *Sender)
{
    TQmBillAssembly::BillEventBillGetPrice(Sender);
    const TDataSetQm *goods = Engine().CurrentGoods;
    if (!goods || !goods->Active() || goods->IsEmpty())
        return;
    // Materials are valued at cost.
    const double rate = num(*SqlDetail, "UnitRate");
    SqlDetail->FieldByName(QStringLiteral("D_DJ")).setValue(goods->FieldByName(QStringLiteral("Cost_Price")).asFloat() * (rate == 0 ? 1 : rate));
}

// The clerk starts with the product the bill assembles.
void TBillZZ::FormShow(QObject *Sender)
{
    TQmBillAssembly::FormShow(Sender);
    if (EditPageActive() && DBEditItembh->isVisible() && !DBEditItembh->isReadOnly())
        DBEditItembh->setFocus();
}

void TBillZZ::QmSelectBoxMasterSetTextAfter(db::Field *Sender, const QString &Text)
{
    TQmBillAssembly::QmSelectBoxMasterSetTextAfter(Sender, Text);
    // The header rules again from the batches.
    db::Field &batches = SqlMaster->FieldByName(QStringLiteral("S_ZZSL"));
    batches.setValue(batches.value());
    SqlMasterFieldChange(batches);
}

void TBillZZ::QmBtnLoadBOMClick(QObject *)
{
    const QString product = SqlMaster->FieldByName(QStringLiteral("Hpbh")).asString();
    if (product.isEmpty())
        RaiseMsg(QStringLiteral("BillZZ1"));
    TDataSetQm bom(nullptr, QStringLiteral("AssemblyRecipe"));
    if (OpenSQL(QStringLiteral("SELECT * FROM HpListStru  Where IsZZBom=1 and  hpbh=:P1"), {product}, &bom) < 1)
        RaiseMsg(QStringLiteral("BillZZ2"));
    TDataSetQm &M = *SqlMaster;
    if (M.State() == db::DataSetState::Browse)
        M.Edit();
    M.FieldByName(QStringLiteral("HpUnitName")).setValue(bom.GetFieldValue(QStringLiteral("HpUnitName")));
    M.FieldByName(QStringLiteral("S_ZZSing")).setValue(bom.GetFieldValue(QStringLiteral("S_SLUnit")));
    M.FieldByName(QStringLiteral("RateOut")).setValue(bom.GetFieldValue(QStringLiteral("RateOut")));
    M.FieldByName(QStringLiteral("Ckbh")).setValue(bom.GetFieldValue(QStringLiteral("Ckbh")));
    M.FieldByName(QStringLiteral("LinkBomBillNo")).setValue(bom.GetFieldValue(QStringLiteral("BillNo")));
    M.FieldByName(QStringLiteral("LinkBomGuid")).setValue(bom.GetFieldValue(QStringLiteral("IdenGuid")));
    LoadBomLines(bom.GetFieldValue(QStringLiteral("IdenGuid")), [this](const db::DataSet &line, bool appended) {
        if (appended)
            SqlDetail->FieldByName(QStringLiteral("S_SLSing")).setValue(line.FieldByName(QStringLiteral("S_SLSing")).value());
    });
}

void TBillZZ::QmBtnSaveClick(QObject *Sender)
{
    PostPendingEdits();
    const TDataSetQm &M = *SqlMaster;
    if (M.FieldByName(QStringLiteral("Hpbh")).asString().isEmpty())
        RaiseMsg(QStringLiteral("@组装成品货品编号不能为空！"));
    if (num(M, "S_SL") != 0 && LinesSum(QStringLiteral("J_JE")) == 0
        && MsgBox(QStringLiteral("组装材料金额不能为零,是否继续?"), ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
        throw ui::EAbort();
    if (num(M, "S_SL") == 0 && LinesSum(QStringLiteral("S_SL")) != 0)
        RaiseMsg(QStringLiteral("@因为已经有组装用料明细，组装成品不能为零！"));
    TQmBillAssembly::QmBtnSaveClick(Sender);
}
