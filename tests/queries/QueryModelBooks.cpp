/*
 * Fills the database with random till receipts, day closings, work reports and rewards, keeps the
 * same facts in memory, then opens the program's query windows and compares their figures with
 * what the memory side adds up. A record enters the model, or changes there, only after run has
 * accepted its SQL, so a refused statement leaves both sides alike. The steps build on one
 * another: receipts come before the closing that stamps them, and the closing before the changes
 * to closed receipts. The reports need the production tasks to be entered already. checkBooks
 * reads the state all of them leave behind and so belongs after them.
 */
#include "QueryModel.h"

// The till receipts and their day closings, and the windows of the books
// beside the stock and the sales, against the model.
namespace querymodel {

// Enters the receipts numbered from up to from + count - 1, so a later call can go on where an
// earlier one stopped: (0, 12) makes P00 to P11, and (12, 4) goes on with P12. The picks serve as
// indexes, so pickTill(n) has to stay within 0 and n - 1.
void QueryModel::addTillReceipts(int from, int count)
{
    // The family is taken by its position in kFamilies. It has to stay the one that is("PS")
    // recognises, since the closings and the checks find these receipts that way.
    const Family *till = &kFamilies[9];
    // Only the batch starting at 0 makes the coupons; later batches draw from the same ones, so
    // receipts of different batches can name the same coupon. They run from first to first +
    // kDays, which covers all the days a receipt can get below.
    if (from == 0) {
        coupons.clear();
        for (int n = 0; n < 5; ++n) {
            const QString no = QStringLiteral("CP") + prefix + QString::number(n);
            // Number and code of a coupon are the same text, hence %1 twice. A coupon the database
            // refused stays off the list, so no receipt asks for it.
            if (run(QStringLiteral("INSERT INTO QmCoupon (CouponNo, CouponCode, CouponAmt, NDateBegin, NDateEnd) VALUES (%1, %1, 5, %2, %3)")
                        .arg(quoted(no), quoted(first.toString(Qt::ISODate)), quoted(first.addDays(kDays).toString(Qt::ISODate)))))
                coupons << no;
        }
    }
    for (int n = from; n < from + count; ++n) {
        Bill b;
        b.family = till;
        b.guid = newGuid();
        // The P after the prefix is what changeTillReceipts looks for to tell these receipts from
        // other bills. The number is padded to two digits, 7 giving P07.
        b.no = prefix + QStringLiteral("P%1").arg(n, 2, 10, QLatin1Char('0'));
        b.day = first.addDays(pickTill(kDays));
        b.store = kStores[pickTill(2)];
        // A pick of 0 among five leaves the receipt a draft, which the closing passes over and
        // changeTillReceipts can save later.
        b.saved = pickTill(5) != 0;
        double total = 0;
        // The number of lines is drawn once, in the loop's first part; drawn in the condition it
        // would change on each round. There is at least one line, which tillReceipt relies on when
        // it puts the coupon on the first.
        for (int i = 0, lines = 1 + pickTill(2); i < lines; ++i) {
            // Quantities run from 1 to 5 and prices from 1.00 to 20.99.
            b.lines.push_back({newGuid(), kGoods[pickTill(int(kGoods.size()))], double(1 + pickTill(5)), (100 + pickTill(2000)) / 100.0});
            total += b.lines.back().amount();
        }
        // Rounded to the cent before it is split, so that the payments below add up to the same
        // figure.
        total = money(total);
        // Four ways of paying. An empty settled list means that account and paidOnHeader hold the
        // payment, and checkBooks falls back on these two in just that case.
        switch (pickTill(4)) {
        case 0:  // paid on the header's account, no settlement lines
            b.account = QStringLiteral("现金");
            b.paidOnHeader = total;
            break;
        case 1:
            b.settled = {{QStringLiteral("现金"), total}};
            break;
        case 2: {  // part in cash, the rest by phone, to the cent
            // Cash is 37 percent of the total, cut down to the cent, and the phone takes the
            // difference rather than its own rounded share, so no cent is lost. A total of 10.05
            // gives 371.85, cut to 371, so 3.71 in cash and 6.34 by phone.
            const double cash = std::floor(total * 37) / 100;
            b.settled = {{QStringLiteral("现金"), cash}, {QStringLiteral("微信收款"), money(total - cash)}};
            break;
        }
        default:  // a member's card pays part of it from its stored value, cash the rest
            b.member = kMembers[pickTill(int(kMembers.size()))];
            // Between 1.00 and 25.99, but no more than the total, so the cash left over cannot
            // fall below zero. A total of 8.40 against a pick of 12.00 is paid with 8.40 from the
            // card, and a cash line of 0.00 is still written.
            b.storedValue = std::min(total, (100 + pickTill(2500)) / 100.0);
            b.settled = {{QStringLiteral("储值卡"), b.storedValue}, {QStringLiteral("现金"), money(total - b.storedValue)}};
            // Two of the five picks use no points, and two of the others use a fraction of one.
            // The index comes from pickPoints, not from pickTill like the rest of the receipt.
            b.pointsUsed = std::array{0.0, 0.0, 5.0, 12.5, 2.25}[size_t(pickPoints(5))];
        }
        // Now and then a coupon, which another receipt may have taken.
        if (!coupons.isEmpty() && pickTill(3) == 0)
            b.coupon = coupons[pickTill(int(coupons.size()))];
        // A refused receipt is dropped here, so its number is simply absent from the books and the
        // model.
        if (run(tillReceipt(b)))
            bills.push_back(std::move(b));
    }
}

// Builds the whole receipt as one text for a single run: header, lines, coupon, payments and last
// the total. The order matters for the coupon, whose update finds the first line by its key and
// would change nothing if that line were not yet inserted.
QString QueryModel::tillReceipt(const Bill &b) const
{
    // The six texts of the first arg call fill %1 to %6. Each later call fills the lowest number
    // still open, so the amounts and the member must follow in the order of the columns. A new
    // column means moving the numbers and the calls together.
    QString sql = QStringLiteral("INSERT INTO PS (IdenGuid, BillNo, NDate, BillNaID, Ckbh, ISOK, AccName, J_FkJEPay, ItemBh, J_FkVIP, "
                                 "JFDec) VALUES (%1, %2, %3, 6, %4, %5, %6, %7, %8, %9, %10);\r\n")
                      .arg(quoted(b.guid), quoted(b.no), quoted(b.day.toString(Qt::ISODate) + QStringLiteral(" 16:00:00")),
                           quoted(b.store), b.saved ? QStringLiteral("1") : QStringLiteral("0"), quoted(b.account))
                      .arg(b.paidOnHeader, 0, 'f', 2)
                      .arg(quoted(b.member))
                      .arg(b.storedValue, 0, 'f', 2)
                      .arg(b.pointsUsed, 0, 'f', 2);
    for (const Line &l : b.lines)
        sql += lineInsert(b, l);
    // The coupon goes on the first line alone, even when the receipt has two. front() needs a
    // receipt with at least one line.
    if (!b.coupon.isEmpty())
        sql += QStringLiteral("UPDATE PSMx SET ShopDisID=%1 WHERE IdenGuid=%2;\r\n").arg(quoted(b.coupon), quoted(b.lines.front().guid));
    // One row per account, with the same amount in both money columns, hence %3 twice. A receipt
    // paid on its header has an empty list and writes no row here.
    for (const auto &[account, paid] : b.settled)
        sql += QStringLiteral("INSERT INTO BillAcc (BillGuid, AccName, J_Pay, J_Acc) VALUES (%1, %2, %3, %3);\r\n")
                   .arg(quoted(b.guid), quoted(account))
                   .arg(paid, 0, 'f', 2);
    return sql + totalUpdate(b);
}

// Closes the day in the database and repeats it in the model by giving the receipts taken in the
// number of this closing. Call it again after further receipts or changes to get the next closing.
void QueryModel::closeDay()
{
    // The insert itself is the closing. When it is refused the test is marked as failed, and the
    // return leaves the counter and the receipts as they were.
    if (!run(QStringLiteral("Insert into QmTriDaySum(DaySumDate,zdrbh) Values(Getdate(), 'SYSTEM')"))) {
        ADD_FAILURE() << "the day is closed: " << refusals.join(u'|').toStdString();
        return;
    }
    // Counted up before the stamping, so that 0 in closedIn stays free to mean a receipt no
    // closing has taken.
    ++closings;
    // The receipt's day plays no part: one closing takes the posted receipts of all days still
    // open. A receipt already stamped keeps its number, so it belongs to the first closing that
    // took it.
    for (Bill &b : bills)
        if (b.is("PS") && b.posted() && b.closedIn == 0)
            b.closedIn = closings;
}

// Alters receipts between two closings, so that the checks meet the awkward cases: closed and then
// voided, closed and then deleted, saved late, and voided before a closing could take it. Without
// an earlier closeDay the first two find nothing to work on.
void QueryModel::changeTillReceipts()
{
    // These point into bills, so no bill may be added or removed while they are in use; a growing
    // vector would move its elements.
    std::vector<Bill *> closed, drafts, unclosed;
    // The closing is asked about first, then the draft state. What remains in unclosed is saved
    // but not taken by a closing, and that can include receipts voided earlier, which is why the
    // last loop tests voided again.
    for (Bill &b : bills)
        if (b.is("PS") && b.no.startsWith(prefix + u'P'))
            (b.closedIn ? closed : !b.saved ? drafts : unclosed).push_back(&b);
    // A closed receipt voided, one deleted: its closing keeps it.
    for (size_t i = 0; i < closed.size() && i < 2; ++i) {
        // closedIn is left alone in both cases. The check of the day closings therefore still
        // counts the receipt, while the account ledger, which asks posted(), gives the money back.
        Bill &b = *closed[i];
        // The first closed receipt is voided and the second deleted; with just one closed receipt
        // the deletion does not take place.
        const bool drop = i == 1;
        // A deletion removes the lines before the header, both through the header's key, which is
        // why %1 stands twice.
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
            // Ends the loop after the first fitting receipt, whether or not the database took the
            // change, so that others are left for the next closing.
            break;
        }
}

// Enters what the workers' pay rests on: the processes of two production tasks, reports of work
// done on them and rewards, then alters some of them. The model is emptied first, so a second call
// starts afresh. The tasks for the first two goods must be there, and a failed ASSERT leaves the
// method at once with the rest not entered.
void QueryModel::addReports()
{
    reports.clear();
    processRows.clear();
    processes.clear();
    workers.clear();
    {
        // Takes the first two processes and the first three workers in use, in the order of their
        // codes, so the same database gives the same ones each time.
        TDataSetQm rows(nullptr, QStringLiteral("Processes"));
        rows.SQLGet(QStringLiteral("SELECT ItemBh FROM Item_WorkProc WHERE StopUse=0 ORDER BY ItemBh"));
        for (rows.First(); !rows.Eof() && processes.size() < 2; rows.Next())
            processes << rows.GetFieldValue(QStringLiteral("ItemBh")).toString();
        rows.SQLGet(QStringLiteral("SELECT Rybh FROM Rydan WHERE StopUse=0 ORDER BY Rybh"));
        for (rows.First(); !rows.Eof() && workers.size() < 3; rows.Next())
            workers << rows.GetFieldValue(QStringLiteral("Rybh")).toString();
    }
    // The picks below index these lists with fixed bounds, and a report may take two different
    // workers out of the list, so going on with fewer would reach past the end.
    ASSERT_EQ(processes.size(), 2) << "processes to report on";
    ASSERT_EQ(workers.size(), 3) << "workers to report";
    for (const QString &goods : {kGoods[0], kGoods[1]})
        for (const QString &process : processes) {
            // The key is made here rather than by the database because the reports link to this
            // row and checkBooks adds up their pieces by it.
            const QString row = newGuid();
            // Goods without a task are passed over instead of making at() throw. The count of four
            // after the loop, two goods by two processes, then tells that a row is lacking.
            if (tasks.count(goods)
                && run(QStringLiteral("INSERT INTO PDMachiningProc (IdenGuid, BillGuid, WorkProcBh, S_SL) VALUES (%1, %2, %3, %4)")
                           .arg(quoted(row), quoted(tasks.at(goods).guid), quoted(process))
                           .arg(tasks.at(goods).qty)))
                processRows[{goods, process}] = row;
        }
    ASSERT_EQ(processRows.size(), 4u) << "the tasks' processes are entered: " << refusals.join(u'|').toStdString();
    // Sixteen reports, each for one goods and one process with one or two workers.
    for (int n = 0; n < 16; ++n) {
        Report r;
        r.guid = newGuid();
        r.no = prefix + QStringLiteral("GX%1").arg(n, 2, 10, QLatin1Char('0'));
        r.goods = kGoods[pickPiece(2)];
        r.process = processes[pickPiece(2)];
        // at() cannot fail here, since the four rows asserted above are all the pairs of goods and
        // process that can be picked.
        r.processRow = processRows.at({r.goods, r.process});
        r.day = first.addDays(pickPiece(kDays));
        r.saved = pickPiece(5) != 0;
        // From 0.50 to 4.49 for a piece, and from 8.00 to 19.99 for an hour on the next line. Both
        // hold for the whole report, and a later correction of the pieces uses the same piece rate
        // again.
        r.pieceRate = (50 + pickPiece(400)) / 100.0;
        r.timeRate = (800 + pickPiece(1200)) / 100.0;
        QString sql = QStringLiteral("INSERT INTO PePiecerate (IdenGuid, BillNo, NDate, ISOK, Hpbh, WorkProcBh, LinkPDProcGuid, LinkPDMachBillNo) "
                                     "VALUES (%1, %2, %3, %4, %5, %6, %7, %8);\r\n")
                          .arg(quoted(r.guid), quoted(r.no), quoted(r.day.toString(Qt::ISODate) + QStringLiteral(" 17:00:00")),
                               r.saved ? QStringLiteral("1") : QStringLiteral("0"), quoted(r.goods), quoted(r.process), quoted(r.processRow),
                               quoted(tasks.at(r.goods).no));
        // A copy that loses each worker it hands out, so no worker stands twice on a report and
        // the members' list stays whole for the next one.
        QStringList who = workers;
        for (int i = 0, count = 1 + pickPiece(2); i < count; ++i) {
            // Hours go in halves from 0 to 7.5, so a line can have piece pay and no time pay.
            const double pass = 1 + pickPiece(30) + fraction(), hours = pickPiece(16) / 2.0;
            // Each part is rounded to the cent on its own, and the line's pay is the sum of the
            // rounded parts. 12 pieces at 1.25 make 15.00, 3.5 hours at 9.50 make 33.25, together
            // 48.25.
            ReportLine l{newGuid(), who.takeAt(pickPiece(int(who.size()))), pass, hours, money(pass * r.pieceRate), money(hours * r.timeRate)};
            r.lines.push_back(l);
            // The good pieces fill three quantity columns, hence %5 three times. The arg calls
            // after the texts follow the numbers %5 to %11, so their order has to match.
            sql += QStringLiteral("INSERT INTO PePiecerateMx (IdenGuid, BillGuid, Hpbh, WorkerBh, S_SLPass, S_SLUnit, S_SL, D_WorkPiece, J_JEPiece, "
                                  "S_SLTime, D_WorkTime, J_JETime, J_JEPay) VALUES (%1, %2, %3, %4, %5, %5, %5, %6, %7, %8, %9, %10, %11);\r\n")
                       .arg(quoted(l.guid), quoted(r.guid), quoted(r.goods), quoted(l.worker))
                       .arg(l.pass)
                       .arg(r.pieceRate)
                       .arg(l.piecePay, 0, 'f', 2)
                       .arg(l.hours)
                       .arg(r.timeRate)
                       .arg(l.timePay, 0, 'f', 2)
                       .arg(money(l.piecePay + l.timePay), 0, 'f', 2);
        }
        // Header and lines went out as one text, so a report enters the model with all its lines
        // or not at all.
        if (run(sql))
            reports.push_back(std::move(r));
    }
    rewards.clear();
    // The two wage items a line can fall on. The amounts are positive for both, so only the item
    // tells them apart, and the check keeps them in separate sums.
    static const char *kItems[] = {"AddField02", "DecField02"};
    for (int n = 0; n < 8; ++n) {
        // A pick of 0 among four leaves the reward a draft.
        Reward w{newGuid(), first.addDays(pickPiece(kDays)), {}, pickPiece(4) != 0};
        QString sql = QStringLiteral("INSERT INTO PeReward (IdenGuid, BillNo, NDate, BillNaID, ISOK) VALUES (%1, %2, %3, 81, %4);\r\n")
                          .arg(quoted(w.guid), quoted(prefix + QStringLiteral("JF%1").arg(n)),
                               quoted(w.day.toString(Qt::ISODate) + QStringLiteral(" 10:00:00")), w.saved ? QStringLiteral("1") : QStringLiteral("0"));
        for (int i = 0, count = 1 + pickPiece(3); i < count; ++i) {
            // From 1.00 to 300.99. The same worker and item may come up on several lines, even of
            // one bill, and checkBooks adds these together.
            w.lines.emplace_back(workers[pickPiece(int(workers.size()))], QLatin1String(kItems[pickPiece(2)]), (100 + pickPiece(30000)) / 100.0);
            sql += QStringLiteral("INSERT INTO PeRewardMx (BillGuid, Rybh, RewardType, J_JE) VALUES (%1, %2, %3, %4);\r\n")
                       .arg(quoted(w.guid), quoted(std::get<0>(w.lines.back())), quoted(std::get<1>(w.lines.back())))
                       .arg(std::get<2>(w.lines.back()), 0, 'f', 2);
        }
        if (run(sql))
            rewards.push_back(std::move(w));
    }
    // Voids every third reward by its place in the list; if all eight were accepted these are 0, 3
    // and 6. A draft among them is voided as well. The model sets voided and leaves saved as it
    // was.
    for (size_t i = 0; i < rewards.size(); i += 3)
        if (run(QStringLiteral("UPDATE PeReward SET ISOK=0, UserVoid='SYSTEM' WHERE IdenGuid=%1").arg(quoted(rewards[i].guid))))
            rewards[i].voided = true;
    // Changes after the save, as the office makes them.
    for (int i = 0; i < 8 && !reports.empty(); ++i) {
        // The same report may come up in several rounds, so each case looks at what earlier ones
        // did to it. A round that hits a deleted report is used up and not drawn again.
        Report &r = reports[size_t(pickPiece(int(reports.size())))];
        if (r.deleted)
            continue;
        const QString key = quoted(r.guid);
        switch (i % 4) {
        case 0:  // voided
            // The database loses its saved mark here but the model's saved stays true. From then
            // on voided decides, and the two cases below therefore leave a voided report alone.
            if (r.saved && !r.voided && run(QStringLiteral("UPDATE PePiecerate SET ISOK=0, UserVoid='SYSTEM' WHERE IdenGuid=%1").arg(key)))
                r.voided = true;
            break;
        case 1:  // taken back to a draft, or a draft saved
            // Flips the saved state both ways: a saved report gets ISOK 0, a draft gets 1, and the
            // model follows only if the update went through.
            if (!r.voided && run(QStringLiteral("UPDATE PePiecerate SET ISOK=%1 WHERE IdenGuid=%2").arg(r.saved ? 0 : 1).arg(key)))
                r.saved = !r.saved;
            break;
        case 2: {  // a worker's good pieces corrected
            if (r.voided)
                break;
            // Only the first line is corrected; a second worker's line keeps its figures.
            ReportLine &l = r.lines.front();
            // The pay is worked out anew at the report's own rate, while the hours and their pay
            // stay. At 2.00 a piece, 14 instead of 10 pieces raise the piece pay from 20.00 to
            // 28.00, and the line's total is 28.00 plus the old time pay.
            const double pass = 1 + pickPiece(30) + fraction(), pay = money(pass * r.pieceRate);
            if (run(QStringLiteral("UPDATE PePiecerateMx SET S_SLPass=%1, S_SLUnit=%1, S_SL=%1, J_JEPiece=%2, J_JEPay=%3 WHERE IdenGuid=%4")
                        .arg(pass)
                        .arg(pay, 0, 'f', 2)
                        .arg(money(pay + l.timePay), 0, 'f', 2)
                        .arg(quoted(l.guid)))) {
                // l refers into reports, so this alters the model itself, and only after the
                // database has taken the correction.
                l.pass = pass;
                l.piecePay = pay;
            }
            break;
        }
        default:  // deleted
            // Drafts and voided reports can be deleted as well. The lines go first, while the
            // report's key still ties them to it.
            if (run(QStringLiteral("DELETE FROM PePiecerateMx WHERE BillGuid=%1;\r\nDELETE FROM PePiecerate WHERE IdenGuid=%1;").arg(key)))
                r.deleted = true;
        }
    }
}

// Goes through the windows block by block: open one, fill its conditions, execute, then compare
// its rows with sums over the model. Both ends of a period belong to it. An EXPECT lets the rest
// run on, a failing ASSERT ends the whole method. Where a result is looked up with shown[key], a
// row the window lacks counts as zero and fails against the model's figure. The counters near the
// end of many blocks guard against a comparison that passed only because there was nothing to
// compare.
void QueryModel::checkBooks(const std::vector<std::pair<QDate, QDate>> &periods)
{
    // The production tasks' progress: what the posted production receipts
    // brought in on each task, and what it still asks for.
    {
        TQmQuery *q = open("QyPDMachiningMx");
        ASSERT_TRUE(q);
        // The window is narrowed to the one day before first, so the tasks have to be dated there
        // for Locate to find them below.
        setRow(q, "PDMachining.NDate", range(first.addDays(-1), first.addDays(-1)));
        setRow(q, "PDMachining.BillNo", prefix + QStringLiteral("RW"));
        q->QmQueryExp->DoExecute(nullptr);
        TDataSetQm &r = *q->SqlQmQuery;
        int finished = 0;
        for (const auto &[goods, task] : tasks) {
            SCOPED_TRACE(("QyPDMachiningMx " + task.no).toStdString());
            double in = 0;
            // The wide span of dates takes in receipts of any day, since progress is not bound to
            // the period of the window. Adding up by goods is enough because tasks holds one task
            // per goods.
            eachLine("PDMachStock", QDate(2000, 1, 1), QDate(2099, 1, 1), [&](const Bill &, const Line &l) { in += l.hpbh == goods ? l.qty : 0; });
            ASSERT_TRUE(r.Locate(QStringLiteral("BillNo"), db::Variant(task.no)));
            EXPECT_EQ(r.GetFieldValue(QStringLiteral("Hpbh")).toString(), goods);
            EXPECT_NEAR(number(r, "S_SL"), task.qty, 1e-6);
            EXPECT_NEAR(number(r, "S_SLFin"), in, 1e-6) << "received";
            // Never below zero: a task for 10 with 12 received asks for 0, not for -2.
            EXPECT_NEAR(number(r, "S_SLUnf"), std::max(0.0, task.qty - in), 1e-6) << "still to make";
            finished += in != 0;
        }
        EXPECT_GT(finished, 1) << "tasks with receipts to check";
        // A production receipt offers the tasks that still ask for
        // something, with what they ask for.
        TDataSetQm open(nullptr, QStringLiteral("OpenTasks"));
        // Runs the statement the program itself keeps for this list, so the check covers that
        // stored text and not a copy of it.
        open.SQLGet(GetSQLValue(QStringLiteral("SELECT DBSQL FROM QmDBSetInfo WHERE DbName='PdMachStockSelectBill'"), {}, QString()).toString());
        std::map<QString, double> offered, asked;
        // Tasks already in the database under other numbers are left out by the prefix. Several
        // rows of one task are added together.
        for (open.First(); !open.Eof(); open.Next())
            if (const QString no = open.GetFieldValue(QStringLiteral("BillNo")).toString(); no.startsWith(prefix))
                offered[no] += number(open, "S_SLUnf");
        for (const auto &[goods, task] : tasks) {
            double in = 0;
            eachLine("PDMachStock", QDate(2000, 1, 1), QDate(2099, 1, 1), [&](const Bill &, const Line &l) { in += l.hpbh == goods ? l.qty : 0; });
            // The small margin keeps a remainder that comes only from adding fractions from
            // counting as something still asked for.
            if (task.qty - in > 1e-6)
                asked[task.no] = task.qty - in;
        }
        // Compared before the loop below, because offered[no] adds an entry for a number it does
        // not find. Equal sizes and a match for each asked task together mean that no other task
        // is offered.
        EXPECT_EQ(offered.size(), asked.size()) << "the tasks still asking for something are offered";
        for (const auto &[no, qty] : asked)
            EXPECT_NEAR(offered[no], qty, 1e-6) << "offered " << no.toStdString();
        // Each process of a task passed what its posted reports say.
        int passed = 0;
        for (const auto &[key, row] : processRows) {
            const auto &[goods, process] = key;
            SCOPED_TRACE(("QyPDMachiningMx " + goods + u' ' + process).toStdString());
            // The grid has a column per process titled with the process's name, not its code, so
            // the name is fetched first.
            const QString name =
                GetSQLValue(QStringLiteral("SELECT ItemName FROM Item_WorkProc WHERE ItemBh=:P1"), {db::Variant(process)}, QString()).toString();
            // Finds the column by its full title, group and name joined by a bar, and gives -1
            // when there is none, which the ASSERT below catches before the index is used.
            const int c = [&] {
                for (int i = 0; i < q->DBGridQm1->columnCountEx(); ++i)
                    if (q->DBGridQm1->column(i).title == QStringLiteral("工序完成情况|") + name)
                        return i;
                return -1;
            }();
            ASSERT_GE(c, 0) << "a column of the process";
            double pass = 0;
            // Reports count by the row they link to, so the same process on the other task stays
            // apart.
            for (const Report &p : reports)
                if (p.posted() && p.processRow == row)
                    for (const ReportLine &l : p.lines)
                        pass += l.pass;
            ASSERT_TRUE(r.Locate(QStringLiteral("BillNo"), db::Variant(tasks.at(goods).no)));
            EXPECT_NEAR(r.FieldByName(q->DBGridQm1->column(c).fieldName).asFloat(), pass, 1e-6);
            passed += pass != 0;
        }
        EXPECT_GT(passed, 1) << "processes with reports to check";
        delete q;
    }

    // The goods an open count has not counted: what the books held of each
    // at the count's time, the goods on its bill apart.
    if (const auto count = std::find_if(bills.begin(), bills.end(), [](const Bill &b) { return b.family == &kCount && !b.ended; });
        count != bills.end()) {
        // Only the first count still open is looked at; without one the whole block is passed
        // over.
        SCOPED_TRACE(("QYPDMXNOT " + count->no).toStdString());
        TQmQuery *q = open("QYPDMXNOT");
        ASSERT_TRUE(q);
        setRow(q, "PDInvenMx.Ckbh", count->store);
        q->QmQueryExp->DoExecute(nullptr);
        TDataSetQm &r = *q->SqlQmQuery;
        // The goods whose cost is followed are not part of kGoods and are added to a copy here, so
        // that they are checked too.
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
            // The day after the count is handed over as the bound for the books' stock.
            const double held = stock(count->store, goods, count->day.addDays(1));
            // Goods may be absent from the list only when the books hold exactly none. The
            // comparison below can then read an absent row as 0.
            ASSERT_TRUE(listed || held == 0) << "uncounted goods with stock are listed";
            EXPECT_NEAR(listed ? number(r, "s_kcsl") : 0, held, 1e-6);
            // The value is compared for these goods alone, as costWorth works it out for no
            // others.
            if (goods == kCostGoods) {
                EXPECT_NEAR(listed ? number(r, "J_KCJE") : 0, costWorth(count->store, count->day.addDays(1)), 0.005) << "value";
            }
        }
        delete q;
    }

