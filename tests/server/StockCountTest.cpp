// Stock counts, two-step transfers and opening stock against the real
// larksrv: the console's jobs record the book stock at the count's time, the
// count bills compare with it, and ending the count moves the stock now by
// the gains and losses; a transfer waits in transit until received; the
// opening stock's procedures generate and clean its rows.
#include "PostingFirm.h"

using namespace postingtest;

namespace {

// The cases keep apart by warehouse and goods: the counts open CK09, CK08 and CK07, the transfer
// moves TP01 between CK01 and CK02, and the opening stock uses TM01 and TA01 in CK02. A new case
// needs a pair of its own, or must compare with stock it read beforehand.
class StockCount : public PostingSuite {};

// Sums the pair's stock rows, so a missing row and a row of zero both read as 0; a test that must
// tell them apart counts rows instead. The column goes into the SQL as it stands: S_KCSL is the
// quantity, J_KCJE the value.
double stockOf(BillClient &c, const char *ckbh, const char *hpbh, const char *column = "S_KCSL")
{
    return c.number(QStringLiteral("SELECT coalesce(sum(%1), 0) FROM Inventory WHERE Ckbh = '%2' AND Hpbh = '%3'")
                        .arg(QLatin1String(column), QLatin1String(ckbh), QLatin1String(hpbh)));
}

// A line of a count bill as the window fills it from the record.
Values countLine(const char *hpbh, double counted, double book, double cost)
{
    // The difference is signed, counted less book: 18 counted against 20 at a cost of 10 gives a
    // quantity of -2 and an amount of -20. A gain is positive.
    return {{"Ckbh", "CK09"}, {"Hpbh", hpbh}, {"S_SLUnit", counted}, {"S_SL", counted}, {"S_KCSL", book},
            {"D_COST_PRICE", cost}, {"S_SLLoss", counted - book}, {"J_JELoss", (counted - book) * cost}};
}

// Takes the first open count of CK09, which is enough because a second one cannot be started.
// Gives an empty string when none is open, so check it before putting it into a statement.
QString openCount(BillClient &c)
{
    const db::DataPacket p = c.select(QStringLiteral("SELECT IdenGuid FROM PD WHERE Ckbh = 'CK09' AND IsPdEnd = 0"));
    return p.rows.empty() ? QString() : p.rows[0][0].toString();
}

}  // namespace

