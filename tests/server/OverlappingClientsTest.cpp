// Clients of the real larksrv doing the same thing at the same moment, each
// on a connection of its own: tills spending one member card, using one
// coupon; clerks delivering the last units of one goods, posting receipts
// and deliveries of it, auditing one bill, writing off one sale, numbering
// bills of kinds that share a series. Every client has logged in before the
// calls, and all wait at one barrier, so that the calls overlap at the
// server. What is stored afterwards is what the same calls give one after
// another: a refusal is the system's own message, and no update is lost.
#include "ClientsAtOnce.h"
#include "PostingFirm.h"

#include <cmath>

using namespace postingtest;
using namespace larktest::atonce;

namespace {

class OverlappingClients : public PostingSuite {
protected:
    void SetUp() override { admin = std::make_unique<BillClient>(port); }

    // A member card of its own with a balance and points.
    void issueCard(const QString &no, double balance, double points)
    {
        admin->execute(QStringLiteral("INSERT INTO Khdan (ItemBh, Itemmc, ItemType, VIPType, J_VIPQC, J_VIPJE, JFQC, JFSum) "
                                      "VALUES ('%1', '会员%1', 8, '普通卡', %2, %2, %3, %3)")
                           .arg(no)
                           .arg(balance)
                           .arg(points));
    }
    // A goods of its own, and what a test reads of its stock row in CK01.
    void addGoods(const QString &hpbh)
    {
        admin->execute(QStringLiteral("INSERT INTO Hpdan (Hpbh, Hpmc, HpUnit) VALUES ('%1', '货品%1', '个')").arg(hpbh));
    }
    struct Stock {
        double qty = 0, value = 0, cost = 0;
    };
    Stock stockOf(const QString &hpbh)
    {
        const db::DataPacket p = admin->select(
            QStringLiteral("SELECT coalesce(sum(S_KCSL), 0), coalesce(sum(J_KCJE), 0), max(Cost_Price) FROM Inventory "
                           "WHERE Ckbh = 'CK01' AND Hpbh = '%1'")
                .arg(hpbh));
        return {p.rows[0][0].toDouble(), p.rows[0][1].toDouble(), p.rows[0][2].toDouble()};
    }

