// The split bill: the article's base quantity and cost follow its quantity,
// parts come from its bill of materials in proportion to the quantity split,
// at the goods' cost, and each part line earns its piece pay.

#include "production/BillCFFr.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/SysPublicFx.h"
#include "documents/QmBillEngine.h"
#include "documents/WindowKit.h"
#include "production/GoodsRows.h"

#include <QLabel>

namespace {

using X = TBillCf;
using kit::into;
using kit::plain;

// Entries with into fill a member of the form; the plain ones are reached later by object name, as
// FormCreate does with DBEditQm10 and QmLabelScpc2 and SetupUi with DBComboBoxJhType. A name
// changed here must be changed there too, since a failed lookup is passed over in silence.
const kit::FieldRow<X> kHeader[] = {
    {"LabelEdit4", "单位", plain<QLabel>, "DBEditHpUnitName", into<&X::DBEditHpUnitName>, "HpUnitName", 2, 60, kit::Display},
    {"QmLabelSL", "数量", plain<QLabel>, "DBEditQm7", plain<TDBEditQm>, "S_SLUnit", 2, 70},
    {"QmLabelSLBase", "基本数", plain<QLabel>, "DBEditQm9", plain<TDBEditQm>, "S_SL", 2, 70, kit::Display},
    {"QmLabelCost", "成本单价", plain<QLabel>, "DBEditQm10", plain<TDBEditQm>, "D_Cost_Price", 2, 80, kit::Display},
    {"QmLabelCostJE", "成本金额", plain<QLabel>, "DBEditQm8", plain<TDBEditQm>, "J_JECost", 2, 90, kit::Display},
    {"QmLabelPayType", "工资类型", plain<QLabel>, "DBComboBoxJhType", plain<TDBComboBoxQm>, "PayType", 2, 110, kit::Hidden},
    {"QmLabelScpc", "批次", plain<QLabel>, "DBEditScpc", into<&X::DBEditScpc>, "Scpc", 3, 90},
    {"QmLabelScpc2", "批次2", plain<QLabel>, "DBEditQmScpc2", into<&X::DBEditQmScpc2>, "Scpc2", 3, 90, kit::Hidden},
    {"QmLabelBZ", "备注", plain<QLabel>, "DBEditBZ", plain<TDBEditQm>, "BZ_CF", 3, 0, kit::Stretch},
};

const kit::ButtonRow<X> kButtons[] = {
    {"QmBtnLoadBOM", "&L调入BOM", into<&X::QmBtnLoadBOM>},
    {"QmBtnLoad", "调入计划单", plain<TQmBtn>, kit::Hidden},
};

}  // namespace

double SplitPiecePay(double rate, double area, double baseQty)
{
    // With a rate of 2 and a base quantity of 10, an area of 1.5 gives 3 and an area of 0 gives
    // 20.
    return rate * (area != 0 ? area : baseQty);
}

TBillCf::TBillCf(QWidget *owner) : TQmBillAssembly(owner)
{
    setObjectName(QStringLiteral("BillCf"));
    setWindowTitle(QStringLiteral("拆分单"));
    UseBillTables(QStringLiteral("CF"), Partner::Supplier, false);
}

void TBillCf::SetupUi()
{
    TQmBillAssembly::SetupUi();
    QmLabelCkmc->setText(QStringLiteral("入货仓库&O"));
    SetupProduct(QStringLiteral("货品编号&G"), QStringLiteral("出货仓库"), QStringLiteral("CKTYPE0"));
    DBEditCkbhTo->setDataField(QStringLiteral("CKMCTO"));
    kit::Places places = BillPlaces();
    // Adds one more header place, a copy of the last; BillPlaces must give at least one, since
    // back() needs an element.
    places.header.push_back(places.header.back());
    kit::Build(*this, places, {.header = kHeader, .footer = {}, .buttons = kButtons, .menuName = nullptr, .menu = nullptr,
                               .menuItems = {}, .lookups = {}});
    // Captions and stored values pair up by position: 1, 2 and 0 in that order. SqlMasterNewRecord
    // starts a bill with 2, the second caption.
    if (auto *pay = findChild<TDBComboBoxQm *>(QStringLiteral("DBComboBoxJhType")))
        SetComboPickList(pay, QStringLiteral("按原料数量计算;按成品数量计算;不计算"), QStringLiteral("1;2;0"));
    // The members are null until Build has created the controls, so handlers can be attached only
    // from here on.
    QmBtnLoadBOM->OnClick = [this](QObject *s) { QmBtnLoadBOMClick(s); };
    DBEditHpUnitName->addEditButton(TEditButtonStyle::ebsEllipsisEh, [this](QObject *s) { DBEditHpUnitNameEditButtons0Click(s); });
    DBEditScpc->addEditButton(TEditButtonStyle::ebsEllipsisEh, [this](QObject *s) { DBEditScpcEditButtons0Click(s); });
    DBEditQmScpc2->addEditButton(TEditButtonStyle::ebsEllipsisEh, [this](QObject *s) { DBEditQmScpc2EditButtons0Click(s); });
}

