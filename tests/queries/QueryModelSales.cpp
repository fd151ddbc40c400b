/*
 * Sets up commission rate sheets and credit deliveries with their receipts in the database, keeps
 * the same facts in memory, and compares what four sales windows show with figures worked out from
 * that memory. One static table of sheets feeds both the inserted rows and the rate lookup, so the
 * two cannot drift apart. Bills and receipts enter the shared vectors when the database has
 * accepted them, and later voids and deletions are marked there as well. The checks need the
 * sheets and the sales to be in place first, since they also demand a minimum of cases to compare.
 */
#include "QueryModel.h"

// How the deliveries are paid and what the salesmen earn on them: the sales
// summary spread by payment method, the sales details of one method, the
// commission details and the commission deductions.
namespace querymodel {

// Each tier is threshold, rate on time, rate late. rateOf needs the thresholds of a sheet in
// ascending order, because it takes the next tier's threshold as the upper end of a band. The
// table is built on the first call and shared from then on, so the pointers rateOf takes into it
// stay valid.
const std::vector<QueryModel::RateSheet> &QueryModel::rateSheets()
{
    // Every goods goes by the sheet of no category unless its own begins
    // with the drinks' category, whose sheet of January the 2nd replaced
    // the one of December; a sheet not confirmed yet counts for nothing.
    static const std::vector<RateSheet> sheets = {
        {QString(), QDateTime(QDate(2027, 1, 1), QTime(9, 0)), true, {{0, 1.5, 0.5}, {80, 3, 1}, {95, 4.25, 2}}},
        {QStringLiteral("001-001-"), QDateTime(QDate(2026, 12, 1), QTime(9, 0)), true, {{0, 9, 9}}},
        {QStringLiteral("001-001-"), QDateTime(QDate(2027, 1, 2), QTime(9, 0)), true, {{0, 2, 1}, {90, 5.5, 2.75}}},
        {QStringLiteral("001-001-"), QDateTime(QDate(2027, 1, 3), QTime(9, 0)), false, {{0, 20, 20}}},
    };
    return sheets;
}

// Writes each sheet as a header and one detail row, with its tiers side by side in numbered
// columns. The unconfirmed sheet is written too, so that a window reading it by mistake would show
// its 20 percent.
void QueryModel::addRateSheets()
{
    int n = 0;
    for (const RateSheet &s : rateSheets()) {
        const QString guid = newGuid();
        QString columns, values;
        for (size_t i = 0; i < s.tiers.size(); ++i) {
            const auto &[from, onTime, late] = s.tiers[i];
            // The one argument fills all three markers: the first tier gives fZk1, fRateA1 and
            // fRateB1. The values below must be appended in this same order, as columns and values
            // meet by position alone.
            columns += QStringLiteral(", fZk%1, fRateA%1, fRateB%1").arg(i + 1);
            values += QStringLiteral(", %1, %2, %3").arg(from).arg(onTime).arg(late);
        }
        // The arg calls fill the lowest markers still free, so their order matters: first %1 to
        // %3, then %4 for ISOK, then %5 to %8. The header's key %1 comes back as BillGuid in the
        // detail row and ties the two together.
        ExecSQL(QStringLiteral("INSERT INTO XSTcRate (IdenGuid, BillNo, NDate, ISOK) VALUES (%1, %2, %3, %4);\r\n"
                               "INSERT INTO XSTcRateMx (IdenGuid, BillGuid, LbType_hp%5) VALUES (%6, %1, %7%8)")
                    .arg(quoted(guid), quoted(QStringLiteral("QMTC%1").arg(++n)), quoted(s.day.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))))
                    .arg(s.confirmed ? 1 : 0)
                    .arg(columns, quoted(newGuid()), quoted(s.category), values));
    }
}

