// What the posting rules refuse, against the real larksrv: a refused change
// leaves nothing behind; stock below zero follows the option and the rights;
// the procedures the client calls as operations, and the server's own audit.
#include "PostingFirm.h"

#include <QScopeGuard>

#include <functional>

using namespace postingtest;

namespace {

// A bill the rules refuse: nothing of it is saved and nothing is posted.
struct RefusedCase {
    const char *name;
    std::function<std::vector<Bill>()> linked;
    // Makes the change that must fail on the client; returns the bill whose
    // state must stay as it was.
    std::function<Bill(BillClient &, std::vector<Bill> &)> attempt;
    const char *message;
};

Bill trySave(BillClient &c, Bill b)
{
    c.save(b);
    return b;
}

// A receipt (payment) of Type taking Amount ahead on Order in cash.
Bill paidAhead(const Bill &order, const char *billName, const char *table, const char *partner, int type, double amount)
{
    Bill b = newBill(billName, table, {{"ItemBh", partner}, {"AccName", "现金"}, {"NoType", type}, {"J_FkJEPay", amount}});
    b.line({{"JHNOID", order.guid}, {"NoType", type}, {"J_FKJE", amount}});
    return b;
}

// Deletes the first of the bills saved before, as its window would.
Bill removeFirst(BillClient &c, std::vector<Bill> &linked)
{
    c.remove(linked[0]);
    return linked[0];
}

// The delivery and a receipt of it dated Days before today.
std::vector<Bill> settledDaysAgo(int days)
{
    Bill k = newBill("BillXsPay", "XSSK", {{"ItemBh", "TK01"}, {"AccName", "现金"}, {"J_FkJEPay", 45.0}});
    for (auto &[name, value] : k.header)
        if (QLatin1String(name) == QLatin1String("NDate"))
            value = db::Variant::fromDate(QDate::currentDate().addDays(-days));
    k.line({{"JHNOID", kSaleBill}, {"NoType", 0}, {"J_FKJE", 45.0}});
    return {linkedSale(3), k};
}

// Change, made while the user (SYSTEM) may change receipts for 3 days only.
Bill withinThreeDays(BillClient &c, Bill &bill, const std::function<void()> &change)
{
    c.execute(QStringLiteral("UPDATE UserInfo SET BillXSPayEditDays = 3 WHERE UserID = 'SYSTEM'"));
    const auto reset = qScopeGuard([&c] { c.execute(QStringLiteral("UPDATE UserInfo SET BillXSPayEditDays = 0 WHERE UserID = 'SYSTEM'")); });
    change();
    return bill;
}

const std::vector<RefusedCase> &refusedCases()
{
    static const std::vector<RefusedCase> cases = {
        {"unknown goods", none,
         [](BillClient &c, std::vector<Bill> &) {
             Bill b = sale();
             b.line(goods("TP01", 1, 15));
             b.line(goods("NOPE", 1, 15));
             return trySave(c, b);
         },
         "第2行: 货品NOPE不存在"},
        {"unknown warehouse", none,
         [](BillClient &c, std::vector<Bill> &) {
             Bill b = sale();
             b.line(goods("TP01", 1, 15, {{"Ckbh", "CK99"}}));
             return trySave(c, b);
         },
         "第1行: 仓库CK99不存在"},
        {"transfer without a receiving warehouse", none,
         [](BillClient &c, std::vector<Bill> &) {
             Bill b = newBill("BillZC", "ZC", {{"Ckbh", "CK01"}});
             b.line(goods("TP01", 1, 10));
             return trySave(c, b);
         },
         "第1行: 没有指定调入仓库"},
        {"transfer to its own warehouse", none,
         [](BillClient &c, std::vector<Bill> &) {
             Bill b = newBill("BillZC", "ZC", {{"Ckbh", "CK01"}, {"Ckbhto", "ck01"}});
             b.line(goods("TP01", 1, 10));
             return trySave(c, b);
         },
         "调出仓库和调入仓库不能相同！"},
        {"serial number not in stock", none,
         [](BillClient &c, std::vector<Bill> &) {
             Bill b = sale();
             b.line(goods("TS01", 1, 300)).sil("SN-Z");
             return trySave(c, b);
         },
         "第1行: 序列号SN-Z不在仓库CK01的库存中"},
        {"serial number already in stock", none,
         [](BillClient &c, std::vector<Bill> &) {
             Bill b = receipt();
             b.line(goods("TS01", 1, 100)).sil("SN-B");
             return trySave(c, b);
         },
         "第1行: 序列号SN-B已经在库存中"},
        {"link to a line that does not exist", none,
         [](BillClient &c, std::vector<Bill> &) {
             Bill b = sale();
             b.line(goods("TP01", 1, 15, {{"JHOrderID", kOrderLine}}));
             return trySave(c, b);
         },
         "第1行: 关联的单据明细已经不存在"},
        {"purchase return of more than was received",
         [] { return std::vector<Bill>{linkedReceipt(5)}; },
         [](BillClient &c, std::vector<Bill> &) {
             Bill b = newBill("BillJHTH", "JHTH", {{"Ckbh", "CK01"}, {"ItemBh", "TG01"}, {"NoType", 2}});
             b.line(goods("TP01", 6, 10, {{"LinkGuid", kReceiptLine}}));
             return trySave(c, b);
         },
         "TP01退货数量超过进货数量！"},
        {"sales return of more than was sold",
         [] { return std::vector<Bill>{linkedSale(5)}; },
         [](BillClient &c, std::vector<Bill> &) {
             Bill b = newBill("BillXSTH", "XSTH", {{"Ckbh", "CK01"}, {"ItemBh", "TK01"}, {"NoType", 2}});
             b.line(goods("TP01", 3, 15, {{"JHGuid", kSaleLine}}));
             b.line(goods("TP01", 3, 15, {{"JHGuid", kSaleLine}}));
             return trySave(c, b);
         },
         "TP01退货数量超过销售数量！"},
        {"deleting a receipt a return names",
         [] {
             Bill t = newBill("BillJHTH", "JHTH", {{"Ckbh", "CK01"}, {"ItemBh", "TG01"}, {"NoType", 2}});
             t.line(goods("TP01", 2, 10, {{"LinkGuid", kReceiptLine}}));
             return std::vector<Bill>{linkedReceipt(5), t};
         },
         removeFirst,
         "TP01已经退货，不能删除！"},
        {"deleting a purchase order a receipt executed",
         [] {
             Bill r = receipt();
             r.line(goods("TP01", 2, 10, {{"JHOrderID", kOrderLine}}));
             return std::vector<Bill>{purchaseOrder(5), r};
         },
         removeFirst,
         "此明细已经进货，不能删除！"},
        {"deleting a sales order a receipt took a deposit on",
         [] {
             Bill o = salesOrder(5);
             return std::vector<Bill>{o, paidAhead(o, "BillXsPay", "XSSK", "TK01", 5, 30)};
         },
         removeFirst,
         "已有收款单SK"},
        {"deleting a purchase order a payment paid ahead on",
         [] {
             Bill o = purchaseOrder(5);
             return std::vector<Bill>{o, paidAhead(o, "BillJHPay", "JHFK", "TG01", 1, 20)};
         },
         [](BillClient &c, std::vector<Bill> &linked) {
             c.execute(QStringLiteral("DELETE FROM JHOrder WHERE IdenGuid = '%1'").arg(linked[0].guid));
             return linked[0];
         },
         "已有付款单FK"},
        {"voiding a receipt whose serial was sold since",
         [] {
             Bill r = receipt();
             r.line(goods("TS01", 1, 300)).sil("SN-R");
             Bill s = sale();
             s.line(goods("TS01", 1, 400)).sil("SN-R");
             return std::vector<Bill>{r, s};
         },
         [](BillClient &c, std::vector<Bill> &linked) {
             c.voidBill(linked[0]);
             return linked[0];
         },
         "SN-R 已经在其他单据中使用, 不能删除！"},
        {"settling more than is open",
         [] { return std::vector<Bill>{linkedSale(3)}; },
         [](BillClient &c, std::vector<Bill> &) {
             Bill b = newBill("BillXsPay", "XSSK", {{"ItemBh", "TK01"}, {"AccName", "现金"}, {"J_FkJEPay", 50.0}});
             b.line({{"JHNOID", kSaleBill}, {"NoType", 0}, {"J_FKJE", 50.0}});
             return trySave(c, b);
         },
         "的结算金额超过了未结金额"},
        {"voiding a delivery a receipt has settled",
         [] {
             Bill s = linkedSale(3);
             Bill k = newBill("BillXsPay", "XSSK", {{"ItemBh", "TK01"}, {"AccName", "现金"}, {"J_FkJEPay", 45.0}});
             k.line({{"JHNOID", kSaleBill}, {"NoType", 0}, {"J_FKJE", 45.0}});
             return std::vector<Bill>{s, k};
         },
         [](BillClient &c, std::vector<Bill> &linked) {
             c.voidBill(linked[0]);
             return linked[0];
         },
         "已经结算，请先删除或作废结算它的收付款单"},
        {"offsetting more advance than there is", none,
         [](BillClient &c, std::vector<Bill> &) {
             return trySave(c, newBill("BillXsPay", "XSSK", {{"ItemBh", "TK01"}, {"NoType", 2}, {"J_FkAdvanceDec", 10.0}}));
         },
         "预收(付)款余额不足"},
        {"offsetting more deposit than there is", none,
         [](BillClient &c, std::vector<Bill> &) {
             return trySave(c, newBill("BillXsPay", "XSSK", {{"ItemBh", "TK01"}, {"NoType", 6}, {"J_FkSubDec", 10.0}}));
         },
         "预收订金余额不足"},
        {"voiding a receipt past the user's days for it", [] { return settledDaysAgo(3); },
         [](BillClient &c, std::vector<Bill> &linked) {
             return withinThreeDays(c, linked[1], [&] { c.voidBill(linked[1]); });
         },
         "已经超过3天的修改期限"},
        {"deleting a receipt past the user's days for it", [] { return settledDaysAgo(4); },
         [](BillClient &c, std::vector<Bill> &linked) {
             return withinThreeDays(c, linked[1], [&] { c.remove(linked[1]); });
         },
         "已经超过3天的修改期限"},
        {"changing what an old receipt settles by SQL", [] { return settledDaysAgo(30); },
         [](BillClient &c, std::vector<Bill> &linked) {
             return withinThreeDays(c, linked[1], [&] {
                 c.execute(QStringLiteral("UPDATE XSSKMx SET J_FKJE = 40 WHERE BillGuid = '%1'").arg(linked[1].guid));
             });
         },
         "已经超过3天的修改期限"},
        {"changing what an old receipt received by SQL", [] { return settledDaysAgo(3); },
         [](BillClient &c, std::vector<Bill> &linked) {
             return withinThreeDays(c, linked[1], [&] {
                 c.execute(QStringLiteral("UPDATE XSSK SET J_FkJEPay = 40 WHERE IdenGuid = '%1'").arg(linked[1].guid));
             });
         },
         "已经超过3天的修改期限"},
        {"an account that does not exist", none,
         [](BillClient &c, std::vector<Bill> &) {
             Bill b = newBill("BillEarnOther", "EarnOther", {{"AccName", "没有的帐户"}});
             b.line({{"ItemName", "租金收入"}, {"J_JE", 100.0}});
             return trySave(c, b);
         },
         "的结算帐户没有的帐户不存在"},
        {"a transfer to no account", none,
         [](BillClient &c, std::vector<Bill> &) {
             return trySave(c, newBill("BillMoveMoney", "MoveMoney", {{"AccName", "现金"}, {"j_jefk", 500.0}}));
         },
         "没有指定转入帐户"},
        {"a transfer from an account to itself", none,
         [](BillClient &c, std::vector<Bill> &) {
             return trySave(c, newBill("BillMoveMoney", "MoveMoney",
                                       {{"AccName", "现金"}, {"accnameto", "现金"}, {"j_jefk", 500.0}}));
         },
         "的转出帐户和转入帐户不能相同"},
        {"adjusting an adjustment a receipt has settled",
         [] {
             Bill a = newBill("BillXSAdj", "XSAdj", {{"ItemBh", "TK01"}});
             a.line({{"ItemName", "尾差"}, {"J_JE", 80.0}});
             Bill k = newBill("BillXsPay", "XSSK", {{"ItemBh", "TK01"}, {"AccName", "现金"}, {"J_FkJEPay", 30.0}});
             k.line({{"JHNOID", a.guid}, {"NoType", 0}, {"J_FKJE", 30.0}});
             return std::vector<Bill>{a, k};
         },
         [](BillClient &c, std::vector<Bill> &linked) {
             c.execute(QStringLiteral("UPDATE XSAdjMx SET J_JE = 20 WHERE BillGuid = '%1'").arg(linked[0].guid));
             return linked[0];
         },
         "已经结算"},
    };
    return cases;
}

class PostingRefusals : public PostingSuite {};

}  // namespace

