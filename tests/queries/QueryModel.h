#pragma once

// The query windows against a model of their own, over a seeded random
// sequence of bills written through the data layer as the bill windows save
// them: receipts, purchase returns, deliveries (consignment among them),
// sales returns, transfers, losses, material requisitions and returns,
// production and outsourcing receipts, till receipts, assemblies and splits,
// counts ended or left open, sales and purchase orders of products taken
// apart through their bills of materials, adjustments of what customers owe
// and of what is owed to suppliers, customer receipts settling deliveries
// and supplier payments settling receipts (letting part of what is left
// off now and then), deliveries paid in part as they are saved, deliveries
// paid by a method and
// due days after with the discount of each line; saved or as drafts,
// audited once or twice, un-audited, voided, deleted and edited after
// save, each family posting on the audit its level asks for; goods kept by
// colour and size, by batch and by serial number among them. The test keeps what each posted bill moves
// (the stock per goods, warehouse, colour/size, batch and serial number, the
// sales per goods, customer, salesman and day, the purchases per goods, what
// customers owe and what is owed to suppliers, and of one goods the moving
// average cost and the value of every step, worked out by itself) and checks
// the stock movement summary (with what the orders in force ask for), the
// goods ledger, the current stock detail
// with its batches, the serial window, the sales details and summaries (by
// period and by salesman among them), the purchase details and the
// purchases of the day bill by bill, the goods' profit (the cost and margin
// each posted sale's lines store, over the cost price they were entered
// with, beside what the goods left the books at; a return's cost as the
// books took it back, a return without a cost of its own at the average of
// its first posting, kept when it posts again), the recent sales
// and purchases, the partner statements row by row with the running balance
// at each day's end, the goods ledger's running stock and value, the bills
// customers and suppliers have not settled, the document centre and the
// quick warnings' counts of the day's sales and purchases; and beside them the
// stock by warehouse, the open items of customers and suppliers, the tills'
// day closings and the ledger of the accounts they are paid on, the members'
// stored value, their points (earned and used by the tills' receipts,
// changed by hand at the counter, some taken back) and the coupons the
// tills take, the splits' processing pay by
// goods category, the receivable adjustments by customer and kind, the
// distribution summary, the uncounted goods of an open count, the
// production tasks' progress with their processes' reported pieces, the
// month's piece pay and rewards of the wage sheet, the overdue sales and
// purchase orders (lines executed in part by deliveries and receipts), the
// deliveries a sales order's execution status lists, the pick lists that
// offer a return the lines of posted deliveries and receipts and a
// delivery, a receipt or a task the open lines of orders in force, and the BOM
// shortages of the open sales orders per line and per material against
// stock and open purchase orders, the sales summary spread by
// payment method and by settlement account and the sales details of one
// method, the commission
// details per receipt and line at the rate of the line's discount tier on
// time or late, with the commission of each salesman, and the commission
// deductions of what stays open past its due day and what came late, for
// periods before, around, inside and after the bills, opening rows
// included; quantities carry parts of a piece to four decimals, money is
// kept to the cent.

#include "QueryWindowSupport.h"
#include "platform/db/Field.h"
#include "components/buttons/QmBtn.h"
#include "components/buttons/QmSPBtnDate.h"
#include "components/grid/DBGridQm.h"
#include "platform/grid/GridColumn.h"
#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/pickers/QmLabelSearch.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "queries/BillCenterFr.h"
#include "queries/QyHpSerialFr.h"
#include "queries/QyInventoryMxFr.h"
#include "queries/QyStockFr.h"
#include <QScopeGuard>
#include <QUuid>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <random>

