#pragma once

// The figures of a receipt or payment bill that do not depend on its window:
// how much of each open item a received amount settles, oldest first, and
// what a line that settles part of an item leaves open. The customer receipt
// and the supplier payment share them.

#include <QString>

#include <optional>
#include <vector>

namespace pay {

// An open item of the partner as the server lists it (oldest first).
struct OpenItem
{
    QString guid;
    int billType = 0;    // the item's kind; 51 is settled whole
    double total = 0;    // J_JEHSSUM
    double open = 0;     // J_JEWF
};

struct Allocation
{
    size_t item = 0;     // index into the items given
    double amount = 0;   // J_FKJE of the line
    bool whole = false;  // a negative item or kind 51: settled whole whatever the total
};

// The lines automatic loading adds for Items (those already on lines left
// out): Total is what the receipt settles ("合计结算"), Already what the
// existing lines settle. With a positive total the items are settled oldest
// first until it is reached, the last one in part; with none every item is
// settled in full. Amounts are rounded to Decimals.
std::vector<Allocation> allocateOldestFirst(const std::vector<OpenItem> &items, double total, double already,
                                            int decimals = 2);

// A line's settlement of its item: the item's settled amount and discount as
// they stood without this line (JEFK0 − FK0, LOS0 − LOSS0), what the line
// settles and writes off now, and the item's returned amount and advance
// offset. Without AdvanceTerm (the supplier payment) the advance offset does
// not reduce what is open.
struct LineSettlement
{
    double total = 0;        // J_JEHSSUM
    double returned = 0;     // J_JETH
    double advanceDec = 0;   // J_FkAdvanceDec
    double settledBefore = 0;
    double discountBefore = 0;
    double settle = 0;       // J_FKJE
    double discount = 0;     // J_FkLos
    bool advanceTerm = true;
};

struct LineFigures
{
    double settled = 0;      // J_JEFK
    double discounts = 0;    // J_JELosSUM
    double open = 0;         // J_JEWF
};

// The item's figures after the line, or nothing when the line would settle
// more than the item (past its total; for a negative item, below it).
std::optional<LineFigures> settleLine(const LineSettlement &line);

// The cash part of a receipt ("本次收款金额") from S, the lines' settled sum,
// and the advance and deposit offsets: what the offsets do not cover, never
// negative while S is not.
double cashPart(double linesSum, double advanceDec, double depositDec);

}  // namespace pay
