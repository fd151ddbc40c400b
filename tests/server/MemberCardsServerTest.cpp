// Stored value is money the store owes its members: against the real larksrv
// every top-up, gift, points change and spend on a sales delivery moves the
// card's balance exactly once, a refused one moves nothing, and two tills on
// one card at the same moment both count (or, for the last of a balance, only
// one of them takes it).
#include "MemberCardsSuite.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace {

using namespace membertest;

// Issue (a card of the run), top up with a gift, change points, spend on a
// delivery, void it, save it again changed, delete it: after every step the
// balance is the opening plus what was paid in and given, less what was
// spent, and the points follow.
TEST_F(MemberCards, TopUpsGiftsPointsAndSpendingBalanceToTheCent)
{
    const auto ch = till();
    ASSERT_EQ(run(*ch, QStringLiteral("INSERT INTO Khdan (ItemBh, Itemmc, ItemType, VIPType, J_VIPQC, J_VIPJE) "
                                      "VALUES ('M7001', '测试会员', 8, '普通卡', 20, 20)")),
              QString());
    struct Step
    {
        const char *what;
        std::function<QString()> act;
        Card after;
    };
    const Step steps[] = {
        {"top-up 100.10 with a gift of 15", [&] { return topUp(*ch, QStringLiteral("M7001"), 100.10, 15, 0); },
         {135.10, 0, 20, 100.10, 15, 0}},
        {"points +7", [&] { return topUp(*ch, QStringLiteral("M7001"), 0, 0, 7); }, {135.10, 7, 20, 100.10, 15, 0}},
        {"a delivery pays 80.05 and earns 8",
         [&] { return spend(*ch, QStringLiteral("XSM7001"), QStringLiteral("M7001"), 80.05, 8); },
         {55.05, 15, 20, 100.10, 15, 80.05}},
        {"the delivery voided",
         [&] { return run(*ch, QStringLiteral("UPDATE XS SET UserVoid = 'SYSTEM' WHERE BillNo = 'XSM7001'")); },
         {135.10, 7, 20, 100.10, 15, 0}},
        {"saved again with 30.30",
         [&] { return run(*ch, QStringLiteral("UPDATE XS SET UserVoid = '', J_FkVIP = 30.30 WHERE BillNo = 'XSM7001'")); },
         {104.80, 15, 20, 100.10, 15, 30.30}},
        {"a draft moves nothing",
         [&] { return run(*ch, QStringLiteral("UPDATE XS SET ISOK = 0 WHERE BillNo = 'XSM7001'")); },
         {135.10, 7, 20, 100.10, 15, 0}},
        {"posted and deleted",
         [&] {
             const QString posted = run(*ch, QStringLiteral("UPDATE XS SET ISOK = 1 WHERE BillNo = 'XSM7001'"));
             return posted.isEmpty() ? run(*ch, QStringLiteral("DELETE FROM XS WHERE BillNo = 'XSM7001'")) : posted;
         },
         {135.10, 7, 20, 100.10, 15, 0}},
        {"points -5", [&] { return topUp(*ch, QStringLiteral("M7001"), 0, 0, -5); }, {135.10, 2, 20, 100.10, 15, 0}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        ASSERT_EQ(s.act(), QString());
        const Card now = card(QStringLiteral("M7001"));
        EXPECT_EQ(now, s.after) << now.balance << " / " << now.points;
        EXPECT_NEAR(now.balance, now.opening + now.added + now.gifts - now.spent, 0.001);
    }
}

// Each refusal leaves the card and its transactions as they were.
TEST_F(MemberCards, ARefusedTopUpOrSpendChangesNothing)
{
    const auto ch = till();
    ASSERT_EQ(run(*ch, QStringLiteral("INSERT INTO Khdan (ItemBh, Itemmc, ItemType, VIPType, J_VIPQC, J_VIPJE, StopUse) "
                                      "VALUES ('M7002', '停用会员', 8, '普通卡', 50, 50, 1)")),
              QString());
    ASSERT_EQ(run(*ch, QStringLiteral("INSERT INTO QmAccountOption (OptionName, zdrbh, OptionValue) VALUES ('VipSaveMax', '', '500')")),
              QString());
    struct Refusal
    {
        const char *card;
        std::function<QString()> act;
        const char *message;
    };
    const Refusal refusals[] = {
        {"V0003", [&] { return topUp(*ch, QStringLiteral("V0003"), 500.01, 0, 0); }, "单次充值金额超过上限"},
        {"V0003", [&] { return topUp(*ch, QStringLiteral("NOSUCHCARD"), 10, 0, 0); }, "会员卡号不存在"},
        {"M7002", [&] { return topUp(*ch, QStringLiteral("M7002"), 10, 0, 0); }, "停用"},
        {"V0003", [&] { return spend(*ch, QStringLiteral("XSM7002"), QStringLiteral("V0003"), 99999, 0); }, "储值余额不足"},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.message);
        const QString no = QLatin1String(r.card);
        const Card before = card(no);
        const int rows = transactions(no);
        EXPECT_TRUE(r.act().contains(QString::fromUtf8(r.message)));
        EXPECT_EQ(card(no), before);
        EXPECT_EQ(transactions(no), rows);
    }
    EXPECT_TRUE(read(QStringLiteral("SELECT 1 FROM XS WHERE BillNo = 'XSM7002'")).rows.empty());
    EXPECT_EQ(topUp(*ch, QStringLiteral("V0003"), 500, 0, 0), QString());
    run(*ch, QStringLiteral("DELETE FROM QmAccountOption WHERE OptionName = 'VipSaveMax'"));
}