namespace querymodel {


inline const QStringList kGoods = {QStringLiteral("HP001"), QStringLiteral("HP002"), QStringLiteral("HP003"), QStringLiteral("HP004"),
                            QStringLiteral("HP005")};
inline const QStringList kStores = {QStringLiteral("CK01"), QStringLiteral("CK02")};
inline const QStringList kCustomers = {QStringLiteral("K001"), QStringLiteral("K002"), QStringLiteral("K003")};
inline const QStringList kSuppliers = {QStringLiteral("G001"), QStringLiteral("G002")};
inline const QStringList kSaleTypes = {QStringLiteral("01"), QStringLiteral("02"), QString()};
// The salesmen the sales bills name.
inline const QStringList kSalesmen = {QStringLiteral("Y002"), QStringLiteral("Y003"), QStringLiteral("Y004")};
constexpr int kDays = 90;
// A goods the sequence sells without a category.
inline const QString kUntyped = QStringLiteral("HP005");
// A goods kept per colour and size.
inline const QString kRagGoods = QStringLiteral("HP089");
// A goods kept by batch, and one kept by serial number.
inline const QString kBatchGoods = QStringLiteral("HP083");
inline const QString kSerialGoods = QStringLiteral("HP099");
inline const QStringList kBatches = {QStringLiteral("P2701"), QStringLiteral("P2702")};
// A goods that only the bills the model values itself move.
inline const QString kCostGoods = QStringLiteral("HP006");

// The families of the sequence: header table, bill kind, the confirmation
// level it runs under, and how a line moves stock (+1 in, -1 out, 0 a
// transfer out of the header's warehouse into its receiving one); an
// assembly brings its header's product into the receiving warehouse, a
// split takes it out of there (product -line sign). An adjustment of what a
// partner owes (kMoney) moves no goods: its lines are plain amounts.
constexpr int kMoney = 9;
struct Family
{
    const char *table, *billName;
    int kind, level, stock;
    char partner;  // 'K' customer, 'G' supplier, 0 none
    bool product = false;
};
inline const Family kFamilies[] = {
    {"JH", "BillJH", 1, 1, 1, 'G'},   {"JHTH", "BillJHTH", 2, 2, -1, 'G'}, {"XS", "BillXS", 3, 0, -1, 'K'},
    {"XSTH", "BillXSTH", 4, 1, 1, 'K'}, {"ZC", "BillZC", 14, 1, 0, 0},     {"DisCard", "BillDisCard", 26, 0, -1, 0},
    {"DrawHp", "BillDrawHp", 91, 1, -1, 0},          {"DrawReHp", "BillDrawReHp", 92, 0, 1, 0},
    {"PDMachStock", "BillPdMachStock", 93, 1, 1, 0}, {"PS", "BillPOSPS", 6, 0, -1, 0},
    {"ZZ", "BillZZ", 30, 1, -1, 0, true},            {"CF", "BillCf", 31, 0, 1, 0, true},
    {"XSAdj", "BillXSAdj", 20, 1, kMoney, 'K'},      {"JHAdj", "BillJHAdj", 21, 0, kMoney, 'G'},
    {"CsMachStock", "BillCsMachStock", 95, 1, 1, 'G'},
};
// A stock count's bill: its lines gain (lose) their S_SLLoss once the count
// it belongs to has ended, whatever its own state.
inline const Family kCount = {"PDBill", "BillPDBILL", 29, 0, 1, 0};

struct Line
{
    QString guid, hpbh;
    double qty, price;
    bool arrived = true;  // a transfer's line in its receiving warehouse
    // Of a colour/size goods: its colours and sizes with their quantities.
    std::vector<std::tuple<QString, QString, double>> rag = {};
    // Of a batch goods its batch, of a serial goods its serial numbers.
    QString batch = {};
    QStringList serials = {};
    // Of a split's part: the processing pay its line carries (kept when its
    // quantity is edited).
    double pay = 0;
    // The order line it executes (a delivery's of a sales order, a
    // receipt's of a purchase order).
    QString order = {};
    // Of a delivery's line: its discount in percent (100 none), which the
    // salesman's commission rate goes by.
    double zk = 100;
    double amount() const { return std::round(qty * price * 100) / 100; }
};

struct Bill
{
    const Family *family;
    QString guid, no, store, to, partner, saleType, salesman;
    QDate day;
    int level = 0;  // the confirmation level its kind runs under
    bool saved = true, audited = false, audited2 = false, voided = false, deleted = false, consignment = false, ended = false;
    bool drafted = false;  // taken out of the books once
    bool refunded = false;  // a return paid back in cash on its account (NoType 0)
    std::vector<Line> lines;
    Line product;  // of an assembly or a split
    // Of a till receipt: its settlement lines (account, paid), or, with none,
    // the account and the amount paid its header names; and the day closing
    // that took it in (0 none yet).
    std::vector<std::pair<QString, double>> settled;
    QString account;
    double paidOnHeader = 0;
    // Of a till receipt of a member: the stored value it spent of the card,
    // and the points it used.
    QString member;
    double storedValue = 0, pointsUsed = 0;
    // The coupon its first line takes.
    QString coupon;
    // Of a delivery: how it is paid (a payment method, or one the list does
    // not have, or none; and on which account) and the day its payment
    // falls due (none: its own).
    QString method;
    QDate due;
    int closedIn = 0;

    bool posted() const
    {
        if (family == &kCount)
            return !deleted && !voided && ended;
        return !deleted && !voided && saved && (level < 1 || audited) && (level < 2 || audited2);
    }
    bool is(const char *table) const { return qstrcmp(family->table, table) == 0; }
};

inline QString quoted(const QString &s)
{
    return u'\'' + s + u'\'';
}

inline QString newGuid()
{
    return QUuid::createUuid().toString().toUpper();
}

// A customer's receipt settling part of a delivery, or a payment to a
// supplier settling part of a purchase receipt (table JHFK).
struct Receipt
{
    QString table, guid, partner;
    QDate day;
    QString settles;  // the bill it settles
    double amount;
    bool voided = false, deleted = false;
    QString no = {};
    // What it lets the partner off besides (J_FkLos): settled too, not paid.
    double discount = 0;
    bool posted() const { return !voided && !deleted; }
};

class QueryModel : public qtest::QueryWindows
{
protected:
    std::mt19937 random{78};
    // The first day of the sequence's bills and the start of their numbers.
    QDate first;
    QString prefix;
    int levelsOn = 0;
    bool receivedApart = false;  // transfers are received in a second step
    std::vector<Bill> bills;
    std::vector<Receipt> receipts;
    // Opening items of what partners owe (or are owed), on their days; the
    // partners of the statements, one with opening items only among them.
    struct Opening
    {
        QString partner;
        QDate day;
        double amount;
    };
    std::vector<Opening> openings;
    QStringList allCustomers, allSuppliers;
    int refused = 0;
    QStringList refusals;
    // What stood before the sequence (every earlier bill is dated before it).
    std::map<std::pair<QString, QString>, double> baseStock;
    std::map<QString, double> baseDue;

