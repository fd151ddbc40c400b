/*
 * Drives a test sequence of sales and purchase orders through SQL and keeps the same state in
 * memory, so that the program's queries can be compared with an independent calculation. addOrders
 * fills orders, boms and the two base maps and appends the executing bills to bills; checkOrders
 * then derives its expected rows from these and has to run after it. The model takes over a change
 * only when run accepts the statement, so a refused one should leave both sides alike. checkOrders
 * finally ends the sequence's orders in the database, which makes it the last step for them.
 */
#include "QueryModel.h"
#include "queries/QyXSOrderBOMBeShortFr.h"

// Sales and purchase orders, the bills that execute them, and the materials
// their products take: the overdue order lists and the BOM shortages.
namespace querymodel {

namespace {

// Far enough ahead that every bill of a sequence stands before it.
const QDate kNow(2100, 1, 1);

}  // namespace

// Recomputed from the bills on each call instead of being stored, so voiding, deleting or unsaving
// a bill needs no correction here. Lines are matched by the order line's guid, not by goods, so
// two orders for the same goods stay apart. Posted bills of 4 and 3 against a line give 7; a line
// without bills gives 0.
double QueryModel::executed(const OrderLine &l) const
{
    double q = 0;
    for (const Bill &b : bills)
        if (b.posted())
            for (const Line &e : b.lines)
                q += e.order == l.guid ? e.qty : 0;
    return q;
}

void QueryModel::addOrders()
{
    // Orders and sheets belong to one sequence and start empty; bills is not cleared, the
    // executing bills below are added to what it already holds.
    orders.clear();
    boms.clear();
    // Two products and a semi-finished part of this sequence; the part is
    // taken apart where a product takes it, and issued from CK02 where it
    // is ordered itself; the second product is issued from CK01 whatever
    // warehouse its order names.
    const QString p1 = prefix + QStringLiteral("P1"), p2 = prefix + QStringLiteral("P2"), part = prefix + QStringLiteral("S1");
    for (const auto &[goods, kind] : {std::pair{p1, 0}, std::pair{p2, 0}, std::pair{part, 6}})
        ASSERT_TRUE(run(QStringLiteral("INSERT INTO Hpdan (Hpbh, Hpmc, LbType_Hp, HpCalcTypeBase, HpUnit, GysMaster) "
                                       "VALUES (%1, %1, '001-001-', %2, '瓶', 'G001')")
                            .arg(quoted(goods))
                            .arg(kind)))
            << refusals.join(u'|').toStdString();
    struct Bom
    {
        // An empty store means the material is issued from the warehouse of the order line;
        // checkOrders makes that choice when it builds the needs.
        QString product, store;
        // Goes into DefaId. Only default sheets are carried into boms below, so a query that
        // followed the other one would show needs the model lacks.
        bool isDefault;
        // Each material with the quantity that one unit of the product takes.
        std::vector<std::pair<QString, double>> materials;
    };
    // The first and third sheet together test the nesting: P1 takes 0.5 of the part, the part
    // takes 3 and 1.25 of its materials, so one P1 needs 0.5 * 3 = 1.5 and 0.5 * 1.25 = 0.625 of
    // them, at level 2.
    const Bom sheets[] = {
        {p1, QString(), true, {{kGoods[1], 2}, {part, 0.5}}},
        {p1, QString(), false, {{kGoods[2], 7}}},  // an older version nothing follows
        {part, kStores[1], true, {{kGoods[3], 3}, {kGoods[4], 1.25}}},
        {p2, kStores[0], true, {{kGoods[2], 1.5}, {kGoods[0], 0.3333}}},
    };
    int n = 0;
    for (const Bom &s : sheets) {
        const QString guid = newGuid();
        // The texts are filled in by one arg call, which does not search inserted values for
        // further place markers; the number follows in a call of its own. The date lies two days
        // before the sequence, so the sheets are older than each of its orders.
        QString sql = QStringLiteral("INSERT INTO HpListStru (IdenGuid, BillNo, NDate, BillNaID, Ckbh, ISOK, Hpbh, HpUnitName, UnitRate, "
                                     "S_SLUnit, S_SL, DefaId, IsZZBom) VALUES (%1, %2, %3, 71, %4, 1, %5, '瓶', 1, 1, 1, %6, 0);\r\n")
                          .arg(quoted(guid), quoted(prefix + QStringLiteral("BM%1").arg(n++)),
                               quoted(first.addDays(-2).toString(Qt::ISODate) + QStringLiteral(" 08:00:00")), quoted(s.store),
                               quoted(s.product))
                          .arg(s.isDefault ? 1 : 0);
        // The quantity fills all three quantity columns, because the unit rate is 1 and the sheet
        // is made for one unit.
        for (const auto &[material, perUnit] : s.materials)
            sql += QStringLiteral("INSERT INTO HpListStruMx (IdenGuid, BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, S_SLUnit, S_SL, S_SLSing) "
                                  "VALUES (%1, %2, %3, '瓶', 1, %4, %5, %5, %5);\r\n")
                       .arg(quoted(newGuid()), quoted(guid), quoted(material), quoted(s.store))
                       .arg(perUnit);
        ASSERT_TRUE(run(sql)) << refusals.join(u'|').toStdString();
    }
    // What each product takes per unit, worked out here from the sheets.
    boms[p1] = {{kGoods[1], 2, 1, QString()}, {kGoods[3], 1.5, 2, QString()}, {kGoods[4], 0.625, 2, QString()}};
    // Ordered itself, the part is the product: its materials stand at level 1 and come from the
    // sheet's own warehouse. Inside P1 the same materials have level 2 and no warehouse of their
    // own.
    boms[part] = {{kGoods[3], 3, 1, kStores[1]}, {kGoods[4], 1.25, 1, kStores[1]}};
    boms[p2] = {{kGoods[2], 1.5, 1, kStores[0]}, {kGoods[0], 0.3333, 1, kStores[0]}};

    // What was already open before this sequence, per goods and warehouse. It has to be read
    // before the orders below are inserted, since checkOrders adds their open quantities on top
    // and would otherwise count them twice. The conditions match those checkOrders applies to the
    // model's orders and lines.
    for (auto &[table, base] : {std::pair{"JHOrder", &baseOnOrder}, std::pair{"XSOrder", &baseOnSale}}) {
        base->clear();
        TDataSetQm rows(nullptr, QStringLiteral("OnOrder"));
        rows.SQLGet(QStringLiteral("SELECT m.Hpbh, m.Ckbh, SUM(m.S_JHNotSL) AS Q FROM %1Mx m JOIN %1 o ON o.IdenGuid=m.BillGuid "
                                   "WHERE o.ISOK=1 AND o.UserVoid='' AND o.RunEnd=0 AND o.runcancel=0 AND m.MxRunEnd=0 AND m.MxRunCancel=0 "
                                   "GROUP BY m.Hpbh, m.Ckbh")
                        .arg(QLatin1String(table)));
        for (rows.First(); !rows.Eof(); rows.Next())
            (*base)[{rows.GetFieldValue(QStringLiteral("Hpbh")).toString(), rows.GetFieldValue(QStringLiteral("Ckbh")).toString()}] =
                rows.GetFieldValue(QStringLiteral("Q")).toDouble();
    }

    // The orders: sales of the products, of the part and of a goods with no
    // bill of materials; purchases of the materials.
    const QStringList sold = {p1, p2, part, kGoods[0]};
    // The first goods is both sold and bought. As a product it has no sheet, so its sales add no
    // needs, yet it is also a material of P2.
    const QStringList bought = {kGoods[0], kGoods[1], kGoods[2], kGoods[3], kGoods[4]};
    // Every third order is a purchase: of the 16, numbers 2, 5, 8, 11 and 14, which leaves 11
    // sales.
    for (int i = 0; i < 16; ++i) {
        Order o;
        o.sale = i % 3 != 2;
        o.guid = newGuid();
        // The number carries the sequence's prefix and the kind, such as XD00 or CD02; checkOrders
        // selects by this beginning, and its last step ends the orders by it.
        o.no = prefix + (o.sale ? QStringLiteral("XD%1") : QStringLiteral("CD%1")).arg(i, 2, 10, QLatin1Char('0'));
        o.day = first.addDays(pickOrder(kDays));
        o.partner = o.sale ? kCustomers[pickOrder(3)] : kSuppliers[pickOrder(2)];
        // About one order in five stays a draft. It gets no executing bills, and a later change
        // may still save it.
        o.saved = pickOrder(5) != 0;
        // A copy, from which each line takes its goods away, so no order names the same goods
        // twice. checkOrders relies on this, as it finds lines by order number and goods. At most
        // three are taken from a list of four or five, so it never runs empty.
        QStringList goods = o.sale ? sold : bought;
        for (int k = 0, count = 1 + pickOrder(3); k < count; ++k) {
            // The braces evaluate their parts from left to right, which fixes the order of the
            // draws: goods, warehouse, quantity, due date. A line falls due between 0 and 39 days
            // after the order's day.
            OrderLine l{newGuid(), goods.takeAt(pickOrder(int(goods.size()))), kStores[pickOrder(2)], 2 + pickOrder(15) + fraction(),
                        o.day.addDays(pickOrder(40))};
            o.lines.push_back(l);
        }
        const QString table = o.sale ? QStringLiteral("XSOrder") : QStringLiteral("JHOrder");
        // The header takes the warehouse of the first line, while each line keeps its own. The
        // executing bills below use this same warehouse and pass over lines of another.
        QString sql = QStringLiteral("INSERT INTO %1 (IdenGuid, BillNo, NDate, BillNaID, Ckbh, ISOK, ItemBh) VALUES (%2, %3, %4, %5, %6, %7, %8);\r\n")
                          .arg(table, quoted(o.guid), quoted(o.no), quoted(o.day.toString(Qt::ISODate) + QStringLiteral(" 09:30:00")))
                          .arg(o.sale ? 9 : 13)
                          .arg(quoted(o.lines.front().store), o.saved ? QStringLiteral("1") : QStringLiteral("0"), quoted(o.partner));
        for (const OrderLine &l : o.lines) {
            const double price = (100 + pickOrder(3000)) / 100.0, amount = money(l.qty * price);
            sql += QStringLiteral("INSERT INTO %1Mx (IdenGuid, BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, S_SLUnit, S_SL, D_DJ, J_JE, J_JEZK, "
                                  "J_JEHS, Enddate) VALUES (%2, %3, %4, '瓶', 1, %5, %6, %6, %7, %8, %8, %8, %9);\r\n")
                       .arg(table, quoted(l.guid), quoted(o.guid), quoted(l.hpbh), quoted(l.store))
                       .arg(l.qty)
                       .arg(price)
                       .arg(amount, 0, 'f', 2)
                       .arg(quoted(l.due.toString(Qt::ISODate)));
        }
        // A refused order is left out of the model altogether; the check after the loop allows for
        // at most five of them.
        if (run(sql))
            orders.push_back(std::move(o));
    }
    ASSERT_GT(orders.size(), 10u) << refusals.join(u'|').toStdString();

    // Deliveries and receipts executing them in part (now and then more
    // than a line asks for), posted, as drafts, voided after.
    for (int i = 0; i < 18; ++i) {
        // The pointers stay valid for the round because this loop adds nothing to orders.
        std::vector<const Order *> can;
        for (const Order &o : orders)
            if (o.saved && !o.deleted && !o.voided)
                can.push_back(&o);
        if (can.empty())
            break;
        const Order &o = *can[size_t(pickOrder(int(can.size())))];
        Bill b;
        b.family = &kFamilies[o.sale ? 2 : 0];
        b.level = levelsOn ? b.family->level : 0;
        b.guid = newGuid();
        b.no = prefix + QStringLiteral("E%1").arg(i, 2, 10, QLatin1Char('0'));
        b.day = o.day.addDays(pickOrder(20));
        b.store = o.lines.front().store;
        b.partner = o.partner;
        b.salesman = o.sale ? kSalesmen[pickOrder(3)] : QString();
        // Only lines of the bill's warehouse can be executed, and about one in four of those is
        // left out, so orders remain partly open. If no line is left, the round makes no bill.
        for (const OrderLine &l : o.lines)
            if (l.store == b.store && pickOrder(4) != 0) {
                // Between 10 and 120 percent of the ordered quantity: for a line of 10 the
                // smallest draw gives 1 and the largest 12, which is 2 too many. Several bills may
                // also execute the same line, so the sum can exceed it as well.
                Line e{newGuid(), l.hpbh, open4(l.qty * (1 + pickOrder(12)) / 10), (100 + pickOrder(2000)) / 100.0};
                // This link is what executed sums by and what the execution status is compared
                // with; without it the bill would count for no order.
                e.order = l.guid;
                b.lines.push_back(e);
            }
        if (b.lines.empty())
            continue;
        QString sql = headerInsert(b, "15:00:00");
        for (const Line &l : b.lines)
            sql += lineInsert(b, l);
        if (!run(sql + totalUpdate(b)))
            continue;
        const QString key = quoted(b.guid), table = QLatin1String(b.family->table);
        // The result is inverted: an accepted ISOK=0 makes the bill a draft, a refused one leaves
        // it saved. Auditing is tried only for bills that were not drawn for this and whose level
        // asks for it, and even then about one in four stays unaudited.
        if (pickOrder(5) == 0)
            b.saved = !run(QStringLiteral("UPDATE %1 SET ISOK=0 WHERE IdenGuid=%2").arg(table, key));
        else if (b.level >= 1 && pickOrder(4) != 0)
            b.audited = run(QStringLiteral("UPDATE %1 SET IsAuditing=1, AssessorBh='SYSTEM' WHERE IdenGuid=%2").arg(table, key));
        bills.push_back(std::move(b));
    }
    // One executing bill is deleted in the first round and one voided in each of the next two. The
    // candidates are gathered anew each time, because the round before may have changed which
    // bills are posted.
    for (int i = 0; i < 3; ++i) {
        std::vector<Bill *> executing;
        for (Bill &b : bills)
            if (b.no.startsWith(prefix + u'E') && b.posted())
                executing.push_back(&b);
        if (executing.empty())
            break;
        Bill &b = *executing[size_t(pickOrder(int(executing.size())))];
        const QString table = QLatin1String(b.family->table), key = quoted(b.guid);
        // The lines are deleted before their header. The flag is set only if the statement was
        // accepted, so executed drops the quantity just when the database should have done so too.
        if (i == 0 ? run(QStringLiteral("DELETE FROM %1Mx WHERE BillGuid=%2;\r\nDELETE FROM %1 WHERE IdenGuid=%2;").arg(table, key))
                   : run(QStringLiteral("UPDATE %1 SET UserVoid='SYSTEM' WHERE IdenGuid=%2").arg(table, key)))
            (i == 0 ? b.deleted : b.voided) = true;
    }

    // The office's changes to the orders.
    for (int i = 0; i < 14; ++i) {
        // The same order can be drawn repeatedly, and changes may pile up on it, for example ended
        // and then voided. Only a deleted one is passed over, as its rows are gone.
        Order &o = orders[size_t(pickOrder(int(orders.size())))];
        if (o.deleted)
            continue;
        const QString table = o.sale ? QStringLiteral("XSOrder") : QStringLiteral("JHOrder"), key = quoted(o.guid);
        // Ending and pausing exist for the whole order (cases 2 and 3) and for a single line
        // (cases 4 and 6). The model keeps them in separate flags, and a line counts as open only
        // if neither level is ended or paused.
        switch (pickOrder(8)) {
        case 0:
            if (run(QStringLiteral("UPDATE %1 SET UserVoid='SYSTEM' WHERE IdenGuid=%2").arg(table, key)))
                o.voided = true;
            break;
        case 1:
            if (run(QStringLiteral("DELETE FROM %1Mx WHERE BillGuid=%2;\r\nDELETE FROM %1 WHERE IdenGuid=%2;").arg(table, key)))
                o.deleted = true;
            break;
        case 2:
            if (run(QStringLiteral("UPDATE %1 SET RunEnd=1 WHERE IdenGuid=%2").arg(table, key)))
                o.ended = true;
            break;
        case 3:
            if (run(QStringLiteral("UPDATE %1 SET runcancel=1 WHERE IdenGuid=%2").arg(table, key)))
                o.paused = true;
            break;
        case 4: {
            OrderLine &l = o.lines[size_t(pickOrder(int(o.lines.size())))];
            if (run(QStringLiteral("UPDATE %1Mx SET MxRunEnd=1 WHERE IdenGuid=%2").arg(table, quoted(l.guid))))
                l.ended = true;
            break;
        }
        // Turns a draft into a saved order; for one already saved the model does not change.
        case 5:
            if (run(QStringLiteral("UPDATE %1 SET ISOK=1 WHERE IdenGuid=%2").arg(table, key)))
                o.saved = true;
            break;
        case 6: {
            OrderLine &l = o.lines[size_t(pickOrder(int(o.lines.size())))];
            if (run(QStringLiteral("UPDATE %1Mx SET MxRunCancel=1 WHERE IdenGuid=%2").arg(table, quoted(l.guid))))
                l.paused = true;
            break;
        }
        // The new quantity is drawn without regard to what has been executed, so it may fall below
        // it. Both quantity columns change together, since the unit rate is 1.
        default: {
            OrderLine &l = o.lines[size_t(pickOrder(int(o.lines.size())))];
            const double qty = 1 + pickOrder(20) + fraction();
            if (run(QStringLiteral("UPDATE %1Mx SET S_SL=%2, S_SLUnit=%2 WHERE IdenGuid=%3").arg(table).arg(qty).arg(quoted(l.guid))))
                l.qty = qty;
            break;
        }
        }
    }
}

// Lists are compared in two steps: the row count must equal the model's, and each row must be
// found there with the same figures. Call it once after addOrders: the closing UPDATE ends the
// orders in the database but does not set the model's flags, so a second pass over the same orders
// would expect rows that are no longer open.
void QueryModel::checkOrders(const std::vector<std::pair<QDate, QDate>> &periods)
{
    // The overdue lists: the lines of this sequence's orders falling due in
    // a period, still to deliver (or, with no state asked, in any state);
    // a void or deleted order is not listed.
    struct List
    {
        // The query to open, and the two tables whose names prefix its criteria.
        const char *dataSet, *header, *lines;
        bool sale;
    };
    // Counters that guard against an empty run: with no rows the loops would pass without having
    // compared anything.
    int listed = 0, totals = 0;
    for (const List &list : {List{"QYXSORDERMX", "XSOrder", "XSOrderMx", true}, List{"QyJHOrderMx", "JHOrder", "JHOrderMx", false}}) {
        TQmQuery *q = open(list.dataSet);
        ASSERT_TRUE(q) << list.dataSet;
        std::vector<std::tuple<QDate, QDate, bool>> runs;
        for (const auto &[from, to] : periods)
            runs.emplace_back(from, to, true);
        // Wide enough for every due date of the sequence, and without a state, so ended, paused
        // and fully executed lines are expected too.
        runs.emplace_back(first.addDays(-60), QDate(2099, 12, 31), false);
        for (const auto &[from, to, onlyOpen] : runs) {
            SCOPED_TRACE((QLatin1String(list.dataSet) + u' ' + range(from, to) + (onlyOpen ? QString() : QStringLiteral(" every state")))
                             .toStdString());
            const QString header = QLatin1String(list.header), lines = QLatin1String(list.lines);
            // The query is reused for all runs, so each run sets every criterion again. The order
            // date is left blank because the model selects by due date alone.
            setRow(q, (header + QStringLiteral(".NDate")).toLatin1().constData(), QString());
            setRow(q, (lines + QStringLiteral(".Enddate")).toLatin1().constData(), range(from, to));
            setRow(q, "OrderState", onlyOpen ? QStringLiteral("3") : QString());
            setRow(q, (header + QStringLiteral(".BillNo")).toLatin1().constData(), prefix + (list.sale ? QStringLiteral("XD") : QStringLiteral("CD")));
            q->QmQueryExp->DoExecute(nullptr);
            std::map<std::pair<QString, QString>, std::pair<const Order *, const OrderLine *>> expected;
            // Drafts are not excluded here: they are expected when every state is asked for, and
            // otherwise stateOf decides.
            for (const Order &o : orders)
                if (o.sale == list.sale && !o.deleted && !o.voided)
                    for (const OrderLine &l : o.lines)
                        if (l.due >= from && l.due <= to && (!onlyOpen || stateOf(o, l) == 3))
                            expected[{o.no, l.hpbh}] = {&o, &l};
            TDataSetQm &r = *q->SqlQmQuery;
            EXPECT_EQ(r.RecordCount(), int(expected.size()));
            for (r.First(); !r.Eof(); r.Next()) {
                const QString no = r.GetFieldValue(QStringLiteral("BillNo")).toString(), goods = r.GetFieldValue(QStringLiteral("Hpbh")).toString();
                SCOPED_TRACE((no + u' ' + goods).toStdString());
                const auto it = expected.find({no, goods});
                if (it == expected.end()) {
                    ADD_FAILURE() << "a line the model does not list";
                    continue;
                }
                const auto &[o, l] = it->second;
                EXPECT_EQ(r.GetFieldValue(QStringLiteral("ItemBh")).toString(), o->partner);
                EXPECT_EQ(r.GetFieldValue(QStringLiteral("Enddate")).toQDate(), l->due);
                EXPECT_NEAR(number(r, "S_SL"), l->qty, 1e-6);
                // The database's executed quantity is compared with one summed afresh from the
                // posted bills, so a missed update after a void, a deletion or an unsaving shows
                // here.
                EXPECT_NEAR(number(r, "S_JHSL"), executed(*l), 1e-6);
                EXPECT_NEAR(number(r, "S_JHNotSL"), leftOf(*l), 1e-6);
                EXPECT_EQ(r.GetFieldValue(QStringLiteral("OrderState")).toInt(), stateOf(*o, *l));
                ++listed;
            }
            totals += checkTotals(q);
        }
    }
    EXPECT_GT(listed, 8) << "order lines to check";

    // The execution status of a sales order: the lines of the posted
    // deliveries that executed it, which its executed quantities count.
    int executions = 0;
    // The statement is kept in the database and extended below by an AND condition, so its text
    // has to end inside a WHERE clause.
    const QString states =
        GetSQLValue(QStringLiteral("SELECT DBSQL FROM QmDBSetInfo WHERE DbName='XSOrderState'"), {}, QString()).toString();
    for (const Order &o : orders) {
        // A voided order stays in this check, unlike in the overdue lists: its posted deliveries
        // are still expected.
        if (!o.sale || o.deleted)
            continue;
        SCOPED_TRACE(("XSOrderState " + o.no).toStdString());
        TDataSetQm r(nullptr, QStringLiteral("States"));
        r.SQLGet(states + QStringLiteral(" AND XSMx.JHOrderNo=") + quoted(o.no));
        std::map<std::pair<QString, QString>, double> shown, model;
        for (r.First(); !r.Eof(); r.Next())
            shown[{r.GetFieldValue(QStringLiteral("BillNo")).toString(), r.GetFieldValue(QStringLiteral("Hpbh")).toString()}] += number(r, "S_SL");
        // Orders are compared by address, which works because both sides refer to elements of
        // orders. Lines without an order are sorted out before orderOf is asked.
        for (const Bill &b : bills)
            if (b.posted() && b.is("XS"))
                for (const Line &l : b.lines)
                    if (!l.order.isEmpty() && &orderOf(l.order) == &o)
                        model[{b.no, l.hpbh}] += l.qty;
        // Must come before the loop: shown[key] inserts a 0 for a missing row and would make the
        // sizes agree. The missing row then fails there as 0 against its quantity.
        EXPECT_EQ(shown.size(), model.size()) << "a row per delivery and goods";
        for (const auto &[key, qty] : model) {
            EXPECT_NEAR(shown[key], qty, 1e-6) << key.first.toStdString() << ' ' << key.second.toStdString();
            ++executions;
        }
    }
    EXPECT_GT(executions, 3) << "executions to check";

    // The data warnings count the order lines the overdue lists show: those
    // still to deliver that fall due by the day; what stood before the
    // sequence counts on every day of it alike.
    const auto warned = [&](const QDate &day, int kind) {
        TDataSetQm hint;
        OpenSQL(QStringLiteral("Execute  QmGetWarnHint ") + quoted(day.toString(Qt::ISODate)), &hint);
        return hint.Locate(QStringLiteral("dbType"), db::Variant(kind)) ? hint.GetFieldValue(QStringLiteral("nCount")).toInt() : -1;
    };
    // No line of the sequence falls due before its first day, so these counts hold only what was
    // there already. With 2 before and 3 overdue lines in the model, the warning has to say 5.
    const int before[] = {warned(first.addDays(-1), 5003), warned(first.addDays(-1), 5004)};
    int counted = 0;
    // The latest due date is kDays + 38 days after the first day, and the last step lies at least
    // at kDays + 41, so the final pass covers every line.
    for (int d = 0; d < kDays + 45; d += 4) {
        const QDate day = first.addDays(d);
        for (const bool sale : {true, false}) {
            int overdue = 0;
            for (const Order &o : orders)
                if (o.sale == sale && !o.deleted && !o.voided)
                    for (const OrderLine &l : o.lines)
                        overdue += l.due <= day && stateOf(o, l) == 3;
            counted += overdue;
            EXPECT_EQ(warned(day, sale ? 5003 : 5004), before[sale ? 0 : 1] + overdue) << (sale ? "sales" : "purchase")
                                                                                      << " orders overdue by " << day.toString(Qt::ISODate).toStdString();
        }
    }
    EXPECT_GT(counted, 10) << "overdue lines to count";

    // The BOM shortages: what each open sales-order line still needs of
    // every material its product takes, against the stock and the open
    // purchase orders of the warehouse it is issued from.
    const auto ordered = [&](bool sale, const QString &goods, const QString &store) {
        const auto &base = sale ? baseOnSale : baseOnOrder;
        double q = base.count({goods, store}) ? base.at({goods, store}) : 0;
        for (const Order &o : orders)
            if (o.sale == sale && o.saved && !o.deleted && !o.voided && !o.ended && !o.paused)
                for (const OrderLine &l : o.lines)
                    q += l.hpbh == goods && l.store == store && !l.ended && !l.paused ? leftOf(l) : 0;
        return q;
    };
    const auto onOrder = [&](const QString &material, const QString &store) { return ordered(false, material, store); };
    struct Row
    {
        QString store;
        double left, need;
        int level;
    };
    // No product takes the same material twice in boms, so no entry overwrites another. With 10
    // left of P1, the material at 1.5 per unit gives a need of 15 from the line's warehouse; with
    // 10 left of the part, the same material gives 30 from the part's own.
    std::map<std::tuple<QString, QString, QString>, Row> needs;  // order, product, material
    for (const Order &o : orders)
        if (o.sale && o.saved && !o.deleted && !o.voided && !o.ended && !o.paused)
            for (const OrderLine &l : o.lines)
                if (!l.ended && !l.paused && leftOf(l) > 0 && boms.count(l.hpbh))
                    for (const Need &n : boms.at(l.hpbh))
                        needs[{o.no, l.hpbh, n.material}] = {n.store.isEmpty() ? l.store : n.store, leftOf(l),
                                                             cost4(leftOf(l) * n.perUnit), n.level};
    {
        SCOPED_TRACE("QYXSORDERBOMBeShort");
        // The concrete type is needed for SqlInv, the stock panel; the shared helpers work on the
        // base pointer.
        auto *shortages = qobject_cast<TQyXSOrderBOMBeShort *>(open("QYXSORDERBOMBeShort"));
        ASSERT_TRUE(shortages);
        TQmQuery *q = shortages;
        setRow(q, "vXSOrderBOMBeShort.BillNo", prefix + QStringLiteral("XD"));
        q->QmQueryExp->DoExecute(nullptr);
        TDataSetQm &r = *q->SqlQmQuery;
        EXPECT_EQ(r.RecordCount(), int(needs.size()));
        for (r.First(); !r.Eof(); r.Next()) {
            const std::tuple key{r.GetFieldValue(QStringLiteral("BillNo")).toString(), r.GetFieldValue(QStringLiteral("hpbh")).toString(),
                                 r.GetFieldValue(QStringLiteral("hpbhMt")).toString()};
            SCOPED_TRACE((std::get<0>(key) + u' ' + std::get<1>(key) + u' ' + std::get<2>(key)).toStdString());
            const auto it = needs.find(key);
            if (it == needs.end()) {
                ADD_FAILURE() << "a need the model does not have";
                continue;
            }
            const Row &n = it->second;
            // Each row is set against the whole stock and all open purchases, not against what
            // other rows leave over. A need of 15 with 4 in stock and 5 coming is 6 short; with
            // more than enough the figure turns negative.
            const double stockThere = stock(n.store, std::get<2>(key), kNow), coming = onOrder(std::get<2>(key), n.store);
            EXPECT_EQ(r.GetFieldValue(QStringLiteral("Ckbh")).toString(), n.store);
            EXPECT_EQ(r.GetFieldValue(QStringLiteral("LevelNo")).toInt(), n.level);
            EXPECT_EQ(r.GetFieldValue(QStringLiteral("GysMaster")).toString(), QStringLiteral("G001"));
            EXPECT_NEAR(number(r, "S_OrderSL"), n.left, 1e-6);
            EXPECT_NEAR(number(r, "S_Need"), n.need, 1e-6);
            EXPECT_NEAR(number(r, "S_KCSL"), stockThere, 1e-6);
            EXPECT_NEAR(number(r, "S_OrderJHSL"), coming, 1e-6);
            EXPECT_NEAR(number(r, "S_BeShort"), open4(n.need - stockThere - coming), 1e-6);
            // Below the row, the material's stock per warehouse with what
            // is on open purchase and sales orders there.
            TDataSetQm &inv = *shortages->SqlInv;
            ASSERT_TRUE(inv.Active());
            for (const QString &store : kStores) {
                SCOPED_TRACE(("stock panel " + store).toStdString());
                // The panel names its warehouses by text, so the key is translated before the row
                // can be located.
                const QString name = GetSQLValue(QStringLiteral("SELECT Text FROM CkType WHERE Key_=:P1"), {db::Variant(store)}, QString()).toString();
                ASSERT_TRUE(inv.Locate(QStringLiteral("ckmc"), db::Variant(name)));
                EXPECT_NEAR(number(inv, "s_kcsl"), stock(store, std::get<2>(key), kNow), 1e-6);
                EXPECT_NEAR(number(inv, "s_orderjhsl"), ordered(false, std::get<2>(key), store), 1e-6);
                EXPECT_NEAR(number(inv, "s_orderxssl"), ordered(true, std::get<2>(key), store), 1e-6);
            }
        }
        totals += checkTotals(q);
    }
    {
        SCOPED_TRACE("QYXSORDERBOMBeShortSum");
        // Needs are added up before stock and purchases are taken off, so these count once per
        // material and warehouse. Two needs of 15 against a stock of 10 are 5 short in each single
        // row, but 20 short here.
        std::map<std::pair<QString, QString>, double> total;  // material, warehouse
        for (const auto &[key, n] : needs)
            total[{std::get<2>(key), n.store}] += n.need;
        TQmQuery *q = open("QYXSORDERBOMBeShortSum");
        ASSERT_TRUE(q);
        // This query is not limited to the sequence's order numbers, so open orders of another
        // sequence would enter its sums; that is why the orders are ended below.
        setRow(q, "vXSOrderBOMBeShortSum.Hpbh", QStringLiteral("HP00"));
        q->QmQueryExp->DoExecute(nullptr);
        TDataSetQm &r = *q->SqlQmQuery;
        EXPECT_EQ(r.RecordCount(), int(total.size()));
        for (r.First(); !r.Eof(); r.Next()) {
            const std::pair key{r.GetFieldValue(QStringLiteral("Hpbh")).toString(), r.GetFieldValue(QStringLiteral("Ckbh")).toString()};
            SCOPED_TRACE((key.first + u' ' + key.second).toStdString());
            const auto it = total.find(key);
            if (it == total.end()) {
                ADD_FAILURE() << "a material the model does not need";
                continue;
            }
            const double stockThere = stock(key.second, key.first, kNow), coming = onOrder(key.first, key.second);
            EXPECT_NEAR(number(r, "S_Need"), it->second, 1e-6);
            EXPECT_NEAR(number(r, "S_KCSL"), stockThere, 1e-6);
            EXPECT_NEAR(number(r, "S_OrderJHSL"), coming, 1e-6);
            EXPECT_NEAR(number(r, "S_BeShort"), open4(it->second - stockThere - coming), 1e-6);
        }
        totals += checkTotals(q);
        EXPECT_GT(total.size(), 2u) << "materials needed to check";
    }
    EXPECT_GT(totals, 0) << "totals to check";

    // The sequence's orders end before the next sequence, whose shortages
    // they would join otherwise; ended, they need nothing.
    ASSERT_TRUE(run(QStringLiteral("UPDATE XSOrder SET RunEnd=1 WHERE BillNo LIKE %1;\r\nUPDATE JHOrder SET RunEnd=1 WHERE BillNo LIKE %2")
                        .arg(quoted(prefix + QStringLiteral("XD%")), quoted(prefix + QStringLiteral("CD%")))))
        << refusals.join(u'|').toStdString();
    // No order number is set this time, so a sales order left open by an earlier sequence would
    // show up as well.
    TQmQuery *q = open("QYXSORDERBOMBeShort");
    q->QmQueryExp->DoExecute(nullptr);
    EXPECT_EQ(q->SqlQmQuery->RecordCount(), 0) << "ended orders need nothing";
}

}  // namespace querymodel
