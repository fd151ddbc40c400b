// The cost adjustment: a new line takes the warehouse's stock of its goods
// and their book amount, and the goods' cost price as the new price; only
// price and amount are typed.

#include "production/BillPDAdjustPriceFr.h"

#include "components/edits/DBEditQm.h"
#include "core/QmDataSetFx.h"
#include "documents/RagCross.h"
#include "documents/WindowKit.h"

#include <QLabel>

namespace {

using X = TBillPdAdjustPrice;
using kit::plain;

const kit::FieldRow<X> kHeader[] = {
    {"QmLabelBZ", "备注", plain<QLabel>, "DBEditBZ", plain<TDBEditQm>, "BZ_PdAdjustPrice", 2, 0, kit::Stretch},
};

}  // namespace

// With a book amount of 200 and a new amount of 250 the result is a difference of 50 and a rate of
// 125. With a book amount of 0 the whole new amount is the difference, and the rate is set to 0
// instead of dividing by zero.
Revaluation RevaluationOf(double newAmount, double bookAmount)
{
    return {newAmount - bookAmount, bookAmount == 0 ? 0 : newAmount / bookAmount * 100};
}

TBillPdAdjustPrice::TBillPdAdjustPrice(QWidget *owner) : TQmBillStock(owner)
{
    setObjectName(QStringLiteral("BillPdAdjustPrice"));
    setWindowTitle(QStringLiteral("成本调价单"));
    UseBillTables(QStringLiteral("PdAdjustPrice"), Partner::Supplier, false);
}

void TBillPdAdjustPrice::SetupUi()
{
    TQmBillStock::SetupUi();
    QmLabelCkmc->setText(QStringLiteral("调整仓库&O"));
    UseRagMatrix();
    UseGoodsLookup();
    DropPartnerAndTaxRate();
    kit::Build(*this, BillPlaces(), {.header = kHeader, .footer = {}, .buttons = {}, .menuName = nullptr, .menu = nullptr,
                                     .menuItems = {}, .lookups = {}});
    // An empty handler takes this slot, so no step of its own follows when the cross is generated.
    SqlRagCross->QmAfterGenCross = [](TRagCross &) {};
}

void TBillPdAdjustPrice::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    // Bound before the base handler runs, so that anything it sets off in this class finds Lines
    // usable.
    Lines.Bind(*SqlDetail);
    TQmBillStock::SqlDetailAfterOpen(DataSet);
    // The book amount is the stock's, never quantity × cost.
    Features().FCalcCostPrice = false;
}

// Only a line still being inserted is filled; a line already stored keeps its quantity, price and
// book amount when this runs again.
void TBillPdAdjustPrice::BillEventBillGetPrice(QObject *)
{
    const auto &L = Lines;
    const QString hpbh = L.Hpbh.text();
    if (hpbh.isEmpty() || SqlDetail->UpdateStatus() != db::UpdateStatus::Inserted)
        return;
    // The stock of the goods in the warehouse, then the goods' own cost.
    TDataSetQm held(nullptr, QStringLiteral("AdjustedStock"));
    if (OpenSQL(QStringLiteral("SELECT Hpbh, S_KCSL, Cost_Price, J_KCJE FROM Inventory Where Ckbh=:P1 and Hpbh=:P2"), {L.Ckbh.text(), hpbh},
                &held)
        == 1) {
        L.S_SL.set(fields::num(held, "S_KCSL"));
        // This price stands only if the goods query below does not return exactly one row;
        // otherwise it is overwritten.
        L.D_DJ.set(fields::num(held, "Cost_Price"));
        L.J_JECost.set(fields::num(held, "J_KCJE"));
    }
    TDataSetQm goods(nullptr, QStringLiteral("AdjustedGoods"));
    if (OpenSQL(QStringLiteral("SELECT Hpbh,D_JH,S_KCSL,Cost_Price,J_KCJE FROM Hpdan Where Hpbh=:P1"), {hpbh}, &goods) == 1) {
        const double cost = fields::num(goods, "Cost_Price");
        // A goods cost of 10 gives the price 10; with a cost of 0 and a D_JH of 9 the price
        // becomes 9.
        L.D_DJ.set(cost != 0 ? cost : fields::num(goods, "D_JH"));
    }
}

void TBillPdAdjustPrice::SqlDetailFieldChange(db::Field &Sender)
{
    TQmBillStock::SqlDetailFieldChange(Sender);
    TDataSetQm *D = SqlDetail;
    const auto &L = Lines;
    const Revaluation r = RevaluationOf(L.J_JE.num(), L.J_JECost.num());
    // Writing the two results would otherwise call this handler again for each of them.
    const db::SlotSuspend<db::FieldNotify> quiet(D->OnFieldChange);
    L.J_JELost.set(D->RoundField(L.J_JELost.name(), r.difference));
    L.RatejeLost.set(D->RoundField(L.RatejeLost.name(), r.rate));
}

void TBillPdAdjustPrice::SqlDetailAfterScroll(db::DataSet &DataSet)
{
    TQmBillStock::SqlDetailAfterScroll(DataSet);
    // Set again after each scroll, once the base has done its own work on the columns. A field
    // without a column in the grid is skipped.
    for (const fields::Handle *f : std::initializer_list<const fields::Handle *>{&Lines.HpUnitName, &Lines.S_SLUnit, &Lines.S_SL})
        if (LineColumn(f->name()))
            SetLineColumnReadOnly(f->name(), true);
}