    // The openings draw from a sequence of their own, so that the bills'
    // stay as they were.
    std::mt19937 openingRandom{7801};
    int pick(int n) { return int(random() % unsigned(n)); }
    int pickOpening(int n) { return int(openingRandom() % unsigned(n)); }
    // The salesmen too, so that the bills' draws stay as they were.
    std::mt19937 staffRandom{7803};
    // Which bills are taken out of the books again, drawn apart so that
    // the rest of the sequence stays as it was.
    std::mt19937 draftRandom{7813};
    int drafted = 0, savedAgain = 0;
    // Which receipts and payments let the partner off part of what is left,
    // drawn apart too.
    std::mt19937 discountRandom{7814};
    // The part of a piece a line's quantity has beyond its whole ones (most
    // have none), to the four decimals quantities are kept to.
    std::mt19937 fractionRandom{7807};
    double fraction()
    {
        static const double kFractions[] = {0, 0, 0, 0.25, 0.5, 0.125, 0.3333, 0.0001};
        return kFractions[fractionRandom() % std::size(kFractions)];
    }

    // Runs a change as the data layer sends it; false when the server refused it.
    bool run(const QString &sql)
    {
        try {
            ExecSQL(sql);
            return true;
        } catch (const std::exception &e) {
            ++refused;
            if (refusals.size() < 40)
                refusals << QString::fromUtf8(e.what());
            return false;
        }
    }

    void addBill(int n);

    // The header's total of its lines, as the window writes it with them (of
    // the families whose header keeps one), and what is open of it: the
    // total less what the header shows settled of it.
    static QString totalUpdate(const Bill &b)
    {
        if (!(b.is("JH") || b.is("JHTH") || b.is("XS") || b.is("XSTH") || b.is("ZC") || b.is("PS")))
            return {};
        double total = 0;
        for (const Line &l : b.lines)
            total += l.amount();
        const bool item = b.is("JH") || b.is("JHTH") || b.is("XS") || b.is("XSTH");
        return QStringLiteral("UPDATE %1 SET J_JEHSSUM=%2%3 WHERE IdenGuid=%4;\r\n")
            .arg(QLatin1String(b.family->table))
            .arg(money(total), 0, 'f', 2)
            .arg(item ? QStringLiteral(", J_JEWF=round(%1 - J_JELosSUM - J_JETH - J_JEFK - J_FkAdvanceDec - J_FkVIP, 2)")
                            .arg(money(total), 0, 'f', 2)
                      : QString())
            .arg(quoted(b.guid));
    }

    QString lineInsert(const Bill &b, const Line &l) const;
    // The cost price a bill window gives a line of a goods entered in a
    // warehouse: the average of its stock there, else the goods' own.
    static double costOnEntry(const QString &store, const QString &goods);
    // The cost price each delivery and till receipt line was entered with,
    // by the line's key (written down as the line is written). The line
    // keeps it when its quantity is edited after.
    mutable std::map<QString, double> costPrices;
    // The cost and the margin a delivery's (till receipt's) line stores, as
    // its window works them out: quantity times the line's cost price, to
    // the cent, and what it sold for less that.
    double lineCost(const Line &l) const
    {
        const auto it = costPrices.find(l.guid);
        return it == costPrices.end() ? 0 : money(l.qty * it->second);
    }
    double lineMargin(const Line &l) const { return money(l.amount() - lineCost(l)); }

    // The adjustment kinds an adjustment's lines are booked under, in the
    // order of their list, and the kind of a line (by its cents).
    QStringList adjustmentKinds;
    QString adjustmentKind(const Line &l) const
    {
        return adjustmentKinds.isEmpty() ? QString() : adjustmentKinds[qAbs(qRound(l.amount() * 100)) % adjustmentKinds.size()];
    }