TEST_F(StockCount, EndingACountSetsTheStockToTheCountsAndLeavesUncountedGoods)
{
    BillClient c(port);
    c.execute(QStringLiteral("INSERT INTO CkType (Key_, Text) VALUES ('CK09', '盘点仓')"));
    // Opening rows become stock without a further call: the 20 TP01 read back below come from
    // here. TA01 is there to be left out of the count.
    c.execute(QStringLiteral("INSERT INTO InventoryQc (Ckbh, Hpbh, S_KCQC, D_DJ, J_JE) VALUES ('CK09', 'TP01', 20, 10, 200), "
                             "('CK09', 'TM01', 10, 5, 50), ('CK09', 'TA01', 5, 8, 40)"));
    // The time given here is the one the record stands for, and the update before the end has to
    // pass the same one.
    c.execute(QStringLiteral("Execute QmExecute 'QmPDInvenStart', 'CK09', '2026-12-13 10:00:00', 'SYSTEM'"));
    const QString count = openCount(c);
    ASSERT_FALSE(count.isEmpty());
    EXPECT_EQ(c.number(QStringLiteral("SELECT COUNT(*) FROM PDInvenMx WHERE BillGuid = '%1'").arg(count)), 3);
    EXPECT_EQ(c.number(QStringLiteral("SELECT S_KCSL FROM PDInvenMx WHERE BillGuid = '%1' AND Hpbh = 'TP01'").arg(count)), 20);
    // One count per warehouse at a time.
    EXPECT_TRUE(larktest::failureMessage([&] {
                    c.execute(QStringLiteral("Execute QmExecute 'QmPDInvenStart', 'CK09', '2026-12-13 11:00:00', 'SYSTEM'"));
                }).contains(QStringLiteral("已经在盘点中")));

    // Two of the three goods counted; a loss of one TP01 written off after the count's time.
    Bill bill = newBill("BillPDBILL", "PDBill", {{"Ckbh", "CK09"}, {"PDIdenGuid", count}, {"PdBillNo", "NEW"}});
    // A loss of 2 at 10 and, on the next line, a gain of 2 at 5, so both directions go through one
    // bill.
    bill.line(countLine("TP01", 18, 20, 10));
    bill.line(countLine("TM01", 12, 10, 5));
    ASSERT_EQ(larktest::failureMessage([&] { c.save(bill); }), QString());
    EXPECT_EQ(stockOf(c, "CK09", "TP01"), 20) << "a count bill moves no stock while its count is open";
    Bill loss = newBill("BillDisCard", "DisCard", {{"Ckbh", "CK09"}});
    // Puts the stock now (19) apart from the record (20). Ending the count must then apply the
    // difference, 19 - 2 = 17; setting the stock to the counted 18 would bring the written-off
    // piece back.
    loss.line(goods("TP01", 1, 10, {{"Ckbh", "CK09"}}));
    ASSERT_EQ(larktest::failureMessage([&] { c.save(loss); }), QString());

    // The console's end: the record at the count's time again, then the end.
    c.execute(QStringLiteral("Execute QmExecute 'QmPDInvenUpdate', 'CK09', '2026-12-13 10:00:00', 'SYSTEM', '%1'").arg(count));
    EXPECT_EQ(c.number(QStringLiteral("SELECT S_KCSL FROM PDInvenMx WHERE BillGuid = '%1' AND Hpbh = 'TP01'").arg(count)), 20)
        << "the later loss is not in the record";
    c.execute(QStringLiteral("Execute QmExecute 'QmPDInvenEnd', '%1'").arg(count));
    EXPECT_EQ(stockOf(c, "CK09", "TP01"), 17);  // 20 - 1 written off - 2 lost in the count
    // 200 opening, less 10 written off and 20 lost in the count.
    EXPECT_EQ(stockOf(c, "CK09", "TP01", "J_KCJE"), 170);
    EXPECT_EQ(stockOf(c, "CK09", "TM01"), 12);
    // 50 opening plus the gain of 2 at 5.
    EXPECT_EQ(stockOf(c, "CK09", "TM01", "J_KCJE"), 60);
    EXPECT_EQ(stockOf(c, "CK09", "TA01"), 5) << "uncounted goods keep their stock";
    EXPECT_NE(c.number(QStringLiteral("SELECT IsPdEnd FROM PD WHERE IdenGuid = '%1'").arg(count)), 0);
    // A second end has to be refused, or the gains and losses would move the stock twice.
    EXPECT_TRUE(larktest::failureMessage([&] {
                    c.execute(QStringLiteral("Execute QmExecute 'QmPDInvenEnd', '%1'").arg(count));
                }).contains(QStringLiteral("盘点已经结束！")));
    // Taken back, the ended count's bill leaves the stock as the write-off left it.
    c.remove(bill);
    // The loss of 2 comes back, 17 + 2, while the write-off stays; the gain of 2 TM01 goes out
    // again, 12 - 2.
    EXPECT_EQ(stockOf(c, "CK09", "TP01"), 19);
    EXPECT_EQ(stockOf(c, "CK09", "TM01"), 10);
}

