/*
 * Drives one long sequence of bills, receipts, orders and counts through the program and compares
 * what its query windows show with figures worked out from the model's own records. The model is
 * reset and the base figures read first, then the sequence runs, and expectations on its makeup
 * confirm that there is enough to compare. After that the windows are run over a shared list of
 * periods: the stock summary comes first because its values are kept and reused for the goods
 * ledger and the current stock. Sales, commissions, partner balances, purchases, warnings,
 * batches, serial numbers and the document centre follow. The order matters at the end too, where
 * the pick lists are checked before the orders and the count still open is ended last.
 */
#include "QueryModel.h"

// Every query window, run over the periods around the sequence, against the model.
namespace querymodel {

// Runs the sequence from the given start day with the given bill number prefix, then makes the
// comparisons. The prefix is how rows of this run are told from others in the database, so it must
// differ between runs on the same data. A failed ASSERT leaves the method at once, while a failed
// EXPECT lets the later comparisons go on; ASSERT is used mostly where the next lines need a
// window, a row or a field.
void QueryModel::check(int on, const QDate &start, const QString &numbers)
{
    // The trace stays in force to the end of the method, so a failure in a late query still tells
    // which posting mode it came from.
    SCOPED_TRACE(on ? "posting on audit" : "posting on save");
    first = start;
    prefix = numbers;
    // The same object can run the check more than once, in both posting modes, so the records of
    // the run before are dropped here. Bills left over would be expected in windows that are now
    // asked about other dates and another prefix.
    bills.clear();
    receipts.clear();
    openings.clear();
    allCustomers = kCustomers;
    allSuppliers = kSuppliers;
    refusals.clear();
    refused = 0;
    baseStock.clear();
    baseDue.clear();
    // The base has to be read after the maps are emptied and before the first bill is added. Read
    // later, it would take in movements of this sequence, which the model then adds a second time
    // from its bills.
    readBase();
    adjustmentKinds.clear();
    {
        // The inner block ends the data set as soon as the names are copied into the list, so it
        // is not held open while the bills are posted.
        TDataSetQm kinds(nullptr, QStringLiteral("AdjustmentKinds"));
        kinds.SQLGet(QStringLiteral("SELECT ItemName FROM Item_AccAdjType WHERE ItemType IN (0,3) ORDER BY IdenCol"));
        for (kinds.First(); !kinds.Eof(); kinds.Next())
            adjustmentKinds << kinds.GetFieldValue(QStringLiteral("ItemName")).toString();
    }
    ASSERT_FALSE(adjustmentKinds.isEmpty()) << "adjustment kinds to book under";
    levels(on);
    levelsOn = on;
    // The payment methods of the list, two of them new to it, one it lacks
    // and none.
    for (const char *method : {"储值卡", "优惠券"})
        if (GetSQLValue(QStringLiteral("SELECT COUNT(*) FROM Item_FkFs WHERE ItemName=:P1"), {db::Variant(QString::fromUtf8(method))}, QString())
                .toInt()
            == 0)
            ExecSQL(QStringLiteral("INSERT INTO Item_FkFs (ItemBh, ItemName) VALUES (%1, %2)")
                        .arg(quoted(QString::fromUtf8(method).left(2)), quoted(QString::fromUtf8(method))));
    methods = {QStringLiteral("现金"), QStringLiteral("银行卡"), QStringLiteral("储值卡"), QStringLiteral("优惠券"), QStringLiteral("月结"),
               QString()};
    // Posting on save, transfers are received in a second step.
    receivedApart = !on;
    // The row is deleted in both modes and put back just for posting on save. That way a run that
    // posts on audit does not inherit the two-step transfer setting from a run before it, and a
    // repeated run does not insert the row twice.
    ExecSQL(QStringLiteral("DELETE FROM QmAccountOption WHERE OptionName='QmBillZCUseReceive' AND zdrbh=''"));
    if (receivedApart)
        ExecSQL(QStringLiteral("INSERT INTO QmAccountOption (OptionName, OptionValue, zdrbh) VALUES ('QmBillZCUseReceive', '1', '')"));
    addOpenings();
    addTasks();
    // Changes are mixed in while the bills are still being made: one follows each odd n, so 90
    // changes fall among the 180 bills. This gives later bills a stock and a balance that earlier
    // changes have already disturbed.
    for (int n = 0; n < 180; ++n) {
        addBill(n);
        if (n % 2)
            change();
    }
    // Each of the 220 rounds makes a change, and every second round also adds a receipt: the
    // default kind at i = 0, 4, 8 and so on, JHFK at i = 2, 6, 10 and so on, 55 attempts of each.
    // Settling and changing alternate, so changes also meet bills that already have receipts.
    for (int i = 0; i < 220; ++i) {
        change();
        if (i % 4 == 0)
            addReceipt(i);
        if (i % 4 == 2)
            addReceipt(i, "JHFK");
    }
    // The special bills come after the last call of change() in this method, so that call cannot
    // draft, void or delete them before the checks that rely on them.
    addServiceSale();
    addPaidSales();
    addRagBills();
    addTrackedBills();
    addCostBills();
    addReports();
    // The second batch of till receipts starts at 18, where the first stopped, and comes after the
    // first closing. The changes then fall between the two closings, so the second closing has new
    // and changed receipts to deal with.
    addTillReceipts(0, 18);
    closeDay();
    addTillReceipts(18, 4);
    changeTillReceipts();
    closeDay();
    addPointsChanges();
    addOrders();
    addCommissionSales();
    // Two counts are ended and the third is left open on purpose: an open count must not move
    // stock. The expectation below therefore asks for exactly two posted counts, and the open one
    // is ended at the very end of the method.
    addCount(1, kStores[0], true);
    addCount(2, kStores[1], true);
    addCount(3, kStores[1], false);
    EXPECT_EQ(std::count_if(bills.begin(), bills.end(), [](const Bill &b) { return b.family == &kCount && b.posted(); }), 2)
        << "both ended counts post; refused: " << refusals.join(QStringLiteral(" | ")).toStdString();
    // The sequence may have steps refused, so what was really posted is counted rather than
    // assumed. Without enough posted bills the comparisons below would match zero with zero and
    // prove nothing, which is why this one stops the run.
    int posted = 0;
    for (const Bill &b : bills)
        posted += b.posted() ? 1 : 0;
    ASSERT_GT(posted, 15) << "the sequence posts enough to check; refused: " << refused << ' '
                          << refusals.join(QStringLiteral(" | ")).toStdString();
    // Each family needs at least one posted bill, since a column that is wrongly empty would
    // otherwise agree with a model that expects zero there. The refusals are printed because a
    // refused posting is the likely reason for a missing family.
    for (const Family &f : kFamilies)
        EXPECT_TRUE(std::any_of(bills.begin(), bills.end(), [&](const Bill &b) { return b.family == &f && b.posted(); }))
            << "the sequence posts a bill of " << f.table << "; refused: " << refusals.join(QStringLiteral(" | ")).toStdString();
    // These lower limits guard the unusual paths in the same way: taking bills out of the books,
    // saving them again, paying on save and refunding. If a change to the sequence makes one of
    // them rare, it shows here and not as a silent loss of coverage.
    EXPECT_GT(drafted, 5) << "bills taken out of the books";
    EXPECT_GT(savedAgain, 1) << "bills taken out of the books and saved again";
    EXPECT_GT(std::count_if(bills.begin(), bills.end(), [](const Bill &b) { return b.posted() && paidOnSave(b) != 0; }), 3)
        << "deliveries paid as they were saved";
    EXPECT_GT(std::count_if(bills.begin(), bills.end(), [](const Bill &b) { return b.posted() && b.refunded; }), 1) << "returns refunded in cash";
    int received = 0;
    for (const Receipt &r : receipts)
        received += r.posted() ? 1 : 0;
    EXPECT_GT(received, 3) << "the sequence settles enough to check";
    // From here to the end of the method every failure message carries these totals and the list
    // of refusals, so a wrong figure can be set against what the sequence managed to post.
    SCOPED_TRACE(QStringLiteral("%1 bills, %2 posted, %3 receipts standing, %4 changes refused: %5")
                     .arg(bills.size())
                     .arg(posted)
                     .arg(received)
                     .arg(refused)
                     .arg(refusals.join(QStringLiteral(" | ")))
                     .toStdString());

    // What the movement summary gave each goods in each warehouse (the
    // value at the start and at the end of each period), for the windows
    // that show the same figures.
    std::map<std::tuple<QDate, QDate, QString, QString>, std::pair<double, double>> worth;
    // The sequence covers kDays days counting the first, so its last day is first plus kDays - 1.
    const QDate last = first.addDays(kDays - 1);
    // Both ends of a period belong to it. The fifth entry is looked up again by its exact dates
    // when the current stock value is compared, so changing it means changing that key as well.
    // The last entry reaches back 60 days, and the ledger accepts just this run's bill numbers in
    // it, so bills of another sequence must lie further back than that.
    const std::pair<QDate, QDate> periods[] = {
        {first.addDays(-31), first.addDays(-1)},   // before every bill
        {first.addDays(-10), first.addDays(20)},   // around the first
        {first.addDays(30), first.addDays(44)},    // inside
        {last.addDays(-15), last.addDays(15)},       // around the last
        {last.addDays(1), last.addDays(30)},         // after every bill
        {first.addDays(-60), QDate(2099, 12, 31)},    // everything since the sequence before
    };

    readBooks();
    // The goods' categories, which their commission rates go by.
    categories.clear();
    for (const Bill &b : bills)
        for (const Line &l : b.lines)
            if (!categories.count(l.hpbh))
                categories[l.hpbh] = GetSQLValue(QStringLiteral("SELECT LbType_Hp FROM Hpdan WHERE Hpbh=:P1"), {db::Variant(l.hpbh)}, QString()).toString();
    // The stock movement summary, per warehouse: balances and movements.
    ExecSQL(QStringLiteral("UPDATE QmDBSetQuery SET Col_Text='2027-04-01=2027-04-30' WHERE DBName='QyStock' AND Col_Field='A.NDate'"));
    // The cast gives null if the name opens a window of another class, and the ASSERT after it
    // then stops the run. The window stays open and is used again below for the goods valued by
    // moving average.
    auto *summary = qobject_cast<TQyStock *>(QmQueryByName(QStringLiteral("QyStock"), nullptr, 6));
    ASSERT_TRUE(summary);
    for (const auto &[from, to] : periods)
        for (const QString &store : kStores) {
            SCOPED_TRACE((QStringLiteral("QyStock ") + store + u' ' + range(from, to)).toStdString());
            // One execution serves the whole inner loop: the filter HP00 has to bring back a row
            // for every goods in kGoods, and each row is then located by its full number. A goods
            // without movements must have its row as well, because a failed Locate stops the run.
            setRow(summary, "A.NDate", range(from, to));
            setRow(summary, "B.Ckbh", store);
            setRow(summary, "Hpdan.Hpbh", QStringLiteral("HP00"));
            summary->QmQueryExp->DoExecute(nullptr);
            TDataSetQm &r = *summary->SqlQmQuery;
            for (const QString &goods : kGoods) {
                SCOPED_TRACE(goods.toStdString());
                ASSERT_TRUE(r.Locate(QStringLiteral("Hpbh"), db::Variant(goods)));
                // stock() takes a day and gives the stock before that day's bills. The opening
                // figure is therefore asked for the first day of the period and the closing one
                // for the day after its last. Quantities may differ by 1e-6, which covers summing
                // doubles; money may differ by half a cent, so an error of one cent fails.
                EXPECT_NEAR(number(r, "S_KCSLBe"), stock(store, goods, from), 1e-6);
                EXPECT_NEAR(number(r, "S_KCSLNOW"), stock(store, goods, to.addDays(1)), 1e-6);
                // Worth what the books had on the day: the value each bill
                // moved there, by the bill's date.
                EXPECT_NEAR(number(r, "S_KCJEBe"), worthOn(store, goods, from), 0.005) << "opening value";
                EXPECT_NEAR(number(r, "S_KCJENow"), worthOn(store, goods, to.addDays(1)), 0.005) << "closing value";
                // Kept under period, warehouse and goods for the goods ledger and the current
                // stock detail, which must show the same values. Both read it with at(), which
                // throws if the combination was not visited here.
                worth[{from, to, store, goods}] = {number(r, "S_KCJEBe"), number(r, "S_KCJENow")};
                // The summary's column of each family's lines (and of its product).
                static const std::map<QString, std::pair<const char *, const char *>> columns = {
                    {QStringLiteral("JH"), {"JH", nullptr}},         {QStringLiteral("JHTH"), {"JHTH", nullptr}},
                    {QStringLiteral("XS"), {"XS", nullptr}},         {QStringLiteral("XSTH"), {"XSTH", nullptr}},
                    {QStringLiteral("DisCard"), {"Discard", nullptr}}, {QStringLiteral("DrawHp"), {"DrawHp", nullptr}},
                    {QStringLiteral("DrawReHp"), {"DrawreHp", nullptr}}, {QStringLiteral("PDMachStock"), {"PDMachStock", nullptr}},
                    {QStringLiteral("PS"), {"POS", nullptr}},        {QStringLiteral("ZZ"), {"ZZDec", "ZZAdd"}},
                    {QStringLiteral("CF"), {"CFAdd", "CFDec"}},      {QStringLiteral("CsMachStock"), {"CsMachStock", nullptr}},
                };
                // Lines are added under the first name of the map above and products under the
                // second: for ZZ the lines leave stock and the product enters it, for CF it is the
                // other way round. ZC is missing from the map because its column depends on the
                // warehouse. Any other family added to kFamilies needs an entry, since at() throws
                // on an unknown table.
                std::map<QString, double> kinds;
                double received = 0;
                for (const Family &f : kFamilies)
                    eachLine(f.table, from, to, [&](const Bill &b, const Line &l) {
                        // A transfer shows up in two warehouses. Five pieces sent from one to
                        // another count 5 under ZCDec where they left, and 5 under ZCAdd where
                        // they go, but the latter just once the line has arrived. Until then the
                        // two warehouses together hold five pieces less.
                        if (l.hpbh == goods && b.is("ZC")) {
                            kinds[QStringLiteral("ZCDec")] += b.store == store ? l.qty : 0;
                            kinds[QStringLiteral("ZCAdd")] += b.to == store && l.arrived ? l.qty : 0;
                        } else if (l.hpbh == goods && b.store == store) {
                            kinds[QLatin1String(columns.at(QLatin1String(f.table)).first)] += l.qty;
                            if (b.is("JH"))
                                received += l.amount();
                        }
                    });
                // The product of a bill is not among its lines, so eachLine() does not bring it.
                // It is booked in the receiving warehouse, b.to, while the lines of the same bill
                // belong to b.store.
                for (const Bill &b : bills)
                    if (b.family->product && b.posted() && b.day >= from && b.day <= to && b.product.hpbh == goods && b.to == store)
                        kinds[QLatin1String(columns.at(QLatin1String(b.family->table)).second)] += b.product.qty;
                // Columns without a movement are compared too: reading a missing key of kinds
                // creates it as 0, so a figure that appears under the wrong kind fails in its own
                // column as well as in the right one.
                for (const char *kind : {"JH", "JHTH", "XS", "XSTH", "ZCDec", "ZCAdd", "Discard", "DrawHp", "DrawreHp", "PDMachStock",
                                         "POS", "ZZAdd", "ZZDec", "CFAdd", "CFDec", "CsMachStock"}) {
                    const QString column = QStringLiteral("S_SL_") + QLatin1String(kind);
                    ASSERT_TRUE(r.FindField(column)) << kind;
                    EXPECT_NEAR(number(r, column.toLatin1().constData()), kinds[QLatin1String(kind)], 1e-6) << kind;
                }
                EXPECT_NEAR(number(r, "J_JEZK_JH"), received, 0.005);
                // The value each kind moved adds up from the opening value
                // to the closing one (a receipt's column is what was paid:
                // its value in the books is what it made up of a shortage
                // besides, which the closing value carries).
                double movedValue = 0;
                // The sign tells whether a column takes value out of the warehouse or brings it
                // in. With an opening value of 100, a cost of sales of 30 and 20 transferred in,
                // the closing value must be 100 - 30 + 20 = 90. J_JELoss_PD is added as it stands,
                // so it carries its own sign.
                for (const auto &[kind, sign] : std::initializer_list<std::pair<const char *, int>>{
                         {"J_JECost_XS", -1}, {"J_JECost_XSTH", 1}, {"J_JECost_Discard", -1}, {"J_JECost_ZCDec", -1},
                         {"J_JECost_ZCAdd", 1}, {"J_JELoss_PD", 1}, {"J_JE_ZZAdd", 1}, {"J_JECost_ZZDec", -1}, {"J_JE_CFAdd", 1},
                         {"J_JECost_CFDec", -1}, {"J_JECost_POS", -1}, {"J_JECost_DrawHp", -1}, {"J_JECost_DrawreHp", 1},
                         {"J_JE_PDMachStock", 1}, {"J_JE_CsMachStock", 1}}) {
                    ASSERT_TRUE(r.FindField(QLatin1String(kind))) << kind;
                    movedValue += sign * number(r, kind);
                }
                // The sum is checked just where the goods had no purchase and no purchase return
                // in the period, because those two have no column in the list above. The margin is
                // 0.02 and not 0.005 since many columns, each rounded for itself, are added up.
                if (kinds[QStringLiteral("JH")] == 0 && kinds[QStringLiteral("JHTH")] == 0)
                    EXPECT_NEAR(number(r, "S_KCJEBe") + movedValue, number(r, "S_KCJENow"), 0.02) << "values add up";
                // Counts have their own family object, kCount, recognised by its address, and
                // their own column, so they are added up apart from the loop over kFamilies. The
                // open count is not posted and adds nothing.
                double counted = 0;
                for (const Bill &b : bills)
                    if (b.family == &kCount && b.posted() && b.store == store && b.day >= from && b.day <= to)
                        for (const Line &l : b.lines)
                            counted += l.hpbh == goods ? l.qty : 0;
                EXPECT_NEAR(number(r, "S_SLLoss_PD"), counted, 1e-6);
                // What the orders of the period ask for there, shown beside
                // the movements: a draft is no order yet, a void one none
                // any more.
                for (const bool sale : {false, true}) {
                    // An order is chosen by its own day, but the warehouse is taken from each of
                    // its lines, so one order can add to the columns of several warehouses.
                    double ordered = 0;
                    for (const Order &o : orders)
                        if (o.sale == sale && o.saved && !o.voided && !o.deleted && o.day >= from && o.day <= to)
                            for (const OrderLine &l : o.lines)
                                ordered += l.hpbh == goods && l.store == store ? l.qty : 0;
                    const char *column = sale ? "S_SL_XSOrder" : "S_SL_JHOrder";
                    ASSERT_TRUE(r.FindField(QLatin1String(column))) << column;
                    EXPECT_NEAR(number(r, column), ordered, 1e-6) << column;
                }
            }
        }

    // The goods the model values itself: its value at the start and the
    // end of each period, and the cost of what left in it by kind, to
    // the cent.
    for (const auto &[from, to] : periods)
        for (const QString &store : kStores) {
            // The same window is filtered to a single goods here. Its values come from costWorth()
            // and the recorded cost steps, not from worthOn(), so the valuation is worked out by
            // the model and not read back from the books.
            SCOPED_TRACE((QStringLiteral("QyStock moving average ") + store + u' ' + range(from, to)).toStdString());
            setRow(summary, "A.NDate", range(from, to));
            setRow(summary, "B.Ckbh", store);
            setRow(summary, "Hpdan.Hpbh", kCostGoods);
            summary->QmQueryExp->DoExecute(nullptr);
            TDataSetQm &r = *summary->SqlQmQuery;
            ASSERT_TRUE(r.Locate(QStringLiteral("Hpbh"), db::Variant(kCostGoods)));
            EXPECT_NEAR(number(r, "S_KCSLBe"), stock(store, kCostGoods, from), 1e-6);
            EXPECT_NEAR(number(r, "S_KCJEBe"), costWorth(store, from), 0.005) << "opening value";
            EXPECT_NEAR(number(r, "S_KCJENow"), costWorth(store, to.addDays(1)), 0.005) << "closing value";
            std::map<QString, double> cost;
            // A step's value is positive when it adds to the stock value and negative when it
            // takes from it, while the columns show positive amounts. A delivery step of -12.50
            // thus counts as 12.50 under J_JECost_XS, and a return or an arriving transfer keeps
            // its sign. Steps without a column have nothing to be compared with and are left out.
            for (const CostStep &c : costSteps)
                if (c.store == store && !c.column.isEmpty() && billOf(c.bill).day >= from && billOf(c.bill).day <= to)
                    cost[c.column] += c.column == QLatin1String("J_JECost_ZCAdd") || c.column == QLatin1String("J_JECost_XSTH") ? c.value
                                                                                                                       : -c.value;
            for (const char *column : {"J_JECost_XS", "J_JECost_XSTH", "J_JECost_Discard", "J_JECost_ZCDec", "J_JECost_ZCAdd"})
                EXPECT_NEAR(number(r, column), cost[QLatin1String(column)], 0.005) << column;
            // A return's margin is over the cost it came back at, not over
            // the line's own cost, which the line never held.
            EXPECT_NEAR(number(r, "J_JEML_XSTH"), number(r, "J_JEZK_XSTH") - cost[QStringLiteral("J_JECost_XSTH")], 0.005);
        }
    correctionsSeen += corrections;

    // The colour/size summary of the colour/size goods: per colour and
    // size its balances and what each family moved of it.
    ExecSQL(QStringLiteral("UPDATE QmDBSetQuery SET Col_Text='2027-04-01=2027-04-30' WHERE DBName='QyStockRag' AND Col_Field='A.NDate'"));
    auto *rag = qobject_cast<TQyStock *>(QmQueryByName(QStringLiteral("QyStockRag"), nullptr, 6));
    ASSERT_TRUE(rag);
    int ragMoves = 0;
    for (const auto &[from, to] : periods)
        for (const QString &store : kStores) {
            SCOPED_TRACE((QStringLiteral("QyStockRag ") + store + u' ' + range(from, to)).toStdString());
            setRow(rag, "A.NDate", range(from, to));
            setRow(rag, "B.Ckbh", store);
            setRow(rag, "Hpdan.Hpbh", kRagGoods);
            rag->QmQueryExp->DoExecute(nullptr);
            TDataSetQm &r = *rag->SqlQmQuery;
            // Filled by adding, so several rows of the window for the same colour and size come
            // together before the comparison.
            std::map<std::pair<QString, QString>, std::map<QString, double>> shown;
            for (r.First(); !r.Eof(); r.Next()) {
                auto &row = shown[{r.GetFieldValue(QStringLiteral("ColorBh")).toString(), r.GetFieldValue(QStringLiteral("SizeBh")).toString()}];
                for (const char *column : {"S_KCSLBe", "S_KCSLNOW", "S_SL_JH", "S_SL_XS", "S_SL_XSTH", "S_SL_ZCDec", "S_SL_ZCAdd", "S_SL_Discard"})
                    row[QLatin1String(column)] += number(r, column);
            }
            for (const auto &[color, size] : {std::pair{"01", "S"}, std::pair{"01", "M"}, std::pair{"02", "M"}}) {
                SCOPED_TRACE(std::string(color) + '/' + size);
                const QString c = QLatin1String(color), z = QLatin1String(size);
                std::map<QString, double> kinds;
                for (const Bill &b : bills)
                    if (b.posted() && b.day >= from && b.day <= to)
                        for (const Line &l : b.lines)
                            for (const auto &[lc, lz, n] : l.rag) {
                                // A line carries a list of colour, size and quantity, so one line
                                // can feed several of the combinations; the parts that belong to
                                // another combination are passed over here.
                                if (lc != c || lz != z)
                                    continue;
                                if (b.is("ZC")) {
                                    kinds[QStringLiteral("S_SL_ZCDec")] += b.store == store ? n : 0;
                                    kinds[QStringLiteral("S_SL_ZCAdd")] += b.to == store ? n : 0;
                                } else if (b.store == store) {
                                    // The column names follow the family's table name, apart from
                                    // DisCard, whose column is spelled Discard. Without the
                                    // exception its quantity would be collected under a key that
                                    // is never compared.
                                    kinds[QStringLiteral("S_SL_") + (b.is("DisCard") ? QStringLiteral("Discard") : QLatin1String(b.family->table))] += n;
                                }
                            }
                // If the window has no row for the combination, this creates an empty one and its
                // figures read as 0. A missing row is accepted where the model expects nothing and
                // fails where it expects stock or movements.
                auto &row = shown[{c, z}];
                EXPECT_NEAR(row[QStringLiteral("S_KCSLBe")], ragStock(store, c, z, from), 1e-6);
                EXPECT_NEAR(row[QStringLiteral("S_KCSLNOW")], ragStock(store, c, z, to.addDays(1)), 1e-6);
                for (const char *column : {"S_SL_JH", "S_SL_XS", "S_SL_XSTH", "S_SL_ZCDec", "S_SL_ZCAdd", "S_SL_Discard"}) {
                    EXPECT_NEAR(row[QLatin1String(column)], kinds[QLatin1String(column)], 1e-6) << column;
                    // Counts the expected figures that are not zero, over all periods and
                    // warehouses, so that the limit after the loops shows there was something to
                    // compare.
                    ragMoves += kinds[QLatin1String(column)] != 0;
                }
            }
        }
    EXPECT_GT(ragMoves, 5) << "colour/size movements to check";

    // The goods ledger of a goods in a warehouse: its opening row, one row
    // per posted line, and the running stock.
    TQmQuery *ledger = open("QyInvenFlow");
    ASSERT_TRUE(ledger);
    for (const auto &[from, to] : periods)
        for (const QString &store : kStores)
            for (const QString &goods : {kGoods[0], kGoods[3]}) {
                SCOPED_TRACE((QStringLiteral("QyInvenFlow ") + store + u' ' + goods + u' ' + range(from, to)).toStdString());
                setRow(ledger, "InvenFlow.Hpbh", goods);
                setRow(ledger, "InvenFlow.Ckbh", store);
                setRow(ledger, "InvenFlow.NDate", range(from, to));
                ledger->QmQueryExp->DoExecute(nullptr);
                TDataSetQm &r = *ledger->SqlQmQuery;
                int rows = 0;
                double opening = 0, net = 0, openingValue = 0, netValue = 0;
                for (r.First(); !r.Eof(); r.Next()) {
                    // Rows of type 0 carry the opening balance and the others are movements. They
                    // are added up apart, because the opening is compared with the stock before
                    // the period and the rest with the bills in it.
                    if (number(r, "BillType") == 0) {
                        opening += number(r, "S_SL");
                        openingValue += number(r, "J_JE");
                    } else {
                        ++rows;
                        net += number(r, "S_SL");
                        netValue += number(r, "J_JE");
                        // The period filter does not know about sequences, so a movement with
                        // another prefix means that foreign bills lie within the dates tested, and
                        // the figures compared after the loop would not belong to this run alone.
                        EXPECT_TRUE(r.GetFieldValue(QStringLiteral("BillNo")).toString().startsWith(prefix));
                    }
                }
                int lines = 0;
                double moves = 0;
                for (const Bill &b : bills)
                    if (b.posted() && b.day >= from && b.day <= to)
                        eachMove(b, [&](const Line &l) {
                            // The product is recognised by its address, so eachMove() has to hand
                            // over the bill's own product and not a copy of it. A copy would be
                            // treated as an ordinary line and looked for in b.store instead of
                            // b.to.
                            const bool here = &l == &b.product ? b.to == store
                                              : b.is("ZC")          ? b.store == store || (b.to == store && l.arrived)
                                                                    : b.store == store;
                            if (l.hpbh == goods && here) {
                                // The ledger has one row for each side of a transfer, so a line
                                // counts once in the warehouse it left and once, after arrival, in
                                // the one it went to. Other moves give one row.
                                lines += b.is("ZC") ? (b.store == store) + (b.to == store && l.arrived) : 1;
                                moves += moved(b, l, store);
                            }
                        });
                EXPECT_NEAR(opening, stock(store, goods, from), 1e-6);
                // Its values are those of the movement summary.
                const auto [valueBefore, valueAfter] = worth.at({from, to, store, goods});
                EXPECT_NEAR(openingValue, valueBefore, 0.005) << "opening value";
                EXPECT_NEAR(openingValue + netValue, valueAfter, 0.005) << "closing value";
                EXPECT_EQ(rows, lines);
                EXPECT_NEAR(net, moves, 1e-6);
            }

    // The service moves no stock: the ledger lists nothing of it.
    for (const QString &store : kStores) {
        // The longest range is taken, so a movement of the service anywhere in the sequence would
        // come up. Opening rows are still allowed, as the check below is on the type of the row
        // and not on an empty result.
        setRow(ledger, "InvenFlow.Hpbh", service);
        setRow(ledger, "InvenFlow.Ckbh", store);
        setRow(ledger, "InvenFlow.NDate", range(first.addDays(-60), QDate(2099, 12, 31)));
        ledger->QmQueryExp->DoExecute(nullptr);
        TDataSetQm &r = *ledger->SqlQmQuery;
        for (r.First(); !r.Eof(); r.Next())
            EXPECT_EQ(number(r, "BillType"), 0) << "the ledger lists a move of " << service.toStdString() << " in " << store.toStdString() << ": "
                                                << r.GetFieldValue(QStringLiteral("BillNo")).toString().toStdString();
    }

    // The sales details and summaries: posted deliveries (no consignment),
    // less posted returns where the summary is net of them.
    TQmQuery *details = open("QyXSMX");
    TQmQuery *plain = open("QyXSHZ");
    TQmQuery *types = open("QyXsSumSaleType");
    TQmQuery *customers = open("QyXsGroupHpTypeSum");
    ASSERT_TRUE(details && plain && types && customers);
    for (const auto &[from, to] : periods) {
        SCOPED_TRACE((QStringLiteral("sales ") + range(from, to)).toStdString());
        // The windows differ in how they treat returns. For a goods with 10 sold and 3 returned,
        // QyXSMX and QyXSHZ must show 10, while QyXsSumSaleType must show 7; the customer summary
        // is net as well.
        std::map<QString, double> soldQty, soldAmount, netQty, netAmount, byCustomerQty, byCustomerAmount;
        for (const char *table : {"XS", "XSTH"})
            eachLine(table, from, to, [&](const Bill &b, const Line &l) {
                if (b.consignment)
                    return;
                const double sign = b.is("XS") ? 1 : -1;
                if (b.is("XS")) {
                    soldQty[l.hpbh] += l.qty;
                    soldAmount[l.hpbh] += l.amount();
                }
                netQty[l.hpbh] += sign * l.qty;
                netAmount[l.hpbh] += sign * l.amount();
                byCustomerQty[b.partner] += sign * l.qty;
                byCustomerAmount[b.partner] += sign * l.amount();
            });
        setRow(details, "XSAll.NDate", range(from, to));
        details->QmQueryExp->DoExecute(nullptr);
        std::map<QString, double> shownQty, shownAmount;
        TDataSetQm &d = *details->SqlQmQuery;
        // The details have a row per line, so they are added up by goods first. The two summaries
        // compared with them already have one row per goods and are read by Locate.
        for (d.First(); !d.Eof(); d.Next()) {
            shownQty[d.GetFieldValue(QStringLiteral("Hpbh")).toString()] += number(d, "S_SL");
            shownAmount[d.GetFieldValue(QStringLiteral("Hpbh")).toString()] += number(d, "J_JEHS");
        }
        setRow(plain, "XSAll.NDate", range(from, to));
        plain->QmQueryExp->DoExecute(nullptr);
        setRow(types, "XSAll.NDate", range(from, to));
        types->QmQueryExp->DoExecute(nullptr);
        for (const QString &goods : kGoods) {
            SCOPED_TRACE(goods.toStdString());
            EXPECT_NEAR(shownQty[goods], soldQty[goods], 1e-6) << "QyXSMX";
            EXPECT_NEAR(shownAmount[goods], soldAmount[goods], 0.005) << "QyXSMX";
            TDataSetQm &p = *plain->SqlQmQuery;
            // A goods without sales in the period may be missing from the summary. That is read as
            // 0, which passes just when the model expects nothing either.
            const bool inPlain = p.Locate(QStringLiteral("Hpbh"), db::Variant(goods));
            EXPECT_NEAR(inPlain ? number(p, "S_SL") : 0, soldQty[goods], 1e-6) << "QyXSHZ";
            EXPECT_NEAR(inPlain ? number(p, "J_JEHS") : 0, soldAmount[goods], 0.005) << "QyXSHZ";
            TDataSetQm &t = *types->SqlQmQuery;
            const bool inTypes = t.Locate(QStringLiteral("Hpbh"), db::Variant(goods));
            EXPECT_NEAR(inTypes ? number(t, "S_SL") : 0, netQty[goods], 1e-6) << "QyXsSumSaleType";
            EXPECT_NEAR(inTypes ? number(t, "J_JE") : 0, netAmount[goods], 0.005) << "QyXsSumSaleType";
        }
        setRow(customers, "XsAllDetail.NDate", range(from, to));
        customers->QmQueryExp->DoExecute(nullptr);
        for (const QString &k : kCustomers) {
            TDataSetQm &c = *customers->SqlQmQuery;
            const bool in = c.Locate(QStringLiteral("itembh"), db::Variant(k));
            EXPECT_NEAR(in ? number(c, "s_sl") : 0, byCustomerQty[k], 1e-6) << "QyXsGroupHpTypeSum " << k.toStdString();
            EXPECT_NEAR(in ? number(c, "j_jehs") : 0, byCustomerAmount[k], 0.005) << "QyXsGroupHpTypeSum " << k.toStdString();
        }
    }

    // The sales by goods category, by customer category and by day: the
    // same posted sales, net of the posted returns, whatever they group
    // by (a goods without a category in a row of its own), and by goods
    // category the stock held beside them.
    TQmQuery *byGoodsType = open("QyXSSumLbtypehp");
    TQmQuery *byCustomerType = open("QyXSSUMLbTypeKh");
    TQmQuery *byDay = open("QyXsGroupHpTypeByNDateSum");
    ASSERT_TRUE(byGoodsType && byCustomerType && byDay);
    double heldNow = 0;
    {
        // A set is used because the same warehouse and goods can come from the base stock, from
        // the fixed lists and from the bills; counted twice, its stock would double in the total.
        // The base stock brings in pairs that this sequence never touched but the window still
        // includes.
        std::set<std::pair<QString, QString>> keys;
        for (const auto &[key, q] : baseStock)
            keys.insert(key);
        for (const QString &store : kStores)
            for (const QString &goods : kGoods)
                keys.insert({store, goods});
        // Every goods a bill moved, where it has no stock row before.
        for (const Bill &b : bills)
            eachMove(b, [&](const Line &l) {
                for (const QString &store : kStores)
                    keys.insert({store, l.hpbh});
            });
        for (const auto &[store, goods] : keys)
            heldNow += stock(store, goods, QDate(2099, 1, 1));
    }
    int untypedRows = 0, dayRows = 0;
    for (const auto &[from, to] : periods) {
        SCOPED_TRACE((QStringLiteral("sales by kind ") + range(from, to)).toStdString());
        double soldQty = 0, soldAmount = 0, backQty = 0, backAmount = 0, untypedQty = 0, untypedAmount = 0;
        std::map<QString, std::pair<double, double>> daily;
        for (const char *table : {"XS", "XSTH"})
            eachLine(table, from, to, [&](const Bill &b, const Line &l) {
                if (b.consignment)
                    return;
                const double sign = b.is("XS") ? 1 : -1;
                (b.is("XS") ? soldQty : backQty) += l.qty;
                (b.is("XS") ? soldAmount : backAmount) += l.amount();
                // The entry for the day is made even when sales and returns cancel out. The window
                // must then list that day with 0, because the number of its rows is compared with
                // the number of entries.
                daily[b.day.toString(Qt::ISODate)].first += sign * l.qty;
                daily[b.day.toString(Qt::ISODate)].second += sign * l.amount();
                if (l.hpbh == kUntyped || l.hpbh == service) {  // neither has a category
                    untypedQty += sign * l.qty;
                    untypedAmount += sign * l.amount();
                }
            });
        // Adds a column over all rows of the window, so totals can be compared whatever the window
        // groups by. It leaves the cursor at the end, so a row that is needed afterwards has to be
        // located again.
        const auto total = [](TQmQuery *q, const char *column) {
            double sum = 0;
            TDataSetQm &r = *q->SqlQmQuery;
            for (r.First(); !r.Eof(); r.Next())
                sum += number(r, column);
            return sum;
        };
        setRow(byGoodsType, "XSALL.NDate", range(from, to));
        byGoodsType->QmQueryExp->DoExecute(nullptr);
        EXPECT_NEAR(total(byGoodsType, "S_SLXS"), soldQty, 1e-6);
        EXPECT_NEAR(total(byGoodsType, "J_JEHSXS"), soldAmount, 0.005);
        EXPECT_NEAR(total(byGoodsType, "S_SLTH"), backQty, 1e-6);
        EXPECT_NEAR(total(byGoodsType, "J_JEHSTH"), backAmount, 0.005);
        EXPECT_NEAR(total(byGoodsType, "S_SL"), soldQty - backQty, 1e-6);
        EXPECT_NEAR(total(byGoodsType, "J_JEHS"), soldAmount - backAmount, 0.005);
        // The stock shown beside the sales is today's and does not follow the period, so the same
        // total is expected in each round.
        EXPECT_NEAR(total(byGoodsType, "S_KCSL"), heldNow, 1e-6);
        TDataSetQm &g = *byGoodsType->SqlQmQuery;
        const bool untyped = g.Locate(QStringLiteral("LbType_Hp"), db::Variant(QString()));
        untypedRows += untyped && untypedQty != 0 ? 1 : 0;
        EXPECT_NEAR(untyped ? number(g, "S_SL") : 0, untypedQty, 1e-6) << "the goods without a category";
        EXPECT_NEAR(untyped ? number(g, "J_JEHS") : 0, untypedAmount, 0.005) << "the goods without a category";

        setRow(byCustomerType, "XSALL.NDate", range(from, to));
        byCustomerType->QmQueryExp->DoExecute(nullptr);
        EXPECT_NEAR(total(byCustomerType, "S_SL"), soldQty - backQty, 1e-6) << "QyXSSUMLbTypeKh";
        EXPECT_NEAR(total(byCustomerType, "J_JEHS"), soldAmount - backAmount, 0.005) << "QyXSSUMLbTypeKh";

        setRow(byDay, "XsAllDetail.NDate", range(from, to));
        byDay->QmQueryExp->DoExecute(nullptr);
        TDataSetQm &d = *byDay->SqlQmQuery;
        int days = 0;
        for (d.First(); !d.Eof(); d.Next()) {
            // Cut to the first ten characters, the date without a time, so that it matches the
            // keys of daily, which are made from plain dates.
            const QString day = d.GetFieldValue(QStringLiteral("NDate")).toString().left(10);
            ++days;
            EXPECT_NEAR(number(d, "s_sl"), daily[day].first, 1e-6) << "by day " << day.toStdString();
            EXPECT_NEAR(number(d, "j_jehs"), daily[day].second, 0.005) << "by day " << day.toStdString();
        }
        EXPECT_EQ(days, int(daily.size())) << "a row for each day with sales";
        dayRows += days;
    }
    EXPECT_GT(untypedRows, 0) << "the goods without a category is sold in some period";
    EXPECT_GT(dayRows, 3) << "days with sales to check";

    // The sales by period: each goods' posted sales net of the posted
    // returns over the range, and in each column its day (over a longer
    // range its month, from the range's first day) had.
    TQmQuery *byPeriod = open("QyXSSUMDays");
    ASSERT_TRUE(byPeriod);
    int periodCells = 0;
    for (const auto &[from, to] : periods) {
        // The window has 31 columns, and a difference of 30 days between the ends makes exactly 31
        // days. The period from first - 10 to first + 20 still fits day by day; of the periods
        // listed, just the last one, reaching to 2099, is summed by month.
        const bool daily = from.daysTo(to) <= 30;
        SCOPED_TRACE((QStringLiteral("QyXSSUMDays ") + range(from, to)).toStdString());
        setRow(byPeriod, "XSALL.NDate", range(from, to));
        setRow(byPeriod, "SumType", daily ? QStringLiteral("按天") : QStringLiteral("按月"), daily ? QStringLiteral("1") : QStringLiteral("31"));
        setRow(byPeriod, "ViewType", QStringLiteral("数量和金额"), QStringLiteral("0"));
        byPeriod->QmQueryExp->DoExecute(nullptr);
        std::map<QString, std::pair<double, double>> whole;
        std::map<std::pair<QString, int>, std::pair<double, double>> cells;
        for (const char *table : {"XS", "XSTH"})
            eachLine(table, from, to, [&](const Bill &b, const Line &l) {
                if (b.consignment)
                    return;
                const double sign = b.is("XS") ? 1 : -1;
                whole[l.hpbh].first += sign * l.qty;
                whole[l.hpbh].second += sign * l.amount();
                // A month's column runs to the same day of the next
                // month as its own first day.
                int column = 1;
                // Columns count from 1. By day, a sale on the first day goes to column 1 and one
                // four days later to column 5. By month, a sale exactly one month after the first
                // day already belongs to column 2, because the comparison includes the boundary
                // day.
                if (daily)
                    column += int(from.daysTo(b.day));
                else
                    for (QDate next = from.addMonths(1); next <= b.day; next = next.addMonths(1))
                        ++column;
                // A sale beyond the 31st column still counts in the row's total, which was added
                // above, but has no column to appear in.
                if (column <= 31) {
                    cells[{l.hpbh, column}].first += sign * l.qty;
                    cells[{l.hpbh, column}].second += sign * l.amount();
                }
            });
        TDataSetQm &r = *byPeriod->SqlQmQuery;
        int rows = 0;
        for (r.First(); !r.Eof(); r.Next()) {
            const QString goods = r.GetFieldValue(QStringLiteral("Hpbh")).toString();
            SCOPED_TRACE(goods.toStdString());
            ++rows;
            EXPECT_NEAR(number(r, "S_SL"), whole[goods].first, 1e-6);
            EXPECT_NEAR(number(r, "J_JEHS"), whole[goods].second, 0.005);
            for (int n = 1; n <= 31; ++n) {
                // The column names end in two digits, so day 7 is read from S_SL07 and J_JEHS07.
                const QString nn = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
                const auto cell = cells.count({goods, n}) ? cells.at({goods, n}) : std::pair{0.0, 0.0};
                EXPECT_NEAR(number(r, ("S_SL" + nn).toLatin1().constData()), cell.first, 1e-6) << "column " << n;
                EXPECT_NEAR(number(r, ("J_JEHS" + nn).toLatin1().constData()), cell.second, 0.005) << "column " << n;
                periodCells += cell.first != 0;
            }
        }
        // A goods whose sales and returns cancel out still has an entry in whole, so a row with 0
        // is expected for it.
        EXPECT_EQ(rows, int(whole.size())) << "a row for each goods sold or returned";
    }
    EXPECT_GT(periodCells, 5) << "period columns with sales to check";

    // The commission summary by salesman: what the posted receipts of a
    // period brought in on each salesman's posted deliveries.
    TQmQuery *bySalesman = open("QYXSTCRateSUM1");
    ASSERT_TRUE(bySalesman);
    std::set<QString> salesmenShown;
    for (const auto &[from, to] : periods) {
        SCOPED_TRACE((QStringLiteral("QYXSTCRateSUM1 ") + range(from, to)).toStdString());
        setRow(bySalesman, "xssk.NDate", range(from, to));
        bySalesman->QmQueryExp->DoExecute(nullptr);
        // The commission of a salesman adds up the shares of his lines at
        // their rates before it is rounded to the cent.
        std::map<QString, double> received, earned;
        // The day of the receipt decides the period, not the day of the sale, so a delivery from
        // before the period counts when it is paid within it. A receipt whose bill is no longer
        // posted, or was a consignment, brings no commission.
        for (const Receipt &p : receipts) {
            if (p.table != QLatin1String("XSSK") || !p.posted() || p.day < from || p.day > to)
                continue;
            const auto sale = std::find_if(bills.begin(), bills.end(), [&](const Bill &b) { return b.guid == p.settles; });
            if (sale == bills.end() || !sale->posted() || sale->consignment)
                continue;
            // What the receipt let off is not included; both the received amount and the
            // commission go by p.amount alone.
            received[sale->salesman] += p.amount;
            double total = 0;
            for (const Line &l : sale->lines)
                total += l.amount();
            // A receipt is spread over the lines by their share of the bill. For 60 received on
            // lines of 80 and 40 with rates of 5 and 10 percent, the shares are 40 and 20 and the
            // commission 2 + 2 = 4. The last argument of rateOf() says whether the money came by
            // the due day, or by the day of the sale if there is no valid due day. A bill with a
            // total of 0 earns nothing, which also avoids dividing by it.
            for (const Line &l : sale->lines)
                earned[sale->salesman] += (money(total) == 0 ? 0 : p.amount * l.amount() / money(total))
                                          * rateOf(l.hpbh, l.zk, p.day <= (sale->due.isValid() ? sale->due : sale->day)) / 100;
        }
        TDataSetQm &r = *bySalesman->SqlQmQuery;
        for (const QString &salesman : kSalesmen + commissionSalesmen) {
            const bool in = r.Locate(QStringLiteral("Ywbh"), db::Variant(salesman));
            if (in && received[salesman] != 0)
                salesmenShown.insert(salesman);
            EXPECT_NEAR(in ? number(r, "J_FKJE") : 0, received[salesman], 0.005) << salesman.toStdString();
            EXPECT_NEAR(in ? number(r, "J_TcJE") : 0, money(earned[salesman]), 0.005) << salesman.toStdString();
        }
    }
    EXPECT_FALSE(salesmenShown.empty()) << "salesmen with receipts to check";

    // The statements: the opening row holds what was owed before the period,
    // the increases what posted sales (receipts) added, the last running
    // balance what was owed at its end.
    const struct {
        const char *dataSet, *flow;
        const QStringList &partners;
        std::vector<const char *> adds;
    } statements[] = {{"QYKHYSKFLOW", "KhyskFlow", allCustomers, {"XS", "XSAdj"}},
                      {"QYGYSYFKFLOW", "GysFkFlow", allSuppliers, {"JH", "JHAdj", "CsMachStock"}}};
    // The partner lists are held by reference to allCustomers and allSuppliers, not to the fixed
    // lists, so whatever the sequence has put into them is checked too.
    for (const auto &s : statements) {
        TQmQuery *q = open(s.dataSet);
        ASSERT_TRUE(q);
        const QString flow = QLatin1String(s.flow);
        for (const auto &[from, to] : periods)
            for (const QString &partner : s.partners) {
                SCOPED_TRACE((QLatin1String(s.dataSet) + u' ' + partner + u' ' + range(from, to)).toStdString());
                setRow(q, (flow + QStringLiteral(".ItemBh")).toLatin1().constData(), partner);
                setRow(q, (flow + QStringLiteral(".NDate")).toLatin1().constData(), range(from, to));
                q->QmQueryExp->DoExecute(nullptr);
                TDataSetQm &r = *q->SqlQmQuery;
                double opening = 0, added = 0, closing = 0;
                bool any = false;
                QDateTime previous;
                for (r.First(); !r.Eof(); r.Next()) {
                    // The rows run in the order of their days, an opening
                    // item of the period among them, so that each running
                    // balance is what was owed after that day's row.
                    if (const db::Variant day = r.GetFieldValue(QStringLiteral("NDate")); !day.isNull()) {
                        EXPECT_GE(day.toQDateTime(), previous) << "rows in the order of their days";
                        previous = day.toQDateTime();
                    }
                    // The opening row has no date; an opening item of the
                    // period (of kind 0 too) has its own.
                    if (number(r, "BillType") == 0 && r.GetFieldValue(QStringLiteral("NDate")).isNull())
                        opening += number(r, "J_JEHSSUM");
                    else
                        added += number(r, "J_jeAdd");
                    // Overwritten on each row, so after the loop it holds the balance of the last
                    // one. That is the closing balance just because the rows come in date order,
                    // as checked above.
                    closing = number(r, "J_DueSUM");
                    any = true;
                }
                // Receipts and returns are left out here: they lower the balance and are covered
                // by the closing figure. Opening items dated within the period count as additions,
                // while earlier ones are already part of the opening balance.
                double expectAdded = 0;
                for (const char *table : s.adds)
                    eachLine(table, from, to, [&](const Bill &b, const Line &l) {
                        if (b.partner == partner && !b.consignment)
                            expectAdded += l.amount();
                    });
                for (const Opening &o : openings)
                    if (o.partner == partner && o.day >= from && o.day <= to)
                        expectAdded += o.amount;
                EXPECT_NEAR(opening, due(partner, from), 0.005);
                EXPECT_NEAR(added, expectAdded, 0.005);
                // Without rows there is no running balance to read, so the closing figure is
                // skipped. The opening and added sums are still compared, and an empty window
                // passes just if the model expects 0 for both.
                if (any)
                    EXPECT_NEAR(closing, due(partner, to.addDays(1)), 0.005);
            }
    }

    // The balances of every partner over a period: at its start, what
    // the period added, at its end, and what is still open of the items
    // dated before its end by their age at its end (the open part of an
    // item is what its receipts have not settled, whenever they came).
    const struct {
        const char *dataSet, *flow;
        const QStringList &partners;
        const char *sale, *ret, *adjust, *more;
    } balances[] = {{"QyKhYskSum", "KhyskFlow", allCustomers, "XS", "XSTH", "XSAdj", "XS"},
                    {"QyGysYfkSum", "GysFkFlow", allSuppliers, "JH", "JHTH", "JHAdj", "CsMachStock"}};
    // Customers have no fourth kind of bill, so their entry names XS a second time. The names are
    // joined by "or" when the bills are chosen, so the repetition does not count a sale twice.
    for (const auto &s : balances) {
        TQmQuery *q = open(s.dataSet);
        ASSERT_TRUE(q);
        for (const auto &[from, to] : periods) {
            SCOPED_TRACE((QLatin1String(s.dataSet) + u' ' + range(from, to)).toStdString());
            setRow(q, (QLatin1String(s.flow) + QStringLiteral(".NDate")).toLatin1().constData(), range(from, to));
            q->QmQueryExp->DoExecute(nullptr);
            TDataSetQm &r = *q->SqlQmQuery;
            for (const QString &partner : s.partners) {
                SCOPED_TRACE(partner.toStdString());
                // A partner with nothing to show has no row.
                const bool in = r.Locate(QStringLiteral("ItemBh"), db::Variant(partner));
                const auto shown = [&](const char *column) { return in ? number(r, column) : 0.0; };
                double added = 0;
                std::array<double, 4> aged{};
                for (const Bill &b : bills) {
                    if (!b.posted() || b.partner != partner || b.consignment || !(b.is(s.sale) || b.is(s.adjust) || b.is(s.ret) || b.is(s.more)))
                        continue;
                    double total = 0;
                    for (const Line &l : b.lines)
                        total += l.amount();
                    // A return becomes a negative item in the age bands but is kept out of the
                    // additions, because the window shows returns in a column of their own.
                    if (b.is(s.ret))
                        total = -total;  // owed less: an item of its own, below zero
                    else if (b.day >= from && b.day <= to)
                        added += total;
                    if (b.day > to)
                        continue;
                    // What was paid while saving is taken off the open part first, then the amount
                    // and the discount of each posted receipt that settles this bill. A bill of
                    // 100 with 30 paid on save and a receipt of 50 with 5 let off stays open with
                    // 15.
                    total -= paidOnSave(b);
                    for (const Receipt &p : receipts)
                        if (p.posted() && p.settles == b.guid)
                            total -= p.amount + p.discount;
                    // The age is counted to the day after the period, so a bill of the last day is
                    // 1 day old. One dated 29 days before the end is 30 days old and falls in the
                    // first band; one day earlier makes it 31 and moves it to the second.
                    const qint64 age = b.day.daysTo(to.addDays(1));
                    aged[age <= 30 ? 0 : age <= 60 ? 1 : age <= 90 ? 2 : 3] += total;
                }
                for (const Opening &o : openings) {
                    if (o.partner != partner)
                        continue;
                    if (o.day >= from && o.day <= to)
                        added += o.amount;
                    const qint64 age = o.day.daysTo(to.addDays(1));
                    // Opening items go into the bands with their full amount, since no receipt is
                    // taken off them here.
                    if (o.day <= to)
                        aged[age <= 30 ? 0 : age <= 60 ? 1 : age <= 90 ? 2 : 3] += o.amount;
                }
                // What the period took off: the posted receipts (payments)
                // of its days, what they let off, and the posted returns.
                double received = 0, returned = 0, letOff = 0;
                for (const Receipt &p : receipts)
                    if (p.posted() && p.partner == partner && p.day >= from && p.day <= to) {
                        received += p.amount;
                        letOff += p.discount;
                    }
                for (const Bill &b : bills)
                    if (b.posted() && b.partner == partner && b.is(s.ret) && b.day >= from && b.day <= to)
                        for (const Line &l : b.lines)
                            returned += l.amount();
                // Money paid while saving has no receipt of its own in the model, so it is added
                // to the received amount on the day of its bill. Leaving it out would make the
                // received column exceed the expected sum by exactly these payments.
                for (const Bill &b : bills)
                    if (b.posted() && !b.consignment && b.partner == partner && b.day >= from && b.day <= to)
                        received += paidOnSave(b);
                EXPECT_NEAR(shown("J_DueBegin"), due(partner, from), 0.005);
                EXPECT_NEAR(shown("J_jeAdd"), added, 0.005);
                EXPECT_NEAR(shown("J_jeSk"), received, 0.005) << "received";
                EXPECT_NEAR(shown("J_jeTh"), returned, 0.005) << "returned";
                // The amount let off is not part of this column; it is compared by itself in
                // j_fklos. The balance at the end covers them together.
                EXPECT_NEAR(shown("j_jedec"), received + returned, 0.005) << "taken off";
                EXPECT_NEAR(shown("j_fklos"), letOff, 0.005) << "let off";
                EXPECT_NEAR(shown("J_DueNow"), due(partner, to.addDays(1)), 0.005);
                const char *bands[] = {"J_JEHSSUM030", "J_JEHSSUM060", "J_JEHSSUM090", "J_JEHSSUM999"};
                // aged holds just the items of this sequence, while the window shows everything a
                // partner still has open. agedBefore() supplies the remainder of each band.
                for (int i = 0; i < 4; ++i)
                    EXPECT_NEAR(shown(bands[i]), aged[size_t(i)] + agedBefore(s.sale, partner, to, i), 0.005) << bands[i];
            }
        }
    }

    // The purchase details and the recent sales and purchases of a goods:
    // the posted lines of the receipts and deliveries (no consignment).
    TQmQuery *purchases = open("QyJHMX");
    ASSERT_TRUE(purchases);
    // Reads the stored SQL text of a data set, so that it can be run directly without opening a
    // window for it.
    const auto history = [](const char *dataSet) {
        return GetSQLValue(QStringLiteral("SELECT DBSQL FROM QmDBSetInfo WHERE DbName=:P1"), {db::Variant(QLatin1String(dataSet))}, QString())
            .toString();
    };
    for (const auto &[from, to] : periods) {
        SCOPED_TRACE((QStringLiteral("purchases ") + range(from, to)).toStdString());
        setRow(purchases, "JHAll.NDate", range(from, to));
        purchases->QmQueryExp->DoExecute(nullptr);
        std::map<QString, double> shownQty, shownAmount, boughtQty, boughtAmount;
        TDataSetQm &d = *purchases->SqlQmQuery;
        for (d.First(); !d.Eof(); d.Next()) {
            shownQty[d.GetFieldValue(QStringLiteral("Hpbh")).toString()] += number(d, "S_SL");
            shownAmount[d.GetFieldValue(QStringLiteral("Hpbh")).toString()] += number(d, "J_JEHS");
        }
        eachLine("JH", from, to, [&](const Bill &, const Line &l) {
            boughtQty[l.hpbh] += l.qty;
            boughtAmount[l.hpbh] += l.amount();
        });
        for (const QString &goods : kGoods) {
            EXPECT_NEAR(shownQty[goods], boughtQty[goods], 1e-6) << "QyJHMX " << goods.toStdString();
            EXPECT_NEAR(shownAmount[goods], boughtAmount[goods], 0.005) << "QyJHMX " << goods.toStdString();
        }
    }
    for (const auto &[dataSet, table] : {std::pair{"ViewHistoryXS", "XS"}, std::pair{"ViewHistoryXS2", "XS"},
                                         std::pair{"ViewHistoryJH", "JH"}, std::pair{"ViewHistoryJH2", "JH"}}) {
        TDataSetQm rows(nullptr, QStringLiteral("History"));
        rows.SQLGet(history(dataSet));
        std::map<QString, double> shown, model;
        // These queries are run without a period, so they also return bills from outside the
        // sequence. The prefix keeps those out, and the model is asked over a range wide enough to
        // take in the whole sequence.
        for (rows.First(); !rows.Eof(); rows.Next())
            if (rows.GetFieldValue(QStringLiteral("BillNo")).toString().startsWith(prefix))
                shown[rows.GetFieldValue(QStringLiteral("Hpbh")).toString()] += number(rows, "S_SL");
        eachLine(table, QDate(2000, 1, 1), QDate(2099, 1, 1), [&](const Bill &b, const Line &l) {
            if (!b.consignment)
                model[l.hpbh] += l.qty;
        });
        for (const QString &goods : kGoods)
            EXPECT_NEAR(shown[goods], model[goods], 1e-6) << dataSet << ' ' << goods.toStdString();
    }

    // The quick warnings of a day count the day's posted deliveries (no
    // consignment) and receipts, as the lists they open show them.
    int hinted = 0;
    for (int d = 0; d < kDays; ++d) {
        const QDate day = first.addDays(d);
        TDataSetQm hint;
        OpenSQL(QStringLiteral("Execute  QmGetWarnHint ") + quoted(day.toString(Qt::ISODate)), &hint);
        for (const auto &[kind, table] : {std::pair{5001, "XS"}, std::pair{5002, "JH"}}) {
            // The warning counts all bills of a day and knows no prefix. Its number can be
            // compared with the model just if nobody else has bills on that day, so this is made
            // certain first. The range ends before the next day, so bills with a time of day are
            // included.
            const int before = int(GetSQLValue(QStringLiteral("SELECT count(*) FROM %1 WHERE NDate >= :P1 AND NDate < :P2 AND BillNo NOT LIKE :P3")
                                                   .arg(QLatin1String(table)),
                                               {db::Variant(day.toString(Qt::ISODate)), db::Variant(day.addDays(1).toString(Qt::ISODate)),
                                                db::Variant(prefix + u'%')},
                                               QString())
                                       .toInt());
            ASSERT_EQ(before, 0) << "no earlier bill on the day";
            const auto expected = std::count_if(bills.begin(), bills.end(),
                                                [&](const Bill &b) { return b.is(table) && b.posted() && !b.consignment && b.day == day; });
            // Added up over the days so that the limit after the loop shows that the counts
            // compared were not all zero.
            hinted += int(expected);
            ASSERT_TRUE(hint.Locate(QStringLiteral("dbType"), db::Variant(kind)));
            EXPECT_EQ(hint.GetFieldValue(QStringLiteral("nCount")).toInt(), expected) << kind << ' ' << day.toString(Qt::ISODate).toStdString();
        }
    }
    EXPECT_GT(hinted, 5) << "the warnings have posted bills to count";

    // The current stock detail: what every posted bill left in each warehouse.
    TQmQuery *onHand = open("vInventoryMx");
    ASSERT_TRUE(onHand);
    onHand->QmQueryExp->DoExecute(nullptr);
    // The rows are added up by warehouse and goods, because a pair may have more than one row in
    // the detail. A pair without a row reads as 0.
    std::map<std::pair<QString, QString>, double> held, heldValue;
    TDataSetQm &h = *onHand->SqlQmQuery;
    for (h.First(); !h.Eof(); h.Next()) {
        const std::pair key{h.GetFieldValue(QStringLiteral("Ckbh")).toString(), h.GetFieldValue(QStringLiteral("Hpbh")).toString()};
        held[key] += number(h, "S_KCSL");
        heldValue[key] += number(h, "J_KCJE");
    }
    for (const QString &store : kStores)
        for (const QString &goods : kGoods) {
            const double shown = held[{store, goods}];
            EXPECT_NEAR(shown, stock(store, goods, QDate(2099, 1, 1)), 1e-6) << "vInventoryMx " << store.toStdString() << ' ' << goods.toStdString();
            // Worth what the movement summary closes on after every bill.
            const double closed = worth.at({last.addDays(1), last.addDays(30), store, goods}).second;
            // The extra parentheses are needed: the comma inside the braces would otherwise split
            // the macro's argument in two.
            EXPECT_NEAR((heldValue[{store, goods}]), closed, 0.005)
                << "vInventoryMx value " << store.toStdString() << ' ' << goods.toStdString();
        }
    for (const QString &store : kStores)
        EXPECT_NEAR((heldValue[{store, kCostGoods}]), costRows[store].value, 0.005) << "vInventoryMx moving average " << store.toStdString();

    // The batches below the current stock detail: what the posted bills
    // left of each batch in each warehouse; and the serial numbers'
    // movements as the serial window finds them, by bill.
    // (A window that shows them, opened anew.)
    delete onHand;
    // The option data set has to be open before the option is set. The option itself comes before
    // the window is opened, since a window already open does not gain the batch list; the ASSERT
    // on SQLScpc confirms that the new one has it.
    if (TDataSetQm *options = SysDataSet(QStringLiteral("SqlAccountOption")); options && !options->Active())
        options->Open();
    SetOption(QStringLiteral("UseScpc"), QStringLiteral("1"));
    auto *byBatch = qobject_cast<TQyInventoryMx *>(QmQueryByName(QStringLiteral("vInventoryMx"), nullptr, 6));
    ASSERT_TRUE(byBatch && byBatch->SQLScpc);
    byBatch->QmQueryExp->DoExecute(nullptr);
    for (const QString &store : kStores) {
        SCOPED_TRACE(("batches " + store).toStdString());
        TDataSetQm &m = *byBatch->SqlQmQuery;
        // The batch list follows the current row of the main list, so the goods has to be located
        // before the batches are read.
        ASSERT_TRUE(m.Locate(QStringLiteral("Ckbh;Hpbh"), {db::Variant(store), db::Variant(kBatchGoods)}));
        EXPECT_NEAR(number(m, "S_KCSL"), stock(store, kBatchGoods, QDate(2099, 1, 1)), 1e-6);
        std::map<QString, double> shown;
        TDataSetQm &batches = *byBatch->SQLScpc;
        ASSERT_TRUE(batches.Active());
        for (batches.First(); !batches.Eof(); batches.Next())
            shown[batches.GetFieldValue(QStringLiteral("Scpc")).toString()] += number(batches, "S_KCSL");
        for (const QString &batch : kBatches)
            EXPECT_NEAR(shown[batch], batchStock(store, batch), 1e-6) << batch.toStdString();
        // Moving the main list to the serial goods also moves the batch list below it, so this
        // comes after the batches have been compared. A warehouse without such a row counts as
        // holding none.
        const bool serials = m.Locate(QStringLiteral("Ckbh;Hpbh"), {db::Variant(store), db::Variant(kSerialGoods)});
        EXPECT_NEAR(serials ? number(m, "S_KCSL") : 0, stock(store, kSerialGoods, QDate(2099, 1, 1)), 1e-6) << "serial goods";
    }
    auto *serialWindow = QmApplication->OpenForm<TQyHpSerial>(QStringLiteral("QyHpSerial"), 0, false);
    ASSERT_TRUE(serialWindow && serialWindow->SqlQuery->Active());
    serialWindow->DBEditSearch->setText(QStringLiteral("SN"));
    serialWindow->QmLabelSearch1->DoExecute(serialWindow->QmLabelSearch1);
    // Per serial number and bill: the rows, and what they moved (+1 in,
    // -1 out, 0 a transfer).
    std::map<std::pair<QString, QString>, std::pair<int, double>> serialMoves, modelMoves;
    TDataSetQm &found = *serialWindow->SqlQuery;
    // The search text finds serial numbers of other sequences as well, so only rows with this
    // run's bill numbers are collected.
    for (found.First(); !found.Eof(); found.Next())
        if (const QString no = found.GetFieldValue(QStringLiteral("BillNo")).toString(); no.startsWith(prefix)) {
            auto &[rows, net] = serialMoves[{found.GetFieldValue(QStringLiteral("Barcode1")).toString(), no}];
            ++rows;
            net += number(found, "S_SL");
        }
    for (const Bill &b : bills)
        if (b.posted())
            for (const Line &l : b.lines)
                for (const QString &serial : l.serials) {
                    // Each serial number of a posted line gives one row, also on a transfer, where
                    // leaving one warehouse and entering the other cancel out to 0. On other bills
                    // the family's stock sign tells the direction.
                    auto &[rows, net] = modelMoves[{serial, b.no}];
                    ++rows;
                    net += b.is("ZC") ? 0 : b.family->stock;
                }
    EXPECT_GT(modelMoves.size(), 10u) << "serial movements to check";
    // The maps are compared whole, so a serial number or bill found on just one side fails too.
    // Exact comparison of the doubles works because they are sums of whole steps.
    EXPECT_EQ(serialMoves, modelMoves);

    // The document centre lists every bill there is once with its state,
    // drafts and void ones among them (under "作废单" the void ones alone); a
    // deleted bill is gone.
    auto *centre = qobject_cast<TBillCenter *>(QmQueryByName(QStringLiteral("BillCenter"), nullptr, 6));
    ASSERT_TRUE(centre);
    for (const bool voids : {false, true}) {  // "<全部>", then "作废单"
        centre->DBComboBoxAuditing->setCurrentIndex(voids ? centre->DBComboBoxAuditing->findText(QStringLiteral("作废单")) : 0);
        centre->QmSPBtnDate->SetValue(range(QDate(2027, 1, 1), QDate(2099, 12, 31)));
        centre->QmBtnQuery->click();
        // Counting the rows, and not just noting that a number was seen, lets a bill that is
        // listed twice fail.
        std::map<QString, int> listed;
        TDataSetQm &c = *centre->SqlQmQuery;
        for (c.First(); !c.Eof(); c.Next())
            ++listed[c.GetFieldValue(QStringLiteral("BillNo")).toString()];
        for (const Bill &b : bills) {
            SCOPED_TRACE(("BillCenter " + b.no + (voids ? " void" : "")).toStdString());
            // A void bill is expected in both rounds, a draft or a posted bill in the first one
            // alone, and a deleted bill in neither.
            EXPECT_EQ(listed[b.no], b.deleted || (voids && !b.voided) ? 0 : 1);
            // The state is compared just for a bill listed exactly once; the wrong number of rows
            // has already been reported above, and a correctly missing bill has no state to read.
            if (listed[b.no] != 1 || !c.Locate(QStringLiteral("BillNo"), db::Variant(b.no)))
                continue;
            EXPECT_EQ(number(c, "ISOK") != 0, b.saved);
            EXPECT_EQ(number(c, "IsAuditing") != 0, b.audited);
        }
    }
    // The pick lists before the orders' check, which ends the orders.
    checkPicks();
    checkOrders({std::begin(periods), std::end(periods)});
    checkSales({std::begin(periods), std::end(periods)});
    checkBooks({std::begin(periods), std::end(periods)});
    checkLedgers({std::begin(periods), std::end(periods)});
    // Looked at after the last of the checks, so that a message raised by any step before, the
    // four checks above included, is reported here with its text.
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    // The count left open ends before the next sequence, whose stock it joins.
    TDataSetQm open(nullptr, QStringLiteral("OpenCounts"));
    // Takes each count in the database that has not ended, not just the one left open by this run.
    // The local data set hides the method open() from here on, so a window can no longer be opened
    // by that name below this point.
    open.SQLGet(QStringLiteral("SELECT IdenGuid FROM PD WHERE IsPdEnd=0"));
    for (open.First(); !open.Eof(); open.Next())
        ExecSQL(QStringLiteral("Execute QmExecute 'QmPDInvenEnd', ") + quoted(open.GetFieldValue(QStringLiteral("IdenGuid")).toString()));
}

}  // namespace querymodel