    // A receipt of part of a posted delivery (a payment of part of a posted
    // purchase receipt), on its day or later.
    void addReceipt(int n, const char *table = "XSSK")
    {
        const bool payment = qstrcmp(table, "JHFK") == 0;
        std::vector<const Bill *> open;
        for (const Bill &b : bills)
            if (b.is(payment ? "JH" : "XS") && b.posted() && !b.consignment)
                open.push_back(&b);
        if (open.empty())
            return;
        const Bill &b = *open[size_t(pick(int(open.size())))];
        double total = 0;
        for (const Line &l : b.lines)
            total += l.amount();
        Receipt r{QLatin1String(table), newGuid(), b.partner, b.day.addDays(pick(15)), b.guid, std::round(total * (1 + pick(4)) * 10) / 100};
        r.no = prefix + (payment ? QStringLiteral("F") : QStringLiteral("S")) + QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0'));
        // Now and then a tenth of what this one leaves open is let off.
        if (discountRandom() % 3 == 0) {
            double left = money(total) - paidOnSave(b);
            for (const Receipt &p : receipts)
                left -= p.posted() && p.settles == b.guid ? p.amount + p.discount : 0;
            r.discount = std::max(0.0, money((left - r.amount) / 10));
        }
        if (run(QStringLiteral("INSERT INTO %8 (IdenGuid, BillNo, NDate, ItemBh, ISOK) VALUES (%1, %2, %3, %4, 1);\r\n"
                               "INSERT INTO %8Mx (BillGuid, ItemBh, JHNO, JHNOID, J_FKJE, J_FkLos, NoType) VALUES (%1, %4, %5, %6, %7, %9, 0);")
                    .arg(quoted(r.guid))
                    .arg(quoted(r.no))
                    .arg(quoted(r.day.toString(Qt::ISODate) + QStringLiteral(" 11:00:00")), quoted(r.partner), quoted(b.no), quoted(b.guid))
                    .arg(r.amount, 0, 'f', 2)
                    .arg(r.table)
                    .arg(r.discount, 0, 'f', 2)))
            receipts.push_back(r);
    }

    // A count of a warehouse on a day of the sequence, as the count console
    // runs it: started, its bill of gains and losses saved, then ended (or
    // left open: then its bill moves nothing).
    void addCount(int n, const QString &store, bool end);

    // Opening items as the opening windows enter them: an opening balance of
    // a partner of the sequence and of a new one that has nothing else, for
    // a customer and a supplier, on days of the sequence; and opening stock
    // of a goods in a warehouse, which stands before every bill.
    void addOpenings();

    // Bills of a colour/size goods, each line with its colours and sizes, of
    // the families that keep them, posted on their save or their audit.
    std::mt19937 ragRandom{7802};
    int pickRag(int n) { return int(ragRandom() % unsigned(n)); }
    std::map<std::tuple<QString, QString, QString>, double> baseRag;
    void addRagBills();

    // A saved bill's header of a receipt, delivery, sales return, transfer
    // or loss, at Time on its day.
    static QString headerInsert(const Bill &b, const char *time);

    // Bills of the goods kept by batch and of the one kept by serial number,
    // of the families that keep them, posted on their save or their audit,
    // some voided after: a batch line names its batch; a serial line its
    // numbers, new ones on a receipt, ones in stock where they leave from on
    // a delivery or a transfer, ones sold on a sales return.
    std::mt19937 trackRandom{7804};
    int pickTracked(int n) { return int(trackRandom() % unsigned(n)); }
    std::map<std::pair<QString, QString>, double> baseBatch;  // warehouse, batch
    std::map<QString, QString> baseSerials;                  // serial: its warehouse, '' gone out
    void addTrackedBills();

    // ---- the moving average, as the model keeps it

    // Money and average costs rounded half away from zero on their decimal
    // digits (a double a hair below the half still rounds up).
    static double money(double v) { return std::round(v * 100 + (v < 0 ? -1e-7 : 1e-7)) / 100; }
    static double cost4(double v) { return std::round(v * 10000 + (v < 0 ? -1e-5 : 1e-5)) / 10000; }

    // A warehouse's stock of the cost goods: quantity, value, average cost.
    struct CostRow
    {
        bool exists = false;
        double qty = 0, value = 0, cost = 0;
    };
    std::map<QString, CostRow> costRows, baseCostRows;
    double listCost = 0;  // the goods' own cost, where a warehouse has none
    // What each posted bill moved of the cost goods: its warehouse, quantity,
    // value, and the summary's column it shows in (none for a receipt's
    // value or a correction). A correction of a warehouse's value is a step
    // of the bill it is booked on.
    struct CostStep
    {
        QString bill, store;
        double qty, value;
        QString column;
    };
    std::vector<CostStep> costSteps;
    // A return line without a cost of its own comes back at the average of
    // its first posting and keeps that cost per piece while it stays in its
    // warehouse: line key, warehouse, cost.
    std::map<QString, std::pair<QString, double>> keptCosts;
    std::map<QString, int> postedAt;  // bill: when it posted (last)
    int postings = 0, corrections = 0, correctionsSeen = 0;

    double lastCost(const CostRow &r) const { return r.exists && r.cost > 0.00005 ? r.cost : std::max(listCost, 0.0); }

    // Goods in at Value (their own), or out at the average when Value is none.
    static double moveCost(CostRow &r, double qty, std::optional<double> valueIn, double fallback);