// A refused change rolls back the bill and its postings together: the
// figures stay, a new bill is not there, a changed one keeps its state.
TEST_F(PostingRefusals, RefusedChangesLeaveNothingBehind)
{
    BillClient c(port);
    const std::vector<Probe> figures{kStock, kValue, kSilStock, kSilA, kDue, kAdvance, kCash, kBank};
    for (const RefusedCase &rc : refusedCases()) {
        SCOPED_TRACE(rc.name);
        std::vector<Bill> linked = rc.linked ? rc.linked() : std::vector<Bill>{};
        for (Bill &l : linked)
            ASSERT_EQ(larktest::failureMessage([&] { c.save(l); }), QString());
        const std::vector<double> before = read(c, figures);
        const QString journalRows =
            QStringLiteral("SELECT (SELECT COUNT(*) FROM lark_posting) + (SELECT COUNT(*) FROM lark_account_posting)");
        const double journal = c.number(journalRows);
        Bill tried;
        const QString error = larktest::failureMessage([&] { tried = rc.attempt(c, linked); });
        EXPECT_TRUE(error.contains(QString::fromUtf8(rc.message))) << error.toStdString();
        // The refusal is the rule's own words, not the statement that met it.
        EXPECT_FALSE(error.contains(QLatin1String(" WHERE "))) << error.toStdString();
        EXPECT_EQ(read(c, figures), before);
        EXPECT_EQ(c.number(journalRows), journal);
        for (Bill &l : linked)
            EXPECT_EQ(c.number(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IdenGuid = '%2' AND UserVoid = ''")
                                   .arg(l.table, l.guid)),
                      1);
        for (auto it = linked.rbegin(); it != linked.rend(); ++it)
            ASSERT_EQ(larktest::failureMessage([&] { c.remove(*it); }), QString());
    }
    // A refused save leaves no header or line behind.
    EXPECT_EQ(c.number(QStringLiteral("SELECT COUNT(*) FROM XSMx WHERE Hpbh IN ('NOPE', 'TP01', 'TS01')")), 0);
    EXPECT_EQ(c.number(QStringLiteral("SELECT COUNT(*) FROM XS WHERE ItemBh = 'TK01'")), 0);
    EXPECT_EQ(c.number(QStringLiteral("SELECT COUNT(*) FROM ZC WHERE Ckbhto = ''")), 0);
}

