// The purchase bills' and the returns' rules without a window, as tables of cases.
#include "trade/PurchaseRules.h"

#include <gtest/gtest.h>

namespace {

// Leaving out the hour and minute gives midnight, so the due dates below written without a time
// expect exactly 00:00.
QDateTime at(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

TEST(PurchaseRules, DueDateFollowsTheSuppliersTerms)
{
    // With type 2, day counts months to move on and date picks the day of that month: 32 gives the
    // month's last day, 0 the first. From 15 March, date 20 stays in March, but date 10 has passed
    // and moves to 10 April. With type 1, day is added to the bill as days and the time survives.
    // Type 0 returns the bill's own time, whatever the other two hold.
    const struct {
        const char *name;
        QDateTime bill;
        int type, day, date;
        QDateTime due;
    } cases[] = {
        {"month's end", at(2026, 3, 15), 2, 0, 32, at(2026, 3, 31)},
        {"day 10 passed: next month", at(2026, 3, 15), 2, 0, 10, at(2026, 4, 10)},
        {"day 20 still ahead", at(2026, 3, 15), 2, 0, 20, at(2026, 3, 20)},
        {"two months on, day 0 is the first", at(2026, 3, 15), 2, 2, 0, at(2026, 5, 1)},
        {"days after the bill keep its time", at(2026, 1, 1, 14, 20), 1, 30, 0, at(2026, 1, 31, 14, 20)},
        {"no terms", at(2026, 1, 1, 9), 0, 30, 5, at(2026, 1, 1, 9)},
    };
    for (const auto &c : cases) {
        const std::optional<QDateTime> due = jh::DueDate(c.bill, c.type, c.day, c.date);
        // Stops the test before the optional is dereferenced while empty.
        ASSERT_TRUE(due.has_value()) << c.name;
        EXPECT_EQ(*due, c.due) << c.name;
    }
    // April has no 31st.
    EXPECT_FALSE(jh::DueDate(at(2026, 4, 15), 2, 0, 31).has_value());
}

TEST(PurchaseRules, PriceWarningListsSalesThenRetailThenPromotion)
{
    // The last sales price is the third argument and the retail price the second, yet the sales
    // line comes first in the text. The promotion price of 0 adds no line, although 12 is above
    // it.
    EXPECT_EQ(jh::PriceWarning(12, 10, 11, 0),
              QStringLiteral("注意:进货价大于最近销售价!11\r\n注意:进货价大于零售价!10\r\n"));
    EXPECT_EQ(jh::PriceWarning(9, 10, 11, 0), QString());
    EXPECT_EQ(jh::PriceWarning(12, 0, 0, 11.5), QStringLiteral("注意:进货价大于最近促销价!11.5\r\n"));
}

TEST(PurchaseRules, MemoPriceIsTheNumberAfterTheFirstAt)
{
    EXPECT_EQ(jh::MemoPrice(QStringLiteral("blue@12.5")), 12.5);
    // Nothing need stand before the @, and spaces around the number are accepted.
    EXPECT_EQ(jh::MemoPrice(QStringLiteral("@ 7 ")), 7.0);
    EXPECT_FALSE(jh::MemoPrice(QStringLiteral("a@b")).has_value());
    EXPECT_FALSE(jh::MemoPrice(QStringLiteral("no price")).has_value());
}

TEST(PurchaseRules, RefundTypeDecidesWhatCountsAsPaid)
{
    // The members of m are filled by position, so reordering the struct's fields would change what
    // the cases mean. An offset return stored as type 2 with 200 paid keeps 200, while one stored
    // as type 0 with 500 paid drops to 0 when it becomes type 2.
    const struct {
        const char *name;
        jh::RefundMoney m;
        double paid;
    } cases[] = {
        {"cash refund: all paid", {0, 500, false, std::nullopt, 0}, 500},
        {"new offset return: nothing paid", {2, 500, false, std::nullopt, 0}, 0},
        {"stored offset return keeps what it had", {2, 500, true, 2, 200}, 200},
        {"stored return changed to offset", {2, 500, true, 0, 500}, 0},
        {"to be offset later", {1, 500, true, 2, 200}, 200},
    };
    for (const auto &c : cases)
        EXPECT_EQ(jh::RefundPaid(c.m), c.paid) << c.name;
    // Stored type 2 gives way to 1, but stored type 1 stays even when 0 is passed.
    EXPECT_EQ(jh::RefundTypeAtSave(1, true, 2), 1);
    EXPECT_EQ(jh::RefundTypeAtSave(0, true, 1), 1);
    EXPECT_EQ(jh::RefundTypeAtSave(2, false, std::nullopt), 2);
}

TEST(PurchaseRules, UnlinkedCheckModes)
{
    EXPECT_EQ(jh::UnlinkedCheckOf(-1), jh::UnlinkedCheck::None);
    EXPECT_EQ(jh::UnlinkedCheckOf(0), jh::UnlinkedCheck::None);
    EXPECT_EQ(jh::UnlinkedCheckOf(1), jh::UnlinkedCheck::Refuse);
    EXPECT_EQ(jh::UnlinkedCheckOf(2), jh::UnlinkedCheck::AskEach);
    EXPECT_EQ(jh::UnlinkedCheckOf(3), jh::UnlinkedCheck::AskOnce);
    // A mode outside the known range still asks; only -1 and 0 turn the check off.
    EXPECT_EQ(jh::UnlinkedCheckOf(7), jh::UnlinkedCheck::AskEach);
}

TEST(PurchaseRules, TaxRateShowsTheTypeAndTheRate)
{
    // The number and dot before the type's name are dropped; a rate of 0 leaves out the percentage
    // as well.
    EXPECT_EQ(jh::TaxRateDisplay(QStringLiteral("3.价外计税"), 17, false), QStringLiteral("价外计税17%"));
    EXPECT_EQ(jh::TaxRateDisplay(QStringLiteral("1.收据"), 0, false), QStringLiteral("收据"));
}

TEST(SalesReturnRules, ReturnLimitCountsThisBillOnce)
{
    // One object is changed step by step, so each expectation depends on the assignments above it.
    // First the bill's saved 100 is taken out and its current 150 put in: 300 - 100 + 150 = 350.
    xsth::ReturnLimit l;
    l.jeback = 1000;
    l.jeth = 300;
    l.countCurrent = true;
    l.savedJehssum = 100;
    l.currentJehssum = 150;
    EXPECT_EQ(xsth::ReturnLimitText(l), QStringLiteral("最大退货额:1000  已经退货额:350.00\r\r"));
    // The bill's own amounts no longer count, which leaves the plain 300.
    l.isWaster = true;
    EXPECT_EQ(xsth::ReturnLimitText(l), QStringLiteral("最大退货额:1000  已经退货额:300.00\r\r"));
    l.jeback = 0;
    EXPECT_EQ(xsth::ReturnLimitText(l), QString());
    // A missing limit gives the same empty text as a limit of 0.
    l.jeback.reset();
    EXPECT_EQ(xsth::ReturnLimitText(l), QString());
}

TEST(SalesReturnRules, BackDateReasons)
{
    // A fixed day keeps the results independent of the clock; sold falls on 5 November 2026.
    const QDate today(2026, 12, 15);
    const QDate sold = today.addDays(-40);
    // The goods' limit replaces the account's only when limitType is 1: 40 days exceed 30 but not
    // 60. A passed return date and an overdue sale each add a reason, so both together give 2.
    const struct {
        const char *name;
        std::optional<QDate> backDate;
        std::optional<QDate> lastSale;
        int accountLimit, limitType, goodsLimit;
        size_t reasons;
    } cases[] = {
        {"account limit 30, sold 40 days ago", std::nullopt, sold, 30, 0, 0, 1},
        {"the goods' own 60 days", std::nullopt, sold, 30, 1, 60, 0},
        {"own limit ignored without the option", std::nullopt, sold, 30, 0, 60, 1},
        {"never sold: only the goods' date", QDate(2026, 12, 1), std::nullopt, 30, 0, 0, 1},
        {"no return date never warns", std::nullopt, std::nullopt, 30, 0, 0, 0},
        {"the empty date never warns", QDate(1900, 1, 1), std::nullopt, 0, 0, 0, 0},
        {"both", QDate(2026, 12, 1), sold, 30, 0, 0, 2},
    };
    for (const auto &c : cases) {
        const int limit = xsth::BackDateLimitDays(c.accountLimit, c.limitType, c.goodsLimit);
        EXPECT_EQ(xsth::BackDateReasons(today, c.backDate, QStringLiteral("饮料"), c.lastSale, limit).size(), c.reasons) << c.name;
    }
    const auto r = xsth::BackDateReasons(today, std::nullopt, QString(), sold, 30);
    ASSERT_EQ(r.size(), 1u);
    // The reason carries the last day allowed, 5 December 2026, not the day of the sale.
    EXPECT_EQ(r[0].second, sold.addDays(30));
}

}  // namespace