    // The steps of a bill of the cost goods as it posts.
    void postCost(const Bill &b);

    // A bill taken back takes back what it moved, its corrections with it;
    // a warehouse left with a value its quantity does not carry is set right
    // (its quantity at its average, nothing when none is left) by a step of
    // the latest bill that moves it there, by date and then by posting, so
    // that its value on every earlier day stays what it was.
    void unpostCost(const Bill &b);

    const Bill &billOf(const QString &guid) const
    {
        return *std::find_if(bills.begin(), bills.end(), [&](const Bill &b) { return b.guid == guid; });
    }

    // The value of the cost goods in a warehouse at the start of Day.
    double costWorth(const QString &store, const QDate &day) const
    {
        double v = baseCostRows.count(store) ? baseCostRows.at(store).value : 0;
        for (const CostStep &s : costSteps)
            if (s.store == store && billOf(s.bill).day < day)
                v += s.value;
        return v;
    }

    // Receipts, deliveries, sales returns without a cost, losses and
    // transfers of the cost goods on days of the sequence in no order, each
    // valued by the model as it posts; a receipt in each warehouse on the
    // first day stands throughout; then some bills voided or deleted after
    // later ones posted, and some returns taken out of the books (their
    // audit taken back, or made drafts again) and posted again once the
    // average has moved.
    std::mt19937 costRandom{7805};
    int pickCost(int n) { return int(costRandom() % unsigned(n)); }
    void addCostBills();

    // Where each serial number of the serial goods is after the posted
    // bills, in the order they were written ('' gone out).
    std::map<QString, QString> serialsNow() const
    {
        std::map<QString, QString> at = baseSerials;
        for (const Bill &b : bills)
            if (b.posted())
                for (const Line &l : b.lines)
                    for (const QString &number : l.serials)
                        at[number] = b.is("ZC") ? b.to : b.family->stock > 0 ? b.store : QString();
        return at;
    }

    // Stock of a batch of the batch goods in a warehouse after every bill.
    double batchStock(const QString &store, const QString &batch) const
    {
        double q = baseBatch.count({store, batch}) ? baseBatch.at({store, batch}) : 0;
        for (const Bill &b : bills)
            if (b.posted())
                for (const Line &l : b.lines)
                    if (l.hpbh == kBatchGoods && l.batch == batch)
                        q += moved(b, l, store);
        return q;
    }

    // Stock of a colour and size of a goods in a warehouse at the start of Day.
    double ragStock(const QString &store, const QString &color, const QString &size, const QDate &day) const
    {
        double q = baseRag.count({store, color, size}) ? baseRag.at({store, color, size}) : 0;
        for (const Bill &b : bills)
            if (b.posted() && b.day < day)
                for (const Line &l : b.lines)
                    for (const auto &[c, z, n] : l.rag)
                        if (c == color && z == size)
                            q += moved(b, Line{l.guid, l.hpbh, n, 0}, store);
        return q;
    }

    // A delivery of a goods marked not to be stocked (a service), posted: its
    // line is a sale, and no movement of stock.
    QString service;
    void addServiceSale();

    // One change to a bill already there, as a clerk makes it.
    void change();

    // A production task of each goods of the sequence, which the lines of
    // its production receipts name: the task, its number and the quantity
    // it asks for.
    struct Task
    {
        QString guid, no;
        double qty;
    };
    std::map<QString, Task> tasks;
    void addTasks();

    // Process reports (the piece-rate bills) on two processes of the tasks
    // of two goods, a line per worker with the good pieces, the hours and
    // the pay they make; saved or as drafts, voided, taken back to drafts,
    // deleted and edited after. A report counts while it is posted.
    struct ReportLine
    {
        QString guid, worker;
        double pass, hours, piecePay, timePay;
    };
    struct Report
    {
        QString guid, no, goods, process, processRow;
        QDate day;
        double pieceRate, timeRate;
        std::vector<ReportLine> lines;
        bool saved = true, voided = false, deleted = false;
        bool posted() const { return saved && !voided && !deleted; }
    };
    std::vector<Report> reports;
    // Rewards and penalties: lines of a worker, a wage item and an amount,
    // on bills saved or as drafts, some voided after (a report with no
    // process, pieces or hours of its own).
    struct Reward
    {
        QString guid;
        QDate day;
        std::vector<std::tuple<QString, QString, double>> lines;
        bool saved = true, voided = false;
        bool posted() const { return saved && !voided; }
    };
    std::vector<Reward> rewards;
    std::map<std::pair<QString, QString>, QString> processRows;  // goods, process: its task's process row
    QStringList processes, workers;
    std::mt19937 pieceRandom{7808};
    int pickPiece(int n) { return int(pieceRandom() % unsigned(n)); }
    void addReports();