// Stock below zero: refused unless the account option allows it or the user
// may approve it (administrator, or the right "QmMinusStock").
TEST_F(PostingRefusals, NegativeStockFollowsOptionAndRights)
{
    BillClient admin(port);
    BillClient clerk(port, QStringLiteral("0001"));
    struct Row {
        const char *setUp;
        bool clerkMay;
    };
    const Row rows[] = {
        {"UPDATE QmAccountOption SET OptionValue = '0' WHERE OptionName = 'AllowMinusStock'", false},
        {"UPDATE UserPower SET IsChecked = 1 WHERE UserID = '0001' AND ModuleKey_ LIKE '%QmMinusStock-'", true},
        {"UPDATE UserPower SET IsChecked = 0 WHERE UserID = '0001' AND ModuleKey_ LIKE '%QmMinusStock-'", false},
        // A module whose name only ends the same way is another module.
        {"INSERT INTO UserPower (UserID, ModuleKey_, PowerID, IsChecked) VALUES ('0001', '009NOther-091MNoQmMinusStock-', 'acOpen', 1)",
         false},
        {"INSERT INTO QmAccountOption (OptionName, OptionValue, zdrbh) VALUES ('AllowMinusStock', '1', '')", true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.setUp);
        admin.execute(QString::fromUtf8(r.setUp));
        for (BillClient *who : {&clerk, &admin}) {
            Bill b = sale();
            b.line(goods("TP01", 1000, 15));
            const QString error = larktest::failureMessage([&] { who->save(b); });
            if (who == &admin || r.clerkMay) {
                EXPECT_EQ(error, QString());
                admin.remove(b);
            } else {
                // Once, as the client's error translation reads it.
                EXPECT_EQ(error, QStringLiteral("An exception was raised on the server: SQL Error Code: 50000 "
                                                "第1行: 货品TP01在仓库CK01的库存不足，现有100，需要1000"));
            }
        }
    }
    admin.execute(QStringLiteral("DELETE FROM QmAccountOption WHERE OptionName = 'AllowMinusStock'"));
    EXPECT_EQ(admin.number(QString::fromUtf8(kStock.sql)), 100);
}