// Two tills top one card up at the same moment: every top-up counts.
TEST_F(MemberCards, TwoTillsToppingUpOneCardAtOnceBothCount)
{
    const Card before = card(QStringLiteral("V0002"));
    constexpr int kEach = 15;
    std::atomic<int> refused{0};
    auto work = [&] {
        const auto ch = till();
        for (int i = 0; i < kEach; ++i)
            if (!topUp(*ch, QStringLiteral("V0002"), 1.01, 0.02, 1).isEmpty())
                ++refused;
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(refused, 0);
    const Card after = card(QStringLiteral("V0002"));
    EXPECT_NEAR(after.balance - before.balance, 2 * kEach * 1.03, 0.001);
    EXPECT_NEAR(after.points - before.points, 2 * kEach, 0.001);
}

// The last of a balance: two tills spend more than half of it at once; one
// delivery is taken, the other refused, and the card never goes below zero.
TEST_F(MemberCards, TheLastOfABalanceIsSpentOnlyOnce)
{
    const auto setUp = till();
    ASSERT_EQ(run(*setUp, QStringLiteral("INSERT INTO Khdan (ItemBh, Itemmc, ItemType, VIPType, J_VIPQC, J_VIPJE) "
                                         "VALUES ('M7003', '余额会员', 8, '普通卡', 100, 100)")),
              QString());
    std::atomic<int> taken{0};
    auto work = [&](const QString &bill) {
        const auto ch = till();
        if (spend(*ch, bill, QStringLiteral("M7003"), 60, 0).isEmpty())
            ++taken;
    };
    std::thread a(work, QStringLiteral("XSM7003A")), b(work, QStringLiteral("XSM7003B"));
    a.join();
    b.join();
    EXPECT_EQ(taken, 1);
    EXPECT_NEAR(card(QStringLiteral("M7003")).balance, 40, 0.001);
}

}  // namespace

namespace {

// A coupon a sale's line takes is used while the sale stands; two tills
// taking one coupon at the same moment: one sale is saved, the other refused;
// voiding the sale gives the coupon back.
TEST_F(MemberCards, ACouponIsTakenByOneSaleOnly)
{
    const auto setUp = till();
    ASSERT_EQ(run(*setUp, QStringLiteral("INSERT INTO QmCoupon (CouponNo, CouponCode, CouponType, Hpbh, HpUnitName, CouponAmt, StopUse) "
                                         "VALUES ('C9001', 'C900112345678', 1, 'HP001', '瓶', 1, 5)")),
              QString());
    auto sale = [](ClientChannel &ch, const QString &bill) {
        const QString guid = QUuid::createUuid().toString().toUpper();
        const QString header = run(ch,
                                   QStringLiteral("INSERT INTO XS (BillNo, NDate, ItemBh, Ckbh, ISOK, zdrbh, IdenGuid) "
                                                  "VALUES (:P1, GetDate(), 'K001', 'CK01', 1, 'SYSTEM', :P2)"),
                                   {text(bill), text(guid)});
        if (!header.isEmpty())
            return header;
        return run(ch,
                   QStringLiteral("INSERT INTO XSMx (BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, S_SL, S_SLUnit, ShopDisID) "
                                  "VALUES (:P1, 'HP001', '瓶', 1, 'CK01', 1, 1, 'C9001')"),
                   {text(guid)});
    };
    std::atomic<int> taken{0};
    QStringList refusals;
    std::mutex lock;
    auto work = [&](const QString &bill) {
        const auto ch = till();
        const QString refused = sale(*ch, bill);
        if (refused.isEmpty())
            ++taken;
        const std::lock_guard<std::mutex> guard(lock);
        refusals << refused;
    };
    std::thread a(work, QStringLiteral("XSC9001A")), b(work, QStringLiteral("XSC9001B"));
    a.join();
    b.join();
    EXPECT_EQ(taken, 1) << refusals.join(u'|').toStdString();
    EXPECT_TRUE(refusals.join(u'|').contains(QStringLiteral("C900112345678已经使用"))) << refusals.join(u'|').toStdString();
    auto state = [] {
        return read(QStringLiteral("SELECT StopUse FROM QmCoupon WHERE CouponNo = 'C9001'")).rows[0][0].toInt();
    };
    EXPECT_EQ(state(), 6);
    ASSERT_EQ(run(*setUp, QStringLiteral("UPDATE XS SET UserVoid = 'SYSTEM' WHERE BillNo LIKE 'XSC9001%'")), QString());
    EXPECT_EQ(state(), 5);
}

}  // namespace