    // Till receipts of the sequence's days settled on one account or two
    // (or on the header's account alone), drafts and void ones among them;
    // and the day closings, each taking in the posted receipts no earlier
    // closing took, whatever happens to them after.
    std::mt19937 tillRandom{7806};
    int pickTill(int n) { return int(tillRandom() % unsigned(n)); }
    int closings = 0;
    // The accounts the till receipts are paid on, with their balances before
    // the sequence.
    inline static const QStringList kAccounts = {QStringLiteral("现金"), QStringLiteral("微信收款")};
    std::map<QString, double> baseAccounts;
    // The member cards the tills take stored value from, with their balances
    // before the sequence.
    inline static const QStringList kMembers = {QStringLiteral("V0005"), QStringLiteral("V0006"), QStringLiteral("V0007")};
    std::map<QString, double> baseCards;
    // The members' points: what was added, used and left before the
    // sequence; what their card types earn (the spending of a step, the
    // points of a step, the least purchase that earns); and the changes
    // made by hand at the counter (earned, used up, expired), some taken
    // back.
    struct Points
    {
        double added = 0, used = 0, left = 0;
    };
    std::map<QString, Points> basePoints;
    struct Earning
    {
        bool on = false;
        double step = 0, perStep = 0, least = 0;
    };
    std::map<QString, Earning> earnings;
    double earned(const Bill &b) const;
    struct PointsChange
    {
        QString guid, member;
        double points;
        bool deleted = false;
    };
    std::vector<PointsChange> pointsChanges;
    std::mt19937 pointsRandom{7812};
    int pickPoints(int n) { return int(pointsRandom() % unsigned(n)); }
    void addPointsChanges();
    void checkPoints();
    // The coupons the till receipts may take, each once.
    QStringList coupons;
    void addTillReceipts(int from, int count);
    QString tillReceipt(const Bill &b) const;
    void closeDay();
    void changeTillReceipts();

    // The windows of the books beside the stock and the sales: the stock by
    // warehouse, the open items of customers and suppliers, the day
    // closings of the tills, the processing pay of the splits and the
    // receivable adjustments by customer.
    void checkBooks(const std::vector<std::pair<QDate, QDate>> &periods);
    // The statements, the goods ledger, the unsettled bills and the
    // purchase details, row by row.
    void checkLedgers(const std::vector<std::pair<QDate, QDate>> &periods);
    // The goods' profit: the cost and margin the posted deliveries' (till
    // receipts') lines store, and what their goods left the books at.
    void checkProfit(const std::vector<std::pair<QDate, QDate>> &periods);
    // An open item of a posted bill: its total (a return's below zero), what
    // the posted receipts (payments) of Settle paid of it and what they let
    // off.
    std::tuple<double, double, double> openItem(const Bill &b, const char *settle) const;

    // ---- orders and what their products take
    // Sales and purchase orders of the sequence's days, lines due on days
    // around them; saved or as drafts, voided, deleted, ended, paused, a
    // line ended or its quantity edited; deliveries and receipts executing
    // them in part, posted or not. The products ordered are taken apart
    // through their default bills of materials (a semi-finished part in
    // turn) into the goods of the sequence.
    struct OrderLine
    {
        QString guid, hpbh, store;
        double qty;
        QDate due;
        bool ended = false, paused = false;
    };
    struct Order
    {
        bool sale;
        QString guid, no, partner;
        QDate day;
        std::vector<OrderLine> lines;
        bool saved = true, voided = false, deleted = false, ended = false, paused = false;
    };
    std::vector<Order> orders;
    // The order a line executes, by the key of the order's line.
    const Order &orderOf(const QString &line) const
    {
        return *std::find_if(orders.begin(), orders.end(), [&](const Order &o) {
            return std::any_of(o.lines.begin(), o.lines.end(), [&](const OrderLine &l) { return l.guid == line; });
        });
    }
    // A material of a product per unit of it: the material, what it takes,
    // the level it sits on and the warehouse it is issued from ('' the
    // order line's).
    struct Need
    {
        QString material;
        double perUnit;
        int level;
        QString store;
    };
    std::map<QString, std::vector<Need>> boms;
    // Open purchase-order and sales-order quantities that stood before the
    // sequence, per goods and warehouse.
    std::map<std::pair<QString, QString>, double> baseOnOrder, baseOnSale;
    std::mt19937 orderRandom{7809};
    int pickOrder(int n) { return int(orderRandom() % unsigned(n)); }
    void addOrders();
    // What the posted bills executed of an order line, and what is left.
    double executed(const OrderLine &l) const;
    // Quantities are kept to four decimals, rounded as costs are.
    static double open4(double v) { return std::max(0.0, cost4(v)); }
    double leftOf(const OrderLine &l) const { return open4(l.qty - executed(l)); }
    // The state the order lists show: 0 not in force, 1 done, 2 paused, 3 open.
    int stateOf(const Order &o, const OrderLine &l) const
    {
        return !o.saved ? 0 : o.ended || l.ended || leftOf(l) <= 0 ? 1 : o.paused || l.paused ? 2 : 3;
    }
    void checkOrders(const std::vector<std::pair<QDate, QDate>> &periods);
    // The pick lists of the bills that take their lines from other bills.
    void checkPicks();

