// A sales return of one box (24 cans) of HP003 comes back into stock at
// 24 cans' cost; an account set whose returns were posted at a 24th of that
// (one can's cost for the box) has them set right by its next upgrade.
#include "server/rules/trade/BillPosting.h"
#include "server/store/AccountSet.h"
#include "server/sql/Procedures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Fixed GUIDs link each return's header to its line and later pick out that return's own row in
// lark_posting.
const QString kBoxReturn = QStringLiteral("{0AE00000-0000-0000-0000-0000000000B1}");
const QString kCanReturn = QStringLiteral("{0AE00000-0000-0000-0000-0000000000B2}");

// The caller owns the set. Both tests let go of it before initDataFolder runs over the same folder
// again, then open it anew.
std::unique_ptr<sql::AccountSet> open(const QString &dir)
{
    return sql::AccountSet::open(dir, QStringLiteral("LarkData"), sql::standardProcedures());
}

// Reads the first column of the first row. No row gives 0.0, the same as a stored zero, so a check
// for a non-zero figure also proves that the row exists.
double number(sql::AccountSet &acc, const QString &sql, const std::vector<db::Variant> &params = {})
{
    const db::DataPacket p = acc.selectNative(sql, params);
    return p.rows.empty() ? 0.0 : p.rows[0][0].toDouble();
}

// A posted return to K001 into CK01 of 24 cans of HP003, as one box or in
// cans, at the cost the delivery took (1.8917 a can).
void saveReturn(sql::AccountSet &acc, const QString &guid, const char *billNo, bool box)
{
    // Both returns get the same header, whatever the unit: 24 cans at 2.97 make 71.28. The insert
    // only stores the bill; the caller has to run postTouchedBills before it reads the stock.
    acc.execNative(QStringLiteral("INSERT INTO XSTH (BillNo, NDate, zdrbh, Ckbh, ItemBh, NoType, ISOK, S_SLSUM, J_JESUM, J_JEZKSUM, "
                                  "J_JEHSSUM, J_JEWF, IdenGuid) VALUES (?, '2026-12-15', 'SYSTEM', 'CK01', 'K001', 2, 1, 24, "
                                  "71.28, 71.28, 71.28, 71.28, ?)"),
                   {db::Variant(QString::fromLatin1(billNo)), db::Variant(guid)});
    // Only the unit columns differ: the box is 1 at rate 24 for 71.28, the cans are 24 at rate 1
    // for 2.97. S_SL is 24 and the cost 1.8917 a can in both, so cost times S_SL gives 45.40
    // either way, while cost times S_SLUnit would give 1.89 for the box and still look right for
    // the cans.
    acc.execNative(QStringLiteral("INSERT INTO XSTHMx (BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, S_SLUnit, S_SL, D_DJ, J_JE, "
                                  "J_JEZK, J_JEHS, D_COST_PRICE, J_JECost, NoType) "
                                  "VALUES (?, 'HP003', ?, ?, 'CK01', ?, 24, ?, 71.28, 71.28, 71.28, 1.8917, 45.40, 2)"),
                   {db::Variant(guid), db::Variant(box ? QStringLiteral("箱") : QStringLiteral("听")), db::Variant(box ? 24.0 : 1.0),
                    db::Variant(box ? 1.0 : 24.0), db::Variant(box ? 71.28 : 2.97)});
}

const QString kValue = QStringLiteral("SELECT J_KCJE FROM Inventory WHERE Ckbh = 'CK01' AND Hpbh = 'HP003' AND Scpc = ''");
const QString kCost = QStringLiteral("SELECT Cost_Price FROM Inventory WHERE Ckbh = 'CK01' AND Hpbh = 'HP003' AND Scpc = ''");
// The amount the posting recorded for one bill. number() takes the first row only, which is enough
// here as each return has a single line.
const QString kStep = QStringLiteral("SELECT Amount FROM lark_posting WHERE Kind = 'I' AND BillGuid = ?");

}  // namespace