    std::unique_ptr<BillClient> admin;
};

// A till's receipt paid from a member card, using points.
Bill memberSale(const QString &card, double stored, double points)
{
    return newBill("BillPOSPS", "PS", {{"Ckbh", "CK01"}, {"ItemBh", card}, {"J_FkVIP", stored}, {"JFDec", points}});
}

TEST_F(OverlappingClients, TheLastOfACardsBalanceIsSpentOnce)
{
    issueCard(QStringLiteral("M8101"), 100, 0);
    Clients tills = clients(port, 4);
    const QStringList refusals = atOnce(tills, [](BillClient &c, int) {
        Bill b = memberSale(QStringLiteral("M8101"), 60, 0);
        c.save(b);
    });
    EXPECT_EQ(done(refusals), 1) << refusals.join(u'|').toStdString();
    expectRefusedWith(refusals, QStringLiteral("会员卡M8101储值余额不足"));
    EXPECT_NEAR(admin->number(QStringLiteral("SELECT J_VIPJE FROM Khdan WHERE ItemBh = 'M8101'")), 40, 0.001);
    EXPECT_NEAR(admin->number(QStringLiteral("SELECT J_VIPDec FROM Khdan WHERE ItemBh = 'M8101'")), 60, 0.001);
}

// Half the tills spend stored value and points on one card while the other
// half top it up, round after round: every spend, point and top-up counts.
TEST_F(OverlappingClients, EverySpendTopUpAndPointUseOfACardCounts)
{
    issueCard(QStringLiteral("M8102"), 200, 100);
    constexpr int kTills = 6, kRounds = 5, kEach = kTills / 2 * kRounds;
    Clients tills = clients(port, kTills);
    for (int round = 0; round < kRounds; ++round) {
        const QStringList refusals = atOnce(tills, [](BillClient &c, int i) {
            if (i % 2) {
                c.execute(QStringLiteral("INSERT INTO KHVIPSave (CardNo, AccName, zdrbh, J_JESave, J_Gift, JFAdj) "
                                         "VALUES ('M8102', '现金', 'SYSTEM', 2, 0.5, 1)"));
                return;
            }
            Bill b = memberSale(QStringLiteral("M8102"), 1.25, 2);
            c.save(b);
        });
        ASSERT_EQ(done(refusals), kTills) << refusals.join(u'|').toStdString();
    }
    const db::DataPacket card = admin->select(
        QStringLiteral("SELECT J_VIPJE, J_VIPDec, J_VIPAdd, J_VIPGift, JFSum, JFDec FROM Khdan WHERE ItemBh = 'M8102'"));
    const std::vector<double> expected{200 - kEach * 1.25 + kEach * 2.5, kEach * 1.25, kEach * 2.0, kEach * 0.5,
                                       100 - kEach * 2.0 + kEach, kEach * 2.0};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(card.rows[0][i].toDouble(), expected[i], 0.001) << card.fields[qsizetype(i)].name.toStdString();
}

TEST_F(OverlappingClients, ACouponIsUsedByOneSaleOnly)
{
    admin->execute(QStringLiteral("INSERT INTO QmCoupon (CouponNo, CouponCode, CouponType, Hpbh, HpUnitName, CouponAmt, StopUse) "
                                  "VALUES ('C8101', 'C810112345678', 1, 'TP01', '个', 1, 5)"));
    // Tills' receipts and back-office deliveries alike.
    Clients tills = clients(port, 6);
    const QStringList refusals = atOnce(tills, [](BillClient &c, int i) {
        Bill b = i % 2 ? newBill("BillPOSPS", "PS", {{"Ckbh", "CK01"}}) : sale();
        b.line(goods("TP01", 1, 15, {{"ShopDisID", "C8101"}}));
        c.save(b);
    });
    EXPECT_EQ(done(refusals), 1) << refusals.join(u'|').toStdString();
    expectRefusedWith(refusals, QStringLiteral("C810112345678已经使用！"));
    EXPECT_EQ(admin->number(QStringLiteral("SELECT StopUse FROM QmCoupon WHERE CouponNo = 'C8101'")), 6);
    EXPECT_EQ(admin->number(QStringLiteral("SELECT (SELECT count(*) FROM XSMx WHERE ShopDisID = 'C8101') + "
                                           "(SELECT count(*) FROM PSMx WHERE ShopDisID = 'C8101')")),
              1);
}

TEST_F(OverlappingClients, TheLastUnitsGoToOneClerkWhereStockMayNotGoBelowZero)
{
    addGoods(QStringLiteral("TQ01"));
    Bill in = receipt();
    in.line(goods("TQ01", 5, 10));
    admin->save(in);
    admin->execute(QStringLiteral("DELETE FROM QmAccountOption WHERE OptionName = 'AllowMinusStock'"));
    Clients clerks = clients(port, 4, QStringLiteral("0001"));
    const QStringList refusals = atOnce(clerks, [](BillClient &c, int) {
        Bill b = sale();
        b.line(goods("TQ01", 3, 15));
        c.save(b);
    });
    EXPECT_EQ(done(refusals), 1) << refusals.join(u'|').toStdString();
    expectRefusedWith(refusals, QStringLiteral("货品TQ01在仓库CK01的库存不足"));
    const Stock s = stockOf(QStringLiteral("TQ01"));
    EXPECT_NEAR(s.qty, 2, 1e-9);
    EXPECT_NEAR(s.value, 20, 0.001);
}

// Receipts at prices of their own, then deliveries, by many clerks at once:
// the kept quantity, value and moving-average cost are those of the same
// bills saved one after another on a second goods.
TEST_F(OverlappingClients, KeptStockIsTheSumOfTheBillsSavedAtOnce)
{
    addGoods(QStringLiteral("TQ02"));
    addGoods(QStringLiteral("TQ03"));
    constexpr int kClerks = 6, kRounds = 4;
    auto receiptOf = [](const char *hpbh, int clerk, int round) {
        Bill b = receipt();
        b.line(goods(hpbh, clerk + 1, 10 + clerk * 0.37 + round * 1.11));
        return b;
    };
    auto deliveryOf = [](const char *hpbh, int clerk) {
        Bill b = sale();
        b.line(goods(hpbh, 1 + clerk % 3, 15));
        return b;
    };
    Clients clerks = clients(port, kClerks);
    for (int round = 0; round < kRounds; ++round) {
        const QStringList refusals = atOnce(clerks, [&](BillClient &c, int i) {
            Bill b = receiptOf("TQ02", i, round);
            c.save(b);
        });
        ASSERT_EQ(done(refusals), kClerks) << refusals.join(u'|').toStdString();
        for (int i = 0; i < kClerks; ++i) {
            Bill b = receiptOf("TQ03", i, round);
            admin->save(b);
        }
    }
    for (int round = 0; round < kRounds; ++round) {
        const QStringList refusals = atOnce(clerks, [&](BillClient &c, int i) {
            Bill b = deliveryOf("TQ02", i);
            c.save(b);
        });
        ASSERT_EQ(done(refusals), kClerks) << refusals.join(u'|').toStdString();
        for (int i = 0; i < kClerks; ++i) {
            Bill b = deliveryOf("TQ03", i);
            admin->save(b);
        }
    }
    const Stock together = stockOf(QStringLiteral("TQ02")), inTurn = stockOf(QStringLiteral("TQ03"));
    EXPECT_NEAR(together.qty, inTurn.qty, 1e-9);
    EXPECT_NEAR(together.value, inTurn.value, 0.005);
    EXPECT_NEAR(together.cost, inTurn.cost, 0.00005);
    // What the receipts brought in, less what the deliveries took out at the
    // average the receipts left.
    double inQty = 0, inValue = 0;
    for (int round = 0; round < kRounds; ++round)
        for (int i = 0; i < kClerks; ++i) {
            inQty += i + 1;
            inValue += (i + 1) * (10 + i * 0.37 + round * 1.11);
        }
    const double outQty = kRounds * 12.0;
    EXPECT_NEAR(together.qty, inQty - outQty, 1e-9);
    EXPECT_NEAR(together.cost, inValue / inQty, 0.0001);
    EXPECT_NEAR(together.value, inValue * (inQty - outQty) / inQty, 0.05);
}

// A bill kind that posts once audited: clerks audit, un-audit and edit one
// receipt at once. One of them changes it, the others are told it changed,
// and the stock is what the bill as stored posts.
TEST_F(OverlappingClients, OneOfTheClerksChangingOneBillWinsAndTheBooksFollowIt)
{
    addGoods(QStringLiteral("TQ04"));
    setLevel(*admin, "BillJH", 1);
    Bill stored = receipt();
    stored.line(goods("TQ04", 7, 10));
    admin->save(stored);
    constexpr int kClerks = 4;
    Clients clerks = clients(port, kClerks);
    const QString changed = QStringLiteral("Record not found or changed by another user");
    // The stock and the supplier's open item are what the bill as stored
    // posts: its line while it is audited, nothing while it is not.
    auto expectBooksFollow = [&](bool audited) {
        const db::DataPacket now = admin->select(
            QStringLiteral("SELECT h.IsAuditing, l.S_SL, l.J_JEHS FROM JH h JOIN JHMx l ON l.BillGuid = h.IdenGuid "
                           "WHERE h.IdenGuid = '%1'")
                .arg(stored.guid));
        ASSERT_EQ(now.rows.size(), 1u);
        EXPECT_EQ(now.rows[0][0].toInt() != 0, audited);
        EXPECT_EQ(stockOf(QStringLiteral("TQ04")).qty, audited ? now.rows[0][1].toDouble() : 0.0);
        EXPECT_NEAR(admin->number(QStringLiteral("SELECT coalesce(sum(J_JEWF), 0) FROM Gysyfmx WHERE IdenGuid = '%1'")
                                      .arg(stored.guid)),
                    audited ? now.rows[0][2].toDouble() : 0.0, 0.001);
    };
    expectBooksFollow(false);

    QStringList refusals = atOnce(clerks, [&](BillClient &c, int) {
        Bill mine = stored;
        c.audit(mine);
    });
    EXPECT_EQ(done(refusals), 1) << refusals.join(u'|').toStdString();
    expectRefusedWith(refusals, changed);
    expectBooksFollow(true);

    stored.audited = true;
    refusals = atOnce(clerks, [&](BillClient &c, int) {
        Bill mine = stored;
        c.unaudit(mine);
    });
    EXPECT_EQ(done(refusals), 1) << refusals.join(u'|').toStdString();
    expectRefusedWith(refusals, changed);
    expectBooksFollow(false);

    // The browse page's audit by the server.
    refusals = atOnce(clerks, [&](BillClient &c, int) {
        c.call(QStringLiteral("QmDBSrv"), QStringLiteral("QmBillAuditing"),
               {{QStringLiteral("vBillGuid"), remote::Value::string(stored.guid)},
                {QStringLiteral("vTableList"), remote::Value::string(QStringLiteral("JH;JHMx"))},
                {QStringLiteral("vFormCaption"), remote::Value::string(QStringLiteral("采购入库单"))}});
    });
    EXPECT_EQ(done(refusals), 1) << refusals.join(u'|').toStdString();
    expectRefusedWith(refusals, QStringLiteral("已经审核"));
    expectBooksFollow(true);

    // Un-audited by one while the others change its line.
    const QString line = stored.lastLine();
    refusals = atOnce(clerks, [&](BillClient &c, int i) {
        Bill mine = stored;
        if (i == 0)
            c.unaudit(mine);
        else
            c.edit(mine, QStringLiteral("JHMx"), line,
                   {{"S_SLUnit", 7.0 + i}, {"S_SL", 7.0 + i}, {"J_JE", (7.0 + i) * 10}, {"J_JEZK", (7.0 + i) * 10},
                    {"J_JEHS", (7.0 + i) * 10}});
    });
    // The un-audit and one of the edits, which touch rows of their own.
    EXPECT_EQ(done(refusals), 2) << refusals.join(u'|').toStdString();
    expectRefusedWith(refusals, changed);
    expectBooksFollow(false);
    setLevel(*admin, "BillJH", 0);
}

// Receipts writing off one delivery at once never settle more than it owes.
TEST_F(OverlappingClients, ReceiptsWritingOffOneSaleNeverTakeMoreThanItsAmount)
{
    Bill sold = newBill("BillXS", "XS", {{"Ckbh", "CK01"}, {"ItemBh", "TK01"}, {"J_JEHSSUM", 100.0}, {"J_JEWF", 100.0}});
    sold.line(goods("TP01", 10, 10));
    admin->save(sold);
    auto settle = [&](BillClient &c, double amount) {
        Bill b = newBill("BillXsPay", "XSSK",
                         {{"ItemBh", "TK01"}, {"AccName", "现金"}, {"NoType", 0}, {"J_FkJEPay", amount}});
        b.line({{"JHNOID", sold.guid}, {"NoType", 0}, {"J_FKJE", amount}});
        c.save(b);
    };
    auto settled = [&] {
        return admin->number(QStringLiteral("SELECT J_JEFK FROM Khysmx WHERE IdenGuid = '%1'").arg(sold.guid));
    };
    Clients clerks = clients(port, 4);
    QStringList refusals = atOnce(clerks, [&](BillClient &c, int) { settle(c, 60); });
    EXPECT_EQ(done(refusals), 1) << refusals.join(u'|').toStdString();
    expectRefusedWith(refusals, QStringLiteral("的结算金额超过了未结金额"));
    EXPECT_NEAR(settled(), 60, 0.001);
    refusals = atOnce(clerks, [&](BillClient &c, int) { settle(c, 10); });
    EXPECT_EQ(done(refusals), 4) << refusals.join(u'|').toStdString();
    EXPECT_NEAR(settled(), 100, 0.001);
    for (const char *table : {"Khysmx", "XS"})
        EXPECT_NEAR(admin->number(QStringLiteral("SELECT J_JEWF FROM %1 WHERE IdenGuid = '%2'").arg(QLatin1String(table), sold.guid)),
                    0, 0.001)
            << table;
}

// Deliveries whose windows passed a customer's credit limit or the day's
// quantity cap without asking, each within what was left when its clerk
// looked, saved at once: the save holds the window's check again, so one is
// saved and the other refused with nothing written, and the debt or the
// day's quantity stays within. A save that names no check (a delivery made
// from an order, an import, a client from before the check) is not held.
TEST_F(OverlappingClients, AWindowsCreditAndDayChecksHoldAgainstSavesAtOnce)
{
    admin->execute(QStringLiteral("INSERT INTO Khdan (ItemBh, Itemmc, ItemType, J_XYED) VALUES ('TK81', '限额客户', 5, 100)"));
    admin->execute(QStringLiteral("INSERT INTO Khdan (ItemBh, Itemmc, ItemType) VALUES ('TK82', '日限客户', 5)"));
    // The bills' day (newBill's date) as the window's query counts it; the
    // cap is counted first, from the day's quantity before the case.
    const QString dayQty = QStringLiteral("SELECT coalesce(sum(S_SLSUM), 0) FROM XS WHERE NDate >= '2026-12-14' AND NDate < '2026-12-15'");
    const double soldBefore = admin->number(dayQty);
    const QString cap = QString::number(soldBefore + 10);
    struct Case {
        const char *name;
        const char *customer;
        QString recheck;    // what the window passed: 6 units of 10 each
        QString figure;     // what the check holds
        double each;        // what one delivery adds to it
        double limit;       // the figure's room above its start
        QString refusal;
    };
    const std::vector<Case> cases = {
        {"day's cap", "TK82", QStringLiteral("day=2026-12-14;cap=%1;qty=6.0000").arg(cap), dayQty, 6, 10,
         QStringLiteral("本单数量超出今天允许销售的总数量:%1").arg(cap)},
        {"credit limit", "TK81", QStringLiteral("credit=60.00"),
         QStringLiteral("SELECT J_DueSUM FROM KhdanEx WHERE ItemBh = 'TK81'"), 60, 100,
         QStringLiteral("客户TK81合计应收:120.00 已达到欠款限额:100.00，本单未保存！")},
    };
    auto delivery = [](BillClient &c, const char *customer, const QString &recheck) {
        Bill b = newBill("BillXS", "XS", {{"Ckbh", "CK01"}, {"ItemBh", customer}, {"S_SLSUM", 6.0}});
        b.line(goods("TP01", 6, 10));
        b.recheck = recheck;
        c.save(b);
    };
    Clients clerks = clients(port, 2);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        const double start = admin->number(k.figure);
        const double bills = admin->number(QStringLiteral("SELECT count(*) FROM XS WHERE ItemBh = '%1'").arg(QLatin1String(k.customer)));
        const QStringList refusals = atOnce(clerks, [&](BillClient &c, int) { delivery(c, k.customer, k.recheck); });
        EXPECT_EQ(done(refusals), 1) << refusals.join(u'|').toStdString();
        expectRefusedWith(refusals, k.refusal);
        EXPECT_NEAR(admin->number(k.figure) - start, k.each, 0.001);
        EXPECT_LE(admin->number(k.figure) - start, k.limit);
        EXPECT_EQ(admin->number(QStringLiteral("SELECT count(*) FROM XS WHERE ItemBh = '%1'").arg(QLatin1String(k.customer))),
                  bills + 1);
        // The same save without the check goes past the limit.
        EXPECT_EQ(larktest::failureMessage([&] { delivery(*clerks.front(), k.customer, QString()); }), QString());
        EXPECT_GT(admin->number(k.figure) - start, k.limit);
    }
}

