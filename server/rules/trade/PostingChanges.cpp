#include "server/rules/trade/Poster.h"

// A change posted again by its changed lines only, the others' steps kept.
namespace sql::posting {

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

}  // namespace sql::posting
