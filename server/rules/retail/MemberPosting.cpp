#include "server/rules/retail/MemberPosting.h"

#include "server/sql/Procedures.h"
#include "server/sql/SqlError.h"

#include <cmath>

namespace sql {

namespace {

double cents(double v)
{
    return std::round(v * 100) / 100;
}

// A purchase earns as a sales delivery does: its amount in whole yuan, in
// whole steps of the card type's spending (a step of 0 counts per yuan), the
// type's points for each; nothing below the type's smallest purchase, and a
// return earns nothing back.
double pointsEarned(double amount, double spending, double perStep, double smallest)
{
    if (amount <= 0 || cents(amount) < cents(smallest))
        return 0;
    double step = std::trunc(spending);
    if (step <= 0)
        step = 1;
    return cents(std::trunc(std::round(amount) / step + 1e-12) * perStep);
}

}  // namespace

void MemberPosting::unpost(const QString &billGuid)
{
    const std::vector<NativeRow> coupons =
        m_sql.rows(QStringLiteral("SELECT CouponNo, StopUse FROM lark_coupon_posting WHERE BillGuid = ?"), {billGuid});
    for (const NativeRow &c : coupons)
        m_sql.exec(QStringLiteral("UPDATE QmCoupon SET StopUse = ? WHERE CouponNo = ?"), {c.integer("StopUse"), c.text("CouponNo")});
    // Most sales use no coupon: nothing to delete then.
    if (!coupons.empty())
        m_sql.exec(QStringLiteral("DELETE FROM lark_coupon_posting WHERE BillGuid = ?"), {billGuid});
    const std::vector<NativeRow> done =
        m_sql.rows(QStringLiteral("SELECT CardNo, Amount, Points, coalesce(Added, max(Points, 0)) AS Added, "
                                  "coalesce(Used, max(-Points, 0)) AS Used FROM lark_member_posting WHERE BillGuid = ?"),
                   {billGuid});
    if (done.empty())
        return;
    for (const NativeRow &d : done)
        m_sql.exec(QStringLiteral("UPDATE Khdan SET J_VIPDec = round(J_VIPDec - ?1, 2), J_VIPJE = round(J_VIPJE + ?1, 2), "
                                  "JFAdd = JFAdd - ?2, JFDec = JFDec - ?3, JFSum = JFSum - ?4 WHERE ItemBh = ?5"),
                   {d.number("Amount"), d.number("Added"), d.number("Used"), d.number("Points"), d.text("CardNo")});
    m_sql.exec(QStringLiteral("DELETE FROM lark_member_posting WHERE BillGuid = ?"), {billGuid});
}

bool MemberPosting::hasColumn(const QString &table, const QString &column)
{
    return m_statements.columns(table)->has(column);
}

void MemberPosting::postCoupons(const QString &table, const QString &billGuid, const QString &billNo)
{
    const QString lines = table + QStringLiteral("Mx");
    if (!hasColumn(lines, QStringLiteral("ShopDisID")))
        return;
    for (const NativeRow &l : m_sql.rows(QStringLiteral("SELECT DISTINCT ShopDisID FROM \"%1\" WHERE BillGuid = ? "
                                                        "AND ShopDisID <> ''").arg(lines),
                                         {billGuid})) {
        const QString no = l.text("ShopDisID");
        const std::optional<NativeRow> coupon =
            m_sql.row(QStringLiteral("SELECT CouponCode, StopUse FROM QmCoupon WHERE CouponNo = ?"), {no});
        if (!coupon)
            throw SqlError::userMessage(QStringLiteral("单据%1的优惠券%2不存在").arg(billNo, no));
        if (coupon->integer("StopUse") == 6)
            throw SqlError::userMessage(QStringLiteral("%1已经使用！").arg(coupon->text("CouponCode")));
        m_sql.exec(QStringLiteral("INSERT INTO lark_coupon_posting (BillGuid, CouponNo, StopUse) VALUES (?, ?, ?)"),
                   {billGuid, no, coupon->integer("StopUse")});
        m_sql.exec(QStringLiteral("UPDATE QmCoupon SET StopUse = 6 WHERE CouponNo = ?"), {no});
    }
}

// The header's card columns that the family has, as a select list.
QString MemberPosting::columnsOf(const QString &table)
{
    auto it = m_columns.find(table);
    if (it == m_columns.end()) {
        QStringList present;
        for (const char *c : {"J_FkVIP", "JFAdd", "JFDec", "JFDec9"}) {
            const bool has = hasColumn(table, QString::fromLatin1(c));
            present << (has ? QString::fromLatin1(c) : QStringLiteral("0 AS %1").arg(QLatin1String(c)));
        }
        it = m_columns.insert(table, present.join(QStringLiteral(", ")));
    }
    return *it;
}

double MemberPosting::receiptPoints(const QString &billGuid, const NativeRow &bill)
{
    // The card type the receipt was rung up with, else the card's own; the
    // register's options, else those every register shares.
    const std::optional<NativeRow> rule = m_sql.row(
        QStringLiteral("SELECT k.ItemType, k.VIPOut, t.IsUseJf, t.JfJeWhen, t.JfAddStep, t.JfJeBegin, "
                       "o.StopJf1, o.IsVipCardNeedRegi FROM PS p JOIN Khdan k ON k.ItemBh = p.ItemBh "
                       "LEFT JOIN KhVipCardType t ON t.Itembh = CASE WHEN p.VIPType <> '' THEN p.VIPType ELSE k.VIPType END "
                       "LEFT JOIN POSPC o ON o.PSName = coalesce((SELECT r.PSName FROM POSPC r WHERE r.PSName = p.PSName "
                       "AND p.PSName <> ''), 'ALLMACHINESET') WHERE p.IdenGuid = ?"),
        {billGuid});
    if (!rule || rule->integer("ItemType") != 8)
        return 0;
    // A card is issued when it is first handed out (its issue date set);
    // until then it is only a number printed in a run.
    if (rule->integer("IsVipCardNeedRegi") != 0 && rule->text("VIPOut") < QLatin1String("1900-01-02"))
        throw SqlError::userMessage(
            messageText(m_sql, QStringLiteral("PosVipCardNotOut"), QStringLiteral("会员卡%s尚未发放，不能使用！"), {bill.text("ItemBh")}));
    double points = 0;
    if (rule->integer("IsUseJf") != 0) {
        // Promoted and special-price lines earn nothing where the registers
        // keep promotions out of points; a package counts once, as its root.
        const std::optional<NativeRow> base = m_sql.row(
            QStringLiteral("SELECT coalesce(sum(J_JEHS), 0) AS Amount FROM PSMx WHERE BillGuid = ? AND StopJF = 0 "
                           "AND (RootGuid IS NULL OR RootGuid = '') AND (? = 0 OR (IsPromote = 0 AND IsSpecial = 0))"),
            {billGuid, rule->integer("StopJf1")});
        points = pointsEarned(base ? base->number("Amount") : 0, rule->number("JfJeWhen"), rule->number("JfAddStep"),
                              rule->number("JfJeBegin"));
    }
    // The receipt shows what it earned; posting notes no bill it wrote itself.
    if (std::fabs(bill.number("JFAdd") - points) >= 0.005)
        m_sql.exec(QStringLiteral("UPDATE PS SET JFAdd = ? WHERE IdenGuid = ?"), {points, billGuid});
    return points;
}

void MemberPosting::post(const QString &table, const QString &billGuid, int sign)
{
    const std::optional<NativeRow> bill = m_sql.row(
        QStringLiteral("SELECT BillNo, ItemBh, %1 FROM \"%2\" WHERE IdenGuid = ?").arg(columnsOf(table), table), {billGuid});
    if (!bill)
        return;
    if (sign > 0)
        postCoupons(table, billGuid, bill->text("BillNo"));
    const QString card = bill->text("ItemBh");
    const double earned = table == QLatin1String("PS") && !card.isEmpty() ? receiptPoints(billGuid, *bill)
                                                                          : bill->number("JFAdd");
    // What a bill earned and what it used count apart: a receipt that earns
    // as many points as it uses still adds and uses them.
    const double amount = cents(bill->number("J_FkVIP") * sign);
    const double added = cents(earned * sign), used = cents((bill->number("JFDec") + bill->number("JFDec9")) * sign);
    const double points = cents(added - used);
    if (std::fabs(amount) < 0.005 && std::fabs(added) < 0.005 && std::fabs(used) < 0.005)
        return;
    const std::optional<NativeRow> member =
        m_sql.row(QStringLiteral("SELECT J_VIPJE FROM Khdan WHERE ItemBh = ?"), {card});
    if (!member)
        throw SqlError::userMessage(QStringLiteral("单据%1的会员卡%2不存在").arg(bill->text("BillNo"), card));
    if (amount > 0 && cents(member->number("J_VIPJE") - amount) < 0)
        throw SqlError::userMessage(QStringLiteral("会员卡%1储值余额不足：余额%2，本单支付%3")
                                        .arg(card, QString::number(member->number("J_VIPJE"), 'f', 2),
                                             QString::number(amount, 'f', 2)));
    m_sql.exec(QStringLiteral("UPDATE Khdan SET J_VIPDec = round(J_VIPDec + ?1, 2), J_VIPJE = round(J_VIPJE - ?1, 2), "
                              "JFAdd = JFAdd + ?2, JFDec = JFDec + ?3, JFSum = JFSum + ?4 WHERE ItemBh = ?5"),
               {amount, added, used, points, card});
    m_sql.exec(QStringLiteral("INSERT INTO lark_member_posting (BillGuid, CardNo, Amount, Points, Added, Used) VALUES (?, ?, ?, ?, ?, ?)"),
               {billGuid, card, amount, points, added, used});
}

}  // namespace sql