TEST_F(StockCount, CancellingACountDeletesItsRecordAndBills)
{
    BillClient c(port);
    c.execute(QStringLiteral("INSERT INTO CkType (Key_, Text) VALUES ('CK08', '二号仓')"));
    c.execute(QStringLiteral("Execute QmExecute 'QmPDInvenStart', 'CK08', '2026-12-14 08:00:00', 'SYSTEM'"));
    const QString count =
        c.select(QStringLiteral("SELECT IdenGuid FROM PD WHERE Ckbh = 'CK08' AND IsPdEnd = 0")).rows.at(0).at(0).toString();
    Bill bill = newBill("BillPDBILL", "PDBill", {{"Ckbh", "CK08"}, {"PDIdenGuid", count}});
    bill.line(countLine("TP01", 3, 0, 10));
    c.save(bill);
    // The order matters: the bills' lines and the PDBILLRag rows are found through PDBill, so they
    // go before it, else the subqueries would match nothing and leave them behind. The statements
    // travel as one batch, parted by line breaks only, and one arg() fills every %1.
    QString cancel = QStringLiteral(
        "DELETE FROM PDBILLMX  WHERE BILLGUID IN (Select Idenguid from PDbill WHERE PDBill.PdIdenGuid='%1' )\r\n"
        "DELETE FROM PDBILLRag  WHERE BILLGUID IN (Select Idenguid from PDbill WHERE PDBill.PDIdenGuid='%1' )\r\n"
        "DELETE FROM PDBILL  WHERE PdBill.Pdidenguid='%1'\r\nDELETE FROM PD where IdenGuid='%1'\r\n"
        "DELETE FROM PDInvenMx WHERE BILLGUID='%1'\r\nDELETE FROM PDInvenRag WHERE BILLGUID='%1'");
    c.execute(cancel.arg(count));
    for (const char *table : {"PD", "PDBill"})
        EXPECT_EQ(c.number(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Ckbh = 'CK08'").arg(QLatin1String(table))), 0);
    EXPECT_EQ(stockOf(c, "CK08", "TP01"), 0);
}

TEST_F(StockCount, AnUnreceivedTransferIsInTransitUntilReceived)
{
    BillClient c(port);
    // Set for this case alone and deleted again at its end, so that later transfers do not run
    // under it.
    c.execute(QStringLiteral("INSERT INTO QmAccountOption (OptionName, OptionValue, zdrbh) VALUES ('QmBillZCUseReceive', '1', '')"));
    // Read before the bill is saved, since these warehouses may already hold TP01; the checks
    // below are differences from these figures.
    const double sent0 = stockOf(c, "CK01", "TP01"), received0 = stockOf(c, "CK02", "TP01");
    const double value0 = stockOf(c, "CK02", "TP01", "J_KCJE");
    Bill b = newBill("BillZC", "ZC", {{"Ckbh", "CK01"}, {"Ckbhto", "CK02"}, {"IsReceive", false}});
    b.line(goods("TP01", 4, 10, {{"Ckbhto", "CK02"}, {"IsReceive", false}}));
    ASSERT_EQ(larktest::failureMessage([&] { c.save(b); }), QString());
    // Goods in transit are listed under the warehouse they are going to, not the one they left.
    const QString transit = QStringLiteral("SELECT coalesce(sum(S_SL), 0) FROM vInventoryTransit WHERE Ckbh = 'CK02' AND Hpbh = 'TP01'");
    // The three checks belong together: the 4 that left CK01 are in transit and not yet in CK02,
    // so none are lost or counted twice.
    EXPECT_EQ(stockOf(c, "CK01", "TP01"), sent0 - 4);
    EXPECT_EQ(stockOf(c, "CK02", "TP01"), received0);
    EXPECT_EQ(c.number(transit), 4);
    // The receiving side confirms: header and lines received at once.
    c.execute(QStringLiteral("UPDATE ZC SET IsReceive = 1 WHERE IdenGuid = '%1'\r\nUPDATE ZCMx SET IsReceive = 1 WHERE BillGuid = '%1'")
                  .arg(b.guid));
    // A plain update of the two flags moves the stock here; the bill is not saved again.
    EXPECT_EQ(stockOf(c, "CK02", "TP01"), received0 + 4);
    EXPECT_EQ(stockOf(c, "CK02", "TP01", "J_KCJE"), value0 + 40) << "received at the value that left";
    EXPECT_EQ(c.number(transit), 0);
    c.remove(b);
    // Deleting the bill after it was received takes back both sides, not just the sending one.
    EXPECT_EQ(stockOf(c, "CK01", "TP01"), sent0);
    EXPECT_EQ(stockOf(c, "CK02", "TP01"), received0);
    c.execute(QStringLiteral("DELETE FROM QmAccountOption WHERE OptionName = 'QmBillZCUseReceive'"));
}

TEST_F(StockCount, OpeningStockIsGeneratedThenCleaned)
{
    BillClient c(port);
    // TM01 is an opening row with nothing in it, the kind the cleaning removes; TA01 has 6 at 7
    // and must survive it.
    c.execute(QStringLiteral("INSERT INTO InventoryQc (Ckbh, Hpbh, S_KCQC, D_DJ, J_JE) VALUES ('CK02', 'TM01', 0, 0, 0), "
                             "('CK02', 'TA01', 6, 7, 42)"));
    c.execute(QStringLiteral("Execute InventoryQcGen "));
    // Counts rows because stockOf would give 0 whether or not the empty opening row has a stock
    // row.
    EXPECT_EQ(c.number(QStringLiteral("SELECT COUNT(*) FROM Inventory WHERE Ckbh = 'CK02' AND Hpbh = 'TM01'")), 1);
    EXPECT_EQ(c.number(QStringLiteral("SELECT S_KCSL FROM InventoryQc WHERE Ckbh = 'CK02' AND Hpbh = 'TA01'")), 6);
    // The insert leaves this column out, so the 7 was filled in by the server; it agrees with 42 /
    // 6.
    EXPECT_EQ(c.number(QStringLiteral("SELECT D_Cost_Price FROM InventoryQc WHERE Ckbh = 'CK02' AND Hpbh = 'TA01'")), 7);
    c.execute(QStringLiteral("Execute InventoryQcClean"));
    EXPECT_EQ(c.number(QStringLiteral("SELECT COUNT(*) FROM InventoryQc WHERE Ckbh = 'CK02' AND Hpbh = 'TM01'")), 0);
    EXPECT_EQ(c.number(QStringLiteral("SELECT COUNT(*) FROM InventoryQc WHERE Ckbh = 'CK02' AND Hpbh = 'TA01'")), 1);
    EXPECT_EQ(stockOf(c, "CK02", "TA01"), 6);
    // Deleting the opening row directly takes its 6 out of the stock too.
    c.execute(QStringLiteral("DELETE FROM InventoryQc WHERE Ckbh = 'CK02' AND Hpbh = 'TA01'"));
    EXPECT_EQ(stockOf(c, "CK02", "TA01"), 0);
}

TEST_F(StockCount, OnlyWhoStartedACountOrSysdevEndsIt)
{
    BillClient c(port);
    c.execute(QStringLiteral("INSERT INTO CkType (Key_, Text) VALUES ('CK07', '三号仓')"));
    c.execute(QStringLiteral("Execute QmExecute 'QmPDInvenStart', 'CK07', '2026-12-14 08:00:00', 'SYSTEM'"));
    const QString count =
        c.select(QStringLiteral("SELECT IdenGuid FROM PD WHERE Ckbh = 'CK07' AND IsPdEnd = 0")).rows.at(0).at(0).toString();
    // Both users run this same text, so only who is asking can change the outcome.
    const QString end = QStringLiteral("Execute QmExecute 'QmPDInvenEnd', '%1'").arg(count);
    // Hands the count to another user after the start, so that the first client is no longer the
    // one who began it.
    c.execute(QStringLiteral("UPDATE PD SET zdrbh = 'CLERK2' WHERE IdenGuid = '%1'").arg(count));
    EXPECT_TRUE(larktest::failureMessage([&] { c.execute(end); }).endsWith(QStringLiteral("此盘点由[CLERK2]开始，只有[CLERK2]才能结束或取消！")));
    // The refusal must leave the count open, also because an ended one could not be ended by the
    // next user.
    EXPECT_EQ(c.number(QStringLiteral("SELECT IsPdEnd FROM PD WHERE IdenGuid = '%1'").arg(count)), 0);
    // IsAdmin is 0, so what lets this user end another's count is the user ID and not the
    // administrator flag.
    c.execute(QStringLiteral("INSERT INTO UserInfo (UserID, UserName, PassWord, IsAdmin) "
                             "VALUES ('SYSDEV', 'SYSDEV', 'D41D8CD98F00B204E9800998ECF8427E', 0)"));
    BillClient developer(port, QStringLiteral("SYSDEV"));
    ASSERT_EQ(larktest::failureMessage([&] { developer.execute(end); }), QString());
    EXPECT_NE(c.number(QStringLiteral("SELECT IsPdEnd FROM PD WHERE IdenGuid = '%1'").arg(count)), 0);
}
