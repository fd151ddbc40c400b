// The stock value each goods family posts for a line in the goods' base unit
// and for the same quantity in a larger unit (a box of 24 cans): the stock
// counts in base units and costs are per base unit, so both lines move the
// same value. Read back from the server's stock rows and posting journal.
#include "PostingFirm.h"

#include <QScopeGuard>

#include <cmath>

using namespace postingtest;

namespace {

// TB01 counts in cans (听); a box (箱) holds 24. 240 cans at 2.00 in CK01.
void addBoxedGoods(const QString &dataDir)
{
    addTestFirm(dataDir);
    auto acc = sql::AccountSet::open(dataDir, QStringLiteral("LarkData"), sql::standardProcedures());
    for (const char *sql : {
             "INSERT INTO Hpdan (Hpbh, Hpmc, HpUnit, Cost_Price, IdenGuid) VALUES ('TB01', '测试罐装', '听', 2, "
             "'{0A000000-0000-0000-0000-0000000000D2}')",
             "INSERT INTO HpdanUnit (HPIdenGuid, UnitName, UnitRate, UnitBasic) VALUES "
             "('{0A000000-0000-0000-0000-0000000000D2}', '听', 1, 1), ('{0A000000-0000-0000-0000-0000000000D2}', '箱', 24, 0)",
             "INSERT INTO InventoryQc (Ckbh, Hpbh, S_KCQC, D_DJ, J_JE) VALUES ('CK01', 'TB01', 240, 2, 480)",
         })
        acc->execNative(QString::fromUtf8(sql));
}

class PostingUnits : public larktest::ServerSuite {
protected:
    static void SetUpTestSuite()
    {
        remotetest::ensureApp();
        startSuiteServer(addBoxedGoods);
    }
};

// A TB01 line of 24 cans, in cans or as one box, at a price per line unit.
Values cans(bool inBoxes, double pricePerUnit, Values more = {})
{
    const double qty = inBoxes ? 1 : 24;
    const double amount = qty * pricePerUnit;
    Values v{{"Hpbh", "TB01"}, {"HpUnitName", inBoxes ? "箱" : "听"}, {"HpUnitRate", inBoxes ? 24.0 : 1.0},
             {"S_SLUnit", qty}, {"S_SL", 24.0}, {"D_DJ", pricePerUnit}, {"J_JE", amount}, {"J_JEZK", amount},
             {"J_JEHS", amount}};
    for (auto &m : more)
        v.push_back(std::move(m));
    return v;
}

struct UnitCase {
    const char *family;
    std::function<Bill(bool inBoxes)> bill;
    double ck01, ck02;  // the stock value it moves in CK01 and CK02
};

const Probe kBoxValue{"value TB01@CK01", "SELECT coalesce(sum(J_KCJE), 0) FROM Inventory WHERE Ckbh = 'CK01' AND Hpbh = 'TB01'"};
const Probe kBoxValue2{"value TB01@CK02", "SELECT coalesce(sum(J_KCJE), 0) FROM Inventory WHERE Ckbh = 'CK02' AND Hpbh = 'TB01'"};
const Probe kBoxStock{"stock TB01@CK01", "SELECT coalesce(sum(S_KCSL), 0) FROM Inventory WHERE Ckbh = 'CK01' AND Hpbh = 'TB01'"};

const std::vector<UnitCase> &unitCases()
{
    static const std::vector<UnitCase> cases = {
        // Back at the cost it went out with: 24 cans at 2.00 (3.00 each
        // sold), stated as a cost per can or as the line's cost amount.
        {"sales return at its cost per can", [](bool boxes) {
             Bill b = newBill("BillXSTH", "XSTH", {{"Ckbh", "CK01"}, {"ItemBh", "TK01"}, {"NoType", 2}});
             b.line(cans(boxes, boxes ? 72 : 3, {{"D_COST_PRICE", 2.0}}));
             return b;
         }, 48, 0},
        {"sales return at its cost amount", [](bool boxes) {
             Bill b = newBill("BillXSTH", "XSTH", {{"Ckbh", "CK01"}, {"ItemBh", "TK01"}, {"NoType", 2}});
             b.line(cans(boxes, boxes ? 72 : 3, {{"D_COST_PRICE", 2.0}, {"J_JECost", 48.0}}));
             return b;
         }, 48, 0},
        {"sales delivery", [](bool boxes) {
             Bill b = sale();
             b.line(cans(boxes, boxes ? 72 : 3, {{"D_COST_PRICE", 2.0}}));
             return b;
         }, -48, 0},
        {"purchase receipt", [](bool boxes) {
             Bill b = receipt();
             b.line(cans(boxes, boxes ? 60 : 2.5));
             return b;
         }, 60, 0},
        {"purchase return", [](bool boxes) {
             Bill b = newBill("BillJHTH", "JHTH", {{"Ckbh", "CK01"}, {"ItemBh", "TG01"}, {"NoType", 2}});
             b.line(cans(boxes, boxes ? 60 : 2.5, {{"D_COST_PRICE", 2.0}}));
             return b;
         }, -48, 0},
        {"transfer", [](bool boxes) {
             Bill b = newBill("BillZC", "ZC", {{"Ckbh", "CK01"}, {"Ckbhto", "CK02"}});
             b.line(cans(boxes, 0, {{"D_COST_PRICE", 2.0}}));
             return b;
         }, -48, 48},
        {"loss", [](bool boxes) {
             Bill b = newBill("BillDisCard", "DisCard", {{"Ckbh", "CK01"}});
             b.line(cans(boxes, 0, {{"D_COST_PRICE", 2.0}}));
             return b;
         }, -48, 0},
        {"goods borrowed in", [](bool boxes) {
             Bill b = newBill("BillIvBorrowIn", "IvBorrowIn", {{"Ckbh", "CK01"}});
             b.line(cans(boxes, boxes ? 60 : 2.5));
             return b;
         }, 60, 0},
    };
    return cases;
}

}  // namespace

