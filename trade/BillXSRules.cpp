/*
 * Computes the figures a sales delivery's save and header totals rest on, from plain values and
 * with no state kept between calls. The form gathers the values, calls in, and itself asks,
 * refuses or writes back. For credit, the result of CreditShare goes on to both CreditAsks and
 * CreditText, so test and question use one figure.
 */
#include "trade/BillXSRules.h"

#include "core/QmPubUtilsNum.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace xs {

namespace {

double cents(double v)
{
    return RoundDec(v, 2);
}

}  // namespace

bool NameEndsWith(const QString &formName, const char *suffix)
{
    return formName.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
}

bool IsDepute(const QString &formName)
{
    return NameEndsWith(formName, "Depute");
}

bool IsDepure(const QString &formName)
{
    return NameEndsWith(formName, "Depure");
}

bool IsDepay(const QString &formName)
{
    return NameEndsWith(formName, "Depay");
}

bool LinksToSalesBill(const QString &formName)
{
    // Whole names are compared here, not endings, so other forms ending in Depay do not match.
    for (const char *n : {"BillXSDepure", "BillXSDepay", "BillPSDepure", "BillPSDepay"})
        if (formName.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool ShowsSettledState(const QString &formName)
{
    for (const char *n : {"BillXSDepute", "BillXSDepure", "BillPSDepute", "BillPSDepure"})
        if (formName.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

double PointsEarned(double amount, double jfJeWhen, double jfAddStep)
{
    // Truncating before the zero test makes a step such as 0.5 count as 1 too, so the division is
    // never by zero.
    double w = std::trunc(jfJeWhen);
    if (w == 0)
        w = 1;
    // The tiny addend keeps a quotient just under a whole number from losing a step. 250 at 100
    // per step worth 5 gives 2 steps, 10 points.
    return std::trunc(amount / w + 1e-12) * jfAddStep;
}

double PromotionDiscount(std::vector<PromotionTier> tiers, double billQty, double billAmount)
{
    // Ascending order makes the lowest zk win when several tiers are reached; both thresholds are
    // inclusive.
    std::stable_sort(tiers.begin(), tiers.end(), [](const PromotionTier &a, const PromotionTier &b) { return a.zk < b.zk; });
    for (const PromotionTier &t : tiers)
        if (t.qty <= billQty && t.amount <= billAmount)
            return t.zk;
    return 0;
}

bool DayCapExceeded(int cap, double soldToday, double thisBill)
{
    // Landing exactly on the cap passes: with cap 100, 60 + 40 is allowed.
    return cap > 0 && RoundDec(soldToday + thisBill, 4) > cap;
}

double CreditShare(const CreditShareInput &in)
{
    if (in.headerNew)
        return in.jewf;
    if (!in.headerChanged)
        return 0;
    // For the same customer only the change counts: 300 stored and 450 now gives 150. Another
    // customer bears the full amount.
    return in.sameCustomer ? cents(in.jewf - in.storedJewf) : in.jewf;
}

bool CreditAsks(const CreditRow &row, double share)
{
    // Unlike the day cap, reaching the limit exactly already asks.
    return cents(row.dueSum + share) >= row.dueMax;
}

QString CreditText(const CreditRow &row, double share)
{
    QStringList lines;
    lines << row.name;
    lines << QStringLiteral("期初应收:") + FloatToStr(row.qcyfje) + QStringLiteral("  销售应收:") + FloatToStr(row.due)
                 + QStringLiteral("  未冲预收:") + FloatToStr(row.advance);
    if (share != 0)
        lines << QStringLiteral("本单应收:") + FormatFloatHashDot00(share);
    lines << QStringLiteral("合计应收:") + FormatFloatHashDot00(row.dueSum + share);
    lines << QStringLiteral("欠款限额为:") + FloatToStr(row.dueMax) + QStringLiteral(" ,是否继续？");
    return lines.join(u'\n');
}

QString LineSerialNo(const QString &billNo, int recNo)
{
    // Record 7 ends in 007, record 1234 in 234.
    return billNo + (QStringLiteral("00") + QString::number(recNo)).right(3);
}

HeaderTotals HeaderSettlement(const HeaderMoney &m)
{
    HeaderTotals t;
    // A saved header swaps its old payment for the new one and keeps the rest received: 100
    // received with payment 60, now 80, gives 120.
    double a = m.fkJEPay - m.fkAdvance;
    if (!m.isNew)
        a = a + m.oldJEFK - m.oldFkJEPay + m.oldFkAdvance;
    t.jefk = cents(a);
    double b = m.fkLos;
    if (!m.isNew && !m.oldLosSumNull)
        b = m.oldJELosSUM + b - m.oldFkLos;
    t.jeLosSum = cents(b);
    // Uses the totals already rounded above, so the three stored amounts agree to the cent.
    double open = m.jehssum - t.jeLosSum - m.jeth - t.jefk - m.fkAdvanceDec;
    if (m.hasVip)
        open -= m.fkVip;
    t.jewf = cents(open);
    return t;
}

}  // namespace xs