// The procedures the client calls as operations of the data service answer
// like "Execute Name": a goods code's units, the stock panel by colour and
// size. The server's audit of one bill posts it.
TEST_F(PostingRefusals, ProcedureOperationsAndTheServersAudit)
{
    BillClient c(port);
    auto packet = [](const remote::ParamList &answer) {
        return db::decodePacket(remote::requireParam(answer, QStringLiteral("Result")).toBinary());
    };
    const db::DataPacket units = packet(c.call(QStringLiteral("QmDBSrv"), QStringLiteral("GetHpdanUnit"),
                                               {{QStringLiteral("Hpbh"), remote::Value::string(QStringLiteral("TP01"))}}));
    ASSERT_EQ(units.rows.size(), 1u);
    EXPECT_EQ(units.rows[0][size_t(units.fieldIndex(QStringLiteral("S_KCSL")))].toDouble(), 100);
    const db::DataPacket rag = packet(c.call(QStringLiteral("QmDBSrv"), QStringLiteral("GetBillInvenRag"),
                                             {{QStringLiteral("Ckbh"), remote::Value::string(QStringLiteral("CK01"))},
                                              {QStringLiteral("Hpbh"), remote::Value::string(QStringLiteral("TR01"))}}));
    EXPECT_EQ(rag.rows.size(), 2u);

    setLevel(c, "BillXS", 1);
    Bill b = sale();
    b.line(goods("TP01", 3, 15));
    c.save(b);
    EXPECT_EQ(c.number(QString::fromUtf8(kStock.sql)), 100);
    // The browse page's audit through the server, as an SQL batch: the posting
    // that follows is the server's own.
    c.execute(QStringLiteral("Execute QmBillAuditing '%1', 'XS;XSMx', '销售出货单'").arg(b.guid));
    EXPECT_EQ(c.number(QString::fromUtf8(kStock.sql)), 97);
    EXPECT_NE(c.number(QStringLiteral("SELECT IsAuditing FROM XS WHERE IdenGuid = '%1'").arg(b.guid)), 0);
    b.audited = true;
    c.unaudit(b);
    c.remove(b);
    setLevel(c, "BillXS", 0);
    EXPECT_EQ(c.number(QString::fromUtf8(kStock.sql)), 100);
}

