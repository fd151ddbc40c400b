// The sales delivery's line prices: promotion and special prices of the hour,
// default discounts, the loose price below a pack, the sale type's discount
// and rebate, goods from the customer's price list only, and the warnings of
// a price typed below the lowest price or the cost.

#include "trade/BillXSFr.h"

#include "components/grid/DBGridQm.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsNum.h"
#include "core/SysDataSets.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/MessageBox.h"
#include "trade/SalesPricing.h"

#include <QScopedValueRollback>

namespace {

bool named(const db::Field &f, const char *name)
{
    return f.fieldName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

}  // namespace

void TBillXS::BillEventBillGetPrice(QObject *Sender)
{
    const QScopedValueRollback<bool> pricing(m_pricing, true);
    // 1. the promotion or special price that holds now
    salesprice::TakeActiveSpecial(*this, salesprice::DiscountRule::Always);
    if (salesprice::LineKeepsPrice(*this))
        return;
    // 2.
    salesprice::TakeDefaultDiscount(*this, QmApplication ? QmApplication->RgDefaZk : 0);
    TQmBillStock::BillEventBillGetPrice(Sender);
    if (m_priceByD_SJ1)
        salesprice::TakePackPrice(*this);
}

void TBillXS::SqlDetailFieldChange(db::Field &Sender)
{
    TQmBillStock::SqlDetailFieldChange(Sender);
    if (m_inLineRules)
        return;
    const QScopedValueRollback<bool> guard(m_inLineRules, true);
    TDataSetQm &D = *SqlDetail;
    // 1. the salesman's name and department
    if (named(Sender, "Ywbh")) {
        TDataSetQm *sales = SysDataSet(QStringLiteral("SqlSales"));
        const bool found = sales && sales->Active() && sales->Locate(QStringLiteral("Rybh"), Sender.value());
        for (const auto &[to, from] : {std::pair{"Ywmc", "Rymc"}, std::pair{"RyDept", "Dept"}, std::pair{"RyDeptText", "DeptText"}})
            if (db::Field *f = D.FindField(QLatin1String(to)))
                f->setValue(found && sales->FindField(QLatin1String(from)) ? sales->GetFieldValue(QLatin1String(from))
                                                                           : db::Variant());
        return;
    }
    // 2. the tax-included price and amount beside the line
    db::Field *djEx = D.FindField(QStringLiteral("D_DJEx"));
    if (djEx) {
        for (const char *name : {"ZK", "TaxRate", "D_DJ", "D_DJTax", "J_JE", "J_JEZK", "J_JEHS"})
            if (named(Sender, name)) {
                djEx->setValue(D.GetFieldValue(QStringLiteral("D_DJTax")));
                break;
            }
        if (db::Field *jeEx = D.FindField(QStringLiteral("J_JEEx"))) {
            const double ex = D.GetFieldValue(QStringLiteral("S_SLEx")).toDouble();
            const double qty = ex != 0 ? ex : D.GetFieldValue(QStringLiteral("S_SLUnit")).toDouble();
            jeEx->setValue(RoundDec(qty * djEx->asFloat(), 2));
        }
    }
    // 3. warnings only: the typed price stays
    if (named(Sender, "D_DJ") && !m_pricing && !D.ControlsDisabled() && (m_priceWarn || m_priceWarnCost)) {
        salesprice::WarnInput in;
        in.price = Sender.asFloat();
        in.lowest = D.GetFieldValue(QStringLiteral("D_SJDN")).toDouble();
        in.purchase = D.GetFieldValue(QStringLiteral("D_JH")).toDouble();
        in.unitCost = D.GetFieldValue(QStringLiteral("D_COST_PRICE")).toDouble() * D.GetFieldValue(QStringLiteral("HpUnitRate")).toDouble();
        in.lowestOn = m_priceWarn && !SqlMaster->GetFieldValue(QStringLiteral("PriceWarnLowest")).toBool();
        in.costOn = m_priceWarnCost && !SqlMaster->GetFieldValue(QStringLiteral("PriceWarnCost")).toBool();
        for (const salesprice::Warning &w : salesprice::PriceWarnings(in))
            MsgBoxFmt(w.key, {FloatToStr(RoundDec(w.reference, 4))}, ui::MB_OK | ui::MB_ICONERROR);
    }
    // 4. a quantity change may cross the pack: the goods row again, then the price
    if (m_priceByD_SJ1 && (named(Sender, "S_SLUnit") || named(Sender, "S_SL"))) {
        if (TDataSetQm *goods = Engine().CurrentGoods) {
            goods->SQLGet(QStringLiteral("Execute GetHpdanUnit :P1, :P2, :P3"),
                          {QString(), D.GetFieldValue(QStringLiteral("Hpbh")).toString(),
                           D.GetFieldValue(QStringLiteral("HpUnitName")).toString()});
            BillEventBillGetPrice(BillEvent);
        }
    }
}

void TBillXS::SalesTermsFieldChange(db::Field &Sender)
{
    if (named(Sender, "NDate")) {
        if (db::Field *due = SqlMaster->FindField(QStringLiteral("FkDay")))
            due->setValue(Sender.value());
        if (!SqlMaster->GetFieldValue(QStringLiteral("ItemBh")).toString().isEmpty())
            CalcDueDate();
    } else if (named(Sender, "SaleType")) {
        TDataSetQm *types = SysDataSet(QStringLiteral("SQLXSType"));
        if (!types || !types->Active() || !types->Locate(QStringLiteral("ItemBh"), Sender.value()))
            return;
        if (const double zk = types->GetFieldValue(QStringLiteral("ZK")).toDouble(); zk != 0)
            if (db::Field *f = SqlMaster->FindField(QStringLiteral("ZK")))
                f->setValue(zk);
        if (db::Field *f = SqlMaster->FindField(QStringLiteral("Rebate")); f && types->FindField(QStringLiteral("Rebate")))
            f->setValue(types->GetFieldValue(QStringLiteral("Rebate")).toBool());
    }
}

void TBillXS::QmSelectBoxDetailSetHpbh(db::Field &Sender, const QString &Hpbh, const QString &HpUnitName)
{
    TQmBillStock::QmSelectBoxDetailSetHpbh(Sender, Hpbh, HpUnitName);
    if (!SqlMaster->GetFieldValue(QStringLiteral("Rebate")).toBool())
        return;
    const TDataSetQm *goods = Engine().CurrentGoods;
    if (db::Field *f = SqlDetail->FindField(QStringLiteral("D_Reba")); f && goods && goods->Active()
                                                                      && goods->FindField(QStringLiteral("D_Reba")))
        f->setValue(goods->GetFieldValue(QStringLiteral("D_Reba")));
}

void TBillXS::QmSelectBoxDetailSetTextBefore(db::Field &Sender, const QString &Text)
{
    TQmBillStock::QmSelectBoxDetailSetTextBefore(Sender, Text);
    if (!m_khPriceOnly)
        return;
    TDataSetQm rows(nullptr, QStringLiteral("PriceKh"));
    OpenSQL(QStringLiteral("Select Price_kh.itembh,Price_kh.hpbh,Price_kh.HpUnitName FROM Price_Kh Where Itembh=:P1 and Hpbh=:P2"),
            {SqlMaster->GetFieldValue(QStringLiteral("ItemBh")).toString(), Text}, &rows);
    if (rows.IsEmpty())
        RaiseMsgFmt(QStringLiteral("@客户价格表中没有货品%s!"), {Text});
}

void TBillXS::DBGridQm1GetCellParams(int Column, db::Field *Field, grid::CellParams &Params)
{
    TQmBillStock::DBGridQm1GetCellParams(Column, Field, Params);
    TDataSetQm &D = *SqlDetail;
    if (!D.Active() || D.IsEmpty() || D.ControlsDisabled() || !D.GetFieldValue(QStringLiteral("RootGuid")).toString().isEmpty())
        return;
    if (Params.background.isValid() && Params.background != QColor(Qt::white) && Params.background != DBGridQm1->palette().base().color())
        return;
    const double price = D.GetFieldValue(QStringLiteral("D_DJ")).toDouble();
    const double unitCost = D.GetFieldValue(QStringLiteral("D_COST_PRICE")).toDouble() * D.GetFieldValue(QStringLiteral("HpUnitRate")).toDouble();
    if (salesprice::BelowCostOrLowest(price, D.GetFieldValue(QStringLiteral("D_SJDN")).toDouble(), unitCost))
        Params.background = QColor(Qt::yellow);
}
