/*
 * Fills a test database with random bills through SQL and keeps a second set of books in memory,
 * against which the database's own figures can be worked out. Each adding method draws a bill,
 * joins its header and line statements into one batch, runs it, and records the bill when the
 * batch is accepted, so a refused one leaves no trace in the model. readBase takes the starting
 * figures and empties the cost journal, so it has to come before the cost bills. change then
 * alters recorded bills at random, and due and worthOn work balances out of the recorded state,
 * the latter after readBooks.
 */
#include "QueryModel.h"

// The sequence of bills and the model's own books of what they move.
namespace querymodel {

// Draws one bill of a random family. The draws happen in a fixed order and some of them only for
// certain families, so adding or moving a pick changes every bill that follows for the same seed.
void QueryModel::addBill(int n)
{
    Bill b;
    b.family = &kFamilies[pick(int(std::size(kFamilies)))];
    b.level = levelsOn ? b.family->level : 0;
    b.guid = newGuid();
    // The number is padded to five digits: n = 42 gives the prefix followed by 00042.
    b.no = prefix + QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0'));
    b.day = first.addDays(pick(kDays));
    b.store = kStores[pick(2)];
    // Transfers and the families with a product need a second warehouse. It is the other one of
    // the two, so a bill never moves goods from a warehouse into itself.
    b.to = b.is("ZC") || b.family->product ? kStores[b.store == kStores[0] ? 1 : 0] : QString();
    // An empty partner is meaningful: further down it decides that neither the ItemBh column nor
    // its value is written.
    b.partner = b.family->partner == 'K' ? kCustomers[pick(3)] : b.family->partner == 'G' ? kSuppliers[pick(2)] : QString();
    b.saleType = b.is("XS") || b.is("XSTH") ? kSaleTypes[pick(3)] : QString();
    b.salesman = b.is("XS") || b.is("XSTH") ? kSalesmen[int(staffRandom() % 3u)] : QString();
    // About one bill in six is entered as a draft (ISOK 0). It stays in the model too, since
    // change may save it later.
    b.saved = pick(6) != 0;
    // A consignment stays in the bills, but due leaves it out of what the partner owes.
    b.consignment = b.is("XS") && pick(8) == 0;
    b.method = b.is("XS") ? pickMethod() : QString();
    b.account = b.is("XS") ? pickAccount() : QString();
    // A money family's line names no goods: its quantity is 1 and its price is the signed amount,
    // from 1.00 to 500.99, negative about one time in four. A goods line has 1 to 20 pieces at
    // 1.00 to 20.99.
    for (int i = 0, count = 1 + pick(3); i < count; ++i)
        b.lines.push_back(b.family->stock == kMoney ? Line{newGuid(), QString(), 1, (pick(4) == 0 ? -1 : 1) * (100 + pick(50000)) / 100.0}
                                                    : Line{newGuid(), kGoods[pick(int(kGoods.size()))], double(1 + pick(20)),
                                                           (100 + pick(2000)) / 100.0});
    // The fraction is added in a second pass after all lines are drawn. Money lines are passed
    // over, so their quantity stays exactly 1.
    for (Line &l : b.lines)
        if (b.family->stock != kMoney)
            l.qty += fraction();
    // Where transfers are received apart, each line arrives on its own, about two in three, so one
    // bill can be partly received. lineInsert writes the flag as IsReceive.
    if (b.is("ZC") && receivedApart)
        for (Line &l : b.lines)
            l.arrived = pick(3) != 0;
    if (b.family->product)
        b.product = {QString(), kGoods[pick(int(kGoods.size()))], double(1 + pick(5)), 0};
    // A split's pay: by the piece, to the cent, with a cent of its own.
    if (b.is("CF"))
        for (Line &l : b.lines)
            l.pay = money(l.qty * 1.37 + 0.01);
    // The column list is put together from optional pieces, and the values are appended below in
    // the same order: warehouse and product, partner, sale type and salesman, then terms or
    // NoType. A column added here needs its value at the matching place. The first arg call fills
    // %1 to %8, the later ones %9, %10 and %11.
    QString sql = QStringLiteral("INSERT INTO %1 (IdenGuid, BillNo, NDate, BillNaID, Ckbh, ISOK%2%3%4%5) VALUES (%6, %7, %8, %9, %10, %11")
                      .arg(QLatin1String(b.family->table),
                           b.is("ZC") ? QStringLiteral(", Ckbhto")
                           : b.family->product ? QStringLiteral(", Ckbhto, Hpbh, HpUnitName, UnitRate, S_SLUnit, S_SL")
                                               : QString(),
                           b.partner.isEmpty() ? QString() : QStringLiteral(", ItemBh"),
                           b.is("XS") || b.is("XSTH") ? QStringLiteral(", SaleType, Ywbh") : QString(),
                           b.is("XS") ? QStringLiteral(", IsDepute, Fkfs, AccName") : b.is("XSTH") || b.is("JHTH") ? QStringLiteral(", NoType") : QString(),
                           quoted(b.guid), quoted(b.no), quoted(b.day.toString(Qt::ISODate) + QStringLiteral(" 10:00:00")))
                      .arg(b.family->kind)
                      .arg(quoted(b.store), b.saved ? QStringLiteral("1") : QStringLiteral("0"));
    if (b.is("ZC"))
        sql += u',' + quoted(b.to);
    else if (b.family->product)
        sql += QStringLiteral(",%1,%2,'瓶',1,%3,%3").arg(quoted(b.to), quoted(b.product.hpbh)).arg(b.product.qty);
    // The partner's value comes after the warehouse and product values and before the sale type,
    // as ItemBh does in the column list.
    if (!b.partner.isEmpty())
        sql += u',' + quoted(b.partner);
    if (b.is("XS") || b.is("XSTH"))
        sql += u',' + quoted(b.saleType) + u',' + quoted(b.salesman);
    // Three values for a delivery (IsDepute, Fkfs, AccName), one for a return (NoType), and none
    // for the other families, just as the last optional piece of the column list has it.
    if (b.is("XS"))
        sql += (b.consignment ? QStringLiteral(",1,") : QStringLiteral(",0,")) + quoted(b.method) + u',' + quoted(b.account);
    else if (b.is("XSTH") || b.is("JHTH"))
        sql += QStringLiteral(",1");  // owed less, not paid back
    sql += QStringLiteral(");\r\n");
    for (const Line &l : b.lines)
        sql += lineInsert(b, l);
    // Header, lines and total go to the database as one batch. The bill is moved into the model
    // only if that is accepted, and b must not be used after the move.
    if (run(sql + totalUpdate(b)))
        bills.push_back(std::move(b));
}

// Builds the statement for one line and leaves running it to the caller, who puts it after the
// header's. It is not free of effects though: for deliveries and till receipts it queries the
// database and remembers the cost price in costPrices.
QString QueryModel::lineInsert(const Bill &b, const Line &l) const
{
    // An adjustment's line has no goods or quantity columns. It carries the bill's partner and the
    // kind of adjustment, and its amount may be negative.
    if (b.family->stock == kMoney)
        return QStringLiteral("INSERT INTO %1Mx (IdenGuid, BillGuid, ItemBh, ItemName, J_JE) VALUES (%2, %3, %4, %5, %6);\r\n")
            .arg(QLatin1String(b.family->table), quoted(l.guid), quoted(b.guid), quoted(b.partner), quoted(adjustmentKind(l)))
            .arg(l.amount(), 0, 'f', 2);
    // An outsourced product comes in at the stock value its receipt states;
    // a split's part carries its processing pay.
    const bool outsourced = b.is("CsMachStock"), split = b.is("CF");
    // A production receipt's line comes in on the task of its goods.
    const auto task = b.is("PDMachStock") ? tasks.find(l.hpbh) : tasks.end();
    // A delivery's line states its discount, as the window writes it; a
    // delivery's and a till receipt's line the cost price the window gave
    // it when the goods were entered (the average of the warehouse's stock
    // then), with the cost and the margin it works out of it.
    QString sql = QStringLiteral("INSERT INTO %1Mx (IdenGuid, BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, %2S_SLUnit, S_SL, D_DJ, J_JE, J_JEZK, "
                                 "J_JEHS, ZK) VALUES (%3, %4, %5, '瓶', 1, %6, %7%8, %8, %9, %10, %10, %10, %11);\r\n")
        .arg(QLatin1String(b.family->table),
             b.is("ZC")   ? QStringLiteral("Ckbhto, IsReceive, ")
             : outsourced ? QStringLiteral("J_Inven, ")
             : split      ? QStringLiteral("J_JEPay, ")
             : !l.order.isEmpty() ? QStringLiteral("JHOrderID, JHOrderNo, ")
             : task != tasks.end() ? QStringLiteral("LinkGuid, LinkBillNo, ")
                          : QString(),
             quoted(l.guid),
             quoted(b.guid), quoted(l.hpbh), quoted(b.store),
             b.is("ZC")   ? quoted(b.to) + (l.arrived ? QStringLiteral(",1,") : QStringLiteral(",0,"))
             : outsourced ? QString::number(l.amount(), 'f', 2) + u','
             : split      ? QString::number(l.pay, 'f', 2) + u','
             : !l.order.isEmpty() ? quoted(l.order) + u',' + quoted(orderOf(l.order).no) + u','
             : task != tasks.end() ? quoted(task->second.guid) + u',' + quoted(task->second.no) + u','
                          : QString())
        .arg(l.qty)
        .arg(l.price)
        .arg(l.amount(), 0, 'f', 2)
        .arg(b.is("XS") ? l.zk : 0);
    // The cost price is asked for while the text is being built, so it reflects the stock before
    // the batch runs. Two lines of the same goods in one bill therefore get the same price,
    // whatever the first of them takes out.
    if (b.is("XS") || b.is("PS")) {
        costPrices[l.guid] = cost4(costOnEntry(b.store, l.hpbh));
        // The three cost columns are patched into the finished text, which ties this to the
        // template above: it must end its column list in ", ZK) VALUES" and its values in ");".
        // The values go in before the last ");", in the order of the new columns.
        sql.replace(QStringLiteral(", ZK) VALUES"), QStringLiteral(", ZK, D_COST_PRICE, J_JECost, J_JEML) VALUES"));
        sql.insert(sql.lastIndexOf(QStringLiteral(");")), QStringLiteral(", %1, %2, %3")
                                                               .arg(costPrices[l.guid], 0, 'f', 4)
                                                               .arg(lineCost(l), 0, 'f', 2)
                                                               .arg(lineMargin(l), 0, 'f', 2));
    }
    return sql;
}

// Gives the unit cost to put on a line when goods are entered: the price on the first stock row of
// the warehouse, or else the price on the goods' own record.
double QueryModel::costOnEntry(const QString &store, const QString &goods)
{
    // The goods may have several stock rows in one warehouse, one for each batch for example.
    // Ordering by IdenCol makes the choice the same on every run.
    const double held = GetSQLValue(QStringLiteral("SELECT TOP 1 Cost_Price FROM Inventory WHERE Ckbh=:P1 AND Hpbh=:P2 ORDER BY IdenCol"),
                                    {db::Variant(store), db::Variant(goods)}, QString())
                            .toDouble();
    // A stock price of zero or less does not count as a price, so the goods' list cost takes its
    // place.
    return held > 0 ? held
                    : GetSQLValue(QStringLiteral("SELECT Cost_Price FROM Hpdan WHERE Hpbh=:P1"), {db::Variant(goods)}, QString()).toDouble();
}

// Enters one production task for each of the goods and keeps it by goods code. lineInsert looks
// tasks up there for production receipts, so this has to run before such bills are added;
// otherwise their lines carry no link to a task.
void QueryModel::addTasks()
{
    tasks.clear();
    // The cost goods' task is entered as the others, and no receipt comes
    // in on it: all of it is still to make.
    QStringList made = kGoods;
    made << kCostGoods;
    for (qsizetype i = 0; i < made.size(); ++i) {
        // The quantities differ from task to task, 40 for the first, 50 for the second, 60 for the
        // third, so that a mix-up between tasks shows in the figures.
        const Task t{newGuid(), prefix + QStringLiteral("RW%1").arg(i), double(40 + 10 * i)};
        // The task is dated the day before the first bill day, so it is older than any receipt
        // that comes in on it. It is kept only if the insert went through.
        if (run(QStringLiteral("INSERT INTO PDMachining (IdenGuid, BillNo, NDate, BillNaID, Ckbh, Hpbh, HpUnitName, S_SLUnit, S_SL, ISOK) "
                               "VALUES (%1, %2, %3, 73, %4, %5, '瓶', %6, %6, 1)")
                    .arg(quoted(t.guid), quoted(t.no), quoted(first.addDays(-1).toString(Qt::ISODate) + QStringLiteral(" 08:00:00")),
                         quoted(kStores[0]), quoted(made[i]))
                    .arg(t.qty)))
            tasks[made[i]] = t;
    }
    // The map has one entry for each goods code, so the sizes agree only if no insert was refused
    // and no code occurs twice.
    EXPECT_EQ(tasks.size(), size_t(made.size())) << "the tasks are entered: " << refusals.join(u'|').toStdString();
}

// Runs a stock count in one warehouse: opens it, enters a count bill with one or two differences,
// and closes it if end is set. The steps depend on each other, and a refusal at the start or at
// the bill ends the method with nothing recorded.
void QueryModel::addCount(int n, const QString &store, bool end)
{
    Bill b;
    b.family = &kCount;
    b.guid = newGuid();
    b.no = prefix + QStringLiteral("PD%1").arg(n);
    b.day = first.addDays(pick(kDays));
    b.store = store;
    const QString time = quoted(b.day.toString(Qt::ISODate) + QStringLiteral(" 18:00:00"));
    if (!run(QStringLiteral("Execute QmExecute 'QmPDInvenStart', %1, %2, 'SYSTEM'").arg(quoted(store), time)))
        return;
    // Starting the count created its row in PD, and the bill has to name that row. It is found as
    // the warehouse's count that is not yet ended.
    const QString count =
        GetSQLValue(QStringLiteral("SELECT IdenGuid FROM PD WHERE Ckbh=:P1 AND IsPdEnd=0"), {db::Variant(store)}, QString()).toString();
    QString sql = QStringLiteral("INSERT INTO PDBill (IdenGuid, BillNo, NDate, BillNaID, Ckbh, ISOK, PDIdenGuid, PdBillNo) "
                                 "VALUES (%1, %2, %3, 29, %4, 1, %5, 'NEW');\r\n")
                      .arg(quoted(b.guid), quoted(b.no), time, quoted(store), quoted(count));
    // The two picks may be the same goods. The second is then skipped and the bill has a single
    // line, so no goods are counted twice in one bill.
    for (const QString &goods : {kGoods[pick(int(kGoods.size()))], kGoods[pick(int(kGoods.size()))]}) {
        if (std::any_of(b.lines.begin(), b.lines.end(), [&](const Line &l) { return l.hpbh == goods; }))
            continue;
        // The quantity is the difference found, from -5 to -1 or from 1 to 5 and never 0. It goes
        // into S_SLLoss, while the line's ordinary quantities are written as 0.
        const Line l{newGuid(), goods, double(pick(2) == 0 ? -1 - pick(5) : 1 + pick(5)), 0};
        b.lines.push_back(l);
        sql += QStringLiteral("INSERT INTO PDBillMx (IdenGuid, BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, S_SLUnit, S_SL, S_SLLoss, "
                              "J_JELoss) VALUES (%1, %2, %3, '瓶', 1, %4, 0, 0, %5, 0);\r\n")
                   .arg(quoted(l.guid), quoted(b.guid), quoted(goods), quoted(store))
                   .arg(l.qty);
    }
    if (!run(sql))
        return;
    // The closing procedure is called only when end is set. The bill is recorded either way, and
    // ended tells whether the count was really closed.
    b.ended = end && run(QStringLiteral("Execute QmExecute 'QmPDInvenEnd', %1").arg(quoted(count)));
    bills.push_back(std::move(b));
}

// Enters opening balances: for customers and for suppliers one item each on a new partner and on
// the first regular one, then one opening stock. The new partner has no bills from these methods,
// so its balance rests on the opening item alone.
void QueryModel::addOpenings()
{
    for (const char *kind : {"Kh", "Gys"}) {
        const bool customer = qstrcmp(kind, "Kh") == 0;
        const QString only = (customer ? QStringLiteral("KO") : QStringLiteral("GO")) + prefix;
        ExecSQL(QStringLiteral("INSERT INTO %1dan (ItemBh, Itemmc) VALUES (%2, %3)").arg(QLatin1String(kind), quoted(only), quoted(only)));
        (customer ? allCustomers : allSuppliers) << only;
        // Two kinds with two partners each make the four items expected below.
        for (const QString &partner : {only, customer ? kCustomers[0] : kSuppliers[0]}) {
            // Amounts run from 10.00 to 909.99.
            const Opening o{partner, first.addDays(pickOpening(kDays)), (1000 + pickOpening(90000)) / 100.0};
            // The partner's IdenGuid is read by its code within the insert itself, so the
            // partner's record has to exist first. One amount fills all three money columns: the
            // whole item is still open.
            if (run(QStringLiteral("INSERT INTO %1danQc (GysIdenGuid, NDate, NType, J_JE, J_JEHS, J_JEWF) "
                                   "SELECT IdenGuid, %2, 0, %3, %3, %3 FROM %1dan WHERE ItemBh=%4")
                        .arg(QLatin1String(kind), quoted(o.day.toString(Qt::ISODate) + QStringLiteral(" 09:00:00")))
                        .arg(o.amount, 0, 'f', 2)
                        .arg(quoted(partner))))
                openings.push_back(o);
        }
    }
    EXPECT_EQ(openings.size(), 4u) << "the opening items are entered; refused: " << refusals.join(u'|').toStdString();
    const QString store = kStores[pickOpening(2)], goods = kGoods[pickOpening(int(kGoods.size()))];
    const double qty = 1 + pickOpening(30), price = (100 + pickOpening(2000)) / 100.0;
    // Opening stock is no bill, so it is added to the base quantity directly. readBase assigns to
    // the same map, so running it after this would overwrite the sum. The value is rounded to the
    // cent: 7 pieces at 3.33 are entered as 23.31.
    if (run(QStringLiteral("INSERT INTO InventoryQc (Ckbh, Hpbh, HpUnitName, S_KCQC, D_DJ, J_JE) VALUES (%1, %2, '瓶', %3, %4, %5)")
                .arg(quoted(store), quoted(goods))
                .arg(qty)
                .arg(price)
                .arg(std::round(qty * price * 100) / 100, 0, 'f', 2)))
        baseStock[{store, goods}] += qty;
    else
        ADD_FAILURE() << "the opening stock is entered: " << refusals.join(u'|').toStdString();
}

// Adds up to 14 bills, each with one line of the goods kept by colour and size. Every part gets a
// row of its own in the family's Rag table, and the line's quantity is the sum of the parts.
void QueryModel::addRagBills()
{
    static const int families[] = {0, 2, 3, 4, 5};  // receipts, deliveries, sales returns, transfers, losses
    static const std::pair<const char *, const char *> sizes[] = {{"01", "S"}, {"01", "M"}, {"02", "M"}};
    for (int n = 0; n < 14; ++n) {
        Bill b;
        b.family = &kFamilies[families[pickRag(int(std::size(families)))]];
        b.level = levelsOn ? b.family->level : 0;
        b.guid = newGuid();
        b.no = prefix + QStringLiteral("R%1").arg(n, 2, 10, QLatin1Char('0'));
        b.day = first.addDays(pickRag(kDays));
        b.store = kStores[pickRag(2)];
        b.to = b.is("ZC") ? kStores[b.store == kStores[0] ? 1 : 0] : QString();
        b.partner = b.family->partner == 'K' ? kCustomers[pickRag(3)] : b.family->partner == 'G' ? kSuppliers[pickRag(2)] : QString();
        Line l{newGuid(), kRagGoods, 0, (100 + pickRag(2000)) / 100.0};
        // Each of the three parts draws 0 to 3 pieces, and a part with 0 is left out. Draws of 2,
        // 0 and 3 give two parts and a line of 5.
        for (const auto &[color, size] : sizes)
            if (const double q = pickRag(4); q > 0) {
                l.rag.emplace_back(QLatin1String(color), QLatin1String(size), q);
                l.qty += q;
            }
        // If all three parts drew 0 the line would move nothing, so the bill is dropped before any
        // SQL is built.
        if (l.qty == 0)
            continue;
        b.lines.push_back(l);
        // A return is owed less, not paid back, as in the sequence.
        QString sql = QStringLiteral("INSERT INTO %1 (IdenGuid, BillNo, NDate, BillNaID, Ckbh, ISOK%2%3) VALUES (%4, %5, %6, %7, %8, 1")
                          .arg(QLatin1String(b.family->table),
                               b.is("ZC")     ? QStringLiteral(", Ckbhto")
                               : b.is("XS")   ? QStringLiteral(", IsDepute")
                               : b.is("XSTH") ? QStringLiteral(", NoType")
                                              : QString(),
                               b.partner.isEmpty() ? QString() : QStringLiteral(", ItemBh"), quoted(b.guid), quoted(b.no),
                               quoted(b.day.toString(Qt::ISODate) + QStringLiteral(" 12:00:00")))
                          .arg(b.family->kind)
                          .arg(quoted(b.store));
        if (b.is("ZC"))
            sql += u',' + quoted(b.to);
        else if (b.is("XS"))
            sql += QStringLiteral(",0");
        else if (b.is("XSTH"))
            sql += QStringLiteral(",1");
        if (!b.partner.isEmpty())
            sql += u',' + quoted(b.partner);
        sql += QStringLiteral(");\r\n") + lineInsert(b, l);
        // The Rag rows name both the bill and the line by guid, so they come after the header and
        // line in the batch.
        for (const auto &[color, size, q] : l.rag)
            sql += QStringLiteral("INSERT INTO %1Rag (BillGuid, BillMxGuid, Hpbh, Ckbh, ColorBh, SizeBh, S_SL) VALUES (%2, %3, %4, %5, %6, %7, %8);\r\n")
                       .arg(QLatin1String(b.family->table), quoted(b.guid), quoted(l.guid), quoted(l.hpbh), quoted(b.store), quoted(color),
                            quoted(size))
                       .arg(q);
        if (!run(sql))
            continue;
        // A family whose level asks for an audit is audited at once, in a statement of its own. If
        // that is refused the bill is still recorded, saved but not audited.
        if (b.level >= 1)
            b.audited = run(QStringLiteral("UPDATE %1 SET IsAuditing=1, AssessorBh='SYSTEM' WHERE IdenGuid=%2")
                                .arg(QLatin1String(b.family->table), quoted(b.guid)));
        bills.push_back(std::move(b));
    }
}

// Builds the header insert for a bill that is saved from the start (ISOK 1), with the columns its
// family and filled fields call for. As in addBill, the values have to be appended in the order of
// the optional columns. The time of day is set by the caller, which gives each group of bills its
// own hour.
QString QueryModel::headerInsert(const Bill &b, const char *time)
{
    QString sql = QStringLiteral("INSERT INTO %1 (IdenGuid, BillNo, NDate, BillNaID, Ckbh, ISOK%2%3%4) VALUES (%5, %6, %7, %8, %9, 1")
                      .arg(QLatin1String(b.family->table),
                           b.is("ZC")     ? QStringLiteral(", Ckbhto")
                           : b.is("XS")   ? QStringLiteral(", IsDepute")
                           : b.is("XSTH") ? QStringLiteral(", NoType")
                                          : QString(),
                           b.partner.isEmpty() ? QString() : QStringLiteral(", ItemBh"),
                           b.salesman.isEmpty() ? QString() : QStringLiteral(", Ywbh"), quoted(b.guid), quoted(b.no),
                           quoted(b.day.toString(Qt::ISODate) + u' ' + QLatin1String(time)))
                      .arg(b.family->kind)
                      .arg(quoted(b.store));
    if (b.is("ZC"))
        sql += u',' + quoted(b.to);
    else if (b.is("XS"))
        sql += QStringLiteral(",0");
    else if (b.is("XSTH"))
        sql += QStringLiteral(",1");  // owed less, not paid back
    if (!b.partner.isEmpty())
        sql += u',' + quoted(b.partner);
    if (!b.salesman.isEmpty())
        sql += u',' + quoted(b.salesman);
    sql += QStringLiteral(");\r\n");
    // A delivery's payment terms, where it states them.
    if (b.due.isValid() || !b.method.isEmpty() || !b.account.isEmpty()) {
        // Both places are found before the text is changed, and the values are inserted first
        // because they stand further right. Inserting the columns first would shift the text and
        // make the second position wrong.
        const qsizetype columns = sql.indexOf(QLatin1String(") VALUES (")), values = sql.indexOf(QLatin1String(");\r\n"));
        // The three terms are written together as soon as one of them is set. A missing due day
        // becomes NULL, a missing method or account an empty string. The paid bills, for example,
        // set just the account.
        sql.insert(values, u',' + (b.due.isValid() ? quoted(b.due.toString(Qt::ISODate)) : QStringLiteral("NULL")) + u',' + quoted(b.method)
                               + u',' + quoted(b.account));
        sql.insert(columns, QStringLiteral(", FkDay, Fkfs, AccName"));
    }
    return sql;
}

// Tries 40 bills, in turn with a batch (even n) and with serial numbers (odd n), then voids some
// of them. Which serials a bill may take depends on where the earlier bills left them, so the
// bills have to be entered one after the other.
void QueryModel::addTrackedBills()
{
    // Receipts stand twice in both lists so that enough stock comes in for the other families to
    // draw on.
    static const int batchFamilies[] = {0, 0, 2, 3, 4, 5};  // receipts (twice as often), deliveries, sales returns, transfers, losses
    static const int serialFamilies[] = {0, 0, 2, 3, 4};    // the families that name serial numbers
    int made = 0;
    for (int n = 0; n < 40; ++n) {
        const bool serial = n % 2 != 0;
        Bill b;
        b.family = &kFamilies[serial ? serialFamilies[pickTracked(int(std::size(serialFamilies)))]
                                     : batchFamilies[pickTracked(int(std::size(batchFamilies)))]];
        b.level = levelsOn ? b.family->level : 0;
        b.guid = newGuid();
        b.no = prefix + QStringLiteral("T%1").arg(n, 2, 10, QLatin1Char('0'));
        b.day = first.addDays(pickTracked(kDays));
        b.store = kStores[pickTracked(2)];
        b.to = b.is("ZC") ? kStores[b.store == kStores[0] ? 1 : 0] : QString();
        b.partner = b.family->partner == 'K' ? kCustomers[pickTracked(3)] : b.family->partner == 'G' ? kSuppliers[pickTracked(2)] : QString();
        b.salesman = b.is("XS") || b.is("XSTH") ? kSalesmen[pickTracked(3)] : QString();
        Line l{newGuid(), serial ? kSerialGoods : kBatchGoods, 0, (100 + pickTracked(5000)) / 100.0};
        if (serial) {
            // Read anew for each bill, since the one before may have moved numbers. Each number
            // maps to the warehouse that holds it, or to an empty string if it is in none: a sales
            // return takes from the latter, the other families from those in the bill's own
            // warehouse.
            const std::map<QString, QString> at = serialsNow();
            QStringList can;
            for (const auto &[number, where] : at)
                if (b.is("XSTH") ? where.isEmpty() : where == b.store)
                    can << number;
            // A receipt makes up new numbers out of n and the position, so with n = 7 the third
            // ends in 072 and no two receipts share one. The others take one or two existing
            // numbers, and takeAt removes each from the list so that it cannot come up twice in a
            // bill.
            if (b.is("JH"))
                for (int i = 0, count = 1 + pickTracked(3); i < count; ++i)
                    l.serials << QStringLiteral("SN") + prefix + QStringLiteral("%1%2").arg(n, 2, 10, QLatin1Char('0')).arg(i);
            else
                for (int i = 0, count = 1 + pickTracked(2); i < count && !can.isEmpty(); ++i)
                    l.serials << can.takeAt(pickTracked(int(can.size())));
            // There may be no number to take, for example for a delivery before any receipt has
            // come into its warehouse. The bill is then skipped.
            if (l.serials.isEmpty())
                continue;
            // Each serial row below is written with a quantity of 1, so the line's quantity has to
            // equal the count of numbers.
            l.qty = double(l.serials.size());
        } else {
            l.batch = kBatches[pickTracked(2)];
            l.qty = 1 + pickTracked(8);
        }
        b.lines.push_back(l);
        QString sql = headerInsert(b, "14:00:00") + lineInsert(b, l) + totalUpdate(b);
        // lineInsert knows nothing of batches. The batch number is put on the line afterwards by
        // its guid, in the same batch of statements.
        if (!l.batch.isEmpty())
            sql += QStringLiteral("UPDATE %1Mx SET Scpc=%2 WHERE IdenGuid=%3;\r\n").arg(QLatin1String(b.family->table), quoted(l.batch), quoted(l.guid));
        for (const QString &number : l.serials)
            sql += QStringLiteral("INSERT INTO %1Sil (BillGuid, BillMxGuid, Hpbh, Ckbh, Barcode1, S_SL) VALUES (%2, %3, %4, %5, %6, 1);\r\n")
                       .arg(QLatin1String(b.family->table), quoted(b.guid), quoted(l.guid), quoted(l.hpbh), quoted(b.store), quoted(number));
        if (!run(sql))
            continue;
        if (b.level >= 1)
            b.audited = run(QStringLiteral("UPDATE %1 SET IsAuditing=1, AssessorBh='SYSTEM' WHERE IdenGuid=%2")
                                .arg(QLatin1String(b.family->table), quoted(b.guid)));
        made += b.posted() ? 1 : 0;
        bills.push_back(std::move(b));
    }
    // Draws can be skipped and statements refused, so a minimum is asked for: without enough
    // posted bills the checks on batches and serials would say little.
    EXPECT_GT(made, 15) << "batch and serial bills post; refused: " << refusals.join(u'|').toStdString();
    // Some voided after: a serial a later bill moved refuses it.
    for (int i = 0; i < 6; ++i) {
        // Collected again in each round, because a bill voided in the last round may no longer
        // count as posted. The pointers stay valid since nothing is added to bills in the loop.
        std::vector<Bill *> tracked;
        for (Bill &b : bills)
            if (b.no.startsWith(prefix + u'T') && b.posted())
                tracked.push_back(&b);
        Bill &b = *tracked[size_t(pickTracked(int(tracked.size())))];
        if (run(QStringLiteral("UPDATE %1 SET UserVoid='SYSTEM' WHERE IdenGuid=%2").arg(QLatin1String(b.family->table), quoted(b.guid))))
            b.voided = true;
    }
}

// Moves qty (negative for out) on one stock row and returns the value that went with it, to the
// cent. A value stated for incoming goods is used, the last piece out takes what is left, and
// anything else is priced at fallback. Quantities within 0.00005 of zero count as zero throughout.
double QueryModel::moveCost(CostRow &r, double qty, std::optional<double> valueIn, double fallback)
{
    double value;
    if (qty > 0 && valueIn) {
        value = money(*valueIn);
        // Coming in on a shortage, they make it up first: what is left
        // is worth what they came in at.
        if (r.exists && r.qty < 0.00005) {
            // Say the row is at -2 worth -10.00 and 5 come in for 30.00. Then after is 3, target
            // is 30 * 3 / 5 = 18.00, and the value moved becomes 28.00 instead of 30.00. The row
            // ends at 3 worth 18.00, or 6 each. A row still short afterwards is valued at fallback
            // instead.
            const double after = r.qty + qty;
            const double target = after >= 0.00005 ? money(value * after / qty) : after > -0.00005 ? 0 : money(after * fallback);
            value = money(value + money(money(target - r.value) - value));
        }
    } else if (qty < 0 && r.exists && std::fabs(r.qty + qty) < 0.00005) {
        // Rounding is what makes this needed. Three pieces worth 10.00 at 3.3333 go out at 3.33
        // and 3.33, and the last has to take 3.34 or a cent would stay on an empty row.
        value = -r.value;  // the last of the stock takes the rest of its value
    } else {
        value = money(qty * fallback);
    }
    if (!r.exists) {
        // The first move creates the row. Its unit cost is taken as positive even when the move
        // goes out: -2 at a fallback of 5 gives a value of -10.00 and a cost of 5. A quantity of 0
        // gives cost 0 and avoids the division.
        r = {true, qty, value, qty != 0 ? std::fabs(cost4(value / qty)) : 0};
        return value;
    }
    const double q = r.qty + qty, v = r.value + value;
    // Only goods coming in change the average; what goes out leaves it as it is. With 8 in stock
    // worth 32.00, a receipt of 4 for 28.00 gives 60.00 / 12 = 5.
    if (q > 0 && qty >= 0 && v >= 0)
        r.cost = cost4(v / q);
    r.qty = q;
    r.value = money(v);
    return value;
}

// Enters a bill in the model's cost books. Every move changes the warehouse's row and is also
// written to costSteps with its exact quantity and value, which is what unpostCost later takes
// back. Lines of other goods than kCostGoods are passed over.
void QueryModel::postCost(const Bill &b)
{
    // The number tells in which order bills were posted. unpostCost uses it to choose between
    // bills of the same day.
    postedAt[b.guid] = ++postings;
    for (const Line &l : b.lines) {
        if (l.hpbh != kCostGoods)
            continue;
        CostRow &from = costRows[b.store];
        if (b.is("JH")) {
            costSteps.push_back({b.guid, b.store, l.qty, moveCost(from, l.qty, l.amount(), lastCost(from)), QString()});
        } else if (b.is("XSTH")) {
            // A line that was posted before comes back at the unit cost it had then, provided the
            // warehouse is still the same. The first time there is no such cost, so the goods come
            // in at the warehouse's last cost.
            const auto kept = keptCosts.find(l.guid);
            const bool keeps = kept != keptCosts.end() && kept->second.first == b.store;
            const double in = moveCost(from, l.qty, keeps ? std::optional<double>(money(l.qty * kept->second.second)) : std::nullopt,
                                       lastCost(from));
            // Remembered by line guid and not removed when the bill is taken out of the books. If
            // 3 pieces first came in for 15.75, the kept cost is 5.25, and a second posting brings
            // in 15.75 again even if the average has moved to 6. A value under half a cent gives
            // no usable cost and is not kept.
            if (!keeps && std::fabs(in) >= 0.005)
                keptCosts[l.guid] = {b.store, cost4(in / l.qty)};
            costSteps.push_back({b.guid, b.store, l.qty, in, QStringLiteral("J_JECost_XSTH")});
        } else {
            // The remaining families take goods out, so quantity and value are both negative here.
            const double out = moveCost(from, -l.qty, std::nullopt, lastCost(from));
            costSteps.push_back({b.guid, b.store, -l.qty, out,
                                 b.is("XS") ? QStringLiteral("J_JECost_XS") : b.is("ZC") ? QStringLiteral("J_JECost_ZCDec")
                                                                                          : QStringLiteral("J_JECost_Discard")});
            if (b.is("ZC")) {
                // The other warehouse is offered exactly the value the first one gave up: -12.34
                // out is stated as 12.34 in. It differs only if the goods make up a shortage
                // there, where moveCost adjusts it.
                CostRow &to = costRows[b.to];
                costSteps.push_back({b.guid, b.to, l.qty, moveCost(to, l.qty, -out, lastCost(to)), QStringLiteral("J_JECost_ZCAdd")});
            }
        }
    }
}

// Takes a bill's steps back out of the cost rows, then repairs any warehouse where that leaves
// quantity and value at odds. The steps hold the values of the time of posting, so later changes
// of the average don't matter to what is taken back.
void QueryModel::unpostCost(const Bill &b)
{
    std::set<QString> touched;
    // Last step first, the reverse of how they were entered, since each step may change the row's
    // unit cost.
    for (auto it = costSteps.rbegin(); it != costSteps.rend(); ++it) {
        if (it->bill != b.guid)
            continue;
        CostRow &r = costRows[it->store];
        const double q = r.qty - it->qty, v = r.value - it->value;
        // Unlike an ordinary move out, taking a step back works the average out again: 12 worth
        // 60.00 less a receipt of 4 for 28.00 leaves 8 worth 32.00, so cost 4. At quantity zero or
        // with mixed signs the old cost stays.
        if ((q > 0 && v >= 0) || (q < 0 && v < 0))
            r.cost = cost4(v / q);
        r.qty = q;
        r.value = money(v);
        touched.insert(it->store);
    }
    // The steps have to go before a warehouse is repaired. Otherwise the bill being removed could
    // be chosen to carry the correction, and its entry in postedAt is already gone by then.
    std::erase_if(costSteps, [&](const CostStep &s) { return s.bill == b.guid; });
    postedAt.erase(b.guid);
    for (const QString &store : touched) {
        CostRow &r = costRows[store];
        const bool none = std::fabs(r.qty) < 0.00005;
        // Three states need a repair: value left without stock, a negative value on positive
        // stock, and a positive value on a shortage. Any other row is left alone.
        if (!(none && std::fabs(r.value) >= 0.005) && !(r.qty > 0 && r.value < 0) && !(r.qty < 0 && !none && r.value > 0))
            continue;
        // The correction brings the row to zero if it is empty, or else to its quantity at the
        // last cost. With 5 pieces worth -3.00 and a last cost of 4, the row should be worth
        // 20.00, so fix is 23.00.
        const double fix = money((none ? 0 : money(r.qty * lastCost(r))) - r.value);
        const Bill *owner = nullptr;
        for (const CostStep &s : costSteps)
            if (s.store == store) {
                const Bill &o = billOf(s.bill);
                // The bill to carry the correction is the latest by day among those with a step in
                // this warehouse, and on the same day the one posted last.
                if (!owner || std::pair{o.day, postedAt.at(o.guid)} > std::pair{owner->day, postedAt.at(owner->guid)})
                    owner = &o;
            }
        // With no other bill's step in the warehouse there is nothing to hang the correction on,
        // and the row stays as it is.
        if (!owner)
            continue;
        // It shows with the owner's step there, and is its last step.
        ++corrections;
        QString column;
        for (const CostStep &c : costSteps)
            if (c.bill == owner->guid && c.store == store)
                column = c.column;
        // The correction moves value but no quantity. As it is a step of the owner, taking the
        // owner out of the books later takes the correction back too. Its column is that of the
        // owner's last step in the warehouse.
        costSteps.push_back({owner->guid, store, 0, fix, column});
        // The owner counts as posted anew, which keeps it ahead of other bills of its day when the
        // next correction looks for an owner.
        postedAt[owner->guid] = ++postings;
        if (r.qty > 0 && r.value + fix >= 0)
            r.cost = cost4((r.value + fix) / r.qty);
        r.value = money(r.value + fix);
    }
}

// Works one kind of goods hard enough to test the average cost: 34 bills tried, ten attempts to
// void or delete one, and then returns taken out and posted again. The cost books are updated
// straight after each accepted statement, because an average depends on the order of the moves.
void QueryModel::addCostBills()
{
    static const int families[] = {0, 0, 2, 2, 3, 4, 5};  // receipts, deliveries, returns, transfers, losses
    for (int n = 0; n < 34; ++n) {
        Bill b;
        // The first two bills are receipts of 8 pieces on the first day, one for each warehouse,
        // so that both begin with stock and a cost. From the third on everything is drawn.
        b.family = &kFamilies[n < 2 ? 0 : families[pickCost(int(std::size(families)))]];
        b.level = levelsOn ? b.family->level : 0;
        b.guid = newGuid();
        b.no = prefix + QStringLiteral("C%1").arg(n, 2, 10, QLatin1Char('0'));
        b.day = n < 2 ? first : first.addDays(pickCost(kDays));
        b.store = n < 2 ? kStores[n] : kStores[pickCost(2)];
        b.to = b.is("ZC") ? kStores[b.store == kStores[0] ? 1 : 0] : QString();
        b.partner = b.family->partner == 'K' ? kCustomers[pickCost(3)] : b.family->partner == 'G' ? kSuppliers[pickCost(2)] : QString();
        b.salesman = b.is("XS") ? kSalesmen[pickCost(3)] : QString();
        b.lines.push_back({newGuid(), kCostGoods, double(n < 2 ? 8 : 1 + pickCost(12)), (100 + pickCost(900)) / 100.0});
        if (!run(headerInsert(b, "15:00:00") + lineInsert(b, b.lines.front()) + totalUpdate(b)))
            continue;
        if (b.level >= 1)
            b.audited = run(QStringLiteral("UPDATE %1 SET IsAuditing=1, AssessorBh='SYSTEM' WHERE IdenGuid=%2")
                                .arg(QLatin1String(b.family->table), quoted(b.guid)));
        // Follows the insert and the audit, so that the cost books take up a bill only once it
        // counts as posted.
        if (b.posted())
            postCost(b);
        bills.push_back(std::move(b));
    }
    for (int i = 0; i < 10; ++i) {
        std::vector<Bill *> taken;
        // Bills of the first day are left out, which keeps the two opening receipts in the books.
        for (Bill &b : bills)
            if (b.no.startsWith(prefix + u'C') && b.posted() && b.day > first)
                taken.push_back(&b);
        if (taken.empty())
            break;
        Bill &b = *taken[size_t(pickCost(int(taken.size())))];
        const QString table = QLatin1String(b.family->table), key = quoted(b.guid);
        // Even rounds void the bill, odd rounds delete it, lines before header. Both must have the
        // same effect on the cost books.
        const bool drop = i % 2 != 0;
        if (run(drop ? QStringLiteral("DELETE FROM %1Mx WHERE BillGuid=%2;\r\nDELETE FROM %1 WHERE IdenGuid=%2;").arg(table, key)
                     : QStringLiteral("UPDATE %1 SET UserVoid='SYSTEM' WHERE IdenGuid=%2").arg(table, key))) {
            (drop ? b.deleted : b.voided) = true;
            unpostCost(b);
        }
    }
    // Returns taken out of the books and posted again after the bills
    // above moved the average: back at the cost they first came back at.
    for (Bill &b : bills) {
        // The draw stands last in the condition, so it is made only for returns that qualify.
        // About two in three of them go on.
        if (!b.no.startsWith(prefix + u'C') || !b.is("XSTH") || !b.posted() || pickCost(3) == 0)
            continue;
        const QString table = QLatin1String(b.family->table), key = quoted(b.guid);
        // How a bill leaves the books depends on its level: one that needs an audit has the audit
        // taken back, the others go back to draft, with their lines.
        const bool audit = b.level >= 1;
        const QString out = audit ? QStringLiteral("UPDATE %1 SET IsAuditing=0, AssessorBh='' WHERE IdenGuid=%2").arg(table, key)
                                  : QStringLiteral("UPDATE %1 SET ISOK=0, UserVoid='', TimeVoid=2 WHERE IdenGuid=%2;\r\n"
                                                   "UPDATE %1Mx SET ISOK=0 WHERE BillGuid=%2;")
                                        .arg(table, key);
        if (!run(out))
            continue;
        (audit ? b.audited : b.saved) = false;
        // The model is unposted before the second statement is tried. If that one is refused, the
        // bill stays out of the cost books with its flag cleared, in step with the database.
        unpostCost(b);
        const QString in = audit ? QStringLiteral("UPDATE %1 SET IsAuditing=1, AssessorBh='SYSTEM' WHERE IdenGuid=%2").arg(table, key)
                                 : QStringLiteral("UPDATE %1 SET ISOK=1 WHERE IdenGuid=%2;\r\nUPDATE %1Mx SET ISOK=1 WHERE BillGuid=%2;")
                                       .arg(table, key);
        if (!run(in))
            continue;
        (audit ? b.audited : b.saved) = true;
        postCost(b);
    }
}

// Covers bills that are paid on the spot: deliveries and receipts paid on the header, one delivery
// voided, one taken out and saved again, returns whose money is paid back, and an edit of a bill
// already paid.
void QueryModel::addPaidSales()
{
    std::vector<size_t> added;
    // Deliveries and purchase receipts, paid in part or whole.
    for (int n = 0; n < 13; ++n) {
        Bill b;
        b.family = &kFamilies[n < 9 ? 2 : 0];
        b.level = levelsOn ? b.family->level : 0;
        b.guid = newGuid();
        b.no = prefix + QStringLiteral("Y%1").arg(n, 2, 10, QLatin1Char('0'));
        b.day = first.addDays(int(paidRandom() % unsigned(kDays)));
        b.store = kStores[int(paidRandom() % 2)];
        b.partner = b.is("XS") ? kCustomers[int(paidRandom() % 3)] : kSuppliers[int(paidRandom() % 2)];
        b.salesman = b.is("XS") ? kSalesmen[int(paidRandom() % 3)] : QString();
        b.account = b.is("XS") ? kSaleAccounts[n % 3] : kAccounts[n % 2];
        for (int i = 0, count = 1 + int(paidRandom() % 2); i < count; ++i)
            b.lines.push_back({newGuid(), kGoods[int(paidRandom() % unsigned(kGoods.size()))], double(1 + paidRandom() % 3),
                               (100 + int(paidRandom() % 2000)) / 100.0});
        double total = 0;
        for (const Line &l : b.lines)
            total += l.amount();
        // Pays one to four quarters of the rounded total. Three quarters of 50.01 is 37.5075, so
        // 37.51 is paid.
        b.paidOnHeader = money(money(total) * double(1 + paidRandom() % 4) / 4);
        QString sql = headerInsert(b, "16:00:00");
        for (const Line &l : b.lines)
            sql += lineInsert(b, l);
        // headerInsert has no columns for the amount paid, so it is set by an update in the same
        // batch, before the bill is audited.
        sql += QStringLiteral("UPDATE %1 SET J_FkJEPay=%2, J_JEFK=%2, AccName=%3 WHERE IdenGuid=%4;\r\n")
                   .arg(QLatin1String(b.family->table))
                   .arg(b.paidOnHeader, 0, 'f', 2)
                   .arg(quoted(b.account), quoted(b.guid));
        if (!run(sql + totalUpdate(b)))
            continue;
        if (b.level >= 1)
            b.audited = run(QStringLiteral("UPDATE %1 SET IsAuditing=1, AssessorBh='SYSTEM' WHERE IdenGuid=%2")
                                .arg(QLatin1String(b.family->table), quoted(b.guid)));
        // Places in the list are kept rather than pointers, because bills goes on growing and may
        // move its elements.
        if (b.is("XS"))
            added.push_back(bills.size());
        bills.push_back(std::move(b));
    }
    // The steps below use the first three deliveries by position, so the method stops here if too
    // few were saved.
    ASSERT_GE(added.size(), 6u) << "paid deliveries saved: " << refusals.join(u'|').toStdString();
    const auto key = [&](size_t i) { return quoted(bills[added[i]].guid); };
    if (run(QStringLiteral("UPDATE XS SET UserVoid='SYSTEM' WHERE IdenGuid=%1").arg(key(0))))
        bills[added[0]].voided = true;
    // The two halves are recorded one by one: if saving again is refused, the model keeps the bill
    // as a draft.
    if (run(QStringLiteral("UPDATE XS SET ISOK=0, UserVoid='', TimeVoid=2 WHERE IdenGuid=%1;\r\nUPDATE XSMx SET ISOK=0 WHERE BillGuid=%1;").arg(key(1)))) {
        bills[added[1]].saved = false;
        if (run(QStringLiteral("UPDATE XS SET ISOK=1 WHERE IdenGuid=%1;\r\nUPDATE XSMx SET ISOK=1 WHERE BillGuid=%1;").arg(key(1))))
            bills[added[1]].saved = true;
    }
    for (int n = 0; n < 5; ++n) {
        Bill b;
        b.family = &kFamilies[n < 3 ? 3 : 1];
        b.level = levelsOn ? b.family->level : 0;
        b.guid = newGuid();
        b.no = prefix + QStringLiteral("YT%1").arg(n);
        b.day = first.addDays(int(paidRandom() % unsigned(kDays)));
        b.store = kStores[int(paidRandom() % 2)];
        b.partner = b.is("XSTH") ? kCustomers[int(paidRandom() % 3)] : kSuppliers[int(paidRandom() % 2)];
        b.account = kAccounts[n % 2];
        b.refunded = true;
        b.lines.push_back({newGuid(), kGoods[int(paidRandom() % unsigned(kGoods.size()))], double(1 + paidRandom() % 3),
                           (100 + int(paidRandom() % 2000)) / 100.0});
        QString sql = headerInsert(b, "16:30:00");
        for (const Line &l : b.lines)
            sql += lineInsert(b, l);
        // For a sales return headerInsert wrote NoType 1, which means owed less. Setting it to 0
        // in the same batch makes the return one that is paid back, from the account named here.
        sql += QStringLiteral("UPDATE %1 SET NoType=0, AccName=%2 WHERE IdenGuid=%3;\r\n")
                   .arg(QLatin1String(b.family->table), quoted(b.account), quoted(b.guid));
        if (!run(sql + totalUpdate(b)))
            continue;
        if (b.level >= 1)
            b.audited = b.audited2 = run(QStringLiteral("UPDATE %1 SET IsAuditing=1, AssessorBh='SYSTEM', AssessorBh2='SYSTEM' WHERE IdenGuid=%2")
                                             .arg(QLatin1String(b.family->table), quoted(b.guid)));
        bills.push_back(std::move(b));
    }
    // A line sold again in a larger quantity: the bill is worth more, what
    // it was paid stays.
    Bill &edited = bills[added[2]];
    // The new quantity is first set on a copy, so that totalUpdate works out the new total while
    // the model keeps the old quantity until the database accepts the change.
    Line &l = edited.lines.front();
    Bill after = edited;
    after.lines.front().qty = l.qty + 2;
    if (run(QStringLiteral("UPDATE XSMx SET S_SL=%1, S_SLUnit=%1, J_JE=%2, J_JEZK=%2, J_JEHS=%2, J_JECost=round(%1*D_COST_PRICE, 2), "
                           "J_JEML=%2-round(%1*D_COST_PRICE, 2) WHERE IdenGuid=%3;\r\n")
                .arg(after.lines.front().qty)
                .arg(after.lines.front().amount(), 0, 'f', 2)
                .arg(quoted(l.guid))
            + totalUpdate(after)))
        l.qty = after.lines.front().qty;
}

// Sells goods that are marked as not kept in stock (IsNotCalcStock 1), so the sale adds to what
// the customer owes without being an ordinary stock move. The goods' record is entered first, as
// lineInsert looks there for a cost when no stock row has one.
void QueryModel::addServiceSale()
{
    service = QStringLiteral("SV") + prefix;
    ExecSQL(QStringLiteral("INSERT INTO Hpdan (Hpbh, Hpmc, HpUnit, IsNotCalcStock) VALUES (%1, %1, '瓶', 1)").arg(quoted(service)));
    Bill b;
    b.family = &kFamilies[2];
    b.guid = newGuid();
    b.no = prefix + QStringLiteral("SV");
    b.day = first.addDays(pickOpening(kDays));
    b.store = kStores[0];
    b.partner = kCustomers[1];
    b.lines.push_back({newGuid(), service, double(1 + pickOpening(9)), 25});
    // IsDepute is written as 0: the sale is no consignment and counts in due.
    if (!run(QStringLiteral("INSERT INTO XS (IdenGuid, BillNo, NDate, BillNaID, Ckbh, ISOK, ItemBh, SaleType, IsDepute) "
                            "VALUES (%1, %2, %3, 3, %4, 1, %5, '', 0);\r\n")
                 .arg(quoted(b.guid), quoted(b.no), quoted(b.day.toString(Qt::ISODate) + QStringLiteral(" 10:00:00")), quoted(b.store),
                      quoted(b.partner))
             + lineInsert(b, b.lines.front()))) {
        ADD_FAILURE() << "the service is sold: " << refusals.join(u'|').toStdString();
        return;
    }
    bills.push_back(std::move(b));
}

// Makes one random change to what is recorded, sometimes after first returning a bill to draft.
// Flags and quantities follow only when the statement is accepted, so a refusal by the database
// leaves the model as it was. A call may also end without any effect.
void QueryModel::change()
{
    // Now and then a clerk takes a bill out of the books (取消入帐): a saved
    // or void bill not audited becomes a draft again, its lines with it; it
    // may be saved again later.
    if (draftRandom() % 10 == 0 && !bills.empty()) {
        Bill &b = bills[size_t(draftRandom() % unsigned(bills.size()))];
        const QString table = QLatin1String(b.family->table), key = quoted(b.guid);
        // The conditions are checked before the statement is sent, so deleted, audited and count
        // bills are never tried here.
        if (!b.deleted && !b.audited && b.family != &kCount && (b.saved || b.voided)
            && run(QStringLiteral("UPDATE %1 SET ISOK=0, UserVoid='', TimeVoid=2 WHERE IdenGuid=%2;\r\nUPDATE %1Mx SET ISOK=0 WHERE BillGuid=%2;")
                       .arg(table, key))) {
            b.saved = false;
            b.voided = false;
            // Stays set when the bill is saved again, which is how the save below recognises a
            // bill that had once been taken out.
            b.drafted = true;
            ++drafted;
        }
    }
    // About one call in eight goes to a receipt or payment instead of a bill. If it draws one
    // already deleted, the call ends without a change.
    if (!receipts.empty() && pick(8) == 0) {
        Receipt &r = receipts[size_t(pick(int(receipts.size())))];
        if (r.deleted)
            return;
        const bool drop = pick(2) == 0;
        if (run(drop ? QStringLiteral("DELETE FROM %2Mx WHERE BillGuid=%1;\r\nDELETE FROM %2 WHERE IdenGuid=%1;").arg(quoted(r.guid), r.table)
                     : QStringLiteral("UPDATE %2 SET UserVoid='SYSTEM' WHERE IdenGuid=%1").arg(quoted(r.guid), r.table)))
            (drop ? r.deleted : r.voided) = true;
        return;
    }
    std::vector<Bill *> live;
    for (Bill &b : bills)
        if (!b.deleted)
            live.push_back(&b);
    if (live.empty())
        return;
    Bill &b = *live[size_t(pick(int(live.size())))];
    const QString table = QLatin1String(b.family->table), key = quoted(b.guid);
    // Audits come more often than the rest, as in an office.
    static const int kOps[] = {0, 1, 1, 1, 2, 2, 3, 4, 5, 6, 6};
    switch (kOps[pick(int(std::size(kOps)))]) {
    case 0:  // a draft saved
        if (run(QStringLiteral("UPDATE %1 SET ISOK=1 WHERE IdenGuid=%2;\r\nUPDATE %1Mx SET ISOK=1 WHERE BillGuid=%2;").arg(table, key))) {
            // Has to come before saved is set, since it counts only bills that were drafts up to
            // now.
            savedAgain += b.drafted && !b.saved;
            b.saved = true;
        }
        break;
    case 1:  // audited
        // A void bill is skipped without asking the database; the other refusals are left to the
        // database to decide.
        if (!b.voided && run(QStringLiteral("UPDATE %1 SET IsAuditing=1, AssessorBh='SYSTEM' WHERE IdenGuid=%2").arg(table, key)))
            b.audited = true;
        break;
    case 2:  // audited the second time (the first audit and the second one together where it has none yet)
        if (!b.voided
            && run(QStringLiteral("UPDATE %1 SET IsAuditing=1, AssessorBh='SYSTEM', AssessorBh2='SYSTEM' WHERE IdenGuid=%2").arg(table, key)))
            b.audited = b.audited2 = true;
        break;
    case 3:  // the audit taken back
        // Taking the audit back clears both levels at once, even if only the first was given.
        if (!b.voided && run(QStringLiteral("UPDATE %1 SET IsAuditing=0, AssessorBh='', AssessorBh2='' WHERE IdenGuid=%2").arg(table, key)))
            b.audited = b.audited2 = false;
        break;
    case 4:  // voided
        if (run(QStringLiteral("UPDATE %1 SET UserVoid='SYSTEM' WHERE IdenGuid=%2").arg(table, key)))
            b.voided = true;
        break;
    case 5:  // deleted
        if (run(QStringLiteral("DELETE FROM %1Mx WHERE BillGuid=%2;\r\nDELETE FROM %1 WHERE IdenGuid=%2;").arg(table, key)))
            b.deleted = true;
        break;
    default: {  // a line's quantity edited after the save, or a line added
        // Void bills and money adjustments are not edited, as there is no goods quantity to
        // change.
        if (b.voided || b.family->stock == kMoney)
            break;
        if (pick(3) == 0) {
            Line l{newGuid(), kGoods[pick(int(kGoods.size()))], double(1 + pick(20)), (100 + pick(2000)) / 100.0};
            l.qty += fraction();
            // The header's total has to include the new line, so it is worked out on a copy that
            // already has it. The bill itself gets the line only after the batch is accepted.
            Bill after = b;
            after.lines.push_back(l);
            if (run(lineInsert(b, l) + totalUpdate(after)))
                b.lines.push_back(l);
            break;
        }
        const size_t at = size_t(pick(int(b.lines.size())));
        Line &l = b.lines[at];
        const double qty = 1 + pick(25) + fraction();
        // Keeps guid, goods and price, so that amount() gives the line's worth at the new
        // quantity.
        const Line edited{l.guid, l.hpbh, qty, l.price};
        Bill after = b;
        after.lines[at].qty = qty;
        // A delivery's (till receipt's) line keeps its cost price: its cost
        // and margin follow the quantity.
        const QString cost = b.is("XS") || b.is("PS")
                                 ? QStringLiteral(", J_JECost=round(%1*D_COST_PRICE, 2), J_JEML=%2-round(%1*D_COST_PRICE, 2)")
                                       .arg(qty)
                                       .arg(edited.amount(), 0, 'f', 2)
                                 : QString();
        // The cost text already has its own numbers filled in and goes in together with the guid,
        // in one arg call. For families without a cost price it is empty and the statement stays
        // as short as it was.
        if (run(QStringLiteral("UPDATE %1Mx SET S_SL=%2, S_SLUnit=%2, J_JE=%3, J_JEZK=%3, J_JEHS=%3%5 WHERE IdenGuid=%4;\r\n")
                    .arg(table)
                    .arg(qty)
                    .arg(edited.amount(), 0, 'f', 2)
                    .arg(quoted(l.guid), cost)
                + totalUpdate(after)))
            l.qty = qty;
        break;
    }
    }
}

// Works out a partner's balance at the start of day, so bills, receipts and openings of that day
// itself are not in it. With a base of 100, a delivery of 80 of which 20 was paid on saving, and a
// receipt of 45 with a discount of 5, it gives 100 + 80 - 20 - 50 = 110.
double QueryModel::due(const QString &partner, const QDate &day) const
{
    double d = baseDue.count(partner) ? baseDue.at(partner) : 0;
    for (const Bill &b : bills)
        if (b.posted() && b.partner == partner && b.day < day && !b.consignment) {
            for (const Line &l : b.lines)
                d += (b.is("XSTH") || b.is("JHTH") ? -1 : 1) * l.amount();
            // What was paid with the bill itself comes off here, once for the bill and not for
            // each line.
            d -= paidOnSave(b);
        }
    // A discount settles the debt just as money does, so both are taken off.
    for (const Receipt &r : receipts)
        if (r.posted() && r.partner == partner && r.day < day)
            d -= r.amount + r.discount;
    for (const Opening &o : openings)
        if (o.partner == partner && o.day < day)
            d += o.amount;
    return d;
}

// Reads what each bill moved in value and what the stock is worth now. worthOn combines the two,
// so both have to be read at the same point, after the last change to the bills.
void QueryModel::readBooks()
{
    bookMoves.clear();
    worthNow.clear();
    TDataSetQm rows(nullptr, QStringLiteral("Books"));
    rows.SQLGet(QStringLiteral("SELECT BillGuid, Ckbh, Hpbh, SUM(Amount) AS V FROM lark_posting WHERE Kind='I' GROUP BY BillGuid, Ckbh, Hpbh"));
    // Guids are put in upper case as keys, and worthOn does the same when it looks one up. Without
    // that a difference in case would look like a bill that moved nothing.
    for (rows.First(); !rows.Eof(); rows.Next())
        bookMoves[{rows.GetFieldValue(QStringLiteral("BillGuid")).toString().toUpper(), rows.GetFieldValue(QStringLiteral("Ckbh")).toString(),
                   rows.GetFieldValue(QStringLiteral("Hpbh")).toString()}] = rows.GetFieldValue(QStringLiteral("V")).toDouble();
    rows.SQLGet(QStringLiteral("SELECT Ckbh, Hpbh, SUM(J_KCJE) AS V FROM Inventory GROUP BY Ckbh, Hpbh"));
    for (rows.First(); !rows.Eof(); rows.Next())
        worthNow[{rows.GetFieldValue(QStringLiteral("Ckbh")).toString(), rows.GetFieldValue(QStringLiteral("Hpbh")).toString()}] =
            rows.GetFieldValue(QStringLiteral("V")).toDouble();
}

// Gives the value of goods in a warehouse at the start of day by going backwards: today's worth
// less all that bills of that day or later moved. Worth 500 now with later moves of +120 and -30
// gives 500 - 120 + 30 = 410. Needs readBooks first.
double QueryModel::worthOn(const QString &store, const QString &goods, const QDate &day) const
{
    double v = worthNow.count({store, goods}) ? worthNow.at({store, goods}) : 0;
    for (const Bill &b : bills)
        if (b.day >= day) {
            const auto it = bookMoves.find({b.guid.toUpper(), store, goods});
            if (it != bookMoves.end()) {
                // Also a check in passing: a draft or void bill must have no value left in the
                // books.
                EXPECT_TRUE(b.posted()) << "only a posted bill moves value: " << b.no.toStdString();
                v -= it->second;
            }
        }
    return v;
}

// Records what the database holds before the model adds anything, as the start from which the
// expected figures are worked out. It also resets the cost journal, so calling it after cost bills
// were added would lose the steps needed to take them back.
void QueryModel::readBase()
{
    baseItems.clear();
    baseRag.clear();
    {
        TDataSetQm rows(nullptr, QStringLiteral("Rag"));
        rows.SQLGet(QStringLiteral("SELECT Ckbh, ColorBh, SizeBh, SUM(S_KCSL) AS Q FROM InventoryRag WHERE Hpbh=%1 GROUP BY Ckbh, ColorBh, SizeBh")
                        .arg(quoted(kRagGoods)));
        for (rows.First(); !rows.Eof(); rows.Next())
            baseRag[{rows.GetFieldValue(QStringLiteral("Ckbh")).toString(), rows.GetFieldValue(QStringLiteral("ColorBh")).toString(),
                     rows.GetFieldValue(QStringLiteral("SizeBh")).toString()}] = rows.GetFieldValue(QStringLiteral("Q")).toDouble();
    }
    baseBatch.clear();
    baseSerials.clear();
    baseCostRows.clear();
    costSteps.clear();
    keptCosts.clear();
    postedAt.clear();
    corrections = 0;
    {
        TDataSetQm rows(nullptr, QStringLiteral("Cost"));
        rows.SQLGet(QStringLiteral("SELECT Ckbh, S_KCSL, J_KCJE, Cost_Price FROM Inventory WHERE Hpbh=%1").arg(quoted(kCostGoods)));
        // Assigned and not summed, so it counts on one stock row for each warehouse for these
        // goods.
        for (rows.First(); !rows.Eof(); rows.Next())
            baseCostRows[rows.GetFieldValue(QStringLiteral("Ckbh")).toString()] = {
                true, rows.GetFieldValue(QStringLiteral("S_KCSL")).toDouble(), rows.GetFieldValue(QStringLiteral("J_KCJE")).toDouble(),
                rows.GetFieldValue(QStringLiteral("Cost_Price")).toDouble()};
        // The rows to be moved are a copy, so the starting figures stay untouched.
        costRows = baseCostRows;
        listCost = GetSQLValue(QStringLiteral("SELECT Cost_Price FROM Hpdan WHERE Hpbh=:P1"), {db::Variant(kCostGoods)}, QString()).toDouble();
    }
    {
        TDataSetQm rows(nullptr, QStringLiteral("Batches"));
        rows.SQLGet(QStringLiteral("SELECT Ckbh, Scpc, SUM(S_KCSL) AS Q FROM Inventory WHERE Hpbh=%1 GROUP BY Ckbh, Scpc").arg(quoted(kBatchGoods)));
        for (rows.First(); !rows.Eof(); rows.Next())
            baseBatch[{rows.GetFieldValue(QStringLiteral("Ckbh")).toString(), rows.GetFieldValue(QStringLiteral("Scpc")).toString()}] =
                rows.GetFieldValue(QStringLiteral("Q")).toDouble();
        rows.SQLGet(QStringLiteral("SELECT Barcode1, Ckbh, InvState FROM InvenSil WHERE Hpbh=%1").arg(quoted(kSerialGoods)));
        // A number whose InvState is not 0 is kept with an empty place instead of being dropped.
        for (rows.First(); !rows.Eof(); rows.Next())
            baseSerials[rows.GetFieldValue(QStringLiteral("Barcode1")).toString()] =
                rows.GetFieldValue(QStringLiteral("InvState")).toInt() == 0 ? rows.GetFieldValue(QStringLiteral("Ckbh")).toString() : QString();
    }
    for (const char *items : {"Khysmx", "Gysyfmx"}) {
        TDataSetQm rows(nullptr, QStringLiteral("Items"));
        // Items without an end date are taken as due on their own day. The flag in front tells
        // customers' items (true) from suppliers', as both go into one list.
        rows.SQLGet(QStringLiteral("SELECT ItemBh, coalesce(EndDate, NDate) AS Due, J_JEWF FROM %1 WHERE NoType=0").arg(QLatin1String(items)));
        for (rows.First(); !rows.Eof(); rows.Next())
            baseItems.emplace_back(qstrcmp(items, "Khysmx") == 0, rows.GetFieldValue(QStringLiteral("ItemBh")).toString(),
                                   rows.GetFieldValue(QStringLiteral("Due")).toQDate(),
                                   rows.GetFieldValue(QStringLiteral("J_JEWF")).toDouble());
    }
    TDataSetQm rows(nullptr, QStringLiteral("Base"));
    rows.SQLGet(QStringLiteral("SELECT Ckbh, Hpbh, SUM(S_KCSL) AS Q FROM Inventory GROUP BY Ckbh, Hpbh"));
    for (rows.First(); !rows.Eof(); rows.Next())
        baseStock[{rows.GetFieldValue(QStringLiteral("Ckbh")).toString(), rows.GetFieldValue(QStringLiteral("Hpbh")).toString()}] =
            rows.GetFieldValue(QStringLiteral("Q")).toDouble();
    for (const QString &member : kMembers) {
        baseCards[member] =
            GetSQLValue(QStringLiteral("SELECT J_VIPJE FROM Khdan WHERE ItemBh=:P1"), {db::Variant(member)}, QString()).toDouble();
        TDataSetQm card(nullptr, QStringLiteral("Card"));
        // The left join still gives a row for a member whose card type is not found; the earning
        // rules are then empty while the points are read.
        card.SQLGet(QStringLiteral("SELECT k.JFAdd, k.JFDec, k.JFSum, t.IsUseJf, t.JfJeWhen, t.JfAddStep, t.JfJeBegin FROM Khdan k "
                                   "LEFT JOIN KhVipCardType t ON t.Itembh=k.VIPType WHERE k.ItemBh=%1")
                        .arg(quoted(member)));
        const auto value = [&](const char *column) { return card.GetFieldValue(QLatin1String(column)).toDouble(); };
        basePoints[member] = {value("JFAdd"), value("JFDec"), value("JFSum")};
        earnings[member] = {value("IsUseJf") != 0, value("JfJeWhen"), value("JfAddStep"), value("JfJeBegin")};
    }
    for (const QString &account : kAccounts)
        baseAccounts[account] =
            GetSQLValue(QStringLiteral("SELECT J_JESUM FROM Item_Account WHERE ItemName=:P1"), {db::Variant(account)}, QString()).toDouble();
    // Customers and suppliers share this map, and due looks partners up by code alone, so no code
    // may occur in both.
    for (const QString &k : kCustomers)
        baseDue[k] = GetSQLValue(QStringLiteral("SELECT J_DueSUM FROM KhdanEx WHERE ItemBh=:P1"), {db::Variant(k)}, QString()).toDouble();
    for (const QString &g : kSuppliers)
        baseDue[g] = GetSQLValue(QStringLiteral("SELECT J_DueSUM FROM GysdanEx WHERE ItemBh=:P1"), {db::Variant(g)}, QString()).toDouble();
}

}  // namespace querymodel
