#include "trade/SalesPricing.h"

#include "core/QmDataSetFx.h"
#include "core/QmPubUtilsNum.h"
#include "components/edits/DBComboBoxQm.h"
#include "core/QmPubUtils.h"
#include "documents/QmBillBaseFx.h"
#include "documents/QmBillEngine.h"

namespace salesprice {

namespace {

db::Field *lineField(const TQmBillBase &bill, const char *name)
{
    return bill.SqlDetail->FindField(QLatin1String(name));
}

db::Variant goodsValue(TQmBillBase &bill, const char *name)
{
    const TDataSetQm *goods = bill.Engine().CurrentGoods;
    const db::Field *f = goods && goods->Active() ? goods->FindField(QLatin1String(name)) : nullptr;
    return f ? f->value() : db::Variant();
}

}  // namespace

void FollowPriceLevel(TQmBillBase &bill)
{
    TBillPriceType &P = bill.Engine().PriceType;
    const db::Field *level = bill.SqlMaster->FindField(QStringLiteral("PriceTypeXS"));
    if (!P.Exists || !P.DataField.isEmpty() || !level)
        return;
    const QString key = level->asString();
    // The combo first: a key it does not offer leaves it empty, and its
    // change must not take the level away from the lines.
    if (TDBComboBoxQm *combo = bill.PriceTypeCombo())
        combo->setCurrentIndex(int(combo->KeyItems.indexOf(key)));
    P.Value = key;
}

void TakeCustomerPriceLevel(TQmBillBase &bill)
{
    TDataSetQm &M = *bill.SqlMaster;
    db::Field *level = M.FindField(QStringLiteral("PriceTypeXS"));
    const QString customer = M.GetFieldValue(QStringLiteral("ItemBh")).toString().trimmed();
    if (!level || customer.isEmpty())
        return;
    TDataSetQm row(nullptr, QStringLiteral("CustomerPriceLevel"));
    if (OpenSQL(QStringLiteral("SELECT PriceTypeXS FROM KhdanEx WHERE ItemBh=:P1"), {customer}, &row) <= 0)
        return;
    const db::Variant kind = row.FieldByName(QStringLiteral("PriceTypeXS")).value();
    if (!(level->value() == kind)) {
        if (M.State() == db::DataSetState::Browse)
            M.Edit();
        level->setValue(kind);
    }
    FollowPriceLevel(bill);
}

void TakeActiveSpecial(TQmBillBase &bill, DiscountRule rule)
{
    promotion::TakeActiveSpecial(bill, rule, promotion::Range::Sales);
}

double DefaultDiscount(double goods, double category, double user)
{
    if (goods != 0)
        return goods;
    if (category != 0)
        return category;
    return user;
}

void TakeDefaultDiscount(TQmBillBase &bill, double userDiscount)
{
    const bool stop = goodsValue(bill, "StopZK").toBool();
    if (db::Field *f = lineField(bill, "StopZK"))
        f->setValue(stop);
    db::Field *zk = lineField(bill, "ZK");
    if (!zk)
        return;
    if (stop) {
        zk->setValue(0);
        return;
    }
    const double def = DefaultDiscount(goodsValue(bill, "HpDiscount").toDouble(),
                                       goodsValue(bill, "DiscountHpType").toDouble(), userDiscount);
    if (def > 0 && def != zk->asFloat())
        zk->setValue(def);
}

void TakePackPrice(TQmBillBase &bill)
{
    TDataSetQm &D = *bill.SqlDetail;
    const QString pack = D.GetFieldValue(QStringLiteral("UnitPack")).toString();
    if (!D.CalcUnitPack || pack.isEmpty()
        || D.GetFieldValue(QStringLiteral("S_SLUnit")).toDouble() >= LastPackFactor(D.GetFieldValue(QStringLiteral("Ggxh")).toString()))
        return;
    TDataSetQm *rows = bill.Engine().CurrentGoods;
    if (!rows || !rows->Active()
        || !rows->Locate(QStringLiteral("Hpbh;UnitName"),
                         {D.GetFieldValue(QStringLiteral("Hpbh")), D.GetFieldValue(QStringLiteral("HpUnitName"))}))
        return;
    const double loose = rows->GetFieldValue(QStringLiteral("D_SJ1")).toDouble();
    if (loose > 0)
        D.FieldByName(QStringLiteral("D_DJ")).setValue(loose);
}

bool LineKeepsPrice(const TQmBillBase &bill)
{
    const db::Field *promoted = lineField(bill, "IsPromote");
    const db::Field *special = lineField(bill, "IsSpecial");
    return (promoted && promoted->asBoolean()) || (special && special->asBoolean());
}

std::vector<Warning> PriceWarnings(const WarnInput &in)
{
    std::vector<Warning> out;
    if (in.lowestOn && in.lowest != 0 && in.price < in.lowest)
        out.push_back({QStringLiteral("QmBillData_Hint09"), in.lowest});
    if (in.costOn) {
        if (in.purchase != 0 && in.price <= in.purchase)
            out.push_back({QStringLiteral("QmBillData_Hint07"), in.purchase});
        if (in.unitCost != 0 && in.price <= in.unitCost)
            out.push_back({QStringLiteral("QmBillData_Hint08"), in.unitCost});
    }
    return out;
}

bool BelowCostOrLowest(double price, double lowest, double unitCost)
{
    return (unitCost > 0 && price < unitCost) || (lowest > 0 && price < lowest);
}

}  // namespace salesprice