TEST_F(PostingUnits, EachFamilyPostsTheSameValueForALineInBaseUnitsOrInBoxes)
{
    BillClient c(port);
    const std::vector<Probe> probes{kBoxStock, kBoxValue, kBoxValue2};
    for (const UnitCase &uc : unitCases()) {
        for (const bool boxes : {false, true}) {
            SCOPED_TRACE(std::string(uc.family) + (boxes ? " in boxes" : " in cans"));
            const std::vector<double> before = read(c, probes);
            Bill bill = uc.bill(boxes);
            ASSERT_EQ(larktest::failureMessage([&] { c.save(bill); }), QString());
            const std::vector<double> after = read(c, probes);
            EXPECT_NEAR(after[0] - before[0], uc.ck01 < 0 ? -24 : (uc.ck01 > 0 ? 24 : 0), 0.00005) << "24 cans either way";
            EXPECT_NEAR(after[1] - before[1], uc.ck01, 0.005);
            EXPECT_NEAR(after[2] - before[2], uc.ck02, 0.005);
            // The journal keeps what the bill moved: taking it back restores the value.
            EXPECT_NEAR(c.number(QStringLiteral("SELECT total(Amount) FROM lark_posting WHERE Kind = 'I' AND BillGuid = '%1' "
                                                "AND Ckbh = 'CK01'")
                                     .arg(bill.guid)),
                        uc.ck01, 0.005);
            ASSERT_EQ(larktest::failureMessage([&] { c.remove(bill); }), QString());
            const std::vector<double> gone = read(c, probes);
            for (size_t i = 0; i < probes.size(); ++i)
                EXPECT_NEAR(gone[i], before[i], 0.005) << probes[i].name;
        }
    }
}

// A return line saved without a cost (no cost price, no cost amount) comes
// back at the average of the moment it first posts, and keeps that cost:
// un-audited and audited again after a receipt moved the average, the books
// come out as they were, in cans or in boxes. The line's cost and margin
// stay the window's figures.
TEST_F(PostingUnits, AReturnWithoutACostComesBackAtTheCostOfItsFirstPosting)
{
    BillClient c(port);
    setLevel(c, "BillXSTH", 1);
    const auto level = qScopeGuard([&] { setLevel(c, "BillXSTH", 0); });
    const std::vector<Probe> probes{kBoxStock, kBoxValue};
    const auto average = [&] { return c.number(QStringLiteral("SELECT Cost_Price FROM Inventory WHERE Ckbh = 'CK01' AND Hpbh = 'TB01'")); };
    for (const bool boxes : {false, true}) {
        SCOPED_TRACE(boxes ? "in boxes" : "in cans");
        const std::vector<double> before = read(c, probes);
        const double cost = average();
        Bill ret = newBill("BillXSTH", "XSTH", {{"Ckbh", "CK01"}, {"ItemBh", "TK01"}, {"NoType", 2}});
        ret.line(cans(boxes, boxes ? 72 : 3));
        const QString line = ret.lastLine();
        ASSERT_EQ(larktest::failureMessage([&] { c.save(ret); }), QString());
        ASSERT_EQ(larktest::failureMessage([&] { c.audit(ret); }), QString());
        const double first = read(c, probes)[1] - before[1];
        EXPECT_NEAR(first, 24 * cost, 0.005) << "back at the average of its first posting, per can";

        // A receipt at another price moves the average between two postings.
        ASSERT_EQ(larktest::failureMessage([&] { c.unaudit(ret); }), QString());
        Bill more = receipt();
        more.line(cans(false, 7.5));
        ASSERT_EQ(larktest::failureMessage([&] { c.save(more); }), QString());
        ASSERT_GT(std::fabs(average() - cost), 0.01);
        for (int again = 1; again <= 2; ++again) {
            const double without = read(c, probes)[1];
            ASSERT_EQ(larktest::failureMessage([&] { c.audit(ret); }), QString());
            EXPECT_NEAR(read(c, probes)[1] - without, first, 0.005) << "posted again, time " << again;
            ASSERT_EQ(larktest::failureMessage([&] { c.unaudit(ret); }), QString());
            EXPECT_NEAR(read(c, probes)[1], without, 0.005);
        }
        for (const char *column : {"D_COST_PRICE", "J_JECost"})
            EXPECT_EQ(c.number(QStringLiteral("SELECT %1 FROM XSTHMx WHERE IdenGuid = '%2'").arg(QLatin1String(column), line)), 0)
                << column << " as the window saved it";

        ASSERT_EQ(larktest::failureMessage([&] { c.remove(ret); }), QString());
        ASSERT_EQ(larktest::failureMessage([&] { c.remove(more); }), QString());
        const std::vector<double> gone = read(c, probes);
        for (size_t i = 0; i < probes.size(); ++i)
            EXPECT_NEAR(gone[i], before[i], 0.005) << probes[i].name;
    }
}