// Taking a receipt back (its un-audit, its removal) whose goods were sold
// since: refused when stock would fall below zero and the user may not take
// it there, with the goods named; allowed where stock stays at zero or above.
TEST_F(PostingRefusals, TakingAReceiptBackRespectsNegativeStock)
{
    BillClient admin(port);
    BillClient clerk(port, QStringLiteral("0001"));
    setLevel(admin, "BillJH", 1);
    struct Row {
        const char *name;
        double sold;
        std::function<void(BillClient &, Bill &)> takeBack;
        const char *refusal;  // null: allowed
    };
    const Row rows[] = {
        {"un-audit below zero", 120, [](BillClient &c, Bill &b) { c.unaudit(b); },
         "货品TP01在仓库CK01的库存不足，现有30，改动后为-20"},
        {"removal below zero", 120, [](BillClient &c, Bill &b) { c.remove(b); }, "货品TP01在仓库CK01的库存不足"},
        {"un-audit down to zero", 100, [](BillClient &c, Bill &b) { c.unaudit(b); }, nullptr},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        Bill in = receipt();
        in.line(goods("TP01", 50, 10));
        clerk.save(in);
        admin.audit(in);
        Bill out = sale();
        out.line(goods("TP01", r.sold, 15));
        clerk.save(out);
        const double stock = admin.number(QString::fromUtf8(kStock.sql));
        ASSERT_EQ(stock, 150 - r.sold);
        const QString error = larktest::failureMessage([&] { r.takeBack(clerk, in); });
        if (r.refusal) {
            EXPECT_TRUE(error.contains(QString::fromUtf8(r.refusal))) << error.toStdString();
            EXPECT_EQ(admin.number(QString::fromUtf8(kStock.sql)), stock);
            EXPECT_NE(admin.number(QStringLiteral("SELECT IsAuditing FROM JH WHERE IdenGuid = '%1'").arg(in.guid)), 0);
            // The administrator may take stock below zero.
            admin.unaudit(in);
        } else {
            EXPECT_EQ(error, QString());
        }
        EXPECT_EQ(admin.number(QString::fromUtf8(kStock.sql)), 100 - r.sold);
        admin.remove(out);
        admin.remove(in);
        EXPECT_EQ(admin.number(QString::fromUtf8(kStock.sql)), 100);
    }
    setLevel(admin, "BillJH", 0);
}

