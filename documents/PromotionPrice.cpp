/*
 * Prices a bill line from a time-limited special price or promotion. TakeActiveSpecial reads
 * warehouse, article and unit from the current line, ActiveSpecial has the server pick a row and
 * tests its time window here, and TakeSpecial writes the outcome into the line. An empty result
 * leaves the line as it was. The header's StopProm flag ends the path before the server is asked.
 */
#include "documents/PromotionPrice.h"

#include "core/QmDataSetFx.h"
#include "documents/QmBillBaseFx.h"

#include <QDateTime>

namespace promotion {

namespace {

// Gives null for a column the line dataset lacks, so TakeSpecial tests each result before writing.
db::Field *lineField(const TQmBillBase &bill, const char *name)
{
    return bill.SqlDetail->FindField(QLatin1String(name));
}

// The special price the server finds for a line, with its clock.
struct TActiveSpecialRow
{
    fields::Handle NTime{"NTime"};
    fields::Date NTimeBegin{"NTimeBegin"};
    fields::Date NTimeEnd{"NTimeEnd"};
    fields::Flag IsSpecial{"IsSpecial"};
    fields::Num HpDiscount{"HpDiscount"};
    fields::Num D_DJ{"D_DJ"};
    fields::Num D_ProMote{"D_ProMote"};

    explicit TActiveSpecialRow(const db::DataSet &ds)
    {
        fields::bindAll(ds, std::tie(NTime, NTimeBegin, NTimeEnd, IsSpecial, HpDiscount, D_DJ, D_ProMote));
    }
};

void editLine(TQmBillBase &bill)
{
    if (bill.SqlDetail->State() == db::DataSetState::Browse)
        bill.SqlDetail->Edit();
}

}  // namespace

bool InTimeWindow(const QTime &now, const QTime &begin, const QTime &end)
{
    // Half-open: for 08:00 to 12:00, 08:00:00 is inside and 12:00:00 is outside, so adjoining
    // windows never overlap.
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
    const TActiveSpecialRow row(rows);
    // The server's clock may come as a date or as its text.
    const db::Variant now = row.NTime ? ValueOrZero(row.NTime) : db::Variant();
    // The first 19 characters are exactly the date and time to the second; a fraction after them
    // would make the parse fail.
    const QTime nowTime = now.type() == db::VarType::String
                              ? QDateTime::fromString(now.toString().left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss")).time()
                              : now.toQDateTime().time();
    if (row.NTime && !InTimeWindow(nowTime, ValueOrZero(row.NTimeBegin).toQDateTime().time(), ValueOrZero(row.NTimeEnd).toQDateTime().time()))
        return std::nullopt;
    Special s;
    s.isSpecial = ValueOrZero(row.IsSpecial).toBool();
    s.hpDiscount = ValueOrZero(row.HpDiscount).toDouble();
    s.dj = ValueOrZero(row.D_DJ).toDouble();
    s.promote = ValueOrZero(row.D_ProMote).toDouble();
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
    db::Field &dj = *bill.DetailCols().D_DJ;
    // A discount comes with its own base price: hpDiscount 0.9 and dj 10 give D_DJ 10 and ZK 0.9.
    // Without one, promote is the price itself, and only the Always rule resets ZK to 0.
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
    if (bill.MasterCols().StopProm.flag())
        return;
    const TBillLineCols &L = bill.DetailCols();
    if (const auto special = ActiveSpecial(L.Ckbh.text(), L.Hpbh.text(), L.HpUnitName.text(), range))
        TakeSpecial(bill, *special, rule);
}

}  // namespace promotion