    // ---- how deliveries are paid, and the salesmen's commission
    // The payment methods a delivery names: those of the list, one the list
    // does not have, and none.
    QStringList methods;
    std::mt19937 payRandom{7810};
    QString pickMethod() { return methods.isEmpty() ? QString() : methods[int(payRandom() % unsigned(methods.size()))]; }
    // The account a delivery is settled on: money accounts, one that holds
    // no money, or none.
    inline static const QStringList kSaleAccounts = {QStringLiteral("现金"), QStringLiteral("工商银行基本户"), QStringLiteral("微信收款"),
                                                     QStringLiteral("储值卡"), QString()};
    QString pickAccount() { return kSaleAccounts[int(payRandom() % unsigned(kSaleAccounts.size()))]; }
    // Which deliveries are paid as they are saved, and how much of them.
    std::mt19937 paidRandom{7815};
    // What a delivery was paid as it was saved (a till receipt's payment is
    // no item of a customer's).
    static double paidOnSave(const Bill &b)
    {
        if (b.refunded) {
            double total = 0;
            for (const Line &l : b.lines)
                total += l.amount();
            return -money(total);
        }
        return b.is("XS") || b.is("JH") ? b.paidOnHeader : 0;
    }
    // What that moved on the bill's account: a delivery's payment and a
    // supplier's refund come in, a receipt's payment and a customer's
    // refund go out.
    static double accountMove(const Bill &b) { return b.is("JH") || b.is("JHTH") ? -paidOnSave(b) : paidOnSave(b); }
    // Deliveries to the sequence's customers paid in part or whole as they
    // are saved, on each money account; then one voided, one taken out of
    // the books and saved again, one's line edited. And returns paid back
    // in cash as they post: what the customer owes stays, the account pays
    // it out. The same of purchase receipts and returns.
    void addPaidSales();
    // The commission rate sheets: per goods category its discount tiers
    // (from, in percent) with the rate on time and the rate late; the
    // sheet in force is the latest confirmed one of a category, and a goods
    // goes by the most particular category its own begins with.
    struct RateSheet
    {
        QString category;
        QDateTime day;
        bool confirmed;
        std::vector<std::tuple<double, double, double>> tiers;  // from, on time, late
    };
    static const std::vector<RateSheet> &rateSheets();
    static void addRateSheets();
    double rateOf(const QString &goods, double zk, bool onTime) const;
    std::map<QString, QString> categories;  // goods: its category
    // Deliveries of salesmen of their own to a customer of its own, due
    // some days after, paid in parts on time or late.
    QStringList commissionSalesmen;
    std::mt19937 commissionRandom{7811};
    int pickCommission(int n) { return int(commissionRandom() % unsigned(n)); }
    void addCommissionSales();
    void checkSales(const std::vector<std::pair<QDate, QDate>> &periods);

    // ---- the model's figures

    // Stock of a goods in a warehouse at the start of Day.
    double stock(const QString &store, const QString &goods, const QDate &day) const
    {
        double q = baseStock.count({store, goods}) ? baseStock.at({store, goods}) : 0;
        for (const Bill &b : bills)
            if (b.posted() && b.day < day)
                eachMove(b, [&](const Line &l) {
                    if (l.hpbh == goods)
                        q += moved(b, l, store);
                });
        return q;
    }

    // The lines of a bill that move stock, and its product.
    template <class F>
    static void eachMove(const Bill &b, F &&f)
    {
        for (const Line &l : b.lines)
            f(l);
        if (b.family->product)
            f(b.product);
    }

    static double moved(const Bill &b, const Line &l, const QString &store)
    {
        if (b.family->stock == kMoney || l.hpbh.startsWith(QLatin1String("SV")))
            return 0;
        if (&l == &b.product)
            return b.to == store ? -b.family->stock * l.qty : 0;
        if (b.family->stock == 0)
            return (b.store == store ? -l.qty : 0) + (b.to == store && l.arrived ? l.qty : 0);
        return b.store == store ? b.family->stock * l.qty : 0;
    }

    // The posted lines of Table in [From, To] for a goods in a warehouse ('' any).
    template <class F>
    void eachLine(const char *table, const QDate &from, const QDate &to, F &&f) const
    {
        for (const Bill &b : bills)
            if (b.posted() && b.is(table) && b.day >= from && b.day <= to)
                for (const Line &l : b.lines)
                    f(b, l);
    }

    // What the partner owes (or is owed) at the start of Day.
    double due(const QString &partner, const QDate &day) const;

    // The value of a goods in a warehouse at the start of Day as the books
    // have it: what it is worth now less what the sequence's bills of Day or
    // later moved, each by the value its posting recorded (the average cost
    // of the moment it posted; the model keeps which bills posted and when,
    // the posting keeps the averages).
    std::map<std::tuple<QString, QString, QString>, double> bookMoves;
    std::map<std::pair<QString, QString>, double> worthNow;
    void readBooks();
    double worthOn(const QString &store, const QString &goods, const QDate &day) const;

