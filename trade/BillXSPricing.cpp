// The sales delivery's line prices: promotion and special prices of the hour,
// default discounts, the loose price below a pack, the sale type's discount
// and rebate, goods from the customer's price list only, and the warnings of
// a price typed below the lowest price or the cost.

#include "trade/BillXSFr.h"

#include "components/grid/DBGridQm.h"
#include "core/QmSession.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsNum.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/MessageBox.h"
#include "trade/SalesPricing.h"

#include <QScopedValueRollback>
#include <optional>

void TBillXS::BillEventBillGetPrice(QObject *Sender)
{
    const QScopedValueRollback<bool> pricing(m_pricing, true);
    // A special price's own discount holds even where the line has one.
    salesprice::TakeLinePrice(*this, salesprice::DiscountRule::Always, Session().App.RgDefaZk, m_priceByD_SJ1,
                              [&] { TQmBillStock::BillEventBillGetPrice(Sender); });
}

void TBillXS::SqlDetailFieldChange(db::Field &Sender)
{
    TQmBillStock::SqlDetailFieldChange(Sender);
    if (m_inLineRules)
        return;
    const QScopedValueRollback<bool> guard(m_inLineRules, true);
    TDataSetQm &D = *SqlDetail;
    // 1. the salesman's name and department
    if (Lines.Ywbh.is(Sender)) {
        std::optional<SalesmanRow> man;
        if (SharedLists.HasSalesman(Sender.asString()))
            man.emplace(*SharedLists.Staff());
        // The line's joined names of the salesman, each from its column of the list.
        for (const auto &[to, from] : {std::pair{"Ywmc", &SalesmanRow::Rymc}, std::pair{"RyDept", &SalesmanRow::Dept},
                                       std::pair{"RyDeptText", &SalesmanRow::DeptText}})
            if (db::Field *f = D.FindField(QLatin1String(to)))
                f->setValue(man && (*man).*from ? db::Variant(((*man).*from).text()) : db::Variant());
        return;
    }
    // 2. the tax-included price and amount beside the line
    if (Lines.D_DJEx) {
        if (fields::isAny(Sender, {&Lines.ZK, &Lines.TaxRate, &Lines.D_DJ, &Lines.D_DJTax, &Lines.J_JE, &Lines.J_JEZK,
                                   &Lines.J_JEHS}))
            Lines.D_DJEx.set(Lines.D_DJTax.num());
        if (Lines.J_JEEx) {
            const double ex = Lines.S_SLEx.num();
            const double qty = ex != 0 ? ex : Lines.S_SLUnit.num();
            Lines.J_JEEx.set(RoundDec(qty * Lines.D_DJEx.num(), 2));
        }
    }
    // 3. warnings only: the typed price stays
    if (Lines.D_DJ.is(Sender) && !m_pricing && !D.ControlsDisabled() && (m_priceWarn || m_priceWarnCost)) {
        salesprice::WarnInput in;
        in.price = Sender.asFloat();
        in.lowest = LineLowestPrice.num();
        in.purchase = LinePurchasePrice.num();
        in.unitCost = Lines.D_COST_PRICE.num() * Lines.HpUnitRate.num();
        in.lowestOn = m_priceWarn && !NoLowestWarning.flag();
        in.costOn = m_priceWarnCost && !NoCostWarning.flag();
        for (const salesprice::Warning &w : salesprice::PriceWarnings(in))
            MsgBoxFmt(w.key, {FloatToStr(RoundDec(w.reference, 4))}, ui::MB_OK | ui::MB_ICONERROR);
    }
    // 4. a quantity change may cross the pack: the goods row again, then the price
    if (m_priceByD_SJ1 && fields::isAny(Sender, {&Lines.S_SLUnit, &Lines.S_SL})) {
        if (TDataSetQm *goods = Engine().CurrentGoods) {
            goods->SQLGet(QStringLiteral("Execute GetHpdanUnit :P1, :P2, :P3"),
                          {QString(), Lines.Hpbh.text(), Lines.HpUnitName.text()});
            BillEventBillGetPrice(BillEvent);
        }
    }
}

void TBillXS::SalesTermsFieldChange(db::Field &Sender)
{
    if (Head.NDate.is(Sender)) {
        if (Head.FkDay)
            Head.FkDay.setValue(Sender.value());
        if (!Head.ItemBh.isEmpty())
            CalcDueDate();
    } else if (Head.SaleType.is(Sender)) {
        if (!SharedLists.FindSaleType(Sender.asString()))
            return;
        const SaleTypeRow type(*SharedLists.SaleTypes());
        if (const double zk = type.ZK.num(); zk != 0)
            if (Head.ZK)
                Head.ZK.set(zk);
        if (Head.Rebate && type.Rebate)
            Head.Rebate.set(type.Rebate.flag());
    }
}

void TBillXS::QmSelectBoxDetailSetHpbh(db::Field &Sender, const QString &Hpbh, const QString &HpUnitName)
{
    TQmBillStock::QmSelectBoxDetailSetHpbh(Sender, Hpbh, HpUnitName);
    if (!Head.Rebate.flag())
        return;
    const TDataSetQm *goods = Engine().CurrentGoods;
    if (!Lines.D_Reba || !goods || !goods->Active())
        return;
    // The goods' rebate, as the goods row read for the line gives it.
    fields::Num rebate{"D_Reba"};
    rebate.bind(*goods);
    if (rebate)
        Lines.D_Reba.set(rebate.num());
}

void TBillXS::QmSelectBoxDetailSetTextBefore(db::Field &Sender, const QString &Text)
{
    TQmBillStock::QmSelectBoxDetailSetTextBefore(Sender, Text);
    if (!m_khPriceOnly)
        return;
    TDataSetQm rows(nullptr, QStringLiteral("PriceKh"));
    OpenSQL(QStringLiteral("Select Price_kh.itembh,Price_kh.hpbh,Price_kh.HpUnitName FROM Price_Kh Where Itembh=:P1 and Hpbh=:P2"),
            {Head.ItemBh.text(), Text}, &rows);
    if (rows.IsEmpty())
        RaiseMsgFmt(QStringLiteral("@客户价格表中没有货品%s!"), {Text});
}

void TBillXS::DBGridQm1GetCellParams(int Column, db::Field *Field, grid::CellParams &Params)
{
    TQmBillStock::DBGridQm1GetCellParams(Column, Field, Params);
    TDataSetQm &D = *SqlDetail;
    if (!D.Active() || D.IsEmpty() || D.ControlsDisabled() || !Lines.RootGuid.isEmpty())
        return;
    if (Params.background.isValid() && Params.background != QColor(Qt::white) && Params.background != DBGridQm1->palette().base().color())
        return;
    const double price = Lines.D_DJ.num();
    const double unitCost = Lines.D_COST_PRICE.num() * Lines.HpUnitRate.num();
    if (salesprice::BelowCostOrLowest(price, LineLowestPrice.num(), unitCost))
        Params.background = QColor(Qt::yellow);
}
