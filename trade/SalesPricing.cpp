#include "trade/SalesPricing.h"

#include "core/QmDataSetFx.h"
#include "core/QmPubUtilsNum.h"
#include "documents/QmBillBaseFx.h"

namespace salesprice {

namespace {

db::Field *lineField(const TQmBillBase &bill, const char *name)
{
    return bill.SqlDetail->FindField(QLatin1String(name));
}

void editLine(TQmBillBase &bill)
{
    if (bill.SqlDetail->State() == db::DataSetState::Browse)
        bill.SqlDetail->Edit();
}

db::Variant goodsValue(TQmBillBase &bill, const char *name)
{
    const TDataSetQm *goods = bill.Engine().CurrentGoods;
    const db::Field *f = goods && goods->Active() ? goods->FindField(QLatin1String(name)) : nullptr;
    return f ? f->value() : db::Variant();
}

}  // namespace

bool InTimeWindow(const QTime &now, const QTime &begin, const QTime &end)
{
    return now >= begin && now < end;
}

std::optional<Special> ActiveSpecial(const QString &ckbh, const QString &hpbh, const QString &unit)
{
    TDataSetQm rows(nullptr, QStringLiteral("ActiveSpecial"));
    OpenSQL(QStringLiteral("Execute GetActiveSpecial :P1, :P2, :P3, 1"), {ckbh, hpbh, unit}, &rows);
    if (rows.IsEmpty())
        return std::nullopt;
    // The server's clock may come as a date or as its text.
    const db::Variant now = rows.FindField(QStringLiteral("NTime")) ? rows.GetFieldValue(QStringLiteral("NTime")) : db::Variant();
    const QTime nowTime = now.type() == db::VarType::String
                              ? QDateTime::fromString(now.toString().left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss")).time()
                              : now.toQDateTime().time();
    if (rows.FindField(QStringLiteral("NTime"))
        && !InTimeWindow(nowTime,
                         rows.GetFieldValue(QStringLiteral("NTimeBegin")).toQDateTime().time(),
                         rows.GetFieldValue(QStringLiteral("NTimeEnd")).toQDateTime().time()))
        return std::nullopt;
    Special s;
    s.isSpecial = rows.GetFieldValue(QStringLiteral("IsSpecial")).toBool();
    s.hpDiscount = rows.GetFieldValue(QStringLiteral("HpDiscount")).toDouble();
    s.dj = rows.GetFieldValue(QStringLiteral("D_DJ")).toDouble();
    s.promote = rows.GetFieldValue(QStringLiteral("D_ProMote")).toDouble();
    return s;
}

void TakeSpecial(TQmBillBase &bill, const Special &s, DiscountRule rule)
{
    editLine(bill);
    if (db::Field *f = lineField(bill, "IsSpecial"))
        f->setValue(s.isSpecial);
    if (db::Field *f = lineField(bill, "IsPromote"))
        f->setValue(!s.isSpecial);
    db::Field *zk = lineField(bill, "ZK");
    db::Field &dj = bill.SqlDetail->FieldByName(QStringLiteral("D_DJ"));
    if (s.hpDiscount != 0) {
        dj.setValue(s.dj);
        if (zk && (rule == DiscountRule::Always || zk->asFloat() == 0))
            zk->setValue(s.hpDiscount);
    } else {
        if (zk && rule == DiscountRule::Always)
            zk->setValue(0);
        dj.setValue(s.promote);
    }
}

void TakeActiveSpecial(TQmBillBase &bill, DiscountRule rule)
{
    if (bill.SqlMaster->GetFieldValue(QStringLiteral("StopProm")).toBool())
        return;
    const TDataSetQm &D = *bill.SqlDetail;
    if (const auto special = ActiveSpecial(D.GetFieldValue(QStringLiteral("Ckbh")).toString(),
                                           D.GetFieldValue(QStringLiteral("Hpbh")).toString(),
                                           D.GetFieldValue(QStringLiteral("HpUnitName")).toString()))
        TakeSpecial(bill, *special, rule);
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