    // The open items that stood before the sequence: partner, the day they
    // fall due, what is open of them.
    std::vector<std::tuple<bool, QString, QDate, double>> baseItems;
    double agedBefore(const char *sale, const QString &partner, const QDate &to, int band) const
    {
        double open = 0;
        const bool customer = qstrcmp(sale, "XS") == 0;
        for (const auto &[ofCustomer, who, day, left] : baseItems) {
            if (who != partner || day > to || ofCustomer != customer)
                continue;
            const qint64 age = day.daysTo(to.addDays(1));
            open += (age <= 30 ? 0 : age <= 60 ? 1 : age <= 90 ? 2 : 3) == band ? left : 0;
        }
        return open;
    }

    void readBase();

    static void levels(int on)
    {
        for (const Family &f : kFamilies)
            ExecSQL(QStringLiteral("UPDATE No_BillID SET BillOkLevel=%1 WHERE BillName='%2'").arg(on ? f.level : 0).arg(QLatin1String(f.billName)));
    }

    static QString range(const QDate &from, const QDate &to) { return from.toString(Qt::ISODate) + u'=' + to.toString(Qt::ISODate); }

    static double number(TDataSetQm &r, const char *column)
    {
        const db::Field *f = r.FindField(QLatin1String(column));
        return f ? f->asFloat() : 0;
    }

    // A bill's open item as a window lists it (summed over its rows) or as
    // the model keeps it: its total, what was settled, what is open.
    struct OpenItem {
        int rows = 0;
        double total = 0, settled = 0, open = 0;
        QDate due;
        double discount = 0;
    };

    // The current row of a list of open items added to its bill's item.
    static void addShown(std::map<QString, OpenItem> &shown, const QString &billNo, TDataSetQm &r)
    {
        OpenItem &i = shown[billNo];
        ++i.rows;
        i.total += number(r, "J_JEHSSUM");
        i.settled += number(r, "J_JEFK");
        i.open += number(r, "J_JEWF");
        if (r.FindField(QStringLiteral("J_JELosSUM")))
            i.discount += number(r, "J_JELosSUM");
        else
            i.discount = -1;  // not shown
    }

    // Every item the model keeps open is listed once with its figures (and
    // its due day, when `due` asks), and nothing else is; `each` sees every
    // item found.
    static void expectOpenItems(const std::map<QString, OpenItem> &model, const std::map<QString, OpenItem> &shown, bool due,
                                const std::function<void(const OpenItem &)> &each)
    {
        for (const auto &[no, i] : model) {
            SCOPED_TRACE(no.toStdString());
            const auto it = shown.find(no);
            if (it == shown.end()) {
                ADD_FAILURE() << "the open item is listed";
                continue;
            }
            EXPECT_EQ(it->second.rows, 1);
            EXPECT_NEAR(it->second.total, i.total, 0.005) << "total";
            EXPECT_NEAR(it->second.settled, i.settled, 0.005) << "settled";
            EXPECT_NEAR(it->second.open, i.open, 0.005) << "open";
            if (it->second.discount >= 0)
                EXPECT_NEAR(it->second.discount, i.discount, 0.005) << "let off";
            if (due)
                EXPECT_EQ(it->second.due, i.due);
            each(i);
        }
        for (const auto &[no, i] : shown)
            EXPECT_TRUE(model.count(no)) << "listed but settled or not posted: " << no.toStdString();
    }

    // The totals under a window's columns add up its rows (which the model
    // checks one by one), to the last digit they show; the number of the
    // columns with a total.
    static int checkTotals(TQmQuery *q)
    {
        TDataSetQm &r = *q->SqlQmQuery;
        int totals = 0;
        for (int c = 0; c < q->DBGridQm1->columnCountEx(); ++c) {
            const grid::GridColumn &column = q->DBGridQm1->column(c);
            const db::Field *f = r.FindField(column.fieldName);
            if (column.footerKind != grid::FooterKind::Sum || !f)
                continue;
            double sum = 0;
            for (r.First(); !r.Eof(); r.Next())
                sum += f->asFloat();
            QString shown = q->DBGridQm1->footerText(c).section(u'\n', 0, 0).trimmed();
            shown.remove(u',');
            const qsizetype dot = shown.indexOf(u'.');
            const double step = std::pow(10.0, -(dot < 0 ? 0 : double(shown.size() - dot - 1)));
            EXPECT_NEAR(shown.isEmpty() ? 0 : shown.toDouble(), sum, step / 2 + 1e-9) << "the total of " << column.fieldName.toStdString();
            ++totals;
        }
        return totals;
    }

    // Runs a sequence from Start with the audit levels on (off), its bills
    // numbered from Numbers, and checks every window against it.
    void check(int on, const QDate &start, const QString &numbers);
};

}  // namespace querymodel
