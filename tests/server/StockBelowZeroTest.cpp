// The cost of stock that goes below zero, against the real larksrv: each case
// runs receipts, sales, returns, deletions and saves again of one goods of its
// own, and after each step reads its stock row. The cost never goes below
// zero, the value goes with the quantity (none with none, and of its sign),
// and each case ends where posting its remaining bills from nothing, on a
// second goods, leaves the same quantity, value and cost.
#include "PostingFirm.h"

#include <cmath>

using namespace postingtest;

namespace {

// Every goods of the suite has a cost of its own of 4.00: the price of goods
// that go out before any came in.
constexpr double kGoodsCost = 4;

struct Step {
    enum Kind {
        In,     // a receipt of qty at price
        Out,    // a sale of qty
        Back,   // a sales return of qty at the cost it states (price; 0: none)
        Drop,   // bill `at` deleted
        Again,  // bill `at` saved again with only a line's remark changed
        Price,  // the price of receipt `at` changed to price
    } kind;
    double qty = 0, price = 0;
    int at = -1;
    double stock = 0, value = 0, cost = 0;  // the row after the step
};

Step in(double qty, double price, double stock, double value, double cost)
{
    return {Step::In, qty, price, -1, stock, value, cost};
}
Step out(double qty, double stock, double value, double cost)
{
    return {Step::Out, qty, 0, -1, stock, value, cost};
}
Step back(double qty, double statedCost, double stock, double value, double cost)
{
    return {Step::Back, qty, statedCost, -1, stock, value, cost};
}
Step drop(int at, double stock, double value, double cost)
{
    return {Step::Drop, 0, 0, at, stock, value, cost};
}
Step again(int at, double stock, double value, double cost)
{
    return {Step::Again, 0, 0, at, stock, value, cost};
}
Step price(int at, double price, double stock, double value, double cost)
{
    return {Step::Price, 0, price, at, stock, value, cost};
}

struct Case {
    const char *name;
    std::vector<Step> steps;
};

const std::vector<Case> kCases = {
    {"a cheaper receipt makes up the shortage; what is left is worth its price",
     {in(10, 5, 10, 50, 5), out(15, -5, -25, 5), in(8, 3, 3, 9, 3), out(2, 1, 3, 3)}},
    {"a dearer receipt makes up the shortage alike",
     {in(10, 5, 10, 50, 5), out(15, -5, -25, 5), in(8, 9, 3, 27, 9)}},
    {"a receipt of just the shortage leaves nothing, and the next sale goes at the last average",
     {in(10, 5, 10, 50, 5), out(15, -5, -25, 5), in(5, 3, 0, 0, 5), out(2, -2, -10, 5), in(6, 4, 4, 16, 4)}},
    {"what a receipt leaves short stays at the cost it went out at",
     {in(10, 5, 10, 50, 5), out(15, -5, -25, 5), in(2, 3, -3, -15, 5), in(6, 4, 3, 12, 4)}},
    {"goods never in stock go out at the goods' own cost", {out(3, -3, -12, kGoodsCost), in(5, 5, 2, 10, 5)}},
    {"returns below zero: a stated cost makes up the shortage as a receipt does, none takes the average",
     {in(10, 5, 10, 50, 5), out(15, -5, -25, 5), back(2, 7, -3, -15, 5), back(4, 0, 1, 5, 5), back(3, 6, 4, 23, 5.75)}},
    {"the receipt that made up the shortage deleted puts the shortage back",
     {in(10, 5, 10, 50, 5), out(15, -5, -25, 5), in(8, 3, 3, 9, 3), drop(2, -5, -25, 5), out(1, -6, -30, 5)}},
    {"the sale that went below zero deleted", {in(10, 5, 10, 50, 5), out(15, -5, -25, 5), drop(1, 10, 50, 5)}},
    {"receipts saved again unchanged move nothing, the one that made up the shortage included",
     {in(10, 5, 10, 50, 5), out(15, -5, -25, 5), in(8, 3, 3, 9, 3), again(0, 3, 9, 3), again(2, 3, 9, 3), out(1, 2, 6, 3)}},
    {"the price of the receipt that made up the shortage corrected",
     {in(10, 5, 10, 50, 5), out(15, -5, -25, 5), in(8, 3, 3, 9, 3), price(2, 4, 3, 12, 4)}},
    // The sale is not posted again: it went out at the average the deleted
    // receipt made, and the shortage keeps that value until goods come in.
    {"an earlier receipt deleted once its goods were sold",
     {in(10, 5, 10, 50, 5), in(10, 7, 20, 120, 6), out(15, 5, 30, 6), drop(0, -5, -20, 4), in(10, 6, 5, 30, 6)}},
    // The later sale went out at 9 and is not posted again: the five left are
    // valued at that cost rather than at a value below zero.
    {"an earlier sale deleted once later goods went out at the average it left",
     {in(10, 1, 10, 10, 1), out(10, 0, 0, 1), in(10, 9, 10, 90, 9), out(15, -5, -45, 9), drop(1, 5, 45, 9), out(5, 0, 0, 9),
      in(4, 2, 4, 8, 2)}},
    {"an earlier receipt deleted once as much was sold leaves no value with no stock",
     {in(10, 5, 10, 50, 5), in(10, 1, 20, 60, 3), out(10, 10, 30, 3), drop(0, 0, 0, 3), in(5, 2, 5, 10, 2)}},
};

// A bill of the case as it stands, so that it can be posted again from nothing.
struct Posted {
    Step::Kind kind;
    double qty, price;
    Bill bill;
    bool gone = false;
};

Bill billOf(Step::Kind kind, const QString &hpbh, double qty, double price)
{
    const QByteArray goodsCode = hpbh.toLatin1();
    switch (kind) {
    case Step::In: {
        Bill b = receipt();
        b.line(goods(goodsCode.constData(), qty, price, {{"BZ_JHMX", ""}}));
        return b;
    }
    case Step::Out: {
        Bill b = sale();
        b.line(goods(goodsCode.constData(), qty, 15));
        return b;
    }
    default: {
        Bill b = newBill("BillXSTH", "XSTH", {{"Ckbh", "CK01"}, {"ItemBh", "TK01"}});
        b.line(goods(goodsCode.constData(), qty, 15, {{"D_COST_PRICE", price}}));
        return b;
    }
    }
}

struct Row {
    double stock, value, cost;
};

Row rowOf(BillClient &c, const QString &hpbh)
{
    const QString where = QStringLiteral(" FROM Inventory WHERE Ckbh = 'CK01' AND Hpbh = '%1' AND Scpc = ''").arg(hpbh);
    return {c.number(QStringLiteral("SELECT S_KCSL") + where), c.number(QStringLiteral("SELECT J_KCJE") + where),
            c.number(QStringLiteral("SELECT Cost_Price") + where)};
}

QString goodsOf(char kind, size_t i)
{
    return QStringLiteral("T%1%2").arg(QLatin1Char(kind)).arg(i, 2, 10, QLatin1Char('0'));
}

class StockBelowZero : public larktest::ServerSuite {
protected:
    static void SetUpTestSuite()
    {
        remotetest::ensureApp();
        startSuiteServer([](const QString &dataDir) {
            addTestFirm(dataDir);
            auto acc = sql::AccountSet::open(dataDir, QStringLiteral("LarkData"), sql::standardProcedures());
            for (size_t i = 0; i < kCases.size(); ++i)
                for (char kind : {'Z', 'Y'})
                    acc->execNative(QStringLiteral("INSERT INTO Hpdan (Hpbh, Hpmc, HpUnit, Cost_Price) VALUES ('%1', '负库存测试', '个', %2)")
                                        .arg(goodsOf(kind, i))
                                        .arg(kGoodsCost));
        });
    }
};

}  // namespace