// Picks one sheet for the goods, then one tier of it by the discount. At 94.99 paid on time, goods
// under 001-001- earn 5.5 (the band from 90), goods of another category 3 (the band from 80).
double QueryModel::rateOf(const QString &goods, double zk, bool onTime) const
{
    // Goods without a known category get an empty one, which matches just the sheet of no
    // category.
    const QString category = categories.count(goods) ? categories.at(goods) : QString();
    const RateSheet *in = nullptr;
    // The longest matching category wins whatever its date; the day decides only between sheets of
    // the same category. For drinks the general sheet gives way to December's, and that to January
    // the 2nd's, while the unconfirmed one of the 3rd is passed over. The result does not depend
    // on the order of the table.
    for (const RateSheet &s : rateSheets())
        if (s.confirmed && category.startsWith(s.category)
            && (!in || s.category.size() > in->category.size() || (s.category == in->category && s.day > in->day)))
            in = &s;
    if (!in)
        return 0;
    // The tier whose band holds the discount: from its own threshold up to
    // the next one (the last one open upwards).
    for (size_t i = 0; i < in->tiers.size(); ++i) {
        const auto &[from, onTimeRate, lateRate] = in->tiers[i];
        // The upper end is exclusive: 94.99 stays in the band from 80, and 95 exactly moves to the
        // next one.
        const bool below = i + 1 == in->tiers.size() || zk < std::get<0>(in->tiers[i + 1]);
        if (zk >= from && below)
            return onTime ? onTimeRate : lateRate;
    }
    // Reached when the discount lies below the first threshold; a sheet without a fitting tier
    // pays nothing.
    return 0;
}