// One folder goes through three rounds: post the returns and then spoil the box's figures, upgrade
// and compare, change the stock and upgrade again.
TEST(ReturnCostUpgrade, AReturnInBoxesComesBackAtItsBaseQuantitysCostAndAnUpgradeSetsRightWhatWasPostedShort)
{
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(sql::initDataFolder(dir.path(), &error)) << error.toStdString();
    // Declared outside the block because the set inside it is closed before the upgrade, and the
    // figures are compared after it.
    double start = 0, right = 0;
    {
        auto acc = open(dir.path());
        // Taken before the returns, so that the check below measures only what they add to
        // whatever stock the new folder holds.
        start = number(*acc, kValue);
        saveReturn(*acc, kBoxReturn, "XT-BOX", true);
        saveReturn(*acc, kCanReturn, "XT-CAN", false);
        sql::postTouchedBills(acc->handle(), QString());
        // Each return brings back 24 cans at 1.8917: 45.40.
        EXPECT_NEAR(number(*acc, kStep, {db::Variant(kBoxReturn)}), 45.40, 0.005);
        EXPECT_NEAR(number(*acc, kStep, {db::Variant(kCanReturn)}), 45.40, 0.005);
        // With both returns posted in full this is the value the upgrade has to restore.
        right = number(*acc, kValue);
        EXPECT_NEAR(right - start, 90.80, 0.005);

        // As the earlier posting left the box: one can's cost for the box,
        // the stock 43.51 short and its average lower.
        acc->execNative(QStringLiteral("UPDATE lark_posting SET Amount = 1.89 WHERE Kind = 'I' AND BillGuid = ?"), {kBoxReturn});
        // 45.40 - 1.89 = 43.51. The stock is lowered by just what the step above lost, so that the
        // two agree with each other.
        acc->execNative(QStringLiteral("UPDATE Inventory SET J_KCJE = round(J_KCJE - 43.51, 2) "
                                       "WHERE Ckbh = 'CK01' AND Hpbh = 'HP003' AND Scpc = ''"));
        // A statement of its own, after the value is lowered: within one UPDATE the expressions
        // would still see the old J_KCJE. The factor 1.0 keeps the division from being done in
        // whole numbers.
        acc->execNative(QStringLiteral("UPDATE Inventory SET Cost_Price = round(J_KCJE * 1.0 / S_KCSL, 4) "
                                       "WHERE Ckbh = 'CK01' AND Hpbh = 'HP003' AND Scpc = ''"));
        // The next initDataFolder finds this table missing and is expected to correct the costs.
        // The one after it runs without such a drop and is expected to leave them alone.
        acc->execNative(QStringLiteral("DROP TABLE lark_return_costs"));
        // Makes sure the damage is really in place; otherwise the checks after the upgrade could
        // pass without it having done anything.
        ASSERT_NEAR(number(*acc, kValue), right - 43.51, 0.005);
    }
    ASSERT_TRUE(sql::initDataFolder(dir.path(), &error)) << error.toStdString();
    auto acc = open(dir.path());
    EXPECT_NEAR(number(*acc, kValue), right, 0.005);
    // The average has to follow the corrected value, not just the value itself. It is compared to
    // one unit of the fourth decimal, the place it was rounded to above.
    EXPECT_NEAR(number(*acc, kCost), right / number(*acc, QStringLiteral("SELECT S_KCSL FROM Inventory WHERE Ckbh = 'CK01' "
                                                                        "AND Hpbh = 'HP003' AND Scpc = ''")),
                0.0001);
    EXPECT_NEAR(number(*acc, kStep, {db::Variant(kBoxReturn)}), 45.40, 0.005);
    // This step was never spoiled, so it shows that the correction leaves a return posted at full
    // cost as it was.
    EXPECT_NEAR(number(*acc, kStep, {db::Variant(kCanReturn)}), 45.40, 0.005);
    EXPECT_EQ(number(*acc, QStringLiteral("SELECT count(*) FROM lark_touched_bills")), 0);

    // Once only: a later upgrade leaves the stock as it is.
    acc->execNative(QStringLiteral("UPDATE Inventory SET J_KCJE = round(J_KCJE + 1, 2) WHERE Ckbh = 'CK01' AND Hpbh = 'HP003' "
                                   "AND Scpc = ''"));
    // The extra 1 stands in the stock with no posting behind it, so a correction that ran again
    // and worked the value out afresh would lose it.
    acc.reset();
    ASSERT_TRUE(sql::initDataFolder(dir.path(), &error)) << error.toStdString();
    acc = open(dir.path());
    EXPECT_NEAR(number(*acc, kValue), right + 1, 0.005);
}