TEST_F(StockBelowZero, CostStaysSoundAndMatchesPostingTheBillsAgainFromNothing)
{
    BillClient c(port);
    for (size_t i = 0; i < kCases.size(); ++i) {
        const Case &k = kCases[i];
        SCOPED_TRACE(k.name);
        const QString hpbh = goodsOf('Z', i);
        std::vector<Posted> bills;
        int n = 0;
        for (const Step &s : k.steps) {
            SCOPED_TRACE(QStringLiteral("step %1").arg(++n).toStdString());
            const QString error = larktest::failureMessage([&] {
                switch (s.kind) {
                case Step::In:
                case Step::Out:
                case Step::Back:
                    bills.push_back({s.kind, s.qty, s.price, billOf(s.kind, hpbh, s.qty, s.price)});
                    c.save(bills.back().bill);
                    break;
                case Step::Drop:
                    c.remove(bills[size_t(s.at)].bill);
                    bills[size_t(s.at)].gone = true;
                    break;
                case Step::Again: {
                    Bill &b = bills[size_t(s.at)].bill;
                    c.edit(b, b.table + QStringLiteral("Mx"), b.lastLine(), {{"BZ_JHMX", "再存一次"}});
                    break;
                }
                case Step::Price: {
                    Posted &p = bills[size_t(s.at)];
                    p.price = s.price;
                    const double amount = p.qty * s.price;
                    c.edit(p.bill, QStringLiteral("JHMx"), p.bill.lastLine(),
                           {{"D_DJ", s.price}, {"J_JE", amount}, {"J_JEZK", amount}, {"J_JEHS", amount}});
                    break;
                }
                }
            });
            ASSERT_EQ(error, QString());
            const Row r = rowOf(c, hpbh);
            EXPECT_NEAR(r.stock, s.stock, 0.00005);
            EXPECT_NEAR(r.value, s.value, 0.005);
            EXPECT_NEAR(r.cost, s.cost, 0.00005);
            EXPECT_GE(r.cost, 0);
            if (std::fabs(r.stock) < 0.00005)
                EXPECT_NEAR(r.value, 0, 0.005) << "no stock carries no value";
            else
                EXPECT_GE(r.value * r.stock, 0) << "the value goes with the quantity";
            // Taking back the bills that stand takes the row back to nothing.
            const QString journal = QStringLiteral(" FROM lark_posting WHERE Kind = 'I' AND Ckbh = 'CK01' AND Hpbh = '%1'").arg(hpbh);
            EXPECT_NEAR(c.number(QStringLiteral("SELECT coalesce(sum(Qty), 0)") + journal), r.stock, 0.00005) << "journal";
            EXPECT_NEAR(c.number(QStringLiteral("SELECT coalesce(sum(Amount), 0)") + journal), r.value, 0.005) << "journal";
        }
        // The bills that remain, each as it stands, posted in their order.
        const QString again = goodsOf('Y', i);
        for (const Posted &p : bills) {
            if (p.gone)
                continue;
            Bill b = billOf(p.kind, again, p.qty, p.price);
            ASSERT_EQ(larktest::failureMessage([&] { c.save(b); }), QString());
        }
        const Row now = rowOf(c, hpbh), fresh = rowOf(c, again);
        EXPECT_NEAR(now.stock, fresh.stock, 0.00005) << "posted from nothing";
        EXPECT_NEAR(now.value, fresh.value, 0.005) << "posted from nothing";
        EXPECT_NEAR(now.cost, fresh.cost, 0.00005) << "posted from nothing";
    }
}
