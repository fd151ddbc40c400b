#include "QueryModel.h"

// The windows a firm reads its books by, row by row against the model: the
// partners' statements with their running balance, the goods ledger with
// its running stock and value, the bills customers and suppliers have not
// settled, the purchase details of each bill, and the goods' profit.
namespace querymodel {

namespace {

// The rows of the two ledger windows in their order: the day and the bill,
// what the row moved, and the running figures after it.
struct StatementRow
{
    QDateTime day;
    QString no;
    double added = 0, settled = 0, returned = 0, discount = 0, balance = 0, change = 0;
};
struct LedgerRow
{
    QDateTime day;
    QString no;
    double qty = 0, value = 0, stock = 0, worth = 0;
};

template <class R>
bool sameDay(const R &x, const R &y)
{
    return x.day.isValid() && y.day.isValid() && x.day.date() == y.day.date();
}

}  // namespace

std::tuple<double, double, double> QueryModel::openItem(const Bill &b, const char *settle) const
{
    double total = 0, settled = 0, discount = 0;
    for (const Line &l : b.lines)
        total += l.amount();
    for (const Receipt &p : receipts)
        if (p.posted() && p.settles == b.guid && p.table == QLatin1String(settle)) {
            settled += p.amount;
            discount += p.discount;
        }
    settled += paidOnSave(b);
    return {b.is("XSTH") || b.is("JHTH") ? -total : total, settled, discount};
}

void QueryModel::checkLedgers(const std::vector<std::pair<QDate, QDate>> &periods)
{
    const struct {
        const char *dataSet, *flow, *unsettled;
        const QStringList &partners;
        std::vector<const char *> adds;
        const char *ret, *settle;
    } partnersBooks[] = {{"QYKHYSKFLOW", "KhyskFlow", "QyXSNotFkEnd", allCustomers, {"XS", "XSAdj"}, "XSTH", "XSSK"},
                         {"QYGYSYFKFLOW", "GysFkFlow", "QyJhNotFkEnd", allSuppliers, {"JH", "JHAdj", "CsMachStock"}, "JHTH", "JHFK"}};
    const auto counts = [](const Bill &b, const auto &s) {
        return b.posted() && !b.consignment && (b.is(s.ret) || std::any_of(s.adds.begin(), s.adds.end(), [&](const char *t) { return b.is(t); }));
    };

    // The statements row by row: a row per posted bill of the period with
    // what it added (a return what it took off), a row per posted receipt
    // (payment) with what it settled, the opening items of the period, and
    // at the end of each day the running balance what was owed after it.
    int statementRows = 0, receiptRows = 0, discountRows = 0;
    for (const auto &s : partnersBooks) {
        TQmQuery *q = open(s.dataSet);
        ASSERT_TRUE(q);
        const QString flow = QLatin1String(s.flow);
        for (const auto &[from, to] : periods)
            for (const QString &partner : s.partners) {
                SCOPED_TRACE((QLatin1String(s.dataSet) + QStringLiteral(" rows ") + partner + u' ' + range(from, to)).toStdString());
                setRow(q, (flow + QStringLiteral(".ItemBh")).toLatin1().constData(), partner);
                setRow(q, (flow + QStringLiteral(".NDate")).toLatin1().constData(), range(from, to));
                q->QmQueryExp->DoExecute(nullptr);
                TDataSetQm &r = *q->SqlQmQuery;
                std::vector<StatementRow> rows;
                for (r.First(); !r.Eof(); r.Next()) {
                    const db::Variant day = r.GetFieldValue(QStringLiteral("NDate"));
                    rows.push_back({day.isNull() ? QDateTime() : day.toQDateTime(), r.GetFieldValue(QStringLiteral("BillNo")).toString(),
                                    number(r, "J_jeAdd"), number(r, "J_jeSk"), number(r, "J_jeTh"), number(r, "j_fklos"),
                                    number(r, "J_DueSUM"), number(r, "J_JEHSSUM")});
                    EXPECT_EQ(r.GetFieldValue(QStringLiteral("ItemBh")).toString(), partner);
                }
                ASSERT_FALSE(rows.empty()) << "the opening row";
                EXPECT_FALSE(rows.front().day.isValid()) << "the opening row comes first";
                EXPECT_NEAR(rows.front().balance, due(partner, from), 0.005) << "opening balance";
                struct Moves
                {
                    double added = 0, settled = 0, returned = 0, discount = 0;
                };
                std::map<QString, Moves> shown, model;
                double openingItems = 0;
                for (size_t i = 1; i < rows.size(); ++i) {
                    const StatementRow &w = rows[i];
                    EXPECT_NEAR(w.change, w.added - w.settled - w.returned - w.discount, 0.005) << "the change of " << w.no.toStdString();
                    if (w.no.startsWith(prefix)) {
                        shown[w.no].added += w.added;
                        shown[w.no].settled += w.settled;
                        shown[w.no].returned += w.returned;
                        shown[w.no].discount += w.discount;
                    } else {
                        openingItems += w.added;
                    }
                    // The balance after the last row of a day is what was owed
                    // at the start of the next.
                    if (i + 1 == rows.size() || !sameDay(w, rows[i + 1]))
                        EXPECT_NEAR(w.balance, due(partner, w.day.date().addDays(1)), 0.005)
                            << "the balance after " << w.day.date().toString(Qt::ISODate).toStdString();
                }
                for (const Bill &b : bills)
                    if (counts(b, s) && b.partner == partner && b.day >= from && b.day <= to) {
                        double total = 0;
                        for (const Line &l : b.lines)
                            total += l.amount();
                        (b.is(s.ret) ? model[b.no].returned : model[b.no].added) += total;
                        model[b.no].settled += paidOnSave(b);
                    }
                for (const Receipt &p : receipts)
                    if (p.posted() && p.table == QLatin1String(s.settle) && p.partner == partner && p.day >= from && p.day <= to) {
                        model[p.no].settled += p.amount;
                        model[p.no].discount += p.discount;
                    }
                double ofPeriod = 0;
                for (const Opening &o : openings)
                    if (o.partner == partner && o.day >= from && o.day <= to)
                        ofPeriod += o.amount;
                EXPECT_NEAR(openingItems, ofPeriod, 0.005) << "the opening items of the period";
                for (const auto &[no, m] : model) {
                    SCOPED_TRACE(no.toStdString());
                    const auto it = shown.find(no);
                    if (it == shown.end()) {
                        ADD_FAILURE() << "a posted bill of the period has its row";
                        continue;
                    }
                    EXPECT_NEAR(it->second.added, m.added, 0.005) << "added";
                    EXPECT_NEAR(it->second.settled, m.settled, 0.005) << "settled";
                    EXPECT_NEAR(it->second.returned, m.returned, 0.005) << "returned";
                    EXPECT_NEAR(it->second.discount, m.discount, 0.005) << "let off";
                    ++statementRows;
                    receiptRows += m.settled != 0;
                    discountRows += m.discount != 0;
                }
                for (const auto &[no, m] : shown)
                    EXPECT_TRUE(model.count(no)) << "a row of no posted bill of the period: " << no.toStdString();
            }
        delete q;
    }
    EXPECT_GT(statementRows, 20) << "statement rows to check";
    EXPECT_GT(receiptRows, 5) << "receipts on the statements to check";
    EXPECT_GT(discountRows, 2) << "receipts letting off part of a bill on the statements to check";

    // The bills customers (suppliers) have not settled: each posted bill
    // (no consignment) of which something is open, once, with its total,
    // what its posted receipts settled and what is open, to the cent; a
    // partner's opening item with the rest.
    int unsettled = 0;
    for (const auto &s : partnersBooks) {
        SCOPED_TRACE(s.unsettled);
        TDataSetQm r(nullptr, QStringLiteral("Unsettled"));
        r.SQLGet(GetSQLValue(QStringLiteral("SELECT DBSQL FROM QmDBSetInfo WHERE DbName=:P1"), {db::Variant(QLatin1String(s.unsettled))}, QString())
                     .toString());
        std::map<QString, OpenItem> shown, model;
        std::map<QString, double> othersShown;
        for (r.First(); !r.Eof(); r.Next()) {
            const QString no = r.GetFieldValue(QStringLiteral("BillNo")).toString();
            if (!no.startsWith(prefix)) {
                othersShown[r.GetFieldValue(QStringLiteral("ItemBh")).toString()] += number(r, "J_JEWF");
                continue;
            }
            addShown(shown, no, r);
        }
        for (const Bill &b : bills) {
            if (!counts(b, s))
                continue;
            const auto [total, settled, discount] = openItem(b, s.settle);
            const double open = money(total - settled - discount);
            if (std::fabs(open) >= 0.005)
                model[b.no] = {1, total, settled, open, QDate(), discount};
        }
        expectOpenItems(model, shown, false, [&](const OpenItem &) { ++unsettled; });
        const QString only = (s.ret == QLatin1String("XSTH") ? QStringLiteral("KO") : QStringLiteral("GO")) + prefix;
        double onlyOpen = 0;
        for (const Opening &o : openings)
            onlyOpen += o.partner == only ? o.amount : 0;
        EXPECT_NEAR(othersShown[only], onlyOpen, 0.005) << "the opening items of " << only.toStdString();
    }
    EXPECT_GT(unsettled, 10) << "bills left open to check";

    // The goods ledger row by row: a row per posted bill that moved the
    // goods there in the period with what it moved, and at the end of each
    // day the running stock and value what was there at the start of the
    // next.
    TQmQuery *ledger = open("QyInvenFlow");
    ASSERT_TRUE(ledger);
    int ledgerRows = 0;
    for (const auto &[from, to] : periods)
        for (const QString &store : kStores)
            for (const QString &goods : {kGoods[1], kGoods[4], kCostGoods, kRagGoods, kBatchGoods, kSerialGoods}) {
                SCOPED_TRACE((QStringLiteral("QyInvenFlow rows ") + store + u' ' + goods + u' ' + range(from, to)).toStdString());
                setRow(ledger, "InvenFlow.Hpbh", goods);
                setRow(ledger, "InvenFlow.Ckbh", store);
                setRow(ledger, "InvenFlow.NDate", range(from, to));
                ledger->QmQueryExp->DoExecute(nullptr);
                TDataSetQm &r = *ledger->SqlQmQuery;
                std::vector<LedgerRow> rows;
                for (r.First(); !r.Eof(); r.Next()) {
                    const db::Variant day = r.GetFieldValue(QStringLiteral("NDate"));
                    rows.push_back({day.isNull() ? QDateTime() : day.toQDateTime(), r.GetFieldValue(QStringLiteral("BillNo")).toString(),
                                    number(r, "S_SL"), number(r, "J_JE"), number(r, "S_KCSL"), number(r, "J_KCJE")});
                }
                ASSERT_FALSE(rows.empty()) << "the opening row";
                EXPECT_NEAR(rows.front().stock, stock(store, goods, from), 1e-6) << "opening stock";
                EXPECT_NEAR(rows.front().worth, worthOn(store, goods, from), 0.005) << "opening value";
                std::map<QString, double> shown, model;
                for (size_t i = 1; i < rows.size(); ++i) {
                    const LedgerRow &w = rows[i];
                    shown[w.no] += w.qty;
                    if (i + 1 == rows.size() || !sameDay(w, rows[i + 1])) {
                        const QDate next = w.day.date().addDays(1);
                        EXPECT_NEAR(w.stock, stock(store, goods, next), 1e-6) << "the stock after " << w.day.date().toString(Qt::ISODate).toStdString();
                        EXPECT_NEAR(w.worth, worthOn(store, goods, next), 0.005)
                            << "the value after " << w.day.date().toString(Qt::ISODate).toStdString();
                    }
                }
                for (const Bill &b : bills)
                    if (b.posted() && b.day >= from && b.day <= to)
                        eachMove(b, [&](const Line &l) {
                            const bool here = &l == &b.product ? b.to == store
                                              : b.is("ZC")          ? b.store == store || (b.to == store && l.arrived)
                                                                    : b.store == store;
                            if (l.hpbh == goods && here)
                                model[b.no] += moved(b, l, store);
                        });
                for (const auto &[no, qty] : model) {
                    EXPECT_TRUE(shown.count(no)) << "a row of " << no.toStdString();
                    EXPECT_NEAR(shown[no], qty, 1e-6) << no.toStdString();
                    ++ledgerRows;
                }
                for (const auto &[no, qty] : shown)
                    EXPECT_TRUE(model.count(no)) << "a row of no posted bill: " << no.toStdString();
            }
    EXPECT_GT(ledgerRows, 20) << "ledger rows to check";
    delete ledger;

    // The purchase details and the purchases of the day, bill by bill: the
    // posted receipts' lines of the period, each goods of a bill with its
    // quantity and amount.
    int bought = 0;
    for (const char *dataSet : {"QyJHMX", "QyjhAllmx"}) {
        TQmQuery *q = open(dataSet);
        ASSERT_TRUE(q);
        for (const auto &[from, to] : periods) {
            SCOPED_TRACE((QLatin1String(dataSet) + u' ' + range(from, to)).toStdString());
            setRow(q, "JHAll.NDate", range(from, to));
            q->QmQueryExp->DoExecute(nullptr);
            std::map<std::pair<QString, QString>, std::pair<double, double>> shown, model;
            TDataSetQm &d = *q->SqlQmQuery;
            for (d.First(); !d.Eof(); d.Next()) {
                auto &[qty, amount] = shown[{d.GetFieldValue(QStringLiteral("BillNo")).toString(), d.GetFieldValue(QStringLiteral("Hpbh")).toString()}];
                qty += number(d, "S_SL");
                amount += number(d, "J_JEHS");
            }
            eachLine("JH", from, to, [&](const Bill &b, const Line &l) {
                auto &[qty, amount] = model[{b.no, l.hpbh}];
                qty += l.qty;
                amount += l.amount();
            });
            for (const auto &[key, cell] : model) {
                SCOPED_TRACE((key.first + u' ' + key.second).toStdString());
                EXPECT_TRUE(shown.count(key)) << "listed";
                EXPECT_NEAR(shown[key].first, cell.first, 1e-6);
                EXPECT_NEAR(shown[key].second, cell.second, 0.005);
                ++bought;
            }
            for (const auto &[key, cell] : shown)
                EXPECT_TRUE(!key.first.startsWith(prefix) || model.count(key)) << "a line of no posted receipt: " << key.first.toStdString();
        }
        EXPECT_GT(checkTotals(q), 0) << "totals under the columns";
        delete q;
    }
    EXPECT_GT(bought, 20) << "purchase lines to check";

    checkProfit(periods);
}

void QueryModel::checkProfit(const std::vector<std::pair<QDate, QDate>> &periods)
{
    // What the goods of a posted delivery left the books at, the model's
    // own moving average for the goods it values itself: the stock movement
    // summary's cost column of a period.
    const auto bookCost = [&](const Bill &b, const QString &goods) {
        if (goods == kCostGoods) {
            double cost = 0;
            for (const CostStep &c : costSteps)
                cost -= c.bill == b.guid && c.store == b.store ? c.value : 0;
            return cost;
        }
        const auto it = bookMoves.find({b.guid.toUpper(), b.store, goods});
        return it == bookMoves.end() ? 0.0 : -it->second;
    };
    // Per delivery (till receipt) and goods: what it sold for, the cost and
    // the margin its lines store, and what its goods left the books at.
    struct Sold
    {
        double amount = 0, cost = 0, margin = 0, book = 0;
    };
    const auto sold = [&](const char *table, const QDate &from, const QDate &to, bool consigned) {
        std::map<std::pair<QString, QString>, Sold> sales;
        eachLine(table, from, to, [&](const Bill &b, const Line &l) {
            if (b.consignment && !consigned)
                return;
            Sold &s = sales[{b.no, l.hpbh}];
            s.amount += l.amount();
            s.cost += lineCost(l);
            s.margin += lineMargin(l);
            s.book = bookCost(b, l.hpbh);
        });
        return sales;
    };

    // The sales details: each posted line's cost and margin, to the cent;
    // the summary's margin per goods.
    TQmQuery *details = open("QyXSMX");
    TQmQuery *summary = open("QyXSHZ");
    ASSERT_TRUE(details && summary);
    int costed = 0;
    for (const auto &[from, to] : periods) {
        SCOPED_TRACE(("profit " + range(from, to)).toStdString());
        const auto model = sold("XS", from, to, false);
        setRow(details, "XSAll.NDate", range(from, to));
        details->QmQueryExp->DoExecute(nullptr);
        std::map<std::pair<QString, QString>, std::pair<double, double>> shown;
        TDataSetQm &d = *details->SqlQmQuery;
        for (d.First(); !d.Eof(); d.Next())
            if (const QString no = d.GetFieldValue(QStringLiteral("BillNo")).toString(); no.startsWith(prefix)) {
                auto &[cost, margin] = shown[{no, d.GetFieldValue(QStringLiteral("Hpbh")).toString()}];
                cost += number(d, "J_JECost");
                margin += number(d, "J_JEML");
            }
        std::map<QString, double> margins;
        for (const auto &[key, s] : model) {
            SCOPED_TRACE(("QyXSMX " + key.first + u' ' + key.second).toStdString());
            EXPECT_NEAR(shown[key].first, s.cost, 0.005) << "cost";
            EXPECT_NEAR(shown[key].second, s.margin, 0.005) << "margin";
            margins[key.second] += s.margin;
            costed += s.cost != 0;
        }
        setRow(summary, "XSAll.NDate", range(from, to));
        summary->QmQueryExp->DoExecute(nullptr);
        TDataSetQm &p = *summary->SqlQmQuery;
        QStringList goodsList = kGoods;
        goodsList << kCostGoods;
        for (const QString &goods : goodsList) {
            const bool in = p.Locate(QStringLiteral("Hpbh"), db::Variant(goods));
            EXPECT_NEAR(in ? number(p, "J_JEML") : 0, margins[goods], 0.005) << "QyXSHZ " << goods.toStdString();
        }
    }
    EXPECT_GT(costed, 10) << "costs of sales to check";
    EXPECT_GT(checkTotals(details), 1) << "totals under the details' columns";
    EXPECT_GT(checkTotals(summary), 1) << "totals under the summary's columns";
    delete details;
    delete summary;

    // The stock movement summary: per goods and warehouse what the posted
    // deliveries (consignment among them: their goods left too) and till
    // receipts sold for, what their goods left the books at over the
    // period, and the margin their lines store.
    auto *movements = qobject_cast<TQmQuery *>(QmQueryByName(QStringLiteral("QyStock"), nullptr, 6));
    ASSERT_TRUE(movements);
    std::map<QString, int> kindsSold;
    for (const auto &[from, to] : periods)
        for (const QString &store : kStores) {
            SCOPED_TRACE(("QyStock profit " + store + u' ' + range(from, to)).toStdString());
            setRow(movements, "A.NDate", range(from, to));
            setRow(movements, "B.Ckbh", store);
            setRow(movements, "Hpdan.Hpbh", QStringLiteral("HP00"));
            movements->QmQueryExp->DoExecute(nullptr);
            TDataSetQm &r = *movements->SqlQmQuery;
            for (const auto &[table, kind] : {std::pair{"XS", "XS"}, std::pair{"PS", "POS"}}) {
                std::map<QString, Sold> model;
                for (const auto &[key, s] : sold(table, from, to, true)) {
                    const Bill &b = *std::find_if(bills.begin(), bills.end(), [&](const Bill &x) { return x.no == key.first; });
                    if (b.store != store)
                        continue;
                    Sold &m = model[key.second];
                    m.amount += s.amount;
                    m.margin += s.margin;
                    m.book += s.book;
                }
                QStringList goodsList = kGoods;
                goodsList << kCostGoods;
                for (const QString &goods : goodsList) {
                    SCOPED_TRACE((goods + u' ' + QLatin1String(kind)).toStdString());
                    ASSERT_TRUE(r.Locate(QStringLiteral("Hpbh"), db::Variant(goods)));
                    const Sold &m = model[goods];
                    const auto column = [&](const char *name) { return (QLatin1String(name) + u'_' + QLatin1String(kind)).toLatin1(); };
                    EXPECT_NEAR(number(r, column("J_JEHS").constData()), m.amount, 0.005) << "sold for";
                    EXPECT_NEAR(number(r, column("J_JECost").constData()), m.book, 0.005) << "cost";
                    EXPECT_NEAR(number(r, column("J_JEML").constData()), m.margin, 0.005) << "margin";
                    kindsSold[QLatin1String(kind)] += m.book != 0 && m.margin != m.amount;
                }
            }
        }
    EXPECT_GT(kindsSold[QStringLiteral("XS")], 5) << "deliveries' costs to check";
    EXPECT_GT(kindsSold[QStringLiteral("POS")], 5) << "till receipts' costs to check";
    delete movements;

    // The sales rows the sales summaries read, returns taken off: a return
    // line without a cost of its own is at the cost the books took it back
    // at (the cost goods' at the model's average of its first posting,
    // kept when it posts again), its margin what it was sold for less that.
    std::map<std::pair<QString, QString>, Sold> returned;
    eachLine("XSTH", first.addDays(-60), QDate(2099, 12, 31), [&](const Bill &b, const Line &l) {
        Sold &s = returned[{b.no, l.hpbh}];
        s.amount += l.amount();
        if (l.hpbh == kCostGoods) {
            const auto kept = keptCosts.find(l.guid);
            s.cost += kept == keptCosts.end() ? 0 : money(l.qty * kept->second.second);
        }
    });
    int costedReturns = 0, otherCosts = 0;
    for (const char *view : {"XSAllMx", "XsAllDetail"}) {
        SCOPED_TRACE(view);
        TDataSetQm rows(nullptr, QStringLiteral("Returns"));
        rows.SQLGet(QLatin1String(view) == QLatin1String("XSAllMx")
                        ? QStringLiteral("SELECT h.BillNo, m.Hpbh, SUM(m.J_JEHS) AS A, SUM(m.J_JECost) AS C, SUM(m.J_JEML) AS M "
                                         "FROM XSAll h JOIN XSAllMx m ON m.BillGuid=h.IdenGuid "
                                         "WHERE h.BillType=2 AND h.BillNo LIKE %1 GROUP BY h.BillNo, m.Hpbh")
                              .arg(quoted(prefix + u'%'))
                        : QStringLiteral("SELECT BillNo, Hpbh, SUM(J_JEHS) AS A, SUM(J_JECost) AS C, SUM(J_JEML) AS M FROM XsAllDetail "
                                         "WHERE BillType=2 AND BillNo LIKE %1 GROUP BY BillNo, Hpbh")
                              .arg(quoted(prefix + u'%')));
        int shown = 0;
        for (rows.First(); !rows.Eof(); rows.Next(), ++shown) {
            const std::pair key{rows.GetFieldValue(QStringLiteral("BillNo")).toString(), rows.GetFieldValue(QStringLiteral("Hpbh")).toString()};
            SCOPED_TRACE((key.first + u' ' + key.second).toStdString());
            ASSERT_TRUE(returned.count(key)) << "a posted return's line";
            const Sold &s = returned.at(key);
            const double cost = -number(rows, "C");
            EXPECT_NEAR(-number(rows, "A"), s.amount, 0.005) << "returned for";
            if (key.second == kCostGoods) {
                EXPECT_NEAR(cost, s.cost, 0.005) << "cost";
                costedReturns += s.cost != 0;
            }
            otherCosts += key.second != kCostGoods && std::fabs(cost) >= 0.005;
            EXPECT_NEAR(-number(rows, "M"), money(s.amount - cost), 0.005) << "margin";
        }
        EXPECT_EQ(shown, int(returned.size())) << "a row for each posted return's goods";
    }
    EXPECT_GT(costedReturns, 1) << "returns of the cost goods to check";
    EXPECT_GT(otherCosts, 10) << "other returns come back at a cost";
}

}  // namespace querymodel
