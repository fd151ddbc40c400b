#include "documents/PromotionPrice.h"

#include "core/QmDataSetFx.h"
#include "documents/QmBillBaseFx.h"

#include <QDateTime>

namespace promotion {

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

}  // namespace

bool InTimeWindow(const QTime &now, const QTime &begin, const QTime &end)
{
    return now >= begin && now < end;
}

QString ActiveSpecialCommand(Range range)
{
    return QStringLiteral("Execute GetActiveSpecial :P1, :P2, :P3, %1").arg(int(range));
}

std::optional<Special> ActiveSpecial(const QString &ckbh, const QString &hpbh, const QString &unit, Range range)
{
    TDataSetQm rows(nullptr, QStringLiteral("ActiveSpecial"));
    OpenSQL(ActiveSpecialCommand(range), {ckbh, hpbh, unit}, &rows);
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

void TakeActiveSpecial(TQmBillBase &bill, DiscountRule rule, Range range)
{
    if (bill.SqlMaster->GetFieldValue(QStringLiteral("StopProm")).toBool())
        return;
    const TDataSetQm &D = *bill.SqlDetail;
    if (const auto special = ActiveSpecial(D.GetFieldValue(QStringLiteral("Ckbh")).toString(),
                                           D.GetFieldValue(QStringLiteral("Hpbh")).toString(),
                                           D.GetFieldValue(QStringLiteral("HpUnitName")).toString(), range))
        TakeSpecial(bill, *special, rule);
}

}  // namespace promotion