// Creates a customer and two salesmen of its own, then deliveries, receipts of one delivery,
// receipts of two, and last a void and a deletion. The order counts: each step draws on what the
// earlier ones left in bills and receipts.
void QueryModel::addCommissionSales()
{
    const QString customer = QStringLiteral("KC") + prefix;
    ASSERT_TRUE(run(QStringLiteral("INSERT INTO Khdan (ItemBh, Itemmc) VALUES (%1, %1)").arg(quoted(customer)))) << refusals.join(u'|').toStdString();
    // Kept in a member because checkSales later asks for the deductions of exactly these two.
    commissionSalesmen = {prefix + QStringLiteral("Y1"), prefix + QStringLiteral("Y2")};
    for (const QString &salesman : commissionSalesmen)
        ASSERT_TRUE(run(QStringLiteral("INSERT INTO Rydan (Rybh, Rymc, IsSales) VALUES (%1, %1, 1)").arg(quoted(salesman))))
            << refusals.join(u'|').toStdString();
    // The values sit on the thresholds 95, 90 and 80 of the sheets and just beneath them, so a
    // comparison wrong at the edge picks another rate and shows.
    static const double kDiscounts[] = {100, 96, 95, 94.99, 90, 89.5, 80, 79.99, 50};
    int receiptNo = 0;
    for (int n = 0; n < 14; ++n) {
        Bill b;
        b.family = &kFamilies[2];
        b.level = levelsOn ? b.family->level : 0;
        b.guid = newGuid();
        b.no = prefix + QStringLiteral("K%1").arg(n, 2, 10, QLatin1Char('0'));
        b.day = first.addDays(pickCommission(kDays));
        // With 0 days the bill falls due on its own day, the tightest case for telling on time
        // from late.
        b.due = b.day.addDays(std::array{0, 5, 10, 30}[size_t(pickCommission(4))]);
        b.store = kStores[pickCommission(2)];
        b.partner = customer;
        b.salesman = commissionSalesmen[pickCommission(2)];
        b.method = pickMethod();
        b.account = pickAccount();
        for (int i = 0, count = 1 + pickCommission(3); i < count; ++i) {
            // The parts of a braced list are evaluated from left to right, so goods, quantity and
            // price draw from pickCommission in a fixed order. Reordering them would change the
            // data that follows.
            Line l{newGuid(), kGoods[pickCommission(int(kGoods.size()))], 1 + pickCommission(12) + fraction(), (100 + pickCommission(3000)) / 100.0};
            l.zk = kDiscounts[pickCommission(int(std::size(kDiscounts)))];
            b.lines.push_back(l);
        }
        QString sql = headerInsert(b, "10:30:00");
        for (const Line &l : b.lines)
            sql += lineInsert(b, l);
        // A refused delivery is left out of the model, and its number stays unused.
        if (!run(sql + totalUpdate(b)))
            continue;
        const QString key = quoted(b.guid);
        // About one in six goes back to draft. The flag is the negated result, so a refused update
        // leaves the bill saved in the model as it is in the database. A draft is not audited.
        if (pickCommission(6) == 0)
            b.saved = !run(QStringLiteral("UPDATE XS SET ISOK=0 WHERE IdenGuid=%1").arg(key));
        else if (b.level >= 1)
            b.audited = run(QStringLiteral("UPDATE XS SET IsAuditing=1, AssessorBh='SYSTEM' WHERE IdenGuid=%1").arg(key));
        // Drafts and bills without their audit are kept too, so the checks can prove that the
        // windows leave them out; they just get no receipts. The bill is copied, as it is still
        // read below.
        bills.push_back(b);
        if (!b.posted())
            continue;
        // Paid in one to three parts, each on time, on the day it falls due
        // or late; what the parts leave open stays open.
        double total = 0;
        for (const Line &l : b.lines)
            total += l.amount();
        double left = money(total);
        // The number of parts can also come out as 0, which leaves the delivery wholly open. The
        // loop ends early once less than a cent is left.
        for (int i = 0, parts = pickCommission(4); i < parts && left > 0.005; ++i) {
            static const int kWhen[] = {-3, 0, 0, 1, 4, 20};
            // The day is never before the delivery's own, even when it is due at once and the draw
            // says three days early. The last part takes the whole rest half of the time;
            // otherwise a part is 20 to 79 percent of what is left, not of the total: at 50
            // percent, 100.00 is followed by 50.00 and then 25.00.
            Receipt r{QStringLiteral("XSSK"), newGuid(), customer, std::max(b.day, b.due.addDays(kWhen[pickCommission(6)])), b.guid,
                      i + 1 == parts && pickCommission(2) == 0 ? left : money(left * (20 + pickCommission(60)) / 100)};
            // The counter moves on even when the receipt is refused, so numbers may have gaps but
            // do not repeat.
            r.no = prefix + QStringLiteral("KS%1").arg(++receiptNo, 3, 10, QLatin1Char('0'));
            if (run(QStringLiteral("INSERT INTO XSSK (IdenGuid, BillNo, NDate, ItemBh, ISOK) VALUES (%1, %2, %3, %4, 1);\r\n"
                                   "INSERT INTO XSSKMx (BillGuid, ItemBh, JHNO, JHNOID, J_FKJE, NoType) VALUES (%1, %4, %5, %6, %7, 0);")
                        .arg(quoted(r.guid), quoted(r.no), quoted(r.day.toString(Qt::ISODate) + QStringLiteral(" 11:00:00")), quoted(customer),
                             quoted(b.no), quoted(b.guid))
                        .arg(r.amount, 0, 'f', 2))) {
                // Lowered only after the insert succeeded, so the next part is reckoned from what
                // the database really holds.
                left = money(left - r.amount);
                receipts.push_back(r);
            }
        }
    }
    // Receipts of two deliveries at once, a line for each, of part of what
    // each leaves open.
    for (int n = 0; n < 3; ++n) {
        // Gathered afresh in each round, so that receipts of the round before count. The pointers
        // into bills hold because nothing is added to bills in this loop.
        std::vector<std::pair<const Bill *, double>> open;
        for (const Bill &b : bills) {
            if (!b.no.startsWith(prefix + u'K') || !b.posted())
                continue;
            double left = 0;
            for (const Line &l : b.lines)
                left += l.amount();
            for (const Receipt &r : receipts)
                left -= r.posted() && r.settles == b.guid ? r.amount + r.discount : 0;
            // At least one yuan open, so that a part of 30 percent or more is still a real amount
            // after rounding.
            if (money(left) >= 1)
                open.emplace_back(&b, money(left));
        }
        // Further rounds could not help: receipts only lower what is open.
        if (open.size() < 2)
            break;
        const auto first_ = open[size_t(pickCommission(int(open.size())))];
        auto second = open[size_t(pickCommission(int(open.size())))];
        // The same delivery drawn twice uses up the round, so fewer than three such receipts may
        // come about; the expectation after the loop asks for one.
        if (second.first == first_.first)
            continue;
        const QString guid = newGuid(), no = prefix + QStringLiteral("KT%1").arg(n);
        const QDate day = std::max(first_.first->day, second.first->day).addDays(pickCommission(12));
        QString sql = QStringLiteral("INSERT INTO XSSK (IdenGuid, BillNo, NDate, ItemBh, ISOK) VALUES (%1, %2, %3, %4, 1);\r\n")
                          .arg(quoted(guid), quoted(no), quoted(day.toString(Qt::ISODate) + QStringLiteral(" 11:00:00")), quoted(customer));
        std::vector<Receipt> parts;
        // The model holds a receipt per settled delivery, so one paper receipt becomes two entries
        // with the same key, number and day but different bills and amounts.
        for (const auto &[b, left] : {first_, second}) {
            Receipt r{QStringLiteral("XSSK"), guid, customer, day, b->guid, money(left * (30 + pickCommission(60)) / 100)};
            r.no = no;
            sql += QStringLiteral("INSERT INTO XSSKMx (BillGuid, ItemBh, JHNO, JHNOID, J_FKJE, NoType) VALUES (%1, %2, %3, %4, %5, 0);\r\n")
                       .arg(quoted(guid), quoted(customer), quoted(b->no), quoted(b->guid))
                       .arg(r.amount, 0, 'f', 2);
            parts.push_back(r);
        }
        // Both entries go in together or not at all, as the header and its two lines were sent as
        // one batch.
        if (run(sql))
            receipts.insert(receipts.end(), parts.begin(), parts.end());
    }
    EXPECT_TRUE(std::any_of(receipts.begin(), receipts.end(), [&](const Receipt &r) { return r.no.startsWith(prefix + QStringLiteral("KT")); }))
        << "a receipt of two deliveries; refused: " << refusals.join(u'|').toStdString();
    // A receipt voided and one deleted after.
    for (int i = 0; i < 2; ++i) {
        // Rebuilt for the second pass, so the receipt just voided is not deleted as well. Receipts
        // of two deliveries stay out: they are two entries under one key, and only a single entry
        // is marked below.
        std::vector<Receipt *> standing;
        for (Receipt &r : receipts)
            if (r.no.startsWith(prefix + QStringLiteral("KS")) && r.posted())
                standing.push_back(&r);
        if (standing.empty())
            break;
        Receipt &r = *standing[size_t(pickCommission(int(standing.size())))];
        // The void keeps the rows and marks the header; the deletion removes the lines before the
        // header. The matching flag is set only when the database went along.
        if (run(i == 0 ? QStringLiteral("UPDATE XSSK SET UserVoid='SYSTEM' WHERE IdenGuid=%1").arg(quoted(r.guid))
                       : QStringLiteral("DELETE FROM XSSKMx WHERE BillGuid=%1;\r\nDELETE FROM XSSK WHERE IdenGuid=%1;").arg(quoted(r.guid))))
            (i == 0 ? r.voided : r.deleted) = true;
    }
}

