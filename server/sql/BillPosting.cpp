/*
 * Keeps stock, serial numbers, linked quantities and open items in step with bills that have
 * changed, and works out whether a user may drive stock below zero. postTouchedBills takes the
 * bills named in lark_touched_bills, undoes their earlier effects, then posts those that still
 * qualify. A table of families says what each kind of bill moves. Poster writes each movement
 * together with a journal row in lark_posting, and undoing reads that journal instead of the bill,
 * which may have been edited or deleted since. Errors are thrown between writes, so the caller has
 * to hold a transaction and roll it back.
 */
#include "server/sql/BillPosting.h"

#include "server/sql/AccountPosting.h"
#include "server/sql/AccountSet.h"
#include "server/sql/SqlError.h"
#include "server/sql/SqlValues.h"

#include <QHash>
#include <QUuid>

#include <sqlite3.h>

#include <cmath>
#include <memory>
#include <vector>

namespace sql {

namespace {

// The direction holds for a positive line quantity; a negative quantity reverses it. Transfer is
// handled as an issue from the line's warehouse followed by a receipt into the target warehouse.
enum class Stock { None, In, Out, Transfer };
enum class Ledger { None, Receivable, Payable };
// Marks bills that pay other bills instead of being owed themselves: postLedger passes them over
// and postSettlement handles them. Receipt or Payment also picks which order table, XSOrder or
// JHOrder, takes money paid towards an order.
enum class Settle { None, Receipt, Payment };

// A line column that names a line of an earlier bill whose executed quantity
// this bill's line adds to.
struct Link {
    const char *column;
    const char *table;
    // This name goes into the SQL text as it stands and also selects the follow-up formula in
    // openQuantitySql, so a new link with a new quantity column may need a branch there too.
    const char *quantity;
};

// One row describes how a kind of bill posts. The sign and open-item type are read only by
// postLedger, so families it skips carry values there that have no effect on the open items.
struct Family {
    // Names the header table, and with Mx, Rag or Sil appended also the line, colour/size and
    // serial tables. It is stored as BillTable in open items, so renaming it affects rows already
    // written.
    const char *header;
    const char *billName;  // the row of No_BillID whose BillOkLevel decides the posting state
    Stock stock;
    Ledger ledger;
    int itemSign;      // +1: the partner owes more; -1: less (returns)
    int itemBillType;  // BillType of the open item
    // When set, postStock also reads the family's Rag table (quantity by colour and size) and, for
    // sil below, its Sil table (serial numbers); the goods row must agree before either is used.
    bool rag;
    bool sil;
    Settle settle;
    std::vector<Link> links;
};

const std::vector<Family> &families()
{
    // Built once and not changed afterwards. familyOf hands out pointers into this vector, and
    // postTouchedBills keeps them for the whole run, so the elements must not move.
    static const std::vector<Family> f = {
        {"XS", "BillXS", Stock::Out, Ledger::Receivable, 1, 1, true, true, Settle::None,
         {{"JHOrderID", "XSOrderMx", "S_JHSL"}, {"LinkPickGuid", "XSPickMx", "S_JHSL"},
          {"LinkXSBillGuid", "XSMx", "S_DepuFin"}}},
        {"XSTH", "BillXSTH", Stock::In, Ledger::Receivable, -1, 2, true, true, Settle::None, {{"JHGuid", "XSMx", "S_THSL"}}},
        {"JH", "BillJH", Stock::In, Ledger::Payable, 1, 1, true, true, Settle::None, {{"JHOrderID", "JHOrderMx", "S_JHSL"}}},
        {"JHTH", "BillJHTH", Stock::Out, Ledger::Payable, -1, 2, true, true, Settle::None, {{"LinkGuid", "JHMx", "S_THSL"}}},
        {"ZC", "BillZC", Stock::Transfer, Ledger::None, 0, 0, true, true, Settle::None, {}},
        {"XSOrder", "BillXSOrder", Stock::None, Ledger::None, 0, 0, false, false, Settle::None,
         {{"JHID", "XSQuoteMx", "S_OrderSL"}}},
        {"XSPick", "BillXSPick", Stock::None, Ledger::None, 0, 0, false, false, Settle::None,
         {{"LinkOrderGuid", "XSOrderMx", "S_JHSL"}}},
        {"JHOrder", "BillJHOrder", Stock::None, Ledger::None, 0, 0, false, false, Settle::None, {}},
        {"XSQuote", "BillXsQuote", Stock::None, Ledger::None, 0, 0, false, false, Settle::None, {}},
        {"JhQuote", "BillJHQuote", Stock::None, Ledger::None, 0, 0, false, false, Settle::None, {}},
        {"XSSK", "BillXsPay", Stock::None, Ledger::Receivable, 0, 4, false, false, Settle::Receipt, {}},
        {"JHFK", "BillJHPay", Stock::None, Ledger::Payable, 0, 4, false, false, Settle::Payment, {}},
        {"XSAdj", "BillXSAdj", Stock::None, Ledger::Receivable, 1, 3, false, false, Settle::None, {}},
        {"JHAdj", "BillJHAdj", Stock::None, Ledger::Payable, 1, 3, false, false, Settle::None, {}},
        {"EarnOther", "BillEarnOther", Stock::None, Ledger::None, 0, 0, false, false, Settle::None, {}},
        {"PayOther", "BillPayOther", Stock::None, Ledger::None, 0, 0, false, false, Settle::None, {}},
        {"MoveMoney", "BillMoveMoney", Stock::None, Ledger::None, 0, 0, false, false, Settle::None, {}},
        {"AcBorrowPay", "BillAcBorrowPay", Stock::None, Ledger::None, 0, 0, false, false, Settle::None, {}},
    };
    return f;
}

// Matches the header table name without regard to case. A table that is not in the list gives
// nullptr; postTouchedBills then still undoes what the journal holds for the bill but posts
// nothing for it.
const Family *familyOf(const QString &table)
{
    for (const Family &f : families())
        if (table.compare(QLatin1String(f.header), Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// What the quantity executed on a line leaves open.
QString openQuantitySql(const QString &table, const QString &quantity)
{
    // Two statements are needed because the right-hand sides of an SQL UPDATE see the row as it
    // was before the update: the second one reads the S_JHSLUnit that the first has just stored.
    // The text between them must stay a semicolon and one space, which is what execAll splits on.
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
    // There is no floor at zero here, unlike the two cases above: S_SL 5 with S_DepuFin 6 gives
    // S_DepuUnf -1.
    if (quantity == QLatin1String("S_DepuFin"))
        return QStringLiteral("UPDATE %1 SET S_DepuUnf = S_SL - S_DepuFin WHERE IdenGuid = ?1").arg(table);
    // The other quantities, such as S_THSL, have no derived columns. Callers test for the empty
    // string before they run the result.
    return {};
}

// Rounds to cents, halves away from zero. The small nudge makes up for binary fractions that fall
// just under a half: 1.005 * 100 is held as 100.49999..., which would round to 1.00, but with 1e-7
// added it becomes 1.01. The nudge follows the sign, so -1.005 gives -1.01.
double money(double v)
{
    return std::round(v * 100.0 + (v >= 0 ? 1e-7 : -1e-7)) / 100.0;
}

// Half a unit of the fourth decimal, the precision to which unit prices and unit quantities are
// rounded here. Sums and differences of doubles seldom hit zero exactly, so they are tested with
// this and not with ==.
bool isZero(double v)
{
    return std::fabs(v) < 0.00005;
}

// One row read by name.
struct Row {
    // Keys are column names in lower case. The accessors lower their argument too, so the spelling
    // used in the code need not match the case used in the schema.
    QHash<QString, db::Variant> values;
    // Tells whether the query returned such a column, not whether it holds a value. Posting uses
    // this to tell apart families whose line tables have different columns.
    bool has(const char *name) const { return values.contains(QString::fromLatin1(name).toLower()); }
    db::Variant value(const char *name) const { return values.value(QString::fromLatin1(name).toLower()); }
    QString text(const char *name) const { return value(name).toString().trimmed(); }
    double number(const char *name) const { return value(name).toDouble(); }
    int integer(const char *name) const { return value(name).toInt(); }
};

// Prepared statements of one posting run, kept while it lasts.
class Db {
public:
    explicit Db(sqlite3 *db) : m_db(db) {}
    // The statements must be finalized before their connection is closed, so a Db may not outlive
    // the sqlite3 handle it was given. Copying is ruled out below because two copies would
    // finalize the same statements twice.
    ~Db()
    {
        for (sqlite3_stmt *s : std::as_const(m_cache))
            sqlite3_finalize(s);
    }
    Db(const Db &) = delete;
    Db &operator=(const Db &) = delete;

    // The SQL text itself is the cache key, so values belong in parameters; text that differs per
    // value would add a statement each time. The statement returned is owned by the cache. Asking
    // again for the same text resets it, so a caller must be done stepping it by then, which exec
    // and rows ensure.
    sqlite3_stmt *prepare(const QString &sql, const std::vector<db::Variant> &values)
    {
        sqlite3_stmt *&s = m_cache[sql];
        // After a failed prepare SQLite leaves the pointer null, so the cache entry stays empty, a
        // later call tries again, and finalizing it in the destructor does nothing.
        if (!s) {
            const QByteArray u = sql.toUtf8();
            if (sqlite3_prepare_v2(m_db, u.constData(), int(u.size()), &s, nullptr) != SQLITE_OK)
                throwSqlite(m_db, sql.left(120));
        } else {
            // SQLite refuses to bind to a statement that has been stepped and not reset. Clearing
            // the bindings turns parameters that are not given this time into NULL instead of
            // leaving the values of the last call.
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
        }
        for (size_t i = 0; i < values.size(); ++i)
            bindVariant(s, int(i) + 1, values[i]);
        return s;
    }
    void exec(const QString &sql, const std::vector<db::Variant> &values = {})
    {
        sqlite3_stmt *s = prepare(sql, values);
        // A single step is enough for statements that return no rows. A statement that does return
        // rows is accepted, but what it returns is dropped.
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW)
            throwSqlite(m_db, sql.left(120));
    }
    // Several statements separated by ';', with the same values.
    void execAll(const QString &sql, const std::vector<db::Variant> &values)
    {
        for (const QString &part : sql.split(QStringLiteral("; ")))
            exec(part, values);
    }
    // Reads the whole result into memory and resets the statement before returning. Callers can
    // therefore update the very table they have just read, or run the same SQL again, while they
    // loop over the rows.
    std::vector<Row> rows(const QString &sql, const std::vector<db::Variant> &values = {})
    {
        sqlite3_stmt *s = prepare(sql, values);
        std::vector<Row> out;
        const int n = sqlite3_column_count(s);
        QStringList names;
        for (int i = 0; i < n; ++i)
            names << QString::fromUtf8(sqlite3_column_name(s, i)).toLower();
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            Row r;
            r.values.reserve(n);
            for (int i = 0; i < n; ++i)
                r.values.insert(names[i], columnVariant(s, i));
            out.push_back(std::move(r));
        }
        sqlite3_reset(s);
        if (rc != SQLITE_DONE)
            throwSqlite(m_db, sql.left(120));
        return out;
    }
    // Gives the first row or nothing. The query is still read to its end, so one that can match
    // many rows should carry a LIMIT.
    std::optional<Row> row(const QString &sql, const std::vector<db::Variant> &values = {})
    {
        std::vector<Row> r = rows(sql, values);
        if (r.empty())
            return std::nullopt;
        return std::move(r.front());
    }

private:
    sqlite3 *m_db;
    QHash<QString, sqlite3_stmt *> m_cache;
};

db::Variant text(const QString &s)
{
    return db::Variant(s);
}

QString lineError(int line, const QString &message)
{
    return QStringLiteral("第%1行: %2").arg(line).arg(message);
}

// Holds the state of one run. Goods, warehouses, confirmation levels and line columns are read
// once and then served from the caches, so changes made to them during the run are not noticed.
// For a bill that is already posted, unpost has to come before post, as post does not look for
// earlier journal rows and would count the bill twice.
class Poster {
public:
    Poster(sqlite3 *db, const PostingOptions &options) : m_db(db), m_options(options), m_accounts(db) {}

    void unpost(const QString &billGuid);
    void post(const Family &f, const QString &billGuid);

private:
    bool isPosted(const Family &f, const Row &header);
    void journal(const QString &bill, const char *kind, const QString &target, const QString &ckbh,
                 const QString &hpbh, const QString &scpc, const QString &scpc2, const QString &color,
                 const QString &size, const QString &link, double qty, double amount, double amount2, int flag);
    // Moves qty (signed: + in) of a stock row; the value in is given, the
    // value out follows the moving average. Returns the value moved.
    double moveStock(const QString &bill, int line, const QString &ckbh, const QString &hpbh, const QString &scpc,
                     const QString &scpc2, double qty, std::optional<double> valueIn, const db::Variant &scDate,
                     const db::Variant &bzDate);
    void moveRag(const QString &bill, const QString &ckbh, const QString &hpbh, const QString &color,
                 const QString &size, double qty);
    void moveSerials(const Family &f, const QString &bill, int line, const Row &l, const QString &ckbh,
                     const QString &ckbhTo, const QString &hpbh, bool out);
    void postStock(const Family &f, const Row &h, const std::vector<Row> &lines);
    void postLinks(const Family &f, const QString &bill, const std::vector<Row> &lines);
    void postLedger(const Family &f, const Row &h, const std::vector<Row> &lines);
    void postSettlement(const Family &f, const Row &h, const std::vector<Row> &lines);
    void addAdvance(const Family &f, const Row &h, const QString &key, double amount, int noType);
    int billOkLevel(const Family &f);
    std::optional<Row> goodsRow(const QString &hpbh);
    bool warehouseExists(const QString &ckbh);
    QString lineColumns(const Family &f);

    Db m_db;
    PostingOptions m_options;
    AccountPosting m_accounts;
    QHash<QString, int> m_levels;
    QHash<QString, std::optional<Row>> m_goods;
    QHash<QString, bool> m_warehouses;
    QHash<QString, QString> m_lineColumns;
};

// A missing goods number is cached as well, as an empty optional, so repeated lines with the same
// unknown number cost one query.
std::optional<Row> Poster::goodsRow(const QString &hpbh)
{
    auto it = m_goods.find(hpbh);
    if (it == m_goods.end())
        it = m_goods.insert(hpbh, m_db.row(QStringLiteral("SELECT IsNotCalcStock, HpCalcTypeBase, BarcodeType, IsSil "
                                                          "FROM Hpdan WHERE Hpbh = ?"),
                                           {text(hpbh)}));
    return *it;
}

bool Poster::warehouseExists(const QString &ckbh)
{
    auto it = m_warehouses.find(ckbh);
    if (it == m_warehouses.end())
        it = m_warehouses.insert(ckbh, m_db.row(QStringLiteral("SELECT 1 FROM CkType WHERE Key_ = ?"), {text(ckbh)})
                                           .has_value());
    return *it;
}

// The line columns posting reads, of those the family's lines have.
QString Poster::lineColumns(const Family &f)
{
    const QString table = QLatin1String(f.header) + QStringLiteral("Mx");
    auto it = m_lineColumns.find(table);
    if (it == m_lineColumns.end()) {
        QStringList wanted = {QStringLiteral("Hpbh"), QStringLiteral("Ckbh"), QStringLiteral("Ckbhto"), QStringLiteral("S_SL"),
                              QStringLiteral("S_SLUnit"), QStringLiteral("Scpc"), QStringLiteral("Scpc2"),
                              QStringLiteral("SCDate"), QStringLiteral("BZDate"), QStringLiteral("J_JE"),
                              QStringLiteral("J_JEZK"), QStringLiteral("J_JEHS"), QStringLiteral("J_SE"),
                              QStringLiteral("D_COST_PRICE"), QStringLiteral("IdenGuid"), QStringLiteral("JHGuid"),
                              QStringLiteral("LinkXSBillGuid"), QStringLiteral("J_FKJE"), QStringLiteral("J_FkLos"),
                              QStringLiteral("JHNOID"), QStringLiteral("JHNO"), QStringLiteral("NoType")};
        for (const Link &k : f.links)
            wanted << QLatin1String(k.column);
        QStringList present;
        // Taking the names from the schema matters because SQLite may read a double-quoted name
        // that matches no column as a string literal. A missing column would then yield its own
        // name as text instead of an error.
        for (const Row &c : m_db.rows(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {text(table)}))
            if (wanted.contains(c.text("name"), Qt::CaseInsensitive))
                present << u'"' + c.text("name") + u'"';
        it = m_lineColumns.insert(table, present.join(QStringLiteral(", ")));
    }
    return *it;
}

void Poster::journal(const QString &bill, const char *kind, const QString &target, const QString &ckbh,
                     const QString &hpbh, const QString &scpc, const QString &scpc2, const QString &color,
                     const QString &size, const QString &link, double qty, double amount, double amount2, int flag)
{
    m_db.exec(QStringLiteral("INSERT INTO lark_posting (BillGuid, Kind, Target, Ckbh, Hpbh, Scpc, Scpc2, ColorBh, SizeBh, "
                             "LinkGuid, Qty, Amount, Amount2, Flag) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
              {text(bill), text(QString::fromLatin1(kind)), text(target), text(ckbh), text(hpbh), text(scpc),
               text(scpc2), text(color), text(size), text(link), db::Variant(qty), db::Variant(amount),
               db::Variant(amount2), db::Variant(flag)});
}

int Poster::billOkLevel(const Family &f)
{
    const QString name = QString::fromLatin1(f.billName);
    auto it = m_levels.find(name);
    if (it == m_levels.end()) {
        const auto r = m_db.row(QStringLiteral("SELECT BillOkLevel FROM No_BillID WHERE BillName = ? AND BillNoCkbh = '' "
                                               "AND NoState = 0"),
                                {text(name)});
        // A bill kind without a matching row gets level 0 and so posts without an audit.
        it = m_levels.insert(name, r ? r->integer("BillOkLevel") : 0);
    }
    return *it;
}

// Posted: the posting flag is set and the bill is not void; a bill kind whose
// confirmation level is 1 (2) posts only once audited (second-audited).
bool Poster::isPosted(const Family &f, const Row &h)
{
    // Header tables without an ISOK column are taken as confirmed; where the column exists, 0
    // keeps the bill from posting.
    if (h.has("ISOK") && h.integer("ISOK") == 0)
        return false;
    if (!h.text("UserVoid").isEmpty())
        return false;
    const int level = billOkLevel(f);
    if (level >= 1 && h.integer("IsAuditing") == 0)
        return false;
    // Level 2 builds on level 1: the first audit flag has been checked above, so both are
    // required.
    if (level >= 2 && h.text("AssessorBh2").isEmpty())
        return false;
    return true;
}

// Reverses a bill from its journal alone. A bill that has no journal rows is left as it is, so a
// second call does no harm. It does not touch the account postings, which post removes itself.
void Poster::unpost(const QString &billGuid)
{
    // Newest first, so each step finds the data as that step left it. If one bill changed the same
    // serial number twice, undoing in the original order would finish with the state between the
    // two changes.
    const std::vector<Row> done = m_db.rows(
        QStringLiteral("SELECT rowid AS r, * FROM lark_posting WHERE BillGuid = ? ORDER BY rowid DESC"), {text(billGuid)});
    for (const Row &p : done) {
        const QString kind = p.text("Kind");
        const double qty = p.number("Qty"), amount = p.number("Amount"), amount2 = p.number("Amount2");
        if (kind == QLatin1String("I")) {
            // The average is worked out again from what remains: 15 pieces worth 165.00, less a
            // receipt of 5 for 65.00, gives 10 pieces worth 100.00 at 10.0000. When nothing
            // positive remains, the last price is kept so that later issues still have a cost. The
            // expressions repeat the subtraction because they see the values from before the
            // update.
            m_db.exec(QStringLiteral("UPDATE Inventory SET S_KCSL = S_KCSL - ?1, J_KCJE = round(J_KCJE - ?2, 2), Cost_Price = CASE "
                                     "WHEN S_KCSL - ?1 > 0 THEN round((J_KCJE - ?2) / (S_KCSL - ?1), 4) ELSE Cost_Price END "
                                     "WHERE Ckbh = ?3 AND Hpbh = ?4 AND Scpc = ?5 AND Scpc2 = ?6"),
                      {db::Variant(qty), db::Variant(amount), p.value("Ckbh"), p.value("Hpbh"), p.value("Scpc"),
                       p.value("Scpc2")});
        } else if (kind == QLatin1String("R")) {
            m_db.exec(QStringLiteral("UPDATE InventoryRag SET S_KCSL = S_KCSL - ? WHERE Ckbh = ? AND Hpbh = ? AND ColorBh = ? "
                                     "AND SizeBh = ?"),
                      {db::Variant(qty), p.value("Ckbh"), p.value("Hpbh"), p.value("ColorBh"), p.value("SizeBh")});
        } else if (kind == QLatin1String("S")) {
            const int flag = p.integer("Flag");
            // Target holds the earlier LinkGuid. An empty one means the serial had no link, and it
            // is put back as a default Variant instead of an empty text.
            const db::Variant previous = p.text("Target").isEmpty() ? db::Variant() : p.value("Target");
            // The flags mirror the branches of moveSerials: 1 went out and returns to stock, 2 was
            // created by the bill and is deleted, 3 was brought back in and goes out again with
            // its old warehouse, 4 was transferred and returns to the source warehouse.
            if (flag == 1)
                m_db.exec(QStringLiteral("UPDATE InvenSil SET InvState = 0, LinkGuid = ? WHERE IdenGuid = ?"),
                          {previous, p.value("LinkGuid")});
            else if (flag == 2)
                m_db.exec(QStringLiteral("DELETE FROM InvenSil WHERE IdenGuid = ?"), {p.value("LinkGuid")});
            else if (flag == 3)
                m_db.exec(QStringLiteral("UPDATE InvenSil SET InvState = 1, Ckbh = ?, LinkGuid = ? WHERE IdenGuid = ?"),
                          {p.value("Ckbh"), previous, p.value("LinkGuid")});
            else if (flag == 4)
                m_db.exec(QStringLiteral("UPDATE InvenSil SET Ckbh = ? WHERE IdenGuid = ?"),
                          {p.value("Ckbh"), p.value("LinkGuid")});
        } else if (kind == QLatin1String("O")) {
            const QString table = p.text("Target").section(u'.', 0, 0);
            const QString column = p.text("Target").section(u'.', 1, 1);
            // The journalled quantity is taken off, not the quantity now on the line, which may
            // have been edited. The open quantities are then derived anew from the result.
            m_db.exec(QStringLiteral("UPDATE %1 SET %2 = %2 - ? WHERE IdenGuid = ?").arg(table, column),
                      {db::Variant(qty), p.value("LinkGuid")});
            const QString open = openQuantitySql(table, column);
            if (!open.isEmpty())
                m_db.execAll(open, {p.value("LinkGuid")});
        } else if (kind == QLatin1String("A")) {
            const QString table = p.text("Target");
            const auto item = m_db.row(QStringLiteral("SELECT BillNo, J_JEFK, J_JELosSUM FROM %1 WHERE IdenGuid = ?").arg(table),
                                       {p.value("LinkGuid")});
            // Amount and Amount2 hold what the bill itself had settled when it was posted. A
            // difference means that another bill has settled the item since, and deleting it would
            // leave that settlement without its counterpart. Example: posted with 30 paid, now 80,
            // so 50 came from elsewhere and the undo is refused with a message to delete or void
            // the receipt or payment first.
            if (item && (!isZero(item->number("J_JEFK") - amount) || !isZero(item->number("J_JELosSUM") - amount2)))
                throw SqlError::userMessage(QStringLiteral("单据%1已经结算，请先删除或作废结算它的收付款单")
                                                .arg(item->text("BillNo")));
            m_db.exec(QStringLiteral("DELETE FROM %1 WHERE IdenGuid = ?").arg(table), {p.value("LinkGuid")});
        } else if (kind == QLatin1String("K")) {
            const QString table = p.text("Target");
            // Only the two open-item tables carry a write-off and a remaining amount to recompute.
            // Other targets are order headers, where just the paid sum is lowered.
            if (table.compare(QLatin1String("Khysmx"), Qt::CaseInsensitive) == 0
                || table.compare(QLatin1String("Gysyfmx"), Qt::CaseInsensitive) == 0)
                m_db.exec(QStringLiteral("UPDATE %1 SET J_JEFK = round(J_JEFK - ?1, 2), J_JELosSUM = round(J_JELosSUM - ?2, 2), "
                                         "J_JEWF = round(J_JEHSSUM - (J_JEFK - ?1) - (J_JELosSUM - ?2), 2) WHERE IdenGuid = ?3")
                              .arg(table),
                          {db::Variant(amount), db::Variant(amount2), p.value("LinkGuid")});
            else
                m_db.exec(QStringLiteral("UPDATE %1 SET J_JEFK = J_JEFK - ? WHERE IdenGuid = ?").arg(table),
                          {db::Variant(amount), p.value("LinkGuid")});
        }
    }
    m_db.exec(QStringLiteral("DELETE FROM lark_posting WHERE BillGuid = ?"), {text(billGuid)});
}

double Poster::moveStock(const QString &bill, int line, const QString &ckbh, const QString &hpbh, const QString &scpc,
                         const QString &scpc2, double qty, std::optional<double> valueIn, const db::Variant &scDate,
                         const db::Variant &bzDate)
{
    // Read before the write: the value, the average cost and the shortage check below all depend
    // on the stock as it was.
    const auto current = m_db.row(QStringLiteral("SELECT S_KCSL, J_KCJE, Cost_Price FROM Inventory WHERE Ckbh = ? AND "
                                                 "Hpbh = ? AND Scpc = ? AND Scpc2 = ?"),
                                  {text(ckbh), text(hpbh), text(scpc), text(scpc2)});
    double value;
    // A given value counts only for a quantity coming in. Issues, and receipts without a known
    // value, are priced at the row's average cost, or at the goods' own Cost_Price if the row is
    // missing or has none.
    if (qty > 0 && valueIn) {
        value = money(*valueIn);
    } else {
        double cost = current ? current->number("Cost_Price") : 0;
        if (isZero(cost)) {
            const auto g = m_db.row(QStringLiteral("SELECT Cost_Price FROM Hpdan WHERE Hpbh = ?"), {text(hpbh)});
            cost = g ? g->number("Cost_Price") : 0;
        }
        // The last of the stock takes the rest of its value.
        if (qty < 0 && current && isZero(current->number("S_KCSL") + qty))
            value = -current->number("J_KCJE");
        else
            value = money(qty * cost);
    }
    // Adds to the stock row or creates it. The average price changes only on a receipt that leaves
    // a positive quantity: 10 pieces worth 100.00 plus 5 for 65.00 gives 165.00 / 15 = 11.0000. An
    // issue leaves it alone. Column names in the DO UPDATE part mean the values already stored in
    // the row.
    m_db.exec(QStringLiteral("INSERT INTO Inventory (Ckbh, Hpbh, Scpc, Scpc2, SCDate, BZDate, S_KCSL, J_KCJE, Cost_Price) "
                             "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, CASE WHEN ?7 <> 0 THEN abs(round(?8 / ?7, 4)) ELSE 0 END) "
                             "ON CONFLICT (Ckbh, Hpbh, Scpc, Scpc2) DO UPDATE SET S_KCSL = S_KCSL + ?7, J_KCJE = round(J_KCJE + ?8, 2), "
                             "Cost_Price = CASE WHEN S_KCSL + ?7 > 0 AND ?7 > 0 THEN round((J_KCJE + ?8) / (S_KCSL + ?7), 4) "
                             "ELSE Cost_Price END, TimeUpdate = datetime('now', 'localtime')"),
              {text(ckbh), text(hpbh), text(scpc), text(scpc2), scDate, bzDate, db::Variant(qty), db::Variant(value)});
    if (qty < 0 && !m_options.allowNegativeStock) {
        const double before = current ? current->number("S_KCSL") : 0;
        // Tests the quantity read before the update, with a little tolerance for rounding. With 5
        // in stock and 7 going out, the message reports 5 on hand and 7 needed. The row has
        // already been changed by now, so the caller must roll back.
        if (before + qty < -0.00005)
            throw SqlError::userMessage(lineError(line, QStringLiteral("货品%1在仓库%2的库存不足，现有%3，需要%4")
                                                            .arg(hpbh, ckbh)
                                                            .arg(before)
                                                            .arg(-qty)));
    }
    journal(bill, "I", QString(), ckbh, hpbh, scpc, scpc2, QString(), QString(), QString(), qty, value, 0, 0);
    return value;
}

// Keeps the quantity per colour and size only; it carries no value. There is no shortage test
// here, since that is done on the total in moveStock.
void Poster::moveRag(const QString &bill, const QString &ckbh, const QString &hpbh, const QString &color,
                     const QString &size, double qty)
{
    m_db.exec(QStringLiteral("INSERT INTO InventoryRag (Ckbh, Hpbh, ColorBh, SizeBh, S_KCSL) VALUES (?1, ?2, ?3, ?4, ?5) "
                             "ON CONFLICT (Ckbh, Hpbh, ColorBh, SizeBh) DO UPDATE SET S_KCSL = S_KCSL + ?5"),
              {text(ckbh), text(hpbh), text(color), text(size), db::Variant(qty)});
    journal(bill, "R", QString(), ckbh, hpbh, QString(), QString(), color, size, QString(), qty, 0, 0, 0);
}

// Moves the serial numbers listed for one line. For a transfer the out argument is not looked at;
// otherwise it comes from the sign of the quantity, so a negative line on a sale takes serials in.
// InvState 0 means in stock and 1 means gone out.
void Poster::moveSerials(const Family &f, const QString &bill, int line, const Row &l, const QString &ckbh,
                         const QString &ckbhTo, const QString &hpbh, bool out)
{
    const std::vector<Row> sils =
        m_db.rows(QStringLiteral("SELECT Barcode1, Barcode2, Barcode3, IdenGuid FROM %1Sil WHERE BillMxGuid = ?")
                      .arg(QLatin1String(f.header)),
                  {l.value("IdenGuid")});
    for (const Row &s : sils) {
        const std::vector<db::Variant> key{text(hpbh), text(s.text("Barcode1")), text(s.text("Barcode2")),
                                           text(s.text("Barcode3"))};
        // Several rows may share the same barcodes. Sorting by InvState picks one that is in stock
        // if there is one, so both the test for being available and the test for a duplicate look
        // at the right row.
        const auto found = m_db.row(QStringLiteral("SELECT IdenGuid, Ckbh, InvState, LinkGuid FROM InvenSil WHERE Hpbh = ? "
                                                   "AND Barcode1 = ? AND Barcode2 = ? AND Barcode3 = ? "
                                                   "ORDER BY InvState LIMIT 1"),
                                    key);
        const QString serial = s.text("Barcode1");
        if (f.stock == Stock::Transfer) {
            if (!found || found->integer("InvState") != 0 || found->text("Ckbh").compare(ckbh, Qt::CaseInsensitive) != 0)
                throw SqlError::userMessage(lineError(line, QStringLiteral("序列号%1不在仓库%2的库存中").arg(serial, ckbh)));
            m_db.exec(QStringLiteral("UPDATE InvenSil SET Ckbh = ? WHERE IdenGuid = ?"), {text(ckbhTo), found->value("IdenGuid")});
            journal(bill, "S", QString(), ckbh, hpbh, QString(), QString(), QString(), QString(), found->text("IdenGuid"),
                    1, 0, 0, 4);
        } else if (out) {
            if (!found || found->integer("InvState") != 0 || found->text("Ckbh").compare(ckbh, Qt::CaseInsensitive) != 0)
                throw SqlError::userMessage(lineError(line, QStringLiteral("序列号%1不在仓库%2的库存中").arg(serial, ckbh)));
            m_db.exec(QStringLiteral("UPDATE InvenSil SET InvState = 1, LinkGuid = ? WHERE IdenGuid = ?"),
                      {s.value("IdenGuid"), found->value("IdenGuid")});
            journal(bill, "S", found->text("LinkGuid"), ckbh, hpbh, QString(), QString(), QString(), QString(),
                    found->text("IdenGuid"), 1, 0, 0, 1);
        } else if (found && found->integer("InvState") == 0) {
            throw SqlError::userMessage(lineError(line, QStringLiteral("序列号%1已经在库存中").arg(serial)));
        } else if (found) {
            // A known serial that had gone out is revived instead of being inserted again. The
            // journal keeps its former warehouse, not the new one, because undoing has to restore
            // both that and the former link.
            m_db.exec(QStringLiteral("UPDATE InvenSil SET InvState = 0, Ckbh = ?, LinkGuid = ? WHERE IdenGuid = ?"),
                      {text(ckbh), s.value("IdenGuid"), found->value("IdenGuid")});
            journal(bill, "S", found->text("LinkGuid"), found->text("Ckbh"), hpbh, QString(), QString(), QString(),
                    QString(), found->text("IdenGuid"), 1, 0, 0, 3);
        } else {
            // The new row's id is made here so that it can be journalled; unpost deletes the row
            // by it.
            const QString id = QUuid::createUuid().toString().toUpper();
            m_db.exec(QStringLiteral("INSERT INTO InvenSil (Ckbh, Hpbh, Barcode1, Barcode2, Barcode3, S_SL, InvState, "
                                     "LinkGuid, IdenGuid) VALUES (?, ?, ?, ?, ?, 1, 0, ?, ?)"),
                      {text(ckbh), key[0], key[1], key[2], key[3], s.value("IdenGuid"), text(id)});
            journal(bill, "S", QString(), ckbh, hpbh, QString(), QString(), QString(), QString(), id, 1, 0, 0, 2);
        }
    }
}

// Goes through the lines in order and changes total stock, then colour and size, then serials.
// Checks and skips come first: the goods and warehouses of a line must exist even if the goods are
// then found not to be kept in stock.
void Poster::postStock(const Family &f, const Row &h, const std::vector<Row> &lines)
{
    const QString bill = h.text("IdenGuid");
    const QString headerCk = h.text("Ckbh");
    const QString headerCkTo = h.text("Ckbhto");
    int lineNo = 0;
    for (const Row &l : lines) {
        // Counted before the skips, so the number in an error message is the line's position on
        // the bill, blank lines included.
        ++lineNo;
        const QString hpbh = l.text("Hpbh");
        if (hpbh.isEmpty())
            continue;
        const std::optional<Row> goods = goodsRow(hpbh);
        if (!goods)
            throw SqlError::userMessage(lineError(lineNo, QStringLiteral("货品%1不存在").arg(hpbh)));
        // The line's own warehouse wins; the one on the header is the fallback. The same holds for
        // the target warehouse of a transfer.
        const QString ckbh = l.text("Ckbh").isEmpty() ? headerCk : l.text("Ckbh");
        const QString ckbhTo = f.stock != Stock::Transfer ? QString()
                               : l.text("Ckbhto").isEmpty() ? headerCkTo
                                                            : l.text("Ckbhto");
        if (ckbh.isEmpty())
            throw SqlError::userMessage(lineError(lineNo, QStringLiteral("没有指定仓库")));
        if (f.stock == Stock::Transfer && ckbhTo.isEmpty())
            throw SqlError::userMessage(lineError(lineNo, QStringLiteral("没有指定调入仓库")));
        for (const QString &ck : {ckbh, ckbhTo})
            if (!ck.isEmpty() && !warehouseExists(ck))
                throw SqlError::userMessage(lineError(lineNo, QStringLiteral("仓库%1不存在").arg(ck)));
        if (goods->integer("IsNotCalcStock") != 0 || goods->integer("HpCalcTypeBase") == 3)
            continue;
        // A sale that settles an earlier consignment takes nothing more from stock.
        if (!l.text("LinkXSBillGuid").isEmpty())
            continue;
        const double qty = l.number("S_SL");
        if (isZero(qty))
            continue;
        const QString scpc = l.text("Scpc"), scpc2 = l.text("Scpc2");
        const db::Variant scDate = l.value("SCDate"), bzDate = l.value("BZDate");
        // Out and Transfer both start with a deduction from ckbh. For a transfer, the matching
        // addition to ckbhTo is made separately below.
        const double sign = f.stock == Stock::In ? 1 : -1;
        std::optional<double> valueIn;
        if (f.stock == Stock::In) {
            // Chosen by the columns the line table has, not by their contents. The cost is per
            // bill unit and so is multiplied by S_SLUnit: 2 units at 50 come back at 100, whatever
            // S_SL is in base units. With no cost on the line, valueIn stays unset and moveStock
            // uses the average.
            if (l.has("JHGuid") || !l.has("J_JEZK")) {
                // A sales return comes back at the cost it went out with.
                const double cost = l.number("D_COST_PRICE");
                if (!isZero(cost))
                    valueIn = l.number("S_SLUnit") * cost;
            } else {
                // J_JEZK is used when it is filled in, else J_JE. postLedger picks its net amount
                // by the same rule, so stock value and open item agree.
                valueIn = isZero(l.number("J_JEZK")) ? l.number("J_JE") : l.number("J_JEZK");
            }
        }
        const double value = moveStock(bill, lineNo, ckbh, hpbh, scpc, scpc2, sign * qty, valueIn, scDate, bzDate);
        // The first call returned a negative value for the goods leaving; negated, it becomes the
        // value arriving. Sending 4 pieces out at -40.00 brings 4 in at 40.00, so the transfer
        // does not change the total stock value.
        if (f.stock == Stock::Transfer)
            moveStock(bill, lineNo, ckbhTo, hpbh, scpc, scpc2, qty, -value, scDate, bzDate);
        if (f.rag && goods->integer("BarcodeType") < 9) {
            const std::vector<Row> rag =
                m_db.rows(QStringLiteral("SELECT ColorBh, SizeBh, S_SL FROM %1Rag WHERE BillMxGuid = ?").arg(QLatin1String(f.header)),
                          {l.value("IdenGuid")});
            for (const Row &r : rag) {
                moveRag(bill, ckbh, hpbh, r.text("ColorBh"), r.text("SizeBh"), sign * r.number("S_SL"));
                if (f.stock == Stock::Transfer)
                    moveRag(bill, ckbhTo, hpbh, r.text("ColorBh"), r.text("SizeBh"), r.number("S_SL"));
            }
        }
        if (f.sil && goods->integer("IsSil") != 0)
            moveSerials(f, bill, lineNo, l, ckbh, ckbhTo, hpbh, sign * qty < 0);
    }
}

// Adds each line's quantity to the earlier lines it names. One line can feed several of the
// family's links, and each is journalled separately. Returns add a positive quantity as well,
// since they count in a column of their own, S_THSL.
void Poster::postLinks(const Family &f, const QString &bill, const std::vector<Row> &lines)
{
    int lineNo = 0;
    for (const Row &l : lines) {
        ++lineNo;
        for (const Link &k : f.links) {
            if (!l.has(k.column))
                continue;
            const QString target = l.text(k.column);
            const double qty = l.number("S_SL");
            if (target.isEmpty() || isZero(qty))
                continue;
            const QString table = QLatin1String(k.table);
            // An UPDATE that matches no row is not an error in SQLite, so the target is looked up
            // first; otherwise the quantity would vanish without notice.
            if (!m_db.row(QStringLiteral("SELECT 1 FROM %1 WHERE IdenGuid = ?").arg(table), {text(target)}))
                throw SqlError::userMessage(lineError(lineNo, QStringLiteral("关联的单据明细已经不存在")));
            m_db.exec(QStringLiteral("UPDATE %1 SET %2 = %2 + ? WHERE IdenGuid = ?").arg(table, QLatin1String(k.quantity)),
                      {db::Variant(qty), text(target)});
            const QString open = openQuantitySql(table, QLatin1String(k.quantity));
            if (!open.isEmpty())
                m_db.execAll(open, {text(target)});
            journal(bill, "O", table + u'.' + QLatin1String(k.quantity), QString(), l.text("Hpbh"), QString(), QString(),
                    QString(), QString(), target, qty, 0, 0, 0);
        }
    }
}

const char *ledgerTable(Ledger l)
{
    return l == Ledger::Receivable ? "Khysmx" : "Gysyfmx";
}

// Creates the open item for what the partner owes or is owed. It takes the bill's own IdenGuid,
// which is how a settlement line finds it through JHNOID and how unpost finds it again.
void Poster::postLedger(const Family &f, const Row &h, const std::vector<Row> &lines)
{
    if (f.ledger == Ledger::None || f.settle != Settle::None)
        return;
    if (h.integer("IsDepute") == 1)
        return;  // goods on consignment are owed only once settled
    const QString partner = h.text("ItemBh");
    const char *partnerTable = f.ledger == Ledger::Receivable ? "Khdan" : "Gysdan";
    if (!m_db.row(QStringLiteral("SELECT 1 FROM %1 WHERE ItemBh = ?").arg(QLatin1String(partnerTable)), {text(partner)}))
        throw SqlError::userMessage(f.ledger == Ledger::Receivable ? QStringLiteral("客户%1不存在").arg(partner)
                                                                   : QStringLiteral("供应商%1不存在").arg(partner));
    double amount = 0, net = 0, tax = 0;
    const bool adjustment = f.itemBillType == 3;
    for (const Row &l : lines) {
        // Adjustments have a single amount, so J_JE serves both as the total with tax and as the
        // net. For other bills the total comes from J_JEHS and the net from the discounted or
        // plain amount.
        amount += adjustment ? l.number("J_JE") : l.number("J_JEHS");
        net += adjustment ? l.number("J_JE") : (isZero(l.number("J_JEZK")) ? l.number("J_JE") : l.number("J_JEZK"));
        tax += l.number("J_SE");
    }
    amount = money(amount * f.itemSign);
    net = money(net * f.itemSign);
    tax = money(tax * f.itemSign);
    // What the settlement took beyond the bill stays with the partner as an
    // advance: it is no payment of this bill.
    const double advance = f.itemSign > 0 ? money(h.number("J_FkAdvance")) : 0;
    // Example: 120 received of which 20 is an advance, plus 13 taken from earlier advances, makes
    // 120 - 20 + 13 = 113 paid. A bill of 113 is then closed and the 20 is booked separately
    // below. For returns the sign makes the paid amount negative, like the total.
    double paid = money((h.number("J_FkJEPay") - advance + h.number("J_FkAdvanceDec") + h.number("J_FkSubDec")
                         + h.number("J_FkVIP"))
                        * f.itemSign);
    // Only if the detailed settlement fields add up to zero does the header's plain paid amount
    // count, so the two are not added together.
    if (isZero(paid) && !isZero(h.number("J_JEFK")))
        paid = money(h.number("J_JEFK") * f.itemSign);
    const double los = money(h.number("J_FkLos") * f.itemSign);
    // A return refunded in cash is settled at once.
    if (f.itemSign < 0 && h.has("NoType") && h.integer("NoType") == 0)
        paid = amount - los;
    if (isZero(amount) && isZero(paid))
        return;
    const QString bill = h.text("IdenGuid");
    const QString table = QLatin1String(ledgerTable(f.ledger));
    m_db.exec(QStringLiteral("INSERT INTO %1 (BillType, NoType, BillTable, BillNo, UseNo, NDate, EndDate, ItemBh, Ywbh, Ckbh, "
                             "BillHpType, J_JESUM, J_SESUM, J_JEHSSUM, J_JEFK, J_JELosSUM, J_JEWF, zdrbh, IdenGuid) "
                             "VALUES (?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                  .arg(table),
              {db::Variant(f.itemBillType), text(QLatin1String(f.header)), h.value("BillNo"), text(h.text("UseNo")),
               h.value("NDate"), h.value("FkDay"), text(partner), text(h.text("Ywbh")), text(h.text("Ckbh")),
               text(h.text("BillHpType")), db::Variant(net), db::Variant(tax), db::Variant(amount), db::Variant(paid),
               db::Variant(los), db::Variant(money(amount - paid - los)), text(h.text("zdrbh")), text(bill)});
    // Stores the amounts paid and written off at this moment; unpost compares the item with them
    // to see whether another bill has settled it since.
    journal(bill, "A", table, QString(), QString(), QString(), QString(), QString(), QString(), bill, 0, paid, los, 0);
    // The bill's own id is already taken by its open item, so the advance needs another. A version
    // 5 UUID is computed from the bill id and a fixed name, so posting the bill again gives the
    // same key.
    if (advance > 0)
        addAdvance(f, h, QUuid::createUuidV5(QUuid(bill), QStringLiteral("advance")).toString().toUpper(), advance, 1);
}

// An advance (deposit for NoType 5) received or paid: an open item of its own,
// keyed `key`, that later receipts and payments offset.
void Poster::addAdvance(const Family &f, const Row &h, const QString &key, double amount, int noType)
{
    const QString table = QLatin1String(ledgerTable(f.ledger));
    m_db.exec(QStringLiteral("INSERT INTO %1 (BillType, NoType, BillTable, BillNo, UseNo, NDate, ItemBh, Ywbh, "
                             "J_JESUM, J_JEHSSUM, J_JEWF, zdrbh, IdenGuid) VALUES (4, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                  .arg(table),
              {db::Variant(noType), text(QLatin1String(f.header)), h.value("BillNo"), text(h.text("UseNo")),
               h.value("NDate"), text(h.text("ItemBh")), text(h.text("Ywbh")), db::Variant(amount), db::Variant(amount),
               db::Variant(amount), text(h.text("zdrbh")), text(key)});
    journal(h.text("IdenGuid"), "A", table, QString(), QString(), QString(), QString(), QString(), QString(), key, 0, 0, 0,
            0);
}

void Poster::postSettlement(const Family &f, const Row &h, const std::vector<Row> &lines)
{
    if (f.settle == Settle::None)
        return;
    const QString bill = h.text("IdenGuid");
    const QString table = QLatin1String(ledgerTable(f.ledger));
    const QString orders = f.settle == Settle::Receipt ? QStringLiteral("XSOrder") : QStringLiteral("JHOrder");
    const QString partner = h.text("ItemBh");
    const int noType = h.integer("NoType");
    // A receipt or payment of these kinds is itself money in advance. Its lines then name orders,
    // not open items, and the sum paid becomes a new advance at the end.
    const bool advanceKind = noType == 1 || noType == 5;
    int lineNo = 0;
    for (const Row &l : lines) {
        ++lineNo;
        const double fk = money(l.number("J_FKJE")), los = money(l.number("J_FkLos"));
        const QString item = l.text("JHNOID");
        if ((isZero(fk) && isZero(los)) || item.isEmpty())
            continue;
        if (advanceKind || l.integer("NoType") == 1 || l.integer("NoType") == 5) {
            if (!m_db.row(QStringLiteral("SELECT 1 FROM %1 WHERE IdenGuid = ?").arg(orders), {text(item)}))
                throw SqlError::userMessage(lineError(lineNo, QStringLiteral("订单%1不存在").arg(l.text("JHNO"))));
            m_db.exec(QStringLiteral("UPDATE %1 SET J_JEFK = J_JEFK + ? WHERE IdenGuid = ?").arg(orders),
                      {db::Variant(fk), text(item)});
            journal(bill, "K", orders, QString(), QString(), QString(), QString(), QString(), QString(), item, 0, fk, 0, 0);
            continue;
        }
        // Read again for each line, so two lines that settle the same item are checked against
        // their combined amount.
        const auto open = m_db.row(QStringLiteral("SELECT BillNo, J_JEHSSUM, J_JEFK, J_JELosSUM FROM %1 WHERE IdenGuid = ?")
                                       .arg(table),
                                   {text(item)});
        if (!open)
            throw SqlError::userMessage(lineError(lineNo, QStringLiteral("结算的单据%1不存在或者未入帐").arg(l.text("JHNO"))));
        const double total = open->number("J_JEHSSUM");
        const double settled = open->number("J_JEFK") + open->number("J_JELosSUM") + fk + los;
        // Returns have negative totals, so the limit is mirrored. With a total of 100 and 60
        // settled, 41 more makes 101 and is refused; with a total of -50, settling -51 is refused.
        // Half a cent of tolerance absorbs rounding.
        if ((total >= 0 && settled > total + 0.005) || (total < 0 && settled < total - 0.005))
            throw SqlError::userMessage(lineError(lineNo, QStringLiteral("单据%1的结算金额超过了未结金额")
                                                              .arg(open->text("BillNo"))));
        m_db.exec(QStringLiteral("UPDATE %1 SET J_JEFK = round(J_JEFK + ?1, 2), J_JELosSUM = round(J_JELosSUM + ?2, 2), "
                                 "J_JEWF = round(J_JEHSSUM - (J_JEFK + ?1) - (J_JELosSUM + ?2), 2) WHERE IdenGuid = ?3")
                      .arg(table),
                  {db::Variant(fk), db::Variant(los), text(item)});
        journal(bill, "K", table, QString(), QString(), QString(), QString(), QString(), QString(), item, 0, fk, los, 0);
    }
    // Offsets of earlier advances (and deposits), the oldest first.
    for (const auto &[field, kind] : {std::pair{"J_FkAdvanceDec", 1}, std::pair{"J_FkSubDec", 5}}) {
        double left = money(h.number(field));
        if (left <= 0)
            continue;
        const std::vector<Row> advances =
            m_db.rows(QStringLiteral("SELECT IdenGuid, J_JEWF FROM %1 WHERE ItemBh = ? AND NoType = ? AND J_JEWF > 0 "
                                     "ORDER BY NDate, IdenCol")
                          .arg(table),
                      {text(partner), db::Variant(kind)});
        for (const Row &a : advances) {
            const double take = money(std::min(left, a.number("J_JEWF")));
            m_db.exec(QStringLiteral("UPDATE %1 SET J_JEFK = round(J_JEFK + ?1, 2), J_JEWF = round(J_JEWF - ?1, 2) WHERE IdenGuid = ?2").arg(table),
                      {db::Variant(take), a.value("IdenGuid")});
            journal(bill, "K", table, QString(), QString(), QString(), QString(), QString(), QString(), a.text("IdenGuid"),
                    0, take, 0, 0);
            left = money(left - take);
            if (left <= 0)
                break;
        }
        // Items already reduced have been written by now; the error relies on the caller's
        // rollback to restore them.
        if (left > 0.005)
            throw SqlError::userMessage(kind == 1 ? QStringLiteral("预收(付)款余额不足，还差%1").arg(left)
                                                  : QStringLiteral("预收订金余额不足，还差%1").arg(left));
    }
    // Money received in advance becomes an open item of its own.
    const double advance = money(h.number("J_FkAdvance") + (advanceKind ? h.number("J_FkJEPay") : 0));
    if (advance > 0)
        addAdvance(f, h, bill, advance, noType == 5 ? 5 : 1);
}

// Account postings are removed first and unconditionally, so a bill that has been deleted, voided
// or sent back from audit loses them. Only a bill that passes isPosted is booked again. Its stock
// and open items must have been undone by unpost before this call.
void Poster::post(const Family &f, const QString &billGuid)
{
    m_accounts.unpost(billGuid);
    const auto h = m_db.row(QStringLiteral("SELECT * FROM %1 WHERE IdenGuid = ?").arg(QLatin1String(f.header)),
                            {text(billGuid)});
    if (!h || !isPosted(f, *h))
        return;
    m_accounts.post(QLatin1String(f.header), billGuid);
    if (f.stock == Stock::None && f.ledger == Ledger::None && f.links.empty())
        return;  // a money bill moves nothing else
    // IdenCol fixes the order, which makes line numbers in messages repeatable and decides which
    // line gets the remaining stock value when several issue the same goods.
    const std::vector<Row> lines =
        m_db.rows(QStringLiteral("SELECT %1 FROM %2Mx WHERE BillGuid = ? ORDER BY IdenCol")
                      .arg(lineColumns(f), QLatin1String(f.header)),
                  {text(billGuid)});
    if (f.stock != Stock::None)
        postStock(f, *h, lines);
    postLinks(f, billGuid, lines);
    postLedger(f, *h, lines);
    postSettlement(f, *h, lines);
}

}  // namespace

// Negative stock is allowed by any one of these: the general option, an administrator, a checked
// right of the user, or an empty user id, for which no personal right could be looked up. Missing
// rows count as not allowed.
PostingOptions postingOptionsFor(sqlite3 *db, const QString &userId)
{
    Db d(db);
    PostingOptions o;
    const auto option = d.row(QStringLiteral("SELECT OptionValue FROM QmAccountOption WHERE OptionName = 'AllowMinusStock' "
                                             "AND zdrbh = ''"));
    const QString v = option ? option->text("OptionValue") : QString();
    const bool allowed = v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    const auto admin = d.row(QStringLiteral("SELECT IsAdmin FROM UserInfo WHERE UserID = ?"), {db::Variant(userId)});
    const auto right = d.row(QStringLiteral("SELECT 1 FROM UserPower WHERE UserID = ? AND ModuleKey_ LIKE '%QmMinusStock-' "
                                            "AND PowerID = 'acOpen' AND IsChecked = 1"),
                             {db::Variant(userId)});
    o.allowNegativeStock = allowed || (admin && admin->integer("IsAdmin") != 0) || right.has_value() || userId.isEmpty();
    return o;
}

// Reposts the bills on the list. Each bill should be listed once: undoing it twice is harmless,
// but posting it twice would count it twice. An error leaves the work half done until the caller
// rolls back.
void postTouchedBills(sqlite3 *db, const QString &userId)
{
    Db d(db);
    const std::vector<Row> touched = d.rows(QStringLiteral("SELECT BillTable, BillGuid FROM lark_touched_bills"));
    if (touched.empty())
        return;
    d.exec(QStringLiteral("DELETE FROM lark_touched_bills"));
    Poster poster(db, postingOptionsFor(db, userId));
    std::vector<std::pair<const Family *, QString>> bills;
    // The whole batch is undone before anything is posted. If a serial number moves from one bill
    // to another in the same save, posting the second bill first would fail, because the serial
    // would still be marked as gone out by the first.
    for (const Row &t : touched) {
        const Family *f = familyOf(t.text("BillTable"));
        poster.unpost(t.text("BillGuid"));
        if (f)
            bills.emplace_back(f, t.text("BillGuid"));
    }
    for (const auto &[f, guid] : bills)
        poster.post(*f, guid);
    // What posting itself changed on other bills' rows needs no posting.
    d.exec(QStringLiteral("DELETE FROM lark_touched_bills"));
}

}  // namespace sql
