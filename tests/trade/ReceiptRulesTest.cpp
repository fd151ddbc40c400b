// What a receipt settles of a partner's open items, oldest first, and what a
// line leaves open on its item.
#include "trade/ReceiptRules.h"

#include <gtest/gtest.h>

using namespace pay;

namespace {

// Checks three calculations of a receipt against worked figures, with no server or window: how a
// total is spread over open items, what one line leaves open on its item, and what is left as cash
// after two offsets. The first two tests run a table of cases, each under SCOPED_TRACE so that a
// failure names its case.
struct AllocationCase {
    const char *name;
    std::vector<OpenItem> items;  // oldest first
    double total;
    double already;
    std::vector<double> lines;    // J_FKJE of the lines added, in order
};

// The one amount fills both of the last two members of OpenItem, so a case states a single figure.
OpenItem item(double open, int billType = 1)
{
    return OpenItem{QString(), billType, open, open};
}

}  // namespace

TEST(ReceiptRules, AllocatesOldestFirst)
{
    // A total of 0 means no limit. With 70 of 100 already in lines, 30 is left, so the item of 60
    // gets 30 and the next gets no line. A negative item adds to what is left: 100 less -20 is
    // 120, enough for 60 and 50 whole. Kind 51 is never split: 80 is taken against a total of 50,
    // and then nothing is left for the 60.
    const AllocationCase cases[] = {
        {"a total of 100 over 60, 50, 30 stops after the second", {item(60), item(50), item(30)}, 100, 0, {60, 40}},
        {"a total of 0 settles every item in full", {item(60), item(50), item(30)}, 0, 0, {60, 50, 30}},
        {"a total reached exactly stops on that item", {item(60), item(40), item(30)}, 100, 0, {60, 40}},
        {"the lines already there count against the total", {item(60), item(50)}, 100, 70, {30}},
        {"lines that cover the total leave nothing to load", {item(60)}, 100, 100, {}},
        {"a negative item is settled whole", {item(-20), item(60), item(50)}, 100, 0, {-20, 60, 50}},
        {"an item of kind 51 is settled whole", {item(80, 51), item(60)}, 50, 0, {80}},
        {"cents survive the split", {item(33.33), item(33.33), item(33.34)}, 50.01, 0, {33.33, 16.68}},
        {"a total above everything open settles all", {item(10), item(20)}, 100, 0, {10, 20}},
    };
    for (const AllocationCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Allocation> got = allocateOldestFirst(c.items, c.total, c.already);
        // Stops here on a different count, because the loop reads c.lines at each index of the
        // result.
        ASSERT_EQ(got.size(), c.lines.size());
        for (size_t i = 0; i < got.size(); ++i) {
            // The allocation names its item by index in the input; no case skips an item, so line
            // i belongs to item i.
            EXPECT_EQ(got[i].item, i);
            EXPECT_DOUBLE_EQ(got[i].amount, c.lines[i]);
        }
    }
}

TEST(ReceiptRules, LineSettlesNoMoreThanItsItem)
{
    struct Case {
        const char *name;
        LineSettlement line;
        std::optional<double> open;  // J_JEWF after the line; none: refused
    };
    // Returns use up the item too: 30 + 71 is 101, over 100, so it is refused. The advance leaves
    // 100 - 20 - 50 = 30, or 50 without its term. For a negative item the limit is mirrored: -31
    // goes past -30.
    const Case cases[] = {
        {"part of an item", {.total = 100, .settle = 40}, 60},
        {"the rest of a partly settled item", {.total = 100, .settledBefore = 40, .settle = 60}, 0},
        {"more than is open", {.total = 100, .settledBefore = 40, .settle = 61}, std::nullopt},
        {"a discount writes off the rest", {.total = 100, .settle = 90, .discount = 10}, 0},
        {"returns count as settled", {.total = 100, .returned = 30, .settle = 71}, std::nullopt},
        {"the advance offset reduces what is open", {.total = 100, .advanceDec = 20, .settle = 50}, 30},
        {"the supplier side has no advance term", {.total = 100, .advanceDec = 20, .settle = 50, .advanceTerm = false}, 50},
        {"a negative item down to its total", {.total = -30, .settle = -30}, 0},
        {"a negative item past its total", {.total = -30, .settle = -31}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<LineFigures> got = settleLine(c.line);
        ASSERT_EQ(got.has_value(), c.open.has_value());
        if (got)
            EXPECT_DOUBLE_EQ(got->open, *c.open);
    }
}

TEST(ReceiptRules, CashIsWhatTheOffsetsLeave)
{
    EXPECT_DOUBLE_EQ(cashPart(100, 30, 0), 70);
    EXPECT_DOUBLE_EQ(cashPart(100, 30, 20), 50);
    // One offset larger than the sum stops at 0, not -10, while a negative sum comes back
    // unchanged, whatever the offset below.
    EXPECT_DOUBLE_EQ(cashPart(20, 30, 0), 0);
    EXPECT_DOUBLE_EQ(cashPart(-20, 0, 0), -20);
    EXPECT_DOUBLE_EQ(cashPart(-20, 10, 0), -20);
    // Both offsets together may pass the lines' sum: the cash goes negative.
    EXPECT_DOUBLE_EQ(cashPart(100, 80, 50), -30);
}
