// A sales return of one box (24 cans) of HP003 comes back into stock at
// 24 cans' cost; an account set whose returns were posted at a 24th of that
// (one can's cost for the box) has them set right by its next upgrade.
#include "server/rules/trade/BillPosting.h"
#include "server/store/AccountSet.h"
#include "server/sql/Procedures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kBoxReturn = QStringLiteral("{0AE00000-0000-0000-0000-0000000000B1}");
const QString kCanReturn = QStringLiteral("{0AE00000-0000-0000-0000-0000000000B2}");

std::unique_ptr<sql::AccountSet> open(const QString &dir)
{
    return sql::AccountSet::open(dir, QStringLiteral("LarkData"), sql::standardProcedures());
}

double number(sql::AccountSet &acc, const QString &sql, const std::vector<db::Variant> &params = {})
{
    const db::DataPacket p = acc.selectNative(sql, params);
    return p.rows.empty() ? 0.0 : p.rows[0][0].toDouble();
}

// A posted return to K001 into CK01 of 24 cans of HP003, as one box or in
// cans, at the cost the delivery took (1.8917 a can).
void saveReturn(sql::AccountSet &acc, const QString &guid, const char *billNo, bool box)
{
    acc.execNative(QStringLiteral("INSERT INTO XSTH (BillNo, NDate, zdrbh, Ckbh, ItemBh, NoType, ISOK, S_SLSUM, J_JESUM, J_JEZKSUM, "
                                  "J_JEHSSUM, J_JEWF, IdenGuid) VALUES (?, '2026-12-15', 'SYSTEM', 'CK01', 'K001', 2, 1, 24, "
                                  "71.28, 71.28, 71.28, 71.28, ?)"),
                   {db::Variant(QString::fromLatin1(billNo)), db::Variant(guid)});
    acc.execNative(QStringLiteral("INSERT INTO XSTHMx (BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, S_SLUnit, S_SL, D_DJ, J_JE, "
                                  "J_JEZK, J_JEHS, D_COST_PRICE, J_JECost, NoType) "
                                  "VALUES (?, 'HP003', ?, ?, 'CK01', ?, 24, ?, 71.28, 71.28, 71.28, 1.8917, 45.40, 2)"),
                   {db::Variant(guid), db::Variant(box ? QStringLiteral("箱") : QStringLiteral("听")), db::Variant(box ? 24.0 : 1.0),
                    db::Variant(box ? 1.0 : 24.0), db::Variant(box ? 71.28 : 2.97)});
}

const QString kValue = QStringLiteral("SELECT J_KCJE FROM Inventory WHERE Ckbh = 'CK01' AND Hpbh = 'HP003' AND Scpc = ''");
const QString kCost = QStringLiteral("SELECT Cost_Price FROM Inventory WHERE Ckbh = 'CK01' AND Hpbh = 'HP003' AND Scpc = ''");
const QString kStep = QStringLiteral("SELECT Amount FROM lark_posting WHERE Kind = 'I' AND BillGuid = ?");

}  // namespace

TEST(ReturnCostUpgrade, AReturnInBoxesComesBackAtItsBaseQuantitysCostAndAnUpgradeSetsRightWhatWasPostedShort)
{
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(sql::initDataFolder(dir.path(), &error)) << error.toStdString();
    double start = 0, right = 0;
    {
        auto acc = open(dir.path());
        start = number(*acc, kValue);
        saveReturn(*acc, kBoxReturn, "XT-BOX", true);
        saveReturn(*acc, kCanReturn, "XT-CAN", false);
        sql::postTouchedBills(acc->handle(), QString());
        // Each return brings back 24 cans at 1.8917: 45.40.
        EXPECT_NEAR(number(*acc, kStep, {db::Variant(kBoxReturn)}), 45.40, 0.005);
        EXPECT_NEAR(number(*acc, kStep, {db::Variant(kCanReturn)}), 45.40, 0.005);
        right = number(*acc, kValue);
        EXPECT_NEAR(right - start, 90.80, 0.005);

        // As the earlier posting left the box: one can's cost for the box,
        // the stock 43.51 short and its average lower.
        acc->execNative(QStringLiteral("UPDATE lark_posting SET Amount = 1.89 WHERE Kind = 'I' AND BillGuid = ?"), {kBoxReturn});
        acc->execNative(QStringLiteral("UPDATE Inventory SET J_KCJE = round(J_KCJE - 43.51, 2) "
                                       "WHERE Ckbh = 'CK01' AND Hpbh = 'HP003' AND Scpc = ''"));
        acc->execNative(QStringLiteral("UPDATE Inventory SET Cost_Price = round(J_KCJE * 1.0 / S_KCSL, 4) "
                                       "WHERE Ckbh = 'CK01' AND Hpbh = 'HP003' AND Scpc = ''"));
        acc->execNative(QStringLiteral("DROP TABLE lark_return_costs"));
        ASSERT_NEAR(number(*acc, kValue), right - 43.51, 0.005);
    }
    ASSERT_TRUE(sql::initDataFolder(dir.path(), &error)) << error.toStdString();
    auto acc = open(dir.path());
    EXPECT_NEAR(number(*acc, kValue), right, 0.005);
    EXPECT_NEAR(number(*acc, kCost), right / number(*acc, QStringLiteral("SELECT S_KCSL FROM Inventory WHERE Ckbh = 'CK01' "
                                                                        "AND Hpbh = 'HP003' AND Scpc = ''")),
                0.0001);
    EXPECT_NEAR(number(*acc, kStep, {db::Variant(kBoxReturn)}), 45.40, 0.005);
    EXPECT_NEAR(number(*acc, kStep, {db::Variant(kCanReturn)}), 45.40, 0.005);
    EXPECT_EQ(number(*acc, QStringLiteral("SELECT count(*) FROM lark_touched_bills")), 0);

    // Once only: a later upgrade leaves the stock as it is.
    acc->execNative(QStringLiteral("UPDATE Inventory SET J_KCJE = round(J_KCJE + 1, 2) WHERE Ckbh = 'CK01' AND Hpbh = 'HP003' "
                                   "AND Scpc = ''"));
    acc.reset();
    ASSERT_TRUE(sql::initDataFolder(dir.path(), &error)) << error.toStdString();
    acc = open(dir.path());
    EXPECT_NEAR(number(*acc, kValue), right + 1, 0.005);
}