// For each window it sets the conditions, executes, works out the same rows from bills and
// receipts, and compares. Conditions are emptied where the same window is reused with another one,
// and counters guard against a check that passes because there was nothing to compare.
void QueryModel::checkSales(const std::vector<std::pair<QDate, QDate>> &periods)
{
    // The posted deliveries the sales windows read (no consignment).
    const auto sold = [&](const Bill &b) { return b.is("XS") && b.posted() && !b.consignment; };

    // "分类汇总" on the payment method (on the account): each goods' sales of
    // the period spread into a column per method (account) of the list and
    // one of none ("其他"); one the list lacks counts in the goods' total
    // alone.
    TQmQuery *summary = open("QyXSHZ");
    ASSERT_TRUE(summary);
    int totals = 0;
    const struct
    {
        // Pairs the window's column with the member of Bill that holds the same value, so one loop
        // serves both methods and accounts.
        const char *field;
        QString Bill::*of;
    } spreads[] = {{"XSAll.Fkfs", &Bill::method}, {"XSAll.AccName", &Bill::account}};
    for (const auto &spread : spreads) {
        int cells = 0;
        const QString field = QLatin1String(spread.field);
        for (const auto &[from, to] : periods) {
            SCOPED_TRACE(("QyXSHZ by " + field + u' ' + range(from, to)).toStdString());
            setRow(summary, "XSAll.NDate", range(from, to));
            setRow(summary, spread.field, QStringLiteral("分类汇总"));
            summary->QmQueryExp->DoExecute(nullptr);
            // In each pair the first is the quantity and the second the amount. Sales without a
            // method are kept under an empty name.
            std::map<QString, std::pair<double, double>> total;
            std::map<std::pair<QString, QString>, std::pair<double, double>> byCategory;
            for (const Bill &b : bills)
                if (sold(b) && b.day >= from && b.day <= to)
                    for (const Line &l : b.lines) {
                        total[l.hpbh].first += l.qty;
                        total[l.hpbh].second += l.amount();
                        byCategory[{l.hpbh, b.*spread.of}].first += l.qty;
                        byCategory[{l.hpbh, b.*spread.of}].second += l.amount();
                    }
            ASSERT_TRUE(summary->SQLQueryFieldTitle);
            TDataSetQm &r = *summary->SqlQmQuery;
            // Counted before the loop, because looking up an unexpected goods in total below adds
            // an entry of zeros to the map.
            EXPECT_EQ(r.RecordCount(), int(total.size())) << "a row for each goods sold";
            for (r.First(); !r.Eof(); r.Next()) {
                const QString goods = r.GetFieldValue(QStringLiteral("Hpbh")).toString();
                SCOPED_TRACE(goods.toStdString());
                EXPECT_NEAR(number(r, "S_SL"), total[goods].first, 1e-6);
                EXPECT_NEAR(number(r, "J_JEHS"), total[goods].second, 0.005);
                // The window has twenty numbered column pairs, S_SL01 to S_SL20 and J_JEHS01 to
                // J_JEHS20; the title stored under the quantity's name tells which method a pair
                // stands for.
                for (int g = 1; g <= 20; ++g) {
                    const QString nn = QStringLiteral("%1").arg(g, 2, 10, QLatin1Char('0'));
                    const QString qty = field + QStringLiteral(".S_SL") + nn, amount = field + QStringLiteral(".J_JEHS") + nn;
                    const QString title = summary->SQLQueryFieldTitle->value(qty);
                    // Placeholders beyond the list carry nothing, "其他"
                    // what names none.
                    const QString category = title == QStringLiteral("其他") ? QString() : title;
                    // A listed method the goods was not sold under finds no entry and gives zeros,
                    // which is what the cell must show.
                    const auto cell = title.isEmpty() ? std::pair{0.0, 0.0} : byCategory[{goods, category}];
                    EXPECT_NEAR(number(r, qty.toLatin1().constData()), cell.first, 1e-6) << "column " << nn.toStdString();
                    EXPECT_NEAR(number(r, amount.toLatin1().constData()), cell.second, 0.005) << "column " << nn.toStdString();
                    cells += cell.first != 0;
                }
            }
            totals += checkTotals(summary);
        }
        // Without this the account pass would still be grouped by method too.
        setRow(summary, spread.field, QString());
        EXPECT_GT(cells, 10) << "sales spread by " << spread.field << " to check";
    }

    // The sales details of one method: every posted line of its deliveries.
    TQmQuery *details = open("QyXSMX");
    ASSERT_TRUE(details);
    using DetailRow = std::tuple<QString, QString, double, double>;
    for (const QString &method : methods) {
        // An empty value clears the condition, so it cannot stand for deliveries without a method.
        if (method.isEmpty())
            continue;
        SCOPED_TRACE(("QyXSMX paid by " + method).toStdString());
        setRow(details, "XSAll.NDate", range(first.addDays(-60), QDate(2099, 12, 31)));
        setRow(details, "XSAll.Fkfs", method);
        details->QmQueryExp->DoExecute(nullptr);
        std::vector<DetailRow> shown, model;
        TDataSetQm &r = *details->SqlQmQuery;
        for (r.First(); !r.Eof(); r.Next()) {
            EXPECT_EQ(r.GetFieldValue(QStringLiteral("Fkfs")).toString(), method);
            // Both sides are rounded alike, which lets the doubles be compared for equality.
            // Vectors rather than maps keep equal lines of one bill apart, so a doubled or dropped
            // row shows.
            shown.emplace_back(r.GetFieldValue(QStringLiteral("BillNo")).toString(), r.GetFieldValue(QStringLiteral("Hpbh")).toString(),
                               cost4(number(r, "S_SL")), money(number(r, "J_JEHS")));
        }
        for (const Bill &b : bills)
            if (sold(b) && b.method == method && b.day >= first.addDays(-60))
                for (const Line &l : b.lines)
                    model.emplace_back(b.no, l.hpbh, cost4(l.qty), l.amount());
        // Sorted on both sides, as the order of the rows is not under test.
        std::sort(shown.begin(), shown.end());
        std::sort(model.begin(), model.end());
        EXPECT_EQ(shown, model);
        totals += checkTotals(details);
    }
    setRow(details, "XSAll.Fkfs", QString());

    // The commission details: per line of a posted delivery and posted
    // receipt of the period settling it, the receipt's share of the line
    // (by the line's part of the bill), the rate of the line's tier on time
    // (received by the end of the day it fell due) or late, and the
    // commission on the share, each to the cent.
    TQmQuery *commission = open("QYXSTCRateMx");
    ASSERT_TRUE(commission);
    using CommissionRow = std::tuple<QString, QString, QString, double, double, double, double>;
    int late = 0, onTime = 0;
    for (const auto &[from, to] : periods) {
        SCOPED_TRACE(("QYXSTCRateMx " + range(from, to)).toStdString());
        setRow(commission, "xssk.NDate", range(from, to));
        commission->QmQueryExp->DoExecute(nullptr);
        std::vector<CommissionRow> shown, model;
        TDataSetQm &r = *commission->SqlQmQuery;
        for (r.First(); !r.Eof(); r.Next())
            shown.emplace_back(r.GetFieldValue(QStringLiteral("SkBillNo")).toString(), r.GetFieldValue(QStringLiteral("BillNo")).toString(),
                               r.GetFieldValue(QStringLiteral("Hpbh")).toString(), money(number(r, "J_JEHS")), money(number(r, "J_FKJE")),
                               cost4(number(r, "TcRate")), money(number(r, "J_TcJE")));
        for (const Receipt &p : receipts) {
            if (p.table != QLatin1String("XSSK") || !p.posted() || p.day < from || p.day > to)
                continue;
            const Bill &b = billOf(p.settles);
            if (!sold(b))
                continue;
            double total = 0;
            for (const Line &l : b.lines)
                total += l.amount();
            // The due day itself still counts as on time here, unlike in the deductions below. A
            // bill without a due day has to be paid on its own day.
            const bool inTime = p.day <= (b.due.isValid() ? b.due : b.day);
            (inTime ? onTime : late) += 1;
            for (const Line &l : b.lines) {
                // A receipt of 50.00 on a bill of 100.00 gives a line of 30.00 a share of 15.00. A
                // bill totalling zero would divide by zero, so its shares are 0.
                const double share = money(total) == 0 ? 0 : p.amount * l.amount() / money(total);
                const double rate = rateOf(l.hpbh, l.zk, inTime);
                // The commission comes from the unrounded share and is rounded once, at the end;
                // at a rate of 3, the 15.00 gives 0.45. Taking the rounded share could shift it by
                // a cent.
                model.emplace_back(p.no, b.no, l.hpbh, l.amount(), money(share), cost4(rate), money(share * rate / 100));
            }
        }
        std::sort(shown.begin(), shown.end());
        std::sort(model.begin(), model.end());
        EXPECT_EQ(shown, model);
        totals += checkTotals(commission);
    }
    EXPECT_GT(onTime, 3) << "receipts on time to check";
    EXPECT_GT(late, 3) << "late receipts to check";

    // The commission deductions of a salesman over a period: what is still
    // open of the deliveries sold and due by its end that a receipt before
    // its start or before their due day has settled in part, and what came
    // late (after the day they fell due) from its start on, the last of it
    // on its day.
    TQmQuery *deductions = open("QYXSTCDecSUM");
    ASSERT_TRUE(deductions);
    int deducted = 0;
    for (const auto &[from, to] : periods)
        for (const QString &salesman : commissionSalesmen) {
            SCOPED_TRACE(("QYXSTCDecSUM " + salesman + u' ' + range(from, to)).toStdString());
            setRow(deductions, "NDate", range(from, to));
            setRow(deductions, "d.Ywbh", salesman);
            deductions->QmQueryExp->DoExecute(nullptr);
            // Hides the method of the same name inside this loop, so the window has to be opened
            // before it.
            double open = 0, paidLate = 0;
            QDate lastLate;
            for (const Bill &b : bills) {
                if (!sold(b) || b.salesman != salesman || !b.due.isValid())
                    continue;
                double left = 0;
                for (const Line &l : b.lines)
                    left += l.amount();
                left = money(left - paidOnSave(b));
                // Without a receipt before the period or before the due day, the open rest is not
                // deducted, however late the bill is.
                bool settledEarly = false;
                for (const Receipt &p : receipts)
                    if (p.posted() && p.settles == b.guid) {
                        // Each posted receipt lowers the rest, whatever its day and with its
                        // discount, while the late amount below takes the payment alone.
                        left = money(left - p.amount - p.discount);
                        settledEarly = settledEarly || p.day < from || p.day < b.due;
                        // A receipt at eleven on the day it falls due is
                        // past its midnight.
                        if (p.day >= b.due && p.day >= from) {
                            paidLate += p.amount;
                            lastLate = std::max(lastLate, p.day);
                        }
                    }
                // A delivery of 100.00 due on the 10th, in a period from the 5th to the 31st, with
                // 40.00 received on the 8th and 25.00 on the 12th: the first settles early, the
                // second is late, so 35.00 is open and 25.00 paid late.
                if (settledEarly && left > 0.005 && b.day <= to && b.due <= to)
                    open += left;
            }
            TDataSetQm &r = *deductions->SqlQmQuery;
            // A salesman with neither amount must have no row at all; the comparisons below then
            // read the missing row as zeros.
            const bool in = r.Locate(QStringLiteral("Ywbh"), db::Variant(salesman));
            EXPECT_EQ(in, open != 0 || paidLate != 0);
            EXPECT_NEAR(in ? number(r, "J_JEWF") : 0, open, 0.005);
            EXPECT_NEAR(in ? number(r, "J_FKJELate") : 0, paidLate, 0.005);
            // Without a late receipt lastLate is still an invalid date, so there is no day to
            // compare.
            if (in && paidLate != 0)
                EXPECT_EQ(r.GetFieldValue(QStringLiteral("NDate")).toQDate(), lastLate);
            deducted += open != 0;
            totals += checkTotals(deductions);
        }
    EXPECT_GT(deducted, 0) << "open amounts to deduct";
    EXPECT_GT(totals, 0) << "totals to check";
}

}  // namespace querymodel
