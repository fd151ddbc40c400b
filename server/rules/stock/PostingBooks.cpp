/*
 * Applies the quantity and value changes of bills to stock rows, colour/size rows and linked bill
 * lines, through one interface with two implementations. One runs an SQL statement per step. The
 * other loads a row when it is first looked up, repeats the statements' arithmetic on the held
 * copy and writes the outcome in flush(), so its steps reach the tables only with that call. Both
 * must arrive at the same figures, which is why sqlRound() rebuilds SQLite's rounding digit by
 * digit and why a formula changed in one has to change in the other.
 */
#include "server/rules/stock/PostingBooks.h"

#include "server/store/AccountSet.h"
#include "server/store/NativeSql.h"
#include "server/sql/SqlValues.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <cmath>
#include <vector>

namespace sql {

// Hashes the texts exactly as spelled, in step with the defaulted operator==. Look-ups that must
// ignore case and trailing blanks pass a folded() key instead.
size_t qHash(const StockKey &k, size_t seed)
{
    return qHashMulti(seed, k.ckbh, k.hpbh, k.scpc, k.scpc2);
}

size_t qHash(const RagKey &k, size_t seed)
{
    return qHashMulti(seed, k.ckbh, k.hpbh, k.color, k.size);
}

size_t qHash(const LinkKey &k, size_t seed)
{
    return qHashMulti(seed, k.table, k.column, k.guid);
}

// The returned SQL reads the quantity column from the table, so it has to run after that column
// was written. The Rag test comes first because the plain S_JHSL case below would match those
// tables too and set unit columns as well. Table names cannot be bound as parameters, so they are
// put into the text.
QString openQuantitySql(const QString &table, const QString &quantity)
{
    // Colour/size rows keep only the open quantity, in the line's base unit.
    if (quantity == QLatin1String("S_JHSL") && table.endsWith(QLatin1String("Rag"), Qt::CaseInsensitive))
        return QStringLiteral("UPDATE %1 SET S_JHNotSL = max(0, S_SL - S_JHSL) WHERE IdenGuid = ?1").arg(table);
    // Two statements, because SQLite evaluates all right-hand sides of an UPDATE against the old
    // row: S_JHNotSLUnit needs the S_JHSLUnit the first one stores. With S_SL 36, S_SLUnit 3,
    // HpUnitRate 12 and S_JHSL 12, the first gives S_JHSLUnit 1 and S_JHNotSL 24, the second
    // S_JHNotSLUnit 2.
    if (quantity == QLatin1String("S_JHSL"))
        return QStringLiteral("UPDATE %1 SET S_JHSLUnit = CASE WHEN HpUnitRate > 0 THEN round(S_JHSL / HpUnitRate, 4) "
                              "ELSE S_JHSL END, S_JHNotSL = max(0, S_SL - S_JHSL) WHERE IdenGuid = ?1; "
                              "UPDATE %1 SET S_JHNotSLUnit = max(0, S_SLUnit - S_JHSLUnit) WHERE IdenGuid = ?1")
            .arg(table);
    if (quantity == QLatin1String("S_OrderSL"))
        return QStringLiteral("UPDATE %1 SET S_OrderSLUnit = CASE WHEN HpUnitRate > 0 THEN round(S_OrderSL / HpUnitRate, 4) "
                              "ELSE S_OrderSL END, S_UnFinSl = max(0, S_SL - S_OrderSL) WHERE IdenGuid = ?1; "
                              "UPDATE %1 SET S_UnFinSlUnit = max(0, S_SLUnit - S_OrderSLUnit) WHERE IdenGuid = ?1")
            .arg(table);
    // A consignment line's settled and unsettled amounts are its quantities,
    // counted in base units, in the line's unit at the line's price.
    if (quantity == QLatin1String("S_DepuFin"))
        return QStringLiteral("UPDATE %1 SET S_DepuUnf = round(S_SL - S_THSL - S_DepuFin, 4), "
                              "J_DepuFin = round(S_DepuFin / (CASE WHEN HpUnitRate > 0 THEN HpUnitRate ELSE 1 END) * D_DJTax, 2), "
                              "J_DepuUnf = round((S_SL - S_THSL - S_DepuFin) / (CASE WHEN HpUnitRate > 0 THEN HpUnitRate ELSE 1 END) "
                              "* D_DJTax, 2) WHERE IdenGuid = ?1")
            .arg(table);
    // Both moveLink() and writeLink() test for this empty text and then run nothing further.
    return {};
}

// Works on decimal digits, not on the binary value. For 2.675 and two digits the double lies just
// under the half, but the added trace lifts the sum to slightly above 2.68; the digits 2, 6, 8
// become the whole number 268, and 268 / 100 gives 2.68.
double sqlRound(double r, int n)
{
    n = std::clamp(n, 0, 30);
    // Beyond 2^52 a double has no fraction to round.
    if (r < -4503599627370496.0 || r > 4503599627370496.0)
        return r;
    // Half is added away from zero and the cast cuts the fraction: 2.5 gives 3, -2.5 gives -3. The
    // range test above keeps the value well inside qint64.
    if (n == 0)
        return double(qint64(r + (r < 0 ? -0.5 : 0.5)));
    // The digits of printf's "%.*f": the magnitude plus half a unit of the
    // last place (and a trace more where the value has digits to spare),
    // then one digit at a time in extended precision, 16 at most.
    using Long = long double;
    Long value = r;
    const bool negative = value < 0;
    if (negative)
        value = -value;
    // Half a unit of the last place for 0 to 9 digits; each further ten digits multiply it by
    // 1e-10. For n = 12 that is 5e-3 * 1e-10 = 5e-13.
    static constexpr double kHalves[] = {5.0e-01, 5.0e-02, 5.0e-03, 5.0e-04, 5.0e-05,
                                         5.0e-06, 5.0e-07, 5.0e-08, 5.0e-09, 5.0e-10};
    int idx = n;
    double rounder = kHalves[idx % 10];
    while (idx >= 10) {
        rounder *= 1.0e-10;
        idx -= 10;
    }
    {
        // The binary exponent is read straight from the bits of the double. A third of it roughly
        // counts the decimal digits before the point, so the trace is added only while fewer than
        // about 15 digits are asked for in all.
        const auto bits = std::bit_cast<quint64>(double(value));
        const int ex = -1023 + int((bits >> 52) & 0x7ff);
        if (n + ex / 3 < 15)
            rounder = double(rounder + value * 3e-16);
        value += rounder;
    }
    int exp = 0;
    if (value > 0.0) {
        // Brings the value to one digit before the point and keeps the power of ten in exp: 2680
        // becomes 2.68 with exp 3. The scale is built up apart and divided out once, so that large
        // values do not gather an error from repeated divisions.
        Long scale = 1.0;
        while (value >= 1e100 * scale && exp <= 350) {
            scale *= 1e100;
            exp += 100;
        }
        while (value >= 1e10 * scale && exp <= 350) {
            scale *= 1e10;
            exp += 10;
        }
        while (value >= 10.0 * scale && exp <= 350) {
            scale *= 10.0;
            ++exp;
        }
        value /= scale;
        while (value < 1e-8) {
            value *= 1e8;
            exp -= 8;
        }
        while (value < 1.0) {
            value *= 10.0;
            --exp;
        }
    }
    // Each call takes the leading digit off and shifts the rest up by one place. Once 16 digits
    // are used up it gives zeros, so noise past a double's precision never reaches the result.
    int significant = 16;
    auto digit = [&]() -> int {
        if (significant <= 0)
            return 0;
        --significant;
        const int d = int(value);
        value = (value - Long(d)) * 10.0;
        return d;
    };
    // Read back as SQLite reads the text: its digits as a whole number
    // (those beyond 18 dropped), trailing zeros taken off the scale, then
    // divided by the power of ten in extended precision.
    constexpr qint64 kLargest = std::numeric_limits<qint64>::max();
    // The number read back is s times ten to the power d. The limit on s leaves room for one more
    // digit without overflow; whole digits past it only raise d, and fraction digits past it are
    // dropped.
    qint64 s = 0;
    int d = 0;
    bool full = false;
    auto addWhole = [&](int v) {
        if (full) {
            ++d;
            return;
        }
        s = s * 10 + v;
        full = s >= (kLargest - 9) / 10;
    };
    // A value below one has no digit before the point, so a single 0 stands there.
    int e2 = exp;
    if (e2 < 0)
        addWhole(0);
    else
        for (; e2 >= 0; --e2)
            addWhole(digit());
    auto addFraction = [&](int v) {
        if (s < (kLargest - 9) / 10) {
            s = s * 10 + v;
            --d;
        }
    };
    int places = n;
    // Zeros between the point and the first digit count as places too: with exp -3 two of them are
    // written before digit() is asked for the rest.
    for (++e2; e2 < 0; --places, ++e2)
        addFraction(0);
    while (places-- > 0)
        addFraction(digit());
    // The sign is kept on a zero result: -0.001 to two digits gives -0.0.
    if (s == 0)
        return negative ? -0.0 : 0.0;
    int e = d;
    const bool down = e < 0;
    if (down)
        e = -e;
    // Shortens the scale before dividing. 2.50 arrives as 250 with d -2 and leaves as 25 with one
    // place; 3.00 becomes 3 with none and is returned without a division.
    while (e > 0) {
        if (!down) {
            if (s >= kLargest / 10)
                break;
            s *= 10;
        } else {
            if (s % 10 != 0)
                break;
            s /= 10;
        }
        --e;
    }
    if (negative)
        s = -s;
    if (e == 0)
        return double(s);
    Long scale = 1.0;
    // 1e22 is the largest power of ten a double holds exactly, so the scale is made of single tens
    // first and then of whole steps of 22.
    while (e % 22) {
        scale *= 1.0e+1;
        --e;
    }
    while (e > 0) {
        scale *= 1.0e+22;
        e -= 22;
    }
    return down ? double(Long(s) / scale) : double(Long(s) * scale);
}

namespace {

// Only blanks at the end are cut and only A to Z are lowered, so "Ab 1  " becomes "ab 1". Other
// letters keep their case; folding them as well would merge rows the tables keep apart.
QString folded(const QString &text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == u' ')
        --n;
    QString out = text.left(n);
    for (QChar &c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    return out;
}


}  // namespace

StockKey folded(const StockKey &k)
{
    return {folded(k.ckbh), folded(k.hpbh), folded(k.scpc), folded(k.scpc2)};
}

RagKey folded(const RagKey &k)
{
    return {folded(k.ckbh), folded(k.hpbh), folded(k.color), folded(k.size)};
}

namespace {

// Only the guid is folded. Table and column must be spelled the same way for one line throughout a
// run, or MemoryBooks would hold it twice and the later write would replace the earlier.
LinkKey folded(const LinkKey &k)
{
    return {k.table, k.column, folded(k.guid)};
}

// The length is in bytes, two per UTF-16 unit. SQLITE_TRANSIENT makes SQLite copy the text, so the
// string may be gone before the statement runs.
void bindText(sqlite3_stmt *s, int i, const QString &text)
{
    sqlite3_bind_text16(s, i, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
}

// The four texts take consecutive parameters from first on, so each statement has to number its
// key columns in a row and in this order.
void bindKey(sqlite3_stmt *s, int first, const QString &a, const QString &b, const QString &c, const QString &d)
{
    bindText(s, first, a);
    bindText(s, first + 1, b);
    bindText(s, first + 2, c);
    bindText(s, first + 3, d);
}

// The steps' statements, prepared once per connection.
using Statements = NativeSql;

// Runs the parts one by one in their order, since a later part may read what an earlier one
// stored. Every part takes the guid as ?1, and "; " may stand only between statements.
void execAll(Statements &st, const QString &sql, const QString &guid)
{
    for (const QString &part : sql.split(QStringLiteral("; "))) {
        sqlite3_stmt *s = st.prepare(part);
        bindText(s, 1, guid);
        st.step(s);
    }
}

const QString kStockRow = QStringLiteral("SELECT S_KCSL, J_KCJE, Cost_Price FROM Inventory WHERE Ckbh = ? AND Hpbh = ? AND "
                                         "Scpc = ? AND Scpc2 = ?");

// Gives no value when the row is missing, which callers tell apart from a row at zero. The
// statement is reused, so after a row is found it has to be reset before its parameters can be
// bound again.
std::optional<StockRow> readStock(Statements &st, const StockKey &k)
{
    sqlite3_stmt *s = st.prepare(kStockRow);
    bindKey(s, 1, k.ckbh, k.hpbh, k.scpc, k.scpc2);
    if (!st.next(s))
        return std::nullopt;
    const StockRow r{sqlite3_column_double(s, 0), sqlite3_column_double(s, 1), sqlite3_column_double(s, 2)};
    sqlite3_reset(s);
    return r;
}

class SqlBooks : public PostingBooks {
public:
    explicit SqlBooks(StatementCache &cache) : m_st(cache) {}

    std::optional<StockRow> stock(const StockKey &k) override { return readStock(m_st, k); }

    // The conflict clause needs a unique index over the four key columns. Its right-hand sides all
    // see the old row: 10 pieces worth 100 plus 10 for 120 give 20, 220 and a cost of 11. Goods
    // going out leave the cost as it is. The two dates are stored only with a new row, and
    // TimeUpdate is set here only for an existing one.
    void moveStock(const StockKey &k, double qty, double value, const db::Variant &scDate, const db::Variant &bzDate) override
    {
        sqlite3_stmt *s = m_st.prepare(QStringLiteral(
            "INSERT INTO Inventory (Ckbh, Hpbh, Scpc, Scpc2, SCDate, BZDate, S_KCSL, J_KCJE, Cost_Price) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, CASE WHEN ?7 <> 0 THEN abs(round(?8 / ?7, 4)) ELSE 0 END) "
            "ON CONFLICT (Ckbh, Hpbh, Scpc, Scpc2) DO UPDATE SET S_KCSL = S_KCSL + ?7, J_KCJE = round(J_KCJE + ?8, 2), "
            "Cost_Price = CASE WHEN S_KCSL + ?7 > 0 AND ?7 >= 0 AND J_KCJE + ?8 >= 0 THEN round((J_KCJE + ?8) / (S_KCSL + ?7), 4) "
            "ELSE Cost_Price END, TimeUpdate = datetime('now', 'localtime')"));
        bindKey(s, 1, k.ckbh, k.hpbh, k.scpc, k.scpc2);
        bindVariant(s, 5, scDate);
        bindVariant(s, 6, bzDate);
        sqlite3_bind_double(s, 7, qty);
        sqlite3_bind_double(s, 8, value);
        m_st.step(s);
    }

    // Takes the same signed qty and value that moveStock() was given. The cost is worked out again
    // only where quantity and value end on the same side of zero: 20 worth 220 less 10 worth 120
    // gives 10, 100 and a cost of 10. A missing row is not created, and TimeUpdate stays.
    void undoStock(const StockKey &k, double qty, double value) override
    {
        sqlite3_stmt *s = m_st.prepare(QStringLiteral(
            "UPDATE Inventory SET S_KCSL = S_KCSL - ?1, J_KCJE = round(J_KCJE - ?2, 2), Cost_Price = CASE "
            "WHEN (S_KCSL - ?1 > 0 AND J_KCJE - ?2 >= 0) OR (S_KCSL - ?1 < 0 AND J_KCJE - ?2 < 0) "
            "THEN round((J_KCJE - ?2) / (S_KCSL - ?1), 4) ELSE Cost_Price END "
            "WHERE Ckbh = ?3 AND Hpbh = ?4 AND Scpc = ?5 AND Scpc2 = ?6"));
        sqlite3_bind_double(s, 1, qty);
        sqlite3_bind_double(s, 2, value);
        bindKey(s, 3, k.ckbh, k.hpbh, k.scpc, k.scpc2);
        m_st.step(s);
    }

    void moveRag(const RagKey &k, double qty) override
    {
        sqlite3_stmt *s = m_st.prepare(QStringLiteral(
            "INSERT INTO InventoryRag (Ckbh, Hpbh, ColorBh, SizeBh, S_KCSL) VALUES (?1, ?2, ?3, ?4, ?5) "
            "ON CONFLICT (Ckbh, Hpbh, ColorBh, SizeBh) DO UPDATE SET S_KCSL = S_KCSL + ?5"));
        bindKey(s, 1, k.ckbh, k.hpbh, k.color, k.size);
        sqlite3_bind_double(s, 5, qty);
        m_st.step(s);
    }

    // A plain UPDATE, so taking back from a row that is not there changes nothing, where moveRag()
    // would create it.
    void undoRag(const RagKey &k, double qty) override
    {
        sqlite3_stmt *s = m_st.prepare(QStringLiteral(
            "UPDATE InventoryRag SET S_KCSL = S_KCSL - ?5 WHERE Ckbh = ?1 AND Hpbh = ?2 AND ColorBh = ?3 AND SizeBh = ?4"));
        bindKey(s, 1, k.ckbh, k.hpbh, k.color, k.size);
        sqlite3_bind_double(s, 5, qty);
        m_st.step(s);
    }

    bool linkExists(const LinkKey &k) override
    {
        sqlite3_stmt *s = m_st.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE IdenGuid = ?").arg(k.table));
        bindText(s, 1, k.guid);
        const bool found = m_st.next(s);
        sqlite3_reset(s);
        return found;
    }

    // A NULL column reads as 0 here, the same as a missing line; linkExists() tells the two apart.
    double linkValue(const LinkKey &k) override
    {
        sqlite3_stmt *s = m_st.prepare(QStringLiteral("SELECT %2 FROM %1 WHERE IdenGuid = ?").arg(k.table, k.column));
        bindText(s, 1, k.guid);
        const double v = m_st.next(s) ? sqlite3_column_double(s, 0) : 0;
        sqlite3_reset(s);
        return v;
    }

    // In SQL, NULL plus a quantity stays NULL, which MemoryBooks copies with its isNull flag. The
    // open amounts follow in separate statements because they are derived from the column just
    // written.
    void moveLink(const LinkKey &k, double qty) override
    {
        sqlite3_stmt *s = m_st.prepare(QStringLiteral("UPDATE %1 SET %2 = %2 + ? WHERE IdenGuid = ?").arg(k.table, k.column));
        sqlite3_bind_double(s, 1, qty);
        bindText(s, 2, k.guid);
        m_st.step(s);
        if (const QString open = openQuantitySql(k.table, k.column); !open.isEmpty())
            execAll(m_st, open, k.guid);
    }

private:
    Statements m_st;
};

// Answers from held rows once they are met, so look-ups see steps not yet written. At flush() the
// final figures are stored as they stand, not added, so a change made to the same columns by other
// statements in between would be overwritten. Destroying the object does not write: steps without
// a flush() are lost.
class MemoryBooks : public PostingBooks {
public:
    explicit MemoryBooks(StatementCache &cache) : m_st(cache) {}

    std::optional<StockRow> stock(const StockKey &k) override
    {
        const Stock &s = stockState(k);
        return s.exists ? std::optional<StockRow>(s.row) : std::nullopt;
    }

    void moveStock(const StockKey &k, double qty, double value, const db::Variant &scDate, const db::Variant &bzDate) override
    {
        Stock &s = stockState(k);
        // Mirrors the INSERT half of the SQL upsert: the value is stored as given, unrounded, and
        // the cost is made positive, so a first move of -5 worth -50 costs 10. It leaves posted
        // unset, as that INSERT does not name TimeUpdate.
        if (!s.exists) {
            s.exists = s.inserted = true;
            s.row = {qty, value, qty != 0 ? std::fabs(round(value / qty, 4)) : 0};
            s.scDate = scDate;
            s.bzDate = bzDate;
            return;
        }
        // Both sums are taken before a field changes, and the cost divides the unrounded v,
        // because the SQL statement works from the old row in the same way.
        const double q = s.row.qty + qty, v = s.row.value + value;
        // Goods coming in, or a new value of the same goods, set the average;
        // a value below zero (bills taken back out of their order leave one)
        // sets none.
        if (q > 0 && qty >= 0 && v >= 0)
            s.row.cost = round(v / q, 4);
        s.row.qty = q;
        s.row.value = round(v, 2);
        s.posted = true;
    }

    void undoStock(const StockKey &k, double qty, double value) override
    {
        Stock &s = stockState(k);
        // The missing row stays held as not existing. A later moveStock() turns it into a new row,
        // and without one flush() skips it.
        if (!s.exists)
            return;
        const double q = s.row.qty - qty, v = s.row.value - value;
        // A shortage taken back to keeps the cost it is valued at.
        if ((q > 0 && v >= 0) || (q < 0 && v < 0))
            s.row.cost = round(v / q, 4);
        s.row.qty = q;
        s.row.value = round(v, 2);
    }

    // Quantities that stay whole add up to the same figure in any order, and
    // amounts rounded to cents to the same rounded sum while a double holds
    // every cent of them: only the average cost of the row depends on the
    // steps, and only on the last, which sets it from the value before it
    // and its own amount.
    bool repostIncoming(const StockKey &k, double last) override
    {
        if (Stock *held = m_stock.find(k)) {
            // A refusal leaves the figures alone, so the caller can still take the steps one by
            // one. A row inserted in this run is refused as well, since there is no stored state
            // for it to come back to.
            Stock &s = *held;
            // Stock or value at or below zero sets the average otherwise, and
            // the steps taken back and posted again could pass through it.
            if (!s.exists || s.inserted || !isWholeQuantity(s.row.qty) || !isCents(s.row.value) || round(s.row.value, 2) != s.row.value
                || s.row.qty <= 0 || s.row.value < 0)
                return false;
            // Rebuilds the last step alone: the value before it, rounded to cents, plus its own
            // amount. For 20 pieces worth 220 and a last amount of 120 that is 100 + 120 = 220,
            // and the cost becomes 11. Quantity and value are not touched.
            if (const double v = round(s.row.value - last, 2) + last; s.row.qty > 0 && v >= 0)
                s.row.cost = round(v / s.row.qty, 4);
            // Set even if no figure changed, so that flush() still writes the row with a new
            // TimeUpdate, as the steps themselves would.
            s.posted = true;
            return true;
        }
        // Not met yet: the row and the roundings it needs in one statement
        // (the same arithmetic as above, by SQLite itself).
        sqlite3_stmt *st = m_st.prepare(QStringLiteral(
            "SELECT S_KCSL, J_KCJE, Cost_Price, round(J_KCJE, 2) = J_KCJE, round((round(J_KCJE - ?5, 2) + ?5) / S_KCSL, 4), "
            "round(J_KCJE - ?5, 2) + ?5 >= 0 "
            "FROM Inventory WHERE Ckbh = ?1 AND Hpbh = ?2 AND Scpc = ?3 AND Scpc2 = ?4"));
        bindKey(st, 1, k.ckbh, k.hpbh, k.scpc, k.scpc2);
        sqlite3_bind_double(st, 5, last);
        // Nothing is held for a missing row here; a later stockState() asks the table again.
        if (!m_st.next(st))
            return false;
        Stock s;
        s.exists = true;
        s.row = s.before = {sqlite3_column_double(st, 0), sqlite3_column_double(st, 1), sqlite3_column_double(st, 2)};
        const bool roundValue = sqlite3_column_int(st, 3) != 0;
        // With S_KCSL at zero the division is NULL in SQLite and reads as 0. The quantity test
        // below refuses such a row before this figure could be used.
        const double cost = sqlite3_column_double(st, 4);
        const bool notBelowZero = sqlite3_column_int(st, 5) != 0;
        sqlite3_reset(st);
        // Held before the tests, so that after a refusal the single steps find the row without a
        // second read.
        Stock &held = m_stock.add(k, std::move(s));
        if (!isWholeQuantity(held.row.qty) || !isCents(held.row.value) || !roundValue || held.row.qty <= 0 || held.row.value < 0)
            return false;
        if (held.row.qty > 0 && notBelowZero)
            held.row.cost = cost;
        held.posted = true;
        return true;
    }

    // Sums of whole quantities are exact in a double, so subtracting and adding the same ones ends
    // where it began. Fractions can be rounded on the way, and a missing or newly inserted row has
    // no stored figure to return to.
    bool repostsWhole(const RagKey &k) override
    {
        const Rag &r = ragState(k);
        return r.exists && !r.inserted && isWholeQuantity(r.qty);
    }

    void moveRag(const RagKey &k, double qty) override
    {
        Rag &r = ragState(k);
        if (!r.exists) {
            r.exists = r.inserted = true;
            r.qty = qty;
        } else {
            r.qty += qty;
        }
    }

    void undoRag(const RagKey &k, double qty) override
    {
        Rag &r = ragState(k);
        if (r.exists)
            r.qty -= qty;
    }

    // Reads the key's column along with the row, so the column has to exist in the table even for
    // this test, and a following linkValue() or moveLink() needs no further read.
    bool linkExists(const LinkKey &k) override { return linkState(k).exists; }
    double linkValue(const LinkKey &k) override { return linkState(k).value; }

    void moveLink(const LinkKey &k, double qty) override
    {
        Link &l = linkState(k);
        if (!l.exists)
            return;
        // Marked even when the column is NULL: the value stays NULL, but the open amounts are
        // still worked out again at flush(), as SqlBooks does on every move.
        l.touched = true;
        if (!l.isNull)
            l.value += qty;
    }

    // In the order the rows were first met, so that new rows take their
    // identities in the order the statements would have given them.
    void flush() override
    {
        for (const auto &[k, s] : m_stock.items)
            writeStock(k, s);
        for (const auto &[k, r] : m_rag.items)
            writeRag(k, r);
        for (const auto &[k, l] : m_links.items)
            writeLink(k, l);
        // Emptied after writing, because the inserted flags and before figures no longer fit the
        // tables: a second flush() would insert the new rows again. The next look-up reads afresh.
        m_stock = {};
        m_rag = {};
        m_links = {};
    }

private:
    struct Stock {
        bool exists = false;
        bool inserted = false;  // by this run
        bool posted = false;    // moved by a post after it existed: the statement set TimeUpdate
        // before is the row as it was read. writeStock() compares against it, so steps that cancel
        // out cost no write unless posted is set.
        StockRow row, before;
        db::Variant scDate, bzDate;
    };
    struct Rag {
        bool exists = false, inserted = false;
        double qty = 0, before = 0;
    };
    // touched decides whether the line is written at all. isNull keeps an empty column apart from
    // a zero one, which value alone could not show.
    struct Link {
        bool exists = false, isNull = false, touched = false;
        double value = 0;
    };

    static bool isCents(double v) { return std::fabs(v) < kCents; }

    // SQLite's round(), so that each step is what its statement would store.
    static double round(double v, int digits) { return sqlRound(v, digits); }

    // Rows by key, in the order they were first met. Keys are the texts of
    // columns under the server's collation: one row for texts that differ in
    // ASCII case or trailing blanks only. A row is written back by the key
    // that met it first.
    template<class K, class V>
    struct Held {
        // Both maps hold positions in items, not pointers, since the vector moves its elements
        // when it grows.
        QHash<K, size_t> index;
        // The keys as they were spelled when looked up: the steps of a bill
        // name a row alike, and are found without folding their texts again.
        QHash<K, size_t> spelled;
        std::vector<std::pair<K, V>> items;
        V *find(const K &k)
        {
            if (const auto it = spelled.constFind(k); it != spelled.cend())
                return &items[*it].second;
            const auto it = index.constFind(folded(k));
            if (it == index.cend())
                return nullptr;
            // Remembers this spelling as well, so the next look-up with it takes the short way
            // above.
            spelled.insert(k, *it);
            return &items[*it].second;
        }
        // Call it only after find() gave nothing for the key. It does not check, and a second
        // entry for the same row would be written by flush() too.
        V &add(const K &k, V v)
        {
            index.insert(folded(k), items.size());
            spelled.insert(k, items.size());
            items.emplace_back(k, std::move(v));
            return items.back().second;
        }
    };

    // The reference points into a vector and holds only until the next row of this kind is added,
    // so take what is needed from it before looking up another key. A missing row is held too, and
    // the table is not asked for it twice.
    Stock &stockState(const StockKey &k)
    {
        if (Stock *held = m_stock.find(k))
            return *held;
        Stock s;
        if (const auto row = readStock(m_st, k)) {
            s.exists = true;
            s.row = s.before = *row;
        }
        return m_stock.add(k, std::move(s));
    }

    Rag &ragState(const RagKey &k)
    {
        Rag *held = m_rag.find(k);
        if (!held) {
            Rag r;
            sqlite3_stmt *s = m_st.prepare(QStringLiteral(
                "SELECT S_KCSL FROM InventoryRag WHERE Ckbh = ? AND Hpbh = ? AND ColorBh = ? AND SizeBh = ?"));
            bindKey(s, 1, k.ckbh, k.hpbh, k.color, k.size);
            if (m_st.next(s)) {
                r.exists = true;
                r.qty = r.before = sqlite3_column_double(s, 0);
                sqlite3_reset(s);
            }
            held = &m_rag.add(k, r);
        }
        return *held;
    }

    Link &linkState(const LinkKey &k)
    {
        Link *held = m_links.find(k);
        if (!held) {
            Link l;
            sqlite3_stmt *s = m_st.prepare(QStringLiteral("SELECT %2 FROM %1 WHERE IdenGuid = ?").arg(k.table, k.column));
            bindText(s, 1, k.guid);
            if (m_st.next(s)) {
                l.exists = true;
                // The type is asked for before the value is read, since SQLite leaves it undefined
                // once a read has converted the column.
                l.isNull = sqlite3_column_type(s, 0) == SQLITE_NULL;
                l.value = sqlite3_column_double(s, 0);
                sqlite3_reset(s);
            }
            held = &m_links.add(k, l);
        }
        return *held;
    }

    void writeStock(const StockKey &k, const Stock &s)
    {
        sqlite3_stmt *st;
        // A row made in this run is inserted even if later steps brought it back to zero, because
        // the single statements would have left it there too.
        if (s.inserted) {
            // A row the run made and moved again carries the time of that move.
            st = m_st.prepare(s.posted ? QStringLiteral("INSERT INTO Inventory (Ckbh, Hpbh, Scpc, Scpc2, SCDate, BZDate, S_KCSL, "
                                                    "J_KCJE, Cost_Price, TimeUpdate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                                    "datetime('now', 'localtime'))")
                                   : QStringLiteral("INSERT INTO Inventory (Ckbh, Hpbh, Scpc, Scpc2, SCDate, BZDate, S_KCSL, "
                                                    "J_KCJE, Cost_Price) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            bindKey(st, 1, k.ckbh, k.hpbh, k.scpc, k.scpc2);
            bindVariant(st, 5, s.scDate);
            bindVariant(st, 6, s.bzDate);
            sqlite3_bind_double(st, 7, s.row.qty);
            sqlite3_bind_double(st, 8, s.row.value);
            sqlite3_bind_double(st, 9, s.row.cost);
        } else if (s.exists && (s.posted || s.row.qty != s.before.qty || s.row.value != s.before.value
                                || s.row.cost != s.before.cost)) {
            st = m_st.prepare(s.posted ? QStringLiteral("UPDATE Inventory SET S_KCSL = ?5, J_KCJE = ?6, Cost_Price = ?7, "
                                                    "TimeUpdate = datetime('now', 'localtime') WHERE Ckbh = ?1 AND "
                                                    "Hpbh = ?2 AND Scpc = ?3 AND Scpc2 = ?4")
                                   : QStringLiteral("UPDATE Inventory SET S_KCSL = ?5, J_KCJE = ?6, Cost_Price = ?7 WHERE "
                                                    "Ckbh = ?1 AND Hpbh = ?2 AND Scpc = ?3 AND Scpc2 = ?4"));
            bindKey(st, 1, k.ckbh, k.hpbh, k.scpc, k.scpc2);
            sqlite3_bind_double(st, 5, s.row.qty);
            sqlite3_bind_double(st, 6, s.row.value);
            sqlite3_bind_double(st, 7, s.row.cost);
        } else {
            // Rows that were only looked at, were missing, or came back to their stored figures
            // end here without a statement.
            return;
        }
        m_st.step(st);
    }

    void writeRag(const RagKey &k, const Rag &r)
    {
        sqlite3_stmt *st;
        if (r.inserted)
            st = m_st.prepare(QStringLiteral("INSERT INTO InventoryRag (Ckbh, Hpbh, ColorBh, SizeBh, S_KCSL) VALUES (?, ?, ?, ?, ?)"));
        else if (r.exists && r.qty != r.before)
            st = m_st.prepare(QStringLiteral(
                "UPDATE InventoryRag SET S_KCSL = ?5 WHERE Ckbh = ?1 AND Hpbh = ?2 AND ColorBh = ?3 AND SizeBh = ?4"));
        else
            return;
        // One set of binds serves both texts: the key is parameters 1 to 4 and the quantity the
        // fifth in either.
        bindKey(st, 1, k.ckbh, k.hpbh, k.color, k.size);
        sqlite3_bind_double(st, 5, r.qty);
        m_st.step(st);
    }

    void writeLink(const LinkKey &k, const Link &l)
    {
        if (!l.touched)
            return;
        sqlite3_stmt *s = m_st.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE IdenGuid = ?").arg(k.table, k.column));
        if (l.isNull)
            sqlite3_bind_null(s, 1);
        else
            sqlite3_bind_double(s, 1, l.value);
        bindText(s, 2, k.guid);
        // The quantity has to be stored first, as the open amounts that follow are computed from
        // the table and not from the held value.
        m_st.step(s);
        if (const QString open = openQuantitySql(k.table, k.column); !open.isEmpty())
            execAll(m_st, open, k.guid);
    }

    Statements m_st;
    Held<StockKey, Stock> m_stock;
    Held<RagKey, Rag> m_rag;
    Held<LinkKey, Link> m_links;
};

}  // namespace

std::unique_ptr<PostingBooks> makeSqlBooks(StatementCache &cache)
{
    return std::make_unique<SqlBooks>(cache);
}

// The caller has to end the run with flush(), which makeSqlBooks() does not need; code that may
// get either kind should call it in both cases.
std::unique_ptr<PostingBooks> makeMemoryBooks(StatementCache &cache)
{
    return std::make_unique<MemoryBooks>(cache);
}

}  // namespace sql
