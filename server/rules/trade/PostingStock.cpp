#include "server/rules/trade/Poster.h"

// Stock steps: quantities and values by warehouse, batch, colour/size and serial number.
namespace sql::posting {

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
    bool costless = false;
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
            else if (const std::optional<double> kept = keptReturnCost(l, ckbh, hpbh))
                valueIn = money(qty * *kept);
            else
                costless = true;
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
    if (costless && !isZero(value))
        keepReturnCost(bill, l, ckbh, hpbh, qty, value);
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

// A return line without a cost of its own comes back at the average of the
// moment it first posts, as if the window had entered that cost with the
// goods: posted again after later receipts moved the average, it brings back
// what it brought back before, its quantity at that cost. The cost is kept
// beside the line, not on it: the line's cost and margin are the window's
// figures.
std::optional<double> Poster::keptReturnCost(const Row &l, const QString &ckbh, const QString &hpbh)
{
    const auto kept = m_db.row(QStringLiteral("SELECT Hpbh, Ckbh, Cost FROM lark_return_line_costs WHERE LineGuid = ?"),
                               {l.value("IdenGuid")});
    // Other goods or another warehouse: the window would enter the cost anew.
    if (!kept || !sameKey(kept->text("Hpbh"), hpbh) || !sameKey(kept->text("Ckbh"), ckbh))
        return std::nullopt;
    return kept->number("Cost");
}

void Poster::keepReturnCost(const QString &bill, const Row &l, const QString &ckbh, const QString &hpbh, double qty, double value)
{
    m_db.exec(QStringLiteral("INSERT OR REPLACE INTO lark_return_line_costs (LineGuid, Hpbh, Ckbh, Cost) VALUES (?1, ?2, ?3, round(?4 / ?5, 4))"),
              {l.value("IdenGuid"), text(hpbh), text(ckbh), db::Variant(value), db::Variant(qty)});
    // The step stands on a value of the line's own from now on, as every
    // later posting of the line does.
    std::vector<Entry> &steps = m_journals[bill].now;
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        if (it->kind == QLatin1String("I")) {
            it->flag = 0;
            break;
        }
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

}  // namespace sql::posting
