#pragma once

#include <QString>
#include <QTime>

#include <optional>

class TQmBillBase;

// The time-window promotion or special price of a goods unit, as the tills'
// receipts and the sales deliveries take it into a line.
namespace promotion {

// The bills a promotion serves (its FRange; 9 serves both).
enum class Range { Till = 0, Sales = 1 };

// A promotion with a time window holds from its begin (inclusive) to its end
// (exclusive), the dates ignored.
bool InTimeWindow(const QTime &now, const QTime &begin, const QTime &end);

// The active promotion or special price of a goods unit in a warehouse.
struct Special {
    bool isSpecial = false;
    double hpDiscount = 0;
    double dj = 0;
    double promote = 0;
};
// Asks the server ("GetActiveSpecial"): its dates, weekdays, warehouses and
// range; the time window is tested here against the server's clock. Nothing
// when no promotion holds now.
std::optional<Special> ActiveSpecial(const QString &ckbh, const QString &hpbh, const QString &unit, Range range);
// The command ActiveSpecial sends for the range.
QString ActiveSpecialCommand(Range range);

// How a line takes a special. The delivery always takes the promotion's
// discount (0 for a plain promotion price); the return keeps a discount
// the line already has.
enum class DiscountRule { Always, WhenLineHasNone };
// Writes the special into the current line of Bill (IsSpecial, IsPromote,
// D_DJ, ZK).
void TakeSpecial(TQmBillBase &bill, const Special &s, DiscountRule rule);
// The promotion or special price of the current line's goods, unit and
// warehouse, unless the header keeps the bill out of promotions (StopProm).
void TakeActiveSpecial(TQmBillBase &bill, DiscountRule rule, Range range);

}  // namespace promotion