// Bill kinds that share a table and a prefix draw on one series: saved at
// once, every bill has a number of its own, and so has every till's receipt.
TEST_F(OverlappingClients, KindsSharingASeriesAndTillsNumberEachBillOnce)
{
    static const char *const kKinds[] = {"BillXS", "BillXSDepay", "BillXSDepure", "BillPSDepute"};
    constexpr int kClerks = 8, kRounds = 4;
    Clients clerks = clients(port, kClerks);
    for (int round = 0; round < kRounds; ++round) {
        const QStringList refusals = atOnce(clerks, [&](BillClient &c, int i) {
            if (i % 2 == 0) {
                Bill b = newBill(kKinds[(i / 2 + round) % 4], "XS", {{"Ckbh", "CK01"}, {"ItemBh", "TK01"}});
                b.line(goods("TP01", 1, 15));
                c.save(b);
            } else {
                Bill b = newBill("BillPOSPS", "PS", {{"Ckbh", "CK01"}, {"BZ_PS", "numbered"}});
                b.line(goods("TP01", 1, 15));
                c.save(b);
            }
        });
        ASSERT_EQ(done(refusals), kClerks) << refusals.join(u'|').toStdString();
    }
    for (const char *table : {"XS", "PS"})
        EXPECT_EQ(admin->number(QStringLiteral("SELECT count(*) FROM (SELECT BillNo FROM %1 GROUP BY BillNo HAVING count(*) > 1)")
                                    .arg(QLatin1String(table))),
                  0)
            << table;
    EXPECT_EQ(admin->number(QStringLiteral("SELECT count(*) FROM PS WHERE BZ_PS = 'numbered'")), kClerks / 2 * kRounds);
}

}  // namespace
