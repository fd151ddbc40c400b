// The values posting keeps so that a look-up costs one row however long the
// history: a goods' latest purchase and a partner's balances. A random run of
// purchase receipts and sales (saved as drafts or posted, audited, voided,
// deleted, their prices, goods and dates changed, under both confirmation
// levels) goes to the real larksrv, and after every step the kept values must
// be what reading the whole history gives.
#include "PostingFirm.h"

#include <random>

using namespace postingtest;

namespace {

class KeptLookups : public PostingSuite {};

const char *const kGoods[] = {"TP01", "TM01", "TA01"};

// Pairs a view's kept balance row for one partner with the ledger whose rows must add up to it.
struct Balance {
    const char *view, *partner, *ledger;
};
const Balance kBalances[] = {{"KhdanEx", "TK01", "Khysmx"}, {"GysdanEx", "TG01", "Gysyfmx"}};

QString quoted(const QString &s)
{
    return u'\'' + s + u'\'';
}

// What the price pop-up shows: supplier, date and price, or nothing.
QString lastPurchase(BillClient &c, const char *hpbh)
{
    // The date is compared as a whole day count, and the result is formatted exactly as in
    // lastPurchaseOfAll, so the two strings can be matched directly. Only the column positions
    // differ: 2 and 3 here, 1 and 2 there.
    const db::DataPacket p = c.select(QStringLiteral("Execute QmGetLastlyJhdj '%1'").arg(QLatin1String(hpbh)));
    if (p.rows.empty())
        return QStringLiteral("none");
    return QStringLiteral("%1 %2 %3").arg(p.rows[0][0].toString()).arg(p.rows[0][2].toDateTime().days).arg(p.rows[0][3].toDouble());
}

// The same read from every receipt: the last line of the latest posted one.
QString lastPurchaseOfAll(BillClient &c, const char *hpbh)
{
    // Drafts and voided bills are left out. Receipts of the same date are ordered by the bill's
    // IdenCol, and lines of one receipt by their own, so the answer is a single definite row.
    const db::DataPacket p = c.select(
        QStringLiteral("SELECT TOP 1 j.ItemBh, j.NDate, m.D_DJ FROM JHMx m JOIN JH j ON j.IdenGuid = m.BillGuid "
                       "WHERE m.Hpbh = '%1' AND j.ISOK = 1 AND j.UserVoid = '' "
                       "ORDER BY j.NDate DESC, j.IdenCol DESC, m.IdenCol DESC")
            .arg(QLatin1String(hpbh)));
    if (p.rows.empty())
        return QStringLiteral("none");
    return QStringLiteral("%1 %2 %3").arg(p.rows[0][0].toString()).arg(p.rows[0][1].toDateTime().days).arg(p.rows[0][2].toDouble());
}

void expectKeptValues(BillClient &c)
{
    for (const char *hpbh : kGoods)
        EXPECT_EQ(lastPurchase(c, hpbh), lastPurchaseOfAll(c, hpbh)) << hpbh;
    for (const Balance &b : kBalances) {
        const db::DataPacket kept = c.select(QStringLiteral("SELECT J_DUE, J_DueSUM, J_Advance FROM %1 WHERE ItemBh = '%2'")
                                                 .arg(QLatin1String(b.view), QLatin1String(b.partner)));
        // The rows[0] reads below need this row. A failed ASSERT leaves only this helper; the
        // test's loop then stops through HasFailure.
        ASSERT_EQ(kept.rows.size(), 1u) << b.partner;
        // The two-argument arg fills %1 and %2 and leaves %3 open for the NoType given below. A
        // partner with no ledger rows sums to 0 rather than null.
        const QString sum = QStringLiteral("SELECT coalesce(sum(J_JEWF), 0) FROM %1 WHERE ItemBh = '%2' AND NoType = %3")
                                .arg(QLatin1String(b.ledger), QLatin1String(b.partner));
        // Both due columns must equal the NoType 0 sum, and the advance the NoType 1 sum.
        EXPECT_NEAR(kept.rows[0][0].toDouble(), c.number(sum.arg(0)), 1e-6) << b.partner;
        EXPECT_NEAR(kept.rows[0][1].toDouble(), c.number(sum.arg(0)), 1e-6) << b.partner;
        EXPECT_NEAR(kept.rows[0][2].toDouble(), c.number(sum.arg(1)), 1e-6) << b.partner;
    }
}

}  // namespace