void TBillCf::DBEditHpUnitNameEditButtons0Click(QObject *)
{
    PickProductUnit(DBEditHpUnitName, true);
}

void TBillCf::DBEditScpcEditButtons0Click(QObject *)
{
    PickProductBatch(DBEditScpc, false);
}

void TBillCf::DBEditQmScpc2EditButtons0Click(QObject *)
{
    PickProductBatch(DBEditQmScpc2, true);
}

void TBillCf::FormCreate(QObject *Sender)
{
    TQmBillAssembly::FormCreate(Sender);
    if (Session().OptionBool(QStringLiteral("UseScpc2"), QString(), false))
        for (QWidget *w : {static_cast<QWidget *>(findChild<QLabel *>(QStringLiteral("QmLabelScpc2"))), static_cast<QWidget *>(DBEditQmScpc2)})
            if (w)
                w->show();
    if (!Session().App.PrViewCostPrice)
        for (const char *name : {"QmLabelCost", "DBEditQm10"})
            if (auto *w = findChild<QWidget *>(QLatin1String(name)))
                w->hide();
}

void TBillCf::SqlMasterNewRecord(db::DataSet &DataSet)
{
    TQmBillAssembly::SqlMasterNewRecord(DataSet);
    Head.PayType.set(2);
}

void TBillCf::SqlMasterAfterOpen(db::DataSet &DataSet)
{
    // Bound ahead of the base handler, so that a field change it may set off already finds Head on
    // this data set.
    Head.Bind(*SqlMaster);
    TQmBillAssembly::SqlMasterAfterOpen(DataSet);
    // An empty handler drops text typed for the unit; the unit comes from the field's button or
    // from the bill of materials.
    Head.HpUnitName->OnSetText = [](db::Field &, const QString &) {};
    for (const fields::Handle *f : {&Head.UnitRate, &Head.S_SLUnit, &Head.D_Cost_Price})
        SqlMaster->SetFieldDefaultEvent(f->name(), false);
}

void TBillCf::SqlMasterFieldChange(db::Field &Sender)
{
    TQmBillAssembly::SqlMasterFieldChange(Sender);
    TDataSetQm &M = *SqlMaster;
    const auto &H = Head;
    if (H.S_SLUnit.isNull())
        H.S_SLUnit.set(0);
    // Base quantity is quantity times UnitRate, kept in step from both sides. With a rate of 12, a
    // quantity of 5 gives a base of 60, and a base of 30 gives a quantity of 2.5. A rate of 0
    // gives 0 instead of a division by zero.
    if (H.S_SL.is(Sender)) {
        const double rate = H.UnitRate.num();
        H.S_SLUnit.set(M.RoundField(H.S_SLUnit.name(), rate == 0 ? 0 : H.S_SL.num() / rate));
    } else if (fields::isAny(Sender, {&H.UnitRate, &H.S_SLUnit})) {
        H.S_SL.set(M.RoundField(H.S_SL.name(), H.S_SLUnit.num() * H.UnitRate.num()));
        RescaleLines();
    }
    // Comes after the steps above, so the amount uses the new base quantity. D_Cost_Price counts
    // per base unit: 2.5 times 60 is 150.
    if (fields::isAny(Sender, {&H.S_SLUnit, &H.S_SL, &H.D_Cost_Price, &H.UnitRate}))
        H.J_JECost.set(M.RoundField(H.J_JECost.name(), H.D_Cost_Price.num() * H.S_SL.num()));
}

void TBillCf::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    Lines.Bind(*SqlDetail);
    TQmBillAssembly::SqlDetailAfterOpen(DataSet);
    SqlDetail->SetFieldDefaultEvent(Lines.D_DJPay.name(), false);
    if (PiDeZZUseSing)
        SqlDetail->SetFieldDefaultEvent(Lines.S_SLSing.name(), false);
}

void TBillCf::SqlDetailAfterScroll(db::DataSet &)
{
    // The lines' own after-scroll work does not run on a split; only the
    // colour/size matrix follows the line.
    ShowRagMatrix();
}