    // The piece and time pay of the month per worker, as the wage sheet
    // takes it: the posted reports of the month alone.
    {
        int paid = 0;
        // Starts on the first of the month, so that adding months cannot slip at a month's end. If
        // first were 20 January and kDays 30, the loop would take January and February.
        for (QDate month(first.year(), first.month(), 1); month <= first.addDays(kDays); month = month.addMonths(1)) {
            SCOPED_TRACE(("QmGetPePieceRate " + month.toString(QStringLiteral("yyyy-MM"))).toStdString());
            TDataSetQm pay;
            OpenSQL(QStringLiteral("execute QmGetPePieceRate %1, %2").arg(month.year()).arg(month.month()), &pay);
            for (const QString &worker : workers) {
                SCOPED_TRACE(worker.toStdString());
                double pieces = 0, piecePay = 0, hours = 0, timePay = 0;
                // Adds up the rounded pay of the lines rather than pieces times rate, so that the
                // cents match what was stored.
                for (const Report &p : reports)
                    if (p.posted() && p.day.year() == month.year() && p.day.month() == month.month())
                        for (const ReportLine &l : p.lines)
                            if (l.worker == worker) {
                                pieces += l.pass;
                                piecePay += l.piecePay;
                                hours += l.hours;
                                timePay += l.timePay;
                            }
                // A worker without a row in the month is read as zero throughout, which is right
                // only if the model has nothing for that worker either.
                const bool in = pay.Locate(QStringLiteral("Rybh"), db::Variant(worker));
                EXPECT_NEAR(in ? number(pay, "ADDS_SL") : 0, pieces, 1e-6);
                EXPECT_NEAR(in ? number(pay, "ADDPieceRate") : 0, piecePay, 0.005);
                EXPECT_NEAR(in ? number(pay, "AddS_SLTime") : 0, hours, 1e-6);
                EXPECT_NEAR(in ? number(pay, "AddJ_JETime") : 0, timePay, 0.005);
                // Counts pairs of worker and month with piece pay, not workers.
                paid += piecePay != 0;
            }
        }
        EXPECT_GT(paid, 2) << "piece pay to check";
        // And the month's rewards and penalties per worker and wage item.
        int rewarded = 0;
        for (QDate month(first.year(), first.month(), 1); month <= first.addDays(kDays); month = month.addMonths(1)) {
            SCOPED_TRACE(("QmGetPeReward " + month.toString(QStringLiteral("yyyy-MM"))).toStdString());
            TDataSetQm got;
            OpenSQL(QStringLiteral("execute QmGetPeReward %1, %2").arg(month.year()).arg(month.month()), &got);
            std::map<std::pair<QString, QString>, double> shown, model;
            // Rows of workers outside the test's three are skipped, as the model knows nothing of
            // them.
            for (got.First(); !got.Eof(); got.Next())
                if (const QString worker = got.GetFieldValue(QStringLiteral("Rybh")).toString(); workers.contains(worker))
                    shown[{worker, got.GetFieldValue(QStringLiteral("RewardType")).toString()}] += number(got, "J_JE");
            for (const Reward &w : rewards)
                if (w.posted() && w.day.year() == month.year() && w.day.month() == month.month())
                    for (const auto &[worker, item, amount] : w.lines)
                        model[{worker, item}] += amount;
            // Compared before shown[key] below can add entries. With as many rows as the model has
            // pairs, a row under a wrong item leaves a model pair at zero and fails there.
            EXPECT_EQ(shown.size(), model.size()) << "a row per worker and item";
            for (const auto &[key, amount] : model) {
                EXPECT_NEAR(shown[key], amount, 0.005) << key.first.toStdString() << ' ' << key.second.toStdString();
                ++rewarded;
            }
        }
        EXPECT_GT(rewarded, 2) << "rewards to check";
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
        // Looks a column up by what the user reads, the warehouse's name and the kind of figure
        // joined by a bar. Returns null when there is none, so callers assert before they read it.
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
            // The total spans more warehouses than the test's bills use: those with stock
            // beforehand whose code starts with CK0 count as well. The set keeps a warehouse found
            // both ways from being added twice.
            std::set<QString> stores(kStores.begin(), kStores.end());
            for (const auto &[key, q] : baseStock)
                if (key.first.startsWith(QLatin1String("CK0")))
                    stores.insert(key.first);
            for (const QString &store : stores)
                everywhere += stock(store, goods, QDate(2099, 1, 1));
            EXPECT_NEAR(number(r, "S_KCSL"), everywhere, 1e-6) << "all warehouses";
            for (const QString &store : kStores) {
                // A date far ahead of all the bills, so the stock is the one after the last of
                // them.
                const double held = stock(store, goods, QDate(2099, 1, 1));
                db::Field *qty = column(store, "数量");
                ASSERT_TRUE(qty) << store.toStdString();
                EXPECT_NEAR(qty->asFloat(), held, 1e-6) << store.toStdString();
                db::Field *value = column(store, "金额");
                ASSERT_TRUE(value) << store.toStdString();
                // The goods with a followed cost take their value from the cost row of the
                // warehouse; the others have it worked out by worthOn.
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
        // One row of this table describes a window and the kinds of bills that make its items, so
        // customers and suppliers share the code below. Customers have no fourth kind, and their
        // more repeats XS, which changes nothing in the test that joins the kinds.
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
            // The byte array made by toLatin1 lives until the call is over, so its pointer may be
            // handed on here but not kept in a variable.
            setRow(q, (alias + QStringLiteral(".FKDay")).toLatin1().constData(), range(from, to));
            setRow(q, (alias + QStringLiteral(".J_JEWF")).toLatin1().constData(), QStringLiteral("0"));
            q->QmQueryExp->DoExecute(nullptr);
            std::map<QString, OpenItem> shown, model;
            double onlyShown = 0;
            TDataSetQm &r = *q->SqlQmQuery;
            for (r.First(); !r.Eof(); r.Next()) {
                const QString no = r.GetFieldValue(QStringLiteral("BillNo")).toString();
                // Taken by partner and before the test on the number, since an opening item need
                // not carry a number with the test's prefix.
                if (r.GetFieldValue(QStringLiteral("ItemBh")).toString() == s.only)
                    onlyShown += number(r, "J_JEWF");
                if (!no.startsWith(prefix))
                    continue;
                addShown(shown, no, r);
                shown[no].due = r.GetFieldValue(QStringLiteral("FKDay")).toQDate();
            }
            for (const Bill &b : bills) {
                // An item falls due on the day its bill names, else on its own.
                const QDate due = b.due.isValid() ? b.due : b.day;
                // Leaves out bills not posted, consignments, those due outside the period and
                // other kinds of bills. The due day decides, not the bill's day: a bill of March
                // due in April belongs to April.
                if (!b.posted() || b.consignment || due < from || due > to
                    || !(b.is(s.sale) || b.is(s.ret) || b.is(s.adjust) || b.is(s.more)))
                    continue;
                const auto [total, settled, discount] = openItem(b, s.settle);
                OpenItem i{1, total, settled, 0, due, discount};
                // Discount lowers the item like a payment: 100.00 with 60.00 settled and 1.50
                // discount leaves 38.50.
                i.open = money(i.total - i.settled - discount);
                // Less than half a cent means settled, and such an item must not be listed. The
                // absolute value keeps the returns in, whose items are below zero.
                if (std::fabs(i.open) >= 0.005)
                    model[b.no] = i;
            }
            expectOpenItems(model, shown, true, [&](const OpenItem &i) {
                ++openItems;
                // Items settled in full were left out above, so what counts here is settled only
                // in part.
                settledItems += i.settled != 0;
            });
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
                // Keyed by day and account, with the number of receipts and the money as the pair.
                // Several closings of one day fall together here, which is why their lines are
                // counted separately.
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
                // Holds each line the window should show. Two cash receipts of one day, one in
                // closing 1 and one in closing 2, make one cell with 2 receipts but two lines.
                std::set<std::tuple<int, QDate, QString>> lines;
                for (const Bill &b : bills) {
                    // Asks for the closing and not for posted(), since a receipt voided or deleted
                    // after its closing still stands in it.
                    if (!b.is("PS") || b.closedIn == 0 || b.store != store || b.day < from || b.day > to)
                        continue;
                    // A copy, so that the header's payment can be put in without changing the
                    // receipt.
                    std::vector<std::pair<QString, double>> paidOn = b.settled;
                    if (paidOn.empty())
                        paidOn.push_back({b.account, b.paidOnHeader});
                    for (const auto &[account, paid] : paidOn) {
                        auto &cell = model[{b.day, account}];
                        // A receipt paid on two accounts counts once in each, so the counts of a
                        // day can add up to more than its receipts.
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
                // The other direction: a cell the window shows and the model lacks. The loop above
                // only looked up keys of the model, so anything extra here came from the window.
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
                // The balance the account had before the test's bills; payments before the period
                // are added to it below.
                double opening = baseAccounts[account];
                std::map<QString, double> model;
                for (const Bill &b : bills) {
                    // Unlike the day closings this asks posted(), so a receipt voided or deleted
                    // after its closing no longer counts.
                    if (!(b.is("PS") || b.is("XS") || b.is("JH") || b.refunded) || !b.posted())
                        continue;
                    std::vector<std::pair<QString, double>> paidOn = b.settled;
                    // Bills without settlement lines move one amount on their own account: the
                    // header's payment for a till receipt, accountMove for the others.
                    if (paidOn.empty())
                        paidOn.push_back({b.account, b.is("PS") ? b.paidOnHeader : accountMove(b)});
                    // A payment of nothing, such as the cash line of a receipt paid wholly by
                    // card, is expected to make no row.
                    for (const auto &[on, paid] : paidOn)
                        if (on == account && paid != 0) {
                            // Earlier payments go into the opening balance, those within the
                            // period become rows, later ones are ignored.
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
                    // The opening row takes part in the sum too, so the running balance starts
                    // from it and not from zero.
                    running += number(r, "j_fkjepaySum");
                    EXPECT_NEAR(number(r, "J_JESUM"), running, 0.005) << "the running balance";
                    last = number(r, "J_JESUM");
                    // BillType 0 marks the opening row; it is kept out of shown, where it would
                    // look like a payment not in the model.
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
                // Ties the last row to the model's own opening and movements, so an amount missing
                // from the period shows up here as well.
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
        // Gives the field behind the column of that title, or an empty text when the grid has
        // none; callers use the empty text as the sign of a missing column.
        const auto fieldTitled = [](TQmQuery *q, const QString &title) {
            for (int c = 0; c < q->DBGridQm1->columnCountEx(); ++c)
                if (q->DBGridQm1->column(c).title == title)
                    return q->DBGridQm1->column(c).fieldName;
            return QString();
        };
        // Reads one text by key. Table and column names are put into the statement itself, as they
        // cannot be parameters, while the value is passed as one.
        const auto name = [](const char *table, const char *key, const char *text, const QString &value) {
            return GetSQLValue(QStringLiteral("SELECT %1 FROM %2 WHERE %3=:P1").arg(QLatin1String(text), QLatin1String(table), QLatin1String(key)),
                               {db::Variant(value)}, QString())
                .toString();
        };
        std::map<QString, QString> typeTitle, topOf;
        for (const QString &type : kSaleTypes)
            typeTitle[type] = type.isEmpty() ? QStringLiteral("其他") : type;
        // Finds the name of the top category of some goods and remembers it, so the database is
        // asked once per goods. The code is cut after its first dash, 001-002- giving 001-. Goods
        // without a category get an empty name.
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
                    // Returns count against the sales, in quantity and in amount, so a cell can go
                    // below zero.
                    const double sign = b.is("XS") ? 1 : -1;
                    const auto add = [&](auto &cells, const QString &row, const QString &column) {
                        cells[{row, column}].first += sign * l.qty;
                        cells[{row, column}].second += sign * l.amount();
                    };
                    add(byType, l.hpbh, typeTitle[b.saleType]);
                    // Goods without a category stay out of the sums by customer and by day but
                    // were already added to their sale type.
                    if (const QString t = top(l.hpbh); !t.isEmpty()) {
                        add(byCustomer, b.partner, t);
                        add(byDay, b.day.toString(Qt::ISODate), t);
                    }
                });
            // Describes one window: the condition for its dates, the field that names a row, the
            // rows and columns to compare and the sums they should match. Empty rows mean that
            // they are taken from the model.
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
                // For the window by day the rows are the days the model has sales on, so days
                // without sales are not looked up.
                if (rows.isEmpty())
                    for (const auto &[key, cell] : w.model)
                        if (!rows.contains(key.first))
                            rows << key.first;
                for (const QString &column : w.columns) {
                    const QString qty = fieldTitled(w.q, column + QStringLiteral("|数量")), amount = fieldTitled(w.q, column + QStringLiteral("|金额"));
                    // Tells whether the model has anything in this column for the period. If not,
                    // the column may be absent, but if it is shown its cells must still be zero.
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
                        // Cut to ten characters, a date with a time becomes the plain day that the
                        // model uses as key. Codes used as rows must therefore fit into ten
                        // characters. The break leaves the dataset on the row found, and the reads
                        // below depend on that.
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

    // The members' cards: what is left of their stored value after the
    // posted till receipts spent of it (a receipt voided or deleted gives
    // it back), as the member list shows it.
    {
        TDataSetQm cards(nullptr, QStringLiteral("Members"));
        cards.SQLGet(GetSQLValue(QStringLiteral("SELECT DBSQL FROM QmDBSetInfo WHERE DbName='KhVIPInfo'"), {}, QString()).toString());
        int spent = 0;
        for (const QString &member : kMembers) {
            SCOPED_TRACE(("KhVIPInfo " + member).toStdString());
            // Starts from what the card held before the test and takes off the stored value of
            // each receipt that still counts; a voided one is not subtracted, which is how its
            // value comes back.
            double left = baseCards[member];
            for (const Bill &b : bills)
                if (b.is("PS") && b.posted() && b.member == member) {
                    left -= b.storedValue;
                    ++spent;
                }
            ASSERT_TRUE(cards.Locate(QStringLiteral("ItemBh"), db::Variant(member)));
            EXPECT_NEAR(number(cards, "J_VIPJE"), left, 0.005);
        }
        EXPECT_GT(spent, 0) << "stored value spent to check";
    }

    checkPoints();

    // The coupons: used while a posted receipt holds them, free again when
    // it is voided or deleted, never taken by a draft.
    {
        TDataSetQm list(nullptr, QStringLiteral("Coupons"));
        list.SQLGet(GetSQLValue(QStringLiteral("SELECT DBSQL FROM QmDBSetInfo WHERE DbName='QmCoupon'"), {}, QString()).toString());
        int used = 0;
        for (const QString &coupon : coupons) {
            // One posted receipt holding the coupon is enough. Drafts, voided and deleted receipts
            // that name it do not take it.
            const bool taken = std::any_of(bills.begin(), bills.end(), [&](const Bill &b) { return b.is("PS") && b.posted() && b.coupon == coupon; });
            ASSERT_TRUE(list.Locate(QStringLiteral("CouponNo"), db::Variant(coupon)));
            // The list shows 6 for a coupon in use and 0 for a free one.
            EXPECT_EQ(list.GetFieldValue(QStringLiteral("StopUse")).toInt(), taken ? 6 : 0) << coupon.toStdString();
            used += taken;
        }
        EXPECT_GT(used, 0) << "coupons taken to check";
        // Counts receipts that name a coupon without being posted. Without at least one, the rule
        // that such a receipt leaves its coupon free would go untested.
        int tried = 0;
        for (const Bill &b : bills)
            tried += !b.coupon.isEmpty() && !b.posted();
        EXPECT_GT(tried, 0) << "coupons on receipts that do not count";
    }

    // The distribution summary: per goods what the posted sales less the
    // posted returns of the period came to.
    {
        TQmQuery *q = open("QYPOSPSSUMHP");
        ASSERT_TRUE(q);
        for (const auto &[from, to] : periods) {
            SCOPED_TRACE(("QYPOSPSSUMHP " + range(from, to)).toStdString());
            setRow(q, "XSALL.NDate", range(from, to));
            // Limits the window to the goods whose codes start with HP00; the model below applies
            // the same limit, and the two must be changed together.
            setRow(q, "XSALL.Hpbh", QStringLiteral("HP00"));
            q->QmQueryExp->DoExecute(nullptr);
            std::map<QString, std::pair<double, double>> model;
            for (const char *table : {"XS", "XSTH"})
                eachLine(table, from, to, [&](const Bill &b, const Line &l) {
                    if (b.consignment || !l.hpbh.startsWith(QLatin1String("HP00")))
                        return;
                    const double sign = b.is("XS") ? 1 : -1;
                    // Goods sold and returned in equal measure keep an entry of zero, so a row is
                    // expected for them too.
                    model[l.hpbh].first += sign * l.qty;
                    model[l.hpbh].second += sign * l.amount();
                });
            TDataSetQm &r = *q->SqlQmQuery;
            int rows = 0;
            for (r.First(); !r.Eof(); r.Next()) {
                const QString goods = r.GetFieldValue(QStringLiteral("Hpbh")).toString();
                ++rows;
                // Goods the window shows but the model lacks are compared with zero. With the
                // equal number of rows checked after the loop, neither side can have goods of its
                // own with a figure unnoticed.
                const auto cell = model.count(goods) ? model.at(goods) : std::pair{0.0, 0.0};
                EXPECT_NEAR(number(r, "S_SL"), cell.first, 1e-6) << goods.toStdString();
                EXPECT_NEAR(number(r, "J_JEHS"), cell.second, 0.005) << goods.toStdString();
            }
            EXPECT_EQ(rows, int(model.size())) << "a row per goods sold or returned";
        }
        delete q;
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
        // First with no category chosen, then with 001-, to check the grouping on two levels.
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
                    // Skips goods outside the chosen category and those directly in it, as these
                    // have no level below to be grouped under. With nothing chosen, all goods
                    // pass.
                    if (!category.startsWith(chosen) || (!chosen.isEmpty() && category == chosen))
                        return;
                    // Cuts the code after the first dash beyond the chosen part. For 001-002-003-
                    // that gives 001- with nothing chosen and 001-002- with 001- chosen. An empty
                    // code stays empty and forms a group of its own.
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

    // The receivable adjustments by customer and kind: the posted
    // adjustment bills of the period (a draft or a voided one moved
    // nothing), to the cent.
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
                // One sum per kind, in the order of adjustmentKinds, which is also the order of
                // the window's numbered columns.
                std::vector<double> byKind(size_t(adjustmentKinds.size()), 0.0);
                for (const Bill &b : bills)
                    if (b.is("XSAdj") && b.posted() && b.partner == customer && b.day >= from && b.day <= to)
                        for (const Line &l : b.lines) {
                            all += l.amount();
                            // adjustmentKind has to return an entry of adjustmentKinds; for any
                            // other text indexOf gives -1, which is no valid index.
                            byKind[size_t(adjustmentKinds.indexOf(adjustmentKind(l)))] += l.amount();
                        }
                // A customer without a row is read as zero in the total and in each kind.
                const bool in = r.Locate(QStringLiteral("itembh"), db::Variant(customer));
                EXPECT_NEAR(in ? number(r, "j_jeAdj") : 0, all, 0.005);
                // The window numbers its columns from 1 while the list counts from 0, so kind 0 is
                // read from J_JeAdjSum1.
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