// A delivery a receipt has settled: audit and un-audit move no figures and
// go through, keeping the settlement; what changes its figures is refused.
TEST_F(PostingRefusals, AuditOfASettledDeliveryKeepsItsSettlement)
{
    BillClient c(port);
    struct Row {
        int level;  // 0: posted on save, audited or not; 1: posted while audited
        bool refusedUnaudit;
    };
    for (const Row r : {Row{0, false}, Row{1, true}}) {
        SCOPED_TRACE(r.level);
        setLevel(c, "BillXS", r.level);
        Bill s = linkedSale(3);
        c.save(s);
        if (r.level == 1)
            c.audit(s);
        Bill k = newBill("BillXsPay", "XSSK", {{"ItemBh", "TK01"}, {"AccName", "现金"}, {"J_FkJEPay", 30.0}});
        k.line({{"JHNOID", kSaleBill}, {"NoType", 0}, {"J_FKJE", 30.0}});
        c.save(k);
        const std::vector<Probe> figures{kStock, kDue, kCash};
        const std::vector<double> settled = read(c, figures);
        ASSERT_EQ(settled[1], 15);
        if (r.level == 0) {
            EXPECT_EQ(larktest::failureMessage([&] { c.audit(s); }), QString());
            EXPECT_EQ(read(c, figures), settled);
        }
        const QString error = larktest::failureMessage([&] { c.unaudit(s); });
        if (r.refusedUnaudit)
            EXPECT_TRUE(error.contains(QStringLiteral("已经结算"))) << error.toStdString();
        else
            EXPECT_EQ(error, QString());
        EXPECT_EQ(read(c, figures), settled);
        EXPECT_EQ(c.number(QStringLiteral("SELECT J_JEFK FROM Khysmx WHERE IdenGuid = '%1'").arg(kSaleBill)), 30);
        // Voiding it would take the settled item away.
        EXPECT_TRUE(larktest::failureMessage([&] { c.voidBill(s); }).contains(QStringLiteral("已经结算")));
        c.remove(k);
        if (r.refusedUnaudit)
            c.unaudit(s);
        c.remove(s);
        EXPECT_EQ(c.number(QString::fromUtf8(kDue.sql)), 0);
    }
    setLevel(c, "BillXS", 0);
}