void TBillCf::SqlDetailFieldChange(db::Field &Sender)
{
    const auto &L = Lines;
    if (PiDeZZUseSing && L.S_SLSing->OnChange)
        FollowPerUnit(Sender);
    TQmBillAssembly::SqlDetailFieldChange(Sender);
    // The base handler has run by now, so S_SL and R_SLArea are read with whatever it changed.
    if (fields::isAny(Sender, {&L.S_SLUnit, &L.D_DJPay, &L.S_SLSing})) {
        TDataSetQm &D = *SqlDetail;
        // Keeps the write of J_JEPay from raising another field change; the handler is back in
        // place when the scope ends.
        const db::SlotSuspend<db::FieldNotify> quiet(D.OnFieldChange);
        L.J_JEPay.set(D.RoundField(L.J_JEPay.name(), SplitPiecePay(L.D_DJPay.num(), L.R_SLArea.num(), L.S_SL.num())));
    }
}

void TBillCf::QmSelectBoxDetailSetText(db::Field &Sender, const QString &Text)
{
    TQmBillAssembly::QmSelectBoxDetailSetText(Sender, Text);
    // The reset is for a line being inserted; when an existing line gets another article, the
    // quantity is not zeroed here.
    if (&Sender.dataSet() != SqlDetail || SqlDetail->State() != db::DataSetState::Insert)
        return;
    // A part starts at nothing: its quantity follows the split.
    const db::SlotSuspend<db::FieldNotify> quiet(SqlDetail->OnFieldChange);
    Lines.S_SLUnit.set(0);
    Lines.S_SL.set(0);
}

// Does not call the base method: a part is priced at the goods' cost. With no goods row at hand,
// D_DJ keeps its value.
void TBillCf::BillEventBillGetPrice(QObject *)
{
    const TDataSetQm *goods = Engine().CurrentGoods;
    if (goods && goods->Active() && !goods->IsEmpty())
        Lines.D_DJ.setValue(goodsrows::bound<goodsrows::Goods>(*goods).Cost_Price.value());
}

void TBillCf::QmSelectBoxMasterSetTextAfter(db::Field *Sender, const QString &Text)
{
    TQmBillAssembly::QmSelectBoxMasterSetTextAfter(Sender, Text);
    const TDataSetQm *goods = Engine().CurrentGoods;
    // D_SJ5 is looked up with FindField because the goods data may lack that column; the header's
    // pay rate is then left as it is.
    if (goods && goods->Active() && !goods->IsEmpty())
        if (const db::Field *pay = goods->FindField(QStringLiteral("D_SJ5")))
            Head.D_DJPay.setValue(pay->value());
}

void TBillCf::QmBtnLoadBOMClick(QObject *)
{
    const QString article = Head.Hpbh.text();
    // This check and the next count on RaiseMsg leaving the method: further down a row in bom is
    // taken for granted.
    if (article.isEmpty())
        RaiseMsg(QStringLiteral("BillCf1"));
    TDataSetQm bom(nullptr, QStringLiteral("SplitBom"));
    if (OpenSQL(QStringLiteral("SELECT * FROM HpListStru  Where  Hpbh =:P1"), {article}, &bom) < 1)
        RaiseMsg(QStringLiteral("BillCf2"));
    if (SqlMaster->State() == db::DataSetState::Browse)
        SqlMaster->Edit();
    billtables::HpListStru B;
    B.Bind(bom);
    Head.HpUnitName.set(B.HpUnitName.text());
    // Read after the unit is set, so a quantity change that the unit brings about is included. The
    // lambda keeps its own copy of the number.
    const double split = Head.S_SLUnit.num();
    LoadBomLines(db::Variant(B.IdenGuid.text()), [this, split](const db::DataSet &line, bool) {
        billtables::HpListStruMx member;
        member.Bind(line);
        Lines.S_SLUnit.set(SqlDetail->RoundField(Lines.S_SLUnit.name(), LineQuantityOf(member.S_SLSing.num(), split)));
    });
}

void TBillCf::QmBtnSaveClick(QObject *Sender)
{
    // Values still in open edits must be posted first, or the checks and the sum below would miss
    // them.
    PostPendingEdits();
    if (Head.Hpbh.isEmpty())
        RaiseMsg(QStringLiteral("BillCf_VaildHpbh"));
    const double parts = LinesSum(Lines.S_SL.name());
    // The split and its parts must both be zero or both non-zero. A split of 10 with parts of 0
    // stops here, 0 with parts of 4 at the next check; two zeros pass.
    if (Head.S_SL.num() != 0 && parts == 0)
        RaiseMsg(QStringLiteral("BillCf_VaildS_sl"));
    if (Head.S_SL.num() == 0 && parts != 0)
        RaiseMsg(QStringLiteral("BillCf_VaildS_sl2"));
    TQmBillAssembly::QmBtnSaveClick(Sender);
}
