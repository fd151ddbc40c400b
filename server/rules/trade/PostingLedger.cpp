#include "server/rules/trade/Poster.h"

// Links to earlier bills, what partners owe, and settlements.
namespace sql::posting {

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
            // date, so that the value the books give the row on earlier days
            // stays, and of one date the first by its key, as above; its last
            // step there names the line. Not the bill whose steps were
            // written last: a bill posted again by lines keeps its journal's
            // rows where they were, posted whole it writes them anew, and the
            // two must leave the step on the same bill. (Its date is sought
            // by the bill's key in each header table, which a LIMIT lets
            // SQLite do by their indexes.)
            qint64 after = 0;
            for (const Row &r : m_db.rows(QStringLiteral("SELECT p.BillGuid, p.LineGuid, p.rowid AS Place FROM lark_posting p WHERE p.Kind = 'I' "
                                                         "AND p.Ckbh = ? AND p.Hpbh = ? AND p.Scpc = ? AND p.Scpc2 = ? ORDER BY "
                                                         "(SELECT f.NDate FROM StockFlow f WHERE f.IdenGuid = p.BillGuid LIMIT 1) DESC, "
                                                         "p.BillGuid COLLATE BINARY, p.rowid DESC"),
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

}  // namespace sql::posting
