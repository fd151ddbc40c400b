#pragma once

#include "platform/db/DataPacket.h"
#include "server/store/StatementCache.h"

#include <QHash>
#include <QString>

#include <cmath>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace sql {

// The rows posting moves by quantity: stock with its value and moving-average
// cost, colour/size stock, and the executed quantities of linked lines. Every
// step is one of the posting rules' statements; the books differ in when the
// rows are written:
// - SqlBooks writes each step as it comes, one statement each;
// - MemoryBooks reads each row once, takes the steps with the same arithmetic
//   as those statements (SQLite's own rounding), and writes each row once at
//   the end: an un-post followed by a post that moves the rows back where
//   they were writes nothing but the rows that really change.

struct StockKey {
    QString ckbh, hpbh, scpc, scpc2;
    bool operator==(const StockKey &) const = default;
};
struct RagKey {
    QString ckbh, hpbh, color, size;
    bool operator==(const RagKey &) const = default;
};
// A line of an earlier bill and the quantity column this bill executes on it.
struct LinkKey {
    QString table, column, guid;
    bool operator==(const LinkKey &) const = default;
};
// The keys as the books hold their rows: texts that differ in ASCII case or
// trailing blanks only name one row.
StockKey folded(const StockKey &k);
RagKey folded(const RagKey &k);

size_t qHash(const StockKey &k, size_t seed = 0);
size_t qHash(const RagKey &k, size_t seed = 0);
size_t qHash(const LinkKey &k, size_t seed = 0);

struct StockRow {
    double qty = 0;    // S_KCSL
    double value = 0;  // J_KCJE
    double cost = 0;   // Cost_Price
};

// What the executed quantity leaves open on a linked line, given its table
// and column; empty when the column keeps nothing else.
QString openQuantitySql(const QString &table, const QString &quantity);

class PostingBooks {
public:
    virtual ~PostingBooks() = default;
    virtual std::optional<StockRow> stock(const StockKey &k) = 0;
    // qty signed (+ in); value the money moved with it.
    virtual void moveStock(const StockKey &k, double qty, double value, const db::Variant &scDate,
                           const db::Variant &bzDate) = 0;
    virtual void undoStock(const StockKey &k, double qty, double value) = 0;
    virtual void moveRag(const RagKey &k, double qty) = 0;
    virtual void undoRag(const RagKey &k, double qty) = 0;
    virtual bool linkExists(const LinkKey &k) = 0;
    // The linked line's column as the books hold it (0 when the line is not there).
    virtual double linkValue(const LinkKey &k) = 0;
    // Adds qty (signed) to the linked line's column, if the line is there.
    virtual void moveLink(const LinkKey &k, double qty) = 0;
    // Leaves the row as taking back and posting again, unchanged, its steps
    // would: steps that each came in at a value of their own in a whole
    // quantity, Last the amount of the last. False (the row untouched) where
    // the row's own figures would not come back the same.
    virtual bool repostIncoming(const StockKey &, double /*last*/) { return false; }
    // Whether the colour/size row is left as it is by taking back and posting
    // again, unchanged, steps in whole quantities.
    virtual bool repostsWhole(const RagKey &) { return false; }
    // Writes what is still held.
    virtual void flush() {}
};

// Amounts below this keep every cent in a double, sums of them included.
constexpr double kCents = 1e11;

// SQLite's round(v, digits), figure for figure: half away from zero on the
// decimal digits SQLite's own printf gives the value, read back as SQLite
// reads a number. Posting rounds in memory what its statements round in SQL,
// and the two must store the same doubles.
double sqlRound(double v, int digits);

// A quantity that is a whole number a double holds exactly.
inline bool isWholeQuantity(double v)
{
    return std::floor(v) == v && std::fabs(v) < 1e15;
}

std::unique_ptr<PostingBooks> makeSqlBooks(StatementCache &cache);
std::unique_ptr<PostingBooks> makeMemoryBooks(StatementCache &cache);

}  // namespace sql
