#include "QueryModel.h"

// The members' points: what their purchases at the till earn and use, and
// what the counter adds or takes off by hand.
namespace querymodel {

double QueryModel::earned(const Bill &b) const
{
    // Whole steps of the purchase in whole yuan (a step of none counts each
    // yuan), the type's points for each, from the least purchase on.
    const auto it = earnings.find(b.member);
    if (b.member.isEmpty() || it == earnings.end() || !it->second.on)
        return 0;
    double amount = 0;
    for (const Line &l : b.lines)
        amount += l.amount();
    amount = money(amount);
    const Earning &e = it->second;
    if (amount <= 0 || amount < money(e.least))
        return 0;
    const double step = std::trunc(e.step) > 0 ? std::trunc(e.step) : 1;
    return money(std::floor(std::round(amount) / step + 1e-9) * e.perStep);
}

void QueryModel::addPointsChanges()
{
    // Members' purchases at the till after the day closings, paid in cash,
    // each using points or not; one voided after.
    for (int n = 0; n < 8; ++n) {
        Bill b;
        b.family = &kFamilies[9];
        b.guid = newGuid();
        b.no = prefix + QStringLiteral("PV%1").arg(n);
        b.day = first.addDays(pickPoints(kDays));
        b.store = kStores[pickPoints(2)];
        b.member = kMembers[pickPoints(int(kMembers.size()))];
        b.pointsUsed = std::array{0.0, 0.0, 4.0, 7.75}[size_t(pickPoints(4))];
        for (int i = 0, lines = 1 + pickPoints(3); i < lines; ++i)
            b.lines.push_back({newGuid(), kGoods[pickPoints(int(kGoods.size()))], double(1 + pickPoints(8)), (100 + pickPoints(4000)) / 100.0});
        double total = 0;
        for (const Line &l : b.lines)
            total += l.amount();
        b.settled = {{QStringLiteral("现金"), money(total)}};
        if (run(tillReceipt(b)))
            bills.push_back(std::move(b));
    }
    for (Bill &b : bills)
        if (b.no.startsWith(prefix + QStringLiteral("PV")) && b.posted()) {
            b.voided = run(QStringLiteral("UPDATE PS SET UserVoid='SYSTEM' WHERE IdenGuid=%1").arg(quoted(b.guid)));
            break;
        }
    pointsChanges.clear();
    static const double kChanges[] = {20, -7.5, 3.25, -15, 100, -0.5};
    for (int i = 0; i < 8; ++i) {
        PointsChange c{newGuid(), kMembers[pickPoints(int(kMembers.size()))], kChanges[pickPoints(int(std::size(kChanges)))]};
        if (run(QStringLiteral("INSERT INTO KHVIPSave (IdenGuid, CardNo, NDate, Ckbh, zdrbh, BZ_KHVIPSave, J_JESave, J_Gift, JFAdj) "
                               "VALUES (%1, %2, %3, 'CK03', 'SYSTEM', %4, 0, 0, %5)")
                    .arg(quoted(c.guid), quoted(c.member), quoted(first.addDays(pickPoints(kDays)).toString(Qt::ISODate) + QStringLiteral(" 17:00:00")),
                         quoted(c.points < -10 ? QStringLiteral("积分过期") : QStringLiteral("积分调整")))
                    .arg(c.points, 0, 'f', 2)))
            pointsChanges.push_back(c);
    }
    // One taken back.
    if (!pointsChanges.empty()) {
        PointsChange &c = pointsChanges[size_t(pickPoints(int(pointsChanges.size())))];
        c.deleted = run(QStringLiteral("DELETE FROM KHVIPSave WHERE IdenGuid=%1").arg(quoted(c.guid)));
    }
}

// The members' points: what the posted till receipts earned (each
// receipt shows it) and used, and what was added or taken off by hand
// (a change taken back counts for nothing), added up apart.
void QueryModel::checkPoints()
{
    TDataSetQm cards(nullptr, QStringLiteral("Members"));
    cards.SQLGet(GetSQLValue(QStringLiteral("SELECT DBSQL FROM QmDBSetInfo WHERE DbName='KhVIPInfo'"), {}, QString()).toString());
    TDataSetQm receipts(nullptr, QStringLiteral("Receipts"));
    receipts.SQLGet(GetSQLValue(QStringLiteral("SELECT DBSQL FROM QmDBSetInfo WHERE DbName='POSPS'"), {}, QString()).toString()
                    + QStringLiteral(" WHERE PS.BillNo LIKE ") + quoted(prefix + QStringLiteral("P%")));
    int earning = 0, using_ = 0;
    for (const QString &member : kMembers) {
        SCOPED_TRACE(("KhVIPInfo points " + member).toStdString());
        Points p = basePoints[member];
        for (const Bill &b : bills)
            if (b.is("PS") && b.posted() && b.member == member) {
                const double e = earned(b);
                p.added += e;
                p.used += b.pointsUsed;
                p.left += e - b.pointsUsed;
                earning += e > 0;
                using_ += b.pointsUsed > 0;
                SCOPED_TRACE(b.no.toStdString());
                ASSERT_TRUE(receipts.Locate(QStringLiteral("BillNo"), db::Variant(b.no)));
                EXPECT_NEAR(number(receipts, "JF"), e, 0.005) << "what the receipt earned";
            }
        for (const PointsChange &c : pointsChanges)
            if (c.member == member && !c.deleted) {
                (c.points > 0 ? p.added : p.used) += std::fabs(c.points);
                p.left += c.points;
            }
        ASSERT_TRUE(cards.Locate(QStringLiteral("ItemBh"), db::Variant(member)));
        EXPECT_NEAR(number(cards, "JFAdd"), p.added, 0.005);
        EXPECT_NEAR(number(cards, "JFDec"), p.used, 0.005);
        EXPECT_NEAR(number(cards, "JFSum"), p.left, 0.005);
    }
    EXPECT_GT(earning, 2) << "receipts earning points to check";
    EXPECT_GT(using_, 1) << "receipts using points to check";
}

}  // namespace querymodel