// A delivery of 172.10 on credit, 100 of it collected by a receipt and 34.42
// returned: an account set posted before its header showed them has them
// shown by its next upgrade, and they follow the receipt and the return
// from then on.
TEST(ReturnCostUpgrade, AnUpgradeShowsOnADeliveryWhatWasCollectedAndReturnedOfIt)
{
    const QString sale = QStringLiteral("{0AE00000-0000-0000-0000-0000000000C1}");
    const QString saleLine = QStringLiteral("{0AE00000-0000-0000-0000-0000000000C2}");
    const QString receipt = QStringLiteral("{0AE00000-0000-0000-0000-0000000000C3}");
    const QString back = QStringLiteral("{0AE00000-0000-0000-0000-0000000000C4}");
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(sql::initDataFolder(dir.path(), &error)) << error.toStdString();
    const QString figures = QStringLiteral("SELECT J_JEFK, J_JETH, J_JEWF FROM XS WHERE IdenGuid = ?");
    // A failed ASSERT in here leaves only the lambda, and the test goes on. The parameter open
    // hides the function of that name.
    auto expectHeader = [&](sql::AccountSet &acc, double settled, double returned, double open) {
        const db::DataPacket p = acc.selectNative(figures, {db::Variant(sale)});
        ASSERT_EQ(p.rows.size(), 1u);
        EXPECT_NEAR(p.rows[0][0].toDouble(), settled, 0.005) << "已收款";
        EXPECT_NEAR(p.rows[0][1].toDouble(), returned, 0.005) << "退货";
        EXPECT_NEAR(p.rows[0][2].toDouble(), open, 0.005) << "未收款";
    };
    {
        auto acc = open(dir.path());
        acc->execNative(QStringLiteral("INSERT INTO XS (BillNo, NDate, zdrbh, Ckbh, ItemBh, ISOK, S_SLSUM, J_JEHSSUM, J_JEWF, IdenGuid) "
                                       "VALUES ('XS-OLD', '2026-12-10', 'SYSTEM', 'CK01', 'K001', 1, 10, 172.10, 172.10, ?)"),
                        {sale});
        acc->execNative(QStringLiteral("INSERT INTO XSMx (BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, S_SLUnit, S_SL, D_DJ, J_JE, "
                                       "J_JEZK, J_JEHS, IdenGuid) VALUES (?, 'HP003', '听', 1, 'CK01', 10, 10, 17.21, 172.10, "
                                       "172.10, 172.10, ?)"),
                        {sale, saleLine});
        acc->execNative(QStringLiteral("INSERT INTO XSSK (BillNo, NDate, zdrbh, ItemBh, NoType, ISOK, AccName, J_FkJEPay, IdenGuid) "
                                       "VALUES ('SK-OLD', '2026-12-11', 'SYSTEM', 'K001', 0, 1, '现金', 100, ?)"),
                        {receipt});
        // The receipt's line names the delivery by its header's GUID, whereas the return's line
        // below names the delivery's line. The posting has to find the same delivery by both ways.
        acc->execNative(QStringLiteral("INSERT INTO XSSKMx (BillGuid, JHNOID, NoType, J_FKJE) VALUES (?, ?, 0, 100)"), {receipt, sale});
        acc->execNative(QStringLiteral("INSERT INTO XSTH (BillNo, NDate, zdrbh, Ckbh, ItemBh, NoType, ISOK, S_SLSUM, J_JEHSSUM, J_JEWF, "
                                       "IdenGuid) VALUES ('XT-OLD', '2026-12-12', 'SYSTEM', 'CK01', 'K001', 2, 1, 2, 34.42, 34.42, ?)"),
                        {back});
        acc->execNative(QStringLiteral("INSERT INTO XSTHMx (BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, S_SLUnit, S_SL, D_DJ, J_JE, "
                                       "J_JEZK, J_JEHS, D_COST_PRICE, JHGuid, NoType) VALUES (?, 'HP003', '听', 1, 'CK01', 2, 2, "
                                       "17.21, 34.42, 34.42, 34.42, 1.9, ?, 2)"),
                        {back, saleLine});
        sql::postTouchedBills(acc->handle(), QString());
        // 172.10 - 100 - 34.42 = 37.68 is left open.
        expectHeader(*acc, 100, 34.42, 37.68);
        // As the earlier posting left it: the header as saved.
        acc->execNative(QStringLiteral("UPDATE XS SET J_JEFK = 0, J_JETH = 0, J_JEWF = 172.10 WHERE IdenGuid = ?"), {sale});
        acc->execNative(QStringLiteral("DELETE FROM lark_posting WHERE Kind = 'H'"));
        // Empties the list of bills waiting to be posted, so that the right figures can't come
        // from a delivery still queued there.
        acc->execNative(QStringLiteral("DELETE FROM lark_touched_bills"));
        // Plays the part lark_return_costs has in the test above: with it gone, the next
        // initDataFolder has to bring the header up to date.
        acc->execNative(QStringLiteral("DROP TABLE lark_bill_settled_shown"));
    }
    ASSERT_TRUE(sql::initDataFolder(dir.path(), &error)) << error.toStdString();
    auto acc = open(dir.path());
    expectHeader(*acc, 100, 34.42, 37.68);
    // Khysmx takes off the receipt but not the return: 172.10 - 100 = 72.10, against 37.68 in the
    // header.
    EXPECT_NEAR(number(*acc, QStringLiteral("SELECT J_JEWF FROM Khysmx WHERE IdenGuid = ?"), {db::Variant(sale)}), 72.10, 0.005);
    // The return taken back and the receipt voided, as the clerk would.
    acc->execNative(QStringLiteral("DELETE FROM XSTHMx WHERE BillGuid = ?"), {back});
    acc->execNative(QStringLiteral("DELETE FROM XSTH WHERE IdenGuid = ?"), {back});
    // The return's rows are gone by now, so the posting must still reach the delivery they named
    // and put its 34.42 back to open.
    sql::postTouchedBills(acc->handle(), QString());
    expectHeader(*acc, 100, 0, 72.10);
    // Voiding keeps the receipt and its line and only fills UserVoid, so the posting has to leave
    // such a receipt out of the sum. With the return gone too, the whole 172.10 is open again.
    acc->execNative(QStringLiteral("UPDATE XSSK SET UserVoid = 'SYSTEM' WHERE IdenGuid = ?"), {receipt});
    sql::postTouchedBills(acc->handle(), QString());
    expectHeader(*acc, 0, 0, 172.10);
}