TEST_F(KeptLookups, StayWhatTheWholeHistoryGivesThroughARandomRunOfBills)
{
    BillClient c(port);
    // The fixed seed repeats the same run, so a failing step can be reached again. Adding or
    // removing a pick changes every step after it.
    std::mt19937 random(40);
    auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };
    std::vector<Bill> bills;
    const QDate start(2026, 12, 1);
    // With only four dates, bills often share one, which exercises the tie-breaking order.
    auto date = [&] { return db::Variant::fromDate(start.addDays(pick(4))); };
    expectKeptValues(c);
    for (int step = 0; step < 120; ++step) {
        // Every act but a new bill needs an existing one, so an empty list forces act 0.
        const int act = bills.empty() ? 0 : pick(9);
        QString what;
        // Points into the vector, so it is good for this step only: push_back and erase below can
        // invalidate it.
        Bill *b = bills.empty() ? nullptr : &bills[size_t(pick(int(bills.size())))];
        const QString mx = b ? b->table + QStringLiteral("Mx") : QString();
        // Each case sets `what` before calling the server, so the trace names the act even when
        // the call throws.
        const QString error = larktest::failureMessage([&] {
            switch (act) {
            case 0:
            case 1: {
                const bool purchase = pick(3) != 0;
                Bill n = purchase ? receipt({{"NDate", date()}}) : sale({{"NDate", date()}});
                n.isOk = pick(4) != 0;
                // The header's entry is changed by position and must agree with isOk.
                n.header[4].second = n.isOk;
                // One to three lines, priced 5 to 9.75; the same goods may come up twice in one
                // bill.
                for (int l = 1 + pick(3); l > 0; --l)
                    n.line(goods(kGoods[pick(3)], 1 + pick(5), 5 + pick(20) * 0.25));
                what = QStringLiteral("a new %1").arg(n.table);
                c.save(n);
                bills.push_back(std::move(n));
                break;
            }
            case 2:
                what = QStringLiteral("audit");
                if (!b->voided && !b->audited)
                    c.audit(*b);
                break;
            case 3:
                what = QStringLiteral("void");
                if (!b->voided)
                    c.voidBill(*b);
                break;
            case 4:
                what = QStringLiteral("delete");
                c.remove(*b);
                // The index comes from b's offset in the vector; b must not be used afterwards.
                bills.erase(bills.begin() + (b - bills.data()));
                break;
            case 5:
                what = QStringLiteral("a line's price");
                // Changed by plain SQL rather than a save, so the kept values must follow that
                // route too.
                c.execute(QStringLiteral("UPDATE %1 SET D_DJ = %2 WHERE IdenGuid = %3")
                              .arg(mx)
                              .arg(3 + pick(40) * 0.5)
                              .arg(quoted(b->rowsOf(mx)[size_t(pick(int(b->rowsOf(mx).size())))][1].second.toString())));
                break;
            case 6:
                what = QStringLiteral("a line's goods");
                // Two goods can be affected, the one left and the one joined; the check after the
                // step reads all three.
                c.execute(QStringLiteral("UPDATE %1 SET Hpbh = '%2' WHERE IdenGuid = %3")
                              .arg(mx, QLatin1String(kGoods[pick(3)]),
                                   quoted(b->rowsOf(mx)[size_t(pick(int(b->rowsOf(mx).size())))][1].second.toString())));
                break;
            case 7:
                what = QStringLiteral("the bill's date");
                c.execute(QStringLiteral("UPDATE %1 SET NDate = '%2' WHERE IdenGuid = %3")
                              .arg(b->table, start.addDays(pick(4)).toString(Qt::ISODate), quoted(b->guid)));
                break;
            case 8:
                what = QStringLiteral("the confirmation level");
                setLevel(c, "BillJH", pick(2));
                setLevel(c, "BillXS", pick(2));
                break;
            }
        });
        SCOPED_TRACE(QStringLiteral("step %1: %2").arg(step).arg(what).toStdString());
        ASSERT_EQ(error, QString());
        expectKeptValues(c);
        // EXPECT failures do not end the loop by themselves; stopping here keeps the first wrong
        // step as the one reported.
        if (HasFailure())
            break;
    }
    // The run may have left either level at 1.
    setLevel(c, "BillJH", 0);
    setLevel(c, "BillXS", 0);
}
