#pragma once

// The poster of bills: what a bill family moves (stock, links to earlier
// bills, what partners owe, settlements, customer prices) and the journal of
// its steps, shared by the files of each concern beside BillPosting.cpp.
#include "server/rules/trade/BillPosting.h"

#include "server/rules/money/AccountPosting.h"
#include "server/rules/retail/MemberPosting.h"
#include "server/store/AccountSet.h"
#include "server/rules/stock/PostingBooks.h"
#include "server/store/NativeSql.h"
#include "server/sql/SqlError.h"
#include "server/sql/SqlValues.h"

#include <QHash>
#include <QSet>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <set>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace sql::posting {

enum class Stock { None, In, Out, Transfer, Assembly, Split, Revalue, Count };
enum class Ledger { None, Receivable, Payable };
enum class Settle { None, Receipt, Payment };

// A line column that names a line of an earlier bill whose executed quantity
// this bill's line adds to.
struct Link {
    const char *column;
    const char *table;
    const char *quantity;
    // A line column that, when the line fills it, executes the earlier
    // bill instead (nullptr: none).
    const char *unless;
    // The most the executed quantity may reach: a column of the linked line,
    // or "column+Option" with the account option's percent on top (nullptr:
    // no bound). It may not go below 0 either.
    const char *cap;
    // A line column that, when set, frees the line from the cap.
    const char *exempt;
    // The refusals above the cap and below 0: %1 the goods, %2 what was left.
    const char *over;
    const char *under;
};

struct Family {
    const char *header;
    const char *billName;  // the row of No_BillID whose BillOkLevel decides the posting state
    Stock stock;
    Ledger ledger;
    int itemSign;      // +1: the partner owes more; -1: less (returns)
    int itemBillType;  // BillType of the open item
    bool rag;
    bool sil;
    Settle settle;
    std::vector<Link> links;
};

inline const std::vector<Family> &families()
{
    static const std::vector<Family> f = {
#include "server/rules/trade/BillFamilies.inc"
    };
    return f;
}

