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

namespace sql {

namespace {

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

const std::vector<Family> &families()
{
    static const std::vector<Family> f = {
#include "server/rules/trade/BillFamilies.inc"
    };
    return f;
}

const Family *familyOf(const QString &table)
{
    for (const Family &f : families())
        if (table.compare(QLatin1String(f.header), Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

double money(double v)
{
    return std::round(v * 100.0 + (v >= 0 ? 1e-7 : -1e-7)) / 100.0;
}

bool isZero(double v)
{
    return std::fabs(v) < 0.00005;
}

using Row = NativeRow;
// The statements of posting, prepared once per connection when the
// connection keeps them, else once per run.
using Db = NativeSql;

db::Variant text(const QString &s)
{
    return db::Variant(s);
}

// A change that would take away an open item a receipt or payment settled.
SqlError settledRefusal(const QString &billNo)
{
    return SqlError::userMessage(QStringLiteral("单据%1已经结算，请先删除或作废结算它的收付款单").arg(billNo));
}

QString lineError(int line, const QString &message)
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

bool sameKey(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A stock step on Key's row.
bool movesRow(const Entry &e, const StockKey &key)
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

// Whether the serial row's last move is another bill's than Bill's: its link
// names a serial row of another bill that still stands.
bool Poster::movedOnSince(const QString &row, const QString &bill, QString *serial)
{
    // The families' serial tables in their order, in one statement: the
    // first that holds the link names its owner. A long bill asks this for
    // each of its serials when it is posted again.
    static const QString sql = [] {
        QStringList owners;
        for (const Family &f : families())
            if (f.sil)
                owners << QStringLiteral("SELECT coalesce(BillGuid, '') FROM %1Sil WHERE IdenGuid = s.LinkGuid")
                              .arg(QLatin1String(f.header));
        return QStringLiteral("SELECT s.LinkGuid, s.Barcode1, (%1 LIMIT 1) AS Owner FROM InvenSil s WHERE s.IdenGuid = ?")
            .arg(owners.join(QStringLiteral(" UNION ALL ")));
    }();
    const auto sil = m_db.row(sql, {text(row)});
    if (!sil || sil->text("LinkGuid").isEmpty())
        return false;
    *serial = sil->text("Barcode1");
    const db::Variant owner = sil->value("Owner");
    if (owner.isNull())
        return false;
    return owner.toString().trimmed().compare(bill, Qt::CaseInsensitive) != 0;
}

// The goods of a bill's lines, each read once however many lines it has,
// many to a statement rather than one a line.
void Poster::readGoods(const std::vector<Row> &lines)
{
    std::vector<QString> wanted;
    QSet<QString> asked;
    for (const Row &l : lines) {
        const QString hpbh = l.text("Hpbh");
        if (!hpbh.isEmpty() && !m_goods.count(hpbh) && !asked.contains(hpbh)) {
            asked.insert(hpbh);
            wanted.push_back(hpbh);
        }
    }
    // Statements of a few sizes, the last codes repeated to fill one.
    constexpr size_t kMost = 64;
    for (size_t at = 0; at < wanted.size(); at += kMost) {
        const size_t n = std::min(kMost, wanted.size() - at);
        size_t size = 1;
        while (size < n)
            size *= 2;
        const QString sql =
            QStringLiteral("WITH want(code) AS (VALUES %1) SELECT want.code AS lark_hpbh, g.IsNotCalcStock, g.HpCalcTypeBase, "
                           "g.BarcodeType, g.IsSil FROM want JOIN Hpdan g ON g.Hpbh = want.code")
                .arg(QStringList(qsizetype(size), QStringLiteral("(?)")).join(QStringLiteral(", ")));
        std::vector<db::Variant> codes;
        for (size_t k = 0; k < size; ++k)
            codes.push_back(text(wanted[at + std::min(k, n - 1)]));
        for (Row &g : m_db.rows(sql, codes)) {
            const QString hpbh = g.text("lark_hpbh");
            m_goods.try_emplace(hpbh, std::move(g));
        }
        for (size_t k = 0; k < n; ++k)
            m_goods.try_emplace(wanted[at + k], std::nullopt);
    }
}

// The bill's lines with the columns posting reads, in their order.
std::vector<Row> Poster::linesOf(const Family &f, const QString &billGuid)
{
    // Put in order here: SQLite would sort the whole rows for it.
    std::vector<Row> lines = m_db.rows(QStringLiteral("SELECT %1, IdenCol AS lark_order FROM %2Mx WHERE BillGuid = ?")
                                           .arg(lineColumns(f), QLatin1String(f.header)),
                                       {text(billGuid)});
    std::vector<std::pair<std::optional<qint64>, size_t>> order;
    order.reserve(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const db::Variant v = lines[i].value("lark_order");
        order.push_back({v.isNull() ? std::nullopt : std::optional<qint64>(v.toInt64()), i});
    }
    // Empty first, as SQLite orders them.
    std::stable_sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<Row> sorted;
    sorted.reserve(lines.size());
    for (const auto &[key, i] : order)
        sorted.push_back(std::move(lines[i]));
    return sorted;
}

const Row *Poster::goodsRow(const QString &hpbh)
{
    auto it = m_goods.find(hpbh);
    if (it == m_goods.end())
        it = m_goods.emplace(hpbh, m_db.row(QStringLiteral("SELECT IsNotCalcStock, HpCalcTypeBase, BarcodeType, IsSil "
                                                           "FROM Hpdan WHERE Hpbh = ?"),
                                            {text(hpbh)}))
                 .first;
    return it->second.has_value() ? &*it->second : nullptr;
}

double Poster::goodsCost(const QString &hpbh)
{
    auto it = m_goodsCost.find(hpbh);
    if (it == m_goodsCost.end()) {
        const auto g = m_db.row(QStringLiteral("SELECT Cost_Price FROM Hpdan WHERE Hpbh = ?"), {text(hpbh)});
        it = m_goodsCost.insert(hpbh, g ? g->number("Cost_Price") : 0);
    }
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

// The line columns posting reads, of those the family's lines have. Kept from
// one posting to the next while the table's columns are the same ones.
QString Poster::lineColumns(const Family &f)
{
    const QString table = QLatin1String(f.header) + QStringLiteral("Mx");
    const std::shared_ptr<const TableColumns> columns = m_statements.columns(table);
    thread_local QHash<const Family *, std::pair<std::shared_ptr<const TableColumns>, QString>> kept;
    auto it = kept.find(&f);
    if (it == kept.end() || it->first != columns) {
        static const QStringList common = {QStringLiteral("Hpbh"), QStringLiteral("Ckbh"), QStringLiteral("Ckbhto"), QStringLiteral("S_SL"),
                              QStringLiteral("S_SLUnit"), QStringLiteral("Scpc"), QStringLiteral("Scpc2"),
                              QStringLiteral("SCDate"), QStringLiteral("BZDate"), QStringLiteral("J_JE"),
                              QStringLiteral("J_JEZK"), QStringLiteral("J_JEHS"), QStringLiteral("J_SE"),
                              QStringLiteral("D_COST_PRICE"), QStringLiteral("IdenGuid"), QStringLiteral("JHGuid"),
                              QStringLiteral("LinkXSBillGuid"), QStringLiteral("J_FKJE"), QStringLiteral("J_FkLos"),
                              QStringLiteral("JHNOID"), QStringLiteral("JHNO"), QStringLiteral("NoType"),
                              QStringLiteral("IsReceive"), QStringLiteral("S_SLLoss"), QStringLiteral("J_JELoss"),
                              QStringLiteral("J_JECost"), QStringLiteral("J_Inven"), QStringLiteral("HpUnitName"),
                              QStringLiteral("D_DJ"), QStringLiteral("D_DJTax"), QStringLiteral("Gifts")};
        QStringList wanted = common;
        for (const Link &k : f.links) {
            wanted << QLatin1String(k.column);
            if (k.exempt)
                wanted << QLatin1String(k.exempt);
        }
        // In the order of the table's columns, as the rows are read.
        std::vector<int> at;
        for (const QString &w : std::as_const(wanted))
            if (const int i = columns->find(w); i >= 0 && std::find(at.begin(), at.end(), i) == at.end())
                at.push_back(i);
        std::sort(at.begin(), at.end());
        QStringList present;
        for (int i : at)
            present << u'"' + columns->list[i].name + u'"';
        it = kept.insert(&f, {columns, present.join(QStringLiteral(", "))});
    }
    return it->second;
}

namespace {

// A step's kind, shared by every step of the kind rather than made for each.
QString kindText(const char *kind)
{
    switch (kind[0] && !kind[1] ? kind[0] : 0) {
    case 'I': return QStringLiteral("I");
    case 'P': return QStringLiteral("P");
    case 'R': return QStringLiteral("R");
    case 'S': return QStringLiteral("S");
    case 'O': return QStringLiteral("O");
    case 'A': return QStringLiteral("A");
    case 'K': return QStringLiteral("K");
    case 'H': return QStringLiteral("H");
    default: return QString::fromLatin1(kind);
    }
}

}  // namespace

void Poster::journal(const QString &bill, const char *kind, const QString &target, const QString &ckbh,
                     const QString &hpbh, const QString &scpc, const QString &scpc2, const QString &color,
                     const QString &size, const QString &link, double qty, double amount, double amount2, int flag)
{
    m_journals[bill].now.push_back(
        {kindText(kind), target, ckbh, hpbh, scpc, scpc2, color, size, link, qty, amount, amount2, flag, m_line});
}

namespace {

const char *const kJournalColumns =
    "Kind, Target, Ckbh, Hpbh, Scpc, Scpc2, ColorBh, SizeBh, LinkGuid, Qty, Amount, Amount2, Flag, LineGuid, SaleDate";
constexpr int kJournalWidth = 15;

// A text bound as the file keeps it: most of a journal's texts are codes and
// keys in ASCII, which need no conversion on the way in.
void bindJournalText(sqlite3_stmt *s, int i, const QString &t)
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

void bindEntry(sqlite3_stmt *s, int first, const Entry &e)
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

}  // namespace

// The steps go to lark_posting in the order they were taken. Re-posted, a
// bill keeps its rows where its steps are the same and rewrites the others
// in place, so that its rows read in rowid order are still its steps in
// order, as if all had been written again.
void Poster::writeJournal(const QString &bill, const Journal &j)
{
    static const QString update = QStringLiteral("UPDATE lark_posting SET (%1) = (%2) WHERE rowid = ?")
                                      .arg(QLatin1String(kJournalColumns),
                                           QStringList(kJournalWidth, QStringLiteral("?")).join(QStringLiteral(", ")));
    const size_t same = std::min(j.before.size(), j.now.size());
    for (size_t i = 0; i < same; ++i) {
        if (j.before[i].second == j.now[i])
            continue;
        sqlite3_stmt *s = m_db.prepare(update, {});
        bindEntry(s, 1, j.now[i]);
        sqlite3_bind_int64(s, kJournalWidth + 1, j.before[i].first);
        m_db.step(s);
    }
    if (j.before.size() > same)
        m_db.exec(QStringLiteral("DELETE FROM lark_posting WHERE BillGuid = ? AND rowid >= ?"),
                  {text(bill), db::Variant(j.before[same].first)});
    // New steps go in rows of many at a time, in their order.
    constexpr size_t kRowsPerInsert = 32;
    for (size_t i = same; i < j.now.size(); i += kRowsPerInsert) {
        const size_t n = std::min(kRowsPerInsert, j.now.size() - i);
        QString &sql = m_insertSql[n];
        if (sql.isEmpty()) {
            QStringList rows;
            const QString row = u'(' + QStringList(kJournalWidth + 1, QStringLiteral("?")).join(QStringLiteral(", ")) + u')';
            for (size_t k = 0; k < n; ++k)
                rows << row;
            sql = QStringLiteral("INSERT INTO lark_posting (BillGuid, %1) VALUES %2")
                      .arg(QLatin1String(kJournalColumns), rows.join(QStringLiteral(", ")));
        }
        sqlite3_stmt *s = m_db.prepare(sql, {});
        const QByteArray guid = bill.toUtf8();
        for (size_t k = 0; k < n; ++k) {
            sqlite3_bind_text(s, int(k) * (kJournalWidth + 1) + 1, guid.constData(), int(guid.size()), SQLITE_TRANSIENT);
            bindEntry(s, int(k) * (kJournalWidth + 1) + 2, j.now[i + k]);
        }
        m_db.step(s);
    }
}

void Poster::finish()
{
    for (auto it = m_leaving.cbegin(); it != m_leaving.cend(); ++it)
        m_db.exec(QStringLiteral("DELETE FROM InvenSil WHERE IdenGuid = ?"), {text(it.key())});
    m_leaving.clear();
    m_books->flush();
    for (auto it = m_journals.cbegin(); it != m_journals.cend(); ++it)
        writeJournal(it.key(), *it);
    m_journals.clear();
    settlePrices();
}

int Poster::billOkLevel(const Family &f)
{
    const QString name = QString::fromLatin1(f.billName);
    auto it = m_levels.find(name);
    if (it == m_levels.end()) {
        const auto r = m_db.row(QStringLiteral("SELECT BillOkLevel FROM No_BillID WHERE BillName = ? AND BillNoCkbh = '' "
                                               "AND NoState = 0"),
                                {text(name)});
        it = m_levels.insert(name, r ? r->integer("BillOkLevel") : 0);
    }
    return *it;
}

// Posted: the posting flag is set and the bill is not void; a bill kind whose
// confirmation level is 1 (2) posts only once audited (second-audited).
bool Poster::isPosted(const Family &f, const Row &h)
{
    // A count bill moves stock once its count is ended, whatever its own state.
    if (f.stock == Stock::Count) {
        if (!h.text("UserVoid").isEmpty())
            return false;
        const auto count = m_db.row(QStringLiteral("SELECT IsPdEnd FROM PD WHERE IdenGuid = ?"), {text(h.text("PDIdenGuid"))});
        return count && count->integer("IsPdEnd") != 0;
    }
    if (h.has("ISOK") && h.integer("ISOK") == 0)
        return false;
    if (!h.text("UserVoid").isEmpty())
        return false;
    const int level = billOkLevel(f);
    if (level >= 1 && h.integer("IsAuditing") == 0)
        return false;
    if (level >= 2 && h.text("AssessorBh2").isEmpty())
        return false;
    return true;
}

void Poster::unpost(const QString &billGuid)
{
    Journal &journal = m_journals[billGuid];
    if (journal.before.empty()) {
        sqlite3_stmt *s = m_db.prepare(QStringLiteral("SELECT rowid, %1 FROM lark_posting WHERE BillGuid = ? ORDER BY rowid")
                                           .arg(QLatin1String(kJournalColumns)),
                                       {text(billGuid)});
        // A long bill's steps repeat their texts (kind, warehouse, the line of
        // its several steps) from one row to the next: those share one string.
        std::string was[16];
        QString wasText[16];
        auto textAt = [&](int i) {
            const char *at = reinterpret_cast<const char *>(sqlite3_column_text(s, i));
            if (!at)
                return QString();
            const size_t n = size_t(sqlite3_column_bytes(s, i));
            if (was[i].size() != n || was[i].compare(0, n, at, n) != 0) {
                was[i].assign(at, n);
                wasText[i] = QString::fromUtf8(at, qsizetype(n));
            }
            return wasText[i];
        };
        while (m_db.next(s))
            journal.before.push_back({sqlite3_column_int64(s, 0),
                                      {textAt(1), textAt(2), textAt(3), textAt(4), textAt(5), textAt(6), textAt(7), textAt(8),
                                       textAt(9), sqlite3_column_double(s, 10), sqlite3_column_double(s, 11),
                                       sqlite3_column_double(s, 12), sqlite3_column_int(s, 13), textAt(14), textAt(15)}});
    }
    const bool byLines = m_changed && m_changed->bill.compare(billGuid, Qt::CaseInsensitive) == 0;
    if (byLines) {
        // Only a journal that names the line of each line's step, of a bill
        // that executes no earlier lines, is taken back by lines.
        if (journal.before.empty())
            throw WholeBill{};
        for (const auto &[rowid, p] : journal.before)
            if (p.kind == QLatin1String("O")
                || (p.line.isEmpty() && p.kind != QLatin1String("A") && p.kind != QLatin1String("K")
                    && p.kind != QLatin1String("B")))
                throw WholeBill{};
        readChangedLines();
        findQuietSteps(journal.before);
    }
    for (auto step = journal.before.crbegin(); step != journal.before.crend(); ++step) {
        const Entry &p = step->second;
        const QString &kind = p.kind;
        if (byLines && m_quiet[size_t(journal.before.crend() - step - 1)])
            continue;
        // A kept line's serials stay as they are; its stock is taken back
        // and posted again like every line's, so that each stock row meets
        // the same steps in the same order.
        if (byLines && kind == QLatin1String("S") && !isChangedLine(billGuid, p.line))
            continue;
        const double qty = p.qty, amount = p.amount, amount2 = p.amount2;
        if (kind == QLatin1String("I")) {
            const StockKey key{p.ckbh, p.hpbh, p.scpc, p.scpc2};
            if (qty > 0 && !m_lowered.contains(key) && !allowsNegativeStock()) {
                const std::optional<StockRow> now = m_books->stock(key);
                m_lowered.insert(key, now ? now->qty : 0);
            }
            m_books->undoStock(key, qty, amount);
            m_movedRows.insert(key);
            if (qty > 0 && p.flag != kFollowsCost)
                m_takenBack[billGuid].push_back(p);
        } else if (kind == QLatin1String("R")) {
            m_books->undoRag({p.ckbh, p.hpbh, p.color, p.size}, qty);
        } else if (kind == QLatin1String("S")) {
            const int flag = p.flag;
            QString serial;
            if (flag != 4 && movedOnSince(p.link, billGuid, &serial)) {
                m_movedOn.insert(p.link, {billGuid, serial, p, false, step->first});
                continue;
            }
            const db::Variant previous = p.target.isEmpty() ? db::Variant() : db::Variant(p.target);
            if (flag == 1)
                m_db.exec(QStringLiteral("UPDATE InvenSil SET InvState = 0, LinkGuid = ? WHERE IdenGuid = ?"),
                          {previous, text(p.link)});
            else if (flag == 2 && m_mode == RepostMode::Incremental)
                m_leaving.insert(p.link, true);
            else if (flag == 2)
                m_db.exec(QStringLiteral("DELETE FROM InvenSil WHERE IdenGuid = ?"), {text(p.link)});
            else if (flag == 3)
                m_db.exec(QStringLiteral("UPDATE InvenSil SET InvState = 1, Ckbh = ?, LinkGuid = ? WHERE IdenGuid = ?"),
                          {text(p.ckbh), previous, text(p.link)});
            else if (flag == 4)
                m_db.exec(QStringLiteral("UPDATE InvenSil SET Ckbh = ? WHERE IdenGuid = ?"), {text(p.ckbh), text(p.link)});
            else if (flag == 5)
                m_db.exec(QStringLiteral("UPDATE InvenSil SET Ckbh = ?, LinkGuid = ? WHERE IdenGuid = ?"),
                          {text(p.ckbh), previous, text(p.link)});
        } else if (kind == QLatin1String("O")) {
            m_books->moveLink({p.target.section(u'.', 0, 0), p.target.section(u'.', 1, 1), p.link}, -qty);
        } else if (kind == QLatin1String("A")) {
            const QString &table = p.target;
            const auto item = m_db.row(
                QStringLiteral("SELECT BillNo, ItemBh, J_JEHSSUM, J_JEFK, J_JELosSUM FROM %1 WHERE IdenGuid = ?").arg(table),
                {text(p.link)});
            if (item && (!isZero(item->number("J_JEFK") - amount) || !isZero(item->number("J_JELosSUM") - amount2))) {
                // Settled by others: the item stays until the bill is posted
                // again with the same figures, or the change is refused.
                Settled held{billGuid, item->text("BillNo"), item->text("ItemBh"), item->number("J_JEHSSUM"), amount, amount2,
                             false, {}};
                for (const auto &was : journal.before)
                    held.steps.push_back(was.second);
                m_settled.insert(table + u'|' + p.link, std::move(held));
                continue;
            }
            m_db.exec(QStringLiteral("DELETE FROM %1 WHERE IdenGuid = ?").arg(table), {text(p.link)});
        } else if (kind == QLatin1String("P")) {
            m_priceKeys.insert({p.target, p.hpbh, p.scpc});
        } else if (kind == QLatin1String("H")) {
            // Only headers that show what was returned of them get such a step.
            m_db.exec(QStringLiteral("UPDATE %1 SET J_JETH = round(J_JETH - ?1, 2), J_JEWF = round(J_JEWF + ?1, 2) WHERE IdenGuid = ?2")
                          .arg(p.target),
                      {db::Variant(amount), text(p.link)});
        } else if (kind == QLatin1String("K")) {
            const QString &table = p.target;
            if (table.compare(QLatin1String("Khysmx"), Qt::CaseInsensitive) == 0
                || table.compare(QLatin1String("Gysyfmx"), Qt::CaseInsensitive) == 0) {
                m_db.exec(QStringLiteral("UPDATE %1 SET J_JEFK = round(J_JEFK - ?1, 2), J_JELosSUM = round(J_JELosSUM - ?2, 2), "
                                         "J_JEWF = round(J_JEHSSUM - (J_JEFK - ?1) - (J_JELosSUM - ?2), 2) WHERE IdenGuid = ?3")
                              .arg(table),
                          {db::Variant(amount), db::Variant(amount2), text(p.link)});
                settleBillHeader(table, p.link, -amount, -amount2);
            } else {
                m_db.exec(QStringLiteral("UPDATE %1 SET J_JEFK = J_JEFK - ? WHERE IdenGuid = ?").arg(table),
                          {db::Variant(amount), text(p.link)});
            }
        }
    }
    // Written again whole: the journal starts empty.
    if (m_mode == RepostMode::Full) {
        m_db.exec(QStringLiteral("DELETE FROM lark_posting WHERE BillGuid = ?"), {text(billGuid)});
        journal.before.clear();
    }
}

// Below zero a row keeps the last average it had: a cost that was never
// set, or one a value below zero left, is no price to move goods at.
double Poster::lastCost(const std::optional<StockRow> &row, const QString &hpbh)
{
    const double cost = row ? row->cost : 0;
    return cost > 0.00005 ? cost : std::max(goodsCost(hpbh), 0.0);
}

// What the line's step, taken back unchanged, moved beyond its own value.
std::optional<double> Poster::takeBack(const QString &bill, const StockKey &key, double qty, double value)
{
    const auto steps = m_takenBack.find(bill);
    if (steps == m_takenBack.end())
        return std::nullopt;
    const QString line = m_line.trimmed();
    for (auto e = steps->begin(); e != steps->end(); ++e)
        if (sameKey(e->line.trimmed(), line) && movesRow(*e, key) && isZero(e->qty - qty)
            && std::fabs(e->amount - e->amount2 - value) < 0.005) {
            const double rebuilt = e->amount2;
            steps->erase(e);
            return rebuilt;
        }
    return std::nullopt;
}

double Poster::moveStock(const QString &bill, int line, const QString &ckbh, const QString &hpbh, const QString &scpc,
                         const QString &scpc2, double qty, std::optional<double> valueIn, const db::Variant &scDate,
                         const db::Variant &bzDate)
{
    const StockKey key{ckbh, hpbh, scpc, scpc2};
    const std::optional<StockRow> current = m_books->stock(key);
    m_movedRows.insert(key);
    double value;
    // What the row's value moves beyond the line's own: goods coming in on
    // stock at or below zero.
    double rebuilt = 0;
    if (qty > 0 && valueIn) {
        value = money(*valueIn);
        if (const std::optional<double> was = takeBack(bill, key, qty, value)) {
            rebuilt = *was;
        } else if (current && current->qty < 0.00005) {
            // They make up the shortage first. Its goods went out at a cost
            // guessed before these came in; what is left in stock is worth
            // what these came in at (nothing when nothing is left), and a
            // shortage still open stays at the cost it went out with. The
            // difference was a cost of the goods sold, not a value of the
            // stock.
            const double after = current->qty + qty;
            const double target = after >= 0.00005 ? money(value * after / qty)
                                  : after > -0.00005 ? 0
                                                     : money(after * lastCost(current, hpbh));
            rebuilt = money(money(target - current->value) - value);
        }
    } else {
        // The last of the stock takes the rest of its value.
        if (qty < 0 && current && isZero(current->qty + qty))
            value = -current->value;
        else
            value = money(qty * lastCost(current, hpbh));
    }
    m_books->moveStock(key, qty, money(value + rebuilt), scDate, bzDate);
    if (qty < 0) {
        const double before = current ? current->qty : 0;
        if (before + qty < -0.00005 && !allowsNegativeStock())
            throw SqlError::userMessage(lineError(line, QStringLiteral("货品%1在仓库%2的库存不足，现有%3，需要%4")
                                                            .arg(hpbh, ckbh)
                                                            .arg(before)
                                                            .arg(-qty)));
    }
    journal(bill, "I", QString(), ckbh, hpbh, scpc, scpc2, QString(), QString(), QString(), qty, money(value + rebuilt), rebuilt,
            qty > 0 && valueIn ? 0 : kFollowsCost);
    return value;
}

void Poster::moveRag(const QString &bill, const QString &ckbh, const QString &hpbh, const QString &color,
                     const QString &size, double qty)
{
    m_books->moveRag({ckbh, hpbh, color, size}, qty);
    journal(bill, "R", QString(), ckbh, hpbh, QString(), QString(), color, size, QString(), qty, 0, 0, 0);
}

void Poster::moveSerials(const Family &f, const QString &bill, int line, const Row &l, const QString &ckbh,
                         const QString &ckbhTo, const QString &hpbh, bool out)
{
    for (const Row &s : m_silRows.value(l.text("IdenGuid"))) {
        const std::vector<db::Variant> key{text(hpbh), text(s.text("Barcode1")), text(s.text("Barcode2")),
                                           text(s.text("Barcode3"))};
        auto found = m_db.row(QStringLiteral("SELECT IdenGuid, Ckbh, InvState, LinkGuid, S_SL FROM InvenSil WHERE Hpbh = ? "
                                             "AND Barcode1 = ? AND Barcode2 = ? AND Barcode3 = ? "
                                             "ORDER BY InvState LIMIT 1"),
                              key);
        const QString serial = s.text("Barcode1");
        // A serial a later bill moved on since this bill moved it: the same
        // move again leaves it where the later bill put it.
        if (found) {
            const auto held = m_movedOn.find(found->text("IdenGuid"));
            if (held != m_movedOn.end() && held->bill.compare(bill, Qt::CaseInsensitive) == 0 && !held->back) {
                const Entry &was = held->step;
                const bool sameWay = f.stock == Stock::Transfer ? was.flag == 5 : (was.flag == 1) == out && was.flag != 5;
                if (!sameWay || (was.flag != 3 && was.ckbh.compare(ckbh, Qt::CaseInsensitive) != 0))
                    throw SqlError::userMessage(QStringLiteral("%1 已经在其他单据中使用, 不能删除！").arg(serial));
                held->back = true;
                journal(bill, "S", was.target, was.ckbh, was.hpbh, was.scpc, was.scpc2, was.color, was.size, was.link, was.qty,
                        was.amount, was.amount2, was.flag);
                continue;
            }
        }
        // The serial this bill brought in before comes in again: its row stays,
        // rewritten only where it differs.
        if (found && m_leaving.remove(found->text("IdenGuid"))) {
            if (out || f.stock == Stock::Transfer) {
                m_db.exec(QStringLiteral("DELETE FROM InvenSil WHERE IdenGuid = ?"), {found->value("IdenGuid")});
                found.reset();
            } else {
                const QString id = found->text("IdenGuid");
                if (found->integer("InvState") != 0 || found->number("S_SL") != 1 || found->text("Ckbh") != ckbh
                    || found->text("LinkGuid") != s.text("IdenGuid"))
                    m_db.exec(QStringLiteral("UPDATE InvenSil SET Ckbh = ?, S_SL = 1, InvState = 0, LinkGuid = ? "
                                             "WHERE IdenGuid = ?"),
                              {text(ckbh), s.value("IdenGuid"), text(id)});
                journal(bill, "S", QString(), ckbh, hpbh, QString(), QString(), QString(), QString(), id, 1, 0, 0, 2);
                continue;
            }
        }
        if (f.stock == Stock::Transfer) {
            if (!found || found->integer("InvState") != 0 || found->text("Ckbh").compare(ckbh, Qt::CaseInsensitive) != 0)
                throw SqlError::userMessage(lineError(line, QStringLiteral("序列号%1不在仓库%2的库存中").arg(serial, ckbh)));
            // The transfer is the serial's last move, so that a later posting
            // of an earlier bill sees it moved on (journals of step 4 came
            // before it and leave the link alone).
            m_db.exec(QStringLiteral("UPDATE InvenSil SET Ckbh = ?, LinkGuid = ? WHERE IdenGuid = ?"),
                      {text(ckbhTo), s.value("IdenGuid"), found->value("IdenGuid")});
            journal(bill, "S", found->text("LinkGuid"), ckbh, hpbh, QString(), QString(), QString(), QString(),
                    found->text("IdenGuid"), 1, 0, 0, 5);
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
            m_db.exec(QStringLiteral("UPDATE InvenSil SET InvState = 0, Ckbh = ?, LinkGuid = ? WHERE IdenGuid = ?"),
                      {text(ckbh), s.value("IdenGuid"), found->value("IdenGuid")});
            journal(bill, "S", found->text("LinkGuid"), found->text("Ckbh"), hpbh, QString(), QString(), QString(),
                    QString(), found->text("IdenGuid"), 1, 0, 0, 3);
        } else {
            const QString id = QUuid::createUuid().toString().toUpper();
            m_db.exec(QStringLiteral("INSERT INTO InvenSil (Ckbh, Hpbh, Barcode1, Barcode2, Barcode3, S_SL, InvState, "
                                     "LinkGuid, IdenGuid) VALUES (?, ?, ?, ?, ?, 1, 0, ?, ?)"),
                      {text(ckbh), key[0], key[1], key[2], key[3], s.value("IdenGuid"), text(id)});
            journal(bill, "S", QString(), ckbh, hpbh, QString(), QString(), QString(), QString(), id, 1, 0, 0, 2);
        }
    }
}

void Poster::postStock(const Family &f, const Row &h, const std::vector<Row> &lines)
{
    // The article a split takes apart leaves before its parts come in: they
    // share its value.
    SplitShare split;
    if (f.stock == Stock::Split) {
        split.value = -productMove(h, -1, std::nullopt);
        for (const Row &l : lines)
            if (!isZero(l.number("S_SL")))
                ++split.lines;
        for (const Row &l : lines)
            split.weights += partWeight(l, lines);
        split.left = split.value;
        split.all = &lines;
    }
    double assembled = 0;
    int lineNo = 0;
    for (const Row &l : lines) {
        m_line = l.text("IdenGuid");
        assembled -= postStockLine(f, h, l, ++lineNo, f.stock == Stock::Split ? &split : nullptr);
    }
    m_line.clear();
    // The assembled product comes in at the cost of its materials.
    if (f.stock == Stock::Assembly)
        productMove(h, 1, assembled);
}

double Poster::postStockLine(const Family &f, const Row &h, const Row &l, int lineNo, SplitShare *split)
{
    const QString bill = h.text("IdenGuid");
    const bool twoWarehouses = f.stock == Stock::Transfer;
    // Lines that move stock in; the others move it out (Revalue moves value only).
    const bool linesIn = f.stock == Stock::In || f.stock == Stock::Split || f.stock == Stock::Count;
    const QString hpbh = l.text("Hpbh");
    if (hpbh.isEmpty())
        return 0;
    const Row *const goods = goodsRow(hpbh);
    if (!goods)
        throw SqlError::userMessage(lineError(lineNo, QStringLiteral("货品%1不存在").arg(hpbh)));
    const QString ckbh = l.text("Ckbh").isEmpty() ? h.text("Ckbh") : l.text("Ckbh");
    const QString ckbhTo = !twoWarehouses ? QString()
                           : l.text("Ckbhto").isEmpty() ? h.text("Ckbhto")
                                                        : l.text("Ckbhto");
    if (ckbh.isEmpty())
        throw SqlError::userMessage(lineError(lineNo, QStringLiteral("没有指定仓库")));
    if (twoWarehouses && ckbhTo.isEmpty())
        throw SqlError::userMessage(lineError(lineNo, QStringLiteral("没有指定调入仓库")));
    // The window refuses it too; a save that comes another way must not
    // post a move that nets to nothing yet fills the ledgers twice.
    if (twoWarehouses && ckbh.compare(ckbhTo, Qt::CaseInsensitive) == 0)
        throw SqlError::userMessage(QStringLiteral("调出仓库和调入仓库不能相同！"));
    for (const QString &ck : {ckbh, ckbhTo})
        if (!ck.isEmpty() && !warehouseExists(ck))
            throw SqlError::userMessage(lineError(lineNo, QStringLiteral("仓库%1不存在").arg(ck)));
    if (goods->integer("IsNotCalcStock") != 0 || goods->integer("HpCalcTypeBase") == 3)
        return 0;
    // A sale that settles an earlier consignment takes nothing more from stock.
    if (!l.text("LinkXSBillGuid").isEmpty())
        return 0;
    const QString scpc = l.text("Scpc"), scpc2 = l.text("Scpc2");
    const db::Variant scDate = l.value("SCDate"), bzDate = l.value("BZDate");
    if (f.stock == Stock::Revalue) {
        revalue(bill, ckbh, hpbh, scpc, scpc2, money(l.number("J_JE") - l.number("J_JECost")));
        return 0;
    }
    const double qty = f.stock == Stock::Count ? l.number("S_SLLoss") : l.number("S_SL");
    if (isZero(qty))
        return 0;
    const double sign = linesIn ? 1 : -1;
    std::optional<double> valueIn;
    if (f.stock == Stock::In) {
        if (l.has("J_Inven")) {
            // Outsourced products come in at the stock value the receipt states.
            valueIn = l.number("J_Inven");
        } else if (l.has("JHGuid") || !l.has("J_JEZK")) {
            // A sales return comes back at the cost it went out with: the
            // line's cost amount, else its base quantity at the cost, which is
            // per base unit as the stock counts (a line in boxes brings back
            // its cans at the cost of a can).
            const double cost = l.number("D_COST_PRICE");
            if (!isZero(l.number("J_JECost")))
                valueIn = l.number("J_JECost");
            else if (!isZero(cost))
                valueIn = money(qty * cost);
        } else {
            valueIn = isZero(l.number("J_JEZK")) ? l.number("J_JE") : l.number("J_JEZK");
        }
    } else if (f.stock == Stock::Count) {
        // A gain comes in at the cost of the count's record.
        valueIn = l.number("J_JELoss");
    } else if (split) {
        // The last part takes what is left, so that the value is kept whole.
        const double share = --split->lines == 0 ? split->left
                             : isZero(split->weights) ? 0
                                                      : money(split->value * partWeight(l, *split->all) / split->weights);
        split->left = money(split->left - share);
        valueIn = share;
    }
    const double value = moveStock(bill, lineNo, ckbh, hpbh, scpc, scpc2, sign * qty, valueIn, scDate, bzDate);
    // Unreceived, a transfer's goods have left and are in transit.
    const bool arrives = twoWarehouses && (!transfersOnReceipt() || l.integer("IsReceive") != 0);
    if (arrives)
        moveStock(bill, lineNo, ckbhTo, hpbh, scpc, scpc2, qty, -value, scDate, bzDate);
    if (f.rag && goods->integer("BarcodeType") < 9) {
        for (const Row &r : m_ragRows.value(l.text("IdenGuid"))) {
            moveRag(bill, ckbh, hpbh, r.text("ColorBh"), r.text("SizeBh"), sign * r.number("S_SL"));
            if (arrives)
                moveRag(bill, ckbhTo, hpbh, r.text("ColorBh"), r.text("SizeBh"), r.number("S_SL"));
        }
    }
    if (f.sil && goods->integer("IsSil") != 0)
        moveSerials(f, bill, lineNo, l, ckbh, ckbhTo, hpbh, sign * qty < 0);
    return f.stock == Stock::Assembly ? value : 0;
}

double Poster::partWeight(const Row &line, const std::vector<Row> &lines)
{
    for (const Row &l : lines)
        if (!isZero(l.number("J_JE")))
            return line.number("J_JE");
    return line.number("S_SL");
}

// The header's article of an assembly (in) or a split (out), in the product
// warehouse Ckbhto; the value moved.
double Poster::productMove(const Row &h, double sign, std::optional<double> valueIn)
{
    const QString hpbh = h.text("Hpbh");
    const double qty = h.number("S_SL");
    if (hpbh.isEmpty() || isZero(qty))
        return 0;
    const QString ck = h.text("Ckbhto").isEmpty() ? h.text("Ckbh") : h.text("Ckbhto");
    const Row *const goods = goodsRow(hpbh);
    if (!goods)
        throw SqlError::userMessage(QStringLiteral("货品%1不存在").arg(hpbh));
    if (ck.isEmpty() || !warehouseExists(ck))
        throw SqlError::userMessage(ck.isEmpty() ? QStringLiteral("没有指定仓库") : QStringLiteral("仓库%1不存在").arg(ck));
    if (goods->integer("IsNotCalcStock") != 0 || goods->integer("HpCalcTypeBase") == 3)
        return 0;
    return moveStock(h.text("IdenGuid"), 0, ck, hpbh, h.text("Scpc"), h.text("Scpc2"), sign * qty, valueIn, h.value("SCDate"),
                     h.value("BZDate"));
}

// A new value for the stock of a row, its quantity unchanged.
void Poster::revalue(const QString &bill, const QString &ckbh, const QString &hpbh, const QString &scpc,
                     const QString &scpc2, double value)
{
    if (isZero(value))
        return;
    m_books->moveStock({ckbh, hpbh, scpc, scpc2}, 0, value, db::Variant(), db::Variant());
    m_movedRows.insert({ckbh, hpbh, scpc, scpc2});
    journal(bill, "I", QString(), ckbh, hpbh, scpc, scpc2, QString(), QString(), QString(), 0, value, 0, 0);
}

void Poster::postLinks(const Family &f, const QString &bill, const std::vector<Row> &lines)
{
    int lineNo = 0;
    for (const Row &l : lines) {
        ++lineNo;
        m_line = l.text("IdenGuid");
        for (const Link &k : f.links) {
            if (!l.has(k.column))
                continue;
            const QString target = l.text(k.column);
            const double qty = l.number("S_SL");
            if (target.isEmpty() || isZero(qty))
                continue;
            if (k.unless && l.has(k.unless) && !l.text(k.unless).isEmpty())
                continue;
            // A link may name a line of one of several tables: the first that has it.
            QString table;
            for (const QString &t : QString::fromLatin1(k.table).split(u'|'))
                if (m_books->linkExists({t, QLatin1String(k.quantity), target})) {
                    table = t;
                    break;
                }
            if (table.isEmpty())
                throw SqlError::userMessage(lineError(lineNo, QStringLiteral("关联的单据明细已经不存在")));
            const LinkKey link{table, QLatin1String(k.quantity), target};
            // A void bill executes nothing more: what it had open is gone.
            if (table.endsWith(QLatin1String("Mx"), Qt::CaseInsensitive))
                if (const auto source = m_db.row(QStringLiteral("SELECT h.BillNo, h.UserVoid FROM %1 m JOIN %2 h ON h.IdenGuid = m.BillGuid "
                                                                 "WHERE m.IdenGuid = ?")
                                                      .arg(table, table.chopped(2)),
                                                  {text(target)});
                    source && !source->text("UserVoid").isEmpty())
                    throw SqlError::userMessage(lineError(lineNo, QStringLiteral("关联的单据%1已经作废").arg(source->text("BillNo"))));
            if (k.cap && !(k.exempt && l.has(k.exempt) && l.integer(k.exempt) != 0))
                checkCap(k, link, lineNo, l.text("Hpbh"), qty);
            m_books->moveLink(link, qty);
            journal(bill, "O", table + u'.' + QLatin1String(k.quantity), QString(), l.text("Hpbh"), QString(), QString(),
                    QString(), QString(), target, qty, 0, 0, 0);
            postRagLinks(f, bill, l, table, k.quantity);
            if (qstrcmp(k.quantity, "S_THSL") == 0)
                returnOnHeader(bill, table, target, l);
        }
    }
    m_line.clear();
}

// A colour/size row linked to a row of the source line executes that row too,
// so that an order's sizes show what is still open of each; the journal step
// takes it back with the rest of the bill. The source's rows belong to its
// line, or to its header where the header is the line (a task's product).
void Poster::postRagLinks(const Family &f, const QString &bill, const Row &line, const QString &table, const char *quantity)
{
    const QString ragTable = (table.endsWith(QLatin1String("Mx"), Qt::CaseInsensitive) ? table.chopped(2) : table)
                             + QStringLiteral("Rag");
    const QString ownRag = QLatin1String(f.header) + QStringLiteral("Rag");
    if (!hasColumn(ragTable, quantity) || !hasColumn(ownRag, "LinkGuid"))
        return;
    for (const Row &r : m_db.rows(QStringLiteral("SELECT LinkGuid, S_SL FROM %1 WHERE BillMxGuid = ? AND LinkGuid <> ''")
                                      .arg(ownRag),
                                  {line.value("IdenGuid")})) {
        const QString target = r.text("LinkGuid");
        const LinkKey link{ragTable, QLatin1String(quantity), target};
        if (isZero(r.number("S_SL")) || !m_books->linkExists(link))
            continue;
        m_books->moveLink(link, r.number("S_SL"));
        journal(bill, "O", ragTable + u'.' + QLatin1String(quantity), QString(), line.text("Hpbh"), QString(), QString(),
                QString(), QString(), target, r.number("S_SL"), 0, 0, 0);
    }
}

bool Poster::hasColumn(const QString &table, const char *column)
{
    return m_statements.columns(table)->has(QLatin1String(column));
}

// The executed quantity of a capped link stays between 0 and its cap.
void Poster::checkCap(const Link &k, const LinkKey &link, int lineNo, const QString &hpbh, double qty)
{
    const double taken = m_books->linkValue(link);
    const QString cap = QString::fromLatin1(k.cap);
    double most = m_books->linkValue({link.table, cap.section(u'+', 0, 0), link.guid});
    if (const QString option = cap.section(u'+', 1); !option.isEmpty())
        most += most * optionNumber(option) / 100.0;
    if (qty > 0 && taken + qty > most + 0.00005)
        throw SqlError::userMessage(lineError(lineNo, QString::fromUtf8(k.over).arg(hpbh).arg(std::max(0.0, most - taken))));
    if (qty < 0 && taken + qty < -0.00005)
        throw SqlError::userMessage(lineError(lineNo, QString::fromUtf8(k.under).arg(hpbh).arg(taken)));
}

double Poster::optionNumber(const QString &name)
{
    const auto option = m_db.row(QStringLiteral("SELECT OptionValue FROM QmAccountOption WHERE OptionName = ? AND zdrbh = ''"),
                                 {text(name)});
    return option ? option->text("OptionValue").toDouble() : 0;
}

const char *ledgerTable(Ledger l)
{
    return l == Ledger::Receivable ? "Khysmx" : "Gysyfmx";
}

// The kind (BillType) of an open item of money taken or paid ahead: a
// customer's advance 5 and deposit 6, a supplier's advance 3. Receipts and
// payments that load what is left to settle leave these kinds out.
int advanceKind(Ledger l, int noType)
{
    if (l == Ledger::Payable)
        return 3;
    return noType == 5 ? 6 : 5;
}

// The kind of an adjustment's open item, whose lines carry plain amounts.
int adjustmentKind(Ledger l)
{
    return l == Ledger::Payable ? 4 : 3;
}

void Poster::postLedger(const Family &f, const Row &h, const std::vector<Row> &lines)
{
    LineSums sums;
    const bool adjustment = f.itemBillType == adjustmentKind(f.ledger);
    for (const Row &l : lines)
        sums.add(adjustment, l.number("J_JE"), l.number("J_JEZK"), l.number("J_JEHS"), l.number("J_SE"));
    postLedger(f, h, sums);
}

void Poster::postLedger(const Family &f, const Row &h, const LineSums &lines)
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
    const double amount = money(lines.amount * f.itemSign);
    const double net = money(lines.net * f.itemSign);
    const double tax = money(lines.tax * f.itemSign);
    // What the settlement took beyond the bill stays with the partner as an
    // advance: it is no payment of this bill.
    const double advance = f.itemSign > 0 ? money(h.number("J_FkAdvance")) : 0;
    double paid = money((h.number("J_FkJEPay") - advance + h.number("J_FkAdvanceDec") + h.number("J_FkSubDec")
                         + h.number("J_FkVIP"))
                        * f.itemSign);
    const QString bill = h.text("IdenGuid");
    const QString table = QLatin1String(ledgerTable(f.ledger));
    if (isZero(paid) && !isZero(h.number("J_JEFK"))) {
        paid = money(h.number("J_JEFK") * f.itemSign);
        // The header shows what receipts and payments settled on the bill
        // too; that is none of the bill's own.
        if (const auto held = m_settled.constFind(table + u'|' + bill); held != m_settled.cend())
            if (const auto item = m_db.row(QStringLiteral("SELECT J_JEFK FROM %1 WHERE IdenGuid = ?").arg(table), {text(bill)}))
                paid = money(paid - (item->number("J_JEFK") - held->paid));
    }
    const double los = money(h.number("J_FkLos") * f.itemSign);
    // A return refunded in cash is settled at once.
    if (f.itemSign < 0 && h.has("NoType") && h.integer("NoType") == 0)
        paid = amount - los;
    if (isZero(amount) && isZero(paid))
        return;
    if (keepSettled(table, bill, partner, amount, paid, los))
        m_db.exec(QStringLiteral("UPDATE %1 SET BillNo = ?, UseNo = ?, NDate = ?, EndDate = ?, Ywbh = ?, Ckbh = ?, "
                                 "BillHpType = ?, J_JESUM = ?, J_SESUM = ? WHERE IdenGuid = ?")
                      .arg(table),
                  {h.value("BillNo"), text(h.text("UseNo")), h.value("NDate"), h.value("FkDay"), text(h.text("Ywbh")),
                   text(h.text("Ckbh")), text(h.text("BillHpType")), db::Variant(net), db::Variant(tax), text(bill)});
    else
        m_db.exec(QStringLiteral("INSERT INTO %1 (BillType, NoType, BillTable, BillNo, UseNo, NDate, EndDate, ItemBh, Ywbh, Ckbh, "
                                 "BillHpType, J_JESUM, J_SESUM, J_JEHSSUM, J_JEFK, J_JELosSUM, J_JEWF, zdrbh, IdenGuid) "
                                 "VALUES (?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                      .arg(table),
                  {db::Variant(f.itemBillType), text(QLatin1String(f.header)), h.value("BillNo"), text(h.text("UseNo")),
                   h.value("NDate"), h.value("FkDay"), text(partner), text(h.text("Ywbh")), text(h.text("Ckbh")),
                   text(h.text("BillHpType")), db::Variant(net), db::Variant(tax), db::Variant(amount), db::Variant(paid),
                   db::Variant(los), db::Variant(money(amount - paid - los)), text(h.text("zdrbh")), text(bill)});
    journal(bill, "A", table, QString(), QString(), QString(), QString(), QString(), QString(), bill, 0, paid, los, 0);
    if (advance > 0)
        addAdvance(f, h, QUuid::createUuidV5(QUuid(bill), QStringLiteral("advance")).toString().toUpper(), advance, 1);
}

// An advance (deposit for NoType 5) received or paid: an open item of its own,
// keyed `key`, that later receipts and payments offset.
void Poster::addAdvance(const Family &f, const Row &h, const QString &key, double amount, int noType)
{
    const QString table = QLatin1String(ledgerTable(f.ledger));
    if (keepSettled(table, key, h.text("ItemBh"), amount, 0, 0))
        m_db.exec(QStringLiteral("UPDATE %1 SET BillNo = ?, UseNo = ?, NDate = ?, Ywbh = ? WHERE IdenGuid = ?").arg(table),
                  {h.value("BillNo"), text(h.text("UseNo")), h.value("NDate"), text(h.text("Ywbh")), text(key)});
    else
        m_db.exec(QStringLiteral("INSERT INTO %1 (BillType, NoType, BillTable, BillNo, UseNo, NDate, ItemBh, Ywbh, "
                                 "J_JESUM, J_JEHSSUM, J_JEWF, zdrbh, IdenGuid) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                      .arg(table),
                  {db::Variant(advanceKind(f.ledger, noType)), db::Variant(noType), text(QLatin1String(f.header)), h.value("BillNo"), text(h.text("UseNo")),
                   h.value("NDate"), text(h.text("ItemBh")), text(h.text("Ywbh")), db::Variant(amount), db::Variant(amount),
                   db::Variant(amount), text(h.text("zdrbh")), text(key)});
    journal(h.text("IdenGuid"), "A", table, QString(), QString(), QString(), QString(), QString(), QString(), key, 0, 0, 0,
            0);
}

bool Poster::keepSettled(const QString &table, const QString &key, const QString &partner, double total, double paid,
                         double los)
{
    const auto it = m_settled.find(table + u'|' + key);
    if (it == m_settled.end())
        return false;
    if (it->partner.compare(partner, Qt::CaseInsensitive) != 0 || !isZero(it->total - total) || !isZero(it->paid - paid)
        || !isZero(it->los - los))
        throw settledRefusal(it->billNo);
    it->back = true;
    return true;
}

void Poster::checkLeft()
{
    for (auto it = m_settled.cbegin(); it != m_settled.cend(); ++it) {
        if (it->back) {
            // Posted again as it stood (an audit, an un-audit that keeps it
            // posted): the settlement stands. A change of what it moves is
            // refused; the stock's value follows the moving average and is
            // no figure of the bill's own.
            const std::vector<Entry> &now = m_journals[it->bill].now;
            std::vector<Entry> steps;
            for (const Entry &e : it->steps)
                if (e.flag != kRowSetRight || e.kind != QLatin1String("I"))
                    steps.push_back(e);
            bool same = steps.size() == now.size();
            for (size_t i = 0; same && i < now.size(); ++i) {
                Entry was = steps[i], is = now[i];
                if (is.kind == QLatin1String("I")) {
                    was.amount = is.amount;
                    was.amount2 = is.amount2;
                }
                same = was == is;
            }
            if (!same)
                throw settledRefusal(it->billNo);
            continue;
        }
        // The bill is no longer posted: its item goes, unless a settlement
        // still stands on it (one taken back in the same change does not).
        const QString table = it.key().section(u'|', 0, 0), key = it.key().section(u'|', 1);
        const auto item = m_db.row(QStringLiteral("SELECT J_JEFK, J_JELosSUM FROM %1 WHERE IdenGuid = ?").arg(table), {text(key)});
        if (item && (!isZero(item->number("J_JEFK") - it->paid) || !isZero(item->number("J_JELosSUM") - it->los)))
            throw settledRefusal(it->billNo);
        m_db.exec(QStringLiteral("DELETE FROM %1 WHERE IdenGuid = ?").arg(table), {text(key)});
    }
    m_settled.clear();
    const MovedOn *refused = nullptr;
    for (const MovedOn &m : std::as_const(m_movedOn))
        if (!m.back && (!refused || m.place < refused->place))
            refused = &m;
    if (refused)
        throw SqlError::userMessage(QStringLiteral("%1 已经在其他单据中使用, 不能删除！").arg(refused->serial));
    m_movedOn.clear();
    for (auto it = m_lowered.cbegin(); it != m_lowered.cend(); ++it) {
        const std::optional<StockRow> now = m_books->stock(it.key());
        const double after = now ? now->qty : 0;
        if (after < -0.00005 && after < it.value() - 0.00005)
            throw SqlError::userMessage(QStringLiteral("货品%1在仓库%2的库存不足，现有%3，改动后为%4，不允许负库存")
                                            .arg(it.key().hpbh, it.key().ckbh)
                                            .arg(it.value())
                                            .arg(after));
    }
    m_lowered.clear();
    keepRowsSound();
}

// A bill taken back after later bills moved the same stock (a sale deleted
// once later goods went out at the average it left) can leave a value its
// quantity does not carry, and those bills are not posted again: the value
// becomes the quantity at the row's cost, none when nothing is left. The
// step goes into the journal of a bill that moves the row, one of this change
// when there is one, so that taking that bill back takes it back too.
void Poster::keepRowsSound()
{
    // In the order of their keys: steps of one line go in that order.
    std::vector<StockKey> rows(m_movedRows.cbegin(), m_movedRows.cend());
    std::sort(rows.begin(), rows.end(), [](const StockKey &a, const StockKey &b) {
        return std::tie(a.ckbh, a.hpbh, a.scpc, a.scpc2) < std::tie(b.ckbh, b.hpbh, b.scpc, b.scpc2);
    });
    for (const StockKey &key : rows) {
        const std::optional<StockRow> row = m_books->stock(key);
        if (!row)
            continue;
        const bool none = isZero(row->qty);
        if (!(none && std::fabs(row->value) >= 0.005) && !(row->qty > 0 && row->value < 0) && !(row->qty < 0 && !none && row->value > 0))
            continue;
        const double fix = money((none ? 0 : money(row->qty * lastCost(row, key.hpbh))) - row->value);
        const auto moves = [&key](const Entry &e) { return movesRow(e, key); };
        // The first by its key, so that the choice does not follow the
        // order the bills are held in.
        QString owner;
        for (auto it = m_journals.cbegin(); it != m_journals.cend(); ++it)
            if ((owner.isEmpty() || it.key() < owner) && std::any_of(it->now.cbegin(), it->now.cend(), moves))
                owner = it.key();
        // The step belongs to the line of the bill's last step on the row,
        // among that line's steps, where posting by lines finds it.
        Entry step{QStringLiteral("I"), QString(), key.ckbh, key.hpbh, key.scpc, key.scpc2, QString(), QString(), QString(),
                   0, fix, 0, kRowSetRight, QString()};
        if (!owner.isEmpty()) {
            std::vector<Entry> &now = m_journals[owner].now;
            const auto last = std::find_if(now.crbegin(), now.crend(), moves);
            step.line = last->line;
            auto at = last.base();
            while (at != now.cend() && sameKey(at->line, step.line))
                ++at;
            now.insert(at, step);
        } else {
            // A bill that moves the row and stays as it is: the latest by its
            // date (of one moment, the last to post), so that the value the
            // books give the row on earlier days stays; its last step there
            // names the line. (Its date is sought by the bill's key in each
            // header table, which a LIMIT lets SQLite do by their indexes.)
            qint64 after = 0;
            for (const Row &r : m_db.rows(QStringLiteral("SELECT p.BillGuid, p.LineGuid, p.rowid AS Place FROM lark_posting p WHERE p.Kind = 'I' "
                                                         "AND p.Ckbh = ? AND p.Hpbh = ? AND p.Scpc = ? AND p.Scpc2 = ? ORDER BY "
                                                         "(SELECT f.NDate FROM StockFlow f WHERE f.IdenGuid = p.BillGuid LIMIT 1) DESC, p.rowid DESC"),
                                          {text(key.ckbh), text(key.hpbh), text(key.scpc), text(key.scpc2)}))
                if (!m_journals.contains(r.text("BillGuid"))) {
                    owner = r.text("BillGuid");
                    step.line = r.text("LineGuid");
                    after = r.value("Place").toInt64();
                    break;
                }
            // None: the row is what the openings left.
            if (owner.isEmpty())
                continue;
            // The step goes behind the line's steps: the steps after them
            // are written again behind it, in their order.
            for (const Row &r : m_db.rows(QStringLiteral("SELECT LineGuid, rowid AS Place FROM lark_posting WHERE BillGuid = ? AND rowid > ? "
                                                         "ORDER BY rowid"),
                                          {text(owner), db::Variant(after)})) {
                if (!sameKey(r.text("LineGuid"), step.line))
                    break;
                after = r.value("Place").toInt64();
            }
            m_db.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS lark_posting_after AS SELECT * FROM lark_posting WHERE 0"));
            m_db.exec(QStringLiteral("DELETE FROM temp.lark_posting_after"));
            m_db.exec(QStringLiteral("INSERT INTO temp.lark_posting_after SELECT * FROM lark_posting WHERE BillGuid = ? AND rowid > ? "
                                     "ORDER BY rowid"),
                      {text(owner), db::Variant(after)});
            m_db.exec(QStringLiteral("DELETE FROM lark_posting WHERE BillGuid = ? AND rowid > ?"), {text(owner), db::Variant(after)});
            sqlite3_stmt *s = m_db.prepare(QStringLiteral("INSERT INTO lark_posting (BillGuid, %1) VALUES (%2)")
                                               .arg(QLatin1String(kJournalColumns),
                                                    QStringList(kJournalWidth + 1, QStringLiteral("?")).join(QStringLiteral(", "))),
                                           {});
            const QByteArray guid = owner.toUtf8();
            sqlite3_bind_text(s, 1, guid.constData(), int(guid.size()), SQLITE_TRANSIENT);
            bindEntry(s, 2, step);
            m_db.step(s);
            m_db.exec(QStringLiteral("INSERT INTO lark_posting SELECT * FROM temp.lark_posting_after ORDER BY rowid"));
        }
        m_books->moveStock(key, 0, fix, db::Variant(), db::Variant());
    }
    m_movedRows.clear();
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
        const auto open = m_db.row(QStringLiteral("SELECT BillNo, J_JEHSSUM, J_JEFK, J_JELosSUM FROM %1 WHERE IdenGuid = ?")
                                       .arg(table),
                                   {text(item)});
        if (!open)
            throw SqlError::userMessage(lineError(lineNo, QStringLiteral("结算的单据%1不存在或者未入帐").arg(l.text("JHNO"))));
        const double total = open->number("J_JEHSSUM");
        const double settled = open->number("J_JEFK") + open->number("J_JELosSUM") + fk + los;
        if ((total >= 0 && settled > total + 0.005) || (total < 0 && settled < total - 0.005))
            throw SqlError::userMessage(lineError(lineNo, QStringLiteral("单据%1的结算金额超过了未结金额")
                                                              .arg(open->text("BillNo"))));
        m_db.exec(QStringLiteral("UPDATE %1 SET J_JEFK = round(J_JEFK + ?1, 2), J_JELosSUM = round(J_JELosSUM + ?2, 2), "
                                 "J_JEWF = round(J_JEHSSUM - (J_JEFK + ?1) - (J_JELosSUM + ?2), 2) WHERE IdenGuid = ?3")
                      .arg(table),
                  {db::Variant(fk), db::Variant(los), text(item)});
        settleBillHeader(table, item, fk, los);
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
        if (left > 0.005)
            throw SqlError::userMessage(kind == 1 ? QStringLiteral("预收(付)款余额不足，还差%1").arg(left)
                                                  : QStringLiteral("预收订金余额不足，还差%1").arg(left));
    }
    // Money received in advance becomes an open item of its own.
    const double advance = money(h.number("J_FkAdvance") + (advanceKind ? h.number("J_FkJEPay") : 0));
    if (advance > 0)
        addAdvance(f, h, bill, advance, noType == 5 ? 5 : 1);
}

void Poster::settleBillHeader(const QString &ledger, const QString &item, double fk, double los)
{
    const auto open = m_db.row(QStringLiteral("SELECT BillTable FROM %1 WHERE IdenGuid = ?").arg(ledger), {text(item)});
    const Family *f = open ? familyOf(open->text("BillTable")) : nullptr;
    if (!f || f->settle != Settle::None || f->ledger == Ledger::None || f->itemSign == 0)
        return;
    const QString header = QLatin1String(f->header);
    if (!hasColumn(header, "J_JEFK") || !hasColumn(header, "J_JEWF") || !hasColumn(header, "J_JELosSUM"))
        return;
    const double sign = f->itemSign;
    m_db.exec(QStringLiteral("UPDATE %1 SET J_JEFK = round(J_JEFK + ?1, 2), J_JELosSUM = round(J_JELosSUM + ?2, 2), "
                             "J_JEWF = round(J_JEWF - ?1 - ?2, 2) WHERE IdenGuid = ?3")
                  .arg(header),
              {db::Variant(money(fk * sign)), db::Variant(money(los * sign)), text(item)});
}

void Poster::returnOnHeader(const QString &bill, const QString &table, const QString &target, const Row &line)
{
    if (!table.endsWith(QLatin1String("Mx"), Qt::CaseInsensitive))
        return;
    const QString header = table.chopped(2);
    if (!hasColumn(header, "J_JETH") || !hasColumn(header, "J_JEWF"))
        return;
    const auto source = m_db.row(QStringLiteral("SELECT BillGuid FROM %1 WHERE IdenGuid = ?").arg(table), {text(target)});
    const double amount = money(line.number("J_JEHS"));
    if (!source || isZero(amount))
        return;
    const QString sourceBill = source->text("BillGuid");
    m_db.exec(QStringLiteral("UPDATE %1 SET J_JETH = round(J_JETH + ?1, 2), J_JEWF = round(J_JEWF - ?1, 2) WHERE IdenGuid = ?2")
                  .arg(header),
              {db::Variant(amount), text(sourceBill)});
    journal(bill, "H", header, QString(), line.text("Hpbh"), QString(), QString(), QString(), QString(), sourceBill, 0, amount, 0, 0);
}

bool Poster::isChangedLine(const QString &billGuid, const QString &line)
{
    if (!m_changed || m_changed->bill.compare(billGuid, Qt::CaseInsensitive) != 0)
        return false;
    // Asked step by step: a line's several steps follow one another.
    if (line != m_lastLine) {
        m_lastLine = line;
        m_lastChanged = m_changed->lines.contains(line.toUpper());
    }
    return m_lastChanged;
}

void Poster::repostStep(const QString &bill, int lineNo, const Entry &e, bool quiet)
{
    // Set right again, if need be, once the change is posted.
    if (e.kind == QLatin1String("I") && e.flag == kRowSetRight)
        return;
    if (quiet) {
        m_journals[bill].now.push_back(e);
    } else if (e.kind == QLatin1String("I")) {
        // A row gone since (only a hand-made change removes one) would be
        // made again with the line's dates.
        if (!m_books->stock({e.ckbh, e.hpbh, e.scpc, e.scpc2}))
            throw WholeBill{};
        moveStock(bill, lineNo, e.ckbh, e.hpbh, e.scpc, e.scpc2, e.qty,
                  e.flag == kFollowsCost ? std::nullopt : std::optional<double>(money(e.amount - e.amount2)), db::Variant(),
                  db::Variant());
    } else if (e.kind == QLatin1String("R")) {
        moveRag(bill, e.ckbh, e.hpbh, e.color, e.size, e.qty);
    } else {
        // A serial stays where the line put it.
        m_journals[bill].now.push_back(e);
    }
}

void Poster::readChangedLines()
{
    const Family &f = *m_changed->family;
    const QString table = QLatin1String(f.header) + QStringLiteral("Mx");
    m_changedRows.clear();
    m_ragRows.clear();
    m_silRows.clear();
    for (const QString &guid : m_changed->lines) {
        auto row = m_db.row(QStringLiteral("SELECT %1 FROM %2 WHERE IdenGuid = ? AND BillGuid = ?").arg(lineColumns(f), table),
                            {text(guid), text(m_changed->bill)});
        if (!row)
            continue;  // deleted, or moved to another bill
        for (const Link &k : f.links)
            if (row->has(k.column) && !row->text(k.column).isEmpty())
                throw WholeBill{};
        const QString own = row->text("IdenGuid");
        if (f.rag)
            for (Row &r : m_db.rows(QStringLiteral("SELECT ColorBh, SizeBh, S_SL FROM %1Rag WHERE BillMxGuid = ? ORDER BY rowid")
                                        .arg(QLatin1String(f.header)),
                                    {text(own)}))
                m_ragRows[own].push_back(std::move(r));
        if (f.sil)
            for (Row &r : m_db.rows(QStringLiteral("SELECT Barcode1, Barcode2, Barcode3, IdenGuid FROM %1Sil WHERE BillMxGuid = ? "
                                                   "ORDER BY rowid")
                                        .arg(QLatin1String(f.header)),
                                    {text(own)}))
                m_silRows[own].push_back(std::move(r));
        m_changedRows.insert(guid, std::move(*row));
    }
}

void Poster::findQuietSteps(const std::vector<std::pair<qint64, Entry>> &steps)
{
    const QString &bill = m_changed->bill;
    // What the changed lines may move now: their goods in their warehouse.
    const auto header = m_db.row(QStringLiteral("SELECT Ckbh FROM %1 WHERE IdenGuid = ?").arg(QLatin1String(m_changed->family->header)),
                                 {text(bill)});
    QSet<StockKey> busy;
    QSet<RagKey> busyGoods;  // colour and size left empty
    for (const Row &l : std::as_const(m_changedRows)) {
        const QString ckbh = l.text("Ckbh").isEmpty() && header ? header->text("Ckbh") : l.text("Ckbh");
        busy.insert(folded(StockKey{ckbh, l.text("Hpbh"), l.text("Scpc"), l.text("Scpc2")}));
        busyGoods.insert(folded(RagKey{ckbh, l.text("Hpbh"), QString(), QString()}));
    }
    // The rows by the texts the steps name them with (the same row's steps
    // name it alike), then as the books hold them.
    struct Group {
        StockKey key;
        double last = 0, moved = 0;  // moved: the amounts' sizes added up
        bool quiet = true;
    };
    QHash<StockKey, StockKey> stockRow;
    QHash<StockKey, Group> stock;
    QHash<RagKey, RagKey> ragRow;
    QHash<RagKey, std::pair<RagKey, bool>> rag;
    std::vector<StockKey> stockOf(steps.size());
    std::vector<RagKey> ragOf(steps.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        const Entry &e = steps[i].second;
        const bool kept = !e.line.isEmpty() && !isChangedLine(bill, e.line);
        if (e.kind == QLatin1String("I")) {
            const StockKey key{e.ckbh, e.hpbh, e.scpc, e.scpc2};
            auto row = stockRow.find(key);
            if (row == stockRow.end())
                row = stockRow.insert(key, folded(key));
            Group &g = stock[*row];
            g.key = key;
            g.last = e.amount;
            g.moved += std::fabs(e.amount);
            g.quiet = g.quiet && kept && e.flag == 0 && isWholeQuantity(e.qty) && !busy.contains(*row);
            stockOf[i] = *row;
        } else if (e.kind == QLatin1String("R")) {
            const RagKey key{e.ckbh, e.hpbh, e.color, e.size};
            auto row = ragRow.find(key);
            if (row == ragRow.end())
                row = ragRow.insert(key, folded(key));
            auto it = rag.find(*row);
            if (it == rag.end())
                it = rag.insert(*row, {key, !busyGoods.contains({row->ckbh, row->hpbh, QString(), QString()})});
            it->second = it->second && kept && isWholeQuantity(e.qty);
            ragOf[i] = *row;
        }
    }
    QSet<StockKey> quietStock;
    for (auto it = stock.cbegin(); it != stock.cend(); ++it)
        if (it->quiet && it->moved < kCents && m_books->repostIncoming(it->key, it->last))
            quietStock.insert(it.key());
    // A colour/size row comes back the same where it is there and whole: the
    // rows of each goods in its warehouse are read at once.
    QSet<RagKey> wholeRag;
    QSet<RagKey> goodsRead;
    for (auto it = rag.cbegin(); it != rag.cend(); ++it) {
        const RagKey goods{it.key().ckbh, it.key().hpbh, QString(), QString()};
        if (!it->second || goodsRead.contains(goods))
            continue;
        goodsRead.insert(goods);
        for (const Row &r : m_db.rows(QStringLiteral("SELECT ColorBh, SizeBh, S_KCSL FROM InventoryRag WHERE Ckbh = ? AND Hpbh = ?"),
                                      {text(it->first.ckbh), text(it->first.hpbh)}))
            if (isWholeQuantity(r.number("S_KCSL")))
                wholeRag.insert(folded(RagKey{it->first.ckbh, it->first.hpbh, r.text("ColorBh"), r.text("SizeBh")}));
    }
    m_quiet.assign(steps.size(), 0);
    for (size_t i = 0; i < steps.size(); ++i) {
        const QString &kind = steps[i].second.kind;
        m_quiet[i] = (kind == QLatin1String("I") && quietStock.contains(stockOf[i]))
                     || (kind == QLatin1String("R") && rag.value(ragOf[i]).second && wholeRag.contains(ragOf[i]));
    }
}

// The bill's lines in their order, the changed ones posted from their rows
// and the others from the steps they took before: the stock rows meet the
// same steps in the same order as when every line posts again, and a step
// whose value follows the average cost takes it anew.
void Poster::postByLines(const Family &f, const Row &h)
{
    const QString bill = h.text("IdenGuid");
    const std::vector<std::pair<qint64, Entry>> &before = m_journals[bill].before;
    // The lines in their order, with what the open item adds up.
    const std::shared_ptr<const TableColumns> columns = m_statements.columns(QLatin1String(f.header) + QStringLiteral("Mx"));
    QStringList sums;
    for (const char *c : {"J_JE", "J_JEZK", "J_JEHS", "J_SE"})
        sums << (columns->has(QLatin1String(c)) ? QLatin1String(c) : QLatin1String("0"));
    sqlite3_stmt *read = m_db.prepare(QStringLiteral("SELECT IdenGuid, %1 FROM %2Mx WHERE BillGuid = ? ORDER BY IdenCol")
                                          .arg(sums.join(QStringLiteral(", ")), QLatin1String(f.header)),
                                      {text(bill)});
    std::vector<QString> lines;
    LineSums total;
    const bool adjustment = f.itemBillType == adjustmentKind(f.ledger);
    while (m_db.next(read)) {
        lines.push_back(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(read, 0)),
                                          sqlite3_column_bytes(read, 0))
                            .trimmed());
        total.add(adjustment, sqlite3_column_double(read, 1), sqlite3_column_double(read, 2), sqlite3_column_double(read, 3),
                  sqlite3_column_double(read, 4));
    }
    // The kept lines' steps stand in the journal in the lines' order (a line
    // keeps its place), each line's together: one walk takes them.
    size_t next = 0;
    auto stepsOf = [&](const QString &line, auto &&take, std::initializer_list<const char *> kinds) {
        const auto ofKind = [&](size_t i) {
            for (const char *k : kinds)
                if (before[i].second.kind == QLatin1String(k))
                    return true;
            return false;
        };
        for (;;) {
            while (next < before.size() && !ofKind(next))
                ++next;
            if (next >= before.size())
                return;
            const Entry &e = before[next].second;
            if (isChangedLine(bill, e.line)) {
                ++next;
                continue;
            }
            if (e.line != line && e.line.compare(line, Qt::CaseInsensitive) != 0)
                return;
            take(next++);
        }
    };
    int lineNo = 0;
    for (const QString &line : lines) {
        ++lineNo;
        m_line = line;
        if (const auto row = m_changedRows.constFind(line.toUpper()); row != m_changedRows.cend())
            postStockLine(f, h, *row, lineNo, nullptr);
        else
            stepsOf(line, [&](size_t i) { repostStep(bill, lineNo, before[i].second, m_quiet[i]); }, {"I", "R", "S"});
    }
    m_line.clear();
    // Every kept step taken: anything left is of a line the bill no longer
    // has unchanged, which only a journal out of step with the lines leaves.
    for (size_t i = next; i < before.size(); ++i) {
        const Entry &e = before[i].second;
        if ((e.kind == QLatin1String("I") || e.kind == QLatin1String("R") || e.kind == QLatin1String("S")) && !isChangedLine(bill, e.line))
            throw WholeBill{};
    }
    postLedger(f, h, total);
    if (qstrcmp(f.header, "XS") != 0)
        return;
    // Which line prices a goods last may move to a kept line: the prices are
    // taken from every line again, and steps that come out the same stay
    // as they are in the journal.
    QStringList priced;
    for (const char *c : {"IdenGuid", "Hpbh", "HpUnitName", "D_DJ", "D_DJTax", "Gifts"})
        if (columns->has(QLatin1String(c)))
            priced << QLatin1String(c);
    trackPrices(bill, h,
                m_db.rows(QStringLiteral("SELECT %1 FROM XSMx WHERE BillGuid = ? ORDER BY IdenCol").arg(priced.join(QStringLiteral(", "))),
                          {text(bill)}));
}

void Poster::post(const Family &f, const QString &billGuid)
{
    m_accounts.unpost(billGuid);
    m_members.unpost(billGuid);
    const auto h = m_db.row(QStringLiteral("SELECT * FROM %1 WHERE IdenGuid = ?").arg(QLatin1String(f.header)),
                            {text(billGuid)});
    const bool posted = h && isPosted(f, *h);
    if (!posted && m_changed && m_changed->bill.compare(billGuid, Qt::CaseInsensitive) == 0)
        throw WholeBill{};
    if (!posted)
        return;
    // The bill's own step says that it posted: what counts in a query is
    // read from here, also for a bill that moves nothing else.
    m_journals[billGuid].now.push_back({QStringLiteral("B"), {}, {}, {}, {}, {}, {}, {}, {}, 0, 0, 0, 0, {}});
    m_accounts.post(QLatin1String(f.header), billGuid);
    // A till's receipt owes nothing afterwards, yet spends and earns on the
    // member's card like a sale on account.
    if (f.ledger == Ledger::Receivable || (f.ledger == Ledger::None && f.itemSign != 0))
        m_members.post(QLatin1String(f.header), billGuid, f.itemSign);
    if (f.stock == Stock::None && f.ledger == Ledger::None && f.links.empty())
        return;  // a money bill moves nothing else
    if (m_changed && m_changed->bill.compare(billGuid, Qt::CaseInsensitive) == 0) {
        postByLines(f, *h);
        return;
    }
    const std::vector<Row> lines = linesOf(f, billGuid);
    if (f.stock != Stock::None) {
        readGoods(lines);
        // The rows of each line, in the order of the line's own rows; read
        // only when goods of the bill keep stock by colour and size (by
        // serial), as only those lines take them.
        bool ragGoods = false, silGoods = false;
        for (const Row &l : lines)
            if (const Row *g = goodsRow(l.text("Hpbh"))) {
                ragGoods = ragGoods || g->integer("BarcodeType") < 9;
                silGoods = silGoods || g->integer("IsSil") != 0;
            }
        auto byLine = [&](QHash<QString, std::vector<Row>> &into, bool wanted, const QString &columns, const char *rows) {
            into.clear();
            if (!wanted)
                return;
            for (Row &r : m_db.rows(QStringLiteral("SELECT m.IdenGuid AS lark_line, %1 FROM %2Mx m JOIN %2%3 r "
                                                   "ON r.BillMxGuid = m.IdenGuid WHERE m.BillGuid = ? ORDER BY r.rowid")
                                        .arg(columns, QLatin1String(f.header), QLatin1String(rows)),
                                    {text(billGuid)}))
                into[r.text("lark_line")].push_back(std::move(r));
        };
        byLine(m_ragRows, f.rag && ragGoods,
               f.stock == Stock::Count ? QStringLiteral("r.ColorBh, r.SizeBh, r.S_SLLoss AS S_SL")
                                       : QStringLiteral("r.ColorBh, r.SizeBh, r.S_SL"),
               "Rag");
        byLine(m_silRows, f.sil && silGoods, QStringLiteral("r.Barcode1, r.Barcode2, r.Barcode3, r.IdenGuid"), "Sil");
        postStock(f, *h, lines);
    }
    postLinks(f, billGuid, lines);
    postLedger(f, *h, lines);
    postSettlement(f, *h, lines);
    if (qstrcmp(f.header, "XS") == 0)
        trackPrices(billGuid, *h, lines);
}

// A delivery's lines are its customer's last prices: a "P" step per goods
// and unit priced (customer, goods, unit; price and tax-inclusive price),
// from the last line that prices them, as an earlier line of the same bill
// is never the latest price. Gifts and lines at 0 set no price. The price
// list's own trigger notes the level price a new price stands against.
void Poster::trackPrices(const QString &bill, const Row &h, const std::vector<Row> &lines)
{
    const QString customer = h.text("ItemBh");
    if (customer.isEmpty())
        return;
    const QString date = h.value("NDate").toString();
    std::vector<char> last(lines.size(), 0);
    {
        QSet<std::pair<QString, QString>> met;
        for (size_t i = lines.size(); i-- > 0;) {
            const Row &l = lines[i];
            const QString hpbh = l.text("Hpbh");
            if (hpbh.isEmpty() || l.integer("Gifts") != 0 || isZero(l.number("D_DJ")))
                continue;
            if (!met.contains({hpbh, l.text("HpUnitName")})) {
                met.insert({hpbh, l.text("HpUnitName")});
                last[i] = 1;
            }
        }
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!last[i])
            continue;
        const Row &l = lines[i];
        const QString hpbh = l.text("Hpbh");
        const QString unit = l.text("HpUnitName");
        m_line = l.text("IdenGuid");
        journal(bill, "P", customer, QString(), hpbh, unit, QString(), QString(), QString(), QString(), 0,
                l.number("D_DJ"), l.number("D_DJTax"), 0);
        m_journals[bill].now.back().date = date;
        m_line.clear();
        m_priceKeys.insert({customer, hpbh, unit});
    }
}

// Each customer price a posting touched follows the latest posted delivery
// that priced it (by bill date, then by posting); with none left it is again
// what it was before the first of them, kept in lark_price_base meanwhile.
void Poster::settlePrices()
{
    for (const auto &[customer, hpbh, unit] : m_priceKeys) {
        const std::vector<db::Variant> key{text(customer), text(hpbh), text(unit)};
        // One seek of lark_posting_LastPrice, however many deliveries there were.
        const auto last = m_db.row(QStringLiteral("SELECT Amount, Amount2, SaleDate AS NDate FROM lark_posting "
                                                  "WHERE Kind = 'P' AND Target = ? AND Hpbh = ? AND Scpc = ? "
                                                  "ORDER BY SaleDate COLLATE LARKDATE DESC, rowid DESC LIMIT 1"),
                                   key);
        const auto now = m_db.row(QStringLiteral("SELECT D_Price, D_PriceTax, D_PriceCurr FROM Price_Kh "
                                                 "WHERE ItemBh = ? AND Hpbh = ? AND HpUnitName = ?"),
                                  key);
        if (last) {
            std::vector<db::Variant> base = key;
            base.push_back(db::Variant(now ? 1 : 0));
            for (const char *c : {"D_Price", "D_PriceTax", "D_PriceCurr"})
                base.push_back(db::Variant(now ? now->number(c) : 0.0));
            m_db.exec(QStringLiteral("INSERT OR IGNORE INTO lark_price_base (ItemBh, Hpbh, HpUnitName, Existed, D_Price, "
                                     "D_PriceTax, D_PriceCurr) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                      base);
            const std::vector<db::Variant> values{db::Variant(last->number("Amount")), db::Variant(last->number("Amount2")),
                                                  last->value("NDate"), key[0], key[1], key[2]};
            // The row's number as the table's identity trigger would give it,
            // given here so that the trigger has nothing to do.
            static const QString insert = QStringLiteral("INSERT INTO Price_Kh (D_Price, D_PriceTax, NDate, ItemBh, Hpbh, "
                                                         "HpUnitName, IdenCol) VALUES (?, ?, ?, ?, ?, ?, %1)")
                                              .arg(nextIdentity(QStringLiteral("Price_Kh"), QStringLiteral("IdenCol")));
            if (!now)
                m_db.exec(insert, values);
            else if (!isZero(now->number("D_Price") - last->number("Amount"))
                     || !isZero(now->number("D_PriceTax") - last->number("Amount2")))
                m_db.exec(QStringLiteral("UPDATE Price_Kh SET D_Price = ?, D_PriceTax = ?, NDate = ? "
                                         "WHERE ItemBh = ? AND Hpbh = ? AND HpUnitName = ?"),
                          values);
            continue;
        }
        const auto base = m_db.row(QStringLiteral("SELECT Existed, D_Price, D_PriceTax, D_PriceCurr FROM lark_price_base "
                                                  "WHERE ItemBh = ? AND Hpbh = ? AND HpUnitName = ?"),
                                   key);
        if (!base)
            continue;
        if (base->integer("Existed") == 0) {
            m_db.exec(QStringLiteral("DELETE FROM Price_Kh WHERE ItemBh = ? AND Hpbh = ? AND HpUnitName = ?"), key);
        } else if (now) {
            m_db.exec(QStringLiteral("UPDATE Price_Kh SET D_Price = ?, D_PriceTax = ? WHERE ItemBh = ? AND Hpbh = ? "
                                     "AND HpUnitName = ?"),
                      {db::Variant(base->number("D_Price")), db::Variant(base->number("D_PriceTax")), key[0], key[1], key[2]});
            // Apart, so that the level price it stood against comes back too.
            m_db.exec(QStringLiteral("UPDATE Price_Kh SET D_PriceCurr = ? WHERE ItemBh = ? AND Hpbh = ? AND HpUnitName = ?"),
                      {db::Variant(base->number("D_PriceCurr")), key[0], key[1], key[2]});
        }
        m_db.exec(QStringLiteral("DELETE FROM lark_price_base WHERE ItemBh = ? AND Hpbh = ? AND HpUnitName = ?"), key);
    }
    m_priceKeys.clear();
}

}  // namespace

namespace {

bool allowsNegativeStock(Db &d, const QString &userId)
{
    if (userId.isEmpty())
        return true;
    const auto option = d.row(QStringLiteral("SELECT OptionValue FROM QmAccountOption WHERE OptionName = 'AllowMinusStock' "
                                             "AND zdrbh = ''"));
    const QString v = option ? option->text("OptionValue") : QString();
    if (v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    const auto admin = d.row(QStringLiteral("SELECT IsAdmin FROM UserInfo WHERE UserID = ?"), {db::Variant(userId)});
    if (admin && admin->integer("IsAdmin") != 0)
        return true;
    // Rights rows carry the module's place in the menu before its name
    // ("009NOther-090MQmMinusStock-"); the last level names the module, as in
    // the client's own check. Asked last: it reads every right of the user.
    return d.row(QStringLiteral("SELECT 1 FROM UserPower WHERE UserID = ? "
                                "AND tsql_patindex('%-[0-9][0-9][0-9][A-Z]QmMinusStock-', '-' || ModuleKey_) > 0 "
                                "AND PowerID = 'acOpen' AND IsChecked = 1"),
                 {db::Variant(userId)})
        .has_value();
}

bool transfersOnReceipt(Db &d)
{
    const auto receipt = d.row(QStringLiteral("SELECT OptionValue FROM QmAccountOption WHERE OptionName = 'QmBillZCUseReceive' "
                                              "AND zdrbh = ''"));
    const QString r = receipt ? receipt->text("OptionValue") : QString();
    return r == QLatin1String("1") || r.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

PostingOptions optionsFor(Db &d, const QString &userId)
{
    PostingOptions o;
    o.allowNegativeStock = allowsNegativeStock(d, userId);
    o.transferOnReceipt = transfersOnReceipt(d);
    return o;
}

}  // namespace

bool Poster::allowsNegativeStock()
{
    if (!m_allowNegativeStock)
        m_allowNegativeStock = sql::allowsNegativeStock(m_db, m_userId);
    return *m_allowNegativeStock;
}

bool Poster::transfersOnReceipt()
{
    if (!m_transferOnReceipt)
        m_transferOnReceipt = sql::transfersOnReceipt(m_db);
    return *m_transferOnReceipt;
}

PostingOptions postingOptionsFor(sqlite3 *db, const QString &userId)
{
    StatementCache statements(db);
    Db d(statements);
    return optionsFor(d, userId);
}

namespace {
std::atomic<RepostMode> g_defaultMode{RepostMode::Incremental};
std::atomic<int> g_linePostings{0};

// The latest purchase of the goods of a purchase receipt that changed, as
// lark_last_purchase keeps it. A receipt that still counts and is no older
// than it was stays the latest of the goods it has; only goods it no longer
// counts for look back through the earlier receipts.
// Only (lower case), when given: the only goods whose latest purchase may
// have changed.
void keepLastPurchases(Db &d, const QString &billGuid, const QSet<QString> *only = nullptr)
{
    const auto h = d.row(QStringLiteral("SELECT NDate, IdenCol, ItemBh, ISOK, UserVoid FROM JH WHERE IdenGuid = ?"),
                         {text(billGuid)});
    const bool counts = h && h->integer("ISOK") == 1 && !h->value("UserVoid").isNull() && h->value("UserVoid").toString().isEmpty();
    // The last line of each goods of the receipt (SQLite takes the other
    // columns from the row of the max()).
    std::vector<Row> last;
    QSet<QString> goods;
    if (counts && only) {
        // A few goods: each looked up rather than the whole receipt grouped.
        for (const QString &hpbh : *only)
            if (auto l = d.row(QStringLiteral("SELECT Hpbh, max(IdenCol) AS LineCol, D_DJ FROM JHMx WHERE BillGuid = ? "
                                              "AND Hpbh = ? AND Hpbh <> ''"),
                               {text(billGuid), text(hpbh)});
                l && !l->value("LineCol").isNull()) {
                goods.insert(hpbh);
                last.push_back(std::move(*l));
            }
    } else if (counts) {
        for (Row &l : d.rows(QStringLiteral("SELECT Hpbh, max(IdenCol) AS LineCol, D_DJ FROM JHMx WHERE BillGuid = ? "
                                            "AND Hpbh <> '' GROUP BY Hpbh"),
                             {text(billGuid)})) {
            goods.insert(l.text("Hpbh").toLower());
            last.push_back(std::move(l));
        }
    }
    QStringList stale;
    for (const Row &k : d.rows(QStringLiteral("SELECT Hpbh, (NDate > ?2 OR (NDate = ?2 AND BillCol > ?3)) AS Newer "
                                              "FROM lark_last_purchase WHERE BillGuid = ?1"),
                               {text(billGuid), h ? h->value("NDate") : db::Variant(), h ? h->value("IdenCol") : db::Variant()}))
        if ((!only || only->contains(k.text("Hpbh").toLower()))
            && (!counts || k.integer("Newer") != 0 || !goods.contains(k.text("Hpbh").toLower())))
            stale << k.text("Hpbh");
    for (const QString &hpbh : stale) {
        d.exec(QStringLiteral("DELETE FROM lark_last_purchase WHERE Hpbh = ?"), {text(hpbh)});
        d.exec(QStringLiteral("INSERT INTO lark_last_purchase (Hpbh, BillGuid, NDate, BillCol, LineCol, ItemBh, D_DJ) "
                              "SELECT m.Hpbh, j.IdenGuid, j.NDate, j.IdenCol, m.IdenCol, j.ItemBh, m.D_DJ "
                              "FROM JHMx m JOIN JH j ON j.IdenGuid = m.BillGuid "
                              "WHERE m.Hpbh = ?1 AND j.ISOK = 1 AND j.UserVoid = '' "
                              "ORDER BY j.NDate DESC, j.IdenCol DESC, m.IdenCol DESC LIMIT 1"),
               {text(hpbh)});
    }
    // The receipt's lines where no later receipt has the goods.
    for (const Row &l : last)
        d.exec(QStringLiteral("INSERT INTO lark_last_purchase (Hpbh, BillGuid, NDate, BillCol, LineCol, ItemBh, D_DJ) "
                              "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) "
                              "ON CONFLICT (Hpbh) DO UPDATE SET BillGuid = excluded.BillGuid, NDate = excluded.NDate, "
                              "BillCol = excluded.BillCol, LineCol = excluded.LineCol, ItemBh = excluded.ItemBh, "
                              "D_DJ = excluded.D_DJ "
                              "WHERE (excluded.BillGuid = lark_last_purchase.BillGuid OR excluded.NDate > lark_last_purchase.NDate "
                              "OR (excluded.NDate = lark_last_purchase.NDate AND excluded.BillCol > lark_last_purchase.BillCol)) "
                              // Saved again unchanged, the row is left as it is.
                              "AND (excluded.BillGuid IS NOT lark_last_purchase.BillGuid COLLATE BINARY "
                              "OR excluded.NDate IS NOT lark_last_purchase.NDate COLLATE BINARY "
                              "OR excluded.BillCol IS NOT lark_last_purchase.BillCol "
                              "OR excluded.LineCol IS NOT lark_last_purchase.LineCol "
                              "OR excluded.ItemBh IS NOT lark_last_purchase.ItemBh COLLATE BINARY "
                              "OR excluded.D_DJ IS NOT lark_last_purchase.D_DJ)"),
               {l.value("Hpbh"), text(billGuid), h->value("NDate"), h->value("IdenCol"), l.value("LineCol"),
                text(h->value("ItemBh").toString()), l.value("D_DJ")});
}
}  // namespace

int linePostings()
{
    return g_linePostings.load();
}

void setDefaultRepostMode(RepostMode mode)
{
    g_defaultMode = mode;
}

void postTouchedBills(sqlite3 *db, const QString &userId)
{
    StatementCache statements(db);
    postTouchedBills(statements, userId, g_defaultMode.load());
}

void postTouchedBills(sqlite3 *db, const QString &userId, RepostMode mode)
{
    StatementCache statements(db);
    postTouchedBills(statements, userId, mode);
}

void postTouchedBills(StatementCache &statements, const QString &userId)
{
    postTouchedBills(statements, userId, g_defaultMode.load());
}

namespace {

// The changed lines of the one goods bill a change touched, when its header's
// posting columns did not change; none when the bill posts again whole.
std::optional<ChangedLines> changedLinesOf(Db &d, const std::vector<Row> &touched)
{
    if (touched.size() != 1)
        return std::nullopt;
    const Family *f = familyOf(touched[0].text("BillTable"));
    if (!f || (f->stock != Stock::In && f->stock != Stock::Out) || f->settle != Settle::None)
        return std::nullopt;
    ChangedLines changed{f, touched[0].text("BillGuid"), {}};
    for (const Row &r : d.rows(QStringLiteral("SELECT LineGuid FROM lark_touched_lines WHERE BillGuid = ?"), {text(changed.bill)})) {
        const QString line = r.text("LineGuid");
        if (line.isEmpty())
            return std::nullopt;
        changed.lines.insert(line.toUpper());
    }
    return changed;
}

void postTouched(StatementCache &statements, const QString &userId, RepostMode mode, const std::vector<Row> &touched,
                 const ChangedLines *changed)
{
    Db d(statements);
    d.exec(QStringLiteral("DELETE FROM lark_touched_bills"));
    Poster poster(statements, userId, mode, changed);
    std::vector<std::pair<const Family *, QString>> bills;
    for (const Row &t : touched) {
        const Family *f = familyOf(t.text("BillTable"));
        poster.unpost(t.text("BillGuid"));
        if (f)
            bills.emplace_back(f, t.text("BillGuid"));
    }
    for (const auto &[f, guid] : bills)
        poster.post(*f, guid);
    poster.checkLeft();
    poster.finish();
    for (const Row &t : touched)
        if (t.text("BillTable").compare(QLatin1String("JH"), Qt::CaseInsensitive) == 0) {
            if (!changed) {
                keepLastPurchases(d, t.text("BillGuid"));
                continue;
            }
            // Posted by lines (the date and state as they were): the goods
            // the changed lines have now, and those whose latest purchase was
            // a line that changed or went.
            QSet<QString> goods;
            for (const QString &line : changed->lines)
                if (const auto l = d.row(QStringLiteral("SELECT Hpbh FROM JHMx WHERE IdenGuid = ?"), {text(line)}))
                    goods.insert(l->text("Hpbh").toLower());
            for (const Row &p : d.rows(QStringLiteral("SELECT p.Hpbh, m.IdenGuid FROM lark_last_purchase p LEFT JOIN JHMx m "
                                                      "ON m.IdenCol = p.LineCol AND m.BillGuid = p.BillGuid WHERE p.BillGuid = ?"),
                                       {t.value("BillGuid")}))
                if (p.value("IdenGuid").isNull() || changed->lines.contains(p.text("IdenGuid").toUpper()))
                    goods.insert(p.text("Hpbh").toLower());
            keepLastPurchases(d, t.text("BillGuid"), &goods);
        }
    // What posting itself changed on other bills' rows needs no posting.
    d.exec(QStringLiteral("DELETE FROM lark_touched_bills"));
    d.exec(QStringLiteral("DELETE FROM lark_touched_lines"));
}

}  // namespace

void keepTouchedNotesInMemory(sqlite3 *db)
{
    NativeSql native(db);
    if (!native.row(QStringLiteral("SELECT 1 FROM main.sqlite_master WHERE type = 'table' AND name = 'lark_touched_bills'")))
        return;
    // The tables' unqualified names find these first; a trigger of the
    // connection writes to them where the account set's own would write to
    // the file, and RAISE(IGNORE) leaves the file's row unwritten.
    native.exec(QStringLiteral(
        "CREATE TEMP TABLE lark_touched_bills (BillTable nvarchar(50) NOT NULL, BillGuid nvarchar(38) NOT NULL, "
        "PRIMARY KEY (BillTable, BillGuid))"));
    native.exec(QStringLiteral(
        "CREATE TEMP TABLE lark_touched_lines (BillGuid nvarchar(38) NOT NULL, LineGuid nvarchar(38) NOT NULL, "
        "PRIMARY KEY (BillGuid, LineGuid))"));
    native.exec(QStringLiteral(
        "CREATE TEMP TRIGGER lark_touched_bills_noted BEFORE INSERT ON main.lark_touched_bills BEGIN "
        "INSERT OR IGNORE INTO lark_touched_bills (BillTable, BillGuid) VALUES (new.BillTable, new.BillGuid); "
        "SELECT RAISE(IGNORE); END"));
    native.exec(QStringLiteral(
        "CREATE TEMP TRIGGER lark_touched_lines_noted BEFORE INSERT ON main.lark_touched_lines BEGIN "
        "INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (new.BillGuid, new.LineGuid); "
        "SELECT RAISE(IGNORE); END"));
}

void postTouchedBills(StatementCache &statements, const QString &userId, RepostMode mode)
{
    Db d(statements);
    const std::vector<Row> touched = d.rows(QStringLiteral("SELECT BillTable, BillGuid FROM lark_touched_bills"));
    if (touched.empty())
        return;
    const std::optional<ChangedLines> changed =
        mode == RepostMode::Incremental ? changedLinesOf(d, touched) : std::nullopt;
    d.exec(QStringLiteral("DELETE FROM lark_touched_lines"));
    if (changed) {
        // Posted by lines where that gives what posting the whole bill gives;
        // anything else (a refusal included, so that it names the line the
        // whole bill's posting names) is posted whole.
        d.exec(QStringLiteral("SAVEPOINT lark_line_posting"));
        try {
            postTouched(statements, userId, mode, touched, &*changed);
            d.exec(QStringLiteral("RELEASE lark_line_posting"));
            ++g_linePostings;
            return;
        } catch (const WholeBill &) {
        } catch (const SqlError &) {
        }
        d.exec(QStringLiteral("ROLLBACK TO lark_line_posting"));
        d.exec(QStringLiteral("RELEASE lark_line_posting"));
    }
    postTouched(statements, userId, mode, touched, nullptr);
}

}  // namespace sql
