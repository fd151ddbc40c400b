#include "QueryModel.h"

// The till receipts and their day closings, and the windows of the books
// beside the stock and the sales, against the model.
namespace querymodel {

void QueryModel::addTillReceipts(int from, int count)
{
    const Family *till = &kFamilies[9];
    for (int n = from; n < from + count; ++n) {
        Bill b;
        b.family = till;
        b.guid = newGuid();
        b.no = prefix + QStringLiteral("P%1").arg(n, 2, 10, QLatin1Char('0'));
        b.day = first.addDays(pickTill(kDays));
        b.store = kStores[pickTill(2)];
        b.saved = pickTill(5) != 0;
        double total = 0;
        for (int i = 0, lines = 1 + pickTill(2); i < lines; ++i) {
            b.lines.push_back({newGuid(), kGoods[pickTill(int(kGoods.size()))], double(1 + pickTill(5)), (100 + pickTill(2000)) / 100.0});
            total += b.lines.back().amount();
        }
        total = money(total);
        switch (pickTill(3)) {
        case 0:  // paid on the header's account, no settlement lines
            b.account = QStringLiteral("现金");
            b.paidOnHeader = total;
            break;
        case 1:
            b.settled = {{QStringLiteral("现金"), total}};
            break;
        default: {  // part in cash, the rest by phone, to the cent
            const double cash = std::floor(total * 37) / 100;
            b.settled = {{QStringLiteral("现金"), cash}, {QStringLiteral("微信收款"), money(total - cash)}};
        }
        }
        QString sql = QStringLiteral("INSERT INTO PS (IdenGuid, BillNo, NDate, BillNaID, Ckbh, ISOK, AccName, J_FkJEPay) "
                                     "VALUES (%1, %2, %3, 6, %4, %5, %6, %7);\r\n")
                          .arg(quoted(b.guid), quoted(b.no), quoted(b.day.toString(Qt::ISODate) + QStringLiteral(" 16:00:00")),
                               quoted(b.store), b.saved ? QStringLiteral("1") : QStringLiteral("0"), quoted(b.account))
                          .arg(b.paidOnHeader, 0, 'f', 2);
        for (const Line &l : b.lines)
            sql += lineInsert(b, l);
        for (const auto &[account, paid] : b.settled)
            sql += QStringLiteral("INSERT INTO BillAcc (BillGuid, AccName, J_Pay, J_Acc) VALUES (%1, %2, %3, %3);\r\n")
                       .arg(quoted(b.guid), quoted(account))
                       .arg(paid, 0, 'f', 2);
        if (run(sql + totalUpdate(b)))
            bills.push_back(std::move(b));
    }
}

void QueryModel::closeDay()
{
    if (!run(QStringLiteral("Insert into QmTriDaySum(DaySumDate,zdrbh) Values(Getdate(), 'SYSTEM')"))) {
        ADD_FAILURE() << "the day is closed: " << refusals.join(u'|').toStdString();
        return;
    }
    ++closings;
    for (Bill &b : bills)
        if (b.is("PS") && b.posted() && b.closedIn == 0)
            b.closedIn = closings;
}

void QueryModel::changeTillReceipts()
{
    std::vector<Bill *> closed, drafts, unclosed;
    for (Bill &b : bills)
        if (b.is("PS") && b.no.startsWith(prefix + u'P'))
            (b.closedIn ? closed : !b.saved ? drafts : unclosed).push_back(&b);
    // A closed receipt voided, one deleted: its closing keeps it.
    for (size_t i = 0; i < closed.size() && i < 2; ++i) {
        Bill &b = *closed[i];
        const bool drop = i == 1;
        if (run(drop ? QStringLiteral("DELETE FROM PSMx WHERE BillGuid=%1;\r\nDELETE FROM PS WHERE IdenGuid=%1;").arg(quoted(b.guid))
                     : QStringLiteral("UPDATE PS SET UserVoid='SYSTEM' WHERE IdenGuid=%1").arg(quoted(b.guid))))
            (drop ? b.deleted : b.voided) = true;
    }
    // A draft saved after the closing goes to the next one.
    if (!drafts.empty() && run(QStringLiteral("UPDATE PS SET ISOK=1 WHERE IdenGuid=%1").arg(quoted(drafts.front()->guid))))
        drafts.front()->saved = true;
    // A posted receipt the closing missed, voided before the next.
    for (Bill *b : unclosed)
        if (b->saved && !b->voided && b->closedIn == 0) {
            if (run(QStringLiteral("UPDATE PS SET UserVoid='SYSTEM' WHERE IdenGuid=%1").arg(quoted(b->guid))))
                b->voided = true;
            break;
        }
}

void QueryModel::checkBooks(const std::vector<std::pair<QDate, QDate>> &periods)
{
    // The production tasks' progress: what the posted production receipts
    // brought in on each task, and what it still asks for.
    {
        TQmQuery *q = open("QyPDMachiningMx");
        ASSERT_TRUE(q);
        setRow(q, "PDMachining.NDate", range(first.addDays(-1), first.addDays(-1)));
        setRow(q, "PDMachining.BillNo", prefix + QStringLiteral("RW"));
        q->QmQueryExp->DoExecute(nullptr);
        TDataSetQm &r = *q->SqlQmQuery;
        int finished = 0;
        for (const auto &[goods, task] : tasks) {
            SCOPED_TRACE(("QyPDMachiningMx " + task.no).toStdString());
            double in = 0;
            eachLine("PDMachStock", QDate(2000, 1, 1), QDate(2099, 1, 1), [&](const Bill &, const Line &l) { in += l.hpbh == goods ? l.qty : 0; });
            ASSERT_TRUE(r.Locate(QStringLiteral("BillNo"), db::Variant(task.no)));
            EXPECT_EQ(r.GetFieldValue(QStringLiteral("Hpbh")).toString(), goods);
            EXPECT_NEAR(number(r, "S_SL"), task.qty, 1e-6);
            EXPECT_NEAR(number(r, "S_SLFin"), in, 1e-6) << "received";
            EXPECT_NEAR(number(r, "S_SLUnf"), std::max(0.0, task.qty - in), 1e-6) << "still to make";
            finished += in != 0;
        }
        EXPECT_GT(finished, 1) << "tasks with receipts to check";
        delete q;
    }

    // The goods an open count has not counted: what the books held of each
    // at the count's time, the goods on its bill apart.
    if (const auto count = std::find_if(bills.begin(), bills.end(), [](const Bill &b) { return b.family == &kCount && !b.ended; });
        count != bills.end()) {
        SCOPED_TRACE(("QYPDMXNOT " + count->no).toStdString());
        TQmQuery *q = open("QYPDMXNOT");
        ASSERT_TRUE(q);
        setRow(q, "PDInvenMx.Ckbh", count->store);
        q->QmQueryExp->DoExecute(nullptr);
        TDataSetQm &r = *q->SqlQmQuery;
        QStringList goodsList = kGoods;
        goodsList << kCostGoods;
        for (const QString &goods : goodsList) {
            SCOPED_TRACE(goods.toStdString());
            const bool counted = std::any_of(count->lines.begin(), count->lines.end(), [&](const Line &l) { return l.hpbh == goods; });
            const bool listed = r.Locate(QStringLiteral("Hpbh"), db::Variant(goods));
            if (counted) {
                EXPECT_FALSE(listed) << "counted goods are not listed";
                continue;
            }
            const double held = stock(count->store, goods, count->day.addDays(1));
            ASSERT_TRUE(listed || held == 0) << "uncounted goods with stock are listed";
            EXPECT_NEAR(listed ? number(r, "s_kcsl") : 0, held, 1e-6);
            if (goods == kCostGoods) {
                EXPECT_NEAR(listed ? number(r, "J_KCJE") : 0, costWorth(count->store, count->day.addDays(1)), 0.005) << "value";
            }
        }
        delete q;
    }

    // The stock by warehouse: per goods a column of each warehouse with
    // its stock after every posted bill, and with "数量和金额" its value.
    {
        TQmQuery *view = open("QyInventoryView");
        ASSERT_TRUE(view);
        setRow(view, "vInvenMx.Ckbh", QStringLiteral("CK0"));
        setRow(view, "vInvenMx.Hpbh", QStringLiteral("HP00"));
        setRow(view, "ViewType", QStringLiteral("数量和金额"), QStringLiteral("1"));
        view->QmQueryExp->DoExecute(nullptr);
        TDataSetQm &r = *view->SqlQmQuery;
        const auto column = [&](const QString &store, const char *what) -> db::Field * {
            const QString name =
                GetSQLValue(QStringLiteral("SELECT Text FROM CkType WHERE Key_=:P1"), {db::Variant(store)}, QString()).toString();
            for (int i = 0; i < r.FieldCount(); ++i)
                if (r.fieldAt(i).displayLabel() == name + u'|' + QString::fromUtf8(what))
                    return &r.fieldAt(i);
            return nullptr;
        };
        QStringList goodsList = kGoods;
        goodsList << kCostGoods;
        for (const QString &goods : goodsList) {
            SCOPED_TRACE(("QyInventoryView " + goods).toStdString());
            ASSERT_TRUE(r.Locate(QStringLiteral("Hpbh"), db::Variant(goods)));
            double everywhere = 0;
            std::set<QString> stores(kStores.begin(), kStores.end());
            for (const auto &[key, q] : baseStock)
                if (key.first.startsWith(QLatin1String("CK0")))
                    stores.insert(key.first);
            for (const QString &store : stores)
                everywhere += stock(store, goods, QDate(2099, 1, 1));
            EXPECT_NEAR(number(r, "S_KCSL"), everywhere, 1e-6) << "all warehouses";
            for (const QString &store : kStores) {
                const double held = stock(store, goods, QDate(2099, 1, 1));
                db::Field *qty = column(store, "数量");
                ASSERT_TRUE(qty) << store.toStdString();
                EXPECT_NEAR(qty->asFloat(), held, 1e-6) << store.toStdString();
                db::Field *value = column(store, "金额");
                ASSERT_TRUE(value) << store.toStdString();
                const double worthNowThere =
                    goods == kCostGoods ? costRows[store].value : worthOn(store, goods, QDate(2099, 1, 1));
                EXPECT_NEAR(value->asFloat(), worthNowThere, 0.005) << "value in " << store.toStdString();
            }
        }
        delete view;
    }

    // The open items of customers and suppliers falling due in a period and
    // not settled: each posted delivery (no consignment), purchase receipt,
    // outsourcing receipt and adjustment an item of its amount less what its
    // posted receipts (payments) settled; a return an item below zero; the
    // opening item of a partner with nothing else.
    const struct {
        const char *dataSet, *alias;
        const QStringList &partners;
        const char *sale, *ret, *adjust, *more, *settle;
        QString only;
    } ledgers[] = {{"QYXSYSKMX", "KhYsMx", allCustomers, "XS", "XSTH", "XSAdj", "XS", "XSSK", QStringLiteral("KO") + prefix},
                   {"QYJHFKMX", "GysYfMx", allSuppliers, "JH", "JHTH", "JHAdj", "CsMachStock", "JHFK", QStringLiteral("GO") + prefix}};
    int openItems = 0, settledItems = 0;
    for (const auto &s : ledgers) {
        TQmQuery *q = open(s.dataSet);
        ASSERT_TRUE(q);
        const QString alias = QLatin1String(s.alias);
        for (const auto &[from, to] : periods) {
            SCOPED_TRACE((QLatin1String(s.dataSet) + u' ' + range(from, to)).toStdString());
            setRow(q, (alias + QStringLiteral(".FKDay")).toLatin1().constData(), range(from, to));
            setRow(q, (alias + QStringLiteral(".J_JEWF")).toLatin1().constData(), QStringLiteral("0"));
            q->QmQueryExp->DoExecute(nullptr);
            struct Item
            {
                int rows = 0;
                double total = 0, settled = 0, open = 0;
                QDate due;
            };
            std::map<QString, Item> shown, model;
            double onlyShown = 0;
            TDataSetQm &r = *q->SqlQmQuery;
            for (r.First(); !r.Eof(); r.Next()) {
                const QString no = r.GetFieldValue(QStringLiteral("BillNo")).toString();
                if (r.GetFieldValue(QStringLiteral("ItemBh")).toString() == s.only)
                    onlyShown += number(r, "J_JEWF");
                if (!no.startsWith(prefix))
                    continue;
                Item &i = shown[no];
                ++i.rows;
                i.total += number(r, "J_JEHSSUM");
                i.settled += number(r, "J_JEFK");
                i.open += number(r, "J_JEWF");
                i.due = r.GetFieldValue(QStringLiteral("FKDay")).toQDate();
            }
            for (const Bill &b : bills) {
                if (!b.posted() || b.consignment || b.day < from || b.day > to
                    || !(b.is(s.sale) || b.is(s.ret) || b.is(s.adjust) || b.is(s.more)))
                    continue;
                Item i{1, 0, 0, 0, b.day};
                for (const Line &l : b.lines)
                    i.total += l.amount();
                if (b.is(s.ret))
                    i.total = -i.total;
                for (const Receipt &p : receipts)
                    if (p.posted() && p.settles == b.guid && p.table == QLatin1String(s.settle))
                        i.settled += p.amount;
                i.open = money(i.total - i.settled);
                if (std::fabs(i.open) >= 0.005)
                    model[b.no] = i;
            }
            for (const auto &[no, i] : model) {
                SCOPED_TRACE(no.toStdString());
                const auto it = shown.find(no);
                if (it == shown.end()) {
                    ADD_FAILURE() << "the open item is listed";
                    continue;
                }
                EXPECT_EQ(it->second.rows, 1);
                EXPECT_NEAR(it->second.total, i.total, 0.005);
                EXPECT_NEAR(it->second.settled, i.settled, 0.005);
                EXPECT_NEAR(it->second.open, i.open, 0.005);
                EXPECT_EQ(it->second.due, i.due);
                ++openItems;
                settledItems += i.settled != 0;
            }
            for (const auto &[no, i] : shown)
                EXPECT_TRUE(model.count(no)) << "listed but settled or not posted: " << no.toStdString();
            double onlyOpen = 0;
            for (const Opening &o : openings)
                if (o.partner == s.only && o.day >= from && o.day <= to)
                    onlyOpen += o.amount;
            EXPECT_NEAR(onlyShown, onlyOpen, 0.005) << "the opening item of " << s.only.toStdString();
        }
        delete q;
    }
    EXPECT_GT(openItems, 10) << "open items to check";
    EXPECT_GT(settledItems, 2) << "items settled in part to check";

    // The day closings of the tills: per day, warehouse and account what
    // each closing took in, the receipts it counted and the money paid.
    {
        TQmQuery *q = open("QyPosDaySum");
        ASSERT_TRUE(q);
        int closedRows = 0;
        for (const auto &[from, to] : periods)
            for (const QString &store : kStores) {
                SCOPED_TRACE(("QyPosDaySum " + store + u' ' + range(from, to)).toStdString());
                setRow(q, "PosDaySum.NDate", range(from, to));
                setRow(q, "PosDaySum.Ckbh", store);
                q->QmQueryExp->DoExecute(nullptr);
                std::map<std::pair<QDate, QString>, std::pair<double, double>> shown, model;
                int rows = 0;
                TDataSetQm &r = *q->SqlQmQuery;
                for (r.First(); !r.Eof(); r.Next()) {
                    ++rows;
                    EXPECT_EQ(r.GetFieldValue(QStringLiteral("Ckbh")).toString(), store);
                    auto &[count, paid] =
                        shown[{r.GetFieldValue(QStringLiteral("NDate")).toQDate(), r.GetFieldValue(QStringLiteral("AccName")).toString()}];
                    count += number(r, "NCount");
                    paid += number(r, "J_JE");
                }
                std::set<std::tuple<int, QDate, QString>> lines;
                for (const Bill &b : bills) {
                    if (!b.is("PS") || b.closedIn == 0 || b.store != store || b.day < from || b.day > to)
                        continue;
                    std::vector<std::pair<QString, double>> paidOn = b.settled;
                    if (paidOn.empty())
                        paidOn.push_back({b.account, b.paidOnHeader});
                    for (const auto &[account, paid] : paidOn) {
                        auto &cell = model[{b.day, account}];
                        cell.first += 1;
                        cell.second += paid;
                        lines.insert({b.closedIn, b.day, account});
                    }
                }
                EXPECT_EQ(rows, int(lines.size())) << "a line per closing, day and account";
                closedRows += rows;
                for (const auto &[key, cell] : model) {
                    SCOPED_TRACE((key.first.toString(Qt::ISODate) + u' ' + key.second).toStdString());
                    EXPECT_NEAR(shown[key].first, cell.first, 1e-9) << "receipts";
                    EXPECT_NEAR(shown[key].second, cell.second, 0.005) << "paid";
                }
                for (const auto &[key, cell] : shown)
                    EXPECT_TRUE(model.count(key)) << "closed but not posted: " << key.first.toString(Qt::ISODate).toStdString() << ' '
                                                  << key.second.toStdString();
            }
        EXPECT_GT(closedRows, 5) << "closings to check";
        delete q;
    }

    // The account ledger of the accounts the tills are paid on: the balance
    // before the period, a row per posted receipt's payment there, and the
    // running balance; a receipt voided or deleted after its day closing
    // takes its money back.
    {
        TQmQuery *q = open("QyAccountFlowMx");
        ASSERT_TRUE(q);
        int payments = 0;
        for (const auto &[from, to] : periods)
            for (const QString &account : kAccounts) {
                SCOPED_TRACE(("QyAccountFlowMx " + account + u' ' + range(from, to)).toStdString());
                setRow(q, "VAccountFlowMx.NDate", range(from, to));
                setRow(q, "VAccountFlowMx.accname", account);
                q->QmQueryExp->DoExecute(nullptr);
                double opening = baseAccounts[account];
                std::map<QString, double> model;
                for (const Bill &b : bills) {
                    if (!b.is("PS") || !b.posted())
                        continue;
                    std::vector<std::pair<QString, double>> paidOn = b.settled;
                    if (paidOn.empty())
                        paidOn.push_back({b.account, b.paidOnHeader});
                    for (const auto &[on, paid] : paidOn)
                        if (on == account && paid != 0) {
                            if (b.day < from)
                                opening += paid;
                            else if (b.day <= to)
                                model[b.no] += paid;
                        }
                }
                std::map<QString, double> shown;
                double shownOpening = 0, last = 0, running = 0;
                int openingRows = 0;
                TDataSetQm &r = *q->SqlQmQuery;
                for (r.First(); !r.Eof(); r.Next()) {
                    running += number(r, "j_fkjepaySum");
                    EXPECT_NEAR(number(r, "J_JESUM"), running, 0.005) << "the running balance";
                    last = number(r, "J_JESUM");
                    if (number(r, "BillType") == 0) {
                        ++openingRows;
                        shownOpening += number(r, "j_fkjepaySum");
                    } else {
                        shown[r.GetFieldValue(QStringLiteral("BillNo")).toString()] += number(r, "j_fkjepaySum");
                    }
                }
                EXPECT_EQ(openingRows, 1);
                EXPECT_NEAR(shownOpening, opening, 0.005) << "opening balance";
                double moved = 0;
                for (const auto &[no, paid] : model) {
                    EXPECT_NEAR(shown[no], paid, 0.005) << no.toStdString();
                    moved += paid;
                    ++payments;
                }
                for (const auto &[no, paid] : shown)
                    EXPECT_TRUE(model.count(no)) << "a payment not posted: " << no.toStdString();
                EXPECT_NEAR(last, opening + moved, 0.005) << "closing balance";
            }
        EXPECT_GT(payments, 5) << "payments to check";
        delete q;
    }

    // The sales spread over their columns, as the grid titles them: by sale
    // type per goods (titled by the type's code, "其他" the deliveries of
    // none), and by top-level goods category per customer and per day (a
    // goods of no category in none).
    {
        const auto fieldTitled = [](TQmQuery *q, const QString &title) {
            for (int c = 0; c < q->DBGridQm1->columnCountEx(); ++c)
                if (q->DBGridQm1->column(c).title == title)
                    return q->DBGridQm1->column(c).fieldName;
            return QString();
        };
        const auto name = [](const char *table, const char *key, const char *text, const QString &value) {
            return GetSQLValue(QStringLiteral("SELECT %1 FROM %2 WHERE %3=:P1").arg(QLatin1String(text), QLatin1String(table), QLatin1String(key)),
                               {db::Variant(value)}, QString())
                .toString();
        };
        std::map<QString, QString> typeTitle, topOf;
        for (const QString &type : kSaleTypes)
            typeTitle[type] = type.isEmpty() ? QStringLiteral("其他") : type;
        const auto top = [&](const QString &goods) {
            if (!topOf.count(goods)) {
                const QString category = name("Hpdan", "Hpbh", "LbType_Hp", goods);
                topOf[goods] = category.isEmpty() ? QString() : name("HpType", "Key_", "Text", category.left(category.indexOf(u'-') + 1));
            }
            return topOf.at(goods);
        };
        TQmQuery *types = open("QyXsSumSaleType");
        TQmQuery *customers = open("QyXsGroupHpTypeSum");
        TQmQuery *days = open("QyXsGroupHpTypeByNDateSum");
        ASSERT_TRUE(types && customers && days);
        int cells = 0;
        for (const auto &[from, to] : periods) {
            SCOPED_TRACE(("sales by column " + range(from, to)).toStdString());
            std::map<std::pair<QString, QString>, std::pair<double, double>> byType, byCustomer, byDay;
            for (const char *table : {"XS", "XSTH"})
                eachLine(table, from, to, [&](const Bill &b, const Line &l) {
                    if (b.consignment)
                        return;
                    const double sign = b.is("XS") ? 1 : -1;
                    const auto add = [&](auto &cells, const QString &row, const QString &column) {
                        cells[{row, column}].first += sign * l.qty;
                        cells[{row, column}].second += sign * l.amount();
                    };
                    add(byType, l.hpbh, typeTitle[b.saleType]);
                    if (const QString t = top(l.hpbh); !t.isEmpty()) {
                        add(byCustomer, b.partner, t);
                        add(byDay, b.day.toString(Qt::ISODate), t);
                    }
                });
            const struct {
                TQmQuery *q;
                const char *dateRow, *key;
                QStringList rows, columns;
                const std::map<std::pair<QString, QString>, std::pair<double, double>> &model;
            } windows[] = {{types, "XSAll.NDate", "Hpbh", kGoods, {typeTitle[kSaleTypes[0]], typeTitle[kSaleTypes[1]], typeTitle[kSaleTypes[2]]}, byType},
                           {customers, "XsAllDetail.NDate", "itembh", kCustomers, {top(kGoods[0])}, byCustomer},
                           {days, "XsAllDetail.NDate", "NDate", {}, {top(kGoods[0])}, byDay}};
            for (const auto &w : windows) {
                SCOPED_TRACE(w.q->SqlQmQuery->QmAlias().toStdString());
                setRow(w.q, w.dateRow, range(from, to));
                w.q->QmQueryExp->DoExecute(nullptr);
                TDataSetQm &r = *w.q->SqlQmQuery;
                QStringList rows = w.rows;
                if (rows.isEmpty())
                    for (const auto &[key, cell] : w.model)
                        if (!rows.contains(key.first))
                            rows << key.first;
                for (const QString &column : w.columns) {
                    const QString qty = fieldTitled(w.q, column + QStringLiteral("|数量")), amount = fieldTitled(w.q, column + QStringLiteral("|金额"));
                    bool any = false;
                    for (const QString &row : rows)
                        any = any || w.model.count({row, column});
                    if (!any && qty.isEmpty())
                        continue;  // a column of nothing sold may stay away
                    ASSERT_FALSE(qty.isEmpty()) << column.toStdString();
                    ASSERT_FALSE(amount.isEmpty()) << column.toStdString();
                    for (const QString &row : rows) {
                        SCOPED_TRACE((row + u' ' + column).toStdString());
                        bool in = false;
                        for (r.First(); !r.Eof(); r.Next())
                            if ((in = r.GetFieldValue(QLatin1String(w.key)).toString().left(10) == row))
                                break;
                        const auto cell = w.model.count({row, column}) ? w.model.at({row, column}) : std::pair{0.0, 0.0};
                        EXPECT_NEAR(in ? r.FieldByName(qty).asFloat() : 0, cell.first, 1e-6);
                        EXPECT_NEAR(in ? r.FieldByName(amount).asFloat() : 0, cell.second, 0.005);
                        cells += cell.first != 0;
                    }
                }
            }
        }
        EXPECT_GT(cells, 10) << "columns with sales to check";
    }

    // The processing pay of the posted splits by goods category, a level
    // below the one chosen (below the root when none).
    {
        TQmQuery *q = open("QyCfPaySumHptype");
        ASSERT_TRUE(q);
        std::map<QString, QString> categoryOf;
        for (const QString &goods : kGoods)
            categoryOf[goods] =
                GetSQLValue(QStringLiteral("SELECT LbType_Hp FROM Hpdan WHERE Hpbh=:P1"), {db::Variant(goods)}, QString()).toString();
        int paidRows = 0;
        for (const QString &chosen : {QString(), QStringLiteral("001-")})
            for (const auto &[from, to] : periods) {
                SCOPED_TRACE(("QyCfPaySumHptype " + chosen + u' ' + range(from, to)).toStdString());
                setRow(q, "vCfPay.ndate", range(from, to));
                setRow(q, "HpdanMx.lbtype_Hp", chosen, chosen);
                q->QmQueryExp->DoExecute(nullptr);
                std::map<QString, std::pair<double, double>> shown, model;
                TDataSetQm &r = *q->SqlQmQuery;
                for (r.First(); !r.Eof(); r.Next()) {
                    auto &[qty, pay] = shown[r.GetFieldValue(QStringLiteral("lbtype_hp")).toString()];
                    qty += number(r, "s_sl");
                    pay += number(r, "j_jepay");
                }
                eachLine("CF", from, to, [&](const Bill &, const Line &l) {
                    const QString category = categoryOf.count(l.hpbh) ? categoryOf.at(l.hpbh) : QString();
                    if (!category.startsWith(chosen) || (!chosen.isEmpty() && category == chosen))
                        return;
                    auto &[qty, pay] = model[category.left(category.indexOf(u'-', chosen.size()) + 1)];
                    qty += l.qty;
                    pay += l.pay;
                });
                EXPECT_EQ(shown.size(), model.size()) << "a row per category with pay";
                for (const auto &[category, cell] : model) {
                    SCOPED_TRACE(category.toStdString());
                    EXPECT_NEAR(shown[category].first, cell.first, 1e-6);
                    EXPECT_NEAR(shown[category].second, cell.second, 0.005);
                    paidRows += cell.second != 0;
                }
            }
        EXPECT_GT(paidRows, 3) << "processing pay to check";
        delete q;
    }

    // The receivable adjustments by customer and kind: the adjustment
    // bills as they stand, posted or not (a deleted one is gone), of the
    // period, to the cent.
    {
        TQmQuery *q = open("QyXsAdjGroupItemSum");
        ASSERT_TRUE(q);
        int adjusted = 0;
        for (const auto &[from, to] : periods) {
            SCOPED_TRACE(("QyXsAdjGroupItemSum " + range(from, to)).toStdString());
            setRow(q, "XsAdj.NDate", range(from, to));
            q->QmQueryExp->DoExecute(nullptr);
            TDataSetQm &r = *q->SqlQmQuery;
            for (const QString &customer : kCustomers) {
                SCOPED_TRACE(customer.toStdString());
                double all = 0;
                std::vector<double> byKind(size_t(adjustmentKinds.size()), 0.0);
                for (const Bill &b : bills)
                    if (b.is("XSAdj") && !b.deleted && b.partner == customer && b.day >= from && b.day <= to)
                        for (const Line &l : b.lines) {
                            all += l.amount();
                            byKind[size_t(adjustmentKinds.indexOf(adjustmentKind(l)))] += l.amount();
                        }
                const bool in = r.Locate(QStringLiteral("itembh"), db::Variant(customer));
                EXPECT_NEAR(in ? number(r, "j_jeAdj") : 0, all, 0.005);
                for (qsizetype k = 0; k < adjustmentKinds.size(); ++k)
                    EXPECT_NEAR(in ? number(r, QStringLiteral("J_JeAdjSum%1").arg(k + 1).toLatin1().constData()) : 0, byKind[size_t(k)], 0.005)
                        << adjustmentKinds[k].toStdString();
                adjusted += all != 0;
            }
        }
        EXPECT_GT(adjusted, 3) << "adjustments to check";
        delete q;
    }
}

}  // namespace querymodel