inline const Family *familyOf(const QString &table)
{
    for (const Family &f : families())
        if (table.compare(QLatin1String(f.header), Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

inline double money(double v)
{
    return std::round(v * 100.0 + (v >= 0 ? 1e-7 : -1e-7)) / 100.0;
}

inline bool isZero(double v)
{
    return std::fabs(v) < 0.00005;
}

using Row = NativeRow;
// The statements of posting, prepared once per connection when the
// connection keeps them, else once per run.
using Db = NativeSql;

inline db::Variant text(const QString &s)
{
    return db::Variant(s);
}

// A change that would take away an open item a receipt or payment settled.
inline SqlError settledRefusal(const QString &billNo)
{
    return SqlError::userMessage(QStringLiteral("单据%1已经结算，请先删除或作废结算它的收付款单").arg(billNo));
}

inline QString lineError(int line, const QString &message)
{
    return QStringLiteral("第%1行: %2").arg(line).arg(message);
}

// One step of a bill's posting as lark_posting keeps it.
struct Entry {
    QString kind, target, ckbh, hpbh, scpc, scpc2, color, size, link;
    double qty = 0, amount = 0, amount2 = 0;
    int flag = 0;
    QString line;  // the bill's line the step posts; empty for the bill's own
    QString date;  // a price step's delivery date
    bool operator==(const Entry &) const = default;
};

inline bool sameKey(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A stock step on Key's row.
inline bool movesRow(const Entry &e, const StockKey &key)
{
    return e.kind == QLatin1String("I") && sameKey(e.ckbh, key.ckbh) && sameKey(e.hpbh, key.hpbh) && sameKey(e.scpc, key.scpc)
           && sameKey(e.scpc2, key.scpc2);
}

// A stock step whose value follows the stock's average cost (out, or in
// without a value of its own), rather than one the line states.
constexpr int kFollowsCost = 1;
// A step that set a row's value right once the change was posted (see
// Poster::keepRowsSound): no line's own, and no figure of the bill's.
constexpr int kRowSetRight = 2;

// The lines of one bill that changed, when only lines did: the bill posts
// again by taking back and posting those lines, the others' steps kept.
struct ChangedLines {
    const Family *family = nullptr;
    QString bill;
    QSet<QString> lines;  // upper case
};

// Thrown where posting by lines cannot give what posting the whole bill
// gives: the change is posted again whole.
struct WholeBill {};

struct Journal {
    std::vector<std::pair<qint64, Entry>> before;  // rowid, step, in the order taken
    std::vector<Entry> now;
};

// The journal's columns as a step fills them, and their binding.
inline const char *const kJournalColumns =
    "Kind, Target, Ckbh, Hpbh, Scpc, Scpc2, ColorBh, SizeBh, LinkGuid, Qty, Amount, Amount2, Flag, LineGuid, SaleDate";
constexpr int kJournalWidth = 15;

// A text bound as the file keeps it: most of a journal's texts are codes and
// keys in ASCII, which need no conversion on the way in.
inline void bindJournalText(sqlite3_stmt *s, int i, const QString &t)
{
    const qsizetype n = t.size();
    if (n == 0) {
        sqlite3_bind_text(s, i, "", 0, SQLITE_STATIC);
        return;
    }
    char ascii[64];
    if (n <= qsizetype(sizeof ascii)) {
        const ushort *at = t.utf16();
        qsizetype k = 0;
        for (; k < n && at[k] < 0x80; ++k)
            ascii[k] = char(at[k]);
        if (k == n) {
            sqlite3_bind_text(s, i, ascii, int(n), SQLITE_TRANSIENT);
            return;
        }
    }
    sqlite3_bind_text16(s, i, t.utf16(), int(n * 2), SQLITE_TRANSIENT);
}

inline void bindEntry(sqlite3_stmt *s, int first, const Entry &e)
{
    int i = first;
    for (const QString *t : {&e.kind, &e.target, &e.ckbh, &e.hpbh, &e.scpc, &e.scpc2, &e.color, &e.size, &e.link})
        bindJournalText(s, i++, *t);
    sqlite3_bind_double(s, i++, e.qty);
    sqlite3_bind_double(s, i++, e.amount);
    sqlite3_bind_double(s, i++, e.amount2);
    sqlite3_bind_int(s, i++, e.flag);
    bindJournalText(s, i++, e.line);
    if (e.date.isEmpty())
        sqlite3_bind_null(s, i);
    else
        bindJournalText(s, i, e.date);
}

// What partners owe: the ledger's table and the kinds of its open items.
const char *ledgerTable(Ledger l);
int advanceKind(Ledger l, int noType);
int adjustmentKind(Ledger l);

class Poster {
public:
    Poster(StatementCache &statements, const QString &userId, RepostMode mode, const ChangedLines *changed = nullptr)
        : m_statements(statements), m_db(statements), m_userId(userId), m_mode(mode), m_changed(changed),
          m_books(mode == RepostMode::Incremental ? makeMemoryBooks(statements) : makeSqlBooks(statements)),
          m_accounts(statements), m_members(statements)
    {
    }

    void unpost(const QString &billGuid);
    void post(const Family &f, const QString &billGuid);
    // What the bills left once all are posted again: stock taken below zero
    // by taking a bill back, a settled open item that did not come back.
    void checkLeft();
    // Writes the rows and the journal steps still held.
    void finish();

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
    // Split: the header's article shared out over the parts (lines) coming in.
    struct SplitShare {
        double value = 0, weights = 0, left = 0;
        int lines = 0;
        const std::vector<Row> *all = nullptr;
    };
    // One line's stock; returns the value it moved (for an assembly's product).
    double postStockLine(const Family &f, const Row &h, const Row &l, int lineNo, SplitShare *split);
    // A return line without a cost of its own keeps the one it came back at
    // when it first posted.
    std::optional<double> keptReturnCost(const Row &l, const QString &ckbh, const QString &hpbh);
    void keepReturnCost(const QString &bill, const Row &l, const QString &ckbh, const QString &hpbh, double qty, double value);
    bool isChangedLine(const QString &billGuid, const QString &line);
    void postByLines(const Family &f, const Row &h);
    // Posts a kept line's stock step again as posting the line would.
    void repostStep(const QString &bill, int lineNo, const Entry &e, bool quiet);
    // Posting by lines: the changed lines' rows and their colour/size and
    // serial rows, read before the bill is taken back.
    void readChangedLines();
    // The steps (by their place in the journal) whose rows come back as they
    // were without taking each step: only kept lines move the row, coming in
    // at values of their own in whole quantities, and no changed line may
    // move it now. Their rows are left as taking back and posting again leaves them.
    void findQuietSteps(const std::vector<std::pair<qint64, Entry>> &steps);
    double productMove(const Row &h, double sign, std::optional<double> valueIn);
    static double partWeight(const Row &line, const std::vector<Row> &lines);
    void revalue(const QString &bill, const QString &ckbh, const QString &hpbh, const QString &scpc, const QString &scpc2,
                 double value);
    void postLinks(const Family &f, const QString &bill, const std::vector<Row> &lines);
    void checkCap(const Link &k, const LinkKey &link, int lineNo, const QString &hpbh, double qty);
    void postRagLinks(const Family &f, const QString &bill, const Row &line, const QString &table, const char *quantity);
    bool hasColumn(const QString &table, const char *column);
    double optionNumber(const QString &name);
    // What the lines add up to on their open item, in their order.
    struct LineSums {
        double amount = 0, net = 0, tax = 0;
        void add(bool adjustment, double je, double jezk, double jehs, double se)
        {
            amount += adjustment ? je : jehs;
            net += adjustment ? je : (isZero(jezk) ? je : jezk);
            tax += se;
        }
    };
    void postLedger(const Family &f, const Row &h, const std::vector<Row> &lines);
    void postLedger(const Family &f, const Row &h, const LineSums &lines);
    void postSettlement(const Family &f, const Row &h, const std::vector<Row> &lines);
    // The bill an open item stands for shows what receipts and payments
    // settled on it: its header's settled, discount and open amounts move
    // with each settlement step, in the bill's own sign.
    void settleBillHeader(const QString &ledger, const QString &item, double fk, double los);
    // A return's line taken from a delivery's (a receipt's) line: the
    // source's header shows what was returned of it (J_JETH) and leaves it
    // out of what is open.
    void returnOnHeader(const QString &bill, const QString &table, const QString &target, const Row &line);
    void addAdvance(const Family &f, const Row &h, const QString &key, double amount, int noType);
    int billOkLevel(const Family &f);
    void readGoods(const std::vector<Row> &lines);
    std::vector<Row> linesOf(const Family &f, const QString &billGuid);
    // Null when there are no such goods; kept for the run.
    const Row *goodsRow(const QString &hpbh);
    bool warehouseExists(const QString &ckbh);
    double goodsCost(const QString &hpbh);
    QString lineColumns(const Family &f);

    void writeJournal(const QString &bill, const Journal &j);
    // A settled open item a bill posts again in place: false when the bill
    // held none there. Throws when the figures the settlement stands on
    // changed.
    bool keepSettled(const QString &table, const QString &key, const QString &partner, double total, double paid,
                     double los);

    // An open item a receipt or payment settled, kept while its bill is
    // posted again: audit and un-audit move no figures.
    struct Settled {
        QString bill, billNo, partner;
        double total = 0, paid = 0, los = 0;  // paid and los: the bill's own
        bool back = false;
        std::vector<Entry> steps;  // the bill's posting as it stood
    };

    // The options are read when a step first needs them: a sale that leaves
    // stock above zero never asks whether it may go below.
    bool allowsNegativeStock();
    bool transfersOnReceipt();

    StatementCache &m_statements;
    Db m_db;
    QString m_userId;
    std::optional<bool> m_allowNegativeStock, m_transferOnReceipt;
    RepostMode m_mode;
    const ChangedLines *m_changed;
    // The line whose steps are being taken (empty: the bill's own steps).
    QString m_line;
    QHash<QString, Row> m_changedRows;  // by upper-case key
    QString m_lastLine;
    bool m_lastChanged = false;
    std::vector<char> m_quiet;          // by the step's place in the bill's journal
    std::unique_ptr<PostingBooks> m_books;
    QHash<QString, Journal> m_journals;
    AccountPosting m_accounts;
    MemberPosting m_members;
    QHash<QString, int> m_levels;
    // Node-based: a line holds on to its goods' row while others are read.
    std::unordered_map<QString, std::optional<Row>> m_goods;
    QHash<QString, bool> m_warehouses;
    QHash<QString, double> m_goodsCost;
    QHash<size_t, QString> m_insertSql;
    QHash<QString, Settled> m_settled;  // by table and key
    // Stock rows a bill taken back lowered: their quantity before.
    QHash<StockKey, double> m_lowered;
    // The steps of goods coming in at values of their own that taking a bill
    // back undid, by bill. Such a step posted again unchanged moves its row
    // by what it moved before, whatever the row holds by then: the bill
    // posts again where it stood, and the bills after it stay as they went.
    QHash<QString, std::vector<Entry>> m_takenBack;
    std::optional<double> takeBack(const QString &bill, const StockKey &key, double qty, double value);
    // The stock rows the change moved, and the cost their goods go out at.
    QSet<StockKey> m_movedRows;
    double lastCost(const std::optional<StockRow> &row, const QString &hpbh);
    void keepRowsSound();
    // Customer, goods and unit of the prices a sale posted or took back.
    std::set<std::tuple<QString, QString, QString>> m_priceKeys;

    void trackPrices(const QString &bill, const Row &h, const std::vector<Row> &lines);
    void settlePrices();
    // The colour/size and serial rows of the bill being posted, by line: read
    // once per bill rather than once per line.
    QHash<QString, std::vector<Row>> m_ragRows, m_silRows;
    // Serial rows a bill taken back had brought into stock, by row key: they
    // go once the bills are posted again, unless the same serial comes back
    // in, which then keeps its row as it was.
    QHash<QString, bool> m_leaving;
    // Serial rows a later bill has moved on since a bill taken back moved
    // them, by row key: the row stays as the later bill left it while the
    // bill posts the same serial the same way again; otherwise the change is
    // refused, as it would undo the later bill's move.
    struct MovedOn {
        QString bill, serial;
        Entry step;
        bool back = false;
        // The step's place in the journal, the bill's lines and their serial
        // rows in order: a refusal names the first serial it meets.
        qint64 place = 0;
    };
    QHash<QString, MovedOn> m_movedOn;
    bool movedOnSince(const QString &row, const QString &bill, QString *serial);
};

}  // namespace sql::posting
