#include "server/rules/trade/BillPosting.h"
#include "server/rules/trade/Poster.h"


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

namespace posting {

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

}  // namespace posting

using namespace posting;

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