// The days a user may change receipts in count from the receipt's date and
// hold for that user only: within them a receipt is voided, past them it is
// still saved new, printed and audited, and another user changes it.
TEST_F(PostingRefusals, ReceiptsChangeWithinTheUsersDays)
{
    BillClient c(port);
    BillClient clerk(port, QStringLiteral("0001"));
    c.execute(QStringLiteral("UPDATE UserInfo SET BillXSPayEditDays = 3 WHERE UserID = 'SYSTEM'"));
    const auto reset = qScopeGuard([&c] { c.execute(QStringLiteral("UPDATE UserInfo SET BillXSPayEditDays = 0 WHERE UserID = 'SYSTEM'")); });
    const std::vector<Probe> figures{kDue, kCash};
    const std::vector<double> before = read(c, figures);

    std::vector<Bill> recent = settledDaysAgo(2);
    for (Bill &b : recent)
        ASSERT_EQ(larktest::failureMessage([&] { c.save(b); }), QString());
    EXPECT_EQ(larktest::failureMessage([&] { c.voidBill(recent[1]); }), QString());
    EXPECT_EQ(read(c, figures), (std::vector<double>{before[0] + 45, before[1]}));
    for (auto it = recent.rbegin(); it != recent.rend(); ++it)
        ASSERT_EQ(larktest::failureMessage([&] { c.remove(*it); }), QString());

    std::vector<Bill> old = settledDaysAgo(3);
    for (Bill &b : old)
        ASSERT_EQ(larktest::failureMessage([&] { c.save(b); }), QString());
    EXPECT_EQ(read(c, figures), (std::vector<double>{before[0], before[1] + 45}));
    EXPECT_EQ(larktest::failureMessage([&] {
                  c.execute(QStringLiteral("UPDATE XSSK SET PrintCount = PrintCount + 1 WHERE IdenGuid = '%1'").arg(old[1].guid));
              }),
              QString());
    EXPECT_EQ(larktest::failureMessage([&] { c.audit(old[1]); }), QString());
    EXPECT_EQ(larktest::failureMessage([&] { c.unaudit(old[1]); }), QString());
    EXPECT_TRUE(larktest::failureMessage([&] { c.voidBill(old[1]); }).contains(QStringLiteral("已经超过3天的修改期限")));
    EXPECT_EQ(larktest::failureMessage([&] { clerk.voidBill(old[1]); }), QString());
    EXPECT_EQ(read(c, figures), (std::vector<double>{before[0] + 45, before[1]}));
    for (auto it = old.rbegin(); it != old.rend(); ++it)
        ASSERT_EQ(larktest::failureMessage([&] { clerk.remove(*it); }), QString());
    EXPECT_EQ(read(c, figures), before);
}

// A serial a later bill took on stays where that bill put it when the bill
// that brought it in is posted again: an edit of another of its lines, or an
// audit, moves nothing of the serial; taking the serial's move back is refused.
TEST_F(PostingRefusals, ASerialALaterBillMovedStaysWhereThatBillPutIt)
{
    BillClient c(port);
    Bill r = receipt();
    r.line(goods("TS01", 1, 300)).sil("SN-M");
    r.line(goods("TP01", 2, 10));
    Bill s = sale();
    s.line(goods("TS01", 1, 400)).sil("SN-M");
    ASSERT_EQ(larktest::failureMessage([&] { c.save(r); }), QString());
    ASSERT_EQ(larktest::failureMessage([&] { c.save(s); }), QString());
    const QString inStock = QStringLiteral("SELECT COUNT(*) FROM InvenSil WHERE Hpbh = 'TS01' AND Barcode1 = 'SN-M' AND InvState = 0");
    const std::vector<Probe> figures{kSilStock, kStock};
    const double stock = read(c, figures)[0];
    EXPECT_EQ(c.number(inStock), 0);
    c.edit(r, QStringLiteral("JHMx"), r.lastLine(), {{"S_SL", 3.0}, {"S_SLUnit", 3.0}});
    EXPECT_EQ(c.number(inStock), 0) << "the sold serial came back into stock";
    EXPECT_EQ(read(c, figures)[0], stock);
    c.audit(r);
    EXPECT_EQ(c.number(inStock), 0);
    EXPECT_EQ(larktest::failureMessage([&] { c.remove(r); }).contains(QStringLiteral("SN-M 已经在其他单据中使用")), true);
    // Once the sale is gone, the receipt may go, and the serial with it.
    ASSERT_EQ(larktest::failureMessage([&] { c.remove(s); }), QString());
    EXPECT_EQ(c.number(inStock), 1);
    ASSERT_EQ(larktest::failureMessage([&] { c.remove(r); }), QString());
    EXPECT_EQ(c.number(QStringLiteral("SELECT COUNT(*) FROM InvenSil WHERE Barcode1 = 'SN-M'")), 0);
    EXPECT_EQ(read(c, figures)[0], stock);
}

// Of several serials later bills moved on, the refusal names the first in
// the order of the receipt's lines and of each line's serial rows, whatever
// their numbers or the order the sales took them in.
TEST_F(PostingRefusals, ARefusalNamesTheFirstSerialMovedOnInLineOrder)
{
    struct Case {
        std::vector<std::vector<const char *>> lines;  // the receipt's serials, line by line
        std::vector<std::vector<const char *>> sales;   // the serials of each later sale
        const char *named;
    };
    const Case cases[] = {
        {{{"SN-K6", "SN-K2", "SN-K9", "SN-K1", "SN-K5", "SN-K3"}}, {{"SN-K3", "SN-K5", "SN-K1", "SN-K9"}}, "SN-K9"},
        {{{"SN-P1", "SN-P7"}, {"SN-P4", "SN-P2", "SN-P8", "SN-P3"}}, {{"SN-P3"}, {"SN-P8", "SN-P2"}, {"SN-P4"}}, "SN-P4"},
        {{{"SN-W5", "SN-W4", "SN-W3", "SN-W2", "SN-W1"}}, {{"SN-W1", "SN-W2"}, {"SN-W3", "SN-W4", "SN-W5"}}, "SN-W5"},
        {{{"SN-Z1"}, {"SN-Z9", "SN-Z8", "SN-Z7"}}, {{"SN-Z7", "SN-Z1", "SN-Z8"}}, "SN-Z1"},
    };
    BillClient c(port);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.named);
        Bill r = receipt();
        for (const auto &serials : k.lines) {
            r.line(goods("TS01", double(serials.size()), 300));
            for (const char *s : serials)
                r.sil(s);
        }
        std::vector<Bill> sales;
        for (const auto &serials : k.sales) {
            Bill s = sale();
            s.line(goods("TS01", double(serials.size()), 400));
            for (const char *n : serials)
                s.sil(n);
            sales.push_back(s);
        }
        ASSERT_EQ(larktest::failureMessage([&] { c.save(r); }), QString());
        for (Bill &s : sales)
            ASSERT_EQ(larktest::failureMessage([&] { c.save(s); }), QString());
        const QString expected = QString::fromUtf8(k.named) + QStringLiteral(" 已经在其他单据中使用, 不能删除！");
        for (int attempt = 0; attempt < 3; ++attempt) {
            EXPECT_TRUE(larktest::failureMessage([&] { c.remove(r); }).endsWith(expected));
            EXPECT_TRUE(larktest::failureMessage([&] { c.voidBill(r); }).endsWith(expected));
        }
        for (auto it = sales.rbegin(); it != sales.rend(); ++it)
            ASSERT_EQ(larktest::failureMessage([&] { c.remove(*it); }), QString());
        ASSERT_EQ(larktest::failureMessage([&] { c.remove(r); }), QString());
    }
}

// The same for a serial transferred on: posting the first transfer again
// leaves it in the warehouse the second took it to.
TEST_F(PostingRefusals, ASerialTransferredOnStaysWhereTheLaterTransferPutIt)
{
    BillClient c(port);
    Bill r = receipt();
    r.line(goods("TS01", 1, 300)).sil("SN-T");
    Bill first = newBill("BillZC", "ZC", {{"Ckbh", "CK01"}, {"Ckbhto", "CK02"}});
    first.line(goods("TS01", 1, 300)).sil("SN-T");
    first.line(goods("TP01", 1, 10));
    Bill second = newBill("BillZC", "ZC", {{"Ckbh", "CK02"}, {"Ckbhto", "CK03"}});
    second.line(goods("TS01", 1, 300)).sil("SN-T");
    for (Bill *b : {&r, &first, &second})
        ASSERT_EQ(larktest::failureMessage([&] { c.save(*b); }), QString());
    const QString where = QStringLiteral("SELECT Ckbh FROM InvenSil WHERE Barcode1 = 'SN-T' AND InvState = 0");
    ASSERT_EQ(c.select(where).rows.size(), 1u);
    EXPECT_EQ(c.select(where).rows[0][0].toString(), QStringLiteral("CK03"));
    c.edit(first, QStringLiteral("ZCMx"), first.lastLine(), {{"S_SL", 2.0}, {"S_SLUnit", 2.0}});
    ASSERT_EQ(c.select(where).rows.size(), 1u);
    EXPECT_EQ(c.select(where).rows[0][0].toString(), QStringLiteral("CK03"));
    EXPECT_TRUE(larktest::failureMessage([&] { c.voidBill(first); }).contains(QStringLiteral("SN-T 已经在其他单据中使用")));
    for (Bill *b : {&second, &first, &r})
        ASSERT_EQ(larktest::failureMessage([&] { c.remove(*b); }), QString());
}
